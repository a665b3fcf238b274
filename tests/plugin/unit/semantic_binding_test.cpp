// The binding list: the growth rule (capacity 2, 6, 14, ... with the bindings copied in
// order), shrinking without releasing, refused counts, and AddBinding when the list
// cannot grow (nothing written; the flag still set).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "semantics/semantic_block.h"

namespace cgnodes {
namespace {

CGparameter Handle(uintptr_t value) {
    return reinterpret_cast<CGparameter>(value);
}

class BindingListTest : public ::testing::Test {
protected:
    void TearDown() override { ResetBindings(&bindings_); }
    SemanticBindings bindings_{};
    float slots_[64] = {};
};

TEST_F(BindingListTest, GrowsToTwiceTheRequestAndKeepsTheOrder) {
    std::vector<int32_t> capacities;
    for (int i = 0; i < 31; ++i) {
        EXPECT_TRUE(AddBinding(&bindings_, &slots_[i], Handle(100 + i), i % 3));
        capacities.push_back(bindings_.list.capacity);
    }
    EXPECT_EQ(capacities[0], 2);
    EXPECT_EQ(capacities[1], 2);
    EXPECT_EQ(capacities[2], 6);
    EXPECT_EQ(capacities[6], 14);
    EXPECT_EQ(capacities[14], 30);
    EXPECT_EQ(capacities[30], 62);
    ASSERT_EQ(bindings_.list.count, 31);
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(bindings_.list.items[i].value, &slots_[i]);
        EXPECT_EQ(bindings_.list.items[i].parameter, Handle(100 + i));
    }
    EXPECT_EQ(bindings_.used[0] + bindings_.used[1] + bindings_.used[2], 3);
    EXPECT_EQ(bindings_.used[3], 0);
}

TEST_F(BindingListTest, SetCountBelowTheCountOnlyLowersIt) {
    for (int i = 0; i < 3; ++i) AddBinding(&bindings_, &slots_[i], Handle(i + 1), 0);
    SemanticBinding* items = bindings_.list.items;
    EXPECT_EQ(SetCount(&bindings_.list, 1), 1);
    EXPECT_EQ(bindings_.list.count, 1);
    EXPECT_EQ(bindings_.list.capacity, 6);
    EXPECT_EQ(bindings_.list.items, items);
    EXPECT_EQ(SetCount(&bindings_.list, 6), 6);
    EXPECT_EQ(bindings_.list.items, items);
}

TEST_F(BindingListTest, RefusedCountsLeaveTheListAsItWas) {
    AddBinding(&bindings_, &slots_[0], Handle(1), 0);
    const SemanticBindingList before = bindings_.list;
    // Negative counts would let the next append write before the array; 2^30 and more
    // cannot be doubled within a 32-bit capacity.
    for (int32_t requested : {-1, INT32_MIN, 1 << 30, INT32_MAX}) {
        SCOPED_TRACE(requested);
        EXPECT_EQ(SetCount(&bindings_.list, requested), before.count);
        EXPECT_EQ(bindings_.list.count, before.count);
        EXPECT_EQ(bindings_.list.capacity, before.capacity);
        EXPECT_EQ(bindings_.list.items, before.items);
    }
}

TEST_F(BindingListTest, AddBindingThatCannotGrowWritesNothingButSetsTheFlag) {
    // A full list whose next capacity cannot be represented; its real storage is two
    // items, so any write at the end would land far outside it.
    SemanticBinding storage[2] = {{&slots_[0], Handle(1)}, {&slots_[1], Handle(2)}};
    SemanticBindings full{};
    full.list = SemanticBindingList{(1 << 30) - 1, (1 << 30) - 1, storage};
    EXPECT_FALSE(AddBinding(&full, &slots_[5], Handle(9), 31));
    EXPECT_EQ(full.list.count, (1 << 30) - 1);
    EXPECT_EQ(full.list.capacity, (1 << 30) - 1);
    EXPECT_EQ(full.list.items, storage);
    EXPECT_EQ(storage[0].parameter, Handle(1));
    EXPECT_EQ(storage[1].parameter, Handle(2));
    // The flag keeps the light-walk mode the program's other bindings were made for.
    EXPECT_EQ(full.used[31], 1);
}

TEST_F(BindingListTest, ResetClearsEveryFlagAndReleasesTheItems) {
    for (int flag = 0; flag < kSemanticFlagCount; ++flag) bindings_.used[flag] = 1;
    AddBinding(&bindings_, &slots_[0], Handle(1), 2);
    ResetBindings(&bindings_);
    for (int flag = 0; flag < kSemanticFlagCount; ++flag) EXPECT_EQ(bindings_.used[flag], 0);
    EXPECT_EQ(bindings_.list.count, 0);
    EXPECT_EQ(bindings_.list.capacity, 0);
    EXPECT_EQ(bindings_.list.items, nullptr);
    ResetBindings(&bindings_);  // harmless on an empty list
}

}  // namespace
}  // namespace cgnodes
