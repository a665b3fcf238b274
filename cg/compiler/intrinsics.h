// Cg's standard library as the checker resolves it: one row per intrinsic name with the
// shape of its arguments, expanded to concrete overloads (one per element type, vector
// size or matrix shape). The generator reads the IntrinsicId and the argument types the
// checker settled on; it never resolves again.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "types.h"

namespace cgc {

enum class IntrinsicId : uint8_t {
    Mul, Dot, Cross, Normalize, Length, Distance, Lerp, Saturate, Clamp, Min, Max, Abs,
    Sign, Pow, Exp, Exp2, Log, Log2, Log10, Sqrt, Rsqrt, Sin, Cos, Tan, Asin, Acos, Atan,
    Atan2, Sinh, Cosh, Tanh, Floor, Ceil, Round, Trunc, Frac, Fmod, Modf, Step, Smoothstep,
    Reflect, Refract, Faceforward, Lit, Any, All, Transpose, Determinant, Ddx, Ddy, Fwidth,
    Isnan, Isinf, Isfinite, Sincos, Clip, Degrees, Radians, Ldexp, Frexp,
    Tex1D, Tex1Dproj, Tex1Dbias, Tex1Dlod, Tex1Dgrad,
    Tex2D, Tex2Dproj, Tex2Dbias, Tex2Dlod, Tex2Dgrad,
    Tex3D, Tex3Dproj, Tex3Dbias, Tex3Dlod, Tex3Dgrad,
    TexCUBE, TexCUBEproj, TexCUBEbias, TexCUBElod, TexCUBEgrad,
    TexRECT, TexRECTproj, TexRECTbias, TexRECTlod, TexRECTgrad,
    Count
};

// Which form of a texture lookup an overload is; None for the other intrinsics.
enum class TextureForm : uint8_t {
    None,
    Plain,     // texND(s, coord)
    Shadow,    // tex2D(s, float3 coordAndReference) and the like: one extra component
    Gradient,  // texND(s, coord, dx, dy) and texNDgrad
    Proj,      // texNDproj(s, coord with w)
    Bias,      // texNDbias(s, float4 coord with bias in w)
    Lod,       // texNDlod(s, float4 coord with lod in w)
};

// mul's shapes; None for the other intrinsics.
enum class MulShape : uint8_t { None, MatrixMatrix, MatrixVector, VectorMatrix, ScalarScalar };

struct IntrinsicOverload {
    IntrinsicId id = IntrinsicId::Count;
    Type result;
    Type params[4];
    uint8_t paramCount = 0;
    uint8_t outMask = 0;  // bit i set: parameter i is `out` (modf, sincos, frexp)
    TextureForm textureForm = TextureForm::None;
    MulShape mulShape = MulShape::None;
};

// The Cg name of an intrinsic ("tex2Dproj").
const char* IntrinsicName(IntrinsicId id);

// All overloads of one name, with their parameter lists indexed so that a call whose
// argument types match one exactly finds it without weighing the others.
struct IntrinsicFamily {
    std::vector<IntrinsicOverload> overloads;
    // (parameter signature, overload index), sorted; see SignatureOf in intrinsics.cpp.
    std::vector<std::pair<uint32_t, uint32_t>> bySignature;
};

// Every overload of a name, or null when the name is no intrinsic. The list lives for
// the whole process and is built on first use.
const std::vector<IntrinsicOverload>* FindIntrinsicOverloads(std::string_view name);
const IntrinsicFamily* FindIntrinsicFamily(std::string_view name);

// The overloads whose parameter types are exactly `args` (same count, same types), in
// overload order; empty when none is, or when an argument has a type no intrinsic
// parameter has (a struct, an array).
std::span<const std::pair<uint32_t, uint32_t>> FindExactOverloads(const IntrinsicFamily& family,
                                                                 std::span<const Type> args);

}  // namespace cgc
