#pragma once
// MasterParams: the font-wide values that differ between the masters of a
// Multiple Master font (Type 1 font matrix and Private-dictionary hinting
// values, font bounding box, average and maximum advance widths, vertical
// metrics). MasterParamsSet holds one per master (16) and the ForceBold
// threshold; blending the set at a weight vector gives one instance.

#include <cstdint>

#include "model/designspace.h"
#include "model/types.h"

namespace morvane {

constexpr int32_t kMaxBlueValues = 14;
constexpr int32_t kMaxOtherBlues = 10;
constexpr int32_t kMaxFamilyBlues = 14;
constexpr int32_t kMaxFamilyOtherBlues = 10;
constexpr int32_t kMaxStemSnap = 12;

struct MasterParams {
    // Size of the stored block (little-endian fields packed one after the
    // other).
    static constexpr int32_t kStoredSize = 400;

    double fontMatrix[6] = {0.001, 0.0, 0.0, 0.001, 0.0, 0.0};
    int32_t forceBold = 0;
    int32_t blueValues[kMaxBlueValues] = {};
    int32_t otherBlues[kMaxOtherBlues] = {};
    int32_t familyBlues[kMaxFamilyBlues] = {};
    int32_t familyOtherBlues[kMaxFamilyOtherBlues] = {};
    double blueScale = 0.039625;
    int32_t blueShift = 7;
    int32_t blueFuzz = 1;
    // The dominant stem widths; 0 when the font states none.
    int32_t stdHW = 100;
    int32_t stdVW = 50;
    int32_t stemSnapH[kMaxStemSnap] = {};
    int32_t stemSnapV[kMaxStemSnap] = {};
    ShortBox fontBBox;  // empty by default
    int32_t averageWidth = 0;
    int32_t maxAdvanceWidth = 0;
    int32_t reserved = 500;
    int32_t ascender = 700;
    int32_t descender = -200;
    int32_t xHeight = 500;
    int32_t capHeight = 700;

    void SetDefaults() { *this = MasterParams(); }

    // The stored block: FontMatrix at 0, ForceBold 48, BlueValues 52,
    // OtherBlues 108, FamilyBlues 148, FamilyOtherBlues 204, BlueScale 244,
    // BlueShift 252, BlueFuzz 256, StdHW 260, StdVW 264, StemSnapH 268,
    // StemSnapV 316, FontBBox 364, average width 372, maximum advance 376,
    // reserved 380, ascender 384, descender 388, x-height 392, cap height 396.
    void Store(uint8_t (&out)[kStoredSize]) const;
    // Takes every field from a stored block; returns 1, or 0 (nothing
    // changed) when the block is not exactly 400 bytes.
    int Load(const uint8_t* data, int32_t size);
};

// The StdHW (or StdVW) that a font file states beside its standard stems:
// the font's own value when it is one of the stems, else the first stem (a
// font that never had its own value keeps the default); 0, for none, when
// the value is 0 or there are no stems.
int32_t StatedStandardStem(int32_t value, const int32_t* stems, int32_t count);

struct MasterParamsSet {
    double forceBoldThreshold = 0.5;
    MasterParams masters[kMaxMasters];

    // Every master to its defaults; the threshold 0.5.
    void Init() { *this = MasterParamsSet(); }
    // The record of the instance at the weights: doubles blended as weighted
    // sums, integers and the bounding box rounded with ceil(x - 0.5), every
    // array entry whatever the counts in use, ForceBold from IsForceBold.
    void Blend(MasterParams& out, const WeightVector& weights) const;
    // 1 when the weights of the masters whose ForceBold flag is set add up to
    // the threshold or more.
    int IsForceBold(const WeightVector& weights) const;
};

}  // namespace morvane
