// Intrinsic shapes: mul in each of its forms, the texture lookups with their forms per
// sampler type, and the reductions and predicates whose result shape differs from the
// argument's.
#include <gtest/gtest.h>

#include "compile_support.h"

namespace {

// One call and what the checker must make of it: the type it returns and the form recorded for the
// GLSL generator. Rows that expect a diagnostic carry None for both forms only to fill the fields,
// since the test does not read them when the front end fails.
struct IntrinsicCase {
    const char* call;
    const char* result;  // the call's result type, or the first diagnostic
    cgc::MulShape mulShape;
    cgc::TextureForm textureForm;
    // The default lets rows with neither flag leave the field out. The order of the words matters:
    // the test puts "compare" before "offset", so "offset compare" would match nothing.
    const char* lookupFlags = "";  // "compare", "offset", "compare offset"
};

const char* const kArgs =
    "uniform float f; uniform half h; uniform int i; uniform float2 v2; uniform float3 v3;"
    "uniform float4 v4; uniform half3 h3; uniform float2x2 m2; uniform float3x3 m3;"
    "uniform float4x4 m4; uniform float3x4 m34; uniform float4x3 m43; uniform float2x3 m23;"
    "uniform sampler1D s1; uniform sampler2D s2; uniform sampler3D s3; uniform samplerCUBE sc;"
    "uniform samplerRECT sr; uniform sampler sg; uniform sampler1DARRAY a1;"
    "uniform sampler2DARRAY a2; uniform isampler2D i2; uniform usamplerRECT ur; uniform int2 n2;"
    "uniform int4 n4;";

using M = cgc::MulShape;
using T = cgc::TextureForm;

// The matrix rows follow from rows by columns: m34 times v4 is 3x4 by 4 and gives float3, v3 times
// m34 is 3 by 3x4 and gives float4, and m23 times m34 gives float2x4. In the 2D lookups a
// coordinate one component longer than needed carries the depth to compare with: v2 is plain and
// v3 compares, while with projection v3 is plain and v4 compares. Plain tex2D with v4 is the
// exception and expects no flag.
const IntrinsicCase kCases[] = {
    {"mul(m4, v4)", "float4", M::MatrixVector, T::None},
    {"mul(v4, m4)", "float4", M::VectorMatrix, T::None},
    {"mul(m34, v4)", "float3", M::MatrixVector, T::None},
    {"mul(v3, m34)", "float4", M::VectorMatrix, T::None},
    {"mul(m43, v3)", "float4", M::MatrixVector, T::None},
    {"mul(m4, m4)", "float4x4", M::MatrixMatrix, T::None},
    {"mul(m23, m34)", "float2x4", M::MatrixMatrix, T::None},
    {"mul(m3, h3)", "float3", M::MatrixVector, T::None},
    // Matrices and vectors convert as in an assignment: the larger one is cut down (with
    // a truncation warning) to the shape that fits.
    {"mul(m2, m3)", "float2x3", M::MatrixMatrix, T::None},
    {"mul(m4, v3)", "float4", M::MatrixVector, T::None},
    {"mul(m2, s2)", "(2) : error C1205: no overload of 'mul' matches the call mul(float2x2, sampler2D)",
     M::None, T::None},
    {"dot(v3, v3)", "float", M::None, T::None},
    {"dot(h3, h3)", "half", M::None, T::None},
    {"cross(v3, v3)", "float3", M::None, T::None},
    {"length(v4)", "float", M::None, T::None},
    {"lerp(v3, v3, f)", "float3", M::None, T::None},
    {"lerp(v3, v3, 0.5)", "float3", M::None, T::None},
    {"clamp(i, 0, 4)", "int", M::None, T::None},
    {"max(f, 0)", "float", M::None, T::None},
    // An int beside a vector is widened to the vector's kind; the vector is not cut to
    // int, which would drop every fraction of a colour.
    {"max(v3, 0)", "float3", M::None, T::None},
    {"min(1, v3)", "float3", M::None, T::None},
    {"clamp(v3, 0, 1)", "float3", M::None, T::None},
    {"max(v3, i)", "float3", M::None, T::None},
    {"clamp(i, 0, 4)", "int", M::None, T::None},
    {"pow(v3, 2)", "float3", M::None, T::None},
    {"saturate(1)", "float", M::None, T::None},
    {"step(0.5, v2)", "float2", M::None, T::None},
    {"any(v3 > 0)", "bool", M::None, T::None},
    {"isnan(v2)", "bool2", M::None, T::None},
    {"transpose(m34)", "float4x3", M::None, T::None},
    {"determinant(m3)", "float", M::None, T::None},
    {"lit(f, f, f)", "float4", M::None, T::None},
    {"reflect(v3, v3)", "float3", M::None, T::None},
    {"refract(v3, v3, f)", "float3", M::None, T::None},
    {"tex1D(s1, f)", "float4", M::None, T::Plain},
    {"tex2D(s2, v2)", "float4", M::None, T::Plain},
    {"tex2D(s2, v3)", "float4", M::None, T::Plain, "compare"},
    {"tex2D(s2, v4)", "float4", M::None, T::Plain},
    {"tex2D(s2, v2, v2, v2)", "float4", M::None, T::Gradient},
    {"tex2Dproj(s2, v3)", "float4", M::None, T::Proj},
    {"tex2Dproj(s2, v4)", "float4", M::None, T::Proj, "compare"},
    {"tex2Dlod(s2, v4)", "float4", M::None, T::Lod},
    {"tex2Dbias(s2, v4)", "float4", M::None, T::Bias},
    {"tex2Dgrad(s2, v2, v2, v2)", "float4", M::None, T::Gradient},
    {"tex3D(s3, v3)", "float4", M::None, T::Plain},
    {"texCUBE(sc, v3)", "float4", M::None, T::Plain},
    {"texCUBEproj(sc, v4)", "float4", M::None, T::Proj},
    {"texRECT(sr, v2)", "float4", M::None, T::Plain},
    {"texRECTproj(sr, v3)", "float4", M::None, T::Proj},
    {"tex2D(sg, v2)", "float4", M::None, T::Plain},
    // Texel offsets: an int offset of a 2D lookup widens to both axes.
    {"tex1D(s1, f, 1)", "float4", M::None, T::Plain, "offset"},
    {"tex1D(s1, v2, i)", "float4", M::None, T::Plain, "compare offset"},
    {"tex2D(s2, v2, n2)", "float4", M::None, T::Plain, "offset"},
    {"tex2D(s2, v2, 1)", "float4", M::None, T::Plain, "offset"},
    {"tex2D(s2, v3, v2, v2, n2)", "float4", M::None, T::Gradient, "compare offset"},
    {"tex2Dproj(s2, v4, n2)", "float4", M::None, T::Proj, "compare offset"},
    {"tex2Dlod(s2, v4, n2)", "float4", M::None, T::Lod, "offset"},
    {"tex3Dbias(s3, v4, int3(1, 0, 0))", "float4", M::None, T::Bias, "offset"},
    {"texRECT(sr, v2, n2)", "float4", M::None, T::Plain, "offset"},
    {"tex2Dcmplod(s2, v4)", "float4", M::None, T::Lod, "compare"},
    {"tex2Dfetch(s2, n4)", "float4", M::None, T::Fetch},
    {"tex2Dfetch(s2, n4, n2)", "float4", M::None, T::Fetch, "offset"},
    {"tex2Dfetch(s2, v4)", "float4", M::None, T::Fetch},
    {"texRECTfetch(ur, n4)", "int4", M::None, T::Fetch},
    {"tex2Dsize(s2, 0)", "int3", M::None, T::Size},
    {"texCUBEsize(sc, i)", "int3", M::None, T::Size},
    {"tex1DARRAY(a1, v2)", "float4", M::None, T::Plain},
    {"tex1DARRAY(a1, v2, 1)", "float4", M::None, T::Plain, "offset"},
    {"tex2DARRAY(a2, v4)", "float4", M::None, T::Plain, "compare"},
    {"tex2DARRAYlod(a2, v4)", "float4", M::None, T::Lod},
    {"tex2DARRAYfetch(a2, n4)", "float4", M::None, T::Fetch},
    {"tex2DARRAYsize(a2, 0)", "int3", M::None, T::Size},
    // Integer samplers give int4 and take float coordinates; unsigned ones read as int.
    {"tex2D(i2, v2)", "int4", M::None, T::Plain},
    {"tex2Dproj(i2, v3)", "int4", M::None, T::Proj},
    {"texRECT(ur, v2)", "int4", M::None, T::Plain},
    // The typed lookups of older Cg cut the result to their type.
    {"f1tex2D(s2, v2)", "float", M::None, T::Plain},
    {"h3texRECT(sr, v2)", "half3", M::None, T::Plain},
    {"x4tex2Dproj(s2, v4)", "fixed4", M::None, T::Proj, "compare"},
    {"f2tex2D(i2, v2)", "float2", M::None, T::Plain},
    {"texelFetchOffset(s2, n2, 0, n2)", "float4", M::None, T::GlslFetch, "offset"},
    {"texelFetchOffset(ur, n2, n2)", "int4", M::None, T::GlslFetch, "offset"},
    // A lookup that does not fit lists the lookup's few forms; `atan` of two arguments is
    // named as Cg spells it.
    {"tex2D(sc, v2)",
     "(2) : error C1205: no overload of 'tex2D' matches the call tex2D(samplerCUBE, float2); "
     "candidates: float4 tex2D(sampler2D, float2); float4 tex2D(sampler2D, float2, int2); "
     "float4 tex2D(sampler2D, float3); float4 tex2D(sampler2D, float3, int2); "
     "float4 tex2D(sampler2D, float2, float2, float2); "
     "float4 tex2D(sampler2D, float2, float2, float2, int2); "
     "float4 tex2D(sampler2D, float3, float2, float2); "
     "float4 tex2D(sampler2D, float3, float2, float2, int2)",
     M::None, T::None},
    // The forms listed are those of the sampler passed.
    {"tex2D(i2, m2)",
     "(2) : error C1205: no overload of 'tex2D' matches the call tex2D(isampler2D, float2x2); "
     "candidates: int4 tex2D(isampler2D, float2); int4 tex2D(isampler2D, float2, int2); "
     "int4 tex2D(isampler2D, float2, float2, float2); "
     "int4 tex2D(isampler2D, float2, float2, float2, int2)",
     M::None, T::None},
    {"tex2Dfetch(s2, n2)",
     "(2) : error C1205: no overload of 'tex2Dfetch' matches the call tex2Dfetch(sampler2D, int2); "
     "candidates: float4 tex2Dfetch(sampler2D, int4); float4 tex2Dfetch(sampler2D, int4, int2)",
     M::None, T::None},
    {"texCUBE(s2, v3)",
     "(2) : error C1205: no overload of 'texCUBE' matches the call texCUBE(sampler2D, float3); "
     "candidates: float4 texCUBE(samplerCUBE, float3); "
     "float4 texCUBE(samplerCUBE, float3, float3, float3)",
     M::None, T::None},
    {"tex2Dlod(s2, v2)",
     "(2) : error C1205: no overload of 'tex2Dlod' matches the call tex2Dlod(sampler2D, float2); "
     "candidates: float4 tex2Dlod(sampler2D, float4); float4 tex2Dlod(sampler2D, float4, int2)",
     M::None, T::None},
    {"atan(f, f)", "(2) : error C1205: no overload of 'atan' matches the call atan(float, float) (Cg spells it 'atan2')",
     M::None, T::None},
};

TEST(Intrinsics, ResultShapesAndForms) {
    for (const IntrinsicCase& c : kCases) {
        // The call is main's only statement, so it is also the last one, which is what
        // LastExpression looks for. Each row is compiled by itself, and an error in one cannot
        // hide the result of another.
        std::string source = std::string(kArgs) + "\nvoid main() { " + c.call + "; }\n";
        cgc::FrontEndResult result = cgtest::Front(source);
        // The branch follows what the compile did, not what the row hoped for. A row naming a type
        // whose call is refused has its type compared with the error text, and a row naming an
        // error whose call is accepted has the error compared with a type, so both fail and print
        // what came instead.
        if (!result.ok) {
            std::string listing = cgc::RenderListing(result.diagnostics);
            // Only the first diagnostic is compared; anything the front end lists after it is
            // ignored.
            EXPECT_EQ(c.result, listing.substr(0, listing.find('\n'))) << c.call;
            // After an error there is no checked call to examine, so the form checks below are
            // skipped.
            continue;
        }
        // The pointer leads into the tree reached through `result`, so it is used only while
        // `result` is in scope. Warnings are not looked at on this path: mul(m4, v3) passes on its
        // type and form although it also warns of a truncation.
        const cgc::Expr* call = cgtest::LastExpression(*result.program);
        // An ASSERT, because the lines below read call->intrinsic, which has a meaning only for
        // this kind of node. A failure here leaves the whole test, and the rows after it are not
        // run. It also demands that the call be the outermost node: for f1tex2D the cut to float
        // must be in the call's own type, not in a conversion wrapped around it.
        ASSERT_EQ(cgc::ExprKind::Intrinsic, call->kind) << c.call;
        EXPECT_EQ(c.result, cgc::TypeName(call->type)) << c.call;
        EXPECT_EQ(c.mulShape, call->intrinsic->mulShape) << c.call;
        EXPECT_EQ(c.textureForm, call->intrinsic->texture.form) << c.call;
        // Turns the two booleans into the table's wording: compare alone gives "compare", offset
        // alone gives "offset", and both give "compare offset".
        std::string flags = call->intrinsic->texture.compare ? "compare" : "";
        // The space is added only when "compare" is already there, so a lone "offset" has no
        // leading blank.
        if (call->intrinsic->texture.offset) flags += flags.empty() ? "offset" : " offset";
        EXPECT_EQ(c.lookupFlags, flags) << c.call;
    }
}

// A generic `sampler` takes the kind of the lookup that reads it, for reflection and GLSL.
TEST(Intrinsics, GenericSamplerTakesTheKindOfItsLookup) {
    // The declaration of tex says nothing about its kind; the texCUBE call in main is the only
    // place it can come from.
    cgc::FrontEndResult result = cgtest::Front(
        "sampler tex;\nfloat4 main(float3 d : TEXCOORD0) : COLOR { return texCUBE(tex, d); }\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    // The size is asserted before any index is used, so a missing parameter ends the test instead
    // of reading past the end of the list.
    ASSERT_EQ(2u, result.parameters.size());
    EXPECT_EQ(cgc::ParamClass::Sampler, result.parameters[0].paramClass);
    // TexCube shows that the kind found while checking main's body was carried back to the global
    // parameter, which was declared before that body was seen.
    EXPECT_EQ(cgc::SamplerKind::TexCube, result.parameters[0].sampler);
}

// Here no lookup reads tex directly. It is passed to look, whose parameter is declared sampler3D,
// so the kind has to travel from the called function's parameter back to the argument.
TEST(Intrinsics, GenericSamplerTakesTheKindOfTheFunctionThatReadsIt) {
    cgc::FrontEndResult result = cgtest::Front(
        "sampler tex;\nfloat4 look(sampler3D s, float3 p) { return tex3D(s, p); }\n"
        "float4 main(float3 d : TEXCOORD0) : COLOR { return look(tex, d); }\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    EXPECT_EQ(cgc::SamplerKind::Tex3D, result.parameters[0].sampler);
}

// Both statements begin with a declaration of the variables that receive results. LastExpression
// takes the last statement alone, so the dump shows just the call. The variables must appear as
// bare names with their own types, since a conversion around one would leave nothing to write to.
// They are passed without a value, and any warning about that would follow the dump and fail the
// comparison.
TEST(Intrinsics, OutArgumentsOfModfAndSincos) {
    EXPECT_EQ("(intrinsic sincos void (f float) (s float) (c float))",
              cgtest::Checked("uniform float f;", "float s, c; sincos(f, s, c)"));
    // modf works on each component, so the float3 argument fixes both the type returned and the
    // type of w; sincos above hands back everything through its arguments and is void.
    EXPECT_EQ("(intrinsic modf float3 (v float3) (w float3))",
              cgtest::Checked("uniform float3 v;", "float3 w; modf(v, w)"));
}

}  // namespace
