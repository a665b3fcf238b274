// Contexts, handle validation and the error machinery: a stale or forged handle is
// refused with the matching error, an error reaches the callback once or stays pending,
// and handle values do not come back soon after destruction.
#include <Cg/cg.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "runtime/handle_table.h"

namespace {

// Both variables are how the callbacks report to the tests, since an error callback takes no
// argument and returns nothing. They outlive a test, so ErrorsTest::SetUp puts them back to zero
// and CG_NO_ERROR before each one.
int callbackRuns = 0;
CGerror seenInCallback = CG_NO_ERROR;

void CountingCallback() { ++callbackRuns; }
void ReadingCallback() {
    ++callbackRuns;
    // The error has to be stored while the callback runs: it is gone once delivered, and a read
    // after the failing call returns would give CG_NO_ERROR.
    seenInCallback = cgGetError();
}
// Raises an error of its own while handling one, as a careless reporter might.
void RaisingCallback() {
    // A runtime that called back again for the nested error would never finish, because each run
    // raises another. A final count of 1 shows that the nested error was recorded without a second
    // call.
    ++callbackRuns;
    cgDestroyContext(nullptr);
}

class ErrorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        cgSetErrorCallback(nullptr);
        // Discards an error left pending by an earlier test, which would otherwise be taken for
        // the result of this test's first call.
        cgGetError();
        callbackRuns = 0;
        seenInCallback = CG_NO_ERROR;
    }
    void TearDown() override { cgSetErrorCallback(nullptr); }
};

TEST_F(ErrorsTest, DestroyedContextIsRefusedEverywhere) {
    CGcontext context = cgCreateContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(cgIsContext(context));
    // A live context that has compiled nothing has an empty listing. Null is kept for a refused
    // handle, as the last part of this test checks.
    EXPECT_STREQ(cgGetLastListing(context), "");
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);

    cgDestroyContext(context);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
    EXPECT_FALSE(cgIsContext(context));
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "cgIsContext answers without an error";

    cgDestroyContext(context);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
    EXPECT_EQ(cgGetLastListing(context), nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
}

TEST_F(ErrorsTest, NullAndForgedContextsAreRefused) {
    // The values are null, a tiny number, all bits set, and the address of a real object that is
    // no context. Reading memory through the first three would crash, so validation must work on
    // the handle's value.
    const CGcontext forged[] = {nullptr, reinterpret_cast<CGcontext>(1),
                                reinterpret_cast<CGcontext>(~std::uintptr_t{0}),
                                reinterpret_cast<CGcontext>(&callbackRuns)};
    for (CGcontext context : forged) {
        EXPECT_FALSE(cgIsContext(context));
        cgDestroyContext(context);
        EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR) << context;
    }
}

TEST_F(ErrorsTest, HandleValuesAreNotReusedSoon) {
    std::set<CGcontext> seen;
    for (int i = 0; i < 2000; ++i) {
        CGcontext context = cgCreateContext();
        // Each context is destroyed before the next is made, so its slot does become free. The
        // insertion fails if any earlier value returns, which also catches a second null from a
        // failed creation.
        EXPECT_TRUE(seen.insert(context).second) << "value came back at round " << i;
        cgDestroyContext(context);
    }
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(ErrorsTest, PendingWithoutCallbackAndClearedByGetError) {
    cgDestroyContext(nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR);
}

TEST_F(ErrorsTest, CallbackRunsOncePerErrorAndConsumesIt) {
    cgSetErrorCallback(CountingCallback);
    EXPECT_EQ(cgGetErrorCallback(), CountingCallback);
    cgDestroyContext(nullptr);
    EXPECT_EQ(callbackRuns, 1);
    cgDestroyContext(nullptr);
    EXPECT_EQ(callbackRuns, 2);
    EXPECT_EQ(cgGetError(), CG_NO_ERROR) << "a delivered error is not also pending";
}

TEST_F(ErrorsTest, CallbackReadsTheErrorWithGetError) {
    cgSetErrorCallback(ReadingCallback);
    cgDestroyContext(nullptr);
    EXPECT_EQ(callbackRuns, 1);
    EXPECT_EQ(seenInCallback, CG_INVALID_CONTEXT_HANDLE_ERROR);
}

TEST_F(ErrorsTest, ErrorRaisedInsideCallbackStaysPendingWithoutRecursion) {
    cgSetErrorCallback(RaisingCallback);
    cgDestroyContext(nullptr);
    EXPECT_EQ(callbackRuns, 1);
    cgSetErrorCallback(nullptr);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
}

TEST_F(ErrorsTest, ErrorRaisedWhileCallbackOffStaysPendingAfterReinstall) {
    cgSetErrorCallback(nullptr);
    cgDestroyContext(nullptr);
    cgSetErrorCallback(CountingCallback);
    // Installing a callback does not deliver an error that was already pending; cgGetError still
    // has to fetch it.
    EXPECT_EQ(callbackRuns, 0);
    EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
}

TEST(ErrorStrings, EveryCodeHasItsOwnTextAndOthersAreUnknown) {
    std::set<std::string> texts;
    for (int code = 0; code < CG_ERROR_COUNT; ++code) {
        const char* text = cgGetErrorString(static_cast<CGerror>(code));
        ASSERT_NE(text, nullptr);
        EXPECT_GT(std::string(text).size(), 0u);
        texts.insert(text);
    }
    // The set merges equal texts, so its size reaches CG_ERROR_COUNT only when no two codes share
    // one.
    EXPECT_EQ(texts.size(), static_cast<size_t>(CG_ERROR_COUNT));
    const char* unknown = cgGetErrorString(static_cast<CGerror>(14));
    EXPECT_STREQ(cgGetErrorString(static_cast<CGerror>(CG_ERROR_COUNT + 4)), unknown);
    EXPECT_STREQ(cgGetErrorString(static_cast<CGerror>(CG_ERROR_COUNT)), unknown);
    EXPECT_STREQ(cgGetErrorString(static_cast<CGerror>(60)), unknown);
}

struct Dummy {};

TEST(HandleTable, RefusesOtherKindsStaleGenerationsAndForgedSlots) {
    cgrt::HandleTable<Dummy, cgrt::HandleKind::Program> programs;
    Dummy a;
    std::uintptr_t handle = programs.Insert(&a);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(programs.Find(handle), &a);

    // The low three bits of a handle hold its kind. Clearing them and putting in Context leaves
    // slot and generation as they were, so the kind alone must cause the refusal.
    std::uintptr_t asContext =
        (handle & ~std::uintptr_t{7}) | static_cast<std::uintptr_t>(cgrt::HandleKind::Context);
    EXPECT_EQ(programs.Find(asContext), nullptr);
    // The generation starts at bit 32 and the slot at bit 3. Adding one at either place changes
    // that field alone: first the right slot with a wrong generation, then the neighbouring slot,
    // which was never filled.
    EXPECT_EQ(programs.Find(handle + (std::uintptr_t{1} << 32)), nullptr) << "other generation";
    EXPECT_EQ(programs.Find(handle + (std::uintptr_t{1} << 3)), nullptr) << "unused slot";
    EXPECT_EQ(programs.Find(0), nullptr);

    programs.Remove(handle);
    EXPECT_EQ(programs.Find(handle), nullptr);
    programs.Remove(handle);  // a second removal is harmless
    EXPECT_EQ(programs.LiveCount(), 0u);
}

TEST(HandleTable, FreedSlotIsReusedOnlyLaterAndWithANewValue) {
    cgrt::HandleTable<Dummy, cgrt::HandleKind::Parameter> table;
    Dummy d;
    std::set<std::uintptr_t> values;
    std::set<std::uint64_t> slots;
    for (int i = 0; i < 1000; ++i) {
        std::uintptr_t handle = table.Insert(&d);
        EXPECT_TRUE(values.insert(handle).second);
        // Dropping three kind bits and keeping the next 29 leaves the slot without its generation.
        // For example 0x20000002A has low bits 42 = 5 * 8 + 2, so it means kind 2, slot 5,
        // generation 2.
        slots.insert((handle >> 3) & ((1u << 29) - 1));
        table.Remove(handle);
    }
    EXPECT_LT(slots.size(), 1000u) << "slots are reused eventually";
    // Reusing a slot at once would give a single slot for all 1000 rounds, and never reusing one
    // would give 1000. A count between the bounds shows a delayed reuse.
    EXPECT_GT(slots.size(), 256u) << "but not at once";
}

}  // namespace
