// CgScalar, CgInteger and CgVector through the loaded plug-in: the value that reaches
// the GL program (also when one node is drawn in two viewports), and what is printed
// when there is nothing to set.
#include <GL/gl.h>
#include <GL/glext.h>

#include "headless_gl.h"
#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

std::string ErrorLine(CGerror error) {
    return std::string(cgGetErrorString(error)) + "\n";
}

class ValueNodesTest : public PluginTest {
protected:
    AttributeBlock Scalar(const char* name, float value) {
        AttributeBlock block = host_->MakeBlock("CgScalar");
        block.SetText("Variable", name);
        block.SetFloat("Scalar", value);
        return block;
    }
    AttributeBlock Integer(const char* name, int32_t value) {
        AttributeBlock block = host_->MakeBlock("CgInteger");
        block.SetText("Variable", name);
        block.SetInt("Integer", value);
        return block;
    }
    AttributeBlock Vector(const char* name, float x, float y, float z, float w) {
        AttributeBlock block = host_->MakeBlock("CgVector");
        block.SetText("Variable", name);
        block.SetFloat("Vector_X", x);
        block.SetFloat("Vector_Y", y);
        block.SetFloat("Vector_Z", z);
        block.SetFloat("Vector_W", w);
        return block;
    }
    // Every entry point returns true, whatever happens.
    void RunAll(AttributeBlock& scalar, AttributeBlock& integer, AttributeBlock& vector) {
        returned_ = host_->Execute(host_->scalarExecute, scalar) &&
                    host_->Execute(host_->integerExecute, integer) &&
                    host_->Execute(host_->vectorExecute, vector);
    }
    bool returned_ = false;
    CGprogram program_ = nullptr;
    void SetUpProgram() {
        program_ = CompileCurrent(NewProgramNode(), kValueSource);
        ASSERT_NE(program_, nullptr);
        Preset(program_, "scale", {7.0f});
        Preset(program_, "count", {7.0f});
        Preset(program_, "tint", {7.0f, 7.0f, 7.0f, 7.0f});
    }
};

TEST_F(ValueNodesTest, EachNodeSetsItsUniform) {
    SetUpProgram();
    AttributeBlock scalar = Scalar("scale", 0.25f);
    AttributeBlock integer = Integer("count", -3);
    AttributeBlock vector = Vector("tint", 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(Printed([&] { RunAll(scalar, integer, vector); }), "");
    EXPECT_TRUE(returned_);
    EXPECT_EQ(GLUniform(program_, "scale", 1), std::vector<float>{0.25f});
    EXPECT_EQ(GLUniform(program_, "count", 1), std::vector<float>{-3.0f});
    // Vector_X first, Vector_W last.
    EXPECT_EQ(GLUniform(program_, "tint", 4), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
}

TEST_F(ValueNodesTest, IntegersRoundToTheNearestFloatTiesToEven) {
    SetUpProgram();
    struct Case {
        int32_t value;
        float expected;
    };
    const Case cases[] = {
        {16777216 + 1, 16777216.0f}, {16777216 + 3, 16777220.0f}, {16777216, 16777216.0f},
        {-16777217, -16777216.0f},   {2147483647, 2147483648.0f}, {0, 0.0f},
    };
    for (const Case& c : cases) {
        AttributeBlock block = Integer("count", c.value);
        host_->Execute(host_->integerExecute, block);
        EXPECT_EQ(GLUniform(program_, "count", 1), std::vector<float>{c.expected}) << c.value;
    }
}

TEST_F(ValueNodesTest, WithoutACurrentProgramNothingHappens) {
    SetUpProgram();
    host_->initialize();
    AttributeBlock scalar = Scalar("scale", 1.0f);
    AttributeBlock integer = Integer("count", 1);
    AttributeBlock vector = Vector("tint", 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Printed([&] { RunAll(scalar, integer, vector); }), "");
    EXPECT_TRUE(returned_);
    EXPECT_EQ(GLUniform(program_, "scale", 1), std::vector<float>{7.0f});
    EXPECT_EQ(GLUniform(program_, "tint", 4), (std::vector<float>{7.0f, 7.0f, 7.0f, 7.0f}));
}

// A null name is not looked up; an empty or misspelled one is, and the runtime refuses
// the null handle with one report per execution. No uniform changes.
TEST_F(ValueNodesTest, NamesThatFindNothing) {
    SetUpProgram();
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"", ErrorLine(CG_INVALID_PARAM_HANDLE_ERROR)},
        {"scal", ErrorLine(CG_INVALID_PARAM_HANDLE_ERROR)},
        {"Scale", ErrorLine(CG_INVALID_PARAM_HANDLE_ERROR)},
    };
    for (const Case& c : cases) {
        const char* label = c.name ? c.name : "(null)";
        AttributeBlock scalar = Scalar(c.name, 1.0f);
        AttributeBlock integer = Integer(c.name, 1);
        AttributeBlock vector = Vector(c.name, 1.0f, 1.0f, 1.0f, 1.0f);
        for (int execution = 0; execution < 2; ++execution) {
            EXPECT_EQ(Printed([&] { host_->Execute(host_->scalarExecute, scalar); }), c.expected)
                << label;
            EXPECT_EQ(Printed([&] { host_->Execute(host_->integerExecute, integer); }), c.expected)
                << label;
            EXPECT_EQ(Printed([&] { host_->Execute(host_->vectorExecute, vector); }), c.expected)
                << label;
        }
    }
    EXPECT_EQ(GLUniform(program_, "scale", 1), std::vector<float>{7.0f});
    EXPECT_EQ(GLUniform(program_, "count", 1), std::vector<float>{7.0f});
    EXPECT_EQ(GLUniform(program_, "tint", 4), (std::vector<float>{7.0f, 7.0f, 7.0f, 7.0f}));
}

// The program in the vertex stage of the pipeline bound in the current GL context.
GLuint DrawnVertexProgram() {
    GLint pipeline = 0, program = 0;
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
    if (pipeline != 0) glGetProgramPipelineiv(static_cast<GLuint>(pipeline), GL_VERTEX_SHADER, &program);
    return static_cast<GLuint>(program);
}

// A host that draws one object in two viewports whose GL contexts share nothing, each
// with GL programs of its own: frame after frame, the value a node sets reaches the
// program that draws in the viewport at hand, and the host's programs survive.
TEST_F(ValueNodesTest, TwoViewportsThatShareNothingEachDrawWithTheValueSet) {
    const char* hostSource = "#version 150 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n";
    // The suite's GL context is current again once the second one is gone, on every
    // way out of the test.
    struct Restore {
        ~Restore() { EXPECT_TRUE(gl_->MakeCurrent()); }
    } restore;
    HeadlessGL second;
    std::string error;
    ASSERT_TRUE(second.Create(16, 16, &error)) << error;
    HeadlessGL* viewports[2] = {gl_, &second};
    std::vector<GLuint> hostPrograms[2];
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(viewports[v]->MakeCurrent());
        for (int i = 0; i < 8; ++i)
            hostPrograms[v].push_back(glCreateShaderProgramv(GL_VERTEX_SHADER, 1, &hostSource));
    }
    void** slot = NewProgramNode();
    AttributeBlock program = ProgramBlock(2, 0, 0, kValueSource);
    std::string printed;
    for (int frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(viewports[frame % 2]->MakeCurrent());
        AttributeBlock scalar = Scalar("scale", static_cast<float>(frame + 1));
        printed += Printed([&] {
            RunProgram(slot, program);
            host_->Execute(host_->scalarExecute, scalar);
        });
        ASSERT_NE(CurrentProgram(), nullptr);
        GLuint drawn = DrawnVertexProgram();
        EXPECT_EQ(drawn, cgGLGetProgramID(CurrentProgram()));
        GLint location = glGetUniformLocation(drawn, "scale");
        float scale = -1.0f;
        if (location >= 0) glGetUniformfv(drawn, location, &scale);
        EXPECT_EQ(scale, static_cast<float>(frame + 1));
        for (GLuint hostProgram : hostPrograms[frame % 2]) EXPECT_TRUE(glIsProgram(hostProgram));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    EXPECT_EQ(printed, "");
    // The node compiles anew for each viewport; the GL programs of the programs it
    // dropped do not pile up in either context.
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(viewports[v]->MakeCurrent());
        RunProgram(slot, program);
        int programs = 0;
        for (GLuint name = 1; name < 256; ++name) programs += glIsProgram(name) ? 1 : 0;
        EXPECT_EQ(programs, static_cast<int>(hostPrograms[v].size()) + 1) << "viewport " << v;
    }
}

}  // namespace
}  // namespace cgnodes::test
