// Start-up and shut-down of the application object: the font of the command
// line opens after the main window shows, the splash goes after 750 ms or at
// the first press, About shows it again, Help opens the program's page,
// Ctrl+P prints the active window, File > Exit ends the program, and the
// menus of the glyph and metrics windows show the keys of their items.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QUrl>

#include <iterator>
#include <tuple>

#include "app/app_helpers.h"
#include "app/application.h"
#include "app/chart_helpers.h"
#include "app/chartwnd.h"
#include "app/docmanager.h"
#include "app/help.h"
#include "app/splash.h"
#include "metricswindow/metricswindow.h"
#include "model/programfolder.h"
#include "platform/commands.h"
#include "platform/modal.h"

namespace morvane {
namespace {

using test::MessageRecorder;
using test::ScratchFolder;

// An application started on a scratch profile; shut down at the end.
class StartedApp {
public:
    StartedApp(const ScratchFolder& scratch, std::vector<std::string> arguments, bool show = true)
    {
        if (!std::filesystem::exists(scratch.File("profile.ini")))
            test::WriteText(scratch.File("profile.ini"), "[Options]\nRegisterFileTypes=0\n");
        app.profilePath = scratch.File("profile.ini");
        app.showMainWindow = show;
        started = app.InitInstance(arguments);
    }
    ~StartedApp() { app.ExitInstance(0); }
    CFontEditorApp app;
    bool started = false;
};

std::string FixtureFont(const ScratchFolder& scratch, const std::string& name)
{
    CFontDocument document;
    document.OnNewDocument();
    document.Font()->AddNewGlyph("A");
    AssignString(document.Font()->fontInfo.fullName, "Fixture Sans");
    MessageRecorder ui;
    EXPECT_TRUE(document.OnSaveDocument(scratch.File(name)));
    return scratch.File(name);
}

TEST(Application, StartsWithTheCommandLineFontShowingTheChart)
{
    ScratchFolder scratch;
    const std::string font = FixtureFont(scratch, "My Font.gsd");
    MessageRecorder ui;
    // A path with a blank, split by the shell into two arguments.
    StartedApp started(scratch, {"-nologo", scratch.File("My"), "Font.gsd"});
    ASSERT_TRUE(started.started);
    CMainFrame* frame = started.app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(g_SplashWnd, nullptr);  // -nologo
    ASSERT_NE(started.app.GetFont(), nullptr);
    EXPECT_EQ(started.app.GetDocument()->PathName(), font);
    EXPECT_EQ(GetActiveFont(), started.app.GetFont());
    auto* chart = dynamic_cast<CChartWnd*>(frame->ChildWindow(KIND_CHART));
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->windowTitle().toStdString(), "Font - Fixture Sans");
    // Its cells show the glyphs' cached images.
    CChartCellView& cells = chart->CellView();
    const CDocumentFont& shown = *started.app.GetFont();
    int32_t first = 0;
    while (first < shown.LastSlot() && shown.GlyphAtSlot(first) == nullptr)
        ++first;
    cells.EnsureVisible(first, first);
    EXPECT_GT(ExpectCellsShowCachedImages(cells, *started.app.GetFont()), 0)
        << cells.ItemCount() << " items, " << cells.Columns() << " columns, " << cells.VisibleRows() << " rows from "
        << cells.TopRow() << ", " << cells.width() << "x" << cells.height();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->WindowKind(), KIND_CHART);
    EXPECT_EQ(frame->MenuId(), 295);
    EXPECT_TRUE(ui.texts.empty());
}

TEST(Application, AtFirstStartTheToolBarWorksMenusHaveLabelsAndTheTitleNamesTheFont)
{
    ScratchFolder scratch;
    const std::string font = FixtureFont(scratch, "Shown.gsd");
    MessageRecorder ui;
    StartedApp started(scratch, {"-nologo"});
    ASSERT_TRUE(started.started);
    CMainFrame* frame = started.app.MainFrame();
    // No menu has been opened: the tool bar's file commands are enabled by
    // the update handlers run when the program is idle, waiting for events.
    auto idle = [] {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    };
    idle();
    for (uint32_t id : {32878u, 32876u, 32877u})
        EXPECT_TRUE(frame->Router().Action(id)->isEnabled()) << id;
    ui.files.push_back(FileDialogResult{font, 0});
    frame->Router().Action(32876)->trigger();
    EXPECT_EQ(started.app.GetDocument()->PathName(), font);
    idle();
    EXPECT_EQ(frame->windowTitle().toStdString(), "Shown.gsd[*] - Morvane");
    EXPECT_FALSE(frame->isWindowModified());
    started.app.GetDocument()->SetModifiedFlag();
    idle();
    EXPECT_TRUE(frame->isWindowModified());
    started.app.GetDocument()->SetModifiedFlag(false);

    // Every shown menu of every menu bar has commands, each with its label.
    for (int32_t kind : {KIND_NONE, KIND_CHART}) {
        frame->SetActiveWindowKind(kind);
        idle();
        std::function<void(QMenu*, const std::string&)> check = [&](QMenu* menu, const std::string& path) {
            int shown = 0;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator() || !action->isVisible())
                    continue;
                ++shown;
                EXPECT_FALSE(action->text().isEmpty()) << path << " item " << shown;
                if (action->menu() != nullptr)
                    check(action->menu(), path + " > " + action->text().toStdString());
            }
            EXPECT_GT(shown, 0) << path << " is empty";
        };
        for (QAction* top : frame->menuBar()->actions())
            if (top->isVisible() && top->menu() != nullptr)
                check(top->menu(), "menu " + std::to_string(frame->MenuId()) + " " + top->text().toStdString());
    }
}

TEST(Application, TheSplashGoesAfter750MillisecondsOrAtTheFirstPress)
{
    ScratchFolder scratch;
    {
        QElapsedTimer clock;
        clock.start();
        StartedApp started(scratch, {});
        ASSERT_NE(g_SplashWnd, nullptr);
        EXPECT_TRUE(g_SplashWnd->isVisible());
        // Still there while less than 750 ms have passed, gone after (on a
        // busy machine the ticks may come late, never early).
        while (g_SplashWnd != nullptr && clock.elapsed() < 5000)
            QTest::qWait(20);
        EXPECT_EQ(g_SplashWnd, nullptr);
        EXPECT_GE(clock.elapsed(), 750);
    }
    {
        StartedApp started(scratch, {});
        ASSERT_NE(g_SplashWnd, nullptr);
        QTest::keyClick(started.app.MainFrame(), Qt::Key_A);
        EXPECT_EQ(g_SplashWnd, nullptr);
    }
}

TEST(Application, AClickOnTheSplashIsConsumedAndOneElsewhereGoesThrough)
{
    ScratchFolder scratch;
    StartedApp started(scratch, {});
    CSplashWnd* splash = g_SplashWnd;
    ASSERT_NE(splash, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_TRUE(PreTranslateSplashMessage(splash, &press));
    EXPECT_EQ(g_SplashWnd, nullptr);

    // The About box is the splash without the timer.
    started.app.MainFrame()->Router().Execute(57664);
    ASSERT_NE(g_SplashWnd, nullptr);
    EXPECT_FALSE(g_SplashWnd->AutoHide());
    QTest::qWait(900);
    ASSERT_NE(g_SplashWnd, nullptr);
    EXPECT_FALSE(PreTranslateSplashMessage(started.app.MainFrame(), &press));
    EXPECT_EQ(g_SplashWnd, nullptr);
}

TEST(Application, HelpOpensTheProgramsPageInTheBrowser)
{
    ScratchFolder scratch;
    test::WriteText(scratch.File("README.md"), "# Morvane\n\nAn *outline* font editor.\n");
    StartedApp started(scratch, {"-nologo"}, false);
    const std::string folder = g_ProgramFolder;
    SetProgramFolder(scratch.Path());
    std::vector<QUrl> opened;
    UrlOpener old = SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(started.app.MainFrame()->Router().Execute(57666));
    ASSERT_EQ(opened.size(), 1u);
    ASSERT_TRUE(opened[0].isLocalFile());
    const std::string page = test::ReadText(opened[0].toLocalFile().toStdString());
    EXPECT_NE(page.find("<html"), std::string::npos);
    EXPECT_NE(page.find("outline"), std::string::npos);

    // Without a browser the user is told where the page is.
    MessageRecorder ui;
    SetUrlOpener([&](const QUrl&) { return false; });
    started.app.MainFrame()->Router().Execute(57666);
    ASSERT_EQ(ui.texts.size(), 1u);
    EXPECT_NE(ui.texts[0].find(opened[0].toLocalFile().toStdString()), std::string::npos) << ui.texts[0];
    SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });

    // Without a README the user is told.
    std::filesystem::remove(scratch.File("README.md"));
    started.app.MainFrame()->Router().Execute(57668);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(ui.Count("README"), 1);
    SetUrlOpener(old);
    SetProgramFolder(folder);
}

TEST(Application, FileExitAsksToSaveAndEndsTheProgram)
{
    ScratchFolder scratch;
    StartedApp started(scratch, {"-nologo"});
    CMainFrame* frame = started.app.MainFrame();
    started.app.GetDocument()->SetModifiedFlag();
    MessageRecorder ui;
    ui.answers = {IDCANCEL, IDNO};
    EXPECT_TRUE(frame->Router().Execute(57665));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(ui.Count("Save changes to"), 1);
    EXPECT_TRUE(frame->Router().Execute(57665));
    EXPECT_FALSE(frame->isVisible());
    // The window's placement is kept for the next start.
    ASSERT_EQ(started.app.ExitInstance(0), 0);
    const std::string profile = test::ReadText(scratch.File("profile.ini"));
    EXPECT_NE(profile.find("MainWndWidth"), std::string::npos) << profile;
}

// Ctrl+P, the File menu's Print, prints the window with the keyboard: the
// chart, and the metrics window once it is opened.
TEST(Application, CtrlPPrintsTheActiveWindow)
{
    ScratchFolder scratch;
    const std::string font = FixtureFont(scratch, "Print.gsd");
    MessageRecorder messages;
    StartedApp started(scratch, {"-nologo", font});
    ASSERT_TRUE(started.started);
    CMainFrame* frame = started.app.MainFrame();
    QApplication::setActiveWindow(frame);
    auto* chart = dynamic_cast<CChartWnd*>(frame->ChildWindow(KIND_CHART));
    ASSERT_NE(chart, nullptr);
    CScriptedModalUi ui;
    ui.printers = {std::nullopt, std::nullopt};  // each print dialog cancelled
    chart->CellView().setFocus();
    QApplication::processEvents();
    QTest::keyClick(&chart->CellView(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(ui.printers.size(), 1u);

    ASSERT_TRUE(frame->Router().Execute(32919));  // Window > Metrics
    auto* metrics = dynamic_cast<CMetricsWindow*>(frame->ChildWindow(KIND_METRICS));
    ASSERT_NE(metrics, nullptr);
    metrics->Pane().setFocus();
    QApplication::processEvents();
    ASSERT_EQ(frame->WindowKind(), KIND_METRICS);
    QTest::keyClick(&metrics->Pane(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(ui.printers.empty());
    EXPECT_TRUE(messages.texts.empty());
}

TEST(Application, TheRecentFilesAreInTheFileMenuAndOpen)
{
    ScratchFolder scratch;
    const std::string font = FixtureFont(scratch, "recent.gsd");
    {
        StartedApp started(scratch, {"-nologo", font});
        EXPECT_EQ(started.app.DocManager()->RecentFiles().Files().size(), 1u);
    }
    StartedApp started(scratch, {"-nologo"});
    CCommandRouter& router = started.app.MainFrame()->Router();
    EXPECT_TRUE(router.Query(57616).Enabled());
    EXPECT_FALSE(router.Query(57617).Enabled());
    MessageRecorder ui;
    EXPECT_TRUE(router.Execute(57616));
    EXPECT_EQ(started.app.GetDocument()->PathName(), font);
}

// The key text a menu shows beside an action: Qt's own menu item, asked
// through a menu of the test that holds the same action.
class ProbeMenu : public QMenu {
public:
    std::string KeyShown(QAction* action)
    {
        addAction(action);
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        removeAction(action);
        const qsizetype tab = option.text.indexOf(u'\t');
        return tab < 0 ? std::string() : option.text.mid(tab + 1).toStdString();
    }
};

TEST(Application, EveryMenuItemOfTheGlyphAndMetricsWindowsWhoseTextCarriesAKeyShowsIt)
{
    ScratchFolder scratch;
    const std::string font = FixtureFont(scratch, "Keys.gsd");
    StartedApp started(scratch, {"-nologo", font});
    ASSERT_TRUE(started.started);
    CMainFrame& frame = *started.app.MainFrame();
    frame.EditGlyph(0, true);
    QApplication::processEvents();
    ProbeMenu probe;
    // The items whose texts carry a key, by the menu that holds them.
    struct Expected {
        const char* menu;
        const char* item;
        const char* key;
    };
    const Expected glyph[] = {
        {"Edit", "&Undo", "Ctrl+Z"},
        {"Edit", "&Redo", "Ctrl+Y"},
        {"Edit", "Cu&t", "Ctrl+X"},
        {"Edit", "&Copy", "Ctrl+C"},
        {"Edit", "&Paste", "Ctrl+V"},
        {"Edit", "&Delete", "Del"},
        {"Edit", "Select A&ll", "Alt+A"},
        {"Edit", "Pr&operties", "Alt+Enter"},
        {"View", "Zoom &In", "+"},
        {"View", "Zoom &Out", "-"},
        {"Tools", "&Edit", "Alt+1"},
        {"Tools", "E&rase", "Alt+2"},
        {"Tools", "&Contour", "Alt+3"},
        {"Tools", "&Meter", "Alt+4"},
        {"Tools", "Trans&form Selection", "Ctrl+9"},
        {"Tools", "Re&verse Contours", "Ctrl+I"},
        {"Tools", "Set S&tartpoint", "Ctrl+T"},
        {"Actions", "Remove &Hints", "Shift+F7"},
        {"Actions", "&Autohinting", "F7"},
        {"Actions", "Re&move Overlap", "Shift+F10"},
        {"Actions", "Snap to &Guides", "Shift+F9"},
        {"Actions", "Nodes at E&xtremes", "Shift+F8"},
    };
    const Expected metrics[] = {
        {"File", "&Open Font", "Ctrl+O"},
        {"File", "&Save Font", "Ctrl+S"},
        {"File", "&Preferences", "F10"},
        {"File", "Print", "Ctrl+P"},
    };
    // The menus of the menu bar by their titles less the access key (a
    // title loses it to a key of the window).
    auto item = [&frame](const Expected& e) -> QAction* {
        for (QAction* title : frame.menuBar()->actions()) {
            if (title->menu() == nullptr || QString(title->text()).remove(u'&') != QString::fromLatin1(e.menu))
                continue;
            for (QAction* a : title->menu()->actions())
                if (a->text().section(u'\t', 0, 0) == QString::fromLatin1(e.item))
                    return a;
        }
        return nullptr;
    };
    ASSERT_TRUE(frame.Router().Execute(32919));
    QApplication::processEvents();
    for (auto [kind, table, count] : {std::tuple{KIND_GLYPH, glyph, std::size(glyph)},
                                      std::tuple{KIND_METRICS, metrics, std::size(metrics)}}) {
        frame.MdiArea().setActiveSubWindow(frame.ChildWindow(kind));
        QApplication::processEvents();
        ASSERT_EQ(frame.WindowKind(), kind);
        for (size_t i = 0; i < count; ++i) {
            const Expected& e = table[i];
            SCOPED_TRACE(std::to_string(kind) + " " + e.menu + " " + e.item);
            QAction* action = item(e);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(probe.KeyShown(action), e.key);
        }
    }
}

}  // namespace
}  // namespace morvane
