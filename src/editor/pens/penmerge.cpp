#include "editor/pens/penmerge.h"

#include <algorithm>
#include <new>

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
    drawn.SelectAllNodes();
    glyph.DeselectAllNodes();
    if (glyph.AppendNodesFrom(drawn, 0, drawn.NodeCount()) != drawn.NodeCount()) return GEOM_ERR_NO_MEMORY;
    return 0;
}

int32_t CombineShape(CGlyph& glyph, int32_t master, int32_t mode, const PenShapeWriter& shape)
{
    if (glyph.MasterCount() > 1) return GEOM_ERR_SEVERAL_MASTERS;
    if (master != 0) return OUTLINE_ERR_RANGE;
    CContourBooleanEngine drawn, outline;
    drawn.BeginPath();
    shape(drawn);
    drawn.EndPath();
    WalkToPen(glyph, outline, master);
    const int32_t code = mode == MERGE_SUBTRACT ? outline.Subtract(drawn, OVERLAP_FIX_ORIENTATION)
                                                : outline.Union(drawn, OVERLAP_FIX_ORIENTATION);
    if (code != 0) return code;
    COutline result(glyph.MasterCount());
    COutlineBuilderSink builder(&result);
    outline.Kept().WriteTo(builder);
    if (builder.Error() != OUTLINE_OK) return GEOM_ERR_NO_MEMORY;
    if (SameNodes(result, glyph)) return 0;
    AdoptIntoGlyph(glyph, result);
    return 0;
}

}  // namespace

int32_t MergePenShape(CGlyph& glyph, int32_t master, int32_t mode, const PenShapeWriter& shape)
{
    try {
        COutline drawn(glyph.MasterCount());
        if (int32_t code = BuildDrawn(shape, drawn)) return code;
        if (drawn.NodeCount() == 0) return 0;
        if (mode == MERGE_UNION || mode == MERGE_SUBTRACT || mode == MERGE_BY_START) {
            if (master < 0 && glyph.MasterCount() == 1) master = 0;
            return CombineShape(glyph, master, mode, shape);
        }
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
    return BooleanFailureText(action, code);
}

void NormalizeBox(IntPoint a, IntPoint b, IntPoint& low, IntPoint& high)
{
    low = IntPoint(std::min(a.x, b.x), std::min(a.y, b.y));
    high = IntPoint(std::max(a.x, b.x), std::max(a.y, b.y));
}

void WriteRectangleOutline(CPathSink& sink, IntPoint a, IntPoint b)
{
    IntPoint low, high;
    NormalizeBox(a, b, low, high);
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
