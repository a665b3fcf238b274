// The Cg lexer: one NextToken over a byte buffer, with continuations, CRLF and a BOM
// handled here so that no later stage sees them. Keywords are left to the parser;
// bytes outside the language become Unknown tokens for the preprocessor to report.
#include "lexer.h"

#include <algorithm>
#include <iterator>

#include "diagnostic_codes.h"

namespace cgc {
namespace {

// TokenKindSpelling finds a row by its position in the table, not by searching on `kind`.
struct KindSpelling {
    TokenKind kind;
    const char* spelling;
};

// Row i has to describe the TokenKind whose numeric value is i, since the lookup indexes straight
// into the array. A new enumerator needs its row at the same place here.
static const KindSpelling kKindSpellings[] = {
    {TokenKind::End, "end of input"},
    {TokenKind::Identifier, "identifier"},
    {TokenKind::IntLiteral, "integer literal"},
    {TokenKind::FloatLiteral, "floating-point literal"},
    {TokenKind::StringLiteral, "string literal"},
    {TokenKind::LeftParen, "("},
    {TokenKind::RightParen, ")"},
    {TokenKind::LeftBracket, "["},
    {TokenKind::RightBracket, "]"},
    {TokenKind::LeftBrace, "{"},
    {TokenKind::RightBrace, "}"},
    {TokenKind::Semicolon, ";"},
    {TokenKind::Comma, ","},
    {TokenKind::Colon, ":"},
    {TokenKind::Question, "?"},
    {TokenKind::Dot, "."},
    {TokenKind::Plus, "+"},
    {TokenKind::Minus, "-"},
    {TokenKind::Star, "*"},
    {TokenKind::Slash, "/"},
    {TokenKind::Percent, "%"},
    {TokenKind::PlusPlus, "++"},
    {TokenKind::MinusMinus, "--"},
    {TokenKind::Assign, "="},
    {TokenKind::PlusAssign, "+="},
    {TokenKind::MinusAssign, "-="},
    {TokenKind::StarAssign, "*="},
    {TokenKind::SlashAssign, "/="},
    {TokenKind::PercentAssign, "%="},
    {TokenKind::AmpAssign, "&="},
    {TokenKind::PipeAssign, "|="},
    {TokenKind::CaretAssign, "^="},
    {TokenKind::ShiftLeftAssign, "<<="},
    {TokenKind::ShiftRightAssign, ">>="},
    {TokenKind::Equal, "=="},
    {TokenKind::NotEqual, "!="},
    {TokenKind::Less, "<"},
    {TokenKind::Greater, ">"},
    {TokenKind::LessEqual, "<="},
    {TokenKind::GreaterEqual, ">="},
    {TokenKind::AmpAmp, "&&"},
    {TokenKind::PipePipe, "||"},
    {TokenKind::Bang, "!"},
    {TokenKind::Amp, "&"},
    {TokenKind::Pipe, "|"},
    {TokenKind::Caret, "^"},
    {TokenKind::Tilde, "~"},
    {TokenKind::ShiftLeft, "<<"},
    {TokenKind::ShiftRight, ">>"},
    {TokenKind::Hash, "#"},
    {TokenKind::HashHash, "##"},
    {TokenKind::Unknown, "unknown character"},
};
// This checks the number of rows and not their order: two swapped rows still compile, and messages
// would then show the wrong spelling.
static_assert(sizeof(kKindSpellings) / sizeof(kKindSpellings[0]) ==
              static_cast<size_t>(TokenKind::Count));

// LexPunctuator looks at `doubled` before `withEqual`, and at `doubledEqual` only once `doubled`
// has matched. For '<' the four forms are "<", "<=", "<<" and "<<=".
struct PunctuatorRule {
    char first;
    TokenKind one, withEqual, doubled, doubledEqual;
};

// Each punctuator is its first byte, optionally followed by '=', by itself, or by
// itself and '='; TokenKind::Count marks a form the language lacks.
static const PunctuatorRule kPunctuators[] = {
    {'(', TokenKind::LeftParen, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {')', TokenKind::RightParen, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {'[', TokenKind::LeftBracket, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {']', TokenKind::RightBracket, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {'{', TokenKind::LeftBrace, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {'}', TokenKind::RightBrace, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {';', TokenKind::Semicolon, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {',', TokenKind::Comma, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {':', TokenKind::Colon, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {'?', TokenKind::Question, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {'.', TokenKind::Dot, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {'~', TokenKind::Tilde, TokenKind::Count, TokenKind::Count, TokenKind::Count},
    {'+', TokenKind::Plus, TokenKind::PlusAssign, TokenKind::PlusPlus, TokenKind::Count},
    {'-', TokenKind::Minus, TokenKind::MinusAssign, TokenKind::MinusMinus, TokenKind::Count},
    {'*', TokenKind::Star, TokenKind::StarAssign, TokenKind::Count, TokenKind::Count},
    {'/', TokenKind::Slash, TokenKind::SlashAssign, TokenKind::Count, TokenKind::Count},
    {'%', TokenKind::Percent, TokenKind::PercentAssign, TokenKind::Count, TokenKind::Count},
    {'=', TokenKind::Assign, TokenKind::Equal, TokenKind::Count, TokenKind::Count},
    {'!', TokenKind::Bang, TokenKind::NotEqual, TokenKind::Count, TokenKind::Count},
    {'^', TokenKind::Caret, TokenKind::CaretAssign, TokenKind::Count, TokenKind::Count},
    {'&', TokenKind::Amp, TokenKind::AmpAssign, TokenKind::AmpAmp, TokenKind::Count},
    {'|', TokenKind::Pipe, TokenKind::PipeAssign, TokenKind::PipePipe, TokenKind::Count},
    {'<', TokenKind::Less, TokenKind::LessEqual, TokenKind::ShiftLeft,
     TokenKind::ShiftLeftAssign},
    {'>', TokenKind::Greater, TokenKind::GreaterEqual, TokenKind::ShiftRight,
     TokenKind::ShiftRightAssign},
    {'#', TokenKind::Hash, TokenKind::Count, TokenKind::HashHash, TokenKind::Count},
};

// Plain ASCII ranges, so the locale plays no part. Bytes of 0x80 and up fail whether char is
// signed or not, and as the start of a token they end up in LexUnknown.
bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || IsDigit(c); }

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Ctrl-Z, which DOS editors wrote at the end of a file and C runtimes read as its end.
constexpr char kEndOfFileMark = '\x1a';

// True when nothing but end marks, blanks and line breaks remains. A Ctrl-Z with code after it
// fails this test, so it becomes an Unknown token instead of silently cutting the file short.
bool IsOnlyEndMarks(std::string_view rest) {
    for (char c : rest) {
        if (c != kEndOfFileMark && c != '\n' && c != '\r' && c != ' ' && c != '\t') return false;
    }
    return true;
}

// Line breaks are left out because they must go through NewLine to keep the line count and column
// base right.
bool IsHorizontalSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// Integer suffixes: Cg's own (`i` int, `s` short, `t` char, `l` long, `u` unsigned,
// which may be followed by s, t, i or l) and C's (`ul`, `lu`, `ll`, `ull`), in either case.
bool IsIntSuffix(std::string_view s) {
    static constexpr std::string_view kForms[] = {"i",  "s",  "t",  "l",  "ll", "u",   "us",
                                                  "ut", "ui", "ul", "lu", "ull", "llu"};
    // No suffix at all is valid. Anything over three characters can match no form and must be
    // turned away here, before the loop below writes past `lower`.
    if (s.empty() || s.size() > 3) return s.empty();
    char lower[3] = {};
    // Setting bit 0x20 lowers an ASCII capital: 'U' (0x55) becomes 'u' (0x75). Digits already have
    // the bit and stay as they are, and '_' becomes 0x7F, which no form contains.
    for (size_t i = 0; i < s.size(); ++i) lower[i] = static_cast<char>(s[i] | 0x20);
    std::string_view folded(lower, s.size());
    return std::find(std::begin(kForms), std::end(kForms), folded) != std::end(kForms);
}

// `f` float, `h` half, `x` fixed, `d` double (read as float, as every profile does).
bool IsFloatSuffix(std::string_view s) {
    return s.size() == 1 && std::string_view("fFhHxXdD").find(s[0]) != std::string_view::npos;
}

// Length of the well-formed UTF-8 sequence at `p`, or 0 when the bytes are not one.
size_t Utf8SequenceLength(std::string_view text, size_t p) {
    // `p` must be inside the text. The cast matters because char may be signed, and a lead byte
    // would then compare as negative.
    unsigned char c = static_cast<unsigned char>(text[p]);
    // The lead byte gives the length. 0x80 to 0xC1 yield 0: they are continuation bytes or could
    // only start an overlong form. Bytes above 0xF4 fall into the three-byte arm here, which is
    // why the next line tests for them again. That line also rejects a sequence cut off by the end
    // of the text.
    size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (c > 0xF4 || length == 0 || p + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[p + i]);
        // Continuation bytes have the form 10xxxxxx.
        if ((next & 0xC0) != 0x80) return 0;
    }
    // The length is at least 2 by now, so this byte exists. The four lead bytes below allow a
    // narrower range for it than 0x80 to 0xBF.
    unsigned char second = static_cast<unsigned char>(text[p + 1]);
    if (c == 0xE0 && second < 0xA0) return 0;  // overlong
    if (c == 0xED && second >= 0xA0) return 0; // surrogates
    if (c == 0xF0 && second < 0x90) return 0;  // overlong
    if (c == 0xF4 && second >= 0x90) return 0; // past U+10FFFF
    return length;
}

}  // namespace

// A value outside the enum's range gets the neutral word "token" instead of a read past the table.
const char* TokenKindSpelling(TokenKind kind) {
    size_t index = static_cast<size_t>(kind);
    return index < static_cast<size_t>(TokenKind::Count) ? kKindSpellings[index].spelling
                                                         : "token";
}

// The lexer keeps a view of `text`, so the caller's buffer must outlive it. `diagnostics` may be
// null, which drops messages, and so may `storage`, in which case JoinSplicedText makes its own.
// No token can be longer than the text, so for a text within kMaxTokenBytes the length test in
// NextToken is switched off up front.
Lexer::Lexer(std::string_view text, int32_t file, std::vector<Diagnostic>* diagnostics,
             std::deque<std::string>* storage)
    : text_(text), file_(file), diagnostics_(diagnostics), storage_(storage),
      mayHoldLongTokens_(text.size() > kMaxTokenBytes) {
    // Moving lineStart_ along with pos_ makes the first character after the BOM column 1 and not
    // column 4.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") {
        pos_ = 3;
        lineStart_ = 3;
    }
    // The text may open with a continuation, and the lexing code expects pos_ to rest on a real
    // character.
    SkipSplices();
}

// The byte `ahead` characters on, looking through continuations; '\0' past the end
// (a NUL in the text also reads as '\0': callers that care test the position).
char Lexer::Peek(size_t ahead) const {
    // Works on a copy of the position, so looking ahead changes no line count. With '+', a
    // backslash, a newline and '=' in the text, Peek(1) steps to the backslash, jumps 2 bytes and
    // returns '='. Continuations are skipped after a step, so Peek(0) returns the byte at pos_ as
    // it is.
    size_t p = pos_;
    for (size_t i = 0; i < ahead && p < text_.size(); ++i) {
        ++p;
        while (p + 1 < text_.size() && text_[p] == '\\' &&
               (text_[p + 1] == '\n' || text_[p + 1] == '\r')) {
            // A backslash with CRLF takes 3 bytes, with a lone LF or CR 2.
            p += (text_[p + 1] == '\r' && p + 2 < text_.size() && text_[p + 2] == '\n') ? 3 : 2;
        }
    }
    return p < text_.size() ? text_[p] : '\0';
}

// Loops because several continuations can follow one another. Physical lines are counted through
// NewLine, but atLineStart_ is not set here: the text after a continuation still belongs to the
// same logical line.
void Lexer::SkipSplices() {
    while (pos_ + 1 < text_.size() && text_[pos_] == '\\' &&
           (text_[pos_ + 1] == '\n' || text_[pos_ + 1] == '\r')) {
        bool crlf = text_[pos_ + 1] == '\r' && pos_ + 2 < text_.size() && text_[pos_ + 2] == '\n';
        NewLine(pos_ + (crlf ? 3 : 2));
        // NextToken clears this before it lexes a token, so continuations in the space ahead of
        // the token do not count.
        sawSplice_ = true;
    }
}

// Callers pass the position, since the place to blame is often behind the current one, such as the
// opening of an unclosed comment. Reporting never stops the lexer.
void Lexer::Report(int code, int32_t line, int32_t column, std::string message) {
    if (diagnostics_ == nullptr) return;
    Diagnostic d;
    d.severity = Severity::Error;
    d.code = code;
    d.line = line;
    d.column = column;
    d.message = std::move(message);
    diagnostics_->push_back(std::move(d));
}

void Lexer::SkipBlockComment() {
    int32_t line = line_;
    int32_t column = static_cast<int32_t>(pos_ - lineStart_) + 1;
    Advance();
    Advance();
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '*' && Peek(1) == '/') {
            Advance();
            Advance();
            return;
        }
        if (c == '\n' || c == '\r') {
            // atLineStart_ is left alone, unlike at a line break outside comments: a '#' that
            // follows code and a multi-line comment does not count as first on its line.
            NewLine(pos_ + ((c == '\r' && Peek(1) == '\n') ? 2 : 1));
            SkipSplices();
        } else {
            Advance();
        }
    }
    Report(kCodeUnterminatedComment, line, column, "unterminated comment: '/*' has no '*/'");
}

// Repeats until something other than space or a comment is at pos_. Once a line break sets
// atLineStart_, it stays set through further blanks and comments until NextToken lexes a token.
void Lexer::SkipSpaceAndComments(Token* token) {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (IsHorizontalSpace(c)) {
            Advance();
        } else if (c == '\n' || c == '\r') {
            NewLine(pos_ + ((c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ? 2 : 1));
            atLineStart_ = true;
            SkipSplices();
        } else if (c == '/' && Peek(1) == '/') {
            while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') Advance();
        } else if (c == '/' && Peek(1) == '*') {
            SkipBlockComment();
        } else if (c == kEndOfFileMark && IsOnlyEndMarks(text_.substr(pos_))) {
            pos_ = text_.size();  // the file ends here, as DOS editors marked it
        } else {
            break;
        }
        // Reached after every kind of skip, so a comment separates tokens just as a blank does.
        token->spaceBefore = true;
    }
}

// Space goes first, then the position is recorded, then the token is lexed; the line and column
// would otherwise point at the space before it. At the end of the text, further calls return End
// again.
void Lexer::NextToken(Token& token) {
    token = Token{};
    token.file = file_;
    SkipSpaceAndComments(&token);
    token.atLineStart = atLineStart_;
    token.line = line_;
    token.column = static_cast<int32_t>(pos_ - lineStart_) + 1;
    if (pos_ >= text_.size()) {
        token.kind = TokenKind::End;
        // An empty view placed at the end of the buffer, so it still points into the text.
        token.text = text_.substr(text_.size());
        return;
    }
    atLineStart_ = false;
    size_t start = pos_;
    sawSplice_ = false;
    char c = text_[pos_];
    if (IsIdentifierStart(c)) {
        LexIdentifier(&token);
    } else if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
        LexNumber(&token);
    } else if (c == '"') {
        LexString(&token);
    } else {
        LexPunctuator(&token);
    }
    FinishText(&token, start);
    // Counts raw bytes, continuations included. A token of exactly kMaxTokenBytes passes, and a
    // longer one is reported but still returned.
    if (mayHoldLongTokens_ && pos_ - start > kMaxTokenBytes) ReportLongToken(token);
}

void Lexer::ReportLongToken(const Token& token) {
    Report(kCodeTokenTooLong, token.line, token.column,
           "a token longer than " + std::to_string(kMaxTokenBytes) + " bytes");
}

void Lexer::LexIdentifier(Token* token) {
    token->kind = TokenKind::Identifier;
    while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) Advance();
}

void Lexer::LexNumber(Token* token) {
    bool floating = false;
    // The prefix needs a hex digit after it. A bare "0x" is therefore read as 0 with the fixed
    // suffix `x`, while "0xg" is 0 with the invalid suffix "xg".
    bool hex = text_[pos_] == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && IsHexDigit(Peek(2));
    if (hex) {
        Advance();
        Advance();
        while (IsHexDigit(Peek())) Advance();
    } else {
        while (IsDigit(Peek())) Advance();
        // Digits are optional on either side: "1." stops after the point, and for ".5" the loop
        // above consumes nothing.
        if (Peek() == '.') {
            floating = true;
            Advance();
            while (IsDigit(Peek())) Advance();
        }
        // An 'e' starts an exponent only when a digit follows, directly or after a sign. In "1e+"
        // the 'e' is left over as an invalid suffix and '+' becomes a token of its own.
        char e = Peek();
        char sign = Peek(1);
        if ((e == 'e' || e == 'E') &&
            (IsDigit(sign) || ((sign == '+' || sign == '-') && IsDigit(Peek(2))))) {
            floating = true;
            Advance();
            // With a sign present, the first Advance passed the 'e' and this one passes the sign.
            if (!IsDigit(sign)) Advance();
            while (IsDigit(Peek())) Advance();
        }
    }
    // Takes all adjoining identifier characters, so "12abc" gives one token and one error, not a
    // number followed by a name. It is built byte by byte so that a continuation inside it drops
    // out.
    std::string suffix;
    size_t suffixColumn = pos_ - lineStart_ + 1;
    while (pos_ < text_.size() && IsIdentifierChar(text_[pos_])) {
        suffix += text_[pos_];
        Advance();
    }
    token->kind = floating ? TokenKind::FloatLiteral : TokenKind::IntLiteral;
    // "1f" has no point or exponent and becomes a float here. Hex literals are kept out: "0x1h" is
    // an error, and in "0x1f" the 'f' was already taken as a digit.
    if (IsFloatSuffix(suffix) && !hex) {
        token->kind = TokenKind::FloatLiteral;
    } else if (!suffix.empty() && (floating || !IsIntSuffix(suffix))) {
        // Also reached by an integer suffix on a float, as in "1.0u". The token keeps the kind its
        // digits gave it, so lexing carries on.
        Report(kCodeBadNumber, line_, static_cast<int32_t>(suffixColumn),
               "invalid suffix '" + suffix + "' on numeric literal");
    }
}

void Lexer::LexString(Token* token) {
    token->kind = TokenKind::StringLiteral;
    Advance();
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '"') {
            Advance();
            return;
        }
        // The line break is not consumed, so the next token is still marked as first on its line.
        if (c == '\n' || c == '\r') break;
        // An escaped character is passed together with its backslash, so \" does not end the
        // string.
        if (c == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\n' &&
            text_[pos_ + 1] != '\r') {
            Advance();
        }
        Advance();
    }
    Report(kCodeUnterminatedString, token->line, token->column,
           "unterminated string: missing closing '\"'");
}

namespace {

// kPunctuators' row for each first byte, plus one; 0 for bytes that start none.
struct PunctuatorIndex {
    // Rows are stored plus one because row 0, '(', is a real one and 0 has to mean "none".
    uint8_t rowOf[256] = {};
    PunctuatorIndex() {
        for (size_t i = 0; i < std::size(kPunctuators); ++i) {
            rowOf[static_cast<unsigned char>(kPunctuators[i].first)] = static_cast<uint8_t>(i + 1);
        }
    }
};

}  // namespace

void Lexer::LexPunctuator(Token* token) {
    // Built once, on the first call, and shared by all lexers.
    static const PunctuatorIndex index;
    char c = text_[pos_];
    if (uint8_t row = index.rowOf[static_cast<unsigned char>(c)]) {
        const PunctuatorRule& rule = kPunctuators[row - 1];
        token->kind = rule.one;
        char next = Peek(1);
        // "==" does not come through here: '=' has no doubled form, so it is matched as '='
        // followed by '=' in the branch below.
        if (next == c && rule.doubled != TokenKind::Count) {
            // "<<=" becomes one token, but "++=" splits into "++" and "=" because '+' has no
            // doubledEqual form.
            bool equal = Peek(2) == '=' && rule.doubledEqual != TokenKind::Count;
            token->kind = equal ? rule.doubledEqual : rule.doubled;
            Advance();
            if (equal) Advance();
        } else if (next == '=' && rule.withEqual != TokenKind::Count) {
            token->kind = rule.withEqual;
            Advance();
        }
        // Consumes the last character of the punctuator; the branches above have passed the ones
        // before it.
        Advance();
        return;
    }
    LexUnknown(token);
}

// A whole UTF-8 character becomes one Unknown token so that messages can show it; a
// byte that is not UTF-8 (or a NUL, or a control byte) is one token on its own.
void Lexer::LexUnknown(Token* token) {
    token->kind = TokenKind::Unknown;
    size_t length = static_cast<unsigned char>(text_[pos_]) >= 0x80
                        ? Utf8SequenceLength(text_, pos_)
                        : 1;
    if (length == 0) length = 1;
    // Jumps to the character's last byte and leaves that one to Advance, as for other tokens.
    // Columns count bytes, so a three-byte character moves the next column on by 3.
    pos_ += length - 1;
    Advance();
}

void Lexer::JoinSplicedText(Token* token, size_t start) {
    std::string_view raw = text_.substr(start, pos_ - start);
    // The token was spelt across a continuation: keep its joined spelling.
    std::string joined;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '\n' || raw[i + 1] == '\r')) {
            // The loop's own ++i supplies the last step: 2 + 1 covers a backslash with CRLF, 1 + 1
            // one with a single line break.
            i += (raw[i + 1] == '\r' && i + 2 < raw.size() && raw[i + 2] == '\n') ? 2 : 1;
            continue;
        }
        joined += raw[i];
    }
    // Trailing continuations were skipped after the token; they are not part of it.
    if (storage_ == nullptr) {
        // Created on the first spliced token, so a lexer that meets none allocates nothing.
        // Strings kept here live no longer than the lexer; a caller who needs them longer passes
        // its own `storage`.
        ownStorage_ = std::make_unique<std::deque<std::string>>();
        storage_ = ownStorage_.get();
    }
    std::deque<std::string>& storage = *storage_;
    // push_back on a deque leaves its existing elements in place, so the text of earlier joined
    // tokens stays valid.
    storage.push_back(std::move(joined));
    token->text = storage.back();
}

}  // namespace cgc
