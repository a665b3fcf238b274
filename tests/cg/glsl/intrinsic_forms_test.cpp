// Every intrinsic shape and every texture lookup form of every sampler kind becomes GLSL
// the driver accepts: int overloads, bool-vector results, out parameters, helpers per
// type, coordinate sizes, the proj/bias/lod splitting of w and the gradient forms must
// all meet a real GLSL overload. What they compute is checked in computed_values_test.
#include <gtest/gtest.h>

#include <cctype>

#include "gl_test.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

// Feeds small Cg programs through the compiler and hands the GLSL to the driver, passing when it
// links; nothing is drawn. There are two tables, one of texture lookups and one of intrinsic
// statements, and each row is pasted into a fixed program skeleton to become a test of its own. A
// new form therefore needs only a new row, provided it uses the names the skeleton declares.
struct LookupCase {
    cgc::Stage stage;
    const char* lookup;  // `c` is a float4 input
};

// clang-format off
static const LookupCase kLookups[] = {
    {cgc::Stage::Fragment, "tex1D(s1, c.x)"},
    {cgc::Stage::Fragment, "tex1D(s1, c.xy)"},
    {cgc::Stage::Fragment, "tex1Dproj(s1, c.xy)"},
    {cgc::Stage::Fragment, "tex1Dproj(s1, c.xyz)"},
    {cgc::Stage::Fragment, "tex1Dbias(s1, c)"},
    {cgc::Stage::Fragment, "tex1Dlod(s1, c)"},
    {cgc::Stage::Fragment, "tex1Dgrad(s1, c.x, c.y, c.z)"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xy)"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xyz)"},
    {cgc::Stage::Fragment, "tex2Dproj(s2, c.xyz)"},
    {cgc::Stage::Fragment, "tex2Dproj(s2, c)"},
    {cgc::Stage::Fragment, "tex2Dbias(s2, c)"},
    {cgc::Stage::Fragment, "tex2Dlod(s2, c)"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xy, c.zw, c.wz)"},
    {cgc::Stage::Fragment, "tex2Dgrad(s2, c.xy, c.zw, c.wz)"},
    {cgc::Stage::Fragment, "tex3D(s3, c.xyz)"},
    {cgc::Stage::Fragment, "tex3Dproj(s3, c)"},
    {cgc::Stage::Fragment, "tex3Dbias(s3, c)"},
    {cgc::Stage::Fragment, "tex3Dlod(s3, c)"},
    {cgc::Stage::Fragment, "tex3Dgrad(s3, c.xyz, c.xyz, c.zyx)"},
    {cgc::Stage::Fragment, "texCUBE(sc, c.xyz)"},
    {cgc::Stage::Fragment, "texCUBEproj(sc, c)"},
    {cgc::Stage::Fragment, "texCUBEbias(sc, c)"},
    {cgc::Stage::Fragment, "texCUBElod(sc, c)"},
    {cgc::Stage::Fragment, "texCUBEgrad(sc, c.xyz, c.xyz, c.zyx)"},
    {cgc::Stage::Fragment, "texRECT(sr, c.xy)"},
    {cgc::Stage::Fragment, "texRECTproj(sr, c.xyz)"},
    {cgc::Stage::Fragment, "texRECTproj(sr, c)"},
    {cgc::Stage::Fragment, "texRECTbias(sr, c)"},
    {cgc::Stage::Fragment, "texRECTlod(sr, c)"},
    {cgc::Stage::Fragment, "texRECTgrad(sr, c.xy, c.zw, c.wz)"},
    {cgc::Stage::Vertex, "tex2Dlod(s2, c)"},
    {cgc::Stage::Vertex, "tex2D(s2, c.xy)"},
    {cgc::Stage::Vertex, "texCUBElod(sc, c)"},
};
// clang-format on

class TextureFormsTest : public GLTest, public ::testing::WithParamInterface<LookupCase> {};

// Runs one lookup through both compilers. A Cg failure stops the test with the listing, since
// there would be no GLSL worth linking; a driver failure prints its log together with the GLSL it
// refused.
TEST_P(TextureFormsTest, LinksWithTheDriver) {
    const LookupCase& c = GetParam();
    // All five samplers are declared for every row, although a row uses only one, so the table can
    // name s1, s2, s3, sc or sr without saying what to declare.
    std::string samplers =
        "uniform sampler1D s1; uniform sampler2D s2; uniform sampler3D s3;\n"
        "uniform samplerCUBE sc; uniform samplerRECT sr;\n";
    // The lookup's float4 is returned directly as the stage's main output, COLOR or POSITION, so
    // its result is used. Both skeletons call the input c, which lets the same lookup text serve
    // either stage.
    std::string entry = c.stage == cgc::Stage::Fragment
                            ? "float4 main(float4 c : TEXCOORD0) : COLOR { return "
                            : "float4 main(float4 c : POSITION) : POSITION { return ";
    cgc::CompileResult compiled = CompileCg(samplers + entry + c.lookup + "; }\n", c.stage);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    DriverProgram driver = CompileWithDriver(c.stage, compiled.glsl);
    EXPECT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    if (driver.program != 0) glDeleteProgram(driver.program);
}

// Names each test after its lookup instead of its index, so a failure report shows the form that
// broke.
INSTANTIATE_TEST_SUITE_P(Lookups, TextureFormsTest, ::testing::ValuesIn(kLookups),
                         [](const auto& param) {
                             // The vertex rows repeat lookups that the fragment rows also have,
                             // such as tex2Dlod(s2, c). Without the prefix the two would share a
                             // name, and gtest rejects duplicate names within a suite.
                             std::string name =
                                 param.param.stage == cgc::Stage::Vertex ? "vertex_" : "";
                             for (char ch : std::string(param.param.lookup)) {
                                 // gtest accepts only letters, digits and underscores in a
                                 // parameter name, so "tex2D(s2, c.xy)" becomes "tex2D_s2__c_xy_".
                                 // The cast is needed because isalnum is undefined for a negative
                                 // char.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

// Statements in an entry with `float4 r` to fill; `c` is a float4 input, `i` an int4
// uniform, m22, m32, m44 matrix uniforms.
// clang-format off
static const char* const kIntrinsicBodies[] = {
    "r.x = abs(i.x)",
    "r.xy = abs(i.xy)",
    "r.xy = min(i.xy, i.zw)",
    "r.x = max(i.x, 2)",
    "r.xyz = clamp(i.xyz, 0, 3)",
    "r.xyz = sign(i.xyz)",
    "r.xyz = isnan(c.xyz)",
    "r.xy = isinf(c.xy)",
    "r.xy = isfinite(c.xy)",
    "r.x = isfinite(c.x)",
    "float3 w; r.xyz = modf(c.xyz, w)",
    "float2 e; r.xy = frexp(c.xy, e)",
    "r.x = frexp(c.x, r.y)",
    "r.xy = ldexp(c.xy, c.zw)",
    "r.xyz = log10(c.xyz)",
    "float2 s, k; sincos(c.xy, s, k); r.xy = s + k",
    "r.x = round(c.x)",
    "r.xyz = trunc(c.xyz)",
    "r.xy = fmod(c.xy, c.zw)",
    "r = lit(c.x, c.y, c.z)",
    "clip(c)",
    "clip(c.x)",
    "float2x3 t = transpose(m32); r.xyz = t[1]",
    "r.x = determinant(m22)",
    "r.x = determinant(m44)",
    "r.x = any(c.xyz > 0)",
    "r.x = all(c.xy)",
    "r.x = any(i.xy)",
    "r.xyz = faceforward(c.xyz, c.yzx, c.zxy)",
    "r.xyz = refract(c.xyz, c.yzx, 0.5)",
    "r.x = distance(c.xy, c.zw)",
    "r.xy = fwidth(c.xy)",
    "r.xy = degrees(c.xy) + radians(c.zw)",
    "r.xyz = atan2(c.xyz, c.yzx)",
    "r.xyz = lerp(c.xyz, c.yzx, c.w)",
    "r.xyz = smoothstep(0, 1, c.xyz)",
    // GLSL's scalar forms want all their scalar arguments scalar, not one of them.
    "r.xy = smoothstep(c.zw, 0.5, c.xy)",
    "r.xy = smoothstep(0, c.zw, c.xy)",
    "r.xyz = clamp(c.xyz, 0, c.yzx)",
    "r.xyz = clamp(c.xyz, c.yzx, 1)",
    "r = step(0.5, c)",
    "r.xyz = sinh(c.xyz) + cosh(c.xyz) + tanh(c.xyz)",
    "r.xy = mul(m32, c.xy)",
    "r.xyz = mul(c.xy, transpose(m32))",
    "r.xy = saturate(i.xy)",
    "r.xy = pow(c.xy, 2)",
    "int2 q = i.xy % 3; r.xy = q",
    "int2 z = i.xy << 1; r.xy = z & 3 | ~z ^ 1",
    "bool2 bb = !(c.xy > 0); r.xy = bb",
    "float4x4 mm = m44 * 2 + 1; r = mm[0]",
    "float2x2 m2 = m22; m2++; r.xy = m2[0]",
};
// clang-format on

class IntrinsicFormsTest : public GLTest, public ::testing::WithParamInterface<const char*> {};

// Compiles one row as the body of a fragment entry and links the result. The uniforms are entry
// parameters, so a row can use i, m22, m32 and m44 without declaring them.
TEST_P(IntrinsicFormsTest, LinksWithTheDriver) {
    // r starts at zero because many rows write only some of its components, and the clip rows
    // write none, yet the whole of r is returned. The skeleton adds the final semicolon, so a row
    // separates its own statements but leaves the last one open: "float2 e; r.xy = frexp(c.xy,
    // e)".
    std::string source =
        "float4 main(float4 c : TEXCOORD0, uniform int4 i, uniform float3x2 m32,\n"
        "            uniform float2x2 m22, uniform float4x4 m44) : COLOR\n"
        "{ float4 r = 0; " +
        std::string(GetParam()) + "; return r; }\n";
    cgc::CompileResult compiled = CompileCg(source, cgc::Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    DriverProgram driver = CompileWithDriver(cgc::Stage::Fragment, compiled.glsl);
    // Zero means the driver refused the program. The GLSL is printed after the log because the
    // log's positions refer to that text, not to the Cg row.
    EXPECT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    if (driver.program != 0) glDeleteProgram(driver.program);
}

// No name function is given here, so gtest numbers the tests by row. Inserting a row in the middle
// shifts the numbers after it; a filter that names one by number then selects another statement.
INSTANTIATE_TEST_SUITE_P(Intrinsics, IntrinsicFormsTest, ::testing::ValuesIn(kIntrinsicBodies));

}  // namespace
}  // namespace cgnodes::test
