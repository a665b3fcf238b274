// The registration records the host reads from a realtime-shader plug-in: one shader
// definition per node type (RTS2_GetShaderDefinition), each pointing at its attribute
// list. Both are packed, so the list pointer sits unaligned at byte 28: the host copies
// each field out at its offset and never reads a member in place. Declares no
// plug-in function; a host resolves the exports by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

struct HostShaderAttribute {
    const char* name;  // 0
    int32_t kind;      // 8
};

struct HostShaderDefinition {
    const char* progId;                     // 0
    const char* libraryName;                // 8
    const char* shaderName;                 // 16: also the prefix of the node's entry points
    int32_t attributeCount;                 // 24
    const HostShaderAttribute* attributes;  // 28: attributeCount records, 12 bytes apart
};

#pragma pack(pop)

static_assert(sizeof(HostShaderAttribute) == 12);
static_assert(offsetof(HostShaderAttribute, name) == 0);
static_assert(offsetof(HostShaderAttribute, kind) == 8);
static_assert(sizeof(HostShaderDefinition) == 36);
static_assert(offsetof(HostShaderDefinition, progId) == 0);
static_assert(offsetof(HostShaderDefinition, libraryName) == 8);
static_assert(offsetof(HostShaderDefinition, shaderName) == 16);
static_assert(offsetof(HostShaderDefinition, attributeCount) == 24);
static_assert(offsetof(HostShaderDefinition, attributes) == 28);

// The registration exports as a host calls them.
using RTS_GetVersionFunction = int32_t (*)();
using RTS2_GetNumberOfShadersFunction = int32_t (*)();
using RTS2_GetShaderDefinitionFunction = const void* (*)(int);

// One field of a packed record, copied out by value.
template <class Field>
Field ReadRecordField(const void* record, size_t offset) {
    Field value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}
