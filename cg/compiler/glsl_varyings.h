// Laying out an entry's varyings: each varying parameter and the result flattened into
// the scalars and vectors that cross the stage boundary, with the semantic each takes.
// A value without a semantic takes a free TEXCOORDn slot, and the slots depend only on
// what both stages of a pair see, so that a vertex and a fragment program compiled apart
// agree: a struct's members are laid out from the struct's declaration alone (not from
// the members a stage happens to use), the entry's other varyings from their own list.
// Matching semantics to the built-ins of a stage is glsl_stage's job.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ast.h"

namespace cgc {

// The TEXCOORD slots free ones are taken from: TEXCOORD0-15 between the stages (8 and up
// are varyings of our own), TEXCOORD0-7 for a vertex program's inputs, the host's
// texture coordinate sets. The same in every profile, so that programs compiled for
// different profiles agree too.
inline constexpr int kSlotsBetweenStages = 16;
inline constexpr int kVertexInputSlots = 8;

// A semantic in upper case with its trailing number split off ("TEXCOORD", 3); no
// number is index 0. The SV_ and short spellings become the names they stand for.
struct ParsedSemantic {
    std::string name;
    int index = 0;
    std::string interpolation;  // a later profile's ".CENTROID", ".FLAT", ".NOPERSPECTIVE"
};
ParsedSemantic ParseSemantic(std::string_view semantic);

// One value that crosses between the stages.
struct VaryingValue {
    std::string what;      // the Cg path, for messages: "VAR.uv", "VAR.taps[2]"
    std::string glslPath;  // from the root variable: ".uv", ".taps[2]", "[1]" (a matrix row)
    Type type;             // a scalar or a vector
    // As written; for an array element or a matrix row the written one counted on from
    // the element's or row's index; the free slot given ("TEXCOORD3"); "" when no slot
    // was left.
    std::string semantic;
    bool assigned = false;  // the semantic is a free slot
    SourcePos pos;
    size_t root = 0;  // index of its root in the roots laid out
};

// A declaration the stage cannot pass (a matrix without a GLSL type, an array of
// arrays, an array larger than the slots): named for the message, and left out.
struct UnsupportedVarying {
    std::string what;
    Type type;
    SourcePos pos;
    size_t root = 0;
    bool tooLarge = false;  // more values than kMaxVaryingValues, or elements than slots
};

// The most values one varying parameter or result passes, and elements one array.
inline constexpr size_t kMaxVaryingValues = 64;
inline constexpr int kMaxVaryingElements = 16;

struct VaryingRoot {
    const Type* type = nullptr;
    std::string semantic;
    std::string what;  // the parameter's name, or the words for the result
    SourcePos pos;
};

struct VaryingLayout {
    std::vector<VaryingValue> values;  // the roots' values, in declaration order
    std::vector<UnsupportedVarying> unsupported;
};

// Lays out `roots` as one group: the explicit TEXCOORDn semantics of the group claim
// their slots, then each declaration without a semantic takes the lowest free run,
// below `freeSlots`, of as many slots as it has values (an array's elements and a
// matrix's rows stay consecutive); one that finds none keeps no semantic. Uniform
// members (samplers, members written `uniform`) are not varyings and take no slot.
VaryingLayout LayOutVaryings(const std::vector<VaryingRoot>& roots, int freeSlots);

// The members of a varying parameter of `type` that are uniforms and hold values, as
// GLSL paths from the parameter (".texture_size"): main copies them in from the
// parameter's uniform part. Samplers are not copied: reads of them name the uniform.
std::vector<std::string> UniformMemberPaths(const Type& type);

}  // namespace cgc
