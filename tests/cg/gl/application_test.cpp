// Client programs written the way Cg applications are: a context, the latest profile
// with its optimal options, programs created from files, loaded, their parameters
// looked up and set, bound, drawn, and every step checked with cgGetLastErrorString.
// Each draws headless and checks pixels: a managed texture, a deferred value that
// reaches GL only at bind, a shared parameter feeding two programs, a combined program,
// an include string found before a file of the same name, vertex arrays fed through
// varying parameters, a point sized by PSIZE, and the debug mode reporting a GL error
// of ours. Colours within 2/255.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pixel_fixture.h"

namespace cgnodes::test {
namespace {

// The cases run whole client programs against a live GL context and judge them by the pixels they
// draw. SetUp selects the latest vertex and fragment profiles and makes a scratch folder; FromFile
// writes a source there, creates the program through cgCreateProgramFromFile and loads it. A case
// then sets parameters, enables the profile, binds, draws and reads pixels back. CheckForCgError
// leaves an error pending, so a case that expects one reads it with cgGetError, which also clears
// it for the next step.
class ApplicationTest : public PixelGLTest {
protected:
    void SetUp() override {
        // The base fixture goes first because it supplies context_ and the GL state that the calls
        // below work with.
        PixelGLTest::SetUp();
        char pattern[] = "/tmp/cgnodes-application-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        vertexProfile_ = cgGLGetLatestProfile(CG_GL_VERTEX);
        fragmentProfile_ = cgGLGetLatestProfile(CG_GL_FRAGMENT);
        cgGLSetOptimalOptions(vertexProfile_);
        cgGLSetOptimalOptions(fragmentProfile_);
        // One check is enough for the four calls above, since an error stays pending until it is
        // read.
        CheckForCgError("selecting the profiles");
    }
    void TearDown() override {
        // Debug mode is set without naming a context, so it could outlast a case. Switching it off
        // here works even when an assertion ended the case early.
        cgGLSetDebugMode(CG_FALSE);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        PixelGLTest::TearDown();
    }
    // As the applications' checkForCgError: the pending error's text, which stays.
    static void CheckForCgError(const char* situation) {
        CGerror error = CG_NO_ERROR;
        const char* text = cgGetLastErrorString(&error);
        // The text can be null when there is no error, and streaming a null char pointer is not
        // allowed, hence the choice of an empty string.
        EXPECT_EQ(error, CG_NO_ERROR) << situation << ": " << (text != nullptr ? text : "");
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = folder_ + "/" + name;
        // The temporary stream closes at the end of the statement, so the source is complete on
        // disk before cgCreateProgramFromFile opens the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Writes the program's file, creates the program from it and loads it.
    CGprogram FromFile(const std::string& name, const std::string& text, CGprofile profile) {
        std::string path = Write(name, text);
        CGprogram program =
            cgCreateProgramFromFile(context_, CG_SOURCE, path.c_str(), profile, "main", nullptr);
        CheckForCgError("creating a program from its file");
        // An EXPECT because the ASSERT macros return without a value and so cannot be used in a
        // function that returns a program. On failure the listing shows what the compiler said.
        EXPECT_NE(program, nullptr) << cgGetLastListing(context_);
        cgGLLoadProgram(program);
        CheckForCgError("loading the program");
        return program;
    }
    // Used between draws that are expected to give the same colour, so that pixels left from the
    // earlier draw cannot pass for the new one.
    void Clear() { glClear(GL_COLOR_BUFFER_BIT); }

    std::string folder_;
    CGprofile vertexProfile_ = CG_PROFILE_UNKNOWN;
    CGprofile fragmentProfile_ = CG_PROFILE_UNKNOWN;
};

const char* kDecal = R"(
float4 main(float2 uv : TEXCOORD0, uniform sampler2D decal) : COLOR
{
    return tex2D(decal, uv);
}
)";

const char* kColour = R"(
uniform float4 color;
float4 main() : COLOR { return color; }
)";

TEST_F(ApplicationTest, AManagedTextureDrawsWithoutEnablingIt) {
    EXPECT_FALSE(cgGLGetManageTextureParameters(context_));
    cgGLSetManageTextureParameters(context_, CG_TRUE);
    EXPECT_TRUE(cgGLGetManageTextureParameters(context_));
    CGprogram program = FromFile("decal.cg", kDecal, fragmentProfile_);
    CGparameter decal = cgGetNamedParameter(program, "decal");
    GLuint texture = MakeQuadrantTexture();
    // No cgGLEnableTextureParameter follows. With management switched on, cgGLBindProgram has to
    // put this texture on the sampler's unit by itself.
    cgGLSetTextureParameter(decal, texture);
    CheckForCgError("setting the texture");

    // The application's own texture, one grey texel, on the sampler's unit, and another
    // unit active.
    GLenum unit = cgGLGetTextureEnum(decal);
    // The grey texel is the decoy: if the bind left the unit alone, the quad would come out grey
    // and not in the quadrant colours.
    static const unsigned char kGrey[4] = {128, 128, 128, 255};
    GLuint own = 0;
    glGenTextures(1, &own);
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, own);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, kGrey);
    // The default minifying filter wants mipmaps, and a texture with level 0 alone would be
    // incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // The sampler's texture has to be bound on another unit than this one, so the query after the
    // draw shows whether the runtime put the active unit back.
    glActiveTexture(GL_TEXTURE5);

    cgGLEnableProfile(fragmentProfile_);
    cgGLBindProgram(program);
    CheckForCgError("binding the program");
    DrawQuad();
    ExpectQuadrantColours(8, 56, kPixelTolerance);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE5) << "the active unit is the application's";

    cgGLUnbindProgram(fragmentProfile_);
    // GL_TEXTURE_BINDING_2D answers for the active unit, which is still GL_TEXTURE5 here, so the
    // sampler's unit must be selected before the query.
    glActiveTexture(unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), own) << "unbinding puts back what the unit held";
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    cgGLDisableProfile(fragmentProfile_);
    glDeleteTextures(1, &texture);
    glDeleteTextures(1, &own);
}

// In deferred mode a set changes the parameter but not what GL draws with. Each step uses a new
// colour, so the pixel tells which set was the last to arrive: red by the first bind, green by the
// second, blue by cgUpdateProgramParameters.
TEST_F(ApplicationTest, ADeferredValueReachesGLOnlyAtBind) {
    EXPECT_EQ(cgGetParameterSettingMode(context_), CG_IMMEDIATE_PARAMETER_SETTING);
    cgSetParameterSettingMode(context_, CG_DEFERRED_PARAMETER_SETTING);
    EXPECT_EQ(cgGetParameterSettingMode(context_), CG_DEFERRED_PARAMETER_SETTING);
    CGprogram program = FromFile("colour.cg", kColour, fragmentProfile_);
    CGparameter color = cgGetNamedParameter(program, "color");
    cgGLEnableProfile(fragmentProfile_);
    cgSetParameter4f(color, 1, 0, 0, 1);
    cgGLBindProgram(program);
    DrawQuad();
    ExpectPixel(32, 32, {255, 0, 0, 255}, "sent by the bind");

    cgSetParameter4f(color, 0, 1, 0, 1);
    // Without this the red of the first draw would still be in the buffer and the check below
    // would prove nothing.
    Clear();
    DrawQuad();
    ExpectPixel(32, 32, {255, 0, 0, 255}, "set after the bind: not sent yet");
    cgGLBindProgram(program);
    Clear();
    DrawQuad();
    ExpectPixel(32, 32, {0, 255, 0, 255}, "sent by the next bind");

    cgSetParameter4f(color, 0, 0, 1, 1);
    // This sends the pending values of the program that is already bound, with no new bind.
    cgUpdateProgramParameters(program);
    Clear();
    DrawQuad();
    ExpectPixel(32, 32, {0, 0, 255, 255}, "sent by cgUpdateProgramParameters");

    // Yellow is set while deferred and is not sent by the switch to immediate mode, so the draw
    // still shows blue. The next set, magenta, goes straight through.
    cgSetParameter4f(color, 1, 1, 0, 1);
    cgSetParameterSettingMode(context_, CG_IMMEDIATE_PARAMETER_SETTING);
    Clear();
    DrawQuad();
    ExpectPixel(32, 32, {0, 0, 255, 255}, "switching back sends nothing");
    cgSetParameter4f(color, 1, 0, 1, 1);
    Clear();
    DrawQuad();
    ExpectPixel(32, 32, {255, 0, 255, 255}, "immediate again");
    CheckForCgError("drawing");

    // CG_VARYING is a real enumerant but not a setting mode, so it must be refused. This comes
    // after CheckForCgError because it leaves an error, which cgGetError then reads.
    cgSetParameterSettingMode(context_, CG_VARYING);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
}

const char* kTinted = R"(
uniform float4 tint;
float4 main() : COLOR { return tint; }
)";
const char* kHalfTinted = R"(
uniform float4 tint;
float4 main() : COLOR { return tint * 0.5; }
)";

TEST_F(ApplicationTest, ASharedParameterFeedsTwoPrograms) {
    CGprogram full = FromFile("full.cg", kTinted, fragmentProfile_);
    CGprogram half = FromFile("half.cg", kHalfTinted, fragmentProfile_);
    // The parameter belongs to the context and not to a program. Connected as the source of both
    // tint uniforms, it feeds them from a single set.
    CGparameter tint = cgCreateParameter(context_, CG_FLOAT4);
    cgConnectParameter(tint, cgGetNamedParameter(full, "tint"));
    cgConnectParameter(tint, cgGetNamedParameter(half, "tint"));
    CheckForCgError("connecting");
    cgSetParameter4f(tint, 1, 1, 0, 1);
    cgGLEnableProfile(fragmentProfile_);
    cgGLBindProgram(full);
    DrawQuad();
    ExpectPixel(32, 32, {255, 255, 0, 255}, "the first program");
    cgGLBindProgram(half);
    DrawQuad();
    // Halving applies to alpha as well: 1 * 0.5 * 255 is 127.5, so red, green and alpha are all
    // close to 128.
    ExpectPixel(32, 32, {128, 128, 0, 128}, "the second program");
    // The half program is bound here, so this checks that a set on the source travels over the
    // connection to GL without a further bind.
    cgSetParameter4f(tint, 0, 1, 1, 1);
    DrawQuad();
    ExpectPixel(32, 32, {0, 128, 128, 128},
                "a set on the source reaches the bound program at once");

    cgSetParameterSettingMode(context_, CG_DEFERRED_PARAMETER_SETTING);
    // The same route in deferred mode: the draw keeps the old cyan until a bind. The bind is of
    // the other program, which shows that the waiting value reaches it as well, at full strength.
    cgSetParameter4f(tint, 1, 0, 0, 1);
    DrawQuad();
    ExpectPixel(32, 32, {0, 128, 128, 128}, "deferred: not before a bind");
    cgGLBindProgram(full);
    DrawQuad();
    ExpectPixel(32, 32, {255, 0, 0, 255}, "deferred: at the bind");
    CheckForCgError("drawing");
}

// A shared uniform of one name in both stages: the colour is tint * tint.
const char* kMovingVertex = R"(
void main(float4 position : POSITION, uniform float4 offset, uniform float4 tint,
          out float4 oPosition : POSITION, out float4 oColor : COLOR0)
{
    oPosition = position + offset;
    oColor = tint;
}
)";
const char* kTintingFragment = R"(
uniform float4 tint;
float4 main(float4 color : COLOR0) : COLOR { return color * tint; }
)";

TEST_F(ApplicationTest, ACombinedProgramLoadsBindsAndDrawsAsOne) {
    CGprogram vertex = FromFile("moving.cg", kMovingVertex, vertexProfile_);
    CGprogram fragment = FromFile("tinting.cg", kTintingFragment, fragmentProfile_);
    CGprogram combined = cgCombinePrograms2(vertex, fragment);
    CheckForCgError("combining");
    // The two originals are destroyed before the combined program is even loaded, so it has to
    // hold everything it needs itself.
    cgDestroyProgram(vertex);
    cgDestroyProgram(fragment);
    cgGLLoadProgram(combined);
    EXPECT_TRUE(cgGLIsProgramLoaded(combined));
    CheckForCgError("loading the combined program");
    // Half a unit in clip space is 16 of the 64 pixels, so a left edge at -1 moves to pixel 16:
    // pixel 8 is left bare and pixel 48 stays covered.
    cgSetParameter4f(cgGetNamedParameter(combined, "offset"), 0.5f, 0.5f, 0, 0);
    // One set by name has to reach both stages. The vertex stage outputs 0.5 in green and the
    // fragment stage multiplies it by 0.5 again, giving 0.25, which is about 64 of 255; a stage
    // that missed the value would give another green.
    cgSetParameter4f(cgGetNamedParameter(combined, "tint"), 1, 0.5f, 0, 1);
    cgGLEnableProgramProfiles(combined);
    cgGLBindProgram(combined);
    CheckForCgError("binding the combined program");
    DrawQuad();
    ExpectPixel(48, 48, {255, 64, 0, 255}, "moved up and right, tinted twice");
    ExpectPixel(8, 8, {0, 0, 0, 255}, "left bare by the move");
    GLint linked = GL_FALSE;
    // The ID of the combined program names one GL program object, and its link status shows that
    // both stages were linked into it.
    glGetProgramiv(cgGLGetProgramID(combined), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);

    cgGLDisableProgramProfiles(combined);
    Clear();
    DrawQuad();
    // The tint has no blue, so a blue of 255 cannot have come through either stage.
    ExpectPixel(8, 8, {255, 0, 255, 255}, "both stages fixed function again");
    CheckForCgError("drawing");
}

const char* kIncluding = R"(
#include "common.cg"
float4 main() : COLOR { return kColour; }
)";

TEST_F(ApplicationTest, AnIncludeStringIsFoundBeforeAFileOfTheSameName) {
    // The file and the string below define the same name with different colours, red and green, so
    // both would compile and the pixel tells which was used. The string has to be set before
    // FromFile, because the source is compiled there.
    Write("common.cg", "static const float4 kColour = float4(1, 0, 0, 1);\n");
    cgSetCompilerIncludeString(context_, "common.cg",
                               "static const float4 kColour = float4(0, 1, 0, 1);\n");
    CGprogram program = FromFile("including.cg", kIncluding, fragmentProfile_);
    cgGLEnableProfile(fragmentProfile_);
    cgGLBindProgram(program);
    DrawQuad();
    ExpectPixel(32, 32, {0, 255, 0, 255}, "the include string's colour, not the file's");
    CheckForCgError("drawing");
}

// Red from the colour array, green from a generic attribute (TANGENT), blue from a
// texture coordinate array of another unit.
const char* kArrays = R"(
void main(float4 position : POSITION, float4 color : COLOR0, float4 tangent : TANGENT,
          float2 uv : TEXCOORD1, out float4 oPosition : POSITION, out float4 oColor : COLOR0)
{
    oPosition = position;
    oColor = float4(color.r, tangent.g, uv.x, 1);
}
)";

TEST_F(ApplicationTest, VaryingParametersTakeVertexArrays) {
    CGprogram program = FromFile("arrays.cg", kArrays, vertexProfile_);
    // In this order the four corners form a triangle fan that covers the whole viewport.
    static const float kCorners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    static const unsigned char kColours[] = {255, 0, 0, 255, 255, 0, 0, 255,
                                             255, 0, 0, 255, 255, 0, 0, 255};
    // Tangent green is 0.5 and the first texture coordinate 0.25 at each corner, so the result is
    // the same all over the quad: 127.5 and 63.75 of 255, within tolerance of 128 and 64.
    static const float kTangents[] = {0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0};
    static const float kCoordinates[] = {0.25f, 0, 0.25f, 0, 0.25f, 0, 0.25f, 0};
    const char* names[] = {"position", "color", "tangent", "uv"};
    // Two components feed a float4: GL fills in z as 0 and w as 1. A stride of 0 means tightly
    // packed, and the 4 * sizeof(float) given for the tangents describes the same layout
    // explicitly.
    cgGLSetParameterPointer(cgGetNamedParameter(program, "position"), 2, GL_FLOAT, 0, kCorners);
    cgGLSetParameterPointer(cgGetNamedParameter(program, "color"), 4, GL_UNSIGNED_BYTE, 0,
                            kColours);
    cgGLSetParameterPointer(cgGetNamedParameter(program, "tangent"), 4, GL_FLOAT, 4 * sizeof(float),
                            kTangents);
    cgGLSetParameterPointer(cgGetNamedParameter(program, "uv"), 2, GL_FLOAT, 0, kCoordinates);
    // Setting a pointer does not switch the array on; each parameter has to be enabled before the
    // draw, and is disabled again by the loop after it.
    for (const char* name : names) cgGLEnableClientState(cgGetNamedParameter(program, name));
    CheckForCgError("setting the arrays");
    cgGLEnableProfile(vertexProfile_);
    cgGLBindProgram(program);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    ExpectPixel(32, 32, {255, 128, 64, 255}, "each channel from its own array");
    for (const char* name : names) cgGLDisableClientState(cgGetNamedParameter(program, name));
    GLint active = 0;
    // The array for TEXCOORD1 belongs to client unit 1, so the runtime has to select that unit to
    // set it up. The query shows that it went back to unit 0 afterwards.
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0) << "the client-side unit is the application's";
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    CheckForCgError("drawing");

    struct Case {
        const char* what;
        const char* name;
        int size;
        GLenum type;
    };
    // Each row breaks one rule on a parameter that is otherwise usable: GL attributes have at most
    // four components, a fixed-function position array needs at least two, GL_RGBA is a format and
    // not a component type, and an output takes no array.
    static const Case kRefused[] = {
        {"five components", "tangent", 5, GL_FLOAT},
        {"a position of one", "position", 1, GL_FLOAT},
        {"not a GL type", "uv", 2, GL_RGBA},
        {"an output", "oColor", 4, GL_FLOAT},
    };
    for (const Case& c : kRefused) {
        SCOPED_TRACE(c.what);
        cgGLSetParameterPointer(cgGetNamedParameter(program, c.name), c.size, c.type, 0, kCorners);
        // Reading the error clears it, so the next row starts without one.
        EXPECT_EQ(cgGetError(), CG_INVALID_PARAMETER_ERROR);
    }
}

const char* kSizedPoint = R"(
void main(float4 position : POSITION, out float4 oPosition : POSITION, out float oSize : PSIZE,
          out float4 oColor : COLOR0)
{
    oPosition = position;
    oSize = 9.0;
    oColor = float4(1, 1, 1, 1);
}
)";

// Without the application turning GL_VERTEX_PROGRAM_POINT_SIZE on, as programs
// written for drivers that do not ask for it never do.
TEST_F(ApplicationTest, PsizeSetsThePointSize) {
    CGprogram program = FromFile("point.cg", kSizedPoint, vertexProfile_);
    // This program writes no PSIZE and is loaded but not yet bound; it serves further down to show
    // that the point size switch follows the bound program.
    CGprogram other = FromFile("arrays.cg", kArrays, vertexProfile_);
    cgGLEnableProfile(vertexProfile_);
    cgGLBindProgram(program);
    glBegin(GL_POINTS);
    glVertex2f(1.0f / 64, 1.0f / 64);  // the centre of pixel (32, 32)
    glEnd();
    ExpectPixel(32, 32, {255, 255, 255, 255}, "the point's centre");
    // A size of 9 reaches 4.5 pixels to each side of the centre at 32.5, so the point covers 28 to
    // 37: pixel 36 is inside and pixel 38 outside.
    ExpectPixel(36, 32, {255, 255, 255, 255}, "four pixels off: inside a point of 9");
    ExpectPixel(38, 32, {0, 0, 0, 255}, "six pixels off: outside");
    cgGLBindProgram(other);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE)) << "off with a program without PSIZE";
    cgGLBindProgram(program);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE));
    cgGLUnbindProgram(vertexProfile_);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE)) << "off with the stage unbound";

    // Now the application has turned the state on itself. The unbind has to restore what it found
    // and not simply switch it off, as the check above alone would allow.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    cgGLBindProgram(program);
    cgGLUnbindProgram(vertexProfile_);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE)) << "the application's own stays";
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    CheckForCgError("drawing");
}

TEST_F(ApplicationTest, DebugModeReportsAGLErrorOfOurs) {
    CGprogram program = FromFile("decal.cg", kDecal, fragmentProfile_);
    CGparameter decal = cgGetNamedParameter(program, "decal");
    // A 3D texture handed to a 2D sampler: binding it on the unit fails in GL.
    GLuint volume = 0;
    // glGenTextures just reserves a name; the first bind fixes its target. Binding it as
    // GL_TEXTURE_3D makes any later bind to GL_TEXTURE_2D an invalid operation.
    glGenTextures(1, &volume);
    glBindTexture(GL_TEXTURE_3D, volume);
    glBindTexture(GL_TEXTURE_3D, 0);
    // Setting the texture does not raise the error yet. It comes when cgGLEnableTextureParameter
    // binds the name on the sampler's unit.
    cgGLSetTextureParameter(decal, volume);

    cgGLEnableTextureParameter(decal);
    CheckForCgError("debug mode off: the runtime asks GL nothing");
    // Besides checking the error, this removes it from GL, so the debug checks below start without
    // one left over.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION))
        << "left for the application";

    cgGLSetDebugMode(CG_TRUE);
    cgGLEnableProfile(fragmentProfile_);
    cgGLBindProgram(program);
    // Texture management has not been switched on for this context, so neither the bind nor the
    // draw touches the mismatched texture, and debug mode must stay quiet.
    DrawQuad();
    CheckForCgError("debug mode on: calls that succeed report nothing");
    cgGLEnableTextureParameter(decal);
    CGerror error = CG_NO_ERROR;
    const char* text = cgGetLastErrorString(&error);
    EXPECT_EQ(error, CG_OPENGL_ERROR);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("GL_INVALID_OPERATION"), std::string::npos) << text;
    // The text has to name both the GL error and the GL call that raised it, so that the failing
    // step can be found from the message.
    EXPECT_NE(std::string(text).find("glBindTexture"), std::string::npos) << text;
    // cgGetLastErrorString above left the error pending, so it is still there to be read.
    EXPECT_EQ(cgGetError(), CG_OPENGL_ERROR);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the check took GL's error";
    glDeleteTextures(1, &volume);
}

TEST_F(ApplicationTest, TheLatestProfilesAreSupportedOnes) {
    EXPECT_EQ(vertexProfile_, CG_PROFILE_GLSLV);
    EXPECT_EQ(fragmentProfile_, CG_PROFILE_GLSLF);
    const CGprofile ours[] = {CG_PROFILE_ARBVP1, CG_PROFILE_ARBFP1, CG_PROFILE_VP40,
                              CG_PROFILE_FP40,   CG_PROFILE_GLSLV,  CG_PROFILE_GLSLF,
                              CG_PROFILE_GP4VP,  CG_PROFILE_GP4FP};
    for (CGprofile profile : ours)
        EXPECT_TRUE(cgGLIsProfileSupported(profile)) << cgGetProfileString(profile);
    EXPECT_FALSE(cgGLIsProfileSupported(CG_PROFILE_UNKNOWN));
    // Two kinds of refusal are told apart: a geometry stage is a valid question with no profile to
    // offer, so it returns CG_PROFILE_UNKNOWN and no error, while GL_MODELVIEW_MATRIX's Cg
    // enumerant is no stage at all and raises one.
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_GEOMETRY), CG_PROFILE_UNKNOWN);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "a stage we have no profile for is no error";
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_MODELVIEW_MATRIX), CG_PROFILE_UNKNOWN);
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
    // The variable takes effect at the next call, with no new context. It is unset right after;
    // the check between cannot end the case, so the setting does not reach the SetUp of later
    // cases.
    setenv("CGGL_LATEST_FRAGMENT_PROFILE", "gp4fp", 1);
    EXPECT_EQ(cgGLGetLatestProfile(CG_GL_FRAGMENT), CG_PROFILE_GP4FP);
    unsetenv("CGGL_LATEST_FRAGMENT_PROFILE");

    // The result is an array ended by a null pointer, so an empty list is a valid array whose
    // first entry is null and not a null array.
    const char** options = cgGLGetOptimalOptions(fragmentProfile_);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options[0], nullptr) << "no options: the GLSL is the same on every GPU";
    cgGLSetContextOptimalOptions(context_, CG_PROFILE_GP4FP);
    EXPECT_EQ(cgGLGetContextOptimalOptions(context_, CG_PROFILE_GP4FP)[0], nullptr);
    cgGLSetOptimalOptions(CG_PROFILE_UNKNOWN);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR);

    // The program keeps the profile it was asked for in its strings, although its compiled text is
    // equal to that of the GLSLF program built from the same source.
    CGprogram gp4 = FromFile("gp4.cg", kColour, CG_PROFILE_GP4FP);
    EXPECT_STREQ(cgGetProgramString(gp4, CG_PROGRAM_PROFILE), "gp4fp");
    CGprogram glsl = FromFile("glsl.cg", kColour, CG_PROFILE_GLSLF);
    EXPECT_STREQ(cgGetProgramString(gp4, CG_COMPILED_PROGRAM),
                 cgGetProgramString(glsl, CG_COMPILED_PROGRAM));
    GLuint id = cgGLGetProgramID(gp4);
    // glGetUniformLocation returns -1 for a name it does not know, so 0 or more proves that the Cg
    // resource name is a uniform of the linked program.
    EXPECT_GE(
        glGetUniformLocation(id, cgGetParameterResourceName(cgGetNamedParameter(gp4, "color"))), 0)
        << "the resource name is the one GL knows";
}

}  // namespace
}  // namespace cgnodes::test
