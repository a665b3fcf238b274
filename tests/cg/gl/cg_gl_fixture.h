// The GL suites' fixture: a headless GL context (GLTest), a fresh Cg context per test,
// programs made from hand-written GLSL and hand-made reflection, and a reader of a
// uniform's value as the GL program holds it.
#pragma once

#include <Cg/cgGL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>
#include <vector>

#include "../runtime/handmade_program.h"
#include "gl_test.h"
#include "runtime/runtime.h"

namespace cgnodes::test {

class CgGLTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        cgSetErrorCallback(nullptr);
        cgGetError();
        context_ = cgCreateContext();
    }
    void TearDown() override {
        cgGLUnbindProgram(CG_PROFILE_ARBVP1);
        cgGLUnbindProgram(CG_PROFILE_ARBFP1);
        cgGLDisableProfile(CG_PROFILE_ARBVP1);
        cgGLDisableProfile(CG_PROFILE_ARBFP1);
        if (cgIsContext(context_)) cgDestroyContext(context_);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
        // The runtime's GL calls are all valid ones: nothing is left in GL's error queue.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    CGprogram Make(CGprofile profile, std::vector<cgc::ReflectedParameter> parameters,
                   const std::string& glsl) {
        return cgrt::CreateProgramFromResult(context_, profile, Result(std::move(parameters), glsl),
                                             "", "main");
    }

public:
    // The uniform `glslName` of the program's GL object, as glGetUniformfv reads it.
    static std::vector<float> GLValue(CGprogram program, const char* glslName, int count) {
        GLuint id = cgGLGetProgramID(program);
        GLint location = glGetUniformLocation(id, glslName);
        std::vector<float> out(16, -99.0f);
        if (location < 0) return {};
        glGetUniformfv(id, location, out.data());
        out.resize(count);
        return out;
    }
    // The uniform of a parameter, by the GLSL name the generator gave its leaf.
    static std::vector<float> GLValueOf(CGprogram program, CGparameter param, int count) {
        const cgrt::Parameter* leaf = cgrt::FindParameter(param);
        if (leaf == nullptr || leaf->glslName.empty()) return {};
        return GLValue(program, leaf->glslName.c_str(), count);
    }
    static std::vector<int> GLIntValue(CGprogram program, const char* glslName, int count) {
        GLuint id = cgGLGetProgramID(program);
        std::vector<int> out(4, -99);
        glGetUniformiv(id, glGetUniformLocation(id, glslName), out.data());
        out.resize(count);
        return out;
    }

protected:
    CGcontext context_ = nullptr;
};

}  // namespace cgnodes::test
