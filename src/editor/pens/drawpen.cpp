/*
 * Gives the pens their shared base: empty event handlers to override, conversion and snapping of
 * points, mouse capture, and the way a finished shape gets into the glyph. Commit wraps the pen's
 * EmitShape in a writer, CommitShapeWriter merges it into a copy, and ReplaceGlyph swaps the copy
 * in if it differs. Telling the canvas is left to the caller, who runs AnnounceChange after a true
 * result. The span pen adds a rubber band between two design points on top of this.
 */
#include "editor/pens/drawpen.h"

#include <algorithm>
#include <cmath>

#include "editor/canvas/editcanvas.h"
#include "editor/commands/glyphcommands.h"
#include "editor/pens/penmerge.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "geometry/strokegeometry.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/options.h"
#include "model/rounding.h"
#include "platform/cursors.h"
#include "platform/dc.h"
#include "render/drawcontext.h"

namespace morvane {

namespace {

// How near, in view pixels, a drawn point snaps.
constexpr int32_t kPenSnapTolerance = 3;

}  // namespace

// Sine feeds x and cosine feeds y. A width of 41 gives h = 20; with sine 0.6 and cosine 0.8 the
// offset is (12, 16).
IntPoint CPenNib::BroadNibOffset() const
{
    const int32_t h = m_nibWidth / 2;
    return IntPoint(RoundHalfDown(h * m_nibSine), RoundHalfDown(h * m_nibCosine));
}

CDrawPen::CDrawPen(CEditCanvas* canvas) : m_canvas(canvas) {}

CDrawPen::~CDrawPen()
{
    // A pen destroyed in the middle of a drawing would otherwise leave the canvas holding the
    // mouse.
    if (m_drawing) ReleaseMouse();
}

void CDrawPen::LoadCursor() {}
void CDrawPen::OnLButtonDown(uint32_t, IntPoint) {}
void CDrawPen::OnLButtonUp(uint32_t, IntPoint) {}
void CDrawPen::OnLButtonDblClk(uint32_t, IntPoint) {}
void CDrawPen::OnMouseMove(uint32_t, IntPoint) {}
void CDrawPen::OnRButtonDown(uint32_t, IntPoint) {}
void CDrawPen::OnRButtonUp(uint32_t, IntPoint) {}
void CDrawPen::OnRButtonDblClk(uint32_t, IntPoint) {}
void CDrawPen::DrawFeedback(CDrawContext&) {}
void CDrawPen::OnKeyDown(uint32_t, uint32_t, uint32_t) {}

void CDrawPen::ApplyCursor() { m_canvas->setCursor(LoadMorvaneCursor(m_cursor)); }

uint32_t CDrawPen::GetStatusValues(int32_t&, int32_t&, std::string&, std::string&) { return 0; }

ShortPoint CDrawPen::ToDesign(IntPoint view) const
{
    const CViewMapping& m = m_canvas->Mapping();
    return ShortPoint(Saturate16(m.XToDesign(view.x)), Saturate16(m.YToDesign(view.y)));
}

IntPoint CDrawPen::ToView(IntPoint design) const
{
    IntPoint out;
    return m_canvas->Mapping().ToView(out, design.x, design.y);
}

ShortPoint& CDrawPen::SnapToDesign(ShortPoint& out, uint32_t flags, IntPoint point)
{
    // Stored first, so that the early return still delivers the plain converted point.
    out = ToDesign(point);
    if ((flags & MK_CONTROL) != 0 || !m_canvas->HasGlyph()) return out;
    const CMasterContext& context = m_canvas->Context();
    const CFontObject* font = m_canvas->Font();
    SnapPoint(*m_canvas->Glyph(), context, kPenSnapTolerance, (context.snapFlags & 0xFFFFu) | SNAP_OUTLINE, out,
              font->fontGuides.get(), nullptr, nullptr);
    return out;
}

IntPoint& CDrawPen::SnapDirection(IntPoint& out, IntPoint origin, IntPoint point)
{
    // The qualifier is needed because the member of the same name hides the free function. As
    // point is passed by value, callers may use one variable for both out and point.
    out = morvane::SnapDirection(origin, point);
    return out;
}

int CDrawPen::EmitShape(CStrokeGeometry* source, CPathSink& sink)
{
    return source != nullptr ? source->WriteTo(sink) : 0;
}

bool CDrawPen::Commit(uint32_t, CStrokeGeometry* source)
{
    // EmitShape is virtual, so a pen that overrides it supplies its own shape here.
    return CommitShapeWriter([this, source](CPathSink& sink) { EmitShape(source, sink); });
}

// The merge runs on a copy, so a failure leaves the glyph untouched. Returns true only if the
// glyph really changed.
bool CDrawPen::CommitShapeWriter(const PenShapeWriter& shape)
{
    if (!m_canvas->HasGlyph()) return false;
    const CGlyph& glyph = *m_canvas->Glyph();
    std::unique_ptr<CGlyph> work = CGlyph::ConstructCopy(&glyph);
    int32_t code = 0;
    {
        // Uniting and cutting run the boolean engine over the whole outline.
        std::unique_ptr<CWaitCursor> wait;
        if (m_mergeMode != MERGE_ADD) wait = std::make_unique<CWaitCursor>();
        code = MergePenShape(*work, m_canvas->Context().masterIndex, m_mergeMode, shape);
    }
    if (code != 0) {
        m_canvas->InvalidateAll();
        // Nothing of the pen is used after the message, as the pen may be gone by then.
        ShowCommandMessage(m_canvas, PenMergeFailureText(m_mergeMode, code));
        return false;
    }
    const bool changed = ReplaceGlyph(*work);
    m_canvas->InvalidateAll();
    return changed;
}

bool CDrawPen::ReplaceGlyph(const CGlyph& result)
{
    CGlyph* glyph = m_canvas->Glyph();
    if (glyph == nullptr || SameGlyph(result, *glyph)) return false;
    // Has to come before the assignment, while the canvas still holds the old outline.
    m_canvas->NotifyGlyphChanging(PEN_UNDO_TAG);
    glyph->AssignGlyph(&result);
    // The active node and a prepared drag belong to the old outline, whose node indices may no
    // longer fit.
    m_canvas->ResetEditState();
    m_canvas->InvalidateAll();
    return true;
}

void CDrawPen::AnnounceChange()
{
    m_canvas->NotifyGlyphChanged();
    if (g_Options.paintAutoTransform != 0 && m_canvas->Frame() != nullptr) m_canvas->Frame()->StartTransform();
}

void CDrawPen::DrawOnCanvas(const PenFeedbackDrawer& draw)
{
    CDrawContext dc;
    dc.AttachWindow(m_canvas);
    dc.SaveState();
    draw(dc);
    dc.RestoreState();
    dc.DetachWindow();
}

void CDrawPen::FillQuad(CDrawContext& dc, IntPoint a, IntPoint b, IntPoint c, IntPoint d)
{
    if (dc.DC() == nullptr) return;
    const IntPoint corners[4] = {a, b, c, d};
    dc.DC()->Polygon(corners, 4);
}

// Takes any two opposite corners: (10, 5) and (4, 9) give left 4, top 5, right 10, bottom 9.
void CDrawPen::FillCircle(CDrawContext& dc, IntPoint corner, IntPoint opposite)
{
    dc.DrawEllipse(IntRect{std::min(corner.x, opposite.x), std::min(corner.y, opposite.y),
                           std::max(corner.x, opposite.x), std::max(corner.y, opposite.y)});
}

RealPoint CDrawPen::UnitVector(IntPoint a, IntPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
    // Coinciding points give the zero vector instead of a division by zero; (0, 0) to (3, 4) gives
    // (0.6, 0.8).
    return length > 0.0 ? RealPoint(dx / length, dy / length) : RealPoint(0.0, 0.0);
}

void CDrawPen::CaptureMouse() { m_canvas->SetCapture(); }

void CDrawPen::ReleaseMouse()
{
    // Leaves the capture alone if another window has taken it since.
    if (CWindow::GetCapture() == m_canvas) CWindow::ReleaseCapture();
}

// ---- CSpanPen -------------------------------------------------------------

PenFeedbackDrawer CSpanPen::Band()
{
    // Captures the pen itself, so each call draws the current m_start and m_end, and the drawer
    // must not outlive the pen.
    return [this](CDrawContext& dc) { DrawRubberBand(dc); };
}

void CSpanPen::OnLButtonDown(uint32_t flags, IntPoint point)
{
    if (IsDrawing()) return;
    SetDrawing(true);
    CaptureMouse();
    ShortPoint p;
    SnapToDesign(p, flags, point);
    m_start = m_end = IntPoint(p.x, p.y);
    DrawOnCanvas(Band());
}

void CSpanPen::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (!IsDrawing()) return;
    ShortPoint snapped;
    SnapToDesign(snapped, flags, point);
    IntPoint p(snapped.x, snapped.y);
    if ((flags & MK_SHIFT) != 0) SnapDirection(p, m_start, p);
    if (p == m_end) return;
    const PenFeedbackDrawer band = Band();
    // Drawn again at the old end to take the band off the screen; changing m_end before this would
    // leave the old band standing.
    DrawOnCanvas(band);
    m_end = p;
    DrawOnCanvas(band);
}

void CSpanPen::DrawFeedback(CDrawContext& dc)
{
    dc.SaveState();
    DrawRubberBand(dc);
    dc.RestoreState();
}

}  // namespace morvane
