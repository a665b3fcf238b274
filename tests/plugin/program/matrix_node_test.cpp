// The CgMatrix node and Cg_BindMatrix through the loaded plug-in: each source with each
// flag pair, each shape's block, singular and invalid requests, and the message for a
// uniform the program lacks. The uniform is a float4x4, so GL holds the Cg rows one
// after another and the block's unused entries are visible as zeros.
#include <GL/gl.h>
#include <zrv/scene_model.h>

#include "matrix_values.h"
#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

using Values = std::vector<float>;

// Row-major 4x4 matrices with exact inverses (powers of two and small integers).
const Values kScaleMove = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
const Values kScaleMoveInverse = {0.5f, 0, 0, -0.5f, 0, 0.5f, 0, -1, 0, 0, 0.5f, -1.5f, 0, 0, 0, 1};
const Values kProjection = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const Values kProjectionInverse = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const Values kMvp = {1, 0, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 2, 3, 0, 0, 0, 1};
const Values kMvpInverse = {1, 0, 0, -0.5f, 0, 2, 0, -1, 0, 0, 0.5f, -1.5f, 0, 0, 0, 1};
// Row-vector form (translation in the fourth row), as host matrices come.
const Values kRowScaleMove = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
const Values kRowScaleMoveInverse = {0.5f, 0, 0,    0, 0,     0.5f, 0,     0,
                                     0,    0, 0.5f, 0, -0.5f, -1,   -1.5f, 1};
const Values kHostView = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
const Values kHostViewInverse = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -4, -5, -6, 1};
const Values kPreset = {-7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7, -7};

const char* const kMatNames[16] = {"mat00", "mat01", "mat02", "mat03", "mat10", "mat11",
                                   "mat12", "mat13", "mat20", "mat21", "mat22", "mat23",
                                   "mat30", "mat31", "mat32", "mat33"};

class MatrixNodeTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        zrvhost::Reset();
        program_ = CompileCurrent(NewProgramNode(), kMatrixSource);
        ASSERT_NE(program_, nullptr);
        // GL takes column-major arrays: hand it the transposes of the row-major forms.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(Transposed(kProjection).data());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(Transposed(kScaleMove).data());
        zrvhost::SetViewMatrix(kHostView.data());
        zrvhost::SetWorldMatrix(kRowScaleMove.data());
    }
    void TearDown() override {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        PluginTest::TearDown();
    }
    AttributeBlock Node(const char* name, int32_t source, int32_t shape, int32_t transpose,
                        int32_t inverse, const Values& typed) {
        AttributeBlock block = host_->MakeBlock("CgMatrix");
        block.SetText("Variable", name);
        block.SetInt("Matrix", source);
        block.SetInt("CGType", shape);
        block.SetInt("Transpose", transpose);
        block.SetInt("Inverse", inverse);
        for (int i = 0; i < 16; ++i) block.SetFloat(kMatNames[i], typed[static_cast<size_t>(i)]);
        return block;
    }
    // Runs the node on a preset uniform; returns what GL then holds.
    Values Run(AttributeBlock& block, std::string* printed = nullptr) {
        Preset(program_, "m", kPreset);
        bool result = false;
        std::string text = Printed([&] { result = host_->Execute(host_->matrixExecute, block); });
        EXPECT_TRUE(result);
        if (printed) {
            *printed = text;
        } else {
            EXPECT_EQ(text, "");
        }
        return GLUniform(program_, "m", 16);
    }
    CGprogram program_ = nullptr;
};

// Expected: the matrix the shader sees, row by row (for sources 0..2 the OpenGL matrix
// as Cg's mul(M, v) uses it).
TEST_F(MatrixNodeTest, EachSourceWithEachFlagPair) {
    struct Case {
        int32_t source;
        const Values& plain;
        const Values& inverse;
    };
    const Case cases[] = {
        {0, kMvp, kMvpInverse},
        {1, kScaleMove, kScaleMoveInverse},
        {2, kProjection, kProjectionInverse},
        {3, kHostView, kHostViewInverse},
        {4, kRowScaleMove, kRowScaleMoveInverse},
        {5, kRowScaleMove, kRowScaleMoveInverse},
    };
    for (const Case& c : cases) {
        for (int32_t transpose : {0, 1}) {
            for (int32_t inverse : {0, 1}) {
                // Shape 15 (4 x 4); typed values only matter for source 5.
                AttributeBlock block = Node("m", c.source, 15, transpose, inverse, kRowScaleMove);
                const Values& base = inverse ? c.inverse : c.plain;
                Values expected = transpose ? Transposed(base) : base;
                EXPECT_EQ(Run(block), expected) << "source " << c.source << " transpose "
                                                << transpose << " inverse " << inverse;
                if (c.source > 2) continue;
                // The state matrices are whole whatever the shape says.
                AttributeBlock shaped = Node("m", c.source, 0, transpose, inverse, kRowScaleMove);
                EXPECT_EQ(Run(shaped), expected) << "source " << c.source << " with shape 0";
            }
        }
    }
}

// Typed matrix mat_rc = 10(r + 1) + (c + 1); each shape's block, row by row, then zeros.
TEST_F(MatrixNodeTest, EachShapeCutsItsBlock) {
    const Values typed = {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44};
    const Values blocks[16] = {
        {11},
        {11, 21},
        {11, 21, 31},
        {11, 21, 31, 41},
        {11, 12},
        {11, 12, 21, 22},
        {11, 12, 21, 22, 31, 32},
        {11, 12, 21, 22, 31, 32, 41, 42},
        {11, 12, 13},
        {11, 12, 13, 21, 22, 23},
        {11, 12, 13, 21, 22, 23, 31, 32, 33},
        {11, 12, 13, 21, 22, 23, 31, 32, 33, 41, 42, 43},
        {11, 12, 13, 14},
        {11, 12, 13, 14, 21, 22, 23, 24},
        {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34},
        {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44},
    };
    for (int32_t shape = 0; shape < 16; ++shape) {
        Values expected = blocks[shape];
        expected.resize(16, 0.0f);
        AttributeBlock block = Node("m", 5, shape, 0, 0, typed);
        EXPECT_EQ(Run(block), expected) << "shape " << shape;
    }
    // The block is cut after the transposition.
    AttributeBlock transposed = Node("m", 5, 4, 1, 0, typed);
    Values expected = {11, 21};
    expected.resize(16, 0.0f);
    EXPECT_EQ(Run(transposed), expected);
}

// The shapes that cut one row or one column land in uniforms of that type: GLSL holds
// a float1x3 and a float3x1 as vectors, which GL reads back as the three cells. A
// shape of another size gives the uniform the first values of its dense array.
TEST_F(MatrixNodeTest, OneRowAndOneColumnShapesIntoUniformsOfThatType) {
    CGprogram lines = CompileCurrent(NewProgramNode(),
                                     "uniform float1x3 row;\n"
                                     "uniform float3x1 column;\n"
                                     "void main(float4 p : POSITION, out float4 o : POSITION)\n"
                                     "{\n"
                                     "    float3 sum = row;\n"
                                     "    o = p * float4(sum + (float3)column, 1);\n"
                                     "}\n");
    ASSERT_NE(lines, nullptr);
    const Values typed = {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44};
    struct Case {
        const char* name;
        int32_t shape;
        int32_t transpose;
        Values expected;
    };
    const Case cases[] = {
        {"row", 8, 0, {11, 12, 13}},     // 1 row, 3 columns
        {"column", 2, 0, {11, 21, 31}},  // 3 rows, 1 column
        {"row", 8, 1, {11, 21, 31}},     // cut after the transposition
        {"column", 2, 1, {11, 12, 13}},
        {"row", 12, 0, {11, 12, 13}},    // 1 x 4: the first three
        {"column", 10, 0, {11, 12, 13}}, // 3 x 3, row after row: the first three
    };
    for (const Case& c : cases) {
        Preset(lines, c.name, {-7, -7, -7});
        AttributeBlock block = Node(c.name, 5, c.shape, c.transpose, 0, typed);
        bool result = false;
        EXPECT_EQ(Printed([&] { result = host_->Execute(host_->matrixExecute, block); }), "");
        EXPECT_TRUE(result);
        EXPECT_EQ(GLUniform(lines, c.name, 3), c.expected)
            << c.name << " shape " << c.shape << " transpose " << c.transpose;
    }
}

TEST_F(MatrixNodeTest, SingularMatrixStaysUninvertedWithoutAMessage) {
    const Values zero(16, 0.0f);
    AttributeBlock block = Node("m", 5, 15, 0, 1, zero);
    EXPECT_EQ(Run(block), zero);
    const Values rankOne = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    AttributeBlock both = Node("m", 5, 15, 1, 1, rankOne);
    EXPECT_EQ(Run(both), Transposed(rankOne));
}

// Invalid requests leave the uniform as it was and print nothing.
TEST_F(MatrixNodeTest, SourceOrShapeOutsideTheirRangesBindNothing) {
    struct Case {
        int32_t source;
        int32_t shape;
    };
    const Case cases[] = {{6, 15}, {-1, 15}, {1000, 0}, {5, 16}, {5, -1}, {3, 99}, {4, -5}};
    for (const Case& c : cases) {
        AttributeBlock block = Node("m", c.source, c.shape, 1, 1, kRowScaleMove);
        EXPECT_EQ(Run(block), kPreset) << c.source << " " << c.shape;
    }
}

TEST_F(MatrixNodeTest, AMissingUniformIsReportedOnEveryExecution) {
    AttributeBlock block = Node("modelVeiw", 5, 15, 0, 0, kRowScaleMove);
    for (int execution = 0; execution < 3; ++execution) {
        std::string printed;
        EXPECT_EQ(Run(block, &printed), kPreset);
        EXPECT_EQ(printed, "parameter modelVeiw is not used in the current CG program\n");
    }
    // The name is printed as it stands, never read as a format.
    AttributeBlock percent = Node("%s%n%d", 5, 15, 0, 0, kRowScaleMove);
    std::string printed;
    Run(percent, &printed);
    EXPECT_EQ(printed, "parameter %s%n%d is not used in the current CG program\n");
}

TEST_F(MatrixNodeTest, NoProgramOrNoNameDoesNothing) {
    AttributeBlock unnamed = Node(nullptr, 5, 15, 0, 0, kRowScaleMove);
    EXPECT_EQ(Run(unnamed), kPreset);
    host_->initialize();
    AttributeBlock misspelled = Node("nothing", 5, 15, 0, 0, kRowScaleMove);
    EXPECT_EQ(Run(misspelled), kPreset);
}

TEST_F(MatrixNodeTest, ARequestWithoutAParameterMakesNoCall) {
    struct Request {
        CGparameter parameter;
        int32_t source, shape, transpose, inverse;
        const float* matrix;
    };
    static_assert(sizeof(Request) == 32);
    for (int32_t source = 0; source < 6; ++source) {
        Request request{nullptr, source, 15, 1, 1, nullptr};
        EXPECT_EQ(Printed([&] { host_->bindMatrix(&request); }), "") << source;
    }
}

}  // namespace
}  // namespace cgnodes::test
