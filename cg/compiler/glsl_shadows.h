// Which samplers GLSL declares as shadow samplers. Cg has no shadow sampler type: a
// lookup with a depth reference (`tex2D(s, float3)`, `tex2Dproj(s, float4)`,
// `tex2Dcmplod`) compares when the application has set the texture's compare mode. GLSL
// compares only through a `sampler2DShadow` (and its kin), and reading one with a plain
// lookup, or a plain sampler with a compare mode set, is undefined. So a sampler that
// the program reads only with depth references is a shadow sampler in GLSL, and each
// sampler a function takes is one when what every call passes it is. A sampler read both
// ways stays a plain one, and its lookups with a reference read the texel without
// comparing (what Cg gives when the compare mode is off), with warning C1521.
#pragma once

#include <utility>
#include <vector>

#include "glsl_context.h"

namespace cgc {

// Finds the shadow samplers of the program the functions make (those the entry reaches)
// and records them in the context; warns of samplers read both ways.
void FindShadowSamplers(GlslContext& context, const std::vector<const FunctionDecl*>& functions);

// True when `sampler`, the sampler argument of a lookup, is a shadow sampler in GLSL.
bool IsShadowSampler(const GlslContext& context, const Expr& sampler);
// True when GLSL declares `variable` (a uniform, a parameter, or an array of them) as
// a shadow sampler; and the same for member `field` of `decl`.
bool IsShadowVariable(const GlslContext& context, const VarDecl& variable);
bool IsShadowMember(const GlslContext& context, const StructDecl& decl, size_t field);

}  // namespace cgc
