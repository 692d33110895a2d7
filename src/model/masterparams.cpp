/*
 * Moves one master's values to and from a packed little-endian block, and blends the values of
 * several masters into one instance. Store and Load run the same field list, so a single function
 * fixes the layout for both directions. Blend starts from a field of the first master and reaches
 * the same field of the others by stepping one record at a time. The ForceBold flag is settled by
 * a weighted vote instead of an average.
 */
#include "model/masterparams.h"

#include <cstring>

#include "base/bytecursor.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Walks the stored layout of a record field by field, in order; the visitor
// moves the bytes of each field one way or the other.
template <typename Visitor, typename Params>
void VisitStoredFields(Visitor& v, Params& mp)
{
    // The order of these calls is the stored layout, so moving or inserting one shifts the fields
    // after it. The sizes must add up to kStoredSize: 48 + 4 + 192 + 8 + 16 + 96 + 8 + 28 = 400.
    for (auto& x : mp.fontMatrix) v.F64(x);
    v.I32(mp.forceBold);
    for (auto& x : mp.blueValues) v.I32(x);
    for (auto& x : mp.otherBlues) v.I32(x);
    for (auto& x : mp.familyBlues) v.I32(x);
    for (auto& x : mp.familyOtherBlues) v.I32(x);
    v.F64(mp.blueScale);
    v.I32(mp.blueShift);
    v.I32(mp.blueFuzz);
    v.I32(mp.stdHW);
    v.I32(mp.stdVW);
    for (auto& x : mp.stemSnapH) v.I32(x);
    for (auto& x : mp.stemSnapV) v.I32(x);
    v.I16(mp.fontBBox.xMin);
    v.I16(mp.fontBBox.yMin);
    v.I16(mp.fontBBox.xMax);
    v.I16(mp.fontBBox.yMax);
    v.I32(mp.averageWidth);
    v.I32(mp.maxAdvanceWidth);
    v.I32(mp.reserved);
    v.I32(mp.ascender);
    v.I32(mp.descender);
    v.I32(mp.xHeight);
    v.I32(mp.capHeight);
}

// The distance in bytes from a field of one master to the same field of the next; it holds because
// the records lie side by side in the masters array.
constexpr int32_t kRecordStride = static_cast<int32_t>(sizeof(MasterParams));

}  // namespace

void MasterParams::Store(uint8_t (&out)[kStoredSize]) const
{
    LeBuilder bytes;
    FieldWriter<ByteOrder::Little> w(bytes);
    // In this const method Params is deduced as const MasterParams, so the shared list can only
    // read the record here.
    VisitStoredFields(w, *this);
    std::memcpy(out, bytes.Data(), kStoredSize);
}

int MasterParams::Load(const uint8_t* data, int32_t size)
{
    // The size is tested before the first field is read, so a block of the wrong length leaves the
    // record as it was.
    if (!data || size != kStoredSize) return 0;
    LeCursor bytes(data, static_cast<size_t>(size));
    FieldReader<ByteOrder::Little> r(bytes);
    VisitStoredFields(r, *this);
    // The block is exactly 400 bytes by now, so this confirms that the field list used all of it
    // and no more.
    return bytes.Ok() && bytes.AtEnd() ? 1 : 0;
}

int MasterParamsSet::IsForceBold(const WeightVector& weights) const
{
    double sum = 0.0;
    // With weights 0.25, 0.25 and 0.5 and the flag set on the first two masters, the sum is 0.5,
    // which reaches the default threshold of 0.5 and gives 1.
    for (int32_t i = 0; i < weights.UsedCount(); ++i)
        if (masters[i].forceBold) sum += weights.weights[i];
    return sum >= forceBoldThreshold ? 1 : 0;
}

void MasterParamsSet::Blend(MasterParams& out, const WeightVector& weights) const
{
    // Every field of out is written from the masters' values of that field
    // alone, so out may be one of the masters.
    const MasterParams& m0 = masters[0];

    auto blendDoubles = [&](double* dest, const double* first, int n) {
        for (int i = 0; i < n; ++i) dest[i] = weights.BlendDouble(first + i, kRecordStride);
    };
    auto blendInts = [&](int32_t* dest, const int32_t* first, int n) {
        for (int i = 0; i < n; ++i) dest[i] = weights.BlendInt(first + i, kRecordStride);
    };
    // The source must be a reference: BlendShort steps from its address to the other masters, and
    // the address of a local copy would lead outside the masters array.
    auto blendShort = [&](int16_t& dest, const int16_t& first) {
        dest = Low16(weights.BlendShort(&first, kRecordStride));
    };

    blendDoubles(out.fontMatrix, m0.fontMatrix, 6);
    blendDoubles(&out.blueScale, &m0.blueScale, 1);
    blendInts(out.blueValues, m0.blueValues, kMaxBlueValues);
    blendInts(out.otherBlues, m0.otherBlues, kMaxOtherBlues);
    blendInts(out.familyBlues, m0.familyBlues, kMaxFamilyBlues);
    blendInts(out.familyOtherBlues, m0.familyOtherBlues, kMaxFamilyOtherBlues);
    blendInts(out.stemSnapH, m0.stemSnapH, kMaxStemSnap);
    blendInts(out.stemSnapV, m0.stemSnapV, kMaxStemSnap);
    for (auto field : {&MasterParams::blueShift, &MasterParams::blueFuzz, &MasterParams::stdHW, &MasterParams::stdVW,
                       &MasterParams::averageWidth, &MasterParams::maxAdvanceWidth, &MasterParams::reserved,
                       &MasterParams::ascender, &MasterParams::descender, &MasterParams::xHeight,
                       &MasterParams::capHeight})
        blendInts(&(out.*field), &(m0.*field), 1);
    blendShort(out.fontBBox.xMin, m0.fontBBox.xMin);
    blendShort(out.fontBBox.yMin, m0.fontBBox.yMin);
    blendShort(out.fontBBox.xMax, m0.fontBBox.xMax);
    blendShort(out.fontBBox.yMax, m0.fontBBox.yMax);
    // The vote reads the masters' flags before the result is assigned, so this too works when out
    // is one of the masters.
    out.forceBold = IsForceBold(weights);
}

// With stems {80, 95}, a value of 95 gives 95, a value of 100 is not among them and gives 80, and
// 0 gives 0.
int32_t StatedStandardStem(int32_t value, const int32_t* stems, int32_t count)
{
    if (value == 0 || count <= 0 || !stems) return 0;
    for (int32_t i = 0; i < count; ++i)
        if (stems[i] == value) return value;
    return stems[0];
}

}  // namespace morvane
