/*
 * Merges a drawn shape into the glyph and writes rectangle and ellipse outlines for drawing. The
 * shape is built as nodes with the glyph's master count. Adding appends those nodes, while union
 * and subtraction run once per master and give one-master results, which are then joined into one
 * outline. Joining works only if every master produced the same contours with the same node types.
 * On that path the glyph is assigned last, so a refused merge leaves it alone.
 */
#include "editor/pens/penmerge.h"

#include <algorithm>
#include <new>
#include <vector>

#include "editor/commands/glyphcommands.h"
#include "geometry/boolean.h"
#include "geometry/booleanops.h"
#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"
#include "model/errors.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Whether two outlines hold the same nodes and points, selection aside.
bool SameNodes(const COutline& a, const COutline& b)
{
    if (a.MasterCount() != b.MasterCount() || a.NodeCount() != b.NodeCount()) return false;
    const int32_t masters = a.MasterCount();
    const OutlineNode* p = a.NodeAt(0);
    const OutlineNode* q = b.NodeAt(0);
    for (int32_t i = 0; i < a.NodeCount(); ++i) {
        // The headers are compared before the points because the count of points read from both
        // nodes is taken from p alone.
        if ((p->header & ~NODE_SELECTED) != (q->header & ~NODE_SELECTED)) return false;
        for (int32_t k = 0; k < p->PointCount() * masters; ++k)
            if (p->Points()[k] != q->Points()[k]) return false;
        p = p->Next(masters);
        q = q->Next(masters);
    }
    return true;
}

// The shape as nodes of the glyph's master count.
int32_t BuildDrawn(const PenShapeWriter& shape, COutline& drawn)
{
    COutlineBuilderSink builder(&drawn);
    builder.BeginPath();
    shape(builder);
    builder.EndPath();
    return builder.Error() == OUTLINE_OK ? 0 : GEOM_ERR_NO_MEMORY;
}

int32_t AddShape(CGlyph& glyph, COutline& drawn)
{
    glyph.ReserveTotal(glyph.Used() + drawn.Used());
    // The selection flag is part of a node's header and travels with it, so the drawn nodes are
    // marked before they are appended.
    drawn.SelectAllNodes();
    glyph.DeselectAllNodes();
    if (glyph.AppendNodesFrom(drawn, 0, drawn.NodeCount()) != drawn.NodeCount()) return GEOM_ERR_NO_MEMORY;
    return 0;
}

// One master of the glyph united with, or minus, the shape (as nodes, the
// same in every master): a one-master outline.
int32_t CombineMaster(const CGlyph& glyph, int32_t master, int32_t mode, const COutline& shape, COutline& result)
{
    CContourBooleanEngine drawn, outline;
    WalkToPen(shape, drawn, master);
    WalkToPen(glyph, outline, master);
    // The glyph's outline is the left operand, which decides what a subtraction keeps.
    // MERGE_BY_START also reaches this point and is treated as a union, as is every mode but
    // MERGE_SUBTRACT.
    const int32_t code = mode == MERGE_SUBTRACT ? outline.Subtract(drawn, OVERLAP_FIX_ORIENTATION)
                                                : outline.Union(drawn, OVERLAP_FIX_ORIENTATION);
    if (code != 0) return code;
    result.Init(1);
    COutlineBuilderSink builder(&result);
    outline.Kept().WriteTo(builder);
    return builder.Error() == OUTLINE_OK ? 0 : GEOM_ERR_NO_MEMORY;
}

// A contour of one master's result and what identifies it across the
// masters: the glyph contour whose first node it starts at (-1 for none,
// or for several) and its node types.
struct ResultContour {
    int32_t first = 0;
    int32_t count = 0;
    int32_t source = -1;
    std::vector<uint8_t> types;
    // The order has no meaning of its own. It only has to be the same for all masters, so that
    // matching contours get the same index after sorting.
    bool operator<(const ResultContour& o) const { return source != o.source ? source < o.source : types < o.types; }
    bool SameKind(const ResultContour& o) const { return source == o.source && types == o.types; }
};

std::vector<ResultContour> ContoursOf(const COutline& result, const CGlyph& glyph, int32_t master)
{
    std::vector<ShortPoint> starts;
    for (int32_t i = 0; i < glyph.NodeCount(); ++i)
        if (glyph.NodeAt(i)->IsMove()) starts.push_back(glyph.NodeAt(i)->Point(0, master, glyph.MasterCount()));
    std::vector<ResultContour> contours;
    for (int32_t i = 0; i < result.NodeCount(); ++i) {
        const OutlineNode* node = result.NodeAt(i);
        // The second test opens a contour even if the result does not begin with a move node;
        // back() below needs one.
        if (node->IsMove() || contours.empty()) {
            ResultContour c;
            c.first = i;
            const ShortPoint p = node->Point(0, 0, 1);
            for (size_t k = 0; k < starts.size(); ++k) {
                if (starts[k] != p) continue;
                // The value -2 marks a start shared by several glyph contours. If contours 0, 2
                // and 5 start at the same point, the value goes 0, -2, -2; going back to -1 at the
                // second match would let the third pass for a unique one.
                c.source = c.source == -1 ? static_cast<int32_t>(k) : -2;
            }
            if (c.source < 0) c.source = -1;
            contours.push_back(std::move(c));
        }
        contours.back().count++;
        contours.back().types.push_back(node->Type());
    }
    return contours;
}

// The masters' results as one outline of all masters, where every master's
// result has the same contours (each known by where it starts and its node
// types, none of them twice) in the same node structure; false where not.
bool JoinMasters(const std::vector<COutline>& results, const CGlyph& glyph, COutline& joined)
{
    const int32_t masters = glyph.MasterCount();
    std::vector<std::vector<ResultContour>> contours;
    for (int32_t m = 0; m < masters; ++m) {
        contours.push_back(ContoursOf(results[static_cast<size_t>(m)], glyph, m));
        std::sort(contours.back().begin(), contours.back().end());
        const std::vector<ResultContour>& c = contours.back();
        // Sorting has made equal contours neighbours. Two of the same kind in one master cannot be
        // paired reliably with those of another master, so the join is refused.
        for (size_t k = 1; k < c.size(); ++k)
            if (c[k].SameKind(c[k - 1])) return false;
        if (c.size() != contours[0].size()) return false;
        for (size_t k = 0; k < c.size(); ++k)
            if (!c[k].SameKind(contours[0][k])) return false;
    }
    // Master 0's order of contours.
    std::vector<size_t> order(contours[0].size());
    // The index k names the same contour in every master now, and order lists these indices by
    // their place in master 0. First nodes 8, 0 and 4 give the order 1, 2, 0.
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return contours[0][a].first < contours[0][b].first; });
    joined.Init(masters);
    for (size_t k : order) {
        for (int32_t j = 0; j < contours[0][k].count; ++j) {
            // The header comes from master 0 and the coordinates from each master's own result.
            // The position may differ per master, but equal node types guarantee that node j
            // exists in each.
            const OutlineNode* model = results[0].NodeAt(contours[0][k].first + j);
            NodeBuffer buffer;
            OutlineNode* node = buffer.Set(static_cast<uint16_t>(model->header & ~NODE_SELECTED), masters);
            for (int32_t m = 0; m < masters; ++m) {
                const OutlineNode* own = results[static_cast<size_t>(m)].NodeAt(contours[static_cast<size_t>(m)][k].first + j);
                for (int32_t p = 0; p < node->PointCount(); ++p) node->Point(p, m, masters) = own->Point(p, 0, 1);
            }
            // Thrown rather than returned, since false means that the masters do not match;
            // MergePenShape turns the exception into its code.
            if (joined.AppendNode(node) == nullptr) throw GeomError(GEOM_ERR_NO_MEMORY);
        }
    }
    return true;
}

int32_t CombineShape(CGlyph& glyph, int32_t master, int32_t mode, const COutline& shape)
{
    const int32_t masters = glyph.MasterCount();
    // A glyph with one master takes a negative index as master 0 and refuses any other index but
    // 0. With several masters the index is not used, because every master is combined.
    if (masters == 1 && master < 0) master = 0;
    if (masters == 1 && master != 0) return OUTLINE_ERR_RANGE;
    std::vector<COutline> results(static_cast<size_t>(masters));
    for (int32_t m = 0; m < masters; ++m)
        if (int32_t code = CombineMaster(glyph, m, mode, shape, results[static_cast<size_t>(m)])) return code;
    COutline joined(masters);
    if (masters == 1)
        joined.AdoptNodes(results[0]);
    else if (!JoinMasters(results, glyph, joined))
        return GEOM_ERR_SEVERAL_MASTERS;
    // An unchanged outline also returns 0, so success does not tell the caller that the glyph
    // changed. The glyph is not assigned in this case and keeps its selection.
    if (SameNodes(joined, glyph)) return 0;
    AdoptIntoGlyph(glyph, joined);
    return 0;
}

}  // namespace

int32_t MergePenShape(CGlyph& glyph, int32_t master, int32_t mode, const PenShapeWriter& shape)
{
    // Helpers fail either by a code or by an exception; callers of this function get a code for
    // GeomError and bad_alloc alike.
    try {
        COutline drawn(glyph.MasterCount());
        if (int32_t code = BuildDrawn(shape, drawn)) return code;
        // A writer that drew nothing is a success, and the glyph stays untouched.
        if (drawn.NodeCount() == 0) return 0;
        if (mode == MERGE_UNION || mode == MERGE_SUBTRACT || mode == MERGE_BY_START)
            return CombineShape(glyph, master, mode, drawn);
        // Reached by MERGE_ADD and by any mode value not named above.
        return AddShape(glyph, drawn);
    } catch (const GeomError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return GEOM_ERR_NO_MEMORY;
    }
}

std::string PenMergeFailureText(int32_t mode, int32_t code)
{
    const char* action = mode == MERGE_SUBTRACT ? "The drawing cannot be cut out of the outline"
                         : mode == MERGE_ADD   ? "The drawing cannot be added to the outline"
                                               : "The drawing cannot be united with the outline";
    if (code == GEOM_ERR_SEVERAL_MASTERS)
        return std::string(action) + ": the masters of the glyph would no longer match one another.";
    return BooleanFailureText(action, code);
}

void NormalizeBox(IntPoint a, IntPoint b, IntPoint& low, IntPoint& high)
{
    // Corners may come in any order: a drag from (90, 10) to (20, 60) gives low (20, 10) and high
    // (90, 60).
    low = IntPoint(std::min(a.x, b.x), std::min(a.y, b.y));
    high = IntPoint(std::max(a.x, b.x), std::max(a.y, b.y));
}

void WriteRectangleOutline(CPathSink& sink, IntPoint a, IntPoint b)
{
    IntPoint low, high;
    NormalizeBox(a, b, low, high);
    // The corners follow the normalized box, so the direction of the contour does not depend on
    // the direction of the drag.
    sink.MoveTo(low);
    sink.LineTo(IntPoint(high.x, low.y));
    sink.LineTo(high);
    sink.LineTo(IntPoint(low.x, high.y));
    sink.ClosePath();
}

void WriteEllipseOutline(CPathSink& sink, IntPoint a, IntPoint b)
{
    IntPoint low, high;
    NormalizeBox(a, b, low, high);
    const int32_t x0 = low.x, y0 = low.y, x1 = high.x, y1 = high.y;
    // For the box (0, 0) to (100, 60) the centre is (50, 30), kx is 27.6 rounded to 28 and ky is
    // 16.6 rounded to 17. The first curve then runs from (0, 30) over (0, 13) and (22, 0) to (50,
    // 0). With x from 0 to 101 the centre is still 50, so the right half is one unit wider, and
    // kx, taken from it, serves both halves.
    const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const int32_t kx = RoundHalfDown((x1 - cx) * 0.55197), ky = RoundHalfDown((y1 - cy) * 0.55197);
    sink.MoveTo(IntPoint(x0, cy));
    sink.CurveTo(CubicSegment({x0, cy}, {x0, cy - ky}, {cx - kx, y0}, {cx, y0}));
    sink.CurveTo(CubicSegment({cx, y0}, {cx + kx, y0}, {x1, cy - ky}, {x1, cy}));
    sink.CurveTo(CubicSegment({x1, cy}, {x1, cy + ky}, {cx + kx, y1}, {cx, y1}));
    sink.CurveTo(CubicSegment({cx, y1}, {cx - kx, y1}, {x0, cy + ky}, {x0, cy}));
    sink.ClosePath();
}

}  // namespace morvane
