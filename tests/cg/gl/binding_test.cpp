// Loading and binding: the driver's refusal with its log in the listing, binds of
// unloaded or stale programs, separate stages in one pipeline (binding one stage
// leaves the other), profiles enabling and disabling a stage, the GL program's
// deletion with its context, and several GL contexts: gone, sharing objects or
// sharing none (where the host's programs have the runtime's names).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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
    EXPECT_EQ(listing.find("(0) : error C9990: internal: the driver refused the generated GLSL:\n",
                           before.size()),
              before.size())
        << listing;
    EXPECT_NE(listing.find("nonsense"), std::string::npos) << listing;
    // The error's own text carries the driver's first line, for a host that prints only
    // the text (its listing was printed before the load).
    std::string text = cgGetErrorString(CG_PROGRAM_LOAD_ERROR);
    EXPECT_EQ(text.find("the OpenGL driver rejected the program: "), 0u) << text;
    EXPECT_NE(text.find("nonsense"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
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

namespace cgnodes::test {
namespace {

TEST_F(BindingTest, EveryGLCallRefusesStaleHandles) {
    CGprogram fragment = LoadedFragment();
    CGparameter color = cgGetNamedParameter(fragment, "color");
    cgDestroyContext(context_);
    const float v[16] = {};
    const double d[16] = {};
    const std::pair<const char*, std::function<void()>> programCalls[] = {
        {"cgGLLoadProgram", [&] { cgGLLoadProgram(fragment); }},
        {"cgGLIsProgramLoaded", [&] { EXPECT_FALSE(cgGLIsProgramLoaded(fragment)); }},
        {"cgGLBindProgram", [&] { cgGLBindProgram(fragment); }},
        {"cgGLGetProgramID", [&] { EXPECT_EQ(cgGLGetProgramID(fragment), 0u); }},
    };
    for (const auto& [name, call] : programCalls) {
        call();
        EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR) << name;
    }
    const std::pair<const char*, std::function<void()>> parameterCalls[] = {
        {"cgGLSetParameter1f", [&] { cgGLSetParameter1f(color, 1); }},
        {"cgGLSetParameter2f", [&] { cgGLSetParameter2f(color, 1, 2); }},
        {"cgGLSetParameter3f", [&] { cgGLSetParameter3f(color, 1, 2, 3); }},
        {"cgGLSetParameter4f", [&] { cgGLSetParameter4f(color, 1, 2, 3, 4); }},
        {"cgGLSetParameter1fv", [&] { cgGLSetParameter1fv(color, v); }},
        {"cgGLSetParameter2fv", [&] { cgGLSetParameter2fv(color, v); }},
        {"cgGLSetParameter3fv", [&] { cgGLSetParameter3fv(color, v); }},
        {"cgGLSetParameter4fv", [&] { cgGLSetParameter4fv(color, v); }},
        {"cgGLSetMatrixParameterfr", [&] { cgGLSetMatrixParameterfr(color, v); }},
        {"cgGLSetMatrixParameterfc", [&] { cgGLSetMatrixParameterfc(color, v); }},
        {"cgGLSetMatrixParameterdr", [&] { cgGLSetMatrixParameterdr(color, d); }},
        {"cgGLSetMatrixParameterdc", [&] { cgGLSetMatrixParameterdc(color, d); }},
        {"cgGLSetStateMatrixParameter",
         [&] { cgGLSetStateMatrixParameter(color, CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY); }},
        {"cgGLSetTextureParameter", [&] { cgGLSetTextureParameter(color, 1); }},
        {"cgGLGetTextureParameter", [&] { EXPECT_EQ(cgGLGetTextureParameter(color), 0u); }},
        {"cgGLEnableTextureParameter", [&] { cgGLEnableTextureParameter(color); }},
        {"cgGLDisableTextureParameter", [&] { cgGLDisableTextureParameter(color); }},
    };
    for (const auto& [name, call] : parameterCalls) {
        call();
        EXPECT_EQ(cgGetError(), CG_INVALID_PARAM_HANDLE_ERROR) << name;
    }
}

// Each GL context has its own pipeline: what one binds, the other does not see.
TEST_F(BindingTest, EachGLContextHasItsOwnPipeline) {
    CGprogram vertex = LoadedVertex();
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLBindProgram(vertex);
    ASSERT_EQ(StageProgram(GL_VERTEX_SHADER), cgGLGetProgramID(vertex));
    {
        HeadlessGL other;
        std::string error;
        ASSERT_TRUE(other.Create(16, 16, &error)) << error;
        EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), 0u) << "a new GL context starts with nothing bound";
        CGprogram fragment = LoadedFragment();  // loaded into this GL context
        cgGLEnableProfile(CG_PROFILE_ARBFP1);
        cgGLBindProgram(fragment);
        EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), cgGLGetProgramID(fragment));
        EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), 0u);
        cgDestroyProgram(fragment);
    }  // releases whatever GL context is current
    ASSERT_TRUE(gl_->MakeCurrent());
    cgGLBindProgram(vertex);
    EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), cgGLGetProgramID(vertex));
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u) << "the other context's binding stays there";
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// A host program in this GL context under the name `name`, made by taking names until
// that one comes; 0 when the driver hands out names in some other way.
GLuint HostProgramNamed(GLuint name) {
    std::vector<GLuint> taken;
    GLuint found = 0;
    for (int i = 0; i < 4096 && found == 0; ++i) {
        GLuint next = glCreateProgram();
        if (next == name) found = next;
        else taken.push_back(next);
        if (next == 0 || next > name) break;
    }
    for (GLuint other : taken) glDeleteProgram(other);
    return found;
}

// GL contexts that share no objects may use the same program names: the program a
// Cg program was loaded as in one is not the host's program of that name in another.
// Binding there is refused until it is loaded there, loading there makes an object of
// its own, and neither binding, loading, setting nor destroying touches the host's.
TEST_F(BindingTest, AProgramOfAnotherGLContextIsNotTheHostsProgramOfTheSameName) {
    CGprogram fragment = LoadedFragment();
    GLuint loadedId = cgGLGetProgramID(fragment);
    ASSERT_NE(loadedId, 0u);
    GLuint host = 0;
    do {
        HeadlessGL other;
        std::string error;
        ASSERT_TRUE(other.Create(16, 16, &error)) << error;
        host = HostProgramNamed(loadedId);
        if (host == 0) break;
        cgGLEnableProfile(CG_PROFILE_ARBFP1);
        cgGLBindProgram(fragment);
        EXPECT_EQ(cgGetError(), CG_PROGRAM_NOT_LOADED_ERROR);
        EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        cgGLLoadProgram(fragment);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
        GLuint here = cgGLGetProgramID(fragment);
        EXPECT_NE(here, host) << "the host's program was taken for the loaded one";
        cgGLBindProgram(fragment);
        EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), here);
        cgDestroyProgram(fragment);
        EXPECT_TRUE(glIsProgram(host)) << "the host's program was deleted";
        glDeleteProgram(host);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    } while (false);  // each way out releases the other GL context
    ASSERT_TRUE(gl_->MakeCurrent());
    if (host == 0) GTEST_SKIP() << "the driver gave no program the name " << loadedId;
}

// A GL context that shares objects with the loading one holds the same GL program:
// it binds there as it is, without a second load.
TEST_F(BindingTest, AGLContextSharingObjectsBindsTheLoadedProgram) {
    CGprogram fragment = LoadedFragment();
    GLuint loadedId = cgGLGetProgramID(fragment);
    {
        HeadlessGL shared;
        std::string error;
        ASSERT_TRUE(shared.Create(16, 16, &error, gl_)) << error;
        cgGLEnableProfile(CG_PROFILE_ARBFP1);
        cgGLBindProgram(fragment);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
        EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), loadedId);
        cgGLLoadProgram(fragment);
        EXPECT_EQ(cgGLGetProgramID(fragment), loadedId) << "a second load keeps the shared object";
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    }
    ASSERT_TRUE(gl_->MakeCurrent());
    EXPECT_TRUE(glIsProgram(loadedId));
}

// Destroying a Cg program while another GL context is current deletes nothing there.
TEST_F(BindingTest, DestroyingAProgramLoadedElsewhereLeavesTheCurrentContextsProgram) {
    CGprogram fragment = LoadedFragment();
    GLuint loadedId = cgGLGetProgramID(fragment);
    ASSERT_NE(loadedId, 0u);
    GLuint host = 0;
    do {
        HeadlessGL other;
        std::string error;
        ASSERT_TRUE(other.Create(16, 16, &error)) << error;
        host = HostProgramNamed(loadedId);
        if (host == 0) break;
        cgDestroyContext(context_);
        EXPECT_TRUE(glIsProgram(host)) << "the host's program was deleted";
        glDeleteProgram(host);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    } while (false);  // each way out releases the other GL context
    ASSERT_TRUE(gl_->MakeCurrent());
    if (host == 0) GTEST_SKIP() << "the driver gave no program the name " << loadedId;
}

// A program destroyed while another GL context is current leaves its GL object in the
// one it was bound in, which cannot be reached from here; that context deletes it as
// soon as it is current again, so a host drawing two viewports by turns, whose node
// recompiles for each, does not pile up GL programs.
TEST_F(BindingTest, AProgramDestroyedElsewhereIsDeletedWhenItsGLContextIsCurrentAgain) {
    CGprogram fragment = LoadedFragment();
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    GLuint id = cgGLGetProgramID(fragment);
    ASSERT_TRUE(glIsProgram(id));
    {
        HeadlessGL other;
        std::string error;
        ASSERT_TRUE(other.Create(16, 16, &error)) << error;
        cgDestroyProgram(fragment);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    }
    ASSERT_TRUE(gl_->MakeCurrent());
    cgGLEnableProfile(CG_PROFILE_ARBFP1);  // the runtime's first call back in this context
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u);
    EXPECT_FALSE(glIsProgram(id)) << "the GL program was left behind";
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// A program destroyed while another GL context is current leaves the stage it was
// bound in empty there: binding the other stage in that context draws with no part of
// the destroyed program.
TEST_F(BindingTest, AProgramDestroyedElsewhereLeavesItsStageEmptyInItsGLContext) {
    CGprogram vertex = LoadedVertex();
    CGprogram fragment = LoadedFragment();
    cgGLEnableProfile(CG_PROFILE_ARBVP1);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    ASSERT_EQ(StageProgram(GL_FRAGMENT_SHADER), cgGLGetProgramID(fragment));
    {
        HeadlessGL other;
        std::string error;
        ASSERT_TRUE(other.Create(16, 16, &error)) << error;
        cgDestroyProgram(fragment);
    }
    ASSERT_TRUE(gl_->MakeCurrent());
    cgGLBindProgram(vertex);
    EXPECT_EQ(StageProgram(GL_VERTEX_SHADER), cgGLGetProgramID(vertex));
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u) << "the destroyed program still draws";
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// Loading a program again in a GL context that shares nothing with the one it was
// bound in makes it a GL object there; the first context deletes its old one once it
// is current again.
TEST_F(BindingTest, LoadingAgainElsewhereLeavesNoGLProgramBehind) {
    CGprogram fragment = LoadedFragment();
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    GLuint first = cgGLGetProgramID(fragment);
    {
        HeadlessGL other;
        std::string error;
        ASSERT_TRUE(other.Create(16, 16, &error)) << error;
        // The host's own programs take the first names, so the object made here has
        // another name than the first one.
        for (GLuint i = 0; i <= first; ++i) glCreateProgram();
        cgGLLoadProgram(fragment);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
        EXPECT_NE(cgGLGetProgramID(fragment), first);
    }
    ASSERT_TRUE(gl_->MakeCurrent());
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    EXPECT_FALSE(glIsProgram(first)) << "the first GL program was left behind";
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(BindingTest, ProgramLoadedInAGoneGLContextMustBeLoadedAgain) {
    CGprogram fragment = nullptr;
    {
        HeadlessGL other;
        std::string error;
        ASSERT_TRUE(other.Create(16, 16, &error)) << error;
        fragment = LoadedFragment();
        ASSERT_TRUE(cgGLIsProgramLoaded(fragment));
    }  // the GL context and its program are gone
    ASSERT_TRUE(gl_->MakeCurrent());
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(fragment);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_NOT_LOADED_ERROR);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), 0u);
    cgGLLoadProgram(fragment);
    cgGLBindProgram(fragment);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(StageProgram(GL_FRAGMENT_SHADER), cgGLGetProgramID(fragment));
}

}  // namespace
}  // namespace cgnodes::test
