#pragma once
// BlockPool: an arena. Small records are carved out of blocks of 4096 bytes
// and are never freed one by one; the whole pool is released at once. The
// boolean engine keeps its segments and edges in pools and the merge fit its
// list of pieces.
//
// Each block starts with a 64-bit link word (the block allocated before it,
// so the blocks form a chain from the newest to the oldest) followed by its
// 4096-byte record area, of which 4092 bytes are handed out. Records start on
// 8-byte boundaries. Blocks are zero-filled when taken from the heap. When the
// pool is emptied, its newest block is zero-filled again and kept aside for
// the next block the pool needs (a pool emptied and refilled over and over,
// as the merge fit's, then does not go to the heap each time); every record
// still starts out zero.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace morvane {

class BlockPool {
public:
    static constexpr uint32_t kBlockSize = 4096;   // the record area of a block
    static constexpr uint32_t kUsableSize = 4092;  // the bytes of a block that records may use
    static constexpr uint32_t kAlignment = 8;

    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    BlockPool(BlockPool&& o) noexcept;
    BlockPool& operator=(BlockPool&& o) noexcept;

    // Empties the pool: no block, the next request takes a new one.
    void Init() { FreeAllBlocks(); }

    // n bytes from the current block, zero-filled. Throws
    // GeomError(GEOM_ERR_BLOCK_TOO_SMALL) when n > 4092 and
    // GeomError(GEOM_ERR_NO_MEMORY) when a new block cannot be had; the pool
    // is unchanged in both cases. A request of 0 bytes takes no block when one
    // is current.
    void* Allocate(uint32_t n);

    // Constructs a record in the pool. Records are never destroyed one by
    // one, so they must not need a destructor.
    template <typename T, typename... Args>
    T* New(Args&&... args)
    {
        static_assert(std::is_trivially_destructible_v<T>, "pool records are never destroyed");
        static_assert(alignof(T) <= kAlignment, "pool records are 8-byte aligned");
        static_assert(sizeof(T) <= kUsableSize, "a pool record must fit in one block");
        return ::new (Allocate(static_cast<uint32_t>(sizeof(T)))) T(std::forward<Args>(args)...);
    }

    // Empties the pool, newest block first; the next request takes a new
    // block (the one kept aside, when there is one).
    void FreeAllBlocks();

    int32_t BlockCount() const { return blockCount_; }
    // The bytes used in the current block (kBlockSize when there is none).
    uint32_t Fill() const { return fill_; }

    // Caps the number of blocks the pool may hold at once (0: no cap). A
    // request that would need one more block then throws
    // GeomError(GEOM_ERR_NO_MEMORY), as when the heap refuses.
    void SetBlockLimit(int32_t maxBlocks) { blockLimit_ = maxBlocks; }

private:
    struct Block;

    // size bytes from the heap, zero-filled; throws GEOM_ERR_NO_MEMORY when
    // the heap refuses.
    static Block* AllocBlock(std::size_t size);
    // Frees one block; ignores null.
    static void FreeBlock(Block* block);

    Block* current_ = nullptr;
    Block* spare_ = nullptr;  // zero-filled, not counted in BlockCount
    uint32_t fill_ = kBlockSize;
    int32_t blockCount_ = 0;
    int32_t blockLimit_ = 0;
};

}  // namespace morvane
