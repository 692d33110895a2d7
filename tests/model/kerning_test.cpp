#include <gtest/gtest.h>

#include <vector>

#include "glyph_helpers.h"
#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/metricsinfo.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::KernPairs;
using Pairs = std::vector<std::pair<int32_t, std::vector<int16_t>>>;

TEST(Kerning, SetKernValueOnTwoMasters)
{
    struct Step {
        int32_t key, value, master, all;
        Pairs after;
    };
    const Step steps[] = {
        {7, 0, 0, 0, {}},                    // 0 for a pair that does not exist: nothing
        {7, -50, 0, 0, {{7, {-50, 0}}}},
        {7, 0, 1, 0, {{7, {-50, 0}}}},       // master 0 still holds a value
        {7, 0, 0, 0, {}},                    // no other master holds one
        {7, 30, 0, 1, {{7, {30, 30}}}},      // a new pair for all masters
        {7, -50, 0, 1, {{7, {-50, 30}}}},    // an existing pair changes one master only
        {7, 20, 1, 0, {{7, {-50, 20}}}},
        {7, 30, 1, 1, {{7, {-50, 30}}}},
        {7, 20, 1, 0, {{7, {-50, 20}}}},
        {7, 0, 0, 0, {{7, {0, 20}}}},        // master 1 holds a value
        {9, 5, 1, 0, {{7, {0, 20}}, {9, {0, 5}}}},
        {7, 0, 1, 1, {{9, {0, 5}}}},         // all masters: the pair goes
        {9, 65536 + 12, 0, 0, {{9, {12, 5}}}},  // stored as 16 bits
        {9, 1, 2, 0, {{9, {12, 5}}}},        // no such master
    };
    CGlyph g(2);
    EXPECT_EQ(g.FindKernPair(7), -1);
    for (const Step& s : steps) {
        g.SetKernValue(s.key, s.value, s.master, s.all);
        EXPECT_EQ(KernPairs(g), s.after) << s.key << " " << s.value << " " << s.master << " " << s.all;
        if (&s == &steps[0]) {
            EXPECT_EQ(g.KernValues(), nullptr);
        }
    }
    EXPECT_EQ(g.FindKernPair(9), 0);
}

TEST(Kerning, ClearKerning)
{
    CGlyph two(2);
    two.SetKernValue(3, -10, 0, 1);
    two.SetKernValue(4, 8, 1, 0);
    two.ClearKerningMaster(1);
    EXPECT_EQ(KernPairs(two), (Pairs{{3, {-10, 0}}, {4, {0, 0}}}));
    two.ClearKerningMaster(5);
    EXPECT_EQ(two.KernPairCount(), 2);
    two.ClearKerning();
    EXPECT_EQ(two.KernPairCount(), 0);
    EXPECT_EQ(two.KernValues(), nullptr);

    CGlyph one(1);
    one.SetKernValue(3, -10, 0, 0);
    one.ClearKerningMaster(1);  // one master: every pair goes, whatever master
    EXPECT_EQ(one.KernPairCount(), 0);
    EXPECT_EQ(one.KernValues(), nullptr);
}

TEST(Kerning, KernValueForAContext)
{
    CGlyph g(2);
    g.SetKernValue(7, -50, 0, 0);
    g.SetKernValue(7, 20, 1, 0);
    WeightVector half;
    half.count = 2;
    half.weights[0] = half.weights[1] = 0.5;
    CMasterContext ctx;
    ctx.masterIndex = -1;
    ctx.weights = &half;
    EXPECT_EQ(g.KernValue(ctx, 7), -15);  // ceil(-15 - 0.5)
    EXPECT_EQ(g.KernValue(ctx, 8), 0);
    WeightVector many;
    many.count = 16;
    for (double& w : many.weights) w = 0.5;
    ctx.weights = &many;
    EXPECT_EQ(g.KernValue(ctx, 7), -15);

    ctx.weights = nullptr;
    for (auto [master, value] : {std::pair{0, -50}, {1, 20}, {2, 0}, {-1, 0}}) {
        ctx.masterIndex = master;
        EXPECT_EQ(g.KernValue(ctx, 7), value) << master;
    }
    CViewMapping mapping;
    mapping.scaleX = 0.5;
    mapping.offsetX = 100;
    ctx.mapping = &mapping;
    ctx.masterIndex = 0;
    EXPECT_EQ(g.KernValue(ctx, 7), 75);
}

// A font of ten one-master glyphs: glyph 4 is a square, glyph 6 refers to
// glyph 4 with an offset.
struct Font : testing::TestFont {
    Font() : TestFont(10)
    {
        testing::AddSquare((*this)[4], 0, 0, 10);
        CGlyphComponent c;
        c.glyphIndex = 4;
        c.offsets[0] = ShortPoint(500, 0);
        (*this)[6].EnsureComponents().AppendValue(c);
    }
};

std::vector<int32_t> ComponentIndices(const CGlyph& g)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < g.ComponentCount(); ++i) out.push_back(g.Components()->Get(i).glyphIndex);
    return out;
}

void AddComponents(CGlyph& g, std::initializer_list<int32_t> indices)
{
    for (int32_t index : indices) {
        CGlyphComponent c;
        c.glyphIndex = index;
        g.EnsureComponents().AppendValue(c);
    }
}

TEST(Kerning, RemovingAGlyphRange)
{
    Font font;
    CGlyph& g = font[0];
    for (int32_t key : {2, 3, 4, 5, 9, 12, -1}) g.SetKernValue(key, key == 0 ? 1 : key, 0, 0);
    AddComponents(g, {4, 5, 6, 2, 11});

    // Glyphs 3..4 are deleted: keys and indices above lower by 2, those in
    // the range go, a component into the range becomes outline; references
    // outside the font (12, -1, 11) name no glyph and go as well.
    EXPECT_EQ(g.RemoveGlyphRangeReferences(3, 4, font.List(), GLYPH_REFS_DECOMPOSE), 1);
    EXPECT_EQ(KernPairs(g), (Pairs{{2, {2}}, {3, {5}}, {7, {9}}}));
    EXPECT_EQ(ComponentIndices(g), (std::vector<int32_t>{3, 4, 2}));
    EXPECT_EQ(g.NodeCount(), 4);  // glyph 4's square
    EXPECT_EQ(testing::Pos(g, 2), ShortPoint(10, 10));
    EXPECT_EQ(g.KernValues()->Count(), g.KernPairCount());

    // Without decomposition the component into the range is dropped.
    CGlyph h;
    AddComponents(h, {1, 4, 8});
    h.SetKernValue(4, 1, 0, 0);
    EXPECT_EQ(h.RemoveGlyphRangeReferences(4, 4, font.List(), 0), 1);
    EXPECT_EQ(ComponentIndices(h), (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(h.KernPairCount(), 0);
    EXPECT_EQ(h.NodeCount(), 0);
    EXPECT_EQ(h.RemoveGlyphRangeReferences(4, 4, font.List(), 0), 0);
}

TEST(Kerning, KeepingIndicesAboveTheRange)
{
    Font font;
    CGlyph g;
    g.SetKernValue(4, 1, 0, 0);
    g.SetKernValue(7, 2, 0, 0);
    AddComponents(g, {4, 7});
    // An inserted glyph 4: stale references to 4 go, nothing is renumbered.
    EXPECT_EQ(g.RemoveGlyphRangeReferences(4, 4, font.List(), GLYPH_REFS_KEEP_INDICES), 1);
    EXPECT_EQ(KernPairs(g), (Pairs{{7, {2}}}));
    EXPECT_EQ(ComponentIndices(g), (std::vector<int32_t>{7}));

    // With decomposition as well, the indices above stay too.
    CGlyph h;
    AddComponents(h, {4, 7});
    EXPECT_EQ(h.RemoveGlyphRangeReferences(4, 4, font.List(), GLYPH_REFS_KEEP_INDICES | GLYPH_REFS_DECOMPOSE), 0);
    EXPECT_EQ(ComponentIndices(h), (std::vector<int32_t>{7}));
    EXPECT_EQ(h.NodeCount(), 4);

    // Without a list nothing counts as dangling.
    CGlyph k;
    k.SetKernValue(40, 1, 0, 0);
    EXPECT_EQ(k.RemoveGlyphRangeReferences(3, 4, GlyphList(), 0), 0);
    EXPECT_EQ(KernPairs(k), (Pairs{{38, {1}}}));
    EXPECT_EQ(k.RemoveGlyphRangeReferences(5, 4, font.List(), 0), 0);
}

TEST(Kerning, DecomposingAComponentOfTheRangeThatCannotBeResolved)
{
    // Glyph 5 has two masters: its outline cannot join a one-master glyph,
    // so the component is dropped with the glyph.
    Font font;
    font.Replace(5, std::make_unique<CGlyph>(2));
    CGlyph g;
    AddComponents(g, {5, 6});
    EXPECT_EQ(g.RemoveGlyphRangeReferences(5, 5, font.List(), GLYPH_REFS_DECOMPOSE), 1);
    EXPECT_EQ(ComponentIndices(g), (std::vector<int32_t>{5}));
}

TEST(Kerning, SwapAndDanglingReferences)
{
    CGlyph g;
    for (int32_t key : {2, 9, 3}) g.SetKernValue(key, key, 0, 0);
    AddComponents(g, {9, 2, 2});
    g.SwapGlyphReferences(2, 9);
    EXPECT_EQ(KernPairs(g), (Pairs{{9, {2}}, {2, {9}}, {3, {3}}}));
    EXPECT_EQ(ComponentIndices(g), (std::vector<int32_t>{2, 9, 9}));

    EXPECT_EQ(g.RemoveDanglingReferences(5), 3);
    EXPECT_EQ(KernPairs(g), (Pairs{{2, {9}}, {3, {3}}}));
    EXPECT_EQ(ComponentIndices(g), (std::vector<int32_t>{2}));
}

TEST(Kerning, AppendKernPairKeepsTheFirstMatch)
{
    CGlyph g(2);
    const int16_t a[2] = {1, 2}, b[2] = {3, 4};
    g.AppendKernPair(5, a);
    g.AppendKernPair(5, b);
    EXPECT_EQ(g.FindKernPair(5), 0);
    CMasterContext ctx;
    ctx.masterIndex = 1;
    EXPECT_EQ(g.KernValue(ctx, 5), 2);
}

TEST(Kerning, OneGlyphAgainstFortyThousand)
{
    // As a large metrics file or kern table gives it: pairs set in a
    // scrambled order, changed, removed and set again keep the order they
    // were first set in and their last values.
    constexpr int32_t n = 40000;
    auto keyAt = [](int32_t i) { return static_cast<int32_t>((int64_t{i} * 7919) % n); };
    CGlyph g(2);
    for (int32_t i = 0; i < n; ++i) g.SetKernValue(keyAt(i), -(keyAt(i) % 1000) - 1, 0, 1);
    for (int32_t i = 0; i < n; ++i)
        if (keyAt(i) % 2 == 0) g.SetKernValue(keyAt(i), 7, 1, 0);
    for (int32_t k = 1000; k < n; k += 1000) g.SetKernValue(k, 0, 0, 1);
    Pairs expected;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t key = keyAt(i);
        if (key % 1000 == 0 && key != 0) continue;
        const auto v = static_cast<int16_t>(-(key % 1000) - 1);
        expected.push_back({key, {v, static_cast<int16_t>(key % 2 == 0 ? 7 : v)}});
    }
    EXPECT_EQ(KernPairs(g), expected);

    // A pair read twice: edits reach the first, and after it goes the second.
    const int16_t twice[2] = {11, 12};
    g.AppendKernPair(0, twice);
    g.SetKernValue(0, 99, 0, 0);
    EXPECT_EQ(g.KernValueAt(0, 0), 99);
    EXPECT_EQ(g.KernValueAt(g.KernPairCount() - 1, 0), 11);
    g.SetKernValue(0, 0, 0, 1);
    g.SetKernValue(0, 55, 0, 0);
    EXPECT_EQ(g.FindKernPair(0), g.KernPairCount() - 1);
    EXPECT_EQ(g.KernValueAt(g.KernPairCount() - 1, 0), 55);
    EXPECT_EQ(g.KernPairCount(), static_cast<int32_t>(expected.size()));

    // A new key after the removals goes to the end; a removed one comes back there.
    g.SetKernValue(2000, 5, 1, 0);
    EXPECT_EQ(g.FindKernPair(2000), g.KernPairCount() - 1);
    EXPECT_EQ(KernPairs(g).back(), (std::pair<int32_t, std::vector<int16_t>>{2000, {0, 5}}));
    EXPECT_EQ(g.FindKernPair(keyAt(1)), 0);
}

TEST(Kerning, MetricsOfOneGlyphAgainstFortyThousand)
{
    // A metrics file's pairs: set one by one, some appended directly as a
    // snapshot of a font does, changed and removed.
    constexpr int32_t n = 40000;
    CGlyphMetrics m;
    for (int32_t key = 0; key < n; key += 2) m.SetKernValue(key, key + 1);
    for (int32_t key = 1; key < 2000; key += 2) m.kerning.AppendValue({key, -key});
    for (int32_t key = 0; key < n; key += 1000) m.SetKernValue(key, 0);
    for (int32_t key = 1; key < 2000; key += 4) m.SetKernValue(key, 5);
    m.SetKernValue(n, 9);
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t key = 0; key < n; key += 2)
        if (key % 1000 != 0) expected.push_back({key, key + 1});
    for (int32_t key = 1; key < 2000; key += 2) expected.push_back({key, key % 4 == 1 ? 5 : -key});
    expected.push_back({n, 9});
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < m.kerning.Count(); ++i) pairs.push_back({m.kerning.Get(i).rightKey, m.kerning.Get(i).value});
    EXPECT_EQ(pairs, expected);
    EXPECT_EQ(m.FindKernIndex(3), static_cast<int32_t>(n / 2 - n / 1000 + 1));

    // After a reset the pairs start afresh.
    m.Reset();
    for (int32_t key = 100; key > 0; --key) m.kerning.AppendValue({key, key});
    m.SetKernValue(100, 1);
    EXPECT_EQ(m.kerning.Get(0).value, 1);
    EXPECT_EQ(m.kerning.Count(), 100);
}

}  // namespace
}  // namespace morvane
