// Pixels drawn through programs of hand-written GLSL: a constant and a uniform colour,
// a vertex transform by a state matrix and by matrices set row- and column-major
// (checked against where the CPU puts the quad), a texture lookup, vertex and fragment
// programs bound separately meeting by the compatibility varyings, and fixed function
// for an unbound stage. Colours within 2/255.
#include <gtest/gtest.h>

#include "pixel_fixture.h"

namespace cgnodes::test {
namespace {

const char* kConstantFragment = R"(#version 150 compatibility
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
)";
const char* kUniformFragment = R"(#version 150 compatibility
uniform vec4 color;
void main() { gl_FragColor = color; }
)";
// mul(mvp, position) as the generator writes it: Cg's row r is GLSL's column r.
const char* kTransformVertex = R"(#version 150 compatibility
uniform mat4 mvp;
uniform vec4 color;
void main() { gl_Position = gl_Vertex * mvp; gl_FrontColor = color; gl_TexCoord[1] = vec4(0.0, 0.0, 1.0, 1.0); }
)";
const char* kVaryingFragment = R"(#version 150 compatibility
void main() { gl_FragColor = gl_TexCoord[1]; }
)";
const char* kTextureFragment = R"(#version 150 compatibility
uniform sampler2D decal;
void main() { gl_FragColor = texture2D(decal, gl_TexCoord[0].xy); }
)";

using PixelTest = PixelGLTest;

TEST_F(PixelTest, ConstantColourWithFixedFunctionVertexStage) {
    Loaded(CG_PROFILE_ARBFP1, {}, kConstantFragment);
    DrawQuad();
    ExpectPixel(32, 32, {0, 255, 0, 255});
}

TEST_F(PixelTest, UniformColourSetBeforeAndAfterLoad) {
    CGprogram p = Make(CG_PROFILE_ARBFP1, {Float("color", 4)}, kUniformFragment);
    cgGLSetParameter4f(cgGetNamedParameter(p, "color"), 1, 0.5f, 0, 1);
    cgGLLoadProgram(p);
    cgGLEnableProfile(CG_PROFILE_ARBFP1);
    cgGLBindProgram(p);
    DrawQuad();
    ExpectPixel(10, 10, {255, 128, 0, 255});
    cgSetParameter4f(cgGetNamedParameter(p, "color"), 0, 0, 1, 1);  // the core setter
    DrawQuad();
    ExpectPixel(10, 10, {0, 0, 255, 255});
}

TEST_F(PixelTest, StateMatrixTransformMatchesTheCpu) {
    // Modelview: scale by 0.25, move right by 0.5: the quad covers x 0.25..0.75,
    // y -0.25..0.25 in clip space, pixels 40..56 by 24..40.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, 0, 0);
    glScalef(0.25f, 0.25f, 1);
    CGprogram vertex = Loaded(CG_PROFILE_ARBVP1, {Matrix("mvp", 4, 4), Float("color", 4)}, kTransformVertex);
    cgGLSetStateMatrixParameter(cgGetNamedParameter(vertex, "mvp"), CG_GL_MODELVIEW_PROJECTION_MATRIX,
                                CG_GL_MATRIX_IDENTITY);
    cgGLSetParameter4f(cgGetNamedParameter(vertex, "color"), 1, 1, 0, 1);
    DrawQuad();
    {
        SCOPED_TRACE("inside, fixed-function fragment stage");
        ExpectPixel(48, 32, {255, 255, 0, 255});
    }
    ExpectPixel(41, 25, {255, 255, 0, 255});
    {
        SCOPED_TRACE("left of the quad");
        ExpectPixel(38, 32, {0, 0, 0, 255});
    }
    {
        SCOPED_TRACE("above the quad");
        ExpectPixel(48, 42, {0, 0, 0, 255});
    }
}

TEST_F(PixelTest, MatrixSetRowAndColumnMajorPlacesTheQuadAlike) {
    // mul(M, v) with M = translate(-0.5, 0.5) * scale(0.25): quad at pixels 8..24 by 40..56.
    const float rowMajor[16] = {0.25f, 0, 0, -0.5f, 0, 0.25f, 0, 0.5f, 0, 0, 1, 0, 0, 0, 0, 1};
    float columnMajor[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) columnMajor[4 * c + r] = rowMajor[4 * r + c];
    CGprogram vertex = Loaded(CG_PROFILE_ARBVP1, {Matrix("mvp", 4, 4), Float("color", 4)}, kTransformVertex);
    CGparameter mvp = cgGetNamedParameter(vertex, "mvp");
    cgGLSetParameter4f(cgGetNamedParameter(vertex, "color"), 1, 1, 1, 1);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "row-major" : "column-major");
        glClear(GL_COLOR_BUFFER_BIT);
        if (pass == 0) cgGLSetMatrixParameterfr(mvp, rowMajor);
        if (pass == 1) cgGLSetMatrixParameterfc(mvp, columnMajor);
        DrawQuad();
        ExpectPixel(16, 48, {255, 255, 255, 255});
        ExpectPixel(48, 16, {0, 0, 0, 255});
        ExpectPixel(16, 16, {0, 0, 0, 255});
    }
}

TEST_F(PixelTest, TextureLookupOnTheSamplersUnit) {
    glActiveTexture(GL_TEXTURE2);
    GLuint texture = MakeQuadrantTexture();
    glActiveTexture(GL_TEXTURE0);
    CGprogram fragment =
        Loaded(CG_PROFILE_ARBFP1, {Sampler("decal", cgc::SamplerKind::Tex2D, 2)}, kTextureFragment);
    CGparameter decal = cgGetNamedParameter(fragment, "decal");
    cgGLSetTextureParameter(decal, texture);
    cgGLEnableTextureParameter(decal);
    DrawQuad();
    ExpectQuadrantColours(8, 56, kPixelTolerance);
    cgGLDisableTextureParameter(decal);
    glDeleteTextures(1, &texture);
}

TEST_F(PixelTest, SeparateStagesMeetByVaryingAndFallBackWhenUnbound) {
    glLoadIdentity();
    CGprogram vertex = Loaded(CG_PROFILE_ARBVP1, {Matrix("mvp", 4, 4), Float("color", 4)}, kTransformVertex);
    cgGLSetStateMatrixParameter(cgGetNamedParameter(vertex, "mvp"), CG_GL_MODELVIEW_PROJECTION_MATRIX,
                                CG_GL_MATRIX_IDENTITY);
    cgGLSetParameter4f(cgGetNamedParameter(vertex, "color"), 1, 0, 0, 1);
    Loaded(CG_PROFILE_ARBFP1, {}, kVaryingFragment);
    DrawQuad();
    {
        SCOPED_TRACE("the fragment program reads the vertex program's TEXCOORD1");
        ExpectPixel(32, 32, {0, 0, 255, 255});
    }

    cgGLUnbindProgram(CG_PROFILE_ARBFP1);
    DrawQuad();
    {
        SCOPED_TRACE("fixed-function fragment stage: the vertex colour");
        ExpectPixel(32, 32, {255, 0, 0, 255});
    }

    cgGLUnbindProgram(CG_PROFILE_ARBVP1);
    DrawQuad();
    {
        SCOPED_TRACE("both stages fixed function: glColor");
        ExpectPixel(32, 32, {255, 0, 255, 255});
    }
}

}  // namespace
}  // namespace cgnodes::test
