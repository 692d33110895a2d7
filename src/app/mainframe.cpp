#include "app/mainframe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include "app/messages.h"
#include "app/progress.h"
#include "platform/commands.h"
#include "platform/cursors.h"

namespace morvane {

namespace {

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

CMainFrame::CMainFrame(QWidget* parent)
    : QMainWindow(parent), CMessageTarget(this), m_router(std::make_unique<CCommandRouter>())
{
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    CreateProgressDialog(this);
    m_statusBar = new CProgressStatusBar(this);
    setStatusBar(m_statusBar);
    InstallMenu(128);
}

CMainFrame::~CMainFrame() = default;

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
    if (r.right - r.left < 40 || r.bottom - r.top < 40)
        return IntRect{};
    return r;
}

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
            QString text = QString::fromUtf8(items[i].text);
            QAction* action = m_router->Action(items[i].id, text.section('\t', 0, 0).toStdString());
            popup->addAction(action);
        }
        return popup;
    };
    addPopup("&File", kFileItems, std::size(kFileItems));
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
        bar->addMenu(QStringLiteral("&View"));
        bar->addMenu(QStringLiteral("O&peration"));
        break;
    default:
        bar->addMenu(QStringLiteral("&View"));
        break;
    }
    addPopup("&Window", kWindowItems, std::size(kWindowItems));
    addPopup("&Help", kHelpItems, std::size(kHelpItems));
    setMenuBar(bar);
}

void CMainFrame::SetActiveWindowKind(int32_t kind)
{
    if (kind == -1)
        return;
    if (m_lockCount != 0) {
        m_pendingKind = kind;
        return;
    }
    if (kind == m_kind)
        return;
    m_kind = kind;
    int32_t menu = kind == KIND_GLYPH ? 294 : kind == KIND_CHART ? 295 : kind == KIND_METRICS ? 296 : 128;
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
    UpdateStatusPaneWidths();
}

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

void CMainFrame::FinishStartup()
{
    SetActiveWindowKind(KIND_NONE);
    setFocus();
}

intptr_t CMainFrame::OnCommandHelp(uintptr_t, intptr_t) { return 0; }

intptr_t CMainFrame::Forward(CMessageTarget* to, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return to != nullptr ? to->SendMessage(message, wParam, lParam) : 0;
}

intptr_t CMainFrame::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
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
        if (m_document == nullptr || !m_document->HasFont())
            return 0;
        // Every change to the font marks it modified, a font-wide one too;
        // a glyph-changed notice without a glyph only tells the windows.
        if (index != -1 || message == WM_FONTCHANGED) {
            m_document->InvalidateGlyphImage(index);
            m_document->SetModifiedFlag();
        }
        if (message == WM_GLYPHCHANGED && lParam == 1) {
            message = WM_FONTCHANGED;
            lParam = m_document->FontHandle();
        }
        Forward(m_glyphWindow, message, wParam, lParam);
        Forward(m_metricsWindow, message, wParam, lParam);
        return 0;
    case WM_TOOLFINISHED:
        return Forward(m_glyphWindow, message, wParam, lParam);
    case WM_REFRESHPROPERTIES:
        Forward(m_glyphWindow, message, wParam, lParam);
        Forward(m_metricsWindow, message, wParam, lParam);
        return 0;
    case WM_UPDATESTATUS:
        Forward(m_glyphWindow, message, 0, 0);
        return 0;
    case WM_CHILDWINDOWHIDDEN:
        if (index == m_kind)
            SetActiveWindowKind(KIND_NONE);
        return 0;
    case WM_CHILDWINDOWSHOWN:
        if (index != m_kind)
            SetActiveWindowKind(index);
        return 0;
    case WM_DRAGMODEBEGIN:
        ++m_lockCount;
        m_pendingKind = -1;
        return 0;
    case WM_DRAGMODEEND:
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

intptr_t CMainFrame::OnProgress(uint32_t code, intptr_t value)
{
    switch (code) {
    case 1:
        m_statusBar->Meter().SetPos(static_cast<int32_t>(value));
        break;
    case 2:
        if (const auto* range = reinterpret_cast<const int32_t*>(value))
            m_statusBar->Meter().SetRange(range[0], range[1]);
        break;
    case 3:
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

intptr_t CMainFrame::PumpProgress()
{
    CProgressInputFilter filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&filter);
    return filter.escape ? kProgressCancel : 0;
}

int32_t MainFrameProgressCallback::SetRange(int32_t low, int32_t high)
{
    const int32_t range[2] = {low, high};
    return static_cast<int32_t>(m_frame.SendMessage(WM_PROGRESS, 2, reinterpret_cast<intptr_t>(range)));
}

int32_t MainFrameProgressCallback::SetPosition(int32_t position)
{
    return static_cast<int32_t>(m_frame.SendMessage(WM_PROGRESS, 1, position));
}

int32_t MainFrameProgressCallback::Pump() { return static_cast<int32_t>(m_frame.SendMessage(WM_PROGRESS, 0, 0)); }

}  // namespace morvane
