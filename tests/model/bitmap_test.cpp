/*
 * Checks the run-length coder and the one-bit bitmaps built on it. Pack and Unpack wrap the raw
 * coder calls, so that the coder tests compare whole byte vectors. The bitmap tests then check row
 * layout, pixel bounds, copying against transfer, and the error for sizes that cannot be
 * allocated. The last test joins both halves by packing a drawn bitmap and unpacking it into
 * another.
 */
#include "model/bitmap.h"

#include <gtest/gtest.h>

#include <random>

#include "model/errors.h"

namespace morvane {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Pack(const Bytes& b) { return PackBits129(b.data(), static_cast<int32_t>(b.size())); }

Bytes Unpack(const Bytes& packed, size_t size)
{
    // The 0xEE fill makes a byte that is counted but never written show up as a mismatch. The
    // result is then cut to the count the decoder returned.
    Bytes out(size, 0xEE);
    int32_t n = UnpackBits129(packed.data(), static_cast<int32_t>(packed.size()), out.data(), static_cast<int32_t>(size));
    out.resize(static_cast<size_t>(n));
    return out;
}

Bytes Repeat(uint8_t b, size_t n) { return Bytes(n, b); }

TEST(PackBits129, Examples)
{
    // A control byte c below 0x80 is followed by c + 1 literal bytes; from 0x80 up, the next byte
    // repeats 257 - c times. So 0xFE means 3 and 0x80 means 129, and 300 zeros become 129 + 129 +
    // 42, with 257 - 0xD7 = 42. A pair stays literal, as does the remainder of 2 after 129 in a
    // run of 131.
    struct Case {
        Bytes input;
        Bytes packed;
    } cases[] = {
        {{7, 7}, {0x01, 7, 7}},
        {{7, 7, 7}, {0xFE, 7}},
        {Repeat(9, 129), {0x80, 9}},
        {Repeat(0, 300), {0x80, 0, 0x80, 0, 0xD7, 0}},
        {[] {
             Bytes b = Repeat('x', 130);
             b.push_back('a');
             b.push_back('b');
             return b;
         }(),
         {0x80, 'x', 0x02, 'x', 'a', 'b'}},
        {{1, 2, 3, 3, 3, 4}, {0x01, 1, 2, 0xFE, 3, 0x00, 4}},
        {Repeat(5, 131), {0x80, 5, 0x01, 5, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pack(c.input), c.packed);
        EXPECT_EQ(Unpack(c.packed, c.input.size()), c.input);
    }
}

TEST(PackBits129, LongLiteralsSplitAt128)
{
    Bytes b;
    // Neighbours differ by 7 or 8 modulo 256, so no run interrupts the literals. Each full block
    // takes 1 + 128 bytes, which puts the control bytes at 0, 129 and 258.
    for (int i = 0; i < 300; ++i) b.push_back(static_cast<uint8_t>(i * 7 + i / 2));
    Bytes p = Pack(b);
    EXPECT_EQ(p[0], 127);
    EXPECT_EQ(p[129], 127);
    EXPECT_EQ(p[258], 300 - 256 - 1);
    EXPECT_EQ(Unpack(p, b.size()), b);
}

TEST(PackBits129, RandomRoundTrips)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 200; ++trial) {
        Bytes b(rng() % 2000);
        for (size_t i = 0; i < b.size();) {
            // Every third trial has runs of 1 to 3, around the point where a repeat pays off; the
            // others reach 200, past the limit of 129. With only four values, adjacent runs can
            // also merge.
            size_t run = 1 + rng() % (trial % 3 == 0 ? 3 : 200);
            uint8_t v = static_cast<uint8_t>(rng() % 4);
            for (size_t k = 0; k < run && i < b.size(); ++k) b[i++] = v;
        }
        ASSERT_EQ(Unpack(Pack(b), b.size()), b) << trial;
    }
}

TEST(PackBits129, HostileDataStopsAtEitherEnd)
{
    // A literal promising more bytes than there are, and a repeat past the target.
    EXPECT_EQ(Unpack({0x05, 1, 2}, 10), Bytes{});
    EXPECT_EQ(Unpack({0x00, 1, 0x80}, 10), Bytes{1});
    EXPECT_EQ(Unpack({0x80, 4}, 10), Bytes{});
    // The pair fits, but 2 + 3 bytes exceed the target of 4, so the repeat is dropped whole and
    // not clipped.
    EXPECT_EQ(Unpack({0x01, 1, 2, 0xFE, 3}, 4), (Bytes{1, 2}));
}

TEST(MonoBitmap, RowsAndPixels)
{
    CMonoBitmap bm;
    // 17 pixels need 3 bytes and the row is padded to 4, so three rows take 12.
    EXPECT_EQ(bm.SetSize(17, 3), 4);
    bm.Allocate(17, 3);
    EXPECT_EQ(bm.Size(), 12);
    for (int i = 0; i < bm.Size(); ++i) EXPECT_EQ(bm.Data()[i], 0);
    bm.SetPixel(0, 0, true);
    bm.SetPixel(9, 1, true);
    EXPECT_EQ(bm.Data()[0], 0x80);
    // The leftmost pixel is the high bit: x = 9 is byte 1 of its row, mask 0x80 >> 1.
    EXPECT_EQ(bm.Data()[4 + 1], 0x40);
    EXPECT_EQ(bm.GetPixel(9, 1), 1);
    bm.SetPixel(9, 1, false);
    EXPECT_EQ(bm.GetPixel(9, 1), 0);
    // Outside the image everything counts as set and nothing changes.
    EXPECT_EQ(bm.GetPixel(-1, 0), 1);
    EXPECT_EQ(bm.GetPixel(17, 0), 1);
    bm.SetPixel(17, 0, true);
    bm.SetPixel(-1, 0, true);
    // Column 17 would fall in byte 2, in the row's padding, so a missing bounds check would show
    // here.
    EXPECT_EQ(bm.Data()[2], 0);

    CMonoBitmap copy;
    bm.CopyTo(copy);
    EXPECT_EQ(copy.GetPixel(0, 0), 1);
    bm.SetPixel(0, 0, false);
    EXPECT_EQ(copy.GetPixel(0, 0), 1);

    CMonoBitmap moved;
    copy.TransferTo(moved);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(moved.GetPixel(0, 0), 1);
    EXPECT_TRUE(moved.IsOwned());
}

TEST(MonoBitmap, ImpossibleSizesThrow2005)
{
    CMonoBitmap bm;
    for (auto wh : {std::pair{-1, 5}, std::pair{100000, 100000}}) {
        try {
            bm.Allocate(wh.first, wh.second);
            FAIL();
        } catch (const GeomError& e) {
            EXPECT_EQ(e.Code(), 2005);
        }
        // A failed Allocate must leave an empty bitmap, not one with dimensions but no pixels.
        EXPECT_TRUE(bm.IsEmpty());
        EXPECT_EQ(bm.Width(), 0);
    }
}

TEST(PackedBitmap, PackUnpackBitmap)
{
    CMonoBitmap bm;
    bm.Allocate(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if ((x - 20) * (x - 20) + (y - 15) * (y - 15) < 100) bm.SetPixel(x, y, true);
    CPackedBitmap packed(bm);
    EXPECT_GT(packed.PackedSize(), 0);
    EXPECT_LT(packed.PackedSize(), bm.Size());

    CMonoBitmap back;
    packed.Unpack(back);
    ASSERT_EQ(back.Size(), bm.Size());
    // The comparison covers whole rows, padding bytes included.
    EXPECT_TRUE(std::equal(bm.Data(), bm.Data() + bm.Size(), back.Data()));

    // Data that covers only part of the image leaves the rest clear.
    const uint8_t part[] = {0xFE, 0xFF};
    CPackedBitmap short_;
    short_.Attach(40, 30, part, 2);
    CMonoBitmap partial;
    short_.Unpack(partial);
    EXPECT_EQ(partial.Data()[2], 0xFF);
    EXPECT_EQ(partial.Data()[3], 0);
    EXPECT_EQ(partial.Data()[partial.Size() - 1], 0);

    // An empty bitmap packs to nothing, and nothing unpacks to nothing.
    CMonoBitmap none;
    CPackedBitmap empty(none);
    EXPECT_EQ(empty.PackedSize(), 0);
    CMonoBitmap untouched;
    untouched.Allocate(8, 1);
    untouched.Data()[0] = 0x5A;
    empty.Unpack(untouched);
    EXPECT_EQ(untouched.Data()[0], 0x5A);
}

}  // namespace
}  // namespace morvane
