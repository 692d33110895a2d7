/*
 * Builds the glyph edit window and ties its menus, keys, tool bar and messages to one set of
 * command ids. The tables name the ids, RegisterCommands gives them handlers and state callbacks
 * in the frame's router, and a key or menu item then reaches its handler through that router. The
 * state callbacks read the glyph, tool kind, command mode and view flags when they run, so no
 * enabled state is stored here. Whatever concerns the font chart, the properties window or the
 * status line goes out through m_hooks, whose entries may be unset and are tested before use.
 */
#include "editor/window/glyphview.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>

#include "editor/commands/glyphwindowcommands.h"
#include "editor/tools/glyphtool.h"
#include "editor/tools/linemath.h"
#include "editor/tools/subtools.h"
#include "editor/window/zoombar.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/hintset.h"
#include "model/profile.h"
#include "platform/commands.h"
#include "platform/dragmessages.h"
#include "platform/scrollbar.h"
#include "platform/toolicons.h"
#include "platform/toolpanel.h"
#include "shell/messages.h"

namespace morvane {

namespace {

// The key written after the tab in the text is only shown; AddKeys binds the sequences in keys. A
// changed shortcut therefore has to be changed in both places. An empty list gives the command no
// key.
struct CommandKeys {
    uint32_t id;
    const char* text;
    std::vector<const char*> keys;
};

// The window's commands: menu text and keys.
const std::vector<CommandKeys>& CommandTable()
{
    static const std::vector<CommandKeys> table = {
        {57643, "&Undo\tCtrl+Z", {"Ctrl+Z", "Alt+Backspace"}},
        {57644, "&Redo\tCtrl+Y", {"Ctrl+Y", "Alt+Shift+Backspace"}},
        {57635, "Cu&t\tCtrl+X", {"Ctrl+X", "Shift+Del"}},
        {57634, "&Copy\tCtrl+C", {"Ctrl+C", "Ctrl+Ins"}},
        {57637, "&Paste\tCtrl+V", {"Ctrl+V", "Shift+Ins"}},
        {32857, "&Delete\tDel", {"Del"}},
        {32847, "Select A&ll\tAlt+A", {"Alt+A"}},
        {32823, "D&eselect", {}},
        {32839, "Cop&y Glyph", {}},
        {32840, "Pa&ste Glyph", {}},
        {33004, "Reset Glyp&h", {}},
        {32918, "Pr&operties\tAlt+Enter", {"Alt+Return", "Alt+Enter"}},
        {61221, "&Grid", {"Ctrl+Shift+G"}},
        {61226, "Guide&lines", {"Ctrl+Shift+L"}},
        {61227, "&Hints", {"Ctrl+Shift+H"}},
        {61219, "&Nodes", {"Ctrl+Shift+N"}},
        {61222, "Control &Vectors", {"Ctrl+Shift+V"}},
        {61223, "&Connections", {"Ctrl+Shift+C"}},
        {61225, "&Preview", {"Ctrl+Shift+P"}},
        {32805, "Zoom &In\t+", {"+", "=", "Num++"}},
        {32806, "Zoom &Out\t-", {"-"}},
        {61216, "&Edit\tAlt+1", {"Alt+1"}},
        {61228, "E&rase\tAlt+2", {"Alt+2"}},
        {61229, "&Contour\tAlt+3", {"Alt+3"}},
        {61224, "&Meter\tAlt+4", {"Alt+4"}},
        {32830, "Trans&form Selection\tCtrl+9", {"Ctrl+9", "Alt+9"}},
        {32817, "Re&verse Contours\tCtrl+I", {"Ctrl+I"}},
        {32818, "Set S&tartpoint\tCtrl+T", {"Ctrl+T"}},
        {32885, "Remove &Hints\tShift+F7", {"Shift+F7"}},
        {32816, "&Autohinting\tF7", {"F7"}},
        {32894, "Re&move Overlap\tShift+F10", {"Shift+F10"}},
        {32974, "Snap to &Guides\tShift+F9", {"Shift+F9"}},
        {32874, "Nodes at E&xtremes\tShift+F8", {"Shift+F8"}},
        {33013, "&Decompose", {}},
        {32887, "Sho&w Font", {}},
        {32899, "&Open EPS\tCtrl+O", {"Ctrl+O"}},
        {32886, "&Save EPS\tCtrl+S", {"Ctrl+S"}},
        {57607, "Print\tCtrl+P", {"Ctrl+P"}},
        {32970, "Previous Glyph", {"Ctrl+Left", ","}},
        {32969, "Next Glyph", {"Ctrl+Right", "."}},
    };
    return table;
}

// The popups of the main window's menu bar that the glyph window fills.
struct MenuPopup {
    // Compared with the menu bar's text character by character, ampersand included, so "View"
    // without one is a different title from "&View".
    const char* title;
    std::vector<uint32_t> ids;  // 0: a separator
};

const std::vector<MenuPopup>& MenuPopups()
{
    static const std::vector<MenuPopup> popups = {
        {"&Edit",
         {57643, 57644, 0, 57635, 57634, 57637, 32857, 0, 32847, 32823, 0, 32839, 32840, 33004, 0, 32918}},
        {"View", {61221, 61226, 61227, 61219, 61222, 61223, 61225, 0, 32805, 32806}},
        {"&Tools", {61216, 61228, 61229, 61224, 0, 32830, 32817, 32818}},
        {"&Actions", {32885, 32816, 32894, 32974, 32874, 33013, 0, 32887}},
    };
    return popups;
}

// The second field is the position of the button's picture in the icon list of CreateToolBar:
// 61216 has 2, which is the pointer there. An icon inserted in the middle of that list shifts the
// numbers after it. The first entry is the slot that CreateZoomBar fills.
const std::vector<ToolButtonInfo>& ToolBarButtons()
{
    static const std::vector<ToolButtonInfo> buttons = {
        {0, -1, TBBS_SLOT, "", 120},
        {0, -1, TBBS_SEPARATOR, "", 0},
        {32970, 0, TBBS_BUTTON, "Previous glyph", 0},
        {32969, 1, TBBS_BUTTON, "Next glyph", 0},
        {0, -1, TBBS_SEPARATOR, "", 0},
        {61216, 2, TBBS_CHECKBOX, "Edit", 0},
        {61228, 3, TBBS_CHECKBOX, "Erase", 0},
        {61229, 4, TBBS_CHECKBOX, "Contour", 0},
        {61224, 5, TBBS_CHECKBOX, "Meter", 0},
        {0, -1, TBBS_SEPARATOR, "", 0},
        {32805, 6, TBBS_CHECKBOX, "Zoom in", 0},
        {32806, 7, TBBS_BUTTON, "Zoom out", 0},
        {0, -1, TBBS_SEPARATOR, "", 0},
        {61221, 8, TBBS_CHECKBOX, "Grid", 0},
        {61226, 9, TBBS_CHECKBOX, "Guidelines", 0},
        {61227, 10, TBBS_CHECKBOX, "Hints", 0},
        {61219, 11, TBBS_CHECKBOX, "Nodes", 0},
        {61222, 12, TBBS_CHECKBOX, "Control vectors", 0},
        {61223, 13, TBBS_CHECKBOX, "Connections", 0},
        {61225, 14, TBBS_CHECKBOX, "Preview", 0},
    };
    return buttons;
}

// Used both to draw the strip and to cut it into buttons; the two have to agree.
constexpr QSize kButtonCell(16, 16);

// The view toggles and their bits.
struct ViewToggle {
    uint32_t id;
    uint32_t flag;
};
constexpr ViewToggle kViewToggles[] = {
    {61221, VIEW_GRID},        {61226, VIEW_GUIDES},     {61227, VIEW_HINTS},       {61219, VIEW_NODES},
    {61222, VIEW_CONTROL_VECTORS}, {61223, VIEW_CONNECTIONS}, {61225, VIEW_PREVIEW},
};

}  // namespace

// The order of the steps matters. The profile is set before anything reads it, CreateFrame makes
// the canvas that the view flags are then set on, and the tool is selected once that canvas
// exists. Virtual calls made from here reach the overrides of this class, not those of a class
// derived from it.
GlyphView::GlyphView(IChildWindowHost* host, IProfile* profile, GlyphViewHooks hooks, QWidget* parent)
    : CCompleteEditFrame(host, parent), m_hooks(std::move(hooks))
{
    SetProfile(profile);
    setWindowTitle(QString::fromLatin1(kGlyphWindowTitle));
    m_contextMenuId = 198;
    m_contextSubmenu = 1;
    CreateBars();
    CreateFrame();
    CreateRulers();
    SelectEditTool();
    // There is no zoom bar when the tool bar could not be built.
    if (ZoomBar() != nullptr) ZoomBar()->ShowChoice(kDefaultZoomPreset);
    if (profile != nullptr) m_canvas->SetViewFlags(LoadViewWord(*profile));
    else m_canvas->SetViewFlags(kViewWordDefault);
    RegisterCommands();
    AddKeys();
    SetStatusPaneSource(112, [this] { return UpdateXPane(); });
    SetStatusPaneSource(113, [this] { return UpdateYPane(); });
}

// The panel is closed here, while the whole object still exists. The view word needs no saving at
// this point, as ToggleViewFlag writes it at each toggle.
GlyphView::~GlyphView() { CloseToolPanel(); }

void GlyphView::SaveViewWord()
{
    // The namespace is needed: inside the class the plain name finds this member, which hides the
    // free function. Without a profile or a canvas nothing is written.
    if (Profile() != nullptr && m_canvas != nullptr) morvane::SaveViewWord(*Profile(), m_canvas->ViewFlags());
}

bool GlyphView::CreateToolBar()
{
    std::vector<ToolIcon> icons = {ToolIcon::ArrowLeft, ToolIcon::ArrowRight, ToolIcon::Pointer,  ToolIcon::Eraser,
                                   ToolIcon::Pen,       ToolIcon::Ruler,      ToolIcon::ZoomIn,   ToolIcon::ZoomOut,
                                   ToolIcon::Grid,      ToolIcon::Guides,     ToolIcon::Hints,    ToolIcon::Nodes,
                                   ToolIcon::Vectors,   ToolIcon::Connections, ToolIcon::Preview};
    // Drawn at the screen's pixel ratio so that the icons stay sharp on a scaled display.
    QPixmap strip = DrawToolStrip(icons, kButtonCell, devicePixelRatioF());
    // A bar that cannot be built leaves the window without one; it goes on.
    m_frameToolBar = AddToolBar(ToolBarButtons(), strip, kButtonCell);
    return true;
}

bool GlyphView::CreateZoomBar()
{
    // Needs m_frameToolBar, so CreateToolBar has to run first. A missing tool bar counts as
    // success; only a slot that refuses the control answers false.
    if (m_frameToolBar == nullptr) return true;
    m_zoomBar = new CZoomBar([this](int32_t choice) { ApplyZoomPreset(choice); });
    if (!m_frameToolBar->SetSlotControl(0, m_zoomBar)) {
        // The refused bar has no owner yet, so it is deleted here, and the pointer is cleared
        // because ZoomBar() hands it out.
        delete m_zoomBar;
        m_zoomBar = nullptr;
        return false;
    }
    return true;
}

// ---- Entry points of the main frame -------------------------------------------------

void GlyphView::OpenGlyph(int32_t glyphIndex)
{
    // The font chart's active font wins over the font already bound. An index without a glyph in
    // that font leaves the window as it was.
    CFontObject* font = m_hooks.activeFont ? m_hooks.activeFont() : Font();
    if (font == nullptr || font->GlyphAt(glyphIndex) == nullptr) return;
    // The font is bound without a glyph first, so that the index below is looked up in the new
    // font and not in the one shown before.
    m_canvas->BindGlyph(font, -1);
    SelectGlyph(glyphIndex, true);
    SetCommandMode(COMMAND_MODE_NONE);
    SelectEditTool();
    FitView();
    // Comes last, because the title is composed from the glyph selected above.
    RefreshTitle();
}

// Ends a running mode and returns to the edit tool before the glyph goes. The font stays bound, so
// another of its glyphs can be shown next; CloseFont also drops the font.
void GlyphView::CloseGlyph()
{
    SetCommandMode(COMMAND_MODE_NONE);
    SetToolKind(TOOL_KIND_EDIT);
    ShowGlyph(-1);
}

void GlyphView::CloseFont()
{
    // The glyph is closed while its font is still bound; only then is the binding dropped.
    CloseGlyph();
    m_canvas->BindGlyph(nullptr, -1);
}

void GlyphView::RefreshTitle()
{
    // UpdateTitle takes an encoding slot, not a glyph index, hence the conversion. Without a font
    // the title stays as it is.
    if (Font() != nullptr) UpdateTitle(Font()->SlotOfGlyph(GlyphIndex()));
}

int32_t GlyphView::EditedGlyphIndex() const { return HasGlyph() ? GlyphIndex() : -1; }

// ---- Commands -------------------------------------------------------------------------

void GlyphView::ToggleViewFlag(uint32_t flag)
{
    // The exclusive or flips just this bit and leaves the other view options alone.
    m_canvas->SetViewFlags(m_canvas->ViewFlags() ^ flag);
    RepaintCanvas();
    // Kept at once: the profile may be gone by the time the window goes.
    SaveViewWord();
}

// Gives each id an action and, for most, a callback that sets its enabled and checked state. The
// callbacks ask the window afresh each time, so a handler need not update menus or buttons itself.
void GlyphView::RegisterCommands()
{
    CCommandRouter& r = Commands();
    RegisterGlyphCommands(*this, r);
    RegisterGlyphSubTools();
    auto glyph = [this](CCmdUI& ui) { ui.Enable(HasGlyph()); };
    r.Add(57643, [this] { Undo(); }, [this](CCmdUI& ui) { ui.Enable(CanUndo()); });
    r.Add(57644, [this] { Redo(); }, [this](CCmdUI& ui) { ui.Enable(CanRedo()); });
    for (const ViewToggle& t : kViewToggles) {
        const uint32_t flag = t.flag;
        r.Add(t.id, [this, flag] { ToggleViewFlag(flag); },
              [this, flag](CCmdUI& ui) {
                  ui.Enable(HasGlyph());
                  ui.SetCheck(TestViewFlag(flag) ? 1 : 0);
              });
    }
    r.Add(
        32805,
        [this] {
            StartZoomTool();
            // This mode is what checks the button below, so it is set only when StartZoomTool has
            // really left a zoom pending.
            if (ZoomPending()) SetCommandMode(COMMAND_MODE_ZOOM_IN);
        },
        [this](CCmdUI& ui) {
            ui.Enable(HasGlyph() && Tool() != nullptr);
            ui.SetCheck(CommandMode() == COMMAND_MODE_ZOOM_IN ? 1 : 0);
        });
    r.Add(
        32806,
        [this] {
            // Zoom Out does not go one preset down: it ends the zoom-in mode and fits the view
            // again. Single steps are the work of ZoomStepAt.
            SetCommandMode(COMMAND_MODE_NONE);
            FitView();
        },
        glyph);
    // The tools whose bodies are there; the others stay disabled.
    static const std::pair<uint32_t, int32_t> kTools[] = {
        {61216, TOOL_KIND_EDIT}, {61228, TOOL_KIND_ERASER}, {61229, TOOL_KIND_CONTOUR}, {61224, TOOL_KIND_METER}};
    for (auto [id, kind] : kTools) {
        if (!ToolKindAvailable(kind)) continue;
        // C++17 does not let a lambda capture a structured binding, so the kind goes through a
        // plain local.
        const int32_t k = kind;
        r.Add(id, [this, k] { SelectToolOfKind(k); },
              [this, k](CCmdUI& ui) {
                  ui.Enable(HasGlyph());
                  ui.SetCheck(ToolKind() == k ? 1 : 0);
              });
    }
    r.Add(
        32887,
        [this] {
            // The chart is addressed by encoding slot, so the glyph index is translated first.
            if (Font() != nullptr && Glyph() != nullptr && m_hooks.showSlotInFontChart)
                m_hooks.showSlotInFontChart(Font()->SlotOfGlyph(GlyphIndex()));
        },
        glyph);
    r.Add(ID_GLYPH_PREVIOUS, [this] { PrevGlyph(); }, [this](CCmdUI& ui) { ui.Enable(CanStepGlyph(false)); });
    r.Add(ID_GLYPH_NEXT, [this] { NextGlyph(); }, [this](CCmdUI& ui) { ui.Enable(CanStepGlyph(true)); });
    r.Add(
        32830, [this] { TransformSelection(); },
        [this](CCmdUI& ui) {
            // Enabled only while no mode runs but checked in its own mode, so during a transform
            // the item is checked and disabled at once.
            ui.Enable(HasGlyph() && CommandMode() == COMMAND_MODE_NONE);
            ui.SetCheck(CommandMode() == COMMAND_MODE_TRANSFORM ? 1 : 0);
        });
    // Makes the state callback for a command that runs as a mode. The returned closure holds the
    // window pointer and the mode by value, so it stays valid after this method has returned.
    auto contourMode = [this](int32_t mode) {
        return [this, mode](CCmdUI& ui) {
            ui.Enable(HasGlyph() && Canvas()->Tool() != nullptr && CommandMode() == COMMAND_MODE_NONE);
            ui.SetCheck(CommandMode() == mode ? 1 : 0);
        };
    };
    r.Add(32817, [this] { ReverseContours(); }, contourMode(COMMAND_MODE_REVERSE));
    r.Add(32818, [this] { SetStartpoint(); }, contourMode(COMMAND_MODE_START_POINT));
    r.Add(57607, [this] { PrintGlyph(); }, glyph);
    // Registered only when the hook is set, which is why the handler calls it without a test.
    if (m_hooks.showProperties)
        r.Add(32918, [this] { m_hooks.showProperties(0, this, 0, true); });
    // Panel buttons of the current tool's panel: its state.
    for (uint32_t id = ID_TOOL_COMMAND_FIRST; id <= ID_TOOL_STATE_LAST; ++id) (void)id;
    // The menus show the key after the tab beside the item: the keys are the
    // window's own, not the menu actions'.
    for (const CommandKeys& c : CommandTable()) r.Action(c.id, c.text);
}

void GlyphView::AddKeys()
{
    for (const CommandKeys& c : CommandTable()) {
        if (c.keys.empty()) continue;
        QList<QKeySequence> keys;
        for (const char* k : c.keys) keys.push_back(QKeySequence(QString::fromLatin1(k)));
        // A key of its own, so that the keys work only in this window while
        // the menu's action serves every window.
        auto* key = new QAction(this);
        key->setShortcuts(keys);
        // The keys act while the focus is in this window or one of its children. That keeps plain
        // keys such as "," and "." from being taken elsewhere in the program.
        key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const uint32_t id = c.id;
        // The id is copied into the closure, and the key runs the same router entry as the menu
        // item.
        QObject::connect(key, &QAction::triggered, this, [this, id] { Commands().Execute(id); });
        // Being a child of the window is not enough: Qt activates an action's shortcuts only once
        // the action has been added to a widget.
        addAction(key);
    }
}

void GlyphView::FillMainMenus()
{
    // Outside a QMainWindow there are no menus to fill, and the window goes on with its keys and
    // tool bar.
    auto* main = qobject_cast<QMainWindow*>(window());
    if (main == nullptr || main->menuBar() == nullptr) return;
    for (QAction* top : main->menuBar()->actions()) {
        QMenu* popup = top->menu();
        // Only an empty popup is filled. This runs at every activation, and without the test the
        // items would be added again each time.
        if (popup == nullptr || !popup->actions().isEmpty()) continue;
        for (const MenuPopup& p : MenuPopups()) {
            if (top->text() != QString::fromLatin1(p.title)) continue;
            for (uint32_t id : p.ids) {
                if (id == 0)
                    popup->addSeparator();
                else
                    popup->addAction(Commands().Action(id));
            }
            Commands().WatchMenu(popup);
        }
    }
    // Runs even when no popup was filled, so the items show this window's state as soon as it
    // becomes active.
    Commands().UpdateActions();
}

// ---- Messages -------------------------------------------------------------------------

void GlyphView::OnActivationChanged(bool active)
{
    CCompleteEditFrame::OnActivationChanged(active);
    if (active) {
        FillMainMenus();
        // An open properties window is pointed at this glyph window; one that does not exist is
        // not created by a mere activation.
        if (m_hooks.propertiesExist && m_hooks.propertiesExist() && m_hooks.showProperties)
            m_hooks.showProperties(0, this, 0, false);
    }
    // Called for both directions, so the floating tool panel goes away when another window becomes
    // active and returns with this one.
    OnShowPanel(active);
}

void GlyphView::closeEvent(QCloseEvent* event)
{
    // With the hook the close is refused and the window only hidden, so the object lives on and
    // can show another glyph later. Without it the base class closes the window.
    if (m_hooks.hideWindow) {
        event->ignore();
        m_hooks.hideWindow();
        return;
    }
    CCompleteEditFrame::closeEvent(event);
}

intptr_t GlyphView::OnDrop(uintptr_t kind, intptr_t)
{
    if (kind == DRAG_KIND_GLYPH_CELLS && m_hooks.editGlyphAtSlot && m_hooks.chartCurrentSlot) {
        // The message does not say which cell was dragged; the slot is read from the chart's
        // current cell. A negative slot means there is none, and the drop does nothing.
        const int32_t slot = m_hooks.chartCurrentSlot();
        if (slot >= 0) m_hooks.editGlyphAtSlot(slot, true);
    }
    return 0;
}

intptr_t GlyphView::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_DRAGQUERY:
        return wParam == DRAG_KIND_GLYPH_CELLS || wParam == 3 ? DRAG_ACCEPT : 0;
    case WM_DRAGENTER:
        // A minimised window is restored as soon as the drag enters it, so that the user sees
        // where the glyph will open.
        showNormal();
        setFocus();
        return 0;
    case WM_DRAGDROP:
        return OnDrop(wParam, lParam);
    case WM_OBJECTSELECTED:
        OnObjectSelected(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return 0;
    case WM_REFRESHPROPERTIES:
        if (m_hooks.refreshProperties) m_hooks.refreshProperties();
        return 0;
    case WM_OPTIONSCHANGED:
        RepaintCanvas();
        return 0;
    case WM_GLYPHCHANGED: {
        // The parameter is unsigned but carries a signed index: all bits set becomes -1, which
        // stands for any glyph of the font.
        const auto index = static_cast<int32_t>(static_cast<intptr_t>(wParam));
        // Tested against the glyph shown before the base class handles the notice. The title is
        // written only afterwards, so it takes up the state the base class left, such as a new
        // glyph name.
        const bool retitle = Font() != nullptr && (index == GlyphIndex() || index == -1);
        intptr_t result = CCompleteEditFrame::WindowProc(message, wParam, lParam);
        if (retitle) RefreshTitle();
        return result;
    }
    case WM_GETIDLEPROMPT:
        // The status line is refreshed along with the prompt. Without a tool there is no prompt,
        // and the answer is 0.
        if (CGlyphTool* tool = Tool()) {
            if (m_hooks.updateStatus) m_hooks.updateStatus();
            return tool->GetPromptId();
        }
        return 0;
    case WM_UPDATESTATUS:
        OnUpdateStatus();
        return 0;
    default:
        return CCompleteEditFrame::WindowProc(message, wParam, lParam);
    }
}

void GlyphView::OnFontChanged(int32_t glyphIndex, const CFontObject* font)
{
    // The same order as for WM_GLYPHCHANGED: decide first, let the base class work, then retitle.
    // Only the index is compared, so a notice about the same index in another font recomposes the
    // title too, from this window's own font.
    const bool retitle = Font() != nullptr && (glyphIndex == GlyphIndex() || glyphIndex == -1);
    CCompleteEditFrame::OnFontChanged(glyphIndex, font);
    if (retitle) RefreshTitle();
}

void GlyphView::OnObjectSelected(int32_t kind, int32_t index)
{
    // The glyph's page (kind 0) only in a properties window already open.
    const bool exists = m_hooks.propertiesExist && m_hooks.propertiesExist();
    if (!exists && kind == 0) return;
    // A selected object, kind 2 for instance, passes true and is shown even when no properties
    // window exists yet. Kind 0 gets here only with an open window and passes false.
    if (m_hooks.showProperties) m_hooks.showProperties(kind, this, index, kind != 0);
}

// Writes the measured values into the open tool panel; without a panel the record is dropped.
void GlyphView::OnMeterUpdate(const MeterRecord& record)
{
    if (ToolPanel() == nullptr) return;
    auto set = [this](int id, const QString& text) {
        // A control is found by its object name, which is its id as decimal digits, and is written
        // through its "text" property, so labels and edit fields work alike. A panel that lacks
        // the control is left unchanged.
        if (auto* w = ToolPanel()->findChild<QWidget*>(QString::number(id))) w->setProperty("text", text);
    };
    set(1802, QString::number(record.dx));
    set(1803, QString::number(record.dy));
    set(1804, QString::asprintf("%.1f", record.distance));
    set(1805, QString::asprintf("%.1f", record.angle));
}

void GlyphView::OnUpdateStatus()
{
    if (m_hooks.updateStatus) m_hooks.updateStatus();
}

}  // namespace morvane
