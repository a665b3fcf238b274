// A program's memory of recent name look-ups, keyed by the address of the text the
// caller passed. A host asks for the same names in the same order every frame from
// the same strings, so each entry also remembers which entry answered the look-up
// after it: most look-ups end with one comparison of the caller's text against the
// predicted entry's copy. A text that changed behind its address no longer matches
// and is looked up afresh; the memory only ever answers as a fresh look-up would.
#pragma once

#include <Cg/cg.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cgrt {

// One remembered look-up, a cache line in all.
struct alignas(64) NameMemoEntry {
    // The caller's text, and the same address again only where the text's words can
    // be read (CanCompareWords): the common path compares this one alone.
    const char* address = nullptr;
    const char* wordAddress = nullptr;
    CGparameter handle = nullptr;  // null for a name the program lacks
    // The entry that answered the look-up after this one: itself until one did, set
    // when the entry is first made (null only in entries never used, so that a new
    // program's memory starts as plain zeros).
    NameMemoEntry* next = nullptr;
    std::uint8_t count = 0;  // bytes compared: the text's and its terminator
    // Where the second and third of the four words compared start: the words at 0,
    // these two and count - 8 cover the text and its terminator without passing it.
    std::uint8_t middle[2] = {};
    char text[29] = {};  // the text, its terminator, then zeros
};
static_assert(sizeof(NameMemoEntry) == 64);

// The latest answer's entry, then the entries, each on a cache line of its own. The
// entries point at each other, so the memory never moves (a program never does).
struct NameMemo {
    static constexpr std::size_t kSize = 256;  // a power of two
    static constexpr std::size_t kProbes = 8;  // slots tried from an address's home
    // The longest text remembered: its bytes and terminator fit `text`.
    static constexpr std::size_t kMaxLength = sizeof(NameMemoEntry::text) - 1;
    NameMemo() = default;
    NameMemo(const NameMemo&) = delete;
    NameMemo& operator=(const NameMemo&) = delete;
    NameMemoEntry* last = entries;       // the entry that answered the latest look-up
    NameMemoEntry* predicted = entries;  // last->next, read when the last look-up ended
    NameMemoEntry entries[kSize];
};

inline std::size_t MemoHome(const char* name) {
    std::uint64_t address = reinterpret_cast<std::uintptr_t>(name);
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 56);
}
static_assert(NameMemo::kSize == 256, "MemoHome keeps the top eight bits");

// The smallest page size of every target.
inline constexpr std::uintptr_t kMemoPage = 4096;

inline std::uint64_t LoadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}

// Word reads past a text's terminator are safe within its page (below), but the
// address and memory sanitizers would rightly report them (GCC says so with
// __SANITIZE_ADDRESS__, clang with __has_feature), and the masks assume little-endian.
#if defined(__SANITIZE_ADDRESS__)
#define CGRT_SANITIZED_READS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
#define CGRT_SANITIZED_READS 1
#endif
#endif
#if defined(CGRT_SANITIZED_READS)
inline constexpr bool kMemoWordReads = false;
#else
inline constexpr bool kMemoWordReads = std::endian::native == std::endian::little;
#endif

// Whether the words of a text of `count` bytes (terminator included) at `name` can be
// read for a comparison: all of them lie in the 4 KiB page the text starts in (pages
// are at least that large on every target), so no read can fault. Words are read from
// the text's first byte up to its terminator, eight bytes at least.
inline bool CanCompareWords(const char* name, std::size_t count) {
    const std::size_t span = count < 8 ? 8 : count;
    return kMemoWordReads &&
           (reinterpret_cast<std::uintptr_t>(name) & (kMemoPage - 1)) <= kMemoPage - span;
}

// Whether the caller's text is exactly the entry's copy, terminator included, once
// CanCompareWords said yes for the entry's count. A text of eight bytes or more is
// compared as four words that together cover it and its terminator, so it is read only
// as far as the copy's terminator; a shorter one as one word, its bytes past the copy's
// terminator masked off. Where the caller's text is shorter than the copy the reads
// pass its terminator, yet stay in its page, and the answer (no match) does not depend
// on what they read.
inline bool WordsMatch(const char* name, const NameMemoEntry& entry) {
    const std::size_t count = entry.count;
    const char* copy = entry.text;
    if (count < 8) {
        std::uint64_t kept = ~std::uint64_t{0} >> (8 * (8 - count));
        return ((LoadWord(name) ^ LoadWord(copy)) & kept) == 0;
    }
    const std::size_t second = entry.middle[0], third = entry.middle[1], last = count - 8;
    return ((LoadWord(name) ^ LoadWord(copy)) |
            (LoadWord(name + second) ^ LoadWord(copy + second)) |
            (LoadWord(name + third) ^ LoadWord(copy + third)) |
            (LoadWord(name + last) ^ LoadWord(copy + last))) == 0;
}

// Whether the caller's text is exactly the entry's copy; strncmp, which stops at the
// caller's terminator, compares where words cannot be read.
inline bool SameText(const char* name, const NameMemoEntry& entry) {
    if (entry.wordAddress == name) return WordsMatch(name, entry);
    return std::strncmp(name, entry.text, entry.count) == 0;
}

// The look-up that the predicted entry does not settle: the slots from the text's
// home, then the program's name index; remembers its answer and the order.
struct Program;
CGparameter LookUpUnpredicted(const Program& program, const char* name);

}  // namespace cgrt
