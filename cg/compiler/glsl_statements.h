// Checked Cg statements and function definitions as GLSL. Locals keep their names
// (made safe by GlslIdentifier); `const` and `static` are dropped, since GLSL's const
// wants constant initialisers and a shader invocation has no statics to keep.
#pragma once

#include <string>

#include "glsl_context.h"

namespace cgc {

void EmitStatement(GlslContext& context, const Stmt& stmt, int indent, std::string& out);

// "vec4 f(vec2 uv, out float k)". The entry's uniform parameters are left out: they are
// global uniforms of the generated program. An unsized array parameter has its size in
// the copy being written (context.instanceSizes), and the copy its own `name`.
std::string EmitFunctionSignature(GlslContext& context, const FunctionDecl& function,
                                  const std::string* name = nullptr);

// The signature and body of a defined function.
std::string EmitFunctionDefinition(GlslContext& context, const FunctionDecl& function,
                                   const std::string* name = nullptr);

// True for an entry parameter that is a uniform of the program (written `uniform`, or a
// sampler, which can only be one).
bool IsUniformParameter(const VarDecl& parameter);

}  // namespace cgc
