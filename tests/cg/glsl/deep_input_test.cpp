// Deep input at the checker's nesting limit: generation recurses once per level, and
// must fit the stack of a host's drawing thread, here 512 KB (more in the sanitizer
// build). Run in a child process so an overflow fails the test instead of ending the
// suite.
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "child_process.h"
#include "glsl_test_support.h"

namespace cgnodes::test {
namespace {

struct DeepCase {
    const char* name;
    std::string source;
};

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Just under the checker's limit of 1024 levels.
const int kDepth = 1000;

// The sanitizer build (unoptimised, with redzones) needs several times the stack per
// frame; the 512 KB budget is the optimised build's.
#if defined(__SANITIZE_ADDRESS__)
const size_t kStackBytes = size_t{8} << 20;
#else
const size_t kStackBytes = size_t{512} << 10;
#endif

DeepCase Cases(int index) {
    const std::string head = "float4 main(uniform float4 a) : COLOR { ";
    switch (index) {
        case 0:
            return {"operator_chain", head + "return a" + Repeat(" + a", kDepth) + "; }"};
        case 1:
            return {"nested_ifs", head + "float4 x = a; " + Repeat("if (x.x > 0) ", kDepth) +
                                      "x += 1; return x; }"};
        default:
            return {"assignment_chain",
                    head + "float4 x, y; x = " + Repeat("y = ", kDepth / 2) + "a; return x; }"};
    }
}

void* CompileOnThread(void* source) {
    cgc::CompileResult result =
        CompileCg(*static_cast<const std::string*>(source), cgc::Stage::Fragment);
    return result.ok && !result.glsl.empty() ? source : nullptr;
}

class DeepInputTest : public ::testing::TestWithParam<int> {};

TEST_P(DeepInputTest, GeneratesOnASmallThreadStack) {
    DeepCase deep = Cases(GetParam());
    SCOPED_TRACE(deep.name);
    ChildResult child = RunInChild([&] {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStackBytes);
        pthread_t thread;
        if (pthread_create(&thread, &attributes, CompileOnThread, &deep.source) != 0) return 2;
        void* result = nullptr;
        pthread_join(thread, &result);
        return result != nullptr ? 0 : 1;
    });
    EXPECT_EQ(child.signal, 0) << "the compile overflowed its stack";
    EXPECT_EQ(child.exitCode, 0) << "the program did not compile";
}

INSTANTIATE_TEST_SUITE_P(Programs, DeepInputTest, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace cgnodes::test
