// A floating tool panel follows its owner's activation and comes back at its
// remembered position after a restart; a bar docked in a child frame sits
// above the view.

#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>

#include "platform/childframe.h"
#include "platform/commands.h"
#include "platform/mdichild.h"
#include "platform/toolpanel.h"
#include "platform_helpers.h"

namespace morvane {
namespace {

// A main window with two children; the first owns the panel.
struct Desk {
    // Held by value, while the other windows are raw pointers: setCentralWidget and addSubWindow
    // hand them to this window's tree, so destroying a Desk destroys the area and both children as
    // well.
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    CPTMDIChildWnd* owner = new CPTMDIChildWnd(nullptr);
    CPTMDIChildWnd* other = new CPTMDIChildWnd(nullptr);
    CToolPanel* panel = nullptr;

    explicit Desk(IProfile* profile)
    {
        main.setCentralWidget(area);
        main.resize(800, 600);
        for (CPTMDIChildWnd* child : {owner, other}) {
            child->setWidget(new QWidget);
            area->addSubWindow(child);
            child->resize(300, 200);
        }
        // "Panel301" is the stem of the profile keys: the position is stored as Panel301X and
        // Panel301Y in section GlyphEdit. The point (50, 60) applies when no usable position is
        // stored.
        panel = new CToolPanel(owner, profile, "GlyphEdit", "Panel301", QPoint(50, 60), "Transform");
        panel->SetContent(new QLabel("Angle"));
        main.show();
        owner->show();
        other->show();
        // Leaves the panel's owner inactive, so a new Desk starts with the panel hidden and a test
        // must activate the owner to see it.
        Activate(other);
    }
    void Activate(CPTMDIChildWnd* child)
    {
        area->setActiveSubWindow(child);
        // Lets queued window events run, so that the caller's next check sees their effect on the
        // panel.
        QCoreApplication::processEvents();
    }
};

TEST(ToolPanel, HidesWhileItsOwnerIsInactiveAndComesBackWhereItWas)
{
    TempProfile temp;
    {
        Desk desk(temp.profile.get());
        EXPECT_FALSE(desk.panel->isVisible());
        desk.Activate(desk.owner);
        ASSERT_TRUE(desk.panel->isVisible());
        EXPECT_TRUE(desk.panel->isWindow());
        EXPECT_EQ(desk.panel->pos(), QPoint(50, 60));
        // Differs from the default (50, 60) in both coordinates, so a remembered position can't be
        // confused with the default.
        desk.panel->move(300, 200);
        QCoreApplication::processEvents();

        desk.Activate(desk.other);
        EXPECT_FALSE(desk.panel->isVisible());
        desk.Activate(desk.owner);
        EXPECT_TRUE(desk.panel->isVisible());
        EXPECT_EQ(desk.panel->pos(), QPoint(300, 200));

        // Not wanted, it stays hidden while its owner is active.
        desk.panel->ShowPanel(false);
        EXPECT_FALSE(desk.panel->isVisible());
        desk.Activate(desk.other);
        desk.Activate(desk.owner);
        EXPECT_FALSE(desk.panel->isVisible());
        // The owner is active here, so the panel must appear at once, without another activation.
        desk.panel->ShowPanel(true);
        EXPECT_TRUE(desk.panel->isVisible());

        // An owner hidden takes the panel along.
        desk.owner->hide();
        QCoreApplication::processEvents();
        EXPECT_FALSE(desk.panel->isVisible());
    }
    // The panel went with its window and stored where it was.
    temp.Reopen();
    // The fallback -1 tells a missing key from a stored 300.
    EXPECT_EQ(temp.profile->GetInt("GlyphEdit", "Panel301X", -1), 300);
    EXPECT_EQ(temp.profile->GetInt("GlyphEdit", "Panel301Y", -1), 200);
    // This Desk passes the same default (50, 60), so (300, 200) can only come from the profile.
    Desk again(temp.profile.get());
    again.Activate(again.owner);
    ASSERT_TRUE(again.panel->isVisible());
    EXPECT_EQ(again.panel->pos(), QPoint(300, 200));
}

TEST(ToolPanel, APositionOffEveryScreenIsNotRestored)
{
    TempProfile temp;
    // Only X is out of range. Y = 200 would be usable, yet the result must be (50, 60) and not
    // (50, 200): the stored pair is taken or dropped as a whole.
    temp.profile->WriteInt("GlyphEdit", "Panel301X", 50000);
    temp.profile->WriteInt("GlyphEdit", "Panel301Y", 200);
    Desk desk(temp.profile.get());
    desk.Activate(desk.owner);
    ASSERT_TRUE(desk.panel->isVisible());
    EXPECT_EQ(desk.panel->pos(), QPoint(50, 60));
}

TEST(ChildFrameBars, ADockedBarSitsAboveTheViewAndABottomBarBelow)
{
    CCommandRouter router;
    router.Add(1, [] {});
    QMdiArea area;
    area.resize(800, 600);
    auto* frame = new CChildFrame(nullptr, router);
    auto* view = new QWidget;
    view->setMinimumSize(100, 100);
    frame->SetView(view);
    auto* metricsBar = new QLabel("Symbol");
    frame->AddBar(metricsBar, true);
    QPixmap strip(16, 15);
    strip.fill(Qt::black);
    CFrameToolBar* bottom = frame->AddToolBar({{1, 0, TBBS_BUTTON, "One"}}, strip, QSize(16, 15), false);
    ASSERT_NE(bottom, nullptr);
    area.addSubWindow(frame);
    frame->resize(400, 300);
    area.show();
    frame->show();
    // The geometries read below are final only once the shown frame has been laid out.
    QCoreApplication::processEvents();
    const QRect bar = metricsBar->geometry(), shown = view->geometry(), low = bottom->geometry();
    // QRect::bottom() is top + height - 1, so a bar stacked directly on the view has a bottom one
    // less than the view's top.
    EXPECT_LE(bar.bottom(), shown.top());
    EXPECT_EQ(bar.width(), shown.width());
    EXPECT_GE(low.top(), shown.bottom());
}

}  // namespace
}  // namespace morvane
