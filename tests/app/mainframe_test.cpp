// The main frame: menus by window kind with the drag lock, child placement,
// the hub's forwarding, the title's modified mark, and the progress relay
// that lets only Escape through.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "app/mainframe.h"
#include "app/standin.h"
#include "shell/messages.h"
#include "app/progress.h"
#include "platform/commands.h"
#include "platform/window.h"

namespace morvane {
namespace {

struct Received {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class StandInWindow : public CWindow {
public:
    std::vector<Received> received;
    int keys = 0, clicks = 0;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        received.push_back({message, wParam, lParam});
        return message == WM_TOOLFINISHED ? 77 : 0;
    }
    void OnKeyDown(uint32_t, uint32_t, uint32_t) override { ++keys; }
    void OnLButtonDown(uint32_t, IntPoint) override { ++clicks; }
};

class FakeDocument : public IHubDocument {
public:
    bool font = true;
    bool modified = false;
    std::vector<int32_t> dropped;
    bool HasFont() const override { return font; }
    intptr_t FontHandle() const override { return 0x1234; }
    void InvalidateGlyphImage(int32_t index) override { dropped.push_back(index); }
    void SetModifiedFlag() override { modified = true; }
    std::string TitleName() const override { return "Shown.ttf"; }
    bool HasChanges() const override { return modified; }
};

// Counts the events of one type an object receives.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type) : type_(type) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type_;
        return false;
    }

private:
    QEvent::Type type_;
};

// Lets the event loop run out of events (and wait) a few times.
void RunIdle(int passes)
{
    for (int i = 0; i < passes; ++i) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

std::vector<std::string> MenuTitles(QMainWindow& frame)
{
    std::vector<std::string> titles;
    for (QAction* a : frame.menuBar()->actions())
        titles.push_back(a->text().toStdString());
    return titles;
}

TEST(MainFrame, MenusFollowTheKindAndTheLastKindWinsAfterADragLock)
{
    CStandInFrame frame;
    frame.FinishStartup();
    EXPECT_EQ(frame.MenuId(), 128);
    EXPECT_EQ(MenuTitles(frame), (std::vector<std::string>{"&File", "&View", "&Window", "&Help"}));
    frame.SetActiveWindowKind(KIND_GLYPH);
    EXPECT_EQ(frame.MenuId(), 294);
    EXPECT_EQ(frame.StatusBar().PaneIds(), (std::vector<uint32_t>{0, 112, 113}));
    EXPECT_EQ(frame.StatusBar().PaneWidth(1), frame.StatusBar().GetTextWidth("DX: -10000"));
    frame.SetActiveWindowKind(KIND_CHART);
    EXPECT_EQ(frame.MenuId(), 295);
    EXPECT_EQ(frame.StatusBar().PaneIds(), (std::vector<uint32_t>{0, 115}));

    frame.SendMessage(WM_DRAGMODEBEGIN);
    frame.SetActiveWindowKind(KIND_GLYPH);
    frame.SetActiveWindowKind(KIND_METRICS);
    EXPECT_EQ(frame.MenuId(), 295);
    frame.SendMessage(WM_DRAGMODEEND);
    EXPECT_EQ(frame.MenuId(), 296);
    EXPECT_EQ(frame.WindowKind(), KIND_METRICS);
    EXPECT_EQ(frame.StatusBar().PaneIds(), (std::vector<uint32_t>{0}));

    // Hidden and shown notices are posted; a hidden kind that is not active
    // changes nothing.
    DeliverMessage(frame, WM_CHILDWINDOWHIDDEN, KIND_GLYPH);
    DeliverMessage(frame, WM_CHILDWINDOWSHOWN, KIND_CHART);
    EXPECT_EQ(frame.WindowKind(), KIND_METRICS);
    QApplication::processEvents();
    EXPECT_EQ(frame.WindowKind(), KIND_CHART);
    DeliverMessage(frame, WM_CHILDWINDOWHIDDEN, KIND_CHART);
    QApplication::processEvents();
    EXPECT_EQ(frame.MenuId(), 128);
}

// The File menu's access keys (Alt+F, then O opens a font) in every kind's
// menu, also for the commands the tool bar made first.
TEST(MainFrame, TheFileMenuKeepsItsAccessKeys)
{
    CStandInFrame frame;
    frame.FinishStartup();
    for (int32_t kind : {KIND_GLYPH, KIND_CHART, KIND_METRICS}) {
        frame.SetActiveWindowKind(kind);
        SCOPED_TRACE(frame.MenuId());
        QMenu* file = frame.menuBar()->actions().front()->menu();
        ASSERT_NE(file, nullptr);
        std::vector<std::string> texts;
        for (QAction* a : file->actions())
            if (!a->isSeparator()) texts.push_back(a->text().toStdString());
        for (const char* text : {"&New Font", "&Open Font", "&Save Font", "Save Font &As", "E&xit"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
}

// A window of the frame with a field and, when KEY is given, a key of its
// own that counts its uses in COUNT; the field gets the keyboard.
static QLineEdit* AddWindowWithKey(CMainFrame& frame, const char* key, int32_t* count)
{
    auto* child = new QMdiSubWindow;
    auto* field = new QLineEdit;
    child->setWidget(field);
    if (key != nullptr) {
        auto* action = new QAction(child);
        action->setShortcut(QKeySequence(QString::fromLatin1(key)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(action, &QAction::triggered, [count] { ++*count; });
        child->addAction(action);
    }
    frame.MdiArea().addSubWindow(child);
    if (!frame.isVisible()) {
        frame.show();
        child->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
    } else {
        child->show();
        frame.MdiArea().setActiveSubWindow(child);
    }
    field->setFocus();
    QApplication::processEvents();
    return field;
}

TEST(MainFrame, AKeyOfTheWindowWithTheKeyboardComesBeforeTheFrames)
{
    CStandInFrame frame;
    frame.FinishStartup();
    int32_t opened = 0;
    frame.Router().Add(32876, [&opened] { ++opened; });
    // The frame's Open Font on Ctrl+O, and a window with its own Ctrl+O.
    frame.Router().Action(32876)->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    int32_t ownKey = 0;
    QLineEdit* field = AddWindowWithKey(frame, "Ctrl+O", &ownKey);
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ownKey, 1);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(frame.Router().Action(32876)->shortcuts().isEmpty());
    // In a window without the key the frame's key opens a font again.
    QLineEdit* otherField = AddWindowWithKey(frame, nullptr, nullptr);
    EXPECT_EQ(frame.Router().Action(32876)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QTest::keyClick(otherField, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(ownKey, 1);
}

TEST(MainFrame, AKeyOfTheWindowWithTheKeyboardComesBeforeAMenusAccessKey)
{
    CStandInFrame frame;
    frame.FinishStartup();
    // The glyph window's menus, with "&Actions", and a window that selects
    // all nodes on Alt+A.
    frame.SetActiveWindowKind(KIND_GLYPH);
    auto title = [&frame](const QString& name) {
        for (QAction* a : frame.menuBar()->actions())
            if (QString(a->text()).remove(u'&') == name) return a->text();
        return QString();
    };
    ASSERT_EQ(title(QStringLiteral("Actions")), QStringLiteral("&Actions"));
    int32_t selected = 0;
    QLineEdit* field = AddWindowWithKey(frame, "Alt+A", &selected);
    QTest::keyClick(field, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(title(QStringLiteral("Actions")), QStringLiteral("Actions"));
    EXPECT_EQ(title(QStringLiteral("Edit")), QStringLiteral("&Edit"));
    // A window without the key leaves the menu its access key.
    AddWindowWithKey(frame, nullptr, nullptr);
    EXPECT_EQ(title(QStringLiteral("Actions")), QStringLiteral("&Actions"));
}

TEST(MainFrame, AChildSetsThePanesOfItsKind)
{
    CStandInFrame frame;
    frame.FinishStartup();
    frame.SetActiveWindowKind(KIND_GLYPH);
    EXPECT_TRUE(frame.SetStatusPaneText(113, "Y: -250"));
    EXPECT_EQ(frame.StatusBar().PaneText(2), "Y: -250");
    // A pane another kind shows, and the message pane, are not the child's.
    EXPECT_FALSE(frame.SetStatusPaneText(115, "Symbol: A"));
    EXPECT_FALSE(frame.SetStatusPaneText(0, "text"));
    frame.SetActiveWindowKind(KIND_CHART);
    EXPECT_FALSE(frame.SetStatusPaneText(113, "Y: 0"));
    EXPECT_TRUE(frame.SetStatusPaneText(115, "Symbol: A"));
    EXPECT_EQ(frame.StatusBar().PaneText(1), "Symbol: A");
}

TEST(MainFrame, ChildPlacementInAThousandBySixHundredArea)
{
    struct Case {
        int32_t kind;
        IntRect expected;
    };
    const Case cases[] = {
        {KIND_GLYPH, {8, 8, 596, 592}}, {KIND_CHART, {604, 8, 992, 592}}, {KIND_METRICS, {8, 248, 742, 592}}};
    for (const Case& c : cases) {
        IntRect r = CMainFrame::ChildRectangle(c.kind, 1000, 600);
        EXPECT_EQ(r.left, c.expected.left) << c.kind;
        EXPECT_EQ(r.top, c.expected.top) << c.kind;
        EXPECT_EQ(r.right, c.expected.right) << c.kind;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.kind;
    }
    // Too small: the default placement.
    IntRect tiny = CMainFrame::ChildRectangle(KIND_METRICS, 1000, 80);
    EXPECT_EQ(tiny.right - tiny.left, 0);
}

TEST(MainFrame, TheHubMarksTheDocumentAndForwards)
{
    CStandInFrame frame;
    FakeDocument doc;
    StandInWindow glyph, metrics;
    frame.SetDocument(&doc);
    frame.SetGlyphWindow(&glyph);
    frame.SetMetricsWindow(&metrics);

    frame.SendMessage(WM_GLYPHCHANGED, 5, 99);
    EXPECT_EQ(doc.dropped, std::vector<int32_t>{5});
    EXPECT_TRUE(doc.modified);
    ASSERT_EQ(glyph.received.size(), 1u);
    EXPECT_EQ(glyph.received[0].message, uint32_t{WM_GLYPHCHANGED});
    EXPECT_EQ(glyph.received[0].lParam, 99);
    ASSERT_EQ(metrics.received.size(), 1u);

    // Index -1: the windows hear of it; nothing dropped or marked.
    doc = FakeDocument{};
    frame.SendMessage(WM_GLYPHCHANGED, static_cast<uintptr_t>(-1), 0);
    EXPECT_TRUE(doc.dropped.empty());
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(glyph.received.size(), 2u);

    // A font-wide change from editing code marks the document and drops
    // every image.
    frame.SendMessage(WM_FONTCHANGED, static_cast<uintptr_t>(-1), 0x1234);
    EXPECT_EQ(doc.dropped, std::vector<int32_t>{-1});
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(metrics.received.back().message, uint32_t{WM_FONTCHANGED});

    // lParam 1 turns a glyph change into a font change with the font.
    frame.SendMessage(WM_GLYPHCHANGED, 3, 1);
    EXPECT_EQ(glyph.received.back().message, uint32_t{WM_FONTCHANGED});
    EXPECT_EQ(glyph.received.back().lParam, 0x1234);

    // Forwarded to the glyph window only, or to both.
    EXPECT_EQ(frame.SendMessage(WM_TOOLFINISHED), 77);
    size_t before = metrics.received.size();
    frame.SendMessage(WM_GLYPHCHANGING, 4, 17);
    EXPECT_EQ(glyph.received.back().message, uint32_t{WM_GLYPHCHANGING});
    EXPECT_EQ(glyph.received.back().lParam, 17);
    EXPECT_EQ(metrics.received.size(), before);
    frame.SendMessage(WM_REFRESHPROPERTIES);
    EXPECT_EQ(metrics.received.back().message, uint32_t{WM_REFRESHPROPERTIES});

    // Without a font nothing happens.
    doc = FakeDocument{};
    doc.font = false;
    size_t seen = glyph.received.size();
    frame.SendMessage(WM_GLYPHCHANGED, 5, 0);
    EXPECT_EQ(glyph.received.size(), seen);
    EXPECT_FALSE(doc.modified);
}

// The title is brought up to date whenever the event loop waits, which is
// many times a second while a font is read; the modified mark is set (and
// the title sent to the window system) only when it changes.
TEST(MainFrame, WaitingSetsTheModifiedMarkOnlyWhenItChanges)
{
    CStandInFrame frame;
    FakeDocument doc;
    frame.SetDocument(&doc);
    frame.show();
    RunIdle(2);
    EXPECT_EQ(frame.windowTitle().toStdString(), "Shown.ttf[*] - Morvane");
    EXPECT_FALSE(frame.isWindowModified());
    EventCounter marks(&frame, QEvent::ModifiedChange);
    RunIdle(10);
    EXPECT_EQ(marks.count, 0);

    doc.SetModifiedFlag();
    RunIdle(10);
    EXPECT_TRUE(frame.isWindowModified());
    EXPECT_EQ(marks.count, 1);

    doc.modified = false;
    RunIdle(10);
    EXPECT_FALSE(frame.isWindowModified());
    EXPECT_EQ(marks.count, 2);
}

TEST(MainFrame, DuringProgressOnlyEscapeReachesTheProgram)
{
    CStandInFrame frame;
    auto* canvas = new StandInWindow;
    frame.MdiArea().addSubWindow(canvas);
    frame.show();
    canvas->show();
    MainFrameProgressCallback progress(frame);

    ProgressModeRequest mode{1, 1, "Reading font...", -1};
    EXPECT_EQ(frame.SendMessage(WM_PROGRESS, 5, reinterpret_cast<intptr_t>(&mode)), 0);
    EXPECT_TRUE(frame.StatusBar().InProgressMode());
    EXPECT_EQ(progress.SetRange(0, 10), 0);
    EXPECT_EQ(progress.SetPosition(4), 0);
    EXPECT_EQ(frame.StatusBar().Meter().Pos(), 4);

    // Keys and clicks typed during reading are swallowed.
    QApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier));
    QApplication::postEvent(canvas, new QMouseEvent(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    EXPECT_EQ(progress.SetPosition(5), 0);
    EXPECT_EQ(canvas->keys, 0);
    EXPECT_EQ(canvas->clicks, 0);

    // Codes 3 and 4 answer at once, without pumping: Escape waits.
    QApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(frame.SendMessage(WM_PROGRESS, 3, 0), 0);
    EXPECT_EQ(frame.SendMessage(WM_PROGRESS, 4, 0), 0);
    EXPECT_EQ(progress.SetPosition(6), kProgressCancel);
    EXPECT_EQ(canvas->keys, 0);
    EXPECT_EQ(progress.Pump(), 0);

    frame.SendMessage(WM_PROGRESS, 6, 0);
    EXPECT_FALSE(frame.StatusBar().InProgressMode());
    // Afterwards input reaches the windows again.
    QApplication::postEvent(canvas, new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier));
    QApplication::processEvents();
    EXPECT_EQ(canvas->keys, 1);
}

}  // namespace
}  // namespace morvane
