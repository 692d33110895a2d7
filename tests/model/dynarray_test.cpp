/*
 * Checks the growable row array and, at the end, the small box and point types. At grows the array
 * on demand and fills new rows from a default element, while Row only looks. SetCount moves the
 * count without clearing the block, so several tests lower it and then grow again to look for old
 * values. A long run of random edits is compared with std::vector, and a refused growth must leave
 * the array as it was.
 */
#include "model/dynarray.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/types.h"

namespace morvane {
namespace {

struct Big {  // a row larger than 64 bytes, as the component records are
    char bytes[324];
};

TEST(DynArray, GrowthStepFollowsRowSize)
{
    // Rows up to 64 bytes grow by 64 / rowBytes, rounded down, so 6 gives 10 and 12 gives 5.
    // Larger rows grow by 4.
    struct Case {
        int32_t rowBytes;
        int32_t growBy;
    } cases[] = {{2, 32}, {4, 16}, {6, 10}, {8, 8}, {12, 5}, {64, 1}, {65, 4}, {324, 4}};
    for (auto c : cases) EXPECT_EQ(DynArrayGrowBy(c.rowBytes), c.growBy) << c.rowBytes;
    EXPECT_EQ(DynArrayGrowBy(8, false), 1);

    // Per-master hint pairs: 4 bytes a master.
    int32_t expected[] = {16, 8, 5, 4, 3, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int m = 1; m <= 16; ++m) EXPECT_EQ(CDynArray<HintPair>(m).GrowBy(), expected[m - 1]) << m;
    EXPECT_EQ(CDynArray<Big>().GrowBy(), 4);
    // Pointer tables grow as in the stored 32-bit layout.
    EXPECT_EQ(CDynArray<void*>(1, 4).GrowBy(), 16);
}

TEST(DynArray, AtGrowsAndFillsWithDefault)
{
    CDynArray<HintPair> hints(2);
    EXPECT_EQ(hints.RowSize(), 8);
    EXPECT_EQ(hints.Capacity(), 0);
    HintPair* row = hints.At(0);
    EXPECT_EQ(hints.Count(), 1);
    EXPECT_EQ(row[0], HintPair(0, 0));  // the default element is zero, not (0, 21)
    EXPECT_EQ(row[1], HintPair(0, 0));

    CDynArray<int32_t> a;
    a.At(10);
    EXPECT_EQ(a.Count(), 11);
    for (int r = 0; r <= 10; ++r) EXPECT_EQ(a.Get(r), 0);

    // A negative row is the default element: what is written there fills later rows.
    *a.At(-1) = 5;
    EXPECT_EQ(*a.At(a.Count()), 5);
}

TEST(DynArray, ReenteredRowsNeverHoldStaleValues)
{
    CDynArray<int32_t> a;
    for (int i = 0; i < 16; ++i) *a.At(i) = 100 + i;
    a.SetCount(2);  // callers lower the count; the old rows are still in the block
    a.At(5);
    for (int r = 2; r <= 5; ++r) EXPECT_EQ(a.Get(r), 0) << r;

    a.SetCount(2);
    a.Reserve(20);  // past the capacity
    EXPECT_EQ(a.Count(), 2);
    // Rows 2 to 21 lie past the count but inside the reserved block, so they are read through
    // Data.
    for (int r = 2; r < 22; ++r) EXPECT_EQ(a.Data()[r], 0) << r;

    CDynArray<int32_t> three;
    for (int i = 0; i < 3; ++i) *three.At(i) = 7;
    a.SetCount(0);
    // Three rows overwrite zeros that are still in the block, so both the count and the values
    // must come from the source.
    a.Assign(three);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Get(2), 7);
}

TEST(DynArray, ReadsDoNotGrow)
{
    CDynArray<int32_t> a;
    EXPECT_EQ(a.Row(0), nullptr);
    EXPECT_EQ(a.Row(-1), nullptr);
    *a.At(0) = 3;
    ASSERT_NE(a.Row(0), nullptr);
    EXPECT_EQ(*a.Row(0), 3);
    EXPECT_EQ(a.Row(1), nullptr);
    EXPECT_EQ(a.Count(), 1);
}

TEST(DynArray, ReserveAndAppend)
{
    CDynArray<int32_t> a;
    a.At(3);
    // Reserve counts from the current rows, not from zero: 4 + 3 gives room for at least 7.
    a.Reserve(3);
    EXPECT_EQ(a.Count(), 4);
    EXPECT_GE(a.Capacity(), 7);

    a.At(15);
    a.Reserve(1);
    EXPECT_GE(a.Capacity(), 17);

    int32_t src[] = {1, 2, 3};
    int32_t* first = a.Append(src, 3);
    EXPECT_EQ(a.Count(), 19);
    // Append returns the first new row, here 16. Later growth may move the block, so such a
    // pointer should not be kept.
    EXPECT_EQ(first, a.Row(16));
    EXPECT_EQ(a.Get(18), 3);

    // Appending rows of the array itself, across a growth.
    CDynArray<int32_t> b;
    for (int i = 0; i < 16; ++i) *b.At(i) = i;
    // The source lies in the block being replaced, so the old rows must stay readable until they
    // are copied.
    b.Append(b.Data(), 16);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(b.Get(i), i % 16);
}

TEST(DynArray, Compact)
{
    // Writes more rows than it keeps, then lowers the count, which leaves a block with spare room
    // for Compact to give back.
    auto make = [](int32_t count, int32_t rows) {
        CDynArray<int32_t> a;
        for (int32_t r = 0; r < rows; ++r) *a.At(r) = r;
        a.SetCount(count);
        return a;
    };
    auto expectRows = [](const CDynArray<int32_t>& a) {
        ASSERT_EQ(a.Count(), 17);
        for (int32_t r = 0; r < 17; ++r) EXPECT_EQ(a.Get(r), r);
    };
    {
        auto a = make(17, 64);
        a.Compact(true);  // keeps at most one growth step spare
        EXPECT_GE(a.Capacity(), 17);
        EXPECT_LE(a.Capacity() - a.Count(), a.GrowBy());
        expectRows(a);
        a.Compact(false);  // keeps nothing spare
        EXPECT_EQ(a.Capacity(), 17);
        expectRows(a);
    }
    {
        auto a = make(0, 16);
        // With no rows left the block goes away entirely, even when a spare step is allowed.
        a.Compact(true);
        EXPECT_EQ(a.Capacity(), 0);
        EXPECT_EQ(a.Data(), nullptr);
    }
}

TEST(DynArray, AssignCopiesRows)
{
    CDynArray<int32_t> a, empty;
    for (int i = 0; i < 40; ++i) *a.At(i) = i;
    a.Assign(empty);
    EXPECT_EQ(a.Count(), 0);
    // Assigning an empty array releases the target's block and does not merely set the count to 0.
    EXPECT_EQ(a.Data(), nullptr);

    CDynArray<HintPair> one(1), two(2);
    *two.At(0) = HintPair(1, 2);
    two.At(0)[1] = HintPair(3, 4);
    one.Assign(two);  // different row sizes: the target takes the source's columns
    EXPECT_EQ(one.Columns(), 2);
    EXPECT_EQ(one.Get(0, 1), HintPair(3, 4));
}

TEST(DynArray, FillRowsSetsEveryColumn)
{
    CDynArray<ShortPoint> a(3);
    a.At(4);
    // Rows 1, 2 and 3 change in all three columns; the neighbours 0 and 4 keep the default.
    a.FillRows(1, 3, ShortPoint(7, 8));
    EXPECT_EQ(a.Get(0, 2), ShortPoint());
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(a.Get(r, c), ShortPoint(7, 8));
    EXPECT_EQ(a.Get(4, 0), ShortPoint());
}

TEST(DynArray, RandomEditsMatchAVector)
{
    CDynArray<int32_t> a;
    std::vector<int32_t> model;
    uint32_t seed = 12345;
    // A fixed seed and wrapping unsigned arithmetic repeat the same edits on each run. The low 16
    // bits are dropped because they vary least in such a generator.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int step = 0; step < 5000; ++step) {
        uint32_t op = next() % 4;
        if (op == 0) {
            int32_t v = static_cast<int32_t>(next());
            a.Append(&v, 1);
            model.push_back(v);
        } else if (op == 1 && !model.empty()) {
            int32_t at = static_cast<int32_t>(next() % model.size());
            a.RemoveRows(at, 1);
            model.erase(model.begin() + at);
        } else if (op == 2) {
            // The row is at or up to four past the end, so At always grows and the skipped rows
            // must read as 0, like the resize below.
            int32_t row = static_cast<int32_t>(model.size() + next() % 5);
            a.At(row);
            model.resize(row + 1, 0);
        } else {
            a.Compact(next() % 2 == 0);
        }
        ASSERT_EQ(a.Count(), static_cast<int32_t>(model.size()));
        ASSERT_LE(a.Count(), a.Capacity());
    }
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(a.Get(static_cast<int32_t>(i)), model[i]);
}

TEST(DynArray, ImpossibleGrowthIsReportedAndLeavesTheArray)
{
    CDynArray<Big> a;
    a.At(0)->bytes[0] = 'x';
    try {
        // That many rows of 324 bytes exceed a 32-bit size. The error must come before the old
        // block is touched, as the checks after it show.
        a.Reserve(0x7FFFFFF0);
        FAIL() << "no error";
    } catch (const GeomError& e) {
        EXPECT_EQ(e.Code(), GEOM_ERR_ARRAY_TOO_BIG);
    }
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Get(0).bytes[0], 'x');
}

TEST(Boxes, EmptyUnionAndPointConversions)
{
    ShortBox b;
    b.SetEmpty();
    // An empty box is inside out, with the minimum at the top of the range and the maximum at the
    // bottom. A union by plain minimum and maximum then needs no special case for it.
    EXPECT_EQ(b.xMin, 32767);
    EXPECT_EQ(b.xMax, -32767);
    ShortBox box{1, 2, 3, 4};
    b.Union(box);
    EXPECT_EQ(b, box);
    ShortBox empty;
    box.Union(empty.SetEmpty());
    EXPECT_EQ(box, (ShortBox{1, 2, 3, 4}));

    IntBox ib;
    EXPECT_EQ(ib.SetEmpty().xMax, -2147483647);
    // The corners may come in either order: x from 5 and -3 becomes -3 to 5.
    EXPECT_EQ(ib.SetNormalized(5, -1, -3, 7), (IntBox{-3, -1, 5, 7}));

    // Narrowing keeps the low 16 bits, so 65537 becomes 1 without an error.
    EXPECT_EQ(NarrowPoint(IntPoint(65537, -1)), ShortPoint(1, -1));
    EXPECT_EQ(WidenPoint(ShortPoint(-5, 32767)), IntPoint(-5, 32767));
    EXPECT_EQ(ShortPoint::FromPacked(ShortPoint(-2, 3).Packed()), ShortPoint(-2, 3));
    // x takes the low half and y the high half. The -1 must be masked to 0xFFFF, or its sign bits
    // would overwrite y.
    EXPECT_EQ(ShortPoint(-1, 1).Packed(), 0x0001FFFFu);
}

}  // namespace
}  // namespace morvane
