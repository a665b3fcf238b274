// The ARB profiles' OpenGL state, read by generated fragment programs from the state the
// test sets through GL: the `glstate` structure and uniforms bound by `state.` semantics
// (lights, materials, fog, clip planes, texture environment, depth range, texgen
// planes, points and matrices, with their modifiers and rows), read back from a float
// target. The modelview is M and the projection M's inverse, so the quad still covers
// the target while the matrices differ.
#include "compiler/opengl_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "gl_test.h"
#include "glsl_test_support.h"
#include "pixels.h"

namespace cgnodes::test {
namespace {

// Each case becomes a one-function Cg fragment program that is compiled to GLSL, linked by the
// driver and drawn over a small float target once SetState has filled GL; one pixel must then hold
// the four expected numbers. Many bodies scale their terms by 10, 100 or 1000, so one component
// can carry several state values and still hint at which one is wrong. The expected numbers follow
// from the constants in SetState and the matrices below, so these must change together. The two
// name tests at the end draw nothing: they check the GLSL text for a semantic and the compiler's
// messages.
struct StateCase {
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* parameters;  // the entry's parameters
    // Statements placed between the braces of main; they must return a float4.
    const char* body;
    // Red, green, blue and alpha as read back without clamping. Values such as 1260 or -600 are
    // why the target has to be a float one.
    std::array<float, 4> expected;
};

// Rows of M, and of its inverse, column-major as GL takes them.
const float kModelview[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 1, 2, 3, 1};
// The scales are the reciprocals of M's 2, 4 and 0.5, and the last column undoes its translation:
// -1/2 = -0.5, -2/4 = -0.5 and -3/0.5 = -6. A change to M needs the matching change here, or the
// quad no longer covers the target.
const float kProjection[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -0.5f, -0.5f, -6, 1};
// The translation makes this differ from its transpose: in Cg's layout row 0 ends in 0.25, while
// row 3 of the transpose is (0.25, 0.75, 0, 1).
const float kTexture[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.75f, 0, 1};

// clang-format off
static const StateCase kCases[] = {
    {"light_colours_and_position", "",
     "return glstate.light[1].diffuse + glstate.light[1].position * 10;",
     {0.5f + 10, 0.6f + 20, 0.7f + 30, 0.8f}},
    // (constant, linear, quadratic, spot exponent) and (direction, cos cutoff); the index
    // may be computed.
    {"light_attenuation_and_spot_at_a_computed_index", "uniform float one",
     "int i = int(one); return glstate.light[i].attenuation + glstate.light[i].spot.direction * 10;",
     {1.5f, 0.25f, 0.125f - 10, 2 + 5}},
    {"material_front_back_and_shininess", "",
     "return float4(glstate.material.diffuse.xy, glstate.material.back.diffuse.z,"
     " glstate.material.shininess.x + glstate.material.front.shininess.w * 100);",
     {0.3f, 0.4f, 0.9f, 116}},
    {"light_model_and_products", "",
     "return float4(glstate.lightmodel.ambient.x, glstate.lightprod[1].diffuse.y,"
     " glstate.lightmodel.scenecolor.z, 0);",
     {0.05f, 0.6f * 0.4f, 0.25f + 0.05f * 0.125f, 0}},
    {"fog_colour_and_parameters", "",
     "return float4(glstate.fog.color.y, glstate.fog.params.xyz) + float4(0, 0, 0, glstate.fog.params.w * 10);",
     {0.75f, 0.5f, 2, 6 + 2.5f}},
    {"clip_plane_texture_environment_and_depth_range", "",
     "return float4(glstate.clip[2].plane.z, glstate.texenv[0].color.x, glstate.depth.range.zw);",
     {3, 0.125f, 0.5f, 1}},
    {"texgen_planes_and_point", "",
     "return float4(glstate.texgen[0].eye.s.y, glstate.texgen[0].object.t.w, glstate.point.size.x,"
     " glstate.point.attenuation.y);",
     {2, 8, 3, 0.5f}},
    // Cg's matrices have GL's rows as rows: M[0] is M's first row.
    {"matrices_and_their_modifiers", "",
     "return glstate.matrix.modelview[0][0] + mul(glstate.matrix.inverse.modelview[0], float4(1, 1, 1, 1)) * 10"
     " + glstate.matrix.transpose.modelview[0][3] * 100 + glstate.matrix.mvp[2] * 1000;",
     {2 + 0 + 100, 0 - 2.5f + 200, 0 - 40 + 300 + 1000, 1 + 10 + 100}},
    {"projection_texture_and_invtrans", "",
     "return glstate.matrix.projection[1] + glstate.matrix.texture[0][1] * 10"
     " + glstate.matrix.invtrans.modelview[0][3] * 100;",
     {-50, 0.25f + 10 - 50, -600, -0.5f + 7.5f + 100}},
    // Uniforms bound by semantic read the same state; a smaller type takes the first
    // components or the top-left block.
    {"state_semantics_of_uniforms",
     "uniform float4 d : state.light[1].diffuse, uniform float3 f : state.FOG.params,"
     " uniform float3x3 n : state.matrix.modelview.invtrans, uniform float4 r : state.matrix.mvp.row[2],"
     " uniform float s : state.material.shininess",
     "return float4(d.x + f.z, mul(n, float3(1, 1, 1)).yz, r.z + s);",
     {0.5f + 6, 0.25f, 2, 1 + 16}},
    {"texture_matrix_semantic_with_a_modifier",
     "uniform float4x4 t : state.matrix.texture[0].transpose",
     "return t[3];", {0.25f, 0.75f, 0, 1}},
};
// clang-format on

class OpenGlStateTest : public GLTest, public ::testing::WithParamInterface<StateCase> {
protected:
    // Works in two phases: first the lights, planes and other values under an identity modelview,
    // then the matrices. The order matters because GL transforms some of this state by the
    // modelview at the moment it is given.
    static void SetState() {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();  // positions and planes given in eye space as they are
        const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        const float diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f};
        const float position[4] = {1, 2, 3, 0};
        const float direction[3] = {0, 0, -1};
        glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
        // GL multiplies the position by the modelview current at this call. Under M, (1, 2, 3, 0)
        // would be stored as (2, 8, 1.5, 0) and the first case would fail.
        glLightfv(GL_LIGHT1, GL_POSITION, position);
        glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
        // The state holds the cosine of the cutoff, cos 60 = 0.5, in the direction's w. Times 10
        // and added to the exponent 2, it gives the 2 + 5 the spot case expects in alpha.
        glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 60);
        glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 2);
        glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1.5f);
        glLightf(GL_LIGHT1, GL_LINEAR_ATTENUATION, 0.25f);
        glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.125f);
        const float front[4] = {0.3f, 0.4f, 0.5f, 1};
        const float back[4] = {0.7f, 0.8f, 0.9f, 1};
        const float materialAmbient[4] = {0.125f, 0.125f, 0.125f, 1};
        const float emission[4] = {0.25f, 0.25f, 0.25f, 1};
        // Front and back differ in red, green and blue, so a read of the wrong face shows. The
        // light product takes the front one: 0.6 * 0.4 = 0.24 in green.
        glMaterialfv(GL_FRONT, GL_DIFFUSE, front);
        glMaterialfv(GL_BACK, GL_DIFFUSE, back);
        glMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);
        // The scene colour is this emission plus material ambient times the light model's ambient:
        // 0.25 + 0.125 * 0.05 = 0.25625.
        glMaterialfv(GL_FRONT, GL_EMISSION, emission);
        // Read as a vector whose x is 16 and whose w is 1, so x plus 100 times w makes the 116 of
        // the material case.
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 16);
        const float modelAmbient[4] = {0.05f, 0.05f, 0.05f, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
        const float fogColour[4] = {0.25f, 0.75f, 0.5f, 1};
        glFogfv(GL_FOG_COLOR, fogColour);
        // The fourth fog parameter is derived from start and end: 1 / (6 - 2) = 0.25, which the
        // fog case scales to 2.5.
        glFogf(GL_FOG_DENSITY, 0.5f);
        glFogf(GL_FOG_START, 2);
        glFogf(GL_FOG_END, 6);
        const double plane[4] = {1, 2, 3, 4};
        // GL transforms the plane by the inverse of the current modelview, so this too relies on
        // the identity loaded above.
        glClipPlane(GL_CLIP_PLANE2, plane);
        const float envColour[4] = {0.125f, 0, 0, 0};
        // The texture environment, the texgen planes and the texture matrix belong to the active
        // unit, and the cases read them at index 0.
        glActiveTexture(GL_TEXTURE0);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColour);
        // The range is read as near, far, their difference and 1, so zw gives (0.75 - 0.25, 1) =
        // (0.5, 1).
        glDepthRange(0.25, 0.75);
        const float eyeS[4] = {1, 2, 3, 4};
        const float objectT[4] = {5, 6, 7, 8};
        // The eye plane goes through the inverse modelview as the clip plane does, while the
        // object plane below is stored as given.
        glTexGenfv(GL_S, GL_EYE_PLANE, eyeS);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, objectT);
        glPointSize(3);
        const float pointAttenuation[3] = {0.25f, 0.5f, 0.75f};
        glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, pointAttenuation);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(kTexture);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(kProjection);
        glMatrixMode(GL_MODELVIEW);
        // From here projection times modelview is the identity, so mvp[2] reads (0, 0, 1, 0) and
        // the quad's positions come out unchanged.
        glLoadMatrixf(kModelview);
    }

    // Undoes what would shift later drawing, the depth range and the three matrices, and leaves
    // the modelview as the current matrix mode, which is GL's initial one.
    static void ResetState() {
        glDepthRange(0, 1);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

TEST_P(OpenGlStateTest, ReadsWhatGlHolds) {
    const StateCase& c = GetParam();
    // Empty parameters simply give main(). The newlines put the body on its own line, which keeps
    // driver and compiler messages readable.
    std::string source =
        std::string("float4 main(") + c.parameters + ") : COLOR\n{\n" + c.body + "\n}\n";
    cgc::CompileResult compiled = CompileCg(source, cgc::Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    // Requiring an empty listing also rules out warnings, such as the one for a uniform that does
    // not track the state.
    EXPECT_EQ(Listing(compiled), "");
    DriverProgram driver = CompileWithDriver(cgc::Stage::Fragment, compiled.glsl);
    ASSERT_NE(driver.program, 0u) << driver.log << "\n" << compiled.glsl;

    FloatTarget target(4, 4);
    std::array<float, 4> pixel{};
    {
        // The block ends the pipeline's life before the program it was given is deleted below.
        FragmentPipeline pipeline(driver.program);
        // Only the computed-index case declares this uniform; for the others the location is -1
        // and nothing is set. The value 1 selects light 1, the one SetState fills.
        GLint one = glGetUniformLocation(driver.program, "one");
        if (one >= 0) glProgramUniform1f(driver.program, one, 1);
        SetState();
        DrawTexturedQuad();
        pixel = target.Read(1, 1);
        ResetState();
    }
    glDeleteProgram(driver.program);
    for (int i = 0; i < 4; ++i) {
        // The tolerance grows with the value, as float rounding does: 1e-4 for an expected 0.25,
        // but 0.126 for 1260.
        EXPECT_NEAR(pixel[i], c.expected[i], 1e-4f * std::fmax(1.0f, std::fabs(c.expected[i])))
            << "component " << i << "\n"
            << compiled.glsl;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, OpenGlStateTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Keeps two outcomes apart: "?" when the text does not parse as a state semantic, and whatever
// StateValue returns when it does, which is an empty string for a name or type it cannot serve.
std::string Builtin(const char* semantic, const cgc::Type& type) {
    cgc::StateName name;
    return cgc::ParseStateSemantic(semantic, name) ? cgc::StateValue(name, type) : "?";
}

// Cg's matrix is GL's with GL's rows as its rows, which the GLSL layout holds as the
// transpose: Cg's M is GL's ...Transpose, Cg's inverse GL's ...InverseTranspose.
TEST(OpenGlStateNames, SemanticsNameGlslsBuiltInsInCgsLayout) {
    const cgc::Type m4 = cgc::MakeMatrixType(cgc::ScalarKind::Float, 4, 4);
    const cgc::Type v4 = cgc::MakeVectorType(cgc::ScalarKind::Float, 4);
    const cgc::Type v2 = cgc::MakeVectorType(cgc::ScalarKind::Float, 2);
    // Each row holds a semantic, the type asked for and the expected GLSL. A texture matrix or
    // texgen plane without an index takes unit 0, and a smaller type is cut out by a constructor
    // or swizzle. The rows with an empty result mark the limits: texture matrix 8, light 8,
    // modelview 1 and row 4 are out of range, a light needs its index, and the type has to fit, so
    // an int vector or a vector for a whole matrix is refused.
    const std::tuple<const char*, cgc::Type, const char*> kSemantics[] = {
        {"state.matrix.mvp", m4, "gl_ModelViewProjectionMatrixTranspose"},
        {"STATE.MATRIX.MVP.TRANSPOSE", m4, "gl_ModelViewProjectionMatrix"},
        {"state.matrix.modelview[0].inverse", m4, "gl_ModelViewMatrixInverseTranspose"},
        {"state.matrix.projection.invtrans", m4, "gl_ProjectionMatrixInverse"},
        {"state.matrix.texture", m4, "gl_TextureMatrixTranspose[0]"},
        {"state.matrix.texture[3].inverse", m4, "gl_TextureMatrixInverseTranspose[3]"},
        {"state.matrix.mvp", cgc::MakeMatrixType(cgc::ScalarKind::Float, 3, 4),
         "mat3x4(gl_ModelViewProjectionMatrixTranspose)"},
        {"state.matrix.mvp.row[3]", v4, "gl_ModelViewProjectionMatrixTranspose[3]"},
        {"state.matrix.texture[1].invtrans.row[0]", v2, "gl_TextureMatrixInverse[1][0].xy"},
        {"state.light[7].diffuse", v4, "gl_LightSource[7].diffuse"},
        {"state.lightprod[0].back.specular", v4, "gl_BackLightProduct[0].specular"},
        {"state.texgen.eye.q", v4, "gl_EyePlaneQ[0]"},
        {"state.fog.params", cgc::MakeScalarType(cgc::ScalarKind::Half),
         "vec4(gl_Fog.density, "
         "gl_Fog.start, gl_Fog.end, gl_Fog.scale).x"},
        {"state.matrix.texture[8]", m4, ""},
        {"state.matrix.modelview[1]", m4, ""},
        {"state.matrix.mvp.row[4]", v4, ""},
        {"state.matrix.mvp", v4, ""},
        {"state.light[8].diffuse", v4, ""},
        {"state.light[0].diffuse", m4, ""},
        {"state.light[0].diffuse", cgc::MakeVectorType(cgc::ScalarKind::Int, 4), ""},
        {"state.light.diffuse", v4, ""},
        {"state.matrix.program[0]", m4, ""},
        {"WORLDVIEWPROJECTION", m4, "?"},
    };
    for (const auto& [semantic, type, builtin] : kSemantics) {
        EXPECT_EQ(Builtin(semantic, type), builtin) << semantic;
    }
}

// What GLSL has no built-in for is refused where it is read, with its line; a uniform
// bound to such state warns and keeps the application's value.
TEST(OpenGlStateNames, StateWithoutAGlslBuiltInIsNamed) {
    // The newline puts the read on the program's second line, which the message must report as
    // (2). The modelview is read here as a whole array, not as one of its elements.
    cgc::CompileResult whole = CompileCg(
        "float4 main() : COLOR { float4 x = 0;\nfloat4x4 m[1] = glstate.matrix.modelview; return "
        "m[0][1]; }",
        cgc::Stage::Fragment);
    EXPECT_FALSE(whole.ok);
    EXPECT_NE(Listing(whole).find("(2) : error C1504: the OpenGL state 'state.matrix.modelview'"),
              std::string::npos)
        << Listing(whole);
    // Binding a uniform is treated more mildly than reading glstate: the compile succeeds and the
    // warning names the uniform.
    cgc::CompileResult palette = CompileCg(
        "float4 main(uniform float4x4 p : state.matrix.palette[1]) : COLOR { return p[0]; }",
        cgc::Stage::Fragment);
    EXPECT_TRUE(palette.ok) << Listing(palette);
    EXPECT_NE(Listing(palette).find("warning C1520: uniform 'p' does not track the OpenGL state"),
              std::string::npos)
        << Listing(palette);
    // An unknown member name gets the same warning as the palette, with the line of the
    // declaration.
    cgc::CompileResult unknown = CompileCg(
        "float4 main(uniform float4 l : state.light[0].colour) : COLOR { return l; }",
        cgc::Stage::Fragment);
    EXPECT_NE(Listing(unknown).find("(1) : warning C1520: uniform 'l' does not track"),
              std::string::npos)
        << Listing(unknown);
    // A program may declare a glstate of its own; c must then be found in that struct and not be
    // looked for in the built-in one.
    cgc::CompileResult own = CompileCg(
        "struct S { float4 c; };\nuniform S glstate;\nfloat4 main() : COLOR { return glstate.c; }",
        cgc::Stage::Fragment);
    EXPECT_TRUE(own.ok) << Listing(own);
}

}  // namespace
}  // namespace cgnodes::test
