// Tokens as the lexer makes them and the preprocessor hands them to the parser.
// Keywords are identifiers here: Cg has many words that are keywords only in place
// (`in`, `out`, `uniform`, `sampler2D`...), so the parser decides by text.
#pragma once

#include <cstdint>
#include <string_view>

namespace cgc {

enum class TokenKind : uint8_t {
    End,         // after the last token
    Identifier,  // names and keywords
    IntLiteral,  // 12, 0x1F, 12u
    FloatLiteral,  // 1.0, 1e3, .5, 1.0f, 1.0h, 1.0x
    StringLiteral, // "text" (only #include, #pragma, annotations)
    // Punctuators
    LeftParen, RightParen, LeftBracket, RightBracket, LeftBrace, RightBrace,
    Semicolon, Comma, Colon, Question, Dot,
    Plus, Minus, Star, Slash, Percent,
    PlusPlus, MinusMinus,
    Assign, PlusAssign, MinusAssign, StarAssign, SlashAssign, PercentAssign,
    AmpAssign, PipeAssign, CaretAssign, ShiftLeftAssign, ShiftRightAssign,
    Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    AmpAmp, PipePipe, Bang,
    Amp, Pipe, Caret, Tilde, ShiftLeft, ShiftRight,
    Hash, HashHash,  // only inside directives and macro bodies
    Unknown,         // a byte that starts no token; the parser reports it
    Count
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;  // points into storage owned by the preprocessing result
    int32_t file = 0;       // index into the result's file names; 0 is the main text
    int32_t line = 0;       // 1-based; for a macro's tokens, the line of its use
    int32_t column = 0;     // 1-based; 0 when unknown
    bool atLineStart = false;
    bool spaceBefore = false;
};

}  // namespace cgc
