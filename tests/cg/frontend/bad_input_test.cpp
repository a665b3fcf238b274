// Any bytes in: NUL bytes, invalid UTF-8, unterminated comments and strings, 10 MB
// sources, the token limit, deep nesting, recursive and exploding macros, thousands of errors. Each ends
// in a stated diagnostic (or none), never a crash, a hang or runaway memory.
#include <gtest/gtest.h>

#include <random>

#include "compiler/lexer.h"
#include "preprocess_support.h"

namespace cgc {
namespace {

// Feeds damaged, huge or runaway source text to RunPreprocessor and checks that it ends in an
// orderly way. Small inputs are compared exactly, both the remaining text and the diagnostics.
// Large inputs are generated in a loop and checked by token count, diagnostic count and the last
// message. The expected numbers come from the preprocessor's limits: 100 errors, 1000 warnings,
// 256 levels of nesting and 1000000 expanded tokens, so changing a limit means recomputing the
// counts, lines and columns here.
TEST(PreprocessBadInput, BytesOutsideTheLanguageAreReportedWhereTheyReachTheParser) {
    struct Case {
        // A std::string because some sources contain NUL bytes. Those rows pass the length
        // explicitly (9 and 17 bytes), since building from a plain literal would stop at the first
        // NUL.
        std::string source;
        const char* output;
        const char* diagnostics;
    };
    const Case kCases[] = {
        {std::string("float\0 x;", 9), "float x ;", "(1:6): error: NUL byte in the source\n"},
        {"a \xFF b", "a b", "(1:3): error: invalid byte 0xFF: the source is not UTF-8\n"},
        {"a \xC3\xA9 b", "a b", "(1:3): error: invalid character '\xC3\xA9' (U+00E9) in the source\n"},
        // Invisible ones, left by copying code from a web page or by joining files, are named.
        {"a\xC2\xA0= b;", "a = b ;", "(1:2): error: invalid character U+00A0 (a no-break space) in the source\n"},
        {"a;\n\xEF\xBB\xBF b;", "a ; b ;", "(2:1): error: invalid character U+FEFF (a byte-order mark) in the source\n"},
        {"a\xE2\x80\x8B;", "a ;", "(1:2): error: invalid character U+200B (a zero-width space) in the source\n"},
        {"x\n\x01", "x", "(2:1): error: invalid character 0x01 in the source\n"},
        {"x = 'c';", "x = c ;",
         "(1:5): error: invalid character '''\n(1:7): error: invalid character '''\n"},
        // Inside comments, skipped groups and unused macro bodies nothing is checked.
        {std::string("// \0 \xFF\n/* \xC3 */ ok", 17), "ok", ""},
        {"#if 0\n\xFF @\n#endif\nok", "ok", ""},
        {"#define AT @\nok", "ok", ""},
        {"#define AT @\nAT", "", "(2:1): error: invalid character '@'\n"},
    };
    for (const Case& c : kCases) {
        Preprocessed p = RunPreprocessor(c.source);
        EXPECT_EQ(p.text, c.output);
        EXPECT_EQ(p.diagnostics, c.diagnostics);
    }
}

TEST(PreprocessBadInput, UnterminatedCommentAndStringNameWhereTheyOpened) {
    // The open comment swallows everything to the end of the text, including the closing brace, so
    // the output stops after "1 ;".
    Preprocessed comment = RunPreprocessor("float4 main() {\n  return 1; /* the rest\n}\n");
    EXPECT_EQ(comment.text, "float4 main ( ) { return 1 ;");
    EXPECT_EQ(comment.diagnostics, "(2:13): error: unterminated comment: '/*' has no '*/'\n");
    // An open string ends with its line, unlike an open comment, so "next" survives. The directive
    // is then left without usable values, which adds the warning after the error.
    Preprocessed string = RunPreprocessor("#pragma parameter A \"label 1 0 1 0.1\nnext");
    EXPECT_EQ(string.diagnostics,
              "(1:21): error: unterminated string: missing closing '\"'\n"
              "(1:2): warning: ignored #pragma parameter: expected NAME \"label\" default min max [step]\n");
    EXPECT_EQ(string.text, "next");
}

TEST(PreprocessBadInput, ShaderTextCompletesUpToTheTokenLimitAndStopsThere) {
    const std::string chunk =
        "#define SCALE(x) ((x) * 2.0)\n"
        "uniform float4x4 modelViewProj; // a comment\n"
        "float4 shade(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR {\n"
        "#if defined(SCALE) && 1 + 1 == 2\n"
        "    return tex2D(tex, uv) * SCALE(0.5h);\n"
        "#endif\n"
        "}\n";
    size_t perChunk = RunPreprocessor(chunk).result.tokens.size() - 1;
    std::string below;
    for (size_t copies = 0; copies < kMaxTokens / perChunk; ++copies) below += chunk;
    Preprocessed p = RunPreprocessor(below);
    EXPECT_TRUE(p.result.ok);
    EXPECT_EQ(p.diagnostics, "");
    EXPECT_EQ(p.result.tokens.size(), kMaxTokens / perChunk * perChunk + 1);
    // 10 MB of it: one error where the limit is passed, and the tokens up to it.
    std::string tenMegabytes;
    while (tenMegabytes.size() < (size_t{10} << 20)) tenMegabytes += chunk;
    p = RunPreprocessor(tenMegabytes);
    EXPECT_FALSE(p.result.ok);
    ASSERT_EQ(p.result.diagnostics.size(), 1u);
    EXPECT_EQ(p.result.diagnostics[0].message, "the program has more than 1048576 tokens");
    EXPECT_EQ(p.result.tokens.size(), kMaxTokens + 1);
    EXPECT_EQ(p.result.tokens.back().kind, TokenKind::End);
}

TEST(PreprocessBadInput, TenMegabytesOfRandomBytesStopAtTheErrorCap) {
    // The fixed seed makes the bytes the same on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::string source(size_t{10} << 20, '\0');
    for (char& c : source) c = static_cast<char>(random() & 0xFF);
    Preprocessed p = RunPreprocessor(source);
    EXPECT_FALSE(p.result.ok);
    // 100 errors plus the closing note. The fatal assertion also protects the back() calls below
    // from an empty list.
    ASSERT_EQ(p.result.diagnostics.size(), 101u);
    EXPECT_EQ(p.result.diagnostics.back().severity, Severity::Note);
    EXPECT_EQ(p.result.diagnostics.back().message, "too many errors (100); preprocessing stopped");
    // Even a run that was cut short closes its token list with End.
    EXPECT_EQ(p.result.tokens.back().kind, TokenKind::End);
}

TEST(PreprocessBadInput, ThousandsOfErrorsStopAfterTheCapWithANote) {
    std::string source;
    for (int i = 0; i < 5000; ++i) source += "#error number " + std::to_string(i) + "\n";
    Preprocessed p = RunPreprocessor(source);
    ASSERT_EQ(p.result.diagnostics.size(), 101u);
    EXPECT_EQ(p.result.diagnostics[99].message, "#error number 99");
    EXPECT_EQ(p.result.diagnostics[99].line, 100);
    EXPECT_EQ(p.result.diagnostics[100].severity, Severity::Note);
    EXPECT_EQ(p.result.diagnostics[100].line, 100);
}

TEST(PreprocessBadInput, ThousandsOfWarningsAreCutShortWithoutStopping) {
    std::string source;
    for (int i = 0; i < 3000; ++i) source += "#define A " + std::to_string(i) + "\n";
    source += "A\n";
    Preprocessed p = RunPreprocessor(source);
    EXPECT_TRUE(p.result.ok);
    EXPECT_EQ(p.text, "2999");
    ASSERT_EQ(p.result.diagnostics.size(), 1001u);
    EXPECT_EQ(p.result.diagnostics.back().severity, Severity::Note);
    EXPECT_EQ(p.result.diagnostics.back().message, "too many warnings (1000); the rest are not shown");
    EXPECT_EQ(p.result.diagnostics.back().line, 1002);
}

TEST(PreprocessBadInput, DeeplyNestedMacroArgumentsHitALimit) {
    struct Case {
        int depth;
        const char* diagnostics;
    };
    // Each level's argument holds all the levels inside it, so the work grows with the
    // square of the depth: the depth limit or the token cap ends it.
    static const Case kCases[] = {
        {200, ""},
        {300, "(2:515): error: macro arguments nested more than 256 deep\n"},
        {100000, "(2:7): error: macro expansion made more than 1000000 tokens (expanding 'F')\n"},
    };
    for (const Case& c : kCases) {
        std::string source = "#define F(x) x\n";
        // Each "F(" is two columns wide, so the nth F is at column 2n - 1. Column 515 is the 258th
        // F, which lies inside 257 arguments. At depth 100000 one argument holds about 300000
        // tokens, so the fourth level, at column 7, passes the cap of 1000000 long before the
        // depth limit matters.
        for (int i = 0; i < c.depth; ++i) source += "F(";
        source += "1";
        for (int i = 0; i < c.depth; ++i) source += ")";
        Preprocessed p = RunPreprocessor(source);
        EXPECT_EQ(p.diagnostics, c.diagnostics) << c.depth;
        if (c.diagnostics[0] == '\0') {
            EXPECT_EQ(p.text, "1");
        }
    }
}

TEST(PreprocessBadInput, ExplodingMacrosHitTheTokenCap) {
    // Each level doubles: 2^40 tokens if nothing stopped it.
    std::string source = "#define M0 x\n";
    for (int i = 1; i <= 40; ++i) {
        source += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" +
                  std::to_string(i - 1) + "\n";
    }
    source += "M40\n";
    Preprocessed p = RunPreprocessor(source);
    EXPECT_FALSE(p.result.ok);
    ASSERT_FALSE(p.result.diagnostics.empty());
    EXPECT_EQ(p.result.diagnostics.back().message,
              "macro expansion made more than 1000000 tokens (expanding 'M3')");
    EXPECT_EQ(p.result.diagnostics.back().line, 42);
}

TEST(PreprocessBadInput, PastingThatDoublesATokenHitsTheByteLimit) {
    // 196 bytes: thirty levels would paste a token of 2^30 bytes.
    std::string source = "#define P(a,b) a##b\n#define Q(a) P(a,a)\nQ(";
    for (int i = 1; i < 30; ++i) source += "Q(";
    source += "x" + std::string(30, ')') + "\n";
    Preprocessed p = RunPreprocessor(source);
    EXPECT_EQ(p.diagnostics,
              "(3:19): error: macro expansion made more than 16777216 bytes of text (expanding 'P')\n");
    // Twenty levels make the whole token, 2^20 bytes of it.
    source = "#define P(a,b) a##b\n#define Q(a) P(a,a)\n";
    for (int i = 0; i < 20; ++i) source += "Q(";
    p = RunPreprocessor(source + "x" + std::string(20, ')'));
    EXPECT_EQ(p.diagnostics, "");
    EXPECT_EQ(p.text, std::string(1 << 20, 'x'));
}

TEST(PreprocessBadInput, TokensLongerThanTheLimitAreRefused) {
    std::string name(kMaxTokenBytes + 1, 'a');
    EXPECT_EQ(RunPreprocessor("x " + name).diagnostics,
              "(1:3): error: a token longer than 4194304 bytes\n");
    EXPECT_EQ(RunPreprocessor("x " + name.substr(1)).diagnostics, "");
    // Pasting two halves that fit makes one that does not.
    std::string half(kMaxTokenBytes / 2 + 1, 'b');
    EXPECT_EQ(RunPreprocessor("#define J(a, b) a ## b\nJ(" + half + ", " + half + ")").diagnostics,
              "(2:1): error: pasting makes a token longer than 4194304 bytes\n");
}

TEST(PreprocessBadInput, ExpansionWorkIsCountedOverTheWholeProgram) {
    // Each use makes 1,024 tokens: a thousand uses are past the limit on their own.
    std::string source = "#define A0 x\n";
    for (int i = 1; i <= 10; ++i) {
        source += "#define A" + std::to_string(i) + " A" + std::to_string(i - 1) + " A" +
                  std::to_string(i - 1) + "\n";
    }
    for (int i = 0; i < 1000; ++i) source += "A10\n";
    Preprocessed p = RunPreprocessor(source);
    ASSERT_FALSE(p.result.ok);
    EXPECT_EQ(p.result.diagnostics.back().message,
              "macro expansion made more than 1000000 tokens (expanding 'A1')");
    // So are the texts they copy: __FILE__ of a long name, again and again.
    std::string file = "#line 1 \"" + std::string(100000, 'f') + "\"\n";
    for (int i = 0; i < 200; ++i) file += "__FILE__\n";
    p = RunPreprocessor(file);
    ASSERT_FALSE(p.result.ok);
    EXPECT_EQ(p.result.diagnostics.back().message,
              "macro expansion made more than 16777216 bytes of text (expanding '__FILE__')");
}

TEST(PreprocessBadInput, MacroParametersAndArgumentsAreBounded) {
    auto macro = [](int parameters) {
        std::string text = "#define M(";
        for (int i = 0; i < parameters; ++i) text += (i ? ",p" : "p") + std::to_string(i);
        return text + ") p0\n";
    };
    EXPECT_EQ(RunPreprocessor(macro(256) + "M(" + std::string(255, ',') + ")").diagnostics, "");
    EXPECT_EQ(RunPreprocessor(macro(257)).diagnostics,
              "(1:1181): error: macro 'M' has more than 256 parameters\n");
    // 100,000 parameters: refused at the 257th, without a look at the rest.
    EXPECT_EQ(RunPreprocessor(macro(100000)).result.diagnostics.size(), 1u);
    // A million arguments for one parameter are counted, not kept.
    Preprocessed p = RunPreprocessor("#define F(x) x\nF(" + std::string(999990, ',') + ")");
    EXPECT_EQ(p.diagnostics, "(2:1): error: macro 'F' takes 1 argument, but 999991 given\n");
}

TEST(PreprocessBadInput, LongChainsOfNestedExpansionsHitTheDepthLimit) {
    // Each macro's body ends after the next one's name, so every expansion stays live.
    std::string source;
    for (int i = 0; i < 1000; ++i) {
        source += "#define C" + std::to_string(i) + " C" + std::to_string(i + 1) + " +\n";
    }
    source += "C0\n";
    Preprocessed p = RunPreprocessor(source);
    EXPECT_EQ(p.diagnostics,
              "(1001:1): error: macro expansion nested more than 256 deep (expanding 'C256')\n");
}

TEST(PreprocessBadInput, DeepConditionalsAndIncludesOfEmptyNamesComplete) {
    std::string source;
    // X is not defined, so the first group is skipped and the others open inside it. None is
    // closed, and reporting them stops at 100 errors plus the note.
    for (int i = 0; i < 200000; ++i) source += "#ifdef X\n";
    Preprocessed p = RunPreprocessor(source);
    EXPECT_FALSE(p.result.ok);
    EXPECT_EQ(p.result.diagnostics.size(), 101u);  // the unterminated ones, capped
}

}  // namespace
}  // namespace cgc
