/*
 * Checks the byte stream and the variable-length number coding stored through it. Bytes and Encode
 * turn what was written into a vector for comparison. Reading is done by a second stream attached
 * read-only to the same bytes. The remaining tests cover the storage modes: a fixed block that
 * drops what does not fit, a growable one that moves its contents, and a caller's block that is
 * borrowed.
 */
#include "model/bytestream.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace morvane {
namespace {

// Takes the bytes before the current position, so it must be called after writing and before
// Rewind.
std::vector<uint8_t> Bytes(const CByteStream& s) { return std::vector<uint8_t>(s.Data(), s.Data() + s.Tell()); }

std::vector<uint8_t> Encode(int32_t v)
{
    CByteStream s;
    s.SetGrowable(true);
    s.PutNumber(v);
    return Bytes(s);
}

TEST(ByteStream, NumberCoding)
{
    // Values from -107 to 107 take one byte, v + 139. Up to 1131 in magnitude takes two: 1131 is
    // (0xFA - 0xF7) * 256 + 0xFF + 108, and negative values start from 0xFB instead. Anything
    // larger is 0xFF and four big-endian bytes. The cases sit on both sides of each border.
    struct Case {
        int32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {0x8B}},
        {107, {0xF6}},
        {-107, {0x20}},
        {108, {0xF7, 0x00}},
        {-108, {0xFB, 0x00}},
        {1131, {0xFA, 0xFF}},
        {-1131, {0xFE, 0xFF}},
        {1132, {0xFF, 0x00, 0x00, 0x04, 0x6C}},
        {-1132, {0xFF, 0xFF, 0xFF, 0xFB, 0x94}},
        {65536, {0xFF, 0x00, 0x01, 0x00, 0x00}},
        {-65536, {0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {INT32_MIN, {0xFF, 0x80, 0x00, 0x00, 0x00}},
        {INT32_MAX, {0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.value), c.bytes) << c.value;
        CByteStream in;
        in.AttachReadOnly(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        int32_t v;
        ASSERT_TRUE(in.TryGetNumber(v)) << c.value;
        EXPECT_EQ(v, c.value);
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(ByteStream, TagBytesReadAsThemselves)
{
    const uint8_t data[] = {5, 0, 31};
    CByteStream in;
    in.AttachReadOnly(data, 3);
    EXPECT_EQ(in.GetNumber(), 5);
    EXPECT_EQ(in.GetNumber(), 0);
    EXPECT_EQ(in.GetNumber(), 31);
    // GetNumber gives 0 both for a stored 0 and at the end of the data. Only TryGetNumber tells
    // the two apart.
    EXPECT_EQ(in.GetNumber(), 0);  // nothing left
    CByteStream empty;
    EXPECT_EQ(empty.GetNumber(), 0);
    EXPECT_EQ(empty.GetByte(), 0);
}

TEST(ByteStream, NumbersCutShortFailWithoutReadingPastTheEnd)
{
    // Each prefix is copied into a block of its own size, so that a read past
    // its end is caught by the address sanitizer.
    const std::vector<std::vector<uint8_t>> cut = {{0xF7}, {0xFB}, {0xFF}, {0xFF, 1}, {0xFF, 1, 2, 3}};
    for (const auto& bytes : cut) {
        auto block = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), block.get());
        CByteStream in;
        in.AttachReadOnly(block.get(), static_cast<int32_t>(bytes.size()));
        int32_t v = 99;
        EXPECT_FALSE(in.TryGetNumber(v));
        EXPECT_EQ(v, 0);
        // A failed read uses up the remainder, so a loop that runs until AtEnd still finishes.
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(ByteStream, RandomNumbersRoundTrip)
{
    std::mt19937 rng(20261217);
    std::vector<int32_t> values;
    for (int i = 0; i < 20000; ++i) {
        // The first three ranges crowd the one-, two- and five-byte forms and their borders; the
        // last covers the full 32 bits.
        switch (i % 4) {
        case 0: values.push_back(static_cast<int32_t>(rng() % 215) - 107); break;
        case 1: values.push_back(static_cast<int32_t>(rng() % 2263) - 1131); break;
        case 2: values.push_back(static_cast<int32_t>(rng() % 8000) - 4000); break;
        default: values.push_back(static_cast<int32_t>(rng())); break;
        }
    }
    CByteStream s;
    s.SetGrowable(true);
    for (int32_t v : values) s.PutNumber(v);
    // The length must be taken before Rewind sets the position back to 0. The reader borrows the
    // block of s, so s has to outlive it.
    int32_t written = s.Tell();
    s.Rewind();
    CByteStream in;
    in.AttachReadOnly(s.Data(), written);
    for (int32_t v : values) ASSERT_EQ(in.GetNumber(), v);
    EXPECT_TRUE(in.AtEnd());
}

TEST(ByteStream, FixedStreamDropsWhatDoesNotFit)
{
    CByteStream s(4);
    for (int i = 0; i < 5; ++i) s.PutByte(static_cast<uint8_t>(i + 1));
    EXPECT_EQ(s.Tell(), 4);
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{1, 2, 3, 4}));

    CByteStream t(4);
    // A put is all or nothing: 1132 needs five bytes and only four exist. 108 then takes two,
    // leaving two, so the three-byte block is dropped whole as well.
    t.PutNumber(1132);  // five bytes: nothing is written
    EXPECT_EQ(t.Tell(), 0);
    t.PutNumber(108);
    t.PutBlock("abc", 3);  // does not fit after two bytes
    EXPECT_EQ(t.Tell(), 2);
}

TEST(ByteStream, GrowableStreamKeepsEveryByteAcrossGrowth)
{
    CByteStream s;
    s.SetGrowable(true);
    s.PutByte(1);
    EXPECT_GE(s.Capacity(), 1);
    // Allocate starts the stream afresh: the byte put before it no longer counts, and 700 puts end
    // at position 700. Passing 512 forces at least one growth on the way.
    s.Allocate(512);
    for (int i = 0; i < 700; ++i) s.PutByte(static_cast<uint8_t>(i));
    EXPECT_EQ(s.Tell(), 700);
    EXPECT_GE(s.Capacity(), 700);
    s.Rewind();
    for (int i = 0; i < 700; ++i) ASSERT_EQ(s.GetByte(), static_cast<uint8_t>(i)) << i;

    s.Rewind();
    // The position is 0 here, so growth must keep the whole old block and not just the bytes
    // before the position.
    s.ReserveTotal(5000);
    EXPECT_GT(s.Capacity(), 5000);
    EXPECT_EQ(s.Data()[699], static_cast<uint8_t>(699));
}

TEST(ByteStream, AttachedBlockStaysTheCallers)
{
    uint8_t block[3] = {0, 0, 0};
    {
        CByteStream s;
        s.Attach(block, 3);
        s.PutByte(9);
        EXPECT_EQ(block[0], 9);
        s.SetGrowable(true);
        // 1 + 6 bytes exceed the block of 3, so the stream copies the 9 to its own memory and
        // appends there. The caller's block gets no part of the new data.
        s.PutBlock("abcdef", 6);  // moves to a block of its own
        EXPECT_EQ(block[1], 0);
        EXPECT_EQ(s.Data()[0], 9);
        EXPECT_EQ(s.Data()[6], 'f');
    }  // the stream frees only its own block
    EXPECT_EQ(block[0], 9);

    const uint8_t ro[2] = {1, 2};
    CByteStream r;
    r.AttachReadOnly(ro, 2);
    r.PutByte(7);  // a read-only fixed stream ignores puts
    EXPECT_EQ(r.GetByte(), 1);
}

TEST(ByteStream, GetBlockIsBounded)
{
    const uint8_t data[] = {1, 2, 3};
    CByteStream in;
    in.AttachReadOnly(data, 3);
    uint8_t out[4] = {};
    // A request that is too long copies nothing and leaves the position alone, so the caller can
    // still ask for less. A negative length is refused too.
    EXPECT_FALSE(in.GetBlock(out, 4));
    EXPECT_EQ(in.Tell(), 0);
    EXPECT_TRUE(in.GetBlock(out, 2));
    EXPECT_EQ(out[1], 2);
    EXPECT_FALSE(in.GetBlock(out, -1));
}

}  // namespace
}  // namespace morvane
