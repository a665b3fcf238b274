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
    TexCubeProj,
    Tex1DBias,
    Tex2DBias,
    Tex3DBias,
    TexCubeBias,
    Tex1DLod,
    Tex2DLod,
    Tex3DLod,
    TexCubeLod,
    Count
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

    // Globals and parameters the generated code names, so that only those are declared
    // (locals are declared where they stand and are not recorded).
    std::unordered_set<const VarDecl*> usedVariables;
    std::unordered_set<const StructDecl*> usedStructs;
    // GLSL names that differ from GlslIdentifier(name): entry uniforms moved to global
    // scope, functions whose overloads meet after half/fixed became float.
    std::unordered_map<const VarDecl*, std::string> variableNames;
    std::unordered_map<const FunctionDecl*, std::string> functionNames;
    // Uniforms the author's code writes (Cg allows it; GLSL does not): the GLSL uniform
    // under this name, copied at the top of main into a global with the variable's name.
    std::map<const VarDecl*, std::string> writtenUniforms;

    void Error(const SourcePos& pos, int code, std::string message);
    void Warning(const SourcePos& pos, int code, std::string message);
    std::string VariableName(const VarDecl& variable);
    std::string FunctionName(const FunctionDecl& function) const;
    // The name glGetUniformLocation takes for a uniform declaration.
    std::string UniformName(const VarDecl& variable);
    // Records that the output needs `helper` for GLSL type `type` ("" when the helper
    // has one signature); returns the name to call.
    std::string UseHelper(GlslHelper helper, std::string type);
};

// A generated name from a stem and an author's identifier: "cg_u0" + "IN" gives
// "cg_u0_IN", never a doubled underscore.
std::string GeneratedName(std::string_view stem, std::string_view identifier);

}  // namespace cgc
