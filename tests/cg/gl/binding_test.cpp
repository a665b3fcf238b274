// Loading and binding: the driver's refusal with its log in the listing, binds of
// unloaded or stale programs, separate stages in one pipeline (binding one stage
// leaves the other), profiles enabling and disabling a stage, and the GL program's
// deletion with its context.
#include <gtest/gtest.h>

#include <string>

#include "cg_gl_fixture.h"

namespace cgnodes::test {
namespace {

const char* kVertexGlsl = R"(#version 150 compatibility
void main() { gl_Position = gl_Vertex; gl_FrontColor = gl_Color; }
)";
const char* kFragmentGlsl = R"(#version 150 compatibility
uniform vec4 color;
void main() { gl_FragColor = color; }
)";

class BindingTest : public CgGLTest {
protected:
    CGprogram LoadedVertex() {
        CGprogram p = Make(CG_PROFILE_ARBVP1, {}, kVertexGlsl);
        cgGLLoadProgram(p);
        return p;
    }
    CGprogram LoadedFragment() {
        CGprogram p = Make(CG_PROFILE_ARBFP1, {Float("color", 4)}, kFragmentGlsl);
        cgGLLoadProgram(p);
        return p;
    }
    // The GL program in `stage` of the bound pipeline.
    static GLuint StageProgram(GLenum stage) {
        GLint pipeline = 0, program = 0;
        glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
        if (pipeline == 0) return 0;
        glGetProgramPipelineiv(static_cast<GLuint>(pipeline), stage, &program);
        return static_cast<GLuint>(program);
    }
};

TEST_F(BindingTest, DriverRefusalRaisesLoadErrorAndAppendsTheLog) {
    CGprogram bad = Make(CG_PROFILE_ARBFP1, {}, "#version 150 compatibility\nvoid main() { nonsense; }\n");
    std::string before = cgGetLastListing(context_);
    cgGLLoadProgram(bad);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_LOAD_ERROR);
    EXPECT_FALSE(cgGLIsProgramLoaded(bad));
    EXPECT_EQ(cgGLGetProgramID(bad), 0u);
    std::string listing = cgGetLastListing(context_);
    EXPECT_EQ(listing.compare(0, before.size(), before), 0) << "appended, not replaced";
    EXPECT_NE(listing.find("nonsense"), std::string::npos) << listing;
    cgGLBindProgram(bad);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_NOT_LOADED_ERROR);

    CGprogram empty = Make(CG_PROFILE_ARBVP1, {}, "");
    cgGLLoadProgram(empty);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_LOAD_ERROR) << "no GLSL is no program";
}

TEST_F(BindingTest, BindRefusesUnloadedStaleAndNullPrograms) {
    CGprogram unloaded = Make(CG_PROFILE_ARBVP1, {}, kVertexGlsl);
    cgGLBindProgram(unloaded);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_NOT_LOADED_ERROR);
    cgGLBindProgram(nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    cgGLLoadProgram(nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    CGprogram loaded = LoadedVertex();
    cgDestroyProgram(loaded);
    cgGLBindProgram(loaded);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    EXPECT_EQ(cgGLGetProgramID(loaded), 0u);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
}

TEST_F(BindingTest, StagesBindIndependently) {
    CGprogram vertex = LoadedVertex();
    CGprogram fragment = LoadedFragment();
    ASSERT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(context_);
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(vertex);
    EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), cgGLGetProgramID(vertex));
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u);
    cgGLBindProgram(fragment);
    EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), cgGLGetProgramID(vertex)) << "the vertex stage stays";
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), cgGLGetProgramID(fragment));
    cgGLUnbindProgram(CG_PROFILE_VP40);  // any vertex profile names the vertex stage
    EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), 0u);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), cgGLGetProgramID(fragment));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0) << "the pipeline is what draws";
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(BindingTest, DisabledProfileEmptiesItsStageUntilEnabledAgain) {
    CGprogram fragment = LoadedFragment();
    cgGLBindProgram(fragment);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u) << "profiles start disabled";
    cgGLEnableProfile(CG_PROFILE_FP40);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), cgGLGetProgramID(fragment));
    cgGLDisableProfile(CG_PROFILE_ARBFP1);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), cgGLGetProgramID(fragment)) << "the binding is kept";
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(BindingTest, BadProfilesAreRefused) {
    const CGprofile bad[] = {CG_PROFILE_UNKNOWN, static_cast<CGprofile>(0), static_cast<CGprofile>(7002)};
    for (CGprofile profile : bad) {
        EXPECT_FALSE(cgGLIsProfileSupported(profile));
        cgGLEnableProfile(profile);
        EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR) << profile;
        cgGLDisableProfile(profile);
        EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR) << profile;
        cgGLUnbindProgram(profile);
        EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR) << profile;
    }
    EXPECT_TRUE(cgGLIsProfileSupported(CG_PROFILE_ARBVP1));
    EXPECT_TRUE(cgGLIsProfileSupported(CG_PROFILE_GLSLF));
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_VERTEX), CG_PROFILE_GLSLV);
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_FRAGMENT), CG_PROFILE_GLSLF);
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_MODELVIEW_MATRIX), CG_PROFILE_UNKNOWN);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
}

TEST_F(BindingTest, DestroyingTheContextDeletesItsGLProgramsAndEmptiesTheirStages) {
    CGprogram vertex = LoadedVertex();
    CGprogram fragment = LoadedFragment();
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(vertex);
    cgGLBindProgram(fragment);
    GLuint vertexId = cgGLGetProgramID(vertex);
    GLuint fragmentId = cgGLGetProgramID(fragment);
    cgDestroyContext(context_);
    EXPECT_FALSE(glIsProgram(vertexId));
    EXPECT_FALSE(glIsProgram(fragmentId));
    EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), 0u);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u);
    cgGLEnableProfile(CG_PROFILE_ARBVP1);  // re-enabling finds nothing live to show
    EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), 0u);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(BindingTest, ReloadKeepsTheGLProgramItsBindingAndValues) {
    CGprogram fragment = LoadedFragment();
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    GLuint id = cgGLGetProgramID(fragment);
    CGparameter color = cgGetNamedParameter(fragment, "color");
    cgGLSetParameter4f(color, 0.25f, 0.5f, 0.75f, 1);
    cgGLLoadProgram(fragment);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(cgGLGetProgramID(fragment), id);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), id);
    EXPECT_EQ(GLValue(fragment, "color", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
}

}  // namespace
}  // namespace cgnodes::test
