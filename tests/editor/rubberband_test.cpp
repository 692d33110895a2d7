// The marquee sub-tools through real mouse events on a shown canvas: the
// rectangle they report, what the receiving tool makes of it, and the
// canvas handed back.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QTest>

#include "editor/tools/rubberband.h"
#include "geometry/nodeedit.h"
#include "editor_helpers.h"

namespace morvane {
namespace {

using test::CanvasFixture;
using testing::Nodes;
using testing::Pos;

// Starts a selection marquee on every press, as the Edit tool does on a
// click that hits nothing, and records what the marquees report.
class Receiver : public CGlyphTool {
public:
    explicit Receiver(CEditCanvas* canvas) : CGlyphTool(canvas, nullptr) {}
    // The code and rectangle of each report, in order of arrival; a report without a rectangle is
    // not recorded.
    std::vector<std::pair<int32_t, MarqueeRect>> reports;

    void OnLButtonDown(uint32_t, IntPoint p) override
    {
        // Both corners are the press point, so the marquee starts with no size. Mouse positions
        // are wider than the 16-bit fields and are clamped, not wrapped.
        const MarqueeRect at{Saturate16(p.x), Saturate16(p.y), Saturate16(p.x), Saturate16(p.y)};
        Canvas()->StartSubTool(std::make_unique<CSelectTool>(Canvas(), this, &at, true));
    }
    void OnSubToolDone(int32_t code, const void* data) override
    {
        if (data != nullptr) reports.emplace_back(code, *static_cast<const MarqueeRect*>(data));
        // The report is recorded first and then handled by the base class, so the tests see the
        // real reaction as well.
        CGlyphTool::OnSubToolDone(code, data);
    }
};

struct ReceiverFixture : CanvasFixture {
    Receiver* receiver = nullptr;
    ReceiverFixture()
    {
        auto r = std::make_unique<Receiver>(canvas.get());
        // The canvas takes the tool over, so the raw pointer is fetched before the move. It is
        // good only while the canvas keeps that tool.
        receiver = r.get();
        canvas->InstallTool(std::move(r));
    }
    // The master-0 positions of the selected nodes.
    std::vector<ShortPoint> Selected()
    {
        std::vector<ShortPoint> at;
        // The points come in node order, so tests that expect several sort them by x before
        // comparing.
        for (int32_t i = 0; i < Glyph()->NodeCount(); ++i)
            if (Glyph()->NodeAt(i)->IsSelected()) at.push_back(Pos(*Glyph(), i, 0));
        return at;
    }
};

void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(w, Qt::LeftButton, modifiers, from);
    // Equal end points send no move at all, which makes a plain click. Otherwise the stop halfway
    // makes the marquee change its size during the drag.
    if (to != from) {
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
    }
    QTest::mouseRelease(w, Qt::LeftButton, modifiers, to);
}

struct ZoomCase {
    const char* name;
    QPoint from, to;
    double scale;         // the view scale after the zoom
    IntPoint centreDesign;  // the design point at the client's centre after it
};

TEST(ZoomTool, ZoomsOnceAndGivesTheCanvasBack)
{
    // Before: 0.5 px per unit, origin at (20, 250); the client's centre
    // (200, 150) shows the design point (360, 200).
    const ZoomCase cases[] = {
        // View 50..150 x 40..120 is design 60..260 x 260..420: fitted into
        // 400 x 300 with one scale, min(400 / 200, 300 / 160) = 1.875.
        {"large marquee", {50, 40}, {150, 120}, 1.875, {160, 340}},
        // A click: zoom by two about the client's centre, not the click.
        {"click", {30, 30}, {30, 30}, 1.0, {360, 200}},
        {"one pixel", {30, 30}, {31, 30}, 1.0, {360, 200}},
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasFixture f;
        f.canvas->InstallTool(std::make_unique<CGlyphTool>(f.canvas.get(), nullptr));
        CGlyphTool* base = f.canvas->Tool();
        f.canvas->StartSubTool(std::make_unique<CZoomTool>(f.canvas.get(), base));
        EXPECT_EQ(f.mainFrame.LastPrompt(), uintptr_t{IDS_PROMPT_ZOOM});
        Drag(f.canvas.get(), c.from, c.to);
        EXPECT_EQ(f.canvas->Tool(), base);
        EXPECT_DOUBLE_EQ(f.canvas->Mapping().scaleX, c.scale);
        // The y scale is negative because design y grows upwards and view y downwards.
        EXPECT_DOUBLE_EQ(f.canvas->Mapping().scaleY, -c.scale);
        // (200, 150) is the middle of the 400 x 300 client. The large marquee must bring its own
        // middle there, (60 + 260) / 2 = 160 and (260 + 420) / 2 = 340, while the two tiny ones
        // keep the point that was there.
        EXPECT_EQ(f.canvas->Mapping().XToDesign(200), c.centreDesign.x);
        EXPECT_EQ(f.canvas->Mapping().YToDesign(150), c.centreDesign.y);
        EXPECT_EQ(f.frame.viewMoved, 1);
        EXPECT_EQ(f.mainFrame.LastPrompt(), uintptr_t{IDS_PROMPT_BASE});
        // The window's zoom mode ends, after the tiny marquee as well.
        EXPECT_EQ(f.mainFrame.Count(WM_TOOLFINISHED), 0);
        // The end of the tool is posted, not sent, so the main frame sees it only once the posted
        // messages are run.
        CanvasFixture::RunPosted();
        EXPECT_EQ(f.mainFrame.Count(WM_TOOLFINISHED), 1);
        // Neither the scroll timer nor the mouse capture may outlast the drag.
        EXPECT_FALSE(f.canvas->HasTimer(SCROLL_TIMER_ID));
        EXPECT_EQ(CWindow::GetCapture(), nullptr);
    }
}

TEST(ZoomTool, NeverScrollsTheView)
{
    CanvasFixture f;
    f.canvas->InstallTool(std::make_unique<CGlyphTool>(f.canvas.get(), nullptr));
    f.canvas->StartSubTool(std::make_unique<CZoomTool>(f.canvas.get(), f.canvas->Tool()));
    const CViewMapping before = f.canvas->Mapping();
    QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // (460, 340) lies outside the 400 x 300 canvas, so the move is sent to the top window in its
    // own coordinates.
    QTest::mouseMove(f.top.get(), CanvasFixture::InTop(QPoint(460, 340)));
    // The timer is fired by hand while the pointer is outside, the moment at which a scrolling
    // tool would move the view.
    f.canvas->FireTimer(SCROLL_TIMER_ID);
    EXPECT_EQ(f.canvas->Mapping().offsetX, before.offsetX);
    EXPECT_EQ(f.canvas->Mapping().offsetY, before.offsetY);
    EXPECT_TRUE(f.frame.rulers.empty());
    QTest::mouseRelease(f.top.get(), Qt::LeftButton, Qt::NoModifier, CanvasFixture::InTop(QPoint(460, 340)));
}

TEST(ZoomTool, AClickOutsideTheCanvasEndsItWithoutAReport)
{
    CanvasFixture f;
    f.canvas->InstallTool(std::make_unique<CGlyphTool>(f.canvas.get(), nullptr));
    CGlyphTool* base = f.canvas->Tool();
    f.canvas->StartSubTool(std::make_unique<CZoomTool>(f.canvas.get(), base));
    const CViewMapping before = f.canvas->Mapping();
    // A real press at x = -5 would not land on the canvas, so the message is sent to it directly.
    f.canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(IntPoint(-5, 10)));
    EXPECT_EQ(f.canvas->Tool(), base);
    EXPECT_EQ(f.canvas->Mapping().scaleX, before.scaleX);
    EXPECT_EQ(f.frame.viewMoved, 0);
    CanvasFixture::RunPosted();
    // Here the posted messages are run as well, so the zero means that no message was posted, not
    // that it is still waiting.
    EXPECT_EQ(f.mainFrame.Count(WM_TOOLFINISHED), 0);
}

TEST(SelectTool, AMarqueeFromBottomRightToTopLeftIsReportedOrderedAndSelects)
{
    ReceiverFixture f;
    // An active node is set beforehand so that its reset to -1 by the new selection can be seen.
    f.canvas->EditState().activeNode = 1;
    // The copy is a deep one, so later drawing on the surface cannot change the picture kept for
    // comparison.
    const QImage clean = f.Paint().Image().copy();
    // View (60..180, 150..210) is design x 80..320, y 80..200: the two
    // lower corners of the square.
    Drag(f.canvas.get(), QPoint(180, 210), QPoint(60, 150));
    EXPECT_EQ(f.canvas->Tool(), f.receiver);
    ASSERT_EQ(f.receiver->reports.size(), 1u);
    EXPECT_EQ(f.receiver->reports[0].first, SUBTOOL_SELECT_RECT);
    // The report is in view pixels with the smaller values first. At 0.5 px per unit from (20,
    // 250), x is (60 - 20) / 0.5 = 80 to (180 - 20) / 0.5 = 320, and y is (250 - 210) / 0.5 = 80
    // to (250 - 150) / 0.5 = 200.
    EXPECT_EQ(f.receiver->reports[0].second, (MarqueeRect{60, 150, 180, 210}));
    std::vector<ShortPoint> selected = f.Selected();
    std::sort(selected.begin(), selected.end(), [](ShortPoint a, ShortPoint b) { return a.x < b.x; });
    EXPECT_EQ(selected, (std::vector<ShortPoint>{{100, 100}, {300, 100}}));
    EXPECT_EQ(f.canvas->EditState().activeNode, -1);
    EXPECT_EQ(f.canvas->InvalidRegion(), QRegion(0, 0, 400, 300));
    EXPECT_EQ(f.mainFrame.LastPrompt(), uintptr_t{IDS_PROMPT_BASE});
    // The marquee erased itself: before the repaint the surface is as it
    // was before the drag.
    EXPECT_EQ(f.canvas->Surface().Image(), clean);
}

TEST(SelectTool, ShiftExtendsTheSelection)
{
    ReceiverFixture f;
    // Around the corner (100, 100), view (70, 200); then around (300, 300),
    // view (170, 100).
    Drag(f.canvas.get(), QPoint(60, 190), QPoint(80, 210));
    EXPECT_EQ(f.Selected(), (std::vector<ShortPoint>{{100, 100}}));
    Drag(f.canvas.get(), QPoint(160, 90), QPoint(180, 110), Qt::ShiftModifier);
    std::vector<ShortPoint> selected = f.Selected();
    std::sort(selected.begin(), selected.end(), [](ShortPoint a, ShortPoint b) { return a.x < b.x; });
    EXPECT_EQ(selected, (std::vector<ShortPoint>{{100, 100}, {300, 300}}));
    // The same rectangle without Shift replaces the selection: the corner (100, 100) is dropped.
    Drag(f.canvas.get(), QPoint(160, 90), QPoint(180, 110));
    EXPECT_EQ(f.Selected(), (std::vector<ShortPoint>{{300, 300}}));
}

TEST(SelectTool, WhileDraggingTheMarqueeIsOnTheSurfaceAndARepaintKeepsIt)
{
    ReceiverFixture f;
    const QImage clean = f.Paint().Image().copy();
    QTest::mousePress(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 40));
    QTest::mouseMove(f.canvas.get(), QPoint(300, 80));
    QTest::mouseMove(f.canvas.get(), QPoint(320, 90));
    // A dotted frame from (200, 40) to (320, 90), both ends included, on
    // white paper: every other pixel of its edges is inverted.
    const CGdiBitmap& s = f.canvas->Surface();
    int inverted = 0;
    // The scan runs ten pixels past both ends, so a frame drawn too long is caught as well.
    for (int32_t x = 190; x <= 330; ++x) {
        const bool changed = s.Pixel(x, 40) != (clean.pixel(x, 40) & 0xFFFFFFu);
        inverted += changed ? 1 : 0;
        if (changed) {
            EXPECT_EQ((x + 40) % 2, 0) << x;
            EXPECT_TRUE(x >= 200 && x <= 320) << x;
        }
    }
    // The edge has 320 - 200 + 1 = 121 pixels, and those with an even x are inverted: 200, 202 and
    // so on to 320, which makes 61.
    EXPECT_EQ(inverted, 61);
    EXPECT_EQ(s.Pixel(260, 65), clean.pixel(260, 65) & 0xFFFFFFu) << "inside stays";
    const QImage dragging = s.Image().copy();
    EXPECT_EQ(f.Paint().Image(), dragging) << "a repaint draws the same frame";
    // The marquee covers design x 360 to 600 and y 320 to 420, clear of the square's corners.
    // Nothing is selected, so the next paint must equal the clean one.
    QTest::mouseRelease(f.canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(320, 90));
    EXPECT_EQ(f.Paint().Image(), clean);
}

TEST(SubToolDone, OnlyTheKnownCodesDoAnything)
{
    ReceiverFixture f;
    const auto nodes = Nodes(*f.Glyph());
    const CViewMapping before = f.canvas->Mapping();
    // The rectangle spans the whole client, so a code wrongly taken for a selection or a zoom
    // would have something to act on.
    const MarqueeRect all{0, 0, 400, 300};
    // The invalid area is emptied first, so any repaint asked for below shows up.
    f.canvas->ValidateRect(nullptr);
    // The qualified call goes past the Receiver's override, so the base class is tested alone and
    // nothing is recorded.
    for (int32_t code : {0, 2, 99, 104, -1, 1000}) f.receiver->CGlyphTool::OnSubToolDone(code, &all);
    EXPECT_EQ(Nodes(*f.Glyph()), nodes);
    EXPECT_EQ(f.canvas->Mapping().offsetX, before.offsetX);
    EXPECT_EQ(f.canvas->Mapping().scaleX, before.scaleX);
    EXPECT_EQ(f.frame.viewMoved, 0);
    EXPECT_TRUE(f.frame.rulers.empty());
    EXPECT_FALSE(f.canvas->HasInvalidArea());
    CanvasFixture::RunPosted();
    EXPECT_TRUE(f.mainFrame.messages.empty());

    // These codes come without a rectangle, so null data must be accepted. Each leaves one ruler
    // entry, in the order of the calls.
    for (int32_t code : {SUBTOOL_HLINE_DONE, SUBTOOL_VLINE_DONE, SUBTOOL_GUIDEPAIR_DONE})
        f.receiver->CGlyphTool::OnSubToolDone(code, nullptr);
    EXPECT_EQ(f.frame.rulers, (std::vector<int32_t>{1, 2, 3}));
}

TEST(EditCanvas, InvalidateGlyphBoxRepaintsTheBoundsAndElevenPixelsAround)
{
    CanvasFixture f;
    f.canvas->ValidateRect(nullptr);
    // With the bounds reset there is no box to repaint, and the eleven pixel margin must not turn
    // that into a small area.
    f.canvas->Context().ResetBounds();
    f.canvas->InvalidateGlyphBox();
    EXPECT_FALSE(f.canvas->HasInvalidArea());
    ShortBox& b = f.canvas->Context().bounds;
    b.xMin = 100;
    b.yMin = 50;
    b.xMax = 140;
    b.yMax = 60;
    f.canvas->InvalidateGlyphBox();
    // The region is given as position and size: 100 - 11 = 89 and 50 - 11 = 39, then 40 + 22 = 62
    // wide and 10 + 22 = 32 high. The bounds are thus taken as view pixels, without scaling.
    EXPECT_EQ(f.canvas->InvalidRegion(), QRegion(89, 39, 62, 32));
}

}  // namespace
}  // namespace morvane
