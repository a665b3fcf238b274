// Whether this test binary runs under the address sanitizer. Its allocator never
// returns null, its shadow memory needs terabytes of address space and its quarantine
// keeps freed blocks for a while, so tests that exhaust memory, cap the address space
// or bound resident memory skip those checks under it.
#pragma once

namespace cgnodes::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace cgnodes::test
