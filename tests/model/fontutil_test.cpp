/*
 * Checks the font-wide kerning edits, the stepping and text parsing that work over a font's
 * glyphs, and the small lookups for weight classes, width classes and stem distances. The kerning
 * tests fill a CFontObject through AddPairs, run an edit, then read the pairs back with KernPairs
 * or the font's own counters. The chart tests run on the ShippedEncodings fixture and refer to
 * glyphs by their place in the list given to Fill, so reordering such a list breaks the index
 * constants beside it. The last tests need no font.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "font_helpers.h"
#include "glyph_helpers.h"
#include "model/fontutil.h"

namespace morvane {
namespace {

using testing::Fill;
using testing::KernPairs;
using testing::Named;
using Pairs = std::vector<std::pair<int32_t, std::vector<int16_t>>>;

// --- Kerning over every glyph ------------------------------------------------------------

// A one-master font of n unnamed glyphs; pairs as (left, right, value).
void AddPairs(CFontObject& font, int32_t glyphs, const std::vector<std::array<int32_t, 3>>& pairs)
{
    // Appends to whatever the font already holds, so a call with 0 glyphs just adds pairs to
    // existing ones.
    for (int32_t i = 0; i < glyphs; ++i) font.glyphs.Append(Named(""));
    // The left glyph must exist, while the right index is merely stored as a key: a pair (0, 5) is
    // fine in a font of two glyphs.
    for (const auto& p : pairs) font.GlyphAt(p[0])->SetKernValue(p[1], p[2], 0, 1);
}

TEST(FontKerning, ZeroSmallKerning)
{
    CFontObject font;
    AddPairs(font, 2, {{0, 1, 5}, {0, 2, 3}, {0, 3, 20}, {0, 4, -9}, {0, 5, -32768}, {1, 0, -10}});
    // The limit itself is not small: 5, 3 and -9 go, while -10 stays. The sign plays no part, and
    // -32768 matters because its magnitude does not fit in 16 bits.
    font.ZeroSmallKerning(10, 0);
    // Neighbouring small pairs all go; -32768 is the strongest value, not a small one.
    EXPECT_EQ(KernPairs(*font.GlyphAt(0)), (Pairs{{3, {20}}, {5, {-32768}}}));
    EXPECT_EQ(KernPairs(*font.GlyphAt(1)), (Pairs{{0, {-10}}}));

    // Two masters: only the master asked for becomes 0; a pair goes with its last value.
    auto g = Named("two", 2);
    // Pair 7 has a small value in master 0 and a large one in master 1; pair 8 has nothing but a
    // small value in master 0, so zeroing that master removes it whole.
    g->SetKernValue(7, 5, 0, 0);
    g->SetKernValue(7, 40, 1, 0);
    g->SetKernValue(8, 4, 0, 0);
    CFontObject two;
    two.glyphs.Append(std::move(g));
    two.ZeroSmallKerning(10, 0);
    EXPECT_EQ(KernPairs(*two.GlyphAt(0)), (Pairs{{7, {0, 40}}}));
    // In master 1 the 40 is above the limit, and the 0 already in master 0 is no reason to drop
    // the pair.
    two.ZeroSmallKerning(10, 1);
    EXPECT_EQ(KernPairs(*two.GlyphAt(0)), (Pairs{{7, {0, 40}}}));
    // The count is of nonzero values in one master, not of stored pairs: pair 7 is still there but
    // counts for master 1 alone.
    EXPECT_EQ(two.CountKerningPairs(0), 0);
    EXPECT_EQ(two.CountKerningPairs(1), 1);
    EXPECT_EQ(two.HasKerning(), 1);
}

TEST(FontKerning, KeepStrongestKerning)
{
    // Strengths are 50, 10, 30 and 5, so keeping two leaves -50 and 30. Keeping 4 (exactly as many
    // as there are) or 9 (more than there are) must leave all four.
    const std::vector<std::array<int32_t, 3>> pairs = {{0, 1, -50}, {1, 2, 10}, {2, 0, 30}, {2, 1, -5}};
    for (int32_t keep : {2, 4, 9}) {
        SCOPED_TRACE(keep);
        CFontObject font;
        AddPairs(font, 3, pairs);
        font.KeepStrongestKerning(keep, 0);
        if (keep == 2) {
            EXPECT_EQ(KernPairs(*font.GlyphAt(0)), (Pairs{{1, {-50}}}));
            EXPECT_EQ(KernPairs(*font.GlyphAt(1)), Pairs{});
            EXPECT_EQ(KernPairs(*font.GlyphAt(2)), (Pairs{{0, {30}}}));
        } else {
            EXPECT_EQ(font.CountKerningPairs(0), 4);
        }
    }
    CFontObject none;
    // Glyphs without pairs give the ranking nothing to choose from, even though one pair may be
    // kept.
    AddPairs(none, 2, {});
    none.KeepStrongestKerning(1, 0);
    EXPECT_EQ(none.CountKerningPairs(0), 0);
    EXPECT_EQ(none.HasKerning(), 0);
}

TEST(FontKerning, ClearAndRemove)
{
    CFontObject font;
    AddPairs(font, 2, {{0, 1, 5}, {1, 0, 7}});
    // With a single master, taking its kerning away leaves no values, so the pairs must go too and
    // not stay behind as zeros.
    font.RemoveKerning(0);
    EXPECT_EQ(font.HasKerning(), 0);
    EXPECT_EQ(font.GlyphAt(0)->KernPairCount() + font.GlyphAt(1)->KernPairCount(), 0);
    // No glyphs are added here; the pair goes back onto glyph 0 so that ClearAllKerning has
    // something to clear.
    AddPairs(font, 0, {{0, 1, 5}});
    font.ClearAllKerning();
    EXPECT_EQ(font.GlyphAt(0)->KernPairCount(), 0);
}

// --- Chart and glyph text ---------------------------------------------------------------

using FontChart = testing::ShippedEncodings;

TEST_F(FontChart, AverageCapitalWidth)
{
    CFontObject font(1);
    Fill(font, {"A", "B", "a"});
    // (600 + 651) / 2 is 625.5 and the result drops the half. The 9999 of the lowercase glyph
    // would show at once if it were counted.
    font.GlyphAt(0)->SetAdvance(0, ShortPoint(600, 0));
    font.GlyphAt(1)->SetAdvance(0, ShortPoint(651, 0));
    font.GlyphAt(2)->SetAdvance(0, ShortPoint(9999, 0));
    EXPECT_EQ(font.AverageCapitalWidth(0), 625);
    // With no capital to average, the answer is 0 and not a division by zero.
    CFontObject lower(1);
    Fill(lower, {"a"});
    EXPECT_EQ(lower.AverageCapitalWidth(0), 0);
}

TEST_F(FontChart, PreviousAndNextGlyph)
{
    CFontObject font(1);
    // Slots 64 (@), 66 (B), 90 (Z) and two unencoded glyphs at 256 and 257.
    Fill(font, {"B", "at", "Z", "u0", "-", "u1"});
    // Indices follow the list above, where "-" takes up index 4 as an empty entry; that is why u1
    // is 5.
    const int32_t b = 0, at = 1, z = 2, u0 = 3, u1 = 5;
    // With flags 0 just the neighbouring slot is looked at, and its number is reported even if it
    // is empty and the result is -1. With flags 1 the search runs on to the next filled slot, as
    // from Z at 90 to u0 at 256.
    struct Case {
        bool next;
        int32_t glyph, flags, result, slot;
    };
    const Case cases[] = {
        {false, b, 0, -1, 65},   // slot 65 empty
        {false, b, 1, at, 64},   // the nearest filled slot below
        {true, b, 0, -1, 67},
        {true, b, 1, z, 90},
        {true, z, 1, u0, 256},
        {true, u1, 0, -1, -1},   // the last slot
        {false, at, 1, -1, -1},  // nothing below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Numbered("glyph ", c.glyph) + testing::Numbered(" flags ", c.flags));
        // Starts at a value no case expects, so a call that leaves the slot unwritten when it
        // finds nothing fails the check for -1.
        int32_t slot = 1234;
        EXPECT_EQ(c.next ? font.NextGlyph(c.glyph, c.flags, &slot) : font.PreviousGlyph(c.glyph, c.flags, &slot),
                  c.result);
        EXPECT_EQ(slot, c.slot);
    }
    // Without slots: glyph indices, skipping the empty entry with flag 1.
    CFontObject plain;
    Fill(plain, {"x", "-", "y"}, false);
    int32_t out = 0;
    // Without slots, flag 0 returns the neighbouring index even where the entry is empty, unlike
    // the chart, which answers -1 there.
    EXPECT_EQ(plain.NextGlyph(0, 0, &out), 1);
    EXPECT_EQ(plain.NextGlyph(0, 1, &out), 2);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(plain.PreviousGlyph(2, 1, nullptr), 0);
    EXPECT_EQ(plain.NextGlyph(2, 1, &out), -1);
    EXPECT_EQ(out, -1);
}

TEST_F(FontChart, ParseGlyphText)
{
    CFontObject font(1);
    Fill(font, {"A", "B", "x", "a", "b", "eacute", "at", "slash", "C",
                std::string(39, 'n'), std::string(45, 'm')});
    // Must match the order of the names passed to Fill.
    const int32_t A = 0, B = 1, x = 2, a = 3, b = 4, eacute = 5, at = 6, slash = 7, C = 8, n39 = 9;
    // positions has one entry more than glyphs: the offset where each glyph's text starts, then
    // the length of the whole text, even when maximum stops the parse early ("ABC" with room for 2
    // ends in 3). A space ending a name is swallowed, so in "/eacute x" the x starts at 8. Both
    // "/#41" (hexadecimal) and "/65" (decimal) lead to A. A single "@" yields atValue unless that
    // is -1, and "@@" is the glyph itself. A name of 45 letters finds the glyph named with its
    // first 39.
    struct Case {
        std::string text;
        int32_t maximum, atValue;
        std::vector<int32_t> glyphs, positions;
    };
    const Case cases[] = {
        {"A/B", 8, -1, {A, B}, {0, 1, 3}},
        {"/eacute x", 8, -1, {eacute, x}, {0, 8, 9}},
        {"/#41/65/A", 8, -1, {A, A, A}, {0, 4, 7, 9}},
        {"a@b", 8, 7, {a, 7, b}, {0, 1, 2, 3}},
        {"ABC", 2, -1, {A, B}, {0, 1, 3}},
        {"//", 8, -1, {slash}, {0, 2}},
        {"@@", 8, 0, {at}, {0, 2}},
        {"@", 8, -1, {at}, {0, 1}},
        {"/" + std::string(45, 'n') + " C", 8, -1, {n39, C}, {0, 47, 48}},
        {"/missing\t/#zz/99999999999999999999/ C", 8, -1, {C}, {36, 37}},
        {"", 8, -1, {}, {0}},
        {"q\xC0", 8, -1, {}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The output has exactly maximum entries and positions one more for the end offset, the
        // least room the parser may be given.
        std::vector<int32_t> out(static_cast<size_t>(c.maximum), -9), positions(static_cast<size_t>(c.maximum) + 1);
        const int32_t n = ParseGlyphText(out.data(), c.maximum, c.text.c_str(), font, positions.data(), c.atValue);
        out.resize(static_cast<size_t>(n));
        positions.resize(static_cast<size_t>(n) + 1);
        EXPECT_EQ(out, c.glyphs);
        EXPECT_EQ(positions, c.positions);
    }
    int32_t one = 0;
    // Null text counts as empty, and the positions array may be left out.
    EXPECT_EQ(ParseGlyphText(&one, 1, nullptr, font, nullptr, -1), 0);
    EXPECT_EQ(ParseGlyphText(&one, 1, "B", font, nullptr, -1), 1);
    EXPECT_EQ(one, B);
}

// --- OS/2 classes and stem helpers --------------------------------------------------------

TEST(FontWords, WeightAndWidthClasses)
{
    // Classes off the hundreds or outside the usual range still get an index: 150, 0 and -5 all
    // give 0, and 950 gives 15.
    const std::pair<int32_t, int32_t> weights[] = {{150, 0}, {250, 2}, {400, 7}, {950, 15}, {0, 0}, {-5, 0}};
    for (auto [cls, index] : weights) EXPECT_EQ(WeightIndexFromWeightClass(cls), index) << cls;
    // Every multiple of 100 maps back to itself through the word's class.
    for (int32_t cls = 100; cls <= 900; cls += 100)
        EXPECT_EQ(WeightClassOfIndex(WeightIndexFromWeightClass(cls)), cls);
    EXPECT_EQ(WidthIndexFromWidthClass(5), 5);
    EXPECT_STREQ(WidthName(WidthIndexFromWidthClass(1)), "ultra-condensed");
}

TEST(FontWords, StemHelpers)
{
    const int32_t values[] = {80, 120, 200};
    // The distances from 118 are 38, 2 and 82.
    EXPECT_EQ(MinDistanceToValues(values, 3, 118), 2);
    // With no values the answer is 65536, one more than the largest distance between two 16-bit
    // coordinates, so it can't be mistaken for a real one.
    EXPECT_EQ(MinDistanceToValues(values, 0, 118), 65536);
}

}  // namespace
}  // namespace morvane
