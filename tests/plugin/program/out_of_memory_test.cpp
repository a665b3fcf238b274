// The plug-in when memory runs out, through the loaded library on a real GL context: a
// compile that cannot get its memory is a compile error the author sees, the host's
// call returns true, and the next frame compiles; an allocation failure in the
// plug-in's own work (the SDK's, while links to the host's parameters are found again)
// prints the runtime's memory error and the next frame finds them.
#include <zrv/scene_model.h>

#include <string>

#include "failing_allocator.h"
#include "plugin_fixture.h"

namespace cgnodes::test {
namespace {

std::string ErrorLine(CGerror error) {
    return std::string(cgGetErrorString(error)) + "\n";
}

// Large requests fail while small ones still succeed, as in a process near its
// address-space limit; the driver never asks this much for a program this small.
constexpr std::size_t kLarge = 512 * 1024;

using OutOfMemoryTest = PluginTest;

TEST_F(OutOfMemoryTest, ACompileWithoutMemoryIsACompileErrorAndTheNextFrameCompiles) {
    // A megabyte of comment makes the runtime's and the compiler's copies of the text
    // large requests.
    std::string source = std::string(kValueSource) + "// " + std::string(1 << 20, 'x') + "\n";
    CGcontext scratch = cgCreateContext();
    long large = CountAllocations(
        [&] {
            cgCreateProgram(scratch, CG_SOURCE, source.c_str(), CG_PROFILE_ARBVP1, "main", nullptr);
        },
        kLarge);
    cgDestroyContext(scratch);
    ASSERT_GE(large, 2);

    void** slot = NewProgramNode();
    AttributeBlock block = ProgramBlock(2, 0, 0, source.c_str());
    bool sawCompileError = false;
    for (long i = 0; i < large; ++i) {
        long made = 0;
        std::string printed = Printed([&] {
            FailAllocations(i, 1, kLarge);
            RunProgram(slot, block);
            made = StopFailingAllocations();
        });
        ASSERT_GT(made, i) << "the compile asks for fewer large blocks than counted";
        std::string error = cgGetErrorString(CG_COMPILER_ERROR);
        bool compileError = error.find("out of memory while compiling") != std::string::npos &&
                            printed == ErrorLine(CG_COMPILER_ERROR) +
                                           ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR);
        bool memoryError = printed == ErrorLine(CG_MEMORY_ALLOC_ERROR) +
                                          ErrorLine(CG_INVALID_PROGRAM_HANDLE_ERROR);
        EXPECT_TRUE(compileError || memoryError) << "large allocation " << i << ": " << printed;
        sawCompileError = sawCompileError || compileError;
        EXPECT_EQ(CurrentProgram(), nullptr);
        EXPECT_EQ(Instance(slot)->program, nullptr);
    }
    EXPECT_TRUE(sawCompileError);
    EXPECT_EQ(Printed([&] { RunProgram(slot, block); }), "");
    EXPECT_NE(CurrentProgram(), nullptr);
}

TEST_F(OutOfMemoryTest, FindingHostParametersWithoutMemoryPrintsTheErrorAndTheNextFrameFindsThem) {
    zrvhost::Reset();
    ZRV::CRef shader = zrvhost::CreateShader(L"shader");
    host_->state.SetShader(shader);
    ZRV::CRef surface = zrvhost::AddProperty(shader, L"Surface");
    ZRV::CRef gloss = zrvhost::AddParameter(surface, L"gloss", ZRV::CValue::siFloat, 1);
    ZRV::CRef tint = zrvhost::AddParameter(surface, L"tint", ZRV::CValue::siFloat, 2);
    const char* source =
        "uniform float Surface_gloss;\n"
        "uniform float Surface_tint;\n"
        "void main(float4 p : POSITION, out float4 o : POSITION)\n"
        "{ o = p * (Surface_gloss + Surface_tint); }\n";
    void** slot = NewProgramNode();
    CGprogram program = CompileCurrent(slot, source);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(Instance(slot)->propertyLinkCount, 2);

    // The deleted parameter makes the next frame find the links again, which allocates.
    ASSERT_TRUE(zrvhost::Delete(gloss));
    ASSERT_TRUE(zrvhost::SetParameterValue(tint, 5));
    AttributeBlock block = ProgramBlock(2, 0, 0, source);
    std::string printed = Printed([&] {
        FailAllocations(0, kAlways);
        RunProgram(slot, block);
        StopFailingAllocations();
    });
    EXPECT_EQ(printed, ErrorLine(CG_MEMORY_ALLOC_ERROR));
    EXPECT_EQ(CurrentProgram(), program);

    EXPECT_EQ(Printed([&] { RunProgram(slot, block); }), "");
    EXPECT_EQ(Instance(slot)->propertyLinkCount, 1);
    EXPECT_EQ(GLUniform(program, "Surface_tint", 1)[0], 5.0f);
    zrvhost::Reset();
}

}  // namespace
}  // namespace cgnodes::test
