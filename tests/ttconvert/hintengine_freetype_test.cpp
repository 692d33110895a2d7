// The engine's unhinted points at 48 ppem against FreeType's unhinted outline
// of the same glyphs (DejaVuSans, every 7th simple glyph, through
// python3-freetype with FT_LOAD_NO_HINTING; MORVANE_FULL_SWEEP=1 takes every
// glyph).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "ttconvert/hint_helpers.h"
#include "ttconvert/hintengine.h"

namespace morvane {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Runs the script and returns all it prints: the word upm with its value, then for each glyph the
// letter g, index, advance and point count, followed by six numbers per point. The text is empty
// when the pipe can't be opened.
std::string RunOracle(int32_t ppem, int32_t step)
{
    const std::string command = std::string("/usr/bin/python3 ") + MORVANE_TEST_DATA "/../ttconvert/ft_unhinted.py " +
                                kFont + " " + std::to_string(ppem) + " " + std::to_string(step);
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // The exit status is not looked at; missing output shows at the upm check, and output that
    // ends early in the number of glyphs.
    pclose(pipe);
    return out;
}

TEST(HintEngineFreeType, UnhintedPointsAt48PpemEqualFreeType)
{
    if (!std::filesystem::exists(kFont) ||
        std::system("/usr/bin/python3 -c 'import freetype, fontTools' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs fonts-dejavu-core, python3-freetype and python3-fonttools";
    constexpr int32_t kPpem = 48;
    // Every 7th glyph; MORVANE_FULL_SWEEP=1 takes every glyph (a release run).
    const bool full = std::getenv("MORVANE_FULL_SWEEP") != nullptr;
    std::istringstream in(RunOracle(kPpem, full ? 1 : 7));
    std::string word;
    int32_t upm = 0;
    ASSERT_TRUE(in >> word >> upm && word == "upm") << "the oracle printed nothing";

    // Unhinted scaling depends on the units per em alone, so the font has no zones or stems.
    auto font = testing::MakeHintFont(testing::FontValues{}.Upm(static_cast<uint16_t>(upm)));
    CHintEngine engine;
    engine.SetFont(font.get());
    int32_t glyphs = 0, points = 0, worst = 0;
    int32_t index, advance, count;
    while (in >> word >> index >> advance >> count) {
        ASSERT_EQ(word, "g");
        testing::TestContour contour;
        std::vector<testing::TestContour> contours;
        std::vector<std::pair<int32_t, int32_t>> expected;
        for (int32_t i = 0; i < count; ++i) {
            int32_t x, y, on, start, sx, sy;
            ASSERT_TRUE(in >> x >> y >> on >> start >> sx >> sy);
            // A start flag closes the contour before it. At the very first point there is none to
            // close.
            if (start && !contour.empty()) {
                contours.push_back(std::move(contour));
                // A moved-from vector has no specified contents, so it is cleared before reuse.
                contour.clear();
            }
            contour.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), on != 0});
            expected.emplace_back(sx, sy);
        }
        // No start flag follows the last contour, so it is added after the loop.
        contours.push_back(std::move(contour));
        auto glyph = testing::MakeQuadGlyph(contours, static_cast<int16_t>(advance));
        engine.SetGlyph(glyph.get());
        engine.SetPpem(kPpem);
        // The engine appends two phantom points, origin and advance, behind the outline's own.
        ASSERT_EQ(engine.PointCount(), count + 2);
        for (int32_t i = 0; i < count; ++i) {
            const HintPoint* p = engine.Working(i);
            const int32_t dx = std::abs(p->x - expected[static_cast<size_t>(i)].first);
            const int32_t dy = std::abs(p->y - expected[static_cast<size_t>(i)].second);
            worst = std::max({worst, dx, dy});
            // One unit is 1/64 pixel, so the two scalings may differ by no more than the last step
            // of their rounding.
            ASSERT_LE(std::max(dx, dy), 1) << "glyph " << index << " point " << i;
        }
        // The flags follow the outline: contour starts and off-curve points.
        for (int32_t i = 0, k = 0; i < static_cast<int32_t>(contours.size()); ++i)
            for (size_t j = 0; j < contours[static_cast<size_t>(i)].size(); ++j, ++k) {
                const uint16_t flags = engine.Working(k)->flags;
                EXPECT_EQ((flags & POINT_CONTOUR_START) != 0, j == 0);
                // The first point is left out because MakeQuadGlyph turns it into a move node and
                // its on flag is lost.
                if (j > 0) {
                    EXPECT_EQ((flags & POINT_OFF_CURVE) != 0, !contours[static_cast<size_t>(i)][j].on);
                }
            }
        ++glyphs;
        points += count;
    }
    // The lower bound keeps the test from passing on a handful of glyphs when the output stops
    // early.
    EXPECT_GT(glyphs, full ? 3000 : 400);
    RecordProperty("glyphs", glyphs);
    RecordProperty("points", points);
    RecordProperty("worst", worst);
}

}  // namespace
}  // namespace morvane
