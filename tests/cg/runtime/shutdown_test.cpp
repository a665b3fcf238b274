// A host may destroy its contexts late in process exit, from an exit handler that it
// registered before the runtime was first used: the runtime must still answer then.
#include <Cg/cg.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "child_process.h"

namespace {

CGcontext lateContext = nullptr;

void DestroyAtExit() {
    cgDestroyContext(lateContext);
    _exit(cgIsContext(lateContext) ? 1 : 0);
}

TEST(Shutdown, ContextDestroyedFromAnEarlierExitHandler) {
    cgnodes::test::ChildResult result = cgnodes::test::RunInChild([] {
        std::atexit(DestroyAtExit);  // runs after every static made from here on is gone
        lateContext = cgCreateContext();
        cgCreateProgram(lateContext, CG_SOURCE, "float4 main() : COLOR { return 1; }",
                        CG_PROFILE_ARBFP1, "main", nullptr);
        std::exit(2);  // through the exit handlers, unlike returning from the body
        return 2;
    });
    EXPECT_EQ(0, result.signal);
    EXPECT_EQ(0, result.exitCode);
}

}  // namespace
