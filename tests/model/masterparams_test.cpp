/*
 * Pins down the stored form of MasterParams and the arithmetic that blends several masters into
 * one. The helpers turn an object into its byte block and read numbers back out of it, so tests
 * can check offsets without relying on Load. That block also serves as the equality test for whole
 * objects, in the round trip as well as in the blend and Init cases. MasterParamsSet is
 * initialised first, then selected masters are changed, so fields left alone carry defaults into
 * the blend.
 */
#include "model/masterparams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace morvane {
namespace {

using Block = std::vector<uint8_t>;

// The fixed filler gives a byte that Store leaves unwritten a repeatable value instead of whatever
// was on the stack, so two blocks can be compared.
Block Stored(const MasterParams& mp)
{
    uint8_t out[MasterParams::kStoredSize];
    std::memset(out, 0xCD, sizeof out);
    mp.Store(out);
    return Block(out, out + sizeof out);
}

// Builds the number byte by byte, lowest first, so the result does not depend on the host's byte
// order or on alignment. The caller keeps offset + n within the block, and n at 8 or less.
uint64_t LeAt(const Block& b, size_t offset, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(b[offset + i]) << (8 * i);
    return v;
}

int32_t I32At(const Block& b, size_t offset) { return static_cast<int32_t>(static_cast<uint32_t>(LeAt(b, offset, 4))); }
int16_t I16At(const Block& b, size_t offset) { return static_cast<int16_t>(static_cast<uint16_t>(LeAt(b, offset, 2))); }
// Copying the bits avoids reading an integer through a double pointer, which the language does not
// allow.
double F64At(const Block& b, size_t offset)
{
    uint64_t bits = LeAt(b, offset, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Fills the fields with arbitrary values, with no regard for what makes a sensible font; the box
// may well have its minimum above its maximum. The loop limits 14, 10 and 12 repeat the array
// lengths and must change with them. A new draw in the middle shifts the values that follow it for
// a given seed.
MasterParams Random(std::mt19937& rng)
{
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    MasterParams mp;
    for (double& d : mp.fontMatrix) d = real(rng);
    mp.forceBold = any(rng);
    for (int32_t* arr : {mp.blueValues, mp.familyBlues})
        for (int i = 0; i < 14; ++i) arr[i] = any(rng);
    for (int32_t* arr : {mp.otherBlues, mp.familyOtherBlues})
        for (int i = 0; i < 10; ++i) arr[i] = any(rng);
    for (int32_t* arr : {mp.stemSnapH, mp.stemSnapV})
        for (int i = 0; i < 12; ++i) arr[i] = any(rng);
    mp.blueScale = real(rng);
    for (int32_t* v : {&mp.blueShift, &mp.blueFuzz, &mp.stdHW, &mp.stdVW, &mp.averageWidth, &mp.maxAdvanceWidth,
                       &mp.reserved, &mp.ascender, &mp.descender, &mp.xHeight, &mp.capHeight})
        *v = any(rng);
    // The cast keeps the low 16 bits, so the full short range can occur.
    for (int16_t* v : {&mp.fontBBox.xMin, &mp.fontBBox.yMin, &mp.fontBBox.xMax, &mp.fontBBox.yMax})
        *v = static_cast<int16_t>(any(rng));
    return mp;
}

TEST(MasterParams, Defaults)
{
    MasterParams mp;
    EXPECT_EQ(mp.fontBBox, ShortBox());
    EXPECT_EQ(mp.fontBBox.xMin, 32767);
    EXPECT_EQ(mp.fontBBox.yMax, -32767);
    EXPECT_EQ(mp.blueScale, 0.039625);
    EXPECT_EQ(mp.fontMatrix[0], 0.001);
    EXPECT_EQ(mp.fontMatrix[3], 0.001);
    EXPECT_EQ(mp.blueShift, 7);
    EXPECT_EQ(mp.stdHW, 100);
    EXPECT_EQ(mp.reserved, 500);
    EXPECT_EQ(mp.descender, -200);
}

// Fields lie back to back without padding: six doubles take 48 bytes, forceBold follows at 48, and
// blueValues starts at 52, which puts entry 13 at 52 + 13 * 4 = 104. BlueScale therefore sits at
// 244, not a multiple of 8, and the four box sides take two bytes each from 364.
TEST(MasterParams, StoredLayout)
{
    MasterParams mp;
    // Setting first or last array entries makes a wrong array length show up as a shifted offset.
    mp.fontMatrix[5] = -3.5;
    mp.forceBold = 1;
    mp.blueValues[0] = -12;
    mp.blueValues[13] = 712;
    mp.otherBlues[0] = -210;
    mp.familyBlues[0] = -11;
    mp.familyOtherBlues[9] = -199;
    mp.blueShift = 8;
    mp.blueFuzz = 2;
    mp.stdVW = 88;
    mp.stemSnapH[0] = 70;
    mp.stemSnapV[11] = 95;
    mp.fontBBox = ShortBox();
    mp.fontBBox.xMin = -50;
    mp.fontBBox.yMax = 950;
    mp.averageWidth = 480;
    mp.maxAdvanceWidth = 1200;
    mp.ascender = 720;
    mp.xHeight = 510;
    mp.capHeight = 705;

    const Block b = Stored(mp);
    ASSERT_EQ(b.size(), 400u);
    EXPECT_EQ(F64At(b, 0), 0.001);
    EXPECT_EQ(F64At(b, 40), -3.5);
    static const struct {
        size_t offset;
        int32_t value;
    } kInts[] = {
        {48, 1},    {52, -12},    {104, 712},   {108, -210}, {148, -11}, {240, -199}, {252, 8},
        {256, 2},   {260, 100},   {264, 88},    {268, 70},   {360, 95},  {372, 480},  {376, 1200},
        {380, 500}, {384, 720},   {388, -200},  {392, 510},  {396, 705},
    };
    for (const auto& c : kInts) EXPECT_EQ(I32At(b, c.offset), c.value) << c.offset;
    EXPECT_EQ(F64At(b, 244), 0.039625);
    EXPECT_EQ(I16At(b, 364), -50);
    EXPECT_EQ(I16At(b, 366), 32767);
    EXPECT_EQ(I16At(b, 368), -32767);
    EXPECT_EQ(I16At(b, 370), 950);
    // BlueScale's bytes, little-endian, at 244.
    EXPECT_EQ(Block(b.begin() + 244, b.begin() + 252), (Block{0x7D, 0x3F, 0x35, 0x5E, 0xBA, 0x49, 0xA4, 0x3F}));
}

TEST(MasterParams, StoreLoadRoundTrip)
{
    std::mt19937 rng(20240611);
    for (int i = 0; i < 50; ++i) {
        const MasterParams mp = Random(rng);
        const Block b = Stored(mp);
        MasterParams back;
        ASSERT_EQ(back.Load(b.data(), 400), 1);
        // Comparing blocks alone would miss a field that both Store and Load skip, since the
        // filler would match; the direct field checks below cover several of them.
        EXPECT_EQ(Stored(back), b);
        EXPECT_EQ(back.blueScale, mp.blueScale);
        EXPECT_EQ(back.fontBBox, mp.fontBBox);
        EXPECT_EQ(back.capHeight, mp.capHeight);
        EXPECT_EQ(std::memcmp(back.stemSnapV, mp.stemSnapV, sizeof mp.stemSnapV), 0);
    }

    // Only a block of exactly 400 bytes is taken.
    const Block b = Stored(Random(rng));
    MasterParams mp;
    EXPECT_EQ(mp.Load(b.data(), 399), 0);
    EXPECT_EQ(mp.Load(b.data(), 401), 0);
    EXPECT_EQ(mp.Load(nullptr, 400), 0);
    // Three refused loads must leave the object at its defaults, not partly filled.
    EXPECT_EQ(Stored(mp), Stored(MasterParams()));
}

WeightVector Weights(std::initializer_list<double> w)
{
    WeightVector v = WeightVector::ConstructWithCount(static_cast<int32_t>(w.size()));
    int i = 0;
    for (double x : w) v.weights[i++] = x;
    return v;
}

TEST(MasterParamsSet, IsForceBold)
{
    MasterParamsSet set;
    set.Init();
    set.masters[1].forceBold = 1;
    static const struct {
        double w0, w1;
        int expected;
    } kCases[] = {{0.5, 0.5, 1}, {0.6, 0.4, 0}, {0.4, 0.6, 1}, {1.0, 0.0, 0}, {0.0, 1.0, 1}};
    for (const auto& c : kCases) EXPECT_EQ(set.IsForceBold(Weights({c.w0, c.w1})), c.expected) << c.w0 << " " << c.w1;
    set.forceBoldThreshold = 0.7;
    EXPECT_EQ(set.IsForceBold(Weights({0.4, 0.6})), 0);
}

TEST(MasterParamsSet, Blend)
{
    MasterParamsSet set;
    set.Init();
    MasterParams& a = set.masters[0];
    MasterParams& b = set.masters[1];
    a.fontMatrix[0] = 0.001;
    b.fontMatrix[0] = 0.002;
    a.blueScale = 0.04;
    b.blueScale = 0.06;
    a.blueValues[0] = -15;
    b.blueValues[0] = 0;
    a.blueValues[13] = 701;  // beyond any count in use: blended all the same
    b.blueValues[13] = 710;
    a.stemSnapV[11] = 3;
    b.stemSnapV[11] = -2;
    a.stdHW = 85;
    b.stdHW = 90;
    a.fontBBox.xMin = 1;
    b.fontBBox.xMin = 2;
    a.fontBBox.yMin = -1;
    b.fontBBox.yMin = -2;
    a.fontBBox.xMax = 600;
    b.fontBBox.xMax = 900;
    a.fontBBox.yMax = 700;
    b.fontBBox.yMax = 800;
    a.reserved = 501;
    b.reserved = 502;
    b.forceBold = 1;

    MasterParams out;
    // Integer fields round toward minus infinity, not toward zero: yMin is (-1 - 2) / 2 = -1.5 and
    // becomes -2, while xMin 1.5 becomes 1. Real fields stay unrounded. The weights 0.5 and 0.25
    // are exact in binary, so the halves are true halves.
    set.Blend(out, Weights({0.5, 0.5}));
    EXPECT_DOUBLE_EQ(out.fontMatrix[0], 0.0015);
    EXPECT_DOUBLE_EQ(out.blueScale, 0.05);
    EXPECT_EQ(out.blueValues[0], -8);  // -7.5 rounds down
    EXPECT_EQ(out.blueValues[13], 705);
    EXPECT_EQ(out.stemSnapV[11], 0);  // 0.5 rounds down
    EXPECT_EQ(out.stdHW, 87);
    EXPECT_EQ(out.fontBBox.xMin, 1);
    EXPECT_EQ(out.fontBBox.yMin, -2);
    EXPECT_EQ(out.fontBBox.xMax, 750);
    EXPECT_EQ(out.fontBBox.yMax, 750);
    EXPECT_EQ(out.reserved, 501);
    EXPECT_EQ(out.ascender, 700);
    EXPECT_EQ(out.forceBold, 1);

    // Writing into the same result shows that old values are replaced: the bold master now weighs
    // 0.25, under the threshold, so forceBold returns to 0.
    set.Blend(out, Weights({0.75, 0.25}));
    EXPECT_EQ(out.stdHW, 86);  // 86.25
    EXPECT_EQ(out.fontBBox.xMax, 675);
    EXPECT_EQ(out.forceBold, 0);

    // A pure master blends to itself, the empty box included; the result may
    // be written over a master.
    MasterParamsSet plain;
    plain.Init();
    plain.Blend(out, Weights({1.0}));
    EXPECT_EQ(Stored(out), Stored(MasterParams()));
    const Block secondBefore = Stored(set.masters[1]);
    // Source and destination are the same object here, so Blend must not lose master values it
    // still has to read.
    set.Blend(set.masters[1], Weights({0.0, 1.0}));
    EXPECT_EQ(Stored(set.masters[1]), secondBefore);
}

TEST(MasterParamsSet, InitResetsEverything)
{
    MasterParamsSet set;
    std::mt19937 rng(7);
    // Every master in the array is scrambled, so Init cannot pass by resetting just the first few.
    for (MasterParams& mp : set.masters) mp = Random(rng);
    set.forceBoldThreshold = 0.9;
    set.Init();
    EXPECT_EQ(set.forceBoldThreshold, 0.5);
    for (const MasterParams& mp : set.masters) EXPECT_EQ(Stored(mp), Stored(MasterParams()));
}

}  // namespace
}  // namespace morvane
