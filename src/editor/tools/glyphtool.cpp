/*
 * Gives the glyph window's tools their common behaviour, most of it as empty or simple defaults
 * that a concrete tool overrides. Input the base does understand ends in OnOK, OnCancel or
 * OnCommand, and a finished sub-tool's result comes back through OnSubToolDone, which turns a
 * canvas rectangle into a selection or a zoom. Timer and mouse capture are shared state on the
 * canvas, so the helpers that take them have counterparts that give them back, and the destructor
 * covers a drag cut short. Finish hands over cursor, current tool and prompt in that order and
 * then deletes the tool.
 */
#include "editor/tools/glyphtool.h"

#include <algorithm>

#include <QCursor>

#include "editor/canvas/editcanvas.h"
#include "geometry/hittest.h"
#include "model/glyph.h"
#include "platform/cursors.h"
#include "platform/window.h"

namespace morvane {

// The texts are string literals, so the caller neither frees nor copies them to keep them. The ids
// have a gap: 22015 belongs to no prompt and gives null like any unknown id.
const char* ToolPromptText(uint32_t id)
{
    switch (id) {
    case IDS_PROMPT_ZOOM: return "Drag mouse to marquee rectangle that you want to zoom in";
    case IDS_PROMPT_SELECT: return "Drag mouse to marquee selection rectangle";
    case IDS_PROMPT_EDIT:
    case IDS_PROMPT_BASE:
        return "Move objects by click-dragging them with left mouse button or press right button to open popup "
               "menu";
    case IDS_PROMPT_ERASER:
        return "Drag mouse to remove nodes or press CTRL key to switch to the rectangle eraser mode";
    case IDS_PROMPT_METER: return "Press left mouse button and drag mouse to measure distances and angles";
    case IDS_PROMPT_HINT: return "Drag mouse to move hint or press SHIFT key to move only one hint line";
    case IDS_PROMPT_GUIDE_MOVE: return "Drag mouse to move guideline";
    case IDS_PROMPT_GUIDE_SLANT:
        return "Drag mouse to slant guideline. Use SHIFT key to constrain angle to 3 degree increments";
    case IDS_PROMPT_GUIDE_PAIR: return "Drag mouse to set pair of guidelines";
    case IDS_PROMPT_COMPOSITE:
        return "Drag handles to scale composite or drag center of composite to change it's position";
    case IDS_PROMPT_REVERSE:
        return "Position mouse cursor on the contour that you want to reverse and click left mouse button";
    case IDS_PROMPT_STARTPOINT:
        return "Point new startpoint of the contour and click left button or press right button on any node of the "
               "contour for additional options";
    case IDS_PROMPT_BASELINE: return "Drag baseline to change vertical position of the symbol";
    case IDS_PROMPT_LEFT_SIDEBEARING:
        return "Move left sidebearing line of the symbol to change distance from the previous symbol in the string";
    case IDS_PROMPT_RIGHT_SIDEBEARING:
        return "Move right sidebearing line of the symbol to change distance to the next character in the string";
    case IDS_PROMPT_TRANSFORM:
        return "Drag handles to transform selected part of symbol. Press OK button in the panel window when you're "
               "done";
    case IDS_PROMPT_CONTOUR:
        return "Drag mouse to draw new contour. Start drawing on the existing contour to modify it";
    case IDS_PROMPT_LINK: return "Drag mouse to connect link to another node or click RB to remove link";
    default: return nullptr;
    }
}

CGlyphTool::CGlyphTool(CEditCanvas* canvas, CGlyphTool* previous) : m_canvas(canvas), m_previous(previous)
{
    // Set directly, because a virtual LoadCursor called from this constructor would not reach the
    // derived class. The derived constructor loads its own cursor afterwards.
    m_cursor = IDC_ARROW;
    if (IEditCanvasFrame* frame = m_canvas->Frame()) frame->OnObjectSelected(0, 0);
    m_canvas->setFocus(Qt::OtherFocusReason);
}

CGlyphTool::~CGlyphTool()
{
    // The derived part is already gone here, so this runs the base version even if a tool
    // overrides StopScrollTimer.
    StopScrollTimer();
    // A tool ended in the middle of its drag lets the mouse go as well.
    if (m_dragging && CWindow::GetCapture() == m_canvas) CWindow::ReleaseCapture();
}

void CGlyphTool::ShowPrompt() { m_canvas->ShowPrompt(GetPromptId()); }

void CGlyphTool::LoadCursor() { m_cursor = IDC_ARROW; }

void CGlyphTool::OnLButtonDown(uint32_t, IntPoint) {}
void CGlyphTool::OnLButtonUp(uint32_t, IntPoint) {}
void CGlyphTool::OnLButtonDblClk(uint32_t, IntPoint) {}
void CGlyphTool::OnMouseMove(uint32_t, IntPoint) {}
void CGlyphTool::OnRButtonDown(uint32_t, IntPoint) {}
void CGlyphTool::OnRButtonUp(uint32_t, IntPoint) {}
void CGlyphTool::OnRButtonDblClk(uint32_t, IntPoint) { OnOK(); }
void CGlyphTool::OnKeyDown(uint32_t, uint32_t, uint32_t) {}
bool CGlyphTool::WantsRightButton(uint32_t, IntPoint) { return false; }
void CGlyphTool::OnGlyphLeaving(int32_t) { OnOK(); }
void CGlyphTool::OnGlyphEntered() {}

void CGlyphTool::NotifyPanel(bool show)
{
    if (IEditCanvasFrame* frame = m_canvas->Frame()) frame->ShowToolPanelBar(show);
}

void CGlyphTool::DrawFeedback(CDrawContext&) {}

void CGlyphTool::ApplyCursor() { m_canvas->setCursor(LoadMorvaneCursor(m_cursor)); }

// An override of ApplyCursor or GetPromptId takes effect here, because both are reached through
// virtual calls.
void CGlyphTool::RefreshCursor()
{
    // The canvas's own cursor shows whenever the pointer is over it, so
    // setting it is right wherever the pointer is.
    ApplyCursor();
    ShowPrompt();
}

void CGlyphTool::OnSubToolDone(int32_t code, const void* data)
{
    switch (code) {
    case SUBTOOL_SELECT_RECT: {
        CGlyph* glyph = m_canvas->Glyph();
        if (glyph == nullptr || data == nullptr) return;
        const auto& r = *static_cast<const MarqueeRect*>(data);
        m_canvas->Context().ResetBounds();
        // Shift is read when the marquee ends, not when the drag began; a negative key state means
        // the key is down.
        const bool extend = GetKeyState(VK_SHIFT) < 0;
        SelectNodesInRect(*glyph, m_canvas->Context(), IntRect{r.left, r.top, r.right, r.bottom}, extend);
        m_canvas->EditState().ResetActiveNode();
        m_canvas->InvalidateAll();
        return;
    }
    case SUBTOOL_ZOOM_RECT: {
        if (data == nullptr) return;
        const auto& r = *static_cast<const MarqueeRect*>(data);
        // The marquee may have been dragged in any direction, so its corners are put in order
        // before they are measured and converted.
        const int32_t left = std::min(r.left, r.right), right = std::max(r.left, r.right);
        const int32_t top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
        const int64_t w = right - left, h = bottom - top;
        const IntRect client = m_canvas->ClientRect();
        // A marquee with a diagonal under two pixels counts as a click and zooms in at the middle
        // of the client area. One pixel by one gives 1 + 1 = 2 and is a click; two by two gives 8
        // and is fitted to the window.
        if (w * w + h * h < 4) {
            m_canvas->ZoomInAt(IntPoint((client.left + client.right) / 2, (client.top + client.bottom) / 2));
        } else {
            const CViewMapping& m = m_canvas->Mapping();
            // The lower view edge supplies the rectangle's top and the upper edge its bottom,
            // since the vertical axis runs the other way in design space.
            const IntRect design{m.XToDesign(left), m.YToDesign(bottom), m.XToDesign(right), m.YToDesign(top)};
            m_canvas->Mapping().FitRect(client, design, true, FIT_ALIGN_CENTRE, true, false, 1.0);
            m_canvas->InvalidateAll();
            if (IEditCanvasFrame* frame = m_canvas->Frame()) frame->OnViewMoved();
        }
        // The window's zoom mode ends with every marquee, a tiny one too.
        m_canvas->PostToolFinished();
        return;
    }
    case SUBTOOL_HLINE_DONE:
    case SUBTOOL_VLINE_DONE:
    case SUBTOOL_GUIDEPAIR_DONE:
        // Relies on the three codes being consecutive: 101, 102 and 103 become ruler codes 1, 2
        // and 3. A new code placed between them would shift the markers.
        if (IEditCanvasFrame* frame = m_canvas->Frame()) frame->UpdateRulers(code - SUBTOOL_HLINE_DONE + 1);
        return;
    default:
        return;
    }
}

void CGlyphTool::OnPanelCommand(uint32_t id)
{
    if (id == ID_PANEL_OK)
        OnOK();
    else if (id == ID_PANEL_CANCEL)
        OnCancel();
    else
        OnCommand(id);
}

void CGlyphTool::Finish()
{
    // Kept in a local because the tool is deleted below while the previous tool is still needed.
    CGlyphTool* previous = m_previous;
    if (previous != nullptr) {
        m_cursor = previous->m_cursor;
        RefreshCursor();
    }
    // A tool that is no longer the current one must not push its successor off the canvas.
    if (m_canvas->Tool() == this) m_canvas->SetCurrentTool(previous);
    // Has to follow RefreshCursor, which has just shown this tool's own prompt.
    if (previous != nullptr) m_canvas->ShowPrompt(previous->GetPromptId());
    delete this;
}

void CGlyphTool::OnCommand(uint32_t) {}
// Also reached from a right double click and from OnGlyphLeaving, so a tool that overrides only
// this one handles all of these ways of ending.
void CGlyphTool::OnOK() {}
void CGlyphTool::OnCancel() {}

// The opposite default to GetCommandState: a popup item stays disabled until a tool claims it.
void CGlyphTool::GetPopupItemState(uint32_t, bool& enabled, bool& checked)
{
    enabled = false;
    checked = false;
}

void CGlyphTool::GetCommandState(uint32_t, bool& enabled, bool& checked)
{
    enabled = true;
    checked = false;
}

void CGlyphTool::OnPopupClosed() {}

uint32_t CGlyphTool::GetStatusValues(int32_t&, int32_t&, std::string&, std::string&) { return 0; }

uint32_t CGlyphTool::GetPromptId() const { return IDS_PROMPT_BASE; }

void CGlyphTool::ClampToDesignSpace(IntPoint& point)
{
    // The qualified name is needed, because the member function hides the free function of the
    // same name.
    point = morvane::ClampToDesignSpace(point, m_canvas->Mapping());
}

// Returns false and changes nothing while the point needs no scrolling. With fromCursor the passed
// point is ignored and the pointer's present position is used, which lets a timer tick scroll
// without a mouse message.
bool CGlyphTool::AutoScroll(IntPoint point, bool fromCursor, bool updateNow)
{
    if (fromCursor) {
        const QPoint local = m_canvas->mapFromGlobal(QCursor::pos());
        point = IntPoint(local.x(), local.y());
    }
    const IntRect client = m_canvas->ClientRect();
    const ScrollAmount amount = AutoScrollAmount(point, client);
    if (amount.h == 0 && amount.v == 0) return false;
    CViewMapping& mapping = m_canvas->Mapping();
    // The mapping moves by the same amounts as the window's pixels, and before UpdateWindow, so
    // that the uncovered bands are painted at the new offset.
    mapping.offsetX += amount.h;
    mapping.offsetY += amount.v;
    const AutoScrollArea area = AutoScrollBands(client);
    m_canvas->ScrollWindow(amount.h, amount.v, &area.scrolled);
    for (const IntRect& band : area.bands) m_canvas->InvalidateRect(&band);
    if (updateNow) m_canvas->UpdateWindow();
    if (IEditCanvasFrame* frame = m_canvas->Frame()) frame->UpdateRulers(AutoScrollRulerCode(amount));
    return true;
}

void CGlyphTool::StartScrollTimer()
{
    // Makes repeated calls harmless; StopScrollTimer has the matching test, so the flag must
    // change only together with the timer.
    if (m_timerRunning) return;
    m_canvas->SetTimer(SCROLL_TIMER_ID, SCROLL_TIMER_PERIOD);
    m_timerRunning = true;
}

void CGlyphTool::StopScrollTimer()
{
    if (!m_timerRunning) return;
    m_canvas->KillTimer(SCROLL_TIMER_ID);
    m_timerRunning = false;
}

// Origin and moving are passed by value, so out may be the same variable as either of them.
ShortPoint& CGlyphTool::ConstrainToAngle(ShortPoint& out, ShortPoint origin, ShortPoint moving, double step)
{
    out = morvane::ConstrainToAngle(origin, moving, step, m_canvas->Mapping().scaleX);
    return out;
}

// Leaves the dragging flag alone; a tool sets it with SetDragging, and the destructor releases the
// capture only when it is set.
void CGlyphTool::BeginMouseDrag()
{
    m_canvas->SetCapture();
    StartScrollTimer();
}

void CGlyphTool::EndMouseDrag()
{
    StopScrollTimer();
    // The capture may have gone to another window meanwhile, and that one must keep it.
    if (CWindow::GetCapture() == m_canvas) CWindow::ReleaseCapture();
}

}  // namespace morvane
