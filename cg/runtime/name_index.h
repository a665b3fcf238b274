// The name index of a program: an open-addressed table from each parameter's full
// name to its record, built once with the program, and the hash both the build and
// every look-up use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cgrt {

// The last `length` (1 to 7) bytes ending at `end`, without reading past it or
// before `end - length`: at most two overlapping loads, no call.
inline std::uint64_t LoadTail(const char* end, std::size_t length) {
    std::uint32_t low = 0, high = 0;
    if (length >= 4) {
        std::memcpy(&low, end - length, 4);
        std::memcpy(&high, end - 4, 4);
        return low | static_cast<std::uint64_t>(high) << 32;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(end - length);
    for (std::size_t i = 0; i < length; ++i) low |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return low;
}

// A name's hash, eight bytes at a time (the name's length first, found with strlen),
// so a look-up of a typical uniform name costs a few multiplies. A name of eight bytes
// or more ends with the eight bytes that close it (overlapping the last whole word),
// a shorter one with its bytes; the length in the seed keeps the two apart. The same
// function builds and probes the name index.
inline std::uint64_t HashName(const char* name, std::size_t length) {
    std::uint64_t hash = length * 0x9E3779B97F4A7C15ull;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, name + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash = (hash << 31) | (hash >> 33);
    }
    if (i < length) {
        std::uint64_t word;
        if (length >= 8)
            std::memcpy(&word, name + length - 8, 8);
        else
            word = LoadTail(name + length, length);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    }
    // Final mix: every input bit reaches the low bits the index masks.
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ull;
    hash ^= hash >> 33;
    return hash;
}

// Open-addressed table from a parameter's full name to its index; sized at four times
// the number of names so a miss (most look-ups of the plug-in's legacy names) ends
// after one probe or two.
// Each slot keeps the name's hash beside the index, so a miss compares within this
// small array and never reaches the (large) parameter records.
struct NameSlot {
    std::uint64_t hash = 0;
    std::int32_t index = -1;  // into Program::parameters, -1 for an empty slot
};

struct NameIndex {
    std::vector<NameSlot> slots;
    std::uint64_t mask = 0;
};

}  // namespace cgrt
