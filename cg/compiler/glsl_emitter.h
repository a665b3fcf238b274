// Code generation: the checked program's entry function for one stage, as a separable
// GLSL program for Mesa's compatibility profile. No GL calls; output is deterministic.
#pragma once

#include <string>
#include <vector>

#include "compiler.h"

namespace cgc {

struct Program;  // the checked translation unit (ast.h)

// Emits the GLSL of `program`'s entry for options.stage and fills `glslName` and
// `textureUnit` of the reflected uniform leaves in `parameters`. Returns false, with
// diagnostics, for what the target cannot express.
bool EmitGlsl(const Program& program, const CompileOptions& options,
              std::vector<ReflectedParameter>& parameters, std::string& glsl,
              std::vector<Diagnostic>& diagnostics);

}  // namespace cgc
