// Real Cg programs through the whole runtime: compiled by cgCreateProgram, loaded by
// the driver, bound and drawn. The pixel cases of the hand-written GLSL suite again,
// now from Cg source, and every kind of uniform read back from the generated program
// by the GLSL name the generator reported.
#include <gtest/gtest.h>

#include "pixel_fixture.h"

namespace cgnodes::test {
namespace {

// Compiles Cg source, draws a quad with it and checks pixels, except for the last test, which sets
// uniforms and compares the values GL holds. LoadedCg leaves its program bound and its profile
// enabled, so a later draw uses whatever was last bound for each stage, and the order of steps
// within a test matters. The shared vertex program sends the uniform colour to COLOR0 and constant
// blue to TEXCOORD1, so a pixel's colour tells which output the fragment stage read.
const char* kTransformVertex = R"(
void main(float4 position : POSITION,
          uniform float4x4 mvp,
          uniform float4 color,
          out float4 oPosition : POSITION,
          out float4 oColor : COLOR0,
          out float4 oTex1 : TEXCOORD1)
{
    oPosition = mul(mvp, position);
    oColor = color;
    oTex1 = float4(0, 0, 1, 1);
})";

using CgProgramTest = PixelGLTest;

TEST_F(CgProgramTest, ConstantAndUniformColour) {
    LoadedCg(CG_PROFILE_ARBFP1, "float4 main() : COLOR { return float4(0, 1, 0, 1); }");
    DrawQuad();
    ExpectPixel(32, 32, {0, 255, 0, 255});
    // The first program is not unbound, so a pixel that is no longer green also shows the fp40
    // program took over the fragment stage.
    CGprogram uniform =
        LoadedCg(CG_PROFILE_FP40, "float4 main(uniform float4 color) : COLOR { return color; }");
    cgGLSetParameter4f(cgGetNamedParameter(uniform, "color"), 1, 0.5f, 0, 1);
    DrawQuad();
    ExpectPixel(32, 32, {255, 128, 0, 255});
}

TEST_F(CgProgramTest, MulByStateMatrixAndBySetMatrices) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL applies the later call to the vertex first: x in -1..1 is scaled to -0.25..0.25, then
    // moved to 0.25..0.75, which is pixels 40 to 56 of 64. Pixel 48 is the centre, and 38 lies
    // just left of the edge.
    glTranslatef(0.5f, 0, 0);
    glScalef(0.25f, 0.25f, 1);
    CGprogram vertex = LoadedCg(CG_PROFILE_ARBVP1, kTransformVertex);
    CGparameter mvp = cgGetNamedParameter(vertex, "mvp");
    cgGLSetParameter4f(cgGetNamedParameter(vertex, "color"), 1, 1, 0, 1);
    // Takes the matrices as GL holds them at this call, so the modelview must be set up before it.
    cgGLSetStateMatrixParameter(mvp, CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
    DrawQuad();
    ExpectPixel(48, 32, {255, 255, 0, 255});
    ExpectPixel(38, 32, {0, 0, 0, 255});

    // Row 0 gives 0.25x - 0.5 and row 1 gives 0.25y + 0.5, so the quad lands on pixels 8 to 24 by
    // 40 to 56. Uploaded transposed, the two offsets would feed w instead of x and y.
    const float rowMajor[16] = {0.25f, 0, 0, -0.5f, 0, 0.25f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1};
    float columnMajor[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) columnMajor[4 * c + r] = rowMajor[4 * r + c];
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "row-major" : "column-major");
        // Without the clear, the second pass could succeed on pixels the first one left.
        glClear(GL_COLOR_BUFFER_BIT);
        if (pass == 0) cgGLSetMatrixParameterfr(mvp, rowMajor);
        if (pass == 1) cgGLSetMatrixParameterfc(mvp, columnMajor);
        DrawQuad();
        ExpectPixel(16, 48, {255, 255, 0, 255});
        ExpectPixel(48, 32, {0, 0, 0, 255});
    }
}

TEST_F(CgProgramTest, TextureLookupThroughTexunit) {
    GLuint texture = MakeQuadrantTexture();
    CGprogram fragment = LoadedCg(CG_PROFILE_ARBFP1, R"(
float4 main(float2 uv : TEXCOORD0, uniform sampler2D decal : TEXUNIT2) : COLOR
{
    return tex2D(decal, uv);
})");
    CGparameter decal = cgGetNamedParameter(fragment, "decal");
    cgGLSetTextureParameter(decal, texture);
    // Setting only records the texture; enabling binds it to the sampler's unit, here 2, which the
    // test never selects itself.
    cgGLEnableTextureParameter(decal);
    DrawQuad();
    ExpectQuadrantColours(8, 56, kPixelTolerance);
    cgGLDisableTextureParameter(decal);
    glDeleteTextures(1, &texture);
}

TEST_F(CgProgramTest, SeparateStagesMeetBySemanticAndFallBack) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CGprogram vertex = LoadedCg(CG_PROFILE_ARBVP1, kTransformVertex);
    cgGLSetStateMatrixParameter(cgGetNamedParameter(vertex, "mvp"), CG_GL_MODELVIEW_PROJECTION_MATRIX,
                                CG_GL_MATRIX_IDENTITY);
    cgGLSetParameter4f(cgGetNamedParameter(vertex, "color"), 1, 0, 0, 1);
    LoadedCg(CG_PROFILE_ARBFP1, "float4 main(float4 t : TEXCOORD1) : COLOR { return t; }");
    DrawQuad();
    ExpectPixel(32, 32, {0, 0, 255, 255});
    // With no fragment program, the fixed-function stage shows the vertex program's red COLOR0
    // rather than the blue TEXCOORD1.
    cgGLUnbindProgram(CG_PROFILE_ARBFP1);
    DrawQuad();
    ExpectPixel(32, 32, {255, 0, 0, 255});
    // The swizzle turns glColor's magenta (1, 0, 1) into cyan (0, 1, 1). The vertex program's red
    // would have come out blue, so the pixel also proves that stage was unbound.
    LoadedCg(CG_PROFILE_ARBFP1, "float4 main(float4 c : COLOR0) : COLOR { return c.gbra; }");
    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    DrawQuad();
    ExpectPixel(32, 32, {0, 255, 255, 255}, "fixed-function vertex stage feeds COLOR0 from glColor");
}

TEST_F(CgProgramTest, UniformsReachTheGeneratedProgram) {
    // Each uniform read back below feeds the result, since a GLSL compiler may drop an unused one
    // and leave nothing to query.
    CGprogram fragment = LoadedCg(CG_PROFILE_ARBFP1, R"(
struct input { float2 video_size; float2 texture_size; };
struct Light { float3 position; float4 color; };
uniform Light lights[2];
uniform float weights[3];
uniform float4x3 m43;
uniform float2x4 m24;
float4 main(uniform input IN, uniform float4 tint = float4(0.5, 0.25, 0.125, 1)) : COLOR
{
    float4 sum = tint + float4(IN.video_size, IN.texture_size) + lights[1].color;
    sum.xyz += lights[0].position + m43[3] + m24[1].xyz;
    return sum * weights[2] + weights[0];
})");
    using V = std::vector<float>;
    EXPECT_EQ(GLValueOf(fragment, cgGetNamedParameter(fragment, "tint"), 4), (V{0.5f, 0.25f, 0.125f, 1}))
        << "the initialiser reaches GL at load";
    struct Case {
        const char* name;
        V values;
    };
    const Case vectors[] = {
        {"IN.video_size", {640, 480}},
        {"IN.texture_size", {1024, 512}},
        {"lights[1].color", {0.1f, 0.2f, 0.3f, 0.4f}},
        {"lights[0].position", {1, 2, 3}},
        {"weights[2]", {0.75f}},
        {"weights[0]", {-1}},
    };
    for (const Case& c : vectors) {
        CGparameter p = cgGetNamedParameter(fragment, c.name);
        ASSERT_NE(p, nullptr) << c.name;
        // The setter reads four floats whatever the parameter's size, so shorter values are padded
        // with zeros and only their own components are compared.
        float four[4] = {};
        std::copy(c.values.begin(), c.values.end(), four);
        cgGLSetParameter4fv(p, four);
        EXPECT_EQ(GLValueOf(fragment, p, static_cast<int>(c.values.size())), c.values) << c.name;
    }
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
    CGparameter m43 = cgGetNamedParameter(fragment, "m43");
    CGparameter m24 = cgGetNamedParameter(fragment, "m24");
    cgGLSetMatrixParameterfr(m43, m);
    // Column-major input fills m24 two cells at a time: columns (1, 2), (3, 4), (5, 6), (7, 8),
    // hence rows 1 3 5 7 and 2 4 6 8. Both matrices use only the first rows * columns of the 16
    // values.
    cgGLSetMatrixParameterfc(m24, m);
    // GL reads back GLSL column j = Cg row j.
    EXPECT_EQ(GLValueOf(fragment, m43, 12), (V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(GLValueOf(fragment, m24, 8), (V{1, 3, 5, 7, 2, 4, 6, 8}));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

}  // namespace
}  // namespace cgnodes::test
