// Uniforms that GLSL holds in another layout than Cg declares them, compiled from Cg and
// set through the runtime: matrices of one row or one column (GL vectors), a 1x1 matrix
// (a GL float), int and bool matrices (GL arrays of their rows) and arrays of arrays (one
// flat GL array). Reflection keeps Cg's shapes; every setter's values reach GL where
// the generated program reads them, and read back in Cg's order.
#include <gtest/gtest.h>

#include "pixel_fixture.h"

namespace cgnodes::test {
namespace {

using V = std::vector<float>;
using I = std::vector<int>;

const char* kLayouts = R"(
uniform float1x3 row;
uniform float3x1 column;
uniform float1x1 one;
uniform int3x3 counts;
uniform bool2x2 flags;
uniform float4 grid[2][3];
uniform int2x2 pairs[2];
struct Steps { float2 scale; int2x2 m; };
uniform Steps steps;
float4 main() : COLOR
{
    float4 sum = grid[1][2] + grid[0][0] + pairs[1][1].x + pairs[0]._m01 + counts[2].x;
    sum += steps.m[1].x + steps.scale.x;
    return float4(mul(row, column), one, counts[1][2] * 0.1, flags[1].x) + sum * 0.0001;
})";

class LayoutUniformsTest : public PixelGLTest {
protected:
    void SetUp() override {
        PixelGLTest::SetUp();
        program_ = LoadedCg(CG_PROFILE_ARBFP1, kLayouts);
        ASSERT_NE(program_, nullptr);
    }
    CGparameter P(const char* name) { return cgGetNamedParameter(program_, name); }
    I GLInts(const char* glslName, int count) { return GLIntValue(program_, glslName, count); }
    CGprogram program_ = nullptr;
};

TEST_F(LayoutUniformsTest, ReflectionKeepsCgShapes) {
    struct Case {
        const char* name;
        CGtype type;
        int rows, columns;
    };
    const Case cases[] = {
        {"row", CG_FLOAT1x3, 1, 3},      {"column", CG_FLOAT3x1, 3, 1},
        {"one", CG_FLOAT1x1, 1, 1},      {"counts", CG_INT3x3, 3, 3},
        {"flags", CG_BOOL2x2, 2, 2},     {"pairs[1]", CG_INT2x2, 2, 2},
        {"grid[1][2]", CG_FLOAT4, 1, 4},
    };
    for (const Case& c : cases) {
        CGparameter p = P(c.name);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(cgGetParameterType(p), c.type) << c.name;
        EXPECT_EQ(cgGetParameterRows(p), c.rows) << c.name;
        EXPECT_EQ(cgGetParameterColumns(p), c.columns) << c.name;
    }
    EXPECT_EQ(cgGetArraySize(P("grid"), 0), 2);
    EXPECT_EQ(cgGetArraySize(P("grid"), 1), 3);
}

// A matrix of one row or one column holds its cells in one order either way round, so
// row- and column-major values are the same array.
TEST_F(LayoutUniformsTest, OneRowAndOneColumnMatricesAreGLVectors) {
    const float three[3] = {1, 2, 3};
    const double doubles[3] = {4, 5, 6};
    struct Case {
        const char* name;
        std::function<void(CGparameter)> set;
        V expected;
    };
    const Case cases[] = {
        {"row", [&](CGparameter p) { cgGLSetMatrixParameterfr(p, three); }, {1, 2, 3}},
        {"row", [&](CGparameter p) { cgGLSetMatrixParameterdc(p, doubles); }, {4, 5, 6}},
        {"column", [&](CGparameter p) { cgGLSetMatrixParameterfc(p, three); }, {1, 2, 3}},
        {"column", [&](CGparameter p) { cgSetParameterValuedr(p, 3, doubles); }, {4, 5, 6}},
        {"row", [&](CGparameter p) { cgSetParameterValuefc(p, 3, three); }, {1, 2, 3}},
        {"one", [](CGparameter p) { cgSetMatrixParameterfr(p, V{0.5f}.data()); }, {0.5f}},
    };
    for (const Case& c : cases) {
        c.set(P(c.name));
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << c.name;
        EXPECT_EQ(GLValueOf(program_, P(c.name), static_cast<int>(c.expected.size())), c.expected)
            << c.name;
        V rowMajor(3, -1), columnMajor(3, -1);
        int n = cgGetParameterValuefr(P(c.name), 3, rowMajor.data());
        EXPECT_EQ(cgGetParameterValuefc(P(c.name), 3, columnMajor.data()), n);
        rowMajor.resize(static_cast<size_t>(n));
        columnMajor.resize(static_cast<size_t>(n));
        EXPECT_EQ(rowMajor, c.expected) << c.name;
        EXPECT_EQ(columnMajor, c.expected) << c.name;
    }
}

TEST_F(LayoutUniformsTest, IntAndBoolMatricesAreGLArraysOfRows) {
    const int nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    cgSetParameterValueir(P("counts"), 9, nine);
    EXPECT_EQ(GLInts("counts[0]", 3), (I{1, 2, 3}));
    EXPECT_EQ(GLInts("counts[2]", 3), (I{7, 8, 9}));
    cgSetParameterValueic(P("counts"), 9, nine);
    EXPECT_EQ(GLInts("counts[0]", 3), (I{1, 4, 7}));
    EXPECT_EQ(GLInts("counts[1]", 3), (I{2, 5, 8}));
    I back(9, -1);
    EXPECT_EQ(cgGetParameterValueic(P("counts"), 9, back.data()), 9);
    EXPECT_EQ(back, (I{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(cgGetParameterValueir(P("counts"), 9, back.data()), 9);
    EXPECT_EQ(back, (I{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    // Bools take any non-zero value as true, whatever setter the host used.
    cgGLSetMatrixParameterfr(P("flags"), V{0, 2, -1, 0}.data());
    EXPECT_EQ(GLInts("flags[0]", 2), (I{0, 1}));
    EXPECT_EQ(GLInts("flags[1]", 2), (I{1, 0}));
    // A struct member too.
    cgSetParameterValuefr(P("steps.m"), 4, V{1, 2, 3, 4}.data());
    EXPECT_EQ(GLInts("steps.m[1]", 2), (I{3, 4}));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// `grid[i][j]` is element 3i + j of the GL array, `pairs[i]` rows 2i and 2i + 1.
TEST_F(LayoutUniformsTest, ArraysOfArraysAreOneFlatGLArray) {
    cgGLSetParameter4f(P("grid[1][2]"), 1, 2, 3, 4);
    EXPECT_EQ(GLValue(program_, "grid[5]", 4), (V{1, 2, 3, 4}));
    V all(24);
    for (int i = 0; i < 24; ++i) all[static_cast<size_t>(i)] = static_cast<float>(i);
    cgSetParameterValuefr(P("grid"), 24, all.data());
    EXPECT_EQ(GLValue(program_, "grid[4]", 4), (V{16, 17, 18, 19}));
    EXPECT_EQ(GLValue(program_, "grid[0]", 4), (V{0, 1, 2, 3}));
    V back(24, -1);
    EXPECT_EQ(cgGetParameterValuefr(P("grid[1]"), 24, back.data()), 12);
    EXPECT_EQ(back[0], 12);
    cgSetParameterValueir(P("pairs[1]"), 4, I{5, 6, 7, 8}.data());
    EXPECT_EQ(GLInts("pairs[2]", 2), (I{5, 6}));
    EXPECT_EQ(GLInts("pairs[3]", 2), (I{7, 8}));
    EXPECT_EQ(GLInts("pairs[1]", 2), (I{0, 0}));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    // Too few values for the whole array: refused, nothing changes.
    cgSetParameterValuefr(P("grid"), 23, V(24, 9).data());
    EXPECT_EQ(cgGetError(), CG_NOT_ENOUGH_DATA_ERROR);
    EXPECT_EQ(GLValue(program_, "grid[0]", 4), (V{0, 1, 2, 3}));
}

TEST_F(LayoutUniformsTest, TheProgramComputesWithThem) {
    cgGLSetMatrixParameterfr(P("row"), V{0.1f, 0.2f, 0.3f}.data());
    cgGLSetMatrixParameterfc(P("column"), V{1, 0, 1}.data());
    cgSetParameterValuefr(P("one"), 1, V{0.5f}.data());
    cgSetParameterValuefr(P("counts"), 9, V{0, 0, 0, 0, 0, 6, 0, 0, 0}.data());
    cgSetParameterValueir(P("flags"), 4, I{0, 0, 1, 0}.data());
    DrawQuad();
    ExpectPixel(32, 32, {102, 128, 153, 255},
                "mul(row, column), one, counts[1][2] / 10, flags[1].x");
}

}  // namespace
}  // namespace cgnodes::test
