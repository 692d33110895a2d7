#include "geometry/blockpool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/errors.h"

namespace morvane {

struct BlockPool::Block {
    Block* previous;
    alignas(kAlignment) unsigned char data[kBlockSize];
};

namespace {

// Zero-filled blocks the pools of this thread gave back, taken again by the
// next pools: a boolean engine per glyph would otherwise take the first
// block of each of its pools from the heap (and zero it whole) every time.
struct BlockStash {
    static constexpr int kCapacity = 8;
    void* blocks[kCapacity];
    int count = 0;
    ~BlockStash();
};

// Set once this thread's stash is gone (a pool destroyed later frees its
// blocks).
thread_local bool t_stashGone = false;

BlockStash::~BlockStash()
{
    for (int k = 0; k < count; ++k) std::free(blocks[k]);
    count = 0;
    t_stashGone = true;
}

BlockStash* Stash()
{
    if (t_stashGone) return nullptr;
    thread_local BlockStash stash;
    return &stash;
}

}  // namespace

BlockPool::~BlockPool()
{
    // The newest block becomes the zero-filled spare, kept for the next pool.
    FreeAllBlocks();
    BlockStash* stash = spare_ ? Stash() : nullptr;
    if (stash && stash->count < BlockStash::kCapacity)
        stash->blocks[stash->count++] = spare_;
    else
        FreeBlock(spare_);
}

BlockPool::BlockPool(BlockPool&& o) noexcept
    : current_(std::exchange(o.current_, nullptr)),
      spare_(std::exchange(o.spare_, nullptr)),
      fill_(std::exchange(o.fill_, kBlockSize)),
      blockCount_(std::exchange(o.blockCount_, 0)),
      blockLimit_(o.blockLimit_)
{
}

BlockPool& BlockPool::operator=(BlockPool&& o) noexcept
{
    if (this != &o) {
        FreeAllBlocks();
        current_ = std::exchange(o.current_, nullptr);
        FreeBlock(spare_);
        spare_ = std::exchange(o.spare_, nullptr);
        fill_ = std::exchange(o.fill_, kBlockSize);
        blockCount_ = std::exchange(o.blockCount_, 0);
        blockLimit_ = o.blockLimit_;
    }
    return *this;
}

void* BlockPool::Allocate(uint32_t n)
{
    if (n > kUsableSize) throw GeomError(GEOM_ERR_BLOCK_TOO_SMALL);
    uint32_t start = (fill_ + (kAlignment - 1)) & ~(kAlignment - 1);
    if (n == 0 && current_ != nullptr) return current_->data + std::min(start, kBlockSize);
    if (start > kUsableSize || n > kUsableSize - start) {
        if (blockLimit_ > 0 && blockCount_ >= blockLimit_) throw GeomError(GEOM_ERR_NO_MEMORY);
        Block* block = spare_ != nullptr ? std::exchange(spare_, nullptr) : AllocBlock(sizeof(Block));
        block->previous = current_;
        current_ = block;
        ++blockCount_;
        start = 0;
    }
    fill_ = start + n;
    return current_->data + start;
}

void BlockPool::FreeAllBlocks()
{
    if (current_ != nullptr && spare_ == nullptr) {
        // Only the bytes handed out from the newest block can be non-zero.
        spare_ = current_;
        current_ = current_->previous;
        spare_->previous = nullptr;
        std::memset(spare_->data, 0, std::min(fill_, kBlockSize));
    }
    while (current_ != nullptr) {
        Block* previous = current_->previous;
        FreeBlock(current_);
        current_ = previous;
    }
    fill_ = kBlockSize;
    blockCount_ = 0;
}

BlockPool::Block* BlockPool::AllocBlock(std::size_t size)
{
    BlockStash* stash = Stash();
    if (stash && stash->count > 0 && size == sizeof(Block)) return static_cast<Block*>(stash->blocks[--stash->count]);
    void* p = std::calloc(1, size);
    if (p == nullptr) throw GeomError(GEOM_ERR_NO_MEMORY);
    return static_cast<Block*>(p);
}

void BlockPool::FreeBlock(Block* block) { std::free(block); }

}  // namespace morvane
