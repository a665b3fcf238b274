// Cg evaluates every operand of `?:`, `&&` and `||`; GLSL evaluates the branch taken and
// skips the right operand of `&&` and `||` when the left decides. Where a skipped operand
// would change something (an assignment, `++`, a call of a function that writes), the
// operands go to a generated function instead, whose arguments GLSL evaluates all, left
// to right. Operands without effects keep GLSL's operators: the value is the same.
#pragma once

#include "glsl_expressions.h"

namespace cgc {

// True when evaluating `expr` may change something or end the fragment: an assignment,
// `++` or `--`, an intrinsic with an out argument (sincos) or clip(), a call of the
// author's function with an out parameter, or of one that writes a global or a static
// local or discards (itself or through what it calls). A function's part is found once
// per compile.
bool HasEffects(GlslContext& context, const Expr& expr);

// `c ? a : b` with a scalar condition whose branches have effects, as a call of
// `cg_pick_T(c, a, b)`.
GlslCode EmitPickEvaluatingBoth(GlslContext& context, const Expr& expr);

}  // namespace cgc
