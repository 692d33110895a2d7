/*
 * Loads a font document, a sequence of tagged records, into a CFontObject and, where the document
 * has one, a second font. ReadBody checks the opening records and then dispatches on each tag;
 * sections such as encodings, font information and master information have their own loops that
 * run to the section's end tag. Once the closing record is met, the fonts are checked as a whole,
 * dangling references are removed and missing stem thresholds are filled in. Failures travel up as
 * false or 0, with the reason kept in the stream's status. Nothing is rolled back, so after a
 * failure the fonts hold whatever was read before it.
 */
#include "native/docreader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include "model/errors.h"
#include "model/font.h"
#include "native/docrecords.h"
#include "native/fontinforecords.h"

namespace morvane {

CFontDocReader::CFontDocReader(const std::string& path) : CRecordInStream(path) {}

CFontDocReader::CFontDocReader(const uint8_t* data, size_t size) : CRecordInStream(data, size) {}

int32_t CFontDocReader::Read(std::unique_ptr<CFontObject>& font, std::unique_ptr<CFontObject>& second, uint32_t flags)
{
    // A font the caller already holds is read into, not replaced.
    if (!font) font = std::make_unique<CFontObject>();
    return Read(*font, second, flags);
}

int32_t CFontDocReader::Read(CFontObject& font, std::unique_ptr<CFontObject>& second, uint32_t flags)
{
    // An exception skips the assignment below, so running out of memory also returns 0.
    int32_t result = 0;
    try {
        result = ReadBody(font, second, flags);
    } catch (const GeomError&) {
        RefuseAt("not enough memory", -1, IoOutcome::NoMemory);
    } catch (const std::bad_alloc&) {
        RefuseAt("not enough memory", -1, IoOutcome::NoMemory);
    }
    // Every refusal says why: those without a reason of their own name the
    // record that was being read.
    if (result == 0 && Status().Ok()) {
        if (MetEndOfFile())
            RefuseAt("the document ends before its closing records", static_cast<int64_t>(Size()),
                     IoOutcome::Truncated);
        else
            Refuse("the record cannot be read");
    }
    return result;
}

namespace {

// The glyphs, kerning and guides of a font match its master count.
bool MastersAgree(const CFontObject& font)
{
    const int32_t masters = font.MasterCount();
    // Absent guides and empty glyph slots agree with any master count.
    if (font.fontGuides && font.fontGuides->MasterCount() != masters) return false;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        const CGlyph* glyph = font.GlyphAt(i);
        if (glyph && glyph->MasterCount() != masters) return false;
    }
    return true;
}

// Pairs table rows and stem widths by index and stops at the shorter of the two; thresholds
// already stored in the document are kept. For a width of 100 at 1000 units per em, missing values
// become 15, 25, 35 and 45, since 100 units are 1.5 pixels wide at 15 ppem.
void FillMissingThresholds(StemThresholdTable& table, int32_t count, const int32_t* widths, int32_t unitsPerEm)
{
    const int32_t n = std::min(table.Count(), count);
    for (int32_t i = 0; i < n; ++i) table.Get(i).FillMissing(widths[i], unitsPerEm);
}

}  // namespace

int32_t CFontDocReader::ReadBody(CFontObject& font, std::unique_ptr<CFontObject>& second, uint32_t flags)
{
    uint32_t length = 0;
    // The short circuit fixes the order: file header, DOC_BEGIN, DOC_BODY_BEGIN. Both opening
    // records must be empty.
    if (Failed() || !ReadFileHeader() || !FindRecord(DOC_BEGIN, length) || length != 0 ||
        !FindRecord(DOC_BODY_BEGIN, length) || length != 0)
        return 0;
    font.glyphs.Reserve(2049);

    CDocGlyphReader glyphs(font.glyphs, font.MasterCount());
    std::unique_ptr<CDocGlyphReader> secondGlyphs;
    for (;;) {
        int32_t tag;
        // Reaching the end of the file here means that no DOC_END was met. No reason is given at
        // this point; Read adds it.
        if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return 0;
        // The closing record is accepted directly as well as after DOC_BODY_END.
        if (tag == DOC_END) break;
        if (tag == DOC_BODY_END) {
            // The last record of the document follows the body's end.
            if (!Skip(length) || !ReadRecordHeader(tag, length) || MetEndOfFile() || tag != DOC_END) return 0;
            break;
        }
        // The glyph records take the master count the font has by then.
        glyphs.SetMasters(font.MasterCount());
        bool ok;
        switch (tag) {
            case DOC_ENCODINGS:
                // The opening record of a section may carry a payload of its own; it is skipped so
                // that the section's loop starts on the next record header.
                ok = Skip(length) && ReadEncodings(font);
                break;
            case DOC_SECOND_ENCODINGS:
                if (!second) second = std::make_unique<CFontObject>();
                ok = Skip(length) && ReadEncodings(*second);
                break;
            case DOC_FONT_INFO:
                ok = Skip(length) && ReadFontInfo(font);
                break;
            case DOC_MASTER_INFO:
                // Refused before any of the section is read, so the design space is not touched by
                // it.
                if (flags & DOC_READ_REFUSE_MULTIPLE_MASTER)
                    return Refuse("a Multiple Master font is not wanted here", IoOutcome::Unsupported);
                ok = Skip(length) && ReadMasterInfo(font);
                break;
            case DOC_FONT_GUIDES:
                // The guide set takes the master count known at this moment. If a later record
                // changes the count, MastersAgree catches the difference after the loop.
                if (!font.fontGuides) font.fontGuides = std::make_unique<CGuideSet>(font.MasterCount());
                ok = ReadFontGuides(*this, length, *font.fontGuides);
                break;
            case DOC_KERNING:
                ok = Skip(length) && ReadKerning(*this, font.glyphs, font.MasterCount());
                break;
            case DOC_OLD_GLYPH:
                ok = Skip(length) && glyphs.ReadOldSection(*this);
                break;
            case DOC_OLD_SECOND_GLYPH:
                if (!second) second = std::make_unique<CFontObject>();
                // A new reader is made for each such section, so it takes the master count the
                // second font has by then.
                secondGlyphs = std::make_unique<CDocGlyphReader>(second->glyphs, second->MasterCount());
                ok = Skip(length) && secondGlyphs->ReadOldSection(*this);
                break;
            case DOC_SETTINGS: {
                DocSettingsRecord settings;
                // Refuse yields false, so an unreadable record both sets the reason and leaves ok
                // false.
                ok = ReadPayload(length) && (settings.Read(Payload()) || Refuse("a value runs past the end of the record"));
                // A record that does not match the environment is passed over without failing the
                // load; of several matching ones the last counts.
                if (ok && settings.MatchesEnvironment()) settingsValue_ = settings.value;
                break;
            }
            default:
                // A tag that neither this switch nor the glyph reader knows is skipped, so it does
                // not stop the load.
                ok = CDocGlyphReader::Handles(tag) ? glyphs.Read(*this, tag, length) : Skip(length);
                break;
        }
        if (!ok) return 0;
    }
    // A later master count may not leave glyphs of another behind.
    if (!MastersAgree(font) || (second && !MastersAgree(*second))) {
        RefuseAt("glyphs or guides of another master count than the font's", -1);
        return 0;
    }

    // Trailing empty slots go first, so that the reference cleanup and the cycle search below work
    // on the final glyph list.
    font.glyphs.DropTrailingEmpty();
    AssignString(font.documentPath, Path().empty() ? nullptr : Path().c_str());
    RemoveDanglingReferences(font.glyphs);
    // A glyph made of itself has no outline any file can hold.
    if (const int32_t cyclic = FindComponentCycle(font.glyphs.List()); cyclic >= 0) {
        const CGlyph* glyph = font.GlyphAt(cyclic);
        RefuseAt("the components of glyph " +
                     (glyph && glyph->Name() ? "'" + std::string(glyph->Name()) + "'" : std::to_string(cyclic)) +
                     " lead back to itself",
                 -1);
        return 0;
    }

    // The thresholds come last because they need the stem widths of master 0 and the units per em,
    // which may come from different sections of the document.
    const CFontInfoData& info = font.fontInfo;
    const MasterParams& master0 = font.masterParams.masters[0];
    FillMissingThresholds(font.ttParams.vStems, info.stemSnapVCount, master0.stemSnapV, info.unitsPerEm);
    FillMissingThresholds(font.ttParams.hStems, info.stemSnapHCount, master0.stemSnapH, info.unitsPerEm);
    return Failed() ? 0 : 1;
}

// Reads name records until DOC_ENCODINGS_END. Names are set into the vectors the font already has,
// so codes the section does not mention keep their names.
bool CFontDocReader::ReadEncodings(CFontObject& font)
{
    if (!font.encoding) font.encoding = std::make_unique<CEncodingVector>();
    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return false;
        switch (tag) {
            case DOC_ENCODINGS_END:
                return Skip(length);
            case DOC_ENCODING_NAME:
            case DOC_OWN_ENCODING_NAME: {
                // A code, then a name as long as an encoding file allows.
                if (length < 2) return Refuse(std::to_string(length) + " bytes, too short for a code");
                if (length - 2 > static_cast<uint32_t>(kEncodingMaxGlyphName))
                    return Refuse("a name of " + std::to_string(length - 2) + " characters, at most " +
                                  std::to_string(kEncodingMaxGlyphName));
                if (!ReadPayload(length)) return false;
                // The font's own encoding is created at its first record, so without such a record
                // this section leaves it as it was.
                if (tag == DOC_OWN_ENCODING_NAME && !font.ownEncoding)
                    font.ownEncoding = std::make_unique<CEncodingVector>();
                CEncodingVector& vector = tag == DOC_OWN_ENCODING_NAME ? *font.ownEncoding : *font.encoding;
                const uint16_t code = Record().U16();
                const std::string name = Record().String(length - 2);
                // A code outside the vector is dropped after its payload has been read, and the
                // section goes on.
                if (code < CEncodingVector::kCodes) vector.SetNameAt(code, name.c_str());
                break;
            }
            case DOC_ENCODING_KIND: {
                if (!ExpectLength(length, 2) || !ReadPayload(length)) return false;
                font.encodingKind = Record().U16();
                break;
            }
            default:
                // Records with other tags are passed over inside the section.
                if (!Skip(length)) return false;
                break;
        }
    }
}

namespace {

// Reads one record of the font-information section: visits the field list
// and takes the first entry of the record's tag.
class FontInfoRecordReader {
public:
    FontInfoRecordReader(CFontDocReader& in, int32_t tag, uint32_t length) : in_(in), tag_(tag), length_(length) {}

    bool Matched() const { return matched_; }
    bool Ok() const { return ok_; }

    void Text(int32_t tag, OwnedString& field, InfoWhen)
    {
        if (Take(tag)) ok_ = in_.ReadString(field, length_);
    }
    // Builds the value from the low byte up and then gives it the sign of the field's type: the
    // bytes FE FF read as two bytes become -2 in a signed field and 65534 in an unsigned one. A
    // value outside form.least to form.most is refused and the field keeps its old value.
    template <typename T>
    void Number(int32_t tag, T& field, const InfoNumber& form, InfoWhen)
    {
        if (!Take(tag)) return;
        // Without form.exact any length is accepted: bytes beyond form.read are ignored, and
        // missing high bytes count as 0, so a lone FE gives 254.
        if ((form.exact && !in_.ExpectLength(length_, form.written)) || !in_.ReadPayload(length_)) {
            ok_ = false;
            return;
        }
        uint64_t raw = 0;
        LeCursor& c = in_.Record();
        for (uint32_t i = 0; i < form.read && !c.AtEnd(); ++i) raw |= static_cast<uint64_t>(c.U8()) << (8 * i);
        int64_t value;
        if constexpr (std::is_signed_v<T>)
            value = form.read == 2 ? static_cast<int16_t>(raw) : static_cast<int32_t>(raw);
        else
            value = form.read == 2 ? static_cast<uint16_t>(raw) : static_cast<uint32_t>(raw);
        if (value < form.least || value > form.most) {
            // When the range starts at 0, a negative value turns into a huge unsigned count here
            // and fails the same upper limit.
            ok_ = form.least == 0 ? in_.ExpectCount(static_cast<uint64_t>(value), static_cast<uint64_t>(form.most))
                                  : in_.Refuse("a value of " + std::to_string(value) + ", expected " +
                                               std::to_string(form.least) + " to " + std::to_string(form.most));
            return;
        }
        field = static_cast<T>(value);
    }
    template <typename WeightSet>
    void Weights(int32_t tag, WeightSet& weights, int32_t masters, InfoWhen)
    {
        if (!Take(tag)) return;
        // The count is the one passed in, not the number of weights in the record. With 16 bytes,
        // two weights are replaced and the others keep their values.
        weights.count = masters;
        ok_ = in_.ReadPayload(length_);
        // A run of another length than whole weights of at most every master
        // leaves the weights as they are.
        if (ok_ && length_ % 8 == 0 && length_ <= 8 * kMaxMasters)
            for (uint32_t i = 0; i < length_ / 8; ++i) weights.weights[i] = in_.Record().F64();
    }
    // A fixed run of bytes: the payload's first bytes, the rest 0.
    template <typename Byte>
    void Bytes(int32_t tag, Byte* field, size_t size, InfoWhen)
    {
        if (!Take(tag)) return;
        std::vector<uint8_t> bytes;
        if (!Padded(size, bytes)) return;
        std::memcpy(field, bytes.data(), size);
    }
    void Doubles(int32_t tag, double* values, int32_t count, InfoWhen)
    {
        // The fields are written only after Padded succeeds, so a failed read leaves them as they
        // were.
        std::vector<uint8_t> bytes;
        if (!Take(tag) || !Padded(8 * static_cast<size_t>(count), bytes)) return;
        LeCursor c(bytes);
        for (int32_t i = 0; i < count; ++i) values[i] = c.F64();
    }
    void Longs(int32_t tag, int32_t* values, int32_t count, InfoWhen)
    {
        std::vector<uint8_t> bytes;
        if (!Take(tag) || !Padded(4 * static_cast<size_t>(count), bytes)) return;
        LeCursor c(bytes);
        for (int32_t i = 0; i < count; ++i) values[i] = c.I32();
    }
    void Block(int32_t tag, std::vector<uint8_t>& block, InfoWhen)
    {
        if (!Take(tag)) return;
        // Cleared before the read, so a failed read leaves the block empty and not with its former
        // bytes.
        block.clear();
        ok_ = in_.ReadPayload(length_);
        if (ok_) {
            const std::span<const uint8_t> bytes = in_.Record().Bytes(length_);
            block.assign(bytes.begin(), bytes.end());
        }
    }
    void Gasp(int32_t tag, std::vector<GaspRangeRecord>& ranges, InfoWhen)
    {
        if (!Take(tag)) return;
        ranges.clear();
        ok_ = in_.ReadPayload(length_);
        // Each range takes 4 bytes and a shorter rest is ignored: 10 bytes give two ranges.
        for (LeCursor& c = in_.Record(); ok_ && c.Remaining() >= 4;) {
            const uint16_t maxPpem = c.U16();
            ranges.push_back(GaspRangeRecord{maxPpem, c.U16()});
        }
    }
    // The field list passes a writing and a reading member function; here the reading one is
    // called on params with the payload.
    template <typename Params, typename Write, typename Read>
    void Blob(int32_t tag, Params& params, Write, Read read, InfoWhen)
    {
        if (!Take(tag)) return;
        ok_ = in_.ReadPayload(length_);
        if (ok_) (params.*read)(in_.Payload());
    }

private:
    // Lets a single entry of the field list have the record: once matched_ is set, later entries
    // with the same tag do nothing. The visiting methods call it before touching the payload or
    // their field.
    bool Take(int32_t tag)
    {
        if (matched_ || tag != tag_) return false;
        matched_ = true;
        return true;
    }
    // Fills bytes with exactly size bytes: the start of the payload, then zeros. A longer payload
    // loses its tail. If 6 bytes arrive for two 32-bit values, the second is made of the last 2
    // bytes and two zero high bytes.
    bool Padded(size_t size, std::vector<uint8_t>& bytes)
    {
        ok_ = in_.ReadPayload(length_);
        if (!ok_) return false;
        bytes.assign(size, 0);
        const std::span<const uint8_t> payload = in_.Record().Bytes(std::min<size_t>(length_, size));
        std::copy(payload.begin(), payload.end(), bytes.begin());
        return true;
    }

    CFontDocReader& in_;
    int32_t tag_;
    uint32_t length_;
    bool matched_ = false;
    // Stays true when no entry matched, so Matched has to be asked first.
    bool ok_ = true;
};

}  // namespace

// Reads records until DOC_FONT_INFO_END. For each one a new FontInfoRecordReader is sent over the
// whole field list, so the records may come in any order.
bool CFontDocReader::ReadFontInfo(CFontObject& font)
{
    // A master count left from earlier reading does not carry over into this section.
    font.designSpace.masterCount = 1;
    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return false;
        if (tag == DOC_FONT_INFO_END) {
            // Done at the end tag, when any default weights the section holds have been read.
            font.instanceWeights.Assign(&font.fontInfo.defaultWeights);
            return Skip(length);
        }
        FontInfoRecordReader record(*this, tag, length);
        VisitFontInfoRecords(record, font);
        // A record that no entry took still has its payload ahead and must be skipped; a taken one
        // has already had its payload read.
        if (!record.Matched()) {
            if (!Skip(length)) return false;
        } else if (!record.Ok()) {
            return Refuse("the record cannot be read");
        }
    }
}

// Reads the design space and the parameters of each master. Labels, positions and parameters are
// matched to masters by their order, and any beyond the font's master count are refused, so that
// count must be set before this section comes.
bool CFontDocReader::ReadMasterInfo(CFontObject& font)
{
    CDesignSpace& space = font.designSpace;
    int32_t positions = 0;  // 1505 records read
    int32_t params = 0;     // 1536 records read
    for (;;) {
        int32_t tag;
        uint32_t length;
        if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return false;
        const int32_t masters = font.MasterCount();
        switch (tag) {
            case DOC_MASTER_INFO_END:
                return Skip(length);
            case DOC_AXIS_COUNT: {
                if (!ExpectLength(length, 2) || !ReadPayload(length)) return false;
                const uint32_t count = Record().U16();
                if (!ExpectCount(count, kMaxAxes)) return false;
                // The axes are gathered here first, so a fault among the names leaves the axes of
                // the design space unchanged.
                std::unique_ptr<CDesignAxis> axes[kMaxAxes];
                for (uint32_t a = 0; a < count; ++a) {
                    // Each axis name follows at once, and must fit its field.
                    if (!ReadRecordHeader(tag, length) || MetEndOfFile()) return false;
                    if (tag != DOC_AXIS_NAME) return Refuse("an axis name was expected here");
                    // The length must stay below the field's size to leave room for the
                    // terminating zero.
                    if (length >= sizeof(CDesignAxis::name))
                        return Refuse("a name of " + std::to_string(length) + " characters, at most " +
                                      std::to_string(sizeof(CDesignAxis::name) - 1));
                    if (!ReadPayload(length)) return false;
                    axes[a] = std::make_unique<CDesignAxis>(Record().String(length).c_str());
                }
                // Runs over all kMaxAxes slots, so those from count upward become null and no
                // former axis stays behind.
                for (int32_t a = 0; a < kMaxAxes; ++a) space.axes[a] = std::move(axes[a]);
                space.axisCount = static_cast<int32_t>(count);
                break;
            }
            case DOC_MAP_POINT_COUNTS: {
                if (!ExpectLength(length, 4 * kMaxAxes) || !ReadPayload(length)) return false;
                // The counts are checked in a local array, so one bad count leaves the stored ones
                // unchanged.
                int32_t counts[kMaxAxes];
                for (int32_t a = 0; a < kMaxAxes; ++a) {
                    counts[a] = Record().I32();
                    if (counts[a] < 0 || counts[a] > kMaxMapPoints)
                        return Refuse("a count of " + std::to_string(counts[a]) + " map points, at most " +
                                      std::to_string(kMaxMapPoints));
                }
                std::copy(counts, counts + kMaxAxes, space.mapPointCounts);
                break;
            }
            case DOC_DESIGN_MAPS: {
                // The record has a fixed size: 16 bytes, two doubles, for each possible map point
                // of each possible axis, whatever the counts say.
                if (!ExpectLength(length, 16 * kMaxAxes * kMaxMapPoints) || !ReadPayload(length)) return false;
                for (auto& axis : space.designMaps)
                    for (DesignMapPoint& point : axis) {
                        point.design = Record().F64();
                        point.normalized = Record().F64();
                    }
                break;
            }
            case DOC_MASTER_LABEL: {
                // The label of the master whose position comes next.
                if (positions >= masters) return Refuse("a label for master " + std::to_string(positions + 1) +
                                                        " of a font of " + std::to_string(masters));
                if (length >= sizeof(MasterPosition::label))
                    return Refuse("a label of " + std::to_string(length) + " characters, at most " +
                                  std::to_string(sizeof(MasterPosition::label) - 1));
                if (!ReadPayload(length)) return false;
                // positions advances only with a position record, so the first label goes to
                // master 0 and must come before that master's position; after it, a label would go
                // to master 1.
                char* label = space.masters[positions].label;
                // Clearing the whole field first ends a short label with a zero and removes the
                // rest of a longer former one.
                std::memset(label, 0, sizeof(MasterPosition::label));
                Record().Copy(label, length);
                break;
            }
            case DOC_MASTER_POSITION: {
                if (positions >= masters)
                    return Refuse("a position for master " + std::to_string(positions + 1) + " of a font of " +
                                  std::to_string(masters));
                // A master number of 4 bytes, then one double for each possible axis, used or not.
                if (!ExpectLength(length, 4 + 8 * kMaxAxes) || !ReadPayload(length)) return false;
                MasterPosition& position = space.masters[positions++];
                position.number = Record().I32();
                for (double& coordinate : position.coordinates) coordinate = Record().F64();
                break;
            }
            case DOC_INSTANCES: {
                const uint32_t each = 8 * kMaxAxes;
                if (length % each != 0)
                    return Refuse(std::to_string(length) + " bytes, not a whole number of instances of " +
                                  std::to_string(each));
                // The limit is checked before the count is stored, which keeps the loop below
                // inside the array. An empty record gives 0 instances.
                if (!ExpectCount(length / each, kMaxPredefinedInstances) || !ReadPayload(length)) return false;
                font.predefinedInstanceCount = static_cast<int32_t>(length / each);
                for (int32_t i = 0; i < font.predefinedInstanceCount; ++i)
                    for (double& coordinate : font.predefinedInstances[i]) coordinate = Record().F64();
                break;
            }
            case DOC_MASTER_PARAMS:
                if (params >= masters)
                    return Refuse("parameters for master " + std::to_string(params + 1) + " of a font of " +
                                  std::to_string(masters));
                if (!ExpectLength(length, MasterParams::kStoredSize) || !ReadPayload(length) ||
                    !font.masterParams.masters[params].Load(Payload().Data(), MasterParams::kStoredSize))
                    return false;
                // Advances only after a successful load, so params is also the index of the next
                // master to fill.
                ++params;
                break;
            default:
                if (!Skip(length)) return false;
                break;
        }
    }
}

}  // namespace morvane
