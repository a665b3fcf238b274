// Compiles reuse the node blocks and token room of earlier ones: what the pool keeps is
// bounded, a compile on reused memory gives exactly what it gives on fresh memory, and
// compiles on several threads at once share the pool safely.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "compiler/compile_pool.h"
#include "compiler/compiler.h"

namespace {

cgc::CompileResult CompileFragment(const std::string& source) {
    cgc::CompileOptions options;
    options.stage = cgc::Stage::Fragment;
    return cgc::Compile(source, options);
}

// A program of `functions` helpers, each called from main.
std::string ProgramOf(int functions, const char* flavour) {
    std::string text = "uniform float4 tint;\n";
    for (int i = 0; i < functions; ++i) {
        std::string n = std::to_string(i);
        text += "float4 f" + n + "(float4 c) { float4 d = c * " + n + ".5; return " + flavour +
                "(d, tint); }\n";
    }
    text += "float4 main(float4 c : COLOR0) : COLOR { float4 s = c;\n";
    for (int i = 0; i < functions; ++i) text += "  s = f" + std::to_string(i) + "(s);\n";
    return text + "  return s; }\n";
}

TEST(CompilePool, KeepsNoMoreThanItsLimits) {
    // Far more nodes and tokens than the pool keeps (and, inlined, below the driver's
    // limit of statements).
    cgc::CompileResult big = CompileFragment(ProgramOf(1300, "max"));
    ASSERT_TRUE(big.ok);
    EXPECT_LE(cgc::PooledArenaBlocks(), cgc::kMaxPooledBlocks);
    EXPECT_LE(cgc::PooledTokenCapacity(), cgc::kMaxPooledTokens);
}

TEST(CompilePool, ReusedMemoryGivesTheSameResult) {
    const std::string program = ProgramOf(40, "min");
    cgc::CompileResult first = CompileFragment(program);
    ASSERT_TRUE(first.ok);
    // A different program leaves its nodes' bytes in the blocks the next compile takes.
    ASSERT_TRUE(CompileFragment(ProgramOf(200, "max")).ok);
    cgc::CompileResult again = CompileFragment(program);
    ASSERT_TRUE(again.ok);
    EXPECT_EQ(again.glsl, first.glsl);
    EXPECT_EQ(again.parameters.size(), first.parameters.size());
}

TEST(CompilePool, CompilesOnSeveralThreadsAtOnce) {
    const std::string programs[] = {ProgramOf(30, "min"), ProgramOf(60, "max"), ProgramOf(90, "min")};
    std::string expected[std::size(programs)];
    for (size_t i = 0; i < std::size(programs); ++i) expected[i] = CompileFragment(programs[i]).glsl;
    constexpr int kThreads = 6;
    constexpr int kRounds = 15;
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                size_t which = static_cast<size_t>(t + round) % std::size(programs);
                if (CompileFragment(programs[which]).glsl != expected[which]) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
