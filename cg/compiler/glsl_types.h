// Cg types spelled as GLSL types and declarators. A Cg `floatRxC` is GLSL `matRxC`: Cg's
// row r is GLSL's column r, so a matrix keeps its Cg meaning when indexed (`M[r]` is
// row r in both). half and fixed are float; `float1` is float. Types GLSL cannot hold
// (1-row or 1-column matrices, int and bool matrices, arrays of arrays) are reported.
#pragma once

#include <string>

#include "glsl_context.h"

namespace cgc {

// The GLSL spelling of a non-array type; marks structs used. Reports an error at `pos`
// (and returns "float") for a type GLSL cannot express.
std::string GlslTypeName(GlslContext& context, const Type& type, const SourcePos& pos);

// "vec4 name[3]": a declarator for `type`, arrays included.
std::string GlslDeclarator(GlslContext& context, const Type& type, const std::string& name,
                           const SourcePos& pos);

// The GLSL scalar, vector or matrix name of a numeric shape without reporting:
// "float", "vec3", "ivec2", "bvec4", "mat3x4"; "" when GLSL has no such type.
std::string GlslNumericName(ScalarKind scalar, int rows, int columns);

// Number of GLSL components of a numeric type (a Cg float1 has 1).
int ComponentCount(const Type& type);

// True when the type is one GLSL value: a scalar or a 1-vector in Cg.
bool IsGlslScalar(const Type& type);

// True when Cg's two types have one GLSL spelling (half3 and float3, float and float1).
bool SameGlslType(const Type& a, const Type& b);

}  // namespace cgc
