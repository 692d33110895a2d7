/*
 * Pins down how a glyph stores, copies and derives its parts: names, character codes, advances,
 * hints, components, kerning and kept TrueType data. Many tests start from MakeRichGlyph, a
 * two-master glyph with a part of each kind, and their expected numbers are worked out from its
 * values, so a change there has to be carried over here. The copy and instance tests compare
 * RecordBytes snapshots, then alter or destroy the source to prove that nothing is shared. Parts
 * such as kerning, the background and the chart image are also compared directly.
 */
#include "model/glyph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "glyph_helpers.h"
#include "model/mastercontext.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::AddSquare;
using testing::KernPairs;
using testing::MakeRichGlyph;
using testing::Nodes;
using testing::Pos;
using testing::RecordBytes;

// --- Names and codes ---------------------------------------------------------------

TEST(GlyphName, InlineAndHeapNames)
{
    struct Case {
        const char* text;
        const char* stored;  // null: no name
        bool heap;
    };
    // The first two rows sit on either side of the limit: 15 characters fit inline, 16 go to the
    // heap. Trailing control characters are cut from long names alone, and a long name made up of
    // nothing else ends as no name.
    const Case cases[] = {
        {"fifteen_chars_x", "fifteen_chars_x", false},
        {"sixteen_chars_xx", "sixteen_chars_xx", true},
        {"twenty_characters_\t\n", "twenty_characters_", true},  // 18 of 20 kept
        {"short\t", "short\t", false},                          // short names are kept as they are
        {"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t", nullptr, false},
        {"", nullptr, false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        CGlyph g;
        // Each case starts from a heap name, so it also checks that the old block and its heap
        // mark give way to an inline name or to none.
        g.SetName("previous name that is long");
        g.SetName(c.text);
        if (c.stored) {
            EXPECT_STREQ(g.Name(), c.stored);
        } else {
            EXPECT_EQ(g.Name(), nullptr);
        }
        EXPECT_EQ(g.HasHeapName(), c.heap) << (c.text ? c.text : "(null)");
    }
}

TEST(GlyphName, SettingItsOwnName)
{
    for (const char* name : {"A", "a_name_longer_than_fifteen"}) {
        CGlyph g;
        g.SetName(name);
        // The argument points into the glyph's own storage. The text has to be taken before the
        // old name is released or overwritten, both for the inline name and for the heap one.
        g.SetName(g.Name());
        EXPECT_STREQ(g.Name(), name);
    }
}

TEST(GlyphCodes, InlineCodeAndArray)
{
    CGlyph g;
    EXPECT_EQ(g.CodeCount(), 0);
    // 0xFFFF is the answer for "no code", here and past the end of the array.
    EXPECT_EQ(g.CodeAt(0), 0xFFFF);
    EXPECT_EQ(g.AddCode(0x41), 1);
    EXPECT_FALSE(g.HasCodeArray());
    EXPECT_EQ(g.CodeAt(5), 0x41);  // one inline code answers any index
    // A code the glyph already has is refused with 0 and the count stays.
    EXPECT_EQ(g.AddCode(0x41), 0);
    // Code 0 must not be reported as found before it has been added.
    EXPECT_EQ(g.FindCode(0), -1);

    EXPECT_EQ(g.AddCode(0), 1);  // code 0 goes into the array, after the inline code
    ASSERT_TRUE(g.HasCodeArray());
    EXPECT_EQ(g.CodeCount(), 2);
    EXPECT_EQ(g.CodeAt(0), 0x41);
    EXPECT_EQ(g.CodeAt(1), 0);
    EXPECT_EQ(g.CodeAt(2), 0xFFFF);
    EXPECT_EQ(g.FindCode(0), 1);

    // Removing code 0 from [0x41, 0] puts 0x41 back inline.
    EXPECT_EQ(g.RemoveCodeAt(1), 1);
    EXPECT_FALSE(g.HasCodeArray());
    EXPECT_EQ(g.CodeAt(0), 0x41);

    // Removing 0x41 from [0, 0x41] leaves the array holding 0.
    CGlyph h;
    // A first code of 0 goes into the array too, so this glyph never uses the inline place.
    h.AddCode(0);
    h.AddCode(0x41);
    EXPECT_EQ(h.RemoveCodeAt(1), 1);
    // A lone code 0 can't move inline the way 0x41 did above, so the array has to survive with one
    // entry.
    ASSERT_TRUE(h.HasCodeArray());
    EXPECT_EQ(h.CodeCount(), 1);
    EXPECT_EQ(h.CodeAt(0), 0);
    // Once there is an array the index is checked, and one past the end removes nothing.
    EXPECT_EQ(h.RemoveCodeAt(5), 0);

    // Without the array the inline code goes whatever the index.
    CGlyph one;
    one.AddCode(0x263A);
    EXPECT_EQ(one.RemoveCodeAt(9), 1);
    EXPECT_EQ(one.CodeCount(), 0);
    EXPECT_EQ(one.RemoveCodeAt(0), 0);
}

TEST(GlyphCodes, SixtyFifthCodeIsRefused)
{
    CGlyph g;
    // Codes start at 1 to keep clear of the special handling of 0; code c lands at index c - 1, so
    // index 63 holds 64.
    for (uint16_t c = 1; c <= kMaxGlyphCodes; ++c) ASSERT_EQ(g.AddCode(c), 1);
    EXPECT_EQ(g.AddCode(1000), 0);
    EXPECT_EQ(g.CodeCount(), kMaxGlyphCodes);
    EXPECT_EQ(g.CodeAt(63), 64);

    CGlyph copy;
    // The target's own code must be replaced and not merged with the source's.
    copy.AddCode(7);
    copy.CopyCodesFrom(&g);
    EXPECT_EQ(copy.CodeCount(), kMaxGlyphCodes);
    EXPECT_EQ(copy.CodeAt(10), 11);
    // Clearing the source shows that the copy has an array of its own.
    g.ClearCodes();
    EXPECT_EQ(g.CodeCount(), 0);
    EXPECT_EQ(copy.CodeAt(10), 11);
}

// --- Members and status ------------------------------------------------------------

TEST(GlyphMembers, AdvancesFollowTheMasterCount)
{
    CGlyph g(2);
    EXPECT_EQ(g.Advance(0), ShortPoint());
    EXPECT_EQ(g.Advance(1), ShortPoint());
    g.SetAdvance(1, ShortPoint(500, 3));
    // Writing to a master the glyph lacks is ignored, and reading it gives a zero point.
    g.SetAdvance(2, ShortPoint(9, 9));  // no such master
    EXPECT_EQ(g.Advance(1), ShortPoint(500, 3));
    EXPECT_EQ(g.Advance(2), ShortPoint());
    // Clear also takes the glyph back to one master, after which master 1 reads as zero although
    // it held (500, 3).
    g.Clear();
    EXPECT_EQ(g.MasterCount(), 1);
    EXPECT_EQ(g.Advance(0), ShortPoint());
    EXPECT_EQ(g.Advance(1), ShortPoint());
}

TEST(GlyphMembers, ClearKeepsBackgroundAndReferenceWeights)
{
    auto g = MakeRichGlyph();
    g->Clear();
    EXPECT_EQ(g->MasterCount(), 1);
    EXPECT_EQ(g->NodeCount(), 0);
    EXPECT_EQ(g->Name(), nullptr);
    EXPECT_EQ(g->CodeCount(), 0);
    // The background bit is masked out because the background is meant to survive Clear, as the
    // checks further down confirm.
    EXPECT_EQ(g->HasContent(0xFFFF & ~GLYPH_HAS_BACKGROUND), 0);
    EXPECT_EQ(g->KernPairCount(), 0);
    EXPECT_EQ(g->KernValues(), nullptr);
    EXPECT_TRUE(g->ChartImage().empty());
    EXPECT_EQ(g->Status(), GLYPH_STATUS_INITIAL);
    EXPECT_TRUE(g->HasBackground());
    EXPECT_EQ(g->BackgroundRect(), (ShortBox{-10, -20, 190, 80}));
    EXPECT_EQ(g->ReferenceWeights().weights[1], 0.75);
}

TEST(GlyphMembers, HasContent)
{
    auto g = MakeRichGlyph();
    for (uint32_t flag : {GLYPH_HAS_NODES, GLYPH_HAS_H_HINTS, GLYPH_HAS_V_HINTS, GLYPH_HAS_H_GUIDES, GLYPH_HAS_V_GUIDES,
                          GLYPH_HAS_COMPONENTS, GLYPH_HAS_BACKGROUND, GLYPH_HAS_REFERENCE, GLYPH_HAS_H_LINKS,
                          GLYPH_HAS_V_LINKS, GLYPH_HAS_HINT_COMMANDS, GLYPH_HAS_TT_DATA})
        EXPECT_EQ(g->HasContent(flag), 1) << flag;
    CGlyph empty;
    // Asking for several parts at once gives 1 if one of them is there, so 0 here means that the
    // empty glyph has none.
    EXPECT_EQ(empty.HasContent(0xFFFF), 0);

    // A bitmap with bits but no width is no background.
    uint8_t bits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    empty.Background().Attach(0, 2, bits);
    EXPECT_EQ(empty.HasContent(GLYPH_HAS_BACKGROUND), 0);
    // Hint commands of length 0 do not count.
    empty.SetHintCommands(bits, 0);
    EXPECT_EQ(empty.HasContent(GLYPH_HAS_HINT_COMMANDS), 0);
}

// Makes a one-master glyph whose horizontal hints are (position, width) pairs in the order given;
// the replacement entries below refer to them by that order.
std::unique_ptr<CGlyph> HintedGlyph(std::initializer_list<HintPair> horizontal)
{
    auto g = std::make_unique<CGlyph>();
    CHintSet& h = g->EnsureHints();
    for (HintPair p : horizontal) h.Hints(HINT_AXIS_H).AppendValue(p);
    return g;
}

TEST(GlyphHints, OverlapCheck)
{
    struct Case {
        HintPair a, b;
        bool separateGroups;
        int32_t overlap;
    };
    // Bands are open at their ends. (0, 50) and (50, 30) just meet at 50, while (49, 30) shares
    // one unit with the first. A negative width runs down from the position, so (100, -50) covers
    // 50 to 100 and hits 60 to 70. In the last row 0 to 21 and -20 to 0 meet at 0.
    const Case cases[] = {
        {{0, 50}, {50, 30}, false, 0},   // touching bands
        {{0, 50}, {49, 30}, false, 1},
        {{0, 50}, {49, 30}, true, 0},    // different groups of the table
        {{100, -50}, {60, 10}, false, 1},  // a band written from its top edge
        {{0, 21}, {-20, 20}, false, 0},
    };
    for (const Case& c : cases) {
        auto owner = HintedGlyph({c.a, c.b});
        CGlyph& g = *owner;
        if (c.separateGroups) {
            // The group entry parts the table: hint 0 is active before it and hint 1 after it, so
            // the two are never active together and may overlap.
            auto& t = g.Hints()->Replacement();
            t.AppendValue(HintReplacementEntry{HINT_REPL_H, 0});
            t.AppendValue(HintReplacementEntry{HINT_REPL_GROUP, 3});
            t.AppendValue(HintReplacementEntry{HINT_REPL_H, 1});
        }
        EXPECT_EQ(g.HasOverlappingHints(), c.overlap) << c.a.position << " " << c.b.position;
        // Both hint flags start out set, so the update has to clear the wrong ones and not just
        // add the right ones.
        g.SetStatus(0xC0000004 | GLYPH_HAS_REPLACEMENT | GLYPH_HINTS_OVERLAP);
        g.UpdateHintStatus();
        EXPECT_EQ((g.Status() & GLYPH_HINTS_OVERLAP) != 0, c.overlap == 1);
        EXPECT_EQ((g.Status() & GLYPH_HAS_REPLACEMENT) != 0, c.overlap == 0 && c.separateGroups);
        // The mask leaves out the two hint flags; the rest of the status must come through
        // unchanged.
        EXPECT_EQ(g.Status() & 0xCFFFFFFF, 0xC0000004u);
    }
}

TEST(GlyphHints, TableEntriesOutsideTheListsAreSkipped)
{
    auto owner = HintedGlyph({{0, 50}, {10, 50}});
    CGlyph& g = *owner;
    auto& t = g.Hints()->Replacement();
    // Of these four entries just index 1 names an existing hint. The vertical entry has no hint
    // behind it and kind 7 is unknown, so a single band is active and nothing can overlap.
    for (int32_t v : {5, -1, 1, 70000}) t.AppendValue(HintReplacementEntry{HINT_REPL_H, v});
    t.AppendValue(HintReplacementEntry{HINT_REPL_V, 0});
    t.AppendValue(HintReplacementEntry{7, 0});
    EXPECT_EQ(g.HasOverlappingHints(), 0);
    // Now both bands are active, 0 to 50 and 10 to 60.
    t.AppendValue(HintReplacementEntry{HINT_REPL_H, 0});
    EXPECT_EQ(g.HasOverlappingHints(), 1);
}

TEST(GlyphHints, LinksCountInTheCheck)
{
    // The H link from node 0 (y 0) to node 1 (y 40) overlaps the hint (20, 50).
    auto owner = HintedGlyph({{20, 50}});
    CGlyph& g = *owner;
    AddNode(g, NODE_MOVE, {{0, 0}});
    AddNode(g, NODE_LINE, {{0, 40}});
    // Checked before the link is added, so the change to 1 can come from nothing but the link: its
    // band 0 to 40 runs into the hint's 20 to 70.
    EXPECT_EQ(g.HasOverlappingHints(), 0);
    g.Hints()->EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{0, 1});
    EXPECT_EQ(g.HasOverlappingHints(), 1);

    CGlyph none;
    // A glyph without hints is still updated: the call returns 0 and clears both hint flags,
    // leaving all the other bits set.
    EXPECT_EQ(none.UpdateHintStatus(), 0);
    none.SetStatus(0xFFFFFFFF);
    none.UpdateHintStatus();
    EXPECT_EQ(none.Status(), 0xCFFFFFFFu);
}

TEST(GlyphHints, ResetDerivedData)
{
    auto g = MakeRichGlyph();
    // Drops what was computed from the outline and hints. The hint set itself stays, and just its
    // replacement table is emptied.
    g->ResetDerivedData();
    EXPECT_EQ(g->TTData(), nullptr);
    EXPECT_EQ(g->HintCommands(), nullptr);
    EXPECT_EQ(g->Hints()->Replacement().Count(), 0);
}

// --- Components ------------------------------------------------------------------

TEST(GlyphComponent, BuildGlyphPlacesPointsAndHints)
{
    CGlyph base;
    AddNode(base, NODE_MOVE, {{3, 3}});
    AddNode(base, NODE_CURVE, {{-3, 7}, {5, -5}, {100, 101}});
    CHintSet& h = base.EnsureHints();
    h.Hints(HINT_AXIS_H).AppendValue(HintPair(3, 10));
    h.Hints(HINT_AXIS_V).AppendValue(HintPair(3, 10));
    base.SetAdvance(0, ShortPoint(500, 0));
    // The null entry at index 0 stands for an empty place in the glyph list and is tried as a
    // component target at the end.
    CGlyph* list[] = {nullptr, &base};

    CGlyphComponent c;
    c.glyphIndex = 1;
    c.offsets[0] = ShortPoint(10, 0);
    // Each point becomes (2x + 10, y / 2). A half rounds towards minus infinity, and the odd y
    // values are chosen to hit that case on both sides of zero.
    c.scales[0] = ScalePair{2.0, 0.5};
    std::unique_ptr<CGlyph> g = c.BuildGlyph(GlyphList(list, 2));
    ASSERT_TRUE(g);
    EXPECT_EQ(Pos(*g, 0), ShortPoint(16, 1));  // ceil(1.5 - 0.5) = 1
    const ShortPoint* curve = g->NodeAt(1)->Points();
    EXPECT_EQ(curve[0], ShortPoint(4, 3));     // 3.5 rounds down to 3
    EXPECT_EQ(curve[1], ShortPoint(20, -3));   // -2.5 rounds to -3
    EXPECT_EQ(curve[2], ShortPoint(210, 50));  // 50.5 rounds to 50
    // The H band 3..13 becomes 1..6 (1.5 -> 1, 6.5 -> 6); V 3..13 becomes 16..36.
    EXPECT_EQ(g->Hints()->Hints(HINT_AXIS_H).Get(0), HintPair(1, 5));
    EXPECT_EQ(g->Hints()->Hints(HINT_AXIS_V).Get(0), HintPair(16, 20));
    // The advance is taken over as it is: neither the x scale of 2 nor the offset of 10 changes
    // 500.
    EXPECT_EQ(g->Advance(0), ShortPoint(500, 0));
    EXPECT_EQ(Pos(base, 0), ShortPoint(3, 3));  // the source stays

    // A negative index, a null entry and an index one past the end all yield no glyph.
    for (int32_t index : {-1, 0, 2}) {
        c.glyphIndex = index;
        EXPECT_EQ(c.BuildGlyph(GlyphList(list, 2)), nullptr) << index;
    }
}

// --- Copies -------------------------------------------------------------------------

TEST(GlyphCopy, CopyIsFullAndIndependent)
{
    auto source = MakeRichGlyph();
    // Taken before any change, this snapshot is what every later comparison of the copies goes
    // back to.
    const std::vector<uint8_t> record = RecordBytes(*source);
    std::unique_ptr<CGlyph> copy = CGlyph::ConstructCopy(source.get());
    EXPECT_EQ(RecordBytes(*copy), record);
    EXPECT_EQ(copy->Status(), source->Status());
    EXPECT_EQ(KernPairs(*copy), KernPairs(*source));
    EXPECT_EQ(copy->CodeAt(1), 0xF8C1);
    EXPECT_EQ(copy->ChartImage(), source->ChartImage());
    EXPECT_EQ(copy->ChartImageWidth(), 7);
    ASSERT_TRUE(copy->HasBackground());
    EXPECT_EQ(0, std::memcmp(copy->Background().Data(), source->Background().Data(), source->Background().Size()));
    EXPECT_EQ(copy->BackgroundRect(), source->BackgroundRect());
    EXPECT_EQ(Nodes(*copy->ReferenceOutline()), Nodes(*source->ReferenceOutline()));
    EXPECT_EQ(copy->ReferenceAdvance(), 611);
    ASSERT_EQ(copy->Hints()->Links(HINT_AXIS_H)->Count(), 1);
    EXPECT_EQ(copy->Hints()->Links(HINT_AXIS_H)->Get(0), (HintLink{1, 2}));
    // Equal pixels are not enough: the copy needs its own bitmap, or the SetPixel on the source
    // below would show up in it.
    EXPECT_NE(copy->Background().Data(), source->Background().Data());

    // Change every part of the source: the copy stays.
    source->SetName("x");
    source->AddCode(5);
    source->OffsetNodes(-1, ShortPoint(1, 1), 0, -1);
    source->Hints()->Hints(HINT_AXIS_H).Get(0) = HintPair(9, 9);
    source->Hints()->DeleteLinks(HINT_AXIS_H);
    source->Guides()->Guides(1).Get(0) = HintPair(9, 9);
    source->Components()->Get(0).glyphIndex = 99;
    // Overwrites key 7 in master 1, which is row 0, column 1 of the copy, where 20 must remain.
    source->SetKernValue(7, 99, 1, 0);
    source->TTData()->points[0].x = 99;
    source->Background().SetPixel(1, 1, true);
    source->ReferenceOutline()->OffsetNodes(-1, ShortPoint(5, 5), 0, -1);
    source->DropChartImage();
    EXPECT_EQ(RecordBytes(*copy), record);
    EXPECT_EQ(copy->KernValueAt(0, 1), 20);
    EXPECT_EQ(copy->Background().GetPixel(1, 1), 0);
    EXPECT_EQ(Pos(*copy->ReferenceOutline(), 0), ShortPoint(0, 0));
    EXPECT_TRUE(copy->Hints()->Links(HINT_AXIS_H));
    EXPECT_EQ(copy->ChartImage().size(), 7u);

    // Destroy the source; then change the copy.
    source.reset();
    EXPECT_EQ(RecordBytes(*copy), record);
    // The second copy is made from a copy whose source is already gone, then has to outlive that
    // one as well.
    std::unique_ptr<CGlyph> second = CGlyph::ConstructCopy(copy.get());
    copy->Clear();
    copy.reset();
    EXPECT_EQ(RecordBytes(*second), record);
}

TEST(GlyphCopy, CopyOfAnEmptyGlyphClearsTheTarget)
{
    auto target = MakeRichGlyph();
    CGlyph empty;
    // Assigning replaces, so each part the source lacks has to be removed from the target and not
    // left over from before.
    target->AssignGlyph(&empty);
    EXPECT_EQ(target->MasterCount(), 1);
    EXPECT_EQ(target->HasContent(0xFFFF), 0);
    // The background goes too: a copy without one leaves the target without one.
    EXPECT_FALSE(target->HasBackground());
    EXPECT_TRUE(target->BackgroundRect().IsEmpty());
    EXPECT_EQ(target->Components(), nullptr);
    EXPECT_EQ(target->KernValues(), nullptr);
    EXPECT_EQ(target->CodeCount(), 0);
    EXPECT_EQ(target->Name(), nullptr);
    EXPECT_TRUE(target->ChartImage().empty());
    EXPECT_EQ(RecordBytes(*target), RecordBytes(empty));
    // Null and the glyph itself are both accepted as sources. The target is already empty here and
    // must still be so afterwards.
    target->AssignGlyph(nullptr);
    target->AssignGlyph(target.get());
    EXPECT_EQ(RecordBytes(*target), RecordBytes(empty));
}

TEST(GlyphCopy, ArraysOfOtherMasterCountsAreRemade)
{
    // One master with kerning, copied from two masters with kerning, and back.
    CGlyph one(1);
    AddSquare(one, 0, 0);
    one.SetKernValue(4, -7, 0, 0);
    one.SetKernValue(5, -8, 0, 0);
    one.SetKernValue(6, -9, 0, 0);
    one.EnsureHints().Hints(HINT_AXIS_H).AppendValue(HintPair(1, 2));
    auto two = MakeRichGlyph();

    // One target goes from one master to two and back. Kerning and hint arrays keep a column per
    // master, so they must be rebuilt with the new column count; filling the old ones would put
    // values in the wrong rows or columns. The number of pairs changes too, from three to two and
    // back.
    CGlyph target(1);
    target.AssignGlyph(&one);
    target.AssignGlyph(two.get());
    EXPECT_EQ(target.KernValues()->Columns(), 2);
    EXPECT_EQ(KernPairs(target), KernPairs(*two));
    EXPECT_EQ(target.Hints()->Hints(HINT_AXIS_H).Columns(), 2);
    EXPECT_EQ(RecordBytes(target), RecordBytes(*two));
    target.AssignGlyph(&one);
    EXPECT_EQ(target.KernValues()->Columns(), 1);
    EXPECT_EQ(KernPairs(target), KernPairs(one));
    EXPECT_EQ(target.Hints()->Hints(HINT_AXIS_H).Columns(), 1);
    EXPECT_EQ(RecordBytes(target), RecordBytes(one));
}

// --- Instances ----------------------------------------------------------------------

TEST(GlyphInstance, BlendAndMasterInstances)
{
    auto source = MakeRichGlyph();
    WeightVector half;
    half.count = 2;
    half.weights[0] = half.weights[1] = 0.5;

    // A master of -1 selects the blend with the given weights; an index from 0 up picks that
    // master and needs no weights.
    std::unique_ptr<CGlyph> blend = CGlyph::ConstructInstance(source.get(), -1, &half);
    EXPECT_EQ(blend->MasterCount(), 1);
    EXPECT_EQ(blend->NodeCount(), source->NodeCount());
    // (10 + 12) / 2 is 11, and for the next node (300 + 320) / 2 is 310.
    EXPECT_EQ(Pos(*blend, 0), ShortPoint(11, 0));
    EXPECT_EQ(Pos(*blend, 1), ShortPoint(310, 0));
    EXPECT_EQ(blend->NodeAt(0)->header, source->NodeAt(0)->header);
    EXPECT_EQ(blend->Advance(0), ShortPoint(620, -10));
    EXPECT_STREQ(blend->Name(), "Aacute.alternate");
    // The instance stands for the same characters.
    EXPECT_EQ(blend->CodeCount(), 2);
    EXPECT_EQ(blend->CodeAt(0), 0x00C1);
    // Kerning (7: -50, 20) blends to -15; (12: 35, 35) to 35.
    EXPECT_EQ(KernPairs(*blend), (std::vector<std::pair<int32_t, std::vector<int16_t>>>{{7, {-15}}, {12, {35}}}));
    ASSERT_EQ(blend->ComponentCount(), 2);
    const CGlyphComponent& c = blend->Components()->Get(0);
    EXPECT_EQ(c.glyphIndex, 3);
    EXPECT_EQ(c.offsets[0], ShortPoint(-10, 3));  // (100 - 120) / 2, 3.5 -> 3
    // Master 0 of this component keeps the default scale of 1, so the blend is (1 + 0.5) / 2 and
    // (1 + 1.25) / 2.
    EXPECT_EQ(c.scales[0], (ScalePair{0.75, 1.125}));
    EXPECT_EQ(blend->Hints()->Hints(HINT_AXIS_H).Get(1), HintPair(655, 55));
    // The hints come across blended, but the replacement table stays behind.
    EXPECT_EQ(blend->Hints()->Replacement().Count(), 0);
    // The width blends as (1763 - 500) / 2 = 631.5 and rounds down, like the offset above.
    EXPECT_EQ(blend->Guides()->Guides(2).Get(0), HintPair(105, 631));
    // The reference outline is carried over with both masters, not blended.
    EXPECT_EQ(blend->ReferenceOutline()->MasterCount(), 2);
    // Neither kept TrueType data nor the background go to an instance.
    EXPECT_EQ(blend->TTData(), nullptr);
    EXPECT_EQ(blend->HintCommands(), nullptr);
    EXPECT_FALSE(blend->HasBackground());
    // The status starts afresh and does not inherit the source's 0xC0000104.
    EXPECT_EQ(blend->Status(), GLYPH_STATUS_INITIAL);

    std::unique_ptr<CGlyph> master1 = CGlyph::ConstructInstance(source.get(), 1, nullptr);
    EXPECT_EQ(Pos(*master1, 2), ShortPoint(330, 720));
    // Points()[1] is the second point of the curve. With one master left, points lie side by side,
    // while in the source each is followed by its value in the other master.
    EXPECT_EQ(master1->NodeAt(2)->Points()[1], ShortPoint(420, 220));
    EXPECT_EQ(master1->Advance(0), ShortPoint(640, -20));
    EXPECT_EQ(master1->KernValueAt(0, 0), 20);
    EXPECT_EQ(master1->Components()->Get(0).scales[0], (ScalePair{0.5, 1.25}));

    // An instance lives on its own.
    const std::vector<uint8_t> record = RecordBytes(*blend);
    source.reset();
    EXPECT_EQ(RecordBytes(*blend), record);

    // A null source gives an empty glyph, not a null pointer.
    std::unique_ptr<CGlyph> empty = CGlyph::ConstructInstance(nullptr, 0, nullptr);
    EXPECT_EQ(empty->NodeCount(), 0);
}

TEST(GlyphInstance, WithoutABlendTheTablesStayConsistent)
{
    auto source = MakeRichGlyph();
    // -1 asks for a blend without weights, and 2 and -5 name masters that do not exist. Nodes keep
    // their number but sit at zero, while kerning and components are left out entirely.
    for (int32_t master : {-1, 2, -5}) {
        std::unique_ptr<CGlyph> g = CGlyph::ConstructInstance(source.get(), master, nullptr);
        EXPECT_EQ(g->NodeCount(), source->NodeCount());
        EXPECT_EQ(Pos(*g, 1), ShortPoint(0, 0));
        EXPECT_EQ(g->KernPairCount(), 0);
        EXPECT_EQ(g->ComponentCount(), 0);
        EXPECT_EQ(g->Advance(0), ShortPoint());
        CMasterContext ctx;
        // Looking up key 7, which the source has, must give 0 from the empty table.
        EXPECT_EQ(g->KernValue(ctx, 7), 0);
    }
}

TEST(GlyphInstance, WeightsForMoreMastersThanTheGlyphHas)
{
    auto source = MakeRichGlyph();
    WeightVector w;
    // The glyph has two masters, so just the first two weights may be used: 300 * 0.5 + 320 * 0.5
    // = 310. Going by the count of 16 would read past each point's values.
    w.count = 16;
    for (double& x : w.weights) x = 0.5;
    std::unique_ptr<CGlyph> g = CGlyph::ConstructInstance(source.get(), -1, &w);
    EXPECT_EQ(Pos(*g, 1), ShortPoint(310, 0));
    EXPECT_EQ(g->Components()->Get(0).scales[0], (ScalePair{0.75, 1.125}));
}

TEST(GlyphPoints, CollectNodePoints)
{
    auto g = MakeRichGlyph();
    CMasterContext ctx;
    ctx.masterIndex = 1;
    // The number of columns sets how many points are taken per node. There is one row per node, so
    // the curve's third point is left out here and a line node's second column is filled with
    // zero.
    CDynArray<ShortPoint> points(2);
    g->CollectNodePoints(ctx, points);
    ASSERT_EQ(points.Count(), g->NodeCount());
    EXPECT_EQ(points.Get(2, 0), ShortPoint(330, 720));
    EXPECT_EQ(points.Get(2, 1), ShortPoint(420, 220));
    EXPECT_EQ(points.Get(1, 1), ShortPoint(0, 0));  // a line node has one point

    WeightVector half;
    half.count = 2;
    half.weights[0] = half.weights[1] = 0.5;
    ctx.masterIndex = -1;
    // The context holds a pointer to the weights, so they have to live until the call below is
    // done.
    ctx.weights = &half;
    // With a single column each node gives its first point, here blended from (10, 0) and (12, 0).
    CDynArray<ShortPoint> one(1);
    g->CollectNodePoints(ctx, one);
    EXPECT_EQ(one.Get(0), ShortPoint(11, 0));
}

}  // namespace
}  // namespace morvane
