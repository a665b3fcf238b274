// The reflected parameter tree's link to the generated GLSL: each live uniform leaf
// gets the name glGetUniformLocation takes ("IN.video_size", "lights[2].color"), each
// sampler the texture unit the runtime assigns it at load.
#pragma once

#include <vector>

#include "glsl_context.h"

namespace cgc {

// Samplers take the unit of a `TEXUNITn` or `register(sn)` semantic; the others take,
// in declaration order, the lowest units no semantic claims.
void FillReflectedUniforms(GlslContext& context, const FunctionDecl& entry,
                           std::vector<ReflectedParameter>& parameters);

}  // namespace cgc
