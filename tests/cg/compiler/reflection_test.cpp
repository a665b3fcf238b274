// Reflection: which declarations become parameters and in what order, full names of
// members and elements, semantics kept exactly as written, starting values from
// initialisers (row-major) and which parts the entry really reads.
#include <gtest/gtest.h>

#include <vector>

#include "compile_support.h"
#include "compiler/reflect.h"

namespace {

// Walks the tree depth first, comparing a parameter before its children, and returns the first
// exact match on the full name, or null when there is none. The pointer aims into the caller's
// list, so the FrontEndResult that owns it must stay alive and unchanged while the pointer is
// used.
const cgc::ReflectedParameter* Find(const std::vector<cgc::ReflectedParameter>& list,
                                    const std::string& fullName) {
    for (const cgc::ReflectedParameter& p : list) {
        if (p.fullName == fullName) return &p;
        // A null from one subtree lets the loop go on to the next sibling; returning the recursive
        // result unconditionally would give up after the first one. For "lights[2].color" the
        // subtrees of lights[0] and lights[1] yield null before lights[2] gives the match.
        if (const cgc::ReflectedParameter* child = Find(p.children, fullName)) return child;
    }
    return nullptr;
}

// Joins the short names of one level with single spaces and leaves children out, so one string
// comparison checks which parameters exist, how many and in what order.
std::string TopLevelNames(const std::vector<cgc::ReflectedParameter>& list) {
    std::string names;
    for (const cgc::ReflectedParameter& p : list) names += (names.empty() ? "" : " ") + p.name;
    return names;
}

TEST(Reflection, GlobalUniformsInOrderThenEntryParameters) {
    // notAParameter and alsoNot lack the word `uniform` and must not be listed, while `uniform
    // const float c` must be. The uniform tint stands between uv and depth, so entry parameters
    // have to keep their written order instead of being grouped by kind.
    cgc::FrontEndResult result = cgtest::Front(
        "float a;\n"
        "static float notAParameter = 1;\n"
        "const float alsoNot = 2;\n"
        "uniform float b;\n"
        "sampler2D tex;\n"
        "uniform const float c = 3;\n"
        "void helper() {}\n"
        "float4 main(float2 uv : TEXCOORD0, uniform float4 tint, out float depth : DEPTH,\n"
        "            inout float4 extra : TEXCOORD1, sampler2D noWord : TEXUNIT3) : COLOR {\n"
        "  depth = 0; return tex2D(tex, uv) * a * b * c * tint * notAParameter * alsoNot;\n"
        "}\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    EXPECT_EQ("a b tex c uv tint depth extra noWord", TopLevelNames(result.parameters));
    // The indices count through the name string above: tex is 2, uv 4, tint 5, depth 6, extra 7
    // and noWord 8. A declaration inserted in the source shifts the later ones, so string and
    // indices change together.
    const auto& p = result.parameters;
    EXPECT_EQ(cgc::Variability::Varying, p[4].variability);
    EXPECT_EQ(cgc::Variability::Uniform, p[5].variability);
    EXPECT_EQ(cgc::Direction::Out, p[6].direction);
    EXPECT_EQ(cgc::Direction::InOut, p[7].direction);
    EXPECT_EQ(cgc::Variability::Uniform, p[8].variability) << "a sampler is uniform without the word";
    EXPECT_EQ(cgc::ParamClass::Sampler, p[2].paramClass);
    EXPECT_EQ(cgc::SamplerKind::Tex2D, p[2].sampler);
}

TEST(Reflection, MembersAndElementsHaveFullNames) {
    cgc::FrontEndResult result = cgtest::Front(
        "struct Light { float3 color; float4 position : POSITION; };\n"
        "struct Input { float2 video_size; sampler2D texture : TEXUNIT0; };\n"
        "uniform Light lights[3];\n"
        "float4 main(uniform Input IN) : COLOR {\n"
        "  return tex2D(IN.texture, IN.video_size) + lights[2].color.xyzz;\n"
        "}\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    const cgc::ReflectedParameter* color = Find(result.parameters, "lights[2].color");
    ASSERT_NE(nullptr, color);
    // The short name depends on the kind: a member has just its own name, color, while an element
    // keeps the array's name with its index, lights[1].
    EXPECT_EQ("color", color->name);
    EXPECT_EQ(cgc::ParamClass::Vector, color->paramClass);
    EXPECT_EQ(3, color->columns);
    const cgc::ReflectedParameter* lights = Find(result.parameters, "lights");
    ASSERT_NE(nullptr, lights);
    EXPECT_EQ(cgc::ParamClass::Array, lights->paramClass);
    EXPECT_EQ(3, lights->arraySize);
    // Fatal, because the next lines index into children.
    ASSERT_EQ(3u, lights->children.size());
    EXPECT_EQ("lights[1]", lights->children[1].name);
    EXPECT_EQ("Light", lights->children[1].structName);
    EXPECT_EQ("POSITION", Find(result.parameters, "lights[0].position")->semantic);
    const cgc::ReflectedParameter* texture = Find(result.parameters, "IN.texture");
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ("TEXUNIT0", texture->semantic);
    EXPECT_EQ(cgc::ParamClass::Sampler, texture->paramClass);
}

TEST(Reflection, SemanticsAreKeptExactlyAsWritten) {
    cgc::FrontEndResult result = cgtest::Front(
        "uniform float4 a : register(c4);\n"
        "uniform float4 b : C4;\n"
        "uniform float3 c : Sas.PointLight[0].Position;\n"
        "uniform float4x4 d : WorldViewProjection;\n"
        "uniform float4 e : BUFFER[2];\n"
        "float4 main(float4 p : TEXCOORD7, float4 q : texcoord1) : COLOR { return a + b + c.xyzz + d[0] + e + p + q; }\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    // In reflection order: the five globals, then p and q. register(c4) and C4 stay two different
    // strings, dots and brackets stay part of the semantic, and texcoord1 is not raised to upper
    // case.
    const char* const kExpected[] = {"register(c4)", "C4", "Sas.PointLight[0].Position",
                                     "WorldViewProjection", "BUFFER[2]", "TEXCOORD7", "texcoord1"};
    ASSERT_EQ(std::size(kExpected), result.parameters.size());
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        EXPECT_EQ(kExpected[i], result.parameters[i].semantic);
    }
}

// The text may hold helpers such as `static const float k`, but it has to declare a uniform called
// a, because the loop looks that name up.
struct DefaultCase {
    const char* declaration;
    // Flattened components, floats whatever the declared type: int 7 is 7.0 and true is 1.0. The
    // length counts too, so a float3 without an initialiser needs three zeros, not an empty list.
    std::vector<float> expected;
};

TEST(Reflection, InitialisersGiveRowMajorStartingValues) {
    // Some values worked out: `_m01_m10` of the rows (1, 2) and (3, 4) takes row 0 column 1, then
    // row 1 column 0, giving 2 and 3. mod(-5.5, 2) is -5.5 - 2 * floor(-2.75) = -5.5 + 6 = 0.5,
    // while fmod cuts the quotient to -2 and leaves -1.5. frac(-1.25) is -1.25 + 2 = 0.75.
    // round(-2.5) is a tie and goes to the even -2.
    const DefaultCase kCases[] = {
        {"uniform float a = 2.5;", {2.5f}},
        {"uniform float a = -1;", {-1.0f}},
        {"uniform int a = 7;", {7.0f}},
        {"uniform bool a = true;", {1.0f}},
        {"uniform float3 a = 2;", {2, 2, 2}},
        {"uniform float3 a = float3(1, 2, 3);", {1, 2, 3}},
        {"uniform float4 a = { 1, 2, 3, 4 };", {1, 2, 3, 4}},
        {"uniform float2x2 a = float2x2(1, 2, 3, 4);", {1, 2, 3, 4}},
        {"uniform float2x3 a = { {1, 2, 3}, {4, 5, 6} };", {1, 2, 3, 4, 5, 6}},
        {"uniform float2x2 a = float2x2(float2(1, 2), float2(3, 4));", {1, 2, 3, 4}},
        {"static const float k = 0.5; uniform float2 a = float2(k, k * 4);", {0.5f, 2.0f}},
        {"uniform float3 a = float3(1, 2, 3) * 2;", {2, 4, 6}},
        {"uniform float3 a;", {0, 0, 0}},
        {"uniform float3 a = float3(1, 2, 3) / 0;", {0, 0, 0}},
        // As the program would compute them: int division and `%` round toward zero.
        {"uniform float3 a = float3(7 / 2, -7 / 2, 7 / 2.0);", {3, -3, 3.5f}},
        {"uniform int2 a = int2(-7 % 3, 7 % -3);", {-1, 1}},
        {"uniform float2 a = float2(-5.5 % 2, 5.5 % -2);", {-1.5f, 1.5f}},
        {"static const float4 k = float4(1, 2, 3, 4); uniform float3 a = k.wzx;", {4, 3, 1}},
        {"uniform float2 a = float2x2(1, 2, 3, 4)._m01_m10;", {2, 3}},
        // Library functions of constants, as the generated GLSL computes them.
        {"uniform float3 a = normalize(float3(0, 3, 4));", {0, 0.6f, 0.8f}},
        {"uniform float a = length(float2(3, 4)) + dot(float3(1, 2, 3), float3(4, 5, 6));", {37}},
        {"uniform float3 a = cross(float3(1, 0, 0), float3(0, 1, 0));", {0, 0, 1}},
        {"uniform float4 a = lerp(float4(0, 0, 0, 1), float4(1, 1, 1, 1), 0.25);",
         {0.25f, 0.25f, 0.25f, 1}},
        {"uniform float2 a = max(float2(1, 5), 2);", {2, 5}},
        {"uniform int a = min(7, 3);", {3}},
        {"uniform float3 a = clamp(float3(-1, 0.5, 2), 0, 1) + saturate(-1);", {0, 0.5f, 1}},
        {"uniform float4 a = float4(frac(-1.25), round(-2.5), abs(-3), sqrt(16));",
         {0.75f, -2, 3, 4}},
        {"uniform float3 a = float3(step(0.5, 0.75), smoothstep(0, 1, 0.5), pow(2, 10));",
         {1, 0.5f, 1024}},
        // GLSL's spellings mean GLSL's functions: mod has the sign of y, fmod that of x.
        {"uniform float4 a = float4(mod(-5.5, 2), mod(5.5, -2), fmod(-5.5, 2), fract(-1.25));",
         {0.5f, -0.5f, -1.5f, 0.75f}},
        // No value a float can hold: no starting value.
        {"uniform float a = log(0);", {0}},
        {"uniform float3 a = normalize(float3(0, 0, 0));", {0, 0, 0}},
    };
    for (const DefaultCase& c : kCases) {
        // The appended main does not read a, so the starting value has to be reported even for a
        // parameter the program does not use.
        cgc::FrontEndResult result = cgtest::Front(std::string(c.declaration) +
                                                   "\nfloat4 main() : COLOR { return 0; }\n");
        ASSERT_TRUE(result.ok) << c.declaration << "\n" << cgc::RenderListing(result.diagnostics);
        const cgc::ReflectedParameter* a = Find(result.parameters, "a");
        ASSERT_NE(nullptr, a) << c.declaration;
        // Compares length and floats exactly, without tolerance: normalize(float3(0, 3, 4)) has to
        // yield the very float written 0.6f. A mismatch here lets later cases run, while the two
        // checks above end the test.
        EXPECT_EQ(c.expected, a->defaultValue) << c.declaration;
    }
}

TEST(Reflection, ArrayAndStructStartingValuesReachTheirLeaves) {
    cgc::FrontEndResult result = cgtest::Front(
        "struct P { float2 offset; float weight; };\n"
        "uniform P taps[2] = { { float2(1, 2), 0.25 }, { float2(3, 4), 0.75 } };\n"
        "float4 main() : COLOR { return taps[1].weight; }\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    // taps[1] takes the second inner list, whose first part is the offset. The outer parentheses
    // keep the preprocessor from splitting the macro's arguments at the comma inside the braces.
    EXPECT_EQ((std::vector<float>{3, 4}), Find(result.parameters, "taps[1].offset")->defaultValue);
    EXPECT_EQ(std::vector<float>{0.25f}, Find(result.parameters, "taps[0].weight")->defaultValue);
}

// Referenced means read or written by code the entry reaches, or by the initialisers of
// the globals it reads; a constant index names one element, a variable index the whole
// array.
TEST(Reflection, ReferencedFollowsWhatTheEntryReaches) {
    // The longest chain starts at half_texel: main reads it, its initialiser calls scaled, which
    // reads onlyInInitialiser, and passes texel.x, whose own initialiser reads size. So both
    // uniforms count. main does not reach unusedGlobal, so the uniform behind unusedScale does
    // not.
    cgc::FrontEndResult result = cgtest::Front(
        "struct In { float2 used; float2 unused; float u; float use; };\n"
        "uniform float twelve[12];\n"
        "uniform float onlyInHelper;\n"
        "uniform float neverCalled;\n"
        "uniform float3 table[4];\n"
        "uniform float3 picked[4];\n"
        "uniform float2 size;\n"
        "static float2 texel = 1.0 / size;\n"
        "uniform float onlyInInitialiser;\n"
        "uniform float inUnusedInitialiser;\n"
        "float helper() { return onlyInHelper; }\n"
        "float dead() { return neverCalled; }\n"
        "float scaled(float x) { return x * onlyInInitialiser; }\n"
        "float unusedScale(float x) { return x * inUnusedInitialiser; }\n"
        "static float half_texel = scaled(texel.x);\n"
        "static float unusedGlobal = unusedScale(2);\n"
        "float4 main(uniform In IN, uniform int i, float2 uv : TEXCOORD0) : COLOR {\n"
        "  return float4(IN.used, helper(), table[i].x + picked[2].y + half_texel + IN.use + twelve[10]);\n"
        "}\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    struct Expectation {
        const char* name;
        bool referenced;
    };
    // IN.use and IN.used begin with IN.u, and twelve[10] shares its first characters with
    // twelve[1], yet IN.u and twelve[1] must stay false: marking has to compare whole names and
    // indices, not prefixes. The variable index in table[i] marks table[3] too.
    const Expectation kExpected[] = {
        {"IN", true},          {"IN.used", true},     {"IN.unused", false},
        {"onlyInHelper", true}, {"neverCalled", false}, {"table[3]", true},
        {"picked[2]", true},   {"picked[1]", false},  {"uv", false},
        {"size", true},        {"IN.use", true},      {"IN.u", false},
        {"twelve[10]", true},  {"twelve[1]", false},
        // main runs a global's initialiser, and the functions it calls, before the entry.
        {"onlyInInitialiser", true}, {"inUnusedInitialiser", false},
    };
    for (const Expectation& e : kExpected) {
        const cgc::ReflectedParameter* p = Find(result.parameters, e.name);
        ASSERT_NE(nullptr, p) << e.name;
        EXPECT_EQ(e.referenced, p->referenced) << e.name;
    }
}

// In a varying struct, samplers and members written `uniform` are uniforms, with all
// they hold; a struct of nothing else is a uniform parameter. A sampler global given
// another sampler names that one and is no parameter.
TEST(Reflection, UniformMembersOfVaryingStructs) {
    // PREV holds one uniform member and one sampler, so the whole parameter turns uniform. ORIG
    // stays varying because of tex_coord, while its size member passes `uniform` down to
    // size.video, whose own struct does not say it.
    cgc::FrontEndResult result = cgtest::Front(
        "struct sizes { float2 video; float2 texture; };\n"
        "struct orig { float2 tex_coord; uniform sizes size; sampler2D texture; };\n"
        "struct prev { uniform float2 video_size; sampler2D texture; };\n"
        "uniform sampler2D decal;\nsampler2D alias = decal;\n"
        "float4 main(orig ORIG, prev PREV, out float4 c : COLOR) : COLOR {\n"
        "  return tex2D(ORIG.texture, ORIG.tex_coord) + tex2D(PREV.texture, PREV.video_size)"
        " + tex2D(alias, ORIG.size.video);\n"
        "}\n");
    ASSERT_TRUE(result.ok) << cgc::RenderListing(result.diagnostics);
    // alias is absent although main samples through it, because it stands for decal.
    EXPECT_EQ("decal ORIG PREV c", TopLevelNames(result.parameters));
    struct Expectation {
        const char* name;
        cgc::Variability variability;
    };
    const Expectation kExpected[] = {
        {"ORIG", cgc::Variability::Varying},         {"ORIG.tex_coord", cgc::Variability::Varying},
        {"ORIG.size", cgc::Variability::Uniform},    {"ORIG.size.video", cgc::Variability::Uniform},
        {"ORIG.texture", cgc::Variability::Uniform}, {"PREV", cgc::Variability::Uniform},
        {"PREV.video_size", cgc::Variability::Uniform},
    };
    for (const Expectation& e : kExpected) {
        const cgc::ReflectedParameter* p = Find(result.parameters, e.name);
        ASSERT_NE(nullptr, p) << e.name;
        EXPECT_EQ(e.variability, p->variability) << e.name;
        EXPECT_EQ(cgc::Direction::In, p->direction) << e.name;
    }
}

TEST(Reflection, EntryIsFoundByNameAndRequired) {
    // The second argument names the entry, which need not be main; an empty listing means no
    // diagnostics.
    EXPECT_EQ("", cgtest::Listing("float4 vshader() : POSITION { return 0; }", "vshader"));
    EXPECT_EQ("(0) : error C1217: entry function 'main' not found (the program defines vshader)\n",
              cgtest::Listing("float4 vshader() : POSITION { return 0; }", "main"));
    // Of seven functions six are named, and the dots stand for f6. f0 is both declared and defined
    // but must appear once.
    EXPECT_EQ("(0) : error C1217: entry function 'main' not found (the program defines f0, f1, f2, f3, "
              "f4, f5, ...)\n",
              cgtest::Listing("float f0(); float f0() { return 0; } float f1() { return 0; }\n"
                              "float f2() { return 0; } float f3() { return 0; } float f4() { return 0; }\n"
                              "float f5() { return 0; } float f6() { return 0; }",
                              "main"));
    EXPECT_EQ("(0) : error C1217: entry function 'main' not found\n", cgtest::Listing("float x;", "main"));
    EXPECT_EQ("(1) : error C1217: entry function 'proto' is declared but never defined\n",
              cgtest::Listing("float4 proto();", "proto"));
}

}  // namespace
