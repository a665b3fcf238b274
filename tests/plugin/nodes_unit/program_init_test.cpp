// CgProgram_Init when the node's record cannot be allocated: the slot is left empty and
// Execute and Term of that node then do nothing. Run in a child whose address space is
// capped and then filled, so that the allocation really fails.
#include <gtest/gtest.h>

#include <cstdlib>

#include "child_process.h"
#include "program/program_node.h"
#include "sanitizer.h"

namespace cgnodes {
namespace {

// Caps the address space a little above what is mapped now, then takes every block
// the allocator still hands out, down to the smallest.
bool ExhaustMemory() {
    if (!test::LimitAddressSpace(64u << 20)) return false;
    // The blocks are chained through their first bytes, so none can be optimised away.
    void* chain = nullptr;
    for (size_t size = 1u << 24; size >= sizeof(void*); size /= 2) {
        for (void* block = std::malloc(size); block; block = std::malloc(size)) {
            *static_cast<void**>(block) = chain;
            chain = block;
        }
    }
    return chain != nullptr;
}

TEST(ProgramInit, WithoutMemoryTheSlotStaysEmpty) {
    if (test::kSanitized) GTEST_SKIP() << "the sanitizer's allocator does not return null";
    test::ChildResult result = test::RunInChild([] {
        static char block[20] = {};
        void* slot = reinterpret_cast<void*>(0x1);  // Init replaces whatever the slot held
        if (!ExhaustMemory()) return 10;
        if (!CgProgram_Init(nullptr, block, &slot)) return 11;
        if (slot != nullptr) return 12;
        if (!CgProgram_Execute(nullptr, block, nullptr, nullptr, nullptr, &slot)) return 13;
        if (!CgProgram_Term(nullptr, block, &slot)) return 14;
        return 0;
    });
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
}  // namespace cgnodes
