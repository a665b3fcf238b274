// Host property links when the link array cannot grow: linking stops, the links found
// so far stay, the count always matches the array, and the frame goes on uploading
// what it has. The array grows with realloc, so this binary's realloc can be told to
// refuse; that happens only in a forked child, and not under the sanitizers, whose
// allocator owns realloc.
#include <gtest/gtest.h>
#include <zrv/scene_model.h>

#include <cstddef>

#include "cgstate/cg_global_state.h"
#include "child_process.h"
#include "program/program_instance.h"
#include "program/program_node.h"
#include "program/property_links.h"
#include "sanitizer.h"

namespace {
// The number of realloc calls still granted; negative grants every call.
int reallocsGranted = -1;
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void* realloc(void* block, size_t size) {
    if (reallocsGranted == 0) return nullptr;
    if (reallocsGranted > 0) --reallocsGranted;
    return __libc_realloc(block, size);
}
#endif

namespace cgnodes {
namespace {

const char* const kSource =
    "uniform float Surface_a, Surface_b, Surface_c;\n"
    "float4 main() : COLOR { return float4(Surface_a, Surface_b, Surface_c, 1); }\n";

// Links the three uniforms with `granted` reallocs allowed; the child's exit code says
// which check failed.
int LinkWithReallocs(int granted, int expectedLinks) {
    ZRV::CRef shader = zrvhost::CreateShader(L"CgShader");
    ZRV::CRef surface = zrvhost::AddProperty(shader, L"Surface");
    for (const wchar_t* name : {L"a", L"b", L"c"})
        zrvhost::AddParameter(surface, name, ZRV::CValue::siFloat, 0.5);
    void* slot = nullptr;
    if (!CgProgram_Init(nullptr, nullptr, &slot) || !slot) return 10;
    auto* instance = static_cast<CgProgramInstance*>(slot);
    CGcontext context = cgCreateContext();
    instance->program =
        cgCreateProgram(context, CG_SOURCE, kSource, CG_PROFILE_ARBFP1, "main", nullptr);
    if (!instance->program) return 11;
    Cg_GetContext()->program = instance->program;  // links are made for the current program
    reallocsGranted = granted;
    RebuildPropertyLinks(instance, shader);
    reallocsGranted = -1;
    if (instance->propertyLinkCount != expectedLinks)
        return 20 + instance->propertyLinkCount;  // 20 + the count found
    for (int32_t k = 0; k < instance->propertyLinkCount; ++k) {
        if (!instance->propertyLinks[k] || !instance->propertyLinks[k]->cgParameter) return 13;
    }
    // A frame with what was linked; no host state, so frame 0.
    EvaluatePropertyLinks(instance, nullptr);
    instance->program = nullptr;
    Cg_GetContext()->program = nullptr;
    cgDestroyContext(context);
    if (!CgProgram_Term(nullptr, nullptr, &slot)) return 14;
    return 0;
}

TEST(PropertyLinksMemory, ArrayThatCannotGrowKeepsTheLinksFoundSoFar) {
    if (test::kSanitized) GTEST_SKIP() << "the sanitizer's allocator owns realloc";
    struct Case {
        int granted;
        int expectedLinks;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{-1, 3}}) {
        test::ChildResult result =
            test::RunInChild([c] { return LinkWithReallocs(c.granted, c.expectedLinks); });
        EXPECT_EQ(result.signal, 0) << c.granted;
        EXPECT_EQ(result.exitCode, 0) << c.granted;
    }
}

}  // namespace
}  // namespace cgnodes
