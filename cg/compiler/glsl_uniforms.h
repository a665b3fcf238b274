// The reflected parameter tree's link to the generated GLSL: each live uniform leaf
// gets the name glGetUniformLocation takes ("IN.video_size", "lights[2].color"), each
// sampler the texture unit the runtime assigns it at load.
#pragma once

#include <vector>

#include "glsl_expressions.h"

namespace cgc {

// Samplers take the unit of a `TEXUNITn` or `register(sn)` semantic; the others take,
// in declaration order, the lowest units no semantic claims.
void FillReflectedUniforms(GlslContext& context, const FunctionDecl& entry,
                           std::vector<ReflectedParameter>& parameters);

// A read of the `glstate` structure (`glstate.light[i].diffuse`), as the GLSL built-in
// that holds that state; an error for state GLSL has no built-in for, or a part of
// `glstate` read whole (`glstate.light[0]`).
GlslCode EmitOpenGlStateRead(GlslContext& context, const Expr& expr);

}  // namespace cgc
