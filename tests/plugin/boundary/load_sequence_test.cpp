// The load sequence and the shared state as a sibling module sees them through the
// loaded plug-in: what a fresh load sets up (with and without the legacy switch), what
// unload destroys, Cg_Initialize and Cg_Cleanup, and Cg_CheckError's output through the
// real runtime. Loads run in child processes: the switch is read once per load.
#include <Cg/cg.h>
#include <gtest/gtest.h>
#include <zrv/scene_model.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "child_process.h"
#include "headless_gl.h"
#include "plugin_library.h"
#include "stdout_capture.h"
#include "test_host.h"

namespace cgnodes::test {
namespace {

constexpr size_t kSemanticBlockSize = 30160;

struct GlobalState {
    CGprogram program;
    CGcontext context;
};

using GetContextFunction = GlobalState* (*)();
using GetSemanticsFunction = unsigned char* (*)();
using VoidFunction = void (*)();

bool AllZero(const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// Runs in the child: every check that fails prints why and gives its own exit code.
int LoadFreshAndCheck() {
    int failures = 0;
    auto check = [&failures](bool ok, const char* what) {
        if (!ok) {
            std::printf("failed: %s\n", what);
            ++failures;
        }
    };
    check(zrvhost::ApplicationCount() == 0, "no application object before the load");
    cgSetErrorCallback(nullptr);
    PluginLibrary library;
    std::string error;
    if (!library.Open(&error)) {
        std::printf("dlopen: %s\n", error.c_str());
        return 2;
    }
    check(zrvhost::ApplicationCount() == 1, "one application object while loaded");
    GlobalState* state = library.Get<GetContextFunction>("Cg_GetContext")();
    check(state != nullptr && state->program == nullptr && state->context == nullptr,
          "CgGlobalState cleared");
    unsigned char* block = library.Get<GetSemanticsFunction>("Cg_GetSemantics")();
    check(block != nullptr && AllZero(block, kSemanticBlockSize), "SemanticBlock zeroed");
    check(reinterpret_cast<void*>(cgGetErrorCallback()) == library.Symbol("Cg_CheckError"),
          "Cg_CheckError installed as the error callback");
    library.Close();
    check(zrvhost::ApplicationCount() == 0, "the application object destroyed at unload");
    // The runtime outlives the library here, as it does when a sibling module links it:
    // an error raised now must not call into the unloaded library.
    check(cgGetErrorCallback() == nullptr, "the error callback removed at unload");
    cgSetParameter1f(nullptr, 1.0f);
    check(cgGetError() == CG_INVALID_PARAM_HANDLE_ERROR, "a later error left pending");
    std::fflush(stdout);
    return failures;
}

// A vertex program whose VIEW matrix legacy mode uploads row-major.
const char* const kViewSource =
    "uniform float4x4 v : VIEW;\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n    oPosition = mul(v, position);\n}\n";

// A camera whose view matrix is not symmetric, so its transpose differs.
const float kCamera[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 4, 5, 6, 1};

enum class Upload { RowMajor, ColumnMajor, Neither };

// One frame of one program node; how the VIEW uniform received the block's view.
Upload ObserveViewUpload(TestHost* host, void** slot, uint8_t changeFlags) {
    AttributeBlock block = host->MakeBlock("CgProgram");
    block.SetInt("Enable_Cg_Program", 2);
    block.SetText("Cg_Program", kViewSource);
    host->state.SetChangeFlags(changeFlags);
    host->Execute(host->programExecute, block, slot);
    auto program = static_cast<CGprogram>(TestHost::Instance(*slot)->program);
    float got[16] = {}, view[16], transposed[16];
    cgGetParameterValuefr(cgGetNamedParameter(program, "v"), 16, got);
    std::memcpy(view, static_cast<const char*>(host->getSemantics()) + 768, sizeof view);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transposed[4 * c + r] = view[4 * r + c];
    if (std::memcmp(got, view, sizeof got) == 0) return Upload::RowMajor;
    if (std::memcmp(got, transposed, sizeof got) == 0) return Upload::ColumnMajor;
    return Upload::Neither;
}

// Runs in the child: the switch as read at load decides the upload, and changing the
// variable afterwards, even across a rebuild, changes nothing.
int ObserveLegacySwitch(bool legacyExpected) {
    HeadlessGL gl;
    std::string error;
    if (!gl.Create(16, 16, &error)) {
        std::printf("GL: %s\n", error.c_str());
        return 20;
    }
    TestHost host;
    if (!host.Load(&error)) {
        std::printf("load: %s\n", error.c_str());
        return 21;
    }
    host.state.SetCameraMatrix(kCamera);
    AttributeBlock initBlock = host.MakeBlock("CgProgram");
    void* slot = nullptr;
    host.programInit(&host.state, initBlock.Data(), &slot);
    const Upload expected = legacyExpected ? Upload::RowMajor : Upload::ColumnMajor;
    if (ObserveViewUpload(&host, &slot, 0) != expected) return 22;
    if (legacyExpected)
        unsetenv("ZRV_50_SEMANTICS");
    else
        setenv("ZRV_50_SEMANTICS", "", 1);
    if (ObserveViewUpload(&host, &slot, 1u << 3) != expected) return 23;
    host.programTerm(&host.state, initBlock.Data(), &slot);
    return 0;
}

struct SwitchCase {
    const char* name;
    EnvironmentChanges environment;
    bool legacy;
};

const SwitchCase kSwitchCases[] = {
    {"unset", {{"ZRV_50_SEMANTICS", std::nullopt}}, false},
    {"empty", {{"ZRV_50_SEMANTICS", ""}}, true},
    {"set", {{"ZRV_50_SEMANTICS", "0"}}, true},
};

TEST(LoadSequence, FreshLoadWithAndWithoutTheLegacySwitch) {
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(c.name);
        ChildResult result = RunInChild(LoadFreshAndCheck, c.environment);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
}

TEST(LoadSequence, TheSwitchReadAtLoadDecidesMatrixUploads) {
    for (const SwitchCase& c : kSwitchCases) {
        SCOPED_TRACE(c.name);
        bool legacy = c.legacy;
        ChildResult result =
            RunInChild([legacy] { return ObserveLegacySwitch(legacy); }, c.environment);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
}

const char* const kScaleSource =
    "uniform float scale;\n"
    "void main(float4 position : POSITION, out float4 oPosition : POSITION)\n"
    "{\n    oPosition = position * scale;\n}\n";

float ReadScale(CGprogram program) {
    float value = -1.0f;
    cgGetParameterValuefr(cgGetNamedParameter(program, "scale"), 1, &value);
    return value;
}

// Runs in the child: a program node makes its program current, a sibling module calls
// Cg_Initialize, and parameter nodes then do nothing until the program node runs again.
int InitializeAfterAProgramNode() {
    HeadlessGL gl;
    TestHost host;
    std::string error;
    if (!gl.Create(16, 16, &error) || !host.Load(&error)) {
        std::printf("set-up: %s\n", error.c_str());
        return 30;
    }
    AttributeBlock program = host.MakeBlock("CgProgram");
    program.SetInt("Enable_Cg_Program", 2);
    program.SetText("Cg_Program", kScaleSource);
    AttributeBlock scalar = host.MakeBlock("CgScalar");
    scalar.SetText("Variable", "scale");
    void* slot = nullptr;
    host.programInit(&host.state, program.Data(), &slot);
    host.Execute(host.programExecute, program, &slot);
    auto current = static_cast<CGprogram>(host.Global()->program);
    auto context = static_cast<CGcontext>(TestHost::Instance(slot)->context);
    if (!current || host.Global()->context != context) return 31;
    scalar.SetFloat("Scalar", 3.0f);
    host.Execute(host.scalarExecute, scalar);
    if (ReadScale(current) != 3.0f) return 32;
    host.initialize();
    if (host.Global()->program || host.Global()->context) return 33;
    // The program and its context still exist; a parameter node now leaves them alone.
    if (!cgIsProgram(current) || !cgIsContext(context)) return 34;
    scalar.SetFloat("Scalar", 7.0f);
    host.Execute(host.scalarExecute, scalar);
    if (ReadScale(current) != 3.0f) return 35;
    host.Execute(host.programExecute, program, &slot);
    if (host.Global()->program != current) return 36;
    host.Execute(host.scalarExecute, scalar);
    if (ReadScale(current) != 7.0f) return 37;
    host.programTerm(&host.state, program.Data(), &slot);
    return 0;
}

void SiblingCallback() {}

// Runs in the child: a callback a sibling module installed while the library was
// loaded is not the library's to remove.
int UnloadKeepsASiblingsCallback() {
    PluginLibrary library;
    std::string error;
    if (!library.Open(&error)) {
        std::printf("dlopen: %s\n", error.c_str());
        return 40;
    }
    cgSetErrorCallback(SiblingCallback);
    library.Close();
    return cgGetErrorCallback() == SiblingCallback ? 0 : 41;
}

TEST(LoadSequence, UnloadKeepsASiblingsCallback) {
    ChildResult result = RunInChild(UnloadKeepsASiblingsCallback);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

// The host of the test below: made before exit and never destroyed, so that the exit
// handler still finds the library loaded and its GL context current.
struct LateHost {
    HeadlessGL gl;
    TestHost host;
    AttributeBlock block;
    void* slot = nullptr;
};
LateHost* lateHost = nullptr;

void TermProgramNodeAtExit() {
    lateHost->host.programTerm(&lateHost->host.state, lateHost->block.Data(), &lateHost->slot);
    std::printf("terminated\n");
    std::fflush(stdout);
}

// Runs in the child, in legacy mode: the host ends a program node from an exit handler
// it registered before it loaded the library, so the handler runs after the library's
// static objects, the row-major set among them, are destroyed.
int TermFromAnExitHandler() {
    std::atexit(TermProgramNodeAtExit);
    lateHost = new LateHost;
    std::string error;
    if (!lateHost->gl.Create(16, 16, &error) || !lateHost->host.Load(&error)) {
        std::printf("set-up: %s\n", error.c_str());
        return 50;
    }
    TestHost& host = lateHost->host;
    lateHost->block = host.MakeBlock("CgProgram");
    lateHost->block.SetInt("Enable_Cg_Program", 2);
    lateHost->block.SetText("Cg_Program", kViewSource);
    host.programInit(&host.state, lateHost->block.Data(), &lateHost->slot);
    host.Execute(host.programExecute, lateHost->block, &lateHost->slot);
    if (!TestHost::Instance(lateHost->slot)->program) return 51;
    std::exit(0);
}

TEST(LoadSequence, TermFromAnExitHandlerAfterStaticDestructionInLegacyMode) {
    ChildResult result = RunInChild(TermFromAnExitHandler, {{"ZRV_50_SEMANTICS", ""}});
    EXPECT_EQ(result.signal, 0) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("terminated"), std::string::npos) << result.output;
}

TEST(LoadSequence, InitializeAfterAProgramWasCurrent) {
    ChildResult result = RunInChild(InitializeAfterAProgramNode);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

class SharedState : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library_ = new PluginLibrary;
        std::string error;
        ASSERT_TRUE(library_->Open(&error)) << error;
    }
    // The library stays loaded: the runtime keeps its callback for the whole process.
    static void TearDownTestSuite() {}

    void SetUp() override {
        ASSERT_NE(library_, nullptr);
        getContext_ = library_->Get<GetContextFunction>("Cg_GetContext");
        getSemantics_ = library_->Get<GetSemanticsFunction>("Cg_GetSemantics");
        initialize_ = library_->Get<VoidFunction>("Cg_Initialize");
        checkError_ = library_->Get<VoidFunction>("Cg_CheckError");
        ASSERT_TRUE(getContext_ && getSemantics_ && initialize_ && checkError_);
        initialize_();
    }

    static inline PluginLibrary* library_ = nullptr;
    GetContextFunction getContext_ = nullptr;
    GetSemanticsFunction getSemantics_ = nullptr;
    VoidFunction initialize_ = nullptr;
    VoidFunction checkError_ = nullptr;
};

TEST_F(SharedState, InitializeAfterAProgramWasCurrentKeepsTheProgram) {
    CGcontext context = cgCreateContext();
    CGprogram program = cgCreateProgram(context, CG_SOURCE,
                                        "float4 main(uniform float4 tint) : COLOR { return tint; }",
                                        CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(program, nullptr);
    GlobalState* state = getContext_();
    unsigned char* block = getSemantics_();
    *state = GlobalState{program, context};
    std::memset(block + kSemanticBlockSize - 4, 0x3F, 4);
    cgSetErrorCallback(nullptr);
    initialize_();
    EXPECT_EQ(getContext_(), state);
    EXPECT_EQ(getSemantics_(), block);
    EXPECT_EQ(state->program, nullptr);
    EXPECT_EQ(state->context, nullptr);
    EXPECT_TRUE(AllZero(block, kSemanticBlockSize));
    EXPECT_EQ(reinterpret_cast<void*>(cgGetErrorCallback()), library_->Symbol("Cg_CheckError"));
    // Nothing was destroyed: the program and its context are still the runtime's.
    EXPECT_TRUE(cgIsContext(context));
    EXPECT_TRUE(cgIsProgram(program));
    cgDestroyContext(context);
}

TEST_F(SharedState, CleanupChangesNothing) {
    GlobalState* state = getContext_();
    auto program = reinterpret_cast<CGprogram>(uintptr_t{0x42});
    state->program = program;
    getSemantics_()[100] = 7;
    library_->Get<VoidFunction>("Cg_Cleanup")();
    EXPECT_EQ(state->program, program);
    EXPECT_EQ(getSemantics_()[100], 7);
    EXPECT_EQ(reinterpret_cast<void*>(cgGetErrorCallback()), library_->Symbol("Cg_CheckError"));
}

TEST_F(SharedState, ErrorsArePrintedAsTheRuntimesTextAndOneLineFeed) {
    const std::string expected =
        std::string(cgGetErrorString(CG_INVALID_PARAM_HANDLE_ERROR)) + "\n";
    StdoutCapture capture;
    checkError_();
    EXPECT_EQ(capture.Take(), "") << "no pending error prints nothing";
    // Through the callback the library installed: once per error.
    cgSetParameter1f(nullptr, 1.0f);
    EXPECT_EQ(capture.Take(), expected);
    cgSetParameter1f(nullptr, 1.0f);
    cgSetParameter4f(nullptr, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(capture.Take(), expected + expected);
    // With the callback off the error stays pending until a sibling module asks.
    cgSetErrorCallback(nullptr);
    cgSetParameter1f(nullptr, 1.0f);
    EXPECT_EQ(capture.Take(), "");
    checkError_();
    EXPECT_EQ(capture.Take(), expected);
    checkError_();
    EXPECT_EQ(capture.Take(), "");
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

}  // namespace
}  // namespace cgnodes::test
