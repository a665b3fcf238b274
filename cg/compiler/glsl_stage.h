// The stage interface of generated GLSL: the entry's varying parameters, struct members
// and return value are matched by semantic to the compatibility profile's built-ins
// (gl_Vertex, gl_MultiTexCoordN, gl_TexCoord[N], gl_FrontColor, gl_FragColor, ...), so a
// vertex and a fragment program compiled apart meet without sharing declarations.
// Generic vertex attributes (ATTRn, TANGENT, ...) sit at fixed locations, and so do the
// varyings the built-ins lack (TEXCOORD8-15, ATTRn between the stages).
#pragma once

#include <string>
#include <vector>

#include "glsl_context.h"

namespace cgc {

// `void main()`: runs `globalInits` (statements, already indented), reads the stage's
// inputs into the entry's varying parameters, calls the entry and writes its outputs.
std::string EmitStageMain(GlslContext& context, const FunctionDecl& entry,
                          const std::string& globalInits);

// True when the varying entry parameter `parameter` has a uniform part the program
// declares: main copies its uniform members from it, or the code reads a sampler of it.
bool HasUniformPart(const GlslContext& context, const VarDecl& parameter);

// True for an `out` parameter of a fragment entry that holds a DEPTH output. Cg starts
// such an output at the rasterised depth, which GLSL's `out` does not: the entry takes
// the parameter `inout`, and main fills its DEPTH values with gl_FragCoord.z first.
bool PreloadsDepth(const GlslContext& context, const VarDecl& parameter);

// The DEPTH members of the struct a fragment entry returns, as GLSL paths below a value
// of that type (".depth") with their types; empty for any other type. Cg's DEPTH output starts at the
// rasterised depth, so each variable of that type starts with gl_FragCoord.z there: one
// returned after writing its depth on some paths only leaves the others' depth alone.
struct DepthMember {
    std::string path;
    Type type;
};
std::vector<DepthMember> ResultDepthMembers(const GlslContext& context, const Type& type);

// "layout(location = 14) in vec4 cg_attr14;" for each generic attribute main reads, and
// "layout(location = 8) out vec4 cg_varying8;" for each varying of our own it passes.
std::string GenericAttributeDeclarations(const GlslContext& context);

}  // namespace cgc
