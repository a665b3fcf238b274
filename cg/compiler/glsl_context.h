// The state one GLSL generation shares between its modules: the program, the stage,
// diagnostics, the GLSL features and helpers the output turned out to need, and the
// GLSL names of the author's declarations. Lives for one EmitGlsl call.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ast.h"

namespace cgc {

// Stable codes of the generator's diagnostics (code generation: 1500-1599).
enum GlslDiagnosticCode : int {
    kGlslUnsupportedType = 1501,
    kGlslUnsupportedSemantic = 1502,
    kGlslMissingSemantic = 1503,
    kGlslUnsupportedExpression = 1504,
    kGlslRecursion = 1505,
    kGlslNoEntry = 1506,
    kGlslNoPosition = 1507,
    kGlslSharedSlot = 1510,  // a warning
    kGlslSamplerUnknown = 1511,
    kGlslNoValue = 1520,      // a warning: a semantic or modifier kept without effect
    kGlslMixedShadow = 1521,  // a warning: a sampler read with and without depth references
};

// Helper functions the output defines when it uses them (glsl_intrinsics holds their
// text); the enum's order is the output's order.
enum class GlslHelper : uint8_t {
    SplatMatrix,
    Fmod,
    IntModulo,
    IntDivide,
    IntDot,
    Round,
    Trunc,
    Modf,
    Sincos,
    Log10,
    Ldexp,
    Frexp,
    Isfinite,
    Lit,
    Clip,
    LogicalAnd,
    LogicalOr,
    SelectInt,
    SelectBool,
    FloatToIntBits,
    Pack2Half,
    Pack2Ushort,
    Pack4Byte,
    Pack4Ubyte,
    Unpack2Half,
    Unpack2Ushort,
    Unpack4Byte,
    Unpack4Ubyte,
    Debug,
    Count
};

// The extensions a GLSL 1.50 program names for built-ins of later GLSL versions (bit
// casts, packing, bit counts), in the order the header lists them.
enum class GlslExtension : uint8_t { None, BitEncoding, Packing, GpuShader5, Count };

// The uniform or parameter a sampler expression names, with the GLSL path below it
// ("._utexture", "[2]").
struct SamplerRoot {
    const VarDecl* variable = nullptr;
    std::string path;
};

struct GlslContext {
    GlslContext(const Program& programIn, Stage stageIn, std::vector<Diagnostic>& out)
        : program(programIn), stage(stageIn), diagnostics(out) {}

    const Program& program;
    Stage stage;
    std::vector<Diagnostic>& diagnostics;
    bool failed = false;

    // Features that lift the output from GLSL 1.20 to 1.50 compatibility.
    bool needsVersion150 = false;
    bool needsExplicitAttribLocation = false;
    bool needsSeparateShaderObjects = false;  // varyings at explicit locations
    std::set<GlslExtension> extensions;
    // An array of samplers indexed by a value known at run time only: a program at 1.50
    // names ARB_gpu_shader5 for it; one at 1.20 needs nothing.
    bool indexesSamplersAtRunTime = false;
    // (helper, GLSL type it is instantiated for), emitted in this order.
    std::set<std::pair<GlslHelper, std::string>> helpers;
    // Functions written for one shape of access, by signature: reads and writes of several
    // matrix cells, calls passing them to out parameters, and compound assignments GLSL
    // has no operator for. Emitted after the prototypes of the author's functions.
    std::map<std::string, std::string> accessors;
    // Non-const `static` locals with constant initialisers, in the order found: they live
    // at global scope so that their values last from one call to the next.
    std::vector<const VarDecl*> staticLocals;
    // Generic vertex attribute locations read by the vertex entry.
    std::set<int> genericAttributes;
    // Locations of the varyings beyond the built-ins (TEXCOORD8-15, ATTRn) that the entry
    // writes (vertex) or reads (fragment).
    std::set<int> userVaryings;

    // Globals and parameters the generated code names, so that only those are declared
    // (locals are declared where they stand and are not recorded).
    std::unordered_set<const VarDecl*> usedVariables;
    std::unordered_set<const StructDecl*> usedStructs;
    std::unordered_set<const StructDecl*> usedValueStructs;  // their value forms (glsl_types)
    // GLSL names that differ from GlslIdentifier(name): entry uniforms moved to global
    // scope, functions whose overloads meet after half/fixed became float.
    std::unordered_map<const VarDecl*, std::string> variableNames;
    std::unordered_map<const FunctionDecl*, std::string> functionNames;
    // Uniforms the author's code writes (Cg allows it; GLSL does not): the GLSL uniform
    // under this name, copied at the top of main into a global with the variable's name.
    std::map<const VarDecl*, std::string> writtenUniforms;
    // Whether a call of the function can change what its caller sees besides its result
    // (see HasEffects), found once per function.
    std::map<const FunctionDecl*, bool> functionEffects;
    // Varying entry parameters with uniform members (`orig ORIG` holding `uniform
    // sampler2D texture`): the GLSL uniform of the parameter's struct that those members
    // are read from, under a generated name.
    std::unordered_map<const VarDecl*, std::string> uniformParts;
    std::unordered_set<const VarDecl*> usedUniformParts;  // a sampler of it is read
    // Sampler reads resolved when compiling (glsl_samplers): the sampler each names.
    std::unordered_map<const Expr*, SamplerRoot> samplerReads;
    // Samplers GLSL declares as shadow samplers (glsl_shadows): a variable as {variable,
    // -1}, a struct member as {struct, member index}.
    std::set<std::pair<const void*, int>> shadowSamplers;
    // Functions with unsized array parameters, one copy per list of sizes they are called
    // with (glsl_instances): by GLSL name, in the order first called, and those not yet
    // written; while a copy is written, the size of each of its unsized parameters.
    std::map<std::string, std::pair<const FunctionDecl*, std::vector<int>>> instances;
    std::vector<std::string> pendingInstances;
    std::unordered_map<const VarDecl*, int> instanceSizes;

    // Records that the output calls built-ins of `extension` (which implies GLSL 1.50).
    void NeedExtension(GlslExtension extension);
    void Error(const SourcePos& pos, int code, std::string message);
    void Warning(const SourcePos& pos, int code, std::string message);
    std::string VariableName(const VarDecl& variable);
    std::string FunctionName(const FunctionDecl& function) const;
    // The name glGetUniformLocation takes for a uniform declaration.
    std::string UniformName(const VarDecl& variable);
    // The uniform that holds the uniform members of a varying entry parameter.
    std::string UniformPartName(const VarDecl& parameter) const;
    // Records that the output needs `helper` for GLSL type `type` ("" when the helper
    // has one signature); returns the name to call.
    std::string UseHelper(GlslHelper helper, std::string type);
};

// A generated name from a stem and an author's identifier: "cg_u0" + "IN" gives
// "cg_u0_IN", never a doubled underscore.
std::string GeneratedName(std::string_view stem, std::string_view identifier);

}  // namespace cgc
