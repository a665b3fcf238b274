// The runtime when memory runs out: every allocation of a compile is failed in turn,
// and cgCreateProgram gives the documented failure each time (null, and either a
// compile error whose listing says "out of memory while compiling" or
// CG_MEMORY_ALLOC_ERROR), leaves no record behind, and the same compile works next.
#include <Cg/cg.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "child_process.h"
#include "failing_allocator.h"
#include "runtime/runtime.h"
#include "sanitizer.h"

namespace cgnodes::test {
namespace {

// A little of everything a compile builds: macros with pasting, a struct, an array of
// structs, a sampler, helper functions and several uniforms with initialisers.
const char* kProgram = R"(
#define FIELD(kind, name) kind name##_value
#define PAIR(a) a##a
struct Light { float3 position; FIELD(float4, color); };
uniform Light lights[3];
uniform float4x4 modelViewProj;
uniform float PAIR(scale) = 2.0;
uniform sampler2D ramp;

float3 Shade(Light light, float3 p) {
    return light.color_value.rgb * max(0.0, dot(normalize(light.position - p), p));
}

void main(float4 position : TEXCOORD0, out float4 oColor : COLOR0) {
    float4 p = mul(modelViewProj, position) * scalescale;
    float3 sum = 0;
    for (int i = 0; i < 3; ++i) sum += Shade(lights[i], p.xyz);
    oColor = float4(sum, 1) * tex2D(ramp, p.xy);
}
)";

bool SameCounts(const cgrt::LiveCounts& a, const cgrt::LiveCounts& b) {
    return a.contexts == b.contexts && a.programs == b.programs && a.parameters == b.parameters;
}

class OutOfMemory : public ::testing::Test {
protected:
    void SetUp() override {
        cgSetErrorCallback(nullptr);
        cgGetError();
        context_ = cgCreateContext();
        // A first compile fills what the runtime keeps from one compile to the next.
        cgDestroyProgram(Compile());
        ASSERT_EQ(cgGetError(), CG_NO_ERROR);
    }
    void TearDown() override {
        cgDestroyContext(context_);
        EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    }
    CGprogram Compile() {
        return cgCreateProgram(context_, CG_SOURCE, kProgram, CG_PROFILE_ARBFP1, "main", nullptr);
    }
    std::string Listing() {
        const char* listing = cgGetLastListing(context_);
        return listing ? listing : "";
    }
    CGcontext context_ = nullptr;
};

TEST_F(OutOfMemory, EachAllocationOfACompileFailingGivesTheDocumentedFailure) {
    cgrt::LiveCounts before = cgrt::CountLive();
    long total = CountAllocations([&] { cgDestroyProgram(Compile()); });
    ASSERT_GT(total, 100);
    int listed = 0, raised = 0;
    for (long i = 0; i < total; ++i) {
        FailAllocations(i);
        CGprogram program = Compile();
        long made = StopFailingAllocations();
        CGerror error = cgGetError();
        // A compile may make fewer allocations than the one counted, which could find
        // a handle table full; past its last, nothing failed.
        if (made <= i) {
            EXPECT_NE(program, nullptr) << "allocation " << i;
            cgDestroyProgram(program);
            continue;
        }
        ASSERT_EQ(program, nullptr) << "allocation " << i;
        if (error == CG_COMPILER_ERROR) {
            ASSERT_EQ(Listing(), "(0) : error C1402: out of memory while compiling\n")
                << "allocation " << i;
            ++listed;
        } else {
            ASSERT_EQ(error, CG_MEMORY_ALLOC_ERROR) << "allocation " << i;
            ++raised;
        }
        ASSERT_TRUE(SameCounts(cgrt::CountLive(), before)) << "allocation " << i;
    }
    // Most of the work is the compiler's; the runtime's own records come after it.
    EXPECT_GT(listed, raised);
    EXPECT_GT(raised, 0);
    CGprogram program = Compile();
    EXPECT_NE(program, nullptr) << Listing();
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(OutOfMemory, MemoryThatStaysExhaustedIsStillAnErrorAndTheHostGoesOn) {
    cgrt::LiveCounts before = cgrt::CountLive();
    long total = CountAllocations([&] { cgDestroyProgram(Compile()); });
    // Every allocation from a point on fails, the compile's diagnostic included.
    for (long i = 0; i < total; i += 7) {
        FailAllocations(i, kAlways);
        CGprogram program = Compile();
        StopFailingAllocations();
        CGerror error = cgGetError();
        ASSERT_EQ(program, nullptr);
        ASSERT_TRUE(error == CG_MEMORY_ALLOC_ERROR || error == CG_COMPILER_ERROR) << error;
        ASSERT_TRUE(SameCounts(cgrt::CountLive(), before)) << "allocation " << i;
    }
    EXPECT_NE(Compile(), nullptr) << Listing();
}

TEST_F(OutOfMemory, TheErrorReachesTheCallbackOnceAndItsTextSaysMemory) {
    static int calls = 0;
    static CGerror seen = CG_NO_ERROR;
    calls = 0;
    cgSetErrorCallback([] {
        ++calls;
        seen = cgGetError();
    });
    FailAllocations(0, kAlways);
    CGcontext context = cgCreateContext();
    StopFailingAllocations();
    cgSetErrorCallback(nullptr);
    EXPECT_EQ(context, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, CG_MEMORY_ALLOC_ERROR);
    EXPECT_STREQ(cgGetErrorString(CG_MEMORY_ALLOC_ERROR), "out of memory or out of handles");
}

TEST_F(OutOfMemory, DestroyingAllocatesNothingSoItCannotFail) {
    CGprogram program = Compile();
    ASSERT_NE(program, nullptr);
    CGcontext other = cgCreateContext();
    CGprogram second =
        cgCreateProgram(other, CG_SOURCE, kProgram, CG_PROFILE_ARBFP1, "main", nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CountAllocations([&] { cgDestroyProgram(program); }), 0);
    EXPECT_EQ(CountAllocations([&] { cgDestroyContext(other); }), 0);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

// A short program whose pasting doubles a token thirty times over: a gigabyte of
// text, whose std::bad_alloc must not leave the runtime and end the host. Under a
// capped address space the compile fails with a diagnostic (that memory ran out, or a
// limit of the front end) and the next compile works.
TEST(OutOfMemoryInAChild, NestedPastingFailsTheCompileAndTheProcessGoesOn) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator ends the process at the cap";
    std::string source = "#define P(a, b) a##b\n#define Q(a) P(a, a)\nfloat4 main() : COLOR {\n";
    source += "    float ";
    for (int i = 0; i < 30; ++i) source += "Q(";
    source += "x";
    for (int i = 0; i < 30; ++i) source += ")";
    source += " = 1;\n    return 0;\n}\n";
    ChildResult result = RunInChild([&] {
        if (!LimitAddressSpace(256u << 20)) return 10;
        cgSetErrorCallback(nullptr);
        CGcontext context = cgCreateContext();
        CGprogram program =
            cgCreateProgram(context, CG_SOURCE, source.c_str(), CG_PROFILE_ARBFP1, "main", nullptr);
        if (program != nullptr) return 11;
        if (cgGetError() != CG_COMPILER_ERROR) return 12;
        std::printf("%s", cgGetLastListing(context));
        program = cgCreateProgram(context, CG_SOURCE, kProgram, CG_PROFILE_ARBFP1, "main", nullptr);
        if (program == nullptr) return 13;
        cgDestroyContext(context);
        return cgGetError() == CG_NO_ERROR ? 0 : 14;
    });
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find(") : error C"), std::string::npos) << result.output;
    // Loose bounds, far above what the run takes (a fraction of a second, the cap).
    EXPECT_LT(result.seconds, 30.0);
    EXPECT_LT(result.peakResidentKb, 1024 * 1024);
}

}  // namespace
}  // namespace cgnodes::test
