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
    ModfLike,     // T f(T, out T)
    Sincos,       // void f(T, out T, out T)
    Clip,         // void f(T)
    Transpose,    // CxR f(RxC)
    Determinant,  // E f(NxN)
    Mul,          // every mul shape
    Texture,      // a texture lookup, see TextureRow
};

// The element types a row is expanded for; ElementKinds lists them.
enum class Elements : uint8_t { Floats, FloatsAndInt, All };

// One table row. ExpandRow crosses sig with elements to produce the overloads. The name pointer is
// kept in Library::names, so it must point to a string that lives as long as the process.
struct IntrinsicRow {
    const char* name;
    IntrinsicId id;
    Sig sig;
    Elements elements;
};

// Lookup goes by name, so row order does not affect it. A Unary row over Floats yields 3 kinds
// times 5 sizes, 15 overloads; dot, with int added, yields 20.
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
};

// Texture lookups: the sampler they take, the size of the plain coordinate and the form.
struct TextureRow {
    const char* name;
    IntrinsicId id;
    SamplerKind sampler;
    // Counts only the position: ExpandTexture adds the reference or projective component itself.
    uint8_t coordSize;
    TextureForm form;
    bool hasShadow;  // also takes the coordinate with one more (reference) component
};

static const TextureRow kTextureRows[] = {
    {"tex1D", IntrinsicId::Tex1D, SamplerKind::Tex1D, 1, TextureForm::Plain, true},
    {"tex1Dproj", IntrinsicId::Tex1Dproj, SamplerKind::Tex1D, 1, TextureForm::Proj, true},
    {"tex1Dbias", IntrinsicId::Tex1Dbias, SamplerKind::Tex1D, 1, TextureForm::Bias, false},
    {"tex1Dlod", IntrinsicId::Tex1Dlod, SamplerKind::Tex1D, 1, TextureForm::Lod, false},
    {"tex1Dgrad", IntrinsicId::Tex1Dgrad, SamplerKind::Tex1D, 1, TextureForm::Gradient, false},
    {"tex2D", IntrinsicId::Tex2D, SamplerKind::Tex2D, 2, TextureForm::Plain, true},
    {"tex2Dproj", IntrinsicId::Tex2Dproj, SamplerKind::Tex2D, 2, TextureForm::Proj, true},
    {"tex2Dbias", IntrinsicId::Tex2Dbias, SamplerKind::Tex2D, 2, TextureForm::Bias, false},
    {"tex2Dlod", IntrinsicId::Tex2Dlod, SamplerKind::Tex2D, 2, TextureForm::Lod, false},
    {"tex2Dgrad", IntrinsicId::Tex2Dgrad, SamplerKind::Tex2D, 2, TextureForm::Gradient, false},
    {"tex3D", IntrinsicId::Tex3D, SamplerKind::Tex3D, 3, TextureForm::Plain, false},
    {"tex3Dproj", IntrinsicId::Tex3Dproj, SamplerKind::Tex3D, 3, TextureForm::Proj, false},
    {"tex3Dbias", IntrinsicId::Tex3Dbias, SamplerKind::Tex3D, 3, TextureForm::Bias, false},
    {"tex3Dlod", IntrinsicId::Tex3Dlod, SamplerKind::Tex3D, 3, TextureForm::Lod, false},
    {"tex3Dgrad", IntrinsicId::Tex3Dgrad, SamplerKind::Tex3D, 3, TextureForm::Gradient, false},
    {"texCUBE", IntrinsicId::TexCUBE, SamplerKind::TexCube, 3, TextureForm::Plain, false},
    {"texCUBEproj", IntrinsicId::TexCUBEproj, SamplerKind::TexCube, 3, TextureForm::Proj, false},
    {"texCUBEbias", IntrinsicId::TexCUBEbias, SamplerKind::TexCube, 3, TextureForm::Bias, false},
    {"texCUBElod", IntrinsicId::TexCUBElod, SamplerKind::TexCube, 3, TextureForm::Lod, false},
    {"texCUBEgrad", IntrinsicId::TexCUBEgrad, SamplerKind::TexCube, 3, TextureForm::Gradient, false},
    {"texRECT", IntrinsicId::TexRECT, SamplerKind::TexRect, 2, TextureForm::Plain, true},
    {"texRECTproj", IntrinsicId::TexRECTproj, SamplerKind::TexRect, 2, TextureForm::Proj, true},
    {"texRECTbias", IntrinsicId::TexRECTbias, SamplerKind::TexRect, 2, TextureForm::Bias, false},
    {"texRECTlod", IntrinsicId::TexRECTlod, SamplerKind::TexRect, 2, TextureForm::Lod, false},
    {"texRECTgrad", IntrinsicId::TexRECTgrad, SamplerKind::TexRect, 2, TextureForm::Gradient, false},
};

// Compares totals, so adding an id without its row, or a row without its id, stops the build.
static_assert(std::size(kIntrinsicRows) + std::size(kTextureRows) ==
                  static_cast<size_t>(IntrinsicId::Count),
              "every intrinsic id has exactly one row");

using OverloadList = std::vector<IntrinsicOverload>;

// The order of the kinds becomes the order of the overloads, float first. The empty list after the
// switch is for a value outside the enum.
std::vector<ScalarKind> ElementKinds(Elements elements) {
    switch (elements) {
        case Elements::Floats: return {ScalarKind::Float, ScalarKind::Half, ScalarKind::Fixed};
        case Elements::FloatsAndInt:
            return {ScalarKind::Float, ScalarKind::Half, ScalarKind::Fixed, ScalarKind::Int};
        case Elements::All:
            return {ScalarKind::Float, ScalarKind::Half, ScalarKind::Fixed, ScalarKind::Int,
                    ScalarKind::Bool};
    }
    return {};
}

// T for size 0 (scalar) and 1-4 (vectors).
Type Generic(ScalarKind e, int size) {
    // A scalar and a 1-vector stay distinct types, so the generic intrinsics get an overload for
    // each.
    return size == 0 ? MakeScalarType(e) : MakeVectorType(e, size);
}

// Fills the parts that overloads have in common; textureForm and mulShape stay None unless the
// caller sets them afterwards.
IntrinsicOverload Make(IntrinsicId id, const Type& result, std::initializer_list<Type> params,
                       uint8_t outMask = 0) {
    IntrinsicOverload o;
    o.id = id;
    o.result = result;
    // paramCount serves as the write index and ends as the count. params has four slots, so no
    // caller may pass more than four types.
    for (const Type& p : params) o.params[o.paramCount++] = p;
    o.outMask = outMask;
    return o;
}

// For each r x c matrix, adds products with four matrix widths k, one column vector and one row
// vector: 16 shapes times 6, or 96 overloads per element kind.
void ExpandMul(IntrinsicId id, ScalarKind e, OverloadList& out) {
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            Type m = MakeMatrixType(e, r, c);
            for (int k = 1; k <= 4; ++k) {
                // Inner sizes must agree: r x c times c x k gives r x k, so a 2x3 by a 3x4 gives a
                // 2x4.
                IntrinsicOverload o = Make(id, MakeMatrixType(e, r, k), {m, MakeMatrixType(e, c, k)});
                o.mulShape = MulShape::MatrixMatrix;
                out.push_back(o);
            }
            // The vector stands as a column on the right, so its length is c and the result's is
            // r: a 3x4 matrix takes a 4-vector and gives a 3-vector.
            IntrinsicOverload mv = Make(id, MakeVectorType(e, r), {m, MakeVectorType(e, c)});
            mv.mulShape = MulShape::MatrixVector;
            out.push_back(mv);
            // On the left the vector is a row of length r and the result has length c: a 3-vector
            // times a 3x4 matrix gives a 4-vector.
            IntrinsicOverload vm = Make(id, MakeVectorType(e, c), {MakeVectorType(e, r), m});
            vm.mulShape = MulShape::VectorMatrix;
            out.push_back(vm);
        }
    }
}

// Overloads of one (element kind, T size) for the simple signature classes.
void ExpandGeneric(const IntrinsicRow& row, ScalarKind e, int n, OverloadList& out) {
    // n is a size as Generic takes it: 0 makes t the same type as s, 1 makes it a 1-vector.
    Type t = Generic(e, n);
    Type s = MakeScalarType(e);
    IntrinsicId id = row.id;
    switch (row.sig) {
        case Sig::Unary: out.push_back(Make(id, t, {t})); break;
        case Sig::Binary: out.push_back(Make(id, t, {t, t})); break;
        case Sig::Ternary: out.push_back(Make(id, t, {t, t, t})); break;
        case Sig::Reduce: out.push_back(Make(id, s, {t})); break;
        case Sig::Reduce2: out.push_back(Make(id, s, {t, t})); break;
        // Keeps T's shape and changes only the element, so isnan of a float3 is a bool3.
        case Sig::Predicate: out.push_back(Make(id, WithScalar(t, ScalarKind::Bool), {t})); break;
        case Sig::AnyAll: out.push_back(Make(id, MakeScalarType(ScalarKind::Bool), {t})); break;
        // Size 0 is left out, so refract has no scalar form; the last argument is a scalar at the
        // other sizes.
        case Sig::Refract: if (n > 0) out.push_back(Make(id, t, {t, t, s})); break;
        // Mask 0x2 sets bit 1: the second parameter is the out one.
        case Sig::ModfLike: out.push_back(Make(id, t, {t, t}, 0x2)); break;
        // Mask 0x6 sets bits 1 and 2, the two results; the first parameter is the input.
        case Sig::Sincos: out.push_back(Make(id, MakeVoidType(), {t, t, t}, 0x6)); break;
        case Sig::Clip: out.push_back(Make(id, MakeVoidType(), {t})); break;
        // Mul, Cross, Lit, Transpose and Determinant are handled in ExpandRow and do not get here.
        default: break;
    }
}

// Adds a row's overloads for one element kind after another, so the parameters of one overload
// never mix kinds.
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
                // Takes all 16 shapes, including those with one row or column. The result swaps
                // the two sizes, so a 2x3 gives a 3x2.
                for (int r = 1; r <= 4; ++r) {
                    for (int c = 1; c <= 4; ++c) {
                        out.push_back(Make(row.id, MakeMatrixType(e, c, r), {MakeMatrixType(e, r, c)}));
                    }
                }
                break;
            case Sig::Determinant:
                for (int n = 1; n <= 4; ++n) {
                    out.push_back(Make(row.id, MakeScalarType(e), {MakeMatrixType(e, n, n)}));
                }
                break;
            default:
                // The remaining classes take a T of five sizes: the scalar at 0, then vectors of 1
                // to 4.
                for (int n = 0; n <= 4; ++n) ExpandGeneric(row, e, n, out);
                break;
        }
    }
}

// Builds a lookup that returns float4 and takes the sampler first. The form is passed apart from
// row.form because a Plain row also yields Shadow and Gradient overloads.
IntrinsicOverload MakeTexture(const TextureRow& row, TextureForm form,
                              std::initializer_list<Type> coords) {
    IntrinsicOverload o =
        Make(row.id, MakeVectorType(ScalarKind::Float, 4), {MakeSamplerType(row.sampler)});
    // Make has already stored the sampler in slot 0, so the coordinates follow from slot 1. Three
    // of them, as in the gradient form, fill the four slots.
    for (const Type& c : coords) o.params[o.paramCount++] = c;
    o.textureForm = form;
    return o;
}

// Turns size 1 into the scalar, unlike Generic: tex1D's coordinate is float, not float1.
Type FloatN(int n) { return Generic(ScalarKind::Float, n == 1 ? 0 : n); }

// Lists the overloads of one lookup name. tex2D, for example, gets float2, then float3 with the
// reference value, then float2 with two float2 derivatives.
void ExpandTexture(const TextureRow& row, OverloadList& out) {
    int n = row.coordSize;
    switch (row.form) {
        case TextureForm::Plain:
            out.push_back(MakeTexture(row, TextureForm::Plain, {FloatN(n)}));
            if (row.hasShadow) out.push_back(MakeTexture(row, TextureForm::Shadow, {FloatN(n + 1)}));
            out.push_back(MakeTexture(row, TextureForm::Gradient, {FloatN(n), FloatN(n), FloatN(n)}));
            break;
        case TextureForm::Proj:
            out.push_back(MakeTexture(row, TextureForm::Proj, {FloatN(n + 1)}));
            // Projection adds one component and the shadow reference another: tex2Dproj takes
            // float3 or float4. The bound keeps the vector within four components. Both overloads
            // carry the Proj form, so the coordinate size is what tells them apart.
            if (row.hasShadow && n + 2 <= 4) {
                out.push_back(MakeTexture(row, TextureForm::Proj, {FloatN(n + 2)}));
            }
            break;
        case TextureForm::Bias:
        case TextureForm::Lod:
            // The extra value sits in w, so the coordinate is float4 whatever coordSize says, for
            // tex1Dbias too.
            out.push_back(MakeTexture(row, row.form, {FloatN(4)}));
            break;
        case TextureForm::Gradient:
            out.push_back(MakeTexture(row, TextureForm::Gradient, {FloatN(n), FloatN(n), FloatN(n)}));
            break;
        default: break;
    }
}

// A parameter or argument type as 7 bits: 1-105 the numeric types (shape * 5 + scalar
// kind + 1, shapes being the scalar, vectors 1-4 and matrices 1x1-4x4), 106-111 the
// samplers; 0 for any other type, which no intrinsic parameter has.
constexpr int kCodeBits = 7;
// Matches the four slots of IntrinsicOverload::params. At 7 bits each they fill 28 bits, leaving
// the top 4 for the count.
constexpr int kMaxIndexedParams = 4;

// Two different types must never share a nonzero code, because equal codes are taken to mean equal
// types.
uint32_t CodeOf(const Type& type) {
    constexpr uint32_t kScalarKinds = 5;
    // Sampler codes start right after the last numeric one. A new sampler kind must keep its code
    // below 128 to fit kCodeBits.
    if (type.IsSampler()) return 106 + static_cast<uint32_t>(type.sampler);
    if (!type.IsNumeric() || type.rows < 1 || type.rows > 4 || type.columns < 1 ||
        type.columns > 4) {
        return 0;
    }
    // A scalar or vector with several rows, or a scalar with several columns, would collide with
    // the code of a proper shape, so it gets 0.
    if (!type.IsMatrix() && type.rows != 1) return 0;
    if (type.IsScalar() && type.columns != 1) return 0;
    uint32_t shape = 0;
    if (type.IsVector()) shape = type.columns;
    // Matrix shapes follow the scalar (0) and the vectors (1-4): 1x1 is 5 and 4x4 is 4 + 12 + 4 =
    // 20.
    if (type.IsMatrix()) shape = 4 + (type.rows - 1) * 4u + type.columns;
    // The final 1 keeps 0 free to mean no code. A 3-vector whose scalar kind has the value 0 gets
    // 3 * 5 + 0 + 1 = 16.
    return shape * kScalarKinds + static_cast<uint32_t>(type.scalar) + 1;
}

// Equal signatures mean the same number of parameters of the same types; 0 when the list
// cannot be indexed (too long, or a type without a code).
uint32_t SignatureOf(const Type* types, size_t count) {
    // An indexed list has a count of at least 1, so its signature is never 0, and 0 can stand for
    // a list outside the index.
    if (count == 0 || count > kMaxIndexedParams) return 0;
    // The count goes above the 28 code bits and parameter 0 lowest. Two parameters of code 16 give
    // 0x20000000 + 0x800 + 0x10 = 0x20000810.
    uint32_t signature = static_cast<uint32_t>(count) << (kCodeBits * kMaxIndexedParams);
    for (size_t i = 0; i < count; ++i) {
        uint32_t code = CodeOf(types[i]);
        if (code == 0) return 0;
        signature |= code << (kCodeBits * i);
    }
    return signature;
}

// Must run once, when the overload list is complete: it appends entries and stores positions, so
// reordering the list later would make them point at the wrong overloads.
void IndexFamily(IntrinsicFamily& family) {
    for (size_t i = 0; i < family.overloads.size(); ++i) {
        const IntrinsicOverload& o = family.overloads[i];
        uint32_t signature = SignatureOf(o.params, o.paramCount);
        if (signature != 0) family.bySignature.emplace_back(signature, static_cast<uint32_t>(i));
    }
    // Sorting the pairs orders them by signature and then by overload index, which gives
    // FindExactOverloads one contiguous run in overload order.
    std::sort(family.bySignature.begin(), family.bySignature.end());
}

struct Library {
    // The transparent comparator lets find take a string_view without building a std::string.
    std::map<std::string, IntrinsicFamily, std::less<>> byName;
    // Indexed by id; a slot that no row fills stays null, which IntrinsicName turns into "?".
    const char* names[static_cast<size_t>(IntrinsicId::Count)] = {};
};

// Builds the tables on the first call and returns the same object after that. C++ makes the
// initialisation of a local static thread-safe, and the object is const afterwards, so callers may
// keep pointers into it.
const Library& GetLibrary() {
    static const Library library = [] {
        Library built;
        for (const IntrinsicRow& row : kIntrinsicRows) {
            // operator[] creates the family when a name first appears; a second row of the same
            // name would add to its overloads.
            ExpandRow(row, built.byName[row.name].overloads);
            built.names[static_cast<size_t>(row.id)] = row.name;
        }
        for (const TextureRow& row : kTextureRows) {
            ExpandTexture(row, built.byName[row.name].overloads);
            built.names[static_cast<size_t>(row.id)] = row.name;
        }
        // Runs after both tables have been expanded, as the index needs the finished lists.
        for (auto& entry : built.byName) IndexFamily(entry.second);
        return built;
    }();
    return library;
}

}  // namespace

const char* IntrinsicName(IntrinsicId id) {
    size_t index = static_cast<size_t>(id);
    // Count itself, the id of a default-built overload, also ends here.
    if (index >= static_cast<size_t>(IntrinsicId::Count)) return "?";
    const char* name = GetLibrary().names[index];
    return name ? name : "?";
}

const IntrinsicFamily* FindIntrinsicFamily(std::string_view name) {
    const Library& library = GetLibrary();
    auto found = library.byName.find(name);
    return found == library.byName.end() ? nullptr : &found->second;
}

const std::vector<IntrinsicOverload>* FindIntrinsicOverloads(std::string_view name) {
    const IntrinsicFamily* family = FindIntrinsicFamily(name);
    return family ? &family->overloads : nullptr;
}

std::span<const std::pair<uint32_t, uint32_t>> FindExactOverloads(const IntrinsicFamily& family,
                                                                 std::span<const Type> args) {
    // Packs the arguments the way IndexFamily packs parameters, so comparing one integer replaces
    // comparing types one by one. No arguments, or more than four, give 0 and an empty span.
    uint32_t signature = SignatureOf(args.data(), args.size());
    if (signature == 0) return {};
    // 0 is the smallest overload index, so the search lands on the first entry with this
    // signature. If there is none it lands on the next larger one or the end, and the span comes
    // out empty.
    auto first = std::lower_bound(family.bySignature.begin(), family.bySignature.end(),
                                  std::pair<uint32_t, uint32_t>(signature, 0));
    auto last = first;
    while (last != family.bySignature.end() && last->first == signature) ++last;
    return {first, last};
}

}  // namespace cgc
