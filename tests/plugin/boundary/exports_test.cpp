// The plug-in as the host finds it on disk: exactly the allowed dynamic exports (as nm
// lists them), the CgFX names on one address, and the registration answered through
// the loaded module.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "export_guard_scan.h"
#include "plugin_library.h"

namespace cgnodes::test {
namespace {

// Compared as a whole set, so an export that is missing fails the test just as an extra one does.
// The guard scan below takes its names from here too, which means a new export has to pass both
// tests.
const std::set<std::string> kAllowedExports = {
    "RTS_GetVersion",
    "RTS2_GetNumberOfShaders",
    "RTS2_GetShaderDefinition",
    "CgInteger_Execute",
    "CgScalar_Execute",
    "CgVector_Execute",
    "CgLightTracker_Execute",
    "CgMatrix_Execute",
    "CgProgram_Init",
    "CgProgram_Term",
    "CgProgram_Execute",
    "CgFX_Init",
    "CgFX_InitUI",
    "_Z12CgFX_InitUI2P18IRTSExecutionStatePvPS1_b",
    "CgFX_Execute",
    "CgFX_Term",
    "CgFX_GetRequirements",
    "CgFX_GetAttributeList",
    "Cg_Initialize",
    "Cg_Cleanup",
    "Cg_GetContext",
    "Cg_GetSemantics",
    "Cg_CheckError",
    "Cg_BindLight",
    "Cg_BindMatrix",
};

// Collects only the command's standard output. A pipe that can't be opened gives an empty string
// and the exit status is dropped, so callers have to judge success by the text.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

TEST(Exports, DynamicSymbolsAreExactlyTheAllowedOnes) {
    std::string listing = RunCommand(std::string("nm -D --defined-only ") + CGNODES_PLUGIN_PATH);
    // Stops here when nm is absent or fails, since an empty listing would otherwise show up as
    // every export missing.
    ASSERT_FALSE(listing.empty());
    std::set<std::string> exported;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // A line of nm reads address, type, name. One with fewer fields leaves name empty and is
        // skipped.
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        if (!name.empty()) exported.insert(name);
    }
    EXPECT_EQ(exported, kAllowedExports) << listing;
}

// No C++ exception reaches the host: every export whose body calls anything runs it
// through cgnodes::Guarded.
TEST(Exports, EveryExportRunsThroughTheGuard) {
    std::set<std::string> names;
    // The source spells the C++ export undecorated. In the mangled form, _Z12 announces a name of
    // 12 characters, so substr(4, 12) yields CgFX_InitUI2.
    for (const std::string& name : kAllowedExports)
        names.insert(name.rfind("_Z12", 0) == 0 ? name.substr(4, 12) : name);
    ASSERT_TRUE(names.count("CgFX_InitUI2"));
    std::vector<std::string> problems =
        UnguardedExports(names, SourceFiles({"plugin"}), "cgnodes::Guarded");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST(Exports, DecoratedNameIsTheCompilersOwn) {
    // The host looks the one C++ export up by the name its compiler gives
    // bool CgFX_InitUI2(IRTSExecutionState*, void*, void**, bool).
    std::string demangled =
        RunCommand("echo _Z12CgFX_InitUI2P18IRTSExecutionStatePvPS1_b | c++filt");
    // An ordinary function's mangled name carries no return type, so bool is absent here; the line
    // feed is the one echo appended.
    EXPECT_EQ(demangled, "CgFX_InitUI2(IRTSExecutionState*, void*, void**, bool)\n");
}

class LoadedPlugin : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use library_ without
    // checking it again.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(library_.Open(&error)) << error;
    }
    PluginLibrary library_;
};

TEST_F(LoadedPlugin, CgFXEntryPointsShareOneAddress) {
    void* init = library_.Symbol("CgFX_Init");
    // Without this check, names that all failed to resolve would compare equal as null pointers.
    ASSERT_NE(init, nullptr);
    for (const char* name : {"CgFX_InitUI", "_Z12CgFX_InitUI2P18IRTSExecutionStatePvPS1_b",
                             "CgFX_Execute", "CgFX_Term", "CgFX_GetRequirements"}) {
        EXPECT_EQ(library_.Symbol(name), init) << name;
    }
    EXPECT_NE(library_.Symbol("CgFX_GetAttributeList"), init);
    using Entry = bool (*)(void*, void*, void**);
    // Since the address is shared, this one call exercises the body behind all six names.
    EXPECT_TRUE(library_.Get<Entry>("CgFX_Term")(nullptr, nullptr, nullptr));
    EXPECT_EQ(library_.Get<void* (*)()>("CgFX_GetAttributeList")(), nullptr);
}

TEST_F(LoadedPlugin, RegistrationThroughTheModule) {
    EXPECT_EQ(library_.Get<int32_t (*)()>("RTS_GetVersion")(), 300);
    EXPECT_EQ(library_.Get<int32_t (*)()>("RTS2_GetNumberOfShaders")(), 9);
    auto get = library_.Get<const unsigned char* (*)(int)>("RTS2_GetShaderDefinition");
    // The pointers are to bytes, so the distance is in bytes: 8 * 36 = 288 from the first
    // definition to the ninth.
    EXPECT_EQ(get(8) - get(0), 8 * 36);
    // With nine definitions the last valid index is 8, so 9 and -1 are the nearest misses on
    // either side.
    EXPECT_EQ(get(9), nullptr);
    EXPECT_EQ(get(-1), nullptr);
}

}  // namespace
}  // namespace cgnodes::test
