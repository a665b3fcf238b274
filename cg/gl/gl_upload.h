// Loading a program's GLSL into the driver and keeping its uniforms in step with the
// runtime's values: locations and GL types are found once at load; afterwards every
// set reaches the GL program at once through glProgramUniform*.
#pragma once

#include "runtime/runtime.h"

namespace cggl {

struct GLFunctions;

// Compiles and links the program's GLSL as a separable GL program, finds its uniforms
// and uploads every value set so far. False, with the driver's log in the context's
// listing, when the driver refuses the program.
bool LoadProgram(const GLFunctions& gl, cgrt::Program& program);

// Makes sure the core library tells this layer of sets and destroyed programs.
void InstallHooks();

}  // namespace cggl
