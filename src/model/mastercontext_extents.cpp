// The view extent of a glyph's hints, links, guides and hover item, by which
// the redraw code widens a context's bounds.

#include "model/glyph.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/mastercontext.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Builds the packed form that AddPoint takes, x in the low half and y in the high half. Both
// coordinates pass through Low16 first, because a packed point has only 16 bits for each.
uint32_t Pack(int32_t x, int32_t y) { return ShortPoint(Low16(x), Low16(y)).Packed(); }

}  // namespace

// Works out the guide's y in font units at the left and right edges of rect and maps each result
// afterwards. The two ends are computed separately because a guide need not have the same y at
// both.
void CMasterContext::HGuideEnds(int32_t& y1, int32_t& y2, const HintPair& guide, const IntRect& rect) const
{
    y1 = MapY(GuidePositionAt(guide, rect.left));
    y2 = MapY(GuidePositionAt(guide, rect.right));
}

// The same with the axes exchanged: a vertical guide's x is taken at the top and bottom edges of
// rect.
void CMasterContext::VGuideEnds(int32_t& x1, int32_t& x2, const HintPair& guide, const IntRect& rect) const
{
    x1 = MapX(GuidePositionAt(guide, rect.top));
    x2 = MapX(GuidePositionAt(guide, rect.bottom));
}

void CMasterContext::AddHintBounds(const CHintSet* hints, int32_t axis, int32_t index)
{
    if (!hints) return;
    // The row holds one pair per master, and HintForContext picks or blends the one this context
    // needs. With no row or no fitting pair the bounds stay as they were.
    const HintPair* row = hints->Hints(axis).Row(index);
    HintPair pair;
    if (row && hints->HintForContext(*this, pair, row)) AddHintBandBounds(pair.position, pair.width, axis);
}

void CMasterContext::AddLinkBounds(const CGlyph* glyph, int32_t axis, int32_t index)
{
    const CHintSet* hints = glyph ? glyph->Hints() : nullptr;
    const CDynArray<HintLink>* links = hints ? hints->Links(axis) : nullptr;
    // The index is checked before Get is called; the hint and guide methods test the row they get
    // back for null instead.
    if (!links || index < 0 || index >= links->Count()) return;
    HintPair row[kMaxMasters];
    HintPair pair;
    // A link is first turned into a row of hint pairs, one per master, with the glyph's help. From
    // there it takes the same path as a stored hint.
    if (links->Get(index).ToHintRow(*glyph, row, axis) && hints->HintForContext(*this, pair, row))
        AddHintBandBounds(pair.position, pair.width, axis);
}

void CMasterContext::AddGuideBounds(const CGuideSet* guides, int32_t axis, int32_t index)
{
    // The else branch below treats whatever is not HINT_AXIS_H as vertical, so other codes have to
    // be turned away here.
    if (!guides || (axis != HINT_AXIS_H && axis != HINT_AXIS_V)) return;
    const HintPair* row = guides->Guides(axis).Row(index);
    HintPair guide;
    if (!row || !guides->GuideForContext(*this, guide, row)) return;
    IntRect units;
    // The guide is evaluated in font units but the accumulator is in view pixels. The converted
    // rectangle therefore serves only to find the ends, and the points added below use the edges
    // of viewRect itself.
    RectToFontUnits(units, viewRect);
    int32_t a = 0, b = 0;
    if (axis == HINT_AXIS_H) {
        HGuideEnds(a, b, guide, units);
        AddPoint(Pack(viewRect.left, a));
        AddPoint(Pack(viewRect.right, b));
    } else {
        VGuideEnds(a, b, guide, units);
        AddPoint(Pack(a, viewRect.top));
        AddPoint(Pack(b, viewRect.bottom));
    }
}

void CMasterContext::AddHoverItemBounds(const CGlyph& glyph, int32_t kind, int32_t index)
{
    switch (kind) {
    case HOVER_NODE: {
        if (index < 0 || index >= glyph.NodeCount()) return;
        const OutlineNode* node = glyph.NodeAt(index);
        // GetNodePoints zeroes its buffer first, so a node without points would otherwise add a
        // box around view position (0, 0).
        if (node->PointCount() == 0) return;
        uint32_t points[kNodePointBuffer];
        GetNodePoints(node, points, glyph.MasterCount());
        const ShortPoint p = ShortPoint::FromPacked(points[0]);
        // Two opposite corners are enough to widen the bounds by the whole square: a point at
        // (100, 40) adds (92, 32) and (108, 48).
        AddPoint(Pack(p.x - 8, p.y - 8));
        AddPoint(Pack(p.x + 8, p.y + 8));
        return;
    }
    case HOVER_H_GUIDE: AddGuideBounds(glyph.Guides(), HINT_AXIS_H, index); return;
    case HOVER_V_GUIDE: AddGuideBounds(glyph.Guides(), HINT_AXIS_V, index); return;
    case HOVER_H_HINT: AddHintBounds(glyph.Hints(), HINT_AXIS_H, index); return;
    case HOVER_V_HINT: AddHintBounds(glyph.Hints(), HINT_AXIS_V, index); return;
    case HOVER_H_LINK: AddLinkBounds(&glyph, HINT_AXIS_H, index); return;
    case HOVER_V_LINK: AddLinkBounds(&glyph, HINT_AXIS_V, index); return;
    default: return;
    }
}

}  // namespace morvane
