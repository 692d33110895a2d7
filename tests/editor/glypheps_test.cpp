// EPS import into the edited glyph and export of a glyph, with the dialogs
// answered by a script, and the export checked by Ghostscript.

#include "editor/commands/glypheps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "eps/epsfile.h"
#include "eps/ghostscript.h"
#include "geometry/bounds.h"
#include "editor/command_helpers.h"
#include "model/glyph_helpers.h"
#include "platform/modal.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::AddSquare;
using testing::Nodes;
using testing::NodeValue;
using testing::Pos;

// A two-master glyph of one selected square, (100, 100) to (300, 300).
struct Fixture : testing::CommandFixture {
    Fixture() : CommandFixture(2, Square()) {}
    // Static because it runs as an argument to the base constructor, before there is a Fixture
    // object to call a member on.
    static std::unique_ptr<CGlyph> Square()
    {
        auto glyph = std::make_unique<CGlyph>(2);
        AddSquare(*glyph, 100, 100, 200);
        // With the old nodes selected at the start, a test can tell whether an import takes their
        // selection away.
        glyph->SelectAllNodes();
        return glyph;
    }
};

// A drawing 700 wide and 1400 tall whose lower-left corner is at (100, -200).
std::unique_ptr<COutline> TallDrawing()
{
    auto drawing = std::make_unique<COutline>(1);
    AddNode(*drawing, NODE_MOVE, {{100, -200}});
    AddNode(*drawing, NODE_LINE, {{800, -200}});
    // The curve's end point comes first, then its two control points. Both controls lie between y
    // -200 and 1200, so the bulge leaves the height at 1400 and the lower-left corner where it
    // was.
    AddNode(*drawing, NODE_CURVE, {{800, 1200}, {900, 300}, {900, 800}});
    AddNode(*drawing, NODE_LINE, {{100, 1200}});
    return drawing;
}

TEST(GlyphEps, AnImportStandsOnTheOriginSeventyPercentOfAnEmTall)
{
    std::unique_ptr<CGlyph> placed = PlaceEpsDrawing(*TallDrawing(), 2, 1000);
    ASSERT_NE(placed, nullptr);
    // The drawing has one master and the glyph two, so both masters must receive the same points.
    for (int32_t master = 0; master < 2; ++master) {
        ShortBox box;
        GetMasterBounds(*placed, master, box);
        EXPECT_EQ(box.xMin, 0);
        EXPECT_EQ(box.yMin, 0);
        EXPECT_EQ(box.yMax, 700);  // 1400 units in a 1000-unit em: scale 0.5
        // Corner (800, -200) moves by (-100, 200) to the origin, giving (700, 0), and is then
        // halved to (350, 0).
        EXPECT_EQ(Pos(*placed, 1, master), ShortPoint(350, 0));
        EXPECT_EQ(Pos(*placed, 3, master), ShortPoint(0, 700));
    }
    EXPECT_EQ(placed->CountSelectedNodes(), 4);
    // In a 2000-unit em the target height is 1400, so the scale is 1 and the top left corner (100,
    // 1200) is only moved, to (0, 1400).
    EXPECT_EQ(PlaceEpsDrawing(*TallDrawing(), 1, 2000)->NodeAt(3)->Point(0, 0, 1), ShortPoint(0, 1400));
}

TEST(GlyphEps, TheImportIsAppendedAsTheOnlySelectionWithTagThirtyAndAFontNotice)
{
    Fixture f;
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    // Any valid index will do here; it makes the reset to -1 at the end visible.
    f.edit.activeNode = 2;
    ASSERT_TRUE(ImportEpsDrawing(f.Target(), *TallDrawing()));
    EXPECT_EQ(f.host.events, (std::vector<std::string>{"changing", "font"}));
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{GLYPH_TAG_REPLACE});
    ASSERT_EQ(f.Glyph()->NodeCount(), 8);
    // Nodes 0 to 3 are the old square and 4 to 7 the import. Only the points of the old nodes are
    // compared, as their selection is meant to change.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(f.Glyph()->NodeAt(i)->IsSelected());
        EXPECT_EQ(Nodes(*f.Glyph())[static_cast<size_t>(i)].points, before[static_cast<size_t>(i)].points);
        EXPECT_TRUE(f.Glyph()->NodeAt(i + 4)->IsSelected());
    }
    EXPECT_EQ(Pos(*f.Glyph(), 7, 1), ShortPoint(0, 700));
    EXPECT_EQ(f.edit.activeNode, -1);
}

TEST(GlyphEps, UnreadableAndFlatDrawingsAreRefusedWithTheMessageAndNoChange)
{
    testing::ScratchFolder folder("glypheps");
    const std::string garbage = folder.File("garbage.eps");
    testing::WriteText(garbage, "%!PS-Adobe-3.0 EPSF-3.0\nthis is no drawing\n");
    // All nodes share y 50, so the height is 0 and no scale can bring it to 700 units.
    auto flat = std::make_unique<COutline>(1);
    AddNode(*flat, NODE_MOVE, {{0, 50}});
    AddNode(*flat, NODE_LINE, {{400, 50}});
    AddNode(*flat, NODE_LINE, {{900, 50}});

    Fixture f;
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    EXPECT_FALSE(ImportEpsFile(f.Target(), garbage));
    EXPECT_FALSE(ImportEpsFile(f.Target(), folder.File("missing.eps")));
    EXPECT_FALSE(ImportEpsDrawing(f.Target(), *flat));
    // There is no "changing" among the events, so a refusal comes before the glyph is announced as
    // about to change.
    EXPECT_EQ(f.host.events, (std::vector<std::string>{"message", "message", "message"}));
    for (const std::string& text : f.host.messages) EXPECT_EQ(text, "This EPS file cannot be imported");
    EXPECT_EQ(Nodes(*f.Glyph()), before);
}

TEST(GlyphEps, TheDialogsRememberTheirFoldersAndAnExportGhostscriptMeasures)
{
    if (!testing::HaveGhostscript()) GTEST_SKIP() << "no Ghostscript";
    testing::ScratchFolder folder("glypheps");
    const std::string path = folder.File("square.eps");
    Fixture f;
    CScriptedModalUi ui;
    // Each dialog takes its answer from this queue, so a path is pushed before every call that
    // should succeed.
    ui.files.push_back(FileDialogResult{path, 0});
    SaveGlyphAsEps(&f.font, f.Glyph(), nullptr, f.host);
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_TRUE(ui.fileRequests[0].save);
    EXPECT_TRUE(ui.fileRequests[0].overwritePrompt);
    EXPECT_EQ(ui.fileRequests[0].title, "Save EPS File");
    EXPECT_EQ(ui.fileRequests[0].defaultExt, "eps");
    EXPECT_EQ(f.host.folders["EPSSave"], folder.Path());
    EXPECT_TRUE(f.host.messages.empty());

    // Ghostscript's own measure of the drawing: the square in font units.
    const std::string bbox = testing::RunCommand("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox " + path);
    const size_t at = bbox.find("%%HiResBoundingBox:");
    ASSERT_NE(at, std::string::npos) << bbox;
    double box[4] = {};
    // In a scanf format "%%" matches one percent sign, so four of them match the two that start
    // the line.
    ASSERT_EQ(std::sscanf(bbox.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]),
              4);
    // The first two numbers are the lower-left corner at 100, the last two the upper-right at 300.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], i < 2 ? 100.0 : 300.0, 0.05) << bbox;

    // Back in: the square is the drawing, placed 700 units tall.
    ui.files.push_back(FileDialogResult{path, 0});
    OpenEpsIntoGlyph(f.Target(), nullptr, f.host);
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_FALSE(ui.fileRequests[1].save);
    EXPECT_TRUE(ui.fileRequests[1].mustExist);
    EXPECT_EQ(ui.fileRequests[1].title, "Open EPS File");
    EXPECT_EQ(f.host.folders["EPSOpen"], folder.Path());
    ASSERT_EQ(f.Glyph()->NodeCount(), 8);
    // The square is 200 tall, so the scale is 700 / 200 = 3.5, and its far corner (300, 300) lands
    // at (200 * 3.5, 200 * 3.5). Node 6 is the import's third node after the four old ones.
    EXPECT_EQ(Pos(*f.Glyph(), 6, 0), ShortPoint(700, 700));

    // A cancelled dialog does nothing.
    OpenEpsIntoGlyph(f.Target(), nullptr, f.host);
    // A further import would have made 12 nodes.
    EXPECT_EQ(f.Glyph()->NodeCount(), 8);
}

TEST(GlyphEps, AFailedExportIsReportedAndTheGlyphKept)
{
    testing::ScratchFolder folder("glypheps");
    Fixture f;
    const std::vector<NodeValue> before = Nodes(*f.Glyph());
    CScriptedModalUi ui;
    // The parent folders do not exist, so the file cannot be created.
    ui.files.push_back(FileDialogResult{folder.File("no/such/folder/x.eps"), 0});
    SaveGlyphAsEps(&f.font, f.Glyph(), nullptr, f.host);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_NE(f.host.messages[0].find("x.eps"), std::string::npos);
    EXPECT_EQ(Nodes(*f.Glyph()), before);

    // An empty glyph has nothing to write: said too.
    CGlyph empty(2);
    ui.files.push_back(FileDialogResult{folder.File("empty.eps"), 0});
    SaveGlyphAsEps(&f.font, &empty, nullptr, f.host);
    // The count includes the message of the failed export above.
    EXPECT_EQ(f.host.messages.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder.File("empty.eps")));
}

}  // namespace
}  // namespace morvane
