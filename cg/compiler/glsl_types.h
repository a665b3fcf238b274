// Cg types spelled as GLSL types and declarators, and the one place that decides how a
// Cg matrix is held in GLSL. A Cg `floatRxC` is GLSL `matRxC`: Cg's row r is GLSL's
// column r, so a matrix keeps its Cg meaning when indexed (`M[r]` is row r in both).
// GLSL has no matrices of one row or one column, nor of ints or bools: those are held
// as a vector (`float1x3` and `float3x1` are `vec3`, their cells in Cg's row-major
// order), a scalar (`float1x1`), or an array of their rows (`int3x3` is `ivec3[3]`).
// Arrays of arrays, and arrays of those row arrays, are one flat GLSL array of their
// innermost elements: `float a[2][3]` is `float a[6]`, with a[i][j] at i * 3 + j.
// half and fixed are float; `float1` is float.
#pragma once

#include <string>

#include "glsl_context.h"

namespace cgc {

// How a numeric Cg type is held in GLSL.
enum class GlslLayout : uint8_t {
    Scalar,    // float, int, bool: Cg's scalars, 1-vectors and 1x1 matrices
    Vector,    // vecN, ivecN, bvecN: Cg's vectors, and its 1xN and Nx1 matrices
    Matrix,    // matRxC: float, half and fixed matrices of 2 to 4 rows and columns
    RowArray,  // ivecC[R], bvecC[R]: int and bool matrices of 2 to 4 rows and columns
};
GlslLayout LayoutOf(const Type& type);  // numeric types
// True for a numeric type GLSL holds as an array of rows.
bool IsRowArray(const Type& type);

// A struct that holds samplers has two GLSL spellings. The uniform form is the struct as
// declared, which GLSL allows only for uniforms and function parameters. The value form
// (`cg_val3_orig`) leaves the samplers out; every variable the program computes in has
// it, and the samplers of such a variable are resolved when compiling (glsl_samplers).
enum class GlslForm : uint8_t { Value, Uniform };

// The GLSL spelling of a type (an array as its flat GLSL array, "float[6]"); marks
// structs used. Reports an error at `pos` (and returns "float") for a type GLSL cannot
// express.
std::string GlslTypeName(GlslContext& context, const Type& type, const SourcePos& pos,
                         GlslForm form = GlslForm::Value);
// The spelling as a part of a generated name: "ivec3x3" for "ivec3[3]".
std::string GlslTypeWord(GlslContext& context, const Type& type, const SourcePos& pos);
// "vec4 name[3]": a declarator for `type`, arrays and row arrays included. `shadow`
// declares a sampler, or an array of them, as GLSL's shadow sampler of its target.
std::string GlslDeclarator(GlslContext& context, const Type& type, const std::string& name,
                           const SourcePos& pos, GlslForm form = GlslForm::Value,
                           bool shadow = false);
// GLSL's shadow sampler of a float sampler's target ("sampler2DShadow" for sampler2D and
// `sampler`); "" for a target without one (3D, cube) or an int sampler.
std::string ShadowSamplerTypeName(SamplerKind sampler);

// "cg_val3_orig": the GLSL name of the value form of a struct that holds samplers.
std::string ValueStructName(const StructDecl& decl);

// The value form of `source`, GLSL text naming a uniform-form value of `type`: the text
// itself when the type holds no sampler, else a constructor of the value form from the
// members that hold values (`cg_val3_prev(PREV.video_size, PREV.texture_size)`).
std::string ValueFormOf(GlslContext& context, const Type& type, const std::string& source,
                        const SourcePos& pos);
// The GLSL scalar, vector or matrix name of a numeric shape without reporting:
// "float", "vec3", "ivec2", "bvec4", "mat3x4"; "" when GLSL has no such type.
std::string GlslNumericName(ScalarKind scalar, int rows, int columns);

// Text of Cg cell (row, column) of `value`, GLSL text of numeric type `type` fit for a
// postfix operand: `m[1][2]`, `v.z` for a one-row or one-column matrix or a vector, the
// value itself for a scalar.
std::string GlslCell(const std::string& value, const Type& type, int row, int column);
// Component k of `value` in Cg's order (a matrix row by row).
std::string GlslComponent(const std::string& value, const Type& type, int k);

// True when GLSL holds `type` as one flat array: an array of arrays or of row arrays.
bool IsFlattened(const Type& type);
// The GLSL elements a value of `type` holds in its flat array: the product of its array
// sizes, times the rows of a row-array matrix; 1 for anything else.
int64_t FlatCount(const Type& type);
// The GLSL element type of a flat array: the innermost non-array type, or the row of a
// row-array matrix.
Type FlatElement(const Type& type);

// Number of GLSL components of a numeric type (a Cg float1 has 1).
int ComponentCount(const Type& type);
// True when the type is one GLSL value: a scalar, a 1-vector or a 1x1 matrix in Cg.
bool IsGlslScalar(const Type& type);
// True when GLSL holds the type as a vector: a vector of 2 to 4, or a matrix of one row
// or one column.
bool IsGlslVector(const Type& type);
// True when Cg's two types have one GLSL spelling (half3 and float3, float and float1,
// float1x3 and float3).
bool SameGlslType(const Type& a, const Type& b);

}  // namespace cgc
