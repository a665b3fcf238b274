// The compiler's one entry: Cg source text in, a checked program out, described as the
// runtime needs it (diagnostics, the reflected parameter tree, generated GLSL).
// Pure: no GL, no global state; safe to call with any bytes. A compile that runs out of
// memory fails with the diagnostic "out of memory while compiling".
// The runtime (cg/runtime) turns this result into handles; it never sees the AST.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cgc {

enum class Stage { Vertex, Fragment };

// Texts that #include finds before the file system is searched (the runtime's include
// store and its application callback). The compile only reads through it.
class IncludeSource {
public:
    virtual ~IncludeSource() = default;
    // The text of `name` exactly as the directive spells it; false when there is none.
    virtual bool Find(const std::string& name, std::string* text) = 0;
};

struct CompileOptions {
    Stage stage = Stage::Vertex;
    std::string entry = "main";
    // Command-line style arguments: "-DNAME", "-DNAME=VALUE", "-IDIR", "-I", "DIR", ...
    std::vector<std::string> args;
    // The file the source came from, "" for source text handed over directly; #include
    // is resolved against its folder, and without a file only against -I folders.
    std::string fileName;
    // The profile's name for messages and the listing ("arbvp1", "fp40", ...).
    std::string profileName;
    // Searched first by every #include; not owned, null for none.
    IncludeSource* includes = nullptr;
};

enum class Severity { Warning, Error, Note };

// One diagnostic. `code` is stable per kind of diagnostic (the "C0000" of a listing).
struct Diagnostic {
    Severity severity = Severity::Error;
    int code = 0;
    std::string file;  // "" for the main source text
    int line = 0;
    int column = 0;  // 0 when unknown
    std::string message;
};

// Renders diagnostics as the listing: "FILE(LINE) : error C0000: MESSAGE\n" per line,
// "(LINE) : ..." for the main text.
std::string RenderListing(const std::vector<Diagnostic>& diagnostics);

enum class ScalarKind { Float, Half, Fixed, Int, Bool };
// Samplers by texture target and by what their texels hold: float (sampler2D), int
// (isampler2D) or unsigned (usampler2D, read as int). The seven targets repeat in this
// order for each of the three kinds; types.h has the arithmetic.
enum class SamplerKind {
    Generic,
    Tex1D, Tex2D, Tex3D, TexRect, TexCube, Tex1DArray, Tex2DArray,
    ITex1D, ITex2D, ITex3D, ITexRect, ITexCube, ITex1DArray, ITex2DArray,
    UTex1D, UTex2D, UTex3D, UTexRect, UTexCube, UTex1DArray, UTex2DArray,
};
enum class ParamClass { Scalar, Vector, Matrix, Struct, Array, Sampler };
enum class Variability { Uniform, Varying, Constant };
enum class Direction { In, Out, InOut };

// One node of the reflected parameter tree. Top-level parameters are the global
// uniforms in declaration order, then the entry function's parameters in order.
// Struct parameters hold their members in `children`; arrays hold one child per
// element (named "a[0]", ...). Leaves are scalars, vectors, matrices and samplers.
struct ReflectedParameter {
    std::string name;      // as declared, the leaf part: "video_size", "lights[2]"
    std::string fullName;  // the lookup name: "IN.video_size", "lights[2].color"
    std::string semantic;  // exactly as written ("" when none), e.g. "TEXUNIT0", "C4"
    ParamClass paramClass = ParamClass::Scalar;
    ScalarKind scalar = ScalarKind::Float;  // leaves of numeric class
    SamplerKind sampler = SamplerKind::Generic;
    int rows = 1;     // vectors: 1; matrices: Cg rows ("float3x4" has 3)
    int columns = 1;  // vectors: the size; matrices: Cg columns
    int arraySize = 0;
    std::string structName;  // struct type's name, "" for others
    Variability variability = Variability::Uniform;
    Direction direction = Direction::In;
    bool referenced = false;  // reachable from the entry function
    // Leaves: the initialiser's value, row-major, rows*columns floats (zeros if none).
    std::vector<float> defaultValue;
    // Uniform leaves that reach GL: the name glGetUniformLocation takes in `glsl`
    // ("" when the leaf is not live in the generated program).
    std::string glslName;
    // Samplers: the texture unit the generated program reads the sampler from.
    int textureUnit = -1;
    std::vector<ReflectedParameter> children;
};

struct CompileResult {
    bool ok = false;
    std::vector<Diagnostic> diagnostics;  // errors and warnings in source order
    std::vector<ReflectedParameter> parameters;
    std::string glsl;  // the separable GLSL program for the stage; "" on failure
};

CompileResult Compile(std::string_view source, const CompileOptions& options);

// What a varying of `semantic` is in the generated GLSL of `stage`, as the runtime
// names its resource: a compatibility built-in ("gl_Vertex", "gl_MultiTexCoord3",
// "gl_TexCoord[3]") with `location` -1, or a generic vertex attribute ("cg_attr14")
// with its location. "" for a semantic the stage has no varying of.
std::string VaryingGlslName(Stage stage, bool output, std::string_view semantic, int* location);

// The texture unit a sampler's semantic fixes (`TEXUNITn`, `register(sn)`,
// `register(ps_3_0, sn)`, `TEXn`), or -1.
int SemanticTextureUnit(const std::string& semantic);

}  // namespace cgc
