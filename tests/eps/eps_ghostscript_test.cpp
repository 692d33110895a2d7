// Ghostscript as the consumer of our EPS files and as the producer of EPS
// files we import.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "eps/epsfile.h"
#include "eps/eps_helpers.h"
#include "eps/ghostscript.h"
#include "geometry/outline_fixture.h"

namespace morvane {
namespace {

using testing::FixtureGlyph;
using testing::NodeText;
using testing::ScratchFolder;

// Glyphs of installed Type 1 fonts (the URW base 35 fonts Ghostscript uses),
// chosen for curves, counters, diagonals and descenders.
const char* const kSample[][2] = {
    {"NimbusSans-Italic", "A"},         {"NimbusSans-Italic", "g"},
    {"NimbusSans-Italic", "ampersand"}, {"NimbusSans-Italic", "at"},
    {"NimbusSans-Italic", "S"},         {"NimbusRoman-Regular", "Q"},
    {"NimbusRoman-Regular", "a"},       {"NimbusRoman-Regular", "W"},
    {"Z003-MediumItalic", "f"},         {"Z003-MediumItalic", "k"},
    {"URWBookman-LightItalic", "g"},    {"URWBookman-LightItalic", "R"},
};

const FixtureGlyph* FindGlyph(const char* font, const char* name)
{
    for (const FixtureGlyph& g : testing::FixtureGlyphs())
        if (g.font == font && g.name == name) return &g;
    return nullptr;
}

struct Box {
    double xMin, yMin, xMax, yMax;
};

// The bounds of the on-curve points: the ink reaches at least this far.
Box OnCurveBounds(const COutline& outline)
{
    Box b{1e9, 1e9, -1e9, -1e9};
    const OutlineNode* node = outline.NodeAt(0);
    for (int32_t i = 0; i < outline.NodeCount(); ++i, node = node->Next(1)) {
        const ShortPoint p = node->Point(0, 0, 1);
        b.xMin = std::min<double>(b.xMin, p.x), b.yMin = std::min<double>(b.yMin, p.y);
        b.xMax = std::max<double>(b.xMax, p.x), b.yMax = std::max<double>(b.yMax, p.y);
    }
    return b;
}

// The four numbers after the first occurrence of key in text.
bool FindBox(const std::string& text, const std::string& key, size_t from, Box& box, size_t* end = nullptr)
{
    const size_t at = text.find(key, from);
    if (at == std::string::npos) return false;
    std::istringstream is(text.substr(at + key.size(), 200));
    is.imbue(std::locale::classic());
    if (!(is >> box.xMin >> box.yMin >> box.xMax >> box.yMax)) return false;
    if (end) *end = at + key.size();
    return true;
}

class GhostscriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing::HaveGhostscript()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
        if (testing::FixtureGlyphs().empty()) GTEST_SKIP() << "the outline fixture is missing";
    }
    std::string Gs(const std::string& args)
    {
        return testing::RunCommand("gs -q -dNOPAUSE -dBATCH --permit-file-read=" + folder_.Path() + "/ " + args);
    }
    ScratchFolder folder_{"eps_gs"};
};

// Our EPS files of real glyphs, read by Ghostscript: its bounding-box device
// finds the box we wrote, and its rendering of the EPS equals its rendering
// of the same glyph from the Type 1 font, within one pixel along the edges.
TEST_F(GhostscriptTest, ExportedGlyphsRenderAsTheFontDoes)
{
    struct Written {
        const FixtureGlyph* glyph;
        Box box;  // our %%BoundingBox
        std::string path;
    };
    std::vector<Written> written;
    for (const auto& [font, name] : kSample) {
        const FixtureGlyph* g = FindGlyph(font, name);
        ASSERT_TRUE(g) << font << " " << name;
        Written w{g, {}, folder_.File("g" + std::to_string(written.size()) + ".eps")};
        const IoStatus status = WriteEpsFile(w.path, g->outline.get(), 0);
        ASSERT_TRUE(status.Ok()) << status.Message();
        ASSERT_TRUE(FindBox(testing::ReadText(w.path), "%%BoundingBox: ", 0, w.box));
        written.push_back(w);
    }

    // The bounding-box device, on a page large enough for every glyph.
    const double kOffset = 5000;
    std::string bboxJob;
    for (const Written& w : written) bboxJob += "5000 5000 translate (" + w.path + ") run\n";
    testing::WriteText(folder_.File("bbox.ps"), bboxJob);
    const std::string bboxOut = Gs("-sDEVICE=bbox -dDEVICEWIDTHPOINTS=20000 -dDEVICEHEIGHTPOINTS=20000 " +
                                   folder_.File("bbox.ps"));
    size_t from = 0;
    int exact = 0;
    for (const Written& w : written) {
        Box ink;
        ASSERT_TRUE(FindBox(bboxOut, "%%HiResBoundingBox: ", from, ink, &from)) << bboxOut;
        ink = {std::round(ink.xMin - kOffset), std::round(ink.yMin - kOffset), std::round(ink.xMax - kOffset),
               std::round(ink.yMax - kOffset)};
        // Between the on-curve points and every point (controls included).
        const Box on = OnCurveBounds(*w.glyph->outline);
        const std::string what = w.glyph->font + " " + w.glyph->name;
        EXPECT_TRUE(ink.xMin >= w.box.xMin && ink.xMin <= on.xMin) << what << " " << ink.xMin;
        EXPECT_TRUE(ink.yMin >= w.box.yMin && ink.yMin <= on.yMin) << what << " " << ink.yMin;
        EXPECT_TRUE(ink.xMax <= w.box.xMax && ink.xMax >= on.xMax) << what << " " << ink.xMax;
        EXPECT_TRUE(ink.yMax <= w.box.yMax && ink.yMax >= on.yMax) << what << " " << ink.yMax;
        if (ink.xMin == w.box.xMin && ink.yMin == w.box.yMin && ink.xMax == w.box.xMax && ink.yMax == w.box.yMax) ++exact;
    }
    // Type 1 glyphs have nodes at their extremes, so the box we wrote is the
    // ink's.
    EXPECT_EQ(exact, static_cast<int>(written.size()));

    // Each glyph twice on pages of its box and a margin: our EPS, then the
    // font's glyph at 1000 points (one point per font unit), at 72 dpi: one
    // pixel per unit (at lower resolutions Ghostscript grid-fits the font).
    std::string renderJob;
    const int margin = 8;
    for (const Written& w : written) {
        std::ostringstream page;
        page.imbue(std::locale::classic());
        page << "<</PageSize [" << w.box.xMax - w.box.xMin + 2 * margin << " " << w.box.yMax - w.box.yMin + 2 * margin
             << "]>> setpagedevice\n";
        const std::string setup = page.str() + std::to_string(margin - static_cast<int>(w.box.xMin)) + " " +
                                  std::to_string(margin - static_cast<int>(w.box.yMin)) + " translate\n";
        renderJob += setup + "(" + w.path + ") run\n";
        renderJob += setup + "/" + w.glyph->font + " findfont 1000 scalefont setfont 0 0 moveto /" + w.glyph->name +
                     " glyphshow showpage\n";
    }
    testing::WriteText(folder_.File("render.ps"), renderJob);
    const std::string renderOut =
        Gs("-sDEVICE=pbmraw -r72 -sOutputFile=" + folder_.File("page%03d.pbm") + " " + folder_.File("render.ps"));
    for (size_t i = 0; i < written.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "page%03d.pbm", static_cast<int>(2 * i + 1));
        const testing::Bitmap ours = testing::ReadPbm(folder_.File(name));
        std::snprintf(name, sizeof name, "page%03d.pbm", static_cast<int>(2 * i + 2));
        const testing::Bitmap font = testing::ReadPbm(folder_.File(name));
        const std::string what = written[i].glyph->font + " " + written[i].glyph->name;
        ASSERT_GT(ours.width, 0) << what << renderOut;
        ASSERT_EQ(ours.width, font.width) << what;
        ASSERT_EQ(ours.height, font.height) << what;
        const testing::BitmapDifference d = testing::CompareBitmaps(ours, font);
        EXPECT_GT(d.blackA, 1000) << what;
        EXPECT_EQ(d.beyondEdges, 0) << what << ": " << d.differing << " pixels differ, of " << d.blackB << " black";
        EXPECT_LT(d.differing, d.blackB / 20) << what;
    }
}

// The outline's nodes as a PostScript path in the long operator names.
std::string LongOperatorPath(const COutline& outline)
{
    std::string ps;
    const OutlineNode* node = outline.NodeAt(0);
    auto pt = [&](int32_t j) {
        const ShortPoint p = node->Point(j, 0, 1);
        return std::to_string(p.x) + " " + std::to_string(p.y) + " ";
    };
    for (int32_t i = 0; i < outline.NodeCount(); ++i, node = node->Next(1)) {
        if (node->IsMove() && i > 0) ps += "closepath\n";
        if (node->IsMove()) ps += pt(0) + "moveto\n";
        if (node->Type() == NODE_LINE) ps += pt(0) + "lineto\n";
        if (node->Type() == NODE_CURVE) ps += pt(1) + pt(2) + pt(0) + "curveto\n";
    }
    return ps + "closepath\n";
}

std::string UpperCase(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A drawing of real glyphs in moveto, lineto and curveto, as most programs
// write EPS, is refused with its reason; Ghostscript's own EPS of the same
// drawing (eps2write, which paints with m, l, c and f in tenths of a point)
// is read with every node where the drawing put it.
TEST_F(GhostscriptTest, ImportsTheEpsGhostscriptWrites)
{
    for (const auto& [font, name] : {std::pair{"NimbusRoman-Regular", "Q"}, std::pair{"NimbusSans-Italic", "g"},
                                     std::pair{"URWBookman-LightItalic", "ampersand"}}) {
        const FixtureGlyph* g = FindGlyph(font, name);
        ASSERT_TRUE(g);
        // Font units as tenths of a point, 300 units from the page corner.
        const std::string drawing = folder_.File("drawing.eps");
        testing::WriteText(drawing, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n%%EndComments\n"
                                    "%%EndProlog\n30 30 translate 0.1 0.1 scale\nnewpath\n" +
                                        LongOperatorPath(*g->outline) + "fill\nshowpage\n%%EOF\n");
        IoStatus status;
        EXPECT_FALSE(ReadEpsFile(drawing, 1, &status));
        EXPECT_NE(status.reason.find("moveto"), std::string::npos) << status.reason;

        const std::string rewritten = folder_.File("gs.eps");
        const std::string out = Gs("-sDEVICE=eps2write -sOutputFile=" + rewritten + " " + drawing);
        const std::unique_ptr<COutline> outline = ReadEpsFile(rewritten, 1, &status);
        ASSERT_TRUE(outline) << status.Message() << out;

        COutline expected;
        expected.CopyNodes(*g->outline);
        expected.OffsetNodes(-1, ShortPoint(300, 300), 0, -1);
        // Ghostscript writes l and c, the smooth spellings.
        EXPECT_EQ(UpperCase(NodeText(*outline)), UpperCase(NodeText(expected, 0, 10))) << font << " " << name;
    }
}

// An Illustrator 5.5 file (the Tcl/Tk logo of Debian's libtk8.6: a setup
// block, colours, nested groups and marks outside the page): the outline we
// read, written back as EPS, covers what Ghostscript draws of the original.
TEST_F(GhostscriptTest, ImportsAnIllustratorFile)
{
    const std::string original = std::string(MORVANE_TEST_DATA) + "/tk_logo.eps";
    IoStatus status;
    const std::unique_ptr<COutline> outline = ReadEpsFile(original, 1, &status);
    ASSERT_TRUE(outline) << status.Message();
    EXPECT_GT(outline->NodeCount(), 300);

    const std::string ours = folder_.File("ours.eps");
    ASSERT_TRUE(WriteEpsFile(ours, outline.get(), 0).Ok());
    Box a, b;
    ASSERT_TRUE(FindBox(Gs("-sDEVICE=bbox " + original), "%%HiResBoundingBox: ", 0, a));
    // Our units are tenths of the drawing's.
    ASSERT_TRUE(FindBox(Gs("-sDEVICE=bbox -c \"0.1 0.1 scale\" -f " + ours), "%%HiResBoundingBox: ", 0, b));
    EXPECT_NEAR(a.xMin, b.xMin, 0.1);
    EXPECT_NEAR(a.yMin, b.yMin, 0.1);
    EXPECT_NEAR(a.xMax, b.xMax, 0.1);
    EXPECT_NEAR(a.yMax, b.yMax, 0.1);
}

}  // namespace
}  // namespace morvane
