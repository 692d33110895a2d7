/*
 * Runs one drag that places a horizontal and a vertical guide together. The constructor appends
 * both guides and starts the drag, so the rows already exist while the pointer moves. Each move
 * snaps the point, stores it in m_current and writes it straight into the two rows, with the old
 * and new lines invalidated around the change. Button up keeps the rows and a right click removes
 * them; both clear the edited marks, report to the previous tool and end in Finish, which deletes
 * the tool. Without a glyph m_guides stays null, and the handlers then skip the guide work.
 */
#include "editor/tools/guidepairtool.h"

#include "editor/canvas/editcanvas.h"
#include "editor/tools/edittool.h"
#include "editor/tools/linetools.h"
#include "geometry/nodeedit.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/guideset.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

CGuidePairTool::CGuidePairTool(CEditCanvas* canvas, CGlyphTool* previous, CGuideSet* guides)
    : CGlyphTool(canvas, previous), m_master(canvas->Context().masterIndex)
{
    if (canvas->HasGlyph()) {
        CGlyph& glyph = *canvas->Glyph();
        // The null test comes first, so that a missing guide set is never taken for a font that
        // has no guides either.
        m_fontGuide = guides != nullptr && guides == canvas->Font()->fontGuides.get();
        // Must come before EnsureGuides and the two appends, so that Undo returns to the state
        // without them.
        if (!m_fontGuide) canvas->NotifyGlyphChanging(EDIT_TAG_GUIDE_TOOL);
        m_guides = guides != nullptr ? guides : &glyph.EnsureGuides();
        const CViewMapping& m = canvas->Mapping();
        const HintPair top{Saturate16(m.YToDesign(0)), 0}, left{Saturate16(m.XToDesign(0)), 0};
        // The count before the append is the index of the row about to be added: with three guides
        // present the new one is row 3.
        m_hIndex = m_guides->Guides(HINT_AXIS_H).Count();
        m_guides->Guides(HINT_AXIS_H).AppendValue(top);
        m_vIndex = m_guides->Guides(HINT_AXIS_V).Count();
        m_guides->Guides(HINT_AXIS_V).AppendValue(left);
    }
    SetDragging(true);
    LoadCursor();
    RefreshCursor();
    // Takes the capture without BeginMouseDrag, so no scroll timer is started for this drag.
    canvas->SetCapture();
    BeginEdit();
}

void CGuidePairTool::LoadCursor() { SetCursorId(IDC_GUIDE_PAIR_TOOL); }

uint32_t CGuidePairTool::GetPromptId() const { return IDS_PROMPT_GUIDE_PAIR; }

uint32_t CGuidePairTool::GetStatusValues(int32_t& x, int32_t& y, std::string&, std::string&)
{
    if (!IsDragging()) return 0;
    x = m_current.x;
    y = m_current.y;
    return STATUS_X_VALID | STATUS_Y_VALID;
}

void CGuidePairTool::BeginEdit()
{
    // Also the way out when the canvas has no glyph; the indexes are then still -1.
    if (m_guides == nullptr) return;
    m_guides->edited[0] = m_hIndex;
    m_guides->edited[1] = m_vIndex;
    LoadItem();
    DrawLine(nullptr);
}

void CGuidePairTool::LoadItem()
{
    HintPair h, v;
    const CMasterContext& context = Canvas()->Context();
    // m_current changes only if both guides can be read for the context, so it never mixes a new
    // coordinate with an old one.
    if (m_guides->GuideForContext(context, h, m_guides->Guides(HINT_AXIS_H).Row(m_hIndex)) &&
        m_guides->GuideForContext(context, v, m_guides->Guides(HINT_AXIS_V).Row(m_vIndex)))
        m_current = ShortPoint(v.position, h.position);
}

ShortPoint CGuidePairTool::SnapCoordinate(ShortPoint point, IntPoint view)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return point;
    SnapToNodePoints(*c->Glyph(), c->Context(), true, view.x, true, view.y, point);
    return point;
}

void CGuidePairTool::OnMouseMove(uint32_t, IntPoint point)
{
    if (!IsDragging() || m_guides == nullptr) return;
    const CViewMapping& m = Canvas()->Mapping();
    ShortPoint p(Saturate16(m.XToDesign(point.x)), Saturate16(m.YToDesign(point.y)));
    p = SnapCoordinate(p, point);
    // Compared after snapping: pointer moves that snap to the same node coordinates cause no write
    // and no repaint.
    if (p == m_current) return;
    // Invalidates the lines at the old crossing, so it has to run before m_current changes; the
    // second call covers the new crossing.
    DrawLine(nullptr);
    m_current = p;
    ApplyPosition();
    DrawLine(nullptr);
}

void CGuidePairTool::ApplyPosition()
{
    CDynArray<HintPair>& horizontal = m_guides->Guides(HINT_AXIS_H);
    CDynArray<HintPair>& vertical = m_guides->Guides(HINT_AXIS_V);
    HintPair* h = horizontal.Row(m_hIndex);
    HintPair* v = vertical.Row(m_vIndex);
    if (h == nullptr || v == nullptr) return;
    // Every column of the row gets the same position, so none is left at the window corner where
    // the guide was created. The width stays 0, which keeps the guide straight.
    for (int32_t i = 0; i < horizontal.Columns(); ++i) h[i].position = m_current.y;
    for (int32_t i = 0; i < vertical.Columns(); ++i) v[i].position = m_current.x;
}

IntPoint CGuidePairTool::ViewCrossing() const
{
    const CViewMapping& m = Canvas()->Mapping();
    return IntPoint(m.XToView(m_current.x), m.YToView(m_current.y));
}

// Two uses in one: a null context only asks for a repaint, a real one draws.
void CGuidePairTool::DrawLine(CDrawContext* dc)
{
    if (dc == nullptr) {
        InvalidateLine();
        return;
    }
    const IntRect client = Canvas()->ClientRect();
    const IntPoint at = ViewCrossing();
    dc->SaveState();
    // The lines are combined with the picture by XOR, so drawing them a second time in the same
    // paint would wipe them out.
    dc->SetRop2(R2_XORPEN);
    dc->SelectPen(PenSlot(m_fontGuide ? GDI_PEN_FONTGUIDE : GDI_PEN_YELLOWDOT));
    dc->MoveTo(at.x, client.top - 1);
    dc->LineTo(at.x, client.bottom + 1);
    dc->MoveTo(client.left - 1, at.y);
    dc->LineTo(client.right + 1, at.y);
    dc->RestoreState();
}

void CGuidePairTool::InvalidateLine()
{
    CEditCanvas* c = Canvas();
    const IntRect client = c->ClientRect();
    const IntPoint at = ViewCrossing();
    // The guides' numbers lie beside their lines.
    const IntRect column{at.x - 40, client.top, at.x + 41, client.bottom};
    // With the crossing at y = 100 this row runs from 88 to 113, wide enough for the line and its
    // number.
    const IntRect row{client.left, at.y - 12, client.right, at.y + 13};
    c->InvalidateRect(&column);
    c->InvalidateRect(&row);
}

// The positions need no writing here, because ApplyPosition stored them at each move.
void CGuidePairTool::CommitEdit()
{
    m_guides->edited[0] = m_guides->edited[1] = -1;
    if (CGlyphTool* previous = PreviousTool()) previous->OnSubToolDone(SUBTOOL_GUIDEPAIR_DONE, nullptr);
    Canvas()->NotifyGlyphChanged();
}

void CGuidePairTool::RemoveItem()
{
    // The vertical guide went in last: removing it first keeps the
    // horizontal index right when both arrays are the same size.
    m_guides->Guides(HINT_AXIS_V).RemoveRows(m_vIndex, 1);
    m_guides->Guides(HINT_AXIS_H).RemoveRows(m_hIndex, 1);
    m_guides->edited[0] = m_guides->edited[1] = -1;
    if (CGlyphTool* previous = PreviousTool()) previous->OnSubToolDone(SUBTOOL_GUIDEPAIR_DONE, nullptr);
    Canvas()->NotifyGlyphChanged();
}

void CGuidePairTool::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    // Cleared first, so that a second button or leaving event during the steps below returns at
    // once. The pair stays at the last move's position, as the button's own point is not used.
    SetDragging(false);
    if (m_guides != nullptr) {
        CommitEdit();
        InvalidateLine();
        Canvas()->UpdateWindow();
    }
    Canvas()->ReleaseCapture();
    // Must stay last, since the tool no longer exists afterwards.
    Finish();
}

void CGuidePairTool::OnGlyphLeaving(int32_t) { OnLButtonUp(0, IntPoint()); }

void CGuidePairTool::OnRButtonDown(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    SetDragging(false);
    if (m_guides != nullptr) {
        DrawLine(nullptr);
        RemoveItem();
    }
    Canvas()->ReleaseCapture();
    Finish();
}

void CGuidePairTool::DrawFeedback(CDrawContext& dc)
{
    if (IsDragging() && m_guides != nullptr) DrawLine(&dc);
}

}  // namespace morvane
