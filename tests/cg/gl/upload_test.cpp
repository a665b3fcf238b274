// Every setter's result as the GL program holds it (glGetUniformfv on the program
// that cgGLGetProgramID names): vectors of each width, struct members, array elements,
// square and non-square matrices row- and column-major, ints, samplers' units, values
// set before the load and sets through the core library after it.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "cg_gl_fixture.h"

namespace cgnodes::test {
namespace {

using V = std::vector<float>;

// Cg's floatRxC is GLSL's matRxC (R columns of C): Cg row r is GLSL column r.
const char* kFragmentGlsl = R"(#version 150 compatibility
struct In { vec2 video_size; vec2 texture_size; };
struct Light { vec3 position; vec4 color; };
uniform float s;
uniform vec2 v2;
uniform vec3 v3;
uniform vec4 v4;
uniform In IN;
uniform Light lights[2];
uniform float weights[3];
uniform mat4 m44;
uniform mat4x3 m43;
uniform mat2x3 m23;
uniform int count;
uniform bool flag;
uniform sampler2D decal;
void main() {
    vec4 sum = vec4(s) + vec4(v2, v3.xy) + v4 + vec4(IN.video_size, IN.texture_size);
    sum += lights[0].color + lights[1].color + vec4(lights[1].position, weights[0] + weights[2]);
    sum += m44[1] + vec4(m43[3], 0.0) + vec4(m23[1], float(count)) + texture2D(decal, v2);
    gl_FragColor = flag ? sum : -sum + vec4(weights[1]);
}
)";

// One program with a uniform of each shape the setters must handle. SetUp only creates it. Loading
// is left to the tests, because one of them has to set values while GL has no program yet.
class UploadTest : public CgGLTest {
protected:
    void SetUp() override {
        CgGLTest::SetUp();
        // Float makes a float parameter, width 0 being the plain scalar, so the kind is changed
        // afterwards to match the int and bool declared in the GLSL.
        cgc::ReflectedParameter count = Float("count", 0);
        count.scalar = cgc::ScalarKind::Int;
        cgc::ReflectedParameter flag = Float("flag", 0);
        flag.scalar = cgc::ScalarKind::Bool;
        // The only parameter with an initialiser. The load test reads 1, 2, 3, 4 back without ever
        // setting v4.
        cgc::ReflectedParameter v4 = Float("v4", 4, {1, 2, 3, 4});
        program_ = Make(CG_PROFILE_ARBFP1,
                        {Float("s", 0), Float("v2", 2), Float("v3", 3), v4,
                         Struct("IN", {Float("video_size", 2), Float("texture_size", 2)}),
                         Array("lights", 2,
                               [](const std::string& n) {
                                   return Struct(n, {Float("position", 3), Float("color", 4)});
                               }),
                         Array("weights", 3, [](const std::string& n) { return Float(n, 0); }),
                         Matrix("m44", 4, 4), Matrix("m43", 4, 3), Matrix("m23", 2, 3), count, flag,
                         Sampler("decal", cgc::SamplerKind::Tex2D, 3)},
                        kFragmentGlsl);
        ASSERT_NE(program_, nullptr);
    }
    CGparameter P(const char* name) { return cgGetNamedParameter(program_, name); }
    // Every step has to succeed before a uniform can be read back. A failed ASSERT leaves only
    // this helper, so the calling test runs on with the failure recorded.
    void Load() {
        cgGLLoadProgram(program_);
        ASSERT_EQ(cgGetError(), CG_NO_ERROR) << cgGetLastListing(context_);
        ASSERT_TRUE(cgGLIsProgramLoaded(program_));
    }
    CGprogram program_ = nullptr;
};

// The cases run in order on one program, and later ones may build on earlier ones. A setter wider
// than the parameter has its extra components dropped: 4fv on v2 stores 0.5 and -1.5. A narrower
// one keeps the rest: 2f on v4 gives -1, -2 and then the 2.25 and 8 left by the 4fv case, so these
// cases can't be reordered freely.
TEST_F(UploadTest, VectorSettersOfEveryWidth) {
    Load();
    const float f[4] = {0.5f, -1.5f, 2.25f, 8};
    struct Case {
        const char* name;
        std::function<void(CGparameter)> set;
        V expected;
    };
    const Case cases[] = {
        {"s", [](CGparameter p) { cgGLSetParameter1f(p, 3.5f); }, {3.5f}},
        {"v2", [](CGparameter p) { cgGLSetParameter2f(p, 1, 2); }, {1, 2}},
        {"v3", [](CGparameter p) { cgGLSetParameter3f(p, 1, 2, 3); }, {1, 2, 3}},
        {"v4", [](CGparameter p) { cgGLSetParameter4f(p, 4, 3, 2, 1); }, {4, 3, 2, 1}},
        {"s", [&](CGparameter p) { cgGLSetParameter1fv(p, f); }, {0.5f}},
        {"v2", [&](CGparameter p) { cgGLSetParameter2fv(p, f); }, {0.5f, -1.5f}},
        {"v3", [&](CGparameter p) { cgGLSetParameter3fv(p, f); }, {0.5f, -1.5f, 2.25f}},
        {"v4", [&](CGparameter p) { cgGLSetParameter4fv(p, f); }, {0.5f, -1.5f, 2.25f, 8}},
        {"v2", [&](CGparameter p) { cgGLSetParameter4fv(p, f); }, {0.5f, -1.5f}},
        {"s", [](CGparameter p) { cgGLSetParameter4f(p, 9, 8, 7, 6); }, {9}},
        {"v4", [](CGparameter p) { cgGLSetParameter2f(p, -1, -2); }, {-1, -2, 2.25f, 8}},
        {"IN.video_size", [](CGparameter p) { cgGLSetParameter2f(p, 640, 480); }, {640, 480}},
        {"IN.texture_size", [&](CGparameter p) { cgGLSetParameter4fv(p, f); }, {0.5f, -1.5f}},
        {"lights[1].color", [](CGparameter p) { cgGLSetParameter4f(p, .1f, .2f, .3f, .4f); },
         {.1f, .2f, .3f, .4f}},
        {"lights[1].position", [](CGparameter p) { cgSetParameter3f(p, 7, 8, 9); }, {7, 8, 9}},
        {"weights[2]", [](CGparameter p) { cgGLSetParameter1f(p, 0.75f); }, {0.75f}},
        {"weights[1]", [](CGparameter p) { cgSetParameter1f(p, -0.25f); }, {-0.25f}},
    };
    for (const Case& c : cases) {
        c.set(P(c.name));
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << c.name;
        // The length of expected also says how many floats to read, so a case must list the full
        // width of its uniform, not just the components it sets.
        EXPECT_EQ(GLValue(program_, c.name, static_cast<int>(c.expected.size())), c.expected) << c.name;
    }
    // Only lights[1] and weights[1] and [2] were set above. A wrong element offset or location
    // would show up as a non-zero value in element 0.
    EXPECT_EQ(GLValue(program_, "lights[0].color", 4), (V{0, 0, 0, 0})) << "its neighbour is untouched";
    EXPECT_EQ(GLValue(program_, "weights[0]", 1), V{0});
}

TEST_F(UploadTest, MatricesRowAndColumnMajorSquareAndNot) {
    Load();
    float m[16];
    double d[16];
    for (int i = 0; i < 16; ++i) {
        // Sixteen different whole numbers, so any misplaced cell shows. All are exact in float and
        // double, which lets both kinds of setter be compared with ==.
        m[i] = static_cast<float>(i + 1);
        d[i] = i + 1;
    }
    // GL reads back column-major: GLSL column j is Cg row j, so a row-major Cg matrix
    // reads back exactly as it was set.
    V rowMajor44(m, m + 16);
    V columnMajor44;  // m taken column-major is the Cg matrix whose row r is m[r], m[r+4]...
    // Row 0 becomes m[0], m[4], m[8], m[12], that is 1, 5, 9, 13.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) columnMajor44.push_back(m[4 * c + r]);
    struct Case {
        const char* name;
        std::function<void(CGparameter)> set;
        V expected;
    };
    // The smaller shapes read only the first rows times columns values of m, 12 for m43 and 6 for
    // m23. Column-major m23 has columns of two, (1, 2), (3, 4), (5, 6), so its rows read back as
    // 1, 3, 5 and 2, 4, 6. Using the wrong dimension as the stride would pass for m44 but fail
    // here.
    const Case cases[] = {
        {"m44", [&](CGparameter p) { cgGLSetMatrixParameterfr(p, m); }, rowMajor44},
        {"m44", [&](CGparameter p) { cgGLSetMatrixParameterfc(p, m); }, columnMajor44},
        {"m44", [&](CGparameter p) { cgGLSetMatrixParameterdr(p, d); }, rowMajor44},
        {"m44", [&](CGparameter p) { cgGLSetMatrixParameterdc(p, d); }, columnMajor44},
        {"m44", [&](CGparameter p) { cgSetMatrixParameterfc(p, m); }, columnMajor44},
        {"m43", [&](CGparameter p) { cgGLSetMatrixParameterfr(p, m); }, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        // 4x3 column-major: column c holds rows 0..3 at 4c..4c+3.
        {"m43", [&](CGparameter p) { cgGLSetMatrixParameterfc(p, m); }, {1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12}},
        {"m23", [&](CGparameter p) { cgGLSetMatrixParameterfr(p, m); }, {1, 2, 3, 4, 5, 6}},
        {"m23", [&](CGparameter p) { cgGLSetMatrixParameterdc(p, d); }, {1, 3, 5, 2, 4, 6}},
    };
    for (const Case& c : cases) {
        c.set(P(c.name));
        EXPECT_EQ(cgGetError(), CG_NO_ERROR) << c.name;
        EXPECT_EQ(GLValue(program_, c.name, static_cast<int>(c.expected.size())), c.expected) << c.name;
    }
}

TEST_F(UploadTest, IntAndBoolUniformsGetIntegers) {
    Load();
    cgSetParameter1i(P("count"), 7);
    EXPECT_EQ(GLIntValue(program_, "count", 1), std::vector<int>{7});
    cgGLSetParameter1f(P("count"), 3.0f);  // the plug-in's integer node sets floats
    EXPECT_EQ(GLIntValue(program_, "count", 1), std::vector<int>{3});
    // A bool reads back as 0 or 1, so the 2 set here must come back as 1.
    cgGLSetParameter1f(P("flag"), 2.0f);
    EXPECT_EQ(GLIntValue(program_, "flag", 1), std::vector<int>{1});
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// Converting a float to int is undefined in C++ when the result does not fit, so the setter has to
// settle these values before the conversion.
TEST_F(UploadTest, FloatsOutsideTheIntRangeSaturateAndNaNIsZero) {
    Load();
    struct Case {
        float value;
        int expected;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    // The last case tells truncation, -2, from floor, -3.
    const Case cases[] = {
        {1e30f, 2147483647},
        {-1e30f, -2147483647 - 1},
        {std::numeric_limits<float>::infinity(), 2147483647},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-2.75f, -2},
    };
    for (const Case& c : cases) {
        cgGLSetParameter1f(P("count"), c.value);
        EXPECT_EQ(GLIntValue(program_, "count", 1), std::vector<int>{c.expected}) << c.value;
    }
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(UploadTest, ValuesSetBeforeLoadAndInitialisersArriveAtLoad) {
    cgGLSetParameter3f(P("v3"), 5, 6, 7);
    // The temporary vector lives until the end of the full expression, so its data is valid
    // throughout the call.
    cgSetMatrixParameterfr(P("m23"), std::vector<float>{1, 2, 3, 4, 5, 6}.data());
    // A program ID of 0 shows that GL has no program yet. The values set above can only be held by
    // the runtime, and the load must pass them on.
    EXPECT_EQ(cgGLGetProgramID(program_), 0u);
    Load();
    EXPECT_EQ(GLValue(program_, "v3", 3), (V{5, 6, 7}));
    EXPECT_EQ(GLValue(program_, "v4", 4), (V{1, 2, 3, 4})) << "the initialiser";
    EXPECT_EQ(GLValue(program_, "m23", 6), (V{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(GLIntValue(program_, "decal", 1), std::vector<int>{3}) << "the sampler's unit";
}

// Each call must raise its own error and leave v4 alone. v4 is first set to ones while m is all
// zeros, so a write that slipped through would be seen.
TEST_F(UploadTest, RefusedSetsReachNeitherRuntimeNorGL) {
    Load();
    cgGLSetParameter4f(P("v4"), 1, 1, 1, 1);
    const float m[16] = {};
    struct Case {
        const char* what;
        std::function<void()> call;
        CGerror error;
    };
    // Two cases fix the order of the checks. Null doubles on the vector v4 must report that it is
    // no matrix, so the type is tested before the pointer. The same null on m44, a real matrix,
    // must report the pointer.
    const Case cases[] = {
        {"vector setter on a matrix", [&] { cgGLSetParameter4fv(P("m44"), m); }, CG_INVALID_PARAMETER_ERROR},
        {"matrix setter on a vector", [&] { cgGLSetMatrixParameterfc(P("v4"), m); }, CG_NOT_MATRIX_PARAM_ERROR},
        {"double matrix on a vector", [&] { cgGLSetMatrixParameterdr(P("v4"), nullptr); }, CG_NOT_MATRIX_PARAM_ERROR},
        {"null doubles", [&] { cgGLSetMatrixParameterdc(P("m44"), nullptr); }, CG_INVALID_POINTER_ERROR},
        {"null handle", [&] { cgGLSetParameter4fv(nullptr, m); }, CG_INVALID_PARAM_HANDLE_ERROR},
        {"texture on a vector", [&] { cgGLSetTextureParameter(P("v4"), 1); }, CG_INVALID_PARAMETER_TYPE_ERROR},
        {"enable texture of a vector", [&] { cgGLEnableTextureParameter(P("v4")); }, CG_INVALID_PARAMETER_TYPE_ERROR},
        {"state matrix on a vector",
         [&] { cgGLSetStateMatrixParameter(P("v4"), CG_GL_MODELVIEW_MATRIX, CG_GL_MATRIX_IDENTITY); },
         CG_NOT_MATRIX_PARAM_ERROR},
    };
    for (const Case& c : cases) {
        c.call();
        // Reading the error also clears it, so each case is judged on its own call.
        EXPECT_EQ(cgGetError(), c.error) << c.what;
    }
    EXPECT_EQ(GLValue(program_, "v4", 4), (V{1, 1, 1, 1}));
}

// The sampler was made for unit 3. Unit 1 is made active before enabling, so that it differs both
// from the sampler's unit and from the default 0, and a call that left either of those active
// would be caught.
TEST_F(UploadTest, TextureParameterBindsOnItsUnitAndKeepsTheActiveUnit) {
    Load();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    cgGLSetTextureParameter(P("decal"), texture);
    EXPECT_EQ(cgGLGetTextureParameter(P("decal")), texture);
    glActiveTexture(GL_TEXTURE1);
    cgGLEnableTextureParameter(P("decal"));
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE1);
    // GL_TEXTURE_BINDING_2D reports the active unit only, so unit 3 must be selected before
    // looking. It stays selected for the check after the disable, which must find 0 there.
    glActiveTexture(GL_TEXTURE3);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    cgGLDisableTextureParameter(P("decal"));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    // Back to GL's default unit, so that later code does not start on unit 3.
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// glActiveTexture refuses a unit out of range and leaves the active one as it was. A bind made
// after that would replace the texture of whatever unit is active, so the enable must not bind at
// all. The program is never loaded: the unit comes from the parameter alone.
TEST_F(CgGLTest, SamplerOnAUnitTheDriverLacksBindsNothing) {
    const char* glsl = "#version 150 compatibility\nuniform sampler2D far;\n"
                       "void main() { gl_FragColor = texture2D(far, vec2(0.5)); }\n";
    CGprogram program = Make(CG_PROFILE_ARBFP1, {Sampler("far", cgc::SamplerKind::Tex2D, 100000)}, glsl);
    CGparameter far = cgGetNamedParameter(program, "far");
    GLuint texture = 0;
    glGenTextures(1, &texture);
    cgGLSetTextureParameter(far, texture);
    cgGLEnableTextureParameter(far);
    // Starts at -1 so that a query that wrote nothing cannot pass for an empty binding.
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "the active unit keeps its texture";
    glDeleteTextures(1, &texture);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// Loading such a program sets no sampler to a unit the driver lacks: GL would refuse
// it and leave the error for the host to find.
TEST_F(CgGLTest, SamplerOnAUnitTheDriverLacksIsNotSetAtLoad) {
    const char* glsl = "#version 150 compatibility\nuniform sampler2D far;\n"
                       "void main() { gl_FragColor = texture2D(far, vec2(0.5)); }\n";
    CGprogram program = Make(CG_PROFILE_ARBFP1, {Sampler("far", cgc::SamplerKind::Tex2D, 100000)}, glsl);
    cgGLLoadProgram(program);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_TRUE(cgGLIsProgramLoaded(program));
    // GL keeps its own error flag apart from Cg's, so both are read. A refused glUniform1i would
    // show only here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Setting a texture on the loaded program is a second chance to touch the bad unit, and it
    // must leave no GL error either.
    cgGLSetTextureParameter(cgGetNamedParameter(program, "far"), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace cgnodes::test
