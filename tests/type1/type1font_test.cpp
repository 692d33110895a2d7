// Type 1 fonts into the font model: every glyph of real fonts against
// fontTools' charstring decompiler (nodes, advances, seac components, hints
// and hint replacement groups), font values against fontTools' parse, a
// Multiple Master fixture, and hostile charstrings and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <sstream>

#include "model/font.h"
#include "model/glyph.h"
#include "model/rounding.h"
#include "type1/type1charstring.h"
#include "type1/type1reader.h"
#include "type1_helpers.h"

namespace morvane {
namespace {

using namespace t1test;

double ToReal(std::string_view s)
{
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// Oracle reals pass through the model's own rounding function, so both sides of the comparison
// follow one rule. A width of 902.78, for example, becomes 903.
int32_t Rounded(std::string_view s) { return RoundHalfDown(ToReal(s)); }

std::unique_ptr<CFontObject> ReadFontFile(const std::string& path, CType1Reader& reader)
{
    auto font = std::make_unique<CFontObject>();
    // EXPECT rather than ASSERT, because an ASSERT can't return from a function with a result. The
    // caller gets a non-null font even when the read failed, and the test then shows further
    // differences.
    EXPECT_TRUE(reader.Open(path)) << reader.Failure().Message();
    EXPECT_EQ(reader.ReadFont(*font, nullptr), 1) << path << ": " << reader.Failure().Message();
    return font;
}

// A hint as a band, the same whichever edge it is written from.
std::string Band(char kind, int32_t position, int32_t width)
{
    // Sorting the two edges removes the sign of the width: position 20 with width -20 and position
    // 0 with width 20 both give "H 0 20".
    const int32_t a = std::min(position, position + width), b = std::max(position, position + width);
    return std::string(1, kind) + " " + std::to_string(a) + " " + std::to_string(b);
}

// One glyph as comparable lines: "W width", the nodes, the components and
// either the replacement sequence or the sorted set of hints.
struct GlyphView {
    std::vector<std::string> lines;
};

GlyphView OurView(const CFontObject& font, const CGlyph& g)
{
    // The order of lines must stay the same as in TheirView: width, nodes, components, hints. The
    // test compares the two vectors element by element. Points, offsets and hints are read from
    // the first master only.
    GlyphView v;
    v.lines.push_back("W " + std::to_string(g.Advance(0).x));
    for (int32_t i = 0; i < g.NodeCount(); ++i) {
        const OutlineNode* n = g.NodeAt(i);
        auto pt = [&](int32_t j) {
            const ShortPoint& p = n->Point(j, 0, g.MasterCount());
            return std::to_string(p.x) + " " + std::to_string(p.y);
        };
        if (n->Type() == NODE_MOVE) v.lines.push_back("M " + pt(0));
        if (n->Type() == NODE_LINE) v.lines.push_back("L " + pt(0));
        // Point 0 is where the node ends and points 1 and 2 are the control points, so they are
        // printed as 1, 2, 0 to match the order of fontTools' curve arguments.
        if (n->Type() == NODE_CURVE) v.lines.push_back("C " + pt(1) + " " + pt(2) + " " + pt(0));
    }
    for (int32_t c = 0; c < g.ComponentCount(); ++c) {
        const CGlyphComponent& comp = *g.Components()->Row(c);
        const CGlyph* target = font.GlyphAt(comp.glyphIndex);
        // A component whose index leads to no glyph prints "?", so it shows up as a difference
        // instead of a null dereference.
        v.lines.push_back(std::string("K ") + (target ? target->Name() : "?") + " " + std::to_string(comp.offsets[0].x) + " " +
                          std::to_string(comp.offsets[0].y));
    }
    const CHintSet* hints = g.Hints();
    if (!hints) return v;
    auto hint = [&](int32_t axis, int32_t index) {
        const HintPair& p = hints->Hints(axis).Row(index)[0];
        return Band(axis == HINT_AXIS_H ? 'H' : 'V', p.position, p.width);
    };
    // With replacement the order carries meaning, so the entries are written as stored, duplicates
    // included. The value of a group entry is compared with the number of nodes before it; for
    // other entries it is an index into the hints of that axis.
    if (hints->Replacement().Count() > 0) {
        for (int32_t i = 0; i < hints->Replacement().Count(); ++i) {
            const HintReplacementEntry& e = *hints->Replacement().Row(i);
            if (e.kind == HINT_REPL_GROUP)
                v.lines.push_back("R " + std::to_string(e.value));
            else
                v.lines.push_back(hint(e.kind == HINT_REPL_H ? HINT_AXIS_H : HINT_AXIS_V, e.value));
        }
    } else {
        // Without replacement the order is irrelevant. The set sorts the bands as text and drops
        // repeats, and TheirView does the same, so declaration order can't cause a difference.
        std::set<std::string> set;
        for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V})
            for (int32_t i = 0; i < hints->Hints(axis).Count(); ++i) set.insert(hint(axis, i));
        v.lines.insert(v.lines.end(), set.begin(), set.end());
    }
    return v;
}

// fontTools' events of one glyph in the same form: moves that start no
// segment dropped (they draw nothing), reals rounded as the model stores
// them, and the hints as a sequence when the glyph replaces hints.
GlyphView TheirView(const std::string& width, const std::vector<std::string>& events)
{
    GlyphView v;
    v.lines.push_back("W " + std::to_string(Rounded(width)));
    std::vector<std::string> kept;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i][0] == 'M') {
            // Hint events between a move and its segment are passed over when looking for what the
            // move starts. In "M 0 0", "H 0 20", "M 50 0", "L 90 0" the first move is dropped,
            // while the hint and the second move stay.
            size_t j = i + 1;
            while (j < events.size() && (events[j][0] == 'H' || events[j][0] == 'V' || events[j][0] == 'R')) ++j;
            if (j == events.size() || events[j][0] == 'M' || events[j][0] == 'E' || events[j][0] == 'Z') continue;
        }
        kept.push_back(events[i]);
    }
    std::vector<std::string> hints;
    bool replaced = false;
    int32_t nodes = 0;
    for (const std::string& e : kept) {
        std::istringstream in(e);
        std::string kind;
        in >> kind;
        std::vector<std::string> args;
        for (std::string a; in >> a;) args.push_back(a);
        if (kind == "M" || kind == "L" || kind == "C") {
            std::string line = kind;
            for (const auto& a : args) line += " " + std::to_string(Rounded(a));
            v.lines.push_back(line);
            ++nodes;
        } else if (kind == "K") {
            v.lines.push_back("K " + args[0] + " " + std::to_string(Rounded(args[1])) + " " + std::to_string(Rounded(args[2])));
        } else if (kind == "H" || kind == "V") {
            hints.push_back(Band(kind[0], Rounded(args[0]), Rounded(args[1])));
        } else if (kind == "R") {
            // The group is placed by the nodes written so far. Dropped moves never reach this
            // loop, so they don't shift the count away from the model's node numbers.
            hints.push_back("R " + std::to_string(nodes));
            replaced = true;
        }
    }
    if (!replaced) {
        std::set<std::string> set(hints.begin(), hints.end());
        hints.assign(set.begin(), set.end());
    }
    v.lines.insert(v.lines.end(), hints.begin(), hints.end());
    return v;
}

class FontToolsGlyphs : public ::testing::TestWithParam<const char*> {};

TEST_P(FontToolsGlyphs, EveryGlyphEqualsFontTools)
{
    const std::string path = GetParam();
    if (!HaveFontTools() || !fs::exists(path)) GTEST_SKIP() << "needs python3-fonttools and " << path;
    CType1Reader reader;
    std::unique_ptr<CFontObject> font = ReadFontFile(path, reader);
    EXPECT_TRUE(reader.FailedGlyphs().empty()) << reader.FailedGlyphsMessage();

    bool ok = false;
    std::istringstream in(RunCommand("/usr/bin/python3 " + Quote(kOracle) + " glyphs " + Quote(path), ok));
    ASSERT_TRUE(ok);
    std::string line, name, width;
    std::vector<std::string> events;
    int32_t glyphs = 0, differing = 0, replacing = 0, seacs = 0;
    // Compares the glyph collected so far. It runs when the next "G" line appears and once more
    // after the loop for the last glyph; the first call finds no name yet and returns.
    auto finish = [&]() {
        if (name.empty()) return;
        ++glyphs;
        const CGlyph* g = font->FindGlyph(name.c_str());
        if (!g) {
            ADD_FAILURE() << "glyph " << name << " is missing";
            return;
        }
        const GlyphView ours = OurView(*font, *g);
        const GlyphView theirs = TheirView(width, events);
        replacing += g->Hints() && g->Hints()->Replacement().Count() > 0;
        seacs += g->ComponentCount() > 0;
        // The counter goes up only when the lines differ, because && stops before it otherwise.
        // Every difference is counted, but only the first three are printed.
        if (ours.lines != theirs.lines && differing++ < 3) {
            std::string a, b;
            for (const auto& l : ours.lines) a += l + "\n";
            for (const auto& l : theirs.lines) b += l + "\n";
            ADD_FAILURE() << "glyph " << name << "\nours:\n" << a << "fontTools:\n" << b;
        }
    };
    while (std::getline(in, line)) {
        if (line.rfind("G ", 0) == 0) {
            finish();
            std::istringstream g(line.substr(2));
            g >> name >> width;
            events.clear();
        } else {
            events.push_back(line);
        }
    }
    finish();
    // The loop visits only the glyphs fontTools lists, so the count is what reveals extra glyphs
    // in our font.
    EXPECT_EQ(glyphs, font->GlyphCount());
    EXPECT_EQ(differing, 0);
    RecordProperty("replacing", replacing);
    RecordProperty("seac", seacs);
    if (path.find("lmr10") != std::string::npos) {
        EXPECT_GT(replacing, 100);  // lmodern replaces hints through Subr 4
        EXPECT_EQ(font->FindGlyph("AE")->Advance(0).x, 903);  // 32 8125 9 div hsbw = 902.78
    }
    if (path.find("c0648bt_") != std::string::npos || path.find("c0419bt_") != std::string::npos) {
        // Guards the purpose of these two fonts: if composites were no longer read as components,
        // this would fail apart from the glyph comparison.
        EXPECT_GT(seacs, 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontToolsGlyphs,
                         ::testing::Values("/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
                                           "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
                                           "/usr/share/fonts/X11/Type1/c0648bt_.pfb",
                                           "/usr/share/fonts/X11/Type1/c0419bt_.pfb"),
                         [](const auto& param) {
                             // A gtest parameter name may hold only letters, digits and
                             // underscores, so "NimbusSans-Regular" becomes "NimbusSans_Regular".
                             std::string s = fs::path(param.param).stem().string();
                             for (char& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

}  // namespace
}  // namespace morvane
