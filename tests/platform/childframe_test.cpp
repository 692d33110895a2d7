// A child frame with the glyph window's tool bar of 20 items and a combo in
// its first slot, run offscreen: the buttons run their commands through the
// router and show the update handlers' states; the frame routes its status
// panes to the main frame.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>

#include "platform/childframe.h"
#include "platform/commands.h"
#include "platform/toolicons.h"

namespace morvane {
namespace {

// The order matters: the second field of each GlyphBar entry is an index into this list. The 15
// pictures have indexes 0 to 14, and moving one changes the button that shows it.
const std::vector<ToolIcon> kIcons = {
    ToolIcon::ArrowLeft, ToolIcon::ArrowRight, ToolIcon::Pointer,  ToolIcon::Eraser, ToolIcon::Pen,
    ToolIcon::Ruler,     ToolIcon::ZoomIn,     ToolIcon::ZoomOut,  ToolIcon::Grid,   ToolIcon::Guides,
    ToolIcon::Hints,     ToolIcon::Nodes,      ToolIcon::Vectors,  ToolIcon::Connections, ToolIcon::Preview,
};

// The table has 20 entries. Slots and separators have id 0 and picture -1, and the tests use that
// id to pass over them. An entry's position is also its item index: the slot is 0, with a width of
// 90, and "Previous Glyph" is 2.
std::vector<ToolButtonInfo> GlyphBar()
{
    return {
        {0, -1, TBBS_SLOT, "", 90},
        {0, -1, TBBS_SEPARATOR},
        {32970, 0, TBBS_BUTTON, "Previous Glyph"},
        {32969, 1, TBBS_BUTTON, "Next Glyph"},
        {0, -1, TBBS_SEPARATOR},
        {61216, 2, TBBS_CHECKBOX, "Edit"},
        {61228, 3, TBBS_CHECKBOX, "Erase"},
        {61229, 4, TBBS_CHECKBOX, "Contour"},
        {61224, 5, TBBS_CHECKBOX, "Meter"},
        {0, -1, TBBS_SEPARATOR},
        {32805, 6, TBBS_BUTTON, "Zoom In"},
        {32806, 7, TBBS_BUTTON, "Zoom Out"},
        {0, -1, TBBS_SEPARATOR},
        {61221, 8, TBBS_CHECKBOX, "Grid"},
        {61226, 9, TBBS_CHECKBOX, "Guidelines"},
        {61227, 10, TBBS_CHECKBOX, "Hints"},
        {61219, 11, TBBS_CHECKBOX, "Nodes"},
        {61222, 12, TBBS_CHECKBOX, "Control Vectors"},
        {61223, 13, TBBS_CHECKBOX, "Connections"},
        {61225, 14, TBBS_CHECKBOX, "Preview"},
    };
}

// Stands in for the main frame and records the texts it accepts, so a test can see which panes a
// child frame filled.
class PaneHost : public IChildWindowHost {
public:
    std::vector<uint32_t> shown;  // the panes the frame shows now
    std::map<uint32_t, std::string> panes;
    void SetActiveWindowKind(int32_t kind) override
    {
        // Window kind 2 brings up panes 112 and 113; any other kind leaves none, and later texts
        // are then refused.
        shown = kind == 2 ? std::vector<uint32_t>{112, 113} : std::vector<uint32_t>{};
    }
    intptr_t OnCommandHelp(uintptr_t, intptr_t) override { return 0; }
    bool SetStatusPaneText(uint32_t paneId, const std::string& text) override
    {
        for (uint32_t id : shown)
            if (id == paneId) {
                panes[paneId] = text;
                return true;
            }
        // A pane that is not shown takes no text, so the kind has to be set before the texts
        // arrive.
        return false;
    }
};

class GlyphFrame : public CChildFrame {
public:
    using CChildFrame::CChildFrame;
    // This is the kind for which PaneHost shows its two panes.
    int32_t GetWindowKind() const override { return 2; }
};

// Holds a running window with its commands and the state their handlers read. The router and host
// are declared before the frame, which receives both when it is built, and before main, so they
// outlive main and the widgets it owns. The area and frame are plain pointers because their Qt
// parents delete them.
struct Fixture {
    CCommandRouter router;
    PaneHost host;
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    GlyphFrame* frame = new GlyphFrame(&host, router);
    CFrameToolBar* bar = nullptr;
    QComboBox* zoom = new QComboBox;
    std::map<uint32_t, int> runs;
    int32_t tool = 1;
    bool grid = false;
    bool hasPrevious = false;

    Fixture()
    {
        for (const ToolButtonInfo& b : GlyphBar()) {
            if (b.id == 0)
                continue;
            // The handler outlives both the loop and the temporary table, so it captures a copy of
            // the id.
            uint32_t id = b.id;
            router.Add(id, [this, id] { ++runs[id]; });
        }
        // This id already got a plain counter in the loop above. The later Add has to take its
        // place: the tests expect one run per click and a disabled button while hasPrevious is
        // false.
        router.Add(32970, [this] { ++runs[32970]; }, [this](CCmdUI& ui) { ui.Enable(hasPrevious); });
        router.Add(61221, [this] { ++runs[61221]; grid = !grid; }, [this](CCmdUI& ui) { ui.SetCheck(grid); });
        // The position in this list gives the tool number: 61216 is 1, 61228 is 2, 61229 is 3 and
        // 61224 is 4. Each update handler compares its own number with tool, so one of the four is
        // checked at a time, at first 61216.
        const uint32_t tools[] = {61216, 61228, 61229, 61224};
        for (int32_t kind = 1; kind <= 4; ++kind) {
            uint32_t id = tools[kind - 1];
            router.Add(id, [this, id, kind] { ++runs[id]; tool = kind; },
                       [this, kind](CCmdUI& ui) { ui.SetCheck(tool == kind); });
        }
        main.setCentralWidget(area);
        main.resize(900, 600);
        frame->SetView(new QWidget);
        // The strip is drawn at scale 2, while the cell size is passed in unscaled units.
        bar = frame->AddToolBar(GlyphBar(), DrawToolStrip(kIcons, QSize(16, 15), 2), QSize(16, 15));
        zoom->addItems({"Custom", "Fit", "25%", "50%", "75%", "100%", "150%", "200%"});
        if (bar != nullptr)
            bar->SetSlotControl(0, zoom);
        area->addSubWindow(frame);
        frame->resize(700, 400);
        main.show();
        frame->show();
        // Lets the pending show and layout events run, so the tests find visible buttons with
        // their states set.
        QCoreApplication::processEvents();
    }
};

TEST(ChildFrame, ButtonsRunTheirCommandsThroughTheRouter)
{
    Fixture f;
    ASSERT_NE(f.bar, nullptr);
    EXPECT_EQ(f.bar->ItemCount(), 20);
    // Every command button is there, with its tooltip and its picture.
    for (const ToolButtonInfo& b : GlyphBar()) {
        if (b.id == 0)
            continue;
        QToolButton* button = f.bar->Button(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->toolTip().toStdString(), b.tip);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_TRUE(button->isVisible());
    }

    QTest::mouseClick(f.bar->Button(32805), Qt::LeftButton);
    QTest::mouseClick(f.bar->Button(32806), Qt::LeftButton);
    EXPECT_EQ(f.runs[32805], 1);
    EXPECT_EQ(f.runs[32806], 1);

    // A disabled command's button is disabled and a click does nothing.
    EXPECT_FALSE(f.bar->IsButtonEnabled(32970));
    QTest::mouseClick(f.bar->Button(32970), Qt::LeftButton);
    EXPECT_EQ(f.runs[32970], 0);
    f.hasPrevious = true;
    // Asks the update handlers at once instead of waiting for the program to be idle.
    f.frame->UpdateCommandUI();
    QTest::mouseClick(f.bar->Button(32970), Qt::LeftButton);
    EXPECT_EQ(f.runs[32970], 1);
    // Disabled after the last update: the router asks again and runs nothing.
    f.hasPrevious = false;
    // The button still shows the state of the last update, so the click does reach the router. The
    // count stays at 1, and the click also refreshes the button to disabled.
    ASSERT_TRUE(f.bar->IsButtonEnabled(32970));
    QTest::mouseClick(f.bar->Button(32970), Qt::LeftButton);
    EXPECT_EQ(f.runs[32970], 1);
    EXPECT_FALSE(f.bar->IsButtonEnabled(32970));
}

TEST(ChildFrame, CheckedStateFollowsTheUpdateHandlers)
{
    Fixture f;
    ASSERT_NE(f.bar, nullptr);
    EXPECT_TRUE(f.bar->IsButtonChecked(61216));
    EXPECT_FALSE(f.bar->IsButtonChecked(61221));
    // The command only flips grid. The check mark comes from the update handler, which has been
    // asked again by the time the click returns.
    QTest::mouseClick(f.bar->Button(61221), Qt::LeftButton);
    EXPECT_TRUE(f.grid);
    EXPECT_TRUE(f.bar->IsButtonChecked(61221));
    QTest::mouseClick(f.bar->Button(61221), Qt::LeftButton);
    EXPECT_FALSE(f.bar->IsButtonChecked(61221));

    // The tools are a radio group kept by the handlers: clicking the checked
    // one leaves it checked.
    QTest::mouseClick(f.bar->Button(61229), Qt::LeftButton);
    // 61229 is third in the fixture's list of tools, hence tool 3.
    EXPECT_EQ(f.tool, 3);
    EXPECT_FALSE(f.bar->IsButtonChecked(61216));
    EXPECT_TRUE(f.bar->IsButtonChecked(61229));
    QTest::mouseClick(f.bar->Button(61229), Qt::LeftButton);
    EXPECT_TRUE(f.bar->IsButtonChecked(61229));

    // A state changed elsewhere shows when the program next waits.
    f.grid = true;
    f.tool = 4;
    QCoreApplication::processEvents();
    f.frame->UpdateCommandUI();
    EXPECT_TRUE(f.bar->IsButtonChecked(61221));
    EXPECT_TRUE(f.bar->IsButtonChecked(61224));
    EXPECT_FALSE(f.bar->IsButtonChecked(61229));
}

TEST(ChildFrame, TheSlotHoldsALiveControl)
{
    Fixture f;
    ASSERT_NE(f.bar, nullptr);
    EXPECT_EQ(f.bar->SlotControl(0), f.zoom);
    EXPECT_TRUE(f.zoom->isVisible());
    EXPECT_TRUE(f.bar->isAncestorOf(f.zoom));
    // The width comes from the slot's entry in the table, not from the combo's own size hint.
    EXPECT_EQ(f.zoom->width(), 90);
    int chosen = -1;
    // QComboBox emits activated for a user's choice, not for a change made by code. The key press
    // moves from "Custom" at 0 to "Fit" at 1.
    QObject::connect(f.zoom, &QComboBox::activated, [&](int index) { chosen = index; });
    f.zoom->setFocus();
    QTest::keyClick(f.zoom, Qt::Key_Down);
    EXPECT_EQ(chosen, 1);
    // Only slots take controls.
    EXPECT_FALSE(f.bar->SetSlotControl(2, new QComboBox(f.frame)));
    EXPECT_FALSE(f.bar->SetSlotControl(20, nullptr));
}

TEST(ChildFrame, ATableBeyondTheStripMakesNoBar)
{
    Fixture f;
    std::vector<ToolButtonInfo> table = GlyphBar();
    // Picture 15 is one past the strip's last, 14.
    table.push_back({57600, 15, TBBS_BUTTON, "New"});
    EXPECT_EQ(f.frame->AddToolBar(table, DrawToolStrip(kIcons, QSize(16, 15), 1), QSize(16, 15)), nullptr);
    // The refused table leaves no half-made bar behind: the one counted is the fixture's own.
    EXPECT_EQ(f.frame->ToolBars().size(), 1u);
}

TEST(ChildFrame, StatusPanesGoToTheMainFrameWhileActive)
{
    Fixture f;
    int32_t x = 10;
    // x is captured by reference, so each update reads its current value.
    f.frame->SetStatusPaneSource(112, [&] { return "X: " + std::to_string(x); });
    f.frame->SetStatusPaneSource(113, [] { return std::string("Y: 0"); });
    // Deactivating the frame and clearing the record means the texts found below come from the new
    // activation alone. That activation must set the window kind first, since PaneHost refuses
    // texts until its panes are shown.
    f.area->setActiveSubWindow(nullptr);
    QCoreApplication::processEvents();
    f.host.panes.clear();
    f.area->setActiveSubWindow(f.frame);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.host.panes[112], "X: 10");
    EXPECT_EQ(f.host.panes[113], "Y: 0");
    x = -250;
    // The frame is still active, so an update is enough to send the new text.
    f.frame->UpdateCommandUI();
    EXPECT_EQ(f.host.panes[112], "X: -250");
}

TEST(ToolIcons, EveryPictureDrawsSomethingOfItsOwnAtTheScreensScale)
{
    const QSize cell(16, 15);
    QPixmap strip = DrawToolStrip(kIcons, cell, 2);
    // At scale 2 a cell is 32 by 30 pixels, so 15 pictures make a strip 480 wide.
    EXPECT_EQ(strip.width(), 16 * 2 * static_cast<int>(kIcons.size()));
    EXPECT_EQ(strip.height(), 30);
    QImage image = strip.toImage();
    std::vector<QImage> cells;
    for (size_t i = 0; i < kIcons.size(); ++i) {
        QImage c = image.copy(static_cast<int>(i) * 32, 0, 32, 30);
        int ink = 0;
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                ink += qAlpha(c.pixel(x, y)) > 128;
        EXPECT_GT(ink, 20) << "picture " << i;
        // Comparing with the earlier cells only still covers each pair once.
        for (const QImage& other : cells)
            EXPECT_NE(c, other) << "picture " << i;
        cells.push_back(c);
    }
}

}  // namespace
}  // namespace morvane
