// The compile's node store: every AST node, type and string the parser and checker
// make lives here until the Program that owns the arena dies. Nodes are never freed one
// by one. Objects with destructors are destroyed in reverse order of creation.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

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
    }

    template <typename T, typename... Args>
    T* New(Args&&... args) {
        void* memory = Allocate(sizeof(T), alignof(T));
        T* object = new (memory) T(std::forward<Args>(args)...);
        if constexpr (!std::is_trivially_destructible_v<T>) {
            destructors_.push_back({object, [](void* p) { static_cast<T*>(p)->~T(); }});
        }
        return object;
    }

private:
    static constexpr size_t kBlockSize = 64 * 1024;
    struct Destructor {
        void* object;
        void (*destroy)(void*);
    };

    void* Allocate(size_t size, size_t alignment) {
        size_t offset = (used_ + alignment - 1) & ~(alignment - 1);
        if (blocks_.empty() || offset + size > blockSize_) {
            blockSize_ = size > kBlockSize ? size : kBlockSize;
            // Not zeroed: every object placed here is constructed in place.
            blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize_));
            offset = 0;
        }
        used_ = offset + size;
        return blocks_.back().get() + offset;
    }

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::vector<Destructor> destructors_;
    size_t used_ = 0;
    size_t blockSize_ = 0;
};

}  // namespace cgc
