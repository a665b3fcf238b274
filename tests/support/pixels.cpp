// Pixel read-back, comparison, the test quad and the four-colour texture (see pixels.h).
#include "pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cgnodes::test {

Rgba ReadPixel(int x, int y) {
    unsigned char bytes[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

void ExpectPixelNear(int x, int y, Rgba expected, int tolerance) {
    Rgba actual = ReadPixel(x, y);
    // The channels are ints, so a difference such as 0 - 255 stays negative until abs. EXPECT
    // rather than ASSERT lets the remaining channels report as well.
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance)
            << "pixel (" << x << ", " << y << ") channel " << i << ": " << actual[i] << " not "
            << expected[i];
    }
}

void DrawTexturedQuad() {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

GLuint MakeQuadrantTexture() {
    // Rows run bottom first, eight bytes each: bytes 0 to 7 are the red and green texels at t = 0,
    // bytes 8 to 15 the blue and white ones.
    static const unsigned char kTexels[16] = {255, 0, 0,   255, 0,   255, 0,   255,  //
                                              0,   0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kTexels);
    // The default minifying filter needs mipmaps, and with only level 0 uploaded the texture would
    // be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Both arguments are window coordinates used for x and y alike; on a 64 by 64 target filled by the
// quad, 16 and 48 hit the quadrant centres.
void ExpectQuadrantColours(int near, int far, int tolerance) {
    ExpectPixelNear(near, near, {255, 0, 0, 255}, tolerance);
    ExpectPixelNear(far, near, {0, 255, 0, 255}, tolerance);
    ExpectPixelNear(near, far, {0, 0, 255, 255}, tolerance);
    ExpectPixelNear(far, far, {255, 255, 255, 255}, tolerance);
}

}  // namespace cgnodes::test
