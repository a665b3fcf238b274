// Cg intrinsics as GLSL: the built-in where GLSL means the same, the Cg definition where
// it differs (fmod keeps the sign of x, round is floor(x + 0.5), lit, clip, ...), as
// helper functions emitted once per type they are used with. mul's mapping onto GLSL's
// products (the matrix convention) is glsl_matrices'.
#pragma once

#include <string>

#include "glsl_context.h"
#include "glsl_expressions.h"

namespace cgc {

GlslCode EmitIntrinsic(GlslContext& context, const Expr& expr);

// The definitions of every helper `context` used, in a fixed order.
std::string HelperDefinitions(const GlslContext& context);

}  // namespace cgc
