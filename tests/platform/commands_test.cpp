// The command router: a command its update handler disables never runs,
// whether it comes from a menu, an accelerator or a tool bar; popups run
// through the modal seam.

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "platform/commands.h"
#include "platform/modal.h"

namespace morvane {
namespace {

constexpr uint32_t kCut = 57635;
constexpr uint32_t kPaste = 57637;

struct Fixture {
    QMainWindow frame;
    CCommandRouter router;
    QMenu* menu = nullptr;
    QToolBar* bar = nullptr;
    bool cutAllowed = true;
    int cuts = 0;

    Fixture()
    {
        router.Add(kCut, [this] { ++cuts; }, [this](CCmdUI& ui) { ui.Enable(cutAllowed); });
        QAction* cut = router.Action(kCut, "Cu&t");
        cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
        menu = frame.menuBar()->addMenu("&Edit");
        menu->addAction(cut);
        router.WatchMenu(menu);
        bar = frame.addToolBar("Main");
        bar->addAction(cut);
        frame.addAction(cut);
        frame.resize(300, 200);
        frame.show();
        frame.activateWindow();
        (void)QTest::qWaitForWindowActive(&frame);
    }
};

TEST(CommandRouter, AnEnabledCommandRunsFromEverySource)
{
    Fixture f;
    f.router.UpdateActions();
    QAction* cut = f.router.Action(kCut);
    cut->trigger();  // as the menu item does
    QTest::keyClick(&f.frame, Qt::Key_X, Qt::ControlModifier);
    auto* button = qobject_cast<QToolButton*>(f.bar->widgetForAction(cut));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(f.cuts, 3);
}

TEST(CommandRouter, ADisabledCommandNeverRuns)
{
    Fixture f;
    f.router.UpdateActions();  // the action still shows enabled...
    f.cutAllowed = false;      // ...but the update handler now disables it
    QAction* cut = f.router.Action(kCut);
    ASSERT_TRUE(cut->isEnabled());
    cut->trigger();
    QTest::keyClick(&f.frame, Qt::Key_X, Qt::ControlModifier);
    auto* button = qobject_cast<QToolButton*>(f.bar->widgetForAction(cut));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(f.router.Execute(kCut));
    EXPECT_EQ(f.cuts, 0);
    // Opening the menu brings the item up to date.
    emit f.menu->aboutToShow();
    EXPECT_FALSE(cut->isEnabled());
    // A command without a handler is disabled.
    EXPECT_FALSE(f.router.Query(kPaste).Enabled());
}

TEST(CommandRouter, AScriptedPopupAnswersTheChosenId)
{
    Fixture f;
    CScriptedModalUi script;
    QMenu popup;
    popup.addAction(f.router.Action(kCut));
    script.popups = {kCut, kCut, 0};
    EXPECT_EQ(f.router.TrackPopupMenu(popup, QPoint(5, 5), false), kCut);
    EXPECT_EQ(f.cuts, 0);
    EXPECT_EQ(f.router.TrackPopupMenu(popup, QPoint(5, 5), true), kCut);
    EXPECT_EQ(f.cuts, 1);
    EXPECT_EQ(f.router.TrackPopupMenu(popup, QPoint(5, 5), true), 0u);
    EXPECT_EQ(script.popupsRun, 3);
}

}  // namespace
}  // namespace morvane
