#include "geometry/blockpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "model/errors.h"

namespace morvane {
namespace {

int32_t CodeOf(BlockPool& pool, uint32_t n)
{
    try {
        pool.Allocate(n);
    } catch (const GeomError& e) {
        return e.Code();
    }
    return 0;
}

TEST(BlockPool, BlockBoundaries)
{
    BlockPool pool;
    EXPECT_EQ(pool.BlockCount(), 0);
    EXPECT_EQ(pool.Fill(), BlockPool::kBlockSize);

    // 4092 bytes fill one block exactly; the next byte takes a second block.
    auto* whole = static_cast<unsigned char*>(pool.Allocate(4092));
    EXPECT_EQ(pool.BlockCount(), 1);
    EXPECT_EQ(pool.Fill(), 4092u);
    auto* next = static_cast<unsigned char*>(pool.Allocate(1));
    EXPECT_EQ(pool.BlockCount(), 2);
    EXPECT_EQ(pool.Fill(), 1u);
    EXPECT_TRUE(next + 1 <= whole || next >= whole + 4092);

    // Too large: refused with the pool unchanged.
    EXPECT_EQ(CodeOf(pool, 4093), GEOM_ERR_BLOCK_TOO_SMALL);
    EXPECT_EQ(CodeOf(pool, 0xFFFFFFFFu), GEOM_ERR_BLOCK_TOO_SMALL);
    EXPECT_EQ(pool.BlockCount(), 2);
    EXPECT_EQ(pool.Fill(), 1u);

    pool.FreeAllBlocks();
    EXPECT_EQ(pool.BlockCount(), 0);
    EXPECT_EQ(pool.Fill(), BlockPool::kBlockSize);
    pool.Allocate(1);
    EXPECT_EQ(pool.BlockCount(), 1);
}

TEST(BlockPool, RecordsAreAlignedZeroedAndPacked)
{
    BlockPool pool;
    auto* a = static_cast<unsigned char*>(pool.Allocate(3));
    auto* b = static_cast<unsigned char*>(pool.Allocate(16));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % BlockPool::kAlignment, 0u);
    EXPECT_EQ(b, a + 8);
    // A request of 0 bytes gives the current position and takes no block.
    EXPECT_EQ(pool.Allocate(0), b + 16);
    EXPECT_EQ(pool.BlockCount(), 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[i], 0);
    std::memset(b, 0xAB, 16);

    // Every record of every block starts out zero.
    for (int i = 0; i < 2000; ++i) {
        auto* r = static_cast<unsigned char*>(pool.Allocate(24));
        for (int k = 0; k < 24; ++k) ASSERT_EQ(r[k], 0);
        std::memset(r, 0xCD, 24);
    }
    EXPECT_EQ(pool.BlockCount(), 12);  // 169 records after the first two, then 170 a block

    struct Rec {
        double value;
        Rec* link;
    };
    Rec* r1 = pool.New<Rec>(Rec{2.5, nullptr});
    Rec* r2 = pool.New<Rec>(Rec{-1.0, r1});
    EXPECT_EQ(r2->link->value, 2.5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(r2) % alignof(Rec), 0u);

    // Emptied and filled again, partly from the block kept aside: still zero.
    pool.FreeAllBlocks();
    EXPECT_EQ(pool.BlockCount(), 0);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 400; ++i) {
            auto* r = static_cast<unsigned char*>(pool.Allocate(24));
            for (int k = 0; k < 24; ++k) ASSERT_EQ(r[k], 0);
            std::memset(r, 0xCD, 24);
        }
        EXPECT_EQ(pool.BlockCount(), 3);
        pool.FreeAllBlocks();
    }
}

TEST(BlockPool, BlockLimitFailsLikeTheHeap)
{
    BlockPool pool;
    pool.SetBlockLimit(1);
    pool.Allocate(4000);
    EXPECT_EQ(CodeOf(pool, 100), GEOM_ERR_NO_MEMORY);
    EXPECT_EQ(pool.BlockCount(), 1);
    EXPECT_EQ(pool.Fill(), 4000u);
    EXPECT_EQ(CodeOf(pool, 88), 0);  // what still fits is served
    pool.FreeAllBlocks();
    EXPECT_EQ(CodeOf(pool, 100), 0);
}

TEST(BlockPool, MoveTransfersTheBlocks)
{
    BlockPool a;
    void* p = a.Allocate(40);
    BlockPool b(std::move(a));
    EXPECT_EQ(b.BlockCount(), 1);
    EXPECT_EQ(a.BlockCount(), 0);  // NOLINT(bugprone-use-after-move): moved-from pools are empty
    EXPECT_EQ(b.Allocate(0), static_cast<unsigned char*>(p) + 40);
    a.Allocate(8);
    a = std::move(b);
    EXPECT_EQ(a.BlockCount(), 1);
}

}  // namespace
}  // namespace morvane
