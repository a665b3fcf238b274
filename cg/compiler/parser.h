// Recursive-descent parser: preprocessed tokens in, an unchecked Program out. Types are
// resolved here (built-in names, structs, typedefs) because Cg's grammar needs them to
// tell declarations from expressions; names, calls and conversions are left to sema.
// Nesting is limited (kMaxNesting) so no input can overflow the stack.
#pragma once

#include <vector>

#include "ast.h"
#include "ast_diagnostics.h"
#include "token.h"

namespace cgc {

// Expressions and statements nested deeper than this end the parse with an error. Each
// link of a chain of binary operators counts one level (the chain builds a tree as deep),
// a parenthesis three and a block two, so sums of a thousand terms parse while the
// parser, the checker and the generator stay far from the end of any thread's stack.
inline constexpr int kMaxNesting = 1024;
// Statements and expressions the parser makes for one program, functions the entry never
// calls included: bounds the tree's memory (some 300 bytes a node) for any source.
inline constexpr int kMaxNodes = 262144;
// Elements of one array dimension (a size written, or the length of an initialiser list).
inline constexpr int kMaxArraySize = 65536;

// `tokens` ends with TokenKind::End. Fills `program` (declarations in order); returns
// false when there were syntax errors.
bool ParseProgram(const std::vector<Token>& tokens, Program& program, DiagnosticSink& sink);

}  // namespace cgc
