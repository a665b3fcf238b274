// Heap allocations of steady frames: this binary replaces malloc, calloc, realloc, the
// aligned allocators and operator new with counting versions (forwarding to glibc's
// own), so every allocation made anywhere in the process during a counted window is
// seen: the plug-in's, the runtime's, the SDK's and the driver's. Sanitizer builds keep
// their own allocator, and these tests skip there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "gl_test.h"
#include "typical_object.h"

#if !defined(__SANITIZE_ADDRESS__)
#define CGNODES_COUNTING_ALLOCATOR 1

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {

// Only the test thread counts: the driver's own threads (its shader cache writer, for
// one) allocate whenever they like, and are not the frame's. The executable's
// thread-local storage is static, so reading it allocates nothing.
thread_local bool counting = false;
volatile long counted = 0;

inline void Count() {
    if (counting) counted = counted + 1;
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
    Count();
    return __libc_realloc(pointer, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    Count();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}

}  // extern "C"

void* operator new(size_t size) {
    Count();
    void* pointer = __libc_malloc(size ? size : 1);
    if (!pointer) std::abort();
    return pointer;
}

void* operator new[](size_t size) {
    Count();
    void* pointer = __libc_malloc(size ? size : 1);
    if (!pointer) std::abort();
    return pointer;
}

void operator delete(void* pointer) noexcept {
    __libc_free(pointer);
}
void operator delete[](void* pointer) noexcept {
    __libc_free(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    __libc_free(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    __libc_free(pointer);
}

#endif

namespace cgnodes::test {
namespace {

// Allocations made by `body`.
template <class Body>
long AllocationsOf(Body&& body) {
#if defined(CGNODES_COUNTING_ALLOCATOR)
    counted = 0;
    counting = true;
    body();
    counting = false;
    return counted;
#else
    body();
    return -1;
#endif
}

class AllocationTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
#if !defined(CGNODES_COUNTING_ALLOCATOR)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
#endif
        ASSERT_NE(SharedHost(), nullptr);
    }
};

// A zero count means something only if the hook sees what it should.
TEST_F(AllocationTest, HookCountsEveryAllocator) {
    long seen = AllocationsOf([] {
        std::string text(100, 'x');
        void* a = std::malloc(10);
        void* b = std::calloc(2, 10);
        b = std::realloc(b, 100);
        void* c = std::aligned_alloc(64, 64);
        std::free(a);
        std::free(b);
        std::free(c);
        volatile size_t keep = text.size();
        (void)keep;
    });
    EXPECT_EQ(seen, 5);
}

struct ShapeCase {
    const char* what;
    perf::ObjectShape shape;
};

// The typical object, then each kind of work at its largest.
static const ShapeCase kShapes[] = {
    {"typical object", {}},
    {"64 semantic bindings", {.semanticBindings = 64}},
    {"256 host lights of each kind", {.hostLightsPerKind = 256}},
    {"7 legacy lights", {.legacyLights = 7}},
    {"100 property links", {.propertyLinks = 100}},
    {"100 objects", {.objects = 100}},
};

TEST_F(AllocationTest, SteadyFramesAllocateNothing) {
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.what);
        perf::TypicalObject object;
        std::string error;
        ASSERT_TRUE(object.Build(SharedHost(), c.shape, &error)) << error << "\n"
                                                                 << object.Source();
        for (int frame = 0; frame < 10; ++frame) object.Frame();
        long frames = AllocationsOf([&] {
            for (int frame = 0; frame < 1000; ++frame) object.Frame();
        });
        EXPECT_EQ(frames, 0);
    }
}

// The floor makes the frame's GL calls alone: if the driver allocated there, a non-zero
// count above would not be ours.
TEST_F(AllocationTest, FloorAllocatesNothing) {
    perf::TypicalObject object;
    std::string error;
    ASSERT_TRUE(object.Build(SharedHost(), {}, &error)) << error;
    long floor = AllocationsOf([&] {
        for (int frame = 0; frame < 1000; ++frame) object.Floor();
    });
    EXPECT_EQ(floor, 0);
}

}  // namespace
}  // namespace cgnodes::test
