#pragma once
// CGuideSet: a glyph's (or the font's) straight reference lines. Horizontal
// guides pass through y = position + round(x * 0.0001 * slope), vertical
// guides through x = position + round(y * 0.0001 * slope); each guide has a
// position and a slope per master.

#include <cstdint>

#include "model/dynarray.h"
#include "model/types.h"

namespace morvane {

class CByteStream;
struct CMasterContext;
struct WeightVector;

// One master's guide values: position, then slope in units of 1/10000.
using GuideRow = HintPair;

// The guide's position at a coordinate along it: position for slope 0, else
// position + ceil(coordinate * 0.0001 * slope - 0.5).
int32_t GuidePositionAt(const HintPair& guide, int32_t coordinate);

class CGuideSet {
public:
    explicit CGuideSet(int32_t masters = 1) { Init(masters); }

    CGuideSet(const CGuideSet&) = delete;
    CGuideSet& operator=(const CGuideSet&) = delete;

    // Two empty guide arrays of masters (1..16) columns.
    void Init(int32_t masters);
    // Becomes a one-master set: each guide of source at the master, or for
    // master -1 the blend by the weights. With master -1 and no weights (or
    // a master the source does not have) the copy stops at the first guide.
    void ConstructInstance(const CGuideSet& source, int32_t master, const WeightVector* weights);
    // A copy of other (master count and guides); null empties both arrays.
    void Assign(const CGuideSet* other);

    int32_t MasterCount() const { return masters_; }
    // The guides of an axis (1 horizontal, any other vertical).
    CDynArray<HintPair>& Guides(int32_t axis) { return axis == 1 ? horizontal_ : vertical_; }
    const CDynArray<HintPair>& Guides(int32_t axis) const { return axis == 1 ? horizontal_ : vertical_; }

    // The guide of each axis a tool is moving ([0] horizontal, [1]
    // vertical; -1 none), which the painters leave out. Editing state,
    // neither copied nor stored.
    int32_t edited[2] = {-1, -1};
    int32_t Edited(int32_t axis) const { return edited[axis == 1 ? 0 : 1]; }

    // The guide's pair for the context: the master's own, or for master -1
    // the blend of positions and of slopes. Returns false (out unchanged)
    // when the context's master cannot be taken from the row.
    bool GuideForContext(const CMasterContext& context, HintPair& out, const HintPair* row) const;

    // Index of the first guide of the axis within tolerance of the view
    // point, or -1; needs VIEW_GUIDES. A blended context blends the guides.
    int32_t HitTest(const CMasterContext& context, int32_t tolerance, uint32_t viewPoint, int32_t axis,
                    int32_t* value = nullptr) const;

    // The guides blob: per axis the count, then position and slope of every
    // master of every guide. Read returns 1, or 0 for a truncated or
    // implausible blob (both arrays then empty).
    void Write(CByteStream& stream) const;
    int32_t Read(CByteStream& stream);

private:
    int32_t masters_ = 1;
    CDynArray<HintPair> horizontal_{1};
    CDynArray<HintPair> vertical_{1};
};

// Shared by the guide and hint blobs: count, then (position, width) of every
// master of every row.
void WritePairRows(CByteStream& stream, const CDynArray<HintPair>& rows);
// Fills rows (emptied first) from the stream; false when the count is
// negative, larger than the stream can hold, or the data is cut short.
bool ReadPairRows(CByteStream& stream, CDynArray<HintPair>& rows);
// Appends to a one-master array each row of from (masters pairs) taken at
// the master, or blended by the weights for master -1. Stops with false at
// the first row that cannot be taken (master -1 without weights, a master
// the rows do not have).
bool InstanceRows(const CDynArray<HintPair>& from, int32_t masters, int32_t master, const WeightVector* weights,
                  CDynArray<HintPair>& to);

}  // namespace morvane
