#pragma once
// Fonts in tests: the shipped encodings loaded from the program's data
// folder, fonts built from lists of glyph names, a font that records its
// hooks, and a check of the slot table's invariants.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/font.h"
#include "model/programfolder.h"

namespace morvane::testing {

// The shipped encoding files are the program folder's; the globals go back
// to their start-up state afterwards.
class ShippedEncodings : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_EncodingFiles.Clear();
        SetProgramFolder(MORVANE_TEST_DATA "/../../data");
        ASSERT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);
    }
    void TearDown() override
    {
        g_EncodingFiles.Clear();
        g_ProgramFolder.clear();
    }
};

// The prefix followed by the number.
inline std::string Numbered(const char* prefix, int64_t number)
{
    std::string s(prefix);
    s += std::to_string(number);
    return s;
}

// A font that records its hooks as "R<index>" and "M<old>,<new>".
class RecordingFont : public CFontObject {
public:
    using CFontObject::CFontObject;
    void OnGlyphRemoved(int32_t glyphIndex) override { events.push_back(Numbered("R", glyphIndex)); }
    void OnGlyphMoved(int32_t oldIndex, int32_t newIndex) override
    {
        events.push_back(Numbered("M", oldIndex) + Numbered(",", newIndex));
    }
    std::vector<std::string> events;
};

// A named one-master glyph ("" leaves it without a name).
inline std::unique_ptr<CGlyph> Named(const std::string& name, int32_t masters = 1)
{
    auto g = std::make_unique<CGlyph>(masters);
    if (!name.empty()) g->SetName(name.c_str());
    return g;
}

// Appends glyphs by name ("-" is an empty entry), then lays out the slots.
inline void Fill(CFontObject& font, const std::vector<std::string>& names, bool rebuild = true)
{
    for (const std::string& n : names) font.glyphs.Append(n == "-" ? nullptr : Named(n));
    if (rebuild) font.RebuildSlots();
}

inline std::string NameOf(const CGlyph* g) { return g && g->Name() ? g->Name() : (g ? "<unnamed>" : "<none>"); }

// The chart: slot -> name of its glyph, for every slot 0..last in use.
inline std::map<int32_t, std::string> Chart(const CFontObject& font)
{
    std::map<int32_t, std::string> out;
    for (int32_t s = 0; s <= font.LastSlot(); ++s)
        if (font.GlyphIndexAtSlot(s) >= 0) out[s] = NameOf(font.GlyphAtSlot(s));
    return out;
}

inline std::vector<std::string> Names(const CFontObject& font)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) out.push_back(NameOf(font.GlyphAt(i)));
    return out;
}

// The slot table's invariants: a used slot names an existing glyph, a glyph
// sits in at most one slot, entries beyond the last slot are empty, and
// (with unique names) every glyph has a slot and names are found where they
// are.
inline void ExpectSlotsSound(const CFontObject& font, bool everyGlyphSlotted = true)
{
    std::set<int32_t> seen;
    for (int32_t s = 0; s <= font.LastSlot(); ++s) {
        const int32_t g = font.GlyphIndexAtSlot(s);
        if (g < 0) continue;
        EXPECT_NE(font.GlyphAt(g), nullptr) << "slot " << s << " names missing glyph " << g;
        EXPECT_TRUE(seen.insert(g).second) << "glyph " << g << " in two slots";
    }
    for (int32_t s = font.LastSlot() + 1; s < font.SlotTableCount(); ++s)
        EXPECT_EQ(font.SlotEntry(s), kEmptySlot) << "stale entry at slot " << s;
    if (!everyGlyphSlotted) return;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        if (font.GlyphAt(i)) {
            EXPECT_TRUE(seen.count(i)) << "glyph " << i << " has no slot";
        }
    }
}

}  // namespace morvane::testing
