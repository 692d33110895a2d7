/*
 * Checks how a glyph is written to a byte record and read back, and how damaged records are
 * refused. A record is a four-byte lead-in, then sections that each start with a tag byte, then
 * the end byte 0x0F. Most tests build bytes by hand or from a sample glyph, read them into a fresh
 * glyph and compare fields or the bytes of a second write. The background image has its own block
 * with separate read and write calls, so it is tested apart from the record.
 */
#include "model/glyphrecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glyph_helpers.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::ExactStream;
using testing::KernPairs;
using testing::MakeRichGlyph;
using testing::Nodes;
using testing::Numbers;
using testing::ReadRecordBytes;
using testing::RecordBytes;
using Bytes = std::vector<uint8_t>;

// Joins byte runs in order, so that a test record can be spelled out section by section.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A record has to begin with these four bytes; the reader refuses one whose last lead-in byte
// differs and leaves the glyph as it was.
const Bytes kLeadIn = {0x01, 0x09, 0x07, 0x01};
// The outline section of one NODE_MOVE at (0, 0).
const Bytes kOneMove = {0x08, 0x8C, 0x91, 0x8C, 0x00, 0x8B, 0x8B};

std::unique_ptr<CGlyph> GlyphA()
{
    auto g = std::make_unique<CGlyph>();
    g->SetName("A");
    AddNode(*g, NODE_MOVE, {{0, 0}});
    g->SetAdvance(0, ShortPoint(500, 0));
    return g;
}

TEST(GlyphRecord, GlyphAWritesItsBytes)
{
    // Small numbers take one byte, the value plus 0x8B, so 0x8C after tag 0x01 is a name length of
    // 1. The advance 500 takes two: 0xF8 0x88 is (0xF8 - 247) * 256 + 0x88 + 108 = 256 + 136 +
    // 108.
    const Bytes expected = {0x01, 0x09, 0x07, 0x01, 0x01, 0x8C, 0x41, 0x08, 0x8C, 0x91,
                            0x8C, 0x00, 0x8B, 0x8B, 0x02, 0xF8, 0x88, 0x8B, 0x0F};
    auto g = GlyphA();
    EXPECT_EQ(RecordBytes(*g), expected);
    CGlyph back;
    back.SetName("old");
    back.AddCode(9);
    ASSERT_EQ(ReadRecordBytes(back, expected), 1);
    EXPECT_STREQ(back.Name(), "A");
    EXPECT_EQ(back.Advance(0), ShortPoint(500, 0));
    EXPECT_EQ(Nodes(back), Nodes(*g));
    EXPECT_EQ(back.CodeCount(), 0);  // the glyph is rebuilt from the record alone
}

TEST(GlyphRecord, RichGlyphRoundTrip)
{
    auto g = MakeRichGlyph();
    const Bytes first = RecordBytes(*g);
    CGlyph back;
    ASSERT_EQ(ReadRecordBytes(back, first), 1);
    // Equal bytes only show that reader and writer agree with each other. The field checks below
    // compare with known values, which would catch an error that both share.
    EXPECT_EQ(RecordBytes(back), first);

    EXPECT_EQ(back.MasterCount(), 2);
    EXPECT_STREQ(back.Name(), "Aacute.alternate");
    g->DeselectAllNodes();  // the stored form does not keep the selection
    EXPECT_EQ(Nodes(back), Nodes(*g));
    EXPECT_EQ(back.Advance(1), ShortPoint(640, -20));
    EXPECT_EQ(back.Hints()->Hints(HINT_AXIS_H).Get(1, 1), HintPair(660, 60));
    EXPECT_EQ(back.Hints()->Replacement().Count(), 4);
    EXPECT_EQ(back.Hints()->Replacement().Get(2), (HintReplacementEntry{HINT_REPL_GROUP, 4}));
    EXPECT_EQ(back.Guides()->Guides(2).Get(0, 0), HintPair(100, 1763));
    ASSERT_EQ(back.ComponentCount(), 2);
    const CGlyphComponent& c = back.Components()->Get(1);
    EXPECT_EQ(c.glyphIndex, 8);
    EXPECT_EQ(c.offsets[1], ShortPoint(-120, 7));
    EXPECT_EQ(c.scales[0], (ScalePair{-1.0, 0.1}));
    EXPECT_EQ(c.scales[1], (ScalePair{0.5, 1.25}));
    const CGlyphTTData& tt = *back.TTData();
    EXPECT_EQ(tt.advanceWidth, 1229);
    EXPECT_EQ(tt.leftSideBearing, -12);
    EXPECT_EQ(tt.glyphByte, 7);
    EXPECT_EQ(tt.box, (ShortBox{-12, -200, 1100, 1500}));
    EXPECT_EQ(tt.contourEnds, (std::vector<uint16_t>{2, 4}));
    // This has to be an ASSERT, since the lines below index into the points.
    ASSERT_EQ(tt.points.size(), 5u);
    EXPECT_EQ(tt.points[4].y, -30000);
    EXPECT_EQ(tt.points[2].flags, 0u);
    EXPECT_EQ(tt.instructions, (Bytes{0xB0, 0x01, 0x2F}));
    EXPECT_EQ(tt.deviceWidths, (Bytes{9, 10, 12}));
    EXPECT_EQ(*back.HintCommands(), (Bytes{1, 2, 3, 250, 0}));
    // Links, kerning, the background, the reference outline and the codes
    // are stored elsewhere.
    EXPECT_EQ(back.Hints()->Links(HINT_AXIS_H), nullptr);
    EXPECT_EQ(back.KernPairCount(), 0);
    EXPECT_FALSE(back.HasBackground());
    EXPECT_EQ(back.ReferenceOutline(), nullptr);
}

TEST(GlyphRecord, SectionsOfTheirOwn)
{
    // No name: length 0, read back without a name.
    CGlyph unnamed;
    // The slice below skips the lead-in: tag 0x01 followed by 0x8B, which is the number 0.
    const Bytes bytes = RecordBytes(unnamed);
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 6), (Bytes{0x01, 0x8B}));
    // The glyph gets a name first, so the null name after reading shows that a zero length clears
    // it.
    unnamed.SetName("x");
    ASSERT_EQ(ReadRecordBytes(unnamed, bytes), 1);
    EXPECT_EQ(unnamed.Name(), nullptr);

    // The end right after the lead-in: an empty one-master glyph.
    auto g = MakeRichGlyph();
    ASSERT_EQ(ReadRecordBytes(*g, Cat({kLeadIn, {0x0F}})), 1);
    EXPECT_EQ(g->MasterCount(), 1);
    // The background bit is masked out because a record does not carry the background.
    EXPECT_EQ(g->HasContent(0xFFFF & ~GLYPH_HAS_BACKGROUND), 0);

    // Components with n = 0 leave an empty array, which is not written again.
    CGlyph h;
    ASSERT_EQ(ReadRecordBytes(h, Cat({kLeadIn, kOneMove, {0x05, 0x8B, 0x0F}})), 1);
    ASSERT_NE(h.Components(), nullptr);
    EXPECT_EQ(h.ComponentCount(), 0);
    // The second write adds what the input left out, an empty name and a zero advance, and drops
    // the component section 0x05.
    EXPECT_EQ(RecordBytes(h), Cat({kLeadIn, {0x01, 0x8B}, kOneMove, {0x02, 0x8B, 0x8B, 0x0F}}));

    // A TrueType block without instructions writes '+' and the number 0.
    CGlyph t;
    t.EnsureTTData();
    const Bytes tt = RecordBytes(t);
    // In the '*' part the two zeros are the count of contour ends and the count of points; '('
    // closes the block. The block is searched for within the record because other sections
    // surround it.
    const Bytes block = Cat({{0x09, ')'}, Numbers({0, 0, 0, 0, 1, 32767, 32767, -32767, -32767}),
                             {'*', 0x8B, 0x8B, '+', 0x8B, ',', 0x8B, '('}});
    EXPECT_NE(std::search(tt.begin(), tt.end(), block.begin(), block.end()), tt.end());
}

TEST(GlyphRecord, KerningSectionIsReadButNotWritten)
{
    // Two masters; pairs (7: -50, 20) and (9: 1, 2).
    const Bytes outline = {0x08, 0x8D, 0x95, 0x8C, 0x00, 0x8B, 0x8B, 0x8B, 0x8B};
    // The outline comes first and sets two masters, so each kerning pair is a glyph index followed
    // by two values: after the count 2 come 7, -50, 20 and 9, 1, 2. The advances also go by
    // master, which gives master 1 the point (3, 4).
    const Bytes record =
        Cat({kLeadIn, outline, {0x06}, Numbers({2, 7, -50, 20, 9, 1, 2}), {0x02}, Numbers({1, 2, 3, 4}), {0x0F}});
    CGlyph g;
    ASSERT_EQ(ReadRecordBytes(g, record), 1);
    EXPECT_EQ(KernPairs(g), (std::vector<std::pair<int32_t, std::vector<int16_t>>>{{7, {-50, 20}}, {9, {1, 2}}}));
    EXPECT_EQ(g.Advance(1), ShortPoint(3, 4));
    const Bytes again = RecordBytes(g);
    // A plain byte search is enough because no other byte written for this glyph is 0x06. A
    // different glyph in this test could contain that byte in its data.
    EXPECT_EQ(std::find(again.begin(), again.end(), 0x06), again.end());
}

TEST(GlyphRecord, BackgroundBlock)
{
    auto g = MakeRichGlyph();
    CByteStream s;
    s.SetGrowable(true);
    ASSERT_EQ(g->WriteBackground(s), 1);
    const Bytes block = testing::StreamBytes(s);
    CGlyph back;
    {
        // The stream holds just the block, so AtEnd shows that the reader took all of it and no
        // more.
        ExactStream in(block);
        ASSERT_EQ(back.ReadBackground(in.stream), 1);
        EXPECT_TRUE(in.stream.AtEnd());
    }
    EXPECT_EQ(back.BackgroundRect(), g->BackgroundRect());
    ASSERT_EQ(back.Background().Size(), g->Background().Size());
    EXPECT_EQ(0, std::memcmp(back.Background().Data(), g->Background().Data(), g->Background().Size()));

    // A background of width 0 writes no block.
    CGlyph none;
    uint8_t bits[2] = {0xFF, 0xFF};
    none.Background().Attach(0, 1, bits);
    CByteStream t;
    t.SetGrowable(true);
    EXPECT_EQ(none.WriteBackground(t), 0);
    EXPECT_EQ(t.Tell(), 0);

    // Hostile blocks: each is refused and the background stays.
    const Bytes rect = Numbers({0, 0, 10, 10});
    const Bytes hostile[] = {
        Cat({rect, Numbers({16, 2, 10}), {0x01, 0xFF, 0xFF}}),  // packed data longer than the bytes left
        Cat({rect, Numbers({-16, 2, 2}), {0x81, 0x00}}),          // negative width
        Cat({rect, Numbers({16, -2, 2}), {0x81, 0x00}}),
        Cat({rect, Numbers({16, 2, -1})}),
        Cat({rect, Numbers({30000, 30000, 2}), {0x81, 0x00}}),    // an image the data cannot fill
        Cat({rect, Numbers({16})}),                               // cut short
    };
    for (const Bytes& b : hostile) {
        // The glyph still holds the good background read above, so a refused block that changed
        // the rectangle would show here.
        ExactStream in(b);
        EXPECT_EQ(back.ReadBackground(in.stream), 0);
        EXPECT_EQ(back.BackgroundRect(), g->BackgroundRect());
    }
}

TEST(GlyphRecord, FixedStreams)
{
    auto g = MakeRichGlyph();
    const Bytes whole = RecordBytes(*g);
    // A stream of exactly the record's size has to be enough; the writer may not ask for spare
    // room.
    CByteStream exact(static_cast<int32_t>(whole.size()));
    ASSERT_EQ(g->WriteRecord(exact), 1);
    EXPECT_EQ(testing::StreamBytes(exact), whole);

    // One byte too few: the write fails and the position is back at 0, so no partial record is
    // left counted in the stream.
    CByteStream small(static_cast<int32_t>(whole.size()) - 1);
    EXPECT_EQ(g->WriteRecord(small), 0);
    EXPECT_EQ(small.Tell(), 0);

    // The clipboard's stream holds the record followed by zeros.
    CByteStream clip(kGlyphClipboardSize);
    ASSERT_EQ(g->WriteRecord(clip), 1);
    // The write leaves the position behind the record, so the stream has to go back to the start
    // before reading.
    clip.Rewind();
    CGlyph back;
    // Reading has to stop at the end byte. The zeros after it would otherwise be taken as section
    // tags, and tag 0x00 is refused.
    ASSERT_EQ(back.ReadRecord(clip), 1);
    EXPECT_EQ(RecordBytes(back), whole);
}

TEST(GlyphRecord, LongNamesAreCutToWhatAReaderTakes)
{
    CGlyph g;
    // A reader refuses a name of 256 bytes, so writing all 300 would give a record that could not
    // be read back.
    const std::string name(300, 'n');
    g.SetName(name.c_str());
    CGlyph back;
    ASSERT_EQ(ReadRecordBytes(back, RecordBytes(g)), 1);
    EXPECT_EQ(std::string(back.Name()), name.substr(0, kMaxRecordNameLength));
}

TEST(GlyphRecord, HostileRecordsAreRefused)
{
    // All 256 bytes are present, so only the limit on the name length can refuse this section.
    const Bytes name256 = Cat({{0x01}, Numbers({256}), Bytes(256, 'a')});
    // 0x9C is 0x9C - 0x8B = 17 masters.
    const Bytes seventeenMasters = {0x08, 0x9C, 0x8B, 0x8B};
    const Bytes hostile[] = {
        Cat({kLeadIn, name256, {0x0F}}),
        Cat({kLeadIn, {0x01}, Numbers({-1}), {0x0F}}),
        Cat({kLeadIn, {0x0A, 0x8C, 0x01, 0x0A, 0x8D, 0x01, 0x02, 0x0F}}),  // a second hint-command section
        Cat({kLeadIn, {0x0A}, Numbers({-5}), {0x0F}}),
        Cat({kLeadIn, {0x0A}, Numbers({1000}), {1, 2, 3}}),
        Cat({kLeadIn, seventeenMasters, {0x0F}}),
        Cat({kLeadIn, {0x02, 0x8B, 0x8B}, kOneMove, {0x0F}}),  // the outline after the advances
        Cat({kLeadIn, kOneMove, kOneMove, {0x0F}}),
        Cat({kLeadIn, {0x07, 0x0F}}),  // unknown sections
        Cat({kLeadIn, {0x00}}),
        Cat({kLeadIn, {0x10}}),
        Cat({kLeadIn, kOneMove}),  // no end byte
        Cat({kLeadIn, kOneMove, {0x05}, Numbers({-1}), {0x0F}}),
        Cat({kLeadIn, kOneMove, {0x05}, Numbers({100000}), {0x0F}}),
        Cat({kLeadIn, kOneMove, {0x06}, Numbers({-3}), {0x0F}}),
        Cat({kLeadIn, kOneMove, {0x06}, Numbers({50000}), {0x0F}}),
        Cat({kLeadIn, {0x09, ')', 0x8B, 0x07, 0x0F}}),                // the TrueType block ends wrong
        Cat({kLeadIn, {0x09, '*'}, Numbers({1, 0, 100000}), {'(', 0x0F}}),  // more points than bytes
        Cat({kLeadIn, {0x09, '*', 0x8B, 0x8B, '*', 0x8B, 0x8B, '(', 0x0F}}),
        Cat({kLeadIn, {0x09, '+'}, Numbers({-1}), {'(', 0x0F}}),
        Cat({kLeadIn, {0x09, ','}, Numbers({256}), Bytes(256, 1), {'(', 0x0F}}),
        Cat({kLeadIn, {0x09, '*'}, Numbers({40000}), {'(', 0x0F}}),
    };
    // Counts the cases from 0 so that a failure message names the entry of the list.
    int32_t i = 0;
    for (const Bytes& b : hostile) {
        CGlyph g;
        EXPECT_EQ(ReadRecordBytes(g, b), 0) << "case " << i;
        // What was read stays consistent: it writes and reads back.
        CGlyph again;
        EXPECT_EQ(ReadRecordBytes(again, RecordBytes(g)), 1) << "case " << i;
        ++i;
    }

    // A wrong lead-in leaves the glyph alone.
    auto g = MakeRichGlyph();
    // The lead-in is checked before the glyph is cleared. The two reads below, one with a wrong
    // fourth byte and one cut after two bytes, therefore leave the same bytes as before.
    const Bytes before = RecordBytes(*g);
    EXPECT_EQ(ReadRecordBytes(*g, {0x01, 0x09, 0x07, 0x02, 0x0F}), 0);
    EXPECT_EQ(ReadRecordBytes(*g, {0x01, 0x09}), 0);
    EXPECT_EQ(RecordBytes(*g), before);
    // The background needs its own check, because the compared record bytes would not show its
    // loss.
    EXPECT_TRUE(g->HasBackground());
}

TEST(GlyphRecord, TruncationAtEveryByteIsRefused)
{
    const Bytes whole = RecordBytes(*MakeRichGlyph());
    // The loop covers every proper prefix, from no bytes at all to the record without its end
    // byte.
    for (size_t n = 0; n < whole.size(); ++n) {
        CGlyph g;
        ASSERT_EQ(ReadRecordBytes(g, Bytes(whole.begin(), whole.begin() + n)), 0) << n;
    }
}

// The fuzz target's seeds are records (and one background block) these
// tests make: each must read, and what it writes must read to itself.
TEST(GlyphRecord, SeedCorpusReads)
{
    const std::filesystem::path dir = std::filesystem::path(MORVANE_TEST_DATA) / "../../fuzz/corpus/glyph_record";
    int32_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        CGlyph g;
        // Files with this prefix hold a background block instead of a record, so they go through
        // the other reader and are not counted as seeds.
        if (entry.path().filename().string().starts_with("background")) {
            ExactStream s(bytes);
            EXPECT_EQ(g.ReadBackground(s.stream), 1) << entry.path();
            continue;
        }
        ASSERT_EQ(ReadRecordBytes(g, bytes), 1) << entry.path();
        const Bytes written = RecordBytes(g);
        CGlyph again;
        ASSERT_EQ(ReadRecordBytes(again, written), 1) << entry.path();
        // The second write is compared with the first and not with the seed, since a seed may hold
        // sections that are read but not written, such as kerning.
        EXPECT_EQ(RecordBytes(again), written) << entry.path();
        ++seeds;
    }
    // Without this check a folder holding no record seeds would let the test pass with nothing
    // read.
    EXPECT_GT(seeds, 0);
}

}  // namespace
}  // namespace morvane
