// The intrinsic table: one row per Cg name with its signature class, expanded on first
// use into concrete overloads (every element type, vector size and matrix shape the
// class allows). Resolution among them is sema's; this file only lists them.
#include "intrinsics.h"

#include <algorithm>
#include <map>
#include <string>

namespace cgc {

namespace {

// How an intrinsic's arguments and result are shaped; T is a scalar or vector of E.
enum class Sig : uint8_t {
    Unary,        // T f(T)
    Binary,       // T f(T, T)
    Ternary,      // T f(T, T, T)
    Reduce,       // E f(T)
    Reduce2,      // E f(T, T)
    Predicate,    // bool-shaped-T f(T)
    AnyAll,       // bool f(T), T of any scalar kind
    Cross,        // E3 f(E3, E3)
    Refract,      // T f(T, T, E)
    Lit,          // E4 f(E, E, E)
    // frexp uses this shape as well as modf, so its exponent comes back in a second T of the same
    // float kind, not in ints.
    ModfLike,     // T f(T, out T)
    Sincos,       // void f(T, out T, out T)
    Clip,         // void f(T)
    Transpose,    // CxR f(RxC)
    // N runs from 1 to 4 here, while Inverse below begins at 2.
    Determinant,  // E f(NxN)
    Inverse,      // NxN f(NxN), N 2-4
    ToBits,       // int-shaped-T f(T)
    FromBits,     // float-shaped-T f(T), T of ints
    Extract,      // T f(T, int, int)
    Insert,       // T f(T, T, int, int)
    Pack,         // float f(E`size`)
    Unpack,       // E`size` f(float)
    Debug,        // void f(E4)
    Mul,          // every mul shape
    Texture,      // a texture lookup, see TextureRow
};

// The scalar kinds E runs through for a row; ElementKinds holds the lists. Each kind multiplies
// the overloads: a Unary row over Floats becomes 3 kinds times 5 sizes, 15 overloads.
enum class Elements : uint8_t { Floats, FloatsAndInt, All, Float, Half, Int };

// What ExpandRow needs to write out every overload of one name. The id is copied into each
// overload and also indexes the name table, so a row must not share its id with another.
struct IntrinsicRow {
    const char* name;
    IntrinsicId id;
    Sig sig;
    Elements elements;
    uint8_t size = 0;  // Pack, Unpack: the vector size
};

// Row order carries no meaning, since families are found by name and names by id. A new row needs
// a new IntrinsicId as well, or the count check below stops the build.
static const IntrinsicRow kIntrinsicRows[] = {
    {"mul", IntrinsicId::Mul, Sig::Mul, Elements::FloatsAndInt},
    {"dot", IntrinsicId::Dot, Sig::Reduce2, Elements::FloatsAndInt},
    {"cross", IntrinsicId::Cross, Sig::Cross, Elements::Floats},
    {"normalize", IntrinsicId::Normalize, Sig::Unary, Elements::Floats},
    {"length", IntrinsicId::Length, Sig::Reduce, Elements::Floats},
    {"distance", IntrinsicId::Distance, Sig::Reduce2, Elements::Floats},
    {"lerp", IntrinsicId::Lerp, Sig::Ternary, Elements::Floats},
    {"saturate", IntrinsicId::Saturate, Sig::Unary, Elements::Floats},
    {"clamp", IntrinsicId::Clamp, Sig::Ternary, Elements::FloatsAndInt},
    {"min", IntrinsicId::Min, Sig::Binary, Elements::FloatsAndInt},
    {"max", IntrinsicId::Max, Sig::Binary, Elements::FloatsAndInt},
    {"abs", IntrinsicId::Abs, Sig::Unary, Elements::FloatsAndInt},
    {"sign", IntrinsicId::Sign, Sig::Unary, Elements::FloatsAndInt},
    {"pow", IntrinsicId::Pow, Sig::Binary, Elements::Floats},
    {"exp", IntrinsicId::Exp, Sig::Unary, Elements::Floats},
    {"exp2", IntrinsicId::Exp2, Sig::Unary, Elements::Floats},
    {"log", IntrinsicId::Log, Sig::Unary, Elements::Floats},
    {"log2", IntrinsicId::Log2, Sig::Unary, Elements::Floats},
    {"log10", IntrinsicId::Log10, Sig::Unary, Elements::Floats},
    {"sqrt", IntrinsicId::Sqrt, Sig::Unary, Elements::Floats},
    {"rsqrt", IntrinsicId::Rsqrt, Sig::Unary, Elements::Floats},
    {"sin", IntrinsicId::Sin, Sig::Unary, Elements::Floats},
    {"cos", IntrinsicId::Cos, Sig::Unary, Elements::Floats},
    {"tan", IntrinsicId::Tan, Sig::Unary, Elements::Floats},
    {"asin", IntrinsicId::Asin, Sig::Unary, Elements::Floats},
    {"acos", IntrinsicId::Acos, Sig::Unary, Elements::Floats},
    {"atan", IntrinsicId::Atan, Sig::Unary, Elements::Floats},
    {"atan2", IntrinsicId::Atan2, Sig::Binary, Elements::Floats},
    {"sinh", IntrinsicId::Sinh, Sig::Unary, Elements::Floats},
    {"cosh", IntrinsicId::Cosh, Sig::Unary, Elements::Floats},
    {"tanh", IntrinsicId::Tanh, Sig::Unary, Elements::Floats},
    {"floor", IntrinsicId::Floor, Sig::Unary, Elements::Floats},
    {"ceil", IntrinsicId::Ceil, Sig::Unary, Elements::Floats},
    {"round", IntrinsicId::Round, Sig::Unary, Elements::Floats},
    {"trunc", IntrinsicId::Trunc, Sig::Unary, Elements::Floats},
    {"frac", IntrinsicId::Frac, Sig::Unary, Elements::Floats},
    {"fmod", IntrinsicId::Fmod, Sig::Binary, Elements::Floats},
    {"modf", IntrinsicId::Modf, Sig::ModfLike, Elements::Floats},
    {"step", IntrinsicId::Step, Sig::Binary, Elements::Floats},
    {"smoothstep", IntrinsicId::Smoothstep, Sig::Ternary, Elements::Floats},
    {"reflect", IntrinsicId::Reflect, Sig::Binary, Elements::Floats},
    {"refract", IntrinsicId::Refract, Sig::Refract, Elements::Floats},
    {"faceforward", IntrinsicId::Faceforward, Sig::Ternary, Elements::Floats},
    {"lit", IntrinsicId::Lit, Sig::Lit, Elements::Floats},
    {"any", IntrinsicId::Any, Sig::AnyAll, Elements::All},
    {"all", IntrinsicId::All, Sig::AnyAll, Elements::All},
    {"transpose", IntrinsicId::Transpose, Sig::Transpose, Elements::All},
    {"determinant", IntrinsicId::Determinant, Sig::Determinant, Elements::Floats},
    {"ddx", IntrinsicId::Ddx, Sig::Unary, Elements::Floats},
    {"ddy", IntrinsicId::Ddy, Sig::Unary, Elements::Floats},
    {"fwidth", IntrinsicId::Fwidth, Sig::Unary, Elements::Floats},
    {"isnan", IntrinsicId::Isnan, Sig::Predicate, Elements::Floats},
    {"isinf", IntrinsicId::Isinf, Sig::Predicate, Elements::Floats},
    {"isfinite", IntrinsicId::Isfinite, Sig::Predicate, Elements::Floats},
    {"sincos", IntrinsicId::Sincos, Sig::Sincos, Elements::Floats},
    {"clip", IntrinsicId::Clip, Sig::Clip, Elements::Floats},
    {"degrees", IntrinsicId::Degrees, Sig::Unary, Elements::Floats},
    {"radians", IntrinsicId::Radians, Sig::Unary, Elements::Floats},
    {"ldexp", IntrinsicId::Ldexp, Sig::Binary, Elements::Floats},
    {"frexp", IntrinsicId::Frexp, Sig::ModfLike, Elements::Floats},
    {"mod", IntrinsicId::Mod, Sig::Binary, Elements::Floats},
    {"inverse", IntrinsicId::Inverse, Sig::Inverse, Elements::Floats},
    {"floatToRawIntBits", IntrinsicId::FloatToRawIntBits, Sig::ToBits, Elements::Floats},
    {"floatToIntBits", IntrinsicId::FloatToIntBits, Sig::ToBits, Elements::Floats},
    {"intBitsToFloat", IntrinsicId::IntBitsToFloat, Sig::FromBits, Elements::Int},
    {"bitCount", IntrinsicId::BitCount, Sig::Unary, Elements::Int},
    {"findLSB", IntrinsicId::FindLSB, Sig::Unary, Elements::Int},
    {"findMSB", IntrinsicId::FindMSB, Sig::Unary, Elements::Int},
    {"bitfieldReverse", IntrinsicId::BitfieldReverse, Sig::Unary, Elements::Int},
    {"bitfieldExtract", IntrinsicId::BitfieldExtract, Sig::Extract, Elements::Int},
    {"bitfieldInsert", IntrinsicId::BitfieldInsert, Sig::Insert, Elements::Int},
    {"pack_2half", IntrinsicId::Pack2Half, Sig::Pack, Elements::Floats, 2},
    {"pack_2ushort", IntrinsicId::Pack2Ushort, Sig::Pack, Elements::Floats, 2},
    {"pack_4byte", IntrinsicId::Pack4Byte, Sig::Pack, Elements::Floats, 4},
    {"pack_4ubyte", IntrinsicId::Pack4Ubyte, Sig::Pack, Elements::Floats, 4},
    {"unpack_2half", IntrinsicId::Unpack2Half, Sig::Unpack, Elements::Half, 2},
    {"unpack_2ushort", IntrinsicId::Unpack2Ushort, Sig::Unpack, Elements::Float, 2},
    {"unpack_4byte", IntrinsicId::Unpack4Byte, Sig::Unpack, Elements::Half, 4},
    {"unpack_4ubyte", IntrinsicId::Unpack4Ubyte, Sig::Unpack, Elements::Half, 4},
    {"debug", IntrinsicId::Debug, Sig::Debug, Elements::Float},
};

// GLSL's names for Cg intrinsics that shipped programs call; they take the same forms.
struct AliasRow {
    const char* name;
    // Must match a table name exactly: GetLibrary reads it through the map's operator[], which
    // answers an unknown name with a new empty family and no error.
    const char* cgName;
};
// An alias has no id of its own. Its overloads are copies that keep the Cg id, so IntrinsicName
// gives "frac" for a call written `fract`.
static const AliasRow kAliasRows[] = {
    {"fract", "frac"},
    {"mix", "lerp"},
};

// Texture lookups: the float sampler of their target and their form. Each row is
// expanded for the float, int and unsigned samplers of its target (the forms with a
// depth reference for float samplers only), with and without a trailing texel offset.
struct TextureRow {
    const char* name;
    IntrinsicId id;
    // Written as the float kind of the target; ExpandTexture combines it with each sampler element
    // in turn.
    SamplerKind target;
    // The form of the name, not of every overload it gets: Plain rows also produce Gradient
    // overloads, for calls that pass derivatives.
    TextureForm form;
    bool compare = false;  // cmpbias, cmplod: the float4 coordinate holds a reference
};

using SK = SamplerKind;
using TF = TextureForm;
using ID = IntrinsicId;

// clang-format off
static const TextureRow kTextureRows[] = {
    {"tex1D", ID::Tex1D, SK::Tex1D, TF::Plain},
    {"tex1Dproj", ID::Tex1Dproj, SK::Tex1D, TF::Proj},
    {"tex1Dbias", ID::Tex1Dbias, SK::Tex1D, TF::Bias},
    {"tex1Dlod", ID::Tex1Dlod, SK::Tex1D, TF::Lod},
    {"tex1Dgrad", ID::Tex1Dgrad, SK::Tex1D, TF::Gradient},
    {"tex1Dcmpbias", ID::Tex1Dcmpbias, SK::Tex1D, TF::Bias, true},
    {"tex1Dcmplod", ID::Tex1Dcmplod, SK::Tex1D, TF::Lod, true},
    {"tex1Dfetch", ID::Tex1Dfetch, SK::Tex1D, TF::Fetch},
    {"tex1Dsize", ID::Tex1Dsize, SK::Tex1D, TF::Size},
    {"tex2D", ID::Tex2D, SK::Tex2D, TF::Plain},
    {"tex2Dproj", ID::Tex2Dproj, SK::Tex2D, TF::Proj},
    {"tex2Dbias", ID::Tex2Dbias, SK::Tex2D, TF::Bias},
    {"tex2Dlod", ID::Tex2Dlod, SK::Tex2D, TF::Lod},
    {"tex2Dgrad", ID::Tex2Dgrad, SK::Tex2D, TF::Gradient},
    {"tex2Dcmpbias", ID::Tex2Dcmpbias, SK::Tex2D, TF::Bias, true},
    {"tex2Dcmplod", ID::Tex2Dcmplod, SK::Tex2D, TF::Lod, true},
    {"tex2Dfetch", ID::Tex2Dfetch, SK::Tex2D, TF::Fetch},
    {"tex2Dsize", ID::Tex2Dsize, SK::Tex2D, TF::Size},
    {"tex3D", ID::Tex3D, SK::Tex3D, TF::Plain},
    {"tex3Dproj", ID::Tex3Dproj, SK::Tex3D, TF::Proj},
    {"tex3Dbias", ID::Tex3Dbias, SK::Tex3D, TF::Bias},
    {"tex3Dlod", ID::Tex3Dlod, SK::Tex3D, TF::Lod},
    {"tex3Dgrad", ID::Tex3Dgrad, SK::Tex3D, TF::Gradient},
    {"tex3Dfetch", ID::Tex3Dfetch, SK::Tex3D, TF::Fetch},
    {"tex3Dsize", ID::Tex3Dsize, SK::Tex3D, TF::Size},
    {"texCUBE", ID::TexCUBE, SK::TexCube, TF::Plain},
    {"texCUBEproj", ID::TexCUBEproj, SK::TexCube, TF::Proj},
    {"texCUBEbias", ID::TexCUBEbias, SK::TexCube, TF::Bias},
    {"texCUBElod", ID::TexCUBElod, SK::TexCube, TF::Lod},
    {"texCUBEgrad", ID::TexCUBEgrad, SK::TexCube, TF::Gradient},
    {"texCUBEsize", ID::TexCUBEsize, SK::TexCube, TF::Size},
    {"texRECT", ID::TexRECT, SK::TexRect, TF::Plain},
    {"texRECTproj", ID::TexRECTproj, SK::TexRect, TF::Proj},
    {"texRECTbias", ID::TexRECTbias, SK::TexRect, TF::Bias},
    {"texRECTlod", ID::TexRECTlod, SK::TexRect, TF::Lod},
    {"texRECTgrad", ID::TexRECTgrad, SK::TexRect, TF::Gradient},
    {"texRECTfetch", ID::TexRECTfetch, SK::TexRect, TF::Fetch},
    {"texRECTsize", ID::TexRECTsize, SK::TexRect, TF::Size},
    {"tex1DARRAY", ID::Tex1DARRAY, SK::Tex1DArray, TF::Plain},
    {"tex1DARRAYproj", ID::Tex1DARRAYproj, SK::Tex1DArray, TF::Proj},
    {"tex1DARRAYbias", ID::Tex1DARRAYbias, SK::Tex1DArray, TF::Bias},
    {"tex1DARRAYlod", ID::Tex1DARRAYlod, SK::Tex1DArray, TF::Lod},
    {"tex1DARRAYcmpbias", ID::Tex1DARRAYcmpbias, SK::Tex1DArray, TF::Bias, true},
    {"tex1DARRAYcmplod", ID::Tex1DARRAYcmplod, SK::Tex1DArray, TF::Lod, true},
    {"tex1DARRAYfetch", ID::Tex1DARRAYfetch, SK::Tex1DArray, TF::Fetch},
    {"tex1DARRAYsize", ID::Tex1DARRAYsize, SK::Tex1DArray, TF::Size},
    {"tex2DARRAY", ID::Tex2DARRAY, SK::Tex2DArray, TF::Plain},
    {"tex2DARRAYproj", ID::Tex2DARRAYproj, SK::Tex2DArray, TF::Proj},
    {"tex2DARRAYbias", ID::Tex2DARRAYbias, SK::Tex2DArray, TF::Bias},
    {"tex2DARRAYlod", ID::Tex2DARRAYlod, SK::Tex2DArray, TF::Lod},
    {"tex2DARRAYfetch", ID::Tex2DARRAYfetch, SK::Tex2DArray, TF::Fetch},
    {"tex2DARRAYsize", ID::Tex2DARRAYsize, SK::Tex2DArray, TF::Size},
};
// clang-format on

// Indexed by the float sampler kinds Tex1D ... Tex2DArray.
static const TextureTargetShape kTargetShapes[kSamplerTargets] = {
    {.coordinate = 1, .spatial = 1, .compare = true, .offset = true, .cgName = "1D"},
    {.coordinate = 2, .spatial = 2, .compare = true, .offset = true, .cgName = "2D"},
    {.coordinate = 3, .spatial = 3, .compare = false, .offset = true, .cgName = "3D"},
    {.coordinate = 2, .spatial = 2, .compare = true, .offset = true, .cgName = "RECT"},
    {.coordinate = 3, .spatial = 3, .compare = false, .offset = false, .cgName = "CUBE"},
    {.coordinate = 2, .spatial = 1, .compare = true, .offset = true, .cgName = "1DARRAY"},
    {.coordinate = 3, .spatial = 2, .compare = true, .offset = true, .cgName = "2DARRAY"},
};

// Compares counts, so an id added without a row, or a row without an id, fails to compile. The
// extra 1 is texelFetchOffset, which ExpandTexelFetchOffset builds without a table row. It relies
// on Count being the number of ids.
static_assert(std::size(kIntrinsicRows) + std::size(kTextureRows) + 1 ==
                  static_cast<size_t>(IntrinsicId::Count),
              "every intrinsic id has exactly one row (and texelFetchOffset its own)");

using OverloadList = std::vector<IntrinsicOverload>;


// The order of each list is the order in which overloads enter a family, so float forms come
// before half, fixed and int ones. Since IndexFamily records positions, that order also shows in
// the index.
std::vector<ScalarKind> ElementKinds(Elements elements) {
    switch (elements) {
        case Elements::Floats: return {ScalarKind::Float, ScalarKind::Half, ScalarKind::Fixed};
        case Elements::FloatsAndInt:
            return {ScalarKind::Float, ScalarKind::Half, ScalarKind::Fixed, ScalarKind::Int};
        case Elements::All:
            return {ScalarKind::Float, ScalarKind::Half, ScalarKind::Fixed, ScalarKind::Int,
                    ScalarKind::Bool};
        case Elements::Float: return {ScalarKind::Float};
        case Elements::Half: return {ScalarKind::Half};
        case Elements::Int: return {ScalarKind::Int};
    }
    // Reached just for a value outside the enum; the row would then expand to nothing.
    return {};
}

// T for size 0 (scalar) and 1-4 (vectors).
Type Generic(ScalarKind e, int size) {
    // A scalar and a one-component vector are different types here, so float and float1 get
    // separate overloads, and CodeOf gives them separate codes.
    return size == 0 ? MakeScalarType(e) : MakeVectorType(e, size);
}

// Builds one overload with its parameters in call order. Bit i of outMask marks parameter i as an
// out parameter: 0x2 is the second parameter, 0x6 the second and third.
IntrinsicOverload Make(IntrinsicId id, const Type& result, std::initializer_list<Type> params,
                       uint8_t outMask = 0) {
    IntrinsicOverload o;
    o.id = id;
    o.result = result;
    // Appends without a bounds check, counting up from the zero paramCount of a fresh overload.
    // The callers that add parameters afterwards use the same step, so the params array must have
    // room for the longest list, the five of a gradient lookup with an offset.
    for (const Type& p : params) o.params[o.paramCount++] = p;
    o.outMask = outMask;
    return o;
}

// Writes out every mul form for one element kind: for each of the 16 shapes of the matrix m, four
// matrix products, one product with a column vector and one with a row vector. That is 96
// overloads a kind, 384 over the four kinds of the mul row. No form takes a scalar, or two
// vectors.
void ExpandMul(IntrinsicId id, ScalarKind e, OverloadList& out) {
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            Type m = MakeMatrixType(e, r, c);
            for (int k = 1; k <= 4; ++k) {
                // The inner dimensions must agree: RxC times CxK gives RxK, so a 2x3 by a 3x4
                // gives a 2x4.
                IntrinsicOverload o = Make(id, MakeMatrixType(e, r, k), {m, MakeMatrixType(e, c, k)});
                o.mulShape = MulShape::MatrixMatrix;
                out.push_back(o);
            }
            // The vector has one component for each matrix column and the result one for each row:
            // float4x3 times float3 gives float4.
            IntrinsicOverload mv = Make(id, MakeVectorType(e, r), {m, MakeVectorType(e, c)});
            mv.mulShape = MulShape::MatrixVector;
            out.push_back(mv);
            // The other way round, the vector matches the rows and the result the columns: float4
            // times float4x3 gives float3. For square matrices the sizes are equal, and the
            // parameter order alone tells the two forms apart.
            IntrinsicOverload vm = Make(id, MakeVectorType(e, c), {MakeVectorType(e, r), m});
            vm.mulShape = MulShape::VectorMatrix;
            out.push_back(vm);
        }
    }
}

// Overloads of one (element kind, T size) for the simple signature classes.
void ExpandGeneric(const IntrinsicRow& row, ScalarKind e, int n, OverloadList& out) {
    // n is 0 for the scalar form and 1 to 4 for vectors; s stays the scalar of the same kind, for
    // the classes that reduce T or mix it with E.
    Type t = Generic(e, n);
    Type s = MakeScalarType(e);
    IntrinsicId id = row.id;
    switch (row.sig) {
        case Sig::Unary: out.push_back(Make(id, t, {t})); break;
        case Sig::Binary: out.push_back(Make(id, t, {t, t})); break;
        case Sig::Ternary: out.push_back(Make(id, t, {t, t, t})); break;
        case Sig::Reduce: out.push_back(Make(id, s, {t})); break;
        case Sig::Reduce2: out.push_back(Make(id, s, {t, t})); break;
        // WithScalar keeps the shape and swaps the element kind, so isnan on a half3 gives a
        // bool3. ToBits and FromBits below get their results the same way.
        case Sig::Predicate: out.push_back(Make(id, WithScalar(t, ScalarKind::Bool), {t})); break;
        case Sig::AnyAll: out.push_back(Make(id, MakeScalarType(ScalarKind::Bool), {t})); break;
        // Has no scalar form, so n of 0 adds nothing: refract gets four vector sizes a kind, with
        // a scalar ratio as the last argument.
        case Sig::Refract: if (n > 0) out.push_back(Make(id, t, {t, t, s})); break;
        // The mask 0x2 makes the second T an out parameter; the first is the input.
        case Sig::ModfLike: out.push_back(Make(id, t, {t, t}, 0x2)); break;
        // Both results leave through out parameters, bits 1 and 2 of the mask, and the call itself
        // has no value.
        case Sig::Sincos: out.push_back(Make(id, MakeVoidType(), {t, t, t}, 0x6)); break;
        case Sig::Clip: out.push_back(Make(id, MakeVoidType(), {t})); break;
        case Sig::ToBits: out.push_back(Make(id, WithScalar(t, ScalarKind::Int), {t})); break;
        case Sig::FromBits: out.push_back(Make(id, WithScalar(t, ScalarKind::Float), {t})); break;
        case Sig::Extract: {
            // The position and width are single ints even when T is a vector, so one pair applies
            // to all components. Insert does the same.
            Type i = MakeScalarType(ScalarKind::Int);
            out.push_back(Make(id, t, {t, i, i}));
            break;
        }
        case Sig::Insert: {
            Type i = MakeScalarType(ScalarKind::Int);
            out.push_back(Make(id, t, {t, t, i, i}));
            break;
        }
        // Classes with a shape of their own are handled in ExpandRow and do not come this way.
        default: break;
    }
}

// Expands a row once per element kind. Classes whose types are not described by one vector size
// are written out here; the others go to ExpandGeneric for the scalar and each of the four vector
// sizes. It appends to `out`, so rows that share a name would share a family.
void ExpandRow(const IntrinsicRow& row, OverloadList& out) {
    for (ScalarKind e : ElementKinds(row.elements)) {
        switch (row.sig) {
            case Sig::Mul: ExpandMul(row.id, e, out); break;
            case Sig::Cross:
                out.push_back(Make(row.id, MakeVectorType(e, 3), {MakeVectorType(e, 3), MakeVectorType(e, 3)}));
                break;
            case Sig::Lit: {
                Type s = MakeScalarType(e);
                out.push_back(Make(row.id, MakeVectorType(e, 4), {s, s, s}));
                break;
            }
            case Sig::Transpose:
                for (int r = 1; r <= 4; ++r) {
                    for (int c = 1; c <= 4; ++c) {
                        // The result swaps the two dimensions of the parameter: a float2x3 goes in
                        // and a float3x2 comes out. All 16 shapes are listed, so square ones are
                        // included.
                        out.push_back(Make(row.id, MakeMatrixType(e, c, r), {MakeMatrixType(e, r, c)}));
                    }
                }
                break;
            case Sig::Determinant:
                for (int n = 1; n <= 4; ++n) {
                    out.push_back(Make(row.id, MakeScalarType(e), {MakeMatrixType(e, n, n)}));
                }
                break;
            case Sig::Inverse:
                // Starts at 2 because GLSL defines inverse for mat2 to mat4 and has no 1x1 matrix
                // type.
                for (int n = 2; n <= 4; ++n) {
                    out.push_back(Make(row.id, MakeMatrixType(e, n, n), {MakeMatrixType(e, n, n)}));
                }
                break;
            case Sig::Pack:
                // The result is a float whatever E is. pack_2half over Floats thus accepts float2,
                // half2 and fixed2, told apart by the argument.
                out.push_back(Make(row.id, MakeScalarType(ScalarKind::Float),
                                   {MakeVectorType(e, row.size)}));
                break;
            case Sig::Unpack:
                // The parameter is a float for every kind, so a row must name a single-kind
                // Elements value. With Floats the three overloads would take the same argument and
                // differ in the result alone, and no call could choose between them.
                out.push_back(Make(row.id, MakeVectorType(e, row.size),
                                   {MakeScalarType(ScalarKind::Float)}));
                break;
            case Sig::Debug:
                out.push_back(Make(row.id, MakeVoidType(), {MakeVectorType(e, 4)}));
                break;
            default:
                // Size 0 is the scalar form, which makes five sizes a kind.
                for (int n = 0; n <= 4; ++n) ExpandGeneric(row, e, n, out);
                break;
        }
    }
}

// A lookup's result: four components of what the sampler's texels hold (unsigned
// texels read as int, as every unsigned type does).
Type LookupResult(SamplerKind sampler) {
    // Anything but a float element reads as int, so signed and unsigned samplers both give an
    // int4.
    bool floating = SamplerElementOf(sampler) == SamplerElement::Float;
    return MakeVectorType(floating ? ScalarKind::Float : ScalarKind::Int, 4);
}

// One component means a plain scalar, not a float1: tex1D takes a float, and its form with a depth
// reference a float2. Callers pass 1 to 4.
Type FloatN(int n) { return Generic(ScalarKind::Float, n == 1 ? 0 : n); }
// The same rule for texels, offsets and sizes: a 1D offset is an int, a 2D one an int2.
Type IntN(int n) { return Generic(ScalarKind::Int, n == 1 ? 0 : n); }

// One lookup overload, and the same with a trailing texel offset where the target has
// them: texel offsets are `spatial` ints.
void AddLookup(IntrinsicId id, TextureForm form, SamplerKind sampler, bool compare,
               std::initializer_list<Type> coords, OverloadList& out) {
    // The sampler is parameter 0 in every lookup, and the coordinates and derivatives follow in
    // the order given.
    IntrinsicOverload o = Make(id, LookupResult(sampler), {MakeSamplerType(sampler)});
    for (const Type& c : coords) o.params[o.paramCount++] = c;
    o.texture.form = form;
    o.texture.compare = compare;
    // Stores a copy, so `o` can be extended below into the offset form without changing the one
    // already listed.
    out.push_back(o);
    const TextureTargetShape& shape = TextureTargetShapeOf(sampler);
    // Cube maps stop here, having no texel offsets in kTargetShapes.
    if (!shape.offset) return;
    // Sized by `spatial`, not `coordinate`, because an array layer is not offset: a 2DARRAY lookup
    // has a float3 coordinate but an int2 offset.
    o.params[o.paramCount++] = IntN(shape.spatial);
    o.texture.offset = true;
    out.push_back(o);
}

// Turns one row into the overloads for one sampler kind, which must belong to the row's target.
// The coordinate widths come from kTargetShapes, so the tables and this switch together decide
// which argument lists a lookup accepts.
void ExpandTextureFor(const TextureRow& row, SamplerKind sampler, OverloadList& out) {
    const TextureTargetShape& shape = TextureTargetShapeOf(sampler);
    // A depth reference needs both a float sampler and a target that supports comparison. An int
    // sampler2D therefore has no comparing form, nor has a float sampler3D.
    bool compare = SamplerElementOf(sampler) == SamplerElement::Float && shape.compare;
    // Counts the array layer where there is one: 2 for 1DARRAY, 3 for 2DARRAY.
    int n = shape.coordinate;
    // Derivatives cover the spatial axes without the layer, so a 1DARRAY takes float gradients
    // beside its float2 coordinate.
    Type gradient = FloatN(shape.spatial);
    const TextureForm kGradient = TextureForm::Gradient;
    switch (row.form) {
        case TextureForm::Plain:  // texND(s, c), and with gradients texND(s, c, dx, dy)
            AddLookup(row.id, row.form, sampler, false, {FloatN(n)}, out);
            // The reference is one more component at the end of the coordinate, which is how a
            // call selects comparison: tex2D with a float2 samples, with a float3 compares, and a
            // 2DARRAY needs a float4.
            if (compare) AddLookup(row.id, row.form, sampler, true, {FloatN(n + 1)}, out);
            // Keeps the row's id but records the Gradient form, so code that handles a plain
            // lookup must read the form from the overload, not infer it from the id.
            AddLookup(row.id, kGradient, sampler, false, {FloatN(n), gradient, gradient}, out);
            // With the offset AddLookup appends, this is the longest list in the library: sampler,
            // coordinate, two gradients and offset, five parameters. kMaxIndexedParams must not be
            // lower.
            if (compare) AddLookup(row.id, kGradient, sampler, true, {FloatN(n + 1), gradient, gradient}, out);
            break;
        case TextureForm::Gradient:
            AddLookup(row.id, kGradient, sampler, false, {FloatN(n), gradient, gradient}, out);
            break;
        case TextureForm::Proj:
            // The divisor is the extra last component: tex2Dproj takes a float3.
            AddLookup(row.id, row.form, sampler, false, {FloatN(n + 1)}, out);
            // Comparison needs room for the reference and the divisor. A 2D target fits, 2 + 2 =
            // 4; a 2DARRAY would need 3 + 2 = 5, more than a vector holds, so it has no such form.
            if (compare && n + 2 <= 4) AddLookup(row.id, row.form, sampler, true, {FloatN(n + 2)}, out);
            break;
        case TextureForm::Bias:
        case TextureForm::Lod:
            // The coordinate is a float4 for every target, so its width cannot signal comparison
            // as it does for tex2D; the cmp names do. On a sampler without comparison a cmp row
            // adds nothing, while the ordinary row is added for every sampler.
            if (!row.compare || compare) AddLookup(row.id, row.form, sampler, row.compare, {FloatN(4)}, out);
            break;
        case TextureForm::Fetch:
            // An int4 for every target, unlike texelFetchOffset, whose texel has the target's own
            // width and whose level is a separate argument.
            AddLookup(row.id, row.form, sampler, false, {IntN(4)}, out);
            break;
        // Built without AddLookup, since the result is not a texel and a size query has no offset
        // form. It returns an int3 whatever the target's dimensions, and takes the level as an
        // int.
        case TextureForm::Size: {
            IntrinsicOverload o =
                Make(row.id, IntN(3), {MakeSamplerType(sampler), MakeScalarType(ScalarKind::Int)});
            o.texture.form = TextureForm::Size;
            out.push_back(o);
            break;
        }
        default:
            break;
    }
}

void ExpandTexture(const TextureRow& row, OverloadList& out) {
    // The cast relies on the three sampler elements being numbered 0 to 2.
    for (int element = 0; element < 3; ++element) {
        ExpandTextureFor(row, MakeSamplerKind(row.target, static_cast<SamplerElement>(element)), out);
    }
}

// GLSL's texelFetchOffset(s, intN texel, int level, intN offset), for every sampler that
// has texel fetches; rectangles take no level.
void ExpandTexelFetchOffset(OverloadList& out) {
    // Goes through the sampler kinds by number, three element types for each of the seven targets,
    // 1 to 21. A sampler kind added to the enum must keep that numbering, on which CodeOf's range
    // depends too.
    for (int kind = 1; kind <= 3 * kSamplerTargets; ++kind) {
        auto sampler = static_cast<SamplerKind>(kind);
        const TextureTargetShape& shape = TextureTargetShapeOf(sampler);
        // The offset flag also picks out the targets that have fetches: it leaves out cube maps
        // and nothing else.
        if (!shape.offset) continue;
        IntrinsicOverload o = Make(IntrinsicId::TexelFetchOffset, LookupResult(sampler),
                                   {MakeSamplerType(sampler), IntN(shape.coordinate)});
        // A sampler2D gives (sampler, int2, int, int2), a rectangle (sampler, int2, int2).
        if (SamplerTarget(sampler) != SamplerKind::TexRect) {
            o.params[o.paramCount++] = MakeScalarType(ScalarKind::Int);
        }
        o.params[o.paramCount++] = IntN(shape.spatial);
        // A form of its own, which tells this argument list from the int4 of the Cg fetches. There
        // is no variant without the offset, so the flag is set on every overload.
        o.texture.form = TextureForm::GlslFetch;
        o.texture.offset = true;
        out.push_back(o);
    }
}

// A parameter or argument type as 7 bits: 1-105 the numeric types (shape * 5 + scalar
// kind + 1, shapes being the scalar, vectors 1-4 and matrices 1x1-4x4), 106-127 the
// samplers; 0 for any other type, which no intrinsic parameter has.
constexpr int kCodeBits = 7;
// Five parameters, the length of a gradient lookup with an offset. A longer overload would get no
// signature and be absent from the exact index, though still in the overload list.
constexpr int kMaxIndexedParams = 5;
// The last sampler kind has the highest code, 106 + 21 = 127, just under the 128 that 7 bits hold.
// One more kind would spill into the next parameter's bits.
static_assert(106 + static_cast<int>(SamplerKind::UTex2DArray) < (1 << kCodeBits));
// The 3 extra bits hold the parameter count, up to 5: 35 + 3 = 38 bits in use.
static_assert(kCodeBits * kMaxIndexedParams + 3 <= 64);

// Distinct indexable types must get distinct codes, or FindExactOverloads would report a match
// between different types. Zero is kept free to mean "no code". The arithmetic relies on the
// numeric scalar kinds being numbered 0 to 4.
uint64_t CodeOf(const Type& type) {
    constexpr uint64_t kScalarKinds = 5;
    if (type.IsSampler()) return 106 + static_cast<uint64_t>(type.sampler);
    // A dimension outside 1 to 4 would run into the codes of another shape, so such a type is
    // refused.
    if (!type.IsNumeric() || type.rows < 1 || type.rows > 4 || type.columns < 1 ||
        type.columns > 4) {
        return 0;
    }
    // Vectors are coded by their columns alone, so one not stored as a single row is refused. The
    // next check does the same for a scalar with more than one column.
    if (!type.IsMatrix() && type.rows != 1) return 0;
    if (type.IsScalar() && type.columns != 1) return 0;
    uint64_t shape = 0;
    if (type.IsVector()) shape = type.columns;
    // Matrices follow the scalar (0) and the vectors (1-4): 1x1 is shape 5, 2x3 is 4 + 4 + 3 = 11,
    // and 4x4 is 20, whose codes are 101 to 105, right below the samplers.
    if (type.IsMatrix()) shape = 4 + (type.rows - 1) * 4u + type.columns;
    return shape * kScalarKinds + static_cast<uint64_t>(type.scalar) + 1;
}

// Equal signatures mean the same number of parameters of the same types; 0 when the list
// cannot be indexed (too long, or a type without a code).
uint64_t SignatureOf(const Type* types, size_t count) {
    // An empty list has no signature, so a call without arguments matches nothing here.
    if (count == 0 || count > kMaxIndexedParams) return 0;
    // The count sits above the five 7-bit fields, at bit 35.
    uint64_t signature = static_cast<uint64_t>(count) << (kCodeBits * kMaxIndexedParams);
    for (size_t i = 0; i < count; ++i) {
        uint64_t code = CodeOf(types[i]);
        if (code == 0) return 0;
        // Parameter 0 takes the lowest 7 bits, parameter 1 the next 7, so order matters: (float3,
        // float) and (float, float3) differ.
        signature |= code << (kCodeBits * i);
    }
    return signature;
}

// Builds the sorted index that FindExactOverloads searches. It stores positions in `overloads`, so
// it must run once, after the list is complete; adding or reordering overloads later would leave
// the positions wrong.
void IndexFamily(IntrinsicFamily& family) {
    for (size_t i = 0; i < family.overloads.size(); ++i) {
        const IntrinsicOverload& o = family.overloads[i];
        uint64_t signature = SignatureOf(o.params, o.paramCount);
        if (signature != 0) family.bySignature.emplace_back(signature, static_cast<uint32_t>(i));
    }
    // Pairs sort by signature and then by position, so overloads with equal signatures lie side by
    // side in table order.
    std::sort(family.bySignature.begin(), family.bySignature.end());
}

struct Library {
    // The transparent comparator lets find take a string_view without building a std::string for
    // each lookup.
    std::map<std::string, IntrinsicFamily, std::less<>> byName;
    // Indexed by id and null until filled. The pointers are to string literals, which live as long
    // as the program.
    const char* names[static_cast<size_t>(IntrinsicId::Count)] = {};
};

// Builds the whole library on the first call and keeps it. Initialization of a local static is
// thread-safe, and the library is const afterwards, so callers can hold pointers and references
// into it. Code run during the build must not call back into this function, because the
// initialization would be re-entered.
const Library& GetLibrary() {
    static const Library library = [] {
        Library built;
        for (const IntrinsicRow& row : kIntrinsicRows) {
            ExpandRow(row, built.byName[row.name].overloads);
            built.names[static_cast<size_t>(row.id)] = row.name;
        }
        for (const TextureRow& row : kTextureRows) {
            ExpandTexture(row, built.byName[row.name].overloads);
            built.names[static_cast<size_t>(row.id)] = row.name;
        }
        ExpandTexelFetchOffset(built.byName["texelFetchOffset"].overloads);
        built.names[static_cast<size_t>(IntrinsicId::TexelFetchOffset)] = "texelFetchOffset";
        // Copies finished lists, so it must follow the loops above; run earlier, it would copy
        // empty ones.
        for (const AliasRow& row : kAliasRows) {
            built.byName[row.name].overloads = built.byName[row.cgName].overloads;
        }
        // Comes last so that the alias families, which received just the overloads, are indexed
        // too.
        for (auto& entry : built.byName) IndexFamily(entry.second);
        return built;
    }();
    return library;
}

}  // namespace

// The result is never null: an id out of range or without a name gives "?", so it can go straight
// into a message.
const char* IntrinsicName(IntrinsicId id) {
    size_t index = static_cast<size_t>(id);
    if (index >= static_cast<size_t>(IntrinsicId::Count)) return "?";
    const char* name = GetLibrary().names[index];
    return name ? name : "?";
}

// Null when the name is not an intrinsic. Names are case-sensitive, and the GLSL aliases are found
// like any other.
const IntrinsicFamily* FindIntrinsicFamily(std::string_view name) {
    const Library& library = GetLibrary();
    auto found = library.byName.find(name);
    return found == library.byName.end() ? nullptr : &found->second;
}

const std::vector<IntrinsicOverload>* FindIntrinsicOverloads(std::string_view name) {
    const IntrinsicFamily* family = FindIntrinsicFamily(name);
    return family ? &family->overloads : nullptr;
}

// Overloads whose parameter types equal the argument types, as (signature, position) pairs into
// family.overloads. No conversions are considered, and an empty result also covers arguments that
// have no signature, so it does not prove that the call has no overload. The span points into
// `family`, which must outlive it.
std::span<const std::pair<uint64_t, uint32_t>> FindExactOverloads(const IntrinsicFamily& family,
                                                                 std::span<const Type> args) {
    uint64_t signature = SignatureOf(args.data(), args.size());
    if (signature == 0) return {};
    // Position 0 is the smallest, so the search lands on the first entry with this signature, if
    // there is one.
    auto first = std::lower_bound(family.bySignature.begin(), family.bySignature.end(),
                                  std::pair<uint64_t, uint32_t>(signature, 0));
    auto last = first;
    while (last != family.bySignature.end() && last->first == signature) ++last;
    // When nothing matches, `first` and `last` are equal and the span is empty.
    return {first, last};
}

// Int and unsigned samplers share the shape of their float target. It reads a static table and not
// the library, so the expansion functions can call it while the library is being built.
const TextureTargetShape& TextureTargetShapeOf(SamplerKind sampler) {
    SamplerKind target = SamplerTarget(sampler);
    // Generic has no row in kTargetShapes; it is given the 2D shape.
    if (target == SamplerKind::Generic) target = SamplerKind::Tex2D;
    // Targets are numbered from 1 and the table from 0, so its rows must stay in enum order.
    return kTargetShapes[static_cast<int>(target) - 1];
}

// "f4", "h1", "x3" (float, half, fixed; 1 to 4 components) before a lookup's name.
std::string_view TypedLookupBase(std::string_view name, Type& result) {
    // The length check comes first because the others index into the name; 5 is the two-character
    // prefix plus "tex". On failure the result is an empty view and `result` is left as it was.
    if (name.size() < 5 || name[1] < '1' || name[1] > '4' || name.substr(2, 3) != "tex") {
        return {};
    }
    ScalarKind scalar = ScalarKind::Float;
    switch (name[0]) {
        case 'f': scalar = ScalarKind::Float; break;
        case 'h': scalar = ScalarKind::Half; break;
        case 'x': scalar = ScalarKind::Fixed; break;
        default: return {};
    }
    std::string_view base = name.substr(2);
    // The rest must be a known lookup: "h4tex2D" gives the base "tex2D" with result half4, while a
    // user function such as "f4texture" finds no family and is turned down.
    const IntrinsicFamily* family = FindIntrinsicFamily(base);
    // The first overload speaks for the whole family. Size queries are excluded because they
    // return ints, not texels to be typed.
    if (!family || family->overloads.empty() ||
        family->overloads[0].texture.form == TextureForm::None ||
        family->overloads[0].texture.form == TextureForm::Size) {
        return {};
    }
    int size = name[1] - '0';
    // A size of 1 means a scalar, so "f1tex2D" yields a float and not a float1. The returned view
    // points into `name` and is valid as long as its characters are.
    result = size == 1 ? MakeScalarType(scalar) : MakeVectorType(scalar, size);
    return base;
}

}  // namespace cgc
