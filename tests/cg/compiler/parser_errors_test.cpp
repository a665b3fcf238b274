// Syntax errors with their exact text (both ends of an unclosed bracket), and the limits
// that keep hostile input from overflowing the stack or flooding the listing.
#include <gtest/gtest.h>

#include <string>

#include "compile_support.h"

namespace {

// Pairs a program with the complete listing it must produce. The comparison covers the whole text,
// so a case also fails when the parser recovers badly and reports a second error after the
// expected one.
struct SyntaxCase {
    const char* source;
    // Holds rendered text, not a bare message: the line in parentheses, the severity, the code,
    // the message and a closing newline. A case may expect a warning here as well as an error.
    const char* listing;
};

const SyntaxCase kSyntaxCases[] = {
    {"float4 main() : COLOR {\n  return float4(1, 2, 3, 4;\n}\n",
     "(2) : error C1102: expected ')' (to close '(' at line 2) before ';'\n"},
    {"float4 main() : COLOR {\n  if (true) {\n    return 1;\n}\n",
     "(5) : error C1102: expected '}' (to close '{' at line 1) before end of input\n"},
    {"float4 main() : COLOR {\n  float a = 1\n  return a;\n}\n",
     "(3) : error C1101: expected ';' before 'return'\n"},
    {"float a[2;\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1102: expected ']' (to close '[' at line 1) before ';'\n"},
    {"Light lights[2];\nfloat4 main() : COLOR { return 0; }\n", "(1) : error C1101: unknown type 'Light'\n"},
    {"flaot4 color;\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1101: unknown type 'flaot4' (did you mean 'float4'?)\n"},
    {"uniform sampler2d tex;\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1101: unknown type 'sampler2d' (did you mean 'sampler2D'?)\n"},
    {"struct Light { float3 p; };\nLigth lights[2];\nfloat4 main() : COLOR { return 0; }\n",
     "(2) : error C1101: unknown type 'Ligth' (did you mean 'Light'?)\n"},
    {"interface Light { float3 f(float3 p); };\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1101: 'interface' is not supported: this compiler has no Cg interfaces\n"},
    // CgFX effect syntax pasted into a program: one error each, and the rest still parses.
    {"uniform sampler2D s = sampler_state { MinFilter = Linear; };\n"
     "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv); }\n",
     "(1) : error C1101: 'sampler_state' is CgFX effect syntax, which a Cg program cannot hold "
     "(give the sampler a TEXUNITn semantic instead)\n"},
    {"technique T { pass P { FragmentProgram = compile fp40 main(); } }\n"
     "float4 main() : COLOR { return 0; }\n",
     "(1) : error C1101: 'technique' is CgFX effect syntax, which a Cg program cannot hold\n"},
    // A leading 0 makes an octal integer, as in C; 09h is the float 9.
    {"float4 main() : COLOR { return 09h + 017 + 08; }\n",
     "(1) : error C1003: invalid digit in octal constant '08'\n"},
    // An asm block is one error, and the statements after it still parse.
    {"float4 main() : COLOR {\n  asm { MOV result.color, 1; { } };\n  return 0;\n}\n",
     "(2) : error C1101: 'asm' blocks of a profile's assembly are not supported: the program is "
     "compiled to GLSL, not to assembly\n"},
    {"Texture2D tex;\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1101: unknown type 'Texture2D' (HLSL's; Cg reads textures through sampler2D and tex2D)\n"},
    {"cbuffer Params { float4 tint; };\nfloat4 main() : COLOR { return tint; }\n",
     "(1) : error C1101: unknown type 'cbuffer' (HLSL's; declare the uniforms at global scope)\n"},
    {"sampler2DShadow depth;\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1101: unknown type 'sampler2DShadow' (a Cg type this compiler does not support)\n"},
    {"uniform AttribArray<float4> a;\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1101: 'AttribArray' is only for the parameters of geometry and tessellation "
     "programs and their functions\n"},
    {"struct S { sampler2DShadow s; };\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1101: unknown type 'sampler2DShadow' (a Cg type this compiler does not "
     "support)\n"},
    {"float4 main(uniform samplerBUF s) : COLOR { return 0; }\n",
     "(1) : error C1101: unknown type 'samplerBUF' (a Cg type this compiler does not support)\n"},

    {"+ 1;\nfloat4 main() : COLOR { return 0; }\n", "(1) : error C1101: expected a declaration before '+'\n"},
    {"float4 main(float4 c : COLOR0) : COLOR {\n  if (c.x > 0)\n    c = 1;\n    c = 2;\n  else\n    c = 3;\n"
     "  return c;\n}\n",
     "(5) : error C1101: 'else' without a matching 'if' (braces around the if's statements?)\n"},
    {"float4 main() : COLOR { return * 2; }\n",
     "(1) : error C1101: expected an expression before '*'\n"},
    {"float a[0];\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1104: array size must be an integer constant from 1 to 65536\n"},
    {"uniform int n;\nfloat a[n];\nfloat4 main() : COLOR { return 0; }\n",
     "(2) : error C1104: array size must be an integer constant from 1 to 65536\n"},
    {"float a[65536 * 65536];\nfloat4 main() : COLOR { return 0; }\n",
     "(1) : error C1104: array size must be an integer constant from 1 to 65536\n"},
    {"struct S { float a; };\nstruct S { float b; };\nfloat4 main() : COLOR { return 0; }\n",
     "(2) : error C1105: redefinition of struct 'S'\n"},
    {"float4 main() : COLOR { do { } (true); return 0; }\n",
     "(1) : error C1101: expected 'while' after the body of 'do'\n"},
    {"float4 main() : COLOR { return 4294967296; }\n",
     "(1) : error C1106: integer constant '4294967296' is too large\n"},
    {"float4 main() : COLOR { return 1e999; }\n",
     "(1) : error C1106: floating constant '1e999' is out of range\n"},
    {"float4 main(float2 uv : ) : COLOR { return 0; }\n",
     "(1) : error C1101: expected a semantic after ':' before ')'\n"},
    {"float4 main() : COLOR { return x ? 1 ; }\n",
     "(1) : error C1101: expected ':' in '?:' before ';'\n"},
    {"float4 main(int i : TEXCOORD0) : COLOR {\n  switch (i) { case 0: return 1; }\n  return 0;\n}\n",
     "(2) : error C1101: 'switch' is not supported; use if and else\n"},
    // HLSL's loop and branch attributes: one error, and the statement still parses.
    {"float4 main() : COLOR {\n  float4 c = 0;\n  [unroll] for (int i = 0; i < 4; i++) c += i;\n"
     "  [unroll(2)] for (int j = 0; j < 2; j++) c += j;\n  [branch] if (c.x > 0) c = 1;\n  return c;\n}\n",
     "(3) : error C1101: '[unroll]' is an HLSL attribute, not Cg\n"},
    // A '}' too many ends the function early; what follows is named as a statement.
    {"float4 main(float4 c : COLOR0) : COLOR\n{\n  if (c.r > 0.5)\n  {\n    c = 1;\n  }}\n"
     "  return c;\n}\nfloat4 other() : COLOR { return 0; }\n",
     "(7) : error C1101: 'return' outside a function (a '}' too many before it?)\n"},
    // A struct without its ';' would declare a variable named after the next type; the
    // error is at the brace that wants it, and the function after it still parses.
    {"struct V { float4 p : POSITION; }\nfloat4 main(V v) : COLOR\n{\n  return v.p;\n}\n",
     "(1) : error C1101: expected ';' after the definition of struct 'V'\n"},
    {"struct V { float4 p : POSITION; }\nstruct W { float a; };\nfloat4 main(W w) : COLOR { return w.a; }\n",
     "(1) : error C1101: expected ';' after the definition of struct 'V'\n"},
    // A struct defined again: the same members are a warning, others an error.
    {"struct S { float a : TEXCOORD0; };\nstruct S { float a : TEXCOORD0; };\n"
     "float4 main(S s) : COLOR { return s.a; }\n",
     "(2) : warning C1107: struct 'S' is defined again (first at line 1), with the same members\n"},
    {"struct S { float a : TEXCOORD0; };\nstruct S { float a : TEXCOORD1; };\n"
     "float4 main(S s) : COLOR { return s.a; }\n",
     "(2) : error C1105: redefinition of struct 'S'\n"},
    {"struct input { float a; };\nfloat4 main() : COLOR {\n  float input = 1;\n  input b;\n"
     "  return input;\n}\n",
     "(4) : error C1101: 'input' is a variable here, which hides the type of that name to the end "
     "of its block, as in C\n"},
    {"uniform Block { float4 k; } b\nfloat4 main() : COLOR { return b.k; }\n",
     "(2) : error C1101: expected ';' before 'float4'\n"},
};

// Runs the table through cgtest::Listing and compares text for text, so rewording a message, even
// its punctuation, means changing the table with it.
TEST(ParserErrors, ExactMessagesNameBothEnds) {
    for (const SyntaxCase& c : kSyntaxCases) {
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run shows all the
        // cases that broke. The cases have no names; the streamed source tells them apart.
        EXPECT_EQ(c.listing, cgtest::Listing(c.source)) << c.source;
    }
}

// Constructs the parser accepts as authors write them.
TEST(Parser, AcceptsTheDeclarationFormsAuthorsUse) {
    // Each element is one whole program. Adjacent literals without a comma join into one, so a
    // comma lost between two entries would silently merge two programs. The constant-folding entry
    // is sized to its edges: N is 4, M is 5, and N * M - 10 is 10, so w[9] and a[4] are the last
    // valid elements, and a wrong fold would make an index or a size invalid.
    const char* const kSources[] = {
        "const static float k = 1.0f; static const half h = 1.0h; float4 main() : COLOR { return k * h; }",
        "struct V { float4 p : POSITION; }; V main(V IN) { return IN; }",
        "struct { float a; } anon; float4 main() : COLOR { return anon.a; }",
        "typedef float3 vec; vec f(vec v) { return v; } float4 main() : COLOR { return float4(f(1), 1); }",
        "float4 main(uniform float4 c : register(c0), uniform float x : C4, uniform sampler2D s : TEXUNIT0) : COLOR { return c + x; }",
        "float4 main() : COLOR { float a[3] = { 1, 2, 3 }; float s = 0; for (int i = 0; i < 3; ++i) s += a[i]; return s; }",
        "float4 main() : COLOR { int i = 0; while (i < 4) { i++; if (i == 2) continue; if (i == 3) break; } return i; }",
        "inline float sq(float x) { return x * x; } float4 main() : COLOR { return sq(2); }",
        "float4 main(in float4 c : COLOR0, out float depth : DEPTH) : COLOR { depth = 0.5; return c; }",
        "float4 main(float2 uv : TEXCOORD0) : COLOR { return uv.x > 0.5 ? float4(1, 0, 0, 1) : (float4)0; }",
        "float4 main(unsigned int i : TEXCOORD0) : COLOR { return i; }",
        "float4 main(uint i : TEXCOORD0, uniform double2 d) : COLOR { return float4(d, i, 1); }",
        "static const int N = 2 * 2; const int M = N + 1; uniform float w[N * M - 10];\n"
        "float4 main() : COLOR { float a[M]; a[4] = w[9]; return a[4]; }",
        "uniform float2 size : VIEWPORTPIXELSIZE < string UIWidget = \"None\"; float UIMin = 0; >;\n"
        "float4 main() : COLOR { return size.xyxy; }",
        "float4 main() : COLOR { float x = 0x10 + 010 + 1e3 + .5 + 2.f; x += 1; x -= 1; x *= 2; x /= 2; return x; }",
        // `packed` of older Cg code modifies a type; before anything else it is a name.
        "uniform packed float4 tint; struct S { packed float3 n; };\n"
        "float4 main(packed float2 uv : TEXCOORD0) : COLOR { packed float a[2] = { uv.x, tint.w };\n"
        "  float packed = a[1]; packed = 2 * packed; return packed; }",
    };
    for (const char* source : kSources) {
        // An empty listing rules out warnings too, so a new warning that fires on one of these
        // accepted forms breaks this test.
        EXPECT_EQ("", cgtest::Listing(source)) << source;
    }
}

TEST(ParserLimits, HundredThousandNestedParenthesesGiveOneError) {
    // The parentheses balance, so depth is the only thing wrong with the program. 100000 levels is
    // nearly a hundred times the limit; a parser that recursed for each one without counting would
    // exhaust its stack.
    std::string source = "float4 main() : COLOR { return " + std::string(100000, '(') + "1" +
                         std::string(100000, ')') + "; }";
    // The exact match demands a single error: unwinding from the limit must not add an "expected
    // ')'" for the levels already open.
    EXPECT_EQ("(1) : error C1103: expressions or blocks nested too deeply (limit 1024)\n",
              cgtest::Listing(source));
}

// Reaches the limit through four different shapes, because nesting does not need brackets: blocks,
// a flat sum, a run of prefix operators and an else-if ladder each build a deep tree in their own
// way.
TEST(ParserLimits, DeepBlocksLongChainsAndUnaryRunsStopCleanly) {
    // One text serves all four shapes. Each source stays on a single line, hence the (1).
    const std::string kLimit = "(1) : error C1103: expressions or blocks nested too deeply (limit 1024)\n";
    std::string blocks = "float4 main() : COLOR { " + std::string(100000, '{') +
                         std::string(100000, '}') + " return 0; }";
    EXPECT_EQ(kLimit, cgtest::Listing(blocks));
    // This sum has no brackets, yet 1+1+1 groups as (1+1)+1, so each further '+' puts the tree one
    // level deeper. A parser may read it in a loop, but a later recursive walk over the tree would
    // still go 100000 levels down, so the length of the chain has to count as depth.
    std::string chain = "float4 main() : COLOR { return 1";
    for (int i = 0; i < 100000; ++i) chain += "+1";
    EXPECT_EQ(kLimit, cgtest::Listing(chain + "; }"));
    // Whether the run is read as single '-' or as pairs of '--', at least 50000 prefix operators
    // nest, each being the operand of the one before it.
    std::string unary = "float4 main() : COLOR { return " + std::string(100000, '-') + "1; }";
    EXPECT_EQ(kLimit, cgtest::Listing(unary));
    std::string elses = "float4 main() : COLOR { ";
    // The next 'if' is the body of this 'else', so the ladder looks flat but nests one statement
    // deeper per round. The final `return 0;` becomes the body of the innermost 'else'.
    for (int i = 0; i < 100000; ++i) elses += "if (true) 1; else ";
    EXPECT_EQ(kLimit, cgtest::Listing(elses + "return 0; }"));
}

// A sum of a thousand terms, as unrolled kernels write, is within the limit.
TEST(ParserLimits, LongSumsOfTermsStillCompile) {
    std::string sum = "uniform float w[4]; float4 main() : COLOR { return w[0]";
    // The sum has 901 terms, w[0] plus 900 more, which stays below 1024. The i % 4 keeps the
    // constant indices inside w[4]; without it the program would fail for its indices and not test
    // the length.
    for (int i = 0; i < 900; ++i) sum += " + w[" + std::to_string(i % 4) + "]";
    EXPECT_EQ("", cgtest::Listing(sum + "; }"));
}

// Parameters are reflected element by element: nested arrays must not expand without
// bound, while a large plain array still compiles.
TEST(ParserLimits, ParametersExpandingPastTheLimitAreRefused) {
    // Both sizes are legal alone, since 65536 is the largest array size, but together they make
    // 65536 * 65536 = 2^32 values. That product is 0 in 32 bits, so a total kept in that width
    // would wrap and let the program through.
    EXPECT_EQ("(2) : error C1225: the program's parameters hold more than 65536 values (at 'a')\n",
              cgtest::Listing("struct S { float b[65536]; };\nuniform S a[65536];\n"
                              "float4 main() : COLOR { return a[0].b[0]; }\n"));
    // The total runs across globals and the entry's own parameters: 40000 elements of 'a' fit, and
    // 40000 more of 'c' bring it to 80000. That the error names 'c' shows a float4 counts as one
    // value; counted by component, 'a' alone would be 160000 and would be named instead.
    EXPECT_EQ("(2) : error C1225: the program's parameters hold more than 65536 values (at 'c')\n",
              cgtest::Listing("uniform float4 a[40000];\nfloat4 main(uniform float4 c[40000]) : COLOR { return a[0] + c[0]; }\n"));
    EXPECT_EQ("", cgtest::Listing("uniform float4 a[4096];\nfloat4 main() : COLOR { return a[5]; }\n"));
}

// Types nest through structs, typedefs of arrays and array suffixes; every pass walks
// them recursively, so tens of thousands of levels are refused, not overflowed.
TEST(ParserLimits, DeeplyNestedTypesAreRefused) {
    // Has neither the line prefix nor the newline because it is searched for inside the listing.
    // The tests below therefore do not fix where the error is reported or whether others accompany
    // it.
    const std::string kLimit = "error C1103: arrays and structs nested more than 32 levels deep";
    std::string structs = "struct S0 { float a; };\n";
    for (int i = 1; i < 20000; ++i) {
        // Each struct holds the previous one as its only member, so S19999 contains 20000 structs
        // one inside another but a single float. The number of values stays at 1, and only the
        // depth can trip a limit.
        structs += "struct S" + std::to_string(i) + " { S" + std::to_string(i - 1) + " a; };\n";
    }
    EXPECT_NE(std::string::npos,
              cgtest::Listing(structs + "uniform S19999 s;\nfloat4 main() : COLOR { return 0; }").find(kLimit));
    std::string typedefs = "typedef float T0[1];\n";
    for (int i = 1; i < 20000; ++i) {
        // Adds one dimension per typedef, so no single declaration looks deep; the levels have to
        // be counted through the typedef's target. The size 1 keeps the element count at 1 here as
        // well.
        typedefs += "typedef T" + std::to_string(i - 1) + " T" + std::to_string(i) + "[1];\n";
    }
    EXPECT_NE(std::string::npos,
              cgtest::Listing(typedefs + "uniform T19999 t;\nfloat4 main() : COLOR { return 0; }").find(kLimit));
    std::string dims = "uniform float d";
    // The same depth in a single declarator, where the suffixes themselves are the nesting.
    for (int i = 0; i < 20000; ++i) dims += "[1]";
    EXPECT_NE(std::string::npos, cgtest::Listing(dims + ";\nfloat4 main() : COLOR { return 0; }").find(kLimit));
    // Ordinary nesting must stay accepted: b, B, a, A and the two dimensions of x make six levels.
    // The access uses the last element of b and of a.
    EXPECT_EQ("", cgtest::Listing("struct A { float x[2][2]; }; struct B { A a[3]; };\n"
                                  "uniform B b[2];\nfloat4 main() : COLOR { return b[1].a[2].x[1][0]; }"));
}

// An array of arrays is named with its dimensions as declared, outermost first, in
// every message; a typedef of an array is the inner dimension.
TEST(ParserErrors, ArraysOfArraysAreNamedAsDeclared) {
    // The expected texts tell the two dimension orders apart. For `float4 a[2][3]` the first index
    // runs from 0 to 1, so a[2][0] is out of range; with the order reversed, index 2 would be
    // valid. For `T a[3]` with T being float[2], the name is 'float[3][2]', three elements of two
    // floats.
    const struct {
        const char* source;
        const char* expected;
    } kCases[] = {
        {"float4 main() : COLOR { float4 a[2][3]; float4 b = a; return b; }",
         "(1) : error C1203: cannot convert from 'float4[2][3]' to 'float4' in initialization\n"},
        {"float4 main() : COLOR { float4 a[2][3]; return a[2][0]; }",
         "(1) : error C1211: index 2 is out of range for 'float4[2][3]'\n"},
        {"typedef float T[2]; float4 main() : COLOR { T a[3]; float b = a; return b; }",
         "(1) : error C1203: cannot convert from 'float[3][2]' to 'float' in initialization\n"},
    };
    for (const auto& c : kCases) EXPECT_EQ(c.expected, cgtest::Listing(c.source)) << c.source;
}

TEST(ParserLimits, LongCallChainsAreRefusedNotOverflowed) {
    // Builds f0 to f(length - 1), one per line, each calling the one before it, and a main that
    // calls the last. The chain then holds exactly `length` nested calls, counting the one from
    // main, and function fN is defined on line N + 1.
    auto chain = [](int length) {
        std::string text = "float f0(float x) { return x; }\n";
        for (int i = 1; i < length; ++i) {
            text += "float f" + std::to_string(i) + "(float x) { return f" + std::to_string(i - 1) + "(x) + 1; }\n";
        }
        return text + "float4 main() : COLOR { return f" + std::to_string(length - 1) + "(1); }\n";
    };
    EXPECT_EQ("", cgtest::Listing(chain(200)));
    EXPECT_EQ("(2) : error C1219: calls nested more than 256 deep (at 'f1')\n", cgtest::Listing(chain(257)));
    cgc::FrontEndResult result = cgtest::Front(chain(20000));
    // Only the refusal is checked for 20000 functions; the point is that the call returns at all
    // instead of running out of stack.
    EXPECT_FALSE(result.ok);
}

TEST(ParserLimits, OverloadsOfOneNameAreBounded) {
    std::string source;
    for (int i = 0; i < 300; ++i) {
        source += "struct S" + std::to_string(i) + " { float a; };\nfloat f(S" + std::to_string(i) +
                  " s) { return s.a; }\n";
    }
    source += "float4 main() : COLOR { S7 s; s.a = 1; return f(s); }\n";
    std::string listing = cgtest::Listing(source);
    EXPECT_EQ("(514) : error C1226: more than 256 overloads of 'f'", listing.substr(0, listing.find('\n')));
}

TEST(ParserLimits, ThousandsOfErrorsStopAtTheCapWithANote) {
    std::string source = "float4 main() : COLOR {\n";
    // Repeats one undeclared name on purpose: each use is an error of its own, so the cap is
    // reached even though the name is the same.
    for (int i = 0; i < 5000; ++i) source += "  undefined_name;\n";
    source += "  return 0;\n}\n";
    cgc::FrontEndResult result = cgtest::Front(source);
    ASSERT_FALSE(result.ok);
    // 100 errors plus the closing note. This is an ASSERT because the checks below index the list
    // and take its last element.
    ASSERT_EQ(101u, result.diagnostics.size());
    EXPECT_EQ(cgc::Severity::Note, result.diagnostics.back().severity);
    EXPECT_EQ("too many errors (100), stopping", result.diagnostics.back().message);
    EXPECT_EQ(101, result.diagnostics[99].line);
}

TEST(ParserLimits, AnyBytesGiveDiagnosticsNotCrashes) {
    std::string source;
    // A fixed seed makes each run produce the same 300 texts, so a failing round can be repeated.
    // The state carries over between rounds; resetting it inside the loop would test one text 300
    // times.
    uint32_t state = 12345;
    for (int round = 0; round < 300; ++round) {
        source.clear();
        for (int i = 0; i < 200; ++i) {
            // Unsigned 32-bit arithmetic wraps by definition, so the overflow here is intended and
            // gives the same sequence on any platform.
            state = state * 1664525u + 1013904223u;
            // Must be an array, not a pointer, for the sizeof below. It mixes fragments of valid
            // code with an unpaired quote, a newline, a NUL and a byte outside ASCII.
            static const char kAlphabet[] = "float4 main(){}[]();:,.+-*/<>=!?&|^~ x y 1 2.5 \"\n#\0\xff";
            // Takes the upper half of the state because the low bits of such a generator repeat
            // after short periods. The - 1 drops the literal's terminator, while the \0 written
            // inside it can still be picked.
            source += kAlphabet[(state >> 16) % (sizeof kAlphabet - 1)];
        }
        cgc::FrontEndResult result = cgtest::Front(source);
        // Either outcome is allowed. What is required is that the call returns and that a refusal
        // comes with at least one diagnostic.
        if (!result.ok) {
            EXPECT_FALSE(result.diagnostics.empty()) << "a failed compile names its error";
        }
    }
}

}  // namespace

#include <pthread.h>

namespace {

// The deepest programs the limits accept must also fit the stack of a host thread that
// is smaller than the usual 8 MB. Sanitizers make frames several times larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSmallStack = 4 * 1024 * 1024;
#else
// Divided over the 1024 levels of the nesting limit, 512 KB leaves a pass that recurses once per
// level about 512 bytes of stack for each. Raising that limit, or adding large locals to a
// recursive function, eats into this.
constexpr size_t kSmallStack = 512 * 1024;
#endif

// Carries the input to the thread and the outcome back. No lock is needed because the test reads
// ok only after joining the thread.
struct ThreadCompile {
    std::string source;
    bool ok = false;
};

// Has the signature pthread_create asks for. The argument stays owned by the test, and the outcome
// goes through it, so the returned pointer is unused.
void* CompileOnThread(void* argument) {
    ThreadCompile* job = static_cast<ThreadCompile*>(argument);
    job->ok = cgtest::Front(job->source).ok;
    return nullptr;
}

// Uses nesting that is deep but still accepted, since refused programs stop early and prove
// nothing about the stack. An overflow here would bring down the whole test process instead of
// failing one check; a case that fails normally was refused by the front end.
TEST(ParserLimits, DeepestAcceptedNestingFitsASmallThreadStack) {
    std::string chain = "float4 main() : COLOR { return 1";
    for (int i = 0; i < 1000; ++i) chain += "+1";
    const std::string kSources[] = {
        chain + "; }",
        "float4 main() : COLOR { return " + std::string(340, '(') + "1" + std::string(340, ')') + "; }",
        "float4 main() : COLOR { " + std::string(500, '{') + std::string(500, '}') + " return 0; }",
    };
    for (const std::string& source : kSources) {
        // Lives on this stack frame while the other thread uses it, so the join has to come before
        // the end of the loop body.
        ThreadCompile job{source};
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        // The size only takes effect if it is set before the thread is created from these
        // attributes.
        pthread_attr_setstacksize(&attributes, kSmallStack);
        pthread_t thread;
        // ASSERT leaves the test when no thread was started, as there would be nothing valid to
        // join.
        ASSERT_EQ(0, pthread_create(&thread, &attributes, CompileOnThread, &job));
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        // The sources run to hundreds or thousands of characters; the first 60 are enough to show
        // whether the sum, the parentheses or the blocks failed.
        EXPECT_TRUE(job.ok) << source.substr(0, 60);
    }
}

}  // namespace
