// Real Type 1 fonts opened with the AFM beside them, as the document opens
// them: kerning as fontTools' afmLib reads the AFM, widths as the font has
// them, and /ForceBold true kept through open, metrics import and save.
#include <gtest/gtest.h>

#include <map>

#include "metrics/metrics_test_helpers.h"
#include "model/font.h"
#include "type1/type1_helpers.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"

namespace morvane {
namespace {

using t1test::fs::path;

std::unique_ptr<CFontObject> Open(const std::string& file)
{
    CType1Reader reader;
    auto font = std::make_unique<CFontObject>();
    EXPECT_TRUE(reader.Open(file)) << reader.Failure().Message();
    EXPECT_EQ(reader.ReadFont(*font, nullptr), 1) << file << ": " << reader.Failure().Message();
    return font;
}

std::map<std::pair<std::string, std::string>, int> FontPairs(const CFontObject& font)
{
    std::map<std::pair<std::string, std::string>, int> out;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        const CGlyph* g = font.GlyphAt(i);
        if (!g || !g->Name()) continue;
        for (int32_t k = 0; k < g->KernPairCount(); ++k) {
            const CGlyph* right = font.GlyphAt(g->KernKeys().Get(k));
            const int16_t v = g->KernValueAt(k, 0);
            if (right && right->Name() && v != 0) out[{g->Name(), right->Name()}] = v;
        }
    }
    return out;
}

TEST(MetricsBesideRealFonts, KerningFromTheAfmWidthsFromTheFont)
{
    const std::vector<std::string> fonts = {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
                                            "/usr/share/fonts/type1/urw-base35/NimbusRoman-Bold.t1",
                                            "/usr/share/fonts/X11/Type1/c0419bt_.pfb"};
    std::vector<std::string> present, afms;
    for (const std::string& f : fonts)
        if (t1test::fs::exists(f) && t1test::fs::exists(path(f).replace_extension(".afm"))) {
            present.push_back(f);
            afms.push_back(path(f).replace_extension(".afm").string());
        }
    if (present.empty()) GTEST_SKIP() << "fonts-urw-base35 and xfonts-scalable are not installed";
    if (!testing::HaveAfmLib()) GTEST_SKIP() << "fontTools (afmLib) is not installed";
    const auto oracle = testing::RunAfmOracle(afms);
    size_t pairs = 0;
    for (size_t i = 0; i < present.size(); ++i) {
        auto font = Open(present[i]);
        std::vector<int16_t> widths;
        for (int32_t g = 0; g < font->GlyphCount(); ++g) widths.push_back(font->GlyphAt(g)->Advance(0).x);
        IoStatus st;
        ASSERT_EQ(font->ImportMetricsFiles(present[i].c_str(), 0, &st), 0) << present[i] << ": " << st.Message();
        for (int32_t g = 0; g < font->GlyphCount(); ++g)
            EXPECT_EQ(font->GlyphAt(g)->Advance(0).x, widths[static_cast<size_t>(g)]) << font->GlyphAt(g)->Name();
        const testing::OracleAfm& o = oracle.at(afms[i]);
        ASSERT_TRUE(o.error.empty()) << o.error;
        std::map<std::pair<std::string, std::string>, int> expected;
        for (const auto& [names, value] : o.kerning)
            if (value != 0 && font->FindGlyph(names.first.c_str()) && font->FindGlyph(names.second.c_str()))
                expected[names] = value;
        EXPECT_EQ(FontPairs(*font), expected) << present[i];
        pairs += expected.size();
    }
    if (present[0].find("urw-base35") != std::string::npos) {
        EXPECT_GT(pairs, 1000u);
    }
}

TEST(MetricsBesideRealFonts, ForceBoldKeptThroughOpenImportAndSave)
{
    const std::string source = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1";
    const std::string afm = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.afm";
    if (!t1test::fs::exists(source) || !t1test::fs::exists(afm)) GTEST_SKIP() << "fonts-urw-base35 is not installed";
    if (!t1test::HaveT1Utils()) GTEST_SKIP() << "t1utils is not installed";
    testing::TempFolder dir;
    const std::string font = (dir.Path() / "Symbols.pfb").string();
    t1test::fs::copy_file(afm, dir.Path() / "Symbols.afm");
    bool ok = false;
    t1test::RunCommand("t1disasm '" + source + "' | sed 's|/ForceBold false def|/ForceBold true def|' | t1asm -b > '" +
                           font + "'",
                       ok);
    ASSERT_TRUE(ok);

    auto opened = Open(font);
    ASSERT_EQ(opened->masterParams.masters[0].forceBold, 1);
    ASSERT_EQ(opened->ImportMetricsFiles(font.c_str(), 0), 0);
    EXPECT_EQ(opened->masterParams.masters[0].forceBold, 1);

    t1test::fs::create_directories(dir.Path() / "saved");
    const std::string saved = (dir.Path() / "saved" / "Symbols.pfb").string();
    CType1Writer writer(saved, false);
    ASSERT_EQ(writer.WriteFont(*opened, nullptr), 1) << writer.Failure().Message();
    ASSERT_EQ(opened->ExportMetricsFiles(saved.c_str(), METRICS_EXPORT_AFM, 0), 0);
    EXPECT_TRUE(t1test::fs::exists(dir.Path() / "saved" / "Symbols.afm"));
    EXPECT_TRUE(t1test::fs::exists(dir.Path() / "saved" / "Symbols.inf"));
    const std::string text = t1test::RunCommand("t1disasm '" + saved + "'", ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(text.find("/ForceBold true"), std::string::npos);
    auto reopened = Open(saved);
    ASSERT_EQ(reopened->ImportMetricsFiles(saved.c_str(), 0), 0);
    EXPECT_EQ(reopened->masterParams.masters[0].forceBold, 1);
}

}  // namespace
}  // namespace morvane
