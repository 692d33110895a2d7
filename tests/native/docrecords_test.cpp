/*
 * Tests how glyphs and kerning are turned into document records and read back. The fixture writes
 * through a record stream to a temporary file and returns the bytes; ReadGroups feeds bytes to the
 * glyph reader and the kerning reader, choosing by tag. Some tests compare exact tags and
 * payloads, some write, read and write again, and others feed hand-built runs that must be
 * accepted or refused. Record order matters throughout: a glyph record or an older section makes a
 * glyph, the records after it add to that glyph, and kerning needs its left glyphs to be there
 * already.
 */
#include "native/docrecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "model/font.h"
#include "model/glyph_helpers.h"
#include "native/doc_helpers.h"
#include "native/recordstream.h"

namespace morvane {
namespace {

using namespace morvane::testing;

// A glyph array in tests.
struct GlyphArray {
    void Add(std::unique_ptr<CGlyph> g) { glyphs.Append(std::move(g)); }
    CGlyph* operator[](int32_t i) { return glyphs.At(i); }
    GlyphList List() const { return glyphs.List(); }

    CGlyphArray glyphs;
};

std::unique_ptr<CGlyph> SimpleGlyph(int32_t masters, const char* name)
{
    auto g = std::make_unique<CGlyph>(masters);
    g->SetName(name);
    AddSquare(*g, 0, 0);
    for (int32_t k = 0; k < masters; ++k) g->SetAdvance(k, ShortPoint(static_cast<int16_t>(500 + k), 0));
    // Status 0 keeps the status record away, so a glyph from here is written as a lone 2001 record
    // until a test adds something.
    g->SetStatus(0);
    return g;
}

class DocRecordsTest : public TempDirTest {
protected:
    // The records the writer function puts out (no file header).
    std::vector<uint8_t> Written(const std::function<bool(CRecordOutStream&)>& write)
    {
        const std::string path = PathOf("records");
        {
            // The inner block ends the stream's life before the file is read. Each call uses the
            // same path, so the bytes must be fetched before the next one.
            CRecordOutStream out(path);
            EXPECT_TRUE(write(out));
            EXPECT_TRUE(out.Commit());
        }
        return Slurp(path);
    }
    std::vector<uint8_t> WrittenGroups(const GlyphArray& a, int32_t masters)
    {
        // Kerning comes after the glyph entries because reading a pair looks up its left glyph
        // among those already read.
        return Written([&](CRecordOutStream& out) {
            for (int32_t i = 0; i < a.glyphs.Count(); ++i)
                if (!WriteGlyphEntry(out, a.glyphs.At(i))) return false;
            return WriteKerning(out, a.List(), masters);
        });
    }
};

// Reads a run of glyph records as the document reader's loop does.
bool ReadGroups(const std::vector<uint8_t>& bytes, GlyphArray& a, int32_t masters)
{
    CRecordInStream in(bytes.data(), bytes.size());
    // One reader serves the whole run, since it has to remember the current glyph between records:
    // codes, status or background arrive after the glyph they belong to.
    CDocGlyphReader reader(a.glyphs, masters);
    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!in.ReadRecordHeader(tag, length)) return false;
        // The end of the data shows up as a successful header read with this flag set. A header
        // that cannot be read returns false above, so a clean end and a cut header stay apart.
        if (in.MetEndOfFile()) return true;
        bool ok;
        if (CDocGlyphReader::Handles(tag))
            ok = reader.Read(in, tag, length);
        else if (tag == DOC_OLD_GLYPH)
            ok = reader.ReadOldSection(in);
        else if (tag == DOC_KERNING)
            ok = ReadKerning(in, a.glyphs, masters);
        else
            ok = in.Skip(length);
        if (!ok) return false;
    }
}

TEST_F(DocRecordsTest, GlyphGroupLayout)
{
    auto withCodes = SimpleGlyph(1, "a");
    withCodes->AddCode(0x41);
    withCodes->AddCode(0x61);
    auto zeroCode = SimpleGlyph(1, "b");
    zeroCode->AddCode(0);  // an array holding the code 0
    auto noCode = SimpleGlyph(1, "c");
    auto emptyBackground = SimpleGlyph(1, "d");
    // A background of 0 x 0 is allocated but has nothing to store, so no 2007 record is expected.
    emptyBackground->Background().Allocate(0, 0);
    auto flagged = SimpleGlyph(1, "e");
    flagged->SetStatus(0x12345678);
    auto hinted = SimpleGlyph(1, "f");
    // An existing but empty hint set is still written, unlike the empty background.
    hinted->EnsureHints();
    auto composite = SimpleGlyph(1, "agrave");
    composite->EnsureTTData().components.push_back(
        {0x0203, 71, -5, 0, 0x4000, 0, 0, 0x4000, 2, ShortPoint(35, -2), ScalePair{}, "a"});

    // A case gives the complete tag order expected for a glyph, and one tag whose payload is
    // compared byte by byte. Tag 0 matches no record, so such a case checks the order alone.
    struct Case {
        const char* what;
        const CGlyph* glyph;
        std::vector<int32_t> tags;
        int32_t tag;
        std::vector<uint8_t> payload;
    };
    auto rich = MakeRichGlyph();
    // Numbers in the fixed-size records are little-endian: advance 611 is 0x0263 and appears as 63
    // 02 00 00. In the hint set 0x8B stands for 0, so two of them are two empty lists. The 2012
    // payload opens with a 32-bit count of 1 and closes with a 16-bit name length and the name;
    // its 0xF0 0x3F endings are the doubles 1.0 of the default scales.
    const Case cases[] = {
        {"rich", rich.get(), {2001, 2008, 2007, 2010, 2009, 2011, 1250}, 1250, {0xC1, 0x00, 0xC1, 0xF8}},
        {"rich status", rich.get(), {2001, 2008, 2007, 2010, 2009, 2011, 1250}, 2010, {0x04, 0x01, 0x00, 0xC0}},
        {"rich advance", rich.get(), {2001, 2008, 2007, 2010, 2009, 2011, 1250}, 2011, {0x63, 0x02, 0x00, 0x00}},
        {"two codes", withCodes.get(), {2001, 1250}, 1250, {0x41, 0x00, 0x61, 0x00}},
        {"code array with 0", zeroCode.get(), {2001, 1250}, 1250, {0x00, 0x00}},
        {"no code", noCode.get(), {2001}, 0, {}},
        {"0 x 0 background", emptyBackground.get(), {2001}, 0, {}},
        {"status", flagged.get(), {2001, 2010}, 2010, {0x78, 0x56, 0x34, 0x12}},
        {"empty hint set", hinted.get(), {2001, 2008}, 2008, {0x8B, 0x8B}},
        {"empty entry", nullptr, {2006}, 2006, {}},
        {"kept TrueType components", composite.get(), {2001, 2012}, 2012,
         {0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 0x47, 0x00, 0xFB, 0xFF, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x40, 0x02, 0x00, 0x00, 0x00, 0x23, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x01, 0x00, 0x61}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // WriteGlyphEntry accepts null and writes the empty-entry record 2006. WriteGlyph, tried
        // after the loop, needs a glyph and returns false for null.
        const auto bytes = Written([&](CRecordOutStream& out) { return WriteGlyphEntry(out, c.glyph); });
        const auto records = ParseRecords(bytes, 1, 0);
        EXPECT_EQ(Tags(records), c.tags);
        for (const Rec& r : records) {
            if (r.tag == c.tag) {
                EXPECT_EQ(r.payload, c.payload);
            }
        }
    }
    CRecordOutStream out(PathOf("x"));
    EXPECT_FALSE(WriteGlyph(out, nullptr));
}

TEST_F(DocRecordsTest, KerningPairCarriesKeyAndValuesOutsideItsLength)
{
    GlyphArray a;
    a.Add(SimpleGlyph(2, "A"));
    a.Add(SimpleGlyph(2, "V"));
    // Both calls name right glyph 1 but different masters, so they fill one pair and the writer
    // puts out a single 1410 record with the values -50 and 20.
    a[0]->SetKernValue(1, -50, 0, 0);
    a[0]->SetKernValue(1, 20, 1, 0);
    const auto bytes = Written([&](CRecordOutStream& out) { return WriteKerning(out, a.List(), 2); });
    const std::vector<uint8_t> expected = {0x10, 0x01, 0x00, 0x00,                          // 272
                                           0x82, 0x05, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // 1410, left 0
                                           0x01, 0x00, 0x00, 0x00, 0xCE, 0xFF, 0x14, 0x00,  // key 1, -50, 20
                                           0x10, 0x02, 0x00, 0x00};                         // 528
    EXPECT_EQ(bytes, expected);
}

TEST_F(DocRecordsTest, GroupsReadBackAndWriteAgainUnchanged)
{
    GlyphArray a;
    // One empty entry lies in the middle and one at the end. Both must come back as entries, or
    // later glyphs would shift and the count would fall below 14.
    for (int32_t i = 0; i < 14; ++i) a.Add(i == 3 || i == 13 ? nullptr : SimpleGlyph(2, "g"));
    a.glyphs.Set(0, MakeRichGlyph());
    a[5]->SetKernValue(0, 7, 1, 0);
    const auto first = WrittenGroups(a, 2);

    GlyphArray b;
    ASSERT_TRUE(ReadGroups(first, b, 2));
    ASSERT_EQ(b.glyphs.Count(), 14);
    EXPECT_EQ(b[3], nullptr);
    EXPECT_EQ(b[13], nullptr);
    EXPECT_EQ(RecordBytes(*b[0]), RecordBytes(*a[0]));
    EXPECT_EQ(KernPairs(*b[0]), KernPairs(*a[0]));
    EXPECT_EQ(KernPairs(*b[5]), KernPairs(*a[5]));
    // These fields travel in records of their own beside the glyph record, so equal record bytes
    // alone would not show that they were read.
    EXPECT_EQ(b[0]->Status(), 0xC0000104u);
    EXPECT_EQ(b[0]->ReferenceAdvance(), 611);
    EXPECT_DOUBLE_EQ(b[0]->ReferenceWeights().weights[1], 0.75);
    ASSERT_NE(b[0]->ReferenceOutline(), nullptr);
    EXPECT_EQ(Nodes(*b[0]->ReferenceOutline()), Nodes(*a[0]->ReferenceOutline()));
    EXPECT_EQ(b[0]->CodeCount(), 2);
    EXPECT_EQ(b[0]->BackgroundRect(), a[0]->BackgroundRect());
    const auto second = WrittenGroups(b, 2);
    const auto r1 = ParseRecords(first, 2, 0), r2 = ParseRecords(second, 2, 0);
    ASSERT_EQ(Tags(r1), Tags(r2));
    // Comparing record by record names the index and tag of a mismatch, which comparing the whole
    // byte runs would not.
    for (size_t i = 0; i < r1.size(); ++i) EXPECT_EQ(r1[i].payload, r2[i].payload) << i << " tag " << r1[i].tag;
}

TEST_F(DocRecordsTest, KeptTrueTypeComponentsTravelBesideTheGlyphRecordAndOlderReadersPassThemOver)
{
    // Gathers the fields of a kept component into a tuple so that two components can be compared
    // in one go.
    auto kept = [](const CKeptComponent& k) {
        return std::tuple(k.flags, k.arg1, k.arg2, k.scale, k.xscale, k.scale01, k.scale10, k.yscale, k.glyphIndex,
                          k.offset, k.scales.x, k.scales.y, k.glyphName);
    };
    GlyphArray a;
    a.Add(SimpleGlyph(1, "a"));
    a.Add(SimpleGlyph(1, "grave"));
    auto composite = std::make_unique<CGlyph>(1);
    composite->SetName("agrave");
    AddComponent(*composite, 0);
    AddComponent(*composite, 1, 36, 0);
    // The glyph's own component has to agree with the kept one below, where 0x2000 is 0.5 because
    // 0x4000 stands for 1.0. Otherwise ComponentsUnchanged would not hold after reading.
    composite->Components()->Get(1).scales[0] = ScalePair{0.5, 0.5};
    CGlyphTTData& tt = composite->EnsureTTData();
    // TrueType marks a composite glyph with a negative contour count.
    tt.contourCount = -1;
    tt.advanceWidth = 909;
    tt.components = {{0x0203, 0, 0, 0, 0x4000, 0, 0, 0x4000, 0, ShortPoint(), ScalePair{}, ""},
                     {0x0007, 71, 1, 0x2000, 0x4000, 0, 0, 0x4000, 1, ShortPoint(36, 0), ScalePair{0.5, 0.5}, "grave"}};
    // Taken before the glyph is moved into the array, as the pointer is null afterwards.
    const std::vector<uint8_t> record = RecordBytes(*composite);
    a.Add(std::move(composite));
    const auto bytes = WrittenGroups(a, 1);

    GlyphArray b;
    ASSERT_TRUE(ReadGroups(bytes, b, 1));
    ASSERT_NE(b[2]->TTData(), nullptr);
    ASSERT_EQ(b[2]->TTData()->components.size(), 2u);
    for (size_t k = 0; k < 2; ++k) EXPECT_EQ(kept(b[2]->TTData()->components[k]), kept(a[2]->TTData()->components[k])) << k;
    EXPECT_EQ(b[2]->TTData()->advanceWidth, 909);
    EXPECT_TRUE(b[2]->TTData()->ComponentsUnchanged(*b[2]));

    // The glyph record is what it was without them: a reader that does not
    // know their record reads the rest of the glyph, and a document without
    // it reads as before.
    const auto records = ParseRecords(bytes, 1, 0);
    DocBuilder without;
    for (const Rec& r : records) {
        // The composite's record is picked out by its size and then compared byte for byte, which
        // shows that the kept components added nothing to it.
        if (r.tag == DOC_GLYPH && r.payload.size() == record.size()) {
            EXPECT_EQ(r.payload, record);
        }
        // Leaves out the 2012 records to get the same document without kept components.
        if (r.tag != DOC_GLYPH_TT_COMPONENTS) without.Record(r.tag, r.payload);
    }
    GlyphArray older;
    ASSERT_TRUE(ReadGroups(without.Vector(), older, 1));
    // The TrueType data itself is part of the glyph record, so it is there even without 2012; just
    // its component list is empty.
    ASSERT_NE(older[2]->TTData(), nullptr);
    EXPECT_TRUE(older[2]->TTData()->components.empty());
    EXPECT_EQ(older[2]->ComponentCount(), 2);

    // One record carries TrueType data and the other does not. A 2012 record needs the first kind,
    // since it adds to data the glyph already has.
    const std::vector<uint8_t> ttRecord = RecordBytes(*a[2]);
    std::vector<uint8_t> plainRecord = RecordBytes(*a[0]);
    LeBuilder one;
    // A single component in the 2012 layout, ending in a name length of 0. The variants below each
    // change one thing about it.
    one.U32(1).U16(0).I16(0).I16(0).I16(0).I16(0).I16(0).I16(0).I16(0).I32(0).I16(0).I16(0).F64(1).F64(1).U16(0);
    std::vector<uint8_t> payload(one.Data(), one.Data() + one.Size());
    std::vector<uint8_t> longName = payload;
    // The last two bytes are the name length, so this sets its low byte and announces five
    // characters where none follow.
    longName[longName.size() - 2] = 5;
    std::vector<uint8_t> manyCount = payload;
    // Byte 0 is the low byte of the count, which now claims two components with bytes for one.
    manyCount[0] = 2;
    std::vector<uint8_t> trailing = payload;
    trailing.push_back(0);
    struct Case {
        const char* what;
        DocBuilder run;
        bool ok;
    };
    const Case cases[] = {
        {"one record", DocBuilder().Record(2001, ttRecord).Record(2012, payload), true},
        {"without a glyph", DocBuilder().Record(2012, payload), false},
        {"for a glyph without kept TrueType data", DocBuilder().Record(2001, plainRecord).Record(2012, payload), false},
        {"a name past the end", DocBuilder().Record(2001, ttRecord).Record(2012, longName), false},
        {"more records than bytes", DocBuilder().Record(2001, ttRecord).Record(2012, manyCount), false},
        {"a byte after the last", DocBuilder().Record(2001, ttRecord).Record(2012, trailing), false},
        {"cut short", DocBuilder().Record(2001, ttRecord).Record(2012, {1, 0, 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlyphArray g;
        EXPECT_EQ(ReadGroups(c.run.Vector(), g, 1), c.ok);
    }
}

TEST_F(DocRecordsTest, ReferenceAdvanceDefaultsToTheGlyphAdvance)
{
    auto g = SimpleGlyph(1, "r");
    g->SetReferenceOutline(std::make_unique<COutline>(1));
    // 77 differs from the advance of 500, so the result shows which of the two was used.
    g->SetReferenceAdvance(77);
    auto bytes = Written([&](CRecordOutStream& out) { return WriteGlyph(out, g.get()); });
    // Without its 2011 the reference advance is the glyph's own.
    const auto records = ParseRecords(bytes, 1, 0);
    DocBuilder run;
    for (const Rec& r : records)
        if (r.tag != DOC_GLYPH_REFERENCE_ADVANCE) run.Record(r.tag, r.payload);
    GlyphArray a;
    ASSERT_TRUE(ReadGroups(run.Vector(), a, 1));
    EXPECT_EQ(a[0]->ReferenceAdvance(), 500);
}

TEST_F(DocRecordsTest, HostileGlyphRecordsAreRefused)
{
    const std::vector<uint8_t> one = RecordBytes(*SimpleGlyph(1, "one"));
    const std::vector<uint8_t> two = RecordBytes(*SimpleGlyph(2, "two"));
    LeBuilder heavyWeights;  // a weight vector of 17 weights
    // In this number form a byte stands for itself less 0x8B, so this one reads as 17, more
    // weights than are accepted.
    heavyWeights.U8(0x8B + 17);
    struct Case {
        const char* what;
        DocBuilder run;
        bool ok;
    };
    std::vector<uint8_t> codes128(128, 1), codes130(130, 1);
    // Codes take two bytes. The low bytes become 1 to 64 and the high bytes stay 1, giving 64
    // different codes from 0x0101 to 0x0140. The 130-byte array holds 65 codes, one more than a
    // glyph may have.
    for (size_t i = 0; i < codes128.size(); i += 2) codes128[i] = static_cast<uint8_t>(i / 2 + 1);
    // Apart from the good ones, the cases fall into three groups: a record that needs a glyph when
    // there is none, a payload of the wrong size, and a payload whose content does not parse or
    // fit. An empty entry ends the glyph before it, so a status after 2006 has nothing to attach
    // to.
    const Case cases[] = {
        {"glyph", DocBuilder().Record(2001, one), true},
        {"64 codes", DocBuilder().Record(2001, one).Record(1250, codes128), true},
        {"65 codes' room", DocBuilder().Record(2001, one).Record(1250, codes130), false},
        {"background without a glyph", DocBuilder().Record(2007, std::vector<uint8_t>(8, 0x8B)), false},
        {"links without a glyph", DocBuilder().Record(2008, {0x8B, 0x8B}), false},
        {"status after an empty entry", DocBuilder().Record(2001, one).Marker(2006).Record(2010, LeBuilder().I32(1)), false},
        {"codes without a glyph", DocBuilder().Record(1250, {0x41, 0}), false},
        {"reference advance of 2 bytes", DocBuilder().Record(2001, one).Short(2011, 5), false},
        {"status of 5 bytes", DocBuilder().Record(2001, one).Record(2010, LeBuilder().I32(1).U8(0)), false},
        {"empty entry with a payload", DocBuilder().Record(2006, {0}), false},
        {"a broken glyph record", DocBuilder().Record(2001, {1, 9, 7, 1, 0x20}), false},
        {"a cut glyph record", DocBuilder().Record(2001, std::vector<uint8_t>(one.begin(), one.end() - 1)), false},
        {"a two-master glyph", DocBuilder().Record(2001, two), false},
        {"17 reference weights", DocBuilder().Record(2001, one).Record(2009, heavyWeights), false},
        {"links cut short", DocBuilder().Record(2001, one).Record(2008, {0x8C, 0x8B}), false},
        {"older parts alone are skipped", DocBuilder().Record(2002, {1, 2}).Record(2005, {3}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlyphArray a;
        EXPECT_EQ(ReadGroups(c.run.Vector(), a, 1), c.ok);
    }
}

TEST_F(DocRecordsTest, KerningReadChecksTheLeftGlyph)
{
    const std::vector<uint8_t> glyph = RecordBytes(*SimpleGlyph(1, "g"));
    struct Case {
        const char* what;
        DocBuilder run;
        bool ok;
    };
    // Pairs are read until the closing record 528, so its absence is an error. The 1299 between
    // two pairs shows that other records inside the section are passed over. The last case ends
    // after two of the key's four bytes.
    const Case cases[] = {
        {"pairs", DocBuilder().Marker(272).KernPair(0, 1, {-40}).Short(1299, 0).KernPair(2, 0, {3}).Marker(528), true},
        {"left glyph past the end", DocBuilder().Marker(272).KernPair(3, 0, {5}).Marker(528), false},
        {"negative left glyph", DocBuilder().Marker(272).KernPair(-1, 0, {5}).Marker(528), false},
        {"left glyph an empty entry", DocBuilder().Marker(272).KernPair(1, 0, {5}).Marker(528), false},
        {"no closing record", DocBuilder().Marker(272).KernPair(0, 2, {5}), false},
        {"pair cut short", DocBuilder().Marker(272).Raw({0x82, 0x05, 0x04, 0x00, 0, 0, 0, 0, 2, 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlyphArray a;
        DocBuilder run;
        // Each run starts with three entries, of which entry 1 is empty. Left glyphs 0 and 2 are
        // therefore valid, 1 has no glyph, and 3 is the first index past the end.
        run.Record(2001, glyph).Marker(2006).Record(2001, glyph).Raw(c.run.Vector());
        EXPECT_EQ(ReadGroups(run.Vector(), a, 1), c.ok);
        if (c.ok) {
            EXPECT_EQ(KernPairs(*a[0]), (std::vector<std::pair<int32_t, std::vector<int16_t>>>{{1, {-40}}}));
            EXPECT_EQ(KernPairs(*a[2]), (std::vector<std::pair<int32_t, std::vector<int16_t>>>{{0, {3}}}));
        }
    }
}

TEST(DocRecords, DanglingReferencesAreRemoved)
{
    GlyphArray a;
    // Valid indexes run from 0 to 29, and 3 is an entry without a glyph.
    for (int32_t i = 0; i < 30; ++i) a.Add(i == 3 ? nullptr : SimpleGlyph(1, "g"));
    CGlyph& g = *a[0];
    // 40 and 30 are past the end, -1 is before the start and 3 is empty, so four of the six
    // components go. 29 is the last valid index and stays.
    for (int32_t index : {40, 3, 5, -1, 30, 29}) {
        CGlyphComponent c;
        c.glyphIndex = index;
        g.EnsureComponents().AppendValue(c);
    }
    // 40 and both pairs with 3 go, which makes three. The repeated key checks that removing one
    // pair does not skip another.
    for (int32_t key : {40, 3, 5, 3, 29}) {
        // The value repeats the key, so the check at the end also shows that values stay with
        // their pairs.
        const int16_t v[1] = {static_cast<int16_t>(key)};
        g.AppendKernPair(key, v);
    }
    EXPECT_EQ(RemoveDanglingReferences(a.glyphs), 4 + 3);
    ASSERT_EQ(g.ComponentCount(), 2);
    EXPECT_EQ(g.Components()->Get(0).glyphIndex, 5);
    EXPECT_EQ(g.Components()->Get(1).glyphIndex, 29);
    EXPECT_EQ(KernPairs(g), (std::vector<std::pair<int32_t, std::vector<int16_t>>>{{5, {5}}, {29, {29}}}));
}

// The records of an older glyph section.
DocBuilder OldSection(int32_t masters = 1)
{
    // Leaves the section open so that callers can add records, good or bad, before the closing
    // 1231. The master count comes first because it makes the glyph that the name and the other
    // records fill.
    DocBuilder b;
    b.Marker(1236).Short(1235, masters).Text(1232, "Aring");
    LeBuilder advances, nodes, hints, guides, table, component;
    for (int32_t k = 0; k < masters; ++k) advances.I16(500 + k);
    for (auto [header, x, y] : {std::tuple{0x11, 10, 20}, {0x1001, 110, 20}, {0x01, 110, 120}}) {
        // A node is a 16-bit header followed by one point per master. Only x grows with the
        // master: the last node is at 110 in master 0 and 111 in master 1.
        nodes.I16(header);
        for (int32_t k = 0; k < masters; ++k) nodes.I16(x + k).I16(y);
    }
    // A hint is a pair per master, here 20 with 100 or 101, while a guide has one number per
    // master, 300 or 301.
    for (int32_t k = 0; k < masters; ++k) hints.I16(20).I16(100 + k);
    for (int32_t k = 0; k < masters; ++k) guides.I16(300 + k);
    // Two table entries, each a 16-bit and a 32-bit number: {1, 0} and {255, 2}.
    table.I16(1).I32(0).I16(255).I32(2);
    // The component record has room for kMaxMasters masters whatever the font uses: first the
    // offsets of them all, then the scales. Its size therefore does not change with masters.
    for (int32_t k = 0; k < kMaxMasters; ++k) component.I16(5).I16(6);
    for (int32_t k = 0; k < kMaxMasters; ++k) component.F64(0.5).F64(2.0);
    component.I32(0);
    // The node count of 99 in record 1249 disagrees with the three nodes on purpose.
    b.Record(1237, advances).Record(1238, nodes).Short(1249, 99).Record(1242, hints).Record(1245, guides);
    b.Record(1520, table).Record(1251, component).Short(1299, 0);
    return b;
}

TEST(DocRecords, OlderGlyphSectionReads)
{
    for (int32_t masters : {1, 2}) {
        SCOPED_TRACE(masters);
        DocBuilder run = OldSection(masters);
        // The code follows the closing record and still goes to the glyph of the section just
        // read.
        run.Marker(1231).Record(1250, {0x41, 0x00});
        GlyphArray a;
        ASSERT_TRUE(ReadGroups(run.Vector(), a, masters));
        ASSERT_EQ(a.glyphs.Count(), 1);
        const CGlyph& g = *a[0];
        EXPECT_STREQ(g.Name(), "Aring");
        EXPECT_EQ(g.MasterCount(), masters);
        EXPECT_EQ(g.Advance(masters - 1).x, 500 + masters - 1);
        ASSERT_EQ(g.NodeCount(), 3);  // from the node bytes, not from 1249
        EXPECT_EQ(g.NodeAt(1)->header, 0x1001);
        EXPECT_EQ(Pos(g, 2, masters - 1), ShortPoint(static_cast<int16_t>(110 + masters - 1), 120));
        ASSERT_NE(g.Hints(), nullptr);
        EXPECT_EQ(g.Hints()->Hints(HINT_AXIS_H).Count(), 1);
        // Looks at the last master, where a wrong stride would show: the second number is 100 for
        // one master and 101 for two.
        EXPECT_EQ(g.Hints()->Hints(HINT_AXIS_H).Get(0, masters - 1), HintPair(20, static_cast<int16_t>(99 + masters)));
        EXPECT_EQ(g.Hints()->Replacement().Count(), 2);
        EXPECT_EQ(g.Hints()->Replacement().Get(1), (HintReplacementEntry{255, 2}));
        ASSERT_NE(g.Guides(), nullptr);
        // The 1245 numbers arrive as guides of direction 2, with the pair's second number set to
        // 0.
        EXPECT_EQ(g.Guides()->Guides(2).Get(0, masters - 1), HintPair(static_cast<int16_t>(299 + masters), 0));
        ASSERT_EQ(g.ComponentCount(), 1);
        EXPECT_EQ(g.Components()->Get(0).offsets[15], ShortPoint(5, 6));
        EXPECT_EQ(g.Components()->Get(0).scales[3], (ScalePair{0.5, 2.0}));
        EXPECT_EQ(g.CodeAt(0), 0x41);
    }
}

TEST(DocRecords, OlderSectionStartingWithAnOutline)
{
    COutline outline(1);
    AddSquare(outline, 5, 5);
    DocBuilder run;
    // An outline as first record makes the glyph too, with its own master count in place of a 1235
    // record. Written is here the helper for outlines, as a plain TEST does not have the fixture's
    // member.
    run.Marker(1236).Record(2002, Written(outline)).Marker(1231);
    GlyphArray a;
    ASSERT_TRUE(ReadGroups(run.Vector(), a, 1));
    EXPECT_EQ(Nodes(*a[0]), Nodes(outline));
    GlyphArray b;
    EXPECT_FALSE(ReadGroups(run.Vector(), b, 2));  // a one-master glyph in a two-master font
}

TEST(DocRecords, HostileOlderSectionsAreRefused)
{
    // A good section that is still open. Most cases add one bad record to it and then close it, so
    // that record is what makes the reading fail.
    const std::vector<uint8_t> section = OldSection().Vector();
    COutline twoMasters(2);
    AddSquare(twoMasters, 0, 0);
    struct Case {
        const char* what;
        DocBuilder run;
    };
    // The first record must make a glyph, and its master count must be valid and match the font's.
    // In the cut node, header 0x23 needs more than the four bytes that follow it. The last case
    // completes one section and then opens another with nothing behind it.
    const Case cases[] = {
        {"no glyph-making first record", DocBuilder().Marker(1236).Text(1232, "x").Marker(1231)},
        {"master count 0", DocBuilder().Marker(1236).Short(1235, 0).Marker(1231)},
        {"master count 17", DocBuilder().Marker(1236).Short(1235, 17).Marker(1231)},
        {"master count of another font", DocBuilder().Marker(1236).Short(1235, 2).Marker(1231)},
        {"name of 41 characters", DocBuilder().Raw(section).Text(1232, std::string(41, 'n')).Marker(1231)},
        {"node of an unknown type", DocBuilder().Raw(section).Record(1238, LeBuilder().I16(0x31).I32(0)).Marker(1231)},
        {"node cut short", DocBuilder().Raw(section).Record(1238, LeBuilder().I16(0x23).I32(0)).Marker(1231)},
        {"outline of two masters", DocBuilder().Raw(section).Record(2002, Written(twoMasters)).Marker(1231)},
        {"hints blob cut short", DocBuilder().Raw(section).Record(2003, {0x8C}).Marker(1231)},
        {"no closing record", DocBuilder().Raw(section)},
        {"a section opening at the end", DocBuilder().Raw(section).Marker(1231).Marker(1236)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlyphArray a;
        EXPECT_FALSE(ReadGroups(c.run.Vector(), a, 1));
    }
}

}  // namespace
}  // namespace morvane
