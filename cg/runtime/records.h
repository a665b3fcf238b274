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

#include "runtime/name_index.h"
#include "runtime/name_memo.h"

namespace cgrt {

struct Program;
struct Context;

// The largest leaf is a 4x4 matrix.
inline constexpr int kMaxLeafValues = 16;

// The fields a frame's set touches (handle check, class, shape, value, GL upload)
// come first, so that a set reads two cache lines of its record.
struct Parameter {
    CGparameter handle = nullptr;
    Program* program = nullptr;
    CGparameterclass paramClass = CG_PARAMETERCLASS_UNKNOWN;
    CGtype type = CG_UNKNOWN_TYPE;
    int rows = 0;     // numeric leaves only
    int columns = 0;  // numeric leaves only
    // Owned by the OpenGL layer: the uniform's location in the loaded program, the
    // row of that layer's table of GL uniform types (-1 when unknown) and the way a
    // set reaches the uniform (0: it does not).
    int glLocation = -1;
    int glShape = -1;
    int glRoute = 0;
    bool integral = false;  // int or bool leaves
    bool referenced = false;
    // Numeric leaves: the current value, row-major, rows * columns floats used.
    float value[kMaxLeafValues] = {};
    // Samplers: the unit the generated program samples from, and the texture set.
    int textureUnit = -1;
    unsigned texture = 0;
    int parent = -1;       // index in Program::parameters, -1 at top level
    int nextSibling = -1;  // index of the next parameter at the same level, -1 after the last
    int firstChild = -1;   // structs: first member; arrays: element 0
    int childCount = 0;
    int arraySize = 0;
    CGenum variability = CG_UNIFORM;
    CGenum direction = CG_IN;
    std::uint64_t nameHash = 0;
    std::string name;      // the leaf part as declared: "video_size", "lights[2]"
    std::string fullName;  // the lookup name: "IN.video_size", "lights[2].color"
    std::string semantic;
    std::string glslName;  // the uniform's name in the generated GLSL, "" when not live

    bool IsNumericLeaf() const {
        return paramClass == CG_PARAMETERCLASS_SCALAR || paramClass == CG_PARAMETERCLASS_VECTOR ||
               paramClass == CG_PARAMETERCLASS_MATRIX;
    }
    int ValueCount() const { return rows * columns; }
};

struct Program {
    CGprogram handle = nullptr;
    Context* context = nullptr;
    CGprofile profile = CG_PROFILE_UNKNOWN;
    // Owned by the OpenGL layer: the GL program object, 0 until loaded.
    unsigned glProgram = 0;
    // Owned by the OpenGL layer: the pipeline number of the GL context in which
    // glProgram was last seen to exist, 0 for none.
    unsigned glSeenIn = 0;
    int firstTopLevel = -1;
    std::vector<Parameter> parameters;  // pre-order; top level linked by nextSibling
    NameIndex names;
    std::string source;
    std::string entry;
    std::string glsl;
    mutable NameMemo memo;  // a cache of look-ups; never changes an answer
};

struct Context {
    CGcontext handle = nullptr;
    std::vector<std::unique_ptr<Program>> programs;
    std::string listing;
};

}  // namespace cgrt
