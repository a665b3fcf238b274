// The C preprocessor as Cg authors use it: #define (object- and function-like, # and
// ##, variadic), #undef, conditionals with C integer arithmetic, #include from the
// caller's include source, then the including file's folder and -I folders, #line,
// #pragma, #error, __LINE__, __FILE__. Any bytes in: every limit (macro depth, include
// depth, conditional depth, error count, what expansion makes, tokens, macro parameters,
// line numbers) ends in a diagnostic, never a crash, hang or runaway memory.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "compiler.h"
#include "token.h"

namespace cgc {

// Limits; each one, when hit, gives an error naming it.
inline constexpr int kMaxErrors = 100;              // then a note, and processing stops
inline constexpr int kMaxIncludeDepth = 32;
inline constexpr int kMaxConditionalDepth = 256;
inline constexpr int kMaxMacroDepth = 256;          // nested expansions in progress
// Work macro expansion may do in one compile: the tokens it makes (every replacement
// list and every argument token it reads) and the bytes of their texts, pasted,
// stringised and __FILE__ texts included. Bounds the time and memory of exploding,
// deeply nested or endlessly repeated uses, and of pastes that double a token.
inline constexpr size_t kMaxExpandedTokens = 1000000;
inline constexpr size_t kMaxExpandedBytes = 16 << 20;
// Tokens of the preprocessed program (one token's length is the lexer's kMaxTokenBytes).
inline constexpr size_t kMaxTokens = 1 << 20;
inline constexpr size_t kMaxMacroParameters = 256;
inline constexpr int kMaxIfExpressionDepth = 256;   // nested parentheses and operators
inline constexpr int32_t kMaxLineNumber = 2147483647;  // #line's largest, and the last line

struct PreprocessOptions {
    std::string fileName;              // "" for source text handed over directly
    std::vector<std::string> defines;  // "NAME" (defined as 1) or "NAME=VALUE"
    std::vector<std::string> includeDirs;
    IncludeSource* includes = nullptr;  // searched before the folders; not owned
};

// A `#pragma parameter NAME "label" default min max [step]` line, as the author wrote it.
struct PragmaParameter {
    std::string name;
    std::string label;
    double defaultValue = 0, minimum = 0, maximum = 0, step = 0;
    int32_t file = 0;
    int32_t line = 0;
};

struct PreprocessResult {
    std::vector<Token> tokens;           // final tokens, ending with TokenKind::End
    std::vector<std::string> fileNames;  // index = Token::file; [0] is the main file name
    std::vector<Diagnostic> diagnostics; // errors, warnings and notes, in order
    std::vector<PragmaParameter> pragmaParameters;
    bool ok = false;                     // no error
    // The text the tokens' views point into; keep it alive with the tokens.
    std::deque<std::string> storage;
};

// Never fails outright: on errors `ok` is false and `tokens` still ends with End.
// Unknown bytes that reach the output are reported here and dropped, so the parser
// sees only real tokens. Diagnostics of the main text have an empty file name.
PreprocessResult Preprocess(std::string_view source, const PreprocessOptions& options);

// Splits compiler arguments ("-DNAME=V", "-D", "NAME", "-IDIR", "-I", "DIR") into
// options. Arguments it does not know give a warning and are otherwise ignored.
void ParseCompilerArgs(const std::vector<std::string>& args, PreprocessOptions* options,
                       std::vector<Diagnostic>* diagnostics);

}  // namespace cgc
