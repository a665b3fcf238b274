// When and from what programs compile, over the real compiler: the context's include
// store (a text before a file of the same name, the callback that fills it, removal),
// the compile modes (manual: nothing until cgCompileProgram; lazy: at the first call
// that needs the result, errors surfacing there), the options a program keeps, and
// cgGetLastErrorString with the compiler's reason.
#include <Cg/cg.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// kLevel is declared only in common.cg, so this compiles only if the include is found, and the red
// value tells which text was used.
const char* kUsesCommon = R"(
#include "common.cg"
float4 main() : COLOR { return float4(kLevel, 0, 0, 1); }
)";

// Gives each test its own context and temporary directory. A test must read every error it
// provokes, because TearDown expects none to be pending.
class CompileModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The error callback and the pending error do not belong to a context, so whatever an
        // earlier test left is cleared before the new context is made.
        cgSetErrorCallback(nullptr);
        cgGetError();
        context_ = cgCreateContext();
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/cgnodes-modes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        // Some tests end with their context already destroyed; destroying it again would raise an
        // error that the next line would report.
        if (cgIsContext(context_)) cgDestroyContext(context_);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
        // With an error_code, remove_all reports trouble without throwing, so a failed cleanup
        // does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = root_ + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The value kLevel had when the program compiled, read from its starting value.
    static float Level(CGprogram program) {
        // The level is found by searching the generated GLSL for its literal. This works because
        // the tests use only 0.25 and 0.75, and kUsesCommon contains neither; -1 means that
        // neither turned up.
        std::string glsl = cgGetProgramString(program, CG_COMPILED_PROGRAM);
        if (glsl.find("0.25") != std::string::npos) return 0.25f;
        if (glsl.find("0.75") != std::string::npos) return 0.75f;
        return -1.0f;
    }
    CGcontext context_ = nullptr;
    std::string root_;
};

// The include callback is a plain function without a user pointer, so it records its calls in
// these globals. They outlive a test, so a test that counts names clears the list first.
CGcontext askedContext = nullptr;
std::vector<std::string> askedNames;
// Answers by putting the text into the context's store, not by returning it. That is why a later
// compile in the same context finds the name and does not ask again.
void SupplyCommon(CGcontext context, const char* name) {
    askedContext = context;
    askedNames.push_back(name);
    if (std::string(name) == "common.cg")
        cgSetCompilerIncludeString(context, name, "static const float kLevel = 0.75;");
}

// The file common.cg holds 0.25 throughout and the store is only ever given 0.75, so Level shows
// after each change which of the two the compile read.
TEST_F(CompileModesTest, TheIncludeStoreComesBeforeAFileOfTheSameName) {
    Write("common.cg", "static const float kLevel = 0.25;");
    std::string main = Write("main.cg", kUsesCommon);
    CGprogram fromFile = cgCreateProgramFromFile(context_, CG_SOURCE, main.c_str(),
                                                 CG_PROFILE_GLSLF, "main", nullptr);
    ASSERT_NE(fromFile, nullptr) << cgGetLastListing(context_);
    EXPECT_EQ(Level(fromFile), 0.25f);

    cgSetCompilerIncludeString(context_, "common.cg", "static const float kLevel = 0.75;");
    CGprogram fromStore = cgCreateProgramFromFile(context_, CG_SOURCE, main.c_str(),
                                                  CG_PROFILE_GLSLF, "main", nullptr);
    ASSERT_NE(fromStore, nullptr) << cgGetLastListing(context_);
    EXPECT_EQ(Level(fromStore), 0.75f);

    cgSetCompilerIncludeString(context_, "common.cg", nullptr);  // removed: the file again
    CGprogram again = cgCreateProgramFromFile(context_, CG_SOURCE, main.c_str(), CG_PROFILE_GLSLF,
                                              "main", nullptr);
    EXPECT_EQ(Level(again), 0.25f);

    // The contents of other.cg are stored under the name common.cg; the name in the include and
    // the path on disk need not match.
    cgSetCompilerIncludeFile(context_, "common.cg",
                             Write("other.cg", "static const float kLevel = 0.75;").c_str());
    CGprogram fromSource =
        cgCreateProgram(context_, CG_SOURCE, kUsesCommon, CG_PROFILE_GLSLF, "main", nullptr);
    ASSERT_NE(fromSource, nullptr) << "text without a file name finds the store too";
    EXPECT_EQ(Level(fromSource), 0.75f);
    cgSetCompilerIncludeString(context_, nullptr, nullptr);  // the whole store emptied
    // The file common.cg still exists in root_, but a program made from text has no directory that
    // leads there, so with the store empty the include cannot be found.
    EXPECT_EQ(cgCreateProgram(context_, CG_SOURCE, kUsesCommon, CG_PROFILE_GLSLF, "main", nullptr),
              nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);

    // An unreadable file is reported by this call itself, not by a later compile.
    cgSetCompilerIncludeFile(context_, "common.cg", (root_ + "/missing.cg").c_str());
    EXPECT_EQ(cgGetError(), CG_FILE_READ_ERROR);
}

TEST_F(CompileModesTest, TheCallbackIsAskedForWhatTheStoreLacks) {
    askedNames.clear();
    cgSetCompilerIncludeCallback(context_, SupplyCommon);
    EXPECT_EQ(cgGetCompilerIncludeCallback(context_), SupplyCommon);
    CGprogram program =
        cgCreateProgram(context_, CG_SOURCE, kUsesCommon, CG_PROFILE_GLSLF, "main", nullptr);
    ASSERT_NE(program, nullptr) << cgGetLastListing(context_);
    EXPECT_EQ(Level(program), 0.75f);
    EXPECT_EQ(askedContext, context_);
    // Only the callback's record matters here: one entry after two compiles shows that the text
    // stayed in the store.
    cgCreateProgram(context_, CG_SOURCE, kUsesCommon, CG_PROFILE_GLSLF, "main", nullptr);
    EXPECT_EQ(askedNames, std::vector<std::string>{"common.cg"})
        << "the second compile finds it stored";

    // cgGetError also resets the error, so reading it after each call ties each expected error to
    // its own call.
    cgSetCompilerIncludeCallback(nullptr, SupplyCommon);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
    EXPECT_EQ(cgGetCompilerIncludeCallback(nullptr), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
}

void DestroyTheContext(CGcontext context, const char*) { cgDestroyContext(context); }

TEST_F(CompileModesTest, ACallbackThatDestroysItsContextEndsTheCompile) {
    cgSetCompilerIncludeCallback(context_, DestroyTheContext);
    // An immediate program compiles inside this call, so the context vanishes while the call is
    // still using it. The call must then return no program and report the context handle as
    // invalid.
    EXPECT_EQ(cgCreateProgram(context_, CG_SOURCE, kUsesCommon, CG_PROFILE_GLSLF, "main", nullptr),
              nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
    EXPECT_FALSE(cgIsContext(context_));

    // The first half destroyed the fixture's context, so the lazy half needs a new one.
    context_ = cgCreateContext();
    cgSetAutoCompile(context_, CG_COMPILE_LAZY);
    cgSetCompilerIncludeCallback(context_, DestroyTheContext);
    CGprogram lazy =
        cgCreateProgram(context_, CG_SOURCE, kUsesCommon, CG_PROFILE_GLSLF, "main", nullptr);
    // Creation succeeds because a lazy compile has not yet looked for the include. The callback
    // first runs in the parameter look-up below, and the program goes with its context, so the
    // error there names the program handle.
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(cgGetNamedParameter(lazy, "anything"), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_PROGRAM_HANDLE_ERROR);
    EXPECT_FALSE(cgIsProgram(lazy));
}

// Whether tint can be found as a parameter shows whether the program has been compiled.
const char* kTinted = R"(
uniform float4 tint;
float4 main() : COLOR { return tint; }
)";

TEST_F(CompileModesTest, ManualProgramsCompileOnlyWhenAsked) {
    EXPECT_EQ(cgGetAutoCompile(context_), CG_COMPILE_IMMEDIATE);
    cgSetAutoCompile(context_, CG_COMPILE_MANUAL);
    EXPECT_EQ(cgGetAutoCompile(context_), CG_COMPILE_MANUAL);
    // The option list ends with a null pointer. UNUSED does not affect kTinted; it is there to be
    // read back from cgGetProgramOptions below.
    const char* args[] = {"-DUNUSED=1", nullptr};
    CGprogram program =
        cgCreateProgram(context_, CG_SOURCE, kTinted, CG_PROFILE_GLSLF, "main", args);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(cgIsProgramCompiled(program));
    EXPECT_EQ(cgGetNamedParameter(program, "tint"), nullptr) << "no parameters before the compile";
    EXPECT_EQ(cgGetFirstParameter(program, CG_PROGRAM), nullptr);
    EXPECT_STREQ(cgGetProgramString(program, CG_COMPILED_PROGRAM), "");
    // Asking an uncompiled manual program for parameters or its text gives empty answers, and none
    // of these calls raises an error or starts the compile.
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);

    cgCompileProgram(program);
    EXPECT_TRUE(cgIsProgramCompiled(program));
    EXPECT_NE(cgGetNamedParameter(program, "tint"), nullptr)
        << "the look-up before is not remembered";
    cgCompileProgram(program);  // compiled already: nothing happens
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    const char* const* options = cgGetProgramOptions(program);
    ASSERT_NE(options, nullptr);
    EXPECT_STREQ(options[0], "-DUNUSED=1");
    EXPECT_EQ(options[1], nullptr);

    CGprogram broken =
        cgCreateProgram(context_, CG_SOURCE, "float4 main() : COLOR { return nope; }",
                        CG_PROFILE_GLSLF, "main", nullptr);
    ASSERT_NE(broken, nullptr) << "a manual program is made before its errors are found";
    cgCompileProgram(broken);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    EXPECT_FALSE(cgIsProgramCompiled(broken));
    EXPECT_NE(std::string(cgGetLastListing(context_)).find("nope"), std::string::npos);
}

TEST_F(CompileModesTest, LazyProgramsCompileAtTheFirstCallThatNeedsThem) {
    cgSetAutoCompile(context_, CG_COMPILE_LAZY);
    CGprogram program =
        cgCreateProgram(context_, CG_SOURCE, kTinted, CG_PROFILE_GLSLF, "main", nullptr);
    // Asking whether the program is compiled does not itself start a lazy compile; the parameter
    // look-up that follows does.
    EXPECT_FALSE(cgIsProgramCompiled(program));
    EXPECT_NE(cgGetNamedParameter(program, "tint"), nullptr);
    EXPECT_TRUE(cgIsProgramCompiled(program));

    CGprogram broken =
        cgCreateProgram(context_, CG_SOURCE, "float4 main() : COLOR { return nope; }",
                        CG_PROFILE_GLSLF, "main", nullptr);
    // Creating the broken program leaves no error, since its source has not been compiled yet.
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_EQ(cgGetFirstParameter(broken, CG_PROGRAM), nullptr);
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR) << "the error surfaces where the compile ran";

    // Zero is not a compile mode. The call is refused and the context keeps the lazy mode set
    // earlier.
    cgSetAutoCompile(context_, static_cast<CGenum>(0));
    EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
    EXPECT_EQ(cgGetAutoCompile(context_), CG_COMPILE_LAZY);
    EXPECT_EQ(cgGetAutoCompile(nullptr), CG_UNKNOWN);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
}

TEST_F(CompileModesTest, TheLastErrorStringSaysWhyAndClearsNothing) {
    // Starts with a value other than CG_NO_ERROR, so that the check below proves the call wrote to
    // it.
    CGerror error = CG_COMPILER_ERROR;
    EXPECT_EQ(cgGetLastErrorString(&error), nullptr);
    EXPECT_EQ(error, CG_NO_ERROR);
    EXPECT_EQ(cgCreateProgram(context_, CG_SOURCE, "float4 main() : COLOR { return nope; }",
                              CG_PROFILE_GLSLF, "main", nullptr),
              nullptr);
    const char* text = cgGetLastErrorString(&error);
    EXPECT_EQ(error, CG_COMPILER_ERROR);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("nope"), std::string::npos) << text;
    // This compares the pointers, not the characters: a repeated call returns the same string, and
    // the error argument may be null. Only the cgGetError that follows clears the error, after
    // which there is no string.
    EXPECT_EQ(cgGetLastErrorString(nullptr), text) << "still pending";
    EXPECT_EQ(cgGetError(), CG_COMPILER_ERROR);
    EXPECT_EQ(cgGetLastErrorString(nullptr), nullptr);
}

}  // namespace
