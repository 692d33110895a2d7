#include "geometry/nodeedit.h"

#include <algorithm>
#include <new>
#include <vector>

#include "geometry/contours.h"
#include "geometry/editstate.h"
#include "geometry/hittest.h"
#include "geometry/quadconvert.h"
#include "geometry/segments.h"
#include "geometry/sinks.h"
#include "geometry/transform.h"
#include "model/errors.h"
#include "model/mastercontext.h"
#include "model/rounding.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"

namespace morvane {

// --- Shared helpers ------------------------------------------------------------------------------

int32_t NodeBeforeInContour(const COutline& outline, int32_t n)
{
    if (n < 0 || n >= outline.NodeCount()) return -1;
    return outline.NodeAt(n)->IsMove() ? outline.ContourEnd(n) : n - 1;
}

int32_t NodeAfterInContour(const COutline& outline, int32_t n)
{
    if (n < 0 || n >= outline.NodeCount()) return -1;
    return n < outline.ContourEnd(n) ? n + 1 : outline.ContourStart(n);
}

int16_t Saturate16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

ShortPoint SaturatePoint(IntPoint p) { return ShortPoint(Saturate16(p.x), Saturate16(p.y)); }

ShortPoint InterpolatePoint(ShortPoint a, ShortPoint b, double t)
{
    auto at = [t](int32_t u, int32_t v) { return Saturate16(int64_t{u} + RoundHalfDown((v - u) * t)); };
    return ShortPoint(at(a.x, b.x), at(a.y, b.y));
}

uint8_t NodeTypeAt(const COutline& outline, int32_t n)
{
    if (n < 0) return 0;
    if (n >= outline.NodeCount()) return NODE_MOVE;
    return outline.NodeAt(n)->Type();
}

ShortPoint NodePoint(const COutline& outline, int32_t n, int32_t j, int32_t master)
{
    if (n < 0 || n >= outline.NodeCount() || master < 0 || master >= outline.MasterCount()) return ShortPoint();
    const OutlineNode* node = outline.NodeAt(n);
    return j >= 0 && j < node->PointCount() ? node->Point(j, master, outline.MasterCount()) : ShortPoint();
}

namespace {

IntPoint PointAt(const COutline& o, int32_t n, int32_t j, int32_t master)
{
    return WidenPoint(NodePoint(o, n, j, master));
}

ShortPoint& PointRef(COutline& o, int32_t n, int32_t j, int32_t master)
{
    return o.NodeAt(n)->Point(j, master, o.MasterCount());
}

// The cubic of curve node n (n > 0) in one master.
CubicSegment CurveOf(const COutline& o, int32_t n, int32_t master)
{
    return CubicSegment(PointAt(o, n - 1, 0, master), PointAt(o, n, 1, master), PointAt(o, n, 2, master),
                        PointAt(o, n, 0, master));
}

void SetControls(COutline& o, int32_t n, int32_t master, IntPoint c1, IntPoint c2)
{
    PointRef(o, n, 1, master) = SaturatePoint(c1);
    PointRef(o, n, 2, master) = SaturatePoint(c2);
}

// Inserts a node before n (appends for n at the node count).
void InsertAt(COutline& o, const OutlineNode* node, int32_t n)
{
    if (!o.InsertNode(node, n)) ThrowGeomError(GEOM_ERR_NO_MEMORY);
}

// Replaces node n by another node. The new node goes in first, so that a
// failed allocation leaves the list as it was.
void ReplaceNodeAt(COutline& o, int32_t n, const OutlineNode* with)
{
    InsertAt(o, with, n + 1);
    o.DeleteNode(n);
}

// A one-point node of the given header holding points[k] in master k.
OutlineNode* OnePointNode(NodeBuffer& b, uint16_t header, const ShortPoint* points, int32_t masters)
{
    OutlineNode* node = b.Set(header, masters);
    for (int32_t k = 0; k < masters; ++k) node->Point(0, k, masters) = points[k];
    return node;
}

void AddNode(CMasterContext& context, const COutline& o, int32_t n)
{
    if (n >= 0 && n < o.NodeCount()) context.AddNodeBounds(o.NodeAt(n), o.MasterCount());
}

// Removes node n with its link bookkeeping; an active node past the end goes.
void RemoveNode(CGlyph& g, CMasterContext* context, int32_t n, GlyphEditState* edit)
{
    FixLinksForDelete(g, context, n, 1, edit);
    g.DeleteNode(n);
    if (edit && edit->activeNode >= g.NodeCount()) edit->ResetActiveNode();
}

void InsertWithLinks(CGlyph& g, CMasterContext& context, const OutlineNode* node, int32_t n)
{
    InsertAt(g, node, n);
    ShiftLinksForInsert(g, &context, n, 1);
}

// Runs work with the glyph's links held as plain hints.
template <typename Work>
void WithLinksSaved(CGlyph& g, Work&& work)
{
    CHintSet* hints = g.Hints();
    if (hints) hints->SaveLinks(g);
    try {
        work();
    } catch (...) {
        if (hints) hints->RestoreLinks(g);
        throw;
    }
    if (hints) hints->RestoreLinks(g);
}

bool HasMark(const OutlineNode* node) { return node->Connection() != 0; }

// The whole outline rebuilt through a filter: a one-master glyph from its
// master, several masters each on its own (-1, the glyph unchanged, when they
// would no longer match node for node).
int32_t RebuildThroughFilter(CGlyph& g, OutlineFilter filter)
{
    COutline rebuilt(g.MasterCount());
    if (g.MasterCount() == 1)
        RebuildOutline(g, 0, filter, rebuilt);
    else if (!RebuildEveryMaster(g, filter, rebuilt))
        return -1;
    WithLinksSaved(g, [&] { g.AdoptNodes(rebuilt); });
    g.ResetDerivedData();
    return 1;
}

// Inserts into the quadratic piece whose control point is off-curve node n.
// A piece that starts or ends at the implied midpoint of two off-curve
// points gets that point as a real node too, so that the pieces beside it
// keep their shape; the piece is split at its exact ends, every new point
// rounded once. Returns the node to activate (-1 when nothing was inserted)
// and the range of nodes to redraw.
int32_t InsertInQuadPiece(CGlyph& g, CMasterContext& context, int32_t n, double t, int32_t& first, int32_t& last)
{
    const int32_t masters = g.MasterCount();
    QuadSegment rounded;
    if (!QuadPieceAroundNode(g, rounded, n, 0)) return -1;
    const int32_t after = n < g.ContourEnd(n) ? n + 1 : g.ContourStart(n);
    const bool impliedStart = g.NodeAt(n - 1)->Type() == NODE_QOFFCURVE;
    const bool impliedEnd = after == n + 1 && g.NodeAt(after)->Type() == NODE_QOFFCURVE;
    // The piece of each master, its ends exact.
    struct Piece {
        RealPoint p0, p1, p2;
    };
    Piece piece[kMaxMasters];
    for (int32_t k = 0; k < masters; ++k) {
        const RealPoint a(PointAt(g, n - 1, 0, k)), c(PointAt(g, n, 0, k)), b(PointAt(g, after, 0, k));
        piece[k] = {impliedStart ? (a + c) * 0.5 : a, c, impliedEnd ? (c + b) * 0.5 : b};
    }
    NodeBuffer buffer;
    ShortPoint at[kMaxMasters];
    auto insertPoint = [&](uint16_t header, int32_t position, auto&& pointOf) {
        for (int32_t k = 0; k < masters; ++k) at[k] = SaturatePoint(RealPoint(pointOf(piece[k])).Rounded());
        InsertWithLinks(g, context, OnePointNode(buffer, header, at, masters), position);
    };
    auto start = [](const Piece& q) { return q.p0; };
    auto end = [](const Piece& q) { return q.p2; };
    auto lerp = [t](RealPoint u, RealPoint v) { return u + (v - u) * t; };
    first = n - 1;
    if (t < kQuadInsertLow) {
        if (!impliedStart) return -1;
        insertPoint(NODE_LINE, n, start);
        last = n + 1;
        return n;
    }
    if (t > kQuadInsertHigh) {
        if (!impliedEnd) return -1;
        insertPoint(NODE_LINE, n + 1, end);
        last = n + 2;
        return n + 1;
    }
    int32_t at0 = n;
    if (impliedStart) insertPoint(NODE_LINE, at0++, start);
    insertPoint(NODE_QOFFCURVE, at0, [&](const Piece& q) { return lerp(q.p0, q.p1); });
    insertPoint(NODE_LINE, at0 + 1, [&](const Piece& q) { return lerp(lerp(q.p0, q.p1), lerp(q.p1, q.p2)); });
    for (int32_t k = 0; k < masters; ++k)
        PointRef(g, at0 + 2, 0, k) = SaturatePoint(lerp(piece[k].p1, piece[k].p2).Rounded());
    if (impliedEnd) insertPoint(NODE_LINE, at0 + 3, end);
    last = impliedEnd ? at0 + 4 : at0 + 3;
    // A piece that closes the contour ends at its start.
    if (after < n) AddNode(context, g, after);
    return at0 + 1;
}

}  // namespace

// --- Inserting ----------------------------------------------------------------------------------

int32_t InsertNodeOnSegment(CGlyph& glyph, CMasterContext& context, int32_t n, double t, int32_t part)
{
    const int32_t count = glyph.NodeCount(), masters = glyph.MasterCount();
    if (n < 0 || n >= count) return -1;
    if (glyph.Hints()) glyph.Hints()->ClearReplacement();
    glyph.DeleteTrueTypeData();
    const uint8_t kind = glyph.NodeAt(n)->Type();
    NodeBuffer b;
    ShortPoint at[kMaxMasters];

    if (part == HIT_PART_EDGE) {
        // An off-curve point on a straight control-polygon edge of a run.
        if (kind == NODE_CURVE) return -1;
        const bool move = kind == NODE_MOVE;
        const int32_t from = move ? glyph.ContourEnd(n) : n - 1;
        if (from < 0 || from == n) return -1;
        for (int32_t k = 0; k < masters; ++k)
            at[k] = InterpolatePoint(NodePoint(glyph, from, 0, k), NodePoint(glyph, n, 0, k), t);
        const int32_t position = move ? from + 1 : n;
        InsertWithLinks(glyph, context, OnePointNode(b, NODE_QOFFCURVE, at, masters), position);
        AddNode(context, glyph, from);
        AddNode(context, glyph, move ? n : n + 1);
        return position;
    }

    int32_t result = -1;
    int32_t first = n - 1, last = n + 1;  // the redraw range afterwards
    // After a quadratic run the segment ending at an on-curve node is the
    // run's last piece, which belongs to the off-curve point before it.
    const int32_t before = NodeBeforeInContour(glyph, n);
    const bool runEnd = (kind == NODE_LINE || kind == NODE_MOVE) && before >= 0 && before != n &&
                        glyph.NodeAt(before)->Type() == NODE_QOFFCURVE;
    switch (runEnd ? uint8_t{NODE_QOFFCURVE} : kind) {
    case NODE_LINE: {
        if (n == 0) return -1;
        for (int32_t k = 0; k < masters; ++k)
            at[k] = InterpolatePoint(NodePoint(glyph, n - 1, 0, k), NodePoint(glyph, n, 0, k), t);
        InsertWithLinks(glyph, context, OnePointNode(b, NODE_LINE, at, masters), n);
        result = n;
        break;
    }
    case NODE_MOVE: {
        // The closing line from the contour's last node to its start.
        const int32_t lastNode = glyph.ContourEnd(n);
        if (lastNode == n) return -1;
        for (int32_t k = 0; k < masters; ++k)
            at[k] = InterpolatePoint(NodePoint(glyph, lastNode, 0, k), NodePoint(glyph, n, 0, k), t);
        if (t > 0.5) {
            // The new node becomes the contour's start.
            InsertWithLinks(glyph, context, OnePointNode(b, NODE_MOVE, at, masters), n);
            glyph.NodeAt(n + 1)->header = NODE_LINE;
            AddNode(context, glyph, lastNode + 1);
            first = n;
            last = n + 1;
            result = n;
        } else {
            InsertWithLinks(glyph, context, OnePointNode(b, NODE_LINE, at, masters), lastNode + 1);
            AddNode(context, glyph, n);
            first = lastNode;
            last = lastNode + 1;
            result = lastNode + 1;
        }
        break;
    }
    case NODE_CURVE: {
        if (n == 0) return -1;
        CubicSegment left[kMaxMasters], right[kMaxMasters];
        OutlineNode* added = b.Set(NODE_CURVE | NODE_SMOOTH, masters);
        for (int32_t k = 0; k < masters; ++k) {
            const CubicSegment c = CurveOf(glyph, n, k);
            left[k] = c.SplitLeft(t);
            right[k] = c.SplitRight(t);
            added->Point(0, k, masters) = SaturatePoint(left[k].p3);
            added->Point(1, k, masters) = SaturatePoint(left[k].p1);
            added->Point(2, k, masters) = SaturatePoint(left[k].p2);
        }
        InsertWithLinks(glyph, context, added, n);
        for (int32_t k = 0; k < masters; ++k) SetControls(glyph, n + 1, k, right[k].p1, right[k].p2);
        result = n;
        break;
    }
    case NODE_QOFFCURVE:
        result = InsertInQuadPiece(glyph, context, runEnd ? before : n, t, first, last);
        if (result < 0) return -1;
        break;
    default:
        return -1;
    }
    // The range may run past the contour's end into its start.
    for (int32_t i = std::max(first, 0); i <= last && i < glyph.NodeCount(); ++i) AddNode(context, glyph, i);
    glyph.UpdateHintStatus();
    return result;
}

// --- Deleting -----------------------------------------------------------------------------------

void DeleteNode(CGlyph& glyph, CMasterContext& context, int32_t n, int32_t part, GlyphEditState* edit)
{
    const int32_t count = glyph.NodeCount(), masters = glyph.MasterCount();
    if (n < 0 || n >= count) return;
    if (glyph.Hints()) glyph.Hints()->ClearReplacement();
    glyph.DeleteTrueTypeData();
    const int32_t contourFirst = glyph.ContourStart(n), contourLast = glyph.ContourEnd(n);
    AddNode(context, glyph, n);
    AddNode(context, glyph, n - 1);
    AddNode(context, glyph, n + 1);
    if (n == contourLast) AddNode(context, glyph, contourFirst);
    const uint8_t kind = glyph.NodeAt(n)->Type();
    // Past the glyph's last node a contour ends as at a move.
    const uint8_t nextKind = NodeTypeAt(glyph, n + 1);

    switch (kind) {
    case NODE_LINE:
        // A line between a quadratic run and a curve carries both.
        if (nextKind == NODE_CURVE && NodeTypeAt(glyph, n - 1) == NODE_QOFFCURVE) break;
        RemoveNode(glyph, &context, n, edit);
        break;
    case NODE_QOFFCURVE:
        RemoveNode(glyph, &context, n, edit);
        break;
    case NODE_MOVE:
        // The closing line changes too.
        AddNode(context, glyph, contourLast);
        if (n == count - 1) {
            RemoveNode(glyph, &context, n, edit);
            if (edit) edit->ResetActiveNode();
        } else if (nextKind == NODE_LINE || nextKind == NODE_QOFFCURVE) {
            RemoveNode(glyph, &context, n, edit);
            glyph.NodeAt(n)->header = NODE_MOVE;
        } else if (nextKind == NODE_MOVE) {
            RemoveNode(glyph, &context, n, edit);
        } else if (nextKind == NODE_CURVE) {
            // The contour starts at the end of its first curve instead.
            OutlineNode* move = glyph.NodeAt(n);
            for (int32_t k = 0; k < masters; ++k)
                move->Point(0, k, masters) = glyph.NodeAt(n + 1)->Point(0, k, masters);
            move->header = NODE_MOVE;
            RemoveNode(glyph, &context, n + 1, edit);
        }
        break;
    case NODE_CURVE:
        if (part == HIT_PART_CONTROL1 || part == HIT_PART_CONTROL2) {
            CurveToLine(glyph, context, n);
        } else if (nextKind == NODE_LINE) {
            // The curve reaches on to the line's end.
            OutlineNode* curve = glyph.NodeAt(n);
            for (int32_t k = 0; k < masters; ++k)
                curve->Point(0, k, masters) = glyph.NodeAt(n + 1)->Point(0, k, masters);
            curve->header = NODE_CURVE;
            RemoveNode(glyph, &context, n + 1, edit);
        } else if (nextKind == NODE_MOVE) {
            RemoveNode(glyph, &context, n, edit);
            if (n > 0) glyph.NodeAt(n - 1)->header &= static_cast<uint16_t>(~NODE_CONNECTION_MASK);
        } else if (nextKind == NODE_CURVE && n > 0) {
            // The two curves become one through the same ends.
            const int keepStart = HasMark(glyph.NodeAt(n - 1)) ? 1 : 0, keepEnd = HasMark(glyph.NodeAt(n + 1)) ? 1 : 0;
            for (int32_t k = 0; k < masters; ++k) {
                CubicSegment merged = CurveOf(glyph, n, k);
                merged.MergeWith(CurveOf(glyph, n + 1, k), keepStart, keepEnd);
                SetControls(glyph, n + 1, k, merged.p1, merged.p2);
            }
            RemoveNode(glyph, &context, n, edit);
        }
        break;
    default:
        break;
    }
    // The nodes whose drawing changed, where they are now.
    AddNode(context, glyph, n - 1);
    AddNode(context, glyph, n);
    glyph.UpdateHintStatus();
}

void DeleteNodesInRect(CGlyph& glyph, CMasterContext& context, const IntRect& rect, GlyphEditState* edit)
{
    context.ResetBounds();
    const int32_t left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int32_t top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    auto inside = [&](uint32_t packed) {
        const ShortPoint p = ShortPoint::FromPacked(packed);
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    };
    const bool vectors = (context.viewFlags & VIEW_CONTROL_VECTORS) != 0;
    const int32_t active = edit ? edit->activeNode : -1, activePart = edit ? edit->activePart : 0;
    WithLinksSaved(glyph, [&] {
        int32_t i = 0;
        while (i < glyph.NodeCount()) {
            const OutlineNode* node = glyph.NodeAt(i);
            uint32_t points[kNodePointBuffer];
            context.GetNodePoints(node, points, glyph.MasterCount());
            const bool curve = node->Type() == NODE_CURVE;
            // The handles drawn: all of them, or those of the active node or segment.
            const bool firstShown = vectors || (active >= 0 && i == active + 1) || (i == active && activePart != 0);
            const bool secondShown = vectors || i == active;
            int32_t part = -1;
            if (curve && firstShown && inside(points[1]))
                part = HIT_PART_CONTROL1;
            else if (curve && secondShown && inside(points[2]))
                part = HIT_PART_CONTROL2;
            else if (inside(points[0]))
                part = HIT_PART_NODE;
            if (part < 0) {
                ++i;
                continue;
            }
            const int32_t before = glyph.NodeCount();
            DeleteNode(glyph, context, i, part, edit);
            if (glyph.NodeCount() >= before) ++i;
        }
    });
}

int32_t DeleteSelection(CGlyph& glyph, GlyphEditState* edit)
{
    const int32_t count = glyph.NodeCount(), masters = glyph.MasterCount();
    if (count == 0) return 0;
    COutline kept(masters);
    std::vector<int32_t> newIndex(static_cast<size_t>(count), -1);
    // The running header of the node being looked at, the controls a merge
    // gave it, and the start of its segment as the merges leave it.
    uint16_t h = glyph.NodeAt(0)->header;
    bool merged = false;
    IntPoint control1[kMaxMasters], control2[kMaxMasters], segmentStart[kMaxMasters];
    bool startMarked = false;
    int32_t dropped = 0;
    NodeBuffer b;
    for (int32_t i = 0; i < count; ++i) {
        const OutlineNode* node = glyph.NodeAt(i);
        const OutlineNode* next = i + 1 < count ? glyph.NodeAt(i + 1) : nullptr;
        auto controlsOf = [&](int32_t k, IntPoint& c1, IntPoint& c2) {
            c1 = merged ? control1[k] : PointAt(glyph, i, 1, k);
            c2 = merged ? control2[k] : PointAt(glyph, i, 2, k);
        };
        if (!merged && i > 0) {
            for (int32_t k = 0; k < masters; ++k) segmentStart[k] = PointAt(glyph, i - 1, 0, k);
            startMarked = HasMark(glyph.NodeAt(i - 1));
        }
        if (h & NODE_SELECTED) {
            ++dropped;
            if (!next) break;
            uint16_t nextHeader = next->header;
            bool nextMerged = false;
            if ((h & NODE_TYPE_MASK) == NODE_MOVE) {
                // The contour keeps a start.
                nextHeader = static_cast<uint16_t>((next->header & NODE_SELECTED) | NODE_MOVE);
            } else if ((h & NODE_TYPE_MASK) == NODE_CURVE && next->Type() == NODE_CURVE && i > 0) {
                const int keepEnd = HasMark(next) ? 1 : 0;
                for (int32_t k = 0; k < masters; ++k) {
                    IntPoint c1, c2;
                    controlsOf(k, c1, c2);
                    CubicSegment curve(segmentStart[k], c1, c2, PointAt(glyph, i, 0, k));
                    curve.MergeWith(CurveOf(glyph, i + 1, k), startMarked ? 1 : 0, keepEnd);
                    control1[k] = curve.p1;
                    control2[k] = curve.p2;
                }
                nextMerged = true;
            }
            h = nextHeader;
            merged = nextMerged;
            continue;
        }
        newIndex[static_cast<size_t>(i)] = kept.NodeCount();
        const OutlineNode* copy = node;
        if (h != node->header || merged) {
            // A node made a contour start keeps its first point; a merged
            // curve takes the merged controls.
            OutlineNode* built = b.Set(h, masters);
            const int32_t points = std::min(built->PointCount(), node->PointCount());
            for (int32_t j = 0; j < points; ++j)
                for (int32_t k = 0; k < masters; ++k) built->Point(j, k, masters) = node->Point(j, k, masters);
            if (merged && built->Type() == NODE_CURVE)
                for (int32_t k = 0; k < masters; ++k) {
                    built->Point(1, k, masters) = SaturatePoint(control1[k]);
                    built->Point(2, k, masters) = SaturatePoint(control2[k]);
                }
            copy = built;
        }
        if (!kept.AppendNode(copy)) ThrowGeomError(GEOM_ERR_NO_MEMORY);
        h = next ? next->header : 0;
        merged = false;
    }
    if (dropped == 0) return 0;

    // The links follow their nodes to their new places; a link on a removed
    // node stays as its band.
    if (glyph.Hints()) {
        glyph.DeleteTrueTypeData();
        auto removed = [&](int32_t index) {
            return index >= count || (index >= 0 && newIndex[static_cast<size_t>(index)] < 0);
        };
        for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
            CDynArray<HintLink>* links = glyph.Hints()->Links(axis);
            if (!links) continue;
            int32_t i = 0;
            while (i < links->Count()) {
                const HintLink& link = links->Get(i);
                if (removed(link.first) || removed(link.second) || link.first < 0)
                    glyph.Hints()->ConvertLinkToHint(glyph, i, axis);
                else
                    ++i;
            }
            for (int32_t j = 0; j < links->Count(); ++j) {
                HintLink& link = links->Get(j);
                link.first = newIndex[static_cast<size_t>(link.first)];
                if (link.second >= 0) link.second = newIndex[static_cast<size_t>(link.second)];
            }
            if (links->Count() == 0) glyph.Hints()->DeleteLinks(axis);
        }
    }
    if (edit && edit->activeNode >= 0)
        edit->activeNode = edit->activeNode < count ? newIndex[static_cast<size_t>(edit->activeNode)] : -1;
    if (edit && edit->activeNode < 0) edit->ResetActiveNode();
    glyph.AdoptNodes(kept);
    return 1;
}

// --- Converting ---------------------------------------------------------------------------------

int32_t CurveToLine(CGlyph& glyph, CMasterContext& context, int32_t n)
{
    if (n < 0 || n >= glyph.NodeCount() || glyph.NodeAt(n)->Type() != NODE_CURVE) return 0;
    const int32_t masters = glyph.MasterCount();
    AddNode(context, glyph, n - 1);
    AddNode(context, glyph, n);
    NodeBuffer b;
    ShortPoint end[kMaxMasters];
    for (int32_t k = 0; k < masters; ++k) end[k] = glyph.NodeAt(n)->Point(0, k, masters);
    ReplaceNodeAt(glyph, n, OnePointNode(b, NODE_LINE, end, masters));
    glyph.DeleteTrueTypeData();
    return 1;
}

int32_t LineToCurve(CGlyph& glyph, CMasterContext& context, int32_t n)
{
    if (n < 0 || n >= glyph.NodeCount()) return 0;
    const uint8_t kind = glyph.NodeAt(n)->Type();
    if (kind == NODE_CURVE) return 0;
    const int32_t masters = glyph.MasterCount();
    const bool move = kind == NODE_MOVE;
    const int32_t from = move ? glyph.ContourEnd(n) : n - 1;
    // A contour of one node has no segment to turn.
    if (from < 0 || from == n) return 0;
    NodeBuffer b;
    OutlineNode* curve = b.Set(NODE_CURVE, masters);
    for (int32_t k = 0; k < masters; ++k) {
        const ShortPoint s = NodePoint(glyph, from, 0, k), e = NodePoint(glyph, n, 0, k);
        curve->Point(0, k, masters) = e;
        curve->Point(1, k, masters) = InterpolatePoint(s, e, kLineToCurveFirst);
        curve->Point(2, k, masters) = InterpolatePoint(s, e, kLineToCurveSecond);
    }
    glyph.DeleteTrueTypeData();
    if (move) {
        // The closing line becomes an explicit curve back to the start.
        InsertWithLinks(glyph, context, curve, from + 1);
        AddNode(context, glyph, from);
        AddNode(context, glyph, from + 1);
    } else {
        ReplaceNodeAt(glyph, n, curve);
        AddNode(context, glyph, n - 1);
        AddNode(context, glyph, n);
    }
    return 1;
}

int32_t SetArcHandles(CGlyph& glyph, CMasterContext& context, int32_t n)
{
    const int32_t master = context.masterIndex;
    if (n <= 0 || n >= glyph.NodeCount() || glyph.NodeAt(n)->Type() != NODE_CURVE) return 0;
    if (master < 0 || master >= glyph.MasterCount()) return 0;
    CubicSegment c = CurveOf(glyph, n, master);
    const int result = c.SetArcHandles();
    if (result) {
        AddNode(context, glyph, n - 1);
        AddNode(context, glyph, n);
        SetControls(glyph, n, master, c.p1, c.p2);
        AddNode(context, glyph, n);
        glyph.DeleteTrueTypeData();
    }
    return result;
}

int32_t CycleNodeConnection(CGlyph& glyph, CMasterContext& context, int32_t n)
{
    if (n < 0 || n >= glyph.NodeCount()) return 0;
    OutlineNode* node = glyph.NodeAt(n);
    // The last node of a contour looks at itself.
    const OutlineNode* next = n < glyph.ContourEnd(n) ? glyph.NodeAt(n + 1) : node;
    const bool curve = node->Type() == NODE_CURVE, nextCurve = next->Type() == NODE_CURVE;
    const uint16_t c = node->Connection();
    uint16_t mark = NODE_SHARP;
    if (curve && nextCurve)
        mark = c == NODE_SHARP ? NODE_SMOOTH : c == NODE_SMOOTH ? NODE_FIXED : NODE_SHARP;
    else if (curve || nextCurve)
        mark = c == NODE_SHARP ? NODE_SMOOTH : NODE_SHARP;
    node->header = static_cast<uint16_t>((node->header & ~NODE_CONNECTION_MASK) | mark);
    AddNode(context, glyph, n);
    return 1;
}

int32_t QuadRunStart(const CGlyph& glyph, int32_t n)
{
    if (n < 0 || n >= glyph.NodeCount() || glyph.NodeAt(n)->Type() != NODE_QOFFCURVE) return -1;
    while (n > 0 && glyph.NodeAt(n - 1)->Type() == NODE_QOFFCURVE) --n;
    return n - 1;
}

int32_t QuadRunEnd(const CGlyph& glyph, int32_t n)
{
    if (n < 0 || n >= glyph.NodeCount() || glyph.NodeAt(n)->Type() != NODE_QOFFCURVE) return -1;
    while (n + 1 < glyph.NodeCount() && glyph.NodeAt(n + 1)->Type() == NODE_QOFFCURVE) ++n;
    return n;
}

int32_t ConvertQuadRunToCubic(CGlyph& glyph, CMasterContext& context, int32_t n, GlyphEditState* edit)
{
    const int32_t s = QuadRunStart(glyph, n), b = QuadRunEnd(glyph, n);
    if (s < 0 || b < 0) return 0;
    const int32_t count = glyph.NodeCount(), masters = glyph.MasterCount();
    const bool closing = b == count - 1 || glyph.NodeAt(b + 1)->IsMove();
    // A run that runs into a curve has no on-curve end of its own.
    if (!closing && glyph.NodeAt(b + 1)->Type() == NODE_CURVE) return 0;
    const int32_t e = closing ? glyph.ContourStart(b) : b + 1;

    // Every master on its own through the curve builder; the node kinds
    // must come out the same in all of them.
    COutline replacement(masters);
    for (int32_t k = 0; k < masters; ++k) {
        COutline built(1);
        COutlineBuilderSink sink(&built);
        CubicCurveBuilder curves(sink);
        curves.Start(PointAt(glyph, s, 0, k));
        for (int32_t i = s + 1; i <= b; ++i) curves.AddPoint(PointAt(glyph, i, 0, k), 0);
        curves.AddPoint(PointAt(glyph, e, 0, k), 1);
        if (sink.Error() != OUTLINE_OK) ThrowGeomError(GEOM_ERR_NO_MEMORY);
        // The nodes after the builder's move; a replaced end node that the
        // builder did not repeat comes back as a line.
        if (!closing && built.NodeCount() == 1) {
            NodeBuffer nb;
            ShortPoint end = NodePoint(glyph, e, 0, k);
            if (!built.AppendNode(OnePointNode(nb, NODE_LINE, &end, 1))) ThrowGeomError(GEOM_ERR_NO_MEMORY);
        }
        const int32_t made = built.NodeCount() - 1;
        if (k == 0) {
            NodeBuffer nb;
            for (int32_t i = 1; i <= made; ++i) {
                OutlineNode* node = nb.Set(built.NodeAt(i)->header, masters);
                if (!replacement.AppendNode(node)) ThrowGeomError(GEOM_ERR_NO_MEMORY);
            }
        } else if (made != replacement.NodeCount()) {
            return -1;
        }
        for (int32_t i = 0; i < made; ++i) {
            const OutlineNode* from = built.NodeAt(i + 1);
            OutlineNode* to = replacement.NodeAt(i);
            if (from->header != to->header) return -1;
            for (int32_t j = 0; j < from->PointCount(); ++j) to->Point(j, k, masters) = from->Point(j, 0, 1);
        }
    }

    const int32_t made = replacement.NodeCount();
    const int32_t removed = b - s + (closing ? 0 : 1);
    // An active node among the replaced ones goes; one after them follows.
    int32_t active = edit ? edit->activeNode : -1;
    if (active > s + removed)
        active += made - removed;
    else if (active > s)
        active = -1;
    context.AddNodeRangeBounds(glyph, s, e);
    glyph.DeleteTrueTypeData();
    // The off-curve points go; a replaced end node keeps its links on the
    // last new node, which ends where it stood.
    FixLinksForDelete(glyph, &context, s + 1, b - s);
    ShiftLinksForInsert(glyph, &context, s + 1, closing ? made : made - 1);
    if (made > 0 && glyph.InsertNodesFrom(replacement, s + 1 + removed, 0, made) != made)
        ThrowGeomError(GEOM_ERR_NO_MEMORY);
    glyph.DeleteNodes(s + 1, removed);
    if (edit) {
        edit->activeNode = active;
        if (active < 0) edit->ResetActiveNode();
    }
    context.AddNodeRangeBounds(glyph, s, closing ? glyph.ContourStart(s) : s + made);
    return 1;
}

int32_t ConvertToQuadratic(CGlyph& glyph) { return RebuildThroughFilter(glyph, OutlineFilter::kQuadratic); }

int32_t ConvertToCubic(CGlyph& glyph)
{
    const int32_t result = RebuildThroughFilter(glyph, OutlineFilter::kCubic);
    if (result > 0) DetectSmoothNodes(glyph, nullptr);
    return result;
}

// --- Filled preview -----------------------------------------------------------------------------

namespace {

bool BoxesMeet(const IntBox& a, const IntBox& b)
{
    return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

IntPoint Midpoint(IntPoint a, IntPoint b)
{
    return IntPoint(RoundHalfDown((static_cast<double>(a.x) + b.x) * 0.5),
                    RoundHalfDown((static_cast<double>(a.y) + b.y) * 0.5));
}

// Collects the polygon contour by contour; the arrays grow as needed.
class PolygonBuilder {
public:
    PolygonBuilder(std::vector<IntPoint>& points, std::vector<int32_t>& sizes) : points_(points), sizes_(sizes) {}

    void Move(IntPoint p)
    {
        Close();
        start_ = pen_ = p;
        Add(p);
    }
    void Line(IntPoint p)
    {
        if (pending_)
            EndPiece(p, true);
        else if (!(p == points_.back()))
            Add(p);
        pen_ = p;
    }
    void Curve(const CubicSegment& c, const IntBox* clip)
    {
        if (pending_) EndPiece(pen_, true);
        const CubicSegment curve(pen_, c.p1, c.p2, c.p3);
        if (!clip || BoxesMeet(curve.ControlBounds(), *clip))
            AddButLast(work_, curve.Flatten(work_, kPolygonCurveSteps));
        Add(c.p3);
        pen_ = c.p3;
    }
    void Off(IntPoint control)
    {
        if (pending_) {
            const IntPoint mid = Midpoint(piece_.p1, control);
            EndPiece(mid, true);
            piece_.p0 = mid;
        } else {
            piece_.p0 = pen_;
        }
        piece_.p1 = control;
        pending_ = true;
        pen_ = control;
    }
    // Ends the current contour: one of fewer than two points leaves nothing,
    // another is closed back to its start.
    void Close()
    {
        if (length_ < 2) {
            points_.resize(points_.size() - static_cast<size_t>(length_));
        } else {
            if (pending_)
                EndPiece(start_, false);
            else if (!(start_ == points_.back()))
                Add(start_);
            sizes_.push_back(length_);
        }
        length_ = 0;
        pending_ = false;
    }
    bool InContour() const { return length_ > 0; }

private:
    void Add(IntPoint p)
    {
        points_.push_back(p);
        ++length_;
    }
    void AddButLast(const IntPoint* p, int count)
    {
        for (int i = 0; i + 1 < count; ++i) Add(p[i]);
    }
    // Flattens the pending piece to end; the exact end follows the flattened
    // points, or is the last of them.
    void EndPiece(IntPoint end, bool exactEnd)
    {
        const QuadSegment q(piece_.p0, piece_.p1, end);
        const int count = q.Flatten(work_, kPolygonCurveSteps);
        if (exactEnd) {
            AddButLast(work_, count);
            Add(end);
        } else {
            for (int i = 0; i < count; ++i) Add(work_[i]);
        }
        pending_ = false;
    }

    std::vector<IntPoint>& points_;
    std::vector<int32_t>& sizes_;
    IntPoint start_, pen_;
    int32_t length_ = 0;
    bool pending_ = false;
    QuadSegment piece_;
    IntPoint work_[kMaxCubicSteps + 1];
};

}  // namespace

int32_t FlattenToPolygon(const CGlyph& glyph, const CMasterContext& context, std::vector<IntPoint>& points,
                         std::vector<int32_t>& sizes, const IntBox* clip)
{
    points.clear();
    sizes.clear();
    const int32_t count = glyph.NodeCount(), masters = glyph.MasterCount();
    if (count == 0) return -1;
    try {
        points.reserve(static_cast<size_t>(std::min(40 * static_cast<int64_t>(count), int64_t{100000})));
        PolygonBuilder polygon(points, sizes);
        // Blended in font units, then mapped in 32 bits: a view zoomed far
        // in (a printer page) keeps its coordinates.
        CMasterContext design = context;
        design.mapping = nullptr;
        const CViewMapping* mapping = context.mapping;
        const OutlineNode* node = glyph.NodeAt(0);
        for (int32_t i = 0; i < count; ++i, node = node->Next(masters)) {
            uint32_t packed[kNodePointBuffer];
            design.GetNodePoints(node, packed, masters);
            auto at = [&](int32_t j) {
                const ShortPoint p = ShortPoint::FromPacked(packed[j]);
                return mapping != nullptr ? IntPoint(mapping->XToView(p.x), mapping->YToView(p.y)) : WidenPoint(p);
            };
            const uint8_t kind = node->Type();
            if (kind != NODE_MOVE && kind != NODE_LINE && kind != NODE_CURVE && kind != NODE_QOFFCURVE) continue;
            // Nodes before the first move start a contour of their own.
            if (kind == NODE_MOVE || !polygon.InContour()) {
                polygon.Move(at(0));
                continue;
            }
            if (kind == NODE_LINE)
                polygon.Line(at(0));
            else if (kind == NODE_CURVE)
                polygon.Curve(CubicSegment(IntPoint(), at(1), at(2), at(0)), clip);
            else
                polygon.Off(at(0));
        }
        polygon.Close();
    } catch (const std::bad_alloc&) {
        points.clear();
        sizes.clear();
        return -1;
    }
    if (points.empty()) {
        sizes.clear();
        return -1;
    }
    if (sizes.size() > 1) return static_cast<int32_t>(sizes.size());
    const int32_t single = sizes.empty() ? static_cast<int32_t>(points.size()) : sizes.front();
    sizes.clear();
    return single;
}

}  // namespace morvane
