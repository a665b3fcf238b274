// Samplers resolved when compiling. GLSL has samplers only as uniforms and function
// parameters; Cg lets a program keep them in variables, struct members and array
// elements (`sampler2D s = IN.texture;`) and pass them on. This pass follows those
// variables through the functions the entry reaches, in the order the statements run,
// and records for every read of a sampler the uniform or parameter it names, which the
// generated code then names instead; a variable that holds only samplers is never
// declared in GLSL. A read whose sampler depends on what the program computes (an
// assignment under a condition or in a loop, an index known only at run time) is error
// C1511, since GLSL must know every sampler it reads when the program is compiled.
#pragma once

#include <vector>

#include "glsl_context.h"
#include "glsl_expressions.h"

namespace cgc {

// Resolves the samplers read by the non-uniform globals' initialisers and by `functions`
// (the reachable definitions), filling context.samplerReads; reports what cannot be.
void ResolveSamplers(GlslContext& context, const std::vector<const FunctionDecl*>& functions);

// True for a sampler or an array of them: a type no GLSL variable of the program has.
bool IsOnlySamplers(const Type& type);

// The GLSL naming the sampler (or array of samplers) that `expr` reads.
GlslCode EmitSamplerExpression(GlslContext& context, const Expr& expr);

// True when the expression statement `expr` only gives sampler variables their samplers
// (`s = IN.texture;`): the generated code has nothing to do for it.
bool OnlyBindsSamplers(const Expr& expr);

// `expr` as the value of a variable of its type: a uniform-form struct that holds
// samplers (a uniform, or a function's parameter) is copied into the value form.
std::string EmitValueOperand(GlslContext& context, const Expr& expr, int minPrecedence);

// True when GLSL declares `variable` in the uniform form of its type (glsl_types): a
// uniform the program does not write, or a parameter of a function other than the entry.
bool HasUniformForm(const GlslContext& context, const VarDecl& variable);

}  // namespace cgc
