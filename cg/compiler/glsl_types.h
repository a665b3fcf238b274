// Cg types spelled as GLSL types and declarators. A Cg `floatRxC` is GLSL `matRxC`: Cg's
// row r is GLSL's column r, so a matrix keeps its Cg meaning when indexed (`M[r]` is
// row r in both). half and fixed are float; `float1` is float. Types GLSL cannot hold
// (1-row or 1-column matrices, int and bool matrices, arrays of arrays) are reported.
#pragma once

#include <string>

#include "glsl_context.h"

namespace cgc {

// A struct that holds samplers has two GLSL spellings. The uniform form is the struct as
// declared, which GLSL allows only for uniforms and function parameters. The value form
// (`cg_val3_orig`) leaves the samplers out; every variable the program computes in has
// it, and the samplers of such a variable are resolved when compiling (glsl_samplers).
enum class GlslForm : uint8_t { Value, Uniform };

// The GLSL spelling of a non-array type; marks structs used. Reports an error at `pos`
// (and returns "float") for a type GLSL cannot express.
std::string GlslTypeName(GlslContext& context, const Type& type, const SourcePos& pos,
                         GlslForm form = GlslForm::Value);

// "vec4 name[3]": a declarator for `type`, arrays included.
std::string GlslDeclarator(GlslContext& context, const Type& type, const std::string& name,
                           const SourcePos& pos, GlslForm form = GlslForm::Value);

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

// Number of GLSL components of a numeric type (a Cg float1 has 1).
int ComponentCount(const Type& type);

// True when the type is one GLSL value: a scalar or a 1-vector in Cg.
bool IsGlslScalar(const Type& type);

// True when Cg's two types have one GLSL spelling (half3 and float3, float and float1).
bool SameGlslType(const Type& a, const Type& b);

}  // namespace cgc
