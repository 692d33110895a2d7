// The metrics printout to PDF: the layout from the printer's resolution and
// the header fonts, the pages counted by the same wrapping the bodies use
// (every glyph printed, on as many pages as that takes), and the header and
// the Metrics and Kerning annotations as Ghostscript's text extraction
// reads them from each page.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include <QTemporaryDir>

#include "metricswindow/print/metricsprintjob.h"
#include "model/font.h"
#include "model/glyph.h"
#include "platform/modal.h"
#include "type1/type1reader.h"
#include "pdf_text.h"

namespace morvane {
namespace {

using test::HaveGhostscript;
using test::PageTexts;

std::unique_ptr<CFontObject> OpenUrw(const char* name)
{
    auto font = std::make_unique<CFontObject>();
    CType1Reader reader;
    if (!reader.Open(std::string("/usr/share/fonts/type1/urw-base35/") + name) || reader.ReadFont(*font, nullptr) != 1)
        return nullptr;
    return font;
}

int32_t IndexOf(const CFontObject& font, const char* name)
{
    for (int32_t i = 0; i < font.GlyphCount(); ++i)
        if (const CGlyph* g = font.GlyphAt(i); g && g->Name() && std::string(g->Name()) == name)
            return i;
    return -1;
}

class MetricsPrintout : public ::testing::Test {
protected:
    void SetUp() override
    {
        font = OpenUrw("NimbusSans-Regular.t1");
        ASSERT_TRUE(font);
        ASSERT_TRUE(dir.isValid());
        source.font = font.get();
        source.weights = WeightVector::ConstructWithCount(1);
    }
    std::vector<int32_t> Glyphs(const std::vector<const char*>& names)
    {
        std::vector<int32_t> out;
        for (const char* n : names)
            out.push_back(IndexOf(*font, n));
        return out;
    }
    // The layout as a printer of that resolution and page gives it.
    static void LayOut(CMetricsPrintJob& job, int32_t dpiX, int32_t dpiY, const IntRect& page)
    {
        job.CreateFonts();
        job.SetResolutionForLayout(dpiX, dpiY);
        job.SetPrintableForLayout(page);
        job.AdjustLayout();
        job.ComputeLayout();
    }
    // Prints to a PDF through the scripted print dialog.
    std::string Print(CMetricsPrintJob& job)
    {
        const std::string pdf = (dir.path() + "/printout.pdf").toStdString();
        CScriptedModalUi ui;
        ui.printers.push_back(PrintDialogResult{"", pdf});
        EXPECT_TRUE(job.PrintPages(nullptr)) << job.LastError();
        return pdf;
    }

    std::unique_ptr<CFontObject> font;
    MetricsPrintSource source;
    QTemporaryDir dir;
};

TEST_F(MetricsPrintout, LayoutFromResolutionAndHeaderFonts)
{
    source.pointSize = 48;
    source.SetGlyphs(Glyphs({"A", "V"}));
    CMetricsPrintJob job(source);
    LayOut(job, 600, 300, IntRect{0, 0, 4800, 6600});
    const int32_t h16 = job.TitleHeight(), h9 = job.TextHeight(), h7 = job.SmallHeight();
    EXPECT_EQ(job.Printable().left, 2 * h16);
    EXPECT_EQ(job.Printable().bottom, 6600 - 2 * h16);
    EXPECT_EQ(job.Gap(), h7 / 4);
    EXPECT_EQ(job.UnitsPerEm(), 1000);
    EXPECT_EQ(job.LineHeight(), 1333);
    EXPECT_DOUBLE_EQ(job.ScaleX(), 600.0 * 48 / (1000 * 72.0));
    EXPECT_DOUBLE_EQ(job.ScaleY(), -300.0 * 48 / (1000 * 72.0));
    EXPECT_EQ(job.HeaderHeight(), h16 + 4 * h7 + 2 * h9);
    EXPECT_EQ(job.Pages(), 1);

    // The first baseline lies one em below the body's top; A's advance is
    // 667 units.
    std::vector<CMetricsPrintJob::Placement> placed;
    job.WrapPage(job.BodyRect(), 0, [&](const CMetricsPrintJob::Placement& p) { placed.push_back(p); });
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].baseline, job.BodyRect().top + 200);
    EXPECT_EQ(placed[0].x, job.BodyRect().left);
    EXPECT_EQ(placed[0].width, 266);  // trunc(667 * 0.4)
}

// 255 glyphs at 256 points: every glyph is placed once, pages follow one
// another, and the last page holds the last glyph.
TEST_F(MetricsPrintout, ThePageCountComesFromTheBodysWrapping)
{
    source.pointSize = 256;
    source.mode = MetricsPrintMode::Metrics;
    std::vector<int32_t> glyphs;
    for (int32_t i = 0; glyphs.size() < 255; i = (i + 1) % font->GlyphCount())
        glyphs.push_back(i);
    glyphs[5] = -1;  // no glyph: takes no room
    source.SetGlyphs(glyphs);
    CMetricsPrintJob job(source);
    LayOut(job, 600, 600, IntRect{0, 0, 4960, 7016});
    ASSERT_GT(job.Pages(), 10);
    std::vector<int32_t> seen;
    int32_t start = 0;
    for (int32_t page = 0; page < job.Pages(); ++page) {
        const size_t before = seen.size();
        start = job.WrapPage(job.BodyRect(), start, [&](const CMetricsPrintJob::Placement& p) {
            EXPECT_LE(p.x + p.width, job.BodyRect().right) << p.record;
            EXPECT_LE(p.baseline, job.BodyRect().bottom) << p.record;
            seen.push_back(p.record);
        });
        EXPECT_GT(seen.size(), before) << "page " << page << " is empty";
    }
    EXPECT_EQ(start, 255);
    ASSERT_EQ(seen.size(), 254u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], static_cast<int32_t>(i < 5 ? i : i + 1));
}

TEST_F(MetricsPrintout, OneLineIsOnePageWithItsHeader)
{
    if (!HaveGhostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    source.pointSize = 144;
    source.mode = MetricsPrintMode::Metrics;
    source.sampleText = "AVi";
    source.SetGlyphs(Glyphs({"A", "V", "i"}));
    CMetricsPrintJob job(source);
    EXPECT_EQ(job.GetTitle(), "Morvane Preview Printout");
    const std::string pdf = Print(job);
    EXPECT_EQ(job.Pages(), 1);
    const auto pages = PageTexts(pdf, dir.path().toStdString());
    ASSERT_EQ(pages.size(), 1u);
    const std::string& text = pages[0];
    for (const char* expected : {"MORVANE PREVIEW PRINTOUT", "Preview of the font: NimbusSans-Regular",
                                 "Preview metrics for: AVi", "Page 1/1", "< 667 >", "< 222 >"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d [AP]M"))) << text;
    // A at 144 points is 1600 printer pixels wide, room for the side
    // bearings; "i" is too narrow for them.
    EXPECT_GT(job.ScaleX() * 667, 8 * job.SmallHeight());
    EXPECT_LT(job.ScaleX() * 222, 8 * job.SmallHeight());
    // A's box in the AFM is 17 0 653 729: side bearings 17 and 14.
    EXPECT_NE(text.find("< 17"), std::string::npos) << text;
    EXPECT_NE(text.find("14 >"), std::string::npos) << text;
    EXPECT_FALSE(std::regex_search(text, std::regex("< 66[^0-9]"))) << text;  // i's left side bearing
}

TEST_F(MetricsPrintout, KerningModeLabelsOnlyKernedPairs)
{
    if (!HaveGhostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    CGlyph* a = font->GlyphAt(IndexOf(*font, "A"));
    a->SetKernValue(IndexOf(*font, "V"), -74, 0, 1);
    source.pointSize = 72;
    source.mode = MetricsPrintMode::Kerning;
    source.sampleText = "AVAB";
    source.SetGlyphs(Glyphs({"A", "V", "A", "B"}));
    ASSERT_EQ(source.records[0].kerning, -74);
    ASSERT_EQ(source.records[2].kerning, 0);
    CMetricsPrintJob job(source);
    const auto pages = PageTexts(Print(job), dir.path().toStdString());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Preview kerning for: AVAB"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find(">< -74"), std::string::npos) << pages[0];
    EXPECT_EQ(std::count(pages[0].begin(), pages[0].end(), '<'), 1) << pages[0];
}

// Many pages: each carries the header and "Page n/N" with the right N, and
// the PDF has that many pages.
TEST_F(MetricsPrintout, EveryPageCarriesTheHeader)
{
    if (!HaveGhostscript())
        GTEST_SKIP() << "Ghostscript is not installed";
    source.pointSize = 256;
    source.mode = MetricsPrintMode::Preview;
    source.master = -1;
    source.showUnderline = true;
    source.sampleText = "The sample";
    std::vector<int32_t> glyphs;
    for (int32_t i = 0; i < 40; ++i)
        glyphs.push_back(IndexOf(*font, i % 2 ? "W" : "M"));
    source.SetGlyphs(glyphs);
    CMetricsPrintJob job(source);
    const auto pages = PageTexts(Print(job), dir.path().toStdString());
    ASSERT_GT(job.Pages(), 2);
    ASSERT_EQ(static_cast<int32_t>(pages.size()), job.Pages());
    for (int32_t i = 0; i < job.Pages(); ++i) {
        const std::string page = "Page " + std::to_string(i + 1) + "/" + std::to_string(job.Pages());
        EXPECT_NE(pages[i].find(page), std::string::npos) << pages[i];
        EXPECT_NE(pages[i].find("MORVANE PREVIEW PRINTOUT"), std::string::npos) << i;
        EXPECT_NE(pages[i].find("Preview for: The sample"), std::string::npos) << pages[i];
    }
    EXPECT_EQ(job.PagesPrinted(), job.Pages());
    EXPECT_EQ(job.NextRecord(), 40);

    // Cancel in the print dialog prints nothing.
    CScriptedModalUi ui;
    ui.printers.push_back(std::nullopt);
    CMetricsPrintJob again(source);
    EXPECT_FALSE(PrintMetricsWindow(source, nullptr));
}

}  // namespace
}  // namespace morvane
