// Every intrinsic shape and every texture lookup form of every sampler kind becomes GLSL
// the driver accepts: int overloads, bool-vector results, out parameters, helpers per
// type, coordinate sizes, the proj/bias/lod splitting of w, the gradient forms, texel
// offsets constant or not, fetches, sizes, arrays and integer samplers must all meet a
// real GLSL overload. What they compute is checked in computed_values_test.
#include <gtest/gtest.h>

#include <cctype>

#include "gl_test.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

// One row of the lookup table, and one test. The text is pasted behind a return in a float4 entry,
// so it must be a single expression that converts to float4; that is why the size queries, which
// give fewer components, are widened with .xyzz. A row may add several lookups to check them in
// one program, but then a failure names the row and not the operand at fault.
struct LookupCase {
    // Chooses the semantics of the entry, the Cg profile and the kind of shader the driver
    // compiles. The same lookup text may stand once for each stage, as tex2Dlod(s2, c) does,
    // because the test names of vertex rows get a prefix.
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
    // A vertex program has no implicit level: a bias there is the level.
    {cgc::Stage::Vertex, "tex2Dbias(s2, c)"},
    {cgc::Stage::Vertex, "tex2Dbias(s2, c, int2(1, 0))"},
    {cgc::Stage::Vertex, "tex2Dfetch(s2, n) + tex2Dsize(s2, 0).xyzz"},
    // Texel offsets: constants in GL's range as GLSL offsets, others moving the coordinate.
    {cgc::Stage::Fragment, "tex1D(s1, c.x, 1)"},
    {cgc::Stage::Fragment, "tex1D(s1, c.xy, o.x)"},
    {cgc::Stage::Fragment, "tex1D(s1, c.x, c.y, c.z, -2)"},
    {cgc::Stage::Fragment, "tex1Dproj(s1, c.xy, 1)"},
    {cgc::Stage::Fragment, "tex1Dproj(s1, c.xyz, o.x)"},
    {cgc::Stage::Fragment, "tex1Dbias(s1, c, 1)"},
    {cgc::Stage::Fragment, "tex1Dlod(s1, c, o.y)"},
    {cgc::Stage::Fragment, "tex1Dgrad(s1, c.x, c.y, c.z, 3)"},
    {cgc::Stage::Fragment, "tex1Dcmpbias(s1, c) + tex1Dcmplod(s1, c, 1)"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xy, int2(1, -1))"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xy, 2)"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xy, o)"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xy, int2(9, 0))"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xyz, o)"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xy, c.zw, c.wz, int2(0, 1))"},
    {cgc::Stage::Fragment, "tex2D(s2, c.xyz, c.zw, c.wz, o)"},
    {cgc::Stage::Fragment, "tex2Dproj(s2, c.xyz, int2(1, 1))"},
    {cgc::Stage::Fragment, "tex2Dproj(s2, c, o)"},
    {cgc::Stage::Fragment, "tex2Dbias(s2, c, int2(1, 1))"},
    {cgc::Stage::Fragment, "tex2Dlod(s2, c, int2(-8, 7))"},
    {cgc::Stage::Fragment, "tex2Dlod(s2, c * 2, o)"},
    {cgc::Stage::Fragment, "tex2Dgrad(s2, c.xy, c.zw, c.wz, o)"},
    {cgc::Stage::Fragment, "tex2Dcmpbias(s2, c, o) + tex2Dcmplod(s2, c)"},
    {cgc::Stage::Fragment, "tex3D(s3, c.xyz, int3(1, 0, -1))"},
    {cgc::Stage::Fragment, "tex3D(s3, c.xyz, o.xyy)"},
    {cgc::Stage::Fragment, "tex3Dproj(s3, c, int3(1, 0, 0))"},
    {cgc::Stage::Fragment, "tex3Dbias(s3, c, 1) + tex3Dlod(s3, c, o.xxy)"},
    {cgc::Stage::Fragment, "tex3Dgrad(s3, c.xyz, c.xyz, c.zyx, int3(1, 1, 1))"},
    {cgc::Stage::Fragment, "texRECT(sr, c.xy, int2(1, 0)) + texRECT(sr, c.xy, o)"},
    {cgc::Stage::Fragment, "texRECTproj(sr, c, o) + texRECTproj(sr, c.xyz, int2(1, 0))"},
    {cgc::Stage::Fragment, "texRECTbias(sr, c, int2(1, 0)) + texRECTlod(sr, c, o)"},
    {cgc::Stage::Fragment, "texRECTgrad(sr, c.xy, c.zw, c.wz, int2(1, 0))"},
    // Fetches, with the level in w and offsets added to the texel, and sizes.
    {cgc::Stage::Fragment, "tex1Dfetch(s1, n) + tex1Dfetch(s1, n, o.x)"},
    {cgc::Stage::Fragment, "tex2Dfetch(s2, n) + tex2Dfetch(s2, n * 2, int2(1, 0))"},
    {cgc::Stage::Fragment, "tex3Dfetch(s3, n) + tex3Dfetch(s3, n, o.xyx)"},
    {cgc::Stage::Fragment, "texRECTfetch(sr, n) + texRECTfetch(sr, n, o)"},
    {cgc::Stage::Fragment, "tex2Dfetch(s2, c)"},
    {cgc::Stage::Fragment, "(tex1Dsize(s1, 0) + tex2Dsize(s2, 1) + tex3Dsize(s3, n.x)).xyzz"},
    {cgc::Stage::Fragment, "(texCUBEsize(sc, 0) + texRECTsize(sr, 0)).xyzz"},
    // Arrays.
    {cgc::Stage::Fragment, "tex1DARRAY(a1, c.xy) + tex1DARRAY(a1, c.xyz)"},
    {cgc::Stage::Fragment, "tex1DARRAY(a1, c.xy, c.z, c.w) + tex1DARRAY(a1, c.xy, 1)"},
    {cgc::Stage::Fragment, "tex1DARRAY(a1, c.xy, o.x) + tex1DARRAY(a1, c.xyz, c.z, c.w, 1)"},
    {cgc::Stage::Fragment, "tex1DARRAYproj(a1, c.xyz) + tex1DARRAYproj(a1, c, 1)"},
    {cgc::Stage::Fragment, "tex1DARRAYbias(a1, c) + tex1DARRAYlod(a1, c, o.x)"},
    {cgc::Stage::Fragment, "tex1DARRAYcmpbias(a1, c) + tex1DARRAYcmplod(a1, c)"},
    {cgc::Stage::Fragment, "tex1DARRAYfetch(a1, n) + tex1DARRAYfetch(a1, n, o.x)"},
    {cgc::Stage::Fragment, "tex1DARRAYsize(a1, 0).xyzz + tex2DARRAYsize(a2, 0).xyzz"},
    {cgc::Stage::Fragment, "tex2DARRAY(a2, c.xyz) + tex2DARRAY(a2, c) + tex2DARRAY(a2, c.xyz, int2(1, 0))"},
    {cgc::Stage::Fragment, "tex2DARRAY(a2, c.xyz, c.xy, c.zw) + tex2DARRAY(a2, c.xyz, o)"},
    {cgc::Stage::Fragment, "tex2DARRAYproj(a2, c) + tex2DARRAYproj(a2, c, o)"},
    {cgc::Stage::Fragment, "tex2DARRAYbias(a2, c, int2(1, 0)) + tex2DARRAYlod(a2, c)"},
    {cgc::Stage::Fragment, "tex2DARRAYfetch(a2, n) + tex2DARRAYfetch(a2, n, o)"},
    {cgc::Stage::Vertex, "tex2DARRAYbias(a2, c) + tex1DARRAYlod(a1, c)"},
    // Integer samplers, with int4 results; unsigned ones read as int.
    {cgc::Stage::Fragment, "tex2D(i2, c.xy) + tex2Dproj(i2, c.xyz) + tex2Dlod(i2, c, o)"},
    {cgc::Stage::Fragment, "tex2Dbias(i2, c) + tex2Dfetch(i2, n) + tex2Dsize(i2, 0).xyzz"},
    {cgc::Stage::Fragment, "texRECT(ur, c.xy) + texRECTfetch(ur, n, o) + texRECTproj(ur, c)"},
    {cgc::Stage::Fragment, "texCUBE(uc, c.xyz) + texCUBEproj(uc, c) + texCUBElod(uc, c)"},
    {cgc::Stage::Fragment, "tex1DARRAY(ia, c.xy) + tex1DARRAYfetch(ia, n) + tex3D(u3, c.xyz, int3(1, 0, 0))"},
    // Typed lookups of older Cg, and GLSL's texelFetchOffset.
    {cgc::Stage::Fragment, "f1tex2D(s2, c.xy) + h2tex2Dproj(s2, c).xyxy + x3texRECT(sr, c.xy).xyzz"},
    {cgc::Stage::Fragment, "f4tex2D(i2, c.xy) + h1texCUBE(sc, c.xyz)"},
    {cgc::Stage::Fragment, "texelFetchOffset(s2, n.xy, 0, int2(1, 0)) + texelFetchOffset(sr, n.xy, o)"},
    {cgc::Stage::Fragment, "texelFetchOffset(a2, n.xyz, n.w, o) + texelFetchOffset(ia, n.xy, 0, 1)"},
};
// clang-format on

class TextureFormsTest : public GLTest, public ::testing::WithParamInterface<LookupCase> {};

// Each row passes two gates: our compiler must accept the Cg, and the driver must link the GLSL
// made from it. The second is needed because a call with no matching GLSL overload can still be
// generated as text and shows up only when the driver resolves it. Nothing is drawn, so a lookup
// that links but reads the wrong texel passes here.
TEST_P(TextureFormsTest, LinksWithTheDriver) {
    const LookupCase& c = GetParam();
    // The declarations are the same for each row, so a new row can use these names without
    // touching the test, while a new sampler kind has to be declared here first. Being uniforms, n
    // and o are not constant expressions: tex2D(s2, c.xy, o) therefore exercises an offset known
    // only at run time, where int2(1, -1) in the same place is a constant one. Rows for 3D
    // samplers widen o by a swizzle such as o.xyy.
    std::string samplers =
        "uniform sampler1D s1; uniform sampler2D s2; uniform sampler3D s3;\n"
        "uniform samplerCUBE sc; uniform samplerRECT sr; uniform sampler1DARRAY a1;\n"
        "uniform sampler2DARRAY a2; uniform isampler2D i2; uniform usamplerRECT ur;\n"
        "uniform usamplerCUBE uc; uniform isampler1DARRAY ia; uniform usampler3D u3;\n"
        "uniform int4 n; uniform int2 o;\n";
    // Both entries name their input c and return a float4, so one lookup text fits either stage
    // and only the semantics differ.
    std::string entry = c.stage == cgc::Stage::Fragment
                            ? "float4 main(float4 c : TEXCOORD0) : COLOR { return "
                            : "float4 main(float4 c : POSITION) : POSITION { return ";
    // The row becomes the whole body. A vertex row with tex2Dlod(s2, c) gives "float4 main(float4
    // c : POSITION) : POSITION { return tex2Dlod(s2, c); }" after the declarations. Since the
    // lookup is the value returned, it cannot be dropped as unused before the driver has checked
    // it. The closing semicolon is added here, so a row must not bring its own.
    cgc::CompileResult compiled = CompileCg(samplers + entry + c.lookup + "; }\n", c.stage);
    // Stops at a refused program, so the driver is not handed the output of a failed compile and
    // the listing is the one failure reported.
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    // The stage must be the one the GLSL was generated for, so both calls take it from the row.
    DriverProgram driver = CompileWithDriver(c.stage, compiled.glsl);
    // This check does not end the test, so control still reaches the deletion below; the generated
    // GLSL is printed after the log because the driver's messages refer to that text and not to
    // the Cg.
    EXPECT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    if (driver.program != 0) glDeleteProgram(driver.program);
}

// The generator names each test after its row, so a single lookup can be picked with a filter.
// Names must be unique within the suite, or gtest stops the run when it registers them.
INSTANTIATE_TEST_SUITE_P(Lookups, TextureFormsTest, ::testing::ValuesIn(kLookups),
                         [](const auto& param) {
                             // Without the prefix the vertex and fragment rows for tex2D(s2, c.xy)
                             // would both be called tex2D_s2__c_xy_ and clash.
                             std::string name =
                                 param.param.stage == cgc::Stage::Vertex ? "vertex_" : "";
                             for (char ch : std::string(param.param.lookup)) {
                                 // Each character that is not a letter or digit becomes one
                                 // underscore, since gtest takes only letters, digits and
                                 // underscores: the vertex row tex2Dlod(s2, c) is named
                                 // vertex_tex2Dlod_s2__c_. Rows that differ only in punctuation,
                                 // such as c + 1 and c - 1, would get the same name. The cast
                                 // matters because isalnum is undefined for a negative char.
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

// Takes the same two gates as the lookups, but with statements in place of an expression, because
// out parameters, locals and clip cannot be tested behind a return.
TEST_P(IntrinsicFormsTest, LinksWithTheDriver) {
    // The body goes between the declaration of r and its return, so it leaves out the last
    // semicolon and must not redeclare r, c, i or the matrices. Starting r at 0 gives a defined
    // result when a body writes only some components or, like clip(c), none: "r.x =
    // determinant(m22)" returns the determinant followed by three zeros. m32 is not square, so
    // mixing up rows and columns tends to show as a type error: its transpose is a float2x3, whose
    // row t[1] fills r.xyz.
    std::string source =
        "float4 main(float4 c : TEXCOORD0, uniform int4 i, uniform float3x2 m32,\n"
        "            uniform float2x2 m22, uniform float4x4 m44) : COLOR\n"
        "{ float4 r = 0; " +
        std::string(GetParam()) + "; return r; }\n";
    // The stage is fixed because some bodies need it: clip discards a fragment and fwidth takes
    // screen-space derivatives, neither of which a vertex shader has.
    cgc::CompileResult compiled = CompileCg(source, cgc::Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    DriverProgram driver = CompileWithDriver(cgc::Stage::Fragment, compiled.glsl);
    EXPECT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    // Only a linked program is left to delete; a refused one was already deleted by
    // CompileWithDriver and came back as 0.
    if (driver.program != 0) glDeleteProgram(driver.program);
}

INSTANTIATE_TEST_SUITE_P(Intrinsics, IntrinsicFormsTest, ::testing::ValuesIn(kIntrinsicBodies));

}  // namespace
}  // namespace cgnodes::test
