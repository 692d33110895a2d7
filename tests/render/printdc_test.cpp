// The glyph painter's print layers through a device context over a PDF
// printer at 1200 dpi, the page rendered back by Ghostscript: the ink lies
// where the glyph is, and a glyph zoomed so far that its points lie tens of
// thousands of pixels off the page leaves no stray line or fill on it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "glyph_fixture.h"
#include "pdfpage.h"
#include "model/viewflags.h"
#include "platform/dc.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

namespace morvane {
namespace {

using fixture::AddNode;

constexpr int kPrinterDpi = 1200;
constexpr int kRenderDpi = 100;
constexpr double kScale = static_cast<double>(kPrinterDpi) / kRenderDpi;  // printer pixels per rendered pixel

// Prints one A4 page (the whole sheet is the page) through a device
// context over the printer's painter; the page size in printer pixels
// goes to size.
bool PrintPage(const QString& pdf, const std::function<void(CDrawContext&, CDC&)>& draw, IntPoint* size = nullptr)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(kPrinterDpi);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    {
        CDC dc(&painter);
        CDrawContext context;
        context.AttachDC(&dc);
        context.paint = PaintRecord{&dc, IntRect{0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)}};
        if (size != nullptr)
            *size = IntPoint(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
        draw(context, dc);
    }
    return painter.end();
}

// A glyph with a line foot, a curved right side (its controls inside the
// box (100, 0)-(600, 700)) and a flat top.
void BuildShape(CGlyph& glyph)
{
    AddNode(glyph, NODE_MOVE, {ShortPoint(100, 0)});
    AddNode(glyph, NODE_LINE, {ShortPoint(600, 0)});
    AddNode(glyph, NODE_CURVE, {ShortPoint(350, 700), ShortPoint(600, 400), ShortPoint(500, 700)});
    AddNode(glyph, NODE_LINE, {ShortPoint(100, 700)});
    glyph.SetAdvance(0, ShortPoint(700, 0));
}

// The triangle (0, 0), (1000, 0), (0, 1000).
void BuildTriangle(CGlyph& glyph)
{
    AddNode(glyph, NODE_MOVE, {ShortPoint(0, 0)});
    AddNode(glyph, NODE_LINE, {ShortPoint(1000, 0)});
    AddNode(glyph, NODE_LINE, {ShortPoint(0, 1000)});
    glyph.SetAdvance(0, ShortPoint(1000, 0));
}

class PrintTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_GdiResources = &m_resources;
        if (!HaveGhostscript())
            GTEST_SKIP() << "Ghostscript (gs) is not installed";
        ASSERT_TRUE(m_dir.isValid());
        m_context.mapping = &m_mapping;
        m_context.viewFlags = VIEW_NODES | VIEW_CONTROL_VECTORS;
    }
    void TearDown() override { g_GdiResources = nullptr; }

    void Map(double scale, int32_t offsetX, int32_t offsetY)
    {
        m_mapping.scaleX = scale;
        m_mapping.scaleY = -scale;
        m_mapping.offsetX = offsetX;
        m_mapping.offsetY = offsetY;
    }

    // The print layers of the glyph (fill, nodes and control vectors,
    // metric lines over the given area) on one page, rendered.
    GreyPage PrintLayers(CGlyph& glyph, bool metricLines, const IntRect& lineArea = IntRect{})
    {
        const QString pdf = m_dir.filePath(QString("page%1.pdf").arg(m_pages++));
        CGlyphPainter painter(&glyph, glyph.MasterCount());
        EXPECT_TRUE(PrintPage(
            pdf,
            [&](CDrawContext& dc, CDC&) {
                painter.FillOutline(m_context, dc, nullptr, nullptr, GlyphList());
                painter.PrintNodes(m_context, dc, 60, GlyphList());
                if (metricLines)
                    painter.PrintMetricLines(m_context, dc, lineArea.left, lineArea.top, lineArea.right,
                                             lineArea.bottom);
            },
            &m_pageSize));
        GreyPage page;
        EXPECT_TRUE(RenderPdf(pdf.toStdString(), kRenderDpi, page));
        if (page.width == 0)
            page = GreyPage{1, 1, {255}};
        return page;
    }

    CGdiResourceSet m_resources;
    QTemporaryDir m_dir;
    CViewMapping m_mapping;
    CMasterContext m_context;
    IntPoint m_pageSize;
    int m_pages = 0;
};

TEST_F(PrintTest, TheInkLiesWhereTheGlyphIs)
{
    CGlyph glyph(1);
    BuildShape(glyph);
    // Design units to printer pixels: x 100..600 to 2000..7000, y 0..700
    // to 9000..2000.
    Map(10.0, 1000, 9000);
    const GreyPage page = PrintLayers(glyph, false);
    ASSERT_GT(page.width, 0);
    EXPECT_NEAR(page.width, m_pageSize.x / kScale, 1.0);
    EXPECT_NEAR(page.height, m_pageSize.y / kScale, 1.0);
    // The outline's box, widened by half a node shape (unit / 3 = 20
    // printer pixels across), in rendered pixels; two pixels' tolerance.
    const IntRect ink = InkBox(page);
    EXPECT_NEAR(ink.left, (2000 - 10) / kScale, 2.0);
    EXPECT_NEAR(ink.right, (7000 + 10) / kScale, 2.0);
    EXPECT_NEAR(ink.top, (2000 - 10) / kScale, 2.0);
    EXPECT_NEAR(ink.bottom, (9000 + 10) / kScale, 2.0);
    // Filled inside, paper outside the curve.
    auto at = [&](int32_t designX, int32_t designY) {
        return page.Ink(static_cast<int>(m_mapping.XToView(designX) / kScale),
                        static_cast<int>(m_mapping.YToView(designY) / kScale));
    };
    EXPECT_TRUE(at(300, 300));
    EXPECT_TRUE(at(550, 100));
    EXPECT_FALSE(at(580, 680)) << "beyond the curve";
    EXPECT_FALSE(at(50, 300)) << "left of the glyph";
}

TEST_F(PrintTest, MetricLinesSpanTheirArea)
{
    CGlyph glyph(1);
    BuildShape(glyph);
    Map(10.0, 1000, 9000);
    m_context.viewFlags = 0;
    const GreyPage page = PrintLayers(glyph, true, IntRect{600, 1200, 8400, 9600});
    const IntRect ink = InkBox(page);
    EXPECT_NEAR(ink.left, 600 / kScale, 2.0);
    EXPECT_NEAR(ink.right, 8400 / kScale, 2.0);
    EXPECT_NEAR(ink.top, 1200 / kScale, 2.0);
    EXPECT_NEAR(ink.bottom, 9600 / kScale, 2.0);
    // The dashed baseline: ink along most of its row.
    const int row = static_cast<int>(9000 / kScale);
    int inked = 0;
    for (int x = static_cast<int>(600 / kScale); x < static_cast<int>(8400 / kScale); ++x)
        inked += page.Ink(x, row) || page.Ink(x, row + 1) || page.Ink(x, row - 1);
    EXPECT_GT(inked, static_cast<int>(7800 / kScale * 0.6));
}

// Zoomed in 200 times, the triangle's corners lie 46,000 to 140,000 printer
// pixels off the page; kept in 16 bits they would come back onto it.
// Zoomed further, they lie beyond what a page description's numbers hold.
TEST_F(PrintTest, PointsFarOffThePageLeaveNoStrayInk)
{
    CGlyph glyph(1);
    BuildTriangle(glyph);
    struct Case {
        const char* what;
        double scale;
        int32_t offsetX, offsetY;
        // Ink expected where y > x + inkAbove (printer pixels); none at all
        // when blank.
        bool blank;
        int32_t inkAbove;
    };
    const Case cases[] = {
        // The page looks at design x 657..707, y 610..680: outside the
        // hypotenuse. Wrapped to 16 bits, the corners would draw a
        // triangle across the upper left of the page.
        {"outside the glyph", 200.0, -131464, 131072 + 5000, true, 0},
        // The page looks at x 657..707, y 282..353: the hypotenuse crosses
        // it, y = x + 2000 in printer pixels.
        {"across the hypotenuse", 200.0, -131464, 65536 + 5000, false, 2000},
        // Zoomed a million times round the hypotenuse's middle: the
        // corners lie 500 million pixels away.
        {"far across the hypotenuse", 1.0e6, -500000000 + 5000, 500000000 + 7000, false, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map(c.scale, c.offsetX, c.offsetY);
        for (int32_t x : {0, 1000})
            for (int32_t y : {0, 1000})
                if (x + y <= 1000) {
                    const int64_t vx = m_mapping.XToView(x), vy = m_mapping.YToView(y);
                    const int64_t off = std::max({-vx, vx - 9921, -vy, vy - 14031});
                    EXPECT_GE(off, 40000) << "corner (" << x << ", " << y << ") lies on or near the page";
                }
        const GreyPage page = PrintLayers(glyph, true, IntRect{-200000, -200000, 200000, 200000});
        ASSERT_GT(page.width, 0);
        int wrong = 0, inked = 0;
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                const bool ink = page.Ink(x, y);
                inked += ink;
                if (c.blank) {
                    wrong += ink;
                    continue;
                }
                // Two rendered pixels' tolerance across the edge.
                const double above = y * kScale - x * kScale - c.inkAbove;
                if ((ink && above < -2 * kScale * 1.5) || (!ink && above > 2 * kScale * 1.5))
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << inked << " pixels inked";
        if (!c.blank) {
            EXPECT_GT(inked, page.width * page.height / 4);
        }
    }
}

// The mix modes that read the page are left out on a printer; copying
// ones paint.
TEST_F(PrintTest, OnlyMixesThatIgnoreThePagePaint)
{
    struct Case {
        int rop2;
        bool paints;
    };
    const Case cases[] = {{R2_COPYPEN, true}, {R2_NOTCOPYPEN, true}, {R2_BLACK, true},
                          {R2_XORPEN, false}, {R2_NOTXORPEN, false}, {R2_NOT, false}, {R2_MERGEPEN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop2);
        const QString pdf = m_dir.filePath(QString("rop%1.pdf").arg(c.rop2));
        CGdiPen pen{PS_SOLID, 40, 0xFFFFFF};  // white, so that only an inversion or black shows
        if (c.rop2 == R2_COPYPEN)
            pen.color = 0;
        ASSERT_TRUE(PrintPage(pdf, [&](CDrawContext&, CDC& dc) {
            dc.SelectPen(&pen);
            dc.SetROP2(c.rop2);
            dc.MoveTo(1000, 1000);
            dc.LineTo(5000, 1000);
            dc.InvertRect(IntRect{1000, 3000, 2000, 4000});
            dc.DrawFocusRect(IntRect{1000, 5000, 2000, 6000});
            // Blits made of the pattern alone paint; those that read the
            // page do not.
            EXPECT_TRUE(dc.PatBlt(3000, 3000, 600, 600, BLACKNESS));
            EXPECT_FALSE(dc.PatBlt(3000, 5000, 600, 600, PATINVERT));
        }));
        GreyPage page;
        ASSERT_TRUE(RenderPdf(pdf.toStdString(), kRenderDpi, page));
        EXPECT_EQ(page.Ink(static_cast<int>(3000 / kScale), static_cast<int>(1000 / kScale)), c.paints);
        EXPECT_FALSE(page.Ink(static_cast<int>(1500 / kScale), static_cast<int>(3500 / kScale))) << "inverted";
        EXPECT_FALSE(page.Ink(static_cast<int>(1000 / kScale), static_cast<int>(5000 / kScale))) << "focus";
        EXPECT_TRUE(page.Ink(static_cast<int>(3300 / kScale), static_cast<int>(3300 / kScale))) << "blackness";
        EXPECT_FALSE(page.Ink(static_cast<int>(3300 / kScale), static_cast<int>(5300 / kScale))) << "pattern xor";
    }
}

TEST_F(PrintTest, TheContextReportsThePrintersPage)
{
    const QString pdf = m_dir.filePath("caps.pdf");
    ASSERT_TRUE(PrintPage(pdf, [&](CDrawContext&, CDC& dc) {
        EXPECT_TRUE(dc.IsPainterDevice());
        // A4 at 1200 dpi.
        EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 9921, 5);
        EXPECT_NEAR(dc.GetDeviceCaps(VERTRES), 14031, 5);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), kPrinterDpi);
        const IntRect box = dc.GetClipBox();
        EXPECT_EQ(box.right - box.left, dc.GetDeviceCaps(HORZRES));
        dc.IntersectClipRect(100, 100, 200, 200);
        EXPECT_TRUE(dc.RectVisible(IntRect{150, 150, 160, 160}));
        EXPECT_FALSE(dc.RectVisible(IntRect{300, 300, 310, 310}));
        EXPECT_EQ(dc.GetPixel(150, 150), 0xFFFFFFFFu) << "a printer's pixels cannot be read";
    }));
}

// Text sizes are the printer's pixels: a font 600 pixels high measures and
// prints about 600 printer pixels, half an inch.
TEST_F(PrintTest, TextIsMeasuredAndPrintedInThePrintersPixels)
{
    const QString pdf = m_dir.filePath("text.pdf");
    CGdiFont font;
    font.height = -600;
    font.faceName = "DejaVu Sans";
    IntPoint extent;
    ASSERT_TRUE(PrintPage(pdf, [&](CDrawContext&, CDC& dc) {
        dc.SelectFont(&font);
        dc.SetBkMode(TRANSPARENT);
        extent = dc.GetTextExtent("HHHH");
        EXPECT_TRUE(dc.TextOut(1200, 1200, "HHHH"));
    }));
    EXPECT_GT(extent.y, 600);
    EXPECT_LT(extent.y, 900);
    EXPECT_GT(extent.x, 4 * 300);
    GreyPage page;
    ASSERT_TRUE(RenderPdf(pdf.toStdString(), kRenderDpi, page));
    const IntRect ink = InkBox(page);
    EXPECT_NEAR(ink.left, 1200 / kScale, 100 / kScale);
    EXPECT_NEAR(ink.right, (1200 + extent.x) / kScale, 150 / kScale);
    EXPECT_GT(ink.bottom - ink.top, 300 / kScale);
    EXPECT_LT(ink.bottom, (1200 + extent.y) / kScale + 2);
}

}  // namespace
}  // namespace morvane
