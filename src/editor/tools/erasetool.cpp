/*
 * Erases outline nodes under a moving square or inside a rectangle drawn with CTRL. Both ways end
 * in DeleteInViewRect, which takes view coordinates, while the marquee is kept in design units and
 * converted by ViewMarquee. A stroke opens with one NotifyGlyphChanging and closes with
 * NotifyGlyphChanged on release or when the glyph is left. CTRL may change during a stroke, which
 * switches m_rectMode.
 */
#include "editor/tools/erasetool.h"

#include <algorithm>

#include "editor/canvas/editcanvas.h"
#include "editor/tools/linemath.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "model/glyph.h"
#include "model/options.h"
#include "platform/window.h"
#include "render/drawcontext.h"

namespace morvane {

CEraseTool::CEraseTool(CEditCanvas* canvas, CGlyphTool* previous) : CGlyphTool(canvas, previous)
{
    LoadCursor();
    RefreshCursor();
    StartScrollTimer();
}

void CEraseTool::LoadCursor() { SetCursorId(m_rectMode ? IDC_ERASE_RECT : IDC_ERASE_TOOL); }

void CEraseTool::ApplyCursor()
{
    LoadCursor();
    CGlyphTool::ApplyCursor();
}

uint32_t CEraseTool::GetPromptId() const { return IDS_PROMPT_ERASER; }

// Overrides the base class so that keys do nothing in this tool.
void CEraseTool::OnKeyDown(uint32_t, uint32_t, uint32_t) {}

IntRect CEraseTool::ViewMarquee() const
{
    const CViewMapping& m = Canvas()->Mapping();
    const int32_t x0 = m.XToView(m_marquee.left), x1 = m.XToView(m_marquee.right);
    const int32_t y0 = m.YToView(m_marquee.top), y1 = m.YToView(m_marquee.bottom);
    // The mapping may flip an axis, so the sides are sorted: a top at 300 and a bottom at 100
    // become 100 and 300.
    return IntRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

void CEraseTool::InvalidateMarquee()
{
    // Left beyond right means there is no marquee; equal sides, as at the press, still count as
    // one.
    if (m_marquee.left > m_marquee.right) return;
    IntRect r = ViewMarquee();
    r = IntRect{r.left - 1, r.top - 1, r.right + 2, r.bottom + 2};
    Canvas()->InvalidateRect(&r);
}

void CEraseTool::SetRectangleMode(bool on)
{
    // Mouse moves call this repeatedly, so an unchanged mode must cost no repaint.
    if (on == m_rectMode) return;
    m_rectMode = on;
    // The marquee shows or goes with the mode.
    InvalidateMarquee();
    ApplyCursor();
}

void CEraseTool::DeleteInViewRect(const IntRect& rect)
{
    CEditCanvas* c = Canvas();
    CMasterContext& context = c->Context();
    context.viewRect = c->ClientRect();
    DeleteNodesInRect(*c->Glyph(), context, rect, &c->EditState());
    // The active node's index may no longer fit after the deletion.
    SetActiveNode(*c->Glyph(), c->EditState(), context, -1, 0);
    c->InvalidateAll();
}

void CEraseTool::EraseAt(IntPoint point)
{
    const IntRect square = EraserSquare(point, g_Options.eraseSize);
    if (!IsEmptySquare(square)) DeleteInViewRect(square);
}

void CEraseTool::OnLButtonDown(uint32_t flags, IntPoint point)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph() || c->GlyphIndex() < 0 || IsDragging()) return;
    SetDragging(true);
    c->SetCapture();
    c->NotifyGlyphChanging(ERASE_TAG_STROKE);
    if (flags & MK_CONTROL) {
        const CViewMapping& m = c->Mapping();
        // The marquee must be set before the mode is switched on, which invalidates it.
        m_start = m_current = IntPoint(m.XToDesign(point.x), m.YToDesign(point.y));
        m_marquee = IntRect{m_start.x, m_start.y, m_start.x, m_start.y};
        SetRectangleMode(true);
    } else {
        EraseAt(point);
    }
    ApplyCursor();
}

void CEraseTool::OnMouseMove(uint32_t flags, IntPoint point)
{
    const bool ctrl = (flags & MK_CONTROL) != 0;
    if (!IsDragging()) {
        SetRectangleMode(ctrl);
        ApplyCursor();
        return;
    }
    ClampToDesignSpace(point);
    const CViewMapping& m = Canvas()->Mapping();
    const IntPoint p(m.XToDesign(point.x), m.YToDesign(point.y));
    if (!ctrl) {
        // Releasing CTRL during a stroke drops the rectangle without deleting its nodes and goes
        // on with the square.
        SetRectangleMode(false);
        EraseAt(point);
    } else if (m_rectMode) {
        if (p != m_current) {
            // Called before and after the change to cover both the old and the new outline.
            InvalidateMarquee();
            m_current = p;
            m_marquee = IntRect{std::min(m_start.x, p.x), std::min(m_start.y, p.y), std::max(m_start.x, p.x),
                                std::max(m_start.y, p.y)};
            InvalidateMarquee();
        }
    } else {
        // CTRL pressed during a stroke starts the rectangle here, not at the original press.
        m_start = m_current = p;
        m_marquee = IntRect{p.x, p.y, p.x, p.y};
        SetRectangleMode(true);
    }
    AutoScroll(point, false, true);
}

void CEraseTool::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    CEditCanvas* c = Canvas();
    c->ReleaseCapture();
    SetDragging(false);
    if (m_rectMode) {
        InvalidateMarquee();
        // The rectangle deletes only now, on release.
        DeleteInViewRect(ViewMarquee());
    }
    SetRectangleMode(false);
    ApplyCursor();
    c->NotifyGlyphChanged();
}

void CEraseTool::OnGlyphLeaving(int32_t glyphIndex)
{
    if (!IsDragging()) {
        CGlyphTool::OnGlyphLeaving(glyphIndex);
        return;
    }
    // The stroke is closed without applying a pending rectangle, but the changed notice still goes
    // out.
    Canvas()->ReleaseCapture();
    SetDragging(false);
    SetRectangleMode(false);
    ApplyCursor();
    Canvas()->NotifyGlyphChanged();
}

void CEraseTool::DrawFeedback(CDrawContext& dc)
{
    if (IsDragging() && m_rectMode && m_marquee.left <= m_marquee.right) dc.DrawFocusRect(ViewMarquee());
}

}  // namespace morvane
