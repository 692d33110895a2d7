// The font file object on the installed Debian fonts, checked against
// fontTools, and on hostile files.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "truetype/ttfont.h"
#include "truetype/ttinstr.h"
#include "tt_helpers.h"

using namespace morvane;
using namespace morvane::tttest;

namespace {

// Reads four bytes from index at, highest first. There is no range check, so at + 3 must lie
// inside b.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    // The casts come before the shifts because a uint8_t promotes to signed int, and a byte of
    // 0x80 or more shifted left by 24 would not fit in one.
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
// Overwrites four bytes in place and never grows b, so the field must already exist. The tests use
// it to change one directory field of an otherwise intact font.
void SetBe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // The shift runs 24, 16, 8, 0, so 0x00010000 is stored as 00 01 00 00.
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void SetBe16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// The offset table and directory of a hand-made font of three tables
// (checksums 0); the table data follows at 12 + 3 * 16.
struct DirectoryEntry {
    // Four characters and the terminating zero, so that a literal such as "head" fits.
    char tag[5];
    // The offset counts from the start of the file, not from the end of the directory, hence the
    // tests add kThreeTableData to it.
    uint32_t offset, length;
};
constexpr uint32_t kThreeTableData = 12 + 3 * 16;
// Appends exactly 60 bytes to b, which must be empty beforehand. The caller then appends the table
// data in the places the entries promise; nothing here compares the two.
void WriteThreeTableDirectory(BeBuilder& b, const DirectoryEntry (&entries)[3])
{
    // For three tables the largest power of two not above the count is 2, so the search range is 2
    // * 16 = 32, the entry selector is log2(2) = 1 and the range shift is 3 * 16 - 32 = 16.
    b.U32(0x00010000).U16(3).U16(32).U16(1).U16(16);
    for (const DirectoryEntry& e : entries) b.U32(TTTag(e.tag)).U32(0).U32(e.offset).U32(e.length);
}

std::vector<std::string> FontsOrSkip()
{
    std::vector<std::string> fonts = InstalledFonts();
    return fonts;
}

// GTEST_SKIP returns from the function it stands in, so this has to be a macro expanded in the
// test body; in a helper function it would leave only the helper. Use it before RunOracle, which
// needs both the fonts and fontTools.
#define REQUIRE_FONTS_AND_FONTTOOLS(fonts)                                                        \
    if ((fonts).empty()) GTEST_SKIP() << "no fonts of fonts-dejavu-core, -liberation2, -freefont"; \
    if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed"

// The smallest installed font, for the tests that mutate a font many times.
std::string SmallFont()
{
    std::string best;
    uintmax_t size = UINTMAX_MAX;
    for (const std::string& f : InstalledFonts()) {
        const uintmax_t s = std::filesystem::file_size(f);
        if (s < size) {
            size = s;
            best = f;
        }
    }
    return best;
}

// The oracle runs once for the whole list and returns text lines keyed by font path. Each font is
// then read here and compared line by line with its entry.
TEST(TTFileTest, DirectoryAndChecksumsEqualFontTools)
{
    const std::vector<std::string> fonts = FontsOrSkip();
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    const auto oracle = RunOracle("directory", fonts);
    for (const std::string& path : fonts) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = ReadBytes(path);
        TTF font(kTTModeOnDemand);
        ASSERT_EQ(font.ReadFromBytes(bytes), 1) << font.Status().Message();
        // Keyed by the four-character name. The pointers belong to font, so the map is only usable
        // while font lives.
        std::map<std::string, const TTF_TABLE*> ours;
        for (int i = 0; i < font.ChildCount(); ++i) {
            const auto* t = dynamic_cast<const TTF_TABLE*>(font.Child(i));
            ours[t->GetName()] = t;
        }
        const auto it = oracle.find(path);
        ASSERT_NE(it, oracle.end());
        // The stored checksum is the sum of the table's words, for head with
        // its checksum adjustment taken as 0.
        std::vector<uint8_t> zeroed(bytes);
        // The adjustment follows two four-byte fields of head, so it sits 8 bytes into the table.
        // It is cleared in a copy of the file, which leaves the bytes the font was read from
        // unchanged.
        if (const TTF_TABLE* head = font.GetTable(TT_head)) SetBe32(zeroed, head->DirectoryOffset() + 8, 0);
        // Counts the oracle's tables. Each must be found in ours, and the equal totals at the end
        // then show that ours has no table the oracle lacks.
        size_t tables = 0;
        for (const std::string& line : it->second) {
            // rfind with position 0 can match only at the start of the line, so this is a prefix
            // test that does not search the rest.
            if (line.rfind("header ", 0) == 0) {
                unsigned n, sr, es, rs;
                ASSERT_EQ(std::sscanf(line.c_str(), "header %u %u %u %u", &n, &sr, &es, &rs), 4);
                EXPECT_EQ(font.SearchRange(), sr);
                EXPECT_EQ(font.EntrySelector(), es);
                EXPECT_EQ(font.RangeShift(), rs);
                EXPECT_EQ(static_cast<unsigned>(font.ChildCount()), n);
            } else if (line.rfind("table ", 0) == 0) {
                ++tables;
                // The tag is cut out by position because it may end in a space, as "cvt " does,
                // and a %s conversion would lose that. The numbers start at 6 + 4 + 1 = 11, after
                // the prefix, the tag and a space.
                const std::string tag = line.substr(6, 4);
                unsigned long long off, len, sum;
                ASSERT_EQ(std::sscanf(line.c_str() + 11, "%llu %llu %llu", &off, &len, &sum), 3) << line;
                ASSERT_TRUE(ours.count(tag)) << tag;
                const TTF_TABLE* t = ours[tag];
                EXPECT_EQ(t->DirectoryOffset(), off) << tag;
                EXPECT_EQ(t->DirectoryLength(), len) << tag;
                EXPECT_EQ(t->DirectoryChecksum(), sum) << tag;
                // A table object without a parent font, made just to run the checksum code. It
                // gets its place and length from the directory and takes the words out of the
                // whole zeroed file.
                TTF_TABLE probe(t->Tag(), nullptr, t->DirectoryLength(), 0, t->DirectoryOffset());
                EXPECT_EQ(probe.ComputeChecksum(zeroed), sum) << tag;
            }
        }
        EXPECT_EQ(tables, ours.size());
    }
}

// Works in two passes: the first loop saves each font and compares the result with its source
// through this library, the second has fontTools judge the saved files in a single run.
TEST(TTFileTest, WrittenFontsLoadInFontToolsAndKeepTheirTables)
{
    const std::vector<std::string> fonts = SampledFonts();
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    // Declared outside the loop because the saved files are read again after it ends.
    TempDir dir;
    std::vector<std::string> written;
    std::map<std::string, std::string> sourceOf;
    for (size_t k = 0; k < fonts.size(); ++k) {
        const std::string& path = fonts[k];
        SCOPED_TRACE(path);
        TTF font(kTTModeOnDemand);
        ASSERT_TRUE(font.OpenFile(path).Ok()) << font.Status().Message();
        // Numbered by position in the list, so two source fonts with the same file name cannot
        // overwrite each other's output.
        const std::string out = dir.File(std::to_string(k) + ".ttf");
        ASSERT_TRUE(font.SaveFile(out).Ok()) << font.Status().Message();
        written.push_back(out);
        sourceOf[out] = path;

        // The tables left out are those outside the registry, by name.
        std::set<std::string> dropped;
        for (const std::string& t : font.DroppedTables()) dropped.insert(t);
        // A fresh read of the original gives the expected names independently of the object that
        // did the writing.
        TTF source(kTTModeOnDemand);
        ASSERT_EQ(source.ReadFromBytes(ReadBytes(path)), 1);
        std::set<std::string> expectDropped;
        for (int i = 0; i < source.ChildCount(); ++i) {
            const auto* t = static_cast<const TTF_TABLE*>(source.Child(i));
            // A negative index means the tag has no row in the registry.
            if (FindTableIndex(t->Tag(), TableRegistryEntry) < 0) expectDropped.insert(t->GetName());
        }
        EXPECT_EQ(dropped, expectDropped);
        // Each sampled font must have at least one unregistered table; otherwise the comparison
        // above could pass with two empty sets.
        EXPECT_FALSE(dropped.empty());

        // Every registry table the font keeps is byte-identical to the
        // source's, but those recomputed on a write or laid out afresh (glyf,
        // head, hhea, hmtx, loca, maxp, cmap, name, OS/2: their tests compare
        // what fontTools decodes from them).
        const std::vector<uint8_t> src = ReadBytes(path);
        const std::vector<uint8_t> dst = ReadBytes(out);
        TTF back(kTTModeOnDemand);
        ASSERT_EQ(back.ReadFromBytes(dst), 1) << back.Status().Message();
        for (int index = 0; index < kTableRegistrySize; ++index) {
            const TTF_TABLE* a = source.GetTable(index);
            const TTF_TABLE* b = back.GetTable(index);
            // Both fonts must have the table or both must lack it, so testing a alone for null
            // below covers b as well.
            ASSERT_EQ(a == nullptr, b == nullptr) << index;
            if (!a || index == TT_glyf || index == TT_head || index == TT_hhea || index == TT_hmtx ||
                index == TT_loca || index == TT_maxp || index == TT_cmap || index == TT_name || index == TT_OS2)
                continue;
            // Each side uses its own directory, since leaving out tables moves the others to new
            // offsets.
            std::vector<uint8_t> x(src.begin() + a->DirectoryOffset(),
                                   src.begin() + a->DirectoryOffset() + a->DirectoryLength());
            std::vector<uint8_t> y(dst.begin() + b->DirectoryOffset(),
                                   dst.begin() + b->DirectoryOffset() + b->DirectoryLength());
            EXPECT_TRUE(x == y) << a->GetName();
        }
    }

    const auto oracle = RunOracle("check", written);
    for (const std::string& out : written) {
        SCOPED_TRACE(sourceOf[out]);
        const auto& lines = oracle.at(out);
        TTF font(kTTModeOnDemand);
        ASSERT_EQ(font.ReadFromBytes(ReadBytes(out)), 1);
        int tables = 0;
        for (int index = 0; index < kTableRegistrySize; ++index) tables += font.GetTable(index) != nullptr;
        // bit_width(n) - 1 is the base-two logarithm rounded down, so this needs at least one
        // table. With 10 tables bit_width gives 4, and 16 << 3 is 128.
        const unsigned sr = 16u << static_cast<unsigned>(std::bit_width(static_cast<unsigned>(tables)) - 1);
        bool sawSum = false;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
            if (line.rfind("sum ", 0) == 0) {
                // The adjustment in head is chosen so that the 32-bit words of the entire file add
                // up to this constant; a wrong byte nearly anywhere, or a checksum taken too
                // early, changes the sum.
                EXPECT_EQ(std::stoull(line.substr(4)), 0xB1B0AFBAull);
                sawSum = true;
            }
            if (line.rfind("header ", 0) == 0) {
                unsigned n, s, e, r;
                ASSERT_EQ(std::sscanf(line.c_str(), "header %u %u %u %u", &n, &s, &e, &r), 4);
                EXPECT_EQ(n, static_cast<unsigned>(tables));
                EXPECT_EQ(font.SearchRange(), s);
                EXPECT_EQ(font.EntrySelector(), e);
                EXPECT_EQ(font.RangeShift(), r);
                EXPECT_EQ(s, sr);
            }
        }
        // Without this an oracle that printed no sum line would pass unnoticed.
        EXPECT_TRUE(sawSum);
    }
}

// Both sides are turned into maps from table name to text and compared whole, so a table that is
// missing or extra on either side fails as well as one with different contents.
TEST(TTFileTest, InstructionTablesEqualFontTools)
{
    const std::vector<std::string> fonts = FontsOrSkip();
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    const auto oracle = RunOracle("instr", fonts);
    static const char kHex[] = "0123456789abcdef";
    for (const std::string& path : fonts) {
        SCOPED_TRACE(path);
        TTF font(kTTModeOnDemand);
        ASSERT_TRUE(font.OpenFile(path).Ok());
        std::map<std::string, std::string> ours;
        for (int index : {TT_cvt, TT_fpgm, TT_prep}) {
            const TTF_TABLE* t = font.GetTable(index);
            if (!t) continue;
            // Two lowercase digits a byte, high half first: 0x4F becomes "4f".
            std::string hex;
            for (uint8_t b : t->Data()) {
                hex += kHex[b >> 4];
                hex += kHex[b & 15];
            }
            // Trailing spaces go, so "cvt " becomes "cvt"; the oracle's lines are split at their
            // first space and so cannot carry a padded name.
            std::string tag = t->GetName();
            while (tag.back() == ' ') tag.pop_back();
            // An empty table is shown as "-", which keeps it distinct from an absent one, for
            // which no entry is made.
            ours[tag] = hex.empty() ? "-" : hex;
        }
        if (const auto* gasp = font.GetTableAs<gaspTABLE>(TT_gasp)) {
            // Sorted in a copy, so the order of the ranges in the file does not affect the
            // comparison and the table itself stays as read.
            std::vector<GaspRange> sorted = gasp->ranges;
            std::sort(sorted.begin(), sorted.end(),
                      [](const GaspRange& a, const GaspRange& b) { return a.rangeMaxPPEM < b.rangeMaxPPEM; });
            std::string text = std::to_string(gasp->version);
            std::string list;
            // Builds pairs separated by single spaces. Version 1 with ranges 8:2 and 65535:3 gives
            // "1 8:2 65535:3" once the version is put in front.
            for (const GaspRange& r : sorted)
                list += (list.empty() ? "" : " ") + std::to_string(r.rangeMaxPPEM) + ":" +
                        std::to_string(r.rangeGaspBehavior);
            ours["gasp"] = text + " " + (list.empty() ? "-" : list);
        }
        std::map<std::string, std::string> theirs;
        for (const std::string& line : oracle.at(path)) {
            // Only the first space splits the line, so the spaces inside a gasp value stay in the
            // value.
            const size_t sp = line.find(' ');
            theirs[line.substr(0, sp)] = line.substr(sp + 1);
        }
        EXPECT_EQ(ours, theirs);
        if (const auto* cvt = font.GetTableAs<cvtTABLE>(TT_cvt)) {
            // Each control value takes two bytes.
            EXPECT_EQ(cvt->ValueCount(), cvt->DirectoryLength() / 2);
        }
    }
}

TEST(TTFileTest, SearchValuesFollowTheTableCount)
{
    // 1, 10 and 16 tables: (16, 0, 0), (128, 3, 32), (256, 4, 0).
    const std::tuple<int, uint16_t, uint16_t, uint16_t> cases[] = {
        {1, 16, 0, 0}, {10, 128, 3, 32}, {16, 256, 4, 0}};
    for (const auto& [count, sr, es, rs] : cases) {
        TTF font;
        ASSERT_EQ(font.ReadFromBytes({}), 0);  // leaves a font with no tables
        for (int index = 0; index < count; ++index) {
            // Rows 9 to 24 are used in the largest case, so the registry must reach at least that
            // far.
            const TTKeyName* row = TableRegistryEntry(index + 9);
            auto t = std::make_unique<TTF_TABLE>(row->key, &font, 0, 0, 0);
            t->SetState(TT_SOURCE_CALCULATED);
            // Three bytes, so that each table needs one byte of padding. For 10 tables the file is
            // then 12 + 160 + 40 = 212 bytes.
            t->Data() = {1, 2, 3};
            // Ownership moves to the font and t is null afterwards, so the state and data have to
            // be set before this call.
            font.AddTable(index + 9, std::move(t));
        }
        std::vector<uint8_t> out;
        ASSERT_EQ(font.WriteToBytes(out), 1);
        EXPECT_EQ(font.SearchRange(), sr);
        EXPECT_EQ(font.EntrySelector(), es);
        EXPECT_EQ(font.RangeShift(), rs);
        // Tables are padded to 4 bytes and listed in tag order.
        ASSERT_EQ(out.size(), 12u + 16u * static_cast<unsigned>(count) + 4u * static_cast<unsigned>(count));
        // Comparing tags as big-endian numbers is the same as comparing their characters in order.
        // The strict comparison also rules out a tag listed twice.
        for (int i = 1; i < count; ++i) EXPECT_LT(Be32(out, 12 + 16 * (i - 1)), Be32(out, 12 + 16 * i));
    }
}

TEST(TTFileTest, TablesOutsideTheRegistryAndSkippedTags)
{
    // A hand-made font: head (raw), a table outside the registry and a tag
    // beginning with ';'.
    BeBuilder b;
    const uint32_t dataStart = kThreeTableData;
    // head takes 54 bytes and two of padding, so the next data start 56 bytes in. The other two
    // entries share the same four bytes there.
    WriteThreeTableDirectory(b, {{"head", dataStart, 54}, {"ZZZZ", dataStart + 56, 4}, {";xyz", dataStart + 56, 4}});
    b.Zeros(56 + 4);
    std::vector<uint8_t> bytes = b.Release();
    TTF font;
    ASSERT_EQ(font.ReadFromBytes(bytes), 1) << font.Status().Message();
    // The ';' entry is passed over on reading, while ZZZZ becomes a child and is left out only
    // when the font is written.
    EXPECT_EQ(font.ChildCount(), 2);
    EXPECT_EQ(font.TablePosition(TT_head), 1);
    EXPECT_EQ(font.DroppedTables(), std::vector<std::string>{"ZZZZ"});
    EXPECT_TRUE(static_cast<const TTF_TABLE*>(font.Child(1))->Loaded());
    std::vector<uint8_t> out;
    ASSERT_EQ(font.WriteToBytes(out), 1);
    // One directory entry remains, followed by head padded from 54 to 56 bytes: 84 bytes in all.
    EXPECT_EQ(out.size(), 12u + 16u + 56u);
    EXPECT_EQ(SumWords(out), 0xB1B0AFBAu);
    // Reading again does not read the directory again.
    EXPECT_EQ(font.ReadDirectory(font.Input()), 1);
    EXPECT_EQ(font.ChildCount(), 2);

    // A font whose every table is left out has nothing to write.
    SetBe32(bytes, 12, TTTag("YYYY"));
    // The entry that was head now carries an unregistered tag. Reading still succeeds; it is the
    // write that fails, with an error code on the font.
    TTF none;
    ASSERT_EQ(none.ReadFromBytes(bytes), 1);
    EXPECT_EQ(none.WriteToBytes(out), 0);
    EXPECT_EQ(none.Error(), TT_ERR_BAD_DATA);
}

TEST(TTFileTest, HeadersWithoutGlyphDataKeepTheirValues)
{
    // head, hhea and vhea with no glyf table: the headers have nothing to be
    // recalculated from, so they are written as read, and again the same.
    BeBuilder b;
    const uint32_t dataStart = kThreeTableData;
    // A 36-byte table needs no padding, so vhea follows hhea directly.
    WriteThreeTableDirectory(b, {{"head", dataStart, 54}, {"hhea", dataStart + 56, 36}, {"vhea", dataStart + 56 + 36, 36}});
    b.Zeros(56);
    for (int table = 0; table < 2; ++table) {
        b.U32(0x00010000);
        // A four-byte version and sixteen two-byte values make the 36 bytes. Negative values wrap
        // to two's complement, so -443 is written as 0xFE45.
        for (int16_t v : {1825, -443, 87, 0, 32767, 32767, 0, 100, 29, 0, 0, 0, 0, 0, 0, 0}) b.U16(static_cast<uint16_t>(v));
    }
    const std::vector<uint8_t> bytes = b.Release();
    TTF font;
    ASSERT_EQ(font.ReadFromBytes(bytes), 1) << font.Status().Message();
    std::vector<uint8_t> first, second;
    ASSERT_EQ(font.WriteToBytes(first), 1) << font.Status().Message();
    for (const uint32_t tag : {TTTag("hhea"), TTTag("vhea")}) {
        bool found = false;
        // Walks the three 16-byte entries at 12, 28 and 44 by tag, since the writer chooses the
        // order and offsets of the tables itself.
        for (size_t at = 12; at + 16 <= 12 + 3 * 16; at += 16) {
            if (Be32(first, at) != tag) continue;
            found = true;
            const uint32_t offset = Be32(first, at + 8), length = Be32(first, at + 12);
            ASSERT_EQ(length, 36u) << tag;
            // hhea and vhea were built with identical contents, so the input's hhea bytes serve as
            // the expected value for both.
            EXPECT_TRUE(std::equal(first.begin() + offset, first.begin() + offset + 36, bytes.begin() + dataStart + 56)) << tag;
        }
        EXPECT_TRUE(found) << tag;
    }
    TTF back;
    ASSERT_EQ(back.ReadFromBytes(first), 1) << back.Status().Message();
    ASSERT_EQ(back.WriteToBytes(second), 1) << back.Status().Message();
    // Writing the written font again must change nothing, including the directory, the checksums
    // and the adjustment in head.
    EXPECT_EQ(second, first);
}

struct HostileCase {
    const char* what;
    int error;
};

// Each case damages a fresh copy of one good font in a single field or by cutting it short, so the
// error can be traced to that change.
TEST(TTFileTest, HostileDirectoriesGiveErrorCodes)
{
    const std::string path = SmallFont();
    if (path.empty()) GTEST_SKIP() << "no installed font";
    const std::vector<uint8_t> good = ReadBytes(path);
    // The table count is the big-endian 16-bit number at bytes 4 and 5 of the header.
    const uint16_t numTables = static_cast<uint16_t>(good[4] << 8 | good[5]);

    // Takes the bytes by value, so a caller can alter its copy again and reuse it. A font that
    // reads without error must also be writable. The error and status are returned as copies
    // because the font is gone on return.
    auto read = [](std::vector<uint8_t> bytes) {
        TTF font(kTTModeOnDemand);
        font.ReadFromBytes(std::move(bytes));
        std::vector<uint8_t> out;
        if (font.Error() == 0) {
            EXPECT_EQ(font.WriteToBytes(out), 1);
        }
        return std::make_pair(font.Error(), font.Status());
    };

    // Truncations: in the header, in the directory, in the tables.
    for (size_t cut : {size_t{0}, size_t{7}, size_t{12}, size_t{40}, size_t{12} + 16u * numTables - 3, good.size() / 2,
                       good.size() - 1}) {
        // Cutting at 0 leaves no input, 7 stops inside the header, 12 leaves a header without a
        // directory, and 40 ends in the second entry, which spans bytes 28 to 43. The next cut
        // lacks the last three bytes of the directory, and the last two fall in the table data.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto [error, status] = read(bytes);
        EXPECT_NE(error, 0) << "cut at " << cut;
        EXPECT_FALSE(status.reason.empty());
    }

    // A directory entry past the end, one 4 GB long, counts of 0 and 65,535.
    {
        std::vector<uint8_t> bytes = good;
        // Byte 8 of the first entry is its offset field.
        SetBe32(bytes, 12 + 8, static_cast<uint32_t>(good.size()) + 16);
        EXPECT_EQ(read(bytes).first, TT_ERR_SHORT_READ);
    }
    {
        std::vector<uint8_t> bytes = good;
        // This is the length field of the second entry. Added to the offset in 32 bits it would
        // wrap: 0x1000 + 0xFFFFFFFF gives 0xFFF, which looks as if it were inside the file. The
        // reader must report the entry as past the end instead.
        SetBe32(bytes, 12 + 16 + 12, 0xFFFFFFFFu);
        const auto [error, status] = read(bytes);
        EXPECT_EQ(error, TT_ERR_SHORT_READ);
        EXPECT_NE(status.reason.find("past the end"), std::string::npos) << status.Message();
    }
    {
        std::vector<uint8_t> bytes = good;
        SetBe16(bytes, 4, 0);
        EXPECT_EQ(read(bytes).first, TT_ERR_BAD_DATA);
        // The directory alone would now need 12 + 65535 * 16 = 1,048,572 bytes, so the failure is
        // a short read and not bad data as for a count of 0.
        SetBe16(bytes, 4, 65535);
        EXPECT_EQ(read(bytes).first, TT_ERR_SHORT_READ);
    }
    {
        std::vector<uint8_t> bytes = good;
        // OTTO marks an OpenType font with CFF outlines, which the reader refuses by its version
        // field even though the tables behind it are intact.
        SetBe32(bytes, 0, TTTag("OTTO"));
        EXPECT_EQ(read(bytes).first, TT_ERR_BAD_DATA);
    }
}

TEST(TTFileTest, MutatedFontsNeverCrash)
{
    // Subsets of DejaVuSans and LiberationSerif-Italic made by fontTools: every
    // table kind of a real font in a few kilobytes.
    const std::vector<uint8_t> fonts[] = {ReadBytes(std::string(MORVANE_TEST_DATA) + "/truetype/dejavu_subset.ttf"),
                                          ReadBytes(std::string(MORVANE_TEST_DATA) + "/truetype/liberation_subset.ttf")};
    // A missing data file must stop the test here, because the positions below are taken modulo
    // the size and an empty vector would mean dividing by zero.
    ASSERT_FALSE(fonts[0].empty());
    ASSERT_FALSE(fonts[1].empty());
    // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
    std::mt19937 rng(20240611);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = fonts[round % 2];
        // Mostly the directory and the start of the tables, where a change
        // moves everything else.
        const int changes = 1 + static_cast<int>(rng() % 8);
        for (int c = 0; c < changes; ++c) {
            // About half the changes fall in the first 1024 bytes and the rest anywhere. The
            // minimum keeps the index valid for a font shorter than that.
            const size_t span = (rng() % 2) ? std::min<size_t>(bytes.size(), 1024) : bytes.size();
            bytes[rng() % span] = static_cast<uint8_t>(rng());
        }
        // About one round in four is also cut short. The new size is at most one less than the
        // old, and may be 0.
        if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
        // The font alternates every round and the mode every two rounds, so each of the two fonts
        // meets both modes.
        TTF font((round / 2) % 2 ? kTTModeOnDemand : 0);
        font.ReadFromBytes(std::move(bytes));
        if (font.Error() != 0) {
            ++failures;
            // A font may be refused, but not without a stated reason.
            EXPECT_FALSE(font.Status().reason.empty());
            continue;
        }
        // Glyphs loaded on demand meet their faults when written.
        std::vector<uint8_t> out;
        if (!font.WriteToBytes(out)) {
            EXPECT_NE(font.Error(), 0);
            EXPECT_FALSE(font.Status().reason.empty());
            ++failures;
            continue;
        }
        // Damage that survives both the read and the write must not leave a file that this library
        // then refuses to read.
        TTF again;
        EXPECT_EQ(again.ReadFromBytes(out), 1) << again.Status().Message();
    }
    // If no round failed, the mutations would not be reaching the error paths at all.
    EXPECT_GT(failures, 0);
}

TEST(TTFileTest, TheRoundTripProgramWritesAFontThatFreeTypeReads)
{
    const std::string path = FontPath("dejavu", "DejaVuSans.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    if (!HaveFile("/usr/bin/ftlint")) GTEST_SKIP() << "ftlint (freetype2-demos) is not installed";
    TempDir dir;
    const std::string out = dir.File("out.ttf");
    // Starts at a failing value, so the check below cannot pass unless RunCommand stores a status.
    int status = -1;
    const std::string dropped =
        RunCommand(Quote(MORVANE_TTROUNDTRIP) + " " + Quote(path) + " " + Quote(out), &status);
    ASSERT_EQ(status, 0);
    // The program reports the tables it leaves out, and GSUB is expected among them for this font.
    EXPECT_NE(dropped.find("dropped GSUB"), std::string::npos) << dropped;
    // Standard error is merged into the captured text so that a failure message shows what ftlint
    // complained about.
    const std::string lint = RunCommand("/usr/bin/ftlint 12 " + Quote(out) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    // The word is checked as well as the exit status, so a run that ended normally without passing
    // the font would still fail here.
    EXPECT_NE(lint.find("OK"), std::string::npos) << lint;
}

}  // namespace
