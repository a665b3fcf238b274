// Cg's intrinsics spelled in GLSL: one table row per intrinsic (a GLSL built-in of the
// same meaning, a helper, or a form spelled in code: mul and transpose in glsl_matrices,
// saturate, any/all), and the helper texts, instantiated per GLSL type as the program
// uses them. Texture lookups are glsl_textures'.
#include "glsl_intrinsics.h"

#include <string_view>

#include "glsl_cells.h"
#include "glsl_matrices.h"
#include "glsl_textures.h"
#include "glsl_types.h"

namespace cgc {
namespace {

enum class Mapping : uint8_t { Builtin, Helper, Special };

struct IntrinsicRow {
    IntrinsicId id;
    Mapping mapping;
    const char* glsl;        // Builtin: the GLSL function
    GlslHelper helper;       // Helper
    bool needs150;           // the GLSL built-in arrived after 1.20
    uint8_t scalarArgs = 0;  // Builtin: arguments GLSL also takes as a scalar (bit i)
    GlslExtension extension = GlslExtension::None;  // Builtin: GLSL after 1.50
};

constexpr GlslHelper kNone = GlslHelper::Count;
using GE = GlslExtension;

// clang-format off
static const IntrinsicRow kIntrinsics[] = {
    {IntrinsicId::Mul, Mapping::Special, nullptr, kNone, false},
    {IntrinsicId::Dot, Mapping::Builtin, "dot", kNone, false},
    {IntrinsicId::Cross, Mapping::Builtin, "cross", kNone, false},
    {IntrinsicId::Normalize, Mapping::Builtin, "normalize", kNone, false},
    {IntrinsicId::Length, Mapping::Builtin, "length", kNone, false},
    {IntrinsicId::Distance, Mapping::Builtin, "distance", kNone, false},
    {IntrinsicId::Lerp, Mapping::Builtin, "mix", kNone, false, 0b100},
    {IntrinsicId::Saturate, Mapping::Special, nullptr, kNone, false},
    {IntrinsicId::Clamp, Mapping::Builtin, "clamp", kNone, false, 0b110},
    {IntrinsicId::Min, Mapping::Builtin, "min", kNone, false, 0b10},
    {IntrinsicId::Max, Mapping::Builtin, "max", kNone, false, 0b10},
    {IntrinsicId::Abs, Mapping::Builtin, "abs", kNone, false},
    {IntrinsicId::Sign, Mapping::Builtin, "sign", kNone, false},
    {IntrinsicId::Pow, Mapping::Builtin, "pow", kNone, false},
    {IntrinsicId::Exp, Mapping::Builtin, "exp", kNone, false},
    {IntrinsicId::Exp2, Mapping::Builtin, "exp2", kNone, false},
    {IntrinsicId::Log, Mapping::Builtin, "log", kNone, false},
    {IntrinsicId::Log2, Mapping::Builtin, "log2", kNone, false},
    {IntrinsicId::Log10, Mapping::Helper, nullptr, GlslHelper::Log10, false},
    {IntrinsicId::Sqrt, Mapping::Builtin, "sqrt", kNone, false},
    {IntrinsicId::Rsqrt, Mapping::Builtin, "inversesqrt", kNone, false},
    {IntrinsicId::Sin, Mapping::Builtin, "sin", kNone, false},
    {IntrinsicId::Cos, Mapping::Builtin, "cos", kNone, false},
    {IntrinsicId::Tan, Mapping::Builtin, "tan", kNone, false},
    {IntrinsicId::Asin, Mapping::Builtin, "asin", kNone, false},
    {IntrinsicId::Acos, Mapping::Builtin, "acos", kNone, false},
    {IntrinsicId::Atan, Mapping::Builtin, "atan", kNone, false},
    {IntrinsicId::Atan2, Mapping::Builtin, "atan", kNone, false},  // atan2(y, x) = atan(y, x)
    {IntrinsicId::Sinh, Mapping::Builtin, "sinh", kNone, true},
    {IntrinsicId::Cosh, Mapping::Builtin, "cosh", kNone, true},
    {IntrinsicId::Tanh, Mapping::Builtin, "tanh", kNone, true},
    {IntrinsicId::Floor, Mapping::Builtin, "floor", kNone, false},
    {IntrinsicId::Ceil, Mapping::Builtin, "ceil", kNone, false},
    {IntrinsicId::Round, Mapping::Helper, nullptr, GlslHelper::Round, false},
    {IntrinsicId::Trunc, Mapping::Helper, nullptr, GlslHelper::Trunc, false},
    {IntrinsicId::Frac, Mapping::Builtin, "fract", kNone, false},  // both are x - floor(x)
    {IntrinsicId::Fmod, Mapping::Helper, nullptr, GlslHelper::Fmod, false},
    {IntrinsicId::Modf, Mapping::Helper, nullptr, GlslHelper::Modf, false},
    {IntrinsicId::Step, Mapping::Builtin, "step", kNone, false, 0b1},
    {IntrinsicId::Smoothstep, Mapping::Builtin, "smoothstep", kNone, false, 0b11},
    {IntrinsicId::Reflect, Mapping::Builtin, "reflect", kNone, false},
    {IntrinsicId::Refract, Mapping::Builtin, "refract", kNone, false},
    {IntrinsicId::Faceforward, Mapping::Builtin, "faceforward", kNone, false},
    {IntrinsicId::Lit, Mapping::Helper, nullptr, GlslHelper::Lit, false},
    {IntrinsicId::Any, Mapping::Special, "any", kNone, false},
    {IntrinsicId::All, Mapping::Special, "all", kNone, false},
    {IntrinsicId::Transpose, Mapping::Builtin, "transpose", kNone, false},
    {IntrinsicId::Determinant, Mapping::Builtin, "determinant", kNone, true},
    {IntrinsicId::Ddx, Mapping::Builtin, "dFdx", kNone, false},
    {IntrinsicId::Ddy, Mapping::Builtin, "dFdy", kNone, false},
    {IntrinsicId::Fwidth, Mapping::Builtin, "fwidth", kNone, false},
    {IntrinsicId::Isnan, Mapping::Builtin, "isnan", kNone, true},
    {IntrinsicId::Isinf, Mapping::Builtin, "isinf", kNone, true},
    {IntrinsicId::Isfinite, Mapping::Helper, nullptr, GlslHelper::Isfinite, false},
    {IntrinsicId::Sincos, Mapping::Helper, nullptr, GlslHelper::Sincos, false},
    {IntrinsicId::Clip, Mapping::Helper, nullptr, GlslHelper::Clip, false},
    {IntrinsicId::Degrees, Mapping::Builtin, "degrees", kNone, false},
    {IntrinsicId::Radians, Mapping::Builtin, "radians", kNone, false},
    {IntrinsicId::Ldexp, Mapping::Helper, nullptr, GlslHelper::Ldexp, false},
    {IntrinsicId::Frexp, Mapping::Helper, nullptr, GlslHelper::Frexp, false},
    {IntrinsicId::Mod, Mapping::Builtin, "mod", kNone, false, 0b10},  // the same meaning
    // Cg's row r is GLSL's column r, and the inverse of the transpose is the transpose of
    // the inverse: GLSL's inverse holds Cg's.
    {IntrinsicId::Inverse, Mapping::Builtin, "inverse", kNone, true},
    {IntrinsicId::FloatToRawIntBits, Mapping::Builtin, "floatBitsToInt", kNone, true,
     0, GE::BitEncoding},
    {IntrinsicId::FloatToIntBits, Mapping::Helper, nullptr, GlslHelper::FloatToIntBits, true},
    {IntrinsicId::IntBitsToFloat, Mapping::Builtin, "intBitsToFloat", kNone, true,
     0, GE::BitEncoding},
    {IntrinsicId::BitCount, Mapping::Builtin, "bitCount", kNone, true, 0, GE::GpuShader5},
    {IntrinsicId::FindLSB, Mapping::Builtin, "findLSB", kNone, true, 0, GE::GpuShader5},
    {IntrinsicId::FindMSB, Mapping::Builtin, "findMSB", kNone, true, 0, GE::GpuShader5},
    {IntrinsicId::BitfieldReverse, Mapping::Builtin, "bitfieldReverse", kNone, true,
     0, GE::GpuShader5},
    {IntrinsicId::BitfieldExtract, Mapping::Builtin, "bitfieldExtract", kNone, true,
     0, GE::GpuShader5},
    {IntrinsicId::BitfieldInsert, Mapping::Builtin, "bitfieldInsert", kNone, true,
     0, GE::GpuShader5},
    {IntrinsicId::Pack2Half, Mapping::Helper, nullptr, GlslHelper::Pack2Half, true},
    {IntrinsicId::Pack2Ushort, Mapping::Helper, nullptr, GlslHelper::Pack2Ushort, true},
    {IntrinsicId::Pack4Byte, Mapping::Helper, nullptr, GlslHelper::Pack4Byte, true},
    {IntrinsicId::Pack4Ubyte, Mapping::Helper, nullptr, GlslHelper::Pack4Ubyte, true},
    {IntrinsicId::Unpack2Half, Mapping::Helper, nullptr, GlslHelper::Unpack2Half, true},
    {IntrinsicId::Unpack2Ushort, Mapping::Helper, nullptr, GlslHelper::Unpack2Ushort, true},
    {IntrinsicId::Unpack4Byte, Mapping::Helper, nullptr, GlslHelper::Unpack4Byte, true},
    {IntrinsicId::Unpack4Ubyte, Mapping::Helper, nullptr, GlslHelper::Unpack4Ubyte, true},
    {IntrinsicId::Debug, Mapping::Helper, nullptr, GlslHelper::Debug, false},
};
// clang-format on
constexpr int kFirstTexture = static_cast<int>(IntrinsicId::Tex1D);
static_assert(std::size(kIntrinsics) == kFirstTexture,
              "one row per intrinsic that is no texture lookup (glsl_textures has those)");

// Helper texts. $T is the GLSL type the helper is instantiated for, $B the bool type of
// its shape, $F the float type and $I the int type of its shape.
struct HelperRow {
    GlslHelper helper;
    const char* name;
    bool needs150;
    const char* scalarText;  // for float (and bool for the logic helpers)
    const char* vectorText;  // for vectors; null when the same as scalarText
    GlslExtension extension = GlslExtension::None;
};

// clang-format off
static const HelperRow kHelpers[] = {
    {GlslHelper::SplatMatrix, "cg_splat", false, "", nullptr},
    {GlslHelper::Fmod, "cg_fmod", false,
     "$T cg_fmod($T x, $T y)\n{\n    $T q = x / y;\n"
     "    return x - y * (sign(q) * floor(abs(q)));\n}\n", nullptr},
    // GLSL leaves `%` undefined for negative operands; Cg's has the sign of x, as in C.
    {GlslHelper::IntModulo, "cg_imod", true,
     "$T cg_imod($T x, $T y)\n{\n    return sign(x) * (abs(x) % abs(y));\n}\n", nullptr},
    // `/` of ints by a divisor that may be -1: INT_MIN / -1 traps in a driver that folds
    // it, so -1 divides as 1 and the sign is flipped after; the result wraps as Cg's.
    {GlslHelper::IntDivide, "cg_idiv", false,
     "int cg_idiv(int x, int y)\n{\n    int m = int(y == -1);\n"
     "    return (x / (y + 2 * m)) * (1 - 2 * m);\n}\n",
     "$T cg_idiv($T x, $T y)\n{\n    $T m = $T(equal(y, $T(-1)));\n"
     "    return (x / (y + 2 * m)) * (1 - 2 * m);\n}\n"},
    // GLSL's dot takes floats only; the int one sums the products exactly. Vector forms:
    // IntDotDefinition.
    {GlslHelper::IntDot, "cg_idot", true, "int cg_idot(int a, int b)\n{\n    return a * b;\n}\n",
     nullptr},
    {GlslHelper::Round, "cg_round", false,
     "$T cg_round($T x)\n{\n    return floor(x + $T(0.5));\n}\n", nullptr},
    {GlslHelper::Trunc, "cg_trunc", false,
     "$T cg_trunc($T x)\n{\n    return sign(x) * floor(abs(x));\n}\n", nullptr},
    {GlslHelper::Modf, "cg_modf", false,
     "$T cg_modf($T x, out $T whole)\n{\n    whole = sign(x) * floor(abs(x));\n"
     "    return x - whole;\n}\n", nullptr},
    {GlslHelper::Sincos, "cg_sincos", false,
     "void cg_sincos($T x, out $T s, out $T c)\n{\n    s = sin(x);\n    c = cos(x);\n}\n",
     nullptr},
    {GlslHelper::Log10, "cg_log10", false,
     "$T cg_log10($T x)\n{\n    return log(x) * $T(0.434294481903251828);\n}\n", nullptr},
    {GlslHelper::Ldexp, "cg_ldexp", false,
     "$T cg_ldexp($T x, $T e)\n{\n    return x * exp2(e);\n}\n", nullptr},
    // log2 rounds next to powers of two, so the mantissa is brought into [0.5, 1) after;
    // the scaling is done in two halves, which stay normal floats for every exponent.
    {GlslHelper::Frexp, "cg_frexp", false,
     "float cg_frexp(float x, out float e)\n{\n    float nonzero = x != 0.0 ? 1.0 : 0.0;\n"
     "    e = (floor(log2(abs(x) + (1.0 - nonzero))) + 1.0) * nonzero;\n"
     "    float part = floor(e * 0.5);\n    float m = x * exp2(-part) * exp2(part - e);\n"
     "    float fix = (abs(m) >= 1.0 ? 1.0 : 0.0) - (abs(m) < 0.5 ? nonzero : 0.0);\n"
     "    e += fix;\n    return m * exp2(-fix);\n}\n",
     "$T cg_frexp($T x, out $T e)\n{\n    $T nonzero = $T(notEqual(x, $T(0.0)));\n"
     "    e = (floor(log2(abs(x) + (1.0 - nonzero))) + 1.0) * nonzero;\n"
     "    $T part = floor(e * 0.5);\n    $T m = x * exp2(-part) * exp2(part - e);\n"
     "    $T fix = $T(greaterThanEqual(abs(m), $T(1.0)))"
     " - $T(lessThan(abs(m), $T(0.5))) * nonzero;\n"
     "    e += fix;\n    return m * exp2(-fix);\n}\n"},
    {GlslHelper::Isfinite, "cg_isfinite", false,
     "bool cg_isfinite(float x)\n{\n    return abs(x) <= 3.40282347e+38;\n}\n",
     "$B cg_isfinite($T x)\n{\n    return lessThanEqual(abs(x), $T(3.40282347e+38));\n}\n"},
    {GlslHelper::Lit, "cg_lit", false,
     "vec4 cg_lit(float nDotL, float nDotH, float m)\n{\n"
     "    float specular = (nDotL < 0.0 || nDotH < 0.0) ? 0.0 : pow(nDotH, m);\n"
     "    return vec4(1.0, max(nDotL, 0.0), specular, 1.0);\n}\n", nullptr},
    {GlslHelper::Clip, "cg_clip", false,
     "void cg_clip(float x)\n{\n    if (x < 0.0) discard;\n}\n",
     "void cg_clip($T x)\n{\n    if (any(lessThan(x, $T(0.0)))) discard;\n}\n"},
    {GlslHelper::LogicalAnd, "cg_and", false,
     "$B cg_and($B a, $B b)\n{\n    return $B($F(a) * $F(b));\n}\n", nullptr},
    {GlslHelper::LogicalOr, "cg_or", false,
     "$B cg_or($B a, $B b)\n{\n    return $B($F(a) + $F(b));\n}\n", nullptr},
    // mix(no, yes, pick) for ints and bools, which GLSL before 4.50 lacks: exact, by masks
    // for ints (true becomes all bits set) and through floats (0 or 1) for bools.
    {GlslHelper::SelectInt, "cg_select", true,
     "$T cg_select($T no, $T yes, $B pick)\n{\n    $T mask = -$T(pick);\n"
     "    return (yes & mask) | (no & ~mask);\n}\n", nullptr},
    {GlslHelper::SelectBool, "cg_select", false,
     "$T cg_select($T no, $T yes, $B pick)\n{\n    return $T(mix($F(no), $F(yes), pick));\n}\n",
     nullptr},
    // Cg's floatToIntBits gives every NaN one pattern, floatToRawIntBits keeps it.
    {GlslHelper::FloatToIntBits, "cg_floatToIntBits", true,
     "$I cg_floatToIntBits($T x)\n{\n    $I nan = $I(isnan(x));\n"
     "    return floatBitsToInt(x) * (1 - nan) + nan * 0x7fc00000;\n}\n", nullptr,
     GE::BitEncoding},
    // Cg's packing functions hold their bits in a float, x in the low bits. The unsigned
    // forms are GLSL's unorm ones: round(saturate(c) * 255) and 65535.
    {GlslHelper::Pack2Half, "cg_pack_2half", true,
     "float cg_pack_2half(vec2 a)\n{\n    return uintBitsToFloat(packHalf2x16(a));\n}\n",
     nullptr, GE::Packing},
    {GlslHelper::Pack2Ushort, "cg_pack_2ushort", true,
     "float cg_pack_2ushort(vec2 a)\n{\n    return uintBitsToFloat(packUnorm2x16(a));\n}\n",
     nullptr, GE::Packing},
    // Cg's signed bytes are biased, round(127 * c + 128) for c in [-128/127, 1]: not
    // GLSL's two's-complement snorm.
    {GlslHelper::Pack4Byte, "cg_pack_4byte", true,
     "float cg_pack_4byte(vec4 a)\n{\n"
     "    uvec4 b = uvec4(round(clamp(a, -128.0 / 127.0, 1.0) * 127.0 + 128.0));\n"
     "    return uintBitsToFloat(b.x | (b.y << 8) | (b.z << 16) | (b.w << 24));\n}\n",
     nullptr, GE::Packing},
    {GlslHelper::Pack4Ubyte, "cg_pack_4ubyte", true,
     "float cg_pack_4ubyte(vec4 a)\n{\n    return uintBitsToFloat(packUnorm4x8(a));\n}\n",
     nullptr, GE::Packing},
    {GlslHelper::Unpack2Half, "cg_unpack_2half", true,
     "vec2 cg_unpack_2half(float x)\n{\n    return unpackHalf2x16(floatBitsToUint(x));\n}\n",
     nullptr, GE::Packing},
    {GlslHelper::Unpack2Ushort, "cg_unpack_2ushort", true,
     "vec2 cg_unpack_2ushort(float x)\n{\n    return unpackUnorm2x16(floatBitsToUint(x));\n}\n",
     nullptr, GE::Packing},
    {GlslHelper::Unpack4Byte, "cg_unpack_4byte", true,
     "vec4 cg_unpack_4byte(float x)\n{\n    uint u = floatBitsToUint(x);\n"
     "    vec4 b = vec4(u & 255u, (u >> 8) & 255u, (u >> 16) & 255u, u >> 24);\n"
     "    return (b - 128.0) / 127.0;\n}\n",
     nullptr, GE::Packing},
    {GlslHelper::Unpack4Ubyte, "cg_unpack_4ubyte", true,
     "vec4 cg_unpack_4ubyte(float x)\n{\n    return unpackUnorm4x8(floatBitsToUint(x));\n}\n",
     nullptr, GE::Packing},
    // debug() writes its value only under NVIDIA's -debug option, which is not ours.
    {GlslHelper::Debug, "cg_debug", false, "void cg_debug(vec4 x)\n{\n}\n", nullptr},
};
// clang-format on
static_assert(std::size(kHelpers) == static_cast<size_t>(GlslHelper::Count),
              "one row per helper, in enum order");

const HelperRow& Helper(GlslHelper helper) {
    return kHelpers[static_cast<int>(helper)];
}

// The type of `type`'s shape with another element, by key: 'B' bool, 'I' int, 'F' float.
// "vec3" -> "bvec3" / "ivec3" / "vec3"; "float" -> "bool" / "int" / "float".
std::string ShapeName(const std::string& type, char key) {
    std::string_view shape = type;
    if (shape.starts_with("b") || shape.starts_with("i")) shape.remove_prefix(1);
    if (shape == "ool" || shape == "nt") shape = "float";
    if (shape == "float") return key == 'B' ? "bool" : key == 'I' ? "int" : "float";
    std::string prefix = key == 'B' ? "b" : key == 'I' ? "i" : "";
    return prefix + std::string(shape);
}

std::string Instantiate(std::string_view text, const std::string& type) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size()) {
            char key = text[++i];
            out += key == 'T' ? type : ShapeName(type, key);
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cg RxC fills every cell; GLSL matRxC holds R columns of C components.
std::string SplatDefinition(const std::string& type) {
    // Only ever instantiated for "matR" and "matRxC" names.
    if (type.size() < 4 || !type.starts_with("mat")) return "";
    int rows = type[3] - '0';
    int columns = type.size() > 4 ? type[5] - '0' : rows;
    std::string column = "vec" + std::to_string(columns) + "(x)";
    std::string text = type + " cg_splat_" + type + "(float x)\n{\n    return " + type + "(";
    for (int r = 0; r < rows; ++r) text += (r > 0 ? ", " : "") + column;
    return text + ");\n}\n";
}

// fmod of matrices, cell by cell: GLSL's sign, floor and abs take no matrices, and its
// `*` between them is a product. Column i of GLSL's matRxC is row i of Cg's RxC.
std::string MatrixFmodDefinition(const std::string& type) {
    int columns = type[3] - '0';
    int rows = type.size() > 4 ? type[5] - '0' : columns;
    std::string column = "vec" + std::to_string(rows);
    return type + " cg_fmod(" + type + " x, " + type + " y)\n{\n    " + type + " r;\n" +
           "    for (int i = 0; i < " + std::to_string(columns) + "; ++i) {\n        " + column +
           " q = x[i] / y[i];\n        r[i] = x[i] - y[i] * (sign(q) * floor(abs(q)));\n" +
           "    }\n    return r;\n}\n";
}

// "int cg_idot(ivec3 a, ivec3 b)": the products' components summed.
std::string IntDotDefinition(const std::string& type) {
    int size = type.back() - '0';
    std::string text = "int cg_idot(" + type + " a, " + type + " b)\n{\n    " + type +
                       " p = a * b;\n    return p.x";
    for (int i = 1; i < size && i < 4; ++i) text += std::string(" + p.") + "xyzw"[i];
    return text + ";\n}\n";
}

std::string Arguments(GlslContext& context, const Expr& expr, size_t first = 0) {
    std::string text;
    for (size_t i = first; i < expr.args.size(); ++i) {
        if (i > first) text += ", ";
        text += EmitOperand(context, *expr.args[i], kPrecAssign);
    }
    return text;
}

// The arguments GLSL takes as scalars in place of vectors are written as the scalars the
// checker widened, all of them or none: clamp(v, 0.0, 1.0) exists, clamp(v, 0.0, w) not.
std::string BuiltinArguments(GlslContext& context, const Expr& expr, uint8_t scalarArgs) {
    for (size_t i = 0; i < expr.args.size() && i < 8; ++i) {
        if ((scalarArgs >> i) & 1 && !IsWidenedScalar(*expr.args[i])) scalarArgs = 0;
    }
    std::string text;
    for (size_t i = 0; i < expr.args.size(); ++i) {
        if (i > 0) text += ", ";
        text += (scalarArgs >> i) & 1 ? EmitArithmeticOperand(context, *expr.args[i], kPrecAssign)
                                      : EmitOperand(context, *expr.args[i], kPrecAssign);
    }
    return text;
}

GlslCode Call(const std::string& function, const std::string& arguments) {
    return {function + "(" + arguments + ")", kPrecPostfix};
}

GlslCode EmitSaturate(GlslContext& context, const Expr& expr) {
    return Call("clamp", Arguments(context, expr) + ", 0.0, 1.0");
}

// any/all: on bool vectors as GLSL has them; a bool scalar is itself; numbers count as
// true when non-zero, as Cg treats them.
GlslCode EmitAnyAll(GlslContext& context, const Expr& expr, const char* function) {
    const Expr& arg = *expr.args[0];
    std::string value = EmitOperand(context, arg, kPrecAssign);
    bool boolean = arg.type.scalar == ScalarKind::Bool;
    if (IsGlslScalar(arg.type)) {
        if (boolean) return {EmitOperand(context, arg, kPrecPrimary), kPrecPrimary};
        return {EmitOperand(context, arg, kPrecEquality + 1) +
                    " != " + (arg.type.scalar == ScalarKind::Int ? "0" : "0.0"),
                kPrecEquality};
    }
    if (boolean) return Call(function, value);
    std::string type = GlslTypeName(context, arg.type, arg.pos);
    return Call(function, "notEqual(" + value + ", " + type + "(0))");
}

GlslCode EmitHelperCall(GlslContext& context, const Expr& expr, GlslHelper helper) {
    std::string type;
    if (helper != GlslHelper::Lit && !expr.args.empty()) {
        type = GlslTypeName(context, expr.args[0]->type, expr.pos);
    }
    std::vector<ParamDirection> directions;
    for (size_t i = 0; i < expr.args.size(); ++i) {
        bool out = i < 8 && ((expr.intrinsic->outMask >> i) & 1);
        directions.push_back(out ? ParamDirection::Out : ParamDirection::In);
    }
    return EmitCallOf(context, context.UseHelper(helper, type), expr, directions);
}

}  // namespace

GlslCode EmitIntrinsic(GlslContext& context, const Expr& expr) {
    if (expr.intrinsic == nullptr) {
        context.Error(expr.pos, kGlslUnsupportedExpression,
                      "unresolved intrinsic '" + expr.name + "'");
        return {"0.0", kPrecPrimary};
    }
    if (expr.intrinsic->texture.form != TextureForm::None) return EmitTextureLookup(context, expr);
    auto index = static_cast<int>(expr.intrinsic->id);
    if (index >= kFirstTexture) return {"0.0", kPrecPrimary};
    const IntrinsicRow& row = kIntrinsics[index];
    if (row.needs150 || (expr.type.IsNumeric() && expr.type.scalar == ScalarKind::Int)) {
        context.needsVersion150 = true;  // int overloads of abs, min, max, clamp, sign
    }
    context.NeedExtension(row.extension);
    if (expr.intrinsic->id == IntrinsicId::Dot && expr.type.scalar == ScalarKind::Int) {
        return EmitHelperCall(context, expr, GlslHelper::IntDot);
    }
    bool transposes = expr.intrinsic->id == IntrinsicId::Transpose ||
                      expr.intrinsic->id == IntrinsicId::Determinant;
    if (transposes && !expr.args.empty()) return EmitTranspose(context, expr);
    switch (row.mapping) {
        case Mapping::Builtin:
            return Call(row.glsl, BuiltinArguments(context, expr, row.scalarArgs));
        case Mapping::Helper:
            return EmitHelperCall(context, expr, row.helper);
        case Mapping::Special:
            break;
    }
    switch (expr.intrinsic->id) {
        case IntrinsicId::Mul:
            return EmitMatrixProduct(context, expr);
        case IntrinsicId::Saturate:
            return EmitSaturate(context, expr);
        default:
            return EmitAnyAll(context, expr, row.glsl);
    }
}

std::string GlslContext::UseHelper(GlslHelper helper, std::string type) {
    if (Helper(helper).needs150) needsVersion150 = true;
    NeedExtension(Helper(helper).extension);
    std::string name = Helper(helper).name;
    if (helper == GlslHelper::SplatMatrix) name += "_" + type;
    helpers.emplace(helper, std::move(type));
    return name;
}

std::string HelperDefinitions(const GlslContext& context) {
    std::string text;
    for (const auto& [helper, type] : context.helpers) {
        const HelperRow& row = Helper(helper);
        if (helper == GlslHelper::SplatMatrix) {
            text += SplatDefinition(type);
        } else if (helper == GlslHelper::IntDot && type != "int") {
            text += IntDotDefinition(type);
        } else if (helper == GlslHelper::Fmod && type.starts_with("mat")) {
            text += MatrixFmodDefinition(type);
        } else {
            bool scalar = type.empty() || type == "float" || type == "bool" || type == "int";
            const char* source =
                scalar || row.vectorText == nullptr ? row.scalarText : row.vectorText;
            text += Instantiate(source, type);
        }
        text += "\n";
    }
    return text;
}

}  // namespace cgc
