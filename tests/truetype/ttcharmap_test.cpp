// cmap, name, post, kern and OS/2: hand-made cases, the installed fonts
// against fontTools, and malformed tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <sstream>

#include "truetype/ttcmap.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttkern.h"
#include "truetype/ttname.h"
#include "truetype/ttos2.h"
#include "truetype/ttpost.h"
#include "truetype/ttregistry.h"
#include "tt_helpers.h"

using namespace morvane;
using namespace morvane::tttest;

namespace {

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave the helper and the test would run on. The last statement has no semicolon, so the caller
// writes it.
#define REQUIRE_FONTS_AND_FONTTOOLS(fonts)                                                        \
    if ((fonts).empty()) GTEST_SKIP() << "no fonts of fonts-dejavu-core, -liberation2, -freefont"; \
    if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed"

// Writes a subtable the way the oracle prints it, codes ascending and in decimal, for example "map
// 3 1 65:36". Codes on glyph 0 are left out, so unmapped codes do not appear.
std::string MapLine(TTcmapSubtable* s, int platform, int encoding)
{
    std::ostringstream o;
    o << "map " << platform << " " << encoding;
    for (uint32_t c = 0; c < s->EntryCount(); ++c)
        if (s->glyphIndex[c]) o << " " << c << ":" << s->glyphIndex[c];
    return o.str();
}

// A full table of 65536 glyph indices with the code as index, 0 meaning unmapped. If a code is
// given twice, the later pair wins.
std::vector<uint16_t> Entries(std::initializer_list<std::pair<uint32_t, uint16_t>> mapped)
{
    std::vector<uint16_t> e(65536, 0);
    for (const auto& [c, g] : mapped) e[c] = g;
    return e;
}

TEST(TTCmapTest, SegmentsFollowTheRunsOfGlyphIndices)
{
    // 0x20..0x22 -> 3, 4, 9; 0x23, 0x24 unmapped; 0x25..0x28 -> 10..13.
    const auto e = Entries({{0x20, 3}, {0x21, 4}, {0x22, 9}, {0x25, 10}, {0x26, 11}, {0x27, 12}, {0x28, 13}});
    BeBuilder b;
    // Codes 0x25 to 0x28 run in step with their glyphs and need just a delta: 10 - 0x25 = -27,
    // written 0xFFE5. Codes 0x20 to 0x22 jump from 4 to 9, so that segment points into the glyph
    // array at the end.
    WriteFormat4Body(e, b);
    BeCursor c(b.Vector());
    std::vector<uint16_t> words;
    while (!c.AtEnd()) words.push_back(c.U16());
    // Three segments with the closing one: twice the count is 6, the search range 4, the selector
    // 1 and the shift 6 - 4 = 2. Then come the end codes, a zero word, start codes, deltas and
    // range offsets. The offset 6 counts from its own word, three words on to the glyphs 3, 4, 9.
    const std::vector<uint16_t> expect = {6,    4,      1,      2,      0x22, 0x28, 0xFFFF, 0, 0x20, 0x25, 0xFFFF,
                                          0,    0xFFE5, 1,      6,      0,    0,    3,      4, 9};
    EXPECT_EQ(words, expect);

    const auto letters = [] {
        std::vector<uint16_t> v(65536, 0);
        for (uint32_t k = 0; k < 26; ++k) v[0x41 + k] = static_cast<uint16_t>(36 + k);
        return v;
    }();
    // All 26 letters keep the same distance to their glyphs, so one delta segment covers them. The
    // closing segment for 0xFFFF is not part of this list.
    const auto segs = BuildCmapSegments(letters);
    ASSERT_EQ(segs.size(), 1u);
    EXPECT_TRUE(segs[0].delta);
    // A gap of 4 unmapped codes stays inside a segment; one of 5 separates.
    EXPECT_EQ(BuildCmapSegments(Entries({{10, 5}, {11, 9}, {16, 3}, {17, 1}})).size(), 1u);
    // An unmapped code inside a segment costs one word of the glyph array and a further segment
    // costs four, so a gap of 4 breaks even and one of 5 does not.
    EXPECT_EQ(BuildCmapSegments(Entries({{10, 5}, {11, 9}, {17, 3}, {18, 1}})).size(), 2u);
    // A glyph of 0xFFFF itself goes into the closing segment's delta.
    BeBuilder closing;
    // Deltas work modulo 65536: 0x174 - 0xFFFF gives 0x0175, and 7 - 0x41 gives 0xFFC6. The range
    // offset 4 of the middle segment leads two words on, to the glyph 9.
    WriteFormat4Body(Entries({{0x41, 7}, {0xFFFE, 9}, {0xFFFF, 0x174}}), closing);
    BeCursor cc(closing.Vector());
    std::vector<uint16_t> cw;
    while (!cc.AtEnd()) cw.push_back(cc.U16());
    const std::vector<uint16_t> closingExpect = {6,      4,      1, 2,      0x41, 0xFFFE, 0xFFFF, 0, 0x41,
                                                 0xFFFE, 0xFFFF, 0xFFC6, 0, 0x0175, 0,    4,      0,      9};
    EXPECT_EQ(cw, closingExpect);
    BeBuilder empty;
    // With nothing mapped the closing segment remains, so twice the count is 2, the search range
    // is 2, and selector and shift are 0.
    WriteFormat4Body(std::vector<uint16_t>(65536, 0), empty);
    EXPECT_EQ(std::vector<uint8_t>(empty.Vector().begin(), empty.Vector().begin() + 8),
              (std::vector<uint8_t>{0, 2, 0, 2, 0, 0, 0, 0}));
}

TEST(TTCmapTest, SubtablesByPlatformAndRecordsInOrder)
{
    TTF font;
    auto* cmap = font.GetTableAs<cmapTABLE>(TT_cmap);
    // GetSubtable makes a subtable that is not there yet, in the format that belongs to its pair.
    // A pair it does not know, such as (7, 7) below, gives null.
    TTcmapSubtable* sj = cmap->GetSubtable(3, 2);
    ASSERT_NE(sj, nullptr);
    EXPECT_EQ(sj->format, 2);
    EXPECT_EQ(sj->EntryCount(), 65536u);
    EXPECT_STREQ(sj->Record(0)->GetName(), "Microsoft, ShiftJIS");
    EXPECT_EQ(cmap->GetSubtable(7, 7), nullptr);
    TTcmapSubtable* mac = cmap->GetSubtable(1, 0);
    // MapCode returns a reference even for a code the format cannot hold; the write is dropped and
    // the code still reads as 0.
    mac->MapCode(0x1234) = 7;  // beyond a format 0 table: lost
    EXPECT_EQ(mac->MapCode(0x1234), 0);
    TTcmapSubtable* win = cmap->AddSubtable(3, 1, 4);
    // The pair (3, 1) was added just above; a second subtable for the same pair is refused,
    // whatever the format.
    EXPECT_EQ(cmap->AddSubtable(3, 1, 0), nullptr);
    cmap->AddSubtable(0, 0, 0);
    mac->MapCode('A') = 300;  // no byte holds it: written unmapped
    mac->MapCode('B') = 37;
    win->MapCode(0x263A) = 5;
    // Format 2 tells one-byte from two-byte codes by the first byte. 0x81 has to be marked as a
    // lead byte for 0x8140 to be written, while 'A' stays a one-byte code.
    sj->leadByte[0x81] = 1;
    sj->MapCode(0x8140) = 6;
    sj->MapCode('A') = 8;

    font.SetFixedTime(1700000000);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(font.WriteToBytes(bytes), 1) << font.Status().Message();
    TTF back;
    ASSERT_EQ(back.ReadFromBytes(bytes), 1) << back.Status().Message();
    auto* again = back.GetTableAs<cmapTABLE>(TT_cmap);
    EXPECT_EQ(again->FindSubtable(1, 0)->MapCode('A'), 0);
    EXPECT_EQ(again->FindSubtable(1, 0)->MapCode('B'), 37);
    EXPECT_EQ(again->FindSubtable(3, 1)->MapCode(0x263A), 5);
    EXPECT_EQ(again->FindSubtable(3, 2)->MapCode(0x8140), 6);
    EXPECT_EQ(again->FindSubtable(3, 2)->MapCode('A'), 8);
    // Records in platform and encoding order: (0,0), (1,0), (3,1), (3,2).
    const size_t at = static_cast<size_t>(again->DirectoryOffset());
    BeCursor c(bytes);
    // Skips the version and the record count. A record is platform, encoding and a 32-bit offset.
    c.Seek(at + 4);
    std::vector<std::pair<int, int>> order;
    for (int k = 0; k < 4; ++k) {
        // Two declarators in one declaration are evaluated from left to right, so the platform is
        // read before the encoding. As two arguments of one call their order would be open.
        const int p = c.U16(), e = c.U16();
        c.U32();
        order.emplace_back(p, e);
    }
    // The subtables were made in the order (3,2), (1,0), (3,1), (0,0), so this order comes from
    // the sorting and not from the calls.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {3, 1}, {3, 2}}));
}

TEST(TTKernTest, PairsSortAndSearchValues)
{
    TTF font;
    auto* kern = static_cast<kernTABLE*>(font.EnsureTable(TT_kern));
    kern->SetPair(0, 10, 20, -50);
    // The same left and right glyph again: the value is replaced and no second pair is added.
    kern->SetPair(0, 10, 20, -60);
    ASSERT_EQ(kern->SubtableCount(), 1);
    EXPECT_EQ(kern->Subtable(0)->NPairs(), 1);
    EXPECT_EQ(kern->Subtable(0)->pairs[0].value, -60);
    EXPECT_EQ(kern->Subtable(0)->coverage, 1);
    // Number of pairs, search range, selector and shift, at 6 bytes a pair. For 5 pairs the
    // largest power of two is 4: 4 * 6 = 24, log2 4 = 2, (5 - 4) * 6 = 6. No pairs are treated as
    // a power of 1, so the shift is -6, which is 65530 in 16 bits.
    const std::tuple<int, int, int, int> cases[] = {{5, 24, 2, 6}, {1, 6, 0, 0}, {0, 6, 0, 65530}};
    for (const auto& [n, sr, es, rs] : cases) {
        TTkernSubtable s;
        s.coverage = 1;
        for (int k = 0; k < n; ++k) s.AppendPair({static_cast<uint16_t>(k), 1, 0});
        s.ComputeSearchValues();
        EXPECT_EQ(s.searchRange, sr);
        EXPECT_EQ(s.entrySelector, es);
        EXPECT_EQ(s.rangeShift, rs);
        EXPECT_EQ(s.ComputeLength(), 14 + 6 * n);
    }
    TTkernSubtable s;
    s.AppendPair({3, 1, 0});
    s.AppendPair({1, 7, 0});
    s.AppendPair({1, 2, 0});
    s.AppendPair({0x8000, 0, 0});
    s.AppendPair({0x7FFF, 0, 0});
    // Sorted by left glyph and then by right. The last two pairs show that glyphs compare as
    // unsigned numbers: as signed ones 0x8000 would come first.
    s.SortPairs();
    EXPECT_EQ(s.pairs[0].right, 2);
    EXPECT_EQ(s.pairs[1].right, 7);
    EXPECT_EQ(s.pairs[2].left, 3);
    EXPECT_EQ(s.pairs[3].left, 0x7FFF);
    EXPECT_EQ(s.pairs[4].left, 0x8000);

    // More pairs than one subtable holds go out as several, each valid.
    for (int k = 0; k < 12000; ++k) kern->SetPair(0, static_cast<uint16_t>(k / 100), static_cast<uint16_t>(k % 100), 1);
    // A subtable's length is a 16-bit field, so one holds at most (65535 - 14) / 6 = 10920 pairs;
    // the 12000 set above need two.
    BeBuilder out;
    kern->SetState(TT_SOURCE_CALCULATED);
    ASSERT_EQ(kern->WriteToFile(&out), 1);
    BeCursor c(out.Vector());
    c.U16();
    EXPECT_EQ(c.U16(), 2);
    size_t total = 0;
    // Walks the written subtables: version, length, coverage and pair count, then the three search
    // values (6 bytes) and the pairs. A length that had wrapped around 16 bits would not equal 14
    // + 6 * n.
    for (int t = 0; t < 2; ++t) {
        c.U16();
        const uint16_t length = c.U16();
        c.U16();
        const uint16_t n = c.U16();
        EXPECT_EQ(length, 14 + 6 * n);
        total += n;
        c.Skip(6 + 6u * n);
    }
    EXPECT_EQ(total, 12000u);  // (10, 20) was set again, not added
}

// Names of the standard Macintosh set are written as their index in it, others as strings with a
// length byte in front.
TEST(TTPostTest, NamesBecomeStandardIndexesOrStrings)
{
    TTF font;
    font.SetFixedTime(1700000000);
    auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
    const char* names[] = {".notdef", "space", "nonbreakingspace", "nbspace", "Euro", "Euro"};
    for (const char* n : names) glyf->AddGlyph(std::make_unique<TTGLYPH>())->name.SetName(n);
    std::vector<uint8_t> storage;
    auto* post = font.GetTableAs<postTABLE>(TT_post);
    // Three names are not standard ones: "nbspace" takes 1 + 7 bytes and "Euro" twice 1 + 4, 18 in
    // all. The repeated name gets a string of its own.
    EXPECT_EQ(post->BuildGlyphNameStrings(storage), 18);
    // The standard set has the indices 0 to 257, so the first own string is 258 and the two "Euro"
    // follow as 259 and 260.
    const int expect[] = {0, 3, 172, 258, 259, 260};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(glyf->Glyph(i)->name.Index(), expect[i]) << i;
    EXPECT_EQ(std::vector<uint8_t>(storage.begin(), storage.begin() + 8),
              (std::vector<uint8_t>{7, 'n', 'b', 's', 'p', 'a', 'c', 'e'}));
    // The length byte holds at most 255, so a name of 256 characters makes the whole call fail
    // with -1.
    glyf->Glyph(5)->name.SetName(std::string(256, 'x').c_str());
    EXPECT_EQ(post->BuildGlyphNameStrings(storage), -1);
    EXPECT_EQ(post->Error(), TT_ERR_BAD_DATA);
}

TEST(TTNameTest, RecordsKeepTheirTextsAndPlatforms)
{
    TTNameRecord win(3, 1, 0x409, 1, nullptr);
    const uint8_t ab[] = {0x00, 0x41, 0x00, 0x42, 0x00};
    // Five bytes for 16-bit characters: two characters and an odd byte, which is ignored.
    win.SetData(ab, 5);
    EXPECT_STREQ(win.GetText(), "AB");
    EXPECT_EQ(win.GetUnicode(), u"AB");
    EXPECT_STREQ(win.GetDescription(), "FontFamily (Microsoft, Unicode, English (American))");
    // Platform 0 is 16-bit as well; a character outside the code page is kept.
    TTNameRecord uni(0, 3, 0, 4, nullptr);
    const uint8_t smile[] = {0x26, 0x3A, 0x00, 0x78};
    uni.SetData(smile, 4);
    EXPECT_EQ(uni.GetUnicode(), u"\u263Ax");
    TTF font;
    auto* name = font.GetTableAs<nameTABLE>(TT_name);
    name->SetRecord(win);
    name->SetRecord(uni);
    name->SetRecord(TTNameRecord(1, 0, 0, 2, "Regular"));
    // Same platform, encoding, language and name as the record before, so it takes that record's
    // place and the count stays at 3.
    name->SetRecord(TTNameRecord(1, 0, 0, 2, "Bold"));
    EXPECT_EQ(name->RecordCount(), 3);
    EXPECT_STREQ(name->FindText(-1, 2, 1), "Bold");
    // A name that no record has gives an empty string and not null.
    EXPECT_STREQ(name->FindText(-1, 9, 1), "");
    BeBuilder b;
    ASSERT_EQ(name->WriteToFile(&b), 1);
    // Format 0, three records, and the texts beginning at 6 + 3 * 12 = 42.
    const std::vector<uint8_t> expect = {0, 0, 0, 3, 0, 42};
    EXPECT_EQ(std::vector<uint8_t>(b.Vector().begin(), b.Vector().begin() + 6), expect);
    // All three texts take 4 bytes, so they lie at 0, 4 and 8. The odd fifth byte of "AB" is not
    // written, or a length or offset here would differ.
    EXPECT_EQ(name->Record(1)->offset, 4);
    EXPECT_EQ(name->Record(2)->offset, 8);
    EXPECT_EQ(name->Record(2)->length, 4);
}

TEST(TTOS2Test, DefaultsAverageWidthAndExtremes)
{
    TTF font;
    // Set before Reset because the defaults are scaled from it. With 1000 units they read as
    // thousandths of the em: a subscript width of 100 is a tenth.
    font.GetTableAs<headTABLE>(TT_head)->unitsPerEm = 1000;
    auto* os2 = font.GetTableAs<OS2TABLE>(TT_OS2);
    os2->Reset();
    EXPECT_EQ(os2->ySubscriptXSize, 100);
    EXPECT_EQ(os2->ySubscriptYOffset, 140);
    EXPECT_EQ(os2->ySuperscriptYOffset, 470);
    EXPECT_EQ(os2->yStrikeoutSize, 50);
    EXPECT_EQ(os2->yStrikeoutPosition, 250);
    EXPECT_EQ(os2->sTypoDescender, -170);
    auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
    auto* win = font.GetTableAs<cmapTABLE>(TT_cmap)->GetSubtable(3, 1);
    const char* letters = "abcdefghijklmnopqrstuvwxyz";
    for (int k = 0; k < 27; ++k) {
        TTGLYPH* g = glyf->AddGlyph(std::make_unique<TTGLYPH>());
        g->name.SetName(k < 26 ? std::string(1, letters[k]).c_str() : "space");
        g->advanceWidth = k < 26 ? 500 : 250;
        // The fourth glyph reaches down to -300 and the sixth up to 1200, while the others span 0
        // to 700, so the two extremes come from different glyphs.
        g->AddContour(std::vector<TTPoint>{TTPoint{1, 0, static_cast<int16_t>(k == 3 ? -300 : 0)},
                                           TTPoint{1, 10, static_cast<int16_t>(k == 5 ? 1200 : 700)}});
        g->ComputeBounds();
        // The index wraps at 26, so the space glyph is mapped at 0x41 over the first letter's
        // glyph and the codes stay within 0x41 to 0x5A.
        win->MapCode(0x41 + static_cast<uint32_t>(k % 26)) = static_cast<uint16_t>(k);
    }
    os2->Recalculate();
    // The weighted average of the early OS/2 versions: the letters weigh 834 in a thousand and the
    // space 166, so (834 * 500 + 166 * 250) / 1000 = 458 after cutting the fraction. The glyphs
    // are picked by name, as the codes mapped here are capitals.
    EXPECT_EQ(os2->xAvgCharWidth, 458);
    EXPECT_EQ(os2->usWinAscent, 1200);
    EXPECT_EQ(os2->usWinDescent, 300);
    EXPECT_EQ(os2->usFirstCharIndex, 0x41);
    EXPECT_EQ(os2->usLastCharIndex, 0x5A);
    os2->usWinAscent = 1300;  // within a tenth: kept
    os2->Recalculate();
    EXPECT_EQ(os2->usWinAscent, 1300);
    // The argument is the percentage of a range's codes that must be mapped. 26 of 128 is about 20
    // %, well above 5, and the range of bit 1 has no mapped code.
    os2->SetUnicodeRanges(5);
    EXPECT_TRUE(os2->IsUnicodeRangeBitSet(0));  // 26 of 128 codes
    EXPECT_FALSE(os2->IsUnicodeRangeBitSet(1));
    glyf->Glyph(4)->name.SetName("a");  // "a" twice: the plain average
    os2->Recalculate();
    EXPECT_EQ(os2->xAvgCharWidth, (26 * 500 + 250) / 27);
    // One past the last bit of each field, as the code page bits are 0 to 63 and the range bits 0
    // to 127. Both calls must change nothing.
    os2->SetCodePageBit(64, 1);
    os2->SetUnicodeRangeBit(128, 1);
    EXPECT_EQ(os2->codepagerange[1], 0u);
}

// ---- malformed tables ------------------------------------------------------

// A font of one table with the given bytes (beside head, so it reads).
std::vector<uint8_t> OneTableFont(const char* tag, const std::vector<uint8_t>& table)
{
    // The header for two tables: the search range is 2 * 16 = 32, the selector 1 and the shift 0.
    // The directory of two 16-byte entries follows, so the first table begins at 12 + 32.
    BeBuilder b;
    b.U32(0x00010000).U16(2).U16(32).U16(1).U16(0);
    const uint32_t first = 12 + 32;
    const char* tags[2] = {tag, "head"};
    const uint32_t lengths[2] = {static_cast<uint32_t>(table.size()), 54};
    // Directory entries stand in the order of their tags, so cmap and OS/2 go before head, while
    // name and post go after it. Both loops use the same order, in which i = 0 is the given table
    // and i = 1 is head.
    const bool tagFirst = std::strcmp(tag, "head") < 0;
    uint32_t at = first;
    for (int k = 0; k < 2; ++k) {
        const int i = tagFirst ? k : 1 - k;
        b.Bytes(tags[i], 4).U32(0).U32(at).U32(lengths[i]);
        // Tables begin at multiples of four, so 54 bytes take up 56. The padding written in the
        // second loop has to agree with this, or the second offset would point at the wrong place.
        at += (lengths[i] + 3) & ~3u;
    }
    for (int k = 0; k < 2; ++k) {
        const int i = tagFirst ? k : 1 - k;
        if (i == 0) {
            b.Bytes(table.data(), table.size());
        } else {
            b.Zeros(54);
        }
        b.Zeros((4 - b.Size() % 4) % 4);
    }
    return b.Release();
}

TEST(TTCharMapTest, MalformedTablesGiveErrorCodes)
{
    // The sub-header starts at code 200 and counts 100 codes, which would end at 300.
    BeBuilder f2;  // format 2 whose sub-header runs past 256 codes
    f2.U16(0).U16(1).U16(3).U16(2).U32(12);
    f2.U16(2).U16(6 + 512 + 8 + 2).U16(0);
    for (int k = 0; k < 256; ++k) f2.U16(0);
    f2.U16(200).U16(100).U16(0).U16(2).U16(0);
    // The end codes 0x50, 0x40 do not rise, and the second segment, 0x30 to 0x40, lies inside the
    // first, 0x20 to 0x50. The length of 40 bytes is right, so the order of the segments is the
    // one thing wrong.
    BeBuilder f4;  // format 4 with overlapping segments
    f4.U16(0).U16(1).U16(3).U16(1).U32(12);
    f4.U16(4).U16(16 + 8 * 3).U16(0).U16(6).U16(4).U16(1).U16(2);
    f4.U16(0x50).U16(0x40).U16(0xFFFF).U16(0).U16(0x20).U16(0x30).U16(0xFFFF).U16(1).U16(1).U16(1).U16(0).U16(0).U16(0);
    // The table has 6 + 12 = 18 bytes, but its strings are said to begin at 400.
    BeBuilder nm;  // name string storage past the table
    nm.U16(0).U16(1).U16(400).U16(3).U16(1).U16(0x409).U16(1).U16(2).U16(0);
    // The strings begin at 18 as they should, but the record claims 20 bytes where 2 are present.
    BeBuilder nm2;  // a name string past the storage
    nm2.U16(0).U16(1).U16(18).U16(3).U16(1).U16(0x409).U16(1).U16(20).U16(0).U16(0x41);
    // The length byte announces 9 characters and 3 follow.
    BeBuilder pt;  // post 2.0 whose names run past the table
    pt.U32(0x00020000).Zeros(28).U16(0).U8(9).Bytes("abc", 3);
    // 2 + 84 = 86 bytes are all that version 1 needs; version 3 has further fields behind them.
    BeBuilder os;  // OS/2 version 3 cut to version 1's size
    os.U16(3).Zeros(84);
    // The length 0x0001000A has 10 in its low half, just the bytes present here, so a reader that
    // kept 16 bits of it would find nothing wrong.
    BeBuilder f14;  // variation sequences whose 32-bit length runs past the table
    f14.U16(0).U16(1).U16(0).U16(5).U32(12);
    f14.U16(14).U32(0x0001000A).U32(0);
    // The group runs from 0x10FFF0 to 0x200000, past 0x10FFFF; its length of 16 + 12 = 28 bytes is
    // right.
    BeBuilder f12;  // a group beyond the last Unicode value
    f12.U16(0).U16(1).U16(3).U16(10).U32(12);
    f12.U16(12).U16(0).U32(28).U32(0).U32(1).U32(0x10FFF0).U32(0x200000).U32(1);
    const std::tuple<const char*, const char*, std::vector<uint8_t>, int> cases[] = {
        {"cmap format 14", "cmap", f14.Vector(), TT_ERR_SHORT_READ},
        {"cmap format 12", "cmap", f12.Vector(), TT_ERR_BAD_DATA},
        {"cmap format 2", "cmap", f2.Vector(), TT_ERR_BAD_DATA},
        {"cmap format 4", "cmap", f4.Vector(), TT_ERR_BAD_DATA},
        {"name storage", "name", nm.Vector(), TT_ERR_BAD_DATA},
        {"name string", "name", nm2.Vector(), TT_ERR_BAD_DATA},
        {"post names", "post", pt.Vector(), TT_ERR_SHORT_READ},
        {"OS/2 version 3 of 86 bytes", "OS/2", os.Vector(), TT_ERR_SHORT_READ},
    };
    for (const auto& [what, tag, table, error] : cases) {
        TTF font;
        // The result is judged by Error() and the reason below. The reason has to be filled in for
        // each kind of damage, since it is what a message can show.
        font.ReadFromBytes(OneTableFont(tag, table));
        EXPECT_EQ(font.Error(), error) << what << ": " << font.Status().Message();
        EXPECT_FALSE(font.Status().reason.empty()) << what;
    }
}

TEST(TTCharMapTest, SubtablesOfFormatsNotHeldAreReportedNotFailed)
{
    // (3,10) format 13, (7,1) format 4 (a pair without a row) and a (3,1)
    // format 4 that is kept; a format 14 of 70 000 bytes keeps its length.
    BeBuilder t;
    // Four records of 8 bytes after a header of 4 put the first subtable at 36. The format 4
    // subtable follows after 70000 bytes and the format 13 one 32 bytes later.
    t.U16(0).U16(4);
    t.U16(0).U16(5).U32(36).U16(3).U16(1).U32(36 + 70000).U16(3).U16(10).U32(36 + 70000 + 32);
    // Points at the same bytes as the (3,1) record. That one is kept and this one dropped, so the
    // pair decides and not the data.
    t.U16(7).U16(1).U32(36 + 70000);
    // The header has 10 bytes and the selector record 11, hence the list at 21. An empty list and
    // zeros fill the subtable up to its stated 70000 bytes.
    t.U16(14).U32(70000).U32(1).U24(0xFE00).U32(0).U32(21);  // one selector, its non-default list at 21
    t.U32(0).Zeros(70000 - 21 - 4);
    t.U16(4).U16(32).U16(0).U16(4).U16(4).U16(1).U16(0);  // 'A' to glyph 1, then the closing segment
    // The delta maps 'A' to 0x41 + 0xFFC0 = 0x10001, which is glyph 1 in 16 bits.
    t.U16(0x41).U16(0xFFFF).U16(0).U16(0x41).U16(0xFFFF).U16(0xFFC0).U16(1).U16(0).U16(0);
    t.U16(13).U16(0).U32(28).U32(0).U32(1).U32(0x41).U32(0x10041).U32(1);
    TTF font;
    ASSERT_EQ(font.ReadFromBytes(OneTableFont("cmap", t.Vector())), 1) << font.Status().Message();
    auto* cmap = font.GetTableAs<cmapTABLE>(TT_cmap);
    ASSERT_NE(cmap->FindSubtable(0, 5), nullptr);
    // 70000 does not fit into 16 bits, so this fails if the length passes through a 16-bit field.
    EXPECT_EQ(cmap->FindSubtable(0, 5)->length, 70000u);
    EXPECT_EQ(cmap->FindSubtable(3, 1)->MapCode(0x41), 1);
    EXPECT_EQ(cmap->FindSubtable(3, 10), nullptr);
    // The load still returns 1; what was left out is listed here with its pair and format, in the
    // order of the records.
    EXPECT_EQ(font.DroppedTables(), (std::vector<std::string>{"cmap (3,10) format 13", "cmap (7,1) format 4"}));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(font.WriteToBytes(bytes), 1) << font.Status().Message();
    TTF back;
    ASSERT_EQ(back.ReadFromBytes(bytes), 1) << back.Status().Message();
    const TTcmapSubtable* uvs = back.GetTableAs<cmapTABLE>(TT_cmap)->FindSubtable(0, 5);
    ASSERT_NE(uvs, nullptr);
    // The bytes must come through writing and reading unchanged, the zeros behind the list
    // included.
    EXPECT_EQ(uvs->body, cmap->FindSubtable(0, 5)->body);
}

// ---- real fonts ------------------------------------------------------------

TEST(TTCharMapRealTest, MappingsEqualFontTools)
{
    const std::vector<std::string> fonts = InstalledFonts();
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    // One run of the oracle covers all fonts, so Python is started once and not per font.
    const auto oracle = RunOracle("cmap", fonts);
    for (const std::string& path : fonts) {
        TTF font(kTTModeOnDemand);
        ASSERT_TRUE(font.OpenFile(path).Ok()) << path << ": " << font.Status().Message();
        auto* cmap = font.GetTableAs<cmapTABLE>(TT_cmap);
        for (const std::string& line : oracle.at(path)) {
            int p, e;
            // Takes just the pair from the start of the line. The mappings are compared below as
            // text, with the same pair put in front by MapLine.
            ASSERT_EQ(std::sscanf(line.c_str(), "map %d %d", &p, &e), 2);
            TTcmapSubtable* s = cmap->FindSubtable(p, e);
            ASSERT_NE(s, nullptr) << path << " (" << p << "," << e << ")";
            EXPECT_EQ(MapLine(s, p, e), line) << path;
        }
    }
}

// Fonts built by fontTools: every subtable, the variation sequences and the
// mappings above U+FFFF decode equally from the source and from our copy.
TEST(TTCharMapRealTest, VariationSequencesAndSupplementaryMappingsRoundTrip)
{
    if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
    TempDir dir;
    const std::string source = BuildFixture(dir, "uvs"), copy = dir.File("copy.ttf");
    TTF font(kTTModeOnDemand);
    ASSERT_TRUE(font.OpenFile(source).Ok()) << font.Status().Message();
    auto* cmap = font.GetTableAs<cmapTABLE>(TT_cmap);
    for (auto [p, e, format] : {std::tuple{0, 3, 4}, {0, 4, 12}, {0, 5, 14}, {3, 1, 4}, {3, 10, 12}}) {
        ASSERT_NE(cmap->FindSubtable(p, e), nullptr) << p << "," << e;
        EXPECT_EQ(cmap->FindSubtable(p, e)->format, format) << p << "," << e;
    }
    // The codes above 0xFFFF: 128512, 131072 and 131073. The same three stand in two subtables,
    // yet the count is 3.
    EXPECT_EQ(cmap->SupplementaryMappings(), 3u);
    EXPECT_EQ(cmap->FindSubtable(3, 10)->MapCode(0x41), 1);
    EXPECT_TRUE(font.DroppedTables().empty());
    font.SetFixedTime(1700000000);
    ASSERT_TRUE(font.SaveFile(copy).Ok()) << font.Status().Message();
    const auto oracle = RunOracle("unicode", {source, copy});
    EXPECT_EQ(oracle.at(copy), oracle.at(source));
    // Keeps the comparison above from passing on two empty lists.
    EXPECT_EQ(oracle.at(source).size(), 10u);
    // The full mapping, codes in decimal. It has to appear twice, once for each of the two format
    // 12 subtables, (0,4) and (3,10).
    const std::string full = "map 65:1 66:3 128512:4 131072:6 131073:6";
    EXPECT_EQ(std::count(oracle.at(copy).begin(), oracle.at(copy).end(), full), 2);
}

// A font without glyph names (post format 3.0) is written without them, so
// that other tools name its glyphs from the character map as before.
TEST(TTCharMapRealTest, FontWithoutGlyphNamesKeepsNone)
{
    if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
    TempDir dir;
    const std::string source = BuildFixture(dir, "post3"), copy = dir.File("copy.ttf");
    TTF font(kTTModeOnDemand);
    ASSERT_TRUE(font.OpenFile(source).Ok()) << font.Status().Message();
    ASSERT_TRUE(font.SaveFile(copy).Ok()) << font.Status().Message();
    // The last table is padded to a multiple of four as well, so the whole file has such a length.
    EXPECT_EQ(ReadBytes(copy).size() % 4, 0u);
    const auto oracle = RunOracle("post", {source, copy});
    EXPECT_EQ(oracle.at(copy), oracle.at(source));
    TTF back(kTTModeOnDemand);
    ASSERT_TRUE(back.OpenFile(copy).Ok()) << back.Status().Message();
    EXPECT_EQ(back.GetTableAs<postTABLE>(TT_post)->FormatType, 0x00030000u);
}

TEST(TTCharMapRealTest, WrittenTablesDecodeEqualInFontTools)
{
    const std::vector<std::string> fonts = SampledFonts(5);
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    TempDir dir;
    // The sources come first and the written copies are added in the same order, so the copy of
    // font k is at fonts.size() + k.
    std::vector<std::string> all = fonts;
    for (size_t k = 0; k < fonts.size(); ++k) {
        TTF font(kTTModeOnDemand);
        font.SetFixedTime(1700000000);
        ASSERT_TRUE(font.OpenFile(fonts[k]).Ok()) << font.Status().Message();
        const std::string out = dir.File(std::to_string(k) + ".ttf");
        ASSERT_TRUE(font.SaveFile(out).Ok()) << fonts[k] << ": " << font.Status().Message();
        all.push_back(out);
    }
    // Sources and copies go through the oracle together, and what it decodes from a copy must
    // equal what it decodes from the source.
    for (const char* cmd : {"unicode", "names", "post", "kern"}) {
        const auto oracle = RunOracle(cmd, all);
        for (size_t k = 0; k < fonts.size(); ++k)
            EXPECT_EQ(oracle.at(all[fonts.size() + k]), oracle.at(fonts[k])) << cmd << " " << fonts[k];
    }
    // The outside checker is optional: without it this loop does not run and the comparisons above
    // decide the test.
    const bool haveValid = HaveFile("/usr/bin/ftvalid");
    for (size_t k = 0; haveValid && k < fonts.size(); ++k) {
        TTF font(kTTModeOnDemand);
        ASSERT_TRUE(font.OpenFile(all[fonts.size() + k]).Ok());
        if (!font.GetTable(TT_kern)) continue;
        // Starts as a failure, because RunCommand leaves the status alone when the command cannot
        // be started.
        int status = -1;
        const std::string out = RunCommand("/usr/bin/ftvalid -t ckern " + Quote(all[fonts.size() + k]) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        // A complaint in the output counts as a failure even when the exit status is 0.
        EXPECT_EQ(out.find("invalid"), std::string::npos) << out;
    }
}

}  // namespace

namespace {

// Splits a line of KEY=VALUE words into a map, values kept as text. The first four characters are
// cut off as a prefix, so the line must be at least that long; words without '=' are passed over.
std::map<std::string, std::string> Os2Fields(const std::string& line)
{
    std::map<std::string, std::string> f;
    std::istringstream in(line.substr(4));
    for (std::string kv; in >> kv;) {
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) f[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    return f;
}

TEST(TTOS2RealTest, TablesRoundTripAndRangesFollowTheMapping)
{
    const std::vector<std::string> fonts = SampledFonts(4);
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    TempDir dir;
    std::vector<std::string> all = fonts;
    std::vector<std::vector<uint8_t>> written;
    for (size_t k = 0; k < fonts.size(); ++k) {
        TTF font(kTTModeOnDemand);
        font.SetFixedTime(1700000000);
        ASSERT_TRUE(font.OpenFile(fonts[k]).Ok());
        const std::string out = dir.File(std::to_string(k) + ".ttf");
        ASSERT_TRUE(font.SaveFile(out).Ok()) << font.Status().Message();
        // Same layout as in the test of the other tables: the copy of font k stands at
        // fonts.size() + k.
        all.push_back(out);
    }
    const auto oracle = RunOracle("os2", all);
    for (size_t k = 0; k < fonts.size(); ++k) {
        SCOPED_TRACE(fonts[k]);
        const auto& a = oracle.at(fonts[k]);
        const auto& b = oracle.at(all[fonts.size() + k]);
        // Two lines per font: the fields, and the range bits that fontTools finds.
        ASSERT_EQ(a.size(), 2u);
        ASSERT_EQ(b.size(), 2u);
        auto fa = Os2Fields(a[0]), fb = Os2Fields(b[0]);
        // Every field of every version is kept; the derived ones are
        // recomputed from the glyphs and the mapping.
        for (const char* derived : {"xAvgCharWidth", "usWinAscent", "usWinDescent", "usFirstCharIndex", "usLastCharIndex"}) {
            // Taken out on both sides, since a source may hold other values than the ones
            // recomputed on writing.
            fa.erase(derived);
            fb.erase(derived);
        }
        EXPECT_EQ(fa, fb);

        // The Unicode-range bits at the lowest threshold against fontTools'
        // intersection, for the fonts whose ranges are Latin only.
        TTF font(kTTModeOnDemand);
        ASSERT_TRUE(font.OpenFile(fonts[k]).Ok());
        auto* os2 = font.GetTableAs<OS2TABLE>(TT_OS2);
        // The lowest threshold, 1 %, comes closest to the rule of fontTools, where one mapped code
        // is enough.
        os2->SetUnicodeRanges(1);
        std::set<int> theirs;
        // Skips the seven characters before the numbers; the loop then ends at the first read that
        // fails.
        std::istringstream in(a[1].substr(7));
        for (int bit; in >> bit;) theirs.insert(bit);
        // fontTools sets a bit for a single mapped code; here a bit needs 1 %
        // of its codes, so ours are theirs but the sparsely covered ranges.
        TTcmapSubtable* win = font.GetTableAs<cmapTABLE>(TT_cmap)->FindSubtable(3, 1);
        ASSERT_NE(win, nullptr);
        for (int bit = 0; bit < 128; ++bit) {
            if (os2->IsUnicodeRangeBitSet(bit)) {
                // A bit set here must be set by fontTools too. The reverse need not hold and is
                // checked by counting.
                EXPECT_TRUE(theirs.count(bit)) << "bit " << bit;
            } else if (theirs.count(bit)) {
                // Counts over all rows of the bit, because several code ranges can share one. The
                // loop ends when the entry function returns null.
                int64_t codes = 0, mapped = 0;
                for (int i = 0; const TTUnicodeRange* row = TTUnicodeRangeEntry(i); ++i)
                    if (row->bit == bit)
                        for (uint32_t c = row->first; c <= row->last; ++c, ++codes) mapped += win->MapCode(c) != 0;
                // Less than 1 %, without dividing: 1 code of 128 gives 100 < 128 and the bit may
                // stay clear, 2 of 128 give 200 and it may not.
                EXPECT_LT(100 * mapped, codes) << "bit " << bit;
            }
        }
    }
}

TEST(TTOS2RealTest, AVersionOneTableRoundTripsByteForByte)
{
    const std::string path = FontPath("dejavu", "DejaVuSans.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    TTF font(kTTModeOnDemand);
    ASSERT_TRUE(font.OpenFile(path).Ok());
    // The test rests on this font having a version 1 table, so another version stops it here.
    ASSERT_EQ(font.GetTableAs<OS2TABLE>(TT_OS2)->version, 1);
    std::vector<uint8_t> out;
    ASSERT_EQ(font.WriteToBytes(out), 1);
    const std::vector<uint8_t> src = ReadBytes(path);
    TTF source(kTTModeOnDemand), back(kTTModeOnDemand);
    // Both byte images are read anew, so that each directory entry is used with the bytes it was
    // read from.
    ASSERT_EQ(source.ReadFromBytes(src), 1);
    ASSERT_EQ(back.ReadFromBytes(out), 1);
    const TTF_TABLE* a = source.GetTable(TT_OS2);
    const TTF_TABLE* b = back.GetTable(TT_OS2);
    // The table may lie at different places in the two files, so each range is cut out by its own
    // offset and length. Unlike the field comparison above, this includes the derived fields.
    EXPECT_EQ(std::vector<uint8_t>(src.begin() + a->DirectoryOffset(), src.begin() + a->DirectoryOffset() + a->DirectoryLength()),
              std::vector<uint8_t>(out.begin() + b->DirectoryOffset(), out.begin() + b->DirectoryOffset() + b->DirectoryLength()));
}

}  // namespace
