// A program's memory of its latest name look-ups, in the order they were asked. A host
// asks for the same names in the same order every frame, from the same strings, so a
// look-up is expected to be the one the memory holds next: it ends with a comparison
// of the caller's address and text against that entry's, and the next expectation is
// the entry after it, found without reading memory. A look-up that differs takes that
// entry's place, so the memory follows the host's order from the next frame on. A text
// that changed behind its address no longer matches and is looked up afresh; the
// memory only ever answers as a fresh look-up would.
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
    // be read (CanCompareWords): the common path compares this one alone. Null in an
    // entry never used, so that a new program's memory starts as plain zeros.
    const char* address = nullptr;
    const char* wordAddress = nullptr;
    CGparameter handle = nullptr;  // null for a name the program lacks
    std::uint8_t count = 0;        // bytes compared: the text's and its terminator
    // Where the second and third of the four words compared start: the words at 0,
    // these two and count - 8 cover the text and its terminator without passing it.
    std::uint8_t middle[2] = {};
    char text[37] = {};  // the text, its terminator, then zeros
};
static_assert(sizeof(NameMemoEntry) == 64);

// The entries in the order of the latest look-ups, and where the next one is expected.
struct NameMemo {
    static constexpr std::size_t kSize = 256;
    // The longest text remembered: the four words compared (at 0, 8, 16 and count - 8)
    // cover at most 32 bytes, its terminator included.
    static constexpr std::size_t kMaxLength = 31;
    static_assert(kMaxLength + 1 <= sizeof(NameMemoEntry::text));
    NameMemo() = default;
    NameMemo(const NameMemo&) = delete;
    NameMemo& operator=(const NameMemo&) = delete;
    // The entry expected next. It may be the one past the last, which is never used,
    // so that the common path reads it without a bounds check.
    NameMemoEntry* expected = entries;
    NameMemoEntry entries[kSize + 1];
};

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

// The look-up that the expected entry's words do not settle: that entry compared
// byte by byte, the first entry (the host began its sequence again), then the
// program's name index; remembers its answer in the expected entry's place.
struct Program;
CGparameter LookUpUnpredicted(const Program& program, const char* name);

}  // namespace cgrt
