/*
 * Connects a window to the glyph being edited: input goes to the current tool, and painting puts
 * that tool's feedback over the content. m_tool is the head of a chain of owned tools linked
 * through PreviousTool, and a tool's handler may change that chain while it runs. A node drag goes
 * from HitTest to StartNodeDrag, then MoveNodeDrag, and ends in FinishNodeDrag or CancelNodeDrag;
 * meanwhile m_before keeps the glyph as the drag found it. The context points at this object's own
 * weights and mapping, so a change to either is seen through it at once.
 */
#include "editor/canvas/editcanvas.h"

#include <algorithm>

#include "editor/tools/glyphtool.h"
#include "geometry/bounds.h"
#include "geometry/hittest.h"
#include "geometry/nodedrag.h"
#include "geometry/nodeedit.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/options.h"
#include "platform/cursors.h"
#include "render/drawcontext.h"
#include "shell/messages.h"

namespace morvane {

namespace {

// Extra pixels around the glyph box that InvalidateGlyphBox repaints: node
// markers and arrowheads reach beyond the points.
constexpr int32_t kGlyphBoxMargin = 11;

// The box includes its maximum edges, the rectangle does not, hence the added 1: x from 10 to 20
// becomes left 10, right 21.
IntRect ViewRectOf(const ShortBox& box)
{
    if (box.xMax < box.xMin || box.yMax < box.yMin) return IntRect{};
    return IntRect{box.xMin, box.yMin, box.xMax + 1, box.yMax + 1};
}

bool IsEmpty(const IntRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Takes 64-bit values so that a caller's sum reaches Saturate16 whole, before it is narrowed to
// the 16 bits of a ShortPoint.
ShortPoint ClampPoint(int64_t x, int64_t y) { return ShortPoint(Saturate16(x), Saturate16(y)); }

}  // namespace

CEditCanvas::CEditCanvas(IEditCanvasFrame* frame, CMessageTarget* mainFrame, QWidget* parent)
    : CDragDropWnd(parent), m_frame(frame), m_mainFrame(mainFrame)
{
    m_context.masterIndex = 0;
    m_context.weights = &m_weights;
    m_context.mapping = &m_mapping;
    m_context.viewFlags = static_cast<uint32_t>(g_Options.snapStyle);
    m_context.snapFlags = static_cast<uint16_t>(g_Options.paintStyle);
    m_context.windowValue = g_Options.hideAllLayers == 0 ? 0xFFFF : 0;
    m_context.alsoBlend = 0;
    m_context.gridX = 100;
    m_context.gridY = 100;
    m_context.bounds.SetEmpty();
    // Starts inside out, with left and top at the largest 32-bit value and right and bottom at
    // -2147483647, so it covers nothing.
    m_context.viewRect = IntRect{0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000001u),
                                 static_cast<int32_t>(0x80000001u)};
    m_painter.SetEditState(&m_edit);
    SetWantsDoubleClicks(true);
    // Qt no longer erases the background before a paint event, so OnPaint has to cover the area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CEditCanvas::~CEditCanvas()
{
    // The chain is held by raw pointers; it is deleted here while the canvas's members still exist
    // for the tools' destructors.
    EndToolChain();
}

// --- Content -----------------------------------------------------------------------------------

void CEditCanvas::PaintContent(CDrawContext&, const IntRect&) {}

void CEditCanvas::SetCurrentObject(int32_t kind, int32_t index)
{
    if (!HasGlyph()) return;
    // The qualifier selects the free function; without it the name would mean this method. A
    // non-zero answer asks for a repaint.
    if (morvane::SetCurrentObject(*m_glyph, m_edit, m_context, kind, index, ClientRect()) != 0)
        InvalidateGlyphBox();
}

void CEditCanvas::BindGlyph(CFontObject* font, int32_t glyphIndex)
{
    // Must come before m_glyph changes: cancelling writes m_before back into m_glyph, which would
    // otherwise overwrite the new glyph with the old one's contents.
    CancelNodeDrag();
    m_font = font;
    m_glyphIndex = glyphIndex;
    m_glyph = font != nullptr ? font->GlyphAt(glyphIndex) : nullptr;
    const int32_t masters = m_glyph != nullptr ? m_glyph->MasterCount() : 1;
    // Assigned in place, so the pointer to m_weights in m_context stays good. Without a glyph the
    // count is 1.
    m_weights = WeightVector::ConstructWithCount(masters);
    m_painter = CGlyphPainter(m_glyph, masters, m_painter.MetricMask());
    // The painter was just replaced, and the edit state given to the former one has to be set
    // again.
    m_painter.SetEditState(&m_edit);
    if (m_glyph != nullptr) m_glyph->BuildIndex();
    // The hovered item belonged to the former glyph, and its index means nothing in the new one.
    m_edit.hoverItem = -1;
    m_edit.hoverKind = HOVER_NONE;
    ResetEditState();
}

void CEditCanvas::ResetEditState()
{
    m_edit.ResetActiveNode();
    m_edit.drag.reset();
}

// --- Repainting --------------------------------------------------------------------------------

void CEditCanvas::InvalidateGlyphBox()
{
    const ShortBox& b = m_context.bounds;
    if (b.xMax < b.xMin || b.yMax < b.yMin) return;
    const IntRect rect{b.xMin - kGlyphBoxMargin, b.yMin - kGlyphBoxMargin, b.xMax + kGlyphBoxMargin,
                       b.yMax + kGlyphBoxMargin};
    InvalidateRect(&rect);
}

void CEditCanvas::ZoomInAt(IntPoint point)
{
    const IntRect client = ClientRect();
    // A quarter of the client size on each side of the point makes an area half as wide and high.
    // In an 800 by 600 window that is 400 by 300, which fills the window at about twice the scale.
    const int32_t halfWidth = (client.right - client.left) / 4;
    const int32_t halfHeight = (client.bottom - client.top) / 4;
    IntPoint a, b;
    m_mapping.ToDesign(a, point.x - halfWidth, point.y - halfHeight);
    m_mapping.ToDesign(b, point.x + halfWidth, point.y + halfHeight);
    // The mapped corners are put in order, since an axis may run the other way in design space.
    const IntRect design{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    m_mapping.FitRect(client, design, true, FIT_ALIGN_CENTRE, true, false, 1.0);
    InvalidateAll();
    if (m_frame != nullptr) m_frame->OnViewMoved();
}

// --- Tools -------------------------------------------------------------------------------------

void CEditCanvas::EndToolChain()
{
    // Each tool of the chain is ended on its own: the previous tool is let go
    // of first, so that no destructor reaches a tool already gone.
    CGlyphTool* tool = m_tool;
    // Cleared before the first delete, so that canvas code reached from a tool's destructor finds
    // no current tool.
    m_tool = nullptr;
    while (tool != nullptr) {
        CGlyphTool* previous = tool->PreviousTool();
        tool->DetachPrevious();
        delete tool;
        tool = previous;
    }
}

void CEditCanvas::InstallTool(std::unique_ptr<CGlyphTool> tool)
{
    // A tool that already has a previous one extends the chain; a tool without one, or null, ends
    // the old chain. StartSubTool makes the opposite test, so the two cannot call each other
    // without end.
    if (tool != nullptr && tool->PreviousTool() != nullptr) {
        StartSubTool(std::move(tool));
        return;
    }
    EndToolChain();
    m_tool = tool.release();
}

void CEditCanvas::StartSubTool(std::unique_ptr<CGlyphTool> subTool)
{
    if (subTool == nullptr || subTool->PreviousTool() == nullptr) {
        InstallTool(std::move(subTool));
        return;
    }
    // The former head is not deleted. From here it is reached through the new tool's PreviousTool,
    // which must therefore lead to it.
    m_tool = subTool.release();
}

void CEditCanvas::ShowPrompt(uint32_t promptId)
{
    if (m_frame != nullptr) m_frame->ShowToolPrompt(promptId);
}

void CEditCanvas::UpdateStatus()
{
    if (m_frame != nullptr) m_frame->OnUpdateStatus();
}

void CEditCanvas::NotifyGlyphChanging(int32_t tag)
{
    if (m_frame != nullptr) m_frame->OnGlyphChanging(m_glyphIndex, tag);
}

void CEditCanvas::NotifyGlyphChanged()
{
    if (m_frame != nullptr) m_frame->OnGlyphChanged(m_glyphIndex, reinterpret_cast<intptr_t>(this));
}

void CEditCanvas::UndoLastChange()
{
    if (m_frame != nullptr) m_frame->OnUndoLastChange();
}

void CEditCanvas::PostToolFinished()
{
    // The tool ends inside one of its own handlers; the frame hears of it
    // once that handler has returned (not at all when the canvas is gone).
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_frame != nullptr) m_frame->OnToolFinished();
        },
        Qt::QueuedConnection);
}

// --- Events ------------------------------------------------------------------------------------

void CEditCanvas::Refresh()
{
    // Runs after a tool's handler, which may have ended the tool, so m_tool is tested anew.
    if (m_tool != nullptr) m_tool->ShowPrompt();
    UpdateStatus();
}

void CEditCanvas::FocusAndUpdate()
{
    setFocus(Qt::MouseFocusReason);
    UpdateWindow();
}

void CEditCanvas::OnPaint(CDC& dc, const IntRect& paintRect)
{
    CDrawContext context;
    context.AttachDC(&dc);
    context.paint = PaintRecord{&dc, paintRect};
    context.BeginOffscreen();
    IntRect client = ClientRect();
    if (client.right < client.left) std::swap(client.left, client.right);
    if (client.bottom < client.top) std::swap(client.top, client.bottom);
    PaintContent(context, client);
    // Drawn after the content so that it lies on top, and before EndOffscreen so that both appear
    // together.
    if (m_tool != nullptr) m_tool->DrawFeedback(context);
    context.EndOffscreen();
}

void CEditCanvas::ForwardMouse(MouseHandler handler, uint32_t flags, IntPoint point)
{
    if (!Forwarding()) return;
    (m_tool->*handler)(flags, point);
    Refresh();
}

void CEditCanvas::OnLButtonDown(uint32_t flags, IntPoint point)
{
    FocusAndUpdate();
    ForwardMouse(&CGlyphTool::OnLButtonDown, flags, point);
}

void CEditCanvas::OnLButtonUp(uint32_t flags, IntPoint point) { ForwardMouse(&CGlyphTool::OnLButtonUp, flags, point); }

void CEditCanvas::OnLButtonDblClk(uint32_t flags, IntPoint point)
{
    if (!Forwarding()) return;
    m_tool->OnLButtonDblClk(flags, point);
    // The double click may have ended the tool. Unlike ForwardMouse, this path leaves the status
    // alone.
    if (m_tool != nullptr) m_tool->ShowPrompt();
}

void CEditCanvas::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (!Forwarding()) {
        ShowPrompt(IDS_PROMPT_IDLE);
        return;
    }
    m_tool->OnMouseMove(flags, point);
    Refresh();
}

void CEditCanvas::OnRButtonDown(uint32_t flags, IntPoint point)
{
    FocusAndUpdate();
    // The last test reads m_tool again after the two calls before it. When the tool does not take
    // the click, the canvas menu opens instead.
    if (Forwarding() && (m_tool->IsDragging() || m_tool->WantsRightButton(flags, point)) && m_tool != nullptr) {
        m_tool->OnRButtonDown(flags, point);
        Refresh();
        return;
    }
    if (m_frame != nullptr) m_frame->ShowContextMenu(CONTEXT_MENU_CANVAS, ContextMenuRequest{point.x, point.y, -1, -1});
}

void CEditCanvas::OnRButtonUp(uint32_t flags, IntPoint point) { ForwardMouse(&CGlyphTool::OnRButtonUp, flags, point); }

void CEditCanvas::OnRButtonDblClk(uint32_t flags, IntPoint point) { ForwardMouse(&CGlyphTool::OnRButtonDblClk, flags, point); }

void CEditCanvas::OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags)
{
    if (!Forwarding()) return;
    // Return and Escape become OnOK and OnCancel, so the tool's OnKeyDown does not receive them
    // from here.
    if (virtualKey == VK_RETURN) {
        m_tool->OnOK();
    } else if (virtualKey == VK_ESCAPE) {
        m_tool->OnCancel();
    } else {
        m_tool->OnKeyDown(virtualKey, repeatCount, flags);
        UpdateStatus();
    }
}

bool CEditCanvas::OnSetCursor(IntPoint)
{
    if (Forwarding())
        m_tool->ApplyCursor();
    else
        setCursor(LoadMorvaneCursor(IDC_ARROW));
    return true;
}

bool CEditCanvas::OnMouseWheel(int32_t notches, uint32_t flags, IntPoint point)
{
    return m_frame != nullptr && m_frame->OnWheel(notches, flags, point);
}

void CEditCanvas::OnTimer(uint32_t id)
{
    // A tick of the scroll timer is a mouse move where the pointer is, so a
    // dragging tool takes another step (and scrolls again) while the user
    // holds the mouse still outside the window.
    if (id == SCROLL_TIMER_ID) DeliverMouseMoveAtLastPoint();
}

intptr_t CEditCanvas::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_GETDLGCODE:
        // Keeps a dialog from using Return, Escape, Tab and the arrows for itself; OnKeyDown
        // relies on the first two.
        return DLGC_WANTALLKEYS;
    case WM_DRAGQUERY:
    case WM_DRAGENTER:
    case WM_DRAGLEAVE:
    case WM_DRAGDROP:
        return m_frame != nullptr ? m_frame->OnCanvasMessage(message, wParam, lParam) : 0;
    default:
        return CDragDropWnd::WindowProc(message, wParam, lParam);
    }
}

// --- Moving nodes ------------------------------------------------------------------------------

OutlineHit CEditCanvas::HitTest(IntPoint point, uint32_t flags) const
{
    OutlineHit hit;
    // Without a glyph the hit keeps its default values.
    if (m_glyph == nullptr) return hit;
    hit.node = HitTestOutline(*m_glyph, m_context, kHitTolerance, ClampPoint(point.x, point.y), flags, hit.part,
                              hit.t, &m_edit);
    return hit;
}

IntRect CEditCanvas::GlyphViewRect()
{
    // Needs a bound glyph: m_glyph is dereferenced without a test, so the caller checks it first.
    ShortBox box;
    ComputeContextBounds(*m_glyph, m_context, box);
    return ViewRectOf(box);
}

bool CEditCanvas::StartNodeDrag(const OutlineHit& hit, IntPoint point, int32_t tag)
{
    if (m_glyph == nullptr || NodeDragRunning() || hit.node < 0 || hit.node >= m_glyph->NodeCount()) return false;
    // The undo state is recorded when the drag is kept: a drag cancelled,
    // or one that never moved, leaves no step that changes nothing.
    m_dragTag = tag;
    m_dragChanged = false;
    // Copied before BeginNodeDrag can touch the glyph; both cancelling and the undo state depend
    // on this copy.
    m_before = CGlyph::ConstructCopy(m_glyph);
    BeginNodeDrag(*m_glyph, m_edit, m_context, hit.node, hit.part, hit.t);
    m_grabView = point;
    m_grabFont = m_edit.drag ? m_edit.drag->C : ShortPoint();
    m_lastPainted = GlyphViewRect();
    return true;
}

void CEditCanvas::MoveNodeDrag(IntPoint point)
{
    if (m_glyph == nullptr || !NodeDragRunning()) return;
    // Measured from the grab point, not from the last move, so rounding does not add up over many
    // steps. If the grab maps to 100 and the pointer to 130, dx is 30, and a grabbed x of 250 goes
    // to 280.
    const int64_t dx = int64_t{m_mapping.XToDesign(point.x)} - m_mapping.XToDesign(m_grabView.x);
    const int64_t dy = int64_t{m_mapping.YToDesign(point.y)} - m_mapping.YToDesign(m_grabView.y);
    // Jitter before the first real movement does not count as a change. Once something has moved,
    // a zero offset must still go through, or the nodes could not return to their start.
    if (!m_dragChanged && dx == 0 && dy == 0) return;
    m_dragChanged = true;
    DragNodes(*m_glyph, m_edit, m_context, ClampPoint(m_grabFont.x + dx, m_grabFont.y + dy));
    const IntRect painted = ViewRectOf(m_context.bounds);
    // The old place is repainted to wipe the former outline, the new one to show the present
    // outline.
    if (!IsEmpty(m_lastPainted)) InvalidateRect(&m_lastPainted);
    if (!IsEmpty(painted)) {
        InvalidateRect(&painted);
        m_lastPainted = painted;
    }
}

void CEditCanvas::FinishNodeDrag()
{
    if (!NodeDragRunning()) return;
    // Moved into a local, so the copy is freed on each return and m_before is already empty when
    // the frame is called below.
    std::unique_ptr<CGlyph> before = std::move(m_before);
    m_edit.drag.reset();
    if (!m_dragChanged || m_glyph == nullptr) return;
    if (!IsEmpty(m_lastPainted)) InvalidateRect(&m_lastPainted);
    // The undo state is the glyph as the drag found it: the glyph holds that
    // state while the frame records it, then takes the dragged one back.
    std::unique_ptr<CGlyph> dragged = CGlyph::ConstructCopy(m_glyph);
    // The order matters. For a node dragged from 100 to 130, the glyph goes back to 100,
    // NotifyGlyphChanging runs, and the glyph returns to 130 before NotifyGlyphChanged.
    m_glyph->AssignGlyph(before.get());
    NotifyGlyphChanging(m_dragTag);
    m_glyph->AssignGlyph(dragged.get());
    NotifyGlyphChanged();
}

void CEditCanvas::CancelNodeDrag()
{
    if (!NodeDragRunning()) return;
    // The contents are assigned back into the same glyph object, so pointers to it remain valid.
    // The frame is not notified, as no undo state was recorded.
    if (m_glyph != nullptr) m_glyph->AssignGlyph(m_before.get());
    m_before.reset();
    m_edit.drag.reset();
    InvalidateAll();
}

// --- Text --------------------------------------------------------------------------------------

void StripBlanks(std::string& text)
{
    // Keeps bytes 0x21 to 0x7F, so spaces and control codes below 0x21 go, and so does each byte
    // of a multi-byte UTF-8 character: "A é1" becomes "A1".
    std::erase_if(text, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x21 || byte > 0x7F;
    });
}

}  // namespace morvane
