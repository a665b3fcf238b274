// The runtime's objects behind the opaque handles: contexts own programs, programs own
// their parameter tree, flattened in pre-order so that a parameter's record never
// moves once the program is made. The core library knows no GL: the few GL fields
// here are plain numbers that only the OpenGL layer reads and writes.
#pragma once

#include <Cg/cg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace cgrt {

struct Program;
struct Context;

// The largest leaf is a 4x4 matrix.
inline constexpr int kMaxLeafValues = 16;

struct Parameter {
    CGparameter handle = nullptr;
    Program* program = nullptr;
    int parent = -1;       // index in Program::parameters, -1 at top level
    int nextSibling = -1;  // index of the next parameter at the same level, -1 after the last
    int firstChild = -1;   // structs: first member; arrays: element 0
    int childCount = 0;
    std::string name;      // the leaf part as declared: "video_size", "lights[2]"
    std::string fullName;  // the lookup name: "IN.video_size", "lights[2].color"
    std::string semantic;
    std::uint64_t nameHash = 0;
    CGparameterclass paramClass = CG_PARAMETERCLASS_UNKNOWN;
    CGtype type = CG_UNKNOWN_TYPE;
    int rows = 0;     // numeric leaves only
    int columns = 0;  // numeric leaves only
    int arraySize = 0;
    CGenum variability = CG_UNIFORM;
    CGenum direction = CG_IN;
    bool referenced = false;
    bool integral = false;  // int or bool leaves
    // Numeric leaves: the current value, row-major, rows * columns floats used.
    float value[kMaxLeafValues] = {};
    // Samplers: the unit the generated program samples from, and the texture set.
    int textureUnit = -1;
    unsigned texture = 0;
    std::string glslName;  // the uniform's name in the generated GLSL, "" when not live
    // Owned by the OpenGL layer: the uniform's location in the loaded program and the
    // row of that layer's table of GL uniform types (-1 when unknown).
    int glLocation = -1;
    int glShape = -1;

    bool IsNumericLeaf() const {
        return paramClass == CG_PARAMETERCLASS_SCALAR || paramClass == CG_PARAMETERCLASS_VECTOR ||
               paramClass == CG_PARAMETERCLASS_MATRIX;
    }
    int ValueCount() const { return rows * columns; }
};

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

// Recent look-ups of a program, by the address of the name text the caller passed
// and a copy of that text. A host asks for the same names every frame from the same
// strings, so most look-ups are answered by one comparison with the copy; text that
// changed at an address no longer matches its copy and is looked up afresh. Names too
// long for the copy are never remembered.
// The addresses sit in an array of their own, so that a probe scans eight bytes a slot.
struct NameMemoEntry {
    std::int32_t index = -1;  // into Program::parameters, -1 for a name the program lacks
    char text[36] = {};
};

struct NameMemo {
    static constexpr std::size_t kSize = 256;  // a power of two
    static constexpr std::size_t kProbes = 8;  // slots tried from an address's home
    const char* addresses[kSize] = {};
    NameMemoEntry entries[kSize];
};

struct Program {
    CGprogram handle = nullptr;
    Context* context = nullptr;
    CGprofile profile = CG_PROFILE_UNKNOWN;
    std::string source;
    std::string entry;
    std::string glsl;
    std::vector<Parameter> parameters;  // pre-order; top level linked by nextSibling
    int firstTopLevel = -1;
    NameIndex names;
    mutable NameMemo memo;  // a cache of look-ups; never changes an answer
    // Owned by the OpenGL layer: the GL program object, 0 until loaded.
    unsigned glProgram = 0;
};

struct Context {
    CGcontext handle = nullptr;
    std::vector<std::unique_ptr<Program>> programs;
    std::string listing;
};

}  // namespace cgrt
