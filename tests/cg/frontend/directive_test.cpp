// Directives other than #define and #include: conditional groups and their errors,
// #line, #pragma, #error and #warning, the lines and columns diagnostics name, and
// the compiler arguments that become -D and -I.
#include <gtest/gtest.h>

#include "preprocess_support.h"

namespace cgc {
namespace {

// One row of a table: a whole source text, the tokens it must leave and the complete diagnostics
// text. The tokens are joined by single spaces, so line breaks in the source don't show in output.
// An empty diagnostics string means that nothing may be reported, not even a warning.
struct DirectiveCase {
    const char* source;
    const char* output;
    const char* diagnostics;
};

// Runs each row through a preprocessor run of its own, so rows can't rely on macros from earlier
// ones: the first group table defines A in one row and needs it undefined in the next. The source
// is printed on failure because a row has no other name.
void ExpectCases(const DirectiveCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Preprocessed p = RunPreprocessor(cases[i].source);
        EXPECT_EQ(p.text, cases[i].output) << cases[i].source;
        EXPECT_EQ(p.diagnostics, cases[i].diagnostics) << cases[i].source;
        // The expected ok flag is derived from the text: it must be false exactly when "error"
        // occurs in the diagnostics. A row with only a warning therefore has to keep ok true, and
        // its message must not contain that word.
        EXPECT_EQ(p.result.ok, p.diagnostics.find("error") == std::string::npos) << cases[i].source;
    }
}

// A skipped group still has to count the conditionals inside it. In the third row the inner #if 1
// / 0 is not evaluated, yet its #endif must close it, or the #elif would not belong to the outer
// #ifdef. Comments are still recognized there too, so an unclosed one swallows the #endif and
// gives a second error.
TEST(Conditionals, GroupsAndNesting) {
    static const DirectiveCase kCases[] = {
        {"#define A\n#ifdef A\na\n#else\nb\n#endif", "a", ""},
        {"#ifndef A\na\n#endif", "a", ""},
        {"#ifdef A\n#if 1 / 0\n#endif\n#elif 1\nb\n#endif", "b", ""},
        {"#if 1\n#if 0\nx\n#else\ny\n#endif\n#endif", "y", ""},
        {"#if 0\n#if 1\nx\n#else\ny\n#endif\n#else\nz\n#endif", "z", ""},
        // Skipped groups are only scanned for directives.
        {"#if 0\n#bogus\n\"open string\n1.0q @\n#endif\nok", "ok", ""},
        {"#if 0\n/* never closed\n#endif", "",
         "(2:1): error: unterminated comment: '/*' has no '*/'\n"
         "(1:2): error: unterminated #if: no #endif before the end of the file\n"},
        {"#  if 1\n  #  endif\nok", "ok", ""},
        {"#\nok", "ok", ""},   // the null directive
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(Conditionals, UnbalancedDirectivesAreErrors) {
    static const DirectiveCase kCases[] = {
        {"#endif\nx", "x", "(1:2): error: #endif without #if\n"},
        {"#else\nx", "x", "(1:2): error: #else without #if\n"},
        {"#elif 1\nx", "x", "(1:2): error: #elif without #if\n"},
        {"#if 1\na\n#else\nb\n#else\nc\n#endif", "a", "(5:2): error: #else after #else\n"},
        {"#if 0\na\n#else\nb\n#elif 1\nc\n#endif", "b", "(5:2): error: #elif after #else\n"},
        {"x\n\n#ifdef A\n#if 1", "x",
         "(4:2): error: unterminated #if: no #endif before the end of the file\n"
         "(3:2): error: unterminated #ifdef: no #endif before the end of the file\n"},
        {"#ifdef\n#endif", "", "(1:2): error: #ifdef needs a macro name\n"},
        {"#ifndef 3\n#endif", "", "(1:2): error: #ifndef needs a macro name\n"},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(Conditionals, NestingDepthIsLimited) {
    std::string source;
    for (int i = 0; i < 300; ++i) source += "#if 1\n";
    source += "deep\n";
    // If the 44 levels past the limit were not tracked, as many #endif lines would be left over
    // and reported as having no #if.
    for (int i = 0; i < 300; ++i) source += "#endif\n";
    source += "after\n";
    Preprocessed p = RunPreprocessor(source);
    // The group past the limit is skipped, but its #endif still matches.
    EXPECT_EQ(p.text, "after");
    // One error, not 44: the deeper #if lines lie inside a group that is already skipped.
    EXPECT_EQ(p.diagnostics, "(257:2): error: #if nested more than 256 deep\n");
}

TEST(Directives, LineFileErrorAndWarning) {
    static const DirectiveCase kCases[] = {
        {"#line 100\n__LINE__\n__LINE__", "100 101", ""},
        {"a\n#line 7 \"other.cg\"\n__LINE__ __FILE__\n#error here", "a 7 \"other.cg\"",
         "other.cg(8:2): error: #error here\n"},
        {"#define N 40\n#line N\n__LINE__", "40", ""},
        {"#line 1\n\n\n#line 9\nx __LINE__", "x 9", ""},
        {"# 20 \"marker.cg\" 1\n__LINE__", "20", ""},
        {"#line x\n", "", "(1:2): error: #line needs a line number from 1 to 2147483647\n"},
        {"#line 0\n", "", "(1:2): error: #line needs a line number from 1 to 2147483647\n"},
        {"#line 99999999999\n", "", "(1:2): error: #line needs a line number from 1 to 2147483647\n"},
        {"#line 5 x\n", "", "(1:9): error: #line takes a file name in quotes after the line number\n"},
        {"#line \\\n 50\n__LINE__", "50", ""},
        {"#line 10\n#line 20\n__LINE__", "20", ""},
        // The last line a listing shows: lines past it are an error, never a wrap.
        {"#line 2147483647\n__LINE__", "2147483647", ""},
        {"#line 2147483646 \"big.cg\"\n__LINE__\n__LINE__\n__LINE__ x\n#error last", "2147483646 2147483647 2147483647 x",
         "(1:2): error: #line makes the lines after it pass line 2147483647\n"
         "big.cg(2147483647:2): error: #error last\n"},
        {"#line 2147483648\n", "", "(1:2): error: #line needs a line number from 1 to 2147483647\n"},
        {"#error   needs  \"fp40\" profile\nx", "x", "(1:2): error: #error needs \"fp40\" profile\n"},
        {"#warning check this\nx", "x", "(1:2): warning: #warning check this\n"},
        {"#bogus 1 2\nx", "x", "(1:2): error: unknown preprocessor directive '#bogus'\n"},
        {"#version 120\nx", "x",
         "(1:2): error: unknown preprocessor directive '#version' (GLSL's; this compiler reads Cg)\n"},
        {"#!\nx", "x", "(1:2): error: invalid preprocessor directive '#!'\n"},
        {"#define F(x) #x\n x # y ## z", "x # y ## z", ""},  // not at a line's start: tokens
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(Directives, LineStartsContinuationsCrlfAndBom) {
    static const DirectiveCase kCases[] = {
        {"#define LONG a + \\\n  b\nLONG __LINE__", "a + b 3", ""},
        {"#def\\\nine X 1\nX", "1", ""},
        {"#if 1\r\nyes\r\n#else\r\nno\r\n#endif\r\n__LINE__\r\n", "yes 6", ""},
        {"\xEF\xBB\xBF#define A 1\nA", "1", ""},
        {"x /* a\n b */ #define A 1\nA", "x # define A 1 A", ""},  // '#' mid-line: no directive
        {"/* c */ #define A 1\nA", "1", ""},
    };
    ExpectCases(kCases, std::size(kCases));
}

TEST(Directives, PragmaParameterIsRecordedOtherPragmasIgnored) {
    Preprocessed p = RunPreprocessor(
        "#pragma parameter BRIGHTNESS \"Screen brightness\" 1.0 0.0 2.0 0.05\n"
        "#pragma parameter OFFSET \"Offset\" -0.5 -1 1 0.1\n"
        "#pragma parameter BROKEN \"Broken\" 1.0\n"
        "#pragma parameter NOSTEP \"Step left out\" 0.5 0.0 2.0\n"
        "#pragma parameter TRAILING \"Not a step\" 0.5 0.0 2.0 x\n"
        "#pragma pack_matrix(row_major)\n#pragma\n#pragma optimize off\nok");
    EXPECT_EQ(p.text, "ok");
    EXPECT_EQ(p.diagnostics,
              "(3:2): warning: ignored #pragma parameter: expected NAME \"label\" default min max [step]\n"
              "(5:2): warning: ignored #pragma parameter: expected NAME \"label\" default min max [step]\n");
    // Two of the five parameter lines are malformed and dropped with a warning. The others keep
    // source order, so index 2 is NOSTEP.
    ASSERT_EQ(p.result.pragmaParameters.size(), 3u);
    const PragmaParameter& b = p.result.pragmaParameters[0];
    EXPECT_EQ(b.name, "BRIGHTNESS");
    EXPECT_EQ(b.label, "Screen brightness");
    EXPECT_EQ(b.defaultValue, 1.0);
    EXPECT_EQ(b.minimum, 0.0);
    EXPECT_EQ(b.maximum, 2.0);
    EXPECT_EQ(b.step, 0.05);
    EXPECT_EQ(b.line, 1);
    const PragmaParameter& o = p.result.pragmaParameters[1];
    EXPECT_EQ(o.defaultValue, -0.5);
    EXPECT_EQ(o.minimum, -1.0);
    EXPECT_EQ(o.line, 2);
    // Presets often leave the step out; front ends then step by a tenth of the range.
    const PragmaParameter& n = p.result.pragmaParameters[2];
    EXPECT_EQ(n.name, "NOSTEP");
    EXPECT_EQ(n.maximum, 2.0);
    // The range 0.0 to 2.0 gives 2.0 / 10 = 0.2. This value is computed rather than read from the
    // text, so the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(n.step, 0.2);
}

TEST(Directives, EndTokenAndFileNames) {
    PreprocessOptions options;
    options.fileName = "shaders/crt.cg";
    Preprocessed p = RunPreprocessor("a __FILE__\n#error x", options);
    EXPECT_EQ(p.text, "a \"shaders/crt.cg\"");
    // Stops the test here if there are no tokens, since back() on an empty vector is undefined.
    ASSERT_FALSE(p.result.tokens.empty());
    EXPECT_EQ(p.result.tokens.back().kind, TokenKind::End);
    ASSERT_FALSE(p.result.fileNames.empty());
    EXPECT_EQ(p.result.fileNames[0], "shaders/crt.cg");
    EXPECT_EQ(p.diagnostics, "shaders/crt.cg(2:2): error: #error x\n");
    EXPECT_EQ(RunPreprocessor("#error y").diagnostics, "(1:2): error: #error y\n")
        << "text with no file name has no prefix";
    // p still holds the first run, whose #error line makes ok false.
    EXPECT_FALSE(p.result.ok);
    // Even an empty source yields the End token, so a reader of the tokens can rely on finding it.
    EXPECT_EQ(RunPreprocessor("").result.tokens.size(), 1u);
    EXPECT_EQ(RunPreprocessor("__FILE__").text, "\"\"");  // text without a file name
}

TEST(CompilerArgs, DefinesIncludesAndUnknownArguments) {
    PreprocessOptions options;
    std::vector<Diagnostic> diagnostics;
    // Covers a value joined to its option and one given as the next argument. The empty argument
    // is passed over silently, while the final -D has nothing after it to take.
    ParseCompilerArgs({"-DA", "-D", "B=2", "-Iinc", "-I", "other dir", "", "-O3", "-D"}, &options,
                      &diagnostics);
    EXPECT_EQ(options.defines, (std::vector<std::string>{"A", "B=2"}));
    EXPECT_EQ(options.includeDirs, (std::vector<std::string>{"inc", "other dir"}));
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0].severity, Severity::Warning);
    EXPECT_EQ(diagnostics[0].message, "unknown compiler argument '-O3' ignored");
    EXPECT_EQ(diagnostics[1].message, "compiler argument '-D' needs a value");
}

}  // namespace
}  // namespace cgc
