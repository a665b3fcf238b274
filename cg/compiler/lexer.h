// Splits Cg source bytes into tokens: identifiers, literals, punctuators. It does not
// run directives or expand macros (the preprocessor does, on top of it) and it never
// fails: a byte that starts no token becomes one Unknown token, which the preprocessor
// reports where it survives to the parser. Handles a UTF-8 byte-order mark, CRLF and
// CR line ends, and backslash-newline line continuations anywhere.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiler.h"
#include "token.h"

namespace cgc {

// The longest token, in bytes: a longer one is an error (C1060), from the source or
// made by pasting. Far above any real name; it keeps one name copied into the tree and
// the generated program from being a large part of a compile's memory.
inline constexpr size_t kMaxTokenBytes = 4 << 20;

// The punctuator's spelling or a word for the kind ("identifier", "end of input").
const char* TokenKindSpelling(TokenKind kind);

class Lexer {
public:
    // `text` must outlive the tokens. Diagnostics (unterminated comments and strings,
    // malformed numbers) are appended to `diagnostics` with an empty file name. Tokens
    // spelt across a line continuation get their joined text from `storage` (or from
    // the lexer's own when null, then valid while the lexer lives).
    Lexer(std::string_view text, int32_t file, std::vector<Diagnostic>* diagnostics,
          std::deque<std::string>* storage = nullptr);

    // The next token; TokenKind::End at the end and on every call after it. Lexing in
    // skipped conditional groups may report strings and numbers that do not matter
    // there: the preprocessor drops those diagnostics.
    Token NextToken() {
        Token token;
        NextToken(token);
        return token;
    }
    // The same, written straight into `token`: the preprocessor lexes into the token it
    // keeps, rather than copying a returned one that the processor has not yet stored.
    void NextToken(Token& token);

private:
    char Peek(size_t ahead = 0) const;
    // Steps over one byte that is not a line end, then over any continuations after it.
    void Advance() {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\\') SkipSplices();
    }
    void SkipSplices();
    void SkipSpaceAndComments(Token* token);
    void SkipBlockComment();
    void LexIdentifier(Token* token);
    void LexNumber(Token* token);
    void LexString(Token* token);
    void LexPunctuator(Token* token);
    void LexUnknown(Token* token);
    void FinishText(Token* token, size_t start) {
        if (sawSplice_) return JoinSplicedText(token, start);
        token->text = std::string_view(text_.data() + start, pos_ - start);
    }
    void JoinSplicedText(Token* token, size_t start);
    void Report(int code, int32_t line, int32_t column, std::string message);
    [[gnu::cold, gnu::noinline]] void ReportLongToken(const Token& token);
    void NewLine(size_t next) {
        pos_ = next;
        if (line_ < kMaxLine) ++line_;  // a listing shows no line past it (2^31 - 1)
        lineStart_ = pos_;
    }
    static constexpr int32_t kMaxLine = 2147483647;

    std::string_view text_;
    int32_t file_ = 0;
    std::vector<Diagnostic>* diagnostics_ = nullptr;
    std::deque<std::string>* storage_ = nullptr;
    // Made on first need: an empty deque already allocates, and most lexers never use it.
    std::unique_ptr<std::deque<std::string>> ownStorage_;
    size_t pos_ = 0;
    int32_t line_ = 1;
    size_t lineStart_ = 0;
    bool sawSplice_ = false;
    bool atLineStart_ = true;
    bool mayHoldLongTokens_ = false;  // the text is longer than kMaxTokenBytes
};

}  // namespace cgc
