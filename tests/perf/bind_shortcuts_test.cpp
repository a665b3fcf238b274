// The bind's shortcuts keep what a bind means: whatever the host did to GL's program
// state between two binds, the next enable or bind leaves the runtime's pipeline bound
// with the program in its stage and no program of the host's current.
#include <Cg/cg.h>
#include <Cg/cgGL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <string>

#include "gl_test.h"
#include "headless_gl.h"

namespace cgnodes::test {
namespace {

const char* const kVertexSource =
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n"
    "    oPosition = position;\n"
    "}\n";

class BindShortcutsTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        context_ = cgCreateContext();
        program_ =
            cgCreateProgram(context_, CG_SOURCE, kVertexSource, CG_PROFILE_ARBVP1, "main", nullptr);
        ASSERT_NE(program_, nullptr) << cgGetLastListing(context_);
        cgGLLoadProgram(program_);
        ASSERT_EQ(cgGetError(), CG_NO_ERROR);
    }
    void TearDown() override {
        glUseProgram(0);
        cgDestroyContext(context_);
    }
    GLint Get(GLenum what) {
        GLint value = -1;
        glGetIntegerv(what, &value);
        return value;
    }
    GLint StageProgram() {
        GLint value = 0;
        glGetProgramPipelineiv(static_cast<GLuint>(Get(GL_PROGRAM_PIPELINE_BINDING)),
                               GL_VERTEX_SHADER, &value);
        return value;
    }
    CGcontext context_ = nullptr;
    CGprogram program_ = nullptr;
};

TEST_F(BindShortcutsTest, BindUndoesWhatTheHostChanged) {
    const char* hostSource =
        "#version 150 compatibility\nvoid main() { gl_Position = vec4(0.0); }\n";
    GLuint hostProgram = glCreateShaderProgramv(GL_VERTEX_SHADER, 1, &hostSource);
    GLuint hostPipeline = 0;
    glGenProgramPipelines(1, &hostPipeline);
    struct Case {
        const char* what;
        std::function<void()> host;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"host program current, then a bind", [&] { glUseProgram(hostProgram); },
         [&] { cgGLBindProgram(program_); }},
        {"host program current, then an enable", [&] { glUseProgram(hostProgram); },
         [&] { cgGLEnableProfile(CG_PROFILE_ARBVP1); }},
        {"no pipeline bound, then a bind", [&] { glBindProgramPipeline(0); },
         [&] { cgGLBindProgram(program_); }},
        {"host pipeline bound, then an enable", [&] { glBindProgramPipeline(hostPipeline); },
         [&] { cgGLEnableProfile(CG_PROFILE_ARBVP1); }},
        {"nothing changed, then a bind", [] {}, [&] { cgGLBindProgram(program_); }},
    };
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(program_);
    GLint ours = Get(GL_PROGRAM_PIPELINE_BINDING);
    ASSERT_NE(ours, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.host();
        c.call();
        EXPECT_EQ(Get(GL_CURRENT_PROGRAM), 0);
        EXPECT_EQ(Get(GL_PROGRAM_PIPELINE_BINDING), ours);
        EXPECT_EQ(StageProgram(), static_cast<GLint>(cgGLGetProgramID(program_)));
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    }
    glDeleteProgramPipelines(1, &hostPipeline);
    glDeleteProgram(hostProgram);
}

// Disabling and enabling again, and unbinding, reach the pipeline although the stage's
// program is tracked rather than set on every call.
TEST_F(BindShortcutsTest, StageFollowsEnableDisableAndUnbind) {
    GLint id = static_cast<GLint>(cgGLGetProgramID(program_));
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(program_);
    GLint ours = Get(GL_PROGRAM_PIPELINE_BINDING);
    EXPECT_EQ(StageProgram(), id);
    cgGLDisableProfile(CG_PROFILE_ARBVP1);
    EXPECT_EQ(Get(GL_PROGRAM_PIPELINE_BINDING), 0) << "an empty pipeline is let go";
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    EXPECT_EQ(Get(GL_PROGRAM_PIPELINE_BINDING), ours);
    EXPECT_EQ(StageProgram(), id);
    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    EXPECT_EQ(Get(GL_PROGRAM_PIPELINE_BINDING), 0);
    cgGLBindProgram(program_);
    EXPECT_EQ(StageProgram(), id);
}

// GL contexts made one after another: pipelines the host made in each new context,
// one of them under the name the runtime's pipeline had in the last one, are neither
// bound nor changed by the runtime's binds.
TEST_F(BindShortcutsTest, HostPipelinesInANewGLContextAreLeftAlone) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        HeadlessGL other;
        std::string error;
        ASSERT_TRUE(other.Create(16, 16, &error)) << error;
        // One more each round than the round before, so that the names reach the one
        // the runtime's pipeline was given in the last round's context.
        std::vector<GLuint> hostPipelines(static_cast<size_t>(round) + 1);
        glGenProgramPipelines(static_cast<GLsizei>(hostPipelines.size()), hostPipelines.data());
        for (GLuint pipeline : hostPipelines) glBindProgramPipeline(pipeline);
        CGprogram program =
            cgCreateProgram(context_, CG_SOURCE, kVertexSource, CG_PROFILE_ARBVP1, "main", nullptr);
        cgGLLoadProgram(program);
        cgGLEnableProfile(CG_PROFILE_ARBVP1);
        cgGLBindProgram(program);
        EXPECT_EQ(StageProgram(), static_cast<GLint>(cgGLGetProgramID(program)));
        for (GLuint pipeline : hostPipelines) {
            EXPECT_NE(Get(GL_PROGRAM_PIPELINE_BINDING), static_cast<GLint>(pipeline));
            GLint hostStage = -1;
            glGetProgramPipelineiv(pipeline, GL_VERTEX_SHADER, &hostStage);
            EXPECT_EQ(hostStage, 0) << "the host's pipeline " << pipeline << " was changed";
        }
        cgDestroyProgram(program);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    }  // each round releases its GL context
    ASSERT_TRUE(gl_->MakeCurrent());
}

}  // namespace
}  // namespace cgnodes::test
