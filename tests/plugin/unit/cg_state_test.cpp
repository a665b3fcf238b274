// The shared state's own rules: the reporter's line (nothing lost, one line feed, the
// 4095-character cut, '%' taken as text), the process entry point's reasons, and the
// row-major set in both modes (the mode is read at load, so each mode runs in a fresh
// copy of this test program).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cgstate/cg_global_state.h"
#include "cgstate/load_sequence.h"
#include "cgstate/row_major_set.h"
#include "child_process.h"
#include "semantics/semantic_block.h"

namespace cgnodes {
namespace {

TEST(ComposeErrorLine, AppendsOneLineFeedAndCutsAt4095) {
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {
        {"", "\n"},
        {"The parameter handle is invalid.", "The parameter handle is invalid.\n"},
        {"100% %s %n", "100% %s %n\n"},
        {std::string(4094, 'a'), std::string(4094, 'a') + "\n"},
        {std::string(4095, 'b'), std::string(4095, 'b')},
        {std::string(9000, 'c'), std::string(4095, 'c')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        char line[4096];
        std::memset(line, 'x', sizeof line);
        int length = ComposeErrorLine(c.text.c_str(), line);
        EXPECT_EQ(length, static_cast<int>(c.line.size()));
        EXPECT_EQ(std::string(line, static_cast<size_t>(length)), c.line);
        EXPECT_EQ(line[length], '\0');
    }
    char line[4096];
    EXPECT_EQ(ComposeErrorLine(nullptr, line), 1);
    EXPECT_STREQ(line, "\n");
}

// Attach sets the state up; detach touches only the error callback, and only while
// the process goes on; every other reason does nothing.
TEST(ProcessEntry, AttachSetsUpAndDetachRemovesTheCallback) {
    CgGlobalState* state = Cg_GetContext();
    SemanticBlock* block = Cg_GetSemantics();
    auto program = reinterpret_cast<CGprogram>(uintptr_t{0x77});
    auto context = reinterpret_cast<CGcontext>(uintptr_t{0x88});
    struct Case {
        uint32_t reason;
        bool processEnding;
        bool callbackStays;
    };
    for (Case c : {Case{kProcessDetach, false, false}, {kProcessDetach, true, true},
                   {kThreadAttach, false, true}, {kThreadDetach, false, true}, {99u, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.reason << (c.processEnding ? " ending" : ""));
        cgSetErrorCallback(Cg_CheckError);
        *state = CgGlobalState{program, context};
        block->timeNow = 5.0f;
        EXPECT_TRUE(HandleProcessEntry(c.reason, c.processEnding));
        EXPECT_EQ(state->program, program);
        EXPECT_EQ(state->context, context);
        EXPECT_EQ(block->timeNow, 5.0f);
        EXPECT_EQ(cgGetErrorCallback() == &Cg_CheckError, c.callbackStays);
    }
    block->spotLights[255].Phi = 1.0f;
    EXPECT_TRUE(HandleProcessEntry(kProcessAttach));
    EXPECT_EQ(state->program, nullptr);
    EXPECT_EQ(state->context, nullptr);
    EXPECT_EQ(block->timeNow, 0.0f);
    EXPECT_EQ(block->spotLights[255].Phi, 0.0f);
    EXPECT_EQ(cgGetErrorCallback(), &Cg_CheckError);
    EXPECT_EQ(Cg_GetContext(), state);
    EXPECT_EQ(Cg_GetSemantics(), block);
}

TEST(SemanticStorage, A16FloatReadFromTheLastSlotStaysInTheGuard) {
    // Uploads read 16 floats from any bound slot; past the block the guard reads zeros.
    const float* last = &Cg_GetSemantics()->spotLights[255].Phi;
    float read[16];
    std::memcpy(read, last, sizeof read);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(read[i], 0.0f);
}

// Also runs in fresh copies of the program (see the driver below), which announce the
// mode they were started in. The upload's legacy path runs there too.
TEST(RowMajorSetInMode, BehavesAsTheSwitchSays) {
    // Run directly, the process's own environment (unchanged since load) says the mode.
    const char* expected = std::getenv("CGNODES_EXPECT_LEGACY");
    const char* original = std::getenv("ZRV_50_SEMANTICS");
    const std::string saved = original ? original : "";
    const bool legacy = expected ? std::strcmp(expected, "1") == 0 : original != nullptr;
    EXPECT_EQ(LegacySemantics(), legacy);
    auto a = reinterpret_cast<CGparameter>(uintptr_t{0x30});
    auto b = reinterpret_cast<CGparameter>(uintptr_t{0x10});
    RowMajorClear();  // harmless on an empty set
    RowMajorInsert(a);
    RowMajorInsert(a);
    RowMajorInsert(b);
    EXPECT_EQ(RowMajorSize(), legacy ? 2 : 0);
    EXPECT_EQ(RowMajorContains(a), legacy);
    EXPECT_EQ(RowMajorContains(b), legacy);
    RowMajorRemove(a);
    EXPECT_FALSE(RowMajorContains(a));
    EXPECT_EQ(RowMajorContains(b), legacy);
    // Defining or removing the variable after load changes nothing.
    if (legacy)
        unsetenv("ZRV_50_SEMANTICS");
    else
        setenv("ZRV_50_SEMANTICS", "1", 1);
    EXPECT_EQ(LegacySemantics(), legacy);
    if (original)
        setenv("ZRV_50_SEMANTICS", saved.c_str(), 1);
    else
        unsetenv("ZRV_50_SEMANTICS");
    RowMajorClear();
    EXPECT_EQ(RowMajorSize(), 0);
}

TEST(RowMajorSet, BothModesInFreshProcesses) {
    struct Case {
        const char* name;
        test::EnvironmentChanges environment;
    } cases[] = {
        {"unset", {{"ZRV_50_SEMANTICS", std::nullopt}, {"CGNODES_EXPECT_LEGACY", "0"}}},
        {"empty", {{"ZRV_50_SEMANTICS", ""}, {"CGNODES_EXPECT_LEGACY", "1"}}},
        {"set", {{"ZRV_50_SEMANTICS", "0"}, {"CGNODES_EXPECT_LEGACY", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ChildResult result = test::RunInChild(
            [] {
                const char* argv[] = {"test_plugin_unit", "--gtest_filter=*InMode*", nullptr};
                execv("/proc/self/exe", const_cast<char* const*>(argv));
                return 127;
            },
            c.environment);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_NE(result.output.find("[  PASSED  ] 3 tests"), std::string::npos) << result.output;
    }
}

}  // namespace
}  // namespace cgnodes
