// Texture lookups of every sampler target read the texels Cg means: textures whose texels
// hold their own position (x, y, level or layer) are bound through the runtime
// (cgGLSetTextureParameter, cgGLEnableTextureParameter, so each sampler type must land on
// its GL target) and read by fragment programs into a float target, exactly. Texel
// offsets constant or not, fetches with a level, sizes, array layers, integer samplers
// and the typed lookups of older Cg each get a case.
#include <Cg/cg.h>
#include <Cg/cgGL.h>
#include <gtest/gtest.h>

#include <vector>

#include "gl_test.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

// The textures the cases read. Float texels are (x, y, level, 1) for 1D and 2D targets,
// (x, y, z, 1) for 3D, (x, layer, 0, 1) and (x, y, layer, 1) for arrays; integer texels
// are (x, -y, 7, 100000 + x), unsigned ones (x, y, 2000000000, 5).
enum class Texture { D1, D2, D3, Rect, Array1D, Array2D, Int2D, Unsigned2D };

struct LookupCase {
    const char* name;
    const char* sampler;  // the Cg type of `t`
    Texture texture;
    const char* body;  // the entry's body; `o` is a uniform int2 set to (1, -2), and `k` a
                       // const one that starts at (3, 3) and is set to (-1, 1)
    std::array<float, 4> expected;
};

// C16(x, y) is the centre of texel (x, y) of a 16x16 level; C8 of an 8x8 one.
const char* const kHelpers =
    "float2 C16(float x, float y) { return (float2(x, y) + 0.5) / 16; }\n"
    "float2 C8(float x, float y) { return (float2(x, y) + 0.5) / 8; }\n";
// A wrapper, as shipped include files have them: the offset is no constant inside it,
// nor is a const parameter's default.
const char* const kLook =
    "float4 look(sampler2D s, float2 uv, int2 offset) { return tex2D(s, uv, offset); }\n"
    "float4 shifted(sampler2D s, float2 uv, const int2 by = int2(2, 2)) { return tex2D(s, uv, by); }\n";

// clang-format off
static const LookupCase kCases[] = {
    {"plain", "sampler2D", Texture::D2, "return tex2D(t, C16(5, 6));", {5, 6, 0, 1}},
    {"constant_offset", "sampler2D", Texture::D2, "return tex2D(t, C16(5, 6), int2(1, -2));", {6, 4, 0, 1}},
    // An int offset of a 2D lookup moves both axes, as Cg widens an int to an int2.
    {"int_offset_of_2d_lookup", "sampler2D", Texture::D2, "return tex2D(t, C16(5, 6), 1);", {6, 7, 0, 1}},
    {"variable_offset", "sampler2D", Texture::D2, "return tex2D(t, C16(5, 6), o);", {6, 4, 0, 1}},
    {"offset_beyond_gl_range", "sampler2D", Texture::D2, "return tex2D(t, C16(3, 6), int2(9, -6));", {12, 0, 0, 1}},
    {"offset_through_a_function", "sampler2D", Texture::D2,
     "return look(t, C16(5, 6), int2(-3, 2));", {2, 8, 0, 1}},
    {"offset_given_for_a_const_parameter_with_a_default", "sampler2D", Texture::D2,
     "return shifted(t, C16(5, 6), int2(-1, 1));", {4, 7, 0, 1}},
    {"offset_of_a_const_uniform_is_the_applications", "sampler2D", Texture::D2,
     "return tex2D(t, C16(5, 6), k);", {4, 7, 0, 1}},
    {"shadow_coordinate_with_offset", "sampler2D", Texture::D2,
     "return tex2D(t, float3(C16(5, 6), 0.5), int2(1, 1));", {6, 7, 0, 1}},
    // Read only with references, `t` is a shadow sampler; a colour texture (no compare
    // mode) reads its texel whole through it, as the Cg Tutorial's projector does.
    {"projective_shadow_form_of_a_colour_texture", "sampler2D", Texture::D2,
     "return tex2Dproj(t, float4(C16(5, 6) * 2, 0.5, 2));", {5, 6, 0, 1}},
    {"gradients_with_offset", "sampler2D", Texture::D2,
     "return tex2D(t, C16(5, 6), float2(0, 0), float2(0, 0), int2(2, 0));", {7, 6, 0, 1}},
    {"proj_with_offset", "sampler2D", Texture::D2,
     "return tex2Dproj(t, float3(C16(5, 6) * 2, 2), int2(-1, 0));", {4, 6, 0, 1}},
    {"proj_with_variable_offset", "sampler2D", Texture::D2,
     "return tex2Dproj(t, float4(C16(5, 6) * 4, 0, 4), o);", {6, 4, 0, 1}},
    {"lod_reads_the_level", "sampler2D", Texture::D2, "return tex2Dlod(t, float4(C8(2, 3), 0, 1));", {2, 3, 1, 1}},
    {"lod_with_offset", "sampler2D", Texture::D2,
     "return tex2Dlod(t, float4(C8(2, 3), 0, 1), int2(1, 1));", {3, 4, 1, 1}},
    {"lod_with_variable_offset_moves_texels_of_that_level", "sampler2D", Texture::D2,
     "return tex2Dlod(t, float4(C8(2, 3), 0, 1), o);", {3, 1, 1, 1}},
    {"fetch_with_level", "sampler2D", Texture::D2, "return tex2Dfetch(t, int4(3, 2, 0, 1));", {3, 2, 1, 1}},
    {"fetch_with_offset", "sampler2D", Texture::D2,
     "return tex2Dfetch(t, int4(3, 2, 0, 1), int2(1, 2)) + tex2Dfetch(t, int4(3, 2, 0, 0), o) * 10;",
     {44, 4, 1, 11}},
    {"glsl_texel_fetch_offset", "sampler2D", Texture::D2,
     "return texelFetchOffset(t, int2(3, 2), 1, int2(1, 2));", {4, 4, 1, 1}},
    {"size_of_levels", "sampler2D", Texture::D2,
     "return float4(tex2Dsize(t, 0).xy, tex2Dsize(t, 2).xz);", {16, 16, 4, 0}},
    {"typed_lookup_of_one_component", "sampler2D", Texture::D2, "return f1tex2D(t, C16(5, 6));", {5, 5, 5, 5}},
    {"typed_lookup_of_two_components", "sampler2D", Texture::D2,
     "return float4(h2tex2D(t, C16(5, 6)), 9, 9);", {5, 6, 9, 9}},
    {"typed_lookup_of_three_components", "sampler2D", Texture::D2,
     "return float4(x3tex2Dlod(t, float4(C8(2, 3), 0, 1)), 9);", {2, 3, 1, 9}},
    {"1d_offset_fetch_and_size", "sampler1D", Texture::D1,
     "return float4(tex1D(t, 5.5 / 16, 2).x, tex1Dfetch(t, int4(3, 0, 0, 2)).xz, tex1Dsize(t, 1).x);",
     {7, 3, 2, 8}},
    {"3d_offset_and_size", "sampler3D", Texture::D3,
     "return float4(tex3D(t, (float3(1, 2, 3) + 0.5) / 8, int3(1, 1, -1)).xyz, tex3Dsize(t, 0).z);",
     {2, 3, 2, 8}},
    {"rect_offsets_in_texels", "samplerRECT", Texture::Rect,
     "return float4(texRECT(t, float2(5.5, 3.5), int2(2, 1)).xy, texRECT(t, float2(5.5, 3.5), o).xy);",
     {7, 4, 6, 1}},
    {"rect_fetch_and_size", "samplerRECT", Texture::Rect,
     "return float4(texRECTfetch(t, int4(5, 3, 0, 0), int2(1, 1)).xy, texRECTsize(t, 0).xy);",
     {6, 4, 16, 8}},
    {"1d_array_layer", "sampler1DARRAY", Texture::Array1D,
     "return float4(tex1DARRAY(t, float2(5.5 / 16, 2)).xy, tex1DARRAY(t, float2(5.5 / 16, 1), 1).xy);",
     {5, 2, 6, 1}},
    {"1d_array_fetch_and_size", "sampler1DARRAY", Texture::Array1D,
     "return float4(tex1DARRAYfetch(t, int4(4, 1, 0, 0)).xy, tex1DARRAYsize(t, 0).xy);", {4, 1, 16, 3}},
    {"2d_array_layer", "sampler2DARRAY", Texture::Array2D,
     "return tex2DARRAY(t, float3(C8(2, 3), 1));", {2, 3, 1, 1}},
    {"2d_array_layer_with_offset", "sampler2DARRAY", Texture::Array2D,
     "return tex2DARRAY(t, float3(C8(2, 3), 2), int2(1, 0)) + tex2DARRAY(t, float3(C8(2, 3), 0), o) * 10;",
     {33, 13, 2, 11}},
    {"2d_array_proj_divides_the_image_coordinate_only", "sampler2DARRAY", Texture::Array2D,
     "return tex2DARRAYproj(t, float4(C8(2, 3) * 2, 1, 2));", {2, 3, 1, 1}},
    {"2d_array_fetch_and_size", "sampler2DARRAY", Texture::Array2D,
     "return float4(tex2DARRAYfetch(t, int4(1, 2, 2, 0)).xyz, tex2DARRAYsize(t, 0).z);", {1, 2, 2, 3}},
    {"2d_array_size", "sampler2DARRAY", Texture::Array2D, "return float4(tex2DARRAYsize(t, 0), 0);", {8, 8, 3, 0}},
    {"int_sampler_value", "isampler2D", Texture::Int2D,
     "int4 v = tex2D(t, (float2(1, 2) + 0.5) / 4); return v;", {1, -2, 7, 100001}},
    {"int_sampler_fetch", "isampler2D", Texture::Int2D,
     "return tex2Dfetch(t, int4(3, 1, 0, 0), int2(-1, 1));", {2, -2, 7, 100002}},
    {"unsigned_sampler_reads_as_int", "usampler2D", Texture::Unsigned2D,
     "int4 v = tex2D(t, (float2(3, 0) + 0.5) / 4); return v;", {3, 0, 2000000000, 5}},
};
// clang-format on

struct TextureObject {
    GLenum target;
    GLuint name = 0;
};

std::vector<float> FloatTexels(int width, int height, int depth, float third) {
    std::vector<float> texels;
    for (int z = 0; z < depth; ++z) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                texels.insert(texels.end(), {float(x), float(y), depth > 1 ? float(z) : third, 1.0f});
            }
        }
    }
    return texels;
}

void Nearest(GLenum target) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (target == GL_TEXTURE_3D) glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

// Every level of a 16-texel 1D or 16x16 2D texture, each texel holding its level.
void FillLevels(GLenum target) {
    for (int level = 0, size = 16; size >= 1; ++level, size /= 2) {
        int height = target == GL_TEXTURE_2D ? size : 1;
        std::vector<float> texels = FloatTexels(size, height, 1, float(level));
        if (target == GL_TEXTURE_2D) {
            glTexImage2D(target, level, GL_RGBA32F, size, size, 0, GL_RGBA, GL_FLOAT, texels.data());
        } else {
            glTexImage1D(target, level, GL_RGBA32F, size, 0, GL_RGBA, GL_FLOAT, texels.data());
        }
    }
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
}

TextureObject MakeTexture(Texture which) {
    static const GLenum kTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_RECTANGLE,
                                      GL_TEXTURE_1D_ARRAY, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_2D, GL_TEXTURE_2D};
    TextureObject texture{kTargets[static_cast<int>(which)]};
    glGenTextures(1, &texture.name);
    glBindTexture(texture.target, texture.name);
    Nearest(texture.target);
    switch (which) {
        case Texture::D1:
        case Texture::D2: FillLevels(texture.target); break;
        case Texture::D3:
            glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA32F, 8, 8, 8, 0, GL_RGBA, GL_FLOAT, FloatTexels(8, 8, 8, 0).data());
            break;
        case Texture::Rect:
            glTexImage2D(GL_TEXTURE_RECTANGLE, 0, GL_RGBA32F, 16, 8, 0, GL_RGBA, GL_FLOAT,
                         FloatTexels(16, 8, 1, 0).data());
            break;
        case Texture::Array1D:  // the layers are the rows
            glTexImage2D(GL_TEXTURE_1D_ARRAY, 0, GL_RGBA32F, 16, 3, 0, GL_RGBA, GL_FLOAT,
                         FloatTexels(16, 3, 1, 0).data());
            break;
        case Texture::Array2D:
            glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA32F, 8, 8, 3, 0, GL_RGBA, GL_FLOAT,
                         FloatTexels(8, 8, 3, 0).data());
            break;
        case Texture::Int2D: {
            std::vector<GLint> texels;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 4; ++x) texels.insert(texels.end(), {x, -y, 7, 100000 + x});
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32I, 4, 4, 0, GL_RGBA_INTEGER, GL_INT, texels.data());
            break;
        }
        case Texture::Unsigned2D: {
            std::vector<GLuint> texels;
            for (GLuint y = 0; y < 4; ++y) {
                for (GLuint x = 0; x < 4; ++x) texels.insert(texels.end(), {x, y, 2000000000u, 5u});
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32UI, 4, 4, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT,
                         texels.data());
            break;
        }
    }
    glBindTexture(texture.target, 0);
    return texture;
}

class TextureLookupTest : public CgFragmentTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(TextureLookupTest, ReadsTheTexelsCgMeans) {
    const LookupCase& c = GetParam();
    std::string look = std::string(c.sampler) == "sampler2D" ? kLook : "";
    std::string source = kHelpers + look + "float4 main(float4 uv : TEXCOORD0, uniform " +
                         c.sampler + " t, uniform int2 o,\n"
                         "const uniform int2 k = int2(3, 3)) : COLOR\n{\n" + c.body + "\n}\n";
    CGprogram program = cgCreateProgram(context_, CG_SOURCE, source.c_str(), CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context_);
    cgGLLoadProgram(program);
    ASSERT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(context_) << "\n"
                                         << cgGetProgramString(program, CG_COMPILED_PROGRAM);
    CGparameter sampler = cgGetNamedParameter(program, "t");
    EXPECT_EQ(std::string(c.sampler), cgGetTypeString(cgGetParameterType(sampler)));
    EXPECT_EQ(cgGetParameterType(sampler), cgGetType(c.sampler));

    TextureObject texture = MakeTexture(c.texture);
    cgGLBindProgram(program);
    cgSetParameter2i(cgGetNamedParameter(program, "o"), 1, -2);
    cgSetParameter2i(cgGetNamedParameter(program, "k"), -1, 1);
    std::array<float, 4> pixel = DrawWithTexture(sampler, texture.name);
    glDeleteTextures(1, &texture.name);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pixel[i], c.expected[i]) << "component " << i << "\n"
                                           << cgGetProgramString(program, CG_COMPILED_PROGRAM);
    }
}

INSTANTIATE_TEST_SUITE_P(Lookups, TextureLookupTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace cgnodes::test
