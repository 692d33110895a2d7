/*
 * Saves a font by putting out its records in a fixed order through the record stream the writer
 * derives from. Write first has Storable check counts and names, then runs the section methods as
 * one chain in which a failed step skips the later ones. Commit ends that chain, so an incomplete
 * document is not put in place. Payloads are built in a LeBuilder or in the stream's shared blob,
 * which is rewound before use. The font-information section is driven by the list in
 * VisitFontInfoRecords, with FontInfoRecordWriter deciding what is stored.
 */
#include "native/docwriter.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "model/errors.h"
#include "model/font.h"
#include "native/docrecords.h"
#include "native/fontinforecords.h"

namespace morvane {

namespace {

// Puts out one record per named code and passes over codes without a name. The payload is the u16
// code followed by the name without its terminating zero, so the name's length is the record
// length less 2: code 65 named "A" makes a payload of 3 bytes.
bool WriteEncodingNames(CRecordOutStream& out, int32_t tag, const CEncodingVector& vector)
{
    LeBuilder payload;
    for (int32_t code = 0; code < CEncodingVector::kCodes; ++code) {
        const char* name = vector.NameAt(code);
        if (!name) continue;
        payload.Clear();
        payload.U16(static_cast<uint16_t>(code)).Bytes(name, std::strlen(name));
        if (!out.WriteRecord(tag, payload)) return false;
    }
    return true;
}

bool WriteMarker(CRecordOutStream& out, int32_t tag) { return out.WriteRecord(tag, nullptr, 0); }

bool NamesFit(const CEncodingVector* vector)
{
    // A null vector fits, because the loop condition tests it before the first pass. The limit
    // counts characters without the terminating zero, so a name of exactly kEncodingMaxGlyphName
    // characters passes.
    for (int32_t code = 0; vector && code < CEncodingVector::kCodes; ++code) {
        const char* name = vector->NameAt(code);
        if (name && std::strlen(name) > static_cast<size_t>(kEncodingMaxGlyphName)) return false;
    }
    return true;
}

// False for a font holding values that no document can carry (the reader
// refuses them), so that a save never leaves a document that cannot be
// opened again.
bool Storable(const CFontObject& font)
{
    const CDesignSpace& space = font.designSpace;
    const CFontInfoData& info = font.fontInfo;
    // These bounds come first because the loops below index the masters and axes with the same
    // counts.
    if (space.masterCount < 1 || space.masterCount > kMaxMasters || space.axisCount < 0 ||
        space.axisCount > kMaxAxes || font.predefinedInstanceCount < 0 ||
        font.predefinedInstanceCount > kMaxPredefinedInstances || info.xuidCount > kMaxXuid)
        return false;
    // Map point counts are checked for unused axis slots too, since WriteMasterInfo stores the
    // counts of all kMaxAxes slots. Names matter just for the axes in use.
    for (int32_t a = 0; a < kMaxAxes; ++a) {
        if (space.mapPointCounts[a] < 0 || space.mapPointCounts[a] > kMaxMapPoints) return false;
        if (a < space.axisCount && space.axes[a] && !std::memchr(space.axes[a]->name, 0, sizeof space.axes[a]->name))
            return false;
    }
    // A label has to hold a zero within its array; one that fills the array to the last byte is
    // refused.
    for (int32_t m = 0; m < space.masterCount; ++m)
        if (!std::memchr(space.masters[m].label, 0, sizeof space.masters[m].label)) return false;
    const std::pair<int32_t, int32_t> counts[] = {
        {info.blueValuesCount, kMaxBlueValues}, {info.otherBluesCount, kMaxOtherBlues},
        {info.familyBluesCount, kMaxFamilyBlues}, {info.familyOtherBluesCount, kMaxFamilyOtherBlues},
        {info.stemSnapHCount, kMaxStemSnap},      {info.stemSnapVCount, kMaxStemSnap}};
    for (auto [count, most] : counts)
        if (count < 0 || count > most) return false;
    return NamesFit(font.encoding.get()) && NamesFit(font.ownEncoding.get());
}

}  // namespace

CFontDocWriter::CFontDocWriter(const std::string& path) : CRecordOutStream(path) {}

CFontDocWriter::CFontDocWriter(std::vector<uint8_t>* sink) : CRecordOutStream(sink) {}

int32_t CFontDocWriter::Write(CFontObject& font, const CFontObject* /*second*/, ProgressCallback* progress)
{
    // The constructor may already have failed to open the temporary file; nothing is written then.
    if (Failed()) return 0;
    if (!Storable(font)) {
        Refuse("the font holds values no document can carry", IoOutcome::OutOfRange);
        return 0;
    }
    try {
        bool ok = WriteFileHeader() && WriteMarker(*this, DOC_BEGIN) && WriteMarker(*this, DOC_BODY_BEGIN);
        // With the flag off the whole section is left out, its opening and closing markers
        // included.
        if (ok && (flags & DOC_WRITE_ENCODINGS)) ok = WriteEncodings(font);
        ok = ok && WriteFontInfo(font) && WriteMasterInfo(font);
        if (ok && font.fontGuides) ok = WriteFontGuides(*this, *font.fontGuides);
        ok = ok && WriteGlyphs(font, progress);
        if (ok && (flags & DOC_WRITE_KERNING)) ok = WriteKerning(font);
        if (ok) {
            // The blob is shared with earlier records, so it is rewound to keep their bytes out of
            // the settings record.
            Blob().Rewind();
            DocSettingsRecord::FromEnvironment(settingsValue).Write(Blob());
            ok = WriteBlobRecord(DOC_SETTINGS);
        }
        // Commit must stay last: both closing markers have to be in the document before it
        // replaces the file at the path.
        ok = ok && WriteMarker(*this, DOC_BODY_END) && WriteMarker(*this, DOC_END) && Commit();
        if (!ok) {
            Refuse("the font cannot be written", IoOutcome::CannotWrite);
            return 0;
        }
    } catch (const GeomError&) {
        Refuse("not enough memory", IoOutcome::NoMemory);
        return 0;
    } catch (const std::bad_alloc&) {
        Refuse("not enough memory", IoOutcome::NoMemory);
        return 0;
    }
    // Reached only after a successful Commit, so a failed save leaves the font's document path as
    // it was. An empty path leaves it alone as well.
    if (!Path().empty()) AssignString(font.documentPath, Path().c_str());
    return 1;
}

// Either encoding may be null and then adds no name records, while the kind is stored regardless.
// The two sets of names are told apart by their tags, 1501 for the font's own encoding and 1500
// for the other.
bool CFontDocWriter::WriteEncodings(const CFontObject& font)
{
    if (!WriteMarker(*this, DOC_ENCODINGS)) return false;
    if (font.ownEncoding && !WriteEncodingNames(*this, DOC_OWN_ENCODING_NAME, *font.ownEncoding)) return false;
    if (font.encoding && !WriteEncodingNames(*this, DOC_ENCODING_NAME, *font.encoding)) return false;
    return WriteShortRecord(DOC_ENCODING_KIND, font.encodingKind) && WriteMarker(*this, DOC_ENCODINGS_END);
}

namespace {

// Writes the records of the font-information field list that the flags and
// the values select.
class FontInfoRecordWriter {
public:
    FontInfoRecordWriter(CRecordOutStream& out, uint16_t flags) : out_(out), flags_(flags) {}
    bool Ok() const { return ok_; }

    void Text(int32_t tag, const OwnedString& field, InfoWhen when)
    {
        if (Wanted(when)) ok_ = out_.WriteStringRecord(tag, field.Get());
    }
    template <typename T>
    void Number(int32_t tag, const T& field, const InfoNumber& form, InfoWhen when)
    {
        // A negative value under NonNegative gets no record at all: a metrics value of -1 is left
        // out, 0 is stored.
        if (!Wanted(when) || (when == InfoWhen::NonNegative && field < 0)) return;
        const int32_t value = static_cast<int32_t>(field);
        ok_ = form.written == 4 ? out_.WriteRecord(tag, LeBuilder().I32(value)) : out_.WriteShortRecord(tag, value);
    }
    template <typename WeightSet>
    void Weights(int32_t tag, const WeightSet& weights, int32_t masters, InfoWhen when)
    {
        if (!Wanted(when)) return;
        LeBuilder b;
        for (int32_t i = 0; i < masters; ++i) b.F64(weights.weights[i]);
        ok_ = out_.WriteRecord(tag, b);
    }
    template <typename Byte>
    void Bytes(int32_t tag, const Byte* field, size_t size, InfoWhen when)
    {
        if (Wanted(when)) ok_ = out_.WriteRecord(tag, field, static_cast<uint32_t>(size));
    }
    void Doubles(int32_t tag, const double* values, int32_t count, InfoWhen when)
    {
        if (!Wanted(when)) return;
        LeBuilder b;
        for (int32_t i = 0; i < count; ++i) b.F64(values[i]);
        ok_ = out_.WriteRecord(tag, b);
    }
    void Longs(int32_t tag, const int32_t* values, int32_t count, InfoWhen when)
    {
        if (!Wanted(when)) return;
        LeBuilder b;
        for (int32_t i = 0; i < count; ++i) b.I32(values[i]);
        ok_ = out_.WriteRecord(tag, b);
    }
    void Block(int32_t tag, const std::vector<uint8_t>& block, InfoWhen when)
    {
        // An empty block is dropped just under NonEmpty; under another condition it would become a
        // record of length 0.
        if (Wanted(when) && !(when == InfoWhen::NonEmpty && block.empty()))
            ok_ = out_.WriteRecord(tag, block.data(), static_cast<uint32_t>(block.size()));
    }
    void Gasp(int32_t tag, const std::vector<GaspRangeRecord>& ranges, InfoWhen when)
    {
        if (!Wanted(when) || (when == InfoWhen::NonEmpty && ranges.empty())) return;
        LeBuilder b;
        // A range takes two u16 values and no count is stored, so the number of ranges follows
        // from the record length.
        for (const GaspRangeRecord& r : ranges) b.U16(r.maxPpem).U16(r.behaviour);
        ok_ = out_.WriteRecord(tag, b);
    }
    template <typename Params, typename Write, typename Read>
    void Blob(int32_t tag, const Params& params, Write write, Read, InfoWhen when)
    {
        // Read-only entries pass nullptr as their write method. The test has to be made at compile
        // time, because the member call below would not compile with a null pointer type.
        if constexpr (!std::is_same_v<Write, std::nullptr_t>) {
            if (!Wanted(when)) return;
            out_.Blob().Rewind();
            (params.*write)(out_.Blob());
            ok_ = out_.WriteBlobRecord(tag);
        }
    }

private:
    // Every record method asks here first, which makes a failure stick: once ok_ is false nothing
    // more is written, and a later success cannot overwrite it. NonNegative and NonEmpty count as
    // wanted here; the methods that support them test the value themselves.
    bool Wanted(InfoWhen when) const
    {
        if (!ok_ || when == InfoWhen::Never) return false;
        return when != InfoWhen::Details || (flags_ & DOC_WRITE_FONT_DETAILS);
    }

    CRecordOutStream& out_;
    uint16_t flags_;
    bool ok_ = true;
};

}  // namespace

bool CFontDocWriter::WriteFontInfo(const CFontObject& font)
{
    if (!WriteMarker(*this, DOC_FONT_INFO)) return false;
    FontInfoRecordWriter records(*this, flags);
    // The visit cannot stop early, so a failure within it shows only in Ok() afterwards.
    VisitFontInfoRecords(records, font);
    return records.Ok() && WriteMarker(*this, DOC_FONT_INFO_END);
}

bool CFontDocWriter::WriteMasterInfo(const CFontObject& font)
{
    const CDesignSpace& space = font.designSpace;
    if (!WriteMarker(*this, DOC_MASTER_INFO) || !WriteShortRecord(DOC_AXIS_COUNT, space.axisCount)) return false;
    for (int32_t a = 0; a < space.axisCount && a < kMaxAxes; ++a)
        if (!WriteStringRecord(DOC_AXIS_NAME, space.axes[a] ? space.axes[a]->name : nullptr)) return false;
    LeBuilder counts, maps;
    for (int32_t a = 0; a < kMaxAxes; ++a) {
        counts.I32(space.mapPointCounts[a]);
        // The map points go out slot after slot, and the count of a slot does not shorten its
        // part; a reader needs the counts record to tell which points are in use.
        for (const DesignMapPoint& p : space.designMaps[a]) maps.F64(p.design).F64(p.normalized);
    }
    if (!WriteRecord(DOC_MAP_POINT_COUNTS, counts) || !WriteRecord(DOC_DESIGN_MAPS, maps)) return false;
    const int32_t masters = font.MasterCount();
    for (int32_t m = 0; m < masters; ++m) {
        const MasterPosition& position = space.masters[m];
        // The extra zeroed byte keeps the copy terminated even when the label fills its whole
        // array, as can happen when this method is called without Write's check.
        char label[sizeof position.label + 1] = {};
        std::memcpy(label, position.label, sizeof position.label);
        LeBuilder record;
        record.I32(position.number);
        for (double c : position.coordinates) record.F64(c);
        if (!WriteStringRecord(DOC_MASTER_LABEL, label) || !WriteRecord(DOC_MASTER_POSITION, record)) return false;
    }
    LeBuilder instances;
    // No instance count is stored here; it has to be worked out from the record's length.
    for (int32_t i = 0; i < font.predefinedInstanceCount && i < kMaxPredefinedInstances; ++i)
        for (double c : font.predefinedInstances[i]) instances.F64(c);
    if (!WriteRecord(DOC_INSTANCES, instances)) return false;
    // The parameters need a loop of their own, since they follow the instances record while labels
    // and positions precede it.
    for (int32_t m = 0; m < masters; ++m) {
        uint8_t block[MasterParams::kStoredSize];
        font.masterParams.masters[m].Store(block);
        if (!WriteRecord(DOC_MASTER_PARAMS, block, sizeof block)) return false;
    }
    return WriteMarker(*this, DOC_MASTER_INFO_END);
}

bool CFontDocWriter::WriteGlyphs(const CFontObject& font, ProgressCallback* progress)
{
    if (ProgressRange(progress, 0, font.GlyphCount()) != 0) return Cancel();
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        // With 12 glyphs, progress is told 0, 5 and 10, so a request to stop may wait for up to
        // four more glyphs.
        if (i % 5 == 0 && ProgressPosition(progress, i) != 0) return Cancel();
        const CGlyph* glyph = font.GlyphAt(i);
        // The reader refuses a glyph whose master count is not the font's.
        if (glyph && glyph->MasterCount() != font.MasterCount())
            return Refuse("glyph " + std::to_string(i) + " has " + std::to_string(glyph->MasterCount()) +
                          " masters, the font " + std::to_string(font.MasterCount()));
        // A null entry is passed on rather than skipped: its marker record keeps the indices of
        // later glyphs right, and kerning pairs refer to glyphs by index.
        if (!WriteGlyphEntry(*this, glyph)) return false;
    }
    return true;
}

bool CFontDocWriter::WriteKerning(const CFontObject& font)
{
    // The namespace is spelled out because the member of the same name hides the free function.
    return morvane::WriteKerning(*this, font.glyphs.List(), font.MasterCount());
}

}  // namespace morvane
