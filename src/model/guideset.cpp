/*
 * Stores guides as two arrays of rows, horizontal and vertical, where a row holds one position and
 * slope pair per master. GuideForContext reduces a row to a single pair for the current master or
 * blend, and HitTest passes that pair to GuidePositionAt to place a slanted guide near the
 * pointer. The free row functions serve the hint set as well, so a change to their byte layout
 * alters both blobs.
 */
#include "model/guideset.h"

#include <algorithm>

#include "model/bytestream.h"
#include "model/mastercontext.h"
#include "model/rounding.h"
#include "model/viewflags.h"

namespace morvane {

// The pair's width field carries the slope. At coordinate 700 a guide with position 100 and slope
// 500 gives 700 * 0.0001 * 500 = 35, so 135.
int32_t GuidePositionAt(const HintPair& guide, int32_t coordinate)
{
    if (guide.width == 0) return guide.position;
    return guide.position + RoundHalfDown(coordinate * 0.0001 * guide.width);
}

void WritePairRows(CByteStream& stream, const CDynArray<HintPair>& rows)
{
    stream.PutNumber(rows.Count());
    for (int32_t r = 0; r < rows.Count(); ++r) {
        const HintPair* row = rows.Row(r);
        for (int32_t k = 0; k < rows.Columns(); ++k) {
            stream.PutNumber(row[k].position);
            stream.PutNumber(row[k].width);
        }
    }
}

bool ReadPairRows(CByteStream& stream, CDynArray<HintPair>& rows)
{
    rows.Init(true, rows.Columns());
    int32_t n;
    if (!stream.TryGetNumber(n) || n < 0) return false;
    // Every value takes at least one byte.
    if (static_cast<int64_t>(n) * rows.Columns() * 2 > stream.Remaining()) return false;
    if (n == 0) return true;
    // The count has passed the size check by now, so a corrupt one cannot ask for a huge array: 3
    // rows of 4 masters need at least 24 bytes.
    rows.Reserve(n);
    rows.SetCount(n);
    for (int32_t r = 0; r < n; ++r) {
        HintPair* row = rows.Row(r);
        for (int32_t k = 0; k < rows.Columns(); ++k) {
            int32_t position, width;
            if (!stream.TryGetNumber(position) || !stream.TryGetNumber(width)) {
                // The remaining rows hold no stored values yet, so the whole array is dropped
                // rather than left half filled.
                rows.Init(true, rows.Columns());
                return false;
            }
            row[k] = HintPair(Low16(position), Low16(width));
        }
    }
    return true;
}

bool InstanceRows(const CDynArray<HintPair>& from, int32_t masters, int32_t master, const WeightVector* weights,
                  CDynArray<HintPair>& to)
{
    CMasterContext context;
    context.masterIndex = master;
    context.weights = weights;
    for (int32_t r = 0; r < from.Count(); ++r) {
        HintPair pair;
        if (!context.PairForContext(pair, from.Row(r), masters)) return false;
        to.AppendValue(pair);
    }
    return true;
}

void CGuideSet::Init(int32_t masters)
{
    masters_ = std::clamp(masters, 1, static_cast<int32_t>(kMaxMasters));
    horizontal_.Init(true, masters_);
    vertical_.Init(true, masters_);
}

void CGuideSet::ConstructInstance(const CGuideSet& source, int32_t master, const WeightVector* weights)
{
    // Init below would empty the source before it could be read.
    if (&source == this) return;
    Init(1);
    // A master or blend that fails for the horizontal rows ends the copy, and the vertical array
    // then stays empty.
    if (InstanceRows(source.horizontal_, source.masters_, master, weights, horizontal_))
        InstanceRows(source.vertical_, source.masters_, master, weights, vertical_);
}

void CGuideSet::Assign(const CGuideSet* other)
{
    if (other == this) return;
    // Null keeps the master count, so the set can take new rows of the same shape.
    if (!other) {
        horizontal_.Init(true, masters_);
        vertical_.Init(true, masters_);
        return;
    }
    masters_ = other->masters_;
    horizontal_.Assign(other->horizontal_);
    vertical_.Assign(other->vertical_);
}

bool CGuideSet::GuideForContext(const CMasterContext& context, HintPair& out, const HintPair* row) const
{
    return context.PairForContext(out, row, masters_);
}

int32_t CGuideSet::HitTest(const CMasterContext& context, int32_t tolerance, uint32_t viewPoint, int32_t axis,
                           int32_t* value) const
{
    if (!(context.viewFlags & VIEW_GUIDES)) return -1;
    // The design point only tells how far along the guide to evaluate its slope. Nearness is
    // judged from the view point itself.
    uint32_t design = viewPoint;
    if (context.mapping) context.mapping->PackedToDesign(design, viewPoint);
    const ShortPoint at = ShortPoint::FromPacked(design);
    const CDynArray<HintPair>& guides = Guides(axis);
    for (int32_t r = 0; r < guides.Count(); ++r) {
        HintPair pair;
        if (!GuideForContext(context, pair, guides.Row(r))) return -1;
        const int32_t position = GuidePositionAt(pair, axis == HINT_AXIS_H ? at.x : at.y);
        if (context.IsNearCoordinate(position, viewPoint, axis, tolerance)) {
            if (value) *value = position;
            return r;
        }
    }
    return -1;
}

void CGuideSet::Write(CByteStream& stream) const
{
    WritePairRows(stream, horizontal_);
    WritePairRows(stream, vertical_);
}

int32_t CGuideSet::Read(CByteStream& stream)
{
    if (ReadPairRows(stream, horizontal_) && ReadPairRows(stream, vertical_)) return 1;
    // A horizontal array that was read well is dropped too when the vertical one fails.
    horizontal_.Init(true, masters_);
    vertical_.Init(true, masters_);
    return 0;
}

}  // namespace morvane
