// Deep input at the checker's nesting limit: generation recurses once per level, and
// must fit the stack of a host's drawing thread, here 512 KB (more in the sanitizer
// build). Run in a child process so an overflow fails the test instead of ending the
// suite. And wide input whose sizes multiply: rows of large arrays of arrays and casts
// of large structs must not multiply the text or the tree.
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

TEST(WideInput, RowsOfLargeArraysOfArraysAreReadByOneHelper) {
    // Rows just past what is spelled in place, read as often as the arrays the driver is
    // handed allow (each call copies its row).
    std::string source = "float pick(float r[65]) { return r[7]; }\n"
                         "float4 main(uniform float4 a) : COLOR {\n"
                         "    float g[4][65]; g[1][7] = a.x; float s = 0;\n";
    for (int i = 0; i < 50; ++i) source += "    s += pick(g[1]);\n";
    source += "    return s;\n}\n";
    cgc::CompileResult compiled = CompileCg(source, cgc::Stage::Fragment);
    ASSERT_TRUE(compiled.ok) << Listing(compiled);
    EXPECT_LT(compiled.glsl.size(), size_t{10000}) << "each row read spelled out in place";
}

TEST(WideInput, CastsOfLargeStructsAreBounded) {
    const std::string big = "struct Big { float4 v[8][1024]; };\n";
    cgc::CompileResult one = CompileCg(
        big + "float4 main() : COLOR { Big b = (Big)0; return b.v[1][2]; }", cgc::Stage::Fragment);
    EXPECT_NE(Listing(one).find("error C1218: struct 'Big' has too many members to fill from a scalar"),
              std::string::npos)
        << Listing(one);
    std::string many = "struct Mid { float4 v[4000]; };\nfloat4 main() : COLOR {\n    float4 s = 0;\n";
    for (int i = 0; i < 40; ++i) many += "    { Mid m = (Mid)0; s += m.v[3]; }\n";
    cgc::CompileResult repeated = CompileCg(many + "    return s;\n}\n", cgc::Stage::Fragment);
    EXPECT_NE(Listing(repeated).find("to fill from a scalar again"), std::string::npos)
        << Listing(repeated);
}

}  // namespace
}  // namespace cgnodes::test
