// Compiling Cg for the generator tests, handing GLSL to the driver, the float render
// target and the quad drawn with identity matrices (see glsl_test_support.h).
#include "glsl_test_support.h"

#include <Cg/cgGL.h>

#include "pixels.h"

namespace cgnodes::test {

// A failed compile is not reported here: it comes back with ok false and its diagnostics in the
// result, so the caller must check ok before using the GLSL.
cgc::CompileResult CompileCg(const std::string& source, cgc::Stage stage,
                             const std::string& entry) {
    cgc::CompileOptions options;
    options.stage = stage;
    options.entry = entry;
    options.profileName = stage == cgc::Stage::Vertex ? "arbvp1" : "arbfp1";
    return cgc::Compile(source, options);
}

std::string Listing(const cgc::CompileResult& result) {
    return cgc::RenderListing(result.diagnostics);
}

DriverProgram CompileWithDriver(cgc::Stage stage, const std::string& glsl) {
    const char* text = glsl.c_str();
    GLenum type = stage == cgc::Stage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER;
    DriverProgram result;
    GLuint program = glCreateShaderProgramv(type, 1, &text);
    GLint linked = 0, length = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    // The length GL reports counts the terminating null, so a log that is not empty ends in one;
    // length 0 leaves the string empty and skips the read.
    result.log.resize(static_cast<size_t>(length > 0 ? length : 0));
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, result.log.data());
    if (linked == GL_TRUE) {
        result.program = program;
    } else {
        // The refused program is deleted here and result.program stays 0, so the caller has
        // something to delete only when it is non-zero.
        glDeleteProgram(program);
    }
    return result;
}

FloatTarget::FloatTarget(int width, int height) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

FloatTarget::~FloatTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
}

// Reads whichever framebuffer is bound, so this target must still be the bound one; a second
// FloatTarget made meanwhile would be read instead.
std::array<float, 4> FloatTarget::Read(int x, int y) const {
    std::array<float, 4> pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
    return pixel;
}

void DrawFullScreenQuad() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    DrawTexturedQuad();
}

FragmentPipeline::FragmentPipeline(GLuint program) {
    glGenProgramPipelines(1, &pipeline_);
    glUseProgramStages(pipeline_, GL_FRAGMENT_SHADER_BIT, program);
    // A program made current with glUseProgram takes precedence over a bound pipeline, so it is
    // cleared before the pipeline is bound.
    glUseProgram(0);
    glBindProgramPipeline(pipeline_);
}

FragmentPipeline::~FragmentPipeline() {
    glBindProgramPipeline(0);
    glDeleteProgramPipelines(1, &pipeline_);
}

void CgFragmentTest::SetUp() {
    GLTest::SetUp();
    context_ = cgCreateContext();
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
}

void CgFragmentTest::TearDown() {
    cgGLUnbindProgram(CG_PROFILE_ARBFP1);
    cgGLDisableProfile(CG_PROFILE_ARBFP1);
    cgDestroyContext(context_);
    // cgGetError clears the error it returns, so the loop drains what is left and the next test
    // starts at CG_NO_ERROR.
    while (cgGetError() != CG_NO_ERROR) {
    }
}

std::array<float, 4> DrawWithTexture(CGparameter sampler, GLuint texture) {
    // The target comes first because its constructor ends with texture 0 bound, which would undo a
    // binding made for the sampler on the same unit.
    FloatTarget target(4, 4);
    cgGLSetTextureParameter(sampler, texture);
    cgGLEnableTextureParameter(sampler);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    DrawFullScreenQuad();
    std::array<float, 4> pixel = target.Read(1, 1);
    cgGLDisableTextureParameter(sampler);
    return pixel;
}

}  // namespace cgnodes::test
