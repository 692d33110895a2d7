/*
 * Runs the main window: it owns the MDI area, the bars and the command router, and creates the
 * tool windows on demand through a factory. The window kind that is active decides the menu bar,
 * the status panes and the idle prompt; all of that is switched in one place, SetActiveWindowKind.
 * Notices about glyphs, fonts, prompts and progress arrive in WindowProc, which updates the
 * document and passes them on to the child windows. Menus and tool bar share one action per
 * command id, so text, keys and check marks set for one show in the other.
 */
#include "app/mainframe.h"

#include <algorithm>
#include <cstdlib>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QToolBar>

#include "shell/messages.h"
#include "app/msgbox.h"
#include "app/progress.h"
#include "app/strings.h"
#include "app/document.h"
#include "app/placement.h"
#include "editor/properties/propertieswindow.h"
#include "editor/properties/propertystrings.h"
#include "app/epsfiles.h"
#include "editor/commands/glyphclipboard.h"
#include "platform/commands.h"
#include "render/gdiresources.h"
#include "platform/cursors.h"

namespace morvane {

namespace {

// A row of a menu table. The text may carry a tab and a key name, which InstallMenu cuts off
// before it names the action.
struct MenuItem {
    uint32_t id;  // 0: separator
    const char* text;
};

// The File popup shared by the menus of kinds 0 and 3.
const MenuItem kFileItems[] = {
    {32878, "&New Font"}, {32876, "&Open Font\tCtrl+O"}, {0, nullptr},
    {32877, "&Save Font\tCtrl+S"}, {32879, "Save Font &As"}, {0, nullptr},
    {32920, "Font &Info"}, {0, nullptr}, {32860, "&Preferences\tF10"}, {0, nullptr},
    {57607, "Print\tCtrl+P"}, {0, nullptr}, {57616, "Recent File"}, {0, nullptr}, {57665, "E&xit"},
};
const MenuItem kWindowItems[] = {{32875, "&Font"}, {32861, "&Glyph"}, {32919, "&Metrics"}};
const MenuItem kChildWindowItems[] = {{57650, "&Cascade"}, {57651, "&Tile"}, {57649, "&Arrange Icons"}, {0, nullptr},
                                      {32875, "&Font"},    {32861, "&Glyph"}, {32919, "&Metrics"}};
// The metrics window's modes and its commands on the current glyph or pair.
const MenuItem kMetricsViewItems[] = {{32950, "&Preview"}, {32948, "&Metrics"}, {32949, "&Kerning"}};
const MenuItem kMetricsOperationItems[] = {{33006, "Pr&ev Symbol"}, {33007, "Ne&xt Symbol"}, {0, nullptr},
                                           {33105, "&Auto"}, {33106, "&Reset Kerning"}, {0, nullptr},
                                           {33100, "&Open Metrics"}, {33101, "&Save Metrics"},
                                           {33103, "Quick Save"}, {33104, "Quick Open"}};
const MenuItem kToolbarItems[] = {{32809, "St&andard"}, {0, nullptr}, {59393, "&Status Bar"}};

// The recent files use the six consecutive ids 57616 to 57621. The first of them also stands in
// the File table, where it marks the place of the list, and serves as the placeholder when the
// list is empty.
constexpr uint32_t kRecentFirst = 57616;
constexpr int32_t kRecentCount = 6;
constexpr uint32_t kExit = 57665;

// The sections the tool windows keep their placement in, by kind.
const char* PlacementSection(int32_t kind)
{
    // Any kind other than glyph and chart gets "Metrics".
    return kind == KIND_GLYPH ? "GlyphEdit" : kind == KIND_CHART ? "FontChart" : "Metrics";
}
const MenuItem kHelpItems[] = {{57666, "&Index"}, {57668, "&Using Help"}, {0, nullptr}, {57664, "&About Morvane..."}};

// Swallows the user's input while a font is read or written, so nothing can
// edit the font in between; Escape is noted, paint goes through.
class CProgressInputFilter : public QObject {
public:
    bool escape = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                escape = true;
            // Returning true ends delivery, so the key reaches no widget, Escape included.
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }
};

}  // namespace

// The router is made before the body runs, because the tool bar, the window commands and the menus
// all take their actions from it.
CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), CMessageTarget(this), m_router(std::make_unique<CCommandRouter>())
{
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    CreateProgressDialog(this);
    m_statusBar = new CProgressStatusBar(this);
    setStatusBar(m_statusBar);
    RegisterGlyphClipboardFormats();
    SetCommandMessageBox([](QWidget* owner, const std::string& text) {
        MsgBoxCaptionId(owner, text, IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
    });
    // Static, so that the object whose address is handed over outlives this frame.
    static CAppEpsFiles epsFiles(nullptr);
    SetEpsFileHost(&epsFiles);
    // The tool bar has to exist before the menu is installed: InstallMenu ends by refreshing the
    // actions, and the update handlers added by AddWindowCommands read the bars' visibility.
    CreateToolBar();
    AddWindowCommands();
    InstallMenu(128);
    UpdateTitle();
    // Each time the event loop runs out of events: the tool bar shows the
    // same state as the menus, which are brought up to date as they open.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { UpdateIdleState(); });
    // The connection is kept so that the destructor can cut it before the child widgets go and
    // move the focus.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        m_focusWatch = connect(app, &QApplication::focusChanged, this, [this] { GiveKeysToFocusWindow(); });
}

// Takes from the frame's actions and menu titles those keys that the focused child window uses
// itself, and gives them back when the focus leaves it. Each pass starts from the full keys stored
// on the action as a property, not from the shortened ones now in force, so it can run any number
// of times.
void CMainFrame::GiveKeysToFocusWindow()
{
    // Two actions on one key in reach would make the key do nothing at all.
    static const char* const kFrameKeys = "morvaneFrameKeys";
    QList<QKeySequence> taken;
    // Climbs from the focused widget to the MDI child around it. When the focus is on the frame,
    // or in no child of it, the list stays empty and every stored key returns.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(w)) {
            for (const QAction* action : child->findChildren<QAction*>())
                if (action->shortcutContext() == Qt::WidgetWithChildrenShortcut)
                    taken += action->shortcuts();
            break;
        }
    }
    for (QAction* action : m_router->findChildren<QAction*>()) {
        QVariant stored = action->property(kFrameKeys);
        if (!stored.isValid()) {
            // An action that has no keys yet isn't recorded, so keys given to it later are still
            // picked up on the next pass.
            if (action->shortcuts().isEmpty())
                continue;
            stored = QVariant::fromValue(action->shortcuts());
            action->setProperty(kFrameKeys, stored);
        }
        QList<QKeySequence> keys = stored.value<QList<QKeySequence>>();
        keys.removeIf([&taken](const QKeySequence& key) { return taken.contains(key); });
        // Set only on a difference, as a change makes Qt register the shortcuts again and signal
        // the action's change.
        if (keys != action->shortcuts())
            action->setShortcuts(keys);
    }
    // A menu's access key is such a key too: Alt+A selects all nodes in the
    // glyph window, where the Actions menu would take it as well.
    if (auto* bar = qobject_cast<QMenuBar*>(menuWidget())) {
        for (QAction* title : bar->actions()) {
            QVariant stored = title->property(kFrameKeys);
            if (!stored.isValid()) {
                stored = title->text();
                title->setProperty(kFrameKeys, stored);
            }
            QString text = stored.toString();
            // For "&Actions" the mnemonic is Alt+A. If the child uses Alt+A, the title becomes
            // "Actions" and the key goes to the child; the stored text brings the access key back
            // later.
            if (taken.contains(QKeySequence::mnemonic(text)))
                text.remove(text.indexOf(u'&'), 1);
            if (text != title->text())
                title->setText(text);
        }
    }
}

// Brings everything that is polled up to date: action states, menu titles and the window title. It
// runs each time the event loop is about to wait, so it must stay cheap.
void CMainFrame::UpdateIdleState()
{
    m_router->UpdateActions();
    if (auto* bar = qobject_cast<QMenuBar*>(menuWidget())) {
        // A popup without entries is hidden from the bar. This matters for the titles InstallMenu
        // adds bare, such as "&Edit" and "&Actions": they appear once something has filled them.
        for (QAction* action : bar->actions())
            if (QMenu* menu = action->menu())
                action->setVisible(!menu->actions().isEmpty());
    }
    UpdateTitle();
}

// With a document named Demo the title is "Demo[*] - Morvane". Qt shows an asterisk in place of
// [*] while the window is marked modified, and nothing otherwise.
void CMainFrame::UpdateTitle()
{
    // A document that holds no font (a failed open) names nothing.
    const bool open = m_document != nullptr && m_document->HasFont();
    const std::string name = open ? m_document->TitleName() : std::string();
    QString title = QStringLiteral("Morvane");
    if (!name.empty())
        title = QString::fromStdString(name) + QStringLiteral("[*] - ") + title;
    // The title goes first, because Qt warns when a window is marked modified and its title lacks
    // the [*] mark.
    if (windowTitle() != title)
        setWindowTitle(title);
    // This runs whenever the event loop waits, many times a second while a
    // font is read: the mark is set again only when it changes, as setting
    // it sends the whole title to the window system.
    const bool modified = open && m_document->HasChanges();
    if (isWindowModified() != modified)
        setWindowModified(modified);
}

void CMainFrame::CreateToolBar()
{
    // A row with id 0 is a separator; its text and icon aren't used.
    struct Button {
        uint32_t id;
        const char* text;
        QStyle::StandardPixmap icon;
    };
    static const Button kButtons[] = {
        {32878, "New Font", QStyle::SP_FileIcon},
        {32876, "Open Font", QStyle::SP_DialogOpenButton},
        {32877, "Save Font", QStyle::SP_DialogSaveButton},
        {0, nullptr, QStyle::SP_CustomBase},
        {57607, "Print", QStyle::SP_FileDialogDetailedView},
        {0, nullptr, QStyle::SP_CustomBase},
        {57635, "Cut", QStyle::SP_DialogDiscardButton},
        {57634, "Copy", QStyle::SP_FileDialogNewFolder},
        {57637, "Paste", QStyle::SP_DialogApplyButton},
        {0, nullptr, QStyle::SP_CustomBase},
        {57643, "Undo", QStyle::SP_ArrowBack},
        {57644, "Redo", QStyle::SP_ArrowForward},
        {0, nullptr, QStyle::SP_CustomBase},
        {57664, "About", QStyle::SP_MessageBoxInformation},
        {57669, "Help", QStyle::SP_TitleBarContextHelpButton},
    };
    m_toolBar = new QToolBar(QString::fromStdString(LoadString(IDS_STANDARD)), this);
    m_toolBar->setObjectName(QStringLiteral("Standard"));
    m_toolBar->setIconSize(QSize(16, 15));
    for (const Button& b : kButtons) {
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        // The router hands out the action for this id, the same one the menus use, so a state set
        // by an update handler shows in both.
        QAction* action = m_router->Action(b.id, b.text);
        // An icon the action already has is kept; the style's standard one only fills the gap.
        if (action->icon().isNull())
            action->setIcon(style()->standardIcon(b.icon));
        m_toolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // Both bars offer the same popup. The signal gives the point in the bar's own coordinates, so
    // it is mapped to the screen before the menu is placed.
    for (QWidget* bar : {static_cast<QWidget*>(m_toolBar), static_cast<QWidget*>(m_statusBar)}) {
        bar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(bar, &QWidget::customContextMenuRequested, this,
                [this, bar](const QPoint& pos) { ShowControlBarMenu(bar->mapToGlobal(pos)); });
    }
}

void CMainFrame::ShowControlBarMenu(QPoint globalPos)
{
    // The menu lives on the stack, but its actions belong to the router and outlast it.
    QMenu menu(QStringLiteral("ToolBars"), this);
    for (const MenuItem& item : kToolbarItems) {
        if (item.id == 0)
            menu.addSeparator();
        else
            menu.addAction(m_router->Action(item.id, item.text));
    }
    // Refreshed before the popup opens, so that its check marks show which bars are visible now.
    m_router->UpdateActions();
    m_router->TrackPopupMenu(menu, globalPos, true);
}

void CMainFrame::AddWindowCommands()
{
    struct Toggle {
        uint32_t id;
        int32_t kind;
    };
    // One toggle per tool window. The kind is copied into the handlers, since the loop variable is
    // gone by the time they run.
    for (Toggle t : {Toggle{32861, KIND_GLYPH}, Toggle{32875, KIND_CHART}, Toggle{32919, KIND_METRICS}}) {
        const int32_t kind = t.kind;
        m_router->Add(
            t.id,
            [this, kind] {
                // The chart is minimized where the other windows are hidden. ChildVisible counts a
                // minimized window as not visible, so the next use of the command takes the other
                // branch and restores it.
                if (ChildVisible(kind)) {
                    if (kind == KIND_CHART)
                        MinimizeFontChart();
                    else
                        HideChild(kind);
                } else if (kind == KIND_CHART) {
                    ShowFontChart();
                } else {
                    ShowChild(kind, true);
                }
            },
            [this, kind](CCmdUI& ui) { ui.SetCheck(ChildVisible(kind) ? 1 : 0); });
    }
    m_router->Add(57650, [this] { m_mdi->cascadeSubWindows(); });
    m_router->Add(57651, [this] { m_mdi->tileSubWindows(); });
    m_router->Add(57649, [] {});
    m_router->Add(
        32809, [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(m_toolBar->isVisible() ? 1 : 0); });
    m_router->Add(
        59393, [this] { m_statusBar->setVisible(!m_statusBar->isVisible()); },
        [this](CCmdUI& ui) { ui.SetCheck(m_statusBar->isVisible() ? 1 : 0); });
    m_router->Add(kExit, [this] { close(); });
    // Qt ignores a checked state on an action that isn't checkable, so the toggles are made
    // checkable here.
    for (QAction* action : {m_router->Action(32861), m_router->Action(32875), m_router->Action(32919),
                            m_router->Action(32809), m_router->Action(59393)})
        action->setCheckable(true);
}

// Rebuilds the recent-file entries each time the File popup opens, so the list follows files
// opened since. The answer of the callback is read afresh, and at most six names are taken from
// it.
void CMainFrame::FillRecentFiles(QMenu* popup)
{
    // removeAction takes an entry out of the popup without deleting it, so the same six actions
    // can be inserted again below.
    for (int32_t i = 0; i < kRecentCount; ++i)
        popup->removeAction(m_router->Action(kRecentFirst + static_cast<uint32_t>(i)));
    // The list goes before the separator that precedes Exit.
    QList<QAction*> actions = popup->actions();
    // Stays null if the popup has no Exit entry, and insertAction then appends at the end.
    QAction* before = nullptr;
    for (qsizetype i = 0; i < actions.size(); ++i)
        if (CCommandRouter::CommandId(actions[i]) == kExit)
            before = i > 0 ? actions[i - 1] : actions[i];
    std::vector<std::string> files = m_recentFiles ? m_recentFiles() : std::vector<std::string>{};
    if (files.empty()) {
        QAction* placeholder = m_router->Action(kRecentFirst);
        placeholder->setText(QStringLiteral("Recent File"));
        popup->insertAction(before, placeholder);
        popup->insertSeparator(before);
    } else {
        for (size_t i = 0; i < files.size() && i < static_cast<size_t>(kRecentCount); ++i) {
            QAction* action = m_router->Action(kRecentFirst + static_cast<uint32_t>(i));
            // The first file gets "&1 " and its name, so the digit is its access key while the
            // popup is open.
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(files[i])));
            popup->insertAction(before, action);
        }
        popup->insertSeparator(before);
    }
    m_router->UpdateActions();
}

// The focus moves while the windows go: no longer this frame's business.
CMainFrame::~CMainFrame() { disconnect(m_focusWatch); }

// Gives a new tool window its default place in a client area of the given size, with a margin of
// 8. For 1000 by 800 the glyph window spans x 8 to 596 and the chart 604 to 992, both y 8 to 792,
// which leaves 8 between them. The metrics window spans x 8 to 742 and y 328 to 792, over the
// lower part of both.
IntRect CMainFrame::ChildRectangle(int32_t kind, int32_t width, int32_t height)
{
    IntRect r;
    switch (kind) {
    case KIND_GLYPH:
        r = IntRect{0 + 8, 0 + 8, width * 3 / 5 - 8 + 4, height - 8};
        break;
    case KIND_CHART:
        r = IntRect{width * 3 / 5 + 8 - 4, 0 + 8, width - 8, height - 8};
        break;
    case KIND_METRICS:
        r = IntRect{0 + 8, height * 2 / 5 + 8, width * 3 / 4 - 8, height - 8};
        break;
    default:
        return IntRect{};
    }
    // A client area too small for a usable window gives an empty rectangle, which EnsureChild
    // takes as "leave the size alone". At width 60 the glyph window would be 32 - 8 = 24 wide, so
    // it gets none.
    if (r.right - r.left < 40 || r.bottom - r.top < 40)
        return IntRect{};
    return r;
}

// Builds a whole new menu bar for the id: 294, 295 and 296 go with the glyph, chart and metrics
// windows, and any other id gets the frame's own View menu. The actions come from the router and
// survive the change of bars; just the popups are new.
void CMainFrame::InstallMenu(int32_t menuId)
{
    m_menuId = menuId;
    // setMenuBar deletes the bar installed before.
    auto* bar = new QMenuBar(this);
    auto addPopup = [this, bar](const char* title, const MenuItem* items, size_t count) {
        QMenu* popup = bar->addMenu(QString::fromUtf8(title));
        m_router->WatchMenu(popup);
        for (size_t i = 0; i < count; ++i) {
            if (items[i].id == 0) {
                popup->addSeparator();
                continue;
            }
            if (items[i].id == kRecentFirst)
                continue;  // the recent-file list, filled in when the popup opens
            // "&Open Font\tCtrl+O" is cut to "&Open Font", as the key named after the tab isn't
            // part of the action's text.
            const QString text = QString::fromUtf8(items[i].text).section('\t', 0, 0);
            QAction* action = m_router->Action(items[i].id, text.toStdString());
            // The tool bar made some of these actions first, named without
            // the menu's access keys: the menu's own text brings them back.
            action->setText(text);
            popup->addAction(action);
        }
        return popup;
    };
    QMenu* file = addPopup("&File", kFileItems, std::size(kFileItems));
    // Drop the doubled separator left where the recent-file list goes.
    QList<QAction*> fileActions = file->actions();
    // Skipping the recent-file row leaves one adjacent pair of separators in the table, so the
    // loop can stop at the first it finds. It must run before FillRecentFiles, which looks for the
    // separator in front of Exit.
    for (qsizetype i = 1; i < fileActions.size(); ++i)
        if (fileActions[i]->isSeparator() && fileActions[i - 1]->isSeparator()) {
            file->removeAction(fileActions[i]);
            break;
        }
    FillRecentFiles(file);
    connect(file, &QMenu::aboutToShow, this, [this, file] { FillRecentFiles(file); });
    switch (menuId) {
    case 294:
        bar->addMenu(QStringLiteral("&Edit"));
        bar->addMenu(QStringLiteral("View"));
        bar->addMenu(QStringLiteral("&Tools"));
        bar->addMenu(QStringLiteral("&Actions"));
        break;
    case 295:
        bar->addMenu(QStringLiteral("&Edit"));
        bar->addMenu(QStringLiteral("&View"));
        bar->addMenu(QStringLiteral("O&peration"));
        break;
    case 296:
        addPopup("&View", kMetricsViewItems, std::size(kMetricsViewItems));
        addPopup("O&peration", kMetricsOperationItems, std::size(kMetricsOperationItems));
        break;
    default: {
        QMenu* view = bar->addMenu(QStringLiteral("&View"));
        QMenu* toolbars = view->addMenu(QStringLiteral("Toolbars"));
        m_router->WatchMenu(view);
        m_router->WatchMenu(toolbars);
        for (const MenuItem& item : kToolbarItems) {
            if (item.id == 0)
                toolbars->addSeparator();
            else
                toolbars->addAction(m_router->Action(item.id, item.text));
        }
        break;
    }
    }
    // Without an active child window there is nothing to arrange, so the frame's own menu lists
    // just the windows to open.
    if (menuId == 128)
        addPopup("&Window", kWindowItems, std::size(kWindowItems));
    else
        addPopup("&Window", kChildWindowItems, std::size(kChildWindowItems));
    addPopup("&Help", kHelpItems, std::size(kHelpItems));
    setMenuBar(bar);
    // The new titles carry their full access keys, so the ones the focused child needs have to be
    // taken out again.
    GiveKeysToFocusWindow();
    // A bar set on a shown frame would appear only when the event loop next
    // runs, and the client area shrink only then: a window placed meanwhile
    // would reach below the visible area.
    if (isVisible()) {
        bar->show();
        if (layout() != nullptr)
            layout()->activate();
    }
    // Hides the popups that are still empty and sets the states of the actions now in the bar.
    UpdateIdleState();
}

// Switches the menus, status panes and prompt to the kind of window now active. The order matters:
// m_kind is set first, because installing the idle prompt asks the child of the active kind for
// its text.
void CMainFrame::SetActiveWindowKind(int32_t kind)
{
    // -1 stands for no kind at all, as it does in m_pendingKind, and changes nothing.
    if (kind == -1)
        return;
    // During a drag the bars must not change under the mouse. The latest kind asked for replaces
    // an earlier one and is applied when the last lock ends.
    if (m_lockCount != 0) {
        m_pendingKind = kind;
        return;
    }
    if (kind == m_kind)
        return;
    m_kind = kind;
    int32_t menu = kind == KIND_GLYPH ? 294 : kind == KIND_CHART ? 295 : kind == KIND_METRICS ? 296 : 128;
    // The bar is rebuilt only for a different menu. Going back to no active window while menu 128
    // is installed leaves it in place.
    if (menu != m_menuId)
        InstallMenu(menu);
    static const uint32_t kGlyphPanes[] = {112, 113};
    static const uint32_t kChartPanes[] = {115};
    if (kind == KIND_GLYPH)
        m_statusBar->SetExtraPanes(kGlyphPanes, 2);
    else if (kind == KIND_CHART)
        m_statusBar->SetExtraPanes(kChartPanes, 1);
    else
        m_statusBar->SetExtraPanes(nullptr, 0);
    // Must follow the pane change, since widths are given to whichever panes the bar has at this
    // moment.
    UpdateStatusPaneWidths();
    SendMessage(WM_SETMESSAGESTRING, IDS_IDLE_PROMPT, 0);
    if (kind == KIND_NONE && m_properties != nullptr)
        m_properties->ShowNone();
}

// Creates the properties window once and places it; it isn't shown here. Later calls return at
// once, so callers use this freely before they touch m_properties.
void CMainFrame::CreatePropertiesWindow()
{
    if (m_properties != nullptr)
        return;
    m_properties = new CPropertiesFrame(this);
    m_properties->SetHideHandler([this] { HidePropertiesWindow(); });
    // The page asks through this callback before it replaces a symbol. No is the default button,
    // so a stray Enter replaces nothing.
    m_properties->Sheet()->SymbolPage().SetReplaceQuestion([this] {
        return MsgBoxCaptionId(this, PropertyString(IDS_PROP_REPLACE_SYMBOL), IDS_PROGRAM,
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    });
    // The size has to be settled first, because the position below is worked out from it.
    m_properties->adjustSize();
    // Beside the active child, half below its bottom edge, inside the
    // screen's available area at the size of the largest page. A stored
    // position is taken where it still lies on a screen; showing the window
    // keeps it inside that screen.
    if (QMdiSubWindow* active = m_mdi->activeSubWindow()) {
        const QRect child(active->mapToGlobal(QPoint(0, 0)), active->size());
        const QSize size = m_properties->frameGeometry().size();
        // With a child whose bottom row is 499 and a properties window 300 high, the top edge goes
        // to 499 - 150 = 349.
        const QRect wanted(QPoint(child.left(), child.bottom() - size.height() / 2), size);
        const QRect area = this->screen() != nullptr ? this->screen()->availableGeometry() : QRect();
        m_properties->move(KeepInside(wanted, area));
    }
    // Remembered before the stored position is applied, as the place to return to if that one is
    // on no screen.
    const QPoint placed = m_properties->pos();
    LoadWindowPlacement(m_properties, "General", "PropertyWnd", PLACEMENT_POSITION);
    // The window's centre decides. A position saved on a monitor that is no longer connected finds
    // no screen there, and the computed place is used again.
    if (QGuiApplication::screenAt(m_properties->frameGeometry().center()) == nullptr)
        m_properties->move(placed);
}

// Showing comes before raising and activating, as Qt can make only a visible window the active
// one.
void CMainFrame::ShowPropertiesWindow()
{
    CreatePropertiesWindow();
    m_properties->show();
    m_properties->raise();
    m_properties->activateWindow();
    m_properties->setFocus();
}

void CMainFrame::HidePropertiesWindow()
{
    // With the keyboard the frame takes back the child window it had, and
    // that child's menus and keys.
    if (m_properties != nullptr)
        HideHandingKeyboardTo(*m_properties, *this);
}

// Updates the window if there is one; it neither creates nor shows it.
void CMainFrame::ShowSymbolInProperties(int32_t glyphIndex)
{
    if (m_properties != nullptr)
        m_properties->ShowSymbol(glyphIndex);
}

// Puts a prompt into the first status pane, given as a string id or, with id 0, as a pointer to
// text. Id 0 with a null pointer clears the pane.
intptr_t CMainFrame::OnMessageString(uint32_t message, uint32_t id, intptr_t text)
{
    // Tool and chart prompts may come again and again with the same id, and a repeat is dropped
    // here. WM_SETMESSAGESTRING isn't filtered, so it can restore a text that something else has
    // overwritten.
    if (message != WM_SETMESSAGESTRING && id != 0 && id == m_lastPrompt)
        return 0;
    if (id == IDS_IDLE_PROMPT) {
        // The active child may have a prompt of its own. It is the window of
        // the active kind: a child being activated tells its kind before the
        // MDI area names it the active one.
        CPTMDIChildWnd* active = m_kind != KIND_NONE ? ChildWindow(m_kind) : nullptr;
        // Without an active child the frame asks itself. A child that takes no messages gives null
        // here and leaves the general prompt in place.
        CMessageTarget* asked = active != nullptr ? dynamic_cast<CMessageTarget*>(active) : this;
        intptr_t own = asked != nullptr ? asked->SendMessage(WM_GETIDLEPROMPT, 0, 0) : 0;
        if (own != 0) {
            id = static_cast<uint32_t>(own);
            text = 0;
        }
    }
    // Recorded even when progress mode keeps the text off the bar, so it names the last prompt
    // asked for, not the last one shown.
    m_lastPrompt = id;
    if (m_statusBar->InProgressMode())
        return 0;
    std::string shown = id != 0 ? LoadString(id) : text != 0 ? std::string(reinterpret_cast<const char*>(text)) : std::string();
    m_statusBar->SetPaneText(0, shown);
    return 0;
}

std::string CMainFrame::MessageText() const { return m_statusBar->PaneText(0); }

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The shared drawing resources are told of a new colour scheme, which Qt reports as a palette
    // change; they may not exist yet.
    if (event->type() == QEvent::PaletteChange && g_GdiResources != nullptr)
        g_GdiResources->OnSysColorChange();
}

// Panes are named by id because the set of panes changes with the active window. The result is
// false when the text wasn't shown: for id 0, during progress mode, or when the bar has no such
// pane at present.
bool CMainFrame::SetStatusPaneText(uint32_t paneId, const std::string& text)
{
    if (paneId == 0 || m_statusBar->InProgressMode())
        return false;
    std::vector<uint32_t> ids = m_statusBar->PaneIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == paneId) {
            m_statusBar->SetPaneText(static_cast<int32_t>(i), text);
            return true;
        }
    }
    return false;
}

// Sizes the extra panes by measuring a sample text, so the widths follow the bar's font instead of
// fixed pixel counts.
void CMainFrame::UpdateStatusPaneWidths()
{
    std::vector<uint32_t> ids = m_statusBar->PaneIds();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == 112 || ids[i] == 113)
            m_statusBar->SetPaneWidth(static_cast<int32_t>(i), m_statusBar->GetTextWidth("DX: -10000"));
        else if (ids[i] == 115)
            m_statusBar->SetPaneWidth(static_cast<int32_t>(i), m_statusBar->GetTextWidth("Symbol: wwwwwwwwww"));
    }
}

// Kinds outside 0 to 4 give null rather than reading past the table, so -1 may be passed.
CPTMDIChildWnd* CMainFrame::ChildWindow(int32_t kind) const
{
    return kind >= 0 && kind < 5 ? m_children[kind] : nullptr;
}

// A window not created yet and one that lacks the interface both give null, so callers check the
// result instead of the table.
IGlyphWindow* CMainFrame::GlyphWindow() const { return dynamic_cast<IGlyphWindow*>(m_children[KIND_GLYPH]); }
IFontChartWindow* CMainFrame::FontChart() const { return dynamic_cast<IFontChartWindow*>(m_children[KIND_CHART]); }
IMetricsWindow* CMainFrame::MetricsWindow() const
{
    return dynamic_cast<IMetricsWindow*>(m_children[KIND_METRICS]);
}

// Returns the child of a kind, creating it through the factory on first use. The result is null
// when there is no factory or it makes nothing for this kind. A new child is left hidden, so that
// ShowChild or ShowFontChart decides how it appears.
CPTMDIChildWnd* CMainFrame::EnsureChild(int32_t kind)
{
    if (m_children[kind] != nullptr)
        return m_children[kind];
    CPTMDIChildWnd* child = m_factory ? m_factory(*this, kind) : nullptr;
    if (child == nullptr)
        return nullptr;
    m_children[kind] = child;
    // Closing the window must not delete it: m_children keeps its pointer and shows the same
    // window again later.
    child->setAttribute(Qt::WA_DeleteOnClose, false);
    m_mdi->addSubWindow(child);
    child->hide();
    // The window is placed in the client area the frame's layout settles on,
    // not in one a change of bars left pending.
    if (layout() != nullptr)
        layout()->activate();
    IntRect r = ChildRectangle(kind, m_mdi->width(), m_mdi->height());
    if (r.right > r.left)
        child->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    CDocumentFont* font = GetActiveFont();
    if (kind == KIND_GLYPH)
        child->setWindowTitle(QString::fromStdString(LoadString(IDS_GLYPH)));
    else if (kind == KIND_METRICS)
        child->setWindowTitle(QString::fromStdString(LoadString(IDS_METRICS)));
    else if (font != nullptr && font->DisplayName() != nullptr)
        child->setWindowTitle(QString::fromLatin1(font->DisplayName()));
    // Applied after the default rectangle and title, so a stored placement can override the
    // computed one.
    LoadWindowPlacement(child, PlacementSection(kind), "Window", PLACEMENT_POSITION | PLACEMENT_SIZE | PLACEMENT_STATE);
    auto* target = dynamic_cast<CMessageTarget*>(child);
    // A message target that is already set stays; the new child just fills an empty place.
    if (kind == KIND_GLYPH && m_glyphWindow == nullptr)
        m_glyphWindow = target;
    if (kind == KIND_METRICS && m_metricsWindow == nullptr)
        m_metricsWindow = target;
    // A window created after the font was opened has missed SetFontToWindows, so it gets the
    // current font here, which may be null.
    if (kind == KIND_CHART && FontChart() != nullptr)
        FontChart()->SetFont(font);
    if (kind == KIND_METRICS && MetricsWindow() != nullptr)
        MetricsWindow()->SetFont(font);
    return child;
}

// A minimized window counts as not visible, so the window commands restore it instead of hiding
// it.
bool CMainFrame::ChildVisible(int32_t kind) const
{
    CPTMDIChildWnd* child = m_children[kind];
    return child != nullptr && child->isVisible() && !child->isMinimized();
}

// Shows a child, and with activate set also brings it back from its minimized state and makes it
// the active one. Without it a hidden window appears, a minimized one stays as it is, and no shown
// notice goes out.
void CMainFrame::ShowChild(int32_t kind, bool activate)
{
    const bool created = m_children[kind] == nullptr;
    CPTMDIChildWnd* child = EnsureChild(kind);
    if (child == nullptr)
        return;
    // A window made just now is activated whatever the caller asked for.
    if (created)
        activate = true;
    if (activate) {
        if (child->isMinimized())
            child->showNormal();
        else
            child->show();
        m_mdi->setActiveSubWindow(child);
        PostChildWindowShown(*this, kind);
    } else if (child->isHidden()) {
        child->show();
    }
}

void CMainFrame::HideChild(int32_t kind)
{
    CPTMDIChildWnd* child = m_children[kind];
    if (child == nullptr)
        return;
    child->hide();
    PostChildWindowHidden(*this, kind);
}

void CMainFrame::ShowGlyphWindow(bool activate) { ShowChild(KIND_GLYPH, activate); }
void CMainFrame::HideGlyphWindow() { HideChild(KIND_GLYPH); }
void CMainFrame::ShowMetricsWindow(bool activate) { ShowChild(KIND_METRICS, activate); }
void CMainFrame::HideMetricsWindow() { HideChild(KIND_METRICS); }

// Needs an open font, unlike ShowChild, and in every case restores, raises and activates the
// chart. Callers must therefore still check FontChart() for null afterwards.
void CMainFrame::ShowFontChart()
{
    if (GetActiveFont() == nullptr)
        return;
    CPTMDIChildWnd* child = EnsureChild(KIND_CHART);
    if (child == nullptr)
        return;
    if (child->isMinimized())
        child->showNormal();
    else
        child->show();
    child->raise();
    m_mdi->setActiveSubWindow(child);
    PostChildWindowShown(*this, KIND_CHART);
}

void CMainFrame::MinimizeFontChart()
{
    if (CPTMDIChildWnd* child = m_children[KIND_CHART])
        child->showMinimized();
}

// The window is shown first because that creates it on first use; GlyphWindow() would otherwise be
// null. Index -1 shows the window with no glyph open.
void CMainFrame::EditGlyph(int32_t glyphIndex, bool activate)
{
    if (GetActiveFont() == nullptr)
        return;
    ShowGlyphWindow(activate);
    if (IGlyphWindow* window = GlyphWindow()) {
        if (glyphIndex == -1)
            window->CloseGlyph();
        else
            window->OpenGlyph(glyphIndex);
    }
}

void CMainFrame::ClearEditedGlyph()
{
    if (IGlyphWindow* window = GlyphWindow())
        window->CloseGlyph();
}

int32_t CMainFrame::GetEditedGlyphIndex() const
{
    IGlyphWindow* window = GlyphWindow();
    return window != nullptr ? window->EditedGlyphIndex() : -1;
}

// Makes each window that exists let go of the font. Windows not created yet hold none and are
// skipped.
void CMainFrame::ReleaseFontInWindows()
{
    if (IGlyphWindow* window = GlyphWindow())
        window->CloseFont();
    if (IMetricsWindow* metrics = MetricsWindow())
        metrics->SetFont(nullptr);
    if (IFontChartWindow* chart = FontChart())
        chart->SetFont(nullptr);
}

// Null is ignored here; taking a font away is the job of ReleaseFontInWindows. The glyph window is
// closed rather than given the new font, since its hooks ask for the active font when needed.
void CMainFrame::SetFontToWindows(CDocumentFont* font)
{
    if (font == nullptr)
        return;
    if (IGlyphWindow* window = GlyphWindow())
        window->CloseFont();
    if (IFontChartWindow* chart = FontChart())
        chart->SetFont(font);
    if (IMetricsWindow* metrics = MetricsWindow())
        metrics->SetFont(font);
}

// The chart is shown before it is looked up, because showing it may create it. Slot -1 does
// nothing.
void CMainFrame::ShowSlotInFontChart(int32_t slot)
{
    if (slot == -1)
        return;
    ShowFontChart();
    if (IFontChartWindow* chart = FontChart(); chart != nullptr && GetActiveFont() != nullptr)
        chart->SelectSlot(slot);
}

// Opens the glyph in an encoding slot, and offers to create one where the slot is empty. The
// user's No, a missing font or a failed creation ends the call with the glyph window unchanged.
void CMainFrame::EditGlyphAtSlot(int32_t slot, bool activate)
{
    CDocumentFont* font = GetActiveFont();
    if (font == nullptr)
        return;
    int32_t index = -1;
    if (font->GlyphAtSlot(slot) != nullptr) {
        index = font->GlyphIndexAtSlot(slot);
    } else {
        // No is the default button, so pressing Enter doesn't add a glyph to the font.
        if (MsgBoxIds(this, IDS_CREATE_SYMBOL, IDS_PROGRAM, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        char generated[kGeneratedNameSize] = {};
        // A slot at or past slotCount has no name to look up. With 256 slots, slot 300 gives null,
        // and so may a lower slot without a name; both get a generated one.
        const char* name = slot < font->slotCount ? font->SlotName(slot) : nullptr;
        // Noted before name is pointed at the buffer, as it can't be told from name afterwards.
        const bool madeUp = name == nullptr;
        if (madeUp) {
            font->MakeUniqueGlyphName(font->LastSlot() + 1, generated);
            name = generated;
        }
        index = font->AddNewGlyph(name);
        if (index < 0)
            return;
        font->GlyphChanged(index, 1);
        if (madeUp)
            font->RefreshChart();
    }
    EditGlyph(index, activate);
}

// Changes the font's encoding and brings the windows into line. The kind is set first and the
// slots are rebuilt from it; the windows come last because they read the new slots.
void CMainFrame::ApplyEncoding(int32_t encodingId)
{
    CDocumentFont* font = GetActiveFont();
    if (font == nullptr)
        return;
    font->SetEncodingKind(encodingId);
    font->RebuildSlots();
    if (IFontChartWindow* chart = FontChart())
        chart->RefreshCells();
    // The metrics window gets the same font a second time, which makes it take up the changed
    // slots.
    if (IMetricsWindow* metrics = MetricsWindow())
        metrics->SetFont(font);
    if (IGlyphWindow* glyph = GlyphWindow())
        glyph->RefreshTitle();
    if (m_properties != nullptr) {
        m_properties->Sheet()->SymbolPage().FillNameList();
        m_properties->RefreshSymbol();
    }
}

// The document is asked first, because a refusal must leave the program running with nothing done.
// After that the window placements are stored, while the windows still exist.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_document != nullptr && !m_document->SaveModified()) {
        event->ignore();
        return;
    }
    // Windows never created in this run are skipped, so what was stored for them before stays.
    for (int32_t kind : {KIND_GLYPH, KIND_CHART, KIND_METRICS})
        if (m_children[kind] != nullptr)
            SaveWindowPlacement(m_children[kind], PlacementSection(kind), "Window",
                                PLACEMENT_POSITION | PLACEMENT_SIZE | PLACEMENT_STATE);
    if (m_properties != nullptr)
        SaveWindowPlacement(m_properties, "General", "PropertyWnd", PLACEMENT_POSITION);
    SaveWindowPlacement(this, "General", "MainWnd", PLACEMENT_POSITION | PLACEMENT_SIZE | PLACEMENT_STATE);
    event->accept();
}

void CMainFrame::FinishStartup()
{
    SetActiveWindowKind(KIND_NONE);
    setFocus();
}

intptr_t CMainFrame::OnCommandHelp(uintptr_t, intptr_t) { return 0; }

// A null target answers 0, so messages can be sent to windows that don't exist yet without a check
// at each place.
intptr_t CMainFrame::Forward(CMessageTarget* to, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return to != nullptr ? to->SendMessage(message, wParam, lParam) : 0;
}

// Receives the messages other parts send to the frame. Changes to glyphs and fonts reach the
// document first and the windows after it; messages not listed answer 0.
intptr_t CMainFrame::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // The parameter is unsigned but may carry -1 for "no glyph" or "no kind". Going through the
    // signed type of the same width brings that value back.
    const auto index = static_cast<int32_t>(static_cast<intptr_t>(wParam));
    switch (message) {
    case WM_PROGRESS:
        return OnProgress(static_cast<uint32_t>(wParam), lParam);
    case WM_GLYPHCHANGING:
    case WM_UNDOLASTCHANGE:
        Forward(m_glyphWindow, message, wParam, lParam);
        return 0;
    case WM_GLYPHCHANGED:
    case WM_FONTCHANGED:
        // Without a font there is nothing to mark or redraw, and the windows aren't told either.
        if (m_document == nullptr || !m_document->HasFont())
            return 0;
        // Every change to the font marks it modified, a font-wide one too;
        // a glyph-changed notice without a glyph only tells the windows.
        if (index != -1 || message == WM_FONTCHANGED) {
            m_document->InvalidateGlyphImage(index);
            m_document->SetModifiedFlag();
        }
        // A glyph change with lParam 1 reaches the windows as a change of the whole font, with the
        // font's handle in lParam. This comes after the block above, which had to see the original
        // message.
        if (message == WM_GLYPHCHANGED && lParam == 1) {
            message = WM_FONTCHANGED;
            lParam = m_document->FontHandle();
        }
        Forward(m_glyphWindow, message, wParam, lParam);
        Forward(m_metricsWindow, message, wParam, lParam);
        return 0;
    case WM_TOOLFINISHED:
        // The glyph window's answer goes back to the sender, unlike the notices around it, which
        // answer 0.
        return Forward(m_glyphWindow, message, wParam, lParam);
    case WM_REFRESHPROPERTIES:
        Forward(m_glyphWindow, message, wParam, lParam);
        Forward(m_metricsWindow, message, wParam, lParam);
        return 0;
    case WM_UPDATESTATUS:
        Forward(m_glyphWindow, message, 0, 0);
        return 0;
    case WM_CHARTFOCUSCHANGED:
        // The chart shows its focused glyph in the properties window.
        if (wParam == 1)
            Forward(dynamic_cast<CMessageTarget*>(m_children[KIND_CHART]), message, wParam, lParam);
        return 0;
    case WM_SETMESSAGESTRING:
    case WM_SHOWTOOLPROMPT:
    case WM_SHOWCHARTPROMPT:
        return OnMessageString(message, static_cast<uint32_t>(wParam), lParam);
    case WM_CHILDWINDOWHIDDEN:
        // Hiding a window that isn't the active kind leaves the menus and panes alone.
        if (index == m_kind)
            SetActiveWindowKind(KIND_NONE);
        return 0;
    case WM_CHILDWINDOWSHOWN:
        if (index != m_kind)
            SetActiveWindowKind(index);
        return 0;
    case WM_DRAGMODEBEGIN:
        // Begins are counted, so two nested ones need two ends before the bars may change again.
        ++m_lockCount;
        m_pendingKind = -1;
        return 0;
    case WM_DRAGMODEEND:
        // The test for a positive count keeps an end without a begin from taking it below zero.
        // The pending kind is applied with the count at 0, as SetActiveWindowKind would otherwise
        // just store it again.
        if (m_lockCount > 0 && --m_lockCount == 0 && m_pendingKind != -1) {
            int32_t pending = m_pendingKind;
            m_pendingKind = -1;
            SetActiveWindowKind(pending);
        }
        return 0;
    default:
        return 0;
    }
}

// Handles the progress codes: 1 moves the meter, 2 sets its range, 3 and 4 turn the wait cursor on
// and off, 5 and 6 start and end progress mode. Other codes just let the program process events.
// The result is kProgressCancel if Escape was pressed, so the caller can stop its work.
intptr_t CMainFrame::OnProgress(uint32_t code, intptr_t value)
{
    switch (code) {
    case 1: {
        CProgressMeter& meter = m_statusBar->Meter();
        meter.SetPos(static_cast<int32_t>(value));
        // Readers report every few hundred bytes; the pump runs when the
        // meter has moved a hundredth of its range or 50 ms have passed,
        // which keeps Escape and painting prompt at a small cost.
        const int64_t span = static_cast<int64_t>(meter.High()) - meter.Low();
        const int64_t moved = std::abs(static_cast<int64_t>(meter.Pos()) - m_pumpedPos);
        // Take a range of 1000 with the last pump at 200. Position 205 has moved 5, and 500 is
        // less than 1000, so within 50 ms nothing is pumped; at 210 the test fails and the pump
        // runs. The 64-bit values keep the product from overflowing.
        if (span > 0 && moved * 100 < span && m_pumpClock.isValid() && m_pumpClock.elapsed() < 50)
            return 0;
        break;
    }
    case 2:
        // The value is a pointer to two numbers, low and high. A null pointer leaves the range as
        // it was.
        if (const auto* range = reinterpret_cast<const int32_t*>(value))
            m_statusBar->Meter().SetRange(range[0], range[1]);
        m_pumpClock.invalidate();
        break;
    case 3:
        // Qt stacks override cursors, so the frame counts its own. Code 4 then removes only what
        // code 3 put there, and an extra one does nothing.
        ++m_waitCursors;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        return 0;
    case 4:
        if (m_waitCursors > 0) {
            --m_waitCursors;
            QGuiApplication::restoreOverrideCursor();
        }
        return 0;
    case 5:
        if (const auto* request = reinterpret_cast<const ProgressModeRequest*>(value)) {
            // A text id of -1 means the text is in the request itself; a null pointer there counts
            // as empty.
            if (request->textId != -1) {
                m_statusBar->SetProgressById(request->mode, request->showMeter != 0, request->textId);
            } else {
                std::string text = request->text != nullptr ? request->text : "";
                m_statusBar->SetProgress(request->mode, request->showMeter != 0, &text);
            }
            m_statusBar->Meter().SetPos(0);
        }
        break;
    case 6:
        m_statusBar->SetProgressById(0, false, -1);
        break;
    default:
        break;
    }
    return PumpProgress();
}

// Lets waiting events run in the middle of a long read or write, with user input filtered out, and
// tells whether Escape was among them. An Escape pressed between two pumps waits in the queue and
// is found by the next one.
intptr_t CMainFrame::PumpProgress()
{
    // Position and time are noted first; OnProgress measures from them when it decides on the next
    // pump.
    m_pumpedPos = m_statusBar->Meter().Pos();
    m_pumpClock.start();
    CProgressInputFilter filter;
    // Installed on the application, so it sees the events of every widget. It lives on the stack
    // and must be removed before the function returns.
    QCoreApplication::instance()->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&filter);
    return filter.escape ? kProgressCancel : 0;
}

// The range travels as a pointer to a local array, which works because the frame reads it before
// SendMessage returns. It must not be posted for later.
int32_t MainFrameProgressCallback::SetRange(int32_t low, int32_t high)
{
    const int32_t range[2] = {low, high};
    return static_cast<int32_t>(m_frame.SendMessage(WM_PROGRESS, 2, reinterpret_cast<intptr_t>(range)));
}

int32_t MainFrameProgressCallback::SetPosition(int32_t position)
{
    // Often returns 0 without processing events, as the frame limits how often a change of
    // position pumps.
    return static_cast<int32_t>(m_frame.SendMessage(WM_PROGRESS, 1, position));
}

// Code 0 has no case of its own in OnProgress, so it goes straight to the pump with no limit on
// how often.
int32_t MainFrameProgressCallback::Pump() { return static_cast<int32_t>(m_frame.SendMessage(WM_PROGRESS, 0, 0)); }

}  // namespace morvane
