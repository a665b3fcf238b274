// The pool of spare compile memory: one mutex-guarded store for the process, so compiles
// on any thread share it. It is destroyed when the library unloads (or the process
// exits); memory given back after that is freed as if there were no pool.
#include "compile_pool.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace cgc {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

// Constant-initialised and trivially destructible, so it can still be read after the
// pool itself is gone.
constinit std::atomic<bool> poolClosed{false};

struct Pool {
    std::mutex mutex;
    std::vector<ArenaBlock> blocks;
    std::vector<Token> tokens;
    ~Pool() { poolClosed.store(true); }
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

ArenaBlock TakeArenaBlock() {
    if (kPooling && !poolClosed.load()) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.blocks.empty()) {
            ArenaBlock block = std::move(pool.blocks.back());
            pool.blocks.pop_back();
            return block;
        }
    }
    return std::make_unique_for_overwrite<std::byte[]>(kArenaBlockSize);
}

void ReturnArenaBlocks(std::vector<ArenaBlock>& blocks) {
    if (kPooling && !poolClosed.load()) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        while (!blocks.empty() && pool.blocks.size() < kMaxPooledBlocks) {
            pool.blocks.push_back(std::move(blocks.back()));
            blocks.pop_back();
        }
    }
    blocks.clear();
}

std::vector<Token> TakeTokenList() {
    std::vector<Token> tokens;
    if (kPooling && !poolClosed.load()) {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        tokens.swap(pool.tokens);
    }
    tokens.clear();
    return tokens;
}

void ReturnTokenList(std::vector<Token>&& tokens) {
    std::vector<Token> list = std::move(tokens);
    if (!kPooling || poolClosed.load() || list.capacity() > kMaxPooledTokens) return;
    list.clear();
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (list.capacity() > pool.tokens.capacity()) pool.tokens.swap(list);
}

size_t PooledTokenCapacity() {
    if (!kPooling || poolClosed.load()) return 0;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.tokens.capacity();
}

size_t PooledArenaBlocks() {
    if (!kPooling || poolClosed.load()) return 0;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.blocks.size();
}

}  // namespace cgc
