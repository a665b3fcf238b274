// The compile's node store: every AST node, type and string the parser and checker
// make lives here until the Program that owns the arena dies. Nodes are never freed one
// by one. Objects with destructors are destroyed in reverse order of creation. Its blocks
// come from, and go back to, the pool of compile_pool.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "compile_pool.h"

namespace cgc {

class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        for (size_t i = destructors_.size(); i > 0; --i) {
            destructors_[i - 1].destroy(destructors_[i - 1].object);
        }
        ReturnArenaBlocks(blocks_);
    }

    template <typename T, typename... Args>
    T* New(Args&&... args) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        void* memory = Allocate(sizeof(T), alignof(T));
        if constexpr (std::is_trivially_destructible_v<T>) {
            return new (memory) T(std::forward<Args>(args)...);
        } else {
            // Room for the destructor first: an object made is always destroyed.
            if (destructors_.size() == destructors_.capacity())
                destructors_.reserve(std::max<size_t>(64, 2 * destructors_.size()));
            T* object = new (memory) T(std::forward<Args>(args)...);
            destructors_.push_back({object, [](void* p) { static_cast<T*>(p)->~T(); }});
            return object;
        }
    }

private:
    struct Destructor {
        void* object;
        void (*destroy)(void*);
    };

    // Standard blocks come from and go back to the pool (compile_pool.h); an object too
    // large for one gets a block of its own.
    void* Allocate(size_t size, size_t alignment) {
        if (size > kArenaBlockSize) {
            largeBlocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
            return largeBlocks_.back().get();
        }
        size_t offset = (used_ + alignment - 1) & ~(alignment - 1);
        if (blocks_.empty() || offset + size > kArenaBlockSize) {
            // Not zeroed: every object placed here is constructed in place.
            blocks_.push_back(TakeArenaBlock());
            offset = 0;
        }
        used_ = offset + size;
        return blocks_.back().get() + offset;
    }

    std::vector<ArenaBlock> blocks_;
    std::vector<ArenaBlock> largeBlocks_;
    std::vector<Destructor> destructors_;
    size_t used_ = 0;
};

}  // namespace cgc
