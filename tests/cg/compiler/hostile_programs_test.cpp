// Programs that once ended or froze the host, from a few lines of our own (the large ones
// made here): each compile ends in its stated error, or in a program the driver can
// take, within a loose wall-clock budget and in a child process whose address space is
// capped, so that a path whose time or memory runs away fails the test instead of
// stalling the machine.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "child_process.h"
#include "compiler/compiler.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // its shadow memory needs far more address space
#else
constexpr bool kSanitized = false;
#endif

// The compiles need well under 200 MB beyond what the test has mapped; the cap leaves
// room to spare and still stops one that takes gigabytes.
constexpr rlim_t kAddressSpaceBudget = rlim_t{1} << 30;
// Wall-clock seconds allowed to each program by itself, not to the whole table.
constexpr double kSecondsBudget = 10;

// Reserves the full size first, so that even 200,000 copies are appended without the string
// growing step by step. A count of 0 gives an empty string; a negative one must not be passed, as
// the cast would turn it into an enormous size.
std::string Repeat(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Opens `depth` loops on one line, each head written with its own index in place of '#', then
// closes them with as many copies of `tail`. For index 3, "int i# = 0" becomes "int i3 = 0", so no
// loop shares its variable with another. A head that opens a brace needs "}" as its tail; one
// without a brace takes "".
std::string NestedLoops(const char* head, const char* tail, int depth) {
    std::string loops;
    for (int i = 0; i < depth; ++i) {
        std::string text = head;
        // The search starts over after each replacement and still ends, because the digits put in
        // contain no '#'.
        for (size_t at; (at = text.find('#')) != std::string::npos;) text.replace(at, 1, std::to_string(i));
        loops += text;
    }
    return "uniform float u;\nfloat4 main() : COLOR { float s = 0;\n" + loops + "s += u;" +
           Repeat(tail, depth) + "\nreturn s; }\n";
}

struct Hostile {
    const char* what;
    // A function and not a string, so that the large texts are made one at a time, inside the
    // child and under its memory cap.
    std::function<std::string()> source;
    const char* expected;  // the start of the listing's first error, or "" to compile
};

const Hostile kHostile[] = {
    {"a struct with a member of its own type, as a uniform",
     [] { return std::string("struct R { R next; float v; };\nuniform R r;\nfloat4 main() : COLOR { return r.v; }\n"); },
     "(1) : error C1150: struct 'R' cannot contain itself"},
    {"an integer constant whose division overflows",
     [] { return std::string("float4 main() : COLOR { int x = (-2147483647 - 1) / -1; return x; }\n"); },
     ""},
    {"thirty nested macros pasting their argument to itself",
     [] {
         // Each Q doubles its argument, so 30 levels would make a name of 2^30 characters. The
         // limit of 2^24 bytes has to stop the expansion on the way, not after the text is built.
         return "#define P(a,b) a##b\n#define Q(a) P(a,a)\nfloat4 main() : COLOR { return " +
                Repeat("Q(", 30) + "x" + Repeat(")", 30) + "; }\n";
     },
     "(3) : error C1016: macro expansion made more than 16777216 bytes"},
    {"20 nested for loops of two iterations",
     [] { return NestedLoops("for (int i# = 0; i# < 2; i#++) ", "", 20); },
     "(3) : error C1103: loops nested more than 8 deep"},
    {"30 nested while loops",
     [] { return NestedLoops("int w# = 0; while (w# < 2) { w#++; ", "}", 30); },
     "(3) : error C1103: loops nested more than 8 deep"},
    {"a 100,000-element const array",
     [] {
         return "const float a[100000] = {" + Repeat("1.0,", 99999) +
                "1.0};\nfloat4 main(uniform int i) : COLOR { return a[i]; }\n";
     },
     "(1) : error C1104: array size must be an integer constant from 1 to 65536"},
    {"a 65,536-element const array",
     [] {
         // 65,535 elements and a last one make 65,536, the largest size the array check accepts.
         // The program thus gets past C1104 and meets the limit on the values of all its arrays
         // together.
         return "const float a[65536] = {" + Repeat("1,", 65535) +
                "1};\nfloat4 main(uniform int i) : COLOR { return a[i]; }\n";
     },
     "(1) : error C1263: the program's own arrays pass 4096 values"},
    {"200,000 statements",
     [] { return "float4 main(uniform float u) : COLOR { float s = 0;\n" + Repeat("s += u;\n", 200000) + "return s; }\n"; },
     "(65537) : error C1160: the program has more than 262144 statements and expressions"},
    {"20,000 statements",
     [] { return "float4 main(uniform float u) : COLOR { float s = 0;\n" + Repeat("s += u;\n", 20000) + "return s; }\n"; },
     "(16385) : error C1263: the program passes 16384 statements"},
    {"a chain of 6,000 variables each read once by the next",
     [] {
         std::string text = "float4 main(float4 c : COLOR) : COLOR { float t0 = c.x;\n";
         for (int i = 1; i < 6000; ++i) {
             text += "float t" + std::to_string(i) + " = t" + std::to_string(i - 1) + " * 1.5 + c.y;\n";
         }
         return text + "return t5999; }\n";
     },
     "(513) : error C1263: a value here is built from more than 1024 nested operations"},
    {"functions calling the one below twice, 16 deep",
     [] {
         std::string text = "uniform float u;\nfloat f0(float x) { return x * u; }\n";
         for (int i = 1; i <= 16; ++i) {
             std::string n = std::to_string(i), m = std::to_string(i - 1);
             text += "float f" + n + "(float x) { return f" + m + "(x) * f" + m + "(x + 1); }\n";
         }
         return text + "float4 main() : COLOR { return f16(u); }\n";
     },
     "(16) : error C1263: the program passes 16384 statements"},
    {"constants each naming the one before twice, 40 deep, in an int and a uniform's value",
     [] {
         std::string text = "static const float f0 = 1.0001;\n";
         // Written out in full, f39 would name f0 2^39 times, so this compiles within the budget
         // only if a constant's value is not worked out anew at each mention. The value, 1.0001 to
         // the power 2^39, is also far beyond a float's range, so int(f39) converts something no
         // int can hold.
         for (int i = 1; i < 40; ++i) {
             std::string n = std::to_string(i), m = std::to_string(i - 1);
             text += "static const float f" + n + " = f" + m + " * f" + m + ";\n";
         }
         return text + "uniform float u = f39;\nfloat4 main() : COLOR { return int(f39) + u; }\n";
     },
     ""},
    {"a function-like macro of 100,000 parameters",
     [] {
         // The call below passes 99,999 arguments and one more, as many as there are parameters,
         // so the count of parameters is the only thing wrong with the macro.
         std::string params = "p0";
         for (int i = 1; i < 100000; ++i) params += ",p" + std::to_string(i);
         return "#define M(" + params + ") p0\nfloat4 main() : COLOR { return M(" +
                Repeat("1,", 99999) + "1); }\n";
     },
     "(1) : error C1012: macro 'M' has more than 256 parameters"},
    {"10 MB of ';'",
     [] { return std::string(10 << 20, ';') + "\nfloat4 main() : COLOR { return 1; }\n"; },
     "(1) : error C1061: the program has more than 1048576 tokens"},
    {"#line 2147483647",
     [] { return std::string("#line 2147483647\nfloat4 main() : COLOR {\nreturn __LINE__; }\n"); },
     "(1) : error C1042: #line makes the lines after it pass line 2147483647"},
};

// What the child reports through its exit code.
enum ChildCode { Child_Passed = 0, Child_NoLimit = 10, Child_WrongListing = 11, Child_Failed = 12 };

// Caps the address space at what is mapped now plus `budget`.
bool CapAddressSpace(rlim_t budget) {
    // The first number in statm is the size of the process's whole address space, counted in
    // pages.
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) return false;
    std::fclose(statm);
    // With 50,000 pages mapped and a budget of 2^30, the cap is 204,800,000 + 1,073,741,824 =
    // 1,278,541,824 bytes.
    rlim_t cap = static_cast<rlim_t>(pages) * 4096 + budget;
    // Soft and hard limit are set alike, and an unprivileged process cannot raise a lowered hard
    // limit again. This must therefore run in the child, or the tests that follow would inherit
    // the cap.
    rlimit limit{cap, cap};
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

// Runs in the child, and what it returns becomes the exit code the test checks. The cap is set
// before the source is built, so the text counts against the budget too.
int CompileWithin(const Hostile& hostile, rlim_t budget) {
    // A budget of 0 means no cap. A cap that was asked for and refused ends the run with its own
    // code, so the program is not compiled without a limit.
    if (budget != 0 && !CapAddressSpace(budget)) return Child_NoLimit;
    cgc::CompileOptions options;
    options.stage = cgc::Stage::Fragment;
    cgc::CompileResult result = cgc::Compile(hostile.source(), options);
    std::string listing = cgc::RenderListing(result.diagnostics);
    size_t error = listing.find(") : error ");
    // Steps back from the error to the newline before it, passing over warnings listed earlier.
    // When the error is on the listing's first line, rfind gives npos, and npos + 1 wraps to 0,
    // the start of the text.
    std::string first = error == std::string::npos ? "" : listing.substr(listing.rfind('\n', error) + 1);
    std::printf("%s", listing.substr(0, 600).c_str());
    // Warnings do not count against a program that has to compile: the overflowing division gives
    // C1260 and still passes.
    if (hostile.expected[0] == '\0') return result.ok && error == std::string::npos ? Child_Passed : Child_Failed;
    // rfind with position 0 can match only at the start, so this is a prefix test; whatever the
    // message says after the expected text is not compared.
    return !result.ok && first.rfind(hostile.expected, 0) == 0 ? Child_Passed : Child_WrongListing;
}

TEST(HostilePrograms, EachEndsInItsErrorOrABoundedCompile) {
    // Under the sanitizer the address space cannot be capped; the time still is.
    rlim_t budget = kSanitized ? 0 : kAddressSpaceBudget;
    for (const Hostile& hostile : kHostile) {
        auto start = std::chrono::steady_clock::now();
        // A child for each program keeps a crash or an exhausted address space from reaching the
        // rows after it.
        cgnodes::test::ChildResult child = cgnodes::test::RunInChild([&] { return CompileWithin(hostile, budget); });
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A child ended by a signal has no exit code of its own to explain it, so the signal is
        // checked separately and first.
        EXPECT_EQ(child.signal, 0) << hostile.what;
        EXPECT_EQ(child.exitCode, Child_Passed) << hostile.what << ": " << child.output;
        EXPECT_LT(seconds, kSecondsBudget * (kSanitized ? 4 : 1)) << hostile.what;
    }
}

}  // namespace
