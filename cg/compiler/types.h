// Cg's types as the checker and the generator see them: scalars, vectors 1-4, matrices
// RxC (Cg rows, Cg columns), samplers, structs and arrays, plus the conversion rules
// between them. Types are small values; an array's element lives in the compile's arena.
// Parsing type names from text is here; overload ranking is in sema_convert.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compiler.h"

namespace cgc {

struct StructDecl;

enum class TypeKind : uint8_t {
    Error,  // a type that already produced a diagnostic; converts to anything silently
    Void,
    Scalar,
    Vector,  // columns = size 1-4; `float1` is a vector, distinct from `float`
    Matrix,  // rows x columns, 1-4 each
    Sampler,
    Struct,
    Array,   // element + arraySize (0 for an unsized array parameter `T a[]`)
    String,  // only in annotations
};

struct Type {
    TypeKind kind = TypeKind::Error;
    ScalarKind scalar = ScalarKind::Float;  // Scalar, Vector, Matrix
    SamplerKind sampler = SamplerKind::Generic;
    uint8_t rows = 1;     // Matrix: Cg rows; otherwise 1
    uint8_t columns = 1;  // Vector: size; Matrix: Cg columns; Scalar: 1
    int32_t arraySize = 0;
    const StructDecl* structDecl = nullptr;  // Struct
    const Type* element = nullptr;           // Array (arena-owned)

    bool IsError() const { return kind == TypeKind::Error; }
    bool IsVoid() const { return kind == TypeKind::Void; }
    bool IsScalar() const { return kind == TypeKind::Scalar; }
    bool IsVector() const { return kind == TypeKind::Vector; }
    bool IsMatrix() const { return kind == TypeKind::Matrix; }
    bool IsSampler() const { return kind == TypeKind::Sampler; }
    bool IsStruct() const { return kind == TypeKind::Struct; }
    bool IsArray() const { return kind == TypeKind::Array; }
    // Scalars, vectors and matrices: the types arithmetic works on.
    bool IsNumeric() const {
        return kind == TypeKind::Scalar || kind == TypeKind::Vector || kind == TypeKind::Matrix;
    }
    // Number of scalar components of a numeric type (a matrix has rows*columns).
    int ComponentCount() const { return IsNumeric() ? rows * columns : 0; }
};

// What a sampler's texels hold, and the sampler kinds by target and element.
enum class SamplerElement : uint8_t { Float, Int, Unsigned };
inline constexpr int kSamplerTargets = 7;  // Tex1D ... Tex2DArray
// The float sampler of the same target (`isampler2D` -> `sampler2D`); Generic stays.
SamplerKind SamplerTarget(SamplerKind sampler);
SamplerElement SamplerElementOf(SamplerKind sampler);
// `target` is a float sampler kind (not Generic).
SamplerKind MakeSamplerKind(SamplerKind target, SamplerElement element);

Type MakeErrorType();
Type MakeVoidType();
Type MakeScalarType(ScalarKind scalar);
Type MakeVectorType(ScalarKind scalar, int size);
Type MakeMatrixType(ScalarKind scalar, int rows, int columns);
Type MakeSamplerType(SamplerKind sampler);
Type MakeStructType(const StructDecl* decl);
// `element` must outlive the type (arena-owned).
Type MakeArrayType(const Type* element, int size);
// The same shape with another scalar kind ("float3" -> "bool3").
Type WithScalar(const Type& type, ScalarKind scalar);

bool SameType(const Type& a, const Type& b);

// Cg spelling: "float3", "half4x4", "sampler2D", the struct's name, "float[4]".
std::string TypeName(const Type& type);
const char* ScalarName(ScalarKind scalar);

// The built-in type a word names ("float", "half3", "fixed2x2", "bool4", "sampler2D",
// "vector"/"matrix" are not handled). Returns false when the word names no built-in type.
bool ParseBuiltinTypeName(std::string_view word, Type& type);
// GLSL's spelling of a Cg type, which shipped Cg files use: vecN, ivecN, bvecN, matN and
// matNxM (N, M 2-4) as floatN, intN, boolN, floatNxN and floatNxM. Cg's floatRxC is
// GLSL's matRxC in the generated code, so the digits stay as written.
bool ParseGlslTypeName(std::string_view word, Type& type);
// Every word ParseBuiltinTypeName takes, for suggestions when a type name is unknown.
const std::vector<std::string>& BuiltinTypeNames();

bool IsFloatingScalar(ScalarKind scalar);  // float, half, fixed

// What the author is told of a Cg type of other profiles that this compiler lacks.
std::string UnsupportedTypeMessage(std::string_view word);

// True when a value of `type` holds a sampler: itself, an element or a member.
bool HoldsSampler(const Type& type);
// True when it holds anything besides samplers: what a GLSL variable of it carries.
bool HoldsValue(const Type& type);
// True when it holds a uniform member: a sampler, or a member written `uniform`.
bool HoldsUniformMember(const Type& type);
// True when it holds a value outside samplers and members written `uniform`: what an
// entry's varying parameter of it passes between the stages.
bool HoldsVarying(const Type& type);
// Fills the struct's hold* summary from its members' types.
void SummarizeStruct(StructDecl& decl);

// How a value of one type becomes another, without an explicit cast.
enum class ShapeChange : uint8_t {
    None,          // same shape
    ScalarVector1, // float <-> float1, float <-> float1x1
    Widen,         // a scalar replicated into a vector or matrix (silent)
    RowOrColumn,   // float1x3 or float3x1 <-> float3: the same values in the same order
    Truncate,      // float4 -> float3, float4x4 -> float3x3, float1x4 -> float3 (warns)
    Reshape,       // float4 <-> float2x2 and other same-count shapes (explicit casts only)
    Impossible,
};

ShapeChange ClassifyShapeChange(const Type& from, const Type& to);

// Rank of a scalar conversion: 0 exact, 1 promotion (toward float), 2 conversion.
int ScalarConversionRank(ScalarKind from, ScalarKind to);

// True when `from` converts to `to` implicitly (assignment, argument, return).
bool IsImplicitlyConvertible(const Type& from, const Type& to);
// A vector and a matrix of as many components (float4 and float2x2): Cg converts them
// implicitly, with a warning, component by component in its order.
bool IsVectorMatrixReshape(const Type& from, const Type& to);
// True when an explicit cast `(to)from` is allowed.
bool IsExplicitlyConvertible(const Type& from, const Type& to);

}  // namespace cgc
