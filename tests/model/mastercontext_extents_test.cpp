/*
 * Checks the boxes that a CMasterContext gathers around a glyph's nodes, hints, guides and links.
 * ResetBounds empties the box, the Add calls extend it and Bounds reads it back. Items that cross
 * the whole view, such as guides, take their long side from viewRect, so that is set before they
 * are added. With a mapping, the box is in view coordinates.
 */
#include <gtest/gtest.h>

#include "model/glyph_helpers.h"
#include "model/mastercontext.h"
#include "model/viewmapping.h"

namespace morvane {
namespace {

using testing::AddNode;

// The low corner lies above the high one: the state after ResetBounds when nothing has been added.
constexpr ShortBox kEmpty{0x7FFF, 0x7FFF, -0x7FFF, -0x7FFF};

CGlyph& WithHintsAndGuides(CGlyph& g)
{
    AddNode(g, NODE_MOVE, {{100, 50}});
    AddNode(g, NODE_LINE, {{300, 250}});
    CHintSet& hints = g.EnsureHints();
    // A hint pair is a position and a width, so {100, 40} covers 100 to 140.
    const HintPair h[1] = {{100, 40}}, v[1] = {{20, 30}};
    hints.Hints(HINT_AXIS_H).Append(h, 1);
    hints.Hints(HINT_AXIS_V).Append(v, 1);
    // Only the horizontal axis gets a link; the missing vertical link case depends on that.
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{0, 1});
    CGuideSet& guides = g.EnsureGuides();
    // A guide pair is a position and a slope in ten-thousandths, so 1000 means 0.1.
    const HintPair gh[1] = {{300, 0}}, gv[1] = {{100, 1000}};
    guides.Guides(HINT_AXIS_H).Append(gh, 1);
    guides.Guides(HINT_AXIS_V).Append(gv, 1);
    return g;
}

TEST(MasterContextExtents, HoverItems)
{
    struct Case {
        const char* name;
        int32_t kind, index;
        // Minimum x and y, then maximum x and y. The node box reaches 8 units to each side of
        // (100, 50).
        ShortBox box;
    };
    // View rectangle (0, 0, 400, 300), no mapping.
    const Case cases[] = {
        {"nothing hovered", HOVER_NONE, 0, kEmpty},
        {"node", HOVER_NODE, 0, {92, 42, 108, 58}},
        {"node that does not exist", HOVER_NODE, 5, kEmpty},
        {"horizontal guide", HOVER_H_GUIDE, 0, {0, 300, 400, 300}},
        // x = 100 + 0.1 y across y = 0 .. 300.
        {"sloped vertical guide", HOVER_V_GUIDE, 0, {100, 0, 130, 300}},
        {"horizontal hint", HOVER_H_HINT, 0, {0, 100, 400, 140}},
        {"vertical hint", HOVER_V_HINT, 0, {20, 0, 50, 300}},
        {"hint that does not exist", HOVER_V_HINT, 1, kEmpty},
        // The link from node 0 (y 50) to node 1 (y 250).
        {"horizontal link", HOVER_H_LINK, 0, {0, 50, 400, 250}},
        {"missing links", HOVER_V_LINK, 0, kEmpty},
    };
    CGlyph g;
    WithHintsAndGuides(g);
    for (const Case& c : cases) {
        CMasterContext context;
        context.viewRect = IntRect{0, 0, 400, 300};
        context.ResetBounds();
        context.AddHoverItemBounds(g, c.kind, c.index);
        EXPECT_EQ(context.Bounds(), c.box) << c.name;
    }
}

TEST(MasterContextExtents, MissingSetsAddNothing)
{
    CGlyph g;
    AddNode(g, NODE_MOVE, {{0, 0}});
    CMasterContext context;
    context.ResetBounds();
    context.AddLinkBounds(&g, HINT_AXIS_H, 0);
    context.AddLinkBounds(nullptr, HINT_AXIS_H, 0);
    context.AddHintBounds(nullptr, HINT_AXIS_V, 0);
    context.AddGuideBounds(nullptr, HINT_AXIS_H, 0);
    EXPECT_EQ(context.Bounds(), kEmpty);
}

TEST(MasterContextExtents, ThroughAMapping)
{
    CGlyph g;
    WithHintsAndGuides(g);
    // Font units to view: x' = 2x + 10, y' = 500 - 2y; the view rectangle
    // (0, 0, 400, 300) covers x -5 .. 195 and y 100 .. 250 in font units.
    CViewMapping mapping{10, 500, 2.0, -2.0};
    CMasterContext context;
    context.mapping = &mapping;
    context.viewRect = IntRect{0, 0, 400, 300};
    int32_t a = 0, b = 0;
    IntRect units;
    // The negative y scale swaps the ends: view y 0 becomes 250 and view y 300 becomes 100.
    context.RectToFontUnits(units, context.viewRect);
    context.VGuideEnds(a, b, HintPair(100, 1000), units);
    EXPECT_EQ(a, 230);  // x = 110 at y = 100
    EXPECT_EQ(b, 260);  // x = 125 at y = 250
    // Slope 0 puts both ends at the same height: 500 - 2 * 300 = -100.
    context.HGuideEnds(a, b, HintPair(300, 0), units);
    EXPECT_EQ(a, -100);
    EXPECT_EQ(b, -100);

    context.ResetBounds();
    context.AddGuideBounds(g.Guides(), HINT_AXIS_V, 0);
    EXPECT_EQ(context.Bounds(), (ShortBox{230, 0, 260, 300}));
}

}  // namespace
}  // namespace morvane
