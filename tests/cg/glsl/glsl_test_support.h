// What the generator's tests share: compiling Cg to GLSL, handing GLSL to the driver as
// a separable program, and a float render target for reading results back exactly.
#pragma once

#include <Cg/cg.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <string>

#include "compiler/compiler.h"
#include "gl_test.h"

namespace cgnodes::test {

cgc::CompileResult CompileCg(const std::string& source, cgc::Stage stage,
                             const std::string& entry = "main");

// All diagnostics of a result as the listing shows them.
std::string Listing(const cgc::CompileResult& result);

struct DriverProgram {
    GLuint program = 0;  // 0 when the driver refused it
    std::string log;
};

// Compiles and links `glsl` as a separable program of `stage`. The caller deletes it.
DriverProgram CompileWithDriver(cgc::Stage stage, const std::string& glsl);

// A width x height RGBA32F framebuffer, bound while the object lives; colours written to
// it are not clamped, so a fragment program's results read back as they were computed.
class FloatTarget {
public:
    FloatTarget(int width, int height);
    ~FloatTarget();
    FloatTarget(const FloatTarget&) = delete;
    FloatTarget& operator=(const FloatTarget&) = delete;
    std::array<float, 4> Read(int x, int y) const;

private:
    GLuint framebuffer_ = 0;
    GLuint texture_ = 0;
};

// A quad over the whole viewport with texture coordinates 0..1, drawn with identity
// matrices, so the fixed-function vertex stage passes it through.
void DrawFullScreenQuad();

// A program pipeline with `program` (a separable fragment program) as its fragment
// stage, bound while the object lives; the fixed-function vertex stage runs before it.
class FragmentPipeline {
public:
    explicit FragmentPipeline(GLuint program);
    ~FragmentPipeline();
    FragmentPipeline(const FragmentPipeline&) = delete;
    FragmentPipeline& operator=(const FragmentPipeline&) = delete;

private:
    GLuint pipeline_ = 0;
};

// A Cg context with the arbfp1 profile enabled while the test runs, for the suites that
// draw fragment programs through our runtime.
class CgFragmentTest : public GLTest {
protected:
    void SetUp() override;
    void TearDown() override;
    CGcontext context_ = nullptr;
};

// The pixel a 4x4 float target holds at (1, 1) once the quad is drawn with the bound
// program reading `texture` through `sampler`, which the runtime binds and enables.
std::array<float, 4> DrawWithTexture(CGparameter sampler, GLuint texture);

}  // namespace cgnodes::test
