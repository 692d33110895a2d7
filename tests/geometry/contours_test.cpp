#include "geometry/contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geometry/editstate.h"
#include "model/glyph_helpers.h"
#include "model/mastercontext.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::AddSquare;
using testing::NodeValue;
using testing::Nodes;
using testing::Pos;

// A node value of a one-master outline.
NodeValue N(uint16_t header, std::initializer_list<ShortPoint> points) { return NodeValue{header, points}; }

// Two contours: a square (nodes 0..3) and a triangle (4..6).
std::unique_ptr<CGlyph> TwoContours()
{
    auto g = std::make_unique<CGlyph>();
    AddSquare(*g, 0, 0);
    AddNode(*g, NODE_MOVE, {{300, 0}});
    AddNode(*g, NODE_LINE, {{400, 0}});
    AddNode(*g, NODE_LINE, {{350, 80}});
    return g;
}

TEST(Contours, Numbering)
{
    auto g = TwoContours();
    EXPECT_EQ(ContourCount(*g), 2);
    const int32_t contourOf[] = {0, 0, 0, 0, 1, 1, 1};
    for (int32_t n = 0; n < 7; ++n) EXPECT_EQ(ContourIndexOfNode(*g, n), contourOf[n]) << n;
    EXPECT_EQ(ContourIndexOfNode(*g, 7), -1);
    EXPECT_EQ(ContourIndexOfNode(*g, -1), -1);
    EXPECT_EQ(NodeOfContour(*g, 0), 0);
    EXPECT_EQ(NodeOfContour(*g, 1), 4);
    EXPECT_EQ(NodeOfContour(*g, 2), -1);
    EXPECT_EQ(NodeOfContour(*g, -1), -1);
}

TEST(Contours, SetContourStartOfASquare)
{
    auto g = TwoContours();
    g->EnsureTTData();
    EXPECT_EQ(SetContourStart(*g, 2), 1);
    EXPECT_EQ(g->TTData(), nullptr);
    const std::vector<NodeValue> expected = {
        N(NODE_MOVE, {{100, 100}}), N(NODE_LINE, {{0, 100}}), N(NODE_LINE, {{0, 0}}), N(NODE_LINE, {{100, 0}}),
        N(NODE_MOVE, {{300, 0}}), N(NODE_LINE, {{400, 0}}), N(NODE_LINE, {{350, 80}})};
    EXPECT_EQ(Nodes(*g), expected);
    // A contour's first node, an off-curve point and a missing node change nothing.
    for (int32_t n : {0, 4, 7, -1}) EXPECT_EQ(SetContourStart(*g, n), 0) << n;
    EXPECT_EQ(Nodes(*g), expected);
}

TEST(Contours, SetContourStartAtACurveAndAtAnOffCurvePoint)
{
    CGlyph g;
    AddNode(g, NODE_MOVE, {{0, 0}});
    AddNode(g, NODE_LINE, {{100, 0}});
    AddNode(g, NODE_CURVE | NODE_SMOOTH, {{100, 100}, {150, 20}, {150, 80}});
    AddNode(g, NODE_QOFFCURVE, {{50, 150}});
    EXPECT_EQ(SetContourStart(g, 3), 0);
    EXPECT_EQ(SetContourStart(g, 2), 1);
    // The curve stays the last segment, arriving at the new start.
    EXPECT_EQ(Nodes(g), (std::vector<NodeValue>{N(NODE_MOVE, {{100, 100}}), N(NODE_QOFFCURVE, {{50, 150}}),
                                                N(NODE_LINE, {{0, 0}}), N(NODE_LINE, {{100, 0}}),
                                                N(NODE_CURVE | NODE_SMOOTH, {{100, 100}, {150, 20}, {150, 80}})}));
}

TEST(Contours, SetContourStartKeepsLinks)
{
    auto g = TwoContours();
    CHintSet& h = g->EnsureHints();
    h.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});  // x 0 .. 100
    h.Replacement().AppendValue(HintReplacementEntry{HINT_REPL_V, 0});
    SetContourStart(*g, 2);
    ASSERT_NE(h.Links(HINT_AXIS_V), nullptr);
    ASSERT_EQ(h.Links(HINT_AXIS_V)->Count(), 1);
    HintPair row;
    ASSERT_EQ(h.Links(HINT_AXIS_V)->Get(0).ToHintRow(*g, &row, HINT_AXIS_V), 1);
    EXPECT_EQ(row, HintPair(0, 100));
    EXPECT_EQ(h.Hints(HINT_AXIS_V).Count(), 0);
    EXPECT_EQ(h.Replacement().Count(), 0);
}

TEST(Contours, ReverseContour)
{
    CGlyph g;
    AddNode(g, NODE_MOVE | NODE_SELECTED, {{0, 0}});
    AddNode(g, NODE_LINE | NODE_SMOOTH, {{100, 0}});
    AddNode(g, NODE_CURVE | NODE_FIXED, {{100, 100}, {130, 20}, {130, 80}});
    AddNode(g, NODE_LINE, {{0, 100}});
    ReverseContour(g, 1);
    // Every segment runs the other way; the marks stay with their points.
    EXPECT_EQ(Nodes(g), (std::vector<NodeValue>{N(NODE_MOVE, {{0, 100}}), N(NODE_LINE | NODE_FIXED, {{100, 100}}),
                                                N(NODE_CURVE | NODE_SMOOTH, {{100, 0}, {130, 80}, {130, 20}}),
                                                N(NODE_LINE | NODE_SELECTED, {{0, 0}})}));
}

TEST(Contours, ReverseAQuadraticContour)
{
    CGlyph g;
    AddNode(g, NODE_MOVE, {{0, 0}});
    AddNode(g, NODE_QOFFCURVE, {{50, -50}});
    AddNode(g, NODE_LINE | NODE_SMOOTH, {{100, 0}});
    AddNode(g, NODE_QOFFCURVE, {{50, 50}});
    ReverseContour(g, 0);
    // The start point and the off-curve points stay.
    EXPECT_EQ(Nodes(g), (std::vector<NodeValue>{N(NODE_MOVE, {{0, 0}}), N(NODE_QOFFCURVE, {{50, 50}}),
                                                N(NODE_LINE | NODE_SMOOTH, {{100, 0}}), N(NODE_QOFFCURVE, {{50, -50}})}));
}

TEST(Contours, ReversingTwiceGivesTheContourBack)
{
    using Contour = std::vector<std::pair<uint16_t, std::vector<ShortPoint>>>;
    const Contour contours[] = {
        {{NODE_MOVE | NODE_SMOOTH | NODE_SELECTED, {{0, 0}, {1, 1}}},
         {NODE_LINE | NODE_FIXED, {{100, 0}, {101, 1}}},
         {NODE_CURVE | NODE_SELECTED, {{100, 100}, {101, 101}, {150, 10}, {151, 11}, {150, 90}, {151, 91}}},
         {NODE_CURVE | NODE_SMOOTH, {{0, 100}, {1, 101}, {50, 150}, {51, 151}, {10, 140}, {11, 141}}}},
        {{NODE_MOVE, {{0, 0}, {0, 0}}},
         {NODE_QOFFCURVE | NODE_SELECTED, {{50, -50}, {50, -60}}},
         {NODE_QOFFCURVE, {{80, -20}, {80, -30}}},
         {NODE_LINE | NODE_SMOOTH, {{100, 0}, {110, 0}}},
         {NODE_QOFFCURVE, {{50, 50}, {50, 60}}}},
        {{NODE_MOVE, {{7, 7}, {7, 7}}}},
        {{NODE_MOVE | NODE_FIXED, {{0, 0}, {0, 0}}}, {NODE_CURVE, {{0, 10}, {0, 10}, {5, 5}, {5, 5}, {6, 6}, {6, 6}}}},
    };
    for (const Contour& contour : contours) {
        CGlyph g(2);
        AddSquare(g, 500, 500);  // a contour before and after the one reversed
        for (const auto& [header, points] : contour) {
            NodeBuffer b;
            OutlineNode* n = b.Set(header, 2);
            for (size_t i = 0; i < points.size(); ++i) n->Points()[i] = points[i];
            g.AppendNode(n);
        }
        AddSquare(g, -500, -500);
        const std::vector<NodeValue> before = Nodes(g);
        const int32_t last = 4 + static_cast<int32_t>(contour.size()) - 1;
        ReverseContour(g, last);
        if (contour.size() > 2) {
            EXPECT_NE(Nodes(g), before);
        }
        ReverseContour(g, 4);
        EXPECT_EQ(Nodes(g), before);
    }
}

// The points of one contour in drawing order, each with its on-curve flag
// and (for a node's own point) its selection and connection marks.
struct DrawnPoint {
    std::vector<ShortPoint> masters;
    bool onCurve;
    uint16_t marks;
    friend bool operator==(const DrawnPoint&, const DrawnPoint&) = default;
};

std::vector<DrawnPoint> DrawnPoints(const COutline& o, int32_t first, int32_t last)
{
    const int32_t m = o.MasterCount();
    std::vector<DrawnPoint> out;
    auto point = [&](const OutlineNode* n, int32_t j) {
        std::vector<ShortPoint> p;
        for (int32_t k = 0; k < m; ++k) p.push_back(n->Point(j, k, m));
        return p;
    };
    for (int32_t i = first; i <= last; ++i) {
        const OutlineNode* n = o.NodeAt(i);
        if (n->Type() == NODE_CURVE) {
            out.push_back({point(n, 1), false, 0});
            out.push_back({point(n, 2), false, 0});
        }
        out.push_back({point(n, 0), n->Type() != NODE_QOFFCURVE, static_cast<uint16_t>(n->header & kNodePositionMarks)});
    }
    return out;
}

TEST(Contours, ReversedContoursAreDrawnBackwards)
{
    std::mt19937 random(20240607);
    auto coordinate = [&] { return static_cast<int16_t>(std::uniform_int_distribution<int32_t>(-2000, 2000)(random)); };
    const uint16_t marks[] = {0, NODE_SELECTED, NODE_SMOOTH, NODE_FIXED | NODE_SELECTED};
    for (int32_t trial = 0; trial < 300; ++trial) {
        CGlyph g(2);
        AddSquare(g, 500, 500);
        const int32_t length = std::uniform_int_distribution<int32_t>(1, 12)(random);
        uint8_t previous = NODE_MOVE;
        for (int32_t i = 0; i < length; ++i) {
            uint8_t type = NODE_MOVE;
            if (i > 0) {
                const uint8_t kinds[] = {NODE_LINE, NODE_CURVE, NODE_QOFFCURVE};
                do {
                    type = kinds[random() % 3];
                } while (type == NODE_CURVE && previous == NODE_QOFFCURVE);  // no curve right after an off-curve point
            }
            NodeBuffer b;
            OutlineNode* n = b.Set(static_cast<uint16_t>(type | (type == NODE_QOFFCURVE ? 0 : marks[random() % 4])), 2);
            for (int32_t j = 0; j < n->PointCount() * 2; ++j) n->Points()[j] = ShortPoint(coordinate(), coordinate());
            g.AppendNode(n);
            previous = type;
        }
        const std::vector<NodeValue> before = Nodes(g);
        std::vector<DrawnPoint> drawn = DrawnPoints(g, 4, 3 + length);
        ReverseContour(g, 4);
        const int32_t end = g.ContourEnd(4);
        std::vector<DrawnPoint> reversed = DrawnPoints(g, 4, end);
        // A contour closing through its start with a quadratic run keeps its
        // start, and then ends with an explicit line back to it.
        if (end == 4 + length) {
            ASSERT_EQ(reversed.back().masters, reversed.front().masters) << trial;
            reversed.pop_back();
        }
        // The same closed path backwards, starting at some point of it.
        std::reverse(drawn.begin(), drawn.end());
        ASSERT_EQ(reversed.size(), drawn.size()) << trial;
        auto start = std::find(drawn.begin(), drawn.end(), reversed[0]);
        ASSERT_NE(start, drawn.end()) << trial;
        std::rotate(drawn.begin(), start, drawn.end());
        EXPECT_EQ(reversed, drawn) << trial;
        ReverseContour(g, end);
        EXPECT_EQ(Nodes(g), before) << trial;
    }
}

TEST(Contours, ReverseKeepsLinks)
{
    auto g = TwoContours();
    g->EnsureHints().EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{4, 6});  // y 0 .. 80
    ReverseContour(*g, 5);
    ASSERT_EQ(g->Hints()->Links(HINT_AXIS_H)->Count(), 1);
    HintPair row;
    ASSERT_EQ(g->Hints()->Links(HINT_AXIS_H)->Get(0).ToHintRow(*g, &row, HINT_AXIS_H), 1);
    EXPECT_EQ(row, HintPair(0, 80));
}

// Three squares at x 0, 200 and 400; contour k's first node is at (200k, 0).
std::unique_ptr<CGlyph> ThreeSquares()
{
    auto g = std::make_unique<CGlyph>();
    for (int16_t x : {0, 200, 400}) AddSquare(*g, x, 0);
    return g;
}

std::vector<int16_t> ContourOrder(const CGlyph& g)
{
    std::vector<int16_t> starts;
    for (int32_t k = 0; NodeOfContour(g, k) >= 0; ++k) starts.push_back(Pos(g, NodeOfContour(g, k)).x);
    return starts;
}

TEST(Contours, MoveContour)
{
    struct Case {
        int32_t node, target, result;
        std::vector<int16_t> order;
    };
    const Case cases[] = {
        {8, 0, 1, {400, 0, 200}},   // contour 2 goes first
        {1, 2, 1, {200, 400, 0}},   // contour 0 goes after contour 2
        {1, 1, 1, {200, 0, 400}},
        {5, 0, 1, {200, 0, 400}},
        {5, 1, 0, {0, 200, 400}},   // it is there already
        {5, 3, 0, {0, 200, 400}},   // no such contour
        {5, 70, 0, {0, 200, 400}},
        {5, -1, 1, {0, 400, 200}},  // to the end
        {12, 0, 0, {0, 200, 400}},  // no such node
        {-1, 0, 0, {0, 200, 400}},
    };
    for (const Case& c : cases) {
        auto g = ThreeSquares();
        EXPECT_EQ(MoveContour(*g, c.node, c.target), c.result) << c.node << " " << c.target;
        EXPECT_EQ(ContourOrder(*g), c.order) << c.node << " " << c.target;
        EXPECT_EQ(g->NodeCount(), 12);
    }
}

// A font of one-master glyphs for decomposition: glyph 1 is a square with a
// horizontal hint, glyph 2 a composite of glyph 1.
struct Font : testing::TestFont {
    explicit Font(int32_t masters = 1) : TestFont(4, masters)
    {
        AddSquare((*this)[1], 0, 0);
        std::vector<HintPair> row(static_cast<size_t>(masters), HintPair(0, 100));
        (*this)[1].EnsureHints().Hints(HINT_AXIS_H).Append(row.data(), 1);
        CGlyphComponent c;
        c.glyphIndex = 1;
        c.offsets[0] = ShortPoint(0, 1000);
        (*this)[2].EnsureComponents().AppendValue(c);
    }
};

TEST(Decompose, ComponentWithOffsetAndScale)
{
    Font font(2);
    CGlyph g(2);
    AddNode(g, NODE_MOVE, {{-5, -5}, {-5, -5}});
    g.EnsureHints().Hints(HINT_AXIS_H).AppendValue(HintPair(-5, 21));
    CGlyphComponent c;
    c.glyphIndex = 1;
    c.offsets[0] = ShortPoint(100, 0);
    c.scales[0] = ScalePair{0.5, 0.5};
    g.EnsureComponents().AppendValue(c);
    c.glyphIndex = 9;
    g.EnsureComponents().AppendValue(c);
    g.EnsureTTData();

    EXPECT_EQ(g.DecomposeComponent(1, font.List()), 0);  // index 9 is not in the font
    EXPECT_NE(g.TTData(), nullptr);
    EXPECT_EQ(g.DecomposeComponent(0, font.List()), 1);
    EXPECT_EQ(g.TTData(), nullptr);
    ASSERT_EQ(g.NodeCount(), 5);
    // Master 0 is halved and moved right by 100; master 1 (no offset or scale) is the square.
    const ShortPoint master0[] = {{100, 0}, {150, 0}, {150, 50}, {100, 50}};
    const ShortPoint master1[] = {{10, 0}, {110, 0}, {110, 100}, {10, 100}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Pos(g, i + 1, 0), master0[i]) << i;
        EXPECT_EQ(Pos(g, i + 1, 1), master1[i]) << i;
    }
    ASSERT_EQ(g.ComponentCount(), 1);
    EXPECT_EQ(g.Components()->Get(0).glyphIndex, 9);
    // The component's hint joins, halved in master 0, as a group of its own.
    EXPECT_EQ(g.Hints()->Hints(HINT_AXIS_H).Get(1, 0), HintPair(0, 50));
    EXPECT_EQ(g.Hints()->Hints(HINT_AXIS_H).Get(1, 1), HintPair(0, 100));
    EXPECT_GT(g.Hints()->Replacement().Count(), 0);
    EXPECT_EQ(g.HasOverlappingHints(), 0);

    EXPECT_EQ(g.DecomposeComponent(0, GlyphList()), 0);
    EXPECT_EQ(g.DecomposeComponent(3, font.List()), 0);
}

TEST(Decompose, DecomposeAllKeepsWhatItCannotResolve)
{
    Font font;
    font.Replace(3, std::make_unique<CGlyph>(2));  // another master count
    CGlyph g;
    for (int32_t index : {1, 7, 0, 3, 2, -1}) {
        CGlyphComponent c;
        c.glyphIndex = index;
        g.EnsureComponents().AppendValue(c);
    }
    font.pointers[0] = nullptr;  // an empty entry
    EXPECT_EQ(g.DecomposeAll(font.List()), 2);
    std::vector<int32_t> left;
    for (int32_t i = 0; i < g.ComponentCount(); ++i) left.push_back(g.Components()->Get(i).glyphIndex);
    EXPECT_EQ(left, (std::vector<int32_t>{7, 0, 3, -1}));
    // Glyph 1's square, then glyph 2's: the composite's own component placed at y 1000.
    ASSERT_EQ(g.NodeCount(), 8);
    EXPECT_EQ(Pos(g, 4), ShortPoint(0, 1000));
    EXPECT_EQ(g.DecomposeAll(GlyphList()), 0);
    EXPECT_EQ(g.ComponentCount(), 4);

    CGlyph all;
    CGlyphComponent c;
    c.glyphIndex = 2;
    all.EnsureComponents().AppendValue(c);
    EXPECT_EQ(all.DecomposeAll(font.List()), 1);
    EXPECT_EQ(all.Components(), nullptr);
    EXPECT_EQ(all.NodeCount(), 4);
}

TEST(Decompose, ReferencesInACircleStay)
{
    Font font;
    CGlyphComponent c;
    c.glyphIndex = 3;
    font[3].EnsureComponents().AppendValue(c);  // glyph 3 refers to itself
    CGlyph g;
    g.EnsureComponents().AppendValue(c);
    EXPECT_EQ(g.DecomposeAll(font.List()), 0);
    EXPECT_EQ(g.ComponentCount(), 1);
    EXPECT_EQ(font[3].DecomposeAll(font.List()), 0);
    EXPECT_EQ(font[3].ComponentCount(), 1);

    // Glyph 0 refers to glyph 2 (a composite of glyph 1) and to glyph 3,
    // glyph 3 to glyph 0: a circle of two.
    font[3].Components()->Get(0).glyphIndex = 0;
    c.glyphIndex = 2;
    font[0].EnsureComponents().AppendValue(c);
    c.glyphIndex = 3;
    font[0].EnsureComponents().AppendValue(c);
    EXPECT_EQ(font[0].DecomposeAll(font.List()), 1);
    EXPECT_EQ(font[0].ComponentCount(), 1);
    EXPECT_EQ(font[0].NodeCount(), 4);
}

TEST(Decompose, ComponentsThatWouldTakeTooMuchStay)
{
    // Each glyph is four copies of the next, twelve levels deep: 4^12
    // copies of the last glyph's square.
    testing::TestFont font(13);
    AddSquare(font[12], 0, 0);
    for (int32_t k = 0; k < 12; ++k) {
        for (int16_t j = 0; j < 4; ++j) {
            CGlyphComponent c;
            c.glyphIndex = k + 1;
            c.offsets[0] = ShortPoint(static_cast<int16_t>(j * 100), 0);
            font[k].EnsureComponents().AppendValue(c);
        }
    }
    CGlyph g;
    CGlyphComponent c;
    c.glyphIndex = 0;
    g.EnsureComponents().AppendValue(c);
    EXPECT_EQ(g.DecomposeAll(font.List()), 0);
    EXPECT_EQ(g.ComponentCount(), 1);
    // A few levels are decomposed as usual.
    c.glyphIndex = 9;
    CGlyph shallow;
    shallow.EnsureComponents().AppendValue(c);
    EXPECT_EQ(shallow.DecomposeAll(font.List()), 1);
    EXPECT_EQ(shallow.NodeCount(), 4 * 64);
}

TEST(Decompose, TheNodesMadeAreCountedAgainstABudget)
{
    // Glyph 1 has 100 nodes, glyph 2 1000; a composite of 1000 references to
    // glyph 1 makes 100,000 nodes and copies them once more into itself.
    testing::TestFont font(3);
    for (int16_t k = 0; k < 25; ++k) AddSquare(font[1], static_cast<int16_t>(k * 10), 0);
    for (int16_t k = 0; k < 250; ++k) AddSquare(font[2], static_cast<int16_t>(k * 10), 0);
    ASSERT_EQ(font[1].NodeCount(), 100);
    const auto composite = [](int32_t glyph, int32_t references) {
        auto g = std::make_unique<CGlyph>();
        CGlyphComponent c;
        c.glyphIndex = glyph;
        g->EnsureComponents().Reserve(references);
        for (int32_t k = 0; k < references; ++k) g->EnsureComponents().AppendValue(c);
        return g;
    };
    constexpr int64_t kMade = 2 * 100 * 1000;
    constexpr int64_t kBudget = 2 * kMade + 50000;

    int64_t left = kBudget;
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<CGlyph> g = composite(1, 1000);
        EXPECT_EQ(g->DecomposeAll(font.List(), left), 1000);
        EXPECT_EQ(g->NodeCount(), 100 * 1000);
        EXPECT_EQ(left, kBudget - (round + 1) * kMade);
    }
    // What is left does not take a third: refused, the glyph as it was.
    std::unique_ptr<CGlyph> third = composite(1, 1000);
    EXPECT_EQ(third->DecomposeAll(font.List(), left), -1);
    EXPECT_EQ(left, kBudget - 2 * kMade);
    EXPECT_EQ(third->NodeCount(), 0);
    EXPECT_EQ(third->ComponentCount(), 1000);
    // The parts' own nodes, made and appended, are the least a
    // decomposition takes: what passes it is refused before anything is made.
    for (const auto& [budget, expected] : {std::pair{int64_t{599}, -1}, std::pair{int64_t{600}, 3}}) {
        std::unique_ptr<CGlyph> g = composite(1, 3);
        int64_t small = budget;
        EXPECT_EQ(g->DecomposeAll(font.List(), small), expected) << budget;
        EXPECT_EQ(small, expected < 0 ? budget : 0) << budget;
    }
    // Without a budget of its own one decomposition has the font's: 4000
    // references to 1000 nodes stay; a few are made outline.
    std::unique_ptr<CGlyph> huge = composite(2, 4000);
    EXPECT_EQ(huge->DecomposeAll(font.List()), 0);
    EXPECT_EQ(huge->ComponentCount(), 4000);
    EXPECT_EQ(huge->NodeCount(), 0);
    std::unique_ptr<CGlyph> small = composite(2, 3);
    EXPECT_EQ(small->DecomposeAll(font.List()), 3);
    EXPECT_EQ(small->NodeCount(), 3000);
}

TEST(Decompose, AGlyphThatIsItsComponentTakesItsInstructions)
{
    Font font;
    const uint8_t program[] = {0xB0, 0x00};
    font[1].SetHintCommands(program, 2);
    for (auto [offset, expected] : {std::pair{ShortPoint(0, 0), true}, {ShortPoint(1, 0), false}}) {
        CGlyph g;
        CGlyphComponent c;
        c.glyphIndex = 1;
        c.offsets[0] = offset;
        g.EnsureComponents().AppendValue(c);
        g.DecomposeAll(font.List());
        EXPECT_EQ(g.HintCommands() != nullptr, expected);
    }
}

TEST(Decompose, EveryComponentIsMadeOutlineOrTheGlyphIsRefusedWithTheReason)
{
    for (size_t k = 0; k < testing::CraftedComposites().size(); ++k) {
        const testing::CraftedComposite& kind = testing::CraftedComposites()[k];
        testing::TestFont font(kind.glyphs);
        testing::BuildCraftedComposite(k, 0, [&](int32_t i) -> CGlyph& { return font[i]; });
        CGlyph& top = font[kind.glyphs - 1];
        const int32_t components = top.ComponentCount();
        int64_t left = kFontNodeBudget;
        std::string why;
        std::unique_ptr<CGlyph> copy = CGlyph::ConstructCopy(&top);
        if (kind.contours > 0) {
            EXPECT_EQ(copy->DecomposeAll(font.List(), left, &why), components) << kind.what << ": " << why;
            EXPECT_EQ(copy->ComponentCount(), 0) << kind.what;
            EXPECT_EQ(ContourCount(*copy), kind.contours) << kind.what;
            EXPECT_EQ(copy->NodeCount(), 4 * kind.contours) << kind.what;
            // The interactive decomposition takes them all too.
            EXPECT_EQ(top.DecomposeAll(font.List()), components) << kind.what;
            EXPECT_EQ(top.NodeCount(), 4 * kind.contours) << kind.what;
        } else {
            EXPECT_EQ(copy->DecomposeAll(font.List(), left, &why), -1) << kind.what;
            EXPECT_NE(why.find("lead back to glyph"), std::string::npos) << kind.what << ": " << why;
            EXPECT_EQ(left, kFontNodeBudget) << kind.what;
            EXPECT_EQ(copy->ComponentCount(), components) << kind.what;
            EXPECT_EQ(copy->NodeCount(), 0) << kind.what;
        }
    }

    // Too deep, or naming what is not there: refused with the reason.
    testing::TestFont deep(70);
    AddSquare(deep[0], 0, 0);
    for (int32_t i = 1; i < 70; ++i) testing::AddComponent(deep[i], i - 1);
    struct Case {
        int32_t glyph;
        const char* reason;
    };
    std::unique_ptr<CGlyph> missing = std::make_unique<CGlyph>();
    testing::AddComponent(*missing, 0);
    testing::AddComponent(*missing, 80);
    for (auto [glyph, reason] : {std::pair{&deep[69], "nest more than 64 levels"},
                                 std::pair{missing.get(), "names glyph 80, which does not exist"}}) {
        int64_t left = kFontNodeBudget;
        std::string why;
        EXPECT_EQ(glyph->DecomposeAll(deep.List(), left, &why), -1) << reason;
        EXPECT_NE(why.find(reason), std::string::npos) << why;
        EXPECT_GT(glyph->ComponentCount(), 0);
    }
    int64_t left = kFontNodeBudget;
    EXPECT_EQ(deep[60].DecomposeAll(deep.List(), left), 1);
    EXPECT_EQ(deep[60].NodeCount(), 4);
}

TEST(Decompose, ComponentsOfEmptyGlyphsAreWorkWithinTheBudget)
{
    // Five levels of a hundred references each, down to an empty glyph:
    // ten billion resolutions that make no node. Each counts against the
    // budget, and what was made once is taken again.
    testing::TestFont font(6);
    for (int32_t level = 1; level < 6; ++level)
        for (int32_t r = 0; r < 100; ++r) testing::AddComponent(font[level], level - 1);
    int64_t left = kFontNodeBudget;
    std::string why;
    EXPECT_EQ(font[5].DecomposeAll(font.List(), left, &why), -1);
    EXPECT_NE(why.find("nodes"), std::string::npos) << why;
    left = kFontNodeBudget;
    EXPECT_EQ(font[3].DecomposeAll(font.List(), left), 100);
    EXPECT_EQ(font[3].NodeCount(), 0);
}

TEST(Contours, CopySelection)
{
    CGlyph g;
    AddNode(g, NODE_MOVE, {{0, 0}});
    AddNode(g, NODE_LINE, {{100, 0}});
    AddNode(g, NODE_LINE | NODE_SELECTED, {{100, 100}});
    AddNode(g, NODE_CURVE | NODE_SELECTED | NODE_SMOOTH, {{50, 150}, {100, 120}, {80, 150}});
    AddNode(g, NODE_LINE | NODE_SELECTED, {{0, 100}});
    EXPECT_EQ(CopySelection(CGlyph()), nullptr);
    std::unique_ptr<COutline> copy = CopySelection(g);
    ASSERT_TRUE(copy);
    EXPECT_EQ(Nodes(*copy), (std::vector<NodeValue>{N(NODE_MOVE, {{100, 100}}),
                                                    N(NODE_CURVE | NODE_SMOOTH, {{50, 150}, {100, 120}, {80, 150}}),
                                                    N(NODE_LINE, {{0, 100}})}));

    // A run is cut where a contour starts.
    AddNode(g, NODE_MOVE | NODE_SELECTED, {{500, 0}});
    AddNode(g, NODE_LINE, {{600, 0}});
    AddNode(g, NODE_LINE | NODE_SELECTED, {{600, 100}});
    copy = CopySelection(g);
    // The selected start of the second contour follows a selected node: it
    // is copied as a start of its own; node 7 starts a third contour.
    EXPECT_EQ(ContourCount(*copy), 3);
    EXPECT_EQ(copy->NodeCount(), 5);
    EXPECT_EQ(copy->NodeAt(3)->header, NODE_MOVE);
    EXPECT_EQ(Pos(*copy, 4), ShortPoint(600, 100));
    g.DeselectAllNodes();
    EXPECT_EQ(CopySelection(g), nullptr);
}

TEST(Contours, DeleteContour)
{
    GlyphEditState edit;
    auto g = TwoContours();
    CHintSet& h = g->EnsureHints();
    h.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{1, 2});  // in the square: y 0 .. 100
    h.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{4, 6});  // in the triangle: y 0 .. 80
    h.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    h.Replacement().AppendValue(HintReplacementEntry{HINT_REPL_H, 0});
    edit.activeNode = 5;
    CMasterContext ctx;
    ctx.viewRect = IntRect{0, 0, 10, 10};
    ctx.ResetBounds();
    FixLinksForDelete(*g, &ctx, 0, 0, &edit); // nothing removed: nothing changes
    EXPECT_TRUE(ctx.Bounds().IsEmpty());

    DeleteContour(*g, 2, &edit);
    EXPECT_EQ(g->NodeCount(), 3);
    EXPECT_EQ(Pos(*g, 0), ShortPoint(300, 0));
    EXPECT_EQ(edit.activeNode, 1);
    // The square's links stay as their bands; the triangle's link follows its nodes.
    EXPECT_EQ(h.Hints(HINT_AXIS_H).Count(), 1);
    EXPECT_EQ(h.Hints(HINT_AXIS_H).Get(0), HintPair(0, 100));
    ASSERT_EQ(h.Links(HINT_AXIS_H)->Count(), 1);
    EXPECT_EQ(h.Links(HINT_AXIS_H)->Get(0), (HintLink{0, 2}));
    EXPECT_EQ(h.Links(HINT_AXIS_V), nullptr);
    EXPECT_EQ(h.Hints(HINT_AXIS_V).Get(0), HintPair(0, 100));
    EXPECT_EQ(h.Replacement().Count(), 0);

    edit.activeNode = 1;
    DeleteContour(*g, 0, &edit);
    EXPECT_EQ(g->NodeCount(), 0);
    EXPECT_EQ(edit.activeNode, -1);
    DeleteContour(*g, 0, &edit);
}

TEST(Contours, FixLinksForDeleteWidensTheContextBounds)
{
    auto g = TwoContours();
    g->EnsureHints().EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{1, 2});
    CMasterContext ctx;
    ctx.viewRect = IntRect{-10, -10, 10, 10};
    ctx.ResetBounds();
    FixLinksForDelete(*g, &ctx, 2, 1);
    EXPECT_EQ(ctx.Bounds().yMin, 0);
    EXPECT_EQ(ctx.Bounds().yMax, 100);
}

}  // namespace
}  // namespace morvane
