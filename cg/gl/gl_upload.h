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

// Whether the current GL context holds the program's GL object: GL contexts that
// share no objects hand out the same names, so a name alone may be the host's program
// there. Each object is labelled at load with its Cg program's handle, which no later
// program has; a context that shares objects with the loading one sees the same
// label. Without labels (a driver before GL 4.3) any program of that name passes.
bool HoldsGLProgram(const GLFunctions& gl, const cgrt::Program& program);
// The same for a GL object `name` made for the Cg program `handle`, which may be gone.
bool HoldsGLObject(const GLFunctions& gl, unsigned name, CGprogram handle);

// Makes sure the core library tells this layer of sets and destroyed programs.
void InstallHooks();

}  // namespace cggl
