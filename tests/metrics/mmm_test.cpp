// Multiple Master metrics files: the documented example, writing and reading
// back, a master count that differs, and hostile files.
#include <gtest/gtest.h>

#include "base/safesave.h"
#include "metrics/metrics_test_helpers.h"
#include "metrics/mmm.h"
#include "model/font.h"
#include "model/font_helpers.h"

namespace morvane {
namespace {

using testing::TempFolder;

// Checks the Multiple Master metrics writer and reader against exact byte positions and against
// each other. A small two-master font is written to a temporary folder; its bytes are either
// inspected through the little-endian helpers or read into a second font whose fields are then
// compared. Other cases read into a font with three masters, write without an encoding, or pass
// shortened and altered bytes to the in-memory reader. Those failure cases look at the target font
// as well as the status, because a refused file must leave its kerning alone.
uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
// Reinterprets the same two bytes as signed, so the stored bytes BA FF (0xFFBA) come back as a
// kerning value of -70.
int16_t I16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(U16At(b, at)); }
// The high half is widened to 32 bits before the shift; shifting it as an int would overflow for
// halves of 0x8000 and up.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) { return U16At(b, at) | (static_cast<uint32_t>(U16At(b, at + 2)) << 16); }

class MmmFiles : public testing::ShippedEncodings {
protected:
    // Two masters on a weight axis (design 200 to 800) with the glyphs A and
    // B (codes 65, 66), the unencoded foo and fooalt, and the pairs A-B, foo-fooalt
    // and foo-foo; A-foo runs between an encoded and an unencoded glyph.
    std::unique_ptr<CFontObject> MakeFont(int32_t masters = 2)
    {
        auto font = std::make_unique<CFontObject>(1);
        font->encodingKind = 1;
        testing::SetWeightAxis(*font, masters, true);
        AssignString(font->fontInfo.fontName, "Granola-MM");
        AssignString(font->fontInfo.familyName, "Granola MM");
        font->fontInfo.charsetKind = 0;
        font->fontInfo.windowsFamily = 2;
        for (const char* name : {"A", "B", "foo", "fooalt"}) {
            auto g = std::make_unique<CGlyph>(masters);
            g->SetName(name);
            // Widths differ by master, 500 in master 0 and 600 in master 1, so a value taken from
            // the wrong master shows up in the checks.
            for (int32_t m = 0; m < masters; ++m) g->SetAdvance(m, ShortPoint(static_cast<int16_t>(500 + 100 * m), 0));
            font->glyphs.Append(std::move(g));
        }
        // The arrays are kMaxMasters long and the unnamed entries are zero, so a font made with
        // three masters has 0 for each pair in its third master.
        int16_t ab[kMaxMasters] = {-50, -70}, fb[kMaxMasters] = {-11, -12}, ff[kMaxMasters] = {-21, -22},
                af[kMaxMasters] = {-31, -32};
        font->GlyphAt(0)->AppendKernPair(1, ab);
        font->GlyphAt(0)->AppendKernPair(2, af);
        font->GlyphAt(2)->AppendKernPair(3, fb);
        font->GlyphAt(2)->AppendKernPair(2, ff);
        // Adding m makes these metrics distinct per master too: ascenders are 700 and 701,
        // descenders -200 and -201.
        for (int32_t m = 0; m < masters; ++m) {
            MasterParams& p = font->masterParams.masters[m];
            p.ascender = 700 + m;
            p.descender = -200 - m;
            p.xHeight = 450 + m;
            p.capHeight = 650 + m;
        }
        font->predefinedInstanceCount = 2;
        font->predefinedInstances[0][0] = 300;
        font->predefinedInstances[1][0] = 700;
        font->RebuildSlots();
        return font;
    }
};

TEST_F(MmmFiles, DocumentedExample)
{
    auto font = MakeFont();
    // Only A, B and foo, one pair A-B.
    font->GlyphAt(0)->ClearKerning();
    // With foo's pairs gone no unencoded pair is left, which is why the KI count, the offset at
    // 328 and the one at 132 + 12 in each master block are expected to be 0. Clearing also comes
    // before the deletion, since foo has a pair with fooalt, the glyph at index 3.
    font->GlyphAt(2)->ClearKerning();
    font->DeleteGlyphs(3, 3);
    int16_t ab[kMaxMasters] = {-50, -70};
    font->GlyphAt(0)->AppendKernPair(1, ab);
    TempFolder dir;
    const auto path = dir / "GranolaMM.mmm";
    ASSERT_TRUE(testing::Succeeded(WriteMmmFile(*font, path.c_str(), 0)));
    std::vector<uint8_t> b;
    ASSERT_TRUE(ReadWholeFile(path.string(), b).Ok());
    EXPECT_EQ(U16At(b, 0), 263);
    EXPECT_EQ(U16At(b, 2), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[76])), "001.000");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[84])), "Granola-MM");
    EXPECT_EQ(b[165], 2);  // a weight axis
    EXPECT_EQ(b[166], 0x20);
    EXPECT_EQ(U16At(b, 170), 65);
    EXPECT_EQ(U16At(b, 172), 66);
    EXPECT_EQ(U16At(b, 178), 1);   // KP
    EXPECT_EQ(U16At(b, 182), 1);   // E
    // Four bytes of names: "foo" and its terminator, found at 376 below.
    EXPECT_EQ(U16At(b, 184), 4);   // P
    EXPECT_EQ(U16At(b, 186), 0);   // KI
    EXPECT_EQ(U32At(b, 192), 644u);
    EXPECT_EQ(U16At(b, 196), 1);
    EXPECT_EQ(U16At(b, 198), 2);
    EXPECT_EQ(U16At(b, 200), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[202]), 5), "Grano");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[208])), "GranoMM");
    EXPECT_EQ(U32At(b, 320), 376u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[376]), 4), std::string("foo\0", 4));
    EXPECT_EQ(U32At(b, 324), 380u);
    // One pair takes two bytes, left code first: 0x41 (A) then 0x42 (B), which read as a
    // little-endian word give 0x4241.
    EXPECT_EQ(U16At(b, 380), 0x4241);
    EXPECT_EQ(U32At(b, 328), 0u);
    const uint32_t axisTable = U32At(b, 340);
    EXPECT_EQ(axisTable, 384u);
    // Offsets inside the axis table count from the table's own start, not from the file's, so the
    // axis record lies at 384 + 4 = 388.
    EXPECT_EQ(U32At(b, axisTable), 4u);
    const size_t axis = axisTable + 4;
    // A record of 108 fixed bytes is followed by two 8-byte entries that map design coordinates to
    // normalized ones. The second entry maps 800 to 65536, which is 1.0 in 16.16 fixed point.
    EXPECT_EQ(U16At(b, axis), 108 + 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[axis + 34])), "Weight");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[axis + 66])), " wt ");
    EXPECT_EQ(I16At(b, axis + 72), 200);
    EXPECT_EQ(I16At(b, axis + 74), 800);
    EXPECT_EQ(U32At(b, axis + 100), 108u);
    EXPECT_EQ(I16At(b, axis + 108 + 8), 800);
    EXPECT_EQ(U32At(b, axis + 108 + 12), 65536u);
    const uint32_t masterTable = U32At(b, 344);
    EXPECT_EQ(masterTable, axis + 124);
    // After 152 fixed bytes come 6 for the design coordinates, 4 for the widths of A and B, 2 for
    // the width of foo and 2 for the A-B value: 166 in all.
    const uint32_t blockSize = 152 + 6 + 4 + 2 + 2;
    EXPECT_EQ(U32At(b, masterTable), 8u);
    EXPECT_EQ(U32At(b, masterTable + 4), 8u + blockSize);
    // Master offsets are relative to the master table, so the second block starts at 512 + 8 + 166
    // = 686. The offsets within a block are in turn relative to that block.
    const size_t m1 = masterTable + 8 + blockSize;
    EXPECT_EQ(I16At(b, m1 + 32), 701);
    // The descender is stored without its sign: -201 in the font is 201 in the file.
    EXPECT_EQ(I16At(b, m1 + 48), 201);
    EXPECT_EQ(U32At(b, m1 + 132), 152u + 6);
    EXPECT_EQ(U32At(b, m1 + 136), 152u + 6 + 4);
    EXPECT_EQ(U32At(b, m1 + 140), 152u + 6 + 4 + 2);
    EXPECT_EQ(U32At(b, m1 + 144), 0u);
    EXPECT_EQ(I16At(b, m1 + 152 + 4), 800);       // design coordinate of master 1
    EXPECT_EQ(I16At(b, m1 + 158), 600);           // width of A in master 1
    EXPECT_EQ(I16At(b, m1 + 164), -70);           // the A-B value in master 1
    const uint32_t names = U32At(b, 348);
    EXPECT_EQ(names, masterTable + 8 + 2 * blockSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[names])), "500 WT");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[names + 32])), "300 WT");
    // Three names of 32 bytes end the file, one more than the font's two instances because 500 is
    // put in front. The total is 852 + 96 = 948 bytes.
    EXPECT_EQ(b.size(), names + 3 * 32);
}

TEST_F(MmmFiles, WriteThenReadRestoresMetricsKerningAndInstances)
{
    auto font = MakeFont();
    TempFolder dir;
    const auto path = dir / "g.mmm";
    ASSERT_TRUE(testing::Succeeded(WriteMmmFile(*font, path.c_str(), 0)));

    auto back = MakeFont();
    // The target starts without kerning, master metrics or instances, so what is compared below
    // has to come from the file and not from MakeFont.
    for (int32_t i = 0; i < back->GlyphCount(); ++i) back->GlyphAt(i)->ClearKerning();
    for (int32_t m = 0; m < 2; ++m) back->masterParams.masters[m] = MasterParams();
    back->predefinedInstanceCount = 0;
    ASSERT_TRUE(testing::Succeeded(ReadMmmFile(*back, path.c_str(), MMM_READ_NAMES | MMM_READ_KERNING)));
    for (int32_t m = 0; m < 2; ++m) {
        const MasterParams& p = back->masterParams.masters[m];
        EXPECT_EQ(p.ascender, 700 + m);
        EXPECT_EQ(p.descender, -200 - m);
        EXPECT_EQ(p.xHeight, 450 + m);
        EXPECT_EQ(p.capHeight, 650 + m);
    }
    // A-B (encoded) and foo-fooalt, foo-foo (unencoded, index 0 on the right)
    // come back; A-foo, between the two kinds, is not in the file.
    const CGlyph* a = back->GlyphAt(0);
    ASSERT_EQ(a->KernPairCount(), 1);
    EXPECT_EQ(a->KernKeys().Get(0), 1);
    EXPECT_EQ(a->KernValueAt(0, 0), -50);
    EXPECT_EQ(a->KernValueAt(0, 1), -70);
    const CGlyph* foo = back->GlyphAt(2);
    ASSERT_EQ(foo->KernPairCount(), 2);
    // Kerning keys are glyph indices in the font, so the reader has to turn the file's separate
    // numbering of unencoded glyphs back into 3 (fooalt) and 2 (foo).
    EXPECT_EQ(foo->KernKeys().Get(0), 3);
    EXPECT_EQ(foo->KernValueAt(0, 1), -12);
    EXPECT_EQ(foo->KernKeys().Get(1), 2);
    EXPECT_EQ(foo->KernValueAt(1, 0), -21);
    ASSERT_EQ(back->predefinedInstanceCount, 3);
    EXPECT_EQ(back->predefinedInstances[0][0], 500);
    EXPECT_EQ(back->predefinedInstances[1][0], 300);
    EXPECT_EQ(back->predefinedInstances[2][0], 700);
    // MakeFont sets no menu name; the writer shortens the family name "Granola MM" to this one.
    EXPECT_STREQ(back->fontInfo.menuName.Get(), "GranoMM");
    EXPECT_EQ(back->fontInfo.windowsFamily, 2);
}

TEST_F(MmmFiles, AnotherMasterCountChangesOnlyTheNames)
{
    auto font = MakeFont();
    // MakeFont gives the target charset kind 0, and its Windows family is zeroed below, so finding
    // 3 and 2 there shows that the names were taken although the call returns -1.
    font->fontInfo.charsetKind = 3;
    TempFolder dir;
    const auto path = dir / "g.mmm";
    ASSERT_TRUE(testing::Succeeded(WriteMmmFile(*font, path.c_str(), 0)));
    auto three = MakeFont(3);
    three->fontInfo.windowsFamily = 0;
    EXPECT_EQ(ReadMmmFile(*three, path.c_str(), MMM_READ_NAMES | MMM_READ_KERNING).code, -1);
    EXPECT_STREQ(three->fontInfo.menuName.Get(), "GranoMM");
    EXPECT_EQ(three->fontInfo.charsetKind, 3);
    EXPECT_EQ(three->fontInfo.windowsFamily, 2);
    // A-foo never gets into a file, so kerning replaced from this one would leave A with a single
    // pair.
    EXPECT_EQ(three->GlyphAt(0)->KernPairCount(), 2);  // kerning untouched
    EXPECT_EQ(three->masterParams.masters[0].ascender, 700);
    EXPECT_EQ(ReadMmmFile(*three, (dir / "missing.mmm").c_str(), 9).code, -1);
    testing::WriteText(dir / "empty.mmm", "");
    EXPECT_EQ(ReadMmmFile(*three, (dir / "empty.mmm").c_str(), 9).code, -1);
}

TEST_F(MmmFiles, NoEncodingVector)
{
    auto font = MakeFont();
    font->encoding.reset();
    TempFolder dir;
    EXPECT_EQ(WriteMmmFile(*font, (dir / "x.mmm").c_str(), 0).code, -2);
    // The failed write must not leave an empty or partial file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.mmm"));
}

TEST_F(MmmFiles, TruncatedOrDamagedFilesAreRefused)
{
    auto font = MakeFont();
    TempFolder dir;
    const auto path = dir / "g.mmm";
    ASSERT_TRUE(testing::Succeeded(WriteMmmFile(*font, path.c_str(), 0)));
    std::vector<uint8_t> good;
    ASSERT_TRUE(ReadWholeFile(path.string(), good).Ok());
    // Every third prefix length is tried, starting with no bytes at all. Each gets a fresh target,
    // so a change made by one read cannot hide in the next.
    for (size_t n = 0; n < good.size(); n += 3) {
        auto target = MakeFont();
        const IoStatus st = ReadMmmBytes(*target, std::span<const uint8_t>(good.data(), n), 9);
        EXPECT_NE(st.code, 0) << n;
        EXPECT_FALSE(st.reason.empty());
        EXPECT_EQ(target->GlyphAt(0)->KernPairCount(), 2) << n;  // nothing changed
    }
    // Offsets and counts that point outside the file.
    for (size_t field : {size_t{320}, size_t{324}, size_t{328}, size_t{344}, size_t{348}}) {
        std::vector<uint8_t> bad = good;
        // This is the top byte of a little-endian offset, so the offset becomes at least
        // 0x7F000000, far beyond the end of the file.
        bad[field + 3] = 0x7F;
        auto target = MakeFont();
        // A zero offset stands for an absent table, as at 328 in the documented example, and is
        // skipped; the master and instance name offsets are tested regardless.
        if (U32At(good, field) == 0 && field != 344 && field != 348) continue;
        const IoStatus st = ReadMmmBytes(*target, bad, 9);
        EXPECT_EQ(st.code, 4) << field;
        EXPECT_EQ(target->GlyphAt(0)->KernPairCount(), 2);
    }
    std::vector<uint8_t> bad = good;
    // The count goes from 1 to 255, which calls for 510 bytes of values in each master block. The
    // last block has only its few values and the instance names after that point, so the read
    // would run off the end.
    bad[178] = 0xFF;  // KP count
    auto target = MakeFont();
    EXPECT_EQ(ReadMmmBytes(*target, bad, 9).code, 4);
}

}  // namespace
}  // namespace morvane
