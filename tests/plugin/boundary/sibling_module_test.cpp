// The utility interface as a sibling module written in C uses it: the public header
// compiles as C99 and C11, every function loads by its name, and the records they hand
// out are the library's own.
#include <gtest/gtest.h>

#include <string>

#include "cg_nodes.h"
#include "plugin_library.h"
#include "sibling/sibling_module.h"

namespace cgnodes::test {
namespace {

using SiblingEntry = int (*)(const char*, SiblingReport*);

TEST(SiblingModule, LoadsEveryUtilityFunctionByNameAndSharesTheLibrarysRecords) {
    PluginLibrary plugin;
    std::string error;
    ASSERT_TRUE(plugin.Open(&error)) << error;
    auto getContext = plugin.Get<Cg_GetContextFunction>("Cg_GetContext");
    auto getSemantics = plugin.Get<Cg_GetSemanticsFunction>("Cg_GetSemantics");
    ASSERT_NE(getContext, nullptr);
    ASSERT_NE(getSemantics, nullptr);

    const struct {
        const char* standard;
        SiblingEntry entry;
    } kBuilds[] = {{"C99", SiblingModuleC99}, {"C11", SiblingModuleC11}};
    for (const auto& build : kBuilds) {
        SCOPED_TRACE(build.standard);
        SiblingReport report{};
        ASSERT_EQ(build.entry(CGNODES_PLUGIN_PATH, &report), 0);
        EXPECT_EQ(report.missing, nullptr) << report.missing;
        EXPECT_EQ(report.state, getContext());
        EXPECT_EQ(report.semantics, getSemantics());
        EXPECT_TRUE(report.stateClearedByInitialize);
        EXPECT_EQ(report.frameNumber, 0.0f);
    }
}

}  // namespace
}  // namespace cgnodes::test
