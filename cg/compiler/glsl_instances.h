// Functions with unsized array parameters (`float sum(float v[])`), which GLSL lacks:
// each list of sizes a call passes gets a copy of the function of its own, its unsized
// parameters sized. A size comes from the argument's type, or, for an unsized parameter
// passed on, from the copy being written.
#pragma once

#include <string>

#include "glsl_context.h"

namespace cgc {

bool HasUnsizedParameters(const FunctionDecl& function);

// The GLSL name of the copy a call of such a function needs, recorded to be written.
std::string InstanceName(GlslContext& context, const Expr& call);

// The size an unsized parameter has in the copy being written, or 0.
int InstanceSize(const GlslContext& context, const Expr& array);

// Writes every recorded copy (and those their bodies call in turn).
void EmitInstances(GlslContext& context, std::string& prototypes, std::string& functions);

}  // namespace cgc
