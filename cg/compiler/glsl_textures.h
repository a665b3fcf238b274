// Cg's texture lookups as GLSL: the sampler target and form of the overload the checker
// chose decide the GLSL function (GLSL 1.20's texture2D family where it has the form,
// GLSL 1.30's texture, textureLod, textureOffset, texelFetch, textureSize otherwise), how
// the Cg coordinate splits into GLSL arguments, and the conversion of the result to the
// Cg type (int4 for unsigned samplers, the narrowed result of f1tex2D and its kin).
#pragma once

#include "glsl_context.h"
#include "glsl_expressions.h"

namespace cgc {

GlslCode EmitTextureLookup(GlslContext& context, const Expr& expr);

}  // namespace cgc
