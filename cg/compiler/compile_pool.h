// Memory a compile needs in bulk, kept from one compile to the next: the node arenas'
// blocks and the preprocessor's token list. A compile's nodes take a few megabytes;
// given back to the C library at its end, they would be returned to the system and
// faulted in again, page by page, by the next compile, which then costs a third more.
// Finished compiles leave up to kMaxPooledBlocks blocks and one token list of at most
// kMaxPooledTokens here, for the next compile on any thread. Nothing else is pooled, and
// nothing at all when built with AddressSanitizer, so that memory used after its compile
// is still caught.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "token.h"

namespace cgc {

inline constexpr size_t kArenaBlockSize = 64 * 1024;
inline constexpr size_t kMaxPooledBlocks = 32;       // 2 MiB
inline constexpr size_t kMaxPooledTokens = 16384;    // 640 KiB
// The pool is released when the library unloads or the process exits.

using ArenaBlock = std::unique_ptr<std::byte[]>;

// A block of kArenaBlockSize bytes, from the pool or freshly allocated; not zeroed.
ArenaBlock TakeArenaBlock();
// Gives standard-size blocks back; those past the pool's limit are freed. Leaves
// `blocks` empty.
void ReturnArenaBlocks(std::vector<ArenaBlock>& blocks);

// An empty token list, with the room a previous compile's had when there is one.
std::vector<Token> TakeTokenList();
// Keeps the list's room for the next compile when it is not too large; frees it otherwise.
void ReturnTokenList(std::vector<Token>&& tokens);

// For tests: what the pool holds now.
size_t PooledArenaBlocks();
size_t PooledTokenCapacity();

}  // namespace cgc
