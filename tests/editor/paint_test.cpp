// The canvas's paint: the glyph's layers in their fixed order under the
// tool's feedback, read from the canvas's surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QDir>

#include "editor_helpers.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "render/drawcontext.h"

namespace morvane {
namespace {

using test::CanvasFixture;

constexpr uint32_t kWhite = 0xFFFFFF;

// Inverts a square of the canvas as its feedback.
class InvertingTool : public CGlyphTool {
public:
    InvertingTool(CEditCanvas* canvas, IntRect square) : CGlyphTool(canvas, nullptr), m_square(square) {}
    void DrawFeedback(CDrawContext& dc) override { dc.InvertRect(m_square); }

private:
    IntRect m_square;
};

uint32_t At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

QImage PaintWith(CanvasFixture& f, uint32_t flags)
{
    f.canvas->SetViewFlags(flags);
    return f.Paint().Image().copy();
}

// Counts the pixels of a row span where `top` drew (differs from white)
// and the stack shows exactly what `top` drew.
struct Cover {
    int drawn = 0;
    int shown = 0;
    int overOther = 0;  // of those, where `under` had drawn too
};
Cover Compare(const QImage& stack, const QImage& top, const QImage& under, int y, int x0, int x1)
{
    Cover c;
    for (int x = x0; x <= x1; ++x) {
        if (At(top, x, y) == kWhite) continue;
        ++c.drawn;
        if (At(stack, x, y) == At(top, x, y)) ++c.shown;
        if (At(stack, x, y) == At(top, x, y) && At(under, x, y) != kWhite && At(under, x, y) != At(top, x, y))
            ++c.overOther;
    }
    return c;
}

TEST(GlyphCanvasPaint, WithoutAGlyphOnlyTheDiagonals)
{
    CanvasFixture f(false);
    f.canvas->InstallTool(std::make_unique<InvertingTool>(f.canvas.get(), IntRect{0, 290, 10, 300}));
    const QImage image = f.Paint().Image().copy();
    int black = 0, other = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            if (y >= 290 && x < 10) continue;  // the tool's square
            const uint32_t p = At(image, x, y);
            black += p == 0 ? 1 : 0;
            other += p != 0 && p != kWhite ? 1 : 0;
        }
    EXPECT_EQ(other, 0);
    // Two lines across the client, one pixel per column.
    EXPECT_GE(black, 2 * 390);
    EXPECT_LE(black, 2 * 400);
    EXPECT_EQ(At(image, 0, 0), 0u);
    EXPECT_EQ(At(image, 100, 75), 0u);
    EXPECT_EQ(At(image, 399, 0), 0u);
    EXPECT_EQ(At(image, 200, 20), kWhite);
    // The feedback is drawn even without a glyph.
    EXPECT_EQ(At(image, 5, 295), 0u);
}

TEST(GlyphCanvasPaint, HiddenContentLeavesOnlyTheFeedback)
{
    CanvasFixture f;
    f.canvas->InstallTool(std::make_unique<InvertingTool>(f.canvas.get(), IntRect{60, 190, 80, 210}));
    const QImage shown = PaintWith(f, VIEW_DEFAULT | VIEW_PREVIEW);
    EXPECT_EQ(At(shown, 120, 150), 0u) << "the filled glyph";
    const QImage hidden = PaintWith(f, VIEW_DEFAULT | VIEW_PREVIEW | VIEW_HIDE_CONTENT);
    int inverted = 0, white = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool inSquare = x >= 60 && x < 80 && y >= 190 && y < 210;
            const uint32_t p = At(hidden, x, y);
            if (inSquare) inverted += p == 0 ? 1 : 0;
            else white += p == kWhite ? 1 : 0;
        }
    EXPECT_EQ(inverted, 20 * 20);
    EXPECT_EQ(white, 400 * 300 - 20 * 20);
}

TEST(GlyphCanvasPaint, HintsLieOverTheFillAndNodeMarkersOverBoth)
{
    CanvasFixture f;
    // Hint edges at design y 150 and 250: view rows 175 and 125, across the
    // filled square (view x 70..170); a second hint with an edge through
    // the corner (100, 100), view (70, 200).
    const HintPair h1[2] = {HintPair(150, 100), HintPair(150, 100)};
    const HintPair h2[2] = {HintPair(100, 200), HintPair(100, 200)};
    f.Glyph()->EnsureHints().Hints(HINT_AXIS_H).Append(h1, 1);
    f.Glyph()->EnsureHints().Hints(HINT_AXIS_H).Append(h2, 1);
    const QImage fill = PaintWith(f, VIEW_PREVIEW);
    const QImage hints = PaintWith(f, VIEW_PREVIEW | VIEW_HINTS);
    const QImage all = PaintWith(f, VIEW_PREVIEW | VIEW_HINTS | VIEW_NODES);
    const QImage hintsOnWhite = PaintWith(f, VIEW_HINTS | VIEW_NO_OUTLINE);
    for (int y : {175, 125}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(At(fill, 120, y), 0u);
        const Cover c = Compare(hints, hintsOnWhite, fill, y, 80, 160);
        EXPECT_GE(c.drawn, 30);
        EXPECT_EQ(c.shown, c.drawn) << "every hint pixel lies over the fill";
        EXPECT_EQ(c.overOther, c.drawn);
    }
    // The corner's marker (what the node flag adds to the bare outline):
    // every pixel it draws shows over fill and hints.
    const QImage outline = PaintWith(f, 0);
    const QImage markerOnly = PaintWith(f, VIEW_NODES);
    int marker = 0, overHint = 0;
    for (int y = 195; y <= 205; ++y)
        for (int x = 65; x <= 75; ++x) {
            if (At(markerOnly, x, y) == At(outline, x, y)) continue;
            ++marker;
            EXPECT_EQ(At(all, x, y), At(markerOnly, x, y)) << x << "," << y;
            overHint += At(hints, x, y) != kWhite && At(hints, x, y) != At(markerOnly, x, y) ? 1 : 0;
        }
    EXPECT_GE(marker, 9);
    EXPECT_GE(overHint, 3);
}

TEST(GlyphCanvasPaint, AFontGuideIsDrawnAfterTheGlyphGuideAtTheSamePlace)
{
    CanvasFixture f;
    // Both at design y 400, view row 50, level.
    const HintPair guide[2] = {HintPair(400, 0), HintPair(400, 0)};
    f.Glyph()->EnsureGuides().Guides(HINT_AXIS_H).Append(guide, 1);
    const QImage glyphGuide = PaintWith(f, VIEW_GUIDES);
    f.font.fontGuides = std::make_unique<CGuideSet>(2);
    f.font.fontGuides->Guides(HINT_AXIS_H).Append(guide, 1);
    const QImage both = PaintWith(f, VIEW_GUIDES);
    f.Glyph()->DeleteGuides();
    const QImage fontGuide = PaintWith(f, VIEW_GUIDES);
    const Cover c = Compare(both, fontGuide, glyphGuide, 50, 100, 390);
    EXPECT_GE(c.drawn, 100);
    EXPECT_EQ(c.shown, c.drawn);
    EXPECT_GE(c.overOther, 1) << "the two pens differ somewhere";
    // The font guide's pen is slot 11, not the glyph guide's.
    int differ = 0;
    for (int x = 100; x <= 390; ++x) differ += At(fontGuide, x, 50) != At(glyphGuide, x, 50) ? 1 : 0;
    EXPECT_GT(differ, 0);
}

TEST(GlyphCanvasPaint, TheToolsFeedbackComesLast)
{
    CanvasFixture f;
    const HintPair h[2] = {HintPair(150, 100), HintPair(150, 100)};
    f.Glyph()->EnsureHints().Hints(HINT_AXIS_H).Append(h, 1);
    const uint32_t flags = VIEW_DEFAULT | VIEW_PREVIEW | VIEW_HINTS | VIEW_CONTROL_VECTORS;
    const QImage plain = PaintWith(f, flags);
    const IntRect square{60, 120, 130, 210};
    f.canvas->InstallTool(std::make_unique<InvertingTool>(f.canvas.get(), square));
    const QImage withFeedback = PaintWith(f, flags);
    int kinds = 0;
    uint32_t seen[8] = {};
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool inSquare = x >= square.left && x < square.right && y >= square.top && y < square.bottom;
            const uint32_t expected = inSquare ? (~At(plain, x, y) & 0xFFFFFFu) : At(plain, x, y);
            ASSERT_EQ(At(withFeedback, x, y), expected) << x << "," << y;
            if (inSquare && kinds < 8 && std::find(seen, seen + kinds, At(plain, x, y)) == seen + kinds)
                seen[kinds++] = At(plain, x, y);
        }
    // The square covers fill, paper, outline, hint and marker pixels.
    EXPECT_GE(kinds, 4);
    // Kept for a look: tests/editor-out/feedback.png in the build folder.
    const QString out = QStringLiteral(QT_TESTCASE_BUILDDIR "/editor-out");
    QDir().mkpath(out);
    withFeedback.save(out + "/feedback.png");
}

}  // namespace
}  // namespace morvane
