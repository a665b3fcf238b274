// The frame half of the program node: semantic uploads by class, the early end without
// a current program, and legacy mode's row-major uploads kept per node when two program
// nodes rebuild one after the other.
#include <GL/gl.h>

#include <cstring>

#include "matrix_values.h"
#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

using Values = std::vector<float>;

constexpr int kWorldViewProjectionOffset = 512;
constexpr int kViewOffset = 768;
constexpr int kProjectionOffset = 1024;
constexpr int kEyePositionOffset = 1280;

Values BlockMatrix(TestHost* host, int offset) {
    Values m(16);
    std::memcpy(m.data(), static_cast<const char*>(host->getSemantics()) + offset, 64);
    return m;
}

// A camera whose view matrix is not symmetric: moved and turned a quarter about y.
const float kCamera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4, 5, 6, 1};
const float kWorld[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};

std::string ViewSource(const char* extra) {
    return std::string(
               "uniform float4x4 v : VIEW;\n"
               "uniform float4 koviewportsize;\n"
               "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
               "{\n    oPosition = mul(v, position) + koviewportsize") +
           extra + ";\n}\n";
}

class ProgramFrameTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        host_->state.SetCameraMatrix(kCamera);
        host_->state.SetWorldMatrix(kWorld);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-2, 2, -1, 1, 0.5, 10);
    }
    void TearDown() override {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        PluginTest::TearDown();
    }
};

TEST_F(ProgramFrameTest, MatrixSemanticsUploadColumnMajorOutsideLegacyMode) {
    const char* source =
        "uniform float4x4 mvp : WORLDVIEWPROJECTION;\n"
        "uniform float4x4 v : VIEW;\n"
        "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
        "{\n    oPosition = mul(mvp, position) + mul(v, position);\n}\n";
    CGprogram program = CompileCurrent(NewProgramNode(), source);
    ASSERT_NE(program, nullptr);
    Values projection(16);
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    EXPECT_EQ(BlockMatrix(host_, kProjectionOffset), projection);
    EXPECT_EQ(GLUniform(program, "mvp", 16),
              Transposed(BlockMatrix(host_, kWorldViewProjectionOffset)));
    EXPECT_EQ(GLUniform(program, "v", 16), Transposed(BlockMatrix(host_, kViewOffset)));
}

// The upper-left rows x columns block of a 4x4 given row by row, row by row.
Values UpperLeft(const Values& matrix, int rows, int columns) {
    Values block;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) block.push_back(matrix[4 * r + c]);
    }
    return block;
}

// Matrix uniforms smaller than 4x4, bound by one semantic: each gets the upper-left
// block of what a float4x4 bound to it gets, the 4x4 included in the same program.
const char* const kMatrixShapesSource =
    "uniform float4x4 v44 : VIEW;\n"
    "uniform float3x3 v33 : VIEW;\n"
    "uniform float2x3 v23 : VIEW;\n"
    "uniform float3x4 v34 : VIEW;\n"
    "uniform float4x3 v43 : VIEW;\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n"
    "    oPosition = mul(v44, position) + float4(mul(v33, position.xyz), 0.0)\n"
    "              + float4(mul(v23, position.xyz), 0.0, 0.0) + mul(v34, position).xyzz\n"
    "              + mul(v43, position.xyz);\n"
    "}\n";

TEST_F(ProgramFrameTest, SmallerMatrixUniformsGetTheUpperLeftBlock) {
    CGprogram program = CompileCurrent(NewProgramNode(), kMatrixShapesSource);
    ASSERT_NE(program, nullptr);
    Values whole = Transposed(BlockMatrix(host_, kViewOffset));
    ASSERT_EQ(GLUniform(program, "v44", 16), whole);
    struct Shape {
        const char* name;
        int rows, columns;
    };
    for (Shape shape : {Shape{"v33", 3, 3}, {"v23", 2, 3}, {"v34", 3, 4}, {"v43", 4, 3}}) {
        EXPECT_EQ(GLUniform(program, shape.name, shape.rows * shape.columns),
                  UpperLeft(whole, shape.rows, shape.columns))
            << shape.name;
    }
}

Values BlockFloats(TestHost* host, int offset, int count) {
    Values values(static_cast<size_t>(count));
    std::memcpy(values.data(), static_cast<const char*>(host->getSemantics()) + offset,
                values.size() * sizeof(float));
    return values;
}

// One uniform of each family and class, as a shader author writes them: the GL program
// holds the block's values (vectors always take four floats).
TEST_F(ProgramFrameTest, EachFamilyOfSemanticsReachesTheGLProgram) {
    const char* source =
        "uniform float4x4 world : WORLD;\n"
        "uniform float4 eye : CAMERAPOSITION;\n"
        "uniform float now : sas.time.now;\n"
        "uniform float points : sas.numpointlights;\n"
        "uniform float4 second : Sas.PointLight[1].Position;\n"
        "uniform float4 ambient : Sas.AmbientLight[0].Color;\n"
        "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
        "{\n    oPosition = mul(world, position) + eye + second + ambient + now + points;\n}\n";
    const float colour[3] = {1, 0.5f, 0.25f};
    const float first[3] = {1, 2, 3};
    const float other[3] = {4, 5, 6};
    const float down[3] = {0, -1, 0};
    host_->state.SetLights(
        {MakeHostLight(0, colour, first, down, 0), MakeHostLight(0, colour, other, down, 0)});
    host_->state.SetTime(2.5);
    CGprogram program = CompileCurrent(NewProgramNode(), source);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GLUniform(program, "world", 16), Transposed(BlockMatrix(host_, 0)));
    EXPECT_EQ(GLUniform(program, "eye", 4), (Values{4, 5, 6, 1}));
    EXPECT_EQ(GLUniform(program, "now", 1), Values{2.5f});
    EXPECT_EQ(GLUniform(program, "points", 1), Values{2.0f});
    // Position (x, y, z) and then the Range that follows it in the record.
    EXPECT_EQ(GLUniform(program, "second", 4), (Values{4, 5, 6, 3.4028235e38f}));
    EXPECT_EQ(GLUniform(program, "second", 4), BlockFloats(host_, 10704 + 28 + 12, 4));
    EXPECT_EQ(GLUniform(program, "ambient", 4), (Values{0.3f, 0.3f, 0.3f, 1.0f}));
}

// Without a current program the node still stores the projection and uploads its own
// bindings, then stops: its viewport uniform is left alone.
TEST_F(ProgramFrameTest, WithoutACurrentProgramOnlyTheSemanticsRun) {
    std::string source = ViewSource("");
    void** slot = NewProgramNode();
    CGprogram program = CompileCurrent(slot, source.c_str());
    ASSERT_NE(program, nullptr);
    Preset(program, "koviewportsize", {-7, -7, -7, -7});
    Preset(program, "v", Values(16, -7.0f));
    void* viewportHandle = Instance(slot)->viewportSizeParameter;
    ASSERT_NE(viewportHandle, nullptr);
    host_->initialize();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Values projection(16);
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());

    AttributeBlock block = ProgramBlock(1, 0, 0, source.c_str());
    RunProgram(slot, block);
    EXPECT_EQ(CurrentProgram(), nullptr);
    EXPECT_EQ(BlockMatrix(host_, kProjectionOffset), projection);
    EXPECT_EQ(GLUniform(program, "v", 16), Transposed(BlockMatrix(host_, kViewOffset)));
    EXPECT_EQ(GLUniform(program, "koviewportsize", 4), (Values{-7, -7, -7, -7}));
    EXPECT_EQ(Instance(slot)->viewportSizeParameter, viewportHandle);
}

// A host without a draw record: nothing to compute from, nothing crashes.
TEST_F(ProgramFrameTest, AMissingDrawRecordIsSurvived) {
    std::string source = ViewSource("");
    void** slot = NewProgramNode();
    host_->state.SetNoDrawContext(true);
    AttributeBlock block = ProgramBlock(2, 0, 0, source.c_str());
    RunProgram(slot, block);
    host_->state.SetNoDrawContext(false);
    EXPECT_EQ(CurrentProgram(), Instance(slot)->program);
}

class LegacyFrameTest : public ProgramFrameTest {
protected:
    TestHost* SuiteHost() override { return LegacyHost(); }
};

// Two program nodes in legacy mode: the second node's rebuild must not take the first
// node's VIEW uniform out of the row-major set, so both keep the matrix as stored.
TEST_F(LegacyFrameTest, TwoNodesKeepTheirRowMajorViewOverFrames) {
    std::string sourceA = ViewSource("");
    std::string sourceB = ViewSource(" * 2.0");
    void** a = NewProgramNode();
    void** b = NewProgramNode();
    AttributeBlock blockA = ProgramBlock(2, 0, 0, sourceA.c_str());
    AttributeBlock blockB = ProgramBlock(2, 0, 0, sourceB.c_str());
    for (int frame = 0; frame < 2; ++frame) {
        RunProgram(a, blockA);
        CGprogram programA = static_cast<CGprogram>(Instance(a)->program);
        ASSERT_NE(programA, nullptr);
        EXPECT_EQ(GLUniform(programA, "v", 16), BlockMatrix(host_, kViewOffset)) << frame;
        RunProgram(b, blockB);
        CGprogram programB = static_cast<CGprogram>(Instance(b)->program);
        ASSERT_NE(programB, nullptr);
        EXPECT_EQ(GLUniform(programB, "v", 16), BlockMatrix(host_, kViewOffset)) << frame;
    }
    // A rebuild of one node puts its own handle back and leaves the other's.
    RunProgram(b, blockB, 8);
    RunProgram(a, blockA);
    CGprogram programA = static_cast<CGprogram>(Instance(a)->program);
    EXPECT_EQ(GLUniform(programA, "v", 16), BlockMatrix(host_, kViewOffset));
    RunProgram(b, blockB);
    CGprogram programB = static_cast<CGprogram>(Instance(b)->program);
    EXPECT_EQ(GLUniform(programB, "v", 16), BlockMatrix(host_, kViewOffset));
}

// In legacy mode the row-major upload cuts the block of the matrix as stored.
TEST_F(LegacyFrameTest, SmallerRowMajorMatrixUniformsGetTheUpperLeftBlock) {
    CGprogram program = CompileCurrent(NewProgramNode(), kMatrixShapesSource);
    ASSERT_NE(program, nullptr);
    Values whole = BlockMatrix(host_, kViewOffset);
    ASSERT_EQ(GLUniform(program, "v44", 16), whole);
    EXPECT_EQ(GLUniform(program, "v33", 9), UpperLeft(whole, 3, 3));
    EXPECT_EQ(GLUniform(program, "v23", 6), UpperLeft(whole, 2, 3));
}

// The row-major keys match without regard to case, by semantic or, without one, by
// name; a matrix with no such key keeps the column-major upload.
TEST_F(LegacyFrameTest, RowMajorKeysIgnoreCase) {
    const char* source =
        "uniform float4x4 View;\n"
        "uniform float4 eye : KOEYEPOS;\n"
        "uniform float4x4 mvp : WORLDVIEWPROJECTION;\n"
        "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
        "{\n    oPosition = mul(View, position) + eye + mul(mvp, position);\n}\n";
    CGprogram program = CompileCurrent(NewProgramNode(), source);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(GLUniform(program, "mvp", 16),
              Transposed(BlockMatrix(host_, kWorldViewProjectionOffset)));
    EXPECT_EQ(GLUniform(program, "View", 16), BlockMatrix(host_, kViewOffset));
    // A vector in the set still takes the vector upload.
    Values eye = BlockMatrix(host_, kEyePositionOffset);
    eye.resize(4);
    EXPECT_EQ(GLUniform(program, "eye", 4), eye);
}

}  // namespace
}  // namespace cgnodes::test
