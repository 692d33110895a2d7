// Automatic spacing runs over a font: the dialogs' tables, pairs lists,
// whole-font and string runs with their progress, and the kerning resets.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/bounds.h"
#include "metrics/autospacingruns.h"
#include "model/font_helpers.h"
#include "model/glyph_helpers.h"
#include "model/mastercontext.h"

namespace morvane {
namespace {

using testing::AddSquare;
using testing::Fill;
using testing::KernPairs;
using Pairs = std::vector<std::pair<int32_t, std::vector<int16_t>>>;

// The glyph's pairs that hold a value, by right glyph.
Pairs ValuedPairs(const CGlyph& glyph)
{
    Pairs pairs = KernPairs(glyph);
    std::erase_if(pairs, [](const auto& p) { return p.second[0] == 0; });
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST(SpacingTables, BaseAndShortcuts)
{
    EXPECT_EQ(kMetricsSpaceDivisors[2], 15);
    EXPECT_EQ(kKerningSpaceDivisors[2], 10);
    EXPECT_DOUBLE_EQ(kInflateChoices[4], 1.0);
    // A font without capitals spaces as if they were 500 wide, also in the
    // shortcuts, so nothing is spaced or kerned to 0.
    EXPECT_EQ(SpacingBase(0), 500);
    EXPECT_EQ(SpacingBase(612), 612);
    const struct {
        int32_t capitals, side, white, minimum;
    } cases[] = {{0, 33, 50, 10}, {612, 40, 61, 12}, {30, 2, 3, 0}};
    for (const auto& c : cases) {
        const AutoMetricsParams m = ShortcutMetricsParams(SpacingBase(c.capitals));
        EXPECT_EQ(m.leftSpace, c.side) << c.capitals;
        EXPECT_EQ(m.rightSpace, c.side) << c.capitals;
        EXPECT_DOUBLE_EQ(m.inflate, 0.7);
        EXPECT_DOUBLE_EQ(m.keepTolerance, 0.0);
        const AutoKerningParams k = ShortcutKerningParams(SpacingBase(c.capitals));
        EXPECT_EQ(k.whiteSpace, c.white) << c.capitals;
        EXPECT_EQ(k.minimumValue, c.minimum) << c.capitals;
        EXPECT_EQ(k.allowPositive, 0);
        EXPECT_DOUBLE_EQ(k.keepTolerance, 0.0);
    }
}

TEST(PairsListFiles, LongLinesAreCutAndTheRestIsRead)
{
    const std::string longLine = std::string(200, 'x');
    std::istringstream in("name\r\n" + longLine + "\nA\r\n\nlast");
    std::vector<std::string> lines;
    std::string line;
    while (ReadLineCut(in, 127, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"name", std::string(127, 'x'), "A", "", "last"}));
}

// A folder removed with the test.
struct TempFolder {
    TempFolder()
    {
        path = std::filesystem::temp_directory_path() /
               ("morvane-pairs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path file = path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::string Folder() const { return path.string() + "/"; }
    std::filesystem::path path;
};

TEST(PairsListFiles, ListsAreTheTextFilesOfTheKerningFolderInAnyCase)
{
    TempFolder temp;
    EXPECT_TRUE(FindPairsLists(temp.Folder()).empty());
    temp.Write("kerning/b.TXT", "Capitals\nAV\n");
    temp.Write("kerning/a.txt", "Lower case\r\nav\r\n");
    temp.Write("kerning/c.Txt", std::string(300, 'n') + "\nAV\n");
    temp.Write("kerning/notes.dat", "Not a list\n");
    temp.Write("kerning/sub.txt/inner.txt", "Inside a folder\n");
    temp.Write("top.txt", "Beside the folder\n");
    const std::vector<PairsList> lists = FindPairsLists(temp.Folder());
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].name, "Lower case");
    EXPECT_EQ(lists[0].path, (temp.path / "kerning" / "a.txt").string());
    EXPECT_EQ(lists[1].name, "Capitals");
    EXPECT_EQ(lists[2].name, std::string(254, 'n'));
}

// A folder, a named pipe or a device under a pairs list's name is passed
// over at once and named; the lists beside it are offered as ever. Auto
// Kerning over such a name sets nothing instead of waiting.
TEST(PairsListFiles, WhatIsNotAFileIsPassedOverAndNamed)
{
    TempFolder temp;
    temp.Write("kerning/a.txt", "Capitals\nAV\n");
    std::filesystem::create_directories(temp.path / "kerning" / "folder.txt");
    ASSERT_EQ(::mkfifo((temp.path / "kerning" / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", temp.path / "kerning" / "zero.txt");
    std::vector<std::string> passed;
    const std::vector<PairsList> lists = FindPairsLists(temp.Folder(), &passed);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].name, "Capitals");
    const struct {
        const char* name;
        const char* reason;
    } expected[] = {{"folder.txt", "folder"}, {"pipe.txt", "named pipe"}, {"zero.txt", "device"}};
    ASSERT_EQ(passed.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(passed[i].rfind((temp.path / "kerning" / expected[i].name).string() + ": ", 0), 0u) << passed[i];
        EXPECT_NE(passed[i].find(expected[i].reason), std::string::npos) << passed[i];
    }
    CFontObject font(0);
    for (const char* name : {"pipe.txt", "zero.txt"})
        EXPECT_EQ(AutoKernPairsList(font, (temp.path / "kerning" / name).string(), AutoKerningParams{}, 0,
                                    SpacingRenderer{}, nullptr),
                  0)
            << name;
}

// A font of glyphs "A", "B", "C" in their slots, each a 100-unit square from
// x 50 with advance 200, and "D" without outline.
struct SquaresFont {
    SquaresFont()
    {
        Fill(font, {"A", "B", "C", "D"});
        for (int32_t i = 0; i < 3; ++i) {
            AddSquare(*font.GlyphAt(i), 50, 0);
            font.GlyphAt(i)->SetAdvance(0, ShortPoint(200, 0));
        }
    }
    int32_t LeftBearing(int32_t i) const
    {
        CMasterContext context;
        ShortBox box;
        ComputeBounds(*font.GlyphAt(i), context, box, GlyphList());
        return box.xMin;
    }
    CFontObject font;
};

// Every glyph renders as a solid block 50 pixels wide and 12 rows tall.
SpacingRenderer BlockRenderer(int32_t* calls = nullptr)
{
    return [calls](const CGlyph&, int32_t, const GlyphList&, SpacingRaster& raster) {
        if (calls != nullptr) ++*calls;
        raster.box = ShortBox{0, 0, 50, 12};
        raster.bits.assign(GlyphProfile::RowBytes(50) * 13, 0x00);
        return true;
    };
}

// The narrowest gap of two blocks is -1 pixel: 20 - 2 (-1 + 100 - 50) = -78.
constexpr int16_t kBlockKern = -78;

AutoKerningParams Kerning(int32_t whiteSpace, int32_t maximumPairs = 1024, int32_t minimum = 0)
{
    AutoKerningParams params;
    params.whiteSpace = whiteSpace;
    params.maximumPairs = maximumPairs;
    params.minimumValue = minimum;
    return params;
}

// Plain characters of a list name glyphs through the shipped encodings.
using PairsListRun = testing::ShippedEncodings;

// Records the progress and answers stop from the given position on.
struct ProgressRecorder : ProgressCallback {
    int32_t stopAt = -1;
    std::vector<int32_t> range, positions;
    int32_t SetRange(int32_t low, int32_t high) override
    {
        range = {low, high};
        return 0;
    }
    int32_t SetPosition(int32_t position) override
    {
        positions.push_back(position);
        return stopAt >= 0 && position >= stopAt ? kProgressCancel : 0;
    }
};

TEST_F(PairsListRun, NeighbouringGlyphsOfEachLineAreKerned)
{
    TempFolder temp;
    // Line 3 gives B and the slash glyph, which the font lacks; line 4 cut
    // at 127 characters leaves A alone; line 5 after it is still read.
    const std::string text = "Test list\nAB\nA\n/B//\n" + std::string(126, 'x') + "AB\nCA\r\nDC\n";
    const std::string path = temp.Write("kerning/list.txt", text);
    SquaresFont squares;
    CFontObject& font = squares.font;
    ProgressRecorder progress;
    int32_t renders = 0;
    EXPECT_EQ(AutoKernPairsList(font, path, Kerning(20), 0, BlockRenderer(&renders), &progress), 2);
    EXPECT_EQ(ValuedPairs(*font.GlyphAt(0)), (Pairs{{1, {kBlockKern}}}));
    EXPECT_TRUE(ValuedPairs(*font.GlyphAt(1)).empty());
    EXPECT_EQ(ValuedPairs(*font.GlyphAt(2)), (Pairs{{0, {kBlockKern}}}));
    EXPECT_TRUE(ValuedPairs(*font.GlyphAt(3)).empty());
    // Each glyph is rendered once for the whole run.
    EXPECT_EQ(renders, 3);
    EXPECT_EQ(progress.range, (std::vector<int32_t>{0, static_cast<int32_t>(text.size())}));
    ASSERT_FALSE(progress.positions.empty());
    EXPECT_EQ(progress.positions.front(), 10);
}

TEST_F(PairsListRun, CleanUpRunsAfterAStopAndWithoutAFile)
{
    TempFolder temp;
    const std::string path = temp.Write("kerning/list.txt", "Stops\nAB\nBC\n");
    struct Case {
        const char* what;
        std::string path;
        int32_t stopAt;
        AutoKerningParams params;
        Pairs a, b;
    };
    const Case cases[] = {
        {"whole list", path, -1, Kerning(20), {{1, {kBlockKern}}, {2, {-5}}}, {{2, {kBlockKern}}}},
        {"strongest only", path, -1, Kerning(20, 1), {{1, {kBlockKern}}}, {}},
        {"small values go", path, -1, Kerning(20, 1024, 6), {{1, {kBlockKern}}}, {{2, {kBlockKern}}}},
        // Stopped before the second line: only the first pair is made, and
        // the clean-up still drops the small pair.
        {"stopped", path, 9, Kerning(20, 1024, 6), {{1, {kBlockKern}}}, {}},
        {"no file", (temp.path / "none.txt").string(), -1, Kerning(20, 1024, 6), {}, {}},
    };
    for (const Case& c : cases) {
        SquaresFont squares;
        CFontObject& font = squares.font;
        font.GlyphAt(0)->SetKernValue(2, -5, 0, 0);
        ProgressRecorder progress;
        progress.stopAt = c.stopAt;
        AutoKernPairsList(font, c.path, c.params, 0, BlockRenderer(), &progress);
        EXPECT_EQ(ValuedPairs(*font.GlyphAt(0)), c.a) << c.what;
        EXPECT_EQ(ValuedPairs(*font.GlyphAt(1)), c.b) << c.what;
    }
}

TEST(StringRuns, KerningMakesNewPairsAlsoWithAKeepTolerance)
{
    SquaresFont squares;
    CFontObject& font = squares.font;
    AutoKerningParams params = Kerning(20);
    params.keepTolerance = 0.1;
    std::vector<int32_t> told;
    // The glyph without outline kerns nothing but is still told; a record
    // naming no glyph is not.
    AutoKernString(font, {0, 1, -1, 2, 3}, params, 0, BlockRenderer(), [&](int32_t g) { told.push_back(g); });
    EXPECT_EQ(told, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ValuedPairs(*font.GlyphAt(0)), (Pairs{{1, {kBlockKern}}}));
    EXPECT_TRUE(ValuedPairs(*font.GlyphAt(1)).empty());
    EXPECT_TRUE(ValuedPairs(*font.GlyphAt(2)).empty());
    told.clear();
    AutoKernString(font, {2}, params, 0, BlockRenderer(), [&](int32_t g) { told.push_back(g); });
    EXPECT_TRUE(told.empty());
}

TEST(WholeFontRuns, MetricsGoOverEveryGlyphUntilStopped)
{
    AutoMetricsParams params;
    params.leftSpace = 30;
    params.rightSpace = 20;
    for (int32_t stopAt : {-1, 1}) {
        SCOPED_TRACE(stopAt);
        SquaresFont squares;
        ProgressRecorder progress;
        progress.stopAt = stopAt;
        const int32_t done = AutoMetricsForFont(squares.font, params, 0, nullptr, &progress);
        EXPECT_EQ(progress.range, (std::vector<int32_t>{0, 4}));
        EXPECT_EQ(done, stopAt < 0 ? 4 : 1);
        EXPECT_EQ(squares.LeftBearing(0), 30);
        EXPECT_EQ(squares.font.GlyphAt(0)->Advance(0).x, 150);
        EXPECT_EQ(squares.LeftBearing(2), stopAt < 0 ? 30 : 50);
    }
    SquaresFont squares;
    std::vector<int32_t> told;
    AutoMetricsForString(squares.font, {1, 7}, params, 0, nullptr, [&](int32_t g) { told.push_back(g); });
    EXPECT_EQ(told, (std::vector<int32_t>{1}));
    EXPECT_EQ(squares.LeftBearing(1), 30);
    EXPECT_EQ(squares.LeftBearing(0), 50);
}

TEST(WholeFontRuns, AGlyphThatMovesLosesItsKeptTrueTypePoints)
{
    SquaresFont squares;
    for (int32_t g = 0; g < 3; ++g) squares.font.GlyphAt(g)->EnsureTTData();
    AutoMetricsParams params;
    params.rightSpace = 50;
    // Glyph 0 already stands 50 from the left: only its advance changes.
    params.leftSpace = 50;
    AutoMetricsForString(squares.font, {0}, params, 0, nullptr, nullptr);
    EXPECT_EQ(squares.font.GlyphAt(0)->Advance(0).x, 200);
    EXPECT_NE(squares.font.GlyphAt(0)->TTData(), nullptr);
    params.leftSpace = 20;
    AutoMetricsForFont(squares.font, params, 0, nullptr, nullptr);
    for (int32_t g = 0; g < 3; ++g) {
        EXPECT_EQ(squares.LeftBearing(g), 20) << g;
        EXPECT_EQ(squares.font.GlyphAt(g)->TTData(), nullptr) << g;
    }
}

TEST(WholeFontRuns, KeptPointsOfASimpleGlyphMoveWithItsOutline)
{
    // Kept points at 2048 units for a font of 1000: moving 30 units to the
    // left (from 50 to 20) moves them 61 units.
    SquaresFont squares;
    squares.font.fontInfo.unitsPerEm = 1000;
    squares.font.ttParams.unitsPerEm = 2048;
    testing::KeepTriangle(*squares.font.GlyphAt(0), 102, 500);
    AutoMetricsParams params;
    params.leftSpace = 20;
    params.rightSpace = 50;
    AutoMetricsForString(squares.font, {0}, params, 0, nullptr, nullptr);
    EXPECT_EQ(squares.LeftBearing(0), 20);
    ASSERT_NE(squares.font.GlyphAt(0)->TTData(), nullptr);
    const CGlyphTTData& moved = *squares.font.GlyphAt(0)->TTData();
    EXPECT_EQ(moved.points[0].x, 41);
    EXPECT_EQ(moved.box.xMax, 439);
    EXPECT_EQ(moved.leftSideBearing, 41);
    EXPECT_EQ(moved.instructions.size(), 2u);
}

TEST(KerningResets, EachChoiceRemovesItsPairs)
{
    // Pairs A-B, A-C, B-A, C-B; the string is "AB" plus a record naming no glyph.
    const std::vector<int32_t> string = {0, 1, -1};
    struct Case {
        int32_t choice;
        std::array<size_t, 3> left;  // pairs left on A, B, C
        std::vector<int32_t> told;
    };
    const Case cases[] = {
        {kResetStringPairs, {1, 1, 1}, {0, 1}},
        {kResetStringGlyphs, {0, 0, 1}, {0, 1}},
        {kResetLimitPairs, {1, 0, 1}, {}},
        {kResetSmallPairs, {2, 0, 1}, {}},
        {kResetWholeFont, {0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        SquaresFont squares;
        CFontObject& font = squares.font;
        font.GlyphAt(0)->SetKernValue(1, -40, 0, 0);
        font.GlyphAt(0)->SetKernValue(2, -30, 0, 0);
        font.GlyphAt(1)->SetKernValue(0, -5, 0, 0);
        font.GlyphAt(2)->SetKernValue(1, -50, 0, 0);
        std::vector<int32_t> told;
        const auto tell = [&](int32_t g) { told.push_back(g); };
        if (c.choice == kResetStringPairs)
            ResetStringPairs(font, string, 0, tell);
        else if (c.choice == kResetStringGlyphs)
            ResetStringGlyphs(font, string, 0, tell);
        else
            EXPECT_TRUE(ResetFontKerning(font, c.choice, 2, 10, 0));
        for (int32_t g = 0; g < 3; ++g)
            EXPECT_EQ(ValuedPairs(*font.GlyphAt(g)).size(), c.left[static_cast<size_t>(g)]) << g;
        EXPECT_EQ(told, c.told);
    }
    SquaresFont squares;
    EXPECT_FALSE(ResetFontKerning(squares.font, kResetCurrentPair, 2, 10, 0));
}

}  // namespace
}  // namespace morvane
