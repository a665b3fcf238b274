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

// The GLSL built-in a uniform of the ARB profiles' OpenGL state semantics tracks
// (`state.matrix.mvp`, `state.matrix.texture[1].invtrans`, as a float4x4), in Cg's layout
// (the transposes of GL's matrices, since Cg's rows are GLSL's columns); "" for other
// semantics and types.
std::string StateMatrixBuiltin(const std::string& semantic, const Type& type);
// True for any semantic of that OpenGL state (`state.light[0].diffuse`).
bool NamesOpenGlState(const std::string& semantic);

}  // namespace cgc
