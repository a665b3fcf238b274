// Pixel checks shared by the suites that draw: a one-pixel read-back of the 8-bit
// framebuffer, a per-channel comparison within a tolerance, the quad over the clip
// square and the four-colour texture the lookup tests sample. Makes no context and sets
// no matrices or programs: the GLTest fixture and the caller own those.
#pragma once

#include <GL/gl.h>

#include <array>

namespace cgnodes::test {

using Rgba = std::array<int, 4>;

Rgba ReadPixel(int x, int y);

// Fails the test, without stopping it, for each channel more than `tolerance` (of 255)
// away from `expected`.
void ExpectPixelNear(int x, int y, Rgba expected, int tolerance);

// A quad over (-1, -1)..(1, 1) with texture coordinates 0..1 at its corners, in the
// current colour; what it covers of the target depends on the caller's matrices.
void DrawTexturedQuad();

// A 2x2 RGBA8 texture with nearest filtering: red and green on the bottom row (t = 0),
// blue and white on the top, so each quadrant of the quad above samples one colour.
// Made on the active unit and left unbound; the caller deletes it.
GLuint MakeQuadrantTexture();

// That texture drawn over the target as it lies: red at (near, near), green at
// (far, near), blue at (near, far) and white at (far, far), each within `tolerance`.
void ExpectQuadrantColours(int near, int far, int tolerance);

}  // namespace cgnodes::test
