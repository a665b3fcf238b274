// Typed reads from a node's attribute block. The host packs values in attribute-list
// order at 4-byte alignment, so a text pointer may sit at an offset that is not a
// multiple of 8: every read copies the bytes out instead of casting the address.
#pragma once

#include <cstdint>
#include <cstring>

namespace cgnodes {

inline int32_t ReadInt32(const void* block, int offset) {
    int32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
    return value;
}

inline float ReadFloat(const void* block, int offset) {
    float value;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
    return value;
}

inline const char* ReadText(const void* block, int offset) {
    const char* value;
    std::memcpy(&value, static_cast<const uint8_t*>(block) + offset, sizeof value);
    return value;
}

}  // namespace cgnodes
