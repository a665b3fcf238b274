// State matrices read from GL at the call: each of the four matrices with each of the
// four transforms against the same product, transpose and inverse computed here (the
// inverse by cofactors, so it does not share the runtime's elimination), the
// upper-left block for a smaller uniform, and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "cg_gl_fixture.h"

namespace cgnodes::test {
namespace {

using M4 = std::array<double, 16>;  // row r, column c at 4r + c

// GL stores column c in m[4c..4c+3], so the indices are swapped to get the row-major M4.
// kModelview[12], the x offset 3, is column 3, row 0, and lands at out[3].
M4 FromGL(const float* m) {
    M4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = m[4 * c + r];
    return out;
}

// Plain a times b for column vectors, so b acts first. The sum is built up with +=, which relies
// on out starting at zero.
M4 Multiply(const M4& a, const M4& b) {
    M4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return out;
}

M4 Transposed(const M4& m) {
    M4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = m[4 * c + r];
    return out;
}

// The determinant of the 3x3 left when one row and one column are struck out, without the
// checkerboard sign, which Inverse adds. Both indices must be 0..3: then exactly nine cells pass
// the test and fill e.
double Minor3(const M4& m, int skipRow, int skipColumn) {
    double e[9];
    int n = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (r != skipRow && c != skipColumn) e[n++] = m[4 * r + c];
    return e[0] * (e[4] * e[8] - e[5] * e[7]) - e[1] * (e[3] * e[8] - e[5] * e[6]) +
           e[2] * (e[3] * e[7] - e[4] * e[6]);
}

// The determinant is expanded along row 0. Each cell is the signed minor of the mirrored cell,
// hence (c, r), divided by it. For kTexture det is 1 and out[3] is -0.125, which undoes the offset
// 0.25 after the scale by 2. The input must be invertible, since det is not tested for zero.
M4 Inverse(const M4& m) {
    double det = 0;
    for (int c = 0; c < 4; ++c) det += ((c % 2) ? -1 : 1) * m[c] * Minor3(m, 0, c);
    M4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[4 * r + c] = (((r + c) % 2) ? -1 : 1) * Minor3(m, c, r) / det;
    return out;
}

// Both matrices feed gl_Position, since a linker may drop an unused uniform and then there would
// be nothing to read back.
const char* kGlsl = R"(#version 150 compatibility
uniform mat4 m;
uniform mat3 m33;
void main() { gl_Position = m * gl_Vertex + vec4(m33[0], 0.0); }
)";

// Column-major, as GL takes them: a rotation-ish modelview with a translation, a
// perspective projection and a texture matrix that scales and offsets.
const float kModelview[16] = {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 3, -2, -5, 1};
// The bottom row is (0, 0, -1, 0), not (0, 0, 0, 1), so an inverse that assumed an affine matrix
// would give wrong cells here.
const float kProjection[16] = {1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.2f, -1, 0, 0, -2.2f, 0};
const float kTexture[16] = {2, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.25f, 0.75f, 0, 1};

class StateMatrixTest : public CgGLTest {
protected:
    void SetUp() override {
        CgGLTest::SetUp();
        program_ = Make(CG_PROFILE_ARBVP1, {Matrix("m", 4, 4), Matrix("m33", 3, 3)}, kGlsl);
        cgGLLoadProgram(program_);
        ASSERT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(context_);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(kProjection);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(kTexture);
        // Modelview comes last so that it stays the current matrix mode: the singular test calls
        // glLoadMatrixf without choosing a mode.
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(kModelview);
    }
    // Puts identity back in the three stacks before the base tears down, and ends in modelview,
    // which is GL's default mode.
    void TearDown() override {
        const GLenum modes[] = {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW};
        for (GLenum mode : modes) {
            glMatrixMode(mode);
            glLoadIdentity();
        }
        CgGLTest::TearDown();
    }
    CGparameter P(const char* name) { return cgGetNamedParameter(program_, name); }
    CGprogram program_ = nullptr;
};

TEST_F(StateMatrixTest, EveryMatrixWithEveryTransform) {
    const M4 modelview = FromGL(kModelview);
    const M4 projection = FromGL(kProjection);
    const std::pair<CGGLenum, M4> matrices[] = {
        {CG_GL_MODELVIEW_MATRIX, modelview},
        {CG_GL_PROJECTION_MATRIX, projection},
        {CG_GL_TEXTURE_MATRIX, FromGL(kTexture)},
        {CG_GL_MODELVIEW_PROJECTION_MATRIX, Multiply(projection, modelview)},
    };
    for (const auto& [which, base] : matrices) {
        const std::pair<CGGLenum, M4> transforms[] = {
            {CG_GL_MATRIX_IDENTITY, base},
            {CG_GL_MATRIX_TRANSPOSE, Transposed(base)},
            {CG_GL_MATRIX_INVERSE, Inverse(base)},
            {CG_GL_MATRIX_INVERSE_TRANSPOSE, Transposed(Inverse(base))},
        };
        for (const auto& [transform, expected] : transforms) {
            SCOPED_TRACE(testing::Message() << "matrix " << which << " transform " << transform);
            cgGLSetStateMatrixParameter(P("m"), which, transform);
            ASSERT_EQ(cgGetError(), CG_NO_ERROR);
            float runtime[16];
            ASSERT_EQ(cgGetParameterValuefr(P("m"), 16, runtime), 16);
            // GL reads back column-major; its column j is the shader's M[j] = Cg row j.
            std::vector<float> gl = GLValue(program_, "m", 16);
            for (int i = 0; i < 16; ++i) {
                // The expected value comes from doubles by another method, so it is compared with
                // a margin: 1e-5 near zero, 6e-5 for -5. The GL copy below must match exactly,
                // because it holds the same floats.
                EXPECT_NEAR(runtime[i], expected[i], 1e-5 * (1 + std::fabs(expected[i]))) << i;
                EXPECT_EQ(gl[i], runtime[i]) << i;
            }
        }
    }
}

TEST_F(StateMatrixTest, SmallerUniformGetsTheUpperLeftBlock) {
    cgGLSetStateMatrixParameter(P("m33"), CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    // Row 0 is kModelview[0], [4], [8], that is 0.8, -0.6, 0. The offsets 3, -2, -5 sit in column
    // 3 and are cut off.
    EXPECT_EQ(GLValue(program_, "m33", 9),
              (std::vector<float>{0.8f, -0.6f, 0, 0.6f, 0.8f, 0, 0, 0, 1}));
}

TEST_F(StateMatrixTest, SingularInverseLeavesTheUniformAsItWas) {
    // A known matrix goes in first, so an unchanged uniform can be told from one that was cleared.
    cgGLSetStateMatrixParameter(P("m"), CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
    std::vector<float> before = GLValue(program_, "m", 16);
    // The second column is twice the first, so the determinant is 0. The call must then keep the
    // old value and raise no error.
    const float singular[16] = {1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1};
    glLoadMatrixf(singular);
    cgGLSetStateMatrixParameter(P("m"), CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_INVERSE);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(GLValue(program_, "m", 16), before);
}

TEST_F(StateMatrixTest, BadEnumerantsAreRefused) {
    cgGLSetStateMatrixParameter(P("m"), CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
    std::vector<float> before = GLValue(program_, "m", 16);
    // Each pair has one wrong half, including a transform given as the matrix and a matrix given
    // as the transform.
    const std::pair<CGGLenum, CGGLenum> bad[] = {
        {CG_GL_VERTEX, CG_GL_MATRIX_IDENTITY},
        {CG_GL_MATRIX_IDENTITY, CG_GL_MATRIX_IDENTITY},
        {CG_GL_MODELVIEW_MATRIX, CG_GL_MODELVIEW_MATRIX},
        {CG_GL_MODELVIEW_MATRIX, static_cast<CGGLenum>(15)},
    };
    for (const auto& [matrix, transform] : bad) {
        cgGLSetStateMatrixParameter(P("m"), matrix, transform);
        EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR) << matrix << " " << transform;
    }
    EXPECT_EQ(GLValue(program_, "m", 16), before);
    cgGLSetStateMatrixParameter(nullptr, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY);
    EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR);
}

}  // namespace
}  // namespace cgnodes::test
