// The metrics files beside a font: which files a save writes and which one
// an open reads, in a temporary folder.
#include <gtest/gtest.h>

#include "geometry/metricsinfo_font.h"
#include "metrics/afm.h"
#include "metrics/metrics_test_helpers.h"
#include "metrics/metricsfiles.h"
#include "metrics/pfm.h"
#include "model/font.h"
#include "model/font_helpers.h"

namespace morvane {
namespace {

using testing::TempFolder;
namespace fs = std::filesystem;

// Builds small fonts whose one kerning pair, A-V, is a marker: after an import its value tells
// which file was read, if one was.
class MetricsBeside : public testing::ShippedEncodings {
protected:
    // One master: A, V, T named by the standard encoding, A-V kerned.
    std::unique_ptr<CFontObject> MakeFont(int32_t masters = 1)
    {
        auto font = std::make_unique<CFontObject>(1);
        font->designSpace.masterCount = masters;
        // With the weights on master 0 alone, the default instance lies at Weight 200, which the
        // export test looks for in the names.
        if (masters > 1) testing::SetWeightAxis(*font, masters, false);
        AssignString(font->fontInfo.fontName, "Alpha-Regular");
        AssignString(font->fontInfo.familyName, "Alpha");
        for (const char* name : {"A", "V", "T"}) {
            auto g = std::make_unique<CGlyph>(masters);
            g->SetName(name);
            for (int32_t m = 0; m < masters; ++m) g->SetAdvance(m, ShortPoint(600, 0));
            font->glyphs.Append(std::move(g));
        }
        // Glyph 0 is A and 1 is V, in the order of the loop above. Both have to be in the font
        // before the pair names V by its index.
        font->GlyphAt(0)->SetKernValue(1, -80, 0, 1);
        font->RebuildSlots();
        return font;
    }
    static std::vector<std::string> Files(const fs::path& dir)
    {
        std::vector<std::string> out;
        // Paths are relative to the folder and sorted, so the expected lists have to be written in
        // sorted order too.
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Reads the first pair, which is enough while the font has just one; 0 means that there is
    // none.
    static int16_t KernAV(const CFontObject& font) { return font.GlyphAt(0)->KernPairCount() ? font.GlyphAt(0)->KernValueAt(0, 0) : 0; }
};

TEST_F(MetricsBeside, ExportChoosesTheFiles)
{
    struct Case {
        int32_t masters, flags, master;
        std::vector<std::string> files;
    };
    // An AFM brings its INF along, a PFM alone does not. With three masters the AFM flag writes an
    // MMM instead, unless METRICS_EXPORT_NO_MMM asks for the AFM and INF of one instance. The .pfb
    // in each list is the font file placed by the test.
    const Case cases[] = {
        {1, METRICS_EXPORT_AFM, 0, {"Alpha.afm", "Alpha.inf", "Alpha.pfb"}},
        {1, METRICS_EXPORT_AFM | METRICS_EXPORT_PFM, 0, {"Alpha.afm", "Alpha.inf", "Alpha.pfb", "Alpha.pfm"}},
        {1, METRICS_EXPORT_PFM, 0, {"Alpha.pfb", "Alpha.pfm"}},
        {3, METRICS_EXPORT_AFM, 0, {"Alpha.mmm", "Alpha.pfb"}},
        {3, METRICS_EXPORT_AFM | METRICS_EXPORT_NO_MMM, -1, {"Alpha.afm", "Alpha.inf", "Alpha.pfb"}},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        auto font = MakeFont(c.masters);
        testing::WriteText(dir / "Alpha.pfb", "font");
        EXPECT_TRUE(testing::Succeeded(ExportMetricsFiles(*font, (dir / "Alpha.pfb").c_str(), c.flags, c.master)));
        EXPECT_EQ(Files(dir.Path()), c.files) << c.masters << " " << c.flags;
    }
}

TEST_F(MetricsBeside, ExportNamesAndFailures)
{
    auto font = MakeFont(3);
    TempFolder dir;
    font->documentPath = DupTrimmed((dir / "Alpha.pfb").c_str());
    // With a null path the files go beside documentPath.
    ASSERT_TRUE(testing::Succeeded(ExportMetricsFiles(*font, nullptr, METRICS_EXPORT_AFM | METRICS_EXPORT_NO_MMM, -1)));
    const std::string afm = testing::ReadText(dir / "Alpha.afm");
    // The instance's place on the axis is added to the names, here "200" from the default weights
    // on master 0. The menu name below gets the same ending after the family name.
    EXPECT_NE(afm.find("FontName Alpha-Regular_200_wt\r\n"), std::string::npos) << afm;
    const std::string inf = testing::ReadText(dir / "Alpha.inf");
    EXPECT_NE(inf.find("MSMenuName (Alpha_200_wt)\r\n"), std::string::npos) << inf;

    auto unnamed = MakeFont();
    FreeString(unnamed->fontInfo.fontName);
    FreeString(unnamed->fontInfo.familyName);
    // File names follow the path that is passed in, so Beta.pfb gives Beta.afm and Beta.inf; the
    // missing font names show up inside the files as "Untitled".
    ASSERT_TRUE(testing::Succeeded(ExportMetricsFiles(*unnamed, (dir / "Beta.pfb").c_str(), METRICS_EXPORT_AFM, 0)));
    EXPECT_NE(testing::ReadText(dir / "Beta.afm").find("FontName Untitled\r\n"), std::string::npos);
    EXPECT_NE(testing::ReadText(dir / "Beta.inf").find("MSMenuName (Untitled)\r\n"), std::string::npos);

    // Flags that are not accepted give -1, and so does the call below that has neither a path nor
    // a document path to work from. A failed write gives 4 instead.
    EXPECT_EQ(ExportMetricsFiles(*unnamed, (dir / "Beta.pfb").c_str(), 0xFFFF, 0).code, -1);
    unnamed->documentPath = OwnedString();
    EXPECT_EQ(ExportMetricsFiles(*unnamed, nullptr, METRICS_EXPORT_AFM, 0).code, -1);
    // A write that fails is reported with its reason; nothing else is left.
    const IoStatus st = ExportMetricsFiles(*unnamed, (dir / "no" / "such" / "Gamma.pfb").c_str(), METRICS_EXPORT_AFM, 0);
    EXPECT_EQ(st.code, 4);
    EXPECT_FALSE(st.reason.empty());
    EXPECT_NE(st.where.find("Gamma.afm"), std::string::npos);
}

TEST_F(MetricsBeside, ImportFindsTheCompanion)
{
    // An AFM with A-V -70 and a PFM with A-V -40, placed as each case says.
    auto source = MakeFont();
    // Three different values tell the outcomes apart: -70 came from an AFM, -40 from a PFM, and
    // -80 is the font's own, left untouched.
    CMetricsInfo afmInfo, pfmInfo;
    ConstructFromFont(afmInfo, *source, nullptr, 0);
    afmInfo.glyphs[0].SetKernValue(1, -70);
    ConstructFromFont(pfmInfo, *source, nullptr, 0);
    pfmInfo.glyphs[0].SetKernValue(1, -40);
    struct Case {
        std::vector<std::string> present;
        int expectedResult;
        int16_t expectedKern;
    };
    // The folder of the font is searched before its pfm subfolder, and within one folder the AFM
    // wins over the PFM. So "Alpha.pfm" beside the font beats "pfm/Alpha.afm" and gives -40. Case
    // is ignored in file and folder names. Another font's AFM or a lone INF is no companion, which
    // gives -1.
    const Case cases[] = {
        {{"Alpha.afm", "Alpha.pfm"}, 0, -70},
        {{"Alpha.pfm", "pfm/Alpha.afm"}, 0, -40},
        {{"pfm/Alpha.pfm"}, 0, -40},
        {{"pfm/Alpha.afm", "pfm/Alpha.pfm"}, 0, -70},
        {{"ALPHA.AFM"}, 0, -70},
        {{"PFM/alpha.Pfm"}, 0, -40},
        {{"Beta.afm", "Alpha.inf"}, -1, -80},
        {{}, -1, -80},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        for (const std::string& f : c.present) {
            const fs::path p = dir / f;
            fs::create_directories(p.parent_path());
            std::string ext = p.extension().string();
            // Lower-cased so that "ALPHA.AFM" and "alpha.Pfm" get real contents from the right
            // writer while keeping their names on disk.
            for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (ext == ".afm") ASSERT_TRUE(testing::Succeeded(WriteAfm(afmInfo, p.c_str(), 0)));
            else if (ext == ".pfm") ASSERT_TRUE(testing::Succeeded(WritePfm(pfmInfo, p.c_str(), 0)));
            else testing::WriteText(p, "x");
        }
        auto font = MakeFont();
        // The companion files were made from a font with a width of 600, so an import that copied
        // widths would turn 612 into 600.
        font->GlyphAt(0)->SetAdvance(0, ShortPoint(612, 0));
        EXPECT_EQ(ImportMetricsFiles(*font, (dir / "Alpha.pfb").c_str(), 0).code, c.expectedResult) << c.present.size();
        EXPECT_EQ(KernAV(*font), c.expectedKern) << (c.present.empty() ? "none" : c.present[0]);
        // Importing never changes an advance width.
        EXPECT_EQ(font->GlyphAt(0)->Advance(0).x, 612);
        EXPECT_EQ(font->GlyphAt(1)->Advance(0).x, 600);
    }
}

TEST_F(MetricsBeside, ImportKeepsForceBoldAndReportsBadFiles)
{
    TempFolder dir;
    auto font = MakeFont();
    font->masterParams.masters[0].forceBold = 1;
    // An unusual value, so that a default put in its place by the import would be noticed.
    font->masterParams.masters[0].descender = -222;
    CMetricsInfo info;
    ConstructFromFont(info, *font, nullptr, 0);
    ASSERT_TRUE(testing::Succeeded(WritePfm(info, (dir / "Alpha.pfm").c_str(), 0)));
    ASSERT_TRUE(testing::Succeeded(ImportMetricsFiles(*font, (dir / "Alpha.pfb").c_str(), 0)));
    EXPECT_EQ(font->masterParams.masters[0].forceBold, 1);
    EXPECT_EQ(font->masterParams.masters[0].descender, -222);

    // "WX x" has no number, so the AFM cannot be read. Alpha.pfm from above is still beside it,
    // yet the import has to report the AFM and not fall back to the PFM.
    testing::WriteText(dir / "Alpha.afm", "StartFontMetrics 2.0\nStartCharMetrics 1\nC 65 ; WX x ; N A ;\n");
    const IoStatus st = ImportMetricsFiles(*font, (dir / "Alpha.pfb").c_str(), 0);
    // 4 is a file that was found but failed, unlike the -1 for no companion at all.
    EXPECT_EQ(st.code, 4);
    EXPECT_NE(st.where.find("Alpha.afm"), std::string::npos);
    EXPECT_EQ(KernAV(*font), -80);
}

TEST_F(MetricsBeside, MultipleMasterImportReadsTheMmm)
{
    TempFolder dir;
    auto font = MakeFont(2);
    // With two masters this writes Alpha.mmm and no AFM, which the last check of this test depends
    // on.
    ASSERT_TRUE(testing::Succeeded(ExportMetricsFiles(*font, (dir / "Alpha.pfb").c_str(), METRICS_EXPORT_AFM, 0)));
    fs::create_directories(dir / "pfm");
    // Moved and renamed so that the MMM, too, has to be found in the subfolder and in another
    // case.
    fs::rename(dir / "Alpha.mmm", dir / "pfm" / "ALPHA.MMM");
    auto back = MakeFont(2);
    // Cleared along with the instance count, so that the -80 and the 1 expected below can only
    // come from the MMM.
    back->GlyphAt(0)->ClearKerning();
    back->predefinedInstanceCount = 0;
    ASSERT_TRUE(testing::Succeeded(ImportMetricsFiles(*back, (dir / "Alpha.pfb").c_str(), -1)));
    EXPECT_EQ(KernAV(*back), -80);
    EXPECT_EQ(back->predefinedInstanceCount, 1);
    // Without an MMM the AFM search runs for master 0.
    fs::remove(dir / "pfm" / "ALPHA.MMM");
    // The -1 passed in selects no single master; the -1 returned says that nothing was found, as
    // the export left no AFM or PFM behind.
    EXPECT_EQ(ImportMetricsFiles(*back, (dir / "Alpha.pfb").c_str(), -1).code, -1);
}

}  // namespace
}  // namespace morvane
