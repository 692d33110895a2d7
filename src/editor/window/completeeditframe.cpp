/*
 * Completes the glyph window's frame with rulers, layout, tool selection, context menus and the
 * lines dragged out of the rulers. Canvas requests come in by direct call or as messages through
 * WindowProc; for a context menu both routes meet in OnCanvasRequest, which fills in defaults
 * before the popup table is searched. Ruler presses go through OnRulerPressed to a function that
 * either starts a tool or refuses and releases the ruler. Commands and menu items ask for the
 * current tool when they run, since it can change in between.
 */
#include "editor/window/completeeditframe.h"

#include <algorithm>
#include <map>
#include <utility>

#include <QMenu>

#include "editor/canvas/editcanvas.h"
#include "editor/window/zoombar.h"
#include "editor/tools/contourtool.h"
#include "editor/tools/glyphtool.h"
#include "editor/tools/toolmath.h"
#include "model/glyph.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/options.h"
#include "editor/tools/edittool.h"
#include "editor/tools/erasetool.h"
#include "editor/tools/guidepairtool.h"
#include "editor/tools/linetools.h"
#include "editor/tools/metertool.h"
#include "platform/childframe.h"
#include "platform/commands.h"
#include "platform/scrollbar.h"
#include "platform/system.h"
#include "platform/window.h"
#include "shell/messages.h"

namespace morvane {

namespace {

using PopupKey = std::pair<int32_t, int32_t>;

// Built at the first call and shared by all frames, keyed by menu id and submenu. An item with id
// 0 is a separator.
std::map<PopupKey, std::vector<CCompleteEditFrame::PopupItem>>& Popups()
{
    static std::map<PopupKey, std::vector<CCompleteEditFrame::PopupItem>> popups = {
        {{198, 1},
         {{57643, "&Undo"},
          {57644, "&Redo"},
          {0, ""},
          {32894, "Re&move Overlap"},
          {32974, "Snap to &Guides"},
          {32885, "Remove &Hints"},
          {32816, "&Autohinting"},
          {0, ""},
          {32830, "Transform S&election"},
          {32817, "Re&verse Contours"},
          {32818, "Set &Startpoint"}}},
    };
    return popups;
}

// Both ends belong to the range: 41000 is still a tool command.
bool IsToolCommand(uint32_t id) { return id >= ID_TOOL_COMMAND_FIRST && id <= 41000; }

}  // namespace

CCompleteEditFrame::CCompleteEditFrame(IChildWindowHost* host, QWidget* parent) : CEditFrame(host, parent)
{
    RegisterLineTools();
}

CCompleteEditFrame::~CCompleteEditFrame() = default;

void CCompleteEditFrame::RegisterPopup(int32_t menuId, int32_t submenu, std::vector<PopupItem> items)
{
    // Replaces the whole item list if the key is already registered.
    Popups()[{menuId, submenu}] = std::move(items);
}

bool CCompleteEditFrame::CreateBars()
{
    if (!CreateToolBar()) return false;
    // A frame without a tool bar is valid and simply gets no zoom bar.
    if (FrameToolBar() == nullptr) return true;
    return CreateZoomBar();
}

void CCompleteEditFrame::CreateRulers()
{
    // The three are created together, so elsewhere a null test of m_hRuler stands for all of them.
    m_hRuler = new CHRulerWnd(*this, m_body);
    m_vRuler = new CVRulerWnd(*this, m_body);
    m_corner = new CRulerCornerWnd(*this, m_body);
}

bool CCompleteEditFrame::IsToolButtonChecked(uint32_t id) const
{
    return FrameToolBar() != nullptr && FrameToolBar()->IsButtonChecked(id);
}

void CCompleteEditFrame::LayoutChildren(int32_t type, int32_t cx, int32_t cy)
{
    // The first size is recorded as the last one, so the first layout does not count as a resize
    // and does not refit the view.
    if (!m_laidOut) {
        m_lastWidth = static_cast<int16_t>(cx);
        m_lastHeight = static_cast<int16_t>(cy);
        m_laidOut = true;
    }
    // Returning here leaves the remembered size alone, so a size change is still noticed at the
    // next full layout.
    if (type == 1 || m_canvas == nullptr || m_hRuler == nullptr) return;
    const RulerThickness ruler = RulerThicknessForLabels();
    // A ruler is at least 16 pixels and as thick as a scroll bar, and grows with its labels: with
    // a scroll bar of 17 and labels needing 24 it gets 24.
    const int32_t rw = std::max({GetSystemMetrics(SM_CXHSCROLL), 16, ruler.vertical});
    const int32_t rh = std::max({GetSystemMetrics(SM_CYVSCROLL), 16, ruler.horizontal});
    const int32_t sw = GetSystemMetrics(SM_CXHSCROLL);
    const int32_t sh = GetSystemMetrics(SM_CYVSCROLL);
    // The tool bar sits above the body, outside it.
    FrameLayout l = ComputeFrameLayout(cx, cy, rw, rh, sw, sh, 0);
    auto place = [](QWidget* w, const ChildPlace& p) {
        // A window smaller than its rulers and scroll bars can yield negative sizes, which become
        // 0.
        w->setGeometry(p.x, p.y, std::max(p.width, 0), std::max(p.height, 0));
    };
    place(m_hScroll, l.hScroll);
    place(m_vScroll, l.vScroll);
    place(m_corner, l.corner);
    place(m_hRuler, l.hRuler);
    place(m_vRuler, l.vRuler);
    place(m_canvas, l.canvas);
    // Runs after the canvas has its new geometry, and only for a real change of size, so a
    // repeated layout keeps the user's zoom and position.
    if ((cx != m_lastWidth || cy != m_lastHeight) && !ZoomPending()) FitView();
    m_hScroll->update();
    m_lastWidth = static_cast<int16_t>(cx);
    m_lastHeight = static_cast<int16_t>(cy);
}

// The meaning of request depends on kind: for 1 it is a zoom preset number, for 2 the address of a
// ContextMenuRequest that must stay valid during the call.
void CCompleteEditFrame::OnCanvasRequest(int32_t kind, intptr_t request)
{
    if (kind == 1) {
        ApplyZoomPreset(static_cast<int32_t>(request));
    } else if (kind == 2 && request != 0) {
        // Works on a copy, so the defaults for negative ids do not reach the caller's request.
        ContextMenuRequest r = *reinterpret_cast<const ContextMenuRequest*>(request);
        if (r.submenu < 0) r.submenu = m_contextSubmenu;
        if (r.menuId < 0) r.menuId = m_contextMenuId;
        ShowContextMenu(r);
    }
}

std::string CCompleteEditFrame::PaneText(bool x) const
{
    CGlyphTool* tool = Tool();
    if (tool == nullptr || !HasGlyph()) return {};
    int32_t vx = 0;
    int32_t vy = 0;
    std::string textX;
    std::string textY;
    const uint32_t bits = tool->GetStatusValues(vx, vy, textX, textY);
    const uint32_t valueBit = x ? STATUS_X_VALID : STATUS_Y_VALID;
    const uint32_t textBit = x ? STATUS_X_TEXT : STATUS_Y_TEXT;
    if ((bits & (valueBit | textBit)) == 0) return {};
    // A valid number wins over a text: 120 in x gives "X: 120". A tool that sets only the text
    // bit, as the vertical link tool does, has to supply its own label.
    if (bits & valueBit) return std::string(x ? "X: " : "Y: ") + std::to_string(x ? vx : vy);
    return x ? textX : textY;
}

std::string CCompleteEditFrame::UpdateXPane() const { return PaneText(true); }
std::string CCompleteEditFrame::UpdateYPane() const { return PaneText(false); }

void CCompleteEditFrame::SetCurrentObject(int32_t kind, int32_t index)
{
    if (m_canvas != nullptr) m_canvas->SetCurrentObject(kind, index);
}

void CCompleteEditFrame::OnViewScrolled(int32_t dx, int32_t dy)
{
    // Horizontal scrolling shifts only the horizontal ruler's scale, vertical scrolling only the
    // vertical one's.
    if (dx != 0) m_hRuler->InvalidateRect(nullptr);
    if (dy != 0) m_vRuler->InvalidateRect(nullptr);
}

void CCompleteEditFrame::StartZoomTool()
{
    CEditFrame::StartZoomTool();
    if (CZoomBar* bar = ZoomBar()) bar->ShowChoice(0);
}

void CCompleteEditFrame::FitView()
{
    CEditFrame::FitView();
    // Asked after the base has fitted the view, so the bar shows the preset that results.
    if (CZoomBar* bar = ZoomBar()) bar->ShowChoice(ZoomPreset());
    RepaintRulers();
}

void CCompleteEditFrame::RepaintRulers()
{
    if (m_hRuler == nullptr) return;
    m_hRuler->InvalidateRect(nullptr);
    m_vRuler->InvalidateRect(nullptr);
    // Both rulers are marked first and then painted at once, without waiting for the next paint
    // message.
    m_hRuler->UpdateWindow();
    m_vRuler->UpdateWindow();
}

// ---- Tools ------------------------------------------------------------------------

namespace {

// The tool of a kind; null while that tool is not there. The tool commands
// of such a kind stay disabled.
std::unique_ptr<CGlyphTool> MakeFrameTool(int32_t kind, CEditCanvas* canvas)
{
    // The previous tool is null because these tools are installed in place of the current one, not
    // on top of it.
    switch (kind) {
    case TOOL_KIND_EDIT:
        return std::make_unique<CEditTool>(canvas, nullptr);
    case TOOL_KIND_ERASER:
        return std::make_unique<CEraseTool>(canvas, nullptr);
    case TOOL_KIND_CONTOUR:
        return std::make_unique<CContourTool>(canvas, nullptr);
    case TOOL_KIND_METER:
        return std::make_unique<CMeterTool>(canvas, nullptr);
    default:
        return nullptr;
    }
}

}  // namespace

bool CCompleteEditFrame::ToolKindAvailable(int32_t kind)
{
    // Keep this list in step with MakeFrameTool, or a command is enabled for a tool that cannot be
    // made.
    switch (kind) {
    case TOOL_KIND_EDIT:
    case TOOL_KIND_ERASER:
    case TOOL_KIND_CONTOUR:
    case TOOL_KIND_METER:
        return true;
    default:
        return false;
    }
}

bool CCompleteEditFrame::SelectToolOfKind(int32_t kind)
{
    if (m_canvas == nullptr) return false;
    // The tool is made before anything changes, so a kind that is not there leaves the installed
    // tool, the command mode and m_toolKind as they were.
    std::unique_ptr<CGlyphTool> tool = MakeFrameTool(kind, m_canvas);
    if (!tool) {
        if (kind != TOOL_KIND_EDIT) return false;
        // Until the Edit tool is there the window rests on the plain tool,
        // which does nothing with the pointer but ends the zoom marquee.
        tool = std::make_unique<CGlyphTool>(m_canvas, nullptr);
    }
    m_canvas->InstallTool(std::move(tool));
    m_commandMode = COMMAND_MODE_NONE;
    m_toolKind = kind;
    return true;
}

bool CCompleteEditFrame::SelectEditTool() { return SelectToolOfKind(TOOL_KIND_EDIT); }
bool CCompleteEditFrame::SelectEraseTool() { return SelectToolOfKind(TOOL_KIND_ERASER); }
bool CCompleteEditFrame::SelectContourTool() { return SelectToolOfKind(TOOL_KIND_CONTOUR); }
bool CCompleteEditFrame::SelectMeterTool() { return SelectToolOfKind(TOOL_KIND_METER); }

// ---- Context menu -----------------------------------------------------------------

void CCompleteEditFrame::ShowContextMenu(const ContextMenuRequest& request)
{
    // Still negative after OnCanvasRequest's defaults means there is no menu to show.
    if (request.menuId < 0 || m_canvas == nullptr) return;
    auto it = Popups().find({request.menuId, request.submenu});
    if (it == Popups().end()) return;
    QMenu menu;
    for (const PopupItem& item : it->second) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        if (IsToolCommand(item.id)) {
            // The tool's own items: its state, its command.
            const uint32_t id = item.id;
            // The handlers are added while the menu is built and capture the id by value, as item
            // is only a loop reference. They look the tool up when called, so a tool installed
            // later is the one that answers.
            Router().Add(
                id, [this, id] { PanelCommand(id); },
                [this, id](CCmdUI& ui) {
                    // Without a tool the item stays disabled and unchecked.
                    bool enabled = false;
                    bool checked = false;
                    if (CGlyphTool* tool = Tool()) tool->GetPopupItemState(id, enabled, checked);
                    ui.Enable(enabled);
                    ui.SetCheck(checked ? 1 : 0);
                });
        }
        menu.addAction(Router().Action(item.id, item.text));
    }
    // A key handled while the menu is up may end the tool that asked for
    // it: its choice then goes nowhere.
    CGlyphTool* asking = Tool();
    // Taken before the menu opens, because the pointer alone cannot tell afterwards whether the
    // tool still exists. With no tool at the start the watch is not consulted and the choice is
    // carried out.
    const LifeWatch alive = asking != nullptr ? asking->Watch() : LifeWatch();
    const uint32_t chosen = Router().TrackPopupMenu(menu, m_canvas->mapToGlobal(QPoint(request.x, request.y)), false);
    if (asking != nullptr && !alive) return;
    if (chosen != 0) Router().Execute(chosen);
    // Fetched again, since the command just executed may have replaced the tool.
    if (CGlyphTool* after = Tool()) after->OnPopupClosed();
}

// ---- Ruler drags ------------------------------------------------------------------

const CViewMapping* CCompleteEditFrame::RulerMapping() const
{
    return HasGlyph() ? &m_canvas->Mapping() : nullptr;
}

void CCompleteEditFrame::RefuseRulerDrag(int32_t ruler)
{
    MessageBeep(kBeepStop);
    // Releases the ruler's pressed look, as no tool has started that would do it later.
    UpdateRulers(ruler);
}

bool CCompleteEditFrame::DragNewLine(int32_t ruler, uint32_t keyFlags)
{
    if (!HasGlyph()) return false;
    // CTRL asks for a hint, otherwise the line is a guide.
    const bool hint = (keyFlags & MK_CONTROL) != 0;
    const int32_t axis = ruler == RULER_HORIZONTAL ? HINT_AXIS_H : HINT_AXIS_V;
    // Where the ruler was pressed, in canvas pixels.
    CRulerWndBase& pressed = ruler == RULER_HORIZONTAL ? static_cast<CRulerWndBase&>(*m_hRuler) : *m_vRuler;
    const IntPoint at = pressed.LastPointerPosition();
    // The press is in the ruler's own coordinates; going through global ones turns it into canvas
    // pixels, whatever the layout between the two widgets.
    const QPoint pointer = m_canvas->mapFromGlobal(pressed.mapToGlobal(QPoint(at.x, at.y)));
    // A kind of line that is not displayed cannot be dragged out. The test comes first, so
    // StartRulerLine is not called in that case.
    if (!TestViewFlag(hint ? VIEW_HINTS : VIEW_GUIDES) ||
        !StartRulerLine(m_canvas, axis, hint, IntPoint(pointer.x(), pointer.y()))) {
        RefuseRulerDrag(ruler);
        return false;
    }
    return true;
}

bool CCompleteEditFrame::DragNewHGuide(uint32_t keyFlags) { return DragNewLine(RULER_HORIZONTAL, keyFlags); }

bool CCompleteEditFrame::DragNewVGuide(uint32_t keyFlags) { return DragNewLine(RULER_VERTICAL, keyFlags); }

bool CCompleteEditFrame::DragNewGuidePair()
{
    // A current tool is required because the guide pair tool takes it as the one before it.
    if (!HasGlyph() || !TestViewFlag(VIEW_GUIDES) || Tool() == nullptr) {
        RefuseRulerDrag(RULER_CORNER);
        return false;
    }
    m_canvas->StartSubTool(std::make_unique<CGuidePairTool>(m_canvas, Tool(), Glyph()->Guides()));
    return true;
}

void CCompleteEditFrame::OnRulerPressed(int32_t ruler, uint32_t keyFlags)
{
    if (ruler == RULER_HORIZONTAL)
        DragNewHGuide(keyFlags);
    else if (ruler == RULER_VERTICAL)
        DragNewVGuide(keyFlags);
    else
        DragNewGuidePair();
}

void CCompleteEditFrame::OnRulerReleased(int32_t ruler, uint32_t, QPoint)
{
    // A drag that made something ends in its tool, which releases the
    // ruler; this release had nothing to drag.
    UpdateRulers(ruler);
}

// ---- The canvas's requests --------------------------------------------------------

void CCompleteEditFrame::OnViewMoved()
{
    if (m_hRuler != nullptr) {
        m_hRuler->InvalidateRect(nullptr);
        m_vRuler->InvalidateRect(nullptr);
    }
    UpdateScrollBars();
}

void CCompleteEditFrame::UpdateRulers(int32_t code)
{
    if (m_hRuler == nullptr) return;
    // The ruler constants are passed in here as codes too. Codes 1 to 3 release a pressed ruler or
    // the corner, 4 to 6 repaint both rulers, the horizontal or the vertical one, and others do
    // nothing.
    switch (code) {
    case 1:
        m_hRuler->SetPressed(false);
        break;
    case 2:
        m_vRuler->SetPressed(false);
        break;
    case 3:
        m_corner->SetPressed(false);
        break;
    case 4:
        m_hRuler->InvalidateRect(nullptr);
        m_vRuler->InvalidateRect(nullptr);
        break;
    case 5:
        m_hRuler->InvalidateRect(nullptr);
        break;
    case 6:
        m_vRuler->InvalidateRect(nullptr);
        break;
    default:
        break;
    }
}

void CCompleteEditFrame::ShowContextMenu(int32_t kind, const ContextMenuRequest& request)
{
    // Takes the same route as the message. The address is good because the call returns before the
    // request goes out of scope.
    OnCanvasRequest(kind, reinterpret_cast<intptr_t>(&request));
}


// ---- Messages ---------------------------------------------------------------------

intptr_t CCompleteEditFrame::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_SHOWCONTEXTMENU:
        // lParam may carry an address, so the sender has to keep the request alive until this
        // returns; the menu is tracked inside the call.
        OnCanvasRequest(static_cast<int32_t>(wParam), lParam);
        return 0;
    case WM_TOOLFINISHED:
        OnToolFinished();
        return 0;
    default:
        return CEditFrame::WindowProc(message, wParam, lParam);
    }
}

}  // namespace morvane
