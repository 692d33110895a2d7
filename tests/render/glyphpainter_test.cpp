// The glyph painter: outline walks, node markers, the layers around the
// outline, the XOR highlight, the string layout, and two golden pictures
// (our own renderings, checked by eye once). Set MORVANE_UPDATE_GOLDEN=1 to
// write the pictures anew after a deliberate change of the drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QImage>

#include "geometry/contours.h"
#include "geometry/editstate.h"
#include "model/font.h"
#include "model/viewflags.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyph_fixture.h"
#include "render/glyphpainter.h"

namespace morvane {
namespace {

// Master m lies 40 units right and 20 up of master m - 1.
void AddNode(CGlyph& glyph, uint16_t header, std::initializer_list<ShortPoint> points)
{
    fixture::AddNode(glyph, header, points, ShortPoint(40, 20));
}

// The nodes run counter-clockwise in font units: 0 at (l, b), 1 at (r, b), 2 at (r, t), 3 at (l,
// t). No node returns to the start, so the left edge exists only as the closing segment, which
// several tests below rely on.
void AddRect(CGlyph& glyph, int16_t l, int16_t b, int16_t r, int16_t t)
{
    AddNode(glyph, NODE_MOVE, {ShortPoint(l, b)});
    AddNode(glyph, NODE_LINE, {ShortPoint(r, b)});
    AddNode(glyph, NODE_LINE, {ShortPoint(r, t)});
    AddNode(glyph, NODE_LINE, {ShortPoint(l, t)});
}

// A surface with a drawing context on it, a mapping with y up and the
// shared resources.
class PainterTest : public testing::Test {
protected:
    // The drawing code finds its pens, brushes and bitmaps through this global, so it has to point
    // at the fixture's set before a test body draws anything.
    void SetUp() override { g_GdiResources = &m_resources; }
    // The set is a member and dies with the fixture, so the global must not keep pointing at it
    // after the test.
    void TearDown() override { g_GdiResources = nullptr; }

    // Font point (x, y) lands on view pixel (originX + x * scale, originY - y * scale). With
    // origin (20, 180) and scale 0.5, the point (300, 250) falls on (170, 55). A test may call
    // this repeatedly to start again on blank paper.
    void MakeSurface(int32_t width, int32_t height, int32_t originX, int32_t originY, double scale)
    {
        m_surface = std::make_unique<CGdiBitmap>(width, height, 32);
        m_dc = std::make_unique<CDC>(m_surface.get());
        m_draw = std::make_unique<CDrawContext>();
        m_draw->AttachDC(m_dc.get());
        m_mapping.offsetX = originX;
        m_mapping.offsetY = originY;
        m_mapping.scaleX = scale;
        m_mapping.scaleY = -scale;
        // A fresh context drops the view flags of an earlier call, so a test has to set viewFlags
        // after MakeSurface, not before it.
        m_context = CMasterContext();
        m_context.mapping = &m_mapping;
        m_context.gridX = 100;
        m_context.gridY = 100;
        // The default clip is the whole surface; a test of clipping passes a smaller rectangle of
        // its own.
        m_clip = IntRect{0, 0, width, height};
    }

    // A snapshot by value, row by row from the top, which stays valid when the surface is drawn on
    // or replaced. Two snapshots compare equal only if every pixel agrees.
    std::vector<uint32_t> Pixels() const
    {
        std::vector<uint32_t> p;
        for (int32_t y = 0; y < m_surface->Height(); ++y)
            for (int32_t x = 0; x < m_surface->Width(); ++x)
                p.push_back(m_surface->Pixel(x, y));
        return p;
    }
    // Any colour but white counts as ink, so something drawn in white, like the inside of a
    // marker, reads as paper here.
    bool Inked(int32_t x, int32_t y) const { return m_surface->GetPixelColor(x, y) != 0xFFFFFF; }

    // Where the digits of text stand on the surface as the layers draw
    // numbers (white digits in a coloured box): true when found anywhere.
    bool ShowsNumber(const std::string& text) const
    {
        const CGdiBitmap& digits = *m_resources.Bitmap(GDI_BMP_DIGITS);
        const int32_t w = static_cast<int32_t>(text.size()) * 5;
        for (int32_t y = 0; y + 5 <= m_surface->Height(); ++y) {
            for (int32_t x = 0; x + w <= m_surface->Width(); ++x) {
                bool match = true;
                for (size_t k = 0; k < text.size() && match; ++k) {
                    int32_t cell = text[k] == '-' ? 10 : text[k] - '0';
                    for (int32_t cy = 0; cy < 5 && match; ++cy) {
                        for (int32_t cx = 0; cx < 4 && match; ++cx) {
                            bool ink = digits.Pixel(cell * 4 + cx, cy) == 0;
                            bool white = m_surface->Pixel(x + static_cast<int32_t>(k) * 5 + cx, y + cy) == 0xFFFFFF;
                            match = ink == white;
                        }
                    }
                }
                if (match)
                    return true;
            }
        }
        return false;
    }

    // Whether a glyph guide's label of the number (white text in the labels'
    // font on a box of the glyph guides' colour) stands anywhere on the
    // surface: the label as drawn alone on white, looked for pixel by pixel.
    bool ShowsGuideLabel(const std::string& text) const
    {
        // The reference bitmap must have exactly the label's size, because every one of its pixels
        // is compared. The two extra columns belong to the box around the text.
        const IntPoint extent = LabelTextExtent(text);
        const int32_t w = extent.x + 2, h = extent.y;
        CGdiBitmap alone(w, h, 32);
        CDC dc(&alone);
        CDrawContext draw;
        draw.AttachDC(&dc);
        draw.SetTextColors(0xFFFFFF, 0x800000);
        // The text goes through std::stoi, so it must be a decimal number, with a minus sign at
        // most; "-45" works, while an empty string would throw.
        draw.DrawNumberLabel(0, 0, std::stoi(text), 0, ROP_DSXN);
        // Only places where the whole label fits are tried, so a label cut off by the surface's
        // edge is not found. Since the match is exact, a line drawn across the label hides it from
        // the search as well.
        for (int32_t y = 0; y + h <= m_surface->Height(); ++y)
            for (int32_t x = 0; x + w <= m_surface->Width(); ++x) {
                bool match = true;
                for (int32_t ly = 0; ly < h && match; ++ly)
                    for (int32_t lx = 0; lx < w && match; ++lx)
                        match = m_surface->Pixel(x + lx, y + ly) == alone.Pixel(lx, ly);
                if (match)
                    return true;
            }
        return false;
    }

    // Compares the surface with a stored picture, or stores it when asked to.
    void ExpectGolden(const char* name) const
    {
        const std::string path = std::string(MORVANE_TEST_DATA) + "/render/" + name;
        const QImage& image = m_surface->Image();
        // In update mode the picture is written and the test reported as skipped, not passed. The
        // skip returns from this function only, so callers do their other checks first and call
        // this last.
        if (std::getenv("MORVANE_UPDATE_GOLDEN") != nullptr) {
            ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
            GTEST_SKIP() << "wrote " << path;
        }
        QImage golden(QString::fromStdString(path));
        ASSERT_FALSE(golden.isNull()) << "missing " << path << " (MORVANE_UPDATE_GOLDEN=1 writes it)";
        // The PNG may load in another pixel format than the surface's, so it is brought to the
        // same one before the pixels are read.
        golden = golden.convertToFormat(image.format());
        // The sizes must agree before the loop, which reads both pictures at the same coordinates;
        // a fatal failure here leaves the function.
        ASSERT_EQ(golden.size(), image.size());
        // Counting all differences, not stopping at the first, lets the failure message show
        // whether one pixel moved or the whole picture. The mask leaves out the alpha byte.
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differing += (golden.pixel(x, y) & 0xFFFFFF) != (image.pixel(x, y) & 0xFFFFFF);
        EXPECT_EQ(differing, 0) << name;
    }

    // Members are destroyed in reverse order, so the drawing context goes before the device
    // context, that before the bitmap it was made on, and the resources go last.
    CGdiResourceSet m_resources;
    std::unique_ptr<CGdiBitmap> m_surface;
    std::unique_ptr<CDC> m_dc;
    std::unique_ptr<CDrawContext> m_draw;
    CViewMapping m_mapping;
    CMasterContext m_context;
    IntRect m_clip;
};

TEST_F(PainterTest, AllQuadraticContourIsAClosedCurveThroughItsMidpoints)
{
    // At scale 1 with the origin at y 300, view y is simply 300 minus the font's y, so font
    // lengths are pixel lengths.
    MakeSurface(300, 300, 0, 300, 1.0);
    CGlyph glyph;
    // The start (150, 50) is followed by nothing but off-curve points at the corners of a 200-unit
    // square. The walk has to supply the on-curve points itself: between (250, 50) and (250, 250),
    // for example, it is (250, 150).
    AddNode(glyph, NODE_MOVE, {ShortPoint(150, 50)});
    for (ShortPoint p : {ShortPoint(250, 50), ShortPoint(250, 250), ShortPoint(50, 250), ShortPoint(50, 50)})
        AddNode(glyph, NODE_QOFFCURVE, {p});
    CGlyphPainter(&glyph, 1).DrawOutline(m_context, *m_draw, nullptr, GlyphList(), true);
    // Through the start and the implied on-curve midpoints (view y down).
    for (IntPoint p : {IntPoint(150, 250), IntPoint(250, 150), IntPoint(150, 50), IntPoint(50, 150)})
        EXPECT_TRUE(Inked(p.x, p.y)) << p.x << "," << p.y;
    // Every inked pixel lies near the quadratic spline.
    std::vector<std::pair<double, double>> curve;
    // The same four control points as in the glyph, repeated here so that the expected curve is
    // computed without the painter.
    const double q[4][2] = {{250, 50}, {250, 250}, {50, 250}, {50, 50}};
    double from[2] = {150, 50};
    for (int k = 0; k < 4; ++k) {
        const double* c = q[k];
        // Each piece ends halfway to the next control point, and the last one at the contour's
        // start. For k = 0 this gives ((250 + 250) / 2, (50 + 250) / 2) = (250, 150).
        double to[2] = {k < 3 ? (c[0] + q[k + 1][0]) / 2 : 150, k < 3 ? (c[1] + q[k + 1][1]) / 2 : 50};
        // The curve moves at most 200 units per unit of t, so 400 steps leave samples no more than
        // half a pixel apart, well within the tolerance used below.
        for (int i = 0; i <= 400; ++i) {
            double t = i / 400.0, u = 1 - t;
            curve.emplace_back(u * u * from[0] + 2 * u * t * c[0] + t * t * to[0],
                               300 - (u * u * from[1] + 2 * u * t * c[1] + t * t * to[1]));
        }
        // The implied point that ends this piece starts the next one, which keeps the four pieces
        // joined.
        from[0] = to[0];
        from[1] = to[1];
    }
    int inked = 0;
    for (int32_t y = 0; y < 300; ++y) {
        for (int32_t x = 0; x < 300; ++x) {
            if (!Inked(x, y))
                continue;
            ++inked;
            double best = 1e9;
            for (auto& c : curve)
                best = std::min(best, std::hypot(c.first - x, c.second - y));
            // The tolerance covers rounding to whole pixels and the pen's footprint. A polygon
            // drawn through the control points would fail, since the corner (250, 50) lies about
            // 35 pixels from the curve.
            ASSERT_LT(best, 1.6) << x << "," << y;
        }
    }
    // Without a lower bound an empty surface would pass the distance check. The curve is roughly
    // 650 pixels long.
    EXPECT_GT(inked, 500);
    // Closed: paper flooded from the centre never reaches the border.
    std::vector<uint8_t> seen(300 * 300, 0);
    std::deque<IntPoint> todo{IntPoint(150, 150)};
    bool escaped = false;
    while (!todo.empty() && !escaped) {
        IntPoint p = todo.front();
        todo.pop_front();
        // The bounds test comes before the array index and the pixel read, as neighbours are
        // queued unchecked. Leaving the surface means that the curve has a gap.
        if (p.x < 0 || p.y < 0 || p.x >= 300 || p.y >= 300) {
            escaped = true;
            break;
        }
        uint8_t& s = seen[static_cast<size_t>(p.y * 300 + p.x)];
        // A pixel can be queued by several neighbours; the mark makes it count once and lets the
        // flood end.
        if (s || Inked(p.x, p.y))
            continue;
        s = 1;
        // Steps go to the four side neighbours only, so a one-pixel line that runs diagonally
        // still holds the flood in; diagonal steps would slip through it.
        for (IntPoint d : {IntPoint(1, 0), IntPoint(-1, 0), IntPoint(0, 1), IntPoint(0, -1)})
            todo.push_back(IntPoint(p.x + d.x, p.y + d.y));
    }
    EXPECT_FALSE(escaped);
}

TEST_F(PainterTest, NodeOnThePreviousNodeGetsTheCoincidentMarker)
{
    // Band 0 of a line node is near-black, band 2 is red.
    const uint32_t coincident = ColorToPixel(RGB(255, 0, 0));
    struct Case {
        bool duplicate;
        uint32_t flags;
        bool red;
    };
    for (Case c : {Case{true, VIEW_NODES, true}, Case{false, VIEW_NODES, false},
                   Case{true, VIEW_NODES | VIEW_PREVIEW, true}}) {
        MakeSurface(200, 200, 0, 200, 1.0);
        m_context.viewFlags = c.flags;
        CGlyph glyph;
        AddNode(glyph, NODE_MOVE, {ShortPoint(50, 50)});
        AddNode(glyph, NODE_LINE, {ShortPoint(150, 50)});
        // The repeated point makes a segment of length zero, so this node and the one before share
        // a position.
        if (c.duplicate)
            AddNode(glyph, NODE_LINE, {ShortPoint(150, 50)});
        AddNode(glyph, NODE_LINE, {ShortPoint(150, 150)});
        CGlyphPainter(&glyph, 1).DrawOutline(m_context, *m_draw, nullptr, GlyphList(), true);
        // Font point (150, 50) is view pixel (150, 150), as 200 - 50 = 150. The red has to appear
        // if and only if the node was doubled.
        EXPECT_EQ(m_surface->Pixel(150, 150) == coincident, c.red) << c.duplicate;
        // Some marker must be there in every case; otherwise the case without a duplicate would
        // pass with no marker drawn at all.
        EXPECT_NE(m_surface->Pixel(150, 150), 0xFFFFFFu);
        // The preview hides the outline but not the markers.
        EXPECT_EQ(Inked(100, 150), !(c.flags & VIEW_PREVIEW));
    }
}

TEST_F(PainterTest, GridWidensItsStepToTenPixelsOrMore)
{
    struct Case {
        double scale;
        int32_t spacing;  // pixels between grid columns
    };
    // The context's grid is 100 units. At scale 0.03 that would be a column every 3 pixels, and
    // every third one is expected, 9 pixels apart; at 0.1 and 0.25 the 100-unit step stays, giving
    // 10 and 25.
    for (Case c : {Case{0.03, 9}, Case{0.1, 10}, Case{0.25, 25}}) {
        MakeSurface(400, 60, 0, 60, c.scale);
        m_context.viewFlags = VIEW_GRID;
        // The grid depends on the mapping and the grid step alone, so the painter gets no glyph.
        CGlyphPainter(nullptr, 1).DrawGrid(m_context, *m_draw, m_clip);
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < 400; ++x) {
            int marked = 0;
            for (int32_t y = 0; y < 60; ++y)
                marked += Inked(x, y);
            // Horizontal grid lines also mark pixels in a column, but at 9 pixels apart only about
            // seven of its 60 rows. More than 20 marks therefore means a vertical line.
            if (marked > 20)
                columns.push_back(x);
        }
        // With fewer than three columns the loop below would compare one gap or none and prove
        // little.
        ASSERT_GE(columns.size(), 3u) << c.scale;
        for (size_t i = 1; i < columns.size(); ++i)
            EXPECT_EQ(columns[i] - columns[i - 1], c.spacing) << c.scale;
    }
}

TEST_F(PainterTest, GuideShowsItsPositionAndAngle)
{
    struct Case {
        int32_t axis;
        int16_t position;
        int16_t slope;
        const char* angle;  // null: no angle shown
    };
    // The slope is the tangent of the angle times 10000: 10000 is 45 degrees, and 1763 is 10
    // degrees, as tan 10 is about 0.1763. The guide without slope stands at 111, a number with no
    // zero in it that could be taken for an angle of 0.
    for (Case c : {Case{HINT_AXIS_H, 20, 10000, "45"}, Case{HINT_AXIS_H, 111, 0, nullptr},
                   Case{HINT_AXIS_H, 250, -10000, "-45"}, Case{HINT_AXIS_V, 120, 1763, "10"}}) {
        const std::string position = std::to_string(c.position);
        MakeSurface(200, 400, 20, 300, 0.5);
        m_context.viewFlags = VIEW_GUIDES;
        CGuideSet guides;
        guides.Guides(c.axis).AppendValue(HintPair(c.position, c.slope));
        CGlyph glyph;
        CGlyphPainter(&glyph, 1).DrawGuides(m_context, *m_draw, &guides, nullptr, m_clip);
        // A guide rising at 45 degrees runs through its own position number.
        if (c.slope != 10000) {
            EXPECT_TRUE(ShowsGuideLabel(position)) << c.slope;
        }
        if (c.angle != nullptr) {
            EXPECT_TRUE(ShowsGuideLabel(c.angle)) << c.slope;
        } else {
            // A level guide must show its position alone, not an angle of zero.
            EXPECT_FALSE(ShowsGuideLabel("0"));
        }
        // A guide being edited is left to its tool.
        MakeSurface(200, 400, 20, 300, 0.5);
        // MakeSurface has just reset the flags. Without this line no guides would be drawn, and
        // the check below would pass for the wrong reason.
        m_context.viewFlags = VIEW_GUIDES;
        // The field holds the index of the guide being edited, with entry 0 for the horizontal
        // axis and 1 for the vertical. Each set has one guide, so its index is 0.
        guides.edited[c.axis == HINT_AXIS_H ? 0 : 1] = 0;
        CGlyphPainter(&glyph, 1).DrawGuides(m_context, *m_draw, &guides, nullptr, m_clip);
        EXPECT_FALSE(ShowsGuideLabel(position) || ShowsGuideLabel(c.angle != nullptr ? c.angle : "0"));
    }
}

TEST_F(PainterTest, MetricMaskHidesOneLineEach)
{
    CGlyph glyph;
    // The advance lies at view x 20 + 150 = 170 and the second line at view y 180 - 125 = 55, the
    // values the checks below use.
    glyph.SetAdvance(0, ShortPoint(300, 250));
    auto draw = [&](uint16_t mask) {
        MakeSurface(200, 200, 20, 180, 0.5);
        CGlyphPainter(&glyph, 1, mask).DrawMetricLines(m_context, *m_draw, m_clip);
    };
    // The lines' pixels away from crossings and marks.
    auto row = [&](int32_t y) {
        int n = 0;
        // Counting from x 40 keeps clear of the origin line at 20, and x 170 is the crossing with
        // the advance line, which would add a pixel even with the row's own line hidden.
        for (int32_t x = 40; x < 200; ++x)
            n += x != 170 && Inked(x, y);
        return n;
    };
    auto column = [&](int32_t x) {
        int n = 0;
        // Left out are the baseline's row and a band of rows around the second line, where
        // crossings and marks would count as ink of the column.
        for (int32_t y = 0; y < 200; ++y)
            n += y != 180 && y != 55 && (y < 50 || y > 60) && Inked(x, y);
        return n;
    };
    const int32_t baseline = 180, second = 180 - 125, origin = 20, advance = 170;
    struct Case {
        uint16_t mask;
        bool baseline, second, origin, advance;
    };
    for (Case c : {Case{0, true, true, true, true}, Case{METRIC_MASK_BASELINE, false, true, true, true},
                   Case{METRIC_MASK_SECOND, true, false, true, true}, Case{METRIC_MASK_ORIGIN, true, true, false, true},
                   Case{METRIC_MASK_ADVANCE, true, true, true, false}}) {
        draw(c.mask);
        // A row has 159 counted pixels and a column 188, so the threshold of 50 accepts a line
        // drawn with gaps, yet a few stray pixels do not pass as one. Each mask must remove its
        // own line and leave the other three.
        EXPECT_EQ(row(baseline) > 50, c.baseline) << c.mask;
        EXPECT_EQ(row(second) > 50, c.second) << c.mask;
        EXPECT_EQ(column(origin) > 50, c.origin) << c.mask;
        EXPECT_EQ(column(advance) > 50, c.advance) << c.mask;
    }
}

// A glyph with an object of every kind the properties window shows.
std::unique_ptr<CGlyph> HighlightGlyph()
{
    auto glyph = std::make_unique<CGlyph>();
    AddRect(*glyph, 40, 40, 260, 300);
    // A curve node lists its end point first and then its two control points. This one ends on the
    // start (40, 40), so the left side is a real segment and not just the closing one.
    AddNode(*glyph, NODE_CURVE, {ShortPoint(40, 40), ShortPoint(20, 200), ShortPoint(20, 100)});
    CGuideSet& guides = glyph->EnsureGuides();
    guides.Guides(HINT_AXIS_H).AppendValue(HintPair(200, 1500));
    guides.Guides(HINT_AXIS_V).AppendValue(HintPair(150, -800));
    CHintSet& hints = glyph->EnsureHints();
    // A hint is a position and a width: 40 and 21 give edges at 40 and 61, and the vertical one,
    // 40 and 220, runs from the rectangle's left side to its right side at 260.
    hints.Hints(HINT_AXIS_H).AppendValue(HintPair(40, 21));
    hints.Hints(HINT_AXIS_V).AppendValue(HintPair(40, 220));
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{1, 2});
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    return glyph;
}

TEST_F(PainterTest, CurrentObjectHighlightDrawnTwiceRestoresThePicture)
{
    GlyphEditState edit;
    std::unique_ptr<CGlyph> glyph = HighlightGlyph();
    struct Case {
        int32_t kind;
        int32_t index;
    };
    for (Case c : {Case{HOVER_NODE, 2}, Case{HOVER_H_GUIDE, 0}, Case{HOVER_V_GUIDE, 0}, Case{HOVER_H_HINT, 0},
                   Case{HOVER_V_HINT, 0}, Case{HOVER_H_LINK, 0}, Case{HOVER_V_LINK, 0}}) {
        MakeSurface(160, 180, 10, 170, 0.5);
        m_context.viewFlags = VIEW_NODES | VIEW_HINTS | VIEW_GUIDES | VIEW_CONTROL_VECTORS;
        CGlyphPainter painter(glyph.get(), 1);
        // The painter gets a pointer to the edit state and reads it when it draws, so the hover
        // fields may be set after this call.
        painter.SetEditState(&edit);
        painter.DrawHints(m_context, *m_draw, glyph->Hints(), nullptr, m_clip);
        painter.DrawGuides(m_context, *m_draw, glyph->Guides(), nullptr, m_clip);
        painter.DrawOutline(m_context, *m_draw, nullptr, GlyphList(), true);
        // The snapshot is taken after the layers and before the highlight, so it already holds
        // everything the highlight is inverted against.
        const std::vector<uint32_t> before = Pixels();
        edit.hoverKind = c.kind;
        edit.hoverItem = c.index;
        painter.DrawCurrentObject(m_context, *m_draw, m_clip);
        // The first drawing must change something; a highlight that draws nothing would otherwise
        // pass the restore check.
        EXPECT_NE(Pixels(), before) << c.kind;
        painter.DrawCurrentObject(m_context, *m_draw, m_clip);
        // XOR undoes itself only if both calls touch the same pixels the same number of times with
        // the same colour. A highlight that depends on what is already on the surface would leave
        // traces.
        EXPECT_EQ(Pixels(), before) << c.kind;
    }
}

TEST_F(PainterTest, GhostHintBandCoversBothEdges)
{
    GlyphEditState edit;
    std::unique_ptr<CGlyph> glyph = HighlightGlyph();
    MakeSurface(160, 180, 10, 170, 0.5);
    edit.hoverKind = HOVER_H_HINT;
    edit.hoverItem = 0;
    // No layer is drawn beforehand, so any ink on the surface comes from the highlight itself.
    CGlyphPainter painter(glyph.get(), 1);
    painter.SetEditState(&edit);
    painter.DrawCurrentObject(m_context, *m_draw, m_clip);
    // Edges at view y 150 (40 units) and 139 (61 units); lines one pixel
    // outside them.
    EXPECT_TRUE(Inked(80, 151));
    EXPECT_TRUE(Inked(80, 138));
    // One pixel further out on either side must be paper, which pins the band's height to the
    // hint's width and not merely to its place.
    EXPECT_FALSE(Inked(80, 152));
    EXPECT_FALSE(Inked(80, 137));
}

// A font of glyphs g0.. of the given advances, each a box inside its advance.
std::unique_ptr<CFontObject> StringFont(std::initializer_list<int16_t> advances)
{
    auto font = std::make_unique<CFontObject>(0);
    int i = 0;
    for (int16_t advance : advances) {
        auto g = std::make_unique<CGlyph>();
        g->SetName(("g" + std::to_string(i++)).c_str());
        g->SetAdvance(0, ShortPoint(advance, 0));
        // The box leaves 50 units free on both sides, which the string test expects back as left
        // and rightSide. An advance has to exceed 100 for the box to have any width.
        AddRect(*g, 50, 0, static_cast<int16_t>(advance - 50), 600);
        // The font takes ownership of the glyph. Glyphs are appended in the order of their names,
        // so g2 has index 2.
        font->glyphs.Append(std::move(g));
    }
    return font;
}

TEST_F(PainterTest, GlyphStringPastTheClipFillsVisibleGlyphsAndReportsAll)
{
    std::unique_ptr<CFontObject> font = StringFont({500, 500, 500, 500, 500});
    // The pair belongs to the left glyph: g1 followed by g2 moves 100 units closer. The array
    // behind the pointer is a temporary that lives only until the end of this statement.
    font->GlyphAt(1)->AppendKernPair(2, std::initializer_list<int16_t>{-100}.begin());
    MakeSurface(300, 100, 0, 80, 0.1);
    // The clip ends at x 120 while the surface is 300 wide, so a glyph missing beyond it was left
    // out by the clip and not by the surface's edge.
    const IntRect clip{0, 0, 120, 100};
    struct Case {
        int32_t capacity;
        bool kerning;
    };
    for (Case c : {Case{5, false}, Case{3, false}, Case{5, true}}) {
        MakeSurface(300, 100, 0, 80, 0.1);
        // A guard after the caller's records.
        std::vector<GlyphStringRecord> records(static_cast<size_t>(c.capacity) + 1);
        records.back().glyph = 12345;
        int32_t end = 0;
        int32_t n = DrawGlyphString(m_context, *m_draw, "/g0/g1/g2/g3/g4", clip, font.get(), records.data(), c.capacity,
                                    c.kerning, -1, false, &end);
        // The return value counts the glyphs of the string and not the records written; with room
        // for three it is still 5.
        EXPECT_EQ(n, 5);
        EXPECT_EQ(records.back().glyph, 12345) << "written past the caller's records";
        // The 100 units of kerning are 10 pixels at scale 0.1. Five advances of 50 pixels thus end
        // at 250, or at 240 with kerning.
        const int32_t kern = c.kerning ? -10 : 0;
        EXPECT_EQ(end, 250 + kern);
        for (int32_t i = 0; i < c.capacity; ++i) {
            const GlyphStringRecord& r = records[static_cast<size_t>(i)];
            EXPECT_EQ(r.glyph, i);
            // Kerning shifts the glyphs after the pair's left member, so glyph 2 starts at 100 -
            // 10 = 90, while glyphs 0 and 1 stay at 0 and 50.
            EXPECT_EQ(r.x, 50 * i + (i >= 2 ? kern : 0));
            EXPECT_EQ(r.advance, 500);
            EXPECT_EQ(r.left, 50);
            EXPECT_EQ(r.rightSide, 50);
            EXPECT_EQ(r.kern, i == 1 && c.kerning ? -100 : 0);  // font units
        }
        // Glyphs 0 to 2 start before the clip's right edge and are filled;
        // 3 and 4 are not, though the surface would show them.
        for (int32_t i = 0; i < 5; ++i) {
            // Half an advance into the glyph is the middle of its box, which covers 5 to 45 pixels
            // from its start. Row 50 lies inside the box too, which reaches from the baseline at
            // 80 up to 20.
            int32_t x = 50 * i + (i >= 2 ? kern : 0) + 25;
            EXPECT_EQ(Inked(x, 50), i <= 2) << i;
        }
    }
    // Measuring fills nothing.
    MakeSurface(300, 100, 0, 80, 0.1);
    int32_t end = 0;
    // With no record array the capacity must be 0; the glyph count and the end position, 2 * 50 =
    // 100, are still reported.
    EXPECT_EQ(DrawGlyphString(m_context, *m_draw, "/g0/g1", clip, font.get(), nullptr, 0, false, -1, true, &end), 2);
    EXPECT_EQ(end, 100);
    EXPECT_FALSE(Inked(25, 50));
}

TEST_F(PainterTest, ContourDirectionDrawsArrowheadsOnly)
{
    auto draw = [&](bool reversed) {
        MakeSurface(300, 300, 0, 300, 1.0);
        CGlyph glyph;
        AddRect(glyph, 50, 50, 250, 250);
        if (reversed) ReverseContour(glyph, 0);
        CGlyphPainter(&glyph, 1).DrawContourDirection(m_context, *m_draw, nullptr);
        return Pixels();
    };
    // The surface keeps this forward drawing after the call, and the pixel checks that follow read
    // it.
    const std::vector<uint32_t> forward = draw(false);
    // No segment: the bottom edge (view y 250) is blank away from its
    // middle, where the arrowhead straddles it.
    int nearMiddle = 0;
    for (int32_t x = 60; x < 240; ++x) {
        if (x < 135 || x > 165) {
            EXPECT_FALSE(Inked(x, 250)) << x;
        }
        for (int32_t y = 240; y <= 260; ++y)
            nearMiddle += x >= 135 && x <= 165 && Inked(x, y);
    }
    // The window around the middle at x 150 must hold more than a stray dot, enough to be an
    // arrowhead.
    EXPECT_GT(nearMiddle, 6);
    // The closing segment (left edge) gets its mark too.
    int left = 0;
    for (int32_t y = 135; y <= 165; ++y)
        for (int32_t x = 40; x <= 60; ++x)
            left += Inked(x, y);
    EXPECT_GT(left, 6);
    // Drawing the reversed contour replaces the surface, so it has to come after the checks of the
    // forward one. The same edges get heads pointing the other way, hence a different picture.
    EXPECT_NE(draw(true), forward);
}

TEST_F(PainterTest, NodeRangeDrawsTheShiftedRangeOnly)
{
    MakeSurface(300, 300, 0, 300, 1.0);
    CGlyph glyph;
    AddRect(glyph, 50, 50, 250, 250);
    // The range is nodes 1 to 2, both included, and each node brings the segment that leads to it.
    // The shift is in view pixels, so a positive y moves the drawing down.
    CGlyphPainter(&glyph, 1).DrawNodeRange(m_context, *m_draw, 1, 2, 0, 10, nullptr);
    EXPECT_TRUE(Inked(150, 260));   // node 0 to 1, ten pixels down
    EXPECT_TRUE(Inked(250, 150));   // node 1 to 2
    EXPECT_FALSE(Inked(150, 250));  // not where the outline is
    EXPECT_FALSE(Inked(150, 60));   // node 2 to 3 is outside the range
    EXPECT_FALSE(Inked(50, 150));   // and so is the closing segment
    // The range's last node ending the contour closes it.
    MakeSurface(300, 300, 0, 300, 1.0);
    // Node 3 is the contour's last, so besides the segments into nodes 2 and 3 the closing one
    // back to node 0 at x 50 is drawn. The bottom edge leads into node 1 and stays out.
    CGlyphPainter(&glyph, 1).DrawNodeRange(m_context, *m_draw, 2, 3, 0, 0, nullptr);
    EXPECT_TRUE(Inked(50, 150));
    EXPECT_FALSE(Inked(150, 250));
}

TEST_F(PainterTest, PrintedNodesAreShapesOfTheUnitsSize)
{
    MakeSurface(300, 300, 0, 300, 1.0);
    m_context.viewFlags = VIEW_NODES | VIEW_CONTROL_VECTORS;
    CGlyph glyph;
    AddNode(glyph, NODE_MOVE, {ShortPoint(50, 50)});
    AddNode(glyph, NODE_CURVE, {ShortPoint(250, 150), ShortPoint(150, 50), ShortPoint(250, 100)});
    CGlyphPainter(&glyph, 1).PrintNodes(m_context, *m_draw, 60, GlyphList());
    // Squares of 21 pixels with a 3-pixel black pen, white inside.
    EXPECT_EQ(m_surface->GetPixelColor(40, 250), 0u);
    EXPECT_EQ(m_surface->GetPixelColor(50, 250), 0xFFFFFFu);
    EXPECT_EQ(m_surface->GetPixelColor(240, 150), 0u);
    // A round shape at each control point, and the vector to it.
    EXPECT_EQ(m_surface->GetPixelColor(150, 240), 0u);
    EXPECT_EQ(m_surface->GetPixelColor(155, 253), 0xFFFFFFu);
    // This pixel is on the vector from the node at x 50 to the control point at x 150, outside
    // both shapes.
    EXPECT_EQ(m_surface->GetPixelColor(120, 250), 0u);
}

TEST_F(PainterTest, ComponentsAreDrawnInGreyUnlessHidden)
{
    CGlyph base;
    AddRect(base, 0, 0, 100, 100);
    std::vector<CGlyph*> glyphs{&base};
    CGlyph composite;
    CGlyphComponent component;
    component.glyphIndex = 0;
    // The base's square moves to x 150 to 250 and y 50 to 150, so its bottom edge falls on view
    // row 250, the one counted below.
    component.offsets[0] = ShortPoint(150, 50);
    composite.EnsureComponents().AppendValue(component);
    for (bool hidden : {false, true}) {
        MakeSurface(300, 300, 0, 300, 1.0);
        m_context.viewFlags = hidden ? uint32_t{VIEW_NO_COMPONENTS} : 0u;
        // The component names its base by index, which is looked up in the list passed here. The
        // composite has no contours of its own, so any grey comes from the component.
        CGlyphPainter(&composite, 1).DrawOutline(m_context, *m_draw, nullptr, GlyphList(glyphs), true);
        int grey = 0;
        for (int32_t x = 150; x <= 250; ++x)
            grey += m_surface->GetPixelColor(x, 250) == 0x808080u;
        EXPECT_EQ(grey > 20, !hidden);
        // A solid edge would give about 101 grey pixels; between 21 and 79 means a line with gaps.
        EXPECT_LT(grey, 80);  // dotted
    }
}

TEST_F(PainterTest, ContourStartsGetNumberedLabels)
{
    MakeSurface(300, 300, 0, 300, 1.0);
    CGlyph glyph;
    AddRect(glyph, 50, 50, 250, 250);
    AddRect(glyph, 100, 100, 200, 200);
    CGlyphPainter(&glyph, 1).DrawContourStarts(m_context, *m_draw);
    // A red ring round each start, a light yellow label up and right.
    for (IntPoint p : {IntPoint(50, 250), IntPoint(100, 200)}) {
        // GetPixelColor has red in the low byte, so 0x0000FF is red. The ring passes 4 pixels left
        // of the start, and the start itself stays white.
        EXPECT_EQ(m_surface->GetPixelColor(p.x - 4, p.y), 0x0000FFu);
        EXPECT_EQ(m_surface->GetPixelColor(p.x, p.y), 0xFFFFFFu);
        int yellow = 0;
        for (int32_t y = p.y - 17; y < p.y - 9; ++y)
            for (int32_t x = p.x + 9; x < p.x + 22; ++x)
                yellow += m_surface->GetPixelColor(x, y) == 0x80FFFFu;
        // The window is 13 by 8, or 104 pixels. Only part of it has to be yellow, as the digit
        // covers some of the label.
        EXPECT_GT(yellow, 30);
    }
}

TEST_F(PainterTest, BackgroundImageFillsItsRectangleFromTheBottomRow)
{
    CGlyph glyph;
    glyph.Background().Allocate(16, 8);
    for (int32_t x = 0; x < 16; ++x)
        glyph.Background().SetPixel(x, 0, true);
    // Sixteen by eight bits over 160 by 80 units make each bit 10 pixels wide and high. The
    // rectangle covers view x 10 to 170 and y 20 to 100.
    glyph.BackgroundRect() = ShortBox{0, 0, 160, 80};
    for (bool shown : {true, false}) {
        MakeSurface(200, 120, 10, 100, 1.0);
        m_context.viewFlags = shown ? uint32_t{VIEW_BACKGROUND} : 0u;
        CGlyphPainter(&glyph, 1).DrawBackgroundImage(m_context, *m_draw);
        // 0 bits light grey, 1 bits white; image row 0 at the rectangle's
        // lowest ten view rows.
        EXPECT_EQ(m_surface->GetPixelColor(50, 40), shown ? 0xC0C0C0u : 0xFFFFFFu);
        // Row 95 belongs to image row 0, whose bits are all set, while row 85 below it in the
        // checks is image row 1, all clear. An image drawn upside down would swap the white band
        // to the top.
        EXPECT_EQ(m_surface->GetPixelColor(50, 95), 0xFFFFFFu);
        EXPECT_EQ(m_surface->GetPixelColor(50, 85), shown ? 0xC0C0C0u : 0xFFFFFFu);
        EXPECT_EQ(m_surface->GetPixelColor(175, 40), 0xFFFFFFu);
    }
}

TEST_F(PainterTest, GoldenTwoContourOutline)
{
    GlyphEditState edit;
    // At a quarter of the size the outer contour spans about x 20 to 195 and y 12 to 200, so the
    // picture holds all of it.
    MakeSurface(220, 220, 20, 200, 0.25);
    m_context.viewFlags = VIEW_NODES | VIEW_CONTROL_VECTORS | VIEW_CONNECTIONS | VIEW_SELECTION_HIGHLIGHT |
                          VIEW_DIRECTION_ARROWS;
    CGlyph glyph;
    // An outer contour of curves and lines, an inner one of quadratic
    // points; two selected nodes, one coincident pair.
    AddNode(glyph, NODE_MOVE, {ShortPoint(0, 0)});
    AddNode(glyph, NODE_LINE | NODE_SELECTED, {ShortPoint(600, 0)});
    AddNode(glyph, NODE_CURVE | NODE_SELECTED | NODE_SMOOTH,
            {ShortPoint(700, 400), ShortPoint(700, 100), ShortPoint(700, 250)});
    AddNode(glyph, NODE_CURVE | NODE_FIXED, {ShortPoint(300, 750), ShortPoint(700, 650), ShortPoint(500, 750)});
    AddNode(glyph, NODE_LINE, {ShortPoint(0, 750)});
    // The same point as the node before, which makes the coincident pair.
    AddNode(glyph, NODE_LINE, {ShortPoint(0, 750)});
    AddNode(glyph, NODE_MOVE, {ShortPoint(200, 200)});
    AddNode(glyph, NODE_QOFFCURVE, {ShortPoint(450, 150)});
    AddNode(glyph, NODE_QOFFCURVE, {ShortPoint(500, 450)});
    AddNode(glyph, NODE_LINE, {ShortPoint(250, 500)});
    edit.activeNode = 3;
    edit.activePart = 1;
    CGlyphPainter painter(&glyph, 1);
    painter.SetEditState(&edit);
    painter.DrawOutline(m_context, *m_draw, nullptr, GlyphList(), true);
    ExpectGolden("painter_outline.png");
}

TEST_F(PainterTest, GoldenEveryLayer)
{
    GlyphEditState edit;
    // Any change of size, origin or scale here changes the stored picture as well and needs it
    // written anew.
    MakeSurface(240, 240, 30, 200, 0.25);
    m_context.viewFlags = VIEW_NODES | VIEW_BACKGROUND | VIEW_PREVIEW | VIEW_HINTS | VIEW_GUIDES | VIEW_GRID |
                          VIEW_MASK | VIEW_BLUE_ZONES | VIEW_CONTROL_VECTORS;
    m_context.windowValue = 0x2;
    CFontObject font(0);
    // The counts tell how many entries of the arrays are in use, and the values come in pairs: -15
    // to 0 at the baseline and 500 to 515 at the glyph's top.
    font.fontInfo.blueValuesCount = 4;
    const int32_t blues[4] = {-15, 0, 500, 515};
    for (int32_t k = 0; k < 4; ++k)
        font.masterParams.masters[0].blueValues[k] = blues[k];
    font.fontInfo.otherBluesCount = 2;
    font.masterParams.masters[0].otherBlues[0] = -220;
    font.masterParams.masters[0].otherBlues[1] = -200;
    CGuideSet fontGuides;
    fontGuides.Guides(HINT_AXIS_V).AppendValue(HintPair(650, 0));

    // Two masters, so the advance is set for each, and AddNode places the second master's points
    // 40 right and 20 up of the first's.
    CGlyph glyph(2);
    AddNode(glyph, NODE_MOVE, {ShortPoint(50, 0)});
    AddNode(glyph, NODE_LINE, {ShortPoint(150, 0)});
    AddNode(glyph, NODE_CURVE, {ShortPoint(400, 500), ShortPoint(250, 0), ShortPoint(400, 250)});
    AddNode(glyph, NODE_LINE, {ShortPoint(50, 500)});
    glyph.SetAdvance(0, ShortPoint(500, 700));
    glyph.SetAdvance(1, ShortPoint(560, 700));
    CGuideSet& guides = glyph.EnsureGuides();
    guides.Guides(HINT_AXIS_H).AppendValue(HintPair(300, 0));
    guides.Guides(HINT_AXIS_H).AppendValue(HintPair(100, 2000));
    CHintSet& hints = glyph.EnsureHints();
    const HintPair stem[2] = {HintPair(50, 100), HintPair(90, 100)};
    // This is one hint and not two: the array holds a pair for each master, and the count is in
    // hints. The second position, 90, is 50 plus the 40 units by which the second master is
    // shifted.
    hints.Hints(HINT_AXIS_V).Append(stem, 1);
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{0, 3});
    auto mask = std::make_unique<COutline>(1);
    NodeBuffer b;
    for (auto [h, x, y] : {std::tuple{NODE_MOVE, 100, 100}, std::tuple{NODE_LINE, 300, 100},
                           std::tuple{NODE_LINE, 300, 600}}) {
        // One buffer serves all three nodes, so each must be filled and appended before the next
        // Set overwrites it.
        OutlineNode* n = b.Set(static_cast<uint16_t>(h), 1);
        n->Points()[0] = ShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
        mask->AppendNode(n);
    }
    // The glyph owns the mask from here on, and the local pointer is empty after the move.
    glyph.SetReferenceOutline(std::move(mask));
    glyph.Background().Allocate(16, 8);
    // The squares of the chequerboard are two bits wide and high. A bit covers 10 units, so each
    // square is 5 pixels on the surface.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            glyph.Background().SetPixel(x, y, ((x / 2) + (y / 2)) % 2 == 0);
    glyph.BackgroundRect() = ShortBox{-80, 560, 80, 640};
    edit.hoverKind = HOVER_NODE;
    edit.hoverItem = 2;

    // The canvas's order of layers.
    CGlyphPainter painter(&glyph, 2);
    painter.SetEditState(&edit);
    painter.DrawBackgroundImage(m_context, *m_draw);
    CGlyphPainter::DrawBlueZones(m_context, *m_draw, &font, m_clip);
    painter.FillOutline(m_context, *m_draw, nullptr, nullptr, GlyphList());
    painter.DrawGrid(m_context, *m_draw, m_clip);
    painter.DrawMetricLines(m_context, *m_draw, m_clip);
    painter.DrawGuides(m_context, *m_draw, glyph.Guides(), nullptr, m_clip);
    // Guides of the font get a pen of their own, while the glyph's guides above pass null and keep
    // the default.
    painter.DrawGuides(m_context, *m_draw, &fontGuides, PenSlot(GDI_PEN_FONTGUIDE), m_clip);
    painter.DrawLinks(m_context, *m_draw, m_clip);
    painter.DrawMaskOutline(m_context, *m_draw, false);
    painter.DrawHints(m_context, *m_draw, glyph.Hints(), nullptr, m_clip);
    painter.DrawOutlineLayer(m_context, *m_draw, nullptr, GlyphList());
    // The highlight inverts what is already on the surface, so it comes last; a layer drawn after
    // it would cover parts of it, and a second call could no longer take it away.
    painter.DrawCurrentObject(m_context, *m_draw, m_clip);
    // The mask's nodes went back to the glyph.
    ASSERT_NE(glyph.ReferenceOutline(), nullptr);
    EXPECT_EQ(glyph.ReferenceOutline()->NodeCount(), 3);
    ExpectGolden("painter_layers.png");
}

}  // namespace
}  // namespace morvane
