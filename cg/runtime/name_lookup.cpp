// Name look-up in a program: building its index when the program is made, and the
// look-ups the remembered answers (runtime/name_memo.h) do not settle. A look-up
// allocates nothing.
#include <algorithm>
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
            duplicate =
                program.parameters[program.names.slots[slot].index].fullName == parameter.fullName;
            slot = (slot + 1) & program.names.mask;
        }
        if (!duplicate)
            program.names.slots[slot] = {parameter.nameHash, static_cast<std::int32_t>(i)};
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
// home slot; returns the entry, or null for a text too long to keep. One address may
// hold several entries, one per text: a caller that forms names in one buffer asks for
// several of them every frame.
NameMemoEntry* Remember(NameMemo& memo, const char* name, std::size_t length, CGparameter handle) {
    if (length > NameMemo::kMaxLength) return nullptr;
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
    std::size_t count = length + 1;
    if (entry.next == nullptr) entry.next = &entry;
    entry.address = name;
    entry.wordAddress = CanCompareWords(name, count) ? name : nullptr;
    entry.handle = handle;
    entry.count = static_cast<std::uint8_t>(count);
    std::size_t lastWord = count >= 8 ? count - 8 : 0;
    entry.middle[0] = static_cast<std::uint8_t>(std::min<std::size_t>(8, lastWord));
    entry.middle[1] = static_cast<std::uint8_t>(std::min<std::size_t>(16, lastWord));
    std::memset(entry.text, 0, sizeof entry.text);
    std::memcpy(entry.text, name, length);
    return &entry;
}

// The entry that remembers this text at this address, or null.
NameMemoEntry* Recall(NameMemo& memo, const char* name) {
    std::size_t home = MemoHome(name);
    for (std::size_t k = 0; k < NameMemo::kProbes; ++k) {
        NameMemoEntry& entry = memo.entries[(home + k) & (NameMemo::kSize - 1)];
        if (entry.address == nullptr) return nullptr;
        if (entry.address == name && SameText(name, entry)) return &entry;
    }
    return nullptr;
}

}  // namespace

CGparameter LookUpUnpredicted(const Program& program, const char* name) {
    NameMemo& memo = program.memo;
    NameMemoEntry* entry = Recall(memo, name);
    if (entry == nullptr) {
        std::size_t length = std::strlen(name);
        const Parameter* found = FindInIndex(program, name, length);
        CGparameter handle = found != nullptr ? found->handle : nullptr;
        entry = Remember(memo, name, length, handle);
        if (entry == nullptr) return handle;
    }
    // The next frame asks in the same order: predict this entry after the last one.
    memo.last->next = entry;
    memo.last = entry;
    memo.predicted = entry->next;
    return entry->handle;
}

}  // namespace cgrt
