// The object model's pieces on small hand-made data: checksums, names, the
// registry, glyph names and the text forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "truetype/ttfont.h"
#include "truetype/ttglyphname.h"
#include "truetype/tthead.h"
#include "truetype/ttinstr.h"
#include "truetype/ttmaxp.h"
#include "truetype/ttos2.h"
#include "truetype/ttpost.h"
#include "truetype/ttregistry.h"
#include "truetype/ttvert.h"

using namespace morvane;

namespace {

// A table's name comes from its four-byte tag and is empty of meaning for other objects, which
// report "<undefined>". The label is "<undefined>" until one is given.
TEST(TTTableTest, ChecksumPadsTheLastWordAndNamesAreTags)
{
    const std::vector<uint8_t> file = {1, 2, 3, 4, 5, 6, 0, 0};
    TTF_TABLE t(TTTag("abcd"), nullptr, 6, 0, 0);
    // The table covers six bytes, so the sum takes two big-endian words, 0x01020304 and
    // 0x05060000, the second filled up with zeros: 0x06080304 in all.
    EXPECT_EQ(t.ComputeChecksum(file), 0x01020304u + 0x05060000u);
    // ComputeChecksum also stores its result, so it can be read later without the file bytes.
    EXPECT_EQ(t.Checksum(), 0x01020304u + 0x05060000u);
    EXPECT_STREQ(t.GetName(), "abcd");
    EXPECT_STREQ(t.GetLabel(), "<undefined>");
    TTObject plain;
    EXPECT_STREQ(plain.GetName(), "<undefined>");
    TTF font;
    EXPECT_STREQ(font.GetTable(TT_OS2)->GetName(), "OS/2");

    // A table never read or built (state none) writes nothing and no error.
    BeBuilder out;
    // A return of 0 alone does not mean failure: here Error() stays 0 as well, so callers have to
    // look at both.
    EXPECT_EQ(t.WriteToFile(&out), 0);
    EXPECT_EQ(t.Error(), 0);
    EXPECT_EQ(out.Size(), 0u);
}

// Lookups that return an index give -1 when nothing matches, row functions give nullptr outside
// their range, and TableDescription gives text in every case tried here.
TEST(TTRegistryTest, LookupsFindTheirRows)
{
    EXPECT_EQ(TableRegistryEntry(26), nullptr);
    EXPECT_EQ(TableRegistryEntry(-1), nullptr);
    // Tags are compared as four bytes, so the trailing space in "cvt " is part of the tag.
    EXPECT_EQ(FindTableIndex(TTTag("cvt "), TableRegistryEntry), 10);
    EXPECT_EQ(FindTableIndex(TTTag("glyf"), TableRegistryEntry), 13);
    EXPECT_EQ(FindTableIndex(TTTag("GSUB"), TableRegistryEntry), -1);
    // A weight must match a row exactly: 450 lies between two classes and gives an empty string,
    // not the nearest name and not nullptr.
    EXPECT_STREQ(TableDescription(450, TTWeightClassEntry), "");
    EXPECT_STREQ(TableDescription(700, TTWeightClassEntry), "Bold");
    // The family value holds the class in its high byte and the subclass in its low byte: 2049 is
    // 0x0801, class 8 subclass 1, and 2575 is 0x0A0F, class 10 subclass 15.
    EXPECT_STREQ(TableDescription(2049, TTFamilyClassEntry), "Sans Serifs, IBM Neo-grotesque Gothic");
    EXPECT_STREQ(TableDescription(2575, TTFamilyClassEntry), "Scripts, Miscellaneous");
    // An unnamed subclass keeps the name of its class and shows its own number, here 13; an
    // unnamed class, as 11 on the next line, shows just the class number.
    EXPECT_STREQ(TableDescription(0x010D, TTFamilyClassEntry), "Oldstyle Serifs, reserved\t(13)");
    EXPECT_STREQ(TableDescription(0x0B00, TTFamilyClassEntry), "reserved (11)");
    EXPECT_NE(TTFamilyClassEntry(164), nullptr);
    EXPECT_EQ(TTFamilyClassEntry(165), nullptr);
    // The search takes platform and encoding and returns a row number, not the row; the row's
    // format is the cmap subtable format for that pair, such as 4 for (3, 1) and 12 for (3, 10).
    EXPECT_EQ(FindTTPlatformEncoding(3, 1), 43);
    EXPECT_EQ(TTPlatformEncodingEntry(43)->format, 4);
    EXPECT_EQ(FindTTPlatformEncoding(3, 2), 44);
    EXPECT_EQ(TTPlatformEncodingEntry(44)->format, 2);
    EXPECT_EQ(TTPlatformEncodingEntry(FindTTPlatformEncoding(3, 10))->format, 12);
    EXPECT_EQ(TTPlatformEncodingEntry(FindTTPlatformEncoding(0, 5))->format, 14);
    EXPECT_EQ(FindTTPlatformEncoding(1, 0), 6);
    EXPECT_EQ(FindTTPlatformEncoding(3, 7), -1);
    // Range names match by exact case, so the lower-case spelling finds nothing.
    EXPECT_EQ(FindTTUnicodeRange("Basic Latin"), 0);
    EXPECT_EQ(FindTTUnicodeRange("basic latin"), -1);
    EXPECT_EQ(FindTTLanguage(3, 0x0409), 33);
    EXPECT_STREQ(TTPanoseRow(2)->texts[0], "Weight");
    // Rows follow the bit numbers of the OS/2 code page ranges, where bit 63 stands for code page
    // 437. Reordering the rows would change what each bit means.
    EXPECT_EQ(TTCodePageEntry(63)->codePage, 437u);
}

TEST(TTGlyphNameTest, OwnAndStandardNames)
{
    TTGlyphName n;
    EXPECT_STREQ(n.GetName(), ".notdef");
    // Fifteen and sixteen characters need 16 and 17 bytes with the terminator. Both must come back
    // whole, whatever way short names are stored.
    EXPECT_STREQ(n.SetName("abcdefghijklmno"), "abcdefghijklmno");
    EXPECT_STREQ(n.SetName("abcdefghijklmnop"), "abcdefghijklmnop");
    EXPECT_EQ(n.Index(), -1);
    // Today's spellings of the standard names, so names round-trip.
    const std::pair<int, const char*> standard[] = {{0, ".notdef"},           {1, ".null"},
                                                    {2, "nonmarkingreturn"},  {168, "Delta"},
                                                    {172, "nonbreakingspace"}, {195, "periodcentered"},
                                                    {218, "macron"},          {250, "Idotaccent"},
                                                    {257, "dcroat"}};
    // Each name is set by index, read back and then looked up again, so the table of names and the
    // search must agree in both directions.
    for (const auto& [index, name] : standard) {
        EXPECT_STREQ(n.SetStandardIndex(index), name);
        EXPECT_STREQ(n.GetName(), name);
        EXPECT_EQ(FindStandardMacGlyphName(name), index);
    }
    // An index outside the standard names is refused and changes nothing.
    EXPECT_EQ(n.SetStandardIndex(258), nullptr);
    // The standard names are numbered 0 to 257. The value -1 is what Index() reports for a name of
    // its own, so the negative case uses -2.
    EXPECT_EQ(n.SetStandardIndex(-2), nullptr);
    // The last pass of the loop set index 257, and the two refused calls must leave that name in
    // place.
    EXPECT_STREQ(n.GetName(), "dcroat");
    TTGlyphName copy;
    n.SetName("a.very.long.glyph.name");
    copy.Assign(n);
    // Freeing the source before reading the copy shows that Assign made its own copy of the text
    // and does not share the pointer.
    n.FreeName();
    EXPECT_STREQ(copy.GetName(), "a.very.long.glyph.name");
    // The characters have no terminator, so SetPascalName must rely on the length it is given and
    // end the string itself.
    const uint8_t pascal[] = {'u', 'n', 'i', '0', '4', '1', '1'};
    copy.SetPascalName(pascal, sizeof pascal);
    EXPECT_STREQ(copy.GetName(), "uni0411");
}

// The stream lays the text out by its braces: an opening one ends the line and indents what
// follows by two spaces, a closing one takes that back. Indentation and blank lines in the input
// are dropped.
TEST(TTTextTest, BlocksIndentAndLongLinesBreak)
{
    IndentingTextStream s;
    s << "outer = {\n\tkey = 1\n\n";
    // Braces inside single quotes are plain text; if they counted, the lines after them would be
    // indented wrongly.
    s << "inner = {\nx = 'a quoted {text} that is not read'\n}\n";
    // A line that starts with a star stays at the left edge, although the outer block is still
    // open.
    s << "* starred line\n";
    // Twenty words are too long for one line. The break comes at a space, after fifteen words and
    // 76 columns with the indent, and the rest goes on at the same indent.
    for (int i = 0; i < 20; ++i) s << "word ";
    s << "\n}\n";
    EXPECT_EQ(s.Text(),
              "outer = { \n"
              "  key = 1\n"
              "  inner = { \n"
              "    x = 'a quoted {text} that is not read'\n"
              "  }\n"
              "* starred line\n"
              "  word word word word word word word word word word word word word word word\n"
              "  word word word word word \n"
              "}\n");
}

TEST(TTTextTest, InstructionTablesTextAndDumps)
{
    TTF font;
    auto* gasp = static_cast<gaspTABLE*>(font.EnsureTable(TT_gasp));
    // The ranges are out of order on purpose of the output: both text forms keep the stored order
    // and do not stop at 65535.
    gasp->ranges = {{8, GASP_DOGRAY}, {0xFFFF, GASP_GRIDFIT | GASP_DOGRAY}, {20, 0}};
    IndentingTextStream s;
    gasp->WriteText(s);
    EXPECT_EQ(s.Text(),
              "'gasp' = { \n"
              "  version = 0\n"
              "  range[3] = { \n"
              "    { \n"
              "      rangeMaxpPPEM = 8\n"
              "       GASP_DOGRAY\n"
              "    }\n"
              "    { \n"
              "      rangeMaxpPPEM = 65535\n"
              "       GASP_GRIDFIT GASP_DOGRAY\n"
              "    }\n"
              "    { \n"
              "      rangeMaxpPPEM = 20\n"
              "    }\n"
              "  }\n"
              "}\n");

    auto* cvt = static_cast<cvtTABLE*>(font.EnsureTable(TT_cvt));
    const int16_t values[] = {10, -10, 256};
    // SetValues also changes the table's state, which the dump shows as "calculated", while gasp,
    // filled through its public field, still says "initiated".
    cvt->SetValues(values);
    IndentingTextStream t;
    cvt->WriteText(t);
    // The text form lists bytes in hex, not values: 10, -10 and 256 become 00 0a, ff f6 and 01 00,
    // hence data[6].
    EXPECT_EQ(t.Text(), "'cvt ' = { \n  data[6] = { \n      0   a  ff  f6   1   0\n  }\n}\n");

    char buf[512] = {};
    // One byte less than the buffer is offered, so the last zero byte stays and the result is a
    // terminated string.
    FILE* f = fmemopen(buf, sizeof buf - 1, "w");
    ASSERT_NE(f, nullptr);
    gasp->Dump(f);
    cvt->Dump(f);
    // The stream is buffered, so the text is sure to be in buf only after the close.
    std::fclose(f);
    EXPECT_STREQ(buf,
                 "\nTable gasp ;source: initiated\n"
                 "ver. 0000, 3 ranges\n"
                 "range  0: Max = 8,  dogray\n"
                 "range  1: Max = 65535, gridfit dogray\n"
                 "range  2: Max = 20,  \n\n"
                 "\nTable cvt  ;source: calculated\n"
                 "\ncvt.data[3] = {\n    10,    -10,    256, }\n");
}

TEST(TTInstrTest, CvtKeepsItsBytesAndGaspCopiesAreIndependent)
{
    // A cvt of 6 bytes holds 10, -10, 256 and writes the same bytes back;
    // an odd last byte is neither read nor written.
    std::vector<uint8_t> file = {0x00, 0x0A, 0xFF, 0xF6, 0x01, 0x00, 0x77};
    BeCursor in(file);
    // The length of 7 is odd, so it holds 7 / 2 = 3 values and the last byte is left over.
    cvtTABLE cvt(nullptr, 7, 0, 0);
    ASSERT_EQ(cvt.ReadFromFile(&in), 1);
    EXPECT_EQ(cvt.Values(), (std::vector<int16_t>{10, -10, 256}));
    BeBuilder out;
    ASSERT_EQ(cvt.WriteToFile(&out), 1);
    EXPECT_EQ(out.Vector(), (std::vector<uint8_t>{0x00, 0x0A, 0xFF, 0xF6, 0x01, 0x00}));

    gaspTABLE gasp(nullptr, 0, 0, 0);
    // After Reset the table counts as built though it has no ranges, so it writes its version and
    // a range count of zero, four bytes, instead of nothing.
    gasp.Reset();
    BeBuilder empty;
    ASSERT_EQ(gasp.WriteToFile(&empty), 1);
    EXPECT_EQ(empty.Vector(), (std::vector<uint8_t>{0, 0, 0, 0}));
    gasp.ranges = {{9, 3}};
    gasp.SetName("ranges");
    std::unique_ptr<TTObject> clone = gasp.Clone();
    static_cast<gaspTABLE&>(*clone).ranges.clear();
    // Clearing and destroying the clone first means that shared ranges or a shared name would show
    // up in the original.
    clone.reset();
    ASSERT_EQ(gasp.NumRanges(), 1);
    EXPECT_EQ(gasp.ranges[0].rangeMaxPPEM, 9);
}

// A table of class T over `length` bytes at the start of its input.
template <class T>
std::unique_ptr<TTF_TABLE> MakeTable(uint32_t length)
{
    // Returning the base type gives every instance the same signature, which lets the cases below
    // keep them as plain function pointers.
    return std::make_unique<T>(nullptr, length, 0, 0);
}

TEST(TTRecordTableTest, HeaderTablesReadCloneAndWriteTheirRecordAndNameAShortOne)
{
    struct Case {
        const char* table;
        size_t size;
        std::unique_ptr<TTF_TABLE> (*make)(uint32_t length);
        // Bytes the table fixes: the head checksum adjustment (written as 0),
        // the post format (3.0, no names) and the OS/2 version (1).
        std::vector<std::pair<size_t, uint8_t>> fixed;
        const char* shortReason;
    };
    const Case cases[] = {
        {"head", 54, &MakeTable<headTABLE>, {{8, 0}, {9, 0}, {10, 0}, {11, 0}},
         "the table is shorter than a font header"},
        {"hhea", 36, &MakeTable<hheaTABLE>, {}, "the table is shorter than a horizontal header"},
        {"vhea", 36, &MakeTable<vheaTABLE>, {}, "the table is shorter than a vertical header"},
        {"PCLT", 54, &MakeTable<pcltTABLE>, {}, "the table is shorter than a PCL 5 record"},
        {"post", 32, &MakeTable<postTABLE>, {{0, 0}, {1, 3}, {2, 0}, {3, 0}}, "the table is shorter than its header"},
        {"OS/2", 86, &MakeTable<OS2TABLE>, {{0, 0}, {1, 1}}, "the table is shorter than its version 1 needs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        std::vector<uint8_t> bytes(c.size);
        // The factor 37 is odd, so no value repeats within 256 bytes: 11, 48, 85 and so on. A
        // field that is swapped, skipped or read at the wrong width then changes the output.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        for (const auto& [at, value] : c.fixed) bytes[at] = value;

        // Read, cloned, and the clone written: the same bytes.
        BeCursor in(bytes);
        const auto table = c.make(static_cast<uint32_t>(bytes.size()));
        ASSERT_EQ(table->ReadFromFile(&in), 1) << table->ErrorReason();
        const std::unique_ptr<TTObject> clone = table->Clone();
        // The cast to a reference throws if the clone is not a table, and the type name then
        // checks that it is the same kind.
        auto& copy = dynamic_cast<TTF_TABLE&>(*clone);
        EXPECT_STREQ(copy.GetTypeName(), table->GetTypeName());
        BeBuilder out;
        ASSERT_EQ(copy.WriteToFile(&out), 1) << copy.ErrorReason();
        EXPECT_EQ(out.Vector(), bytes);

        // One byte short: the reader's own failure, naming what is missing.
        const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
        BeCursor shortIn(cut);
        // The declared length shrinks together with the input, so the table itself is too short,
        // not just the data behind it.
        const auto shortTable = c.make(static_cast<uint32_t>(cut.size()));
        EXPECT_EQ(shortTable->ReadFromFile(&shortIn), 0);
        EXPECT_EQ(shortTable->Error(), TT_ERR_SHORT_READ);
        EXPECT_EQ(shortTable->ErrorReason(), c.shortReason);
    }
}

}  // namespace
