// Lexer cases: every token kind, literal forms and suffixes, positions, and the bytes
// that are not Cg (which become Unknown tokens rather than errors).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/lexer.h"

namespace cgc {
namespace {

// The cases run a Lexer over a short text and compare the kinds, spellings, positions and messages
// that come out. LexAll pulls tokens until End and gathers them here with the diagnostics;
// Describe and Messages then turn each list into one string, so a table row can state the whole
// result. The storage travels with the tokens because spellings joined across a line continuation
// live in it, so a Lexed must be kept for as long as its tokens are read.
struct Lexed {
    std::vector<Token> tokens;
    std::vector<Diagnostic> diagnostics;
    std::deque<std::string> storage;  // joined spellings; moving a deque keeps them in place
};

Lexed LexAll(std::string_view text) {
    Lexed lexed;
    Lexer lexer(text, 0, &lexed.diagnostics, &lexed.storage);
    // The bound keeps a lexer that fails to reach End from hanging the run. End itself is not
    // stored, so token counts in the cases leave it out.
    for (int guard = 0; guard < 100000; ++guard) {
        Token token = lexer.NextToken();
        if (token.kind == TokenKind::End) break;
        lexed.tokens.push_back(token);
    }
    return lexed;
}

// Renders each token as KIND:SPELLING with spaces between. A punctuator's kind is spelled like the
// punctuator, so "++" becomes "++:++", while a name becomes "identifier:a".
std::string Describe(const Lexed& lexed) {
    std::string out;
    for (const Token& token : lexed.tokens) {
        if (!out.empty()) out += ' ';
        out += std::string(TokenKindSpelling(token.kind)) + ":" + std::string(token.text);
    }
    return out;
}

// Each message becomes "LINE:COLUMN: text" and a newline. File and severity are left out, so a
// case that cares about those has to look at the diagnostics themselves.
std::string Messages(const Lexed& lexed) {
    std::string out;
    for (const Diagnostic& d : lexed.diagnostics) {
        out += std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message + "\n";
    }
    return out;
}

struct SingleTokenCase {
    const char* text;
    TokenKind kind;
};

TEST(Lexer, EachPunctuatorIsOneTokenOfItsKind) {
    static const SingleTokenCase kCases[] = {
        {"(", TokenKind::LeftParen},       {")", TokenKind::RightParen},
        {"[", TokenKind::LeftBracket},     {"]", TokenKind::RightBracket},
        {"{", TokenKind::LeftBrace},       {"}", TokenKind::RightBrace},
        {";", TokenKind::Semicolon},       {",", TokenKind::Comma},
        {":", TokenKind::Colon},           {"?", TokenKind::Question},
        {".", TokenKind::Dot},             {"+", TokenKind::Plus},
        {"-", TokenKind::Minus},           {"*", TokenKind::Star},
        {"/", TokenKind::Slash},           {"%", TokenKind::Percent},
        {"++", TokenKind::PlusPlus},       {"--", TokenKind::MinusMinus},
        {"=", TokenKind::Assign},          {"+=", TokenKind::PlusAssign},
        {"-=", TokenKind::MinusAssign},    {"*=", TokenKind::StarAssign},
        {"/=", TokenKind::SlashAssign},    {"%=", TokenKind::PercentAssign},
        {"&=", TokenKind::AmpAssign},      {"|=", TokenKind::PipeAssign},
        {"^=", TokenKind::CaretAssign},    {"<<=", TokenKind::ShiftLeftAssign},
        {">>=", TokenKind::ShiftRightAssign}, {"==", TokenKind::Equal},
        {"!=", TokenKind::NotEqual},       {"<", TokenKind::Less},
        {">", TokenKind::Greater},         {"<=", TokenKind::LessEqual},
        {">=", TokenKind::GreaterEqual},   {"&&", TokenKind::AmpAmp},
        {"||", TokenKind::PipePipe},       {"!", TokenKind::Bang},
        {"&", TokenKind::Amp},             {"|", TokenKind::Pipe},
        {"^", TokenKind::Caret},           {"~", TokenKind::Tilde},
        {"<<", TokenKind::ShiftLeft},      {">>", TokenKind::ShiftRight},
        {"#", TokenKind::Hash},            {"##", TokenKind::HashHash},
        {"main_vertex", TokenKind::Identifier}, {"_x1", TokenKind::Identifier},
        {"\"a \\\" b\"", TokenKind::StringLiteral},
    };
    for (const SingleTokenCase& c : kCases) {
        Lexed lexed = LexAll(c.text);
        // A count of one proves longest match: "<<=" read as "<<" and "=" would give two tokens.
        // It is an ASSERT because the lines below index the first token.
        ASSERT_EQ(lexed.tokens.size(), 1u) << c.text;
        EXPECT_EQ(lexed.tokens[0].kind, c.kind) << c.text;
        // The spelling is the source text unchanged; a string literal, for one, keeps its quotes
        // and its backslashes.
        EXPECT_EQ(lexed.tokens[0].text, c.text);
        EXPECT_TRUE(lexed.diagnostics.empty()) << c.text;
    }
}

struct NumberCase {
    const char* text;
    TokenKind kind;
    const char* diagnostic;  // "" when the literal is well formed
};

// A bad suffix does not split the literal. The whole run stays one token with its full spelling,
// and the message points at the suffix: "12abc" is an integer literal with an error at column 3.
// The kind follows the part before the suffix, so "1e", whose 'e' has no exponent digits after it,
// is an integer with the bad suffix 'e'.
TEST(Lexer, NumericLiteralsAndSuffixes) {
    static const NumberCase kCases[] = {
        {"12", TokenKind::IntLiteral, ""},
        {"12u", TokenKind::IntLiteral, ""},
        {"12U", TokenKind::IntLiteral, ""},
        {"0x1F", TokenKind::IntLiteral, ""},
        {"0XffU", TokenKind::IntLiteral, ""},
        {"1.0", TokenKind::FloatLiteral, ""},
        {"1.", TokenKind::FloatLiteral, ""},
        {".5", TokenKind::FloatLiteral, ""},
        {"1e3", TokenKind::FloatLiteral, ""},
        {"1.5E-3", TokenKind::FloatLiteral, ""},
        {"2e+10", TokenKind::FloatLiteral, ""},
        {"1.0f", TokenKind::FloatLiteral, ""},
        {"1.0h", TokenKind::FloatLiteral, ""},
        {"1.0x", TokenKind::FloatLiteral, ""},
        {"0.5F", TokenKind::FloatLiteral, ""},
        {"1f", TokenKind::FloatLiteral, ""},
        {"3h", TokenKind::FloatLiteral, ""},
        // Cg's own suffixes: d double; i int, s short, t char, l long, u unsigned, which
        // may be followed by s, t, i or l; and C's ul, lu, ll.
        {"2.0d", TokenKind::FloatLiteral, ""},
        {"2D", TokenKind::FloatLiteral, ""},
        {"3i", TokenKind::IntLiteral, ""},
        {"3s", TokenKind::IntLiteral, ""},
        {"3t", TokenKind::IntLiteral, ""},
        {"3L", TokenKind::IntLiteral, ""},
        {"3us", TokenKind::IntLiteral, ""},
        {"3UT", TokenKind::IntLiteral, ""},
        {"3ui", TokenKind::IntLiteral, ""},
        {"3ul", TokenKind::IntLiteral, ""},
        {"3lu", TokenKind::IntLiteral, ""},
        {"3ull", TokenKind::IntLiteral, ""},
        {"3uu", TokenKind::IntLiteral, "1:2: invalid suffix 'uu' on numeric literal\n"},
        {"3iu", TokenKind::IntLiteral, "1:2: invalid suffix 'iu' on numeric literal\n"},
        {"1.0i", TokenKind::FloatLiteral, "1:4: invalid suffix 'i' on numeric literal\n"},
        // A hex literal's digits take f; h, x and d would make a float of a hex integer.
        {"0x1h", TokenKind::IntLiteral, "1:4: invalid suffix 'h' on numeric literal\n"},
        {"1.0q", TokenKind::FloatLiteral, "1:4: invalid suffix 'q' on numeric literal\n"},
        {"12abc", TokenKind::IntLiteral, "1:3: invalid suffix 'abc' on numeric literal\n"},
        {"1.0u", TokenKind::FloatLiteral, "1:4: invalid suffix 'u' on numeric literal\n"},
        {"1e", TokenKind::IntLiteral, "1:2: invalid suffix 'e' on numeric literal\n"},
    };
    for (const NumberCase& c : kCases) {
        Lexed lexed = LexAll(c.text);
        ASSERT_EQ(lexed.tokens.size(), 1u) << c.text;
        EXPECT_EQ(lexed.tokens[0].kind, c.kind) << c.text;
        EXPECT_EQ(lexed.tokens[0].text, c.text);
        // Well-formed rows expect an empty string here, so an unwanted diagnostic fails them too.
        EXPECT_EQ(Messages(lexed), c.diagnostic) << c.text;
    }
}

TEST(Lexer, LongestMatchSplitsRunsOfPunctuators) {
    // The longest punctuator is taken first from the left: "+++" gives "++" and then "+", not the
    // other way round.
    EXPECT_EQ(Describe(LexAll("a+++b")), "identifier:a ++:++ +:+ identifier:b");
    EXPECT_EQ(Describe(LexAll("x<<=y>>z")), "identifier:x <<=:<<= identifier:y >>:>> identifier:z");
    EXPECT_EQ(Describe(LexAll("v.xyz")), "identifier:v .:. identifier:xyz");
    // The ']' ends the literal, so the '.' after it is a Dot. Directly after the digit, as in
    // "1.", it would belong to a floating-point literal.
    EXPECT_EQ(Describe(LexAll("a[1].x")),
              "identifier:a [:[ integer literal:1 ]:] .:. identifier:x");
    EXPECT_EQ(Describe(LexAll("#define")), "#:# identifier:define");
}

TEST(Lexer, PositionsAndLineFlags) {
    Lexed lexed = LexAll("float4 a;\n  b = 1; /* x\n y */ c\r\nd\re");
    ASSERT_EQ(lexed.tokens.size(), 10u);
    struct Where {
        const char* text;
        int line, column;
        bool atLineStart, spaceBefore;
    };
    static const Where kExpected[] = {
        {"float4", 1, 1, true, false}, {"a", 1, 8, false, true},  {";", 1, 9, false, false},
        {"b", 2, 3, true, true},       {"=", 2, 5, false, true},  {"1", 2, 7, false, true},
        {";", 2, 8, false, false},     {"c", 3, 7, false, true},  {"d", 4, 1, true, true},
        {"e", 5, 1, true, true},
    };
    for (size_t i = 0; i < lexed.tokens.size(); ++i) {
        const Token& t = lexed.tokens[i];
        EXPECT_EQ(t.text, kExpected[i].text);
        EXPECT_EQ(t.line, kExpected[i].line) << t.text;
        EXPECT_EQ(t.column, kExpected[i].column) << t.text;
        EXPECT_EQ(t.atLineStart, kExpected[i].atLineStart) << t.text;
        EXPECT_EQ(t.spaceBefore, kExpected[i].spaceBefore) << t.text;
    }
}

TEST(Lexer, ByteOrderMarkIsSkippedAndColumnsStartAfterIt) {
    // The literal is cut in two because a hex escape takes as many hex digits as follow; joined
    // up, the 'f' of "float" would become part of "\xBF".
    Lexed lexed = LexAll("\xEF\xBB\xBF" "float x;");
    ASSERT_EQ(lexed.tokens.size(), 3u);
    EXPECT_EQ(lexed.tokens[0].text, "float");
    EXPECT_EQ(lexed.tokens[0].column, 1);
    EXPECT_TRUE(lexed.tokens[0].atLineStart);
}

TEST(Lexer, ContinuationsJoinLinesEvenInsideTokens) {
    // Both continuation forms, backslash before "\n" and before "\r\n", vanish from the spelling:
    // "ab" and "cd" give abcd, and "1" and ".5" give 1.5. The one that ends the // comment carries
    // it over the next line, so "still comment" yields no tokens.
    Lexed lexed = LexAll("ab\\\ncd + 1\\\r\n.5 // c\\\nstill comment\nx");
    EXPECT_EQ(Describe(lexed), "identifier:abcd +:+ floating-point literal:1.5 identifier:x");
    EXPECT_EQ(lexed.tokens[3].line, 5);
    EXPECT_FALSE(lexed.tokens[1].atLineStart);
}

TEST(Lexer, CommentsAndStringsThatDoNotEnd) {
    struct Case {
        const char* text;
        const char* tokens;
        const char* diagnostics;
    };
    // An open comment swallows the rest of the text, whereas an open string stops at the end of
    // its line, so the y below it is still lexed. Both are reported where they begin. The row that
    // ends in a backslash checks that an escape with nothing after it does not run past the end.
    static const Case kCases[] = {
        {"a /* never\nclosed", "identifier:a",
         "1:3: unterminated comment: '/*' has no '*/'\n"},
        {"x\n  \"abc\ny", "identifier:x string literal:\"abc identifier:y",
         "2:3: unterminated string: missing closing '\"'\n"},
        {"\"abc\\", "string literal:\"abc\\", "1:1: unterminated string: missing closing '\"'\n"},
        {"/* a */ b /**/ c", "identifier:b identifier:c", ""},
        {"a // to the end", "identifier:a", ""},
    };
    for (const Case& c : kCases) {
        Lexed lexed = LexAll(c.text);
        EXPECT_EQ(Describe(lexed), c.tokens) << c.text;
        EXPECT_EQ(Messages(lexed), c.diagnostics) << c.text;
    }
}

TEST(Lexer, BytesOutsideTheLanguageBecomeUnknownTokens) {
    struct Case {
        // A std::string, and not a char pointer, because one text contains a zero byte: its length
        // of 3 is given explicitly so that the b after it is kept.
        std::string text;
        std::vector<std::string> unknown;  // the Unknown tokens' bytes, in order
    };
    const Case kCases[] = {
        {std::string("a\0b", 3), {std::string(1, '\0')}},
        {"x @ $ ` '", {"@", "$", "`", "'"}},
        {"caf\xC3\xA9", {"\xC3\xA9"}},            // one whole UTF-8 character
        {"\xFF\xFE", {"\xFF", "\xFE"}},           // not UTF-8: a token per byte
        {"\xC3", {"\xC3"}},                       // a cut-off sequence at the end
        {"\xE0\x80\x80", {"\xE0", "\x80", "\x80"}},  // overlong
        {"a \\ b", {"\\"}},
        {"\x01", {"\x01"}},
        // Ctrl-Z ends a file where DOS editors put it, at the end; elsewhere it is a byte.
        {"a;\r\n\x1a", {}},
        {"a;\x1a\x1a\n", {}},
        {"a \x1a b", {"\x1a"}},
    };
    for (const Case& c : kCases) {
        Lexed lexed = LexAll(c.text);
        std::vector<std::string> unknown;
        for (const Token& t : lexed.tokens) {
            // Just the Unknown tokens are compared; the names and punctuators around them are left
            // to the other cases.
            if (t.kind == TokenKind::Unknown) unknown.emplace_back(t.text);
        }
        EXPECT_EQ(unknown, c.unknown);
        // The lexer stays silent about these bytes. The "invalid character" error that the include
        // cases expect appears when such text goes through the preprocessor.
        EXPECT_TRUE(lexed.diagnostics.empty());
    }
}

TEST(Lexer, EndRepeatsAfterTheLastToken) {
    std::vector<Diagnostic> diagnostics;
    // The second argument is the file number that tokens carry, which the next line reads back. No
    // storage is passed here, as this text has no continuation to join.
    Lexer lexer("a", 3, &diagnostics);
    EXPECT_EQ(lexer.NextToken().file, 3);
    // Reading past the end is allowed and keeps returning End, so a caller that looks ahead needs
    // no check of its own.
    EXPECT_EQ(lexer.NextToken().kind, TokenKind::End);
    EXPECT_EQ(lexer.NextToken().kind, TokenKind::End);
}

}  // namespace
}  // namespace cgc
