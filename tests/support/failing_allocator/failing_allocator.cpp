// The replaced operator new and delete of failing_allocator.h.
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace cgnodes::test {
namespace {

// Per thread: the driver's threads never see a failure armed by the test's.
struct Arming {
    bool armed = false;
    long first = -1;  // negative: only count
    long count = 0;   // kAlways: no end
    std::size_t minimumSize = 0;
    long seen = 0;
};
// Holds only plain values with constant initialisers, so reading it inside operator new does not
// call operator new again.
thread_local Arming arming;

// Whether this allocation is to fail.
bool Fails(std::size_t size) {
    if (!arming.armed || size < arming.minimumSize) return false;
    // Numbered before the decision, so failed requests count too; those below the minimum size
    // take no number.
    long index = arming.seen++;
    if (arming.first < 0 || index < arming.first) return false;
    // With first 2 and count 3, indexes 2, 3 and 4 fail, and 5 succeeds because 5 - 2 is not below
    // 3.
    return arming.count == kAlways || index - arming.first < arming.count;
}

void* Allocate(std::size_t size) {
    if (Fails(size)) throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhaustion, so an empty request asks for
    // one byte.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* AllocateOrNull(std::size_t size) noexcept {
    if (Fails(size)) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void FailAllocations(long first, long count, std::size_t minimumSize) {
    // Replaces the whole state, so arming again restarts the numbering at zero.
    arming = Arming{true, first, count, minimumSize, 0};
}

long StopFailingAllocations() {
    long seen = arming.seen;
    // Disarms and clears the count, so a second call in a row returns 0.
    arming = Arming{};
    return seen;
}

}  // namespace cgnodes::test

void* operator new(std::size_t size) { return cgnodes::test::Allocate(size); }
void* operator new[](std::size_t size) { return cgnodes::test::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return cgnodes::test::AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return cgnodes::test::AllocateOrNull(size);
}
// Every form of delete goes to free, matching the malloc behind every form of new above.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
