// Sampler textures: binding a sampler's texture on its unit, for
// cgGLEnableTextureParameter and for the binds of a context that manages textures, and
// putting back what a managed bind changed when its stage is unbound.
#pragma once

#include "gl/gl_state.h"

namespace cggl {

// Binds each sampler's texture of `program` (those with one set) on its unit, first
// saving what the unit held for `stage` unless saved already.
void BindManagedTextures(const GLFunctions& gl, ContextState& state, Stage stage,
                         const cgrt::Program& program);

// Puts back the units `stage` saved, and forgets them.
void RestoreTextures(const GLFunctions& gl, ContextState& state, Stage stage);

}  // namespace cggl
