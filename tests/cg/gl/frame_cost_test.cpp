// What the plug-in does for every object in every frame must not allocate: the two
// callback switches, enable and bind twice, the error query, 64 look-ups (most of
// them missing), the class query and the setters. Counted by replacing the global
// operator new in this test program. Also: without a current GL context the layer
// refuses to load and a context still destroys cleanly.
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "cg_gl_fixture.h"

namespace {
bool countAllocations = false;
int allocations = 0;
}  // namespace

// Every plain form is replaced, so each allocation and its release meet in malloc/free.
namespace {
void* Allocate(std::size_t size) {
    if (countAllocations) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* AllocateOrAbort(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    std::abort();
}
}  // namespace

void* operator new(std::size_t size) { return AllocateOrAbort(size); }
void* operator new[](std::size_t size) { return AllocateOrAbort(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace cgnodes::test {
namespace {

void Reporter() { cgGetError(); }

const char* kVertex = R"(
void main(float4 position : POSITION, uniform float4x4 mvp, uniform float4 tint,
          uniform float4x4 world, out float4 oPosition : POSITION, out float4 oColor : COLOR0)
{
    oPosition = mul(mvp, mul(world, position));
    oColor = tint;
})";

class FrameCostTest : public CgGLTest {};

TEST_F(FrameCostTest, APlugInFrameAllocatesNothing) {
    CGprogram program = cgCreateProgram(context_, CG_SOURCE, kVertex, CG_PROFILE_ARBVP1, "main", nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context_);
    cgGLLoadProgram(program);
    ASSERT_EQ(cgGetError(), CG_NO_ERROR);
    std::string names[64];
    for (int i = 0; i < 64; ++i) names[i] = i % 8 == 0 ? "tint" : "kolightdiffuse_" + std::to_string(i);
    float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    auto frame = [&] {
        cgSetErrorCallback(nullptr);
        cgGLEnableProfile(CG_PROFILE_ARBVP1);
        cgGLBindProgram(program);
        if (cgGetError() != CG_NO_ERROR) ADD_FAILURE() << "test bind failed";
        cgSetErrorCallback(Reporter);
        cgGLEnableProfile(CG_PROFILE_ARBVP1);
        cgGLBindProgram(program);
        for (const std::string& name : names) {
            CGparameter p = cgGetNamedParameter(program, name.c_str());
            if (p != nullptr && cgGetParameterClass(p) == CG_PARAMETERCLASS_VECTOR) {
                cgSetParameter4f(p, 1, 2, 3, 4);
                cgGLSetParameter4fv(p, values);
            }
        }
        CGparameter world = cgGetNamedParameter(program, "world");
        cgGLSetMatrixParameterfc(world, values);
        cgGLSetMatrixParameterfr(world, values);
        cgGLSetStateMatrixParameter(cgGetNamedParameter(program, "mvp"), CG_GL_MODELVIEW_PROJECTION_MATRIX,
                                    CG_GL_MATRIX_INVERSE_TRANSPOSE);
        cgGLSetParameter1f(cgGetNamedParameter(program, "absent"), 1);  // a refused set
    };
    frame();  // the first frame makes the GL context's pipeline
    allocations = 0;
    countAllocations = true;
    delete new std::string(100, 'x');  // the counter sees the runtime's kind of allocation
    ASSERT_GE(allocations, 1);
    allocations = 0;
    for (int i = 0; i < 10; ++i) frame();
    countAllocations = false;
    EXPECT_EQ(allocations, 0);
    cgSetErrorCallback(nullptr);
}

TEST_F(FrameCostTest, WithoutACurrentGLContextLoadFailsAndDestroyIsClean) {
    CGprogram loaded = cgCreateProgram(context_, CG_SOURCE, kVertex, CG_PROFILE_ARBVP1, "main", nullptr);
    cgGLLoadProgram(loaded);
    CGprogram unloaded = cgCreateProgram(context_, CG_SOURCE, kVertex, CG_PROFILE_ARBVP1, "main", nullptr);
    ASSERT_EQ(cgGetError(), CG_NO_ERROR);
    EGLDisplay display = eglGetCurrentDisplay();
    ASSERT_TRUE(eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    cgGLLoadProgram(unloaded);
    EXPECT_EQ(cgGetError(), CG_PROGRAM_LOAD_ERROR);
    EXPECT_NE(std::string(cgGetLastListing(context_)).find("driver"), std::string::npos);
    cgGLSetParameter4f(cgGetNamedParameter(loaded, "tint"), 1, 2, 3, 4);  // kept for later
    cgDestroyContext(context_);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    ASSERT_TRUE(gl_->MakeCurrent());
}

}  // namespace
}  // namespace cgnodes::test
