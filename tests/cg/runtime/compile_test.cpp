// cgCreateProgram over the real compiler: reflection of a program in the styles shader
// authors write (struct uniforms, arrays of structs, samplers, an entry with another
// name), compiler arguments, programs from files with includes, and the listing and
// the single CG_COMPILER_ERROR of a failed compile.
#include <Cg/cg.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The tests here drive the public Cg API as a host would: the fixture supplies a context, a test
// creates programs in it, and the outcome is read back through handles, the error state and the
// context's listing. cgGetError returns the pending error and clears it, so a test that provokes a
// failure must consume that error, directly or in a callback, or TearDown fails it. This source
// serves the reflection test and gathers globals, an array of structs and a struct parameter.
const char* kPostProcess = R"(
struct input {
    float2 video_size;
    float2 texture_size;
    float2 output_size;
};
struct Light { float3 position; float4 color; };
uniform Light lights[3];
uniform float4x4 modelViewProj : state.matrix.mvp;
uniform float scale = 2.0;

void main_vertex(float4 position : POSITION, float2 tex : TEXCOORD0,
                 uniform input IN,
                 out float4 oPosition : POSITION, out float2 oTex : TEXCOORD0)
{
    oPosition = mul(modelViewProj, position) + float4(lights[2].position, 0) * scale;
    oTex = tex * (IN.texture_size / IN.video_size);
}
)";

class CompileTest : public ::testing::Test {
protected:
    // The error callback and the pending error belong to the process, not to a context, so both
    // are reset before each test; otherwise one test's leftovers would show up in the next.
    void SetUp() override {
        cgSetErrorCallback(nullptr);
        cgGetError();
        context_ = cgCreateContext();
    }
    void TearDown() override {
        // Removed before the context goes, so a test's callback cannot run during teardown or
        // swallow an error that the check below should see.
        cgSetErrorCallback(nullptr);
        // Destroying the context also destroys its programs, which is why the tests never release
        // them one by one.
        cgDestroyContext(context_);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    }
    CGcontext context_ = nullptr;
};

TEST_F(CompileTest, ReflectsAPostProcessingVertexProgram) {
    CGprogram program =
        cgCreateProgram(context_, CG_SOURCE, kPostProcess, CG_PROFILE_ARBVP1, "main_vertex", nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context_);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_ENTRY), "main_vertex");
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_SOURCE), kPostProcess);
    // The entry is called main_vertex, but GLSL must start in main, so the compiled text has to
    // contain one.
    EXPECT_NE(std::string(cgGetProgramString(program, CG_COMPILED_PROGRAM)).find("void main"),
              std::string::npos);

    std::vector<std::string> names;
    // The walk stays at the top level: lights and IN appear once each, without their elements or
    // members. Globals come first in declaration order, followed by the entry's parameters in
    // theirs.
    for (CGparameter p = cgGetFirstParameter(program, CG_PROGRAM); p; p = cgGetNextParameter(p)) {
        names.push_back(cgGetParameterName(p));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"lights", "modelViewProj", "scale", "position", "tex",
                                               "IN", "oPosition", "oTex"}));
    CGparameter videoSize = cgGetNamedParameter(program, "IN.video_size");
    ASSERT_NE(videoSize, nullptr);
    EXPECT_EQ(cgGetParameterType(videoSize), CG_FLOAT2);
    // Compares handles, not values: the dotted path and the step-by-step walk through array
    // element 2 and its first member must end at the same parameter.
    EXPECT_EQ(cgGetNamedParameter(program, "lights[2].position"),
              cgGetFirstStructParameter(cgGetArrayParameter(cgGetNamedParameter(program, "lights"), 2)));
    EXPECT_STREQ(cgGetParameterSemantic(cgGetNamedParameter(program, "modelViewProj")), "state.matrix.mvp");
    EXPECT_EQ(cgGetParameterDirection(cgGetNamedParameter(program, "oTex")), CG_OUT);
    EXPECT_EQ(cgGetParameterVariability(cgGetNamedParameter(program, "tex")), CG_VARYING);
    float scale = 0;
    // The 1 passed in is the room in the buffer, and the 1 returned is the number of values
    // written.
    EXPECT_EQ(cgGetParameterValuefr(cgGetNamedParameter(program, "scale"), 1, &scale), 1);
    EXPECT_EQ(scale, 2.0f) << "the initialiser is the starting value";
}

TEST_F(CompileTest, NullEntryMeansMainAndArgumentsReachThePreprocessor) {
    const char* source = R"(
float4 main(uniform float4 c) : COLOR {
#ifdef DOUBLE
    return c * FACTOR;
#else
    return undefined_name;
#endif
})";
    // The list has no length argument, so the closing nullptr is what ends it.
    const char* args[] = {"-DDOUBLE", "-DFACTOR=2.0", nullptr};
    CGprogram program = cgCreateProgram(context_, CG_SOURCE, source, CG_PROFILE_ARBFP1, nullptr, args);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context_);
    EXPECT_STREQ(cgGetProgramString(program, CG_PROGRAM_ENTRY), "main");
    // The same source without arguments takes the #else branch and meets undefined_name, which
    // shows that the first compile succeeded because of its defines.
    EXPECT_EQ(cgCreateProgram(context_, CG_SOURCE, source, CG_PROFILE_ARBFP1, nullptr, nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR) << "without -DDOUBLE the other branch fails";
}

TEST_F(CompileTest, FailureRaisesOnceAndKeepsTheListing) {
    // The callback is a plain function pointer, so the lambda cannot capture; a static can be used
    // without capture. It outlives the test body, so it is set to zero before use.
    static int runs;
    runs = 0;
    cgSetErrorCallback([] {
        ++runs;
        // Consumes the error inside the callback, so TearDown finds none pending.
        cgGetError();
    });
    const char* source = "float4 main() : COLOR {\n  float3 v = float4(1, 2, 3, 4);\n  return missing;\n}\n";
    EXPECT_EQ(cgCreateProgram(context_, CG_SOURCE, source, CG_PROFILE_FP40, "main", nullptr), nullptr);
    EXPECT_EQ(runs, 1);
    std::string listing = cgGetLastListing(context_);
    EXPECT_NE(listing.find("(3) : error C"), std::string::npos) << listing;
    EXPECT_NE(listing.find("missing"), std::string::npos) << listing;
    // The error's text names the first error, past the warning before it, for a host
    // that prints only the text.
    EXPECT_EQ(std::string(cgGetErrorString(CG_COMPILER_ERROR)),
              "Cg compile failed: (3) : error C1201: undeclared identifier 'missing' (the "
              "context's listing has every message)");

    // The same text without the error compiles; the listing keeps only the warning.
    const char* warned = "float4 main() : COLOR {\n  float3 v = float4(1, 2, 3, 4);\n  return v.xyzz;\n}\n";
    EXPECT_NE(cgCreateProgram(context_, CG_SOURCE, warned, CG_PROFILE_FP40, "main", nullptr), nullptr);
    // Still 1, since a compile that only warns must not raise an error.
    EXPECT_EQ(runs, 1);
    // Fetched again because each compile replaces the context's listing; finding no "error" in it
    // shows that the failed compile's text is gone.
    listing = cgGetLastListing(context_);
    EXPECT_EQ(listing.find("error"), std::string::npos) << listing;
    EXPECT_NE(listing.find("(2) : warning C"), std::string::npos) << listing;
}

TEST_F(CompileTest, MissingEntryAndWrongStageFail) {
    const char* vertexOnly = "void vmain(float4 p : POSITION, out float4 o : POSITION) { o = p; }\n";
    // This call and the last one in the test differ only in the entry name, so the failure comes
    // from the absent "main" and not from the source or profile.
    EXPECT_EQ(cgCreateProgram(context_, CG_SOURCE, vertexOnly, CG_PROFILE_ARBVP1, "main", nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    EXPECT_NE(std::string(cgGetLastListing(context_)).find("error"), std::string::npos);
    EXPECT_NE(cgCreateProgram(context_, CG_SOURCE, vertexOnly, CG_PROFILE_ARBVP1, "vmain", nullptr), nullptr)
        << cgGetLastListing(context_);
}

TEST_F(CompileTest, FromFileResolvesIncludesBesideTheFile) {
    std::string folder = ::testing::TempDir() + "cg_runtime_include";
    std::filesystem::create_directories(folder);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the compiler opens it.
    std::ofstream(folder + "/common.cgh") << "float4 Tint(float4 c) { return c * 0.5; }\n";
    std::ofstream(folder + "/shader.cg")
        << "#include \"common.cgh\"\nfloat4 main(uniform float4 c) : COLOR { return Tint(c); }\n";
    std::string path = folder + "/shader.cg";
    CGprogram program =
        cgCreateProgramFromFile(context_, CG_SOURCE, path.c_str(), CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context_);
    EXPECT_NE(cgGetNamedParameter(program, "c"), nullptr);
    // common.cgh still exists on disk at this point, so the failure shows that a source string
    // does not inherit the folder of the program loaded before it.
    EXPECT_EQ(cgCreateProgram(context_, CG_SOURCE, "#include \"common.cgh\"\nfloat4 main() : COLOR { return 1; }\n",
                              CG_PROFILE_ARBFP1, "main", nullptr),
              nullptr)
        << "source text has no folder to resolve the include against";
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
}

}  // namespace
