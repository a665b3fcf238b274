// Generated programs drawn through our Cg runtime on the headless context, as a host
// draws: programs loaded and bound with cgGLLoadProgram/cgGLBindProgram, uniforms set
// through the runtime, pixels read back from the 8-bit framebuffer and compared within
// kTolerance. Positions are checked against the transform computed on the CPU.
#include <Cg/cg.h>
#include <Cg/cgGL.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "gl_test.h"
#include "glsl_test_support.h"
#include "pixels.h"

namespace cgnodes::test {
namespace {

// Each test loads one or two Cg programs through the fixture, sets what they read, draws a quad or
// a few points and compares single pixels with colours worked out beforehand. Load compiles, loads
// and binds in one go, so a second Load for the same profile replaces the program bound before it,
// while a stage with nothing bound falls back to GL's fixed function. GL state outlives a draw, so
// tests that draw repeatedly clear in between, and those that change matrices, generic attributes
// or depth settings put them back. Programs are left to be freed with the Cg context.
constexpr int kTolerance = 2;  // of 255, per channel

// Owns one Cg context per test and starts each test on the default framebuffer, cleared to
// transparent black.
class PixelTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        context_ = cgCreateContext();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Fixed-function texturing could tint the draws that run without a fragment program, such
        // as those of the vertex tests.
        glDisable(GL_TEXTURE_2D);
        // Both profiles are enabled even when a test loads one stage only; the other then has no
        // program bound and stays fixed function.
        cgGLEnableProfile(CG_PROFILE_ARBVP1);
        cgGLEnableProfile(CG_PROFILE_ARBFP1);
    }
    void TearDown() override {
        // The programs are unbound while they still exist, since cgDestroyContext also frees the
        // programs created in the context.
        cgGLUnbindProgram(CG_PROFILE_ARBVP1);
        cgGLUnbindProgram(CG_PROFILE_ARBFP1);
        cgGLDisableProfile(CG_PROFILE_ARBVP1);
        cgGLDisableProfile(CG_PROFILE_ARBFP1);
        cgDestroyContext(context_);
        // Reading an error clears it, so this loop empties what the test left behind and the next
        // test's checks start from CG_NO_ERROR.
        while (cgGetError() != CG_NO_ERROR) {
        }
    }

    // Compiles, loads and binds; fails the test on any runtime error.
    CGprogram Load(const char* source, CGprofile profile, const char* entry = "main") {
        CGprogram program = cgCreateProgram(context_, CG_SOURCE, source, profile, entry, nullptr);
        EXPECT_NE(program, nullptr) << cgGetLastListing(context_);
        // An ASSERT cannot be used in a function that returns a value, so null is handed on and
        // callers have to check it before they use the program.
        if (program == nullptr) return nullptr;
        cgGLLoadProgram(program);
        // This read also clears the error, so a test's own check later reports only what happened
        // since, beginning with the bind below.
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(context_) << "\n"
                                             << cgGetProgramString(program, CG_COMPILED_PROGRAM);
        cgGLBindProgram(program);
        return program;
    }

    // The tolerance absorbs rounding: 0.5 is 127.5 of 255, which may be stored as 127 or 128, and
    // both must pass.
    static void ExpectPixel(int x, int y, Rgba expected) {
        ExpectPixelNear(x, y, expected, kTolerance);
    }

    // Created in SetUp and destroyed in TearDown; programs returned by Load are valid only in
    // between.
    CGcontext context_ = nullptr;
};

// Rounds to the nearest byte without clamping, so the inputs have to lie in 0 to 1. For example
// 0.25 gives 63.75 and so 64, and 0.5 gives 127.5 and so 128.
Rgba Bytes(float r, float g, float b, float a) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {byte(r), byte(g), byte(b), byte(a)};
}

// --- Fragment programs over fixed-function vertices ---------------------------------

struct FragmentCase {
    // Used as the test's name suffix, so it must be unique and free of spaces and punctuation.
    const char* name;
    const char* source;
    // Runs after the program is loaded and bound, so the values it sets have to reach a program
    // that GL already holds.
    std::function<void(CGprogram)> setUp;
    // Checked at two places, so the program must give one colour over the whole quad.
    Rgba expected;
};

class FragmentPixelTest : public PixelTest, public ::testing::WithParamInterface<FragmentCase> {};

// clang-format off
static const FragmentCase kFragmentCases[] = {
    {"constant_colour", "float4 main() : COLOR { return float4(1, 0.5, 0.25, 1); }",
     [](CGprogram) {}, Bytes(1, 0.5f, 0.25f, 1)},
    {"uniform_colour_set_after_load",
     "float4 main(uniform float4 tint) : COLOR { return tint; }",
     [](CGprogram p) { cgGLSetParameter4f(cgGetNamedParameter(p, "tint"), 0.2f, 0.4f, 0.6f, 0.8f); },
     Bytes(0.2f, 0.4f, 0.6f, 0.8f)},
    {"global_uniform_default", "uniform float3 base = {0.1, 0.7, 0.3};\n"
     "float4 main() : COLOR { return float4(base, 1); }",
     [](CGprogram) {}, Bytes(0.1f, 0.7f, 0.3f, 1)},
    {"struct_uniform_member",
     "struct Light { float3 color; float scale; };\n"
     "float4 main(uniform Light lights[2]) : COLOR { return float4(lights[1].color * lights[1].scale, 1); }",
     [](CGprogram p) {
         // Members of array elements are found by their full Cg name. (0.5, 1, 0.25) * 0.5 gives
         // the expected (0.25, 0.5, 0.125); element 0 is not set because the program does not read
         // it.
         cgSetParameter3f(cgGetNamedParameter(p, "lights[1].color"), 0.5f, 1, 0.25f);
         cgSetParameter1f(cgGetNamedParameter(p, "lights[1].scale"), 0.5f);
     },
     Bytes(0.25f, 0.5f, 0.125f, 1)},
    // Cg rows (0.2, 0.4, 0.8) and (0.6, 0.2, 0.4) times (0.5, 1, 0.25): (0.7, 0.6).
    {"non_square_matrix_set_row_major",
     "float4 main(uniform float2x3 m) : COLOR { return float4(mul(m, float3(0.5, 1, 0.25)), 0, 1); }",
     [](CGprogram p) {
         // Two rows of three, six values in all without padding to 4x4. The first row gives 0.2 *
         // 0.5 + 0.4 * 1 + 0.8 * 0.25 = 0.7.
         const float rows[6] = {0.2f, 0.4f, 0.8f, 0.6f, 0.2f, 0.4f};
         cgSetMatrixParameterfr(cgGetNamedParameter(p, "m"), rows);
     },
     Bytes(0.7f, 0.6f, 0, 1)},
    {"non_square_matrix_set_column_major",
     "float4 main(uniform float2x3 m) : COLOR { return float4(mul(m, float3(0.5, 1, 0.25)), 0, 1); }",
     [](CGprogram p) {
         // The same matrix as three columns of two, (0.2, 0.6), (0.4, 0.2) and (0.8, 0.4), so the
         // colour must equal that of the case above.
         const float columns[6] = {0.2f, 0.6f, 0.4f, 0.2f, 0.8f, 0.4f};
         cgSetMatrixParameterfc(cgGetNamedParameter(p, "m"), columns);
     },
     Bytes(0.7f, 0.6f, 0, 1)},
    // A buffer block with a name after it is one struct uniform; without one, its members
    // are uniforms of their own. The application sets them as any uniform.
    {"uniform_block_members_set_by_name",
     "uniform Colors { float4 tint; float gain; } colors : BUFFER[1];\n"
     "uniform Extra { float4 bias; } : BUFFER;\n"
     "float4 main() : COLOR { return colors.tint * colors.gain + bias; }",
     [](CGprogram p) {
         // Tint times gain plus bias: 0.4 * 0.5 + 0.1 = 0.3 in red, and 1 * 0.5 + 0.5 = 1 in
         // alpha.
         cgSetParameter4f(cgGetNamedParameter(p, "colors.tint"), 0.4f, 0.8f, 0.2f, 1);
         cgSetParameter1f(cgGetNamedParameter(p, "colors.gain"), 0.5f);
         cgSetParameter4f(cgGetNamedParameter(p, "bias"), 0.1f, 0.1f, 0.1f, 0.5f);
     },
     Bytes(0.3f, 0.5f, 0.2f, 1)},
    {"fragment_colour_input_from_fixed_function",
     "float4 main(float4 c : COLOR0) : COLOR { return c.bgra; }", [](CGprogram) {},
     Bytes(0.75f, 0.5f, 0.25f, 1)},
};
// clang-format on

TEST_P(FragmentPixelTest, FillsTheQuad) {
    const FragmentCase& c = GetParam();
    CGprogram program = Load(c.source, CG_PROFILE_ARBFP1);
    ASSERT_NE(program, nullptr);
    c.setUp(program);
    // Catches a parameter name the program does not have, which would otherwise show only as a
    // wrong colour.
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    // Feeds COLOR0 for the case that reads it, where .bgra turns (0.25, 0.5, 0.75) into (0.75,
    // 0.5, 0.25). The other programs do not use it.
    glColor4f(0.25f, 0.5f, 0.75f, 1);
    DrawFullScreenQuad();
    ExpectPixel(kWidth / 2, kHeight / 2, c.expected);
    // A second sample near a corner shows that the colour reaches the quad's edges and not just
    // its centre.
    ExpectPixel(1, kHeight - 2, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, FragmentPixelTest, ::testing::ValuesIn(kFragmentCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A DEPTH output starts at the rasterised depth in Cg: a program that writes it on some
// fragments only leaves the others where the quad lies (z = 0, depth 0.5), as an out
// parameter, as a member of an out struct and of a returned one (Cg's predefined
// fragout and fragout_float too, also built by another function).
TEST_F(PixelTest, DepthOutputsStartAtTheRasterisedDepth) {
    // Each program writes 0.25 left of x = 32 and leaves the depth alone elsewhere. The third
    // nests the output in an inner struct and declares it float4, and the last has a helper
    // function build the struct that main returns.
    static const char* const kPrograms[] = {
        "void main(float4 w : WPOS, out float4 c : COLOR, out float d : DEPTH)\n"
        "{ c = 1; if (w.x < 32) d = 0.25; }",
        "struct Out { float4 c : COLOR; float d : DEPTH; };\n"
        "void main(float4 w : WPOS, out Out o) { o.c = 1; if (w.x < 32) o.d = 0.25; }",
        "struct Inner { float4 d : DEPTH; };\nstruct Out { float4 c : COLOR; Inner i; };\n"
        "Out main(float4 w : WPOS) { Out o; o.c = 1; if (w.x < 32) o.i.d = 0.25; return o; }",
        "fragout main(float4 w : WPOS) { fragout o; o.col = 1; if (w.x < 32) o.depth = 0.25; return o; }",
        "fragout_float shade(float x) { fragout_float r; r.col = 1; if (x < 32) r.depth = 0.25; return r; }\n"
        "fragout_float main(float4 w : WPOS) { return shade(w.x); }",
    };
    GLuint textures[2] = {};
    glGenTextures(2, textures);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    // A float depth format holds 0.25 and 0.5 exactly, which allows the tight tolerance below. The
    // null pointer allocates storage without filling it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, kWidth, kHeight, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[0], 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, textures[1], 0);
    // GL writes depth only while the depth test is enabled; GL_ALWAYS then lets each fragment
    // through whatever the buffer holds.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    for (const char* source : kPrograms) {
        ASSERT_NE(Load(source, CG_PROFILE_ARBFP1), nullptr);
        // Depth 1 is a value neither half should end with, so a missing write, or a result left by
        // the previous program, cannot pass.
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawFullScreenQuad();
        float written = 0, kept = 0;
        // Pixel 8 has a WPOS.x of 8.5, on the written side of 32. The second sample lies 8 from
        // the right edge, so the window must be at least 40 pixels wide for it to fall on the side
        // that keeps its depth.
        glReadPixels(8, 8, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &written);
        glReadPixels(kWidth - 8, 8, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &kept);
        EXPECT_NEAR(written, 0.25f, 1e-4f) << source;
        EXPECT_NEAR(kept, 0.5f, 1e-4f) << source;
    }
    // Returns to GL's initial depth state and to the default framebuffer before the framebuffer
    // and its textures are deleted.
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, textures);
}

// --- Vertex transforms ----------------------------------------------------------------

// Cg's mul(M, p) with M[r] as row r.
std::array<double, 4> RowTimesVector(const float* rows, const std::array<double, 4>& p) {
    // Has to start at zero, because the loop adds to it.
    std::array<double, 4> out{};
    for (int r = 0; r < 4; ++r) {
        // Index 4 * r + c is row r, column c. Summing in double keeps the reference result from
        // adding noticeable rounding of its own.
        for (int c = 0; c < 4; ++c) out[r] += rows[4 * r + c] * p[c];
    }
    return out;
}

// Gives each vertex a fixed green, so a drawn point stands out from the cleared background and
// only its position is under test.
static const char kTransformProgram[] =
    "void main(float4 pos : POSITION, out float4 oPos : POSITION, out float4 color : COLOR0,\n"
    "          uniform float4x4 M)\n"
    "{\n    oPos = mul(M, pos);\n    color = float4(0, 1, 0, 1);\n}\n";

// The points lie off both axes and are unlike each other, so a flipped or swapped axis shows. They
// have to stay inside the view under the transforms used below, or there is no pixel to check.
static const std::array<std::array<double, 4>, 3> kPoints = {
    {{0.3, 0.2, 0, 1}, {-0.5, 0.4, 0, 1}, {0.1, -0.6, 0, 1}}};

// Draws points through a vertex program with fixed-function fragments and compares where they land
// with the same transform done on the CPU.
class TransformPixelTest : public PixelTest {
protected:
    // GL's P * MV as Cg rows: GL's matrices are column-major, so its columns are the rows.
    static void ModelViewProjectionRows(float (&rows)[16]) {
        float projection[16], modelview[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                // GL keeps row r, column k at index 4 * k + r, so this sums row r of the
                // projection times column c of the modelview.
                for (int k = 0; k < 4; ++k) sum += double(projection[4 * k + r]) * modelview[4 * c + k];
                // Stored by rows, the reverse of GL's layout, because RowTimesVector and the
                // program's mul(M, pos) both take M[r] as a row.
                rows[4 * r + c] = static_cast<float>(sum);
            }
        }
    }
    // Draws kPoints and checks each lands where `rows` (Cg rows) sends it on the CPU.
    void DrawAndCheck(const float* rows) {
        // Points three pixels across are still found when the CPU and the rasteriser round to
        // neighbouring pixels.
        glPointSize(3);
        glBegin(GL_POINTS);
        for (const auto& p : kPoints) glVertex4d(p[0], p[1], p[2], p[3]);
        glEnd();
        for (const auto& p : kPoints) {
            std::array<double, 4> clip = RowTimesVector(rows, p);
            // Goes from clip space to the window: divide by w, move -1..1 to 0..1, scale by the
            // size. With kRows the first point has a clip x of 0.8 * 0.3 - 0.3 * 0.2 + 0.1 = 0.28,
            // which lands at 0.64 of the width.
            int x = static_cast<int>(std::floor((clip[0] / clip[3] + 1) * 0.5 * kWidth));
            int y = static_cast<int>(std::floor((clip[1] / clip[3] + 1) * 0.5 * kHeight));
            SCOPED_TRACE("point (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ")");
            ExpectPixel(x, y, {0, 255, 0, 255});
        }
        // The corner has to be clear still, which catches a draw that covers too much. Callers
        // must therefore clear first and use transforms that send no point there.
        ExpectPixel(0, 0, {0, 0, 0, 0});
    }
};

// A transform that is not symmetric, so a transposed upload lands elsewhere.
// clang-format off
static const float kRows[16] = {0.8f, -0.3f, 0, 0.1f,  //
                                0.4f, 0.9f, 0, -0.2f,  //
                                0, 0, 1, 0,            //
                                0, 0, 0, 1};
// clang-format on

TEST_F(TransformPixelTest, MatrixSetRowMajorAndColumnMajorTransformAlike) {
    float columns[16];
    for (int r = 0; r < 4; ++r) {
        // Transposes kRows for the setter that takes columns: the 0.1 at index 3 moves to index
        // 12.
        for (int c = 0; c < 4; ++c) columns[4 * c + r] = kRows[4 * r + c];
    }
    struct Setter {
        const char* name;
        // Uploads the same transform by one of the runtime's routes and expects a program that is
        // already loaded.
        std::function<void(CGparameter)> set;
    };
    // kRows is static and needs no capture, while columns is a local taken by reference, so the
    // list must not outlive this function.
    const Setter setters[] = {
        {"cgGLSetMatrixParameterfr", [](CGparameter m) { cgGLSetMatrixParameterfr(m, kRows); }},
        {"cgGLSetMatrixParameterfc", [&](CGparameter m) { cgGLSetMatrixParameterfc(m, columns); }},
        {"cgSetMatrixParameterfr", [](CGparameter m) { cgSetMatrixParameterfr(m, kRows); }},
    };
    for (const Setter& setter : setters) {
        SCOPED_TRACE(setter.name);
        // Without this, the points left by the previous setter would satisfy the check.
        glClear(GL_COLOR_BUFFER_BIT);
        // A new program in each round means that M holds nothing from the round before.
        CGprogram program = Load(kTransformProgram, CG_PROFILE_ARBVP1);
        ASSERT_NE(program, nullptr);
        setter.set(cgGetNamedParameter(program, "M"));
        ASSERT_EQ(cgGetError(), CG_NO_ERROR);
        // The same rows describe the result for each route. The point (-0.5, 0.4) belongs at x =
        // -0.42; a transposed matrix would send it to about -0.28.
        DrawAndCheck(kRows);
    }
}

// Rotation, uneven scale and translation make the product differ from its transpose, so the
// runtime has to combine projection and modelview in the right order and hand them over in the
// right layout.
TEST_F(TransformPixelTest, StateMatrixModelViewProjection) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1.5, 1.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.4f, -0.2f, 0);
    glRotatef(30, 0, 0, 1);
    glScalef(1.5f, 1.2f, 1);
    CGprogram program = Load(kTransformProgram, CG_PROFILE_ARBVP1);
    ASSERT_NE(program, nullptr);
    // Takes GL's matrices as they are at this call, so they have to be set before it; a change
    // made afterwards would not reach M.
    cgGLSetStateMatrixParameter(cgGetNamedParameter(program, "M"),
                                CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
    ASSERT_EQ(cgGetError(), CG_NO_ERROR);

    float rows[16];
    ModelViewProjectionRows(rows);
    DrawAndCheck(rows);
    // The matrices belong to GL and not to the Cg context that TearDown destroys, so they have to
    // be put back here.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A uniform bound to the OpenGL state by its semantic reads GL's matrices, as the ARB
// profiles' did, with nothing set through the runtime; `.transpose` is the transpose.
TEST_F(TransformPixelTest, StateSemanticsTrackTheMatricesOfGl) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1.5, 1.5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.4f, -0.2f, 0);
    glRotatef(30, 0, 0, 1);
    float rows[16];
    // Computed once before the loop, since both programs have to put the points in the same
    // places.
    ModelViewProjectionRows(rows);
    // The second program reaches the same product in two steps: mul(pos, MVt) with the transposed
    // modelview equals mul(MV, pos), and P is applied to that. It also covers a global uniform
    // next to an entry parameter.
    static const char* const kPrograms[] = {
        "void main(float4 pos : POSITION, uniform float4x4 M : state.matrix.mvp,\n"
        "          out float4 oPos : POSITION, out float4 color : COLOR0)\n"
        "{ oPos = mul(M, pos); color = float4(0, 1, 0, 1); }",
        "uniform float4x4 P : state.matrix.projection;\n"
        "void main(float4 pos : POSITION,\n"
        "          uniform float4x4 MVt : state.matrix.modelview[0].transpose,\n"
        "          out float4 oPos : POSITION, out float4 color : COLOR0)\n"
        "{ oPos = mul(P, mul(pos, MVt)); color = float4(0, 1, 0, 1); }",
    };
    for (const char* source : kPrograms) {
        SCOPED_TRACE(source);
        // Both programs draw the same points, so without a clear the first one's output could make
        // the second pass.
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_NE(Load(source, CG_PROFILE_ARBVP1), nullptr);
        DrawAndCheck(rows);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// --- Texture lookup -----------------------------------------------------------------

struct TextureCase {
    const char* name;
    // Has to reproduce the texture unchanged, so a lookup that alters its input must cancel the
    // change: the projective case doubles uv and divides by a w of 2, and the lod and bias case
    // adds two halves.
    const char* source;
    // The name under which the runtime finds the sampler that receives the texture. Struct members
    // and array elements need their full name, such as IN.tex or ts[0].
    const char* parameter;
};

// clang-format off
static const TextureCase kTextureCases[] = {
    {"plain_sampler",
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR { return tex2D(tex, uv); }",
     "tex"},
    {"sampler_on_texunit3",
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D tex : TEXUNIT3) : COLOR\n"
     "{ return tex2D(tex, uv); }",
     "tex"},
    {"projective_lookup_divides_by_w",
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR\n"
     "{ return tex2Dproj(tex, float4(uv * 2, 0, 2)); }",
     "tex"},
    {"lod_and_bias_lookups_read_w",
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR\n"
     "{ return tex2Dlod(tex, float4(uv, 0, 0)) * 0.5 + tex2Dbias(tex, float4(uv, 0, 0)) * 0.5; }",
     "tex"},
    {"gradient_lookup",
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR\n"
     "{ return tex2D(tex, uv, ddx(uv), ddy(uv)); }",
     "tex"},
    {"sampler_in_struct_uniform",
     "struct input { float2 size; sampler2D tex; };\n"
     "float4 main(float2 uv : TEXCOORD0, uniform input IN) : COLOR { return tex2D(IN.tex, uv); }",
     "IN.tex"},
    // A sampler member of an entry's varying struct is a uniform of that name.
    {"sampler_member_of_a_varying_struct",
     "struct orig { float2 tex_coord; uniform float2 texture_size; sampler2D texture; };\n"
     "float4 main(float2 uv : TEXCOORD0, orig ORIG) : COLOR { return tex2D(ORIG.texture, uv); }",
     "ORIG.texture"},
    // Sampler variables name the uniform they were given, wherever they are read.
    {"sampler_local_names_the_uniform",
     "struct input { float2 size; sampler2D texture; };\n"
     "float4 main(float2 uv : TEXCOORD0, uniform input IN) : COLOR\n"
     "{ const sampler2D s = IN.texture; return tex2D(s, uv); }",
     "IN.texture"},
    {"sampler_assigned_and_passed_on",
     "uniform sampler2D other;\n"
     "float4 look(sampler2D t, float2 uv) { return tex2D(t, uv); }\n"
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR\n"
     "{ sampler2D s = other; s = tex; return look(s, uv); }",
     "tex"},
    {"sampler_global_names_the_uniform",
     "uniform sampler2D decal;\nsampler2D picked = decal;\n"
     "float4 main(float2 uv : TEXCOORD0) : COLOR { return tex2D(picked, uv); }",
     "decal"},
    // A list or constructor of a struct holding a sampler names it; GLSL holds the rest.
    {"sampler_struct_built_by_constructors_and_lists",
     "struct tap { sampler2D t; float2 at; };\nstruct two { tap a; float k; };\n"
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR\n"
     "{ two x = two(tap(tex, uv), 1); two y = { tex, uv * 2, 2 }; return tex2D(y.a.t, x.a.at) * x.k; }",
     "tex"},
    {"sampler_struct_list_of_a_uniform_struct",
     "struct tap { sampler2D t; float2 at; };\n"
     "float4 main(float2 uv : TEXCOORD0, uniform tap U) : COLOR\n"
     "{ tap x[2][2] = { U, U, U.t, uv, U }; return tex2D(x[0][1].t, x[1][0].at); }",
     "U.t"},
    // GLSL 1.30 and later take a run-time index into an array of samplers with
    // ARB_gpu_shader5 only; tex2Dlod makes this program one of them.
    {"sampler_array_indexed_at_run_time",
     "uniform sampler2D ts[2];\n"
     "float4 main(float2 uv : TEXCOORD0, uniform int pick) : COLOR\n"
     "{ float4 c = 0; for (int k = 0; k < 2; k++) c += tex2Dlod(ts[k], float4(uv, 0, 0)) * (k == pick);"
     " return c; }",
     "ts[0]"},
    {"sampler_in_a_local_struct",
     "struct tap { sampler2D t; float2 at; };\n"
     "float4 main(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR\n"
     "{ tap a; a.t = tex; a.at = uv; tap b = a; return tex2D(b.t, b.at); }",
     "tex"},
};
// clang-format on

class TexturePixelTest : public PixelTest, public ::testing::WithParamInterface<TextureCase> {};

// One expected picture serves all the cases, whatever way the program takes to its sampler, so a
// new case needs only a source and a parameter name.
TEST_P(TexturePixelTest, LooksUpEachTexel) {
    const TextureCase& c = GetParam();
    GLuint texture = MakeQuadrantTexture();
    CGprogram program = Load(c.source, CG_PROFILE_ARBFP1);
    ASSERT_NE(program, nullptr);
    CGparameter sampler = cgGetNamedParameter(program, c.parameter);
    // The texture is attached to the parameter first; enabling the parameter then binds it to the
    // sampler's unit, which has to happen before the draw.
    cgGLSetTextureParameter(sampler, texture);
    cgGLEnableTextureParameter(sampler);
    ASSERT_EQ(cgGetError(), CG_NO_ERROR);
    DrawFullScreenQuad();
    // Positions 16 and 48 fall in different quadrants, so a lookup with swapped, flipped or
    // constant coordinates gives a wrong colour at one of them.
    ExpectQuadrantColours(16, 48, kTolerance);
    // Disabled before the texture is deleted, so no unit is left tied to a texture that is gone.
    cgGLDisableTextureParameter(sampler);
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Programs, TexturePixelTest, ::testing::ValuesIn(kTextureCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The uniform members of a varying struct are found by their names, set and read, while
// the struct's other member still arrives from the vertex stage.
TEST_F(PixelTest, UniformMembersOfAVaryingStructAreSetByName) {
    GLuint texture = MakeQuadrantTexture();
    CGprogram program = Load(
        "struct orig { float2 tex_coord; uniform float2 texture_size; uniform sampler2D texture; };\n"
        "float4 main(orig ORIG) : COLOR\n"
        "{ return float4(tex2D(ORIG.texture, ORIG.tex_coord).rgb * ORIG.texture_size.x,"
        " ORIG.texture_size.y); }",
        CG_PROFILE_ARBFP1);
    ASSERT_NE(program, nullptr);
    struct Expected {
        const char* name;
        CGenum variability;
    };
    // The struct itself reports as varying although two of its members are uniform; each member
    // answers for itself.
    for (Expected e : {Expected{"ORIG", CG_VARYING}, {"ORIG.tex_coord", CG_VARYING},
                       {"ORIG.texture_size", CG_UNIFORM}, {"ORIG.texture", CG_UNIFORM}}) {
        CGparameter parameter = cgGetNamedParameter(program, e.name);
        ASSERT_NE(parameter, nullptr) << e.name;
        EXPECT_EQ(cgGetParameterVariability(parameter), e.variability) << e.name;
    }
    // x halves the colour and y becomes the alpha, so both components can be recognised in the
    // result.
    cgSetParameter2f(cgGetNamedParameter(program, "ORIG.texture_size"), 0.5f, 1);
    CGparameter sampler = cgGetNamedParameter(program, "ORIG.texture");
    cgGLSetTextureParameter(sampler, texture);
    cgGLEnableTextureParameter(sampler);
    ASSERT_EQ(cgGetError(), CG_NO_ERROR);
    // ORIG.tex_coord has no semantic: it takes TEXCOORD0, which the quad feeds.
    DrawFullScreenQuad();
    // Full red, green and white at half strength: 255 * 0.5 = 127.5, so 128. The colours differ
    // between the samples only if tex_coord really varies over the quad.
    ExpectPixel(16, 16, {128, 0, 0, 255});
    ExpectPixel(48, 16, {0, 128, 0, 255});
    ExpectPixel(48, 48, {128, 128, 128, 255});
    cgGLDisableTextureParameter(sampler);
    glDeleteTextures(1, &texture);
}

// --- Varyings without a semantic --------------------------------------------------------

struct ApartCase {
    const char* name;
    const char* vertex;
    // Compiled without sight of the vertex program, so both compiles must arrive at the same place
    // for a member without a semantic from its declaration alone.
    const char* fragment;
    // Four different values in each case, so a member that arrives in another's place shows.
    Rgba expected;
};

// Each pair is compiled apart, as two programs that share only the struct's declaration;
// the fragment program reads some members only, and the values must still arrive.
#define kPassedStruct                                                                         \
    "struct V { float4 pos : POSITION; float2 a; float4 col : COLOR0; float3 b;\n"            \
    "           float2 taps[2]; float k : TEXCOORD1; float2x2 m; };\n"
// The position and the eight TEXCOORD sets are taken, which leaves bias and scale to travel
// elsewhere. The fragment program reads t7 as well, to show that they do not overwrite it.
#define kFullStruct                                                                           \
    "struct F { float4 pos : POSITION; float2 t0 : TEXCOORD0; float4 t1 : TEXCOORD1;\n"       \
    " float4 t2 : TEXCOORD2; float4 t3 : TEXCOORD3; float4 t4 : TEXCOORD4;\n"                 \
    " float4 t5 : TEXCOORD5; float4 t6 : TEXCOORD6; float3 t7 : TEXCOORD7;\n"                 \
    " float2 bias; float scale; };\n"

// clang-format off
static const ApartCase kApartCases[] = {
    {"struct_members_arrays_and_matrices", kPassedStruct
     "V main(float4 p : POSITION) { V o; o.pos = p; o.a = float2(0.1, 0.2); o.col = 1;\n"
     " o.b = float3(0.3, 0.4, 0.5); o.taps[0] = float2(0.6, 0.7); o.taps[1] = float2(0.8, 0.9);\n"
     " o.k = 0.25; o.m = float2x2(0.15, 0.35, 0.55, 0.75); return o; }",
     kPassedStruct "float4 main(V v) : COLOR { return float4(v.b.y, v.taps[1].x, v.m[1]); }",
     Bytes(0.4f, 0.8f, 0.55f, 0.75f)},
    {"entry_parameters_without_semantic",
     "void main(float4 p : POSITION, out float4 o : POSITION, out float2 t : TEXCOORD0,\n"
     "          out float3 n, out float k)\n"
     "{ o = p; t = float2(0.9, 0.9); n = float3(0.2, 0.4, 0.6); k = 0.8; }",
     "float4 main(float2 t : TEXCOORD0, float3 n, float k) : COLOR { return float4(n.yz, k, 1); }",
     Bytes(0.4f, 0.6f, 0.8f, 1)},
    {"free_slots_past_the_built_in_sets", kFullStruct
     "F main(float4 p : POSITION) { F o; o.pos = p; o.t0 = 0.1; o.t1 = 0.1; o.t2 = 0.1;\n"
     " o.t3 = 0.1; o.t4 = 0.1; o.t5 = 0.1; o.t6 = 0.1; o.t7 = float3(0.3, 0.2, 0.1);\n"
     " o.bias = float2(0.5, 0.6); o.scale = 0.7; return o; }",
     kFullStruct "float4 main(F v) : COLOR { return float4(v.bias, v.scale, v.t7.x); }",
     Bytes(0.5f, 0.6f, 0.7f, 0.3f)},
};
// clang-format on

class ApartPixelTest : public PixelTest, public ::testing::WithParamInterface<ApartCase> {};

TEST_P(ApartPixelTest, ValuesReachTheFragmentStage) {
    const ApartCase& c = GetParam();
    // The two loads use different profiles, so the second leaves the first one bound and both
    // stages take part in the draw.
    CGprogram vertex = Load(c.vertex, CG_PROFILE_ARBVP1);
    CGprogram fragment = Load(c.fragment, CG_PROFILE_ARBFP1);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    // Warnings count as failures here: the listing has to be empty after the second compile.
    EXPECT_STREQ(cgGetLastListing(context_), "");
    DrawFullScreenQuad();
    // In the struct case the components are b.y = 0.4, taps[1].x = 0.8 and the second row of m,
    // (0.55, 0.75), so a vector, an array element and a matrix row all have to arrive.
    ExpectPixel(kWidth / 2, kHeight / 2, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, ApartPixelTest, ::testing::ValuesIn(kApartCases),
                         [](const auto& param) { return std::string(param.param.name); });

// --- Generic attributes -------------------------------------------------------------

TEST_F(PixelTest, NamedAttributesReadTheirDocumentedGenericLocations) {
    // No fragment program is loaded, so the sum written to COLOR0 reaches the screen through
    // fixed-function fragments.
    CGprogram program = Load(
        "void main(float4 p : POSITION, float4 t : TANGENT, float4 w : BLENDWEIGHT,\n"
        "          out float4 o : POSITION, out float4 c : COLOR0) { o = p; c = t + w; }",
        CG_PROFILE_ARBVP1);
    ASSERT_NE(program, nullptr);
    // Location 14 is TANGENT and 1 is BLENDWEIGHT. The current values apply to each vertex as long
    // as the draw does not supply these attributes itself: (0.2, 0.4, 0.1, 0.5) + (0.1, 0.2, 0.4,
    // 0.5) = (0.3, 0.6, 0.5, 1).
    glVertexAttrib4f(14, 0.2f, 0.4f, 0.1f, 0.5f);
    glVertexAttrib4f(1, 0.1f, 0.2f, 0.4f, 0.5f);
    DrawFullScreenQuad();
    ExpectPixel(kWidth / 2, kHeight / 2, Bytes(0.3f, 0.6f, 0.5f, 1));
    // Current attribute values are GL state and outlive the program, so they go back to GL's
    // initial (0, 0, 0, 1).
    glVertexAttrib4f(14, 0, 0, 0, 1);
    glVertexAttrib4f(1, 0, 0, 0, 1);
}

// --- Stages bound apart ---------------------------------------------------------------

static const char kVertexStage[] =
    "void main(float4 pos : POSITION, out float4 oPos : POSITION, out float4 c0 : COLOR0,\n"
    "          out float3 t1 : TEXCOORD1)\n"
    "{ oPos = pos; c0 = float4(1, 0.2, 0, 1); t1 = float3(0.25, 0.5, 0.75); }\n";
// Takes red and green from TEXCOORD1 and blue from the green of COLOR0, so the colour tells which
// vertex stage fed both varyings.
static const char kFragmentStage[] =
    "float4 main(float4 c : COLOR0, float3 t : TEXCOORD1) : COLOR { return float4(t.xy, c.g, 1); "
    "}\n";

// Walks through bound and unbound stages with two programs that are loaded once. Neither is
// compiled with knowledge of its partner, so the same program has to work with the other program
// and with fixed function.
TEST_F(PixelTest, StagesBoundApartMeetBySemanticAndFallBackToFixedFunction) {
    CGprogram vertex = Load(kVertexStage, CG_PROFILE_ARBVP1);
    CGprogram fragment = Load(kFragmentStage, CG_PROFILE_ARBFP1);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    // Supplies fixed-function values unlike those of the vertex program: (0.1, 0.9) on texture
    // unit 1 and a green of 0.6, against the program's (0.25, 0.5) and 0.2.
    auto draw = [] {
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(0, 0.6f, 0, 1);
        // Texture unit 1 is what the fragment program's TEXCOORD1 receives when no vertex program
        // is bound.
        glMultiTexCoord3f(GL_TEXTURE1, 0.1f, 0.9f, 0);
        DrawFullScreenQuad();
    };
    struct Step {
        const char* name;
        // Changes only the bindings the previous step left, so the steps depend on their order.
        std::function<void()> bind;
        Rgba expected;
    };
    // With the vertex program alone, its COLOR0 of (1, 0.2, 0, 1) shows. With the fragment program
    // alone, the draw's own values give (0.1, 0.9, 0.6). With neither, glColor's green of 0.6
    // remains.
    const Step steps[] = {
        {"both programs", [] {}, Bytes(0.25f, 0.5f, 0.2f, 1)},
        {"fragment unbound", [] { cgGLUnbindProgram(CG_PROFILE_ARBFP1); }, Bytes(1, 0.2f, 0, 1)},
        {"vertex unbound",
         [&] {
             // The step before unbound the fragment program. Binding it again without another load
             // must be enough to bring it back.
             cgGLBindProgram(fragment);
             cgGLUnbindProgram(CG_PROFILE_ARBVP1);
         },
         Bytes(0.1f, 0.9f, 0.6f, 1)},
        {"neither", [] { cgGLUnbindProgram(CG_PROFILE_ARBFP1); }, Bytes(0, 0.6f, 0, 1)},
        {"vertex again", [&] { cgGLBindProgram(vertex); }, Bytes(1, 0.2f, 0, 1)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.bind();
        // A bind or unbind that fails ends the test here, because the later steps build on it.
        ASSERT_EQ(cgGetError(), CG_NO_ERROR);
        draw();
        ExpectPixel(kWidth / 2, kHeight / 2, step.expected);
    }
}

// The later profiles' varyings the built-ins lack: TEXCOORD8-15 and ATTRn between the
// stages meet by location in programs compiled and bound apart.
TEST_F(PixelTest, VaryingsBeyondTheBuiltInsMeetBetweenStagesBoundApart) {
    // Writes the first and the last of the extra TEXCOORD sets and one ATTR varying; the three
    // must not share a location.
    CGprogram vertex = Load(
        "void main(float4 pos : POSITION, out float4 oPos : POSITION, out float2 far : TEXCOORD8,\n"
        "          out float last : TEXCOORD15, out float3 attr : ATTR3)\n"
        "{ oPos = pos; far = float2(0.25, 0.5); last = 0.75; attr = float3(0.1, 0.2, 0.3); }\n",
        CG_PROFILE_ARBVP1);
    // Adds attr to far so that both have to arrive: 0.25 + 0.1 = 0.35 in red and 0.5 + 0.2 = 0.7
    // in green, with the 0.75 of TEXCOORD15 alone in blue.
    CGprogram fragment = Load(
        "float4 main(float2 far : TEXCOORD8, float last : TEXCOORD15, float3 attr : ATTR3) : COLOR\n"
        "{ return float4(far.x + attr.x, far.y + attr.y, last, 1); }\n",
        CG_PROFILE_ARBFP1);
    ASSERT_NE(vertex, nullptr);
    ASSERT_NE(fragment, nullptr);
    DrawFullScreenQuad();
    ExpectPixel(kWidth / 2, kHeight / 2, Bytes(0.35f, 0.7f, 0.75f, 1));
}

}  // namespace
}  // namespace cgnodes::test
