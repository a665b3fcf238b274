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

// Makes `entry` remember a look-up's answer.
void Remember(NameMemoEntry& entry, const char* name, std::size_t length, CGparameter handle) {
    std::size_t count = length + 1;
    entry.address = name;
    entry.wholeAddress = CanCompareWhole(name) ? name : nullptr;
    entry.handle = handle;
    entry.count = static_cast<std::uint8_t>(count);
    entry.compared = count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
    std::memset(entry.text, 0, sizeof entry.text);
    std::memcpy(entry.text, name, length);
}

bool Remembers(const NameMemoEntry& entry, const char* name) {
    return entry.address == name && SameText(name, entry);
}

// A lazy compile for a look-up, which lets nothing out: out of memory, it raises
// CG_MEMORY_ALLOC_ERROR and the program stays uncompiled.
[[gnu::noinline, gnu::cold]] bool CompiledForLookUp(Program& program) noexcept {
    try {
        return CompiledForUse(program);
    } catch (...) {
        RaiseError(CG_MEMORY_ALLOC_ERROR);
        return false;
    }
}

// The look-up no remembered entry answers: the name index, its answer remembered in
// the expected entry's place. Kept apart so that the checks before it save few
// registers.
[[gnu::noinline]] CGparameter LookUpInIndex(const Program& program, const char* name) {
    // A lazy compile runs at the first look-up (records are the context's own, never
    // const objects); a program the include callback destroyed is not read again.
    if (!program.compiled && !CompiledForLookUp(const_cast<Program&>(program))) return nullptr;
    NameMemo& memo = program.memo;
    std::size_t length = std::strlen(name);
    const Parameter* found = FindInIndex(program, name, length);
    CGparameter handle = found != nullptr ? found->handle : nullptr;
    // A text too long to keep leaves the order as it was. A sequence longer than the
    // memory starts again at its first entry.
    if (length <= NameMemo::kMaxLength) {
        NameMemoEntry* entry = memo.expected;
        if (entry == memo.entries + NameMemo::kSize) entry = memo.entries;
        Remember(*entry, name, length, handle);
        memo.slots[MemoSlot(name)] = static_cast<std::uint16_t>(entry - memo.entries + 1);
        memo.expected = entry + 1;
    }
    return handle;
}

}  // namespace

CGparameter LookUpUnpredicted(const Program& program, const char* name) noexcept {
    NameMemo& memo = program.memo;
    NameMemoEntry* guess = memo.expected;
    if (Remembers(*guess, name)) {
        memo.expected = guess + 1;
        return guess->handle;
    }
    std::size_t slot = memo.slots[MemoSlot(name)];
    if (slot != 0 && Remembers(memo.entries[slot - 1], name)) {
        memo.expected = &memo.entries[slot];
        return memo.entries[slot - 1].handle;
    }
    return LookUpInIndex(program, name);
}

}  // namespace cgrt
