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

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define CGRT_MEMO_VECTORS 1
#endif

namespace cgrt {

// One remembered look-up, a cache line in all.
struct alignas(64) NameMemoEntry {
    // The caller's text, and the same address again only where the text's 32 bytes
    // can be read at once (CanCompareWhole): the common path compares this one alone.
    // Null in an entry never used. Every other field is read only once `address` has
    // matched, after Remember wrote them all, so a new program's memory sets these two
    // alone and does not clear 16 KiB per program.
    const char* address = nullptr;
    const char* wholeAddress = nullptr;
    CGparameter handle;  // null for a name the program lacks
    // Bit i set for each byte i compared: the text's and its terminator.
    std::uint32_t compared;
    std::uint8_t count;  // bytes compared
    alignas(16) char text[32];  // the text, its terminator, then zeros
};
static_assert(sizeof(NameMemoEntry) == 64);

// The entries in the order of the latest look-ups, and where the next one is expected.
struct NameMemo {
    static constexpr std::size_t kSize = 256;
    // The longest text remembered: with its terminator it fills `text`.
    static constexpr std::size_t kMaxLength = sizeof(NameMemoEntry::text) - 1;
    NameMemo() = default;
    NameMemo(const NameMemo&) = delete;
    NameMemo& operator=(const NameMemo&) = delete;
    // Forgets every look-up, for a program whose parameters came after some.
    void Clear() {
        for (NameMemoEntry& entry : entries) entry = NameMemoEntry{};
        std::memset(slots, 0, sizeof slots);
        expected = entries;
    }
    // Slots found from a text's address, each naming the entry last made for an
    // address of that slot (its index + 1, 0 for none): where the order is taken up
    // again when the host begins a new frame or asks out of order.
    static constexpr std::size_t kSlots = 1024;  // a power of two
    // The entry expected next. It may be the one past the last, which is never used,
    // so that the common path reads it without a bounds check.
    NameMemoEntry* expected = entries;
    NameMemoEntry entries[kSize + 1];
    std::uint16_t slots[kSlots] = {};
};
static_assert(NameMemo::kSize < 0xFFFF);

inline std::size_t MemoSlot(const char* name) {
    std::uint64_t address = reinterpret_cast<std::uintptr_t>(name);
    return static_cast<std::size_t>((address * 0x9E3779B97F4A7C15ull) >> 54);
}
static_assert(NameMemo::kSlots == 1024, "MemoSlot keeps the top ten bits");

// The smallest page size of every target.
inline constexpr std::uintptr_t kMemoPage = 4096;

// Reads past a text's terminator are safe within its page (below), but the address
// and memory sanitizers would rightly report them (GCC says so with
// __SANITIZE_ADDRESS__, clang with __has_feature); there, and without SSE2, texts are
// compared by strncmp.
#if defined(__SANITIZE_ADDRESS__)
#define CGRT_SANITIZED_READS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
#define CGRT_SANITIZED_READS 1
#endif
#endif
#if defined(CGRT_MEMO_VECTORS) && !defined(CGRT_SANITIZED_READS)
inline constexpr bool kMemoWholeReads = true;
#else
inline constexpr bool kMemoWholeReads = false;
#endif

// Whether the 32 bytes from `name` can be read for a comparison: they lie in the 4 KiB
// page the text starts in (pages are at least that large on every target), so no read
// can fault.
inline bool CanCompareWhole(const char* name) {
    return kMemoWholeReads &&
           (reinterpret_cast<std::uintptr_t>(name) & (kMemoPage - 1)) <= kMemoPage - 32;
}

// Whether the caller's text is exactly the entry's copy, terminator included, once
// CanCompareWhole said yes: its 32 bytes against the copy's in two vector compares,
// only the bytes up to the copy's terminator counted. Where the caller's text is
// shorter than the copy the reads pass its terminator, yet stay in its page, and the
// answer (no match) does not depend on what they read.
inline bool WholeMatch(const char* name, const NameMemoEntry& entry) {
#if defined(CGRT_MEMO_VECTORS)
    const __m128i* text = reinterpret_cast<const __m128i*>(entry.text);
    const __m128i* caller = reinterpret_cast<const __m128i*>(name);
    __m128i low = _mm_cmpeq_epi8(_mm_loadu_si128(caller), _mm_load_si128(text));
    __m128i high = _mm_cmpeq_epi8(_mm_loadu_si128(caller + 1), _mm_load_si128(text + 1));
    std::uint32_t equal = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                          static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
    return (~equal & entry.compared) == 0;
#else
    return std::strncmp(name, entry.text, entry.count) == 0;
#endif
}

// Whether the caller's text is exactly the entry's copy; strncmp, which stops at the
// caller's terminator, compares where the whole cannot be read.
inline bool SameText(const char* name, const NameMemoEntry& entry) {
    if (entry.wholeAddress == name) return WholeMatch(name, entry);
    return std::strncmp(name, entry.text, entry.count) == 0;
}

// The look-up that the expected entry does not settle at once: that entry compared byte
// by byte, the entry last made for the text's address (the host began its sequence
// again, or asked out of order), then the program's name index, whose answer takes the
// expected entry's place.
struct Program;
CGparameter LookUpUnpredicted(const Program& program, const char* name) noexcept;

}  // namespace cgrt
