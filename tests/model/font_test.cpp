/*
 * Exercises the font object's slot table, which maps chart positions to glyph indices, along with
 * its name lookups, encoding switches and width figures. Slots 0 to 255 follow the codes of the
 * font's encoding vector, and glyphs that find no place there come from 256 on in index order.
 * Most tests append glyphs by name and lay out the slots with RebuildSlots, because changing the
 * glyph array does not by itself renew the table. Encodings come from the shipped files, which the
 * fixture scans before each test, so asking for kind 1, 3 or 7 gives real glyph names.
 */
#include "model/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/font_helpers.h"

namespace morvane {
namespace {

using testing::Chart;
using testing::ExpectSlotsSound;
using testing::Fill;
using testing::Named;
using testing::Numbered;

using FontLookup = testing::ShippedEncodings;

TEST_F(FontLookup, FreshFont)
{
    // The constructor loads the vector for kind 1 but lays out no slots. SlotName(65) therefore
    // already answers "A" while the slot lookups still give -1.
    CFontObject font(1);
    EXPECT_EQ(font.encodingKind, 1);
    EXPECT_EQ(font.GlyphCount(), 0);
    EXPECT_EQ(font.LastSlot(), -1);
    EXPECT_FALSE(font.SlotsBuilt());
    EXPECT_EQ(font.GlyphIndexAtSlot(65), -1);
    EXPECT_EQ(font.SlotOfGlyph(0), -1);
    EXPECT_EQ(font.GlyphAtSlot(0), nullptr);
    ASSERT_NE(font.SlotName(65), nullptr);
    EXPECT_STREQ(font.SlotName(65), "A");
    EXPECT_STREQ(font.namePattern, "VT%u");
    EXPECT_EQ(font.glyphs.GrowBy(), 16);

    CFontObject bare;
    EXPECT_EQ(bare.encoding, nullptr);
    EXPECT_EQ(bare.SlotName(65), nullptr);
    // Laying out the slots brings the vector of encoding 1.
    bare.RebuildSlots();
    ASSERT_NE(bare.encoding, nullptr);
    EXPECT_STREQ(bare.SlotName(66), "B");
    // The 256 encoded slots count as laid out even in a font without glyphs, so the last slot is
    // 255 and not -1.
    EXPECT_EQ(bare.LastSlot(), 255);
}

TEST_F(FontLookup, RebuildSlots)
{
    CFontObject font(1);
    // A and B go to their codes 65 and 66; glyph 1 has no code and gets the first slot after them,
    // 256.
    Fill(font, {"A", "notInTheEncoding", "B"});
    EXPECT_EQ(font.GlyphIndexAtSlot(65), 0);
    EXPECT_EQ(font.GlyphIndexAtSlot(66), 2);
    EXPECT_EQ(font.GlyphIndexAtSlot(256), 1);
    EXPECT_EQ(font.LastSlot(), 256);
    EXPECT_EQ(font.SlotOfGlyph(1), 256);
    // Below 256 the slot's name comes from the vector, so 67 is "C" although no such glyph exists.
    // From 256 on it is the name of the glyph in the slot.
    EXPECT_STREQ(font.SlotName(67), "C");
    EXPECT_STREQ(font.SlotName(256), "notInTheEncoding");
    EXPECT_EQ(font.SlotName(257), nullptr);
    // The table is allocated larger than its used part, so LastSlot, not the table's size, tells
    // where the chart ends.
    EXPECT_GE(font.SlotTableCount(), 1024);
    ExpectSlotsSound(font);
}

// A null entry and an unnamed glyph: the first gets no slot and takes none,
// the second is unencoded.
TEST_F(FontLookup, RebuildSlotsEmptyEntryAndUnnamedGlyph)
{
    CFontObject font(1);
    // Glyph 0 goes to 256, the empty entry 1 is passed by, the unnamed glyph 2 takes 257 right
    // after, and glyph 3 goes to 65.
    Fill(font, {"xyz", "-", "", "A"});
    EXPECT_EQ(Chart(font), (std::map<int32_t, std::string>{{65, "A"}, {256, "xyz"}, {257, "<unnamed>"}}));
    EXPECT_EQ(font.SlotOfGlyph(1), -1);
    EXPECT_EQ(font.LastSlot(), 257);
}

// Two glyphs of one encoded name: the higher index takes the slot, the other
// is listed among the unencoded glyphs in glyph-index order instead of
// dropping out of the chart.
TEST_F(FontLookup, RebuildSlotsSecondGlyphOfAnEncodedName)
{
    CFontObject font(1);
    // Glyph 7 gets slot 65. The rest fill 256 onwards in index order, so u0 to u2 take 256 to 258,
    // the first A takes 259, and u4 to u6 take 260 to 262.
    Fill(font, {"u0", "u1", "u2", "A", "u4", "u5", "u6", "A"});
    EXPECT_EQ(font.GlyphIndexAtSlot(65), 7);
    EXPECT_EQ(font.SlotOfGlyph(3), 259);
    EXPECT_EQ(font.GlyphIndexAtSlot(260), 4);
    EXPECT_EQ(font.LastSlot(), 262);
    ExpectSlotsSound(font);
    // The name still finds the lowest index.
    int32_t index;
    EXPECT_EQ(font.FindGlyphIndex("A", index), 1);
    EXPECT_EQ(index, 3);
}

// A rebuild over a table that held more slots leaves nothing beyond the new
// last slot.
TEST_F(FontLookup, RebuildSlotsClearsTheWholeTable)
{
    CFontObject font(1);
    std::vector<std::string> many;
    // None of the names g0 to g1199 is encoded, so they fill slots 256 to 1455. With three glyphs
    // left the last slot is 258, and entries from 259 on must be empty, or they would name glyphs
    // that are gone.
    for (int i = 0; i < 1200; ++i) many.push_back(Numbered("g", i));
    Fill(font, many);
    EXPECT_EQ(font.LastSlot(), 255 + 1200);
    font.glyphs.Resize(3);
    font.RebuildSlots();
    EXPECT_EQ(font.LastSlot(), 258);
    ExpectSlotsSound(font);
}

TEST_F(FontLookup, Lookups)
{
    CFontObject font(1);
    // Index 2 is an empty entry and index 3 a glyph without a name. Looking up "" must not find
    // that glyph, and "b" must give 1, the lower of its two indices.
    Fill(font, {"A", "b", "-", "", "b", "B"});
    int32_t index = 99;
    struct Case {
        const char* name;
        int found;
        int32_t index;
    } cases[] = {{"A", 1, 0}, {"b", 1, 1}, {"B", 1, 5}, {"a", 0, -1}, {"", 0, -1}, {nullptr, 0, -1}, {"A ", 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(font.FindGlyphIndex(c.name, index), c.found) << (c.name ? c.name : "null");
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(font.FindGlyph(c.name), c.found ? font.GlyphAt(c.index) : nullptr);
    }

    EXPECT_EQ(font.GlyphAt(-1), nullptr);
    EXPECT_EQ(font.GlyphAt(2), nullptr);
    EXPECT_EQ(font.GlyphAt(6), nullptr);
    EXPECT_EQ(font.GlyphIndexAtSlot(-1), -1);
    EXPECT_EQ(font.GlyphIndexAtSlot(1 << 20), -1);
    EXPECT_EQ(font.GlyphIndexAtSlot(64), -1);
    EXPECT_EQ(font.SlotOfGlyph(-1), -1);

    // Goes from code to name to glyph: 66 is "B" in the vector, which is glyph 5. Code 67 has a
    // name but no glyph, and the codes -1 and 256 lie outside the vector; each gives -1.
    EXPECT_EQ(font.GlyphIndexByVectorName(66, font.encoding.get()), 5);
    EXPECT_EQ(font.GlyphIndexByVectorName(67, font.encoding.get()), -1);
    EXPECT_EQ(font.GlyphIndexByVectorName(256, font.encoding.get()), -1);
    EXPECT_EQ(font.GlyphIndexByVectorName(-1, font.encoding.get()), -1);
    EXPECT_EQ(font.GlyphIndexByVectorName(65, nullptr), -1);

    EXPECT_EQ(font.CharCodeOfSlot(0), 0);
    EXPECT_EQ(font.CharCodeOfSlot(255), 255);
    EXPECT_EQ(font.CharCodeOfSlot(256), 0xFFFF);
    EXPECT_EQ(font.CharCodeOfSlot(-1), 0xFFFF);

    font.designSpace.masterCount = 2;
    int32_t first, last;
    // -1 asks for all masters, and both ends of the range are inclusive: two masters give 0 to 1.
    font.MasterRange(-1, first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    font.MasterRange(1, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);

    // The full name goes before the font name, and with neither set the result is null.
    EXPECT_EQ(font.DisplayName(), nullptr);
    AssignString(font.fontInfo.fontName, "Sample-Bold");
    EXPECT_STREQ(font.DisplayName(), "Sample-Bold");
    AssignString(font.fontInfo.fullName, "Sample Bold");
    EXPECT_STREQ(font.DisplayName(), "Sample Bold");
}

TEST_F(FontLookup, GlyphArray)
{
    CGlyphArray a;
    EXPECT_EQ(a.Append(Named("x")), 0);
    // Setting beyond the end grows the array and leaves entries 1 to 3 empty. The return value is
    // the glyph replaced, here none.
    EXPECT_EQ(a.Set(4, Named("y")), nullptr);
    EXPECT_EQ(a.Count(), 5);
    EXPECT_EQ(a.At(2), nullptr);
    EXPECT_EQ(a.FindName("y"), 4);
    std::unique_ptr<CGlyph> old = a.Set(4, Named("z"));
    EXPECT_STREQ(old->Name(), "y");
    EXPECT_EQ(a.FindName("y"), -1);
    a.Swap(0, 4);
    EXPECT_EQ(a.FindName("z"), 0);
    EXPECT_EQ(a.FindName("x"), 4);
    // Take empties an entry without closing the gap. Entry 4 still holds "x", so dropping the
    // trailing empties changes nothing until that one is taken too.
    a.Take(0);
    EXPECT_EQ(a.FindName("z"), -1);
    a.DropTrailingEmpty();
    EXPECT_EQ(a.Count(), 5);
    a.Take(4);
    a.DropTrailingEmpty();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);

    // A glyph renamed behind the array's back is found once it is told.
    a.Append(Named("p"));
    a.Append(Named("q"));
    // SetName on the glyph bypasses the array, so NamesChanged has to follow before names are
    // looked up again; Rename below needs no such call.
    a.At(1)->SetName("p");
    a.NamesChanged();
    // Both entries are now called "p". That one of them is gone shows only after the rename, when
    // "p" is no longer found.
    a.Erase(0, 0);
    EXPECT_EQ(a.FindName("p"), 0);
    a.Rename(0, "r");
    EXPECT_EQ(a.FindName("p"), -1);
    EXPECT_EQ(a.FindName("r"), 0);
}

TEST_F(FontLookup, SetEncodingKind)
{
    CFontObject font(1);
    EXPECT_EQ(font.SetEncodingKind(1), 0);

    // The font's own encoding survives a trip to an encoding file and back.
    font.encodingKind = 0;
    font.encoding->SetNameAt(65, "Own");
    EXPECT_EQ(font.SetEncodingKind(3), 1);
    EXPECT_EQ(font.encodingKind, 3);
    ASSERT_NE(font.ownEncoding, nullptr);
    EXPECT_STREQ(font.ownEncoding->NameAt(65), "Own");
    EXPECT_STREQ(font.encoding->NameAt(65), "A");
    EXPECT_STREQ(font.encoding->NameAt(233), "eacute");
    EXPECT_EQ(font.SetEncodingKind(0), 1);
    EXPECT_STREQ(font.encoding->NameAt(65), "Own");

    // An id without a file falls back to encoding 1.
    EXPECT_EQ(font.SetEncodingKind(42), 1);
    EXPECT_EQ(font.encodingKind, 42);
    EXPECT_STREQ(font.encoding->NameAt(233), "Oslash");

    // Without a vector one is created.
    CFontObject bare;
    EXPECT_EQ(bare.SetEncodingKind(7), 1);
    ASSERT_NE(bare.encoding, nullptr);
    EXPECT_STREQ(bare.encoding->NameAt(65), "Alpha");
}

TEST_F(FontLookup, LoadEncodingForKind)
{
    CEncodingVector target;
    target.SetNameAt(3, "keep");
    // Kind 0 copies from the third argument. Without one the call returns 0 and leaves the target
    // as it was.
    EXPECT_EQ(LoadEncodingForKind(0, &target, nullptr), 0);
    EXPECT_STREQ(target.NameAt(3), "keep");
    CEncodingVector own;
    own.SetNameAt(3, "mine");
    EXPECT_EQ(LoadEncodingForKind(0, &target, &own), 1);
    EXPECT_STREQ(target.NameAt(3), "mine");
    EXPECT_EQ(LoadEncodingForKind(7, &target, &own), 1);
    EXPECT_STREQ(target.NameAt(65), "Alpha");
}

TEST_F(FontLookup, SetEncodingByName)
{
    struct Case {
        const char* name;
        int32_t kind;
        const char* at65;
    } cases[] = {
        {"symbolencoding", 7, "Alpha"}, {"SymbolEncoding", 7, "Alpha"}, {"ISOLATIN1ENCODING", 3, "A"},
        {"StandardEncoding", 1, "A"},   {"MacRomanEncoding", 1, "A"},   {nullptr, 1, "A"},
    };
    for (const Case& c : cases) {
        // Case does not matter in the name. An unknown name and null both end at kind 1, which is
        // also where each font starts.
        CFontObject font(1);
        font.SetEncodingByName(c.name);
        EXPECT_EQ(font.encodingKind, c.kind) << (c.name ? c.name : "null");
        EXPECT_STREQ(font.encoding->NameAt(65), c.at65);
    }
}

TEST_F(FontLookup, ComputeAverageWidth)
{
    const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",
                             "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "space"};
    auto build = [&](CFontObject& font, const char* skip) {
        font.designSpace.masterCount = 2;
        for (const char* n : letters) {
            if (skip && std::strcmp(n, skip) == 0) continue;
            auto g = Named(n, 2);
            g->SetAdvance(0, ShortPoint(500, 0));
            g->SetAdvance(1, ShortPoint(std::strcmp(n, "e") == 0 ? 800 : 600, 0));
            font.glyphs.Append(std::move(g));
        }
        auto wide = Named("W", 2);
        wide->SetAdvance(0, ShortPoint(1000, 0));
        wide->SetAdvance(1, ShortPoint(1000, 0));
        font.glyphs.Append(std::move(wide));
    };

    // Every letter once: the weighted mean, whatever else the font holds.
    CFontObject full;
    build(full, nullptr);
    full.masterParams.masters[1].maxAdvanceWidth = 1200;
    full.ComputeAverageWidth(-1);
    EXPECT_EQ(full.masterParams.masters[0].averageWidth, 500);
    // Only "e" differs in master 1, and it carries 100 parts of the 1000: (540000 + 80000) / 1000
    // = 620. The "W" of 1000 units has no weight here but sets the maximum.
    EXPECT_EQ(full.masterParams.masters[1].averageWidth, (600 * 900 + 800 * 100) / 1000);
    EXPECT_EQ(full.masterParams.masters[0].maxAdvanceWidth, 1000);
    EXPECT_EQ(full.masterParams.masters[1].maxAdvanceWidth, 1000);  // from the glyphs, not the stale 1200

    // Without "q": the plain mean over every glyph.
    CFontObject partial;
    build(partial, "q");
    partial.ComputeAverageWidth(0);
    // One missing letter is enough to switch to the plain mean. The 26 glyphs left of the table
    // and the "W" make 27, so 14000 / 27 gives 518 in whole units.
    EXPECT_EQ(partial.masterParams.masters[0].averageWidth, (26 * 500 + 1000) / 27);
    EXPECT_EQ(partial.masterParams.masters[1].averageWidth, 0);  // not asked for

    CFontObject empty;
    // Old figures must not survive in a font without glyphs; both go to 0.
    empty.masterParams.masters[0].averageWidth = 77;
    empty.masterParams.masters[0].maxAdvanceWidth = 900;
    empty.ComputeAverageWidth(-1);
    EXPECT_EQ(empty.masterParams.masters[0].averageWidth, 0);
    EXPECT_EQ(empty.masterParams.masters[0].maxAdvanceWidth, 0);
}

TEST_F(FontLookup, FreeGlyphImages)
{
    CFontObject font;
    // The empty entry in the middle makes FreeGlyphImages pass over a null glyph.
    Fill(font, {"a", "-", "b"}, false);
    font.GlyphAt(0)->SetChartImage({1, 2, 3}, 3, 1);
    font.FreeGlyphImages();
    EXPECT_TRUE(font.GlyphAt(0)->ChartImage().empty());
}

TEST_F(FontLookup, CopySlotsFrom)
{
    CFontObject source(1);
    Fill(source, {"A", "x"});
    CFontObject target(1);
    Fill(target, {"A", "x"}, false);
    // Slots hold glyph indices, so the copy makes sense only because both fonts have the same
    // glyphs in the same order.
    target.CopySlotsFrom(source);
    EXPECT_TRUE(target.SlotsBuilt());
    EXPECT_EQ(Chart(target), Chart(source));
}

}  // namespace
}  // namespace morvane
