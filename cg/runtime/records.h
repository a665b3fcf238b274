// The runtime's objects behind the opaque handles: contexts own programs, programs own
// their parameter tree, flattened in pre-order so that a parameter's record never
// moves once the program is made. The core library knows no GL: the few GL fields
// here are plain numbers that only the OpenGL layer reads and writes.
#pragma once

#include <Cg/cg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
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

// The value of Parameter::glRoute that hands a set to the core library (DeliverSet)
// instead of the OpenGL layer's upload: the leaf feeds others, is tied to the
// parameter of a combined program, or waits for a bind in deferred setting. Past
// every upload route of the OpenGL layer, so that its switch over routes takes this
// one as one more case.
inline constexpr int kRouteByCore = 8;

// Program::bindWork: what the next cgGLBindProgram must do besides binding.
enum BindWork : std::uint8_t {
    BindWork_SendPending = 1,   // deferred values wait to be uploaded
    BindWork_ManageTextures = 2,  // the context manages the program's samplers' textures
};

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
    // set reaches the uniform (0: it does not; kRouteByCore: through the core library,
    // which uploads by glUploadRoute).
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
    // What OpenGL knows the leaf by: glslName for uniforms, the built-in or generic
    // attribute of a varying; "" for none.
    std::string resourceName;
    // The upload route the OpenGL layer chose at load, which glRoute is unless the
    // core library takes the set (see kRouteByCore).
    int glUploadRoute = 0;
    bool glPending = false;  // a deferred value waits to be uploaded
    // Connections: the parameter this one follows (null for none) and the parameters
    // that follow this one. Ties, which carry a value both ways: a combined program's
    // leaf and the leaves of the same name in its domains.
    Parameter* source = nullptr;
    std::vector<Parameter*> followers;
    Parameter* tiedTo = nullptr;              // a domain's leaf: the combined leaf
    std::vector<Parameter*> domainLeaves;     // a combined leaf: its domains' leaves

    bool IsNumericLeaf() const {
        return paramClass == CG_PARAMETERCLASS_SCALAR || paramClass == CG_PARAMETERCLASS_VECTOR ||
               paramClass == CG_PARAMETERCLASS_MATRIX;
    }
    int ValueCount() const { return rows * columns; }
};

// A program made by cgCreateProgram; also, with a null handle, the holder of one
// shared parameter (and its elements), and with domains, a combined program, which
// has no GL object of its own and whose parameters are tied to its domains'.
struct Program {
    // Provided, so that `std::make_unique<Program>()` runs the member initialisers alone
    // instead of first clearing the whole record (the look-up memory's 18 KiB with it).
    Program() {}

    CGprogram handle = nullptr;
    Context* context = nullptr;
    CGprofile profile = CG_PROFILE_UNKNOWN;
    // Owned by the OpenGL layer: the GL program object, 0 until loaded.
    unsigned glProgram = 0;
    // Owned by the OpenGL layer: the pipeline number of the GL context in which
    // glProgram was last seen to exist, 0 for none.
    unsigned glSeenIn = 0;
    std::uint8_t bindWork = 0;  // BindWork bits
    bool compiled = true;       // false until a manual or lazy compile ran
    bool writesPointSize = false;  // a vertex program with a PSIZE output
    int firstTopLevel = -1;
    std::vector<Parameter> parameters;  // pre-order; top level linked by nextSibling
    NameIndex names;
    std::string source;
    std::string entry;
    std::string glsl;
    std::vector<std::string> args;    // the compiler arguments given at creation
    std::vector<const char*> argList;  // their texts, ended by a null
    std::string fileName;              // the file the source came from, "" for none
    std::vector<std::unique_ptr<Program>> domains;  // a combined program's, in order
    Program* combined = nullptr;                    // a domain's combined program
    mutable NameMemo memo;  // a cache of look-ups; never changes an answer

    bool IsCombined() const { return !domains.empty(); }
};

struct Context {
    CGcontext handle = nullptr;
    std::vector<std::unique_ptr<Program>> programs;
    std::vector<std::unique_ptr<Program>> sharedParameters;  // one holder each
    std::string listing;
    CGenum settingMode = CG_IMMEDIATE_PARAMETER_SETTING;
    CGenum autoCompile = CG_COMPILE_IMMEDIATE;
    // #include texts by name, and the callback asked for a name the store lacks.
    std::map<std::string, std::string> includes;
    CGIncludeCallbackFunc includeCallback = nullptr;
    // Owned by the OpenGL layer: whether binds manage samplers' textures, and the
    // profiles given cgGLSetContextOptimalOptions.
    bool manageTextures = false;
    std::vector<CGprofile> optimalProfiles;

    bool Deferred() const { return settingMode == CG_DEFERRED_PARAMETER_SETTING; }
};

}  // namespace cgrt
