// Every C function that libCg and libCgGL export runs its body through cgrt::Guarded,
// so that no C++ exception reaches a caller through the C API.
#include <gtest/gtest.h>

#include "export_guard_scan.h"

namespace cgnodes::test {
namespace {

TEST(ApiGuard, EveryExportedCFunctionRunsThroughTheGuard) {
    std::set<std::string> names = ExportedCFunctions(CGNODES_CG_LIBRARY);
    std::set<std::string> gl = ExportedCFunctions(CGNODES_CGGL_LIBRARY);
    names.merge(gl);
    // The C API has dozens of functions; an empty listing means nm did not run.
    ASSERT_GT(names.size(), 50u);
    EXPECT_TRUE(names.count("cgCreateProgram") && names.count("cgGLLoadProgram"));
    std::vector<std::string> problems =
        UnguardedExports(names, SourceFiles({"cg/runtime", "cg/gl"}), "cgrt::Guarded");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

}  // namespace
}  // namespace cgnodes::test
