// The glyph printout to a PDF file, read back through Ghostscript: the
// header's text, and the page rendered, with the glyph where the canvas
// showed it and nothing of it outside that area.

#include "editor/print/glyphprintjob.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include <QPageLayout>
#include <QPrinter>

#include "model/encoding.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/outline_helpers.h"
#include "model/programfolder.h"
#include "model/viewflags.h"
#include "platform/modal.h"
#include "render/gdiresources.h"
#include "render/pdfpage.h"

namespace morvane {
namespace {

constexpr int kRenderDpi = 50;

// A polygon glyph of line nodes.
std::unique_ptr<CGlyph> PolygonGlyph(const char* name, std::initializer_list<ShortPoint> points)
{
    auto glyph = std::make_unique<CGlyph>(1);
    glyph->SetName(name);
    uint16_t header = NODE_MOVE;
    for (ShortPoint p : points) {
        testing::AddNode(*glyph, header, {p});
        header = NODE_LINE;
    }
    glyph->SetAdvance(0, ShortPoint(1100, 0));
    return glyph;
}

class GlyphPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveGhostscript())
            GTEST_SKIP() << "Ghostscript (gs) is needed to read the printout";
        g_GdiResources = &m_resources;
        g_EncodingFiles.Clear();
        SetProgramFolder(std::filesystem::path(MORVANE_TEST_DATA "/../../data").lexically_normal().string());
        ASSERT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);
        font = std::make_unique<CFontObject>(1);
        font->fontInfo.fontName = DupTrimmed("PrintTest");
        // A: the box (100, 0)-(900, 800); B: a triangle reaching far out.
        font->glyphs.Append(PolygonGlyph(
            "A", {ShortPoint(100, 0), ShortPoint(900, 0), ShortPoint(900, 800), ShortPoint(100, 800)}));
        font->glyphs.Append(PolygonGlyph("B", {ShortPoint(0, 0), ShortPoint(9000, 0), ShortPoint(0, 9000)}));
        font->RebuildSlots();
        // The canvas: 600 x 500 pixels showing design x -100..1100, y
        // -100..900 at half a pixel per unit.
        mapping.scaleX = 0.5;
        mapping.scaleY = -0.5;
        mapping.offsetX = 50;
        mapping.offsetY = 450;
        canvas.mapping = &mapping;
        canvas.viewFlags = VIEW_PREVIEW;
    }
    void TearDown() override
    {
        g_GdiResources = nullptr;
        g_EncodingFiles.Clear();
        if (!HasFailure() && std::getenv("MORVANE_KEEP_ARTEFACTS") == nullptr)
            for (const std::string& pdf : printed) {
                std::filesystem::remove(pdf);
                std::filesystem::remove(pdf + ".pgm");
            }
    }

    // Prints the glyph through a scripted print dialog; the PDF's path.
    std::string Print(CGlyph* glyph, CFontObject* withFont, int32_t index)
    {
        const std::string pdf =
            (std::filesystem::temp_directory_path() / ("morvane_glyph_print_" + std::to_string(::getpid()) + "_" + std::to_string(printed.size()) + ".pdf"))
                .string();
        std::filesystem::remove(pdf);
        printed.push_back(pdf);
        CScriptedModalUi ui;
        ui.printers.push_back(PrintDialogResult{"", pdf});
        std::string error;
        EXPECT_TRUE(PrintGlyph(nullptr, glyph, withFont, index, canvas, IntRect{0, 0, 600, 500}, nullptr, &error))
            << error;
        return pdf;
    }

    // Where a design point lands on the rendered page: through the job's
    // mapping (printer pixels from the printable area's corner), which a
    // job made the same way gives.
    IntPoint Rendered(const CViewMapping& printMapping, int32_t x, int32_t y) const
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QRect paint = printer.pageLayout().paintRectPixels(printer.resolution());
        const double k = static_cast<double>(kRenderDpi) / printer.resolution();
        return IntPoint(static_cast<int32_t>((paint.left() + printMapping.XToView(x)) * k),
                        static_cast<int32_t>((paint.top() + printMapping.YToView(y)) * k));
    }

    // The mapping the printout used: a job laid out as PrintGlyph lays it.
    CViewMapping PrintedMapping()
    {
        const std::string pdf = (std::filesystem::temp_directory_path() / ("morvane_glyph_print_probe_" + std::to_string(::getpid()) + ".pdf")).string();
        CScriptedModalUi ui;
        ui.printers.push_back(PrintDialogResult{"", pdf});
        CGlyphPrintJob job(font->glyphs.At(0), font.get(), 0, VisibleDesignRect(mapping, IntRect{0, 0, 600, 500}));
        job.Context().viewFlags = canvas.viewFlags;
        EXPECT_TRUE(job.PrintSinglePage(nullptr));
        std::filesystem::remove(pdf);
        return job.Mapping();
    }

    CGdiResourceSet m_resources;
    std::unique_ptr<CFontObject> font;
    CViewMapping mapping;
    CMasterContext canvas;
    std::vector<std::string> printed;
};

TEST_F(GlyphPrint, TheHeaderNamesTheGlyphTheFontTheDateAndTheOnePage)
{
    const std::string pdf = Print(font->glyphs.At(0), font.get(), 0);
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("MORVANE GLYPH PRINTOUT"), std::string::npos) << text;
    EXPECT_NE(text.find("Glyph #65 From Font: PrintTest"), std::string::npos) << text;
    EXPECT_NE(text.find("Glyph Name: A"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1/1"), std::string::npos) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d (AM|PM))"))) << text;
    EXPECT_EQ(text.find("EMPTY"), std::string::npos);
}

TEST_F(GlyphPrint, AGlyphWithoutASlotOrFontNameAndNoGlyphAtAll)
{
    struct Case {
        const char* what;
        bool glyph;
        bool named;
        bool slotted;
        int32_t index;
        const char* line;  // the glyph line up to its end
    };
    const Case cases[] = {
        {"no slot: the index", true, true, false, 1, "Glyph #1 From Font: PrintTest"},
        {"no font name", true, false, true, 0, "Glyph #65 From Font:\n"},
        {"no glyph", false, true, true, -1, "Glyph #- From Font: PrintTest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFontObject other(1);
        if (c.named)
            other.fontInfo.fontName = DupTrimmed("PrintTest");
        other.glyphs.Append(PolygonGlyph("A", {ShortPoint(0, 0), ShortPoint(500, 0), ShortPoint(0, 500)}));
        other.glyphs.Append(PolygonGlyph("B", {ShortPoint(0, 0), ShortPoint(500, 0), ShortPoint(0, 500)}));
        if (c.slotted)
            other.RebuildSlots();
        const std::string text =
            PdfText(Print(c.glyph ? other.glyphs.At(std::max(c.index, 0)) : nullptr, &other, c.index));
        std::string compact = std::regex_replace(text, std::regex("[ \r]+\n"), "\n");
        EXPECT_NE(compact.find(c.line), std::string::npos) << text;
        EXPECT_EQ(text.find("4294967295"), std::string::npos);
        EXPECT_EQ(text.find("Glyph Name:") != std::string::npos, c.glyph) << text;
        EXPECT_EQ(text.find("EMPTY") != std::string::npos, !c.glyph) << text;
    }
}

TEST_F(GlyphPrint, TheGlyphPrintsAsASilhouetteOrAStrokedOutline)
{
    const CViewMapping printedMapping = PrintedMapping();
    for (bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "preview" : "outline");
        canvas.viewFlags = preview ? uint32_t{VIEW_PREVIEW} : 0u;
        GreyPage page;
        ASSERT_TRUE(RenderPdf(Print(font->glyphs.At(0), font.get(), 0), kRenderDpi, page));
        auto ink = [&](int32_t x, int32_t y) {
            const IntPoint at = Rendered(printedMapping, x, y);
            return page.Ink(at.x, at.y);
        };
        EXPECT_EQ(ink(500, 400), preview) << "the middle of the box";
        EXPECT_EQ(ink(300, 200), preview);
        EXPECT_TRUE(ink(100, 400)) << "the left side";
        EXPECT_TRUE(ink(900, 600)) << "the right side";
        EXPECT_FALSE(ink(50, 400)) << "left of the box";
        EXPECT_FALSE(ink(1000, 850)) << "right of the box";
        // The visible area's frame: ink at its corner, paper beyond it.
        const IntPoint corner = Rendered(printedMapping, -100, -100);
        EXPECT_TRUE(page.Ink(corner.x, corner.y - 1) || page.Ink(corner.x + 1, corner.y - 1));
        EXPECT_FALSE(page.Ink(corner.x - 4, corner.y - 10));
    }
}

// Zoomed in 100 times round the far triangle's hypotenuse: its corners lie
// some 60,000 printer pixels off the page. Only the visible area prints,
// the triangle's part of it black, the rest paper, and nothing beyond.
TEST_F(GlyphPrint, OnlyTheVisibleAreaPrintsAndFarPointsStayOff)
{
    mapping.scaleX = 50.0;
    mapping.scaleY = -50.0;
    // Design x 4494..4506, y 4494..4504 in the 600 x 500 canvas.
    mapping.offsetX = -50 * 4494;
    mapping.offsetY = 50 * 4504;
    CGlyph* far = font->glyphs.At(1);
    GreyPage page;
    ASSERT_TRUE(RenderPdf(Print(far, font.get(), 1), kRenderDpi, page));
    CGlyphPrintJob probe(far, font.get(), 1, VisibleDesignRect(mapping, IntRect{0, 0, 600, 500}));
    EXPECT_EQ(VisibleDesignRect(mapping, IntRect{0, 0, 600, 500}), (IntRect{4494, 4494, 4506, 4504}));
    // The frame as printed, in rendered pixels.
    CViewMapping printedMapping;
    {
        const std::string pdf = (std::filesystem::temp_directory_path() / ("morvane_glyph_print_far_" + std::to_string(::getpid()) + ".pdf")).string();
        CScriptedModalUi ui;
        ui.printers.push_back(PrintDialogResult{"", pdf});
        ASSERT_TRUE(probe.PrintSinglePage(nullptr));
        std::filesystem::remove(pdf);
        printedMapping = probe.Mapping();
    }
    const IntPoint topLeft = Rendered(printedMapping, 4494, 4504);
    const IntPoint bottomRight = Rendered(printedMapping, 4506, 4494);
    // Below the header, ink only within the frame (and its border).
    const IntRect below{0, topLeft.y - 5, page.width, page.height};
    const IntRect ink = InkBox(page, below);
    EXPECT_GE(ink.left, topLeft.x - 2);
    EXPECT_LE(ink.right, bottomRight.x + 3);
    EXPECT_GE(ink.top, topLeft.y - 2);
    EXPECT_LE(ink.bottom, bottomRight.y + 3);
    // x + y < 9000 is inside the triangle: the lower left of the frame is
    // black, the upper right paper.
    auto at = [&](int32_t x, int32_t y) {
        const IntPoint p = Rendered(printedMapping, x, y);
        return page.Ink(p.x, p.y);
    };
    EXPECT_TRUE(at(4496, 4496));
    EXPECT_FALSE(at(4504, 4502));
}

}  // namespace
}  // namespace morvane
