/*
 * Exercises how CFontObject keeps glyphs, slots and references in step while glyphs are deleted,
 * moved, renamed, added and swapped. Slots 0 to 255 belong to the encoding and slots from 256 up
 * hold the glyphs outside it; a glyph's index is a separate number that drops when earlier glyphs
 * go. A typical test fills a font with named glyphs, runs an operation, then compares the chart of
 * slot to name and checks the slots with ExpectSlotsSound. RecordingFont adds the notifications, R
 * for a removed glyph and M for an index that changed. The last test mixes the operations at
 * random.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph_helpers.h"

namespace morvane {
namespace {

using testing::AddSquare;
using testing::Chart;
using testing::ExpectSlotsSound;
using testing::Fill;
using testing::Named;
using testing::Numbered;
using testing::Names;
using testing::RecordingFont;
using Events = std::vector<std::string>;
using ChartMap = std::map<int32_t, std::string>;

using GlyphManagement = testing::ShippedEncodings;

// --- Deleting ------------------------------------------------------------------------------------------

TEST_F(GlyphManagement, DeleteEncodedSlot)
{
    RecordingFont font(1);
    Fill(font, {"A", "unencoded", "B"});
    // A is glyph 0 in slot 65, B is glyph 2 in slot 66, and the name the encoding lacks is glyph 1
    // in slot 256. Emptying an encoded slot shifts no other slot; only the glyph indices stored in
    // them drop by one.
    font.DeleteSlotRange(65, 65, 0);
    EXPECT_EQ(font.GlyphIndexAtSlot(65), -1);
    EXPECT_EQ(font.GlyphIndexAtSlot(256), 0);
    EXPECT_EQ(font.GlyphIndexAtSlot(66), 1);
    // The removal comes first, then each old index with its new one, where -1 stands for the
    // deleted glyph.
    EXPECT_EQ(font.events, (Events{"R0", "M0,-1", "M1,0", "M2,1"}));
    // No remap table may stay open once the deletion has returned.
    EXPECT_EQ(font.RemapCount(), 0);
    ExpectSlotsSound(font);
}

TEST_F(GlyphManagement, DeleteUnencodedSlotsShrinksTheRange)
{
    RecordingFont font(1);
    Fill(font, {"u0", "u1", "u2", "u3", "u4"});
    font.DeleteSlotRange(256, 258, 0);
    EXPECT_EQ(Chart(font), (ChartMap{{256, "u3"}, {257, "u4"}}));
    EXPECT_EQ(font.LastSlot(), 257);
    // R carries the index at the moment of removal: after glyph 0 goes the next one becomes glyph
    // 0, hence R0 three times. The M events come once, after all removals, and count in the
    // indices from before the call, so old glyph 3 ends as 0 and old glyph 4 as 1.
    EXPECT_EQ(font.events, (Events{"R0", "R0", "R0", "M0,-1", "M1,-1", "M2,-1", "M3,0", "M4,1"}));
    ExpectSlotsSound(font);
}

// Slot 256 left empty by an earlier move stays in place; the glyphs of
// 257 and 258 go, and every later slot moves down one place per deletion.
TEST_F(GlyphManagement, DeleteUnencodedSlotsAroundAnEmptySlot)
{
    CFontObject font(1);
    Fill(font, {"u0", "u1", "u2", "u3"});
    // Without flag 2 the move leaves slot 256 empty instead of closing it, so the slots now read
    // 256 empty, 257 u1, 258 u2, 259 u3, 300 u0. Two glyphs go, which takes u3 from 259 to 257 and
    // u0 from 300 to 298.
    ASSERT_EQ(font.MoveGlyphToSlot(256, 300, 0), 1);
    font.DeleteSlotRange(256, 258, 0);
    EXPECT_EQ(Chart(font), (ChartMap{{257, "u3"}, {298, "u0"}}));
    EXPECT_EQ(font.LastSlot(), 298);
    ExpectSlotsSound(font);
}

TEST_F(GlyphManagement, DeleteRenumbersReferences)
{
    CFontObject font(1);
    Fill(font, {"base", "victim", "composite", "later"});
    // Only the victim gets an outline, so the four nodes found in the composite later can have
    // come from nowhere else.
    AddSquare(*font.GlyphAt(1), 0, 0);
    CGlyph& composite = *font.GlyphAt(2);
    CGlyphComponent c;
    c.glyphIndex = 1;
    composite.EnsureComponents().AppendValue(c);
    c.glyphIndex = 0;
    composite.EnsureComponents().AppendValue(c);
    composite.SetKernValue(1, -40, 0, 1);
    composite.SetKernValue(3, 25, 0, 1);
    font.GlyphAt(3)->SetKernValue(2, 10, 0, 1);

    // Slots are looked up from the index, so the test does not depend on whether the encoding
    // knows the name "victim".
    font.DeleteSlotRange(font.SlotOfGlyph(1), font.SlotOfGlyph(1), 0);
    ASSERT_EQ(Names(font), (std::vector<std::string>{"base", "composite", "later"}));
    const CGlyph& after = *font.GlyphAt(1);
    EXPECT_EQ(after.NodeCount(), 4);  // the component became outline
    ASSERT_EQ(after.ComponentCount(), 1);
    EXPECT_EQ(after.Components()->Get(0).glyphIndex, 0);
    // The pair with glyph 1 went with it, and the pair with glyph 3 now has key 2. In the other
    // direction, the pair "later" has with the composite goes from key 2 to key 1.
    EXPECT_EQ(testing::KernPairs(after), (decltype(testing::KernPairs(after)){{2, {25}}}));
    EXPECT_EQ(testing::KernPairs(*font.GlyphAt(2)), (decltype(testing::KernPairs(after)){{1, {10}}}));
}

// A range of slots whose glyphs form one or a few runs of indices is
// deleted with the references dealt with for all of them at once; the
// result must be the one single deletions give, composites of composites,
// kerning and hooks included.
TEST_F(GlyphManagement, DeletingARangeEqualsSingleDeletions)
{
    // Builds thirteen glyphs, u0 to u12, in slots 256 to 268, linked by components and kerning
    // that cross the borders of the ranges deleted below. It runs once for each of the two fonts
    // compared, so both start out equal.
    auto build = [](RecordingFont& font) {
        for (int i = 0; i < 13; ++i) {
            auto g = Named(Numbered("u", i));
            // Place and size differ from glyph to glyph, so an outline taken over from a wrong
            // component shows up in the record bytes.
            AddSquare(*g, static_cast<int16_t>(100 * i), 0, static_cast<int16_t>(10 + i));
            font.glyphs.Append(std::move(g));
        }
        auto component = [&](int32_t in, int32_t of, int16_t dx) {
            CGlyphComponent c;
            c.glyphIndex = of;
            c.offsets[0] = ShortPoint(dx, 0);
            font.GlyphAt(in)->EnsureComponents().AppendValue(c);
        };
        component(11, 10, 5);  // a composite of a composite that goes
        component(10, 5, 7);
        component(8, 6, 1);
        component(9, 2, 3);
        component(4, 11, 0);  // a glyph that goes uses one that stays
        component(5, 12, 2);  // ... one beyond the last run
        component(9, 5, 4);   // and is used by one that stays
        for (int32_t key : {1, 9, 10, 11}) font.GlyphAt(8)->SetKernValue(key, static_cast<int16_t>(key * 3), 0, 1);
        font.GlyphAt(0)->SetKernValue(11, 4, 0, 1);
        // The glyphs were appended straight to the array, so the slots have to be built from them
        // before a slot can be used.
        font.RebuildSlots();
    };
    // Turns a font into lines of text that can be compared: name, record bytes and kerning of each
    // glyph in index order, followed by the removals.
    auto snapshot = [](const RecordingFont& font) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < font.GlyphCount(); ++i) {
            const CGlyph* g = font.GlyphAt(i);
            const std::vector<uint8_t> bytes = testing::RecordBytes(*g);
            std::string line = testing::NameOf(g) + " " + std::string(bytes.begin(), bytes.end());
            for (const auto& [key, values] : testing::KernPairs(*g)) line += Numbered(" k", key) + Numbered("=", values[0]);
            out.push_back(line);
        }
        // Only removals are kept. They must come in the same order with the same indices either
        // way, while the M events depend on how the deletions are grouped into calls.
        for (const std::string& e : font.events)
            if (e[0] == 'R') out.push_back(e);
        return out;
    };
    // The swap changes indices but not slots. With glyphs 3 and 10 swapped, slot 259 holds glyph
    // 10, so slots 256 to 263 cover the indices 0 to 2, 4 to 7 and 10, which makes three runs.
    // Swapping 0 with 0 does nothing and leaves a single run.
    struct Case {
        const char* what;
        int32_t swapA, swapB;  // glyphs swapped first, to split the runs
        int32_t first, last;
    } cases[] = {
        {"one run", 0, 0, 259, 262},
        {"three runs", 3, 10, 256, 263},
        {"many runs", 1, 10, 256, 259},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFont range(1), single(1);
        build(range);
        build(single);
        range.SwapGlyphs(c.swapA, c.swapB);
        single.SwapGlyphs(c.swapA, c.swapB);

        range.DeleteSlotRange(c.first, c.last, 0);
        // Deleting a glyph in an unencoded slot pulls the later slots down, so the next victim
        // appears at the same slot and the end of the range comes closer. An empty slot stays
        // where it is and has to be stepped over. For 259 to 262 the loop deletes slot 259 four
        // times.
        for (int32_t first = c.first, last = c.last; first <= last;) {
            // Has to be read before the deletion, because afterwards the slot may hold the glyph
            // that moved down into it.
            const bool empty = single.GlyphIndexAtSlot(first) < 0;
            single.DeleteGlyphAtSlot(first, 0);
            if (empty) ++first; else --last;
        }
        EXPECT_EQ(snapshot(range), snapshot(single));
        EXPECT_EQ(Chart(range), Chart(single));
        ExpectSlotsSound(range);
    }
}

TEST_F(GlyphManagement, DeleteGlyphsGivesStorageBack)
{
    CFontObject font;
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back(Numbered("g", i));
    Fill(font, names, false);
    const int32_t full = font.glyphs.Capacity();
    // Both ends are included: 3 to 30 is 28 glyphs, which leaves 12 of the 40, and old glyph 31
    // becomes glyph 3.
    font.DeleteGlyphs(3, 30);
    EXPECT_EQ(font.GlyphCount(), 12);
    EXPECT_LT(font.glyphs.Capacity(), full);
    EXPECT_GE(font.glyphs.Capacity(), 12);
    EXPECT_STREQ(font.GlyphAt(2)->Name(), "g2");
    EXPECT_STREQ(font.GlyphAt(3)->Name(), "g31");
    EXPECT_STREQ(font.GlyphAt(11)->Name(), "g39");
    // A range that reaches past both ends is cut to the glyphs there are. An emptied array keeps
    // no storage at all.
    font.DeleteGlyphs(-5, 100);
    EXPECT_EQ(font.GlyphCount(), 0);
    EXPECT_EQ(font.glyphs.Capacity(), 0);
}

// --- Moving --------------------------------------------------------------------------------------------

TEST_F(GlyphManagement, MoveGlyphToSlot)
{
    // In the flags, 1 gives the glyph a name that fits its new slot, 2 takes the source slot out
    // so that later unencoded slots close up, and 8 deletes the glyph in the target slot instead
    // of giving it a new slot. A last slot of 255 means that there are no unencoded slots.
    // Generated names start from a slot number, as in VT65 for a glyph that leaves slot 65, and
    // count up when the name is taken. In the "unencoded onto unencoded" case wx is pushed to slot
    // 259 and named VT259 before slot 256 is taken out, so it ends in slot 258 under that name.
    struct Case {
        const char* what;
        std::vector<std::string> glyphs;
        int32_t from, to, flags;
        ChartMap chart;
        int32_t last;
    } cases[] = {
        {"encoded to empty encoded, renamed", {"A"}, 65, 66, 1, {{66, "B"}}, 255},
        {"encoded to empty encoded, source out", {"A"}, 65, 66, 3, {{66, "B"}}, 255},
        {"encoded to empty encoded, name kept", {"A"}, 65, 66, 0, {{66, "A"}}, 255},
        {"unencoded beyond the last slot", {"ux"}, 256, 300, 1, {{300, "ux"}}, 300},
        {"unencoded beyond the last slot, source out", {"ux", "vx"}, 256, 300, 3, {{256, "vx"}, {300, "ux"}}, 300},
        {"encoded to unencoded", {"A", "ux"}, 65, 257, 1, {{256, "ux"}, {257, "VT65"}}, 257},
        {"encoded to unencoded, generated name taken", {"A", "VT65"}, 65, 257, 1, {{256, "VT65"}, {257, "VT66"}}, 257},
        {"onto an encoded glyph, kept", {"A", "B"}, 65, 66, 1, {{66, "B"}, {256, "VT256"}}, 256},
        {"onto an encoded glyph, replaced", {"A", "B", "C"}, 65, 66, 9, {{66, "B"}, {67, "C"}}, 255},
        {"unencoded onto unencoded, source out", {"ux", "vx", "wx"}, 256, 258, 2,
         {{256, "vx"}, {257, "ux"}, {258, "VT259"}}, 258},
        {"empty slot onto an encoded glyph", {"A"}, 66, 65, 0, {{256, "VT256"}}, 256},
        {"empty slot onto an encoded glyph, replace", {"A", "ux"}, 66, 65, 8, {{256, "ux"}}, 256},
        {"empty slot onto an unencoded glyph", {"ux"}, 257, 256, 0, {{256, "ux"}}, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFontObject font(1);
        Fill(font, c.glyphs);
        EXPECT_EQ(font.MoveGlyphToSlot(c.from, c.to, c.flags), 1);
        EXPECT_EQ(Chart(font), c.chart);
        EXPECT_EQ(font.LastSlot(), c.last);
        ExpectSlotsSound(font);
    }
}

TEST_F(GlyphManagement, MoveGlyphToSlotRefusals)
{
    CFontObject font(1);
    Fill(font, {"A"});
    // A move onto the same slot counts as done, while 0 means that the move was refused.
    EXPECT_EQ(font.MoveGlyphToSlot(65, 65, 0), 1);
    EXPECT_EQ(font.MoveGlyphToSlot(-1, 65, 0), 0);
    EXPECT_EQ(font.MoveGlyphToSlot(65, -1, 0), 0);
    // Both slots are empty here, so there is nothing to move. An empty source with an occupied
    // target is accepted, as the table above shows.
    EXPECT_EQ(font.MoveGlyphToSlot(66, 67, 0), 0);
    EXPECT_EQ(font.MoveGlyphToSlot(65, kMaxSlot + 1, 0), 0);
    EXPECT_EQ(font.MoveGlyphToSlot(65, 2000000000, 0), 0);
    // Without an encoding even a move between two valid slots is refused, and the glyph stays
    // where it was.
    font.encoding.reset();
    EXPECT_EQ(font.MoveGlyphToSlot(65, 66, 0), 0);
    EXPECT_EQ(font.GlyphIndexAtSlot(65), 0);
}

TEST_F(GlyphManagement, ReplacingMoveNotifies)
{
    RecordingFont font(1);
    Fill(font, {"A", "B", "C"});
    ASSERT_EQ(font.MoveGlyphToSlot(65, 66, 9), 1);
    // B was glyph 1 and is deleted, so C goes from 2 to 1. The moved glyph keeps index 0 and gets
    // no M event, since only its slot changed.
    EXPECT_EQ(font.events, (Events{"R1", "M1,-1", "M2,1"}));
    EXPECT_EQ(Names(font), (std::vector<std::string>{"B", "C"}));
}

// An unencoded slot taken out leaves nothing behind beyond the last slot:
// no glyph shows in two slots, and deleting the slot it left does not
// delete it.
TEST_F(GlyphManagement, NoStaleSlotsBeyondTheLast)
{
    CFontObject font(1);
    Fill(font, {"u0", "u1"});
    // The target lies beyond the last slot, so it is used exactly as asked: taking out slot 257
    // does not pull the glyph down to 299.
    ASSERT_EQ(font.MoveGlyphToSlot(257, 300, 2), 1);
    EXPECT_EQ(font.SlotOfGlyph(1), 300);
    EXPECT_EQ(Chart(font), (ChartMap{{256, "u0"}, {300, "u1"}}));
    ExpectSlotsSound(font);
    // Slot 257 now lies in the gap and is empty. An index left behind there would make this call
    // delete u1, which lives in slot 300.
    font.DeleteSlotRange(257, 257, 0);
    EXPECT_EQ(font.GlyphCount(), 2);

    // ClearSlot of the last slot, then a move beyond it.
    CFontObject other(1);
    Fill(other, {"u0", "u1", "u2"});
    other.ClearSlot(258);
    EXPECT_EQ(other.LastSlot(), 257);
    other.ClearSlot(400);  // beyond the last slot: nothing
    EXPECT_EQ(other.LastSlot(), 257);
    // The last slot grows from 257 to 260 and so takes in 258 again, which must read as empty and
    // not show the glyph that was cleared from it.
    ASSERT_EQ(other.MoveGlyphToSlot(256, 260, 0), 1);
    EXPECT_EQ(other.GlyphIndexAtSlot(258), -1);
    ExpectSlotsSound(other, false);
}

TEST_F(GlyphManagement, ClearSlot)
{
    CFontObject font(1);
    Fill(font, {"A", "u0", "u1", "u2"});
    font.ClearSlot(65);
    EXPECT_EQ(font.GlyphIndexAtSlot(65), -1);
    // An encoded slot is only emptied, but an unencoded one is closed: u1 comes down from 257 to
    // 256 and u2 from 258 to 257.
    font.ClearSlot(256);
    EXPECT_EQ(Chart(font), (ChartMap{{256, "u1"}, {257, "u2"}}));
    EXPECT_EQ(font.LastSlot(), 257);
    ExpectSlotsSound(font, false);
}

// --- Naming --------------------------------------------------------------------------------------------

TEST_F(GlyphManagement, SetGlyphName)
{
    // The name decides the slot: a name of the encoding takes the glyph to that name's slot, and
    // any other name takes an encoded glyph out to a new unencoded slot. Result 0 means that
    // nothing changed. When ux takes the name A, the old A is pushed to slot 257 as VT257, then
    // slot 256 is taken out and VT257 ends in slot 256 with its name unchanged. With 8 added to
    // the flags the old A is deleted instead.
    struct Case {
        const char* what;
        std::vector<std::string> glyphs;
        int32_t glyph;
        const char* name;
        int32_t flags;
        int result;
        ChartMap chart;
    } cases[] = {
        {"to another slot's encoding name", {"A", "ux"}, 1, "B", 2, 1, {{65, "A"}, {66, "B"}}},
        {"to a name another glyph carries", {"A", "ux"}, 1, "A", 2, 1, {{65, "A"}, {256, "VT257"}}},
        {"to a name another glyph carries, replaced", {"A", "ux"}, 1, "A", 10, 1, {{65, "A"}}},
        {"unencoded to a fresh name", {"A", "ux"}, 1, "fresh", 2, 1, {{65, "A"}, {256, "fresh"}}},
        {"encoded to a fresh name", {"A", "ux"}, 0, "fresh", 2, 1, {{256, "ux"}, {257, "fresh"}}},
        {"to its own name", {"A", "ux"}, 1, "ux", 2, 0, {{65, "A"}, {256, "ux"}}},
        {"to its own encoded name", {"A", "ux"}, 0, "A", 2, 0, {{65, "A"}, {256, "ux"}}},
        {"to no name", {"A", "ux"}, 1, nullptr, 2, 0, {{65, "A"}, {256, "ux"}}},
        {"an empty entry", {"A", "-"}, 1, "fresh", 2, 0, {{65, "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFontObject font(1);
        Fill(font, c.glyphs);
        EXPECT_EQ(font.SetGlyphName(c.glyph, c.name, c.flags), c.result);
        EXPECT_EQ(Chart(font), c.chart);
        ExpectSlotsSound(font, false);
    }
}

TEST_F(GlyphManagement, RenameWithoutSlots)
{
    CFontObject font(1);
    // The last argument keeps the slots from being built, so renames have only the glyph list to
    // work on.
    Fill(font, {"A", "ux"}, false);
    EXPECT_EQ(font.SetGlyphName(1, "B", 2), 0);  // an encoded name needs a slot to move to
    EXPECT_EQ(font.SetGlyphName(1, "fresh", 2), 1);
    EXPECT_STREQ(font.GlyphAt(1)->Name(), "fresh");
    EXPECT_EQ(font.RenameGlyphInPlace(1, "A", 0), 0);
    int32_t index;
    // The lookup has to find the new name straight after the rename.
    EXPECT_EQ(font.FindGlyphIndex("fresh", index), 1);
    EXPECT_EQ(index, 1);
}

// Renaming one of two glyphs of an encoded name leaves the other in the
// encoded slot; the renamed glyph keeps its own slot.
TEST_F(GlyphManagement, RenameTheSecondGlyphOfAnEncodedName)
{
    CFontObject font(1);
    Fill(font, {"u0", "A", "u2", "A"});
    // Two glyphs carry the name A and slot 65 can hold just one of them. Glyph 3 has it, so glyph
    // 1 was given an unencoded slot between u0 and u2.
    ASSERT_EQ(font.SlotOfGlyph(1), 257);
    EXPECT_EQ(font.RenameGlyphInPlace(1, "fresh", 0), 1);
    EXPECT_EQ(font.GlyphIndexAtSlot(65), 3);
    EXPECT_EQ(font.SlotOfGlyph(1), 257);
    ExpectSlotsSound(font);

    // Renamed directly to an encoded name whose slot holds a glyph of
    // another name, that glyph moves to a new unencoded slot.
    CFontObject other(1);
    Fill(other, {"A", "ux"});
    ASSERT_EQ(other.MoveGlyphToSlot(256, 66, 0), 1);  // "ux" in slot 66
    EXPECT_EQ(other.RenameGlyphInPlace(0, "B", 0), 1);
    // The displaced ux goes to a new slot after the last one, 257, although its old slot 256 is
    // empty, and it keeps its name. Slot 65 is left empty by the renamed glyph.
    EXPECT_EQ(Chart(other), (ChartMap{{66, "B"}, {257, "ux"}}));
    ExpectSlotsSound(other);
}

// --- Generated names -----------------------------------------------------------------------------------

TEST_F(GlyphManagement, MakeUniqueGlyphName)
{
    CFontObject font;
    Fill(font, {"VT300", "VT301"}, false);
    char name[kGeneratedNameSize];
    // The result is the number to go on with, one past the number used: 300 and 301 are taken, 302
    // is free, so 303 comes back.
    EXPECT_EQ(font.MakeUniqueGlyphName(300, name), 303);
    EXPECT_STREQ(name, "VT302");
    EXPECT_EQ(font.MakeUniqueGlyphName(5, name), 6);
    EXPECT_STREQ(name, "VT5");

    // With 300..317 taken the next try is a random number.
    CFontObject busy;
    // These are 18 names in a row, enough to use up the tries that simply count upwards.
    for (int i = 300; i <= 317; ++i) busy.glyphs.Append(Named(Numbered("VT", i)));
    const int32_t next = busy.MakeUniqueGlyphName(300, name);
    // The result follows the count of tries, not the random number in the name: after 300 to 317
    // the next try stands for 318, so at least 319 comes back.
    EXPECT_GE(next, 319);
    int32_t index;
    EXPECT_EQ(busy.FindGlyphIndex(name, index), 0);
    const int number = std::atoi(name + 2);
    EXPECT_TRUE(number >= 0 && number <= 4096) << name;
}

// Every name the random step can give is taken: the search still ends, on
// the first free number after the random tries.
TEST_F(GlyphManagement, MakeUniqueGlyphNameEndsInAFullFont)
{
    CFontObject font;
    // The random step reaches no further than 4096, and 0 to 4199 are all taken, so no random try
    // can succeed and only counting on to 4200 gives a free name.
    for (int i = 0; i < 4200; ++i) font.glyphs.Append(Named(Numbered("VT", i)));
    char name[kGeneratedNameSize];
    EXPECT_EQ(font.MakeUniqueGlyphName(0, name), 4201);
    EXPECT_STREQ(name, "VT4200");
}

TEST_F(GlyphManagement, FormatGeneratedName)
{
    CFontObject font;
    char name[kGeneratedNameSize];
    // A fixed seed gives the same numbers on each run, so the check that a value above 4000 turns
    // up cannot fail by chance.
    font.SeedNameGenerator(12345);
    int lowest = 5000, highest = -1;
    for (int i = 0; i < 2000; ++i) {
        // A negative number asks for a random one.
        font.FormatGeneratedName(-1, name);
        ASSERT_EQ(std::string(name, 2), "VT");
        const int n = std::atoi(name + 2);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
    }
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 4096);
    EXPECT_GT(highest, 4000);  // the whole range is reached

    // Only the first %u is replaced, %% becomes a single percent sign, and a pattern without %u
    // gets the number at its end. Other conversions such as %s and %n stay as plain text, because
    // the pattern is not handed to printf as a format.
    struct Case {
        const char* pattern;
        int32_t number;
        const char* name;
    } cases[] = {{"VT%u", 300, "VT300"},  {"mv%u", 7, "mv7"},           {"x", 5, "x5"},
                 {"%%%u", 5, "%5"},       {"a%ub%u", 1, "a1b%u"},      {"VT%u", 2147483647, "VT2147483647"},
                 {"%s%n", 9, "%s%n9"}};
    for (const Case& c : cases) {
        std::snprintf(font.namePattern, sizeof(font.namePattern), "%s", c.pattern);
        font.FormatGeneratedName(c.number, name);
        EXPECT_STREQ(name, c.name) << c.pattern;
    }
}

// Next gives 0 to 32767 with both ends possible. The seed is fixed, so reaching the top value
// within 100000 draws is repeatable.
TEST(PseudoRandom, Range)
{
    CPseudoRandom r(0);
    int32_t highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int32_t v = r.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        highest = std::max(highest, v);
    }
    EXPECT_EQ(highest, 32767);
}

// --- Adding --------------------------------------------------------------------------------------------

TEST_F(GlyphManagement, AddNewGlyph)
{
    // A new glyph is half an em wide in each master, rounded down. The largest em, 65535, gives
    // 32767, which is just the largest value a 16-bit signed advance can hold.
    struct Case {
        uint16_t unitsPerEm;
        int16_t advance;
    } cases[] = {{1000, 500}, {2048, 1024}, {65535, 32767}};
    for (const Case& c : cases) {
        CFontObject font(1);
        font.designSpace.masterCount = 2;
        font.fontInfo.unitsPerEm = c.unitsPerEm;
        // The font starts without glyphs, so the first one added has index 0.
        const int32_t i = font.AddNewGlyph("new");
        ASSERT_EQ(i, 0);
        EXPECT_EQ(font.GlyphAt(i)->MasterCount(), 2);
        EXPECT_EQ(font.GlyphAt(i)->Advance(0).x, c.advance);
        EXPECT_EQ(font.GlyphAt(i)->Advance(1).x, c.advance);
    }
}

TEST_F(GlyphManagement, AddGlyph)
{
    CFontObject font(1);
    Fill(font, {"A", "ux"});
    EXPECT_EQ(font.AddGlyph(nullptr, 0), -1);

    // A name another glyph carries: the new glyph takes that glyph's slot
    // and name, and the other one gets a generated name at the end.
    EXPECT_EQ(font.AddGlyph(Named("ux"), 0), 2);
    // The old ux keeps index 1 and moves from slot 256 to 257, where it is named after its new
    // slot.
    EXPECT_EQ(Chart(font), (ChartMap{{65, "A"}, {256, "ux"}, {257, "VT257"}}));
    EXPECT_EQ(font.SlotOfGlyph(2), 256);

    auto b = Named("B");
    b->AddCode(0x42);
    EXPECT_EQ(font.AddGlyph(std::move(b), 0), 3);
    EXPECT_EQ(font.SlotOfGlyph(3), 66);
    // The glyph arrives with code 0x42, which is 66, and keeps no code of its own once it has been
    // added to slot 66.
    EXPECT_EQ(font.GlyphAt(3)->CodeCount(), 0);

    EXPECT_EQ(font.AddGlyph(Named("zz"), 0), 4);
    EXPECT_EQ(font.SlotOfGlyph(4), 258);
    ExpectSlotsSound(font);

    // Without built slots a glyph is only appended, so a second A is accepted and the last slot
    // stays -1.
    CFontObject unbuilt;
    EXPECT_EQ(unbuilt.AddGlyph(Named("A"), 0), 0);
    EXPECT_EQ(unbuilt.AddGlyph(Named("A"), 0), 1);
    EXPECT_EQ(unbuilt.LastSlot(), -1);
}

TEST_F(GlyphManagement, InsertGlyph)
{
    CFontObject font(1);
    Fill(font, {"A", "u0", "u1"});
    ASSERT_EQ(font.MoveGlyphToSlot(256, 300, 0), 1);  // slot 256 empty now

    // In an encoded slot the slot's own name wins over the name the glyph came with.
    EXPECT_EQ(font.InsertGlyph(67, Named("whatever"), 0, -1), 3);
    EXPECT_STREQ(font.GlyphAt(3)->Name(), "C");
    // An empty unencoded slot: a taken name is replaced by a generated one.
    EXPECT_EQ(font.InsertGlyph(256, Named("u1"), 0, -1), 4);
    EXPECT_STREQ(font.GlyphAt(4)->Name(), "VT256");
    // Beyond the last slot: an encoded name is not kept either.
    EXPECT_EQ(font.InsertGlyph(1000, Named("B"), 0, -1), 5);
    EXPECT_STREQ(font.GlyphAt(5)->Name(), "VT301");
    EXPECT_EQ(font.SlotOfGlyph(5), 301);
    EXPECT_EQ(font.InsertGlyph(1000, nullptr, 0, -1), -1);
    ExpectSlotsSound(font);
}

// Replacing a glyph keeps the composites that use it: their components
// become outline while the replaced glyph still exists.
TEST_F(GlyphManagement, ReplacingAGlyphKeepsTheCompositesThatUseIt)
{
    RecordingFont font(1);
    Fill(font, {"A", "acute", "Aacute"});
    AddSquare(*font.GlyphAt(0), 0, 0);
    CGlyph& composite = *font.GlyphAt(2);
    CGlyphComponent c;
    c.glyphIndex = 0;
    // The offset tells the outlines apart: the old A placed by the component starts at x 10, the
    // replacement at 500.
    c.offsets[0] = ShortPoint(10, 0);
    composite.EnsureComponents().AppendValue(c);
    c.glyphIndex = 1;
    composite.EnsureComponents().AppendValue(c);
    composite.SetKernValue(0, -30, 0, 1);
    composite.SetKernValue(1, 15, 0, 1);

    auto replacement = Named("other");
    AddSquare(*replacement, 500, 500, 10);
    EXPECT_EQ(font.InsertGlyph(65, std::move(replacement), GLYPH_MOVE_REPLACE, -1), 0);
    // The new glyph takes over index 0, so no other index changes and the removal is the only
    // event.
    EXPECT_EQ(font.events, (Events{"R0"}));
    EXPECT_STREQ(font.GlyphAt(0)->Name(), "A");
    EXPECT_EQ(testing::Pos(*font.GlyphAt(0), 0), ShortPoint(500, 500));

    const CGlyph& after = *font.GlyphAt(2);
    ASSERT_EQ(after.ComponentCount(), 1);
    EXPECT_EQ(after.Components()->Get(0).glyphIndex, 1);
    ASSERT_EQ(after.NodeCount(), 4);
    EXPECT_EQ(testing::Pos(after, 0), ShortPoint(10, 0));  // the old A, placed
    // The pair with the replaced glyph is dropped even though index 0 is in use again; the pair
    // with acute stays.
    EXPECT_EQ(testing::KernPairs(after), (decltype(testing::KernPairs(after)){{1, {15}}}));
    EXPECT_EQ(Chart(font), (ChartMap{{65, "A"}, {194, "acute"}, {256, "Aacute"}}));
}

// --- Swapping ------------------------------------------------------------------------------------------

TEST_F(GlyphManagement, SwapGlyphs)
{
    RecordingFont font(1);
    Fill(font, {"A", "u1", "u2", "u3", "u4", "B"});
    font.GlyphAt(2)->SetKernValue(0, 5, 0, 1);
    CGlyphComponent c;
    c.glyphIndex = 5;
    font.GlyphAt(2)->EnsureComponents().AppendValue(c);
    const ChartMap chart = Chart(font);

    font.SwapGlyphs(0, 5);
    // The swap goes through index 6, one past the last glyph, so that two glyphs never share an
    // index: 0 to 6, 5 to 0, then 6 to 5. A listener has to cope with that passing index.
    EXPECT_EQ(font.events, (Events{"M0,6", "M5,0", "M6,5"}));
    EXPECT_EQ(font.GlyphCount(), 6);
    EXPECT_STREQ(font.GlyphAt(0)->Name(), "B");
    EXPECT_EQ(Chart(font), chart);  // each glyph keeps its slot
    EXPECT_EQ(font.SlotOfGlyph(5), 65);
    // References follow the glyphs: the kerning key 0 becomes 5 and the component 5 becomes 0.
    EXPECT_EQ(font.GlyphAt(2)->KernKeys().Get(0), 5);
    EXPECT_EQ(font.GlyphAt(2)->Components()->Get(0).glyphIndex, 0);
    int32_t index;
    font.FindGlyphIndex("A", index);
    EXPECT_EQ(index, 5);

    font.events.clear();
    font.SwapGlyphs(2, 2);
    // With six glyphs, index 6 is out of range, and such a swap does nothing, just like one of a
    // glyph with itself.
    font.SwapGlyphs(2, 6);
    EXPECT_TRUE(font.events.empty());
}

// --- Index remap table -------------------------------------------------------------------------------

TEST_F(GlyphManagement, IndexRemapTable)
{
    CFontObject font;
    Fill(font, {"a", "b", "c", "d", "e"}, false);
    // Without a table the answer is -1, not the index itself.
    EXPECT_EQ(font.RemappedIndex(0), -1);
    font.RemapRemoveIndex(1);  // no table: nothing
    font.BeginIndexRemap();
    EXPECT_EQ(font.RemapCount(), 5);
    // Removals are given in the original numbering, so 3 still means "d" after 1 has gone. Later
    // entries drop by one for each removal before them, which makes 4 end as 2; index 9 lies
    // outside the table and is ignored.
    font.RemapRemoveIndex(1);
    font.RemapRemoveIndex(3);
    font.RemapRemoveIndex(3);  // counted once
    font.RemapRemoveIndex(9);
    std::vector<int32_t> remap;
    for (int32_t i = 0; i < 5; ++i) remap.push_back(font.RemappedIndex(i));
    EXPECT_EQ(remap, (std::vector<int32_t>{0, -1, 1, -1, 2}));
    EXPECT_EQ(font.RemappedIndex(5), -1);
    // Resetting keeps the table open and puts each index back to itself; ending it drops the
    // table.
    font.ResetIndexRemap();
    EXPECT_EQ(font.RemappedIndex(4), 4);
    font.EndIndexRemap();
    EXPECT_EQ(font.RemapCount(), 0);
}

// --- The undo ring follows the glyphs ------------------------------------------------------------------

TEST_F(GlyphManagement, UndoRingFollowsGlyphs)
{
    CFontObject font(1);
    Fill(font, {"a", "b", "c"});
    font.GlyphAt(2)->SetKernValue(1, -20, 0, 1);
    font.undoRing.Push(font.GlyphAt(2), 2, 7);

    // Deleting an earlier glyph renumbers the history and its copies.
    font.DeleteSlotRange(97, 97, 0);
    // Glyph c went from index 2 to 1, and its history went with it.
    EXPECT_EQ(font.undoRing.CanUndo(2), 0);
    EXPECT_EQ(font.undoRing.CanUndo(1), 1);
    std::unique_ptr<CGlyph> restored = font.undoRing.Undo(font.GlyphAt(1), 1, 1);
    ASSERT_NE(restored, nullptr);
    EXPECT_STREQ(restored->Name(), "c");
    // The stored copy had a pair with b as glyph 1. Since a is gone b is glyph 0, and the copy has
    // to say so or an undo would bring back kerning with the wrong glyph.
    EXPECT_EQ(restored->KernKeys().Get(0), 0);

    // A swap takes the history along.
    font.SwapGlyphs(0, 1);
    EXPECT_EQ(font.undoRing.Key(), 0);

    // Deleting the glyph ends its history.
    font.DeleteSlotRange(99, 99, 0);
    EXPECT_EQ(font.undoRing.Count(), 0);

    // So does replacing it.
    font.undoRing.Push(font.GlyphAt(0), 0, 1);
    font.InsertGlyph(98, Named("new"), GLYPH_MOVE_REPLACE, -1);
    EXPECT_EQ(font.undoRing.Count(), 0);
}

// --- Random operation sequences ------------------------------------------------------------------------

// Every glyph carries a serial number as its advance, and a kerning pair
// and component to other glyphs with that glyph's serial as the value: after
// any sequence of operations each reference still names the glyph it named.
TEST_F(GlyphManagement, RandomOperationsKeepEverythingInStep)
{
    // The seed is fixed and numbers are cut down with a plain remainder, since the standard
    // distributions may give other values in another library. A failing step can therefore be
    // repeated.
    std::mt19937 rng(20240611);
    auto pick = [&](int32_t n) { return n > 0 ? static_cast<int32_t>(rng() % static_cast<uint32_t>(n)) : 0; };
    const std::vector<std::string> pool = {"A", "B", "C", "a", "b", "space", "u0", "u1", "u2", "u3",
                                           "u4", "u5", "VT256", "VT257", "Aacute", "x.alt"};
    // These are all combinations of the flags 1, 2 and 8.
    const int32_t moveFlags[] = {0, 1, 2, 3, 8, 9, 10, 11};
    int16_t serial = 1;
    CFontObject font(1);
    auto fresh = [&](const std::string& name) {
        auto g = Named(name);
        // Serials are unique as long as they fit 16 bits: twelve glyphs and at most one new glyph
        // in each of 1500 steps stay far below 32767.
        g->SetAdvance(0, ShortPoint(serial++, 0));
        return g;
    };
    auto link = [&] {
        const int32_t n = font.GlyphCount();
        if (n == 0) return;
        CGlyph* from = font.GlyphAt(pick(n));
        const int32_t to = pick(n);
        const CGlyph* target = font.GlyphAt(to);
        if (!from || !target || from == target) return;
        // The value is the target's serial, so a key that drifts to another glyph no longer
        // matches that glyph's advance.
        from->SetKernValue(to, target->Advance(0).x, 0, 1);
    };
    for (int i = 0; i < 12; ++i) font.glyphs.Append(fresh(pool[static_cast<size_t>(i)]));
    font.RebuildSlots();

    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(Numbered("step ", step));
        // Picks below this limit reach two slots past the last one, so operations also hit unused
        // slots beyond the end.
        const int32_t last = font.LastSlot() + 3;
        switch (pick(8)) {
        case 0: font.AddGlyph(fresh(pool[static_cast<size_t>(pick(static_cast<int32_t>(pool.size())))]), pick(2) * 8); break;
        case 1: {
            const int32_t s = pick(last);
            font.DeleteSlotRange(s, s + pick(3), 0);
            break;
        }
        case 2: font.MoveGlyphToSlot(pick(last), pick(last), moveFlags[pick(8)]); break;
        case 3:
            font.SetGlyphName(pick(font.GlyphCount()), pool[static_cast<size_t>(pick(static_cast<int32_t>(pool.size())))].c_str(),
                              pick(2) ? 10 : 2);
            break;
        case 4: font.SwapGlyphs(pick(font.GlyphCount()), pick(font.GlyphCount())); break;
        case 5: font.InsertGlyph(pick(last), fresh("ins"), pick(2) * 8, -1); break;
        case 6:
            font.RenameGlyphInPlace(pick(font.GlyphCount()),
                                    pool[static_cast<size_t>(pick(static_cast<int32_t>(pool.size())))].c_str(), 0);
            break;
        default: link(); link(); break;
        }
        ExpectSlotsSound(font);
        for (int32_t g = 0; g < font.GlyphCount(); ++g) {
            const CGlyph* glyph = font.GlyphAt(g);
            if (!glyph) continue;
            for (int32_t p = 0; p < glyph->KernPairCount(); ++p) {
                const CGlyph* target = font.GlyphAt(glyph->KernKeys().Get(p));
                // A null target would mean that a glyph was deleted while a kerning pair still
                // pointed to it.
                ASSERT_NE(target, nullptr);
                ASSERT_EQ(target->Advance(0).x, glyph->KernValueAt(p, 0));
            }
        }
        for (const std::string& name : pool) {
            int32_t index, expected = -1;
            font.FindGlyphIndex(name.c_str(), index);
            // Names may occur more than once, and the lookup must then give the lowest index. When
            // no glyph has the name it must still write -1, as the variable starts without a
            // value.
            for (int32_t g = 0; g < font.GlyphCount() && expected < 0; ++g)
                if (font.GlyphAt(g) && font.GlyphAt(g)->Name() && name == font.GlyphAt(g)->Name()) expected = g;
            ASSERT_EQ(index, expected) << name;
        }
        // Stops at the first bad step, whose number the trace prints; later steps would only
        // repeat the damage.
        if (HasFatalFailure() || HasFailure()) return;
    }
}

}  // namespace
}  // namespace morvane
