/*
 * Turns clicks on a glyph outline into contour edits for two sub-tools that share one base class.
 * Click hit-tests the outline and hands the node to the virtual PickLeft or PickRight; an override
 * calls BeginChange before it edits, and its result decides whether the canvas is repainted and
 * told. m_changed joins the edits of one tool's life into a single announced change, which
 * OnCancel relies on to undo them together. Both derived tools alter the canvas's view flags in
 * their constructors and give them back once, in RestoreView.
 */
#include "editor/tools/contourpick.h"

#include "editor/canvas/editcanvas.h"
#include "geometry/contours.h"
#include "geometry/nodeedit.h"
#include "geometry/hittest.h"
#include "model/glyph.h"
#include "model/outline.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

namespace morvane {

namespace {

constexpr int32_t kPickTolerance = 3;

ShortPoint PackedView(IntPoint point) { return ShortPoint(Saturate16(point.x), Saturate16(point.y)); }

}  // namespace

// An item is enabled only when the move would alter the order. With lastContour 2, contour 0 can
// go down or last, contour 2 up or first, contour 1 anywhere; a lone contour (0 of 0) gets no
// enabled item.
bool ContourMoveEnabled(uint32_t id, int32_t contour, int32_t lastContour)
{
    // Without this test a contour of -1 would count as lower than a lastContour of 0 and enable
    // the downward moves.
    if (contour < 0) return false;
    switch (id) {
    case ID_CONTOUR_MOVE_UP:
    case ID_CONTOUR_MAKE_FIRST:
        return contour > 0;
    case ID_CONTOUR_MOVE_DOWN:
    case ID_CONTOUR_MAKE_LAST:
        return contour < lastContour;
    default:
        return false;
    }
}

// Does no range check, so ContourMoveEnabled has to pass first: moving contour 0 up would give -1,
// which means the last place.
int32_t ContourMoveTarget(uint32_t id, int32_t contour)
{
    switch (id) {
    case ID_CONTOUR_MOVE_UP:
        return contour - 1;
    case ID_CONTOUR_MOVE_DOWN:
        return contour + 1;
    case ID_CONTOUR_MAKE_FIRST:
        return 0;
    default:
        return -1;
    }
}

// ---- CContourPickTool ----------------------------------------------------------------

CContourPickTool::CContourPickTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t tag, uint32_t cursor,
                                   uint32_t prompt, const char* caption)
    : CGlyphTool(canvas, previous), m_tag(tag), m_cursorId(cursor), m_prompt(prompt)
{
    // Without a frame m_panelOpen stays false, and neither OnOK nor the destructor posts the end
    // of the tool.
    if (IEditCanvasFrame* frame = canvas->Frame()) {
        frame->OpenToolPanel(IDD_CONTOUR_PICK_PANEL, caption);
        m_panelOpen = true;
    }
    LoadCursor();
    RefreshCursor();
    // Dragging stays set between clicks for the tool's whole life; RestoreView of the derived
    // tools clears it.
    SetDragging(true);
    canvas->ResetEditState();
    canvas->InvalidateAll();
}

CContourPickTool::~CContourPickTool()
{
    // The panel is still open here only if the tool ends without Finish, which closes it and
    // clears the flag.
    if (m_panelOpen) {
        ClosePanel();
        Canvas()->PostToolFinished();
    }
}

void CContourPickTool::LoadCursor() { SetCursorId(m_cursorId); }

uint32_t CContourPickTool::GetPromptId() const { return m_prompt; }

bool CContourPickTool::WantsRightButton(uint32_t, IntPoint) { return true; }

void CContourPickTool::OnLButtonDown(uint32_t, IntPoint point) { Click(true, point); }

void CContourPickTool::OnRButtonDown(uint32_t, IntPoint point) { Click(false, point); }

void CContourPickTool::Click(bool left, IntPoint point)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return;
    int32_t part = 0;
    double t = 1.0;
    const int32_t node = HitTestOutline(*c->Glyph(), c->Context(), kPickTolerance, PackedView(point),
                                        HIT_POINTS | HIT_SEGMENTS, part, t);
    if (node < 0) return;
    const bool changed = left ? PickLeft(node, part, t, point) : PickRight(node, part, t, point);
    Changed(changed);
}

// A button that a derived tool does not handle counts as no change, so Click neither repaints nor
// notifies.
bool CContourPickTool::PickLeft(int32_t, int32_t, double, IntPoint) { return false; }

bool CContourPickTool::PickRight(int32_t, int32_t, double, IntPoint) { return false; }

void CContourPickTool::RestoreView() {}

// Needs a glyph on the canvas, which the callers have checked. The announcement comes before the
// TrueType data is deleted, so the undo entry is recorded while the glyph is still whole.
void CContourPickTool::BeginChange()
{
    if (m_changed) return;
    Canvas()->NotifyGlyphChanging(m_tag);
    Canvas()->Glyph()->DeleteTrueTypeData();
    m_changed = true;
}

// The argument speaks for the current edit alone; m_changed stays as BeginChange left it.
void CContourPickTool::Changed(bool changed)
{
    if (!changed) return;
    Canvas()->InvalidateAll();
    Canvas()->NotifyGlyphChanged();
}

void CContourPickTool::ClosePanel()
{
    if (!m_panelOpen) return;
    // Cleared before the frame is called, so a nested call finds the panel closed already.
    m_panelOpen = false;
    if (IEditCanvasFrame* frame = Canvas()->Frame()) frame->CloseToolPanel();
}

void CContourPickTool::OnOK()
{
    m_finished = true;
    // Has to come before Finish, because ClosePanel clears the flag tested here.
    if (m_panelOpen) Canvas()->PostToolFinished();
    Finish();
}

void CContourPickTool::Finish()
{
    ClosePanel();
    CGlyphTool::Finish();
}

void CContourPickTool::OnCancel()
{
    m_finished = true;
    // With no change recorded, an undo would take back an edit made before this tool, so Cancel
    // then ends the tool as OK does.
    if (!m_changed) {
        OnOK();
        return;
    }
    // The frame's undo ends this tool (OnGlyphLeaving) and puts the glyph
    // back as it was before the first change.
    Canvas()->UndoLastChange();
}

// ---- CReverseTool --------------------------------------------------------------------

CReverseTool::CReverseTool(CEditCanvas* canvas, CGlyphTool* previous)
    : CContourPickTool(canvas, previous, REVERSE_CHANGE_TAG, IDC_REVERSE_TOOL, IDS_PROMPT_REVERSE, "Reverse")
{
    // The tool draws the direction marks itself, on every contour.
    m_arrowsWereOn = (canvas->ViewFlags() & VIEW_DIRECTION_ARROWS) != 0;
    canvas->SetViewFlags(canvas->ViewFlags() & ~static_cast<uint32_t>(VIEW_DIRECTION_ARROWS));
}

// The base destructor can no longer reach this override, so each derived tool restores the view in
// its own destructor.
CReverseTool::~CReverseTool() { RestoreView(); }

// A hit on a node or a segment will do, as only its contour matters. A second click on the same
// contour turns it back.
bool CReverseTool::PickLeft(int32_t node, int32_t, double, IntPoint)
{
    BeginChange();
    ReverseContour(*Canvas()->Glyph(), node);
    return true;
}

void CReverseTool::DrawFeedback(CDrawContext& dc)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return;
    c->Painter().DrawContourDirection(c->Context(), dc, PenSlot(GDI_PEN_RED));
}

void CReverseTool::RestoreView()
{
    // RestoreView may run before the destructor calls it again; a second run would overwrite view
    // flags changed in between.
    if (m_restored) return;
    m_restored = true;
    SetDragging(false);
    // The arrows come back only when the user had them on.
    CEditCanvas* c = Canvas();
    if (m_arrowsWereOn) c->SetViewFlags(c->ViewFlags() | VIEW_DIRECTION_ARROWS);
    c->InvalidateAll();
}

// ---- CStartpointTool -----------------------------------------------------------------

CStartpointTool::CStartpointTool(CEditCanvas* canvas, CGlyphTool* previous)
    : CContourPickTool(canvas, previous, STARTPOINT_CHANGE_TAG, IDC_STARTPOINT_TOOL, IDS_PROMPT_STARTPOINT,
                       "Set Startpoint")
{
    m_savedFlags = canvas->ViewFlags();
    // The exact value set is kept so that RestoreView can tell whether the flags were changed
    // since.
    m_setFlags = (m_savedFlags & ~static_cast<uint32_t>(VIEW_CONTROL_VECTORS | VIEW_CONNECTIONS)) | VIEW_NODES;
    canvas->SetViewFlags(m_setFlags);
    canvas->InvalidateAll();
}

CStartpointTool::~CStartpointTool() { RestoreView(); }

bool CStartpointTool::PickLeft(int32_t node, int32_t part, double t, IntPoint)
{
    // Only the node itself counts, and only when it is not its contour's
    // start already.
    CGlyph& glyph = *Canvas()->Glyph();
    if (part != HIT_PART_NODE || t != 1.0) return false;
    // Leaving before BeginChange means a click without effect creates no undo entry and keeps the
    // TrueType data.
    if (glyph.NodeAt(node)->Type() == NODE_QOFFCURVE || glyph.ContourStart(node) == node) return false;
    BeginChange();
    return SetContourStart(glyph, node) != 0;
}

bool CStartpointTool::PickRight(int32_t node, int32_t, double, IntPoint point)
{
    CEditCanvas* c = Canvas();
    const CGlyph& glyph = *c->Glyph();
    // These fields must be set before the menu is shown, since GetPopupItemState enables the items
    // from them.
    m_node = node;
    m_lastContour = ContourIndexOfNode(glyph, glyph.NodeCount() - 1);
    m_contour = ContourIndexOfNode(glyph, node);
    m_highlightFirst = glyph.ContourStart(node);
    m_highlightLast = glyph.ContourEnd(node);
    c->InvalidateAll();
    if (IEditCanvasFrame* frame = c->Frame())
        frame->ShowContextMenu(CONTEXT_MENU_CANVAS, ContextMenuRequest{point.x, point.y, 0, STARTPOINT_POPUP_MENU});
    // Opening the popup changes nothing; a chosen command announces its
    // own change.
    return false;
}

void CStartpointTool::GetPopupItemState(uint32_t id, bool& enabled, bool& checked)
{
    checked = false;
    enabled = ContourMoveEnabled(id, m_contour, m_lastContour);
}

// OnPopupClosed and OnCommand both call this, in either order; the second call finds -1 and does
// nothing. The picked node and contour survive for the command.
void CStartpointTool::ClearHighlight()
{
    if (m_highlightFirst < 0) return;
    m_highlightFirst = m_highlightLast = -1;
    Canvas()->InvalidateAll();
}

void CStartpointTool::OnPopupClosed() { ClearHighlight(); }

void CStartpointTool::OnCommand(uint32_t id)
{
    ClearHighlight();
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph() || !ContourMoveEnabled(id, m_contour, m_lastContour)) return;
    CGlyph& glyph = *c->Glyph();
    // The node was stored when the popup opened, so it is checked against the present node count.
    if (m_node < 0 || m_node >= glyph.NodeCount()) return;
    BeginChange();
    Changed(MoveContour(glyph, m_node, ContourMoveTarget(id, m_contour)) != 0);
    // The stored indices no longer fit the new order; at -1 a further command is refused until the
    // next right click.
    m_contour = m_lastContour = -1;
}

void CStartpointTool::DrawFeedback(CDrawContext& dc)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return;
    // A highlight that reaches past the present node count is skipped.
    if (m_highlightFirst >= 0 && m_highlightLast < c->Glyph()->NodeCount())
        for (int32_t n = m_highlightFirst; n <= m_highlightLast; ++n) c->Painter().HighlightNode(c->Context(), dc, n);
    c->Painter().DrawContourStarts(c->Context(), dc);
}

void CStartpointTool::RestoreView()
{
    if (m_restored) return;
    m_restored = true;
    SetDragging(false);
    // The user's flags come back unless the user changed them meanwhile.
    CEditCanvas* c = Canvas();
    if (c->ViewFlags() == m_setFlags) c->SetViewFlags(m_savedFlags);
    c->InvalidateAll();
}

}  // namespace morvane
