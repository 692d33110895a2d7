#include "geometry/hintoverlap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hint_helpers.h"
#include "sink_helpers.h"

namespace morvane {
namespace {

using testing::Build;
using testing::Line;
using testing::Move;
using testing::N;
using testing::ReplacementTable;
using testing::SetHints;
using testing::Table;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One contour whose nodes lie at the given y values (x = 10 per node).
void BuildAtHeights(CGlyph& g, const std::vector<int>& ys)
{
    std::vector<N> nodes;
    for (size_t i = 0; i < ys.size(); ++i)
        nodes.push_back(i == 0 ? Move(0, ys[i]) : Line(static_cast<int>(10 * i), ys[i]));
    Build(g, nodes);
}

struct ResolveCase {
    const char* name;
    std::vector<int> ys;                 // node heights of one contour
    std::vector<HintPair> hHints;        // horizontal hints, one master
    std::vector<HintPair> vHints;
    Table expected;
};

class ResolveTable : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTable, BuildsTheGroups)
{
    const ResolveCase& c = GetParam();
    CGlyph g;
    BuildAtHeights(g, c.ys);
    SetHints(g, HINT_AXIS_H, c.hHints);
    SetHints(g, HINT_AXIS_V, c.vHints);
    ResolveHintOverlaps(g);
    EXPECT_THAT(ReplacementTable(g), ElementsAreArray(c.expected));
    EXPECT_EQ(g.HasOverlappingHints(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTable,
    ::testing::Values(
        // Nodes 1 and 2 on row 0 (edges 0 and 80), 5 and 6 on row 1 (60, 140).
        ResolveCase{"TwoOverlapping", {10, 0, 80, 30, 40, 60, 140, 100}, {{0, 80}, {60, 80}}, {},
                    {{1, 0}, {255, 5}, {1, 1}}},
        // A row no node lies on (500) joins both groups; a vertical row on no
        // node too.
        ResolveCase{"FreeRowInEveryGroup", {10, 0, 80, 30, 40, 60, 140, 100}, {{0, 80}, {60, 80}, {500, 50}},
                    {{1000, 30}},
                    {{1, 2}, {2, 0}, {1, 0}, {255, 5}, {1, 1}, {1, 2}, {2, 0}}},
        // A free row that overlaps row 1 has room in the first group only.
        ResolveCase{"FreeRowWhereItFits", {10, 0, 80, 30, 40, 60, 140, 100}, {{0, 80}, {60, 80}, {130, 40}}, {},
                    {{1, 2}, {1, 0}, {255, 5}, {1, 1}}},
        // Node 1 lies on both rows (0 is an edge of each); no earlier node uses
        // row 0 and the next node needing either (node 2 at 100) needs row 1:
        // row 1 takes row 0's place and no second group is needed; row 0 then
        // has no group (the table holds the one group).
        ResolveCase{"SwapInsteadOfGroup", {10, 0, 100, 30}, {{0, 80}, {0, 100}}, {}, {{1, 1}}},
        // The closing segment returns to node 0 (on row 0) after node 3 took
        // row 1: the last group starts at the closing of the contour ending at
        // node 3.
        ResolveCase{"ClosingSegment", {0, 30, 60, 140, 100}, {{0, 80}, {60, 80}}, {},
                    {{1, 0}, {255, 2}, {1, 1}, {255, -4}, {1, 0}}},
        // Node 0 needs row 0 and node 1 lies on rows 0 and 1: the first group
        // keeps row 0 for node 0, and node 2 (on row 1 only) starts a group.
        ResolveCase{"FirstNodeCounts", {0, 80, 20, 30}, {{0, 80}, {80, -60}}, {},
                    {{1, 0}, {255, 2}, {1, 1}, {255, -3}, {1, 0}}},
        // Replacing row 0 by row 2 at node 1 would put rows 1 and 2 (which
        // overlap) in one group: row 0 stays, and node 2 starts a group.
        ResolveCase{"NoSwapIntoAnOverlap", {30, 0, 110, 120, 200}, {{0, 50}, {100, 50}, {0, 110}}, {},
                    {{1, 1}, {1, 0}, {255, 2}, {1, 2}}},
        ResolveCase{"NoOverlapNoTable", {0, 80, 100, 150}, {{0, 80}, {100, 50}}, {{0, 10}}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ResolveHintOverlaps, DropsAnOldTableWhenNothingOverlaps)
{
    CGlyph g;
    BuildAtHeights(g, {0, 80, 100, 150});
    SetHints(g, HINT_AXIS_H, {{0, 80}, {100, 50}});
    g.Hints()->Replacement().AppendValue(HintReplacementEntry{HINT_REPL_H, 0});
    g.Hints()->Replacement().AppendValue(HintReplacementEntry{HINT_REPL_GROUP, 2});
    ResolveHintOverlaps(g);
    EXPECT_THAT(ReplacementTable(g), IsEmpty());
}

TEST(ResolveHintOverlaps, LeavesAGlyphWithoutHintSetAlone)
{
    CGlyph g;
    BuildAtHeights(g, {0, 80});
    ResolveHintOverlaps(g);
    EXPECT_EQ(g.Hints(), nullptr);
    // Without nodes every row is free: the one group takes what fits.
    CGlyph empty;
    SetHints(empty, HINT_AXIS_H, {{0, 80}, {60, 80}});
    ResolveHintOverlaps(empty);
    EXPECT_THAT(ReplacementTable(empty), ElementsAreArray(Table{{1, 0}}));
}

TEST(ResolveHintOverlaps, LinksAreRowsAfterTheHints)
{
    // The link (nodes 5, 6) is collected row 1 of the horizontal list.
    CGlyph g;
    BuildAtHeights(g, {10, 0, 80, 30, 40, 60, 140, 100});
    SetHints(g, HINT_AXIS_H, {{0, 80}});
    g.Hints()->EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{5, 6});
    ResolveHintOverlaps(g);
    EXPECT_THAT(ReplacementTable(g), ElementsAreArray(Table{{1, 0}, {255, 5}, {1, 1}}));
}

TEST(ResolveHintOverlaps, NodesLieOnRowsInEveryMaster)
{
    // Two masters: node 2 lies on row 0's lower edge in master 0 and on its
    // upper edge in master 1; node 3 matches row 1 in master 0 only.
    CGlyph g(2);
    auto node = [&](uint16_t header, ShortPoint m0, ShortPoint m1) {
        NodeBuffer b;
        OutlineNode* n = b.Set(header, 2);
        n->Point(0, 0, 2) = m0;
        n->Point(0, 1, 2) = m1;
        g.AppendNode(n);
    };
    node(NODE_MOVE, {0, 500}, {0, 500});
    node(NODE_LINE, {10, 300}, {10, 300});
    node(NODE_LINE, {20, 0}, {20, 90});
    node(NODE_LINE, {30, 60}, {30, 999});
    node(NODE_LINE, {40, 60}, {40, 70});
    CHintSet& hints = g.EnsureHints();
    const HintPair rows[2][2] = {{{0, 80}, {0, 90}}, {{60, 80}, {70, 80}}};
    hints.Hints(HINT_AXIS_H).Append(rows[0], 1);
    hints.Hints(HINT_AXIS_H).Append(rows[1], 1);
    HintOverlapResolver r(g);
    r.Run();
    EXPECT_EQ(r.NodeOnHRow(2, 0), 1);
    EXPECT_EQ(r.NodeOnHRow(3, 1), 0);
    EXPECT_EQ(r.NodeOnHRow(4, 1), 1);
    EXPECT_EQ(r.HRowOnNoNode(0), 0);
    EXPECT_THAT(ReplacementTable(g), ElementsAreArray(Table{{1, 0}, {255, 4}, {1, 1}}));
}

// Random glyphs with random bands: no group ever holds two overlapping rows,
// every entry names a row, and a node on a row's edge finds that row (or an
// equal one) in the group in force at it unless the row overlaps one the
// node also lies on.
TEST(ResolveHintOverlaps, RandomGlyphsGetValidGroups)
{
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> edge(0, 30);
    for (int trial = 0; trial < 300; ++trial) {
        CGlyph g;
        std::vector<N> nodes;
        const int contours = 1 + trial % 3;
        for (int c = 0; c < contours; ++c) {
            const int n = 2 + static_cast<int>(rng() % 12);
            for (int i = 0; i < n; ++i) {
                const int x = static_cast<int>(rng() % 40) * 10, y = edge(rng) * 10;
                nodes.push_back(i == 0 ? Move(x, y) : Line(x, y));
            }
        }
        Build(g, nodes);
        for (int axis : {HINT_AXIS_H, HINT_AXIS_V}) {
            std::vector<HintPair> rows;
            const int count = static_cast<int>(rng() % 8);
            for (int i = 0; i < count; ++i) {
                const int a = edge(rng) * 10, w = (1 + static_cast<int>(rng() % 8)) * 10;
                rows.push_back(HintPair(static_cast<int16_t>(a), static_cast<int16_t>(rng() % 2 ? w : -w)));
            }
            SetHints(g, axis, rows);
        }
        ResolveHintOverlaps(g);
        SCOPED_TRACE(trial);
        ASSERT_EQ(g.HasOverlappingHints(), 0);
        const CHintSet& h = *g.Hints();
        ASSERT_EQ(h.CheckReplacement(h.CollectedCount(&g, HINT_AXIS_H), h.CollectedCount(&g, HINT_AXIS_V)), 1);
    }
}

}  // namespace
}  // namespace morvane
