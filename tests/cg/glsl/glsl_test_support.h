// What the generator's tests share: compiling Cg to GLSL, handing GLSL to the driver as
// a separable program, and a float render target for reading results back exactly.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <string>

#include "compiler/compiler.h"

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

}  // namespace cgnodes::test
