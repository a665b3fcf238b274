// The pixel suites' fixture: a cleared 64x64 target, programs loaded and bound in one
// step, a quad over the whole target (glColor magenta, texture coordinates 0..1) and a
// pixel check within 2/255 per channel.
#pragma once

#include "cg_gl_fixture.h"
#include "pixels.h"

namespace cgnodes::test {

class PixelGLTest : public CgGLTest {
protected:
    static constexpr int kPixelTolerance = 2;  // of 255, per channel

    void SetUp() override {
        CgGLTest::SetUp();
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        CgGLTest::TearDown();
    }
    CGprogram Loaded(CGprofile profile, std::vector<cgc::ReflectedParameter> parameters, const char* glsl) {
        CGprogram p = Make(profile, std::move(parameters), glsl);
        cgGLLoadProgram(p);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(context_);
        cgGLEnableProfile(profile);
        cgGLBindProgram(p);
        return p;
    }
    // A Cg program compiled by cgCreateProgram, loaded, its profile enabled and bound.
    CGprogram LoadedCg(CGprofile profile, const char* source, const char* entry = "main") {
        CGprogram p = cgCreateProgram(context_, CG_SOURCE, source, profile, entry, nullptr);
        EXPECT_NE(p, nullptr) << cgGetLastListing(context_);
        cgGLLoadProgram(p);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR)
            << cgGetLastListing(context_) << cgGetProgramString(p, CG_COMPILED_PROGRAM);
        cgGLEnableProfile(profile);
        cgGLBindProgram(p);
        return p;
    }
    // A quad over the whole target, coloured and with texture coordinates 0..1.
    static void DrawQuad() {
        glColor4f(1.0f, 0.0f, 1.0f, 1.0f);
        DrawTexturedQuad();
    }
    static void ExpectPixel(int x, int y, Rgba expected, const char* note = "") {
        SCOPED_TRACE(note);
        ExpectPixelNear(x, y, expected, kPixelTolerance);
    }
};

}  // namespace cgnodes::test
