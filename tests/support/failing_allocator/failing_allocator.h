// An operator new that fails when a test asks it to, so that the way a library meets
// std::bad_alloc can be tested without exhausting the machine's memory. A test binary
// that links it gets these replacements of the global operator new and delete (they
// forward to malloc and free); only the thread that arms a failure sees it, so the
// driver's own threads allocate as ever. Not part of the shared test support: linked
// only into the binaries that use it.
#pragma once

#include <cstddef>

namespace cgnodes::test {

// From now on, on this thread, allocations of at least `minimumSize` bytes are
// counted, and those numbered `first` to `first + count - 1` (0: the next one) fail: a
// throwing new throws std::bad_alloc, a nothrow new returns null. A count of 1 is a
// single failure, as when memory is short for a moment; kAlways fails every one from
// `first` on, as when it stays exhausted. A negative `first` only counts.
inline constexpr long kAlways = -1;
void FailAllocations(long first, long count = 1, std::size_t minimumSize = 0);

// Ends the failures; returns how many allocations of the size asked were requested
// since FailAllocations (failed ones included).
long StopFailingAllocations();

// Counts the allocations of at least `minimumSize` bytes that `body` makes, failing
// none: the length of a sweep.
template <typename Body>
long CountAllocations(Body&& body, std::size_t minimumSize = 0) {
    FailAllocations(-1, 0, minimumSize);
    body();
    return StopFailingAllocations();
}

}  // namespace cgnodes::test
