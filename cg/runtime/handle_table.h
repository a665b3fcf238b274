// Opaque handles for the runtime's objects: a pointer-sized value packing a kind tag,
// a slot index and the slot's generation, checked against a table on every call.
// A handle is never dereferenced; a destroyed object's handle fails the generation
// check, and a freed slot waits in a queue before reuse so values do not come back
// soon. The table does not own its objects; it only maps handle values to them.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace cgrt {

enum class HandleKind : std::uint32_t { Context = 1, Program = 2, Parameter = 3 };

// Value layout: generation (32 bits) << 32 | slot (29 bits) << 3 | kind (3 bits).
// The kind is never 0, so no live handle is null; a handle of one kind passed where
// another is expected fails the kind check.
static_assert(sizeof(std::uintptr_t) == 8, "handles pack 64-bit values");

template <typename T, HandleKind kKind>
class HandleTable {
public:
    // The new handle, or 0 when every slot value is spent.
    std::uintptr_t Insert(T* object) {
        std::uint32_t slot = 0;
        if (!TakeSlot(slot)) return 0;
        slots_[slot].object = object;
        return Pack(slot, slots_[slot].generation);
    }

    // The object behind a live handle of this kind, or null. The last handle found is
    // remembered (a host asks about one program many times in a row); Remove forgets
    // it, and a reused slot gets a new generation, so a stale value never matches.
    T* Find(std::uintptr_t handle) const {
        if (handle == lastHandle_ && handle != 0) return lastObject_;
        T* object = FindInSlots(handle);
        if (object != nullptr) {
            lastHandle_ = handle;
            lastObject_ = object;
        }
        return object;
    }

    // Forgets a live handle; the slot's next handle gets a new generation.
    void Remove(std::uintptr_t handle) {
        if (Find(handle) == nullptr) return;
        if (handle == lastHandle_) {
            lastHandle_ = 0;
            lastObject_ = nullptr;
        }
        std::uint32_t slot = static_cast<std::uint32_t>((handle >> kSlotShift) & kSlotMask);
        slots_[slot].object = nullptr;
        if (++slots_[slot].generation == 0) {
            ++retired_;  // every value of this slot was used: never reuse it
            return;
        }
        free_.push_back(slot);
    }

    std::size_t LiveCount() const { return slots_.size() - free_.size() - retired_; }

private:
    T* FindInSlots(std::uintptr_t handle) const {
        if ((handle & kKindMask) != static_cast<std::uintptr_t>(kKind)) return nullptr;
        std::uint64_t slot = (handle >> kSlotShift) & kSlotMask;
        if (slot >= slots_.size()) return nullptr;
        const Slot& entry = slots_[slot];
        if (entry.object == nullptr) return nullptr;
        if (entry.generation != static_cast<std::uint32_t>(handle >> kGenerationShift)) {
            return nullptr;
        }
        return entry.object;
    }

    struct Slot {
        T* object = nullptr;
        std::uint32_t generation = 1;
    };
    static constexpr std::uintptr_t kKindMask = 0x7;
    static constexpr int kSlotShift = 3;
    static constexpr std::uint64_t kSlotMask = (1u << 29) - 1;
    static constexpr int kGenerationShift = 32;
    // A freed slot is reused only once this many others wait before it.
    static constexpr std::size_t kReuseDelay = 256;

    bool TakeSlot(std::uint32_t& slot) {
        if (free_.size() > kReuseDelay) {
            slot = free_.front();
            free_.pop_front();
            return true;
        }
        if (slots_.size() > kSlotMask) return false;
        slots_.push_back(Slot{});
        slot = static_cast<std::uint32_t>(slots_.size() - 1);
        return true;
    }

    static std::uintptr_t Pack(std::uint32_t slot, std::uint32_t generation) {
        return (static_cast<std::uintptr_t>(generation) << kGenerationShift) |
               (static_cast<std::uintptr_t>(slot) << kSlotShift) |
               static_cast<std::uintptr_t>(kKind);
    }

    std::vector<Slot> slots_;
    std::deque<std::uint32_t> free_;
    std::size_t retired_ = 0;
    mutable std::uintptr_t lastHandle_ = 0;
    mutable T* lastObject_ = nullptr;
};

}  // namespace cgrt
