// The definitions table: the nine node types in the order the host enumerates them,
// each with its attribute list. Static data that never changes while the library is
// loaded; the registration exports hand out pointers into it. CgBoolean and CgColor
// are registered although they have no entry points.
#include "registry/shader_registry.h"

namespace cgnodes {
namespace {

// Every definition names this file, as the host's registry expects it.
constexpr const char* kLibraryName = "Cg_Nodes.dll";

// clang-format off
static const ShaderAttribute kCgBooleanAttributes[] = {
    {.name = "Variable", .kind = 1},
    {.name = "Boolean", .kind = 0},
};
// Dividing the array's size by one element's size gives its row count, so a row added or lost here
// stops the build. Two swapped rows still pass, so order has to be checked by eye.
static_assert(sizeof kCgBooleanAttributes / sizeof(ShaderAttribute) == 2);

// Same two-row shape as CgBoolean: the Variable row first with kind 1, then the value row with
// kind 0.
static const ShaderAttribute kCgIntegerAttributes[] = {
    {.name = "Variable", .kind = 1},
    {.name = "Integer", .kind = 0},
};
static_assert(sizeof kCgIntegerAttributes / sizeof(ShaderAttribute) == 2);

static const ShaderAttribute kCgScalarAttributes[] = {
    {.name = "Variable", .kind = 1},
    {.name = "Scalar", .kind = 0},
};
static_assert(sizeof kCgScalarAttributes / sizeof(ShaderAttribute) == 2);

// The four components are separate rows after Variable, so X to W sit at indices 1 to 4.
static const ShaderAttribute kCgVectorAttributes[] = {
    {.name = "Variable", .kind = 1},
    {.name = "Vector_X", .kind = 0},
    {.name = "Vector_Y", .kind = 0},
    {.name = "Vector_Z", .kind = 0},
    {.name = "Vector_W", .kind = 0},
};
static_assert(sizeof kCgVectorAttributes / sizeof(ShaderAttribute) == 5);

// One Variable row and four channel rows, laid out like CgVector. The dots are plain characters
// inside the name strings.
static const ShaderAttribute kCgColorAttributes[] = {
    {.name = "Variable", .kind = 1},
    {.name = "Color.red", .kind = 0},
    {.name = "Color.green", .kind = 0},
    {.name = "Color.blue", .kind = 0},
    {.name = "Color.alpha", .kind = 0},
};
static_assert(sizeof kCgColorAttributes / sizeof(ShaderAttribute) == 5);

// LightID stands alone, then come nine pairs of a row and its Variable_ counterpart: 1 + 9 * 2 =
// 19. Keep each pair adjacent when adding one, and raise the asserted count by two.
static const ShaderAttribute kCgLightTrackerAttributes[] = {
    {.name = "LightID", .kind = 0},
    {.name = "LightType", .kind = 0},
    {.name = "Variable_Type", .kind = 0},
    {.name = "Diffuse", .kind = 0},
    {.name = "Variable_Diffuse", .kind = 1},
    {.name = "Specular", .kind = 0},
    {.name = "Variable_Specular", .kind = 1},
    {.name = "Ambient", .kind = 0},
    {.name = "Variable_Ambient", .kind = 1},
    {.name = "Position", .kind = 0},
    {.name = "Variable_Position", .kind = 1},
    {.name = "Direction", .kind = 0},
    {.name = "Variable_Direction", .kind = 1},
    {.name = "Falloff", .kind = 0},
    {.name = "Variable_Falloff", .kind = 1},
    {.name = "Attenuation", .kind = 0},
    {.name = "Variable_Attenuation", .kind = 1},
    {.name = "Cone", .kind = 0},
    {.name = "Variable_Cone", .kind = 1},
};
static_assert(sizeof kCgLightTrackerAttributes / sizeof(ShaderAttribute) == 19);

// Five leading rows, then sixteen elements with the second digit running fastest, so matRC sits at
// index 5 + 4 * R + C. For example, mat21 is at 5 + 8 + 1 = 14.
static const ShaderAttribute kCgMatrixAttributes[] = {
    {.name = "Variable", .kind = 1},
    {.name = "Matrix", .kind = 0},
    {.name = "CGType", .kind = 0},
    {.name = "Transpose", .kind = 0},
    {.name = "Inverse", .kind = 0},
    {.name = "mat00", .kind = 0},
    {.name = "mat01", .kind = 0},
    {.name = "mat02", .kind = 0},
    {.name = "mat03", .kind = 0},
    {.name = "mat10", .kind = 0},
    {.name = "mat11", .kind = 0},
    {.name = "mat12", .kind = 0},
    {.name = "mat13", .kind = 0},
    {.name = "mat20", .kind = 0},
    {.name = "mat21", .kind = 0},
    {.name = "mat22", .kind = 0},
    {.name = "mat23", .kind = 0},
    {.name = "mat30", .kind = 0},
    {.name = "mat31", .kind = 0},
    {.name = "mat32", .kind = 0},
    {.name = "mat33", .kind = 0},
};
static_assert(sizeof kCgMatrixAttributes / sizeof(ShaderAttribute) == 21);

// CgProgram_Execute reads its block by fixed offsets in this order: 0, 4 and 8 as 32-bit integers,
// then the source text at 12. Reordering or inserting a row means changing those offsets in
// program_node.cpp too.
static const ShaderAttribute kCgProgramAttributes[] = {
    {.name = "Enable_Cg_Program", .kind = 0},
    {.name = "Debug", .kind = 0},
    {.name = "Profile", .kind = 0},
    {.name = "Cg_Program", .kind = 1},
};
// Catches a changed row count only; nothing here ties the rows to the offsets Execute uses.
static_assert(sizeof kCgProgramAttributes / sizeof(ShaderAttribute) == 4);

// Five single rows, then two runs of sixteen: tspace_id_N is at index 5 + N and Texture_N at 21 +
// N, ending at 36. The CgFX entry points read none of them, so the list serves only to describe
// the node.
static const ShaderAttribute kCgFXAttributes[] = {
    {.name = "filename", .kind = 1},
    {.name = "code2", .kind = 1},
    {.name = "external_ref", .kind = 0},
    {.name = "nb_textures", .kind = 0},
    {.name = "refresh_flag", .kind = 0},
    {.name = "tspace_id_0", .kind = 3},
    {.name = "tspace_id_1", .kind = 3},
    {.name = "tspace_id_2", .kind = 3},
    {.name = "tspace_id_3", .kind = 3},
    {.name = "tspace_id_4", .kind = 3},
    {.name = "tspace_id_5", .kind = 3},
    {.name = "tspace_id_6", .kind = 3},
    {.name = "tspace_id_7", .kind = 3},
    {.name = "tspace_id_8", .kind = 3},
    {.name = "tspace_id_9", .kind = 3},
    {.name = "tspace_id_10", .kind = 3},
    {.name = "tspace_id_11", .kind = 3},
    {.name = "tspace_id_12", .kind = 3},
    {.name = "tspace_id_13", .kind = 3},
    {.name = "tspace_id_14", .kind = 3},
    {.name = "tspace_id_15", .kind = 3},
    {.name = "Texture_0", .kind = 2},
    {.name = "Texture_1", .kind = 2},
    {.name = "Texture_2", .kind = 2},
    {.name = "Texture_3", .kind = 2},
    {.name = "Texture_4", .kind = 2},
    {.name = "Texture_5", .kind = 2},
    {.name = "Texture_6", .kind = 2},
    {.name = "Texture_7", .kind = 2},
    {.name = "Texture_8", .kind = 2},
    {.name = "Texture_9", .kind = 2},
    {.name = "Texture_10", .kind = 2},
    {.name = "Texture_11", .kind = 2},
    {.name = "Texture_12", .kind = 2},
    {.name = "Texture_13", .kind = 2},
    {.name = "Texture_14", .kind = 2},
    {.name = "Texture_15", .kind = 2},
};
static_assert(sizeof kCgFXAttributes / sizeof(ShaderAttribute) == 37);

// The node argument is both turned into text and pasted into the array's name. CgVector yields the
// shader name "CgVector", the array kCgVectorAttributes and the count 5. The matching array must
// therefore exist above under exactly that name, and the count follows it without a second edit.
#define CGNODES_DEFINITION(node)                                                   \
    {.progId = "Kestrelon." #node ".1", .libraryName = kLibraryName, .shaderName = #node, \
     .attributeCount = sizeof k##node##Attributes / sizeof(ShaderAttribute),      \
     .attributes = k##node##Attributes}

// A definition's position is the index the host asks for: CgBoolean is 0, CgProgram 7 and CgFX 8.
// Inserting a node in the middle renumbers those after it.
static const ShaderDefinition kDefinitions[] = {
    CGNODES_DEFINITION(CgBoolean),
    CGNODES_DEFINITION(CgInteger),
    CGNODES_DEFINITION(CgScalar),
    CGNODES_DEFINITION(CgVector),
    CGNODES_DEFINITION(CgColor),
    CGNODES_DEFINITION(CgLightTracker),
    CGNODES_DEFINITION(CgMatrix),
    CGNODES_DEFINITION(CgProgram),
    CGNODES_DEFINITION(CgFX),
};
// clang-format on
static_assert(sizeof kDefinitions / sizeof(ShaderDefinition) == kShaderDefinitionCount);

#undef CGNODES_DEFINITION

}  // namespace
}  // namespace cgnodes

// Returns a constant and calls nothing, so it needs no Guarded wrapper.
int32_t RTS_GetVersion() {
    return cgnodes::kRegistrationVersion;
}

// The assert under the table keeps this number equal to its length, so valid indices run from 0 to
// one less than the result.
int32_t RTS2_GetNumberOfShaders() {
    return cgnodes::kShaderDefinitionCount;
}

// The lambda spells out its return type because its two returns, nullptr and a pointer, have
// different types and could not be deduced together.
const ShaderDefinition* RTS2_GetShaderDefinition(int index) {
    return cgnodes::Guarded(nullptr, [&]() -> const ShaderDefinition* {
        // The host asks only for 0..8; any other index names no record.
        if (index < 0 || index >= cgnodes::kShaderDefinitionCount) return nullptr;
        // Points into static storage: the caller must not free it, and asking for the same index
        // again gives the same address.
        return &cgnodes::kDefinitions[index];
    });
}
