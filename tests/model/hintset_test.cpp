/*
 * Checks stem hints, which are a position and a width per master, and links, which name two
 * outline nodes instead. Axis 1 is horizontal and axis 2 vertical. The tests follow both through
 * their byte forms, conversion into each other by way of the outline, saving links as hints during
 * an edit, merging a component's hints, hit testing and instances. A replacement table refers to
 * hints by index into a collected list, hints first and links after them, so changes to either
 * list have to keep the table in step or clear it.
 */
#include "model/hintset.h"

#include <gtest/gtest.h>

#include <vector>

#include "outline_helpers.h"
#include "model/viewflags.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::ExactStream;
using testing::StreamBytes;

// Gives the packed form of a point that the hit tests expect.
uint32_t P(int16_t x, int16_t y) { return ShortPoint(x, y).Packed(); }

std::vector<uint8_t> HintsBlob(const CHintSet& h)
{
    CByteStream s;
    s.SetGrowable(true);
    h.WriteHints(s);
    return StreamBytes(s);
}

std::vector<uint8_t> LinksBlob(const CHintSet& h)
{
    CByteStream s;
    s.SetGrowable(true);
    h.WriteLinks(s);
    return StreamBytes(s);
}

std::vector<HintReplacementEntry> Table(const CHintSet& h)
{
    const auto& t = h.Replacement();
    return {t.Data(), t.Data() + t.Count()};
}

// A missing link array and an empty one both come out as an empty vector, so tests that must tell
// them apart check Links() for null.
std::vector<HintLink> LinkList(const CHintSet& h, int32_t axis)
{
    const CDynArray<HintLink>* l = h.Links(axis);
    return l ? std::vector<HintLink>(l->Data(), l->Data() + l->Count()) : std::vector<HintLink>{};
}

// A one-master glyph: a stem from y 0 to y 100 (nodes 0..3) and a second
// contour whose bottom lies at y 0 far to the right (nodes 4..5).
COutline StemGlyph()
{
    COutline o;
    AddNode(o, NODE_MOVE, {{0, 0}});
    AddNode(o, NODE_LINE, {{50, 0}});
    AddNode(o, NODE_LINE, {{50, 100}});
    AddNode(o, NODE_LINE, {{0, 100}});
    AddNode(o, NODE_MOVE, {{900, 0}});
    AddNode(o, NODE_QOFFCURVE, {{900, 100}});  // never lies on an edge
    return o;
}

TEST(HintSet, Blobs)
{
    CHintSet h(1);
    h.Hints(1).AppendValue(HintPair(0, 50));
    // One horizontal hint (0x8C) at 0 with width 0xBD - 0x8B = 50, then zero vertical hints and
    // zero table entries.
    EXPECT_EQ(HintsBlob(h), (std::vector<uint8_t>{0x8C, 0x8B, 0xBD, 0x8B, 0x8B}));
    EXPECT_EQ(LinksBlob(h), (std::vector<uint8_t>{0x8B, 0x8B}));

    // Reading a links blob without links deletes both link arrays.
    h.EnsureLinks(1).AppendValue(HintLink{1, 2});
    h.EnsureLinks(2).AppendValue(HintLink{3, 4});
    ExactStream none(std::vector<uint8_t>{0x8B, 0x8B});
    ASSERT_EQ(h.ReadLinks(none.stream), 1);
    EXPECT_EQ(h.Links(1), nullptr);
    EXPECT_EQ(h.Links(2), nullptr);

    // A rich two-master set round-trips, the table kind as an unsigned byte.
    CHintSet rich(2);
    const HintPair a[2] = {{-20, 21}, {700, -20}};
    const HintPair b[2] = {{32767, -32768}, {5, 6}};
    rich.Hints(1).Append(a, 1);
    rich.Hints(2).Append(b, 1);
    rich.Hints(2).Append(a, 1);
    // The entries cover kinds up to 255, which a signed byte would turn negative, and values that
    // are negative or too large for 16 bits.
    for (auto e : {HintReplacementEntry{1, 0}, HintReplacementEntry{255, -40}, HintReplacementEntry{2, 1},
                   HintReplacementEntry{200, 70000}})
        rich.Replacement().AppendValue(e);
    rich.EnsureLinks(2).AppendValue(HintLink{12, -2});
    rich.EnsureLinks(2).AppendValue(HintLink{100000, 3});
    const auto hints = HintsBlob(rich), links = LinksBlob(rich);
    // No horizontal links, then two vertical ones: 0x97 is 12 and 0x89 is -2. 100000 is too large
    // for the short forms, so it takes 0xFF and four bytes, high byte first: 0x000186A0.
    EXPECT_EQ(links, (std::vector<uint8_t>{0x8B, 0x8D, 0x97, 0x89, 0xFF, 0x00, 0x01, 0x86, 0xA0, 0x8E}));
    CHintSet back(2);
    ExactStream hs(hints), ls(links);
    ASSERT_EQ(back.ReadHints(hs.stream), 1);
    ASSERT_EQ(back.ReadLinks(ls.stream), 1);
    EXPECT_EQ(HintsBlob(back), hints);
    EXPECT_EQ(LinksBlob(back), links);
    EXPECT_EQ(Table(back)[1], (HintReplacementEntry{255, -40}));
    EXPECT_EQ(Table(back)[3].kind, 200);
    EXPECT_EQ(back.Links(1), nullptr);

    // Cut short anywhere: refused, and nothing half-read is kept.
    for (size_t n = 0; n < hints.size(); ++n) {
        ExactStream cut(std::vector<uint8_t>(hints.begin(), hints.begin() + n));
        EXPECT_EQ(back.ReadHints(cut.stream), 0) << n;
        EXPECT_EQ(back.Hints(1).Count() + back.Hints(2).Count() + back.Replacement().Count(), 0) << n;
    }
    for (size_t n = 0; n < links.size(); ++n) {
        ExactStream cut(std::vector<uint8_t>(links.begin(), links.begin() + n));
        EXPECT_EQ(back.ReadLinks(cut.stream), 0) << n;
        EXPECT_EQ(back.Links(1), nullptr);
        EXPECT_EQ(back.Links(2), nullptr);
    }
    // In turn: a negative hint count, a negative table count, a count far beyond the data, and a
    // table of three entries with only one number after it.
    for (auto bad : {testing::Numbers({-1}), testing::Numbers({0, 0, -5}), testing::Numbers({50000000, 1, 2}),
                     testing::Numbers({0, 0, 3, 1})}) {
        ExactStream in(bad);
        EXPECT_EQ(back.ReadHints(in.stream), 0);
    }
}

TEST(HintLink, RowsOfLinks)
{
    COutline o;
    // Node i lies at (10 * i, 100 * i), so a row read along the wrong axis is off by a factor of
    // ten.
    for (int16_t i = 0; i < 6; ++i) AddNode(o, i ? NODE_LINE : NODE_MOVE, {{static_cast<int16_t>(i * 10), static_cast<int16_t>(i * 100)}});
    struct Case {
        HintLink link;
        int32_t axis;
        int32_t ok;
        HintPair row;
    } cases[] = {
        {{5, -2}, 1, 1, {500, -20}},
        {{5, -1}, 1, 1, {500, 21}},
        {{5, -7}, 1, 1, {500, 21}},
        {{1, 3}, 1, 1, {100, 200}},
        {{3, 1}, 2, 1, {30, -20}},
        {{-1, 3}, 1, 0, {}},
        {{6, 3}, 1, 0, {}},
        {{1, 6}, 1, 0, {}},
        {{1, 3}, 3, 0, {}},
    };
    for (const auto& c : cases) {
        HintPair row(-9, -9);
        // With two nodes the width is the second coordinate minus the first: link {3, 1} on axis 2
        // gives 30 and 10 - 30 = -20. A negative second index marks a ghost with one node: -2
        // gives width -20, while -1 and also -7 give 21. The refused cases name a node outside 0
        // to 5 or an axis other than 1 and 2.
        EXPECT_EQ(c.link.ToHintRow(o, &row, c.axis), c.ok) << c.link.first << "," << c.link.second;
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.link.first << "," << c.link.second;
        }
    }

    // From a point list: a stale index fails and never grows the list.
    CDynArray<ShortPoint> points;
    points.AppendValue(ShortPoint(1, 10));
    points.AppendValue(ShortPoint(2, 30));
    HintPair out;
    // Axis 1 takes the y values: position 10, width 30 - 10 = 20.
    EXPECT_EQ((HintLink{0, 1}).ToHintAtPoints(points, out, 1), 1);
    EXPECT_EQ(out, HintPair(10, 20));
    EXPECT_EQ((HintLink{1, -2}).ToHintAtPoints(points, out, 2), 1);
    EXPECT_EQ(out, HintPair(2, -20));
    EXPECT_EQ((HintLink{0, 9}).ToHintAtPoints(points, out, 1), 0);
    EXPECT_EQ((HintLink{9, 0}).ToHintAtPoints(points, out, 1), 0);
    // The point-list form is stricter than ToHintRow, which took -7 as a ghost: here a second
    // index of -3 fails.
    EXPECT_EQ((HintLink{0, -3}).ToHintAtPoints(points, out, 1), 0);
    EXPECT_EQ(points.Count(), 2);
}

TEST(HintLink, ShiftsForNodeInsertionAndDeletion)
{
    struct Case {
        HintLink link;
        int32_t result;
        HintLink after;
    } cases[] = {
        {{12, 15}, 0, {10, 13}},
        {{11, 20}, 1, {11, 20}},
        {{20, 10}, 1, {20, 10}},
        {{9, 12}, 0, {9, 10}},
        {{12, -2}, 0, {10, -2}},
        {{3, 5}, 0, {3, 5}},
    };
    for (const auto& c : cases) {
        HintLink l = c.link;
        // Nodes 10 and 11 are deleted. A link that names one of them returns 1 and keeps its
        // values, so the caller can tell it has lost a node. In other links the indices from 12 up
        // drop by 2, as {9, 12} becomes {9, 10}, and a ghost's negative index stays.
        EXPECT_EQ(l.FixForDelete(10, 2), c.result) << c.link.first << "," << c.link.second;
        EXPECT_EQ(l, c.after) << c.link.first << "," << c.link.second;
    }
    HintLink l{4, 7};
    // Three nodes go in at index 5. Indices from 5 up move by 3, so 4 stays and 7 becomes 10;
    // below, 5 itself moves to 8 and the ghost's -1 stays.
    l.ShiftForInsert(5, 3);
    EXPECT_EQ(l, (HintLink{4, 10}));
    l = HintLink{5, -1};
    l.ShiftForInsert(5, 3);
    EXPECT_EQ(l, (HintLink{8, -1}));
    // Indices read from a file may be anything: shifting them saturates.
    l = HintLink{INT32_MAX - 1, 3};
    // A plain sum would overflow, which is undefined for signed integers, so the index stops at
    // INT32_MAX.
    l.ShiftForInsert(0, 6);
    EXPECT_EQ(l, (HintLink{INT32_MAX, 9}));
}

TEST(HintSet, FindReverseAndOverlap)
{
    CHintSet h(2);
    const HintPair a[2] = {{100, 50}, {110, 60}};
    h.Hints(1).Append(a, 1);
    const HintPair reversed[2] = {{150, -50}, {170, -60}};
    const HintPair mixed[2] = {{100, 50}, {170, -60}};
    const HintPair other[2] = {{150, -50}, {170, 60}};
    // A hint matches by its band, from whichever edge it is given: {150, -50} covers the same 100
    // to 150 as {100, 50}. The direction may differ between masters, as in mixed, but every master
    // has to match. In other, master 1 covers 170 to 230 instead of 110 to 170.
    EXPECT_EQ(h.FindHint(1, reversed), 0);
    EXPECT_EQ(h.FindHint(1, mixed), 0);
    EXPECT_EQ(h.FindHint(1, other), -1);
    EXPECT_EQ(h.FindHint(2, a), -1);

    EXPECT_EQ(h.ReverseHint(0, 1), 1);
    // The position moves to the far edge, 110 + 60 = 170, and the width changes sign, so the band
    // stays the same.
    EXPECT_EQ(h.Hints(1).Get(0, 1), HintPair(170, -60));
    EXPECT_EQ(h.ReverseHint(1, 1), 0);  // no such hint

    h.EnsureLinks(2).AppendValue(HintLink{3, 8});
    h.EnsureLinks(2).AppendValue(HintLink{3, -1});
    EXPECT_EQ(h.ReverseLink(0, 2, true), 1);
    EXPECT_EQ(h.Links(2)->Get(0), (HintLink{8, 3}));
    EXPECT_EQ(h.ReverseLink(1, 2, true), 0);  // a ghost link has one node
    EXPECT_EQ(h.ReverseLink(0, 1, true), 0);
    EXPECT_EQ(h.ReverseLink(5, 2, true), 0);
    // The stored link is {8, 3} since the reversal above, so a link is found with its nodes in
    // either order.
    EXPECT_EQ(CHintSet::FindLink(h.Links(2), HintLink{3, 8}), 0);
    EXPECT_EQ(CHintSet::FindLink(nullptr, HintLink{3, 8}), -1);

    struct Case {
        int32_t a0, a1, b0, b1, overlap;
    } cases[] = {
        {0, 50, 50, 80, 0},   // touching
        {0, 50, 49, 79, 1},
        {50, 0, 79, 49, 1},
        {60, 60, 50, 70, 1},  // zero length inside
        {70, 70, 50, 70, 0},  // zero length at the upper end
        {50, 50, 50, 70, 1},
        {0, 10, 20, 30, 0},
    };
    // The ends of a range may come in either order. Once sorted, the upper end does not belong to
    // the range, so 0 to 50 and 50 to 80 only touch. A range of zero length overlaps at the
    // other's lower end but not at its upper one.
    for (const auto& c : cases) EXPECT_EQ(RangesOverlap(c.a0, c.a1, c.b0, c.b1), c.overlap) << c.a0 << " " << c.a1 << " " << c.b0 << " " << c.b1;
}

TEST(HintSet, FindsTheNodesOfAHint)
{
    const COutline o = StemGlyph();
    struct Case {
        HintPair hint;
        int32_t axis;
        int32_t ok;
        HintLink link;
    } cases[] = {
        {{0, 100}, 1, 1, {1, 2}},     // the nearest pair of the stem
        {{100, -100}, 1, 1, {3, 0}},  // a tie keeps the last node on the first edge
        {{0, 50}, 2, 1, {3, 2}},
        {{0, 21}, 1, 1, {4, -1}},     // ghost: bottom edge only
        {{0, -20}, 1, 1, {4, -2}},
        {{121, -21}, 1, 1, {3, -1}},  // ghost found by its other edge
        {{121, -21}, 2, 0, {}},       // only horizontal ghosts go by their other edge
        {{0, 30}, 1, 0, {}},
        {{400, 21}, 1, 0, {}},
    };
    for (const auto& c : cases) {
        // The odd start values make sure that a correct result was really written by the call.
        HintLink l{-5, -5};
        // For {0, 100} the nodes at y 0 are 0, 1 and 4, and those at y 100 are 2 and 3. Pairs 0-3
        // and 1-2 are equally close, and the later first node wins, giving {1, 2}. The widths 21
        // and -20 are ghosts, which need one edge only. {121, -21} finds no node at 121 but finds
        // node 3 at its other edge, 121 - 21 = 100.
        EXPECT_EQ(l.FindNodesForHint(o, &c.hint, c.axis), c.ok) << c.hint.position << "/" << c.hint.width;
        if (c.ok) {
            EXPECT_EQ(l, c.link) << c.hint.position << "/" << c.hint.width;
        }
    }
}

TEST(HintSet, ConvertsBetweenHintsAndLinks)
{
    const COutline o = StemGlyph();
    CHintSet h(1);
    h.Hints(1).AppendValue(HintPair(0, 100));
    h.Hints(1).AppendValue(HintPair(0, 30));
    h.Replacement().AppendValue(HintReplacementEntry{1, 0});

    HintLink found;
    // With the flag false the link is only reported and the set stays as it is; with true below,
    // the hint is removed and the link added.
    EXPECT_EQ(h.ConvertHintToLink(o, 0, 1, false, &found), 1);
    EXPECT_EQ(found, (HintLink{1, 2}));
    EXPECT_EQ(h.Hints(1).Count(), 2);
    // No node lies at y 30, so the hint cannot become a link and stays where it is.
    EXPECT_EQ(h.ConvertHintToLink(o, 1, 1, true), 0);
    EXPECT_EQ(h.ConvertHintToLink(o, 0, 1, true), 1);
    EXPECT_EQ(h.Hints(1).Count(), 1);
    EXPECT_EQ(LinkList(h, 1), (std::vector<HintLink>{{1, 2}}));
    // The entry pointed at hint 0, which has moved, so a kept table would name the wrong hint.
    EXPECT_EQ(h.Replacement().Count(), 0);

    // Nodes 1 and 2 lie at y 0 and 100, which gives the hint (0, 100). It goes to the end of the
    // list, so it does not return to its old index 0.
    EXPECT_EQ(h.ConvertLinkToHint(o, 0, 1), 1);
    EXPECT_EQ(h.Hints(1).Count(), 2);
    EXPECT_EQ(h.Hints(1).Get(1), HintPair(0, 100));
    // The link array is still there, only empty.
    EXPECT_EQ(h.Links(1)->Count(), 0);
    EXPECT_EQ(h.ConvertLinkToHint(o, 0, 1), 0);
    EXPECT_EQ(h.ConvertLinkToHint(o, 0, 2), 0);

    // A link whose band is already a hint adds nothing.
    h.EnsureLinks(1).AppendValue(HintLink{2, 1});
    // The link gives (100, -100), the band of the hint (0, 100) seen from its other edge. That
    // counts as present, so the link is used up and the hint count stays at 2.
    EXPECT_EQ(h.ConvertLinkToHint(o, 0, 1), 1);
    EXPECT_EQ(h.Hints(1).Count(), 2);
}

TEST(HintSet, SavedLinksNest)
{
    const COutline o = StemGlyph();
    CHintSet h(1);
    h.Hints(1).AppendValue(HintPair(0, 30));
    h.EnsureLinks(1).AppendValue(HintLink{1, 2});
    h.EnsureLinks(2).AppendValue(HintLink{3, 2});
    h.Replacement().AppendValue(HintReplacementEntry{1, 0});

    // The first save turns the links into hints and drops the table; the second only raises the
    // depth. Each save needs its own restore, and the last restore brings the links back.
    h.SaveLinks(o);
    h.SaveLinks(o);
    EXPECT_EQ(h.SaveDepth(), 2);
    EXPECT_EQ(h.Links(1), nullptr);
    EXPECT_EQ(h.Hints(1).Count(), 2);
    // The vertical link {3, 2} became the hint (0, 50), from the x values of its nodes.
    EXPECT_EQ(h.Hints(2).Count(), 1);
    EXPECT_EQ(h.Replacement().Count(), 0);

    h.RestoreLinks(o);  // inner level: still held as hints
    EXPECT_EQ(h.Links(1), nullptr);
    EXPECT_EQ(h.Hints(1).Count(), 2);
    h.RestoreLinks(o);
    EXPECT_EQ(h.SaveDepth(), 0);
    EXPECT_EQ(h.SavedCount(1), -1);
    // The links are found again from the hints' coordinates and not from stored node numbers. They
    // come back the same here because {1, 2} and {3, 2} are the pairs that the node search
    // prefers.
    EXPECT_EQ(LinkList(h, 1), (std::vector<HintLink>{{1, 2}}));
    EXPECT_EQ(LinkList(h, 2), (std::vector<HintLink>{{3, 2}}));
    EXPECT_EQ(h.Hints(1).Count(), 1);  // the hint that was a hint stays one
    EXPECT_EQ(h.Hints(2).Count(), 0);
    h.RestoreLinks(o);  // nothing saved: nothing happens
    EXPECT_EQ(LinkList(h, 1).size(), 1u);

    // A set without links has nothing to save.
    CHintSet plain(1);
    plain.SaveLinks(o);
    EXPECT_EQ(plain.SaveDepth(), 0);
    EXPECT_EQ(plain.SavedCount(1), -1);

    // A link that no longer matches after the edit stays a hint.
    COutline moved = StemGlyph();
    h.SaveLinks(o);
    // Nodes 2 and 3 move up to y 105, so no edge is left at 100 for the horizontal hint; node 5 is
    // off the curve and does not count. The x values are unchanged, so the vertical link returns.
    moved.OffsetNodes(0, ShortPoint(0, 5), 2, 2);
    moved.OffsetNodes(0, ShortPoint(0, 5), 3, 3);
    h.RestoreLinks(moved);
    EXPECT_EQ(h.Links(1), nullptr);
    EXPECT_EQ(h.Hints(1).Count(), 2);
    EXPECT_EQ(LinkList(h, 2), (std::vector<HintLink>{{3, 2}}));
}

TEST(HintSet, MergesAComponentsHints)
{
    // The example: two hints and an empty table, merged with one hint at node offset 40.
    CHintSet glyph(1), component(1);
    glyph.Hints(1).AppendValue(HintPair(0, 50));
    glyph.Hints(1).AppendValue(HintPair(100, 50));
    component.Hints(1).AppendValue(HintPair(500, 20));
    EXPECT_EQ(glyph.MergeHints(component, 40), 1);
    // An empty table means that all hints apply, so the glyph's own two are listed first. Entry
    // {255, 40} then starts a new group at the component's first node, and {1, 2} is the
    // component's hint at its new place.
    EXPECT_EQ(Table(glyph), (std::vector<HintReplacementEntry>{{1, 0}, {1, 1}, {255, 40}, {1, 2}}));
    EXPECT_EQ(glyph.Hints(1).Count(), 3);

    // With tables and links on both sides: indices follow the collected
    // lists (hints, then links) and the component's links its nodes.
    CHintSet g(1), c(1);
    g.Hints(1).AppendValue(HintPair(0, 50));
    g.EnsureLinks(1).AppendValue(HintLink{2, 3});
    g.Hints(2).AppendValue(HintPair(10, 10));
    c.Hints(1).AppendValue(HintPair(600, 20));
    c.EnsureLinks(1).AppendValue(HintLink{0, -1});
    c.EnsureLinks(2).AppendValue(HintLink{1, 2});
    for (auto e : {HintReplacementEntry{1, 1}, HintReplacementEntry{2, 0}, HintReplacementEntry{255, 3},
                   HintReplacementEntry{1, 0}, HintReplacementEntry{255, -4}, HintReplacementEntry{7, 9}})
        c.Replacement().AppendValue(e);
    // Kinds 1 and 2 index the horizontal and vertical collected lists. The component's {1, 1} is
    // its link, which lands at index 3, and its {1, 0} becomes {1, 1}. The glyph's own link moves
    // from 1 to 2 because the component's hint now comes before it. Kind 255 carries a node
    // number: 3 becomes 13, and -4 becomes -14, keeping its sign while the distance grows. The
    // kind 7 entry passes unchanged.
    EXPECT_EQ(g.MergeHints(c, 10), 1);
    // Collected horizontal list now: g hint 0, c hint 0, g link 0, c link 0.
    // Collected vertical list: g hint 0, c link 0.
    EXPECT_EQ(Table(g), (std::vector<HintReplacementEntry>{{1, 0}, {1, 2}, {2, 0}, {255, 10}, {1, 3}, {2, 1},
                                                             {255, 13}, {1, 1}, {255, -14}, {7, 9}}));
    EXPECT_EQ(LinkList(g, 1), (std::vector<HintLink>{{2, 3}, {10, -1}}));
    EXPECT_EQ(LinkList(g, 2), (std::vector<HintLink>{{11, 12}}));

    // Into an empty set: a copy, moved to the component's nodes.
    CHintSet empty(1);
    // With no hints of its own, the set takes the component's table without entries put in front,
    // so {2, 0} keeps its index and only node numbers move by 10.
    EXPECT_EQ(empty.MergeHints(c, 10), 1);
    EXPECT_EQ(LinkList(empty, 2), (std::vector<HintLink>{{11, 12}}));
    EXPECT_EQ(Table(empty)[2], (HintReplacementEntry{255, 13}));
    EXPECT_EQ(Table(empty)[1], (HintReplacementEntry{2, 0}));

    CHintSet nothing(1);
    // Nothing is merged from an empty set, nor below from one with another number of masters,
    // since its rows would not fit.
    EXPECT_EQ(glyph.MergeHints(nothing, 5), 0);
    CHintSet twoMasters(2);
    twoMasters.Hints(1).AppendValue(HintPair(1, 1));
    EXPECT_EQ(glyph.MergeHints(twoMasters, 5), 0);
    EXPECT_EQ(glyph.Hints(1).Count(), 3);
}

TEST(HintSet, CollectedListsAndTableChecks)
{
    const COutline o = StemGlyph();
    CHintSet h(1), chained(1);
    chained.Hints(1).AppendValue(HintPair(7, 7));
    chained.EnsureLinks(1).AppendValue(HintLink{0, 3});
    h.Hints(1).AppendValue(HintPair(0, 30));
    h.EnsureLinks(1).AppendValue(HintLink{1, 2});
    h.EnsureLinks(1).AppendValue(HintLink{40, 2});  // names no node: keeps its place as zeros
    h.Hints(2).AppendValue(HintPair(0, 50));

    CDynArray<CollectedHintRow> hr, vr;
    h.CollectHints(&o, hr, vr, &chained);
    // The order is the chained set's hints, this set's hints, then this set's links. The chained
    // set's own link is left out.
    ASSERT_EQ(hr.Count(), 4);
    EXPECT_EQ(hr.Get(0).pairs[0], HintPair(7, 7));
    EXPECT_EQ(hr.Get(1).pairs[0], HintPair(0, 30));
    EXPECT_EQ(hr.Get(2).pairs[0], HintPair(0, 100));
    EXPECT_EQ(hr.Get(3).pairs[0], HintPair(0, 0));
    ASSERT_EQ(vr.Count(), 1);
    // Without an outline the links cannot be placed, so only hints are collected. The lists are
    // filled afresh, not added to.
    h.CollectHints(nullptr, hr, vr);
    EXPECT_EQ(hr.Count(), 1);
    // One hint and two links; the link that names no node counts too, so the indices of this count
    // match those of the collected list.
    EXPECT_EQ(h.CollectedCount(&o, 1), 3);
    EXPECT_EQ(h.CollectedCount(nullptr, 1), 1);

    h.Replacement().AppendValue(HintReplacementEntry{1, 2});
    h.Replacement().AppendValue(HintReplacementEntry{255, 99});
    h.Replacement().AppendValue(HintReplacementEntry{2, 0});
    // The arguments are the lengths of the horizontal and vertical lists. Index 2 needs at least
    // three horizontal rows and index 0 one vertical row, so the two calls below fail. The 99 of
    // kind 255 is a node number and is not held against either length.
    EXPECT_EQ(h.CheckReplacement(3, 1), 1);
    EXPECT_EQ(h.CheckReplacement(2, 1), 0);
    EXPECT_EQ(h.CheckReplacement(3, 0), 0);
    h.Replacement().AppendValue(HintReplacementEntry{1, -1});
    EXPECT_EQ(h.CheckReplacement(3, 1), 0);
}

TEST(HintSet, HitTests)
{
    COutline o(2);
    AddNode(o, NODE_MOVE, {{0, 0}, {0, 10}});
    AddNode(o, NODE_LINE, {{0, 100}, {0, 130}});
    CHintSet h(2);
    // In master 0 the hint spans 200 to 250, in master 1 300 to 370.
    const HintPair a[2] = {{200, 50}, {300, 70}};
    h.Hints(1).Append(a, 1);
    h.EnsureLinks(1).AppendValue(HintLink{0, 1});

    CMasterContext c;
    int32_t edge = -1, value = 0;
    EXPECT_EQ(h.HitTestHints(c, 2, P(0, 250), 1), -1);  // hints not shown
    c.viewFlags = VIEW_HINTS;
    // The edge is 0 for the hint's position and 1 for position plus width; 251 is within 2 of the
    // far edge at 250. A point between the edges, such as 225 below, hits nothing.
    EXPECT_EQ(h.HitTestHints(c, 2, P(0, 251), 1, &edge, &value), 0);
    EXPECT_EQ(edge, 1);
    EXPECT_EQ(value, 250);
    EXPECT_EQ(h.HitTestHints(c, 2, P(0, 199), 1, &edge, &value), 0);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(value, 200);
    EXPECT_EQ(h.HitTestHints(c, 2, P(0, 225), 1), -1);
    EXPECT_EQ(h.HitTestHints(c, 2, P(200, 0), 2), -1);
    EXPECT_EQ(h.HitTestLinks(c, o, 2, P(0, 99), 1, &edge, &value), 0);
    EXPECT_EQ(edge, 1);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(h.HitTestLinks(c, o, 2, P(0, 99), 2), -1);  // no vertical links

    // Blended: the rows are blended, not read at master -1.
    WeightVector w = WeightVector::ConstructWithCount(2);
    w.weights[0] = w.weights[1] = 0.5;
    c.masterIndex = -1;
    c.weights = &w;
    // Half of each master gives position 250 and width 60, so the far edge is at 310. The link's
    // nodes blend to (0 + 10) / 2 = 5 and (100 + 130) / 2 = 115.
    EXPECT_EQ(h.HitTestHints(c, 0, P(0, 310), 1, &edge, &value), 0);
    EXPECT_EQ(value, 310);
    EXPECT_EQ(h.HitTestLinks(c, o, 0, P(0, 5), 1, &edge, &value), 0);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(h.HitTestLinks(c, o, 0, P(0, 115), 1, &edge, &value), 0);
    EXPECT_EQ(edge, 1);
    EXPECT_EQ(value, 115);
    c.weights = nullptr;
    // The reach of 1000 rules out distance as the cause of a miss: a blend without weights and a
    // master that does not exist are refused by themselves.
    EXPECT_EQ(h.HitTestHints(c, 1000, P(0, 310), 1), -1);
    EXPECT_EQ(h.HitTestLinks(c, o, 1000, P(0, 5), 1), -1);
    c.masterIndex = 2;
    EXPECT_EQ(h.HitTestHints(c, 1000, P(0, 310), 1), -1);

    // Links placed by a point list, which a stale link does not grow.
    c.masterIndex = 0;
    CDynArray<ShortPoint> points;
    points.AppendValue(ShortPoint(0, 40));
    h.EnsureLinks(1).AppendValue(HintLink{0, -1});
    // Link 0 names point 1, which the list does not have, and is passed over. Link 1 is a ghost on
    // the point at y 40, so its far edge is at 40 + 21 = 61.
    EXPECT_EQ(h.HitTestLinksAt(c, points, 1, P(0, 61), 1, &edge, &value), 1);
    EXPECT_EQ(value, 61);
    EXPECT_EQ(points.Count(), 1);
}

TEST(HintSet, AssignInstancesAndMasterCopies)
{
    CHintSet h(2);
    const HintPair a[2] = {{100, 20}, {201, 41}};
    h.Hints(1).Append(a, 1);
    h.Hints(2).Append(a, 1);
    h.EnsureLinks(2).AppendValue(HintLink{4, 5});
    h.Replacement().AppendValue(HintReplacementEntry{1, 0});

    CHintSet copy(1);
    copy.Assign(&h);
    EXPECT_EQ(copy.MasterCount(), 2);
    EXPECT_EQ(copy.Hints(2).Get(0, 1), HintPair(201, 41));
    EXPECT_EQ(LinkList(copy, 2), (std::vector<HintLink>{{4, 5}}));
    EXPECT_EQ(copy.Links(1), nullptr);
    EXPECT_EQ(copy.Replacement().Count(), 1);
    // Assigning null goes back to one master and drops hints and links, but the replacement table
    // stays.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.MasterCount(), 1);
    EXPECT_EQ(copy.Hints(1).Count(), 0);
    EXPECT_EQ(copy.Links(2), nullptr);
    EXPECT_EQ(copy.Replacement().Count(), 1);

    CHintSet inst;
    WeightVector w = WeightVector::ConstructWithCount(2);
    w.weights[0] = w.weights[1] = 0.5;
    inst.ConstructInstance(h, -1, &w);
    EXPECT_EQ(inst.MasterCount(), 1);
    EXPECT_EQ(inst.Hints(1).Get(0), HintPair(150, 30));  // 150.5 -> 150, 30.5 -> 30
    // Links name nodes and hold no values per master, so they are copied as they are; the table is
    // not carried over.
    EXPECT_EQ(LinkList(inst, 2), (std::vector<HintLink>{{4, 5}}));
    EXPECT_EQ(inst.Replacement().Count(), 0);
    inst.ConstructInstance(h, 1, nullptr);
    EXPECT_EQ(inst.Hints(2).Get(0), HintPair(201, 41));
    // A blend without weights leaves no hints, while the links are still copied.
    inst.ConstructInstance(h, -1, nullptr);
    EXPECT_EQ(inst.Hints(1).Count(), 0);
    EXPECT_EQ(LinkList(inst, 2).size(), 1u);

    // Master 1's values overwrite those of master 0 on both axes.
    h.CopyMasterToAll(1);
    EXPECT_EQ(h.Hints(1).Get(0, 0), HintPair(201, 41));
    EXPECT_EQ(h.Hints(2).Get(0, 0), HintPair(201, 41));
}

}  // namespace
}  // namespace morvane
