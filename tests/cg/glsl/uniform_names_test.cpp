// The reflected uniforms' link to the generated program: the GLSL name of each live
// leaf (struct members, array elements, renamed members) is one the driver knows, dead
// uniforms have none, and samplers take their TEXUNITn/register(sn) unit or else the
// lowest free units in declaration order.
#include <gtest/gtest.h>

#include <functional>

#include "gl_test.h"
#include "compiler/glsl_uniforms.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

// Units 1 and 3 are claimed by b and c, so the samplers without a semantic share what is left in
// declaration order, globals before main's parameters: a gets 0, IN.texture 2 and d 4. The body
// reads a different member from each element of lights, which puts both array indices into the
// names under test, and it never reads unusedUniform, which makes that one dead.
static const char kProgram[] =
    "struct Light { float3 color; float4 pos; };\n"
    "struct input { float2 video_size; sampler2D texture; };\n"
    "uniform Light lights[2];\n"
    "uniform sampler2D a;\n"
    "uniform sampler2D b : TEXUNIT1;\n"
    "uniform float4 unusedUniform;\n"
    "float4 main(float2 uv : TEXCOORD0, uniform input IN, uniform sampler2D c : register(s3),\n"
    "            uniform sampler2D d, uniform float2x3 m) : COLOR\n"
    "{\n"
    "    return tex2D(a, uv) + tex2D(b, uv) + tex2D(IN.texture, uv * IN.video_size)\n"
    "         + tex2D(c, uv) + tex2D(d, uv) + lights[1].color.xyzz + mul(m, "
    "lights[0].pos.xyz).xyxy;\n"
    "}\n";

// Searches depth first, testing a node before its children. Nodes carry their full path, so the
// same name is passed down unchanged. The result points into the given tree and is valid only as
// long as that tree; nullptr means no node has the name.
const cgc::ReflectedParameter* Find(const std::vector<cgc::ReflectedParameter>& nodes,
                                    const std::string& fullName) {
    for (const cgc::ReflectedParameter& node : nodes) {
        if (node.fullName == fullName) return &node;
        if (const cgc::ReflectedParameter* inner = Find(node.children, fullName)) return inner;
    }
    return nullptr;
}

// What one leaf must reflect as. An empty glslName stands for a uniform without a counterpart in
// the generated program, and a textureUnit of -1 for a leaf that has no unit.
struct LeafCase {
    const char* fullName;
    const char* glslName;
    int textureUnit;
};

// clang-format off
static const LeafCase kLeaves[] = {
    {"lights[1].color", "lights[1].color", -1},
    {"lights[0].pos", "lights[0].pos", -1},
    {"IN.video_size", "IN.video_size", -1},
    {"IN.texture", "IN._utexture", 2},
    {"a", "a", 0},
    {"b", "b", 1},
    {"c", "c", 3},
    {"d", "d", 4},
    {"m", "m", -1},
    {"unusedUniform", "", -1},
};
// clang-format on

class UniformNamesTest : public GLTest {};

TEST_F(UniformNamesTest, LeavesNameTheirGlslUniformAndSamplersTheirUnit) {
    cgc::CompileResult compiled = CompileCg(kProgram, cgc::Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    DriverProgram driver = CompileWithDriver(cgc::Stage::Fragment, compiled.glsl);
    // The location queries below need a linked program, so a failure here ends the test and prints
    // the driver's log with the GLSL.
    ASSERT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;
    for (const LeafCase& leaf : kLeaves) {
        SCOPED_TRACE(leaf.fullName);
        const cgc::ReflectedParameter* node = Find(compiled.parameters, leaf.fullName);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->glslName, leaf.glslName);
        EXPECT_EQ(node->textureUnit, leaf.textureUnit);
        // A dead uniform has no name to look up. For the others the driver returns -1 when a name
        // is unknown or not active, so a live leaf has to be really used by kProgram to pass.
        if (!node->glslName.empty()) {
            EXPECT_GE(glGetUniformLocation(driver.program, node->glslName.c_str()), 0)
                << compiled.glsl;
        }
    }
    glDeleteProgram(driver.program);
}

// Here x is declared before y, but y's semantic names unit 0. Handing out units in a single pass
// would give 0 to x as well; with y's claim taken first, x gets 1 and z gets 2.
TEST(UniformNames, SemanticUnitsAreClaimedBeforeFreeOnesAreHandedOut) {
    cgc::CompileResult compiled = CompileCg(
        "float4 main(float2 uv : TEXCOORD0, uniform sampler2D x, uniform sampler2D y : TEXUNIT0,\n"
        "            uniform sampler2D z) : COLOR { return tex2D(x, uv) + tex2D(y, uv) + tex2D(z, "
        "uv); }",
        cgc::Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    EXPECT_EQ(Find(compiled.parameters, "x")->textureUnit, 1);
    EXPECT_EQ(Find(compiled.parameters, "y")->textureUnit, 0);
    EXPECT_EQ(Find(compiled.parameters, "z")->textureUnit, 2);
}

TEST(UniformNames, SemanticsThatFixATextureUnit) {
    // Letter case and spaces inside the parentheses do not matter, and a profile may precede the
    // register. TEXCOORD1 begins like TEX1 yet fixes no unit, nor does a c register or a name
    // without a number.
    const std::pair<const char*, int> kSemantics[] = {
        {"TEXUNIT3", 3},     {"texunit15", 15}, {"register(s2)", 2}, {"register(ps_3_0, s5)", 5},
        {"register( s 1 )", 1}, {"TEX1", 1},    {"TEXCOORD1", -1},  {"register(c4)", -1},
        {"TEXUNIT", -1},     {"TEX", -1},       {"C4", -1}};
    for (const auto& [semantic, unit] : kSemantics) {
        EXPECT_EQ(cgc::SemanticTextureUnit(semantic), unit) << semantic;
    }
}

// A struct's or an array's semantic gives its samplers without one of their own its
// units in member order; the free units go round them.
TEST(UniformNames, SamplersTakeTheUnitsOfTheirStructsSemantic) {
    // PASS counts up from 2: texture takes 2, other keeps its own 7 without using up a number, and
    // last takes 3. The array t counts from 5, and t[0] holds its unit although only t[1] is read.
    // That leaves 0 as the lowest unit for free.
    cgc::CompileResult compiled = CompileCg(
        "struct prev { float2 video_size; sampler2D texture; sampler2D other : TEXUNIT7;"
        " sampler2D last; };\n"
        "float4 main(prev PASS : TEXUNIT2, uniform sampler2D t[2] : TEXUNIT5,\n"
        "            uniform sampler2D free) : COLOR\n"
        "{ return tex2D(PASS.texture, PASS.video_size) + tex2D(PASS.other, PASS.video_size)"
        " + tex2D(PASS.last, PASS.video_size) + tex2D(t[1], PASS.video_size) + tex2D(free, float2(0.5)); }",
        cgc::Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    const std::pair<const char*, int> kUnits[] = {{"PASS.texture", 2}, {"PASS.other", 7},
                                                  {"PASS.last", 3},    {"t[0]", 5},
                                                  {"t[1]", 6},         {"free", 0}};
    for (const auto& [name, unit] : kUnits) {
        ASSERT_NE(Find(compiled.parameters, name), nullptr) << name;
        EXPECT_EQ(Find(compiled.parameters, name)->textureUnit, unit) << name;
    }
}

}  // namespace
}  // namespace cgnodes::test
