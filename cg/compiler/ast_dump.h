// A checked expression as a one-line S-expression with its resolved types, for tests
// and for `cgnodes-cgc -ast`: "(+ float3 (cast widen float3 (1.0 float)) (v float3))".
// Only for reading; nothing parses it back.
#pragma once

#include <string>

#include "ast.h"

namespace cgc {

std::string DumpExpr(const Expr* expr);

// Every function of the program with its statements, one per line, indented.
std::string DumpProgram(const Program& program);

}  // namespace cgc
