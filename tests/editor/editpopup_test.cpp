// The Edit tool's popup items and commands on a glyph: item states, what
// each command changes, and no undo state or notice for a command that
// changes nothing.

#include "editor/tools/editpopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/command_helpers.h"
#include "geometry/hittest.h"
#include "model/glyph_helpers.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::Nodes;
using testing::NodeValue;
using testing::Pos;
using Fixture = testing::CommandFixture;

// Contour 0: a square with a curve closing it (nodes 0..3); contour 1: a
// triangle of lines (nodes 4..6).
std::unique_ptr<CGlyph> CurvedGlyph()
{
    // Every test here addresses nodes by the order of these calls, so inserting one shifts the
    // indexes in all of them. In the curve node the first point is the node's own position, the
    // corner (200, 200); the two points after it shape the curve that arrives from node 1.
    auto glyph = std::make_unique<CGlyph>(1);
    AddNode(*glyph, NODE_MOVE, {{0, 0}});
    AddNode(*glyph, NODE_LINE, {{200, 0}});
    AddNode(*glyph, NODE_CURVE | NODE_SMOOTH, {{200, 200}, {250, 50}, {250, 150}});
    AddNode(*glyph, NODE_LINE, {{0, 200}});
    AddNode(*glyph, NODE_MOVE, {{400, 0}});
    AddNode(*glyph, NODE_LINE, {{500, 0}});
    AddNode(*glyph, NODE_LINE, {{450, 100}});
    return glyph;
}

// The defaulted comparison lets one EXPECT_EQ check both values of an item at once.
struct State {
    int32_t enabled;
    int32_t checked;
    friend bool operator==(const State&, const State&) = default;
};

State ItemState(const CGlyph& glyph, int32_t index, uint32_t id, int32_t kind = EDIT_HIT_NODE)
{
    // Both values start at -1, which no case expects, so an output that the call leaves unwritten
    // fails the comparison instead of passing as 0.
    State s{-1, -1};
    EditPopupItemState(glyph, kind, index, id, s.enabled, s.checked);
    return s;
}

TEST(EditPopup, EachKindHasItsSubmenuAndFontGuidesShowTheGuideMenu)
{
    // Here -1 stands for no submenu, which is what a component and an empty hit get. Several kinds
    // share a number, so the kind is printed with a failure to tell the rows apart.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {EDIT_HIT_NODE, 2},          {EDIT_HIT_SELECTION, 4},    {EDIT_HIT_H_GUIDE, 5},     {EDIT_HIT_V_GUIDE, 5},
        {EDIT_HIT_H_FONT_GUIDE, 5},  {EDIT_HIT_V_FONT_GUIDE, 5}, {EDIT_HIT_H_HINT, 6},      {EDIT_HIT_V_HINT, 6},
        {EDIT_HIT_ORIGIN_LINE, 7},   {EDIT_HIT_BASELINE, 7},     {EDIT_HIT_H_LINK, 8},      {EDIT_HIT_V_LINK, 8},
        {EDIT_HIT_COMPONENT, -1},    {EDIT_HIT_NONE, -1},
    };
    for (const auto& [kind, submenu] : cases) EXPECT_EQ(EditPopupSubmenu(kind), submenu) << kind;
}

TEST(EditPopup, ItemStatesFollowTheHitNode)
{
    auto glyph = CurvedGlyph();
    // Selects the whole of contour 1 and nothing in contour 0, so the same selection items can be
    // seen checked at node 5 and unchecked at node 1. The bit is or-ed in to keep the node's type.
    glyph->NodeAt(4)->header |= NODE_SELECTED;
    glyph->NodeAt(5)->header |= NODE_SELECTED;
    glyph->NodeAt(6)->header |= NODE_SELECTED;
    struct Case {
        int32_t node;
        uint32_t id;
        State state;
    };
    // Node 1 is a line, but node 2 after it is a curve, so its connection items are enabled. Node
    // 3 is a line followed by the move of node 4, so they are disabled. Node 0 already starts its
    // contour and node 2 lies in the first contour, which disables the matching "first" items.
    const std::vector<Case> cases = {
        // Connections: only beside a curve; checked by the node's own connection.
        {1, ID_EDIT_SHARP, {1, 1}},
        {1, ID_EDIT_SMOOTH, {1, 0}},
        {2, ID_EDIT_SMOOTH, {1, 1}},
        {2, ID_EDIT_FIXED, {1, 0}},
        {3, ID_EDIT_SHARP, {0, 0}},
        {6, ID_EDIT_SHARP, {0, 0}},  // the last node: the next one counts as a move
        {0, ID_EDIT_MAKE_NODE_FIRST, {0, 0}},
        {1, ID_EDIT_MAKE_NODE_FIRST, {1, 0}},
        {2, ID_EDIT_MAKE_CONTOUR_FIRST, {0, 0}},
        {5, ID_EDIT_MAKE_CONTOUR_FIRST, {1, 0}},
        {5, ID_EDIT_SELECT_CONTOUR, {1, 1}},
        {1, ID_EDIT_SELECT_CONTOUR, {1, 0}},
        {5, ID_EDIT_SELECT_NODE, {1, 1}},
        {1, ID_EDIT_SELECT_NODE, {1, 0}},
        {1, ID_EDIT_DELETE, {1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ItemState(*glyph, c.node, c.id), c.state) << c.node << " " << c.id;
}

TEST(EditPopup, ReverseLinkIsDisabledOnAGhostLinkAndTheTestSwapsNothing)
{
    auto glyph = CurvedGlyph();
    CHintSet& hints = glyph->EnsureHints();
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{2, -1});  // a ghost link: one end only
    // For a link kind the index is a row of the link list, not a node: row 0 is the full link, row
    // 1 the ghost, and row 2 is past the end and must come back disabled too.
    EXPECT_EQ(ItemState(*glyph, 0, ID_EDIT_REVERSE_LINK, EDIT_HIT_V_LINK), (State{1, 0}));
    EXPECT_EQ(ItemState(*glyph, 1, ID_EDIT_REVERSE_LINK, EDIT_HIT_V_LINK), (State{0, 0}));
    EXPECT_EQ(ItemState(*glyph, 2, ID_EDIT_REVERSE_LINK, EDIT_HIT_V_LINK), (State{0, 0}));
    EXPECT_EQ(glyph->Hints()->Links(HINT_AXIS_V)->Row(0)->first, 0);  // the test swapped nothing
}

TEST(EditPopup, ConnectionCommandsSetTheBitsAndRecordOneUndoStep)
{
    Fixture f(1, CurvedGlyph());
    const EditPopupResult set = RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, 2, ID_EDIT_FIXED);
    EXPECT_TRUE(set.changed);
    EXPECT_EQ(set.repaint, EditRepaint::GlyphBox);
    EXPECT_EQ(f.Glyph()->NodeAt(2)->Connection(), NODE_FIXED);
    // Comparing the whole list proves that exactly one undo state was asked for, not just that
    // there was one.
    EXPECT_EQ(f.host.tags, std::vector<int32_t>{3});
    ASSERT_NE(f.host.undoState, nullptr);
    // The undo state must hold the glyph as it was before the command: smooth here, while the live
    // node is already fixed. Recording after the change would make undo do nothing.
    EXPECT_EQ(f.host.undoState->NodeAt(2)->Connection(), NODE_SMOOTH);
    // Asking again for what is there changes nothing and records nothing.
    f.host.events.clear();
    EXPECT_FALSE(RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, 2, ID_EDIT_FIXED).changed);
    EXPECT_TRUE(f.host.events.empty());
}

TEST(EditPopup, SelectContourAndSelectNodeToggleWithoutAnUndoStep)
{
    Fixture f(1, CurvedGlyph());
    // A hit on node 5 selects its whole contour, nodes 4 to 6, hence the count of 3. The second
    // call comes in as a hit on the selection and clears the same three nodes.
    EXPECT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, 5, ID_EDIT_SELECT_CONTOUR).changed);
    EXPECT_EQ(f.Glyph()->CountSelectedNodes(), 3);
    EXPECT_TRUE(f.Glyph()->NodeAt(4)->IsSelected());
    EXPECT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_SELECTION, 5, ID_EDIT_SELECT_CONTOUR).changed);
    EXPECT_EQ(f.Glyph()->CountSelectedNodes(), 0);
    const EditPopupResult node = RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, 1, ID_EDIT_SELECT_NODE);
    EXPECT_EQ(node.repaint, EditRepaint::All);
    EXPECT_TRUE(f.Glyph()->NodeAt(1)->IsSelected());
    EXPECT_TRUE(f.host.tags.empty());
    EXPECT_EQ(f.host.events, (std::vector<std::string>{"changed", "changed", "changed"}));
}

TEST(EditPopup, ContourCommandsRenumberAndRepaintEverything)
{
    struct Case {
        uint32_t id;
        int32_t node;
        int32_t nodesAfter;
        ShortPoint firstAfter;
    };
    // Deleting contour 0 takes 4 of the 7 nodes, and the triangle's start (400, 0) becomes node 0.
    // Reversing at node 5 touches contour 1 only, so node 0 stays at (0, 0).
    const std::vector<Case> cases = {
        {ID_EDIT_MAKE_NODE_FIRST, 1, 7, ShortPoint(200, 0)},
        {ID_EDIT_MAKE_CONTOUR_FIRST, 5, 7, ShortPoint(400, 0)},
        {ID_EDIT_DELETE_CONTOUR, 1, 3, ShortPoint(400, 0)},
        {ID_EDIT_REVERSE_CONTOUR, 5, 7, ShortPoint(0, 0)},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh glyph, because these commands renumber nodes and the row's index
        // would otherwise mean another node.
        Fixture f(1, CurvedGlyph());
        const EditPopupResult result = RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, c.node, c.id);
        EXPECT_TRUE(result.changed) << c.id;
        EXPECT_EQ(result.repaint, EditRepaint::All) << c.id;
        EXPECT_EQ(f.Glyph()->NodeCount(), c.nodesAfter) << c.id;
        EXPECT_EQ(Pos(*f.Glyph(), 0), c.firstAfter) << c.id;
        EXPECT_EQ(f.host.tags, std::vector<int32_t>{3}) << c.id;
    }
    // The first contour is first already: nothing is recorded.
    Fixture f(1, CurvedGlyph());
    EXPECT_FALSE(RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, 1, ID_EDIT_MAKE_CONTOUR_FIRST).changed);
    EXPECT_TRUE(f.host.events.empty());
}

TEST(EditPopup, ConvertTurnsLinesIntoCurvesAndBack)
{
    Fixture f(1, CurvedGlyph());
    ASSERT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, 1, ID_EDIT_CONVERT).changed);
    EXPECT_EQ(f.Glyph()->NodeAt(1)->Type(), NODE_CURVE);
    // Node 2 can still be addressed by its old index: converting node 1 changed its type but added
    // no node.
    ASSERT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, 2, ID_EDIT_CONVERT).changed);
    EXPECT_EQ(f.Glyph()->NodeAt(2)->Type(), NODE_LINE);
}

TEST(EditPopup, DeleteRemovesEachKindAndNothingForAKindItCannotDelete)
{
    Fixture f(1, CurvedGlyph());
    // This reference is used after every command below, so the test relies on the commands editing
    // the glyph in place rather than replacing it.
    CGlyph& glyph = *f.Glyph();
    const HintPair a(100, 0), b(300, 0);
    glyph.EnsureGuides().Guides(HINT_AXIS_H).Append(&a, 1);
    glyph.EnsureGuides().Guides(HINT_AXIS_V).Append(&b, 1);
    const HintPair hint(0, 50);
    glyph.EnsureHints().Hints(HINT_AXIS_H).Append(&hint, 1);
    glyph.EnsureHints().EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    f.font.fontGuides = std::make_unique<CGuideSet>(1);
    f.font.fontGuides->Guides(HINT_AXIS_H).Append(&a, 1);

    EXPECT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_H_GUIDE, 0, ID_EDIT_DELETE).changed);
    EXPECT_EQ(glyph.Guides()->Guides(HINT_AXIS_H).Count(), 0);  // the last guide: an empty array
    EXPECT_EQ(glyph.Guides()->Guides(HINT_AXIS_V).Count(), 1);
    EXPECT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_H_HINT, 0, ID_EDIT_DELETE).changed);
    EXPECT_EQ(glyph.Hints()->Hints(HINT_AXIS_H).Count(), 0);
    EXPECT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_V_LINK, 0, ID_EDIT_DELETE).changed);
    // The list is reached through a pointer, so it must still exist, with no rows, after its last
    // link is gone.
    EXPECT_EQ(glyph.Hints()->Links(HINT_AXIS_V)->Count(), 0);
    // Node 5 is a line inside the triangle, so only that node goes, 7 to 6.
    EXPECT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_NODE, 5, ID_EDIT_DELETE).changed);
    EXPECT_EQ(glyph.NodeCount(), 6);
    EXPECT_EQ(f.host.tags, (std::vector<int32_t>{3, 3, 3, 3}));

    // A font guide: removed from the font, a notice, no glyph undo step.
    f.host.events.clear();
    f.host.tags.clear();
    EXPECT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_H_FONT_GUIDE, 0, ID_EDIT_DELETE).changed);
    EXPECT_EQ(f.font.fontGuides->Guides(HINT_AXIS_H).Count(), 0);
    EXPECT_EQ(f.host.events, std::vector<std::string>{"changed"});

    // Metric lines and components cannot be deleted here; missing objects neither.
    f.host.events.clear();
    const std::vector<NodeValue> nodes = Nodes(glyph);
    // The two guide rows rely on the deletions above, which left both lists empty, so index 0 no
    // longer exists. Node 40 is far past the 6 nodes left.
    for (const auto& [kind, index] : std::vector<std::pair<int32_t, int32_t>>{
             {EDIT_HIT_ORIGIN_LINE, 0}, {EDIT_HIT_BASELINE, 0}, {EDIT_HIT_COMPONENT, 0}, {EDIT_HIT_H_GUIDE, 0},
             {EDIT_HIT_NODE, 40}, {EDIT_HIT_H_FONT_GUIDE, 0}})
        EXPECT_FALSE(RunEditPopupCommand(f.Target(), kind, index, ID_EDIT_DELETE).changed) << kind;
    EXPECT_TRUE(f.host.events.empty());
    EXPECT_EQ(Nodes(glyph), nodes);
}

TEST(EditPopup, HintAndLinkCommands)
{
    Fixture f(1, CurvedGlyph());
    CHintSet& hints = f.Glyph()->EnsureHints();
    const HintPair hint(0, 50);
    hints.Hints(HINT_AXIS_H).Append(&hint, 1);
    hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{1, 2});  // y 0 to y 200

    ASSERT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_H_HINT, 0, ID_EDIT_REVERSE_HINT).changed);
    const HintPair reversed = *f.Glyph()->Hints()->Hints(HINT_AXIS_H).Row(0);
    // Reversing keeps the span and swaps its ends: position 0 with width 50 becomes position 0 +
    // 50 = 50 with width -50.
    EXPECT_EQ(reversed.position, 50);
    EXPECT_EQ(reversed.width, -50);
    ASSERT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_H_LINK, 0, ID_EDIT_REVERSE_LINK).changed);
    EXPECT_EQ(f.Glyph()->Hints()->Links(HINT_AXIS_H)->Row(0)->first, 2);
    ASSERT_TRUE(RunEditPopupCommand(f.Target(), EDIT_HIT_H_LINK, 0, ID_EDIT_LINK_TO_HINT).changed);
    EXPECT_EQ(f.Glyph()->Hints()->Links(HINT_AXIS_H)->Count(), 0);
    // The converted link joins the hint added at the start, so 1 + 1 = 2; the link itself is used
    // up.
    EXPECT_EQ(f.Glyph()->Hints()->Hints(HINT_AXIS_H).Count(), 2);
    EXPECT_EQ(f.host.tags, (std::vector<int32_t>{3, 3, 3}));
}

}  // namespace
}  // namespace morvane
