// The limits that keep what the driver is handed bounded: structs that contain themselves,
// loops nested too deep or unrolling too far, counters no int can hold, programs whose
// calls inline past the statement limit, chains of values deeper than an expression may
// be, arrays kept in registers, and the parser's node limit. Each is one exact error; just below each, the program compiles.
#include <gtest/gtest.h>

#include <string>

#include "compile_support.h"

namespace {

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

struct LimitCase {
    const char* what;
    std::string source;
    std::string listing;
};

TEST(Limits, StructsThatContainThemselvesAreRefused) {
    const std::string kMain = "float4 main() : COLOR { return 0; }\n";
    const LimitCase kCases[] = {
        {"a member of its own type", "struct R { R next; float v; };\nuniform R r;\n" + kMain,
         "(1) : error C1150: struct 'R' cannot contain itself (member 'next' of type 'R')\n"},
        {"an array of its own type", "struct R { float v; R rest[2]; };\n" + kMain,
         "(1) : error C1150: struct 'R' cannot contain itself (member 'rest' of type 'R[2]')\n"},
        {"through a struct nested in it",
         "struct A {\n  struct B { A back; } b;\n};\nuniform A a;\n" + kMain,
         "(2) : error C1150: struct 'A' cannot contain itself (member 'back' of type 'A')\n"},
        {"through an anonymous struct", "struct A { struct { A a[3]; } inner; };\n" + kMain,
         "(1) : error C1150: struct 'A' cannot contain itself (member 'a' of type 'A[3]')\n"},
        {"a second struct of the same name",
         "struct S { float x; };\nstruct S { S s; };\n" + kMain,
         "(2) : error C1150: struct 'S' cannot contain itself (member 's' of type 'S')\n"
         "(2) : error C1105: redefinition of struct 'S'\n"},
        // An earlier definition is a different type: containing it is fine.
        {"a struct of an earlier struct",
         "struct Light { float3 p; };\nstruct Scene { Light l[2]; };\nuniform Scene s;\n"
         "float4 main() : COLOR { return s.l[1].p.x; }\n",
         ""},
    };
    for (const LimitCase& c : kCases) EXPECT_EQ(c.listing, cgtest::Listing(c.source)) << c.what;
}

std::string NestedFors(int depth, int count) {
    std::string loops;
    for (int i = 0; i < depth; ++i) {
        std::string n = "i" + std::to_string(i);
        loops += "for (int " + n + " = 0; " + n + " < " + std::to_string(count) + "; " + n + "++) ";
    }
    return "uniform float u;\nfloat4 main() : COLOR { float s = 0;\n" + loops + "s += u;\nreturn s; }\n";
}

TEST(Limits, LoopsNestAtMostEightDeepCountingCalledFunctions) {
    const std::string kDeep =
        "(3) : error C1103: loops nested more than 8 deep (counting the loops of called functions)\n";
    EXPECT_EQ("", cgtest::Listing(NestedFors(8, 2)));
    EXPECT_EQ(kDeep, cgtest::Listing(NestedFors(9, 1)));
    // Loops without a count (here a uniform bound) nest no deeper.
    std::string whiles = "uniform int n;\nfloat4 main() : COLOR { float s = 0;\n";
    for (int i = 0; i < 30; ++i) whiles += "int w" + std::to_string(i) + " = 0; while (w" + std::to_string(i) + " < n) { w" + std::to_string(i) + "++; ";
    EXPECT_EQ(kDeep, cgtest::Listing(whiles + "s += 1;" + Repeat("}", 30) + "\nreturn s; }\n"));
    // Four loops around a call of a function with five.
    std::string inner = "float f(float x) {\n";
    for (int i = 0; i < 5; ++i) inner += "for (int j" + std::to_string(i) + " = 0; j" + std::to_string(i) + " < 2; j" + std::to_string(i) + "++) ";
    inner += "x += 1;\nreturn x; }\n";
    std::string outer = inner + "float4 main(uniform int n) : COLOR { float s = 0;\n";
    for (int i = 0; i < 4; ++i) outer += "for (int i" + std::to_string(i) + " = 0; i" + std::to_string(i) + " < n; i" + std::to_string(i) + "++) ";
    EXPECT_EQ("(5) : error C1103: loops nested more than 8 deep (counting the loops of called "
              "functions)\n",
              cgtest::Listing(outer + "\ns = f(s);\nreturn s; }\n"));
}

TEST(Limits, NestedCountedLoopsUnrollAtMostTheIterationLimit) {
    const std::string kMany =
        "(3) : error C1261: the loops here run more than 65536 iterations (the counts of nested "
        "loops multiplied), more than a driver should unroll\n";
    EXPECT_EQ("", cgtest::Listing(NestedFors(4, 16)));  // 65536
    EXPECT_EQ(kMany, cgtest::Listing(NestedFors(2, 257)));
    EXPECT_EQ(kMany, cgtest::Listing(NestedFors(1, 65537)));
    // Counters in the forms authors write, each running 300 times, nested twice.
    const char* const kLoops[] = {
        "for (int i = 0; i < 300; ++i)", "for (int i = 299; i >= 0; i--)",
        "for (float i = 0; i < 30; i += 0.1)", "for (int i = 0; 300 > i; i = i + 1)",
        "for (int i = 0; i != 600; i += 2)", "int i = 0; while (i < 300) { i++; }",
        "int i = 600; do { i -= 2; } while (i > 0);",
    };
    for (const char* loop : kLoops) {
        std::string program = "uniform float u;\nfloat4 main() : COLOR { float s = 0;\n"
                              "for (int k = 0; k < 300; k++) { ";
        program += loop;
        program += std::string(loop).find('{') == std::string::npos ? " s += u; }\nreturn s; }\n"
                                                                    : " }\nreturn s; }\n";
        EXPECT_EQ(kMany, cgtest::Listing(program)) << loop;
    }
    // A loop without a count, or one that counting never ends, unrolls nothing.
    EXPECT_EQ("", cgtest::Listing("float4 main(uniform int n, uniform float u) : COLOR { float s = 0;\n"
                                  "for (int k = 0; k < 300; k++) for (int i = 0; i < n; i++) s += u;\n"
                                  "for (int k = 0; k < 300; k++) for (int i = 0; i < 1; i--) { s += u; if (s > 9) break; }\n"
                                  "return s; }\n"));
}

TEST(Limits, IntCountersSpanningPastTheIntRangeAreRefused) {
    // Counting these, a driver divides INT_MIN by -1 and traps.
    const char* const kLoops[] = {
        "for (int i = 0; i > -2147483647 - 1; i--)",
        "for (int i = -1; i < 2147483647; i--)",
        "for (int i = 2147483647; i > -1; i--)",
    };
    for (const char* loop : kLoops) {
        std::string program = std::string("float4 main(uniform float u) : COLOR { float s = 0;\n") +
                              loop + " { s += u; if (s > 9) break; }\nreturn s; }\n";
        std::string listing = cgtest::Listing(program);
        EXPECT_NE(std::string::npos, listing.find("(2) : error C1262: the counter 'i' of this loop runs from "))
            << loop << "\n" << listing;
        EXPECT_NE(std::string::npos, listing.find(", farther than an int reaches\n")) << loop;
    }
    EXPECT_EQ("", cgtest::Listing("float4 main(uniform float u) : COLOR { float s = 0;\n"
                                  "for (int i = 0; i < 60000; i++) { s += u; if (s > 9) break; }\n"
                                  "for (float f = 0; f > -3e9; f -= 1e5) { s += u; if (s > 9) break; }\n"
                                  "return s; }\n"));
}

TEST(Limits, CallsInlinePastTheStatementLimitAreRefused) {
    const std::string kTooLarge =
        "error C1263: the program passes 16384 statements here, counting each call as the "
        "statements of the function it calls (the driver inlines every call)\n";
    // Each level calls the one below twice: 2^14 copies of the first once inlined.
    std::string doubling = "uniform float u;\nfloat f0(float x) { return x * u; }\n";
    for (int i = 1; i <= 14; ++i) {
        doubling += "float f" + std::to_string(i) + "(float x) { return f" + std::to_string(i - 1) +
                    "(x) + f" + std::to_string(i - 1) + "(x + 1); }\n";
    }
    EXPECT_EQ("(16) : " + kTooLarge, cgtest::Listing(doubling + "float4 main() : COLOR { return f14(u); }\n"));
    EXPECT_EQ("", cgtest::Listing(doubling + "float4 main() : COLOR { return f13(u); }\n"));
    // Statements of one function: 16,382 of them and the declaration and return fit.
    std::string body = "float4 main(uniform float u) : COLOR { float s = 0;\n";
    EXPECT_EQ("", cgtest::Listing(body + Repeat("s += u;\n", 16382) + "return s; }\n"));
    EXPECT_EQ("(16385) : " + kTooLarge, cgtest::Listing(body + Repeat("s += u;\n", 16383) + "return s; }\n"));
    // Functions the entry never calls are not handed to the driver.
    EXPECT_EQ("", cgtest::Listing("float unused(float u) {\n" + Repeat("u += 1;\n", 20000) +
                                  "return u; }\nfloat4 main() : COLOR { return 1; }\n"));
}

TEST(Limits, ValuesChainedThroughSingleUseVariablesAreAsDeepAsTheChain) {
    // The driver substitutes a variable set once and read once into its reader, so a chain
    // of them is one expression; past the parser's nesting limit it is refused where the
    // chain passes it. Variables read twice, or set again, stay variables.
    auto chain = [](const std::string& link, int count) {
        std::string text = "float f(float x, float y) { return x * y; }\n"
                           "float4 main(float4 c : COLOR) : COLOR {\nfloat t0 = c.x;\n";
        for (int i = 1; i < count; ++i) {
            std::string step = link;
            for (size_t at; (at = step.find('#')) != std::string::npos;) {
                step.replace(at, 1, std::to_string(i - 1));
            }
            text += "float t" + std::to_string(i) + " = " + step + ";\n";
        }
        return text + "return t" + std::to_string(count - 1) + "; }\n";
    };
    const std::string kTooDeep =
        "error C1263: a value here is built from more than 1024 nested operations, counting each "
        "variable set and read once as the expression it holds (the driver substitutes it, and "
        "inlines calls); keep a long chain in one variable, or split it with a loop\n";
    const LimitCase kCases[] = {
        {"a multiply and an add a link", chain("t# * 1.5 + c.y", 2000), "(515) : " + kTooDeep},
        {"below the limit", chain("t# * 1.5 + c.y", 500), ""},
        {"through a call a link", chain("f(t#, c.y)", 2000), "(344) : " + kTooDeep},
        {"each read twice", chain("t# * t# + c.y", 2000), ""},
        {"one variable set again",
         "float4 main(float4 c : COLOR) : COLOR {\nfloat t = c.x;\n" + Repeat("t = t * 1.5 + c.y;\n", 2000) +
             "return t; }\n",
         ""},
    };
    for (const LimitCase& c : kCases) EXPECT_EQ(c.listing, cgtest::Listing(c.source)) << c.what;
}

TEST(Limits, ArraysTheProgramKeepsHoldAtMostTheValueLimit) {
    const std::string kArrays =
        "error C1263: the program's own arrays pass 4096 values here (local, static and constant "
        "arrays, once per call of a function that has one); keep large tables in uniforms\n";
    const LimitCase kCases[] = {
        {"a local array", "float4 main(uniform int i) : COLOR {\n float4 a[1025]; a[i] = 1; return a[0]; }\n",
         "(2) : " + kArrays},
        {"a constant table", "static const float t[4097] = {" + Repeat("1,", 4096) + "1};\n"
         "float4 main(uniform int i) : COLOR { return t[i]; }\n", "(1) : " + kArrays},
        {"a function's array, called five times",
         "float f(int i) { float a[1000]; a[i] = i; return a[0]; }\n"
         "float4 main(uniform int i) : COLOR {\n return f(i) + f(i) + f(i) + f(i) + f(i); }\n",
         "(3) : " + kArrays},
        {"at the limit", "float4 main(uniform int i) : COLOR { float4 a[1024]; a[i] = 1; return a[0]; }\n", ""},
        {"uniform arrays are the driver's to hold",
         "uniform float4 a[8192];\nfloat4 main(uniform int i) : COLOR { return a[i]; }\n", ""},
        {"an array the entry never reads", "static const float t[8192];\nfloat4 main() : COLOR { return 1; }\n", ""},
    };
    for (const LimitCase& c : kCases) EXPECT_EQ(c.listing, cgtest::Listing(c.source)) << c.what;
}

TEST(Limits, TheParserMakesAtMostTheNodeLimit) {
    // Each statement is four nodes (the statement, the assignment, two names).
    std::string statements = "float4 main(uniform float u) : COLOR { float s = 0;\n" +
                             Repeat("s += u;", 100000) + "\nreturn s; }\n";
    EXPECT_EQ("(2) : error C1160: the program has more than 262144 statements and expressions\n",
              cgtest::Listing(statements));
}

}  // namespace
