/*
 * Runs the glyph version of the extremes step on a one-curve arch and checks what else a glyph
 * carries: a hint link, the kept TrueType data and the new node's connection.
 */
#include <gtest/gtest.h>

#include "geometry/sinks.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "model/hintset.h"
#include "model/mastercontext.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::Pos;

TEST(GlyphNodesAtExtremes, AddsTheExtremeKeepsLinksAndMarksItSmooth)
{
    CGlyph g(1);
    AddNode(g, NODE_MOVE, {{0, 0}});
    AddNode(g, NODE_CURVE, {{200, 0}, {0, 100}, {200, 100}});
    g.EnsureHints().EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    g.EnsureTTData();

    EXPECT_EQ(AddNodesAtExtremes(g, 0), 1);
    ASSERT_EQ(g.NodeCount(), 3);
    EXPECT_EQ(Pos(g, 1), ShortPoint(100, 75));
    EXPECT_EQ(g.NodeAt(1)->Connection(), NODE_FIXED);  // smooth with a level tangent
    EXPECT_EQ(g.TTData(), nullptr);  // the kept TrueType points no longer match

    const CDynArray<HintLink>* links = g.Hints()->Links(HINT_AXIS_V);
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->Count(), 1);
    const HintLink& link = links->Get(0);
    // The x values sum to 200 only if the link still joins (0,0) and (200,0). The end point moved
    // from index 1 to 2, so a link left at 0 and 1 would give 0 + 100.
    EXPECT_EQ(Pos(g, link.first).x + Pos(g, link.second).x, 200);
    EXPECT_NE(link.first, link.second);

    // A second run finds nothing to add.
    EXPECT_EQ(AddNodesAtExtremes(g, 0), 0);
    EXPECT_EQ(g.NodeCount(), 3);
}

}  // namespace
}  // namespace morvane
