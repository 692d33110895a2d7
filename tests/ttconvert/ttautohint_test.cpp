// The TrueType autohinter: commands made from a glyph's links and hints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/hintset.h"
#include "ttconvert/hint_helpers.h"
#include "ttconvert/hintengine.h"

namespace morvane {
namespace {

using Commands = std::vector<std::vector<int32_t>>;  // kind, then its operands

// Flattens each command to its kind followed by the operands it counts as used, so whole command
// lists compare with one vector equality. Values beyond operandCount are left out and cannot make
// a case fail.
Commands CommandsOf(const CHintEngine& engine)
{
    Commands out;
    for (int32_t i = 0; i < engine.CommandCount(); ++i) {
        const CHintCommand* c = engine.CommandAt(i);
        std::vector<int32_t> row = {c->kind};
        for (int32_t k = 0; k < c->operandCount; ++k) row.push_back(c->operands[k]);
        out.push_back(row);
    }
    return out;
}

// Contours: A 0-3 a bar on the baseline 80 high; B 4-7 a bar at 200..280;
// C 8-11 a box 400..480 x 300..420; D 12-15 a bar 420..500 reaching the top
// zone; E 16-19 a box 400..480 x 600..650; G 20-21 a 460-unit wide line.
// Zones: bottom -15..0, top 500..515; H stem 80, V stem 90; 1000 units.
class TTAutohintTest : public ::testing::Test {
protected:
    // The bar heights sit on these zone edges on purpose: y 0 lies in -15..0 and y 500 in
    // 500..515, while 80, 200, 280, 300, 420, 600 and 650 lie in no zone and count as free.
    void SetUp() override
    {
        font_ = testing::MakeHintFont(testing::FontValues{}.Upm(1000).Blues({-15, 0, 500, 515}).StemH({80}).StemV({90}));
    }
    // Builds a new glyph on each call, so links of one case cannot leak into the next, while the
    // engine is kept. The engine must be bound again after glyph_ is replaced, because the glyph
    // it held before is gone by then.
    Commands Hint(const std::vector<HintLink>& hLinks, const std::vector<HintLink>& vLinks, int16_t advance = 500)
    {
        // Node indexes run on through the contours in this order, 0 to 21. The expected commands
        // refer to nodes by these numbers, so inserting or reordering a contour shifts them all.
        glyph_ = testing::MakeQuadGlyph({{{100, 0}, {300, 0}, {300, 80}, {100, 80}},
                                         {{100, 200}, {300, 200}, {300, 280}, {100, 280}},
                                         {{400, 300}, {480, 300}, {480, 420}, {400, 420}},
                                         {{100, 420}, {300, 420}, {300, 500}, {100, 500}},
                                         {{400, 600}, {480, 600}, {480, 650}, {400, 650}},
                                         {{0, 700}, {460, 700}}},
                                        advance);
        // Made even when both link lists are empty: a glyph without a hint set is left alone by
        // the autohinter, and the zone alignments would not appear.
        CHintSet& hints = glyph_->EnsureHints();
        for (const HintLink& l : hLinks) hints.EnsureLinks(HINT_AXIS_H).AppendValue(l);
        for (const HintLink& l : vLinks) hints.EnsureLinks(HINT_AXIS_V).AppendValue(l);
        engine_.Bind(font_.get(), glyph_.get());
        engine_.SetPpem(48);
        engine_.AutohintGlyph(glyph_.get());
        return CommandsOf(engine_);
    }
    std::unique_ptr<CFontObject> font_;
    std::unique_ptr<CGlyph> glyph_;
    CHintEngine engine_;
};

TEST_F(TTAutohintTest, CommandsFromLinks)
{
    struct Case {
        const char* what;
        std::vector<HintLink> h, v;
        int16_t advance;
        Commands expected;
    };
    // After the links, the zone edges no command places are aligned to their
    // zones: A's bottom (nodes 0 and 1) and D's top (14 and 15), once per run.
    const std::vector<int32_t> base = {2, 0, 0}, top = {1, 14, 0};
    // Order counts, since a command may build on nodes placed by earlier ones. With {0, 3} and {2,
    // 5}, the first link aligns node 0 to the bottom zone and places the run of nodes 2 and 3 at y
    // 80. The second then starts from a placed node and gives a plain link 2 to 5 instead of a
    // stem. In the ghost rows the second number is -1 or -2 and names no node; a negative first
    // number, or an index past 21, makes the link stale.
    const Case cases[] = {
        {"baseline run aligned once, upper run linked once", {{0, 3}}, {}, 500, {{2, 0, 0}, {4, 0, 2, 0, -1}, top}},
        {"link drawn downwards", {{3, 0}}, {}, 500, {{2, 0, 0}, {4, 0, 2, 0, -1}, top}},
        {"top zone", {{12, 14}}, {}, 500, {{1, 14, 0}, {4, 14, 10, 0, -1}, {4, 14, 12, 0, -1}, base}},
        {"free: a stem", {{4, 6}}, {}, 500, {{6, 4, 6, 0}, base, top}},
        {"free: runs at either height follow", {{8, 10}}, {}, 500, {{6, 8, 10, 0}, {4, 10, 12, -1, 0}, base, top}},
        {"free link from a node already placed",
         {{0, 3}, {2, 5}},
         {},
         500,
         {{2, 0, 0}, {4, 0, 2, 0, -1}, {4, 2, 5, 0, -1}, top}},
        {"flat link skipped", {{0, 1}}, {}, 500, {base, top}},
        {"ghost outside the zones", {{16, -1}}, {}, 500, {{8, 16, 0}, base, top}},
        {"ghost again on a neighbour at that height", {{16, -1}, {17, -2}}, {}, 500, {{8, 16, 0}, base, top}},
        {"ghosts at two heights", {{16, -1}, {8, -1}}, {}, 500, {{8, 16, 0}, {8, 8, 0}, base, top}},
        {"ghost in the bottom zone", {{0, -2}}, {}, 500, {{2, 0, 0}, top}},
        {"ghost in the top zone", {{15, -1}}, {}, 500, {{1, 15, 0}, base}},
        {"vertical stem; the other box's edges follow",
         {},
         {{8, 9}},
         500,
         {{5, 8, 9, 0}, {3, 8, 16, -1, -1}, {3, 9, 17, -1, -1}, base, top}},
        {"vertical link drawn right to left",
         {},
         {{9, 8}},
         500,
         {{5, 9, 8, 0}, {3, 8, 16, -1, -1}, {3, 9, 17, -1, -1}, base, top}},
        {"vertical link from a placed x",
         {},
         {{8, 9}, {16, 17}},
         500,
         {{5, 8, 9, 0}, {3, 8, 16, -1, -1}, {3, 9, 17, -1, -1}, {3, 8, 17, 0, -1}, {3, 17, 10, -1, -1},
          {3, 16, 11, -1, -1}, base, top}},
        {"as wide as the glyph: skipped", {}, {{20, 21}}, 500, {base, top}},
        {"as wide as a narrow glyph: kept", {}, {{20, 21}}, 300, {{5, 20, 21, -2}, base, top}},
        {"vertical flat link skipped", {}, {{0, 3}}, 500, {base, top}},
        {"stale links skipped", {{0, 99}, {-3, 2}}, {{-1, 2}, {50, 51}}, 500, {base, top}},
    };
    // Each case runs even when an earlier one fails, and its text tells which one it was.
    for (const Case& c : cases) EXPECT_EQ(Hint(c.h, c.v, c.advance), c.expected) << c.what;
}

TEST_F(TTAutohintTest, HintsOnNodesBecomeLinks)
{
    // Leaves the engine bound to a glyph whose hint set is empty; the hints are then added to that
    // same glyph.
    Hint({}, {});
    // A glyph's own hints are read as links; the glyph keeps its hints.
    glyph_->EnsureHints().Hints(HINT_AXIS_H).AppendValue(HintPair(0, 80));
    // Its edges would be at 350 and 370, where no node lies, so it must add no command.
    glyph_->EnsureHints().Hints(HINT_AXIS_H).AppendValue(HintPair(350, 20));  // on no nodes
    // This second run replaces the two zone commands of the first; had they been kept, the count
    // below would be 5.
    engine_.AutohintGlyph(glyph_.get());
    ASSERT_EQ(engine_.CommandCount(), 3);
    EXPECT_EQ(engine_.CommandAt(0)->kind, HINT_BOTTOM_ZONE);
    EXPECT_EQ(engine_.CommandAt(1)->kind, HINT_LINK_Y);
    EXPECT_EQ(engine_.CommandAt(2)->kind, HINT_TOP_ZONE);  // D's top, in the top zone
    // The links made from the hints serve the run alone: both hints are still there and no link
    // list has appeared in the glyph.
    EXPECT_EQ(glyph_->Hints()->Hints(HINT_AXIS_H).Count(), 2);
    EXPECT_EQ(glyph_->Hints()->Links(HINT_AXIS_H), nullptr);

    // Without a hint set nothing happens at all.
    auto bare = testing::MakeQuadGlyph({{{0, 0}, {10, 0}}});
    engine_.SetGlyph(bare.get());
    // The list is emptied and given one command of its own, so the count at the end shows that the
    // early return neither clears the list nor adds to it.
    engine_.ClearCommands();
    testing::AddCommand(engine_, {HINT_ROUND_X, {0, 0}});
    engine_.AutohintGlyph(bare.get());
    EXPECT_EQ(engine_.CommandCount(), 1);
}

// Contours are closed, so nodes 0 and 3 are one step apart, and the order of the two nodes makes
// no difference. Nodes 3 and 4 have neighbouring indexes but lie on different contours, and count
// as two steps.
TEST_F(TTAutohintTest, NodeDistance)
{
    Hint({}, {});
    struct Case {
        int32_t a, b, steps;
    };
    const Case cases[] = {{2, 2, 0}, {0, 1, 1}, {1, 0, 1}, {0, 3, 1}, {3, 0, 1}, {0, 2, 2}, {1, 3, 2},
                          {3, 4, 2}, {0, 4, 4}, {20, 21, 1}, {19, 20, 2}};
    for (const Case& c : cases) EXPECT_EQ(engine_.NodeDistance(*glyph_, c.a, c.b), c.steps) << c.a << "-" << c.b;
}

}  // namespace
}  // namespace morvane
