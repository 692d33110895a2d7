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

// A small document that decomposition multiplies: "box" has nodes lines
// in one contour; each of the composites "c0", "c1", ... has a line of its
// own (so that no writer keeps it a composite) and references to "box".
inline std::unique_ptr<CFontObject> DecompositionBomb(int32_t composites, int32_t references, int32_t nodes)
{
    auto font = std::make_unique<CFontObject>();
    AssignString(font->fontInfo.fontName, "Bomb");
    const auto contour = [](CGlyph& g, int32_t count) {
        NodeBuffer b;
        for (int32_t i = 0; i < count; ++i) {
            OutlineNode* n = b.Set(i == 0 ? NODE_MOVE : NODE_LINE, 1);
            n->Points()[0] = ShortPoint(static_cast<int16_t>(i % 2 == 0 ? i % 500 : 500), static_cast<int16_t>(i % 700));
            g.AppendNode(n);
        }
        g.SetAdvance(0, ShortPoint(600, 0));
    };
    auto box = std::make_unique<CGlyph>(1);
    box->SetName("box");
    contour(*box, nodes);
    const int32_t boxIndex = font->glyphs.Append(std::move(box));
    for (int32_t k = 0; k < composites; ++k) {
        auto g = std::make_unique<CGlyph>(1);
        g->SetName(Numbered("c", k).c_str());
        contour(*g, 2);
        CGlyphComponent c;
        c.glyphIndex = boxIndex;
        g->EnsureComponents().Reserve(references);
        for (int32_t r = 0; r < references; ++r) g->EnsureComponents().Append(&c, 1);
        font->glyphs.Append(std::move(g));
    }
    return font;
}

}  // namespace morvane::testing
