// The registration records the host reads: one ShaderDefinition per node type, each
// with its attribute list, and the three registration exports. The host lays out each
// node's attribute block in list order; the library itself never reads `kind`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/export.h"

#pragma pack(push, 1)

struct ShaderAttribute {
    const char* name;  // 0
    int32_t kind;      // 8: the code handed to the host with the attribute
};

struct ShaderDefinition {
    const char* progId;                 // 0
    const char* libraryName;            // 8
    const char* shaderName;             // 16: also the prefix of the entry points
    int32_t attributeCount;             // 24
    const ShaderAttribute* attributes;  // 28: not 8-byte aligned in the table
};

#pragma pack(pop)

static_assert(sizeof(ShaderAttribute) == 12);
static_assert(offsetof(ShaderAttribute, name) == 0);
static_assert(offsetof(ShaderAttribute, kind) == 8);
static_assert(sizeof(ShaderDefinition) == 36);
static_assert(offsetof(ShaderDefinition, progId) == 0);
static_assert(offsetof(ShaderDefinition, libraryName) == 8);
static_assert(offsetof(ShaderDefinition, shaderName) == 16);
static_assert(offsetof(ShaderDefinition, attributeCount) == 24);
static_assert(offsetof(ShaderDefinition, attributes) == 28);

namespace cgnodes {

inline constexpr int32_t kRegistrationVersion = 300;
inline constexpr int32_t kShaderDefinitionCount = 9;

}  // namespace cgnodes

CGNODES_EXPORT int32_t RTS_GetVersion();
CGNODES_EXPORT int32_t RTS2_GetNumberOfShaders();
// Null for an index outside 0..8.
CGNODES_EXPORT const ShaderDefinition* RTS2_GetShaderDefinition(int index);
