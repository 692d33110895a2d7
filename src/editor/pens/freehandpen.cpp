/*
 * Turns a drag into an edit of the glyph's node list. Press and release hit-test the outline and
 * keep what they touched in m_ends, while the stroke base holds the drawn points. FinishStroke
 * applies both to a copy of the glyph, and ReplaceGlyph takes the copy over when it differs.
 */
#include "editor/pens/freehandpen.h"

#include <QCursor>

#include <memory>

#include "editor/canvas/editcanvas.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "model/glyph.h"
#include "platform/cursors.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

// How near, in view pixels, the pointer must be to touch the outline.
constexpr int32_t kContourTolerance = 3;

}  // namespace

CFreehandPen::CFreehandPen(CEditCanvas* canvas) : CStrokePen(canvas) {}

void CFreehandPen::LoadCursor() { SetCursorId(IDC_FREEHAND_PEN); }

std::optional<std::pair<int32_t, double>> CFreehandPen::HitContour(IntPoint view) const
{
    CEditCanvas* canvas = Canvas();
    if (!canvas->HasGlyph()) return std::nullopt;
    int32_t part = 0;
    double t = 1.0;
    const int32_t node = HitTestOutline(*canvas->Glyph(), canvas->Context(), kContourTolerance, SaturatePoint(view),
                                        HIT_POINTS | HIT_SEGMENTS, part, t);
    // A hit on a part other than HIT_PART_NODE counts as a miss here, so the cursor over the
    // outline and the ends of the splice follow the same rule.
    if (node < 0 || part != HIT_PART_NODE) return std::nullopt;
    return std::make_pair(node, t);
}

void CFreehandPen::ApplyCursor()
{
    const QPoint local = Canvas()->mapFromGlobal(QCursor::pos());
    const bool onContour = HitContour(IntPoint(local.x(), local.y())).has_value();
    Canvas()->setCursor(LoadMorvaneCursor(onContour ? IDC_FREEHAND_ON_CONTOUR : CursorId()));
}

void CFreehandPen::OnLButtonDown(uint32_t flags, IntPoint point)
{
    if (IsDrawing() || !Canvas()->HasGlyph()) return;
    // Without this reset a press that misses the outline, or one with MK_CONTROL, would splice at
    // the previous drag's nodes. With startNode at -1 the stroke becomes a contour of its own.
    m_ends = FreehandEnds{};
    if ((flags & MK_CONTROL) == 0) {
        if (auto hit = HitContour(point)) {
            m_ends.startNode = hit->first;
            m_ends.startT = hit->second;
        }
    }
    CStrokePen::OnLButtonDown(flags, point);
}

void CFreehandPen::OnMouseMove(uint32_t flags, IntPoint point)
{
    ApplyCursor();
    CStrokePen::OnMouseMove(flags, point);
}

void CFreehandPen::OnLButtonUp(uint32_t flags, IntPoint point)
{
    if (!IsDrawing()) return;
    // The end matters only to a drag that began on the outline. It must also lie in the start's
    // contour, because the splice deletes the whole index range between the two nodes.
    if (m_ends.startNode >= 0) {
        if (auto hit = HitContour(point)) {
            if (Canvas()->Glyph()->InDifferentContours(m_ends.startNode, hit->first) == 0) {
                m_ends.endNode = hit->first;
                m_ends.endT = hit->second;
            }
        }
    }
    CStrokePen::OnLButtonUp(flags, point);
}

bool CFreehandPen::FinishStroke(uint32_t flags)
{
    CEditCanvas* canvas = Canvas();
    if (!canvas->HasGlyph() || Points().size() < 2) return false;
    // The drag may insert end nodes and still fail later, so it works on a copy and a failure
    // leaves the glyph as it was.
    std::unique_ptr<CGlyph> work = CGlyph::ConstructCopy(canvas->Glyph());
    CMasterContext context = canvas->Context();
    if (!ApplyFreehandDrag(*work, context, Points(), m_ends, (flags & MK_SHIFT) != 0)) return false;
    return ReplaceGlyph(*work);
}

uint32_t CFreehandPen::GetStatusValues(int32_t& x, int32_t& y, std::string&, std::string&)
{
    if (!IsDrawing()) return 0;
    x = LastPoint().x;
    y = LastPoint().y;
    return 3;
}

void CFreehandPen::DrawSegment(int32_t, ShortPoint p0, ShortPoint p1, CDrawContext& dc)
{
    IntPoint v0, v1;
    SegmentToView(p0, p1, v0, v1);
    dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
    dc.MoveTo(v0.x, v0.y);
    dc.LineTo(v1.x, v1.y);
}

void CFreehandPen::DrawFeedback(CDrawContext& dc)
{
    if (Points().size() < 2) return;
    CStrokePen::DrawFeedback(dc);
}

}  // namespace morvane
