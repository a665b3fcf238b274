// Lookups with a depth reference compare, as Cg's do when the application has set the
// texture's compare mode: depth textures of each target that has shadow lookups (1D,
// 2D, rectangle, 1D and 2D arrays) whose texels differ are bound through the runtime
// with GL_COMPARE_REF_TO_TEXTURE and GL_LEQUAL, and read by fragment programs into a
// float target. Each case compares once where the reference passes and once where it
// fails; a sampler read with and without references reads the depth.
#include <Cg/cg.h>
#include <Cg/cgGL.h>
#include <gtest/gtest.h>

#include <vector>

#include "gl_test.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

// The depth of texel (x, y) of layer l, all 4 texels wide: 2D and rectangle textures
// (4x4) hold (x + 4y + 0.5) / 16, 1D ones (x + 0.5) / 4, 2D arrays (4x4x2)
// (x + 4y + 16l + 0.5) / 32 and 1D arrays (4 x 2 layers) (x + 4l + 0.5) / 8.
enum class DepthTexture { D1, D2, Rect, Array1D, Array2D };

struct ShadowCase {
    const char* name;
    const char* sampler;  // the Cg type of `t`
    DepthTexture texture;
    const char* body;  // `o` is a uniform int2 set to (1, 0)
    std::array<float, 4> expected;
    bool compareMode = true;
    const char* listing = "";  // the compile's diagnostics
};

// C4(x, y) is the centre of texel (x, y) of a 4x4 texture.
const char* const kHelpers =
    "float2 C4(float x, float y) { return (float2(x, y) + 0.5) / 4; }\n"
    "float lit(sampler2D m, float4 p) { return tex2Dproj(m, p).x; }\n";

// In each, a passing comparison is 1 and a failing one 0, in (c, c, c, 1).
// clang-format off
static const ShadowCase kCases[] = {
    // Texel (1, 2) holds 0.59375, texel (3, 1) 0.46875.
    {"plain_lookup_compares_its_reference", "sampler2D", DepthTexture::D2,
     "return tex2D(t, float3(C4(1, 2), 0.5)) * 10 + tex2D(t, float3(C4(3, 1), 0.5));",
     {10, 10, 10, 11}},
    {"projective_lookup_divides_the_reference_too", "sampler2D", DepthTexture::D2,
     "return tex2Dproj(t, float4(C4(1, 2) * 2, 1.0, 2)) * 10 + tex2Dproj(t, float4(C4(3, 1) * 4, 2.0, 4));",
     {10, 10, 10, 11}},
    {"level_and_bias_forms", "sampler2D", DepthTexture::D2,
     "return tex2Dcmplod(t, float4(C4(1, 2), 0.6, 0)) * 10 + tex2Dcmpbias(t, float4(C4(1, 2), 0.59, 0));",
     {1, 1, 1, 11}},
    {"offsets_compare_the_texel_they_reach", "sampler2D", DepthTexture::D2,
     "return tex2D(t, float3(C4(0, 2), 0.5), int2(3, -1)) * 10 + tex2D(t, float3(C4(0, 2), 0.5), o)"
     " + tex2Dproj(t, float4(C4(0, 2), 0.5, 1), o) * 100;",
     {101, 101, 101, 111}},
    // The sampler parameter of `lit` is a shadow sampler too.
    {"through_a_function_of_the_program", "sampler2D", DepthTexture::D2,
     "return lit(t, float4(C4(1, 2), 0.5, 1)) * 10 + lit(t, float4(C4(3, 1), 0.5, 1));",
     {10, 10, 10, 10}},
    {"gradients", "sampler2D", DepthTexture::D2,
     "return tex2D(t, float3(C4(1, 2), 0.5), float2(0, 0), float2(0, 0)) * 10"
     " + tex2D(t, float3(C4(3, 1), 0.5), float2(0, 0), float2(0, 0));",
     {10, 10, 10, 11}},
    {"rectangle_in_texels", "samplerRECT", DepthTexture::Rect,
     "return texRECT(t, float3(1.5, 2.5, 0.5)) * 10 + texRECTproj(t, float4(7, 3, 1.0, 2))"
     " + texRECT(t, float3(0.5, 2.5, 0.5), int2(3, -1)) * 100;",
     {10, 10, 10, 111}},
    // Texel 2 holds 0.625, texel 1 0.375, texel 3 0.875.
    {"one_dimensional", "sampler1D", DepthTexture::D1,
     "return tex1D(t, float2(0.625, 0.5)) * 10 + tex1Dproj(t, float3(0.75, 1.0, 2))"
     " + tex1Dcmplod(t, float4(0.875, 0.9, 0, 0)) * 100;",
     {10, 10, 10, 111}},
    // Texel (1, 2) holds 0.796875 in layer 1 and 0.296875 in layer 0.
    {"two_dimensional_array_layers", "sampler2DARRAY", DepthTexture::Array2D,
     "return tex2DARRAY(t, float4(C4(1, 2), 1, 0.75)) * 10 + tex2DARRAY(t, float4(C4(1, 2), 0, 0.75));",
     {10, 10, 10, 11}},
    // Texel 2 holds 0.8125 in layer 1 and 0.3125 in layer 0.
    {"one_dimensional_array_layers", "sampler1DARRAY", DepthTexture::Array1D,
     "return tex1DARRAY(t, float3(0.625, 1, 0.7)) * 10 + tex1DARRAYcmplod(t, float4(0.625, 0, 0.7, 0))"
     " + tex1DARRAYproj(t, float4(1.25, 1, 1.4, 2)) * 100;",
     {110, 110, 110, 111}},
    // Read both ways, the sampler stays a plain one; with the compare mode off, as Cg
    // defines it then, the lookup with a reference reads the depth.
    {"read_both_ways_reads_the_depth", "sampler2D", DepthTexture::D2,
     "return tex2D(t, C4(1, 2)) + tex2D(t, float3(C4(3, 1), 0.0)) * 10;",
     {0.59375f + 4.6875f, 0.59375f + 4.6875f, 0.59375f + 4.6875f, 11}, false,
     "(5) : warning C1521: sampler 't' is read both with and without a depth reference: GLSL "
     "compares only through a shadow sampler, so this lookup reads the depth without comparing it\n"},
};
// clang-format on

struct TextureObject {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
};

TextureObject MakeDepthTexture(DepthTexture which, bool compare) {
    TextureObject texture;
    std::vector<float> depths;
    switch (which) {
        case DepthTexture::D1:
            texture.target = GL_TEXTURE_1D;
            break;
        case DepthTexture::D2:
            texture.target = GL_TEXTURE_2D;
            break;
        case DepthTexture::Rect:
            texture.target = GL_TEXTURE_RECTANGLE;
            break;
        case DepthTexture::Array1D:
            texture.target = GL_TEXTURE_1D_ARRAY;
            break;
        case DepthTexture::Array2D:
            texture.target = GL_TEXTURE_2D_ARRAY;
            break;
    }
    glGenTextures(1, &texture.name);
    glBindTexture(texture.target, texture.name);
    const GLenum format = GL_DEPTH_COMPONENT;
    switch (which) {
        case DepthTexture::D1:
            for (int x = 0; x < 4; ++x) depths.push_back((x + 0.5f) / 4);
            glTexImage1D(GL_TEXTURE_1D, 0, GL_DEPTH_COMPONENT32F, 4, 0, format, GL_FLOAT,
                         depths.data());
            break;
        case DepthTexture::D2:
        case DepthTexture::Rect:
            for (int i = 0; i < 16; ++i) depths.push_back((i + 0.5f) / 16);
            glTexImage2D(texture.target, 0, GL_DEPTH_COMPONENT32F, 4, 4, 0, format, GL_FLOAT,
                         depths.data());
            break;
        case DepthTexture::Array1D:
            for (int i = 0; i < 8; ++i) depths.push_back((i + 0.5f) / 8);
            glTexImage2D(GL_TEXTURE_1D_ARRAY, 0, GL_DEPTH_COMPONENT32F, 4, 2, 0, format, GL_FLOAT,
                         depths.data());
            break;
        case DepthTexture::Array2D:
            for (int i = 0; i < 32; ++i) depths.push_back((i + 0.5f) / 32);
            glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT32F, 4, 4, 2, 0, format,
                         GL_FLOAT, depths.data());
            break;
    }
    glTexParameteri(texture.target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(texture.target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(texture.target, GL_TEXTURE_COMPARE_MODE,
                    compare ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
    glTexParameteri(texture.target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(texture.target, 0);
    return texture;
}

class ShadowLookupTest : public CgFragmentTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowLookupTest, ComparesWhereCgCompares) {
    const ShadowCase& c = GetParam();
    std::string source = kHelpers + std::string("float4 main(uniform ") + c.sampler +
                         " t, uniform int2 o) : COLOR\n{\n" + c.body + "\n}\n";
    CGprogram program =
        cgCreateProgram(context_, CG_SOURCE, source.c_str(), CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context_);
    const char* listing = cgGetLastListing(context_);
    EXPECT_EQ(std::string(listing != nullptr ? listing : ""), c.listing);
    cgGLLoadProgram(program);
    ASSERT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(context_) << "\n"
                                         << cgGetProgramString(program, CG_COMPILED_PROGRAM);
    TextureObject texture = MakeDepthTexture(c.texture, c.compareMode);
    cgGLBindProgram(program);
    cgSetParameter2i(cgGetNamedParameter(program, "o"), 1, 0);
    std::array<float, 4> pixel = DrawWithTexture(cgGetNamedParameter(program, "t"), texture.name);
    glDeleteTextures(1, &texture.name);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pixel[i], c.expected[i]) << "component " << i << "\n"
                                           << cgGetProgramString(program, CG_COMPILED_PROGRAM);
    }
}

INSTANTIATE_TEST_SUITE_P(Lookups, ShadowLookupTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cgnodes::test
