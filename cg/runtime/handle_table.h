// Opaque handles for the runtime's objects: a pointer-sized value packing a kind tag,
// a slot index and the slot's generation, checked against a table on every call.
// A handle is never dereferenced; a destroyed object's handle fails the generation
// check, and a freed slot waits in a queue before reuse so values do not come back
// soon. The table does not own its objects; it only maps handle values to them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cgrt {

enum class HandleKind : std::uint32_t { Context = 1, Program = 2, Parameter = 3 };

// Value layout: generation (32 bits) << 32 | slot (29 bits) << 3 | kind (3 bits).
// The kind is never 0, so no live handle is null; a handle of one kind passed where
// another is expected fails the kind check.
static_assert(sizeof(std::uintptr_t) == 8, "handles pack 64-bit values");

// `kRemembersLast`: whether the last handle found is remembered, for tables whose
// callers ask about one handle many times in a row.
template <typename T, HandleKind kKind, bool kRemembersLast = true>
class HandleTable {
public:
    // The new handle, or 0 when every slot value is spent.
    std::uintptr_t Insert(T* object) {
        std::uint32_t slot = 0;
        if (!TakeSlot(slot)) return 0;
        slots_[slot].object = object;
        slots_[slot].handle = Pack(slot, states_[slot].generation);
        return slots_[slot].handle;
    }

    // The object behind a live handle of this kind, or null. A slot keeps the whole
    // value of its live handle, so one comparison checks kind, slot and generation at
    // once: a handle of another kind, a stale generation or a freed slot never matches.
    // Remove forgets a remembered last handle.
    T* Find(std::uintptr_t handle) const {
        if (kRemembersLast && handle == last_.handle) return last_.object;
        std::uint64_t slot = (handle >> kSlotShift) & kSlotMask;
        if (slot >= slotCount_) return nullptr;
        const Slot& entry = slots_[slot];
        if (entry.handle != handle) return nullptr;
        if (kRemembersLast) last_ = entry;
        return entry.object;
    }

    // Forgets a live handle; the slot's next handle gets a new generation. Allocates
    // nothing, so a destroy cannot fail half-way.
    void Remove(std::uintptr_t handle) noexcept {
        if (handle == 0 || Find(handle) == nullptr) return;
        std::uint32_t slot = static_cast<std::uint32_t>((handle >> kSlotShift) & kSlotMask);
        slots_[slot].object = nullptr;
        slots_[slot].handle = 0;
        if (last_.handle == handle) last_ = Slot{};
        if (++states_[slot].generation == 0) {
            ++retired_;  // every value of this slot was used: never reuse it
            return;
        }
        QueueFree(slot);
    }

    // Makes room for `count` more handles, so that as many Inserts allocate nothing.
    // Only this allocates, and both arrays have room before either grows, so a failed
    // allocation leaves the table as it was.
    void Reserve(std::size_t count) {
        std::size_t needed = slots_.size() + count;
        if (needed <= slots_.capacity() && needed <= states_.capacity()) return;
        std::size_t room = std::max<std::size_t>({needed, 2 * slots_.size(), 16});
        slots_.reserve(room);
        states_.reserve(room);
    }

    std::size_t LiveCount() const { return slots_.size() - freeCount_ - retired_; }

private:
    // Sixteen bytes, so that finding a slot is a shift.
    struct Slot {
        std::uintptr_t handle = 0;  // the live handle's value; 0 while the slot is free
        T* object = nullptr;
    };
    static constexpr int kSlotShift = 3;
    static constexpr std::uint64_t kSlotMask = (1u << 29) - 1;
    static constexpr int kGenerationShift = 32;
    // A freed slot is reused only once this many others wait before it.
    static constexpr std::size_t kReuseDelay = 256;

    // Takes the oldest free slot once enough wait, or a new one.
    bool TakeSlot(std::uint32_t& slot) {
        if (freeCount_ > kReuseDelay) {
            slot = freeHead_;
            freeHead_ = states_[slot].nextFree;
            --freeCount_;
            return true;
        }
        if (slots_.size() > kSlotMask) return false;
        Reserve(1);
        slots_.push_back(Slot{});
        states_.push_back(SlotState{});
        slotCount_ = slots_.size();
        slot = static_cast<std::uint32_t>(slots_.size() - 1);
        return true;
    }

    // Free slots wait in a queue linked through their states, oldest first.
    void QueueFree(std::uint32_t slot) noexcept {
        if (freeCount_ == 0)
            freeHead_ = slot;
        else
            states_[freeTail_].nextFree = slot;
        freeTail_ = slot;
        ++freeCount_;
    }

    static std::uintptr_t Pack(std::uint32_t slot, std::uint32_t generation) {
        return (static_cast<std::uintptr_t>(generation) << kGenerationShift) |
               (static_cast<std::uintptr_t>(slot) << kSlotShift) |
               static_cast<std::uintptr_t>(kKind);
    }

    // What Find never reads, kept apart from the slots.
    struct SlotState {
        std::uint32_t generation = 1;  // the next handle's
        std::uint32_t nextFree = 0;    // the slot queued after this one, while free
    };

    std::vector<Slot> slots_;
    std::size_t slotCount_ = 0;      // slots_.size(), read in one load
    std::vector<SlotState> states_;  // one per slot
    std::uint32_t freeHead_ = 0;     // the queue of free slots, when freeCount_ > 0
    std::uint32_t freeTail_ = 0;
    std::size_t freeCount_ = 0;
    std::size_t retired_ = 0;
    // Never a free slot's value: a handle of 0 finds null here as in the slots.
    mutable Slot last_;
};

}  // namespace cgrt
