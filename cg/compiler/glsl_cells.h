// Matrix swizzles of several cells (`M._m00_m11`), which GLSL has no lvalue for, and the
// calls of functions whose out or inout arguments GLSL holds as no lvalue.
#pragma once

#include <string>
#include <vector>

#include "glsl_expressions.h"

namespace cgc {

// True for a matrix swizzle that names several cells.
bool NamesSeveralCells(const Expr& expr);
// `M._m01`, `M._m00_m11` read.
GlslCode EmitMatrixSwizzle(GlslContext& context, const Expr& expr);
// `M._m00_m11++` and the other steps of several cells.
GlslCode EmitMatrixCellsStep(GlslContext& context, const Expr& expr);
// `M._m00_m11 = v` and `M._m00_m11 op= v`.
GlslCode EmitMatrixCellsAssign(GlslContext& context, const Expr& expr);
// A call of GLSL function `callee` with the arguments of `call` (a Call or Intrinsic node)
// for parameters of `directions`.
GlslCode EmitCallOf(GlslContext& context, const std::string& callee, const Expr& call,
                    const std::vector<ParamDirection>& directions);

}  // namespace cgc
