// Every texture lookup form of every sampler kind becomes a GLSL lookup the driver
// accepts: the coordinate sizes, the proj/bias/lod splitting of w and the gradient forms
// must meet a real GLSL overload.
#include <gtest/gtest.h>

#include <cctype>

#include "gl_test.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

// Each row is one lookup expression that the test pastes into a one-line entry point, compiles and
// links. No GLSL text is compared: the driver's acceptance is the whole check, so a row shows that
// a form maps to some valid overload, not which one or what it samples. Rows for the same function
// differ mainly in the swizzle of `c`, which sets the size of the coordinate. The row's text also
// supplies its test name.
struct LookupCase {
    cgc::Stage stage;
    // It may use only s1, s2, s3, sc and sr, the samplers declared in the test, and its result
    // must be returnable as float4. It must also stay distinct from its stage's other rows once
    // punctuation has become underscores.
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

TEST_P(TextureFormsTest, LinksWithTheDriver) {
    const LookupCase& c = GetParam();
    // Every program declares all five sampler kinds, so a row can pick any of them without
    // carrying its own declarations.
    std::string samplers =
        "uniform sampler1D s1; uniform sampler2D s2; uniform sampler3D s3;\n"
        "uniform samplerCUBE sc; uniform samplerRECT sr;\n";
    // Only the semantics differ between the stages. `c` is a float4 in both, so the same lookup
    // text fits either entry, and the vertex form returns its lookup as POSITION.
    std::string entry = c.stage == cgc::Stage::Fragment
                            ? "float4 main(float4 c : TEXCOORD0) : COLOR { return "
                            : "float4 main(float4 c : POSITION) : POSITION { return ";
    cgc::CompileResult compiled = CompileCg(samplers + entry + c.lookup + "; }\n", c.stage);
    // Separates a refusal by the Cg compiler from a rejection by the driver, which is reported
    // below with the driver's log.
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    DriverProgram driver = CompileWithDriver(c.stage, compiled.glsl);
    EXPECT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    if (driver.program != 0) glDeleteProgram(driver.program);
}

INSTANTIATE_TEST_SUITE_P(Lookups, TextureFormsTest, ::testing::ValuesIn(kLookups),
                         [](const auto& param) {
                             // The vertex lookups also occur as fragment rows, and gtest rejects
                             // duplicate names, so the prefix keeps them apart.
                             std::string name =
                                 param.param.stage == cgc::Stage::Vertex ? "vertex_" : "";
                             for (char ch : std::string(param.param.lookup)) {
                                 // gtest allows only letters, digits and underscores: "tex2D(s2,
                                 // c.xy)" becomes "tex2D_s2__c_xy_". The cast matters because
                                 // std::isalnum is undefined for negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace cgnodes::test
