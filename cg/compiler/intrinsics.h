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
    Mod,  // GLSL's mod, which shipped Cg programs call: x - y * floor(x / y)
    Inverse, FloatToRawIntBits, FloatToIntBits, IntBitsToFloat, BitCount, FindLSB, FindMSB,
    BitfieldReverse, BitfieldExtract, BitfieldInsert, Pack2Half, Pack2Ushort, Pack4Byte,
    Pack4Ubyte, Unpack2Half, Unpack2Ushort, Unpack4Byte, Unpack4Ubyte, Debug,
    Tex1D, Tex1Dproj, Tex1Dbias, Tex1Dlod, Tex1Dgrad, Tex1Dcmpbias, Tex1Dcmplod, Tex1Dfetch,
    Tex1Dsize,
    Tex2D, Tex2Dproj, Tex2Dbias, Tex2Dlod, Tex2Dgrad, Tex2Dcmpbias, Tex2Dcmplod, Tex2Dfetch,
    Tex2Dsize,
    Tex3D, Tex3Dproj, Tex3Dbias, Tex3Dlod, Tex3Dgrad, Tex3Dfetch, Tex3Dsize,
    TexCUBE, TexCUBEproj, TexCUBEbias, TexCUBElod, TexCUBEgrad, TexCUBEsize,
    TexRECT, TexRECTproj, TexRECTbias, TexRECTlod, TexRECTgrad, TexRECTfetch, TexRECTsize,
    Tex1DARRAY, Tex1DARRAYproj, Tex1DARRAYbias, Tex1DARRAYlod, Tex1DARRAYcmpbias,
    Tex1DARRAYcmplod, Tex1DARRAYfetch, Tex1DARRAYsize,
    Tex2DARRAY, Tex2DARRAYproj, Tex2DARRAYbias, Tex2DARRAYlod, Tex2DARRAYfetch,
    Tex2DARRAYsize,
    TexelFetchOffset,  // GLSL's texelFetchOffset(s, p, lod, offset)
    Count
};

// Which form of a texture lookup an overload is; None for the other intrinsics.
enum class TextureForm : uint8_t {
    None,
    Plain,     // texND(s, coord)
    Gradient,  // texND(s, coord, dx, dy) and texNDgrad
    Proj,      // texNDproj(s, coord with q last)
    Bias,      // texNDbias, texNDcmpbias (s, float4 coord with the bias in w)
    Lod,       // texNDlod, texNDcmplod (s, float4 coord with the level in w)
    Fetch,     // texNDfetch(s, int4 texel with the level in w)
    Size,      // texNDsize(s, int level): int3
    GlslFetch, // texelFetchOffset(s, intN texel, int level, intN offset)
};

struct TextureLookup {
    TextureForm form = TextureForm::None;
    // The coordinate carries a depth reference after the texel position (and before q of
    // a projective lookup). It compares through a shadow sampler (glsl_shadows).
    bool compare = false;
    bool offset = false;  // a trailing `int`/`intN` texel offset
};

// The shape of a sampler target's coordinates: `coordinate` components locate a texel
// (`spatial` of them in the image, then one layer for arrays); gradients and texel
// offsets have `spatial` components.
struct TextureTargetShape {
    uint8_t coordinate;
    uint8_t spatial;
    bool compare;  // lookups with a depth reference exist
    bool offset;   // lookups with a texel offset exist
    const char* cgName;  // "2D", "RECT", "1DARRAY": the part after "tex"
};
// The shape of `sampler`'s target (any element kind; Generic reads as 2D).
const TextureTargetShape& TextureTargetShapeOf(SamplerKind sampler);

// mul's shapes; None for the other intrinsics.
enum class MulShape : uint8_t { None, MatrixMatrix, MatrixVector, VectorMatrix, ScalarScalar };

struct IntrinsicOverload {
    IntrinsicId id = IntrinsicId::Count;
    Type result;
    Type params[5];
    uint8_t paramCount = 0;
    uint8_t outMask = 0;  // bit i set: parameter i is `out` (modf, sincos, frexp)
    TextureLookup texture;
    MulShape mulShape = MulShape::None;
};

// The Cg name of an intrinsic ("tex2Dproj").
const char* IntrinsicName(IntrinsicId id);

// All overloads of one name, with their parameter lists indexed so that a call whose
// argument types match one exactly finds it without weighing the others.
struct IntrinsicFamily {
    std::vector<IntrinsicOverload> overloads;
    // (parameter signature, overload index), sorted; see SignatureOf in intrinsics.cpp.
    std::vector<std::pair<uint64_t, uint32_t>> bySignature;
};

// Every overload of a name, or null when the name is no intrinsic. The list lives for
// the whole process and is built on first use. GLSL's `fract` and `mix` name the
// overloads of `frac` and `lerp`.
const std::vector<IntrinsicOverload>* FindIntrinsicOverloads(std::string_view name);
const IntrinsicFamily* FindIntrinsicFamily(std::string_view name);

// The overloads whose parameter types are exactly `args` (same count, same types), in
// overload order; empty when none is, or when an argument has a type no intrinsic
// parameter has (a struct, an array).
std::span<const std::pair<uint64_t, uint32_t>> FindExactOverloads(const IntrinsicFamily& family,
                                                                 std::span<const Type> args);

// The texture lookup a typed name of the Cg 1.x library means: "h3texRECT" is texRECT
// with its result cut to a half3. Returns the base name and sets `result`, or returns ""
// when `name` has no typed prefix of a lookup.
std::string_view TypedLookupBase(std::string_view name, Type& result);

}  // namespace cgc
