/*
 * Computes ppem thresholds for stem widths and stores TrueType parameters in a CByteStream in two
 * separate forms: a tagged settings blob and a pair of stem tables. The same field tables drive
 * both writing and reading of the numeric settings, so their tags and widths agree. Writers go
 * through BlobWriter, which notices dropped bytes; readers return 0 at the first malformed value.
 * A failed settings read keeps the fields already stored, while a failed stem read changes neither
 * table.
 */
#include "model/ttparams.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "model/bytestream.h"

namespace morvane {

namespace {

constexpr int kThresholdFactors[4] = {3, 5, 7, 9};

// The smallest whole ppem at which a stem of this width scales to at least k half pixels. For
// width 80 at 1000 units per em, k = 3 gives 1000 / 160 * 3 = 18.75, so 19; factors 5, 7 and 9
// give 32, 44 and 57. Width 0 gives 0, which FillMissing treats as not set.
uint16_t ThresholdValue(int32_t width, int32_t unitsPerEm, int k)
{
    if (width == 0) return 0;
    double v = std::ceil(static_cast<double>(unitsPerEm) / (static_cast<double>(width) * 2.0) * k);
    // A negative width ends here as 0. Both limits come before the cast, because converting an
    // out-of-range double to uint16_t is undefined.
    if (!(v > 0.0)) return 0;
    if (v > 65535.0) return 65535;
    return static_cast<uint16_t>(v);
}

// Puts bytes and numbers and remembers how many bytes they should take, so
// that a fixed stream that dropped some is noticed.
class BlobWriter {
public:
    explicit BlobWriter(CByteStream& stream) : stream_(stream), start_(stream.Tell()) {}

    void Byte(uint8_t b)
    {
        stream_.PutByte(b);
        expected_ += 1;
    }
    void Number(int32_t v)
    {
        stream_.PutNumber(v);
        expected_ += CByteStream::NumberLength(v);
    }
    void Block(const void* bytes, int32_t n)
    {
        stream_.PutBlock(bytes, n);
        expected_ += n;
    }
    // A stream that dropped part of a write has advanced by less than expected_.
    int Kept() const { return static_cast<int64_t>(stream_.Tell()) - start_ == expected_ ? 1 : 0; }

private:
    CByteStream& stream_;
    int64_t start_;
    int64_t expected_ = 0;
};

// The numeric fields of the settings blob, in the order they are written:
// each tag names one 32-bit or one 16-bit field.
struct SettingsField {
    char tag;
    int32_t CTrueTypeParams::*i32;
    uint16_t CTrueTypeParams::*u16;
};

using P = CTrueTypeParams;

// A tag must be unique across both field tables and the tag constants below, since ReadSettings
// asks FindField first and takes the first match.
constexpr SettingsField kFieldsBeforePanose[] = {
    {'3', &P::maxZones, nullptr},
    {'4', &P::maxTwilightPoints, nullptr},
    {'5', &P::maxStorage, nullptr},
    {'6', &P::maxFunctionDefs, nullptr},
    {'7', &P::maxInstructionDefs, nullptr},
    {'8', &P::maxStackElements, nullptr},
    {'9', nullptr, &P::headFlags},
    {':', nullptr, &P::unitsPerEm},
    {';', nullptr, &P::macStyle},
    {'<', &P::lowestRecPpem, nullptr},
    {'V', &P::createdFirst, nullptr},
    {'W', &P::createdSecond, nullptr},
    {'=', &P::fontDirectionHint, nullptr},
    {'>', nullptr, &P::weightClass},
    {'?', nullptr, &P::widthClass},
    {'@', &P::fsType, nullptr},
    {'A', &P::subscriptXSize, nullptr},
    {'B', &P::subscriptYSize, nullptr},
    {'C', &P::subscriptXOffset, nullptr},
    {'D', &P::subscriptYOffset, nullptr},
    {'E', &P::superscriptXSize, nullptr},
    {'F', &P::superscriptYSize, nullptr},
    {'G', &P::superscriptXOffset, nullptr},
    {'H', &P::superscriptYOffset, nullptr},
    {'I', &P::strikeoutSize, nullptr},
    {'J', &P::strikeoutPosition, nullptr},
    {'K', &P::familyClass, nullptr},
};

constexpr SettingsField kFieldsAfterPanose[] = {
    {'M', &P::typoAscender, nullptr},
    {'N', &P::typoDescender, nullptr},
    {'O', &P::typoLineGap, nullptr},
    {'P', nullptr, &P::selection},
    {'Q', nullptr, &P::ascender},
    {'R', nullptr, &P::descender},
};

constexpr uint8_t kTagPanose = 'L';
constexpr uint8_t kTagHdmxSizes = 'S';
constexpr uint8_t kTagCodePages = 'T';
constexpr uint8_t kTagEnd = '2';

const SettingsField* FindField(uint8_t tag)
{
    for (const SettingsField& f : kFieldsBeforePanose)
        if (static_cast<uint8_t>(f.tag) == tag) return &f;
    for (const SettingsField& f : kFieldsAfterPanose)
        if (static_cast<uint8_t>(f.tag) == tag) return &f;
    return nullptr;
}

void WriteFields(BlobWriter& out, const CTrueTypeParams& params, const SettingsField* fields, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        out.Byte(static_cast<uint8_t>(fields[i].tag));
        out.Number(fields[i].i32 ? params.*fields[i].i32 : params.*fields[i].u16);
    }
}

// Reads one stem table: a count, then perEntry numbers for each entry. The
// count must fit in what is left of the blob (every number takes a byte at
// least).
bool ReadStemTable(CByteStream& stream, int perEntry, std::vector<StemPpemThresholds>& rows)
{
    int32_t count;
    if (!stream.TryGetNumber(count)) return false;
    // Checked before the allocation, so a damaged count cannot ask for a huge table: with 10 bytes
    // left and 4 numbers per entry, at most 2 entries pass.
    if (count < 0 || count > stream.Remaining() / perEntry) return false;
    // With two numbers per entry, ppem[2] and ppem[3] keep the values set here.
    rows.assign(static_cast<size_t>(count), StemPpemThresholds());
    for (StemPpemThresholds& row : rows) {
        for (int k = 0; k < perEntry; ++k) {
            int32_t v;
            if (!stream.TryGetNumber(v)) return false;
            row.ppem[k] = static_cast<uint16_t>(v);
        }
    }
    return true;
}

int ReadStemTablePair(CByteStream& stream, int perEntry, StemThresholdTable& h, StemThresholdTable& v)
{
    // Both tables are read into local rows first, so a failure in the second also leaves the first
    // as it was.
    std::vector<StemPpemThresholds> hRows, vRows;
    if (!ReadStemTable(stream, perEntry, hRows) || !ReadStemTable(stream, perEntry, vRows)) return 0;
    h.SetRows(hRows.data(), static_cast<int32_t>(hRows.size()));
    v.SetRows(vRows.data(), static_cast<int32_t>(vRows.size()));
    return 1;
}

}  // namespace

// --- StemPpemThresholds ---------------------------------------------------------

void StemPpemThresholds::Compute(int32_t width, int32_t unitsPerEm)
{
    for (int i = 0; i < 4; ++i) ppem[i] = ThresholdValue(width, unitsPerEm, kThresholdFactors[i]);
}

// Nonzero thresholds stay as they are; each zero is computed from the factor at its own position.
void StemPpemThresholds::FillMissing(int32_t width, int32_t unitsPerEm)
{
    for (int i = 0; i < 4; ++i)
        if (ppem[i] == 0) ppem[i] = ThresholdValue(width, unitsPerEm, kThresholdFactors[i]);
}

void StemThresholdTable::SetRows(const StemPpemThresholds* rows, int32_t n)
{
    if (n <= 0) {
        SetCount(0);
        return;
    }
    // The table must have n rows before the memcpy below, which writes straight into its storage.
    if (n > Count())
        At(n - 1);
    else
        SetCount(n);
    std::memcpy(static_cast<void*>(Data()), rows, static_cast<size_t>(n) * sizeof(StemPpemThresholds));
}

// --- CTrueTypeParams --------------------------------------------------------------

void CTrueTypeParams::SetDefaults() { *this = CTrueTypeParams(); }

void CTrueTypeParams::FreeBuffers()
{
    prep = {};
    fpgm = {};
    cvt = {};
    hdmxSizes = {};
    gaspRanges = {};
}

void CTrueTypeParams::Assign(const CTrueTypeParams& other)
{
    if (&other != this) *this = other;
}

// Limits the count to kMaxHdmxSizes even if hdmxSizes was filled directly with more, so
// WriteSettings does not store a count that ReadSettings would refuse.
uint8_t CTrueTypeParams::HdmxSizeCount() const
{
    return static_cast<uint8_t>(hdmxSizes.size() > kMaxHdmxSizes ? kMaxHdmxSizes : hdmxSizes.size());
}

void CTrueTypeParams::SetHdmxSizes(const uint8_t* sizes, int32_t count)
{
    if (!sizes || count <= 0) {
        hdmxSizes.clear();
        return;
    }
    if (count > kMaxHdmxSizes) count = kMaxHdmxSizes;
    hdmxSizes.assign(sizes, sizes + count);
}

int CTrueTypeParams::WriteSettings(CByteStream& stream) const
{
    BlobWriter out(stream);
    WriteFields(out, *this, kFieldsBeforePanose, std::size(kFieldsBeforePanose));
    out.Byte(kTagPanose);
    out.Block(panose, sizeof panose);
    WriteFields(out, *this, kFieldsAfterPanose, std::size(kFieldsAfterPanose));
    out.Byte(kTagHdmxSizes);
    const uint8_t count = HdmxSizeCount();
    out.Number(count);
    out.Block(hdmxSizes.data(), count);
    out.Byte(kTagCodePages);
    out.Number(codePageRange1);
    out.Number(codePageRange2);
    out.Byte(kTagEnd);
    return out.Kept();
}

// Accepts the records in any order up to the end tag. A setting whose tag is absent keeps its
// current value, and a repeated tag leaves the last value read.
int CTrueTypeParams::ReadSettings(CByteStream& stream)
{
    while (!stream.AtEnd()) {
        const uint8_t tag = stream.GetByte();
        if (tag == kTagEnd) return 1;
        if (const SettingsField* f = FindField(tag)) {
            int32_t v;
            if (!stream.TryGetNumber(v)) return 0;
            if (f->i32)
                this->*f->i32 = v;
            else
                this->*f->u16 = static_cast<uint16_t>(v);
        } else if (tag == kTagPanose) {
            if (!stream.GetBlock(panose, sizeof panose)) return 0;
        } else if (tag == kTagHdmxSizes) {
            int32_t count;
            if (!stream.TryGetNumber(count) || count < 0 || count > kMaxHdmxSizes || count > stream.Remaining())
                return 0;
            std::vector<uint8_t> sizes(static_cast<size_t>(count));
            // The count was already checked against Remaining(), so the whole block is there to
            // read.
            stream.GetBlock(sizes.data(), count);
            hdmxSizes = std::move(sizes);
        } else if (tag == kTagCodePages) {
            int32_t first, second;
            if (!stream.TryGetNumber(first) || !stream.TryGetNumber(second)) return 0;
            codePageRange1 = first;
            codePageRange2 = second;
        } else {
            // Records carry no length, so one with an unknown tag cannot be skipped to reach the
            // next.
            return 0;  // a tag this program does not know
        }
    }
    return 0;  // the end tag is missing: the blob was cut short
}

int CTrueTypeParams::WriteStemTables(CByteStream& stream) const
{
    BlobWriter out(stream);
    for (const StemThresholdTable* table : {&hStems, &vStems}) {
        out.Number(table->Count());
        for (int32_t i = 0; i < table->Count(); ++i)
            for (uint16_t v : table->Get(i).ppem) out.Number(v);
    }
    return out.Kept();
}

int CTrueTypeParams::ReadStemTables(CByteStream& stream) { return ReadStemTablePair(stream, 4, hStems, vStems); }

// Reads entries of two numbers; WriteStemTables writes four per entry, so its output must be read
// with ReadStemTables instead.
int CTrueTypeParams::ReadStemTablesShort(CByteStream& stream) { return ReadStemTablePair(stream, 2, hStems, vStems); }

}  // namespace morvane
