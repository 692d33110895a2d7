/*
 * Checks that a font survives being written as a document of tagged records and read back, and
 * that damaged documents are refused with a usable reason. The usual path is font to bytes with
 * DocumentBytes, bytes to records with ParseRecords, an edit of those records, bytes again with
 * Assemble, then a CFontDocReader. Byte equality of a second write stands in for comparing fonts
 * field by field. Later tests go through real files to check what a save does to the target path,
 * and the last one writes seed documents when an environment variable asks for them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "native/doc_fonts.h"
#include "native/doc_helpers.h"
#include "native/docreader.h"
#include "native/docwriter.h"

namespace morvane {
namespace {

using namespace morvane::testing;

using Records = std::vector<Rec>;

// A document put together again from its records.
std::vector<uint8_t> Assemble(const Records& records)
{
    // The inverse of ParseRecords: the header, then the records in the order given. The stored
    // offsets are not used, so records made by hand and records that were parsed can be mixed
    // freely.
    DocBuilder b;
    b.Header();
    for (const Rec& r : records) {
        // A kerning pair's stored length is 4 although its payload is longer, so its header is
        // built by hand here. Going through Record would store the real size, and the result would
        // no longer match what the writer produces.
        if (r.tag == DOC_KERN_PAIR) {
            b.Raw(LeBuilder().I16(DOC_KERN_PAIR).I16(4).Vector()).Raw(r.payload);
            continue;
        }
        // The length field of a record header has 16 bits, so a larger payload could not be
        // described by it.
        EXPECT_LE(r.payload.size(), 0xFFFFu);
        b.Record(r.tag, r.payload);
    }
    return b.Vector();
}

// Finds a record by tag, with nth counted from 0. The countdown sits behind the && and so runs for
// matching records only: with nth = 1 the first match lowers it to 0 and the second match is
// returned. A tag that is not found fails the test without stopping it and gives records.size(),
// which is not a valid index.
size_t IndexOf(const Records& records, int32_t tag, int nth = 0)
{
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].tag == tag && nth-- == 0) return i;
    ADD_FAILURE() << "no record " << tag;
    return records.size();
}

// Builders for records made by hand. The offset is left at 0 because it has a meaning only for
// records that were parsed from bytes.
Rec R(int32_t tag, const std::vector<uint8_t>& payload = {}) { return Rec{tag, payload, 0}; }
Rec R(int32_t tag, const LeBuilder& payload) { return Rec{tag, payload.Vector(), 0}; }
Rec Short(int32_t tag, int32_t value) { return R(tag, LeBuilder().I16(value)); }
Rec Text(int32_t tag, const std::string& text) { return R(tag, std::vector<uint8_t>(text.begin(), text.end())); }

// What one read leaves behind, kept after the reader itself is gone. The result is 1 for a
// document that was read and 0 for one that was refused.
struct ReadResult {
    int32_t result = 0;
    std::unique_ptr<CFontObject> font;
    std::unique_ptr<CFontObject> second;
    int32_t settingsValue = -1;
};

// Reads from memory into a font made beforehand, so font is not null even when the read is
// refused. The reader's status is lost on return; tests that need the reason keep a reader of
// their own.
ReadResult ReadDocument(const std::vector<uint8_t>& bytes, uint32_t flags = 0)
{
    ReadResult r;
    CFontDocReader reader(bytes.data(), bytes.size());
    r.font = std::make_unique<CFontObject>();
    r.result = reader.Read(*r.font, r.second, flags);
    r.settingsValue = reader.SettingsValue();
    return r;
}

// The smallest document for a given number of masters. The count is set on the font directly, and
// no glyphs are added.
std::vector<uint8_t> EmptyFontDocument(int32_t masters = 1)
{
    CFontObject font(1);
    font.designSpace.masterCount = masters;
    return DocumentBytes(font);
}

// Pins the exact order of the records for a font without glyphs: 3 opening tags, 256 encoding
// names and 64 further tags, 323 records in total. A record that is added, dropped or moved in the
// writer shows up here first.
TEST(Document, EmptyFontRecordSequence)
{
    const std::vector<uint8_t> bytes = EmptyFontDocument();
    std::vector<int32_t> expected = {1, 4, 262};
    expected.insert(expected.end(), 256, 1500);  // the placeholder names of encoding 1
    for (int32_t tag : {1502, 518, 257, 1026, 1503, 1517, 1044, 1046, 1038, 1025, 1027, 1056, 1028, 1065, 1037, 1061,
                        1062, 1063, 1064, 1039, 1034, 1029, 1030, 1031, 1054, 1118, 1128, 1129, 1127, 1121, 1133, 1134,
                        1132, 1130, 1131, 1135, 1530, 1531, 1532, 1533, 1534, 1535, 1535, 1267, 1060, 1059, 1264, 1270,
                        1268, 513, 271, 1513, 1515, 1516, 1504, 1505, 1247, 1536, 527, 272, 528, 1742, 5, 2})
        expected.push_back(tag);
    const Records records = ParseRecords(bytes, 1);
    EXPECT_EQ(Tags(records), expected);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12),
              (std::vector<uint8_t>{0x1A, 'W', 'T', 'V', '1', '0', 3, 0, 44, 0, 0, 0}));
    // The weights take 8 bytes for each master, so 8 here; the two-master font further down has
    // 16.
    EXPECT_EQ(records[IndexOf(records, 1517)].payload.size(), 8u);
    EXPECT_EQ(records[IndexOf(records, 1536)].payload.size(), 400u);

    ReadResult r = ReadDocument(bytes);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.font->MasterCount(), 1);
    EXPECT_EQ(r.font->GlyphCount(), 0);
    // The placeholder name is a dot and the code padded to four digits, so code 65 gives ".0065".
    EXPECT_STREQ(r.font->encoding->NameAt(65), ".0065");
    EXPECT_EQ(r.second, nullptr);
    EXPECT_EQ(r.settingsValue, -1);
    // Writing the font that was read must give the same bytes, so nothing was lost or filled in by
    // the reader.
    EXPECT_EQ(DocumentBytes(*r.font), bytes);
}

// A new font starts with a default text, so an empty text has to be told apart from one that was
// never set. If the reader left the default in place, the text would come back after a save and an
// open.
TEST(Document, ClearedMetricsTextStaysCleared)
{
    CFontObject font(1);
    ASSERT_FALSE(font.fontInfo.metricsText.IsNull());  // the default text
    FreeString(font.fontInfo.metricsText);
    const std::vector<uint8_t> first = DocumentBytes(font);
    ReadResult r = ReadDocument(first);
    ASSERT_EQ(r.result, 1);
    EXPECT_TRUE(r.font->fontInfo.metricsText.IsNull());
    EXPECT_EQ(DocumentBytes(*r.font), first);
}

// The broad round trip, on a font of two masters with kerning, hinting data and an empty glyph
// entry. The byte comparison comes first; the field checks after it catch a value that the reader
// and the writer would both get wrong in the same way.
TEST(Document, RichFontWritesReadsAndWritesAgainUnchanged)
{
    auto font = MakeRichFont();
    const std::vector<uint8_t> first = DocumentBytes(*font);
    ASSERT_FALSE(first.empty());
    ReadResult r = ReadDocument(first);
    ASSERT_EQ(r.result, 1);
    const std::vector<uint8_t> second = DocumentBytes(*r.font);
    EXPECT_EQ(second, first);

    // The stored form keeps its quirks: the StemSnapV count twice, a
    // kerning pair's length covering its left glyph only.
    const Records records = ParseRecords(first, 2);
    const size_t stemV = IndexOf(records, 1535);
    EXPECT_EQ(records[stemV + 1].tag, 1535);
    const size_t pair = IndexOf(records, DOC_KERN_PAIR);
    // Two bytes past the record's start is the low byte of the stored length, just after the
    // 16-bit tag. It reads 4, while the payload holds 4 bytes for the left glyph, 4 for the right
    // one and 2 for each of two masters, 12 in all.
    EXPECT_EQ(first[records[pair].offset + 2], 4);
    EXPECT_EQ(records[pair].payload.size(), 4u + 4 + 2 * 2);
    EXPECT_EQ(records[IndexOf(records, 1517)].payload.size(), 16u);  // the default weights of two masters
    EXPECT_EQ(Tags(records).back(), 2);

    const CFontObject& f = *r.font;
    EXPECT_EQ(f.MasterCount(), 2);
    EXPECT_EQ(f.GlyphCount(), 14);
    // An empty entry in the middle keeps its place. Closing the gap would shift the indices that
    // kerning and components refer to.
    EXPECT_EQ(f.GlyphAt(5), nullptr);
    EXPECT_EQ(f.fontInfo.metricsValueA, 7);
    EXPECT_EQ(f.fontInfo.metricsValueB, -1);
    EXPECT_EQ(f.instanceWeights.count, 2);
    EXPECT_EQ(f.instanceWeights.weights[1], 0.75);
    EXPECT_STREQ(f.designSpace.axes[1]->name, "Width");
    EXPECT_STREQ(f.designSpace.masters[1].label, "Black Condensed");
    EXPECT_EQ(f.predefinedInstanceCount, 3);
    EXPECT_EQ(f.masterParams.masters[1].blueValues[3], 513);
    EXPECT_EQ(f.ttParams.gaspRanges.size(), 2u);
    EXPECT_EQ(f.encodingKind, 3);
    EXPECT_STREQ(f.ownEncoding->NameAt(97), "a");
    // Compared with the source font and not with literals, so the check follows whatever kerning
    // MakeRichFont sets up.
    EXPECT_EQ(KernPairs(*f.GlyphAt(1)), KernPairs(*font->GlyphAt(1)));
    EXPECT_EQ(f.GlyphAt(3)->Status(), 0u);
    EXPECT_EQ(f.FindGlyph("g13"), f.GlyphAt(13));
}

// The flags name the sections to write, so passing a single flag leaves the other optional ones
// out.
TEST(Document, WriterFlagsLeaveOutSections)
{
    auto font = MakeRichFont();
    // ParseRecords is told that there are 2 masters because the stored length of a kerning pair
    // does not cover its values; the size has to be worked out from the master count.
    const std::vector<int32_t> tags = Tags(ParseRecords(DocumentBytes(*font, DOC_WRITE_FONT_DETAILS), 2));
    for (int32_t tag : {262, 1500, 1501, 272, 1410}) EXPECT_EQ(std::count(tags.begin(), tags.end(), tag), 0);
    // Without the optional records the master count is not stored: only a
    // one-master font reads back.
    CFontObject plain(1);
    plain.glyphs.Append(PlainGlyph(1, "A"));
    const Records slim = ParseRecords(DocumentBytes(plain, DOC_WRITE_KERNING), 1);
    const std::vector<int32_t> slimTags = Tags(slim);
    for (int32_t tag : {1503, 1046, 1135}) EXPECT_EQ(std::count(slimTags.begin(), slimTags.end(), tag), 0);
    ReadResult r = ReadDocument(Assemble(slim));
    ASSERT_EQ(r.result, 1);
    // Both sides are written with the same flag. A full write would also compare details that the
    // slim document never carried.
    EXPECT_EQ(DocumentBytes(*r.font, DOC_WRITE_KERNING), DocumentBytes(plain, DOC_WRITE_KERNING));
}

// Applies an edit to the records of a document and reads the result.
using Edit = std::function<void(Records&)>;

// Takes a good document apart, lets the edit change its records and gives the result of reading
// what comes out. The master count passed in must be that of the document before the edit, since
// it is used to parse it.
int32_t ReadEdited(const std::vector<uint8_t>& document, int32_t masters, const Edit& edit, uint32_t flags = 0)
{
    Records records = ParseRecords(document, masters);
    edit(records);
    return ReadDocument(Assemble(records), flags).result;
}

// The status of reading an edited document, and where in the edited bytes
// the first record of a tag starts.
IoStatus StatusOfEdited(const std::vector<uint8_t>& document, int32_t masters, const Edit& edit, int32_t tag,
                        int64_t& offset)
{
    Records records = ParseRecords(document, masters);
    edit(records);
    const std::vector<uint8_t> bytes = Assemble(records);
    // An edit can move records, and inserted ones carry offset 0, so the edited bytes are parsed
    // again to learn where the record really starts. IndexOf takes the first record of the tag, so
    // the refused record has to be the first of its kind.
    const Records reparsed = ParseRecords(bytes, masters);
    offset = static_cast<int64_t>(reparsed[IndexOf(reparsed, tag)].offset);
    CFontDocReader reader(bytes.data(), bytes.size());
    CFontObject font;
    std::unique_ptr<CFontObject> second;
    // The status describes a refusal, so a document that reads well after the edit fails the test
    // here.
    EXPECT_EQ(reader.Read(font, second), 0);
    return reader.Status();
}

// The edits below capture by copy because they are stored in a table and run long after the
// arguments are gone. The index is looked up when the edit runs, so an edit also works on records
// that an earlier one has moved.
Edit SetPayload(int32_t tag, std::vector<uint8_t> payload, int nth = 0)
{
    return [=](Records& r) { r[IndexOf(r, tag, nth)].payload = payload; };
}
Edit SetShort(int32_t tag, int32_t value, int nth = 0) { return SetPayload(tag, LeBuilder().I16(value).Vector(), nth); }
// Puts the records, in the order given, directly before the first record of the tag. Calling it
// twice with the same tag places the second group after the first.
Edit InsertBefore(int32_t tag, std::vector<Rec> added)
{
    return [=](Records& r) { r.insert(r.begin() + static_cast<ptrdiff_t>(IndexOf(r, tag)), added.begin(), added.end()); };
}
// Takes out the first record of the tag and leaves later ones with the same tag in place.
Edit Remove(int32_t tag)
{
    return [=](Records& r) { r.erase(r.begin() + static_cast<ptrdiff_t>(IndexOf(r, tag))); };
}

// Each case makes one small change to a good document and states whether it must still read. Cases
// that must read stand next to those that must not, so a limit that is off by one fails on one
// side or the other.
TEST(Document, HostileDocumentsAreRefused)
{
    const std::vector<uint8_t> one = EmptyFontDocument(1);
    const std::vector<uint8_t> sixteen = EmptyFontDocument(16);
    // Named variables because some edits capture by reference and the table points at the
    // documents; they have to live as long as the cases do.
    const std::vector<uint8_t> glyph = RecordBytes(*PlainGlyph(1, "A"));
    const std::vector<uint8_t> twoMasterGlyph = RecordBytes(*PlainGlyph(2, "B"));
    // These have the right size for their records, 36 and 400 bytes. A refusal of one master too
    // many is then due to the count and not to the length.
    std::vector<uint8_t> position(36, 0), params(400, 0);
    // One row of the table. The edit starts from *doc, and expected is the result of Read.
    struct Case {
        const char* what;
        const std::vector<uint8_t>* doc;
        Edit edit;
        int32_t expected;
        // For a few refusals, the reason given for the record of this tag
        // (at its offset).
        int32_t tag = 0;
        const char* reason = nullptr;
    };
    // The rows called "as written" show that taking a document apart and assembling it does no
    // harm by itself. Limits are tried on both sides: labels of 39 and 40 characters, 20 and 21
    // instances of 32 bytes, 14 and 15 BlueValues. The 13 StemSnapV row edits the second of the
    // two 1535 records, hence nth = 1. Rows that insert before 257 put a glyph or guides ahead of
    // record 1503, so they are read before the master count is known; a count of 2 that follows
    // must be refused, while a count of 1 is fine.
    const Case cases[] = {
        {"as written", &one, [](Records&) {}, 1},
        {"master count 0", &one, SetShort(1503, 0), 0},
        {"master count 17", &one, SetShort(1503, 17), 0},
        {"master count of 4 bytes", &one, SetPayload(1503, {1, 0, 0, 0}), 0},
        {"a 17th master position", &sixteen, InsertBefore(1247, {R(1505, position)}), 0},
        {"a 17th master parameter block", &sixteen, InsertBefore(527, {R(1536, params)}), 0},
        {"16 masters as written", &sixteen, [](Records&) {}, 1},
        {"a second master position of one", &one, InsertBefore(1247, {R(1505, position)}), 0},
        {"a label for a second master", &one, InsertBefore(1247, {Text(1504, "x")}), 0},
        {"a master position of 35 bytes", &one, SetPayload(1505, std::vector<uint8_t>(35, 0)), 0, 1505,
         "35 bytes, expected 36"},
        {"a master parameter block of 399 bytes", &one, SetPayload(1536, std::vector<uint8_t>(399, 0)), 0},
        {"a label of 39 characters", &one, SetPayload(1504, std::vector<uint8_t>(39, 'L')), 1},
        {"a label of 40 characters", &one, SetPayload(1504, std::vector<uint8_t>(40, 'L')), 0},
        {"5 axes", &one, SetShort(1513, 5), 0},
        {"an axis count without its name", &one, SetShort(1513, 1), 0},
        {"an axis name of 31 characters", &one, InsertBefore(1515, {Short(1513, 1), Text(1514, std::string(31, 'a'))}), 1},
        {"an axis name of 32 characters", &one, InsertBefore(1515, {Short(1513, 1), Text(1514, std::string(32, 'a'))}), 0},
        {"11 map points", &one, SetPayload(1515, LeBuilder().I32(11).I32(0).I32(0).I32(0).Vector()), 0},
        {"-1 map points", &one, SetPayload(1515, LeBuilder().I32(0).I32(0).I32(0).I32(-1).Vector()), 0},
        {"map point counts of 12 bytes", &one, SetPayload(1515, std::vector<uint8_t>(12, 0)), 0},
        {"design maps of 639 bytes", &one, SetPayload(1516, std::vector<uint8_t>(639, 0)), 0},
        {"20 instances", &one, SetPayload(1247, std::vector<uint8_t>(20 * 32, 0)), 1},
        {"21 instances", &one, SetPayload(1247, std::vector<uint8_t>(21 * 32, 0)), 0, 1247, "a count of 21, at most 20"},
        {"instances of 33 bytes", &one, SetPayload(1247, std::vector<uint8_t>(33, 0)), 0},
        {"14 BlueValues", &one, SetShort(1530, 14), 1},
        {"15 BlueValues", &one, SetShort(1530, 15), 0, 1530, "a count of 15, at most 14"},
        {"11 OtherBlues", &one, SetShort(1531, 11), 0},
        {"15 FamilyBlues", &one, SetShort(1532, 15), 0},
        {"11 FamilyOtherBlues", &one, SetShort(1533, 11), 0},
        {"13 StemSnapH", &one, SetShort(1534, 13), 0},
        {"13 StemSnapV", &one, SetShort(1535, 13, 1), 0},
        {"21 XUID numbers", &one, SetShort(1134, 21), 0},
        {"an ascender of 3 bytes", &one, InsertBefore(513, {R(1040, {1, 2, 3})}), 0},
        {"an encoding name without its code", &one, SetPayload(1500, {65}), 0},
        {"an encoding name of 256 characters", &one, InsertBefore(1502, {R(1500, LeBuilder().I16(65).Bytes(std::string(256, 'n').data(), 256))}), 0},
        {"an encoding kind of 4 bytes", &one, SetPayload(1502, {1, 0, 0, 0}), 0},
        {"kerning for a glyph that does not exist", &one,
         InsertBefore(528, {R(DOC_KERN_PAIR, LeBuilder().I32(0).I32(0).I16(5))}), 0, DOC_KERN_PAIR,
         "kerning for glyph 0, which does not exist"},
        {"an empty entry at the end", &one, InsertBefore(272, {R(2006)}), 1},
        {"status without a glyph", &one, InsertBefore(272, {R(2010, LeBuilder().I32(1))}), 0},
        {"a glyph of two masters", &one, InsertBefore(272, {R(2001, twoMasterGlyph)}), 0},
        {"a glyph before the font information",
         &one, InsertBefore(257, {R(2001, glyph)}), 1},
        {"glyphs of one master in a font of two",
         &one, [&](Records& r) { r.insert(r.begin() + static_cast<ptrdiff_t>(IndexOf(r, 257)), R(2001, glyph)); SetShort(1503, 2)(r); }, 0},
        {"font guides before a second master", &one,
         [](Records& r) { r.insert(r.begin() + static_cast<ptrdiff_t>(IndexOf(r, 257)), R(1294, {0x8B, 0x8B})); SetShort(1503, 2)(r); }, 0},
        {"no record 1", &one, Remove(1), 0},
        {"no record 4", &one, Remove(4), 0},
        {"record 1 with a payload", &one, SetPayload(1, {0}), 0},
        {"record 4 with a payload", &one, SetPayload(4, {0}), 0},
        {"no closing records", &one, [](Records& r) { r.resize(r.size() - 2); }, 0},
        {"no last record", &one, [](Records& r) { r.pop_back(); }, 0},
        {"the body's end without the last record", &one, [](Records& r) { r.back() = R(1299); }, 0},
        {"the last record alone", &one, Remove(5), 1},
        {"no end of the font information", &one, Remove(513), 0},
        {"no end of the master section", &one, Remove(527), 0},
        {"no end of the encodings", &one, Remove(518), 0},
        {"no end of the kerning", &one, Remove(528), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The master count follows from which of the two documents the row points at, and it must
        // match for the records to be parsed correctly.
        EXPECT_EQ(ReadEdited(*c.doc, c.doc == &sixteen ? 16 : 1, c.edit), c.expected);
        // Rows with a reason are read a second time, with a reader whose status is kept.
        if (!c.reason) continue;
        int64_t offset = -1;
        const IoStatus status = StatusOfEdited(*c.doc, c.doc == &sixteen ? 16 : 1, c.edit, c.tag, offset);
        EXPECT_EQ(status.reason, c.reason);
        EXPECT_EQ(status.where, "record " + std::to_string(c.tag));
        EXPECT_EQ(status.offset, offset);
    }
    int64_t at = -1;
    const IoStatus wrongLength = StatusOfEdited(one, 1, SetPayload(1505, std::vector<uint8_t>(35, 0)), 1505, at);
    // Pins the layout of the whole message: where, then the reason, then the byte offset in
    // brackets.
    EXPECT_EQ(wrongLength.Message(), "record 1505: 35 bytes, expected 36 (at byte " + std::to_string(at) + ")");
    // The same unedited document gives 1 in the first row of the table, so the flag alone makes
    // the difference, even with a single master.
    EXPECT_EQ(ReadEdited(one, 1, [](Records&) {}, DOC_READ_REFUSE_MULTIPLE_MASTER), 0);
    std::vector<uint8_t> badMagic = one;
    // Byte 3 is the 'V' of the opening bytes. A change there must be refused, while byte 7,
    // written as 0, may hold another value.
    badMagic[3] = 'X';
    EXPECT_EQ(ReadDocument(badMagic).result, 0);
    std::vector<uint8_t> byte7 = one;
    byte7[7] = 9;
    EXPECT_EQ(ReadDocument(byte7).result, 1);
}

// Cuts the document at many places and expects a refusal for each. For every record the cut falls
// at its start, inside its 4-byte header, and 5 bytes on, which is inside the payload or, after an
// empty record, inside the next header.
TEST(Document, TruncatedDocumentsAreRefused)
{
    auto font = MakeRichFont();
    const std::vector<uint8_t> bytes = DocumentBytes(*font);
    const Records records = ParseRecords(bytes, 2);
    std::vector<size_t> cuts = {0, 20, 44};
    for (const Rec& r : records)
        for (size_t at : {r.offset, r.offset + 1, r.offset + 5}) cuts.push_back(at);
    cuts.push_back(bytes.size() - 1);
    for (size_t cut : cuts) {
        // For the last record some of these positions lie at or past the end, where nothing would
        // be cut off.
        if (cut >= bytes.size()) continue;
        SCOPED_TRACE(cut);
        EXPECT_EQ(ReadDocument(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut))).result, 0);
    }

    // The reason names the record that was cut, at the offset of its header,
    // or says that the closing records are missing.
    auto statusOfCut = [&](size_t cut) {
        CFontDocReader reader(bytes.data(), cut);
        CFontObject opened;
        std::unique_ptr<CFontObject> second;
        EXPECT_EQ(reader.Read(opened, second), 0);
        return reader.Status();
    };
    const Rec& master = records[IndexOf(records, 1536)];
    // 10 bytes on from the record's start is 6 bytes into its payload. The status still gives the
    // start of the header, not the point where the data ran out.
    IoStatus cutInside = statusOfCut(master.offset + 10);
    EXPECT_EQ(cutInside.reason, "the document ends inside this record");
    EXPECT_EQ(cutInside.where, "record 1536");
    EXPECT_EQ(cutInside.offset, static_cast<int64_t>(master.offset));
    // The start of the last but one record. What remains is a row of complete records, so the
    // complaint is about the missing end and not about a damaged record.
    const size_t beforeClosing = records[records.size() - 2].offset;
    IoStatus cutBefore = statusOfCut(beforeClosing);
    EXPECT_EQ(cutBefore.reason, "the document ends before its closing records");
    EXPECT_EQ(cutBefore.offset, static_cast<int64_t>(beforeClosing));
    // 3 bytes on is still inside the 4-byte header, so the tag and length are not both there and
    // the record cannot be measured.
    IoStatus cutHeader = statusOfCut(master.offset + 3);
    EXPECT_EQ(cutHeader.reason, "the document ends inside a record header");
    EXPECT_EQ(cutHeader.offset, static_cast<int64_t>(master.offset));
}

// The reader repairs some things instead of refusing them: empty entries at the end, components
// without a glyph behind them, and thresholds that were not worked out.
TEST(Document, ReaderFixUps)
{
    auto font = std::make_unique<CFontObject>(1);
    // 30 entries, with 2 and 27 to 29 empty. The three at the end go away on reading, which leaves
    // 27, while entry 2 stays because glyphs follow it.
    for (int32_t i = 0; i < 30; ++i) font->glyphs.Append(i == 2 || i >= 27 ? nullptr : PlainGlyph(1, "g"));
    CGlyph& g = *font->GlyphAt(0);
    // Index 40 is past the last entry and index 2 is an empty one, so both components are dropped.
    // Only the component for glyph 1 is left.
    for (int32_t index : {40, 2, 1}) {
        CGlyphComponent c;
        c.glyphIndex = index;
        g.EnsureComponents().AppendValue(c);
    }
    // Thresholds not yet worked out are filled from master 0's stems.
    font->fontInfo.stemSnapVCount = 2;
    font->masterParams.masters[0].stemSnapV[0] = 80;
    font->masterParams.masters[0].stemSnapV[1] = 120;
    StemPpemThresholds rows[2];
    font->ttParams.vStems.SetRows(rows, 2);

    ReadResult r = ReadDocument(DocumentBytes(*font));
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.font->GlyphCount(), 27);  // the empty entries at the end are gone
    EXPECT_EQ(r.font->GlyphAt(2), nullptr);
    ASSERT_EQ(r.font->GlyphAt(0)->ComponentCount(), 1);
    EXPECT_EQ(r.font->GlyphAt(0)->Components()->Get(0).glyphIndex, 1);
    StemPpemThresholds expected[2];
    // Worked out with the same Compute the font's own type offers, from the two stem widths set
    // above, so the test does not depend on the formula.
    expected[0].Compute(80, 1000);
    expected[1].Compute(120, 1000);
    ASSERT_EQ(r.font->ttParams.vStems.Count(), 2);
    EXPECT_EQ(r.font->ttParams.vStems.Get(0), expected[0]);
    EXPECT_EQ(r.font->ttParams.vStems.Get(1), expected[1]);
}

// Composite glyphs that contain themselves, directly or through others, would have no end when
// followed. They have to be stopped on opening, with a message that tells the user which glyph is
// at fault.
TEST(Document, ComponentsThatLeadBackToTheirGlyphAreRefusedOnOpenNamingIt)
{
    for (size_t k = 0; k < testing::CraftedComposites().size(); ++k) {
        const testing::CraftedComposite& kind = testing::CraftedComposites()[k];
        SCOPED_TRACE(kind.what);
        auto font = std::make_unique<CFontObject>(1);
        font->glyphs.Append(PlainGlyph(1, ".notdef"));
        // Glyph i of the crafted set is named "c" and i, and sits at entry 1 + i because .notdef
        // takes entry 0. The glyphs are appended first and linked afterwards, so a component can
        // point at a later one.
        for (int32_t i = 0; i < kind.glyphs; ++i) {
            auto g = std::make_unique<CGlyph>(1);
            g->SetName(("c" + std::to_string(i)).c_str());
            font->glyphs.Append(std::move(g));
        }
        testing::BuildCraftedComposite(k, 1, [&](int32_t i) -> CGlyph& { return *font->GlyphAt(1 + i); });
        const std::vector<uint8_t> bytes = DocumentBytes(*font);
        CFontDocReader reader(bytes.data(), bytes.size());
        auto read = std::make_unique<CFontObject>();
        std::unique_ptr<CFontObject> second;
        const int32_t result = reader.Read(*read, second, 0);
        // Kinds with contours are the ones that do end. They must open with the components of
        // their last glyph intact, which shows that the check does not refuse deep or shared
        // composites as such.
        if (kind.contours > 0) {
            EXPECT_EQ(result, 1) << reader.Status().Message();
            EXPECT_EQ(read->GlyphAt(kind.glyphs)->ComponentCount(), font->GlyphAt(kind.glyphs)->ComponentCount());
            continue;
        }
        EXPECT_EQ(result, 0);
        const std::string message = reader.Status().Message();
        EXPECT_NE(message.find("lead back to itself"), std::string::npos) << message;
        // 'c1' is the second crafted glyph, at entry 2.
        EXPECT_NE(message.find("'c1'"), std::string::npos) << message;
    }
}

// Unusual but harmless records are read without a refusal, and leave no trace beyond what they
// say.
TEST(Document, RecordsReadAsTheyCome)
{
    const std::vector<uint8_t> one = EmptyFontDocument(1);
    // A code above 255 is passed over.
    Records records = ParseRecords(one, 1);
    // Inserted after the 256 placeholder names, so the later name for code 66 replaces the earlier
    // one. The line break at its end is cut off, and "Bee" is left.
    records.insert(records.begin() + static_cast<ptrdiff_t>(IndexOf(records, 1502)),
                   {R(1500, LeBuilder().I16(300).Bytes("x", 1)), R(1500, LeBuilder().I16(66).Bytes("Bee\r\n", 5))});
    // Settings from elsewhere change nothing but the value read.
    DocSettingsRecord settings = DocSettingsRecord::FromEnvironment(0);
    settings.flags = 3;
    CByteStream blob;
    blob.SetGrowable(true);
    settings.Write(blob);
    records[IndexOf(records, 1742)].payload = StreamBytes(blob);
    ReadResult r = ReadDocument(Assemble(records));
    ASSERT_EQ(r.result, 1);
    EXPECT_STREQ(r.font->encoding->NameAt(66), "Bee");
    EXPECT_EQ(r.settingsValue, 0);
    EXPECT_FALSE(r.font->SlotsBuilt());
    // The one intended change is undone before comparing. Equal bytes then show that code 300 left
    // nothing behind and that the foreign settings record is not written back.
    r.font->encoding->SetNameAt(66, ".0066");
    EXPECT_EQ(DocumentBytes(*r.font), one);

    // Another environment's settings value is not taken.
    settings.encodingFileCount += 1;
    // The stream is used a second time, so it goes back to its start before the record is written
    // again.
    blob.Rewind();
    settings.Write(blob);
    records[IndexOf(records, 1742)].payload = StreamBytes(blob);
    EXPECT_EQ(ReadDocument(Assemble(records)).settingsValue, -1);
}

// Glyphs can also come as runs of small records instead of one record 2001. Those that follow
// record 1239 and the names that follow 268 go to a second font, which is made only for documents
// that have such records.
TEST(Document, OlderGlyphSectionsAndTheSecondFont)
{
    const std::vector<uint8_t> one = EmptyFontDocument(1);
    LeBuilder nodes;
    // Two nodes of three 16-bit numbers each: the node type and a point.
    nodes.I16(NODE_MOVE).I16(1).I16(2).I16(NODE_LINE).I16(3).I16(4);
    const std::vector<Rec> section = {R(1236), Short(1235, 1), Text(1232, "old"), R(1238, nodes), R(1231),
                                      R(1250, {0x41, 0})};
    const std::vector<Rec> secondSection = {R(1239), Short(1249, 2), R(1238, nodes), R(1231)};
    Records records = ParseRecords(one, 1);
    // The three groups are inserted before the same record, 272, so they end up in the order of
    // these statements: first font, second font, then the names of the second.
    records.insert(records.begin() + static_cast<ptrdiff_t>(IndexOf(records, 272)), section.begin(), section.end());
    records.insert(records.begin() + static_cast<ptrdiff_t>(IndexOf(records, 272)), secondSection.begin(), secondSection.end());
    records.insert(records.begin() + static_cast<ptrdiff_t>(IndexOf(records, 272)),
                   {R(268), R(1500, LeBuilder().I16(65).Bytes("Alpha", 5)), R(518)});
    ReadResult r = ReadDocument(Assemble(records));
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.font->GlyphCount(), 1);
    EXPECT_STREQ(r.font->GlyphAt(0)->Name(), "old");
    // The code comes in record 1250, after the glyph's record 1231, and still belongs to that
    // glyph.
    EXPECT_EQ(r.font->GlyphAt(0)->CodeAt(0), 0x41);
    EXPECT_EQ(r.font->GlyphAt(0)->NodeCount(), 2);
    ASSERT_NE(r.second, nullptr);
    ASSERT_EQ(r.second->GlyphCount(), 1);
    EXPECT_EQ(r.second->GlyphAt(0)->NodeCount(), 2);
    EXPECT_STREQ(r.second->encoding->NameAt(65), "Alpha");
}

// A suite may not mix TEST with a fixture in GoogleTest, so the tests that need a temporary folder
// have a name of their own.
class DocumentFileTest : public TempDirTest {};

TEST_F(DocumentFileTest, SaveAndOpenThroughFiles)
{
    const std::string path = PathOf("font.gsd");
    auto font = MakeRichFont();
    {
        // The writer lives in a block of its own so that it is gone before the file is read back.
        CFontDocWriter writer(path);
        ASSERT_FALSE(writer.Failed());
        ASSERT_EQ(writer.Write(*font), 1);
    }
    // A successful save makes the path the font's own, as opening does further down.
    EXPECT_STREQ(font->documentPath.Get(), path.c_str());
    EXPECT_EQ(Slurp(path), DocumentBytes(*font));

    CFontDocReader reader(path);
    ASSERT_FALSE(reader.Failed());
    std::unique_ptr<CFontObject> opened, second;
    ASSERT_EQ(reader.Read(opened, second), 1);  // a null font is made by the reader
    ASSERT_NE(opened, nullptr);
    EXPECT_STREQ(opened->documentPath.Get(), path.c_str());
    EXPECT_EQ(DocumentBytes(*opened), DocumentBytes(*font));

    // A file that cannot be opened is noticed in the constructor, and a later Read gives 0 without
    // needing a check first.
    CFontDocReader missing(PathOf("missing.gsd"));
    EXPECT_TRUE(missing.Failed());
    std::unique_ptr<CFontObject> none;
    EXPECT_EQ(missing.Read(none, second), 0);
}

// A save that fails must leave the folder as it was: the old document unchanged, the font's path
// unchanged and no extra file.
TEST_F(DocumentFileTest, AFailedSaveKeepsThePreviousDocument)
{
    const std::string path = PathOf("font.gsd");
    auto font = MakeRichFont();
    {
        CFontDocWriter writer(path);
        ASSERT_EQ(writer.Write(*font), 1);
    }
    const std::vector<uint8_t> before = Slurp(path);

    // Fonts no document can hold: the save fails before anything is put in place.
    const std::vector<std::pair<const char*, std::function<void(CFontObject&)>>> spoil = {
        {"a glyph of another master count", [](CFontObject& f) { f.glyphs.Set(1, PlainGlyph(1, "one")); }},
        {"too many BlueValues", [](CFontObject& f) { f.fontInfo.blueValuesCount = kMaxBlueValues + 1; }},
        {"no masters", [](CFontObject& f) { f.designSpace.masterCount = 0; }},
        {"a label without its end", [](CFontObject& f) { std::memset(f.designSpace.masters[0].label, 'x', 40); }},
    };
    for (const auto& [what, change] : spoil) {
        SCOPED_TRACE(what);
        auto bad = MakeRichFont();
        change(*bad);
        // A marker that a failed save must not replace with the path it was given.
        AssignString(bad->documentPath, "before");
        {
            // The writer is gone before the file is compared, so whatever it does on destruction
            // is covered as well.
            CFontDocWriter writer(path);
            EXPECT_EQ(writer.Write(*bad), 0);
            EXPECT_FALSE(writer.Status().Ok());
            EXPECT_FALSE(writer.Status().reason.empty());
        }
        EXPECT_EQ(Slurp(path), before);
        EXPECT_STREQ(bad->documentPath.Get(), "before");
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"font.gsd"});  // no temporary file is left behind

    // With no folder to write into, the failure and its reason are there before Write is called.
    CFontDocWriter nowhere(PathOf("no-folder/font.gsd"));
    EXPECT_TRUE(nowhere.Failed());
    EXPECT_FALSE(nowhere.Status().reason.empty());
    EXPECT_EQ(nowhere.Write(*font), 0);
}

// A save that puts a new file in place of the given path would turn the link into a plain file and
// leave the real document stale.
TEST_F(DocumentFileTest, SavingThroughALinkUpdatesTheLinkedDocument)
{
    const std::string real = PathOf("real.gsd");
    const std::string link = PathOf("link.gsd");
    auto font = MakeRichFont();
    Spit(real, {1, 2, 3});
    // The target is relative and is resolved from the link's own folder.
    fs::create_symlink("real.gsd", link);
    {
        CFontDocWriter writer(link);
        ASSERT_EQ(writer.Write(*font), 1);
    }
    // symlink_status does not follow the link, so this looks at the link and not at the document
    // behind it.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(Slurp(real), DocumentBytes(*font));
}

TEST(Document, AFailedOpenLeavesTheCallersFont)
{
    // The caller reads into a new font and keeps its own when that fails.
    auto current = MakeRichFont();
    const std::vector<uint8_t> kept = DocumentBytes(*current);
    std::vector<uint8_t> bytes = DocumentBytes(*current);
    // Half a document has no closing records, so the read has to fail after part of the font may
    // already be filled in.
    bytes.resize(bytes.size() / 2);
    std::unique_ptr<CFontObject> fresh = std::make_unique<CFontObject>(), second;
    CFontDocReader reader(bytes.data(), bytes.size());
    EXPECT_EQ(reader.Read(*fresh, second), 0);
    EXPECT_EQ(DocumentBytes(*current), kept);
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

using namespace morvane::testing;

// Writes the seed corpus of the document fuzz target into the folder named
// by MORVANE_WRITE_SEEDS (skipped without it).
TEST(Document, WriteFuzzSeeds)
{
    const char* folder = std::getenv("MORVANE_WRITE_SEEDS");
    if (!folder) GTEST_SKIP() << "MORVANE_WRITE_SEEDS not set";
    // A failed ASSERT returns from this lambda only: an empty document is not saved, the test is
    // marked as failed, and the remaining seeds are still written.
    auto save = [&](const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_FALSE(bytes.empty());
        Spit((fs::path(folder) / name).string(), bytes);
    };
    CFontObject empty(0);
    save("empty_one_master", DocumentBytes(empty));
    CFontObject sixteen(0);
    // The glyphs are made with the same 16 masters, since the writer refuses a glyph whose master
    // count differs from the font's.
    sixteen.designSpace.masterCount = 16;
    sixteen.glyphs.Append(PlainGlyph(16, "A"));
    // An empty entry between two glyphs, so the seed also covers gaps in the glyph list.
    sixteen.glyphs.Append(nullptr);
    sixteen.glyphs.Append(PlainGlyph(16, "B"));
    sixteen.GlyphAt(0)->SetKernValue(2, -40, 3, 1);
    save("sixteen_masters", DocumentBytes(sixteen));
    save("rich_two_masters", DocumentBytes(*MakeRichFont()));
    CFontObject composite(0);
    composite.glyphs.Append(PlainGlyph(1, "a"));
    composite.glyphs.Append(std::make_unique<CGlyph>(1));
    CGlyph& agrave = *composite.GlyphAt(1);
    agrave.SetName("agrave");
    testing::AddComponent(agrave, 0, 20, 0);
    // A negative contour count marks a composite glyph in TrueType. This glyph holds its
    // composition twice, as a component of the font and as kept TrueType data, with the same
    // offset of 20, 0.
    agrave.EnsureTTData().contourCount = -1;
    agrave.TTData()->components.push_back(
        {0x0203, 20, 0, 0, 0x4000, 0, 0, 0x4000, 0, ShortPoint(20, 0), ScalePair{}, "a"});
    save("kept_composite", DocumentBytes(composite));

    Records records = ParseRecords(DocumentBytes(empty), 1);
    LeBuilder nodes;
    // A move takes one point and a curve takes three, so the second node has six numbers after its
    // type.
    nodes.I16(NODE_MOVE).I16(1).I16(2).I16(NODE_CURVE).I16(3).I16(4).I16(5).I16(6).I16(7).I16(8);
    // Two glyph runs and a name for the second font in one seed, with more kinds of glyph records
    // than the reading test above uses.
    const std::vector<Rec> older = {R(1236), Short(1235, 1), Text(1232, "old"), R(1238, nodes),
                                    R(1237, LeBuilder().I16(600)), R(1242, LeBuilder().I16(0).I16(20)),
                                    R(1244, LeBuilder().I16(300)), R(1520, LeBuilder().I16(1).I32(0)), R(1231),
                                    R(1239), Short(1249, 2), R(1238, nodes), R(1231),
                                    R(268), R(1500, LeBuilder().I16(65).Bytes("A", 1)), R(518)};
    records.insert(records.begin() + static_cast<ptrdiff_t>(IndexOf(records, 272)), older.begin(), older.end());
    save("older_sections", Assemble(records));
}

}  // namespace
}  // namespace morvane
