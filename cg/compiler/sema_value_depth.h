// The depth of the expressions a driver builds from the program. A driver substitutes a
// variable that is set once and read once into the expression that reads it, and inlines
// every call, so a chain of such temporaries (`t1 = t0 * k; t2 = t1 * k; ...`, or
// `t = f(t)` through fresh variables) becomes one expression as deep as the chain; its
// compiler walks expressions recursively, and a chain of some thousands overflows its
// stack (Mesa 22: about 6,000) or takes seconds per thousand. The checker bounds that
// depth as the parser bounds an expression written out (kMaxNesting). Variables read or
// set more than once are not substituted and count as one level where they are read.
#pragma once

#include "ast.h"
#include "ast_diagnostics.h"

namespace cgc {

// Reports the first value of the program the entry reaches that is built from more
// than kMaxNesting nested operations in that sense; false when one is.
bool CheckValueDepth(const Program& program, DiagnosticSink& sink);

}  // namespace cgc
