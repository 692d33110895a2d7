/*
 * Edits the glyph for a freehand drag in two steps. The first puts nodes where the ends lie inside
 * segments and keeps both indices in line with the insertions. The second lays the drawn points
 * out as line nodes for all masters, puts them into the glyph and fits curves to them. It reads
 * only the node indices, not the segment parameters, so the first step has to come before it.
 */
#include "editor/pens/freehandsplice.h"

#include <algorithm>
#include <utility>

#include "geometry/nodeedit.h"
#include "geometry/nodefit.h"
#include "model/hintset.h"

namespace morvane {

bool InsertFreehandEndNodes(CGlyph& glyph, CMasterContext& context, FreehandEnds& ends)
{
    int32_t& s = ends.startNode;
    int32_t& e = ends.endNode;
    if (s < 0) return true;
    if (ends.startT != 1.0) {
        const double ts = ends.startT;
        const int32_t at = InsertNodeOnSegment(glyph, context, s, ts, 0);
        if (at < 0) return false;
        // Both ends lie on one segment, which the new node has just split, so endT is rescaled to
        // its part. With the start at 0.5, an end at 0.25 becomes 0.25 / 0.5 = 0.5 of the first
        // part, and one at 0.75 becomes 0.25 / 0.5 = 0.5 of the second.
        if (e == s) {
            if (ends.endT < ts) {
                // The end lies on the first part, which now ends at the new node.
                e = at;
                ends.endT = ends.endT / ts;
            } else {
                if (at <= s) ++e;
                if (ends.endT != 1.0) ends.endT = (ends.endT - ts) / (1.0 - ts);
            }
        } else if (e >= at) {
            ++e;
        }
        s = at;
        ends.startT = 1.0;
    }
    if (e >= 0 && ends.endT != 1.0) {
        const int32_t at = InsertNodeOnSegment(glyph, context, e, ends.endT, 0);
        if (at < 0) return false;
        // A node inserted at or in front of the start moves it up.
        if (at <= s) ++s;
        e = at;
        ends.endT = 1.0;
    }
    return true;
}

bool SpliceFreehandStroke(CGlyph& glyph, int32_t master, const std::vector<ShortPoint>& points,
                          const FreehandEnds& ends, bool oneCubic)
{
    const int32_t n = static_cast<int32_t>(points.size());
    const int32_t masters = glyph.MasterCount();
    if (n < 2 || masters < 1) return false;
    const int32_t m = std::clamp(master, 0, masters - 1);
    int32_t start = ends.startNode, end = ends.endNode;
    if (start >= glyph.NodeCount() || end >= glyph.NodeCount()) return false;
    bool reversed = false;
    // From here on start is the lower index. The points are then read backwards, so that the piece
    // runs in the contour's node order.
    if (start >= 0 && end >= 0 && end < start) {
        std::swap(start, end);
        reversed = true;
    }

    ShortPoint offsets[kMaxMasters] = {};
    COutline piece(masters);
    NodeBuffer b;
    if (start < 0) {
        OutlineNode* node = b.Set(NODE_MOVE, masters);
        for (int32_t k = 0; k < masters; ++k) node->Point(0, k, masters) = points[0];
        if (piece.AppendNode(node) == nullptr) return false;
    } else {
        // Each master repeats the stroke shifted by its own start node. If that node is at (100,
        // 0) in master m and (120, 10) in another, the offset is (20, 10) and a drawn point (150,
        // 50) becomes (170, 60) there.
        const OutlineNode* s = glyph.NodeAt(start);
        const ShortPoint base = s->Point(0, m, masters);
        for (int32_t k = 0; k < masters; ++k) {
            const ShortPoint p = s->Point(0, k, masters);
            offsets[k] = ShortPoint(static_cast<int16_t>(p.x - base.x), static_cast<int16_t>(p.y - base.y));
        }
    }
    // The first point is left out: the move node or the glyph's start node already stands for it.
    for (int32_t i = 1; i < n; ++i) {
        const ShortPoint p = reversed ? points[static_cast<size_t>(n - 1 - i)] : points[static_cast<size_t>(i)];
        OutlineNode* node = b.Set(NODE_LINE, masters);
        for (int32_t k = 0; k < masters; ++k)
            node->Point(0, k, masters) =
                ShortPoint(static_cast<int16_t>(p.x + offsets[k].x), static_cast<int16_t>(p.y + offsets[k].y));
        if (piece.AppendNode(node) == nullptr) return false;
    }
    // The release only came near the end node, and the offsets follow the start node. Taking the
    // end's own position in every master lets the rest of the contour join without a gap.
    if (end >= 0) {
        OutlineNode* last = piece.NodeAt(piece.NodeCount() - 1);
        const OutlineNode* e = glyph.NodeAt(end);
        for (int32_t k = 0; k < masters; ++k) last->Point(0, k, masters) = e->Point(0, k, masters);
    }

    auto fit = [&](COutline& outline, int32_t first, int32_t lastNode) {
        if (oneCubic) return FitCubicToNodeRun(outline, first, lastNode, 0, 0);
        return FitCurvesToNodeRun(outline, m, offsets, first, lastNode, nullptr, nullptr);
    };

    glyph.DeleteTrueTypeData();
    if (start < 0) {
        fit(piece, 0, piece.NodeCount() - 1);
        glyph.DeselectAllNodes();
        piece.SelectAllNodes();
        return glyph.AppendNodesFrom(piece, 0, piece.NodeCount()) > 0;
    }

    CHintSet* hints = glyph.Hints();
    // Links are saved before the first node index changes and restored after the fit, the last
    // step that edits the nodes.
    if (hints != nullptr) hints->SaveLinks(glyph);
    // With start 3 and end 6 this removes nodes 4 to 6; the last node of the piece takes the place
    // of node 6.
    if (end >= 0) glyph.DeleteNodes(start + 1, end - start);
    const int32_t c = glyph.InsertNodesFrom(piece, start + 1, 0, piece.NodeCount());
    if (c > 0) fit(glyph, start, start + c);
    if (hints != nullptr) hints->RestoreLinks(glyph);
    return c > 0;
}

bool ApplyFreehandDrag(CGlyph& glyph, CMasterContext& context, const std::vector<ShortPoint>& points,
                       FreehandEnds ends, bool oneCubic)
{
    // Tested before the first step, which would already have inserted nodes for a mere click.
    if (points.size() < 2) return false;
    if (!InsertFreehandEndNodes(glyph, context, ends)) return false;
    return SpliceFreehandStroke(glyph, context.masterIndex, points, ends, oneCubic);
}

}  // namespace morvane
