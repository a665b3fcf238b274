// Name look-up in a program: building its index when the program is made, and the
// look-ups the remembered answers (runtime/name_memo.h) do not settle. A look-up
// allocates nothing.
#include <cstring>

#include "runtime/registry.h"

namespace cgrt {

void BuildNameIndex(Program& program) {
    std::size_t size = 8;
    while (size < 4 * program.parameters.size()) size *= 2;
    program.names.slots.assign(size, NameSlot{});
    program.names.mask = size - 1;
    for (std::size_t i = 0; i < program.parameters.size(); ++i) {
        const Parameter& parameter = program.parameters[i];
        std::uint64_t slot = parameter.nameHash & program.names.mask;
        bool duplicate = false;
        while (program.names.slots[slot].index >= 0 && !duplicate) {
            duplicate = program.parameters[program.names.slots[slot].index].fullName == parameter.fullName;
            slot = (slot + 1) & program.names.mask;
        }
        if (!duplicate) program.names.slots[slot] = {parameter.nameHash, static_cast<std::int32_t>(i)};
    }
}

namespace {

const Parameter* FindInIndex(const Program& program, const char* name, std::size_t length) {
    std::uint64_t hash = HashName(name, length);
    const NameSlot* slots = program.names.slots.data();
    for (std::uint64_t slot = hash & program.names.mask;; slot = (slot + 1) & program.names.mask) {
        if (slots[slot].index < 0) return nullptr;
        if (slots[slot].hash != hash) continue;
        const Parameter& parameter = program.parameters[slots[slot].index];
        if (parameter.fullName.size() == length &&
            std::memcmp(parameter.fullName.data(), name, length) == 0) {
            return &parameter;
        }
    }
}

// Keeps a look-up's answer in the first free slot from the address's home, else in the
// home slot; returns the slot, or -1 for a text too long to keep. One address may hold
// several entries, one per text: a caller that forms names in one buffer asks for
// several of them every frame.
int Remember(NameMemo& memo, const char* name, std::size_t length, CGparameter handle) {
    if (length > NameMemo::kMaxLength) return -1;
    std::size_t home = MemoHome(name);
    std::size_t chosen = home;
    for (std::size_t k = 0; k < NameMemo::kProbes; ++k) {
        std::size_t slot = (home + k) & (NameMemo::kSize - 1);
        if (memo.entries[slot].address == nullptr) {
            chosen = slot;
            break;
        }
    }
    NameMemoEntry& entry = memo.entries[chosen];
    entry.address = name;
    entry.wordAddress = CanCompareWords(name, length + 1) ? name : nullptr;
    entry.handle = handle;
    entry.count = static_cast<std::uint16_t>(length + 1);
    std::memset(entry.text, 0, sizeof entry.text);
    std::memcpy(entry.text, name, length);
    return static_cast<int>(chosen);
}

// The slot that remembers this text at this address, or -1.
int Recall(const NameMemo& memo, const char* name) {
    std::size_t home = MemoHome(name);
    for (std::size_t k = 0; k < NameMemo::kProbes; ++k) {
        std::size_t slot = (home + k) & (NameMemo::kSize - 1);
        const NameMemoEntry& entry = memo.entries[slot];
        if (entry.address == nullptr) return -1;
        if (entry.address == name && SameText(name, entry)) return static_cast<int>(slot);
    }
    return -1;
}

}  // namespace

CGparameter LookUpUnpredicted(const Program& program, const char* name) {
    NameMemo& memo = program.memo;
    int slot = Recall(memo, name);
    if (slot < 0) {
        std::size_t length = std::strlen(name);
        const Parameter* found = FindInIndex(program, name, length);
        slot = Remember(memo, name, length, found != nullptr ? found->handle : nullptr);
        if (slot < 0) return found != nullptr ? found->handle : nullptr;
    }
    // The next frame asks in the same order: predict this entry after the last one.
    memo.entries[memo.last].next = static_cast<std::uint16_t>(slot);
    memo.last = static_cast<std::uint16_t>(slot);
    return memo.entries[slot].handle;
}

}  // namespace cgrt
