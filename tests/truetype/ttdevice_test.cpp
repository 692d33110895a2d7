// The device metrics tables (hdmx, LTSH, VDMX), the vertical tables (vhea,
// vmtx) and the embedded bitmap tables (EBDT, EBLC, EBSC): their records
// read and written, device widths against FreeType's, a fixture font
// decoded by fontTools before and after a write, and malformed tables.
#include <gtest/gtest.h>

#include <cstdlib>

#include "truetype/ttbitmap.h"
#include "truetype/ttdevice.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttvert.h"
#include "tt_helpers.h"

using namespace morvane;
using namespace morvane::tttest;

namespace {

// A font of n empty glyphs built in memory, with a table of class T read
// from bytes as the font's table of index.
struct DeviceFont {
    // The font owns every table read into it, so the pointers from Read() and the glyf pointer
    // below are good only as long as this object lives.
    TTF font;
    glyfTABLE* glyf;
    // Fetches the font's glyf table and gives it the wanted number of glyphs before any other
    // table is read, because hdmx, LTSH and vmtx size or store their data by glyph.
    explicit DeviceFont(int glyphs)
    {
        // A fixed time keeps the clock out of the font, so what is written does not depend on when
        // the test runs.
        font.SetFixedTime(1700000000);
        glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
        glyf->MakeGlyphs(glyphs);
    }
    // Reads a new table of class T from a private copy of the bytes and checks the result: 1 for
    // success, 0 for failure. The table is returned in both cases, so a test can look at the error
    // and at whatever was read before it. Each call replaces the bytes and the cursor of the call
    // before.
    template <class T>
    T* Read(int index, const std::vector<uint8_t>& bytes, int expectResult = 1)
    {
        bytes_ = bytes;
        cursor_ = BeCursor(bytes_);
        auto* t = static_cast<T*>(
            font.AddTable(index, std::make_unique<T>(&font, static_cast<uint32_t>(bytes_.size()), 0u, 0u)));
        EXPECT_EQ(t->ReadFromFile(&cursor_), expectResult) << t->ErrorReason();
        // The table must not keep the address of cursor_, which the next Read() overwrites.
        t->SetInput(nullptr);
        return t;
    }
    // Writes one table alone, outside a font file, and returns its bytes; the write has to
    // succeed.
    static std::vector<uint8_t> Write(TTF_TABLE& t)
    {
        BeBuilder b;
        EXPECT_EQ(t.WriteToFile(&b), 1) << t.ErrorReason();
        // The builder is a local that ends with this call, so the table has to let go of it first.
        t.SetOutput(nullptr);
        return b.Release();
    }

private:
    std::vector<uint8_t> bytes_;
    BeCursor cursor_;
};

// Builds an 8-byte header and appends the records as they are. Count and record size are not
// checked against the records, which lets a test give a header that disagrees with its data.
std::vector<uint8_t> HdmxBytes(uint16_t version, int16_t numRecords, uint32_t size,
                               std::initializer_list<std::vector<uint8_t>> records)
{
    BeBuilder b;
    b.U16(version).I16(numRecords).U32(size);
    for (const auto& r : records) b.Bytes(r.data(), r.size());
    return b.Release();
}

TEST(TTDeviceTest, DeviceWidthsAreRoundedAndHeldAt255)
{
    // Each width is advance x ppem / upem, rounded to nearest with halves going up: 1229 x 12 /
    // 2048 = 7.2 gives 7, 1229 x 16 / 2048 = 9.6 gives 10. The last case, 65535 x 255 / 16, is
    // over a million and still has to come out as 255.
    struct Case {
        uint32_t advance, ppem, upem;
        int width;
    } cases[] = {
        {1229, 12, 2048, 7},    // 7.2
        {1229, 16, 2048, 10},   // 9.6 rounds up
        {1229, 255, 2048, 153}, // 153.0
        {4096, 100, 1000, 255}, // 409.6 is held at 255, not cut to its low byte
        {0, 24, 2048, 0},
        {1024, 1, 2048, 1},  // one half rounds up
        {65535, 255, 16, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceAdvanceWidth(c.advance, c.ppem, c.upem), c.width) << c.advance << " at " << c.ppem;
}

TEST(TTDeviceTest, AddGlyphAppendsOneWidthPerRecord)
{
    DeviceFont f(0);
    auto* head = f.font.GetTableAs<headTABLE>(TT_head);
    head->unitsPerEm = 2048;
    auto* hdmx = static_cast<hdmxTABLE*>(f.font.EnsureTable(TT_hdmx));
    // Without a glyph there is nothing to add a width to.
    EXPECT_NE(hdmx->AddGlyph(nullptr), 0);
    hdmx->records.resize(3);
    const uint8_t sizes[3] = {12, 16, 255};
    // The maximum widths 40, 41 and 42 differ from all the scaled widths expected below, so a
    // stored value shows where it came from.
    for (int i = 0; i < 3; ++i) {
        hdmx->records[static_cast<size_t>(i)].pixelSize = sizes[i];
        hdmx->records[static_cast<size_t>(i)].maxWidth = static_cast<uint8_t>(40 + i);
    }
    auto g = std::make_unique<TTGLYPH>();
    g->advanceWidth = 1229;
    // The glyph has to be in glyf as well as passed to hdmx. Its advance of 1229 at 12, 16 and 255
    // ppem gives 7, 10 and 153.
    EXPECT_EQ(hdmx->AddGlyph(f.glyf->AddGlyph(std::move(g))), 0);
    f.glyf->AddGlyph(std::make_unique<TTGLYPH>());
    // With a null glyph each record takes its own maxWidth. The glyph just added to glyf has no
    // advance set, yet the new widths are 40, 41 and 42.
    EXPECT_EQ(hdmx->AddGlyph(nullptr), 0);
    EXPECT_EQ(hdmx->State(), TT_SOURCE_CALCULATED);
    EXPECT_EQ(hdmx->records[0].widths, (std::vector<uint8_t>{7, 40}));
    EXPECT_EQ(hdmx->records[1].widths, (std::vector<uint8_t>{10, 41}));
    EXPECT_EQ(hdmx->records[2].widths, (std::vector<uint8_t>{153, 42}));

    // With no units per em an advance cannot be scaled. The call must fail with a reason and leave
    // the records as they were, at two widths each.
    head->unitsPerEm = 0;
    EXPECT_NE(hdmx->AddGlyph(f.glyf->Glyph(0)), 0);
    EXPECT_FALSE(hdmx->ErrorReason().empty());
    EXPECT_EQ(hdmx->records[0].widths.size(), 2u);
}

// A record is two bytes of sizes plus one width per glyph, rounded up to a multiple of four: 1
// glyph gives 3, padded to 4; 5 give 7, padded to 8; 6 give exactly 8.
TEST(TTDeviceTest, HdmxRecordsArePaddedToWholeWords)
{
    for (int glyphs : {1, 5, 6}) {
        SCOPED_TRACE(glyphs);
        DeviceFont f(glyphs);
        auto* hdmx = static_cast<hdmxTABLE*>(f.font.EnsureTable(TT_hdmx));
        hdmx->records.resize(2);
        // Six widths are held whatever the glyph count, so with 1 or 5 glyphs the writer has to
        // cut the row to the count.
        hdmx->records[0] = {9, 5, {1, 2, 3, 4, 5, 6}};
        hdmx->records[1] = {10, 6, {6, 5}};  // shorter than the glyph count: zeros follow
        const std::vector<uint8_t> out = DeviceFont::Write(*hdmx);
        const uint32_t size = glyphs == 1 ? 4 : 8;
        ASSERT_EQ(out.size(), 8 + 2 * size);
        // Byte 7 is the low byte of the 32-bit record size that ends the header.
        EXPECT_EQ(out[7], size);
        EXPECT_EQ(out[8], 9);
        EXPECT_EQ(out[9 + glyphs], glyphs);  // the last width of record 0
        // Record 0 starts at byte 8 and its widths at 10, so whatever lies between 10 + glyphs and
        // the start of record 1 is padding and must be zero.
        for (uint32_t k = 10 + static_cast<uint32_t>(glyphs); k < 8 + size; ++k) EXPECT_EQ(out[k], 0) << k;
        // Byte 4 of record 1 is its third width. The record holds only two, so from three glyphs
        // on this one is filled in by the writer.
        if (glyphs >= 3) {
            EXPECT_EQ(out[8 + size + 4], 0);
        }

        // And it reads back as written.
        DeviceFont g(glyphs);
        auto* back = g.Read<hdmxTABLE>(TT_hdmx, out);
        ASSERT_EQ(back->NumRecords(), 2);
        EXPECT_EQ(back->records[0].pixelSize, 9);
        EXPECT_EQ(back->records[1].maxWidth, 6);
        // After reading, a row has exactly one width per glyph, whether the row that was written
        // had been longer or shorter.
        EXPECT_EQ(back->records[1].widths.size(), static_cast<size_t>(glyphs));
        EXPECT_EQ(DeviceFont::Write(*back), out);
    }
}

// Two outcomes are told apart. A header with values out of range reads successfully but leaves no
// records, while data that ends too early fails with a short read and keeps the records already
// read, two of three in the case past the table.
TEST(TTDeviceTest, HdmxOutOfRangeHeadersKeepNoRecords)
{
    // For three glyphs a record needs 2 + 3 bytes, padded to 8. Of the record sizes tried, 8 is
    // accepted and 4 and 12 are not.
    const std::vector<uint8_t> rec = {9, 3, 1, 2, 3, 0, 0, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
        int records;
    } cases[] = {
        {"valid", HdmxBytes(0, 1, 8, {rec}), 1, 1},
        {"last record without its padding", HdmxBytes(0, 1, 8, {{9, 3, 1, 2, 3}}), 1, 1},
        {"version above 256", HdmxBytes(257, 1, 8, {rec}), 1, 0},
        {"2049 records", HdmxBytes(0, 2049, 8, {rec}), 1, 0},
        {"negative record count", HdmxBytes(0, -1, 8, {rec}), 1, 0},
        {"record above twice the glyph count", HdmxBytes(0, 1, 12, {rec, rec}), 1, 0},
        {"record shorter than its widths", HdmxBytes(0, 2, 4, {rec, rec}), 1, 0},
        {"records past the table", HdmxBytes(0, 3, 8, {rec, rec}), 0, 2},
        {"header cut short", {0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceFont f(3);
        auto* hdmx = f.Read<hdmxTABLE>(TT_hdmx, c.bytes, c.result);
        EXPECT_EQ(hdmx->NumRecords(), c.records);
        EXPECT_EQ(hdmx->Error(), c.result == 0 ? TT_ERR_SHORT_READ : 0);
    }
}

// The thresholds live in the glyphs' yPels, not in the table. Reading three values for five glyphs
// sets the last two to 1, and writing gathers them from the glyphs again, so the count goes out as
// 5 where it came in as 3.
TEST(TTDeviceTest, LtshFillsMissingThresholdsWithOne)
{
    DeviceFont f(5);
    BeBuilder b;
    b.U16(0).U16(3).U8(9).U8(12).U8(25);
    ltshTABLE* ltsh = f.Read<ltshTABLE>(TT_LTSH, b.Release());
    const uint8_t expect[5] = {9, 12, 25, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(f.glyf->Glyph(i)->yPels, expect[i]) << i;
    const std::vector<uint8_t> out = DeviceFont::Write(*ltsh);
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 0, 5, 9, 12, 25, 1, 1}));

    // Fewer bytes than counted: what is there is taken, the rest is 1.
    DeviceFont g(4);
    // The header counts four glyphs but only two bytes follow. The read fails, and the glyphs
    // still end up with usable thresholds.
    ltshTABLE* cut = g.Read<ltshTABLE>(TT_LTSH, {0, 0, 0, 4, 7, 8}, 0);
    EXPECT_EQ(cut->Error(), TT_ERR_SHORT_READ);
    EXPECT_EQ(g.glyf->Glyph(1)->yPels, 8);
    EXPECT_EQ(g.glyf->Glyph(2)->yPels, 1);
}

// A VDMX table: version 1, ratios (charset, x, y0, y1, offset), then groups
// of (yPelHeight, yMax, yMin) entries laid out after the offsets.
std::vector<uint8_t> VdmxBytes(const std::vector<std::array<int, 5>>& ratios,
                               const std::vector<std::vector<std::array<int, 3>>>& groups)
{
    BeBuilder b;
    b.U16(1).U16(static_cast<uint16_t>(groups.size())).U16(static_cast<uint16_t>(ratios.size()));
    // The four ratio bytes of all ratios come first and the offsets follow as an array of their
    // own, so r[4] is left for the next loop.
    for (const auto& r : ratios)
        for (int k = 0; k < 4; ++k) b.U8(static_cast<uint8_t>(r[static_cast<size_t>(k)]));
    for (const auto& r : ratios) b.U16(static_cast<uint16_t>(r[4]));
    for (const auto& g : groups) {
        // The first and last heights of the group header are taken from the first and last
        // entries, so a group must not be empty and its entries must be in ascending order.
        b.U16(static_cast<uint16_t>(g.size())).U8(static_cast<uint8_t>(g.front()[0])).U8(static_cast<uint8_t>(g.back()[0]));
        for (const auto& e : g) b.U16(static_cast<uint16_t>(e[0])).I16(static_cast<int16_t>(e[1])).I16(static_cast<int16_t>(e[2]));
    }
    return b.Release();
}

TEST(TTDeviceTest, VdmxRatiosBindToTheirGroupsInOrder)
{
    // Three ratios: groups start at 6 + 6 x 3 = 24 and 24 + 4 + 12 = 40.
    const std::vector<std::vector<std::array<int, 3>>> groups = {{{8, 8, -2}, {9, 9, -3}}, {{20, 21, -6}}};
    DeviceFont f(2);
    const std::vector<uint8_t> same = VdmxBytes({{1, 1, 1, 1, 40}, {1, 0, 0, 0, 24}, {0, 2, 1, 2, 40}}, groups);
    vdmxTABLE* vdmx = f.Read<vdmxTABLE>(TT_VDMX, same);
    ASSERT_EQ(vdmx->ratios.size(), 3u);
    // Groups are numbered by their place in the table, not by the order in which ratios name them:
    // the first ratio points at 40 and gets group 1, the second at 24 and gets group 0.
    EXPECT_EQ(vdmx->ratios[0].group, 1);
    EXPECT_EQ(vdmx->ratios[1].group, 0);
    EXPECT_EQ(vdmx->ratios[2].group, 1);
    ASSERT_EQ(vdmx->groups.size(), 2u);
    EXPECT_EQ(vdmx->groups[0].entries[1].yMin, -3);
    // Two ratios naming one group are both written with its offset.
    EXPECT_EQ(DeviceFont::Write(*vdmx), same);

    // A ratio pointing into the middle of a group is dropped; the others
    // keep their order (the first that fits a device is used). With four
    // ratios the groups start at 30 and 46.
    DeviceFont g(2);
    // Offset 34 is four bytes into the group at 30, just past its header, so no group starts there
    // and the ratio with character set 2 has nothing to bind to.
    vdmx = g.Read<vdmxTABLE>(
        TT_VDMX, VdmxBytes({{1, 1, 1, 1, 46}, {2, 0, 0, 0, 34}, {3, 2, 1, 2, 30}, {4, 3, 1, 3, 46}}, groups));
    ASSERT_EQ(vdmx->ratios.size(), 3u);
    EXPECT_EQ(vdmx->ratios[0].bCharSet, 1);
    EXPECT_EQ(vdmx->ratios[1].bCharSet, 3);
    EXPECT_EQ(vdmx->ratios[2].bCharSet, 4);
    // One ratio less takes 4 + 2 bytes out of the front of the table, so the offsets 30 and 46 are
    // written as 24 and 40.
    const std::vector<uint8_t> out = DeviceFont::Write(*vdmx);
    EXPECT_EQ(out, VdmxBytes({{1, 1, 1, 1, 40}, {3, 2, 1, 2, 24}, {4, 3, 1, 3, 40}}, groups));
}

// Each case promises more than its few bytes hold, at a different level: the ratios, the group
// offsets, the entries of one group and the header itself. All must end in a short read with a
// reason and without ratios left behind.
TEST(TTDeviceTest, VdmxCountsPastTheTableFail)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"65535 ratios", {0, 1, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4}},
        {"65535 groups", {0, 1, 0xFF, 0xFF, 0, 0}},
        {"a group of 65535 entries", {0, 1, 0, 1, 0, 0, 0xFF, 0xFF, 1, 2, 0, 8, 0, 8, 0, 0}},
        {"header cut short", {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceFont f(2);
        vdmxTABLE* vdmx = f.Read<vdmxTABLE>(TT_VDMX, c.bytes, 0);
        EXPECT_EQ(vdmx->Error(), TT_ERR_SHORT_READ);
        EXPECT_FALSE(vdmx->ErrorReason().empty());
        EXPECT_TRUE(vdmx->ratios.empty());
    }
}

// Changing the clone must not show in the original, which holds only if the nested vectors are
// copied too. The clone still names the same parent font.
TEST(TTDeviceTest, CopiesOwnTheirRecords)
{
    DeviceFont f(2);
    auto* hdmx = static_cast<hdmxTABLE*>(f.font.EnsureTable(TT_hdmx));
    hdmx->records = {{9, 5, {4, 5}}};
    auto copy = hdmx->Clone();
    auto* h2 = dynamic_cast<hdmxTABLE*>(copy.get());
    ASSERT_NE(h2, nullptr);
    h2->records[0].widths[0] = 99;
    EXPECT_EQ(hdmx->records[0].widths[0], 4);
    EXPECT_EQ(h2->Parent(), hdmx->Parent());

    auto* vdmx = static_cast<vdmxTABLE*>(f.font.EnsureTable(TT_VDMX));
    vdmx->groups.resize(1);
    vdmx->groups[0].entries = {{8, 8, -2}};
    vdmx->ratios = {{1, 0, 0, 0, 0, 0}};
    auto vcopy = vdmx->Clone();
    auto* v2 = dynamic_cast<vdmxTABLE*>(vcopy.get());
    ASSERT_NE(v2, nullptr);
    v2->groups[0].entries[0].yMax = 50;
    EXPECT_EQ(vdmx->groups[0].entries[0].yMax, 8);
    EXPECT_EQ(v2->ratios.size(), 1u);
}

// hdmx widths built glyph by glyph, as an export adds them, for DejaVu Sans
// at the default sizes, against FreeType's hinted advances. FreeType's
// default TrueType interpreter (version 40) keeps the advances of the font's
// instructions unhinted, so every width must agree; the older interpreter
// (version 35) lets DejaVu's instructions widen or narrow about one glyph
// advance in sixteen, which a width computed from the advance alone cannot
// know (those are the glyphs whose instructions move the advance point).
TEST(TTDeviceTest, HdmxWidthsOfDejaVuEqualFreeTypeAdvances)
{
    const std::string path = FontPath("dejavu", "DejaVuSans.ttf");
    if (!HaveFile(path)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // Importing the module in a child process tells by its exit status whether the comparison can
    // run at all; the output is thrown away.
    if (std::system((Python() + " -c 'import freetype' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3-freetype is not installed";
    TTF source(kTTModeOnDemand);
    ASSERT_TRUE(source.OpenFile(path).Ok()) << source.Status().Message();
    const auto* srcGlyf = source.GetTableAs<glyfTABLE>(TT_glyf);
    const auto* srcHead = source.GetTableAs<headTABLE>(TT_head);

    TTF font;
    // AddGlyph() divides by this value, so it has to be set before the first glyph is added.
    font.GetTableAs<headTABLE>(TT_head)->unitsPerEm = srcHead->unitsPerEm;
    auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
    auto* hdmx = static_cast<hdmxTABLE*>(font.EnsureTable(TT_hdmx));
    std::string sizes;
    for (int p = 9; p <= 24; ++p) {
        // The records start without widths. Each AddGlyph() call then appends one to every record,
        // which keeps the index of a width equal to the glyph index.
        hdmx->records.push_back({static_cast<uint8_t>(p), 0, {}});
        sizes += (sizes.empty() ? "" : ",") + std::to_string(p);
    }
    for (int i = 0; i < srcGlyf->GlyphCount(); ++i) {
        // Only the advance is copied from the source glyph; no outline is needed to work out a
        // width.
        auto g = std::make_unique<TTGLYPH>();
        g->advanceWidth = srcGlyf->Glyph(i)->advanceWidth;
        ASSERT_EQ(hdmx->AddGlyph(glyf->AddGlyph(std::move(g))), 0);
    }
    // Written and read back, the table holds the same widths.
    DeviceFont back(glyf->GlyphCount());
    const auto* again = back.Read<hdmxTABLE>(TT_hdmx, DeviceFont::Write(*hdmx));
    ASSERT_EQ(again->NumRecords(), 16);

    // FreeType takes this variable in when the library starts up, so it must be set before the
    // oracle runs. It is removed right after, so that later tests run with the default.
    setenv("FREETYPE_PROPERTIES", "truetype:interpreter-version=40", 1);
    const auto oracle = RunOracle("ftadvances " + sizes, {path});
    unsetenv("FREETYPE_PROPERTIES");
    const auto it = oracle.find(path);
    ASSERT_NE(it, oracle.end());
    ASSERT_EQ(it->second.size(), 16u);
    int compared = 0, differ = 0;
    for (size_t r = 0; r < 16; ++r) {
        // A line of the oracle is a word, the ppem and then one advance per glyph in glyph order.
        // There is one line per size, in the order the sizes were asked for.
        std::istringstream in(it->second[r]);
        std::string word;
        int ppem = 0;
        in >> word >> ppem;
        ASSERT_EQ(ppem, again->records[r].pixelSize);
        for (int gi = 0, w; in >> w; ++gi) {
            ASSERT_LT(gi, glyf->GlyphCount());
            ++compared;
            if (again->records[r].widths[static_cast<size_t>(gi)] != w) {
                // Only the first nine differences are spelled out; the total is still checked at
                // the end.
                if (++differ < 10)
                    ADD_FAILURE() << "glyph " << gi << " at " << ppem << ": ours "
                                  << int(again->records[r].widths[static_cast<size_t>(gi)]) << ", FreeType " << w;
            }
        }
    }
    // The inner loop stops quietly when a line runs out, so without this count a short answer from
    // the oracle would pass as agreement.
    EXPECT_EQ(compared, 16 * glyf->GlyphCount());
    EXPECT_EQ(differ, 0);
}

}  // namespace

namespace {

// The fixture made by tests/data/truetype/make_device_fixture.py.
std::string DeviceFixture() { return std::string(MORVANE_TEST_DATA) + "/truetype/device_tables.ttf"; }

// Reads a font, writes it, and has fontTools compare the tables of tags
// decoded from both; a second write of the written font gives its bytes.
void ExpectTablesSurviveRoundTrip(const std::string& path, const std::string& tags)
{
    TempDir dir;
    TTF font(kTTModeOnDemand);
    font.SetFixedTime(1700000000);
    ASSERT_TRUE(font.OpenFile(path).Ok()) << font.Status().Message();
    const std::string out = dir.File("out.ttf");
    ASSERT_TRUE(font.SaveFile(out).Ok()) << font.Status().Message();
    // If the oracle has nothing for the file, the lookup gives an empty list, no line counts as
    // the same and the check below fails.
    const std::vector<std::string> lines = RunOracle("ttxdiff " + tags + " " + Quote(path), {out})[out];
    std::string report;
    for (const std::string& l : lines) report += l + "\n";
    size_t same = 0;
    for (const std::string& l : lines) same += l.rfind("same ", 0) == 0;
    // One line starting with "same " is wanted for each tag, and there is one tag more than there
    // are commas: seven commas make eight tables. The report shows all lines on failure.
    EXPECT_EQ(same, static_cast<size_t>(std::count(tags.begin(), tags.end(), ',') + 1)) << report;

    // FreeType finds the same bitmaps in both, strike by strike.
    const bool haveFreeType = std::system((Python() + " -c 'import freetype' >/dev/null 2>&1").c_str()) == 0;
    if (haveFreeType) {
        auto bitmaps = RunOracle("ftbitmaps", {path, out});
        // Two empty lists would compare equal, so the original must have bitmaps before the
        // comparison means anything.
        ASSERT_FALSE(bitmaps[path].empty());
        EXPECT_EQ(bitmaps[path], bitmaps[out]);
    }

    TTF back(kTTModeOnDemand);
    // The same fixed time as for the first write, since the two files are compared byte for byte.
    back.SetFixedTime(1700000000);
    ASSERT_TRUE(back.OpenFile(out).Ok()) << back.Status().Message();
    std::vector<uint8_t> again;
    ASSERT_EQ(back.WriteToBytes(again), 1) << back.Status().Message();
    EXPECT_TRUE(again == ReadBytes(out));
    // The skip comes last because it leaves the function; placed earlier it would drop the byte
    // comparison, which does not need FreeType.
    if (!haveFreeType) GTEST_SKIP() << "python3-freetype is not installed; the bitmap check was left out";
}

TEST(TTDeviceTest, FixtureTablesDecodeEqualInFontToolsAfterAWrite)
{
    if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
    // An ASSERT in the helper returns from the helper only, so a statement added after this call
    // would run even when the round trip has failed.
    ExpectTablesSurviveRoundTrip(DeviceFixture(), "hdmx,LTSH,VDMX,vhea,vmtx,EBDT,EBLC,EBSC");
}

// Glyphs with (advance height, top side bearing, yMin, yMax); an empty
// glyph when yMin == yMax == 0.
void SetVertical(glyfTABLE* glyf, const std::vector<std::array<int, 4>>& glyphs)
{
    glyf->MakeGlyphs(static_cast<int>(glyphs.size()));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        TTGLYPH* g = glyf->Glyph(static_cast<int>(i));
        g->advanceHeight = static_cast<uint16_t>(glyphs[i][0]);
        g->topSideBearing = static_cast<int16_t>(glyphs[i][1]);
        g->yMin = static_cast<int16_t>(glyphs[i][2]);
        g->yMax = static_cast<int16_t>(glyphs[i][3]);
        // Both bounds have to be zero. A glyph from 0 to 200 counts as outlined, so it takes part
        // in the extremes.
        const bool empty = glyphs[i][2] == 0 && glyphs[i][3] == 0;
        g->kind = empty ? TT_GLYPH_EMPTY : TT_GLYPH_SIMPLE;
        g->numberOfContours = empty ? 0 : 1;
    }
}

// The count is the smallest that loses nothing, because glyphs after the last long metric share
// its advance. Heights 500, 1000, 1000 need two, 1000, 500, 700 need all three, and three equal
// heights need one. Without glyphs the count is 0.
TEST(TTVerticalTest, LongMetricsCountEndsBeforeTheTrailingRun)
{
    struct Case {
        std::vector<int> heights;
        int longMetrics;
    } cases[] = {
        {{1000, 1000, 1000}, 1}, {{500, 1000, 1000}, 2}, {{1000, 500, 700}, 3}, {{1000}, 1}, {{}, 0},
    };
    for (const Case& c : cases) {
        DeviceFont f(0);
        std::vector<std::array<int, 4>> glyphs;
        for (int h : c.heights) glyphs.push_back({h, 0, 0, 0});
        SetVertical(f.glyf, glyphs);
        auto* vhea = static_cast<vheaTABLE*>(f.font.EnsureTable(TT_vhea));
        vhea->Recalculate();
        EXPECT_EQ(vhea->numOfLongVerMetrics, c.longMetrics) << c.heights.size();
    }
}

TEST(TTVerticalTest, ExtremesComeFromTheOutlinedGlyphs)
{
    DeviceFont f(0);
    // Bottom bearing 1000 - 100 - 750 = 150, extent 100 + 750 = 850; the
    // empty glyph counts for its advance only.
    SetVertical(f.glyf, {{1000, 100, -50, 700}, {900, 300, 0, 200}, {1200, -40, 0, 0}});
    auto* vhea = static_cast<vheaTABLE*>(f.font.EnsureTable(TT_vhea));
    vhea->Recalculate();
    // The second glyph gives a bottom bearing of 900 - 300 - 200 = 400 and an extent of 300 + 200
    // = 500, so the first one sets both extremes. The empty glyph's bearing of -40 is ignored,
    // while its advance of 1200 is the maximum.
    EXPECT_EQ(vhea->advanceHeightMax, 1200);
    EXPECT_EQ(vhea->minTopSideBearing, 100);
    EXPECT_EQ(vhea->minBottomSideBearing, 150);
    EXPECT_EQ(vhea->yMaxExtent, 850);
    EXPECT_EQ(vhea->State(), TT_SOURCE_CALCULATED);

    // With no glyph to measure, the two minima stay at the largest 16-bit value and the maxima at
    // zero.
    DeviceFont none(0);
    auto* empty = static_cast<vheaTABLE*>(none.font.EnsureTable(TT_vhea));
    empty->Recalculate();
    EXPECT_EQ(empty->advanceHeightMax, 0);
    EXPECT_EQ(empty->minTopSideBearing, 32767);
    EXPECT_EQ(empty->minBottomSideBearing, 32767);
    EXPECT_EQ(empty->yMaxExtent, 0);
}

TEST(TTVerticalTest, VmtxSharesTheLastLongAdvance)
{
    DeviceFont f(4);
    BeBuilder h;
    h.U32(0x00011000).I16(500).I16(-500).I16(0).I16(0).I16(0).I16(0).I16(0).I16(1).I16(0).I16(0);
    // The four reserved words get the values 1 to 4 so that a loss or swap would show. The last
    // word, at bytes 34 and 35, is the number of long metrics.
    h.I16(1).I16(2).I16(3).I16(4).I16(0).U16(2);
    const std::vector<uint8_t> vheaBytes = h.Release();
    auto* vhea = f.Read<vheaTABLE>(TT_vhea, vheaBytes);
    EXPECT_EQ(vhea->version, 0x00011000u);
    EXPECT_EQ(vhea->reserved[3], 4);
    BeBuilder m;
    // Two long metrics of advance and bearing, then bearings alone for glyphs 2 and 3, which take
    // the advance 1000 of glyph 1.
    m.U16(900).I16(10).U16(1000).I16(20).I16(30).I16(-40);
    const std::vector<uint8_t> vmtxBytes = m.Release();
    // The number of long metrics comes from vhea, so that table has to be in the font before vmtx
    // is read.
    auto* vmtx = f.Read<vmtxTABLE>(TT_vmtx, vmtxBytes);
    const int heights[4] = {900, 1000, 1000, 1000}, bearings[4] = {10, 20, 30, -40};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.glyf->Glyph(i)->advanceHeight, heights[i]) << i;
        EXPECT_EQ(f.glyf->Glyph(i)->topSideBearing, bearings[i]) << i;
    }
    // Written back unchanged: the count was already the smallest, and the
    // reserved words are carried.
    EXPECT_EQ(DeviceFont::Write(*vmtx), vmtxBytes);
    const std::vector<uint8_t> vheaOut = DeviceFont::Write(*vhea);
    // Bytes 8 to 19 are left out of the comparison. The input has zeros there for the extremes,
    // which do not match the metrics of these glyphs.
    EXPECT_EQ(std::vector<uint8_t>(vheaOut.begin(), vheaOut.begin() + 8),
              std::vector<uint8_t>(vheaBytes.begin(), vheaBytes.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(vheaOut.begin() + 20, vheaOut.end()),
              std::vector<uint8_t>(vheaBytes.begin() + 20, vheaBytes.end()));

    // Metrics past the table fail with the glyphs read so far kept.
    DeviceFont g(4);
    g.Read<vheaTABLE>(TT_vhea, vheaBytes);
    // Nine bytes hold both long metrics and half of the bearing of glyph 2, so glyph 1 is complete
    // and glyph 2 keeps its bearing of 0.
    auto* cut = g.Read<vmtxTABLE>(TT_vmtx, std::vector<uint8_t>(vmtxBytes.begin(), vmtxBytes.begin() + 9), 0);
    EXPECT_EQ(cut->Error(), TT_ERR_SHORT_READ);
    EXPECT_EQ(g.glyf->Glyph(1)->advanceHeight, 1000);
    EXPECT_EQ(g.glyf->Glyph(2)->topSideBearing, 0);

    // No long metric at all for glyphs that need one.
    DeviceFont z(2);
    // The vmtx data is the same as before; only the count in vhea is cleared. This is reported as
    // bad data, not as a short read, since the bytes themselves are there.
    std::vector<uint8_t> zero = vheaBytes;
    zero[34] = zero[35] = 0;
    z.Read<vheaTABLE>(TT_vhea, zero);
    EXPECT_EQ(z.Read<vmtxTABLE>(TT_vmtx, vmtxBytes, 0)->Error(), TT_ERR_BAD_DATA);

    // Without a vertical header vmtx reads nothing and fails nothing.
    DeviceFont alone(4);
    // Success is expected here, and the advance of 0 shows that no glyph was touched.
    alone.Read<vmtxTABLE>(TT_vmtx, vmtxBytes);
    EXPECT_EQ(alone.glyf->Glyph(0)->advanceHeight, 0);
}

}  // namespace

namespace {

// Makes a subtable with its header fields set and its arrays empty; the caller fills in what the
// format needs. Formats 2 and 5 hold one set of metrics for all their glyphs and so are paired
// with image format 5.
std::unique_ptr<IndexSubTableArray> Subtable(uint16_t format, uint16_t first, uint16_t last)
{
    auto sub = std::make_unique<IndexSubTableArray>();
    sub->indexFormat = format;
    sub->imageFormat = format == 2 || format == 5 ? 5 : 1;
    sub->firstGlyphIndex = first;
    sub->lastGlyphIndex = last;
    sub->imageDataOffset = 4;
    return sub;
}

uint32_t Be32At(const std::vector<uint8_t>& b, size_t at)
{
    // Each byte is widened before the shift. A plain byte would be promoted to int, and a value of
    // 0x80 or more shifted by 24 would run into the sign bit.
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// ByteSize() counts the 8-byte array element as well as the subtable with its own 8-byte header.
// Glyphs 10 to 13 need five offsets, one more than glyphs, so format 1 comes to 16 + 5 x 4 = 36.
// Format 9 is not a known one and counts only the two headers, and the three codes of format 5 are
// counted without padding.
TEST(TTBitmapTest, IndexSubtableSizes)
{
    auto f3 = Subtable(3, 10, 13);
    f3->offsetArray = {0, 5, 10, 15, 20};
    // 8 + 8 + 5 x 2 = 26, rounded up to 28.
    EXPECT_EQ(f3->ByteSize(), 28u);
    BeBuilder b;
    // WriteBody() leaves out the 8-byte subtable header, which is why 8 is added to the size
    // below.
    f3->WriteBody(b);
    // Five 16-bit offsets and one padding word after the 8-byte header.
    EXPECT_EQ(b.Size() + 8, 20u);
    EXPECT_EQ(Subtable(1, 10, 13)->ByteSize(), 36u);
    EXPECT_EQ(Subtable(2, 10, 13)->ByteSize(), 28u);
    EXPECT_EQ(Subtable(9, 10, 13)->ByteSize(), 16u);
    auto f5 = Subtable(5, 0, 0);
    f5->glyphCodeArray = {3, 7, 9};
    EXPECT_EQ(f5->ByteSize(), 16u + 4 + 8 + 4 + 6);
}

TEST(TTBitmapTest, EblcIsLaidOutAfresh)
{
    DeviceFont f(20);
    auto* eblc = static_cast<eblcTABLE*>(f.font.EnsureTable(TT_EBLC));
    for (int k = 0; k < 2; ++k) {
        auto strike = std::make_unique<TTbitmapSizeTable>();
        strike->ppemX = strike->ppemY = static_cast<uint8_t>(10 + k);
        strike->startGlyphIndex = 1;
        strike->endGlyphIndex = 7;
        strike->hori.ascender = 9;
        // A non-zero padding byte shows that the padding of the line metrics is carried through a
        // write and a read.
        strike->vert.pad2 = 7;
        auto f2 = Subtable(2, 1, 3);
        f2->imageSize = 12;
        f2->bigMetrics.height = 5;
        auto f4 = Subtable(4, 4, 7);
        // Three glyphs and a closing entry whose offset marks the end of the last image, so
        // NumGlyphs() is 3 for an array of four.
        f4->glyphArray = {{4, 0}, {6, 12}, {7, 24}, {0, 36}};
        strike->AddChild(std::move(f2));
        strike->AddChild(std::move(f4));
        eblc->AddChild(std::move(strike));
    }
    // Writing works out the offsets and sizes and stores them in the strikes and subtables, so the
    // fields checked below have their values only after this call.
    const std::vector<uint8_t> out = DeviceFont::Write(*eblc);
    const TTbitmapSizeTable* s0 = eblc->Strike(0);
    EXPECT_EQ(s0->indexSubTableArrayOffset, 104u);  // 8 + 2 x 48
    EXPECT_EQ(s0->indexTablesSize, 64u);            // 28 + 36
    // Offsets count from the start of the strike's subtable array. Its two elements take 16 bytes,
    // and the format 2 subtable of 8 + 4 + 8 = 20 bytes puts the next one at 36.
    EXPECT_EQ(s0->Subtable(0)->additionalOffsetToIndexSubtable, 16u);
    EXPECT_EQ(s0->Subtable(1)->additionalOffsetToIndexSubtable, 36u);
    EXPECT_EQ(eblc->Strike(1)->indexSubTableArrayOffset, 168u);
    EXPECT_EQ(out.size(), 168u + 64);
    // The strike record starts after the 8-byte table header, and its third 32-bit field is 8
    // bytes in.
    EXPECT_EQ(Be32At(out, 8 + 8), 2u);  // numberOfIndexSubTables of strike 0

    // Read back, it has the same strikes and subtables, and writes the
    // same bytes.
    DeviceFont g(20);
    auto* back = g.Read<eblcTABLE>(TT_EBLC, out);
    ASSERT_EQ(back->StrikeCount(), 2);
    const TTbitmapSizeTable* b1 = back->Strike(1);
    EXPECT_EQ(b1->ppemX, 11);
    EXPECT_EQ(b1->hori.ascender, 9);
    EXPECT_EQ(b1->vert.pad2, 7);
    ASSERT_EQ(b1->SubtableCount(), 2);
    EXPECT_EQ(b1->Subtable(0)->imageSize, 12u);
    EXPECT_EQ(b1->Subtable(0)->bigMetrics.height, 5);
    EXPECT_EQ(b1->Subtable(1)->NumGlyphs(), 3u);
    EXPECT_EQ(b1->Subtable(1)->glyphArray[2].offset, 24);
    EXPECT_EQ(DeviceFont::Write(*back), out);

    // A copy owns its strikes and subtables.
    auto copy = back->Clone();
    auto* c = dynamic_cast<eblcTABLE*>(copy.get());
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->StrikeCount(), 2);
    c->Strike(0)->Subtable(1)->glyphArray[0].offset = 99;
    EXPECT_EQ(back->Strike(0)->Subtable(1)->glyphArray[0].offset, 0);
    EXPECT_EQ(c->Strike(1)->ppemY, 11);
}

// An EBLC of one strike whose one subtable (format, first, last, body)
// follows its array element.
std::vector<uint8_t> OneSubtableEblc(uint16_t format, uint16_t first, uint16_t last, const std::vector<uint8_t>& body,
                                     uint32_t numSizes = 1, uint32_t numSubtables = 1)
{
    BeBuilder b;
    b.U32(0x00020000).U32(numSizes);
    // The subtable array starts at 8 + 48 = 56, right after the only strike record. Its size is
    // one element of 8 bytes, the subtable header of 8 and the body. The counts are written as
    // passed in, so a test can claim more than is there.
    b.U32(56).U32(static_cast<uint32_t>(16 + body.size())).U32(numSubtables).U32(0).Zeros(24);
    b.U16(first).U16(last).U8(1).U8(1).U8(1).I8(1);
    // The subtable follows its one array element, hence the offset 8 from the start of the array.
    b.U16(first).U16(last).U32(8);
    b.U16(format).U16(1).U32(0);
    b.Bytes(body.data(), body.size());
    return b.Release();
}

TEST(TTBitmapTest, Format3KeepsAFirstOffsetThatIsNotZero)
{
    // Glyphs 2 to 4 at offsets 6, 9, 12 of their image data, ending at 15.
    BeBuilder body;
    body.U16(6).U16(9).U16(12).U16(15);
    const std::vector<uint8_t> bytes = OneSubtableEblc(3, 2, 4, body.Release());
    DeviceFont f(8);
    auto* eblc = f.Read<eblcTABLE>(TT_EBLC, bytes);
    ASSERT_EQ(eblc->StrikeCount(), 1);
    EXPECT_EQ(eblc->Strike(0)->Subtable(0)->offsetArray, (std::vector<uint32_t>{6, 9, 12, 15}));
    // The offsets must go back out as 6, 9, 12 and 15; moving them to start at zero would make the
    // glyphs point at other image data.
    EXPECT_EQ(DeviceFont::Write(*eblc), bytes);
}

// The counts are chosen so that careless arithmetic would make them look small. In 32 bits,
// 0x40000000 strikes of 48 bytes and 0x20000000 elements of 8 bytes both come to 0, as does 2^32 -
// 1 plus one. The range 0 to 0xFFFF holds 65536 glyphs, which is 0 in 16 bits.
TEST(TTBitmapTest, HostileCountsFailWithoutLargeAllocations)
{
    BeBuilder huge4;
    huge4.U32(0xFFFFFFFF).U16(1).U16(0);
    BeBuilder huge5;
    huge5.U32(4).Zeros(8).U32(0xFFFFFFFE).U16(3);
    // Two offsets, just enough for the single glyph of a range 1 to 1, so a case that uses them
    // fails by its count or range and not by this body.
    BeBuilder f1;
    f1.U32(0).U32(4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int error;
    } cases[] = {
        {"numGlyphs 2^32 - 1 in format 4", OneSubtableEblc(4, 1, 1, huge4.Release()), TT_ERR_SHORT_READ},
        {"numGlyphs 2^32 - 2 in format 5", OneSubtableEblc(5, 1, 1, huge5.Release()), TT_ERR_SHORT_READ},
        {"last glyph before the first", OneSubtableEblc(1, 9, 3, f1.Vector()), TT_ERR_BAD_DATA},
        {"a range of 65536 glyphs in format 1", OneSubtableEblc(1, 0, 0xFFFF, f1.Vector()), TT_ERR_SHORT_READ},
        {"strike count past the table", OneSubtableEblc(1, 1, 1, f1.Vector(), 0x40000000), TT_ERR_SHORT_READ},
        {"strike count 2^32 - 1", OneSubtableEblc(1, 1, 1, f1.Vector(), 0xFFFFFFFF), TT_ERR_SHORT_READ},
        {"subtable count past the table", OneSubtableEblc(1, 1, 1, f1.Vector(), 1, 0x20000000), TT_ERR_SHORT_READ},
        {"header cut short", {0, 2, 0, 0, 0, 0}, TT_ERR_SHORT_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceFont f(8);
        auto* eblc = f.Read<eblcTABLE>(TT_EBLC, c.bytes, 0);
        EXPECT_EQ(eblc->Error(), c.error);
        EXPECT_FALSE(eblc->ErrorReason().empty());
    }

    // A subtable past the table, and many array elements naming one
    // subtable over and over.
    std::vector<uint8_t> past = OneSubtableEblc(1, 1, 1, f1.Vector());
    past[59] = 0xF0;
    DeviceFont g(8);
    EXPECT_EQ(g.Read<eblcTABLE>(TT_EBLC, past, 0)->Error(), TT_ERR_SHORT_READ);

    // All 4000 elements name the one subtable behind the array, which has 102 offsets. Each read
    // stays inside the table, so no short read stops it, yet about 32 KB would grow to 408000
    // offsets in memory. The reader has to refuse this as bad data.
    BeBuilder loop;
    const uint32_t n = 4000;
    loop.U32(0x00020000).U32(1).U32(56).U32(0).U32(n).U32(0).Zeros(24).U16(0).U16(100).U8(1).U8(1).U8(1).I8(1);
    // Relative to the start of the array: the first byte after its 4000 elements of 8 bytes.
    const uint32_t bodyAt = 8 * n;
    for (uint32_t j = 0; j < n; ++j) loop.U16(0).U16(100).U32(bodyAt);
    loop.U16(1).U16(1).U32(0);
    for (int k = 0; k <= 101; ++k) loop.U32(static_cast<uint32_t>(k));
    DeviceFont h(8);
    auto* eblc = h.Read<eblcTABLE>(TT_EBLC, loop.Release(), 0);
    EXPECT_EQ(eblc->Error(), TT_ERR_BAD_DATA) << eblc->ErrorReason();
}

TEST(TTBitmapTest, EbdtAndEbscCarryTheirData)
{
    DeviceFont f(2);
    // Four bytes are the version alone, so the table is valid and has no image data; Data() does
    // not include the version.
    auto* ebdt = f.Read<ebdtTABLE>(TT_EBDT, {0, 2, 0, 0});
    EXPECT_TRUE(ebdt->Data().empty());
    EXPECT_EQ(DeviceFont::Write(*ebdt), (std::vector<uint8_t>{0, 2, 0, 0}));
    EXPECT_EQ(f.Read<ebdtTABLE>(TT_EBDT, {0, 2}, 0)->Error(), TT_ERR_SHORT_READ);

    BeBuilder b;
    b.U32(0x00020000).U32(2);
    // Two records of 28 bytes, each byte three times its index, so that a field shows which byte
    // it was read from. The vertical metrics start after 12 bytes of horizontal ones, so their
    // ascender is 12 x 3 = 36. The last byte, 55, is the last field of record 1.
    for (int i = 0; i < 56; ++i) b.U8(static_cast<uint8_t>(i * 3));
    const std::vector<uint8_t> bytes = b.Release();
    auto* ebsc = f.Read<ebscTABLE>(TT_EBSC, bytes);
    ASSERT_EQ(ebsc->records.size(), 2u);
    EXPECT_EQ(ebsc->records[0].vert.ascender, 36);
    EXPECT_EQ(ebsc->records[1].substitutePpemY, static_cast<uint8_t>(55 * 3));
    EXPECT_EQ(DeviceFont::Write(*ebsc), bytes);

    std::vector<uint8_t> many = bytes;
    // Sets the top byte of the record count, while the data behind it stays at two records.
    many[4] = 0x10;  // 2^28 + 2 records
    EXPECT_EQ(f.Read<ebscTABLE>(TT_EBSC, many, 0)->Error(), TT_ERR_SHORT_READ);
}

}  // namespace
