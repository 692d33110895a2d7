#pragma once
// Outside checks of exported TrueType files: fontTools (ttexport_check.py),
// ttx, ftvalid, ftlint and FreeType's hinted advances, and the comparison of
// what fontTools reads back with the font model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/nodeedit.h"
#include "model/font.h"
#include "ttconvert/fixture_font.h"
#include "ttconvert/tools_helpers.h"
#include "ttconvert/ttexport.h"

namespace morvane::testing {

inline std::string ExportCheckScript()
{
    return std::string("/usr/bin/python3 ") + MORVANE_TEST_DATA "/../ttconvert/ttexport_check.py";
}

// The lint sizes of the export's acceptance.
inline const std::vector<int32_t>& LintSizes()
{
    static const std::vector<int32_t> sizes = {9, 12, 16, 24, 48, 72};
    return sizes;
}

// The failures of ftlint's reports ("N fails." closes a size's report when
// glyphs failed).
inline int32_t LintFailuresIn(const std::string& text)
{
    int32_t failures = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" fail");
        if (at == std::string::npos) continue;
        int32_t n = 1;
        std::istringstream(line.substr(0, at)) >> n;
        failures += n;
    }
    return failures;
}

inline int32_t LintFailures(const std::filesystem::path& font, std::string* report = nullptr)
{
    const std::string text = Lint(font, LintSizes());
    if (report) *report = text;
    return LintFailuresIn(text);
}

// The part of a combined report after the marker line "=== name", up to
// the next marker.
inline std::string ReportPart(const std::string& report, const std::string& name)
{
    const std::string marker = "=== " + name + "\n";
    const size_t at = report.find(marker);
    if (at == std::string::npos) return {};
    const size_t from = at + marker.size();
    const size_t next = report.find("=== ", from);
    return report.substr(from, next == std::string::npos ? std::string::npos : next - from);
}

// The glyphs of a sample: the first four and the Latin letters, digits and
// accented letters the font has; empty (the whole font) when full.
inline std::vector<int32_t> SampleGlyphs(const CFontObject& font, bool full)
{
    std::vector<int32_t> list;
    if (full) return list;
    for (int32_t i = 0; i < 4 && i < font.GlyphCount(); ++i) list.push_back(i);
    std::vector<std::string> names;
    for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (const char* n : {"zero", "one", "two", "five", "eight", "period", "comma", "hyphen", "Aacute", "eacute",
                          "Ccedilla", "odieresis", "Aring", "ntilde", "Lslash", "fi", "ffl", "germandbls", "ecaron",
                          "Tcaron", "space", "quotedblleft", "parenleft", "dollar", "at", "ampersand"})
        names.emplace_back(n);
    for (const std::string& n : names) {
        int32_t index = -1;
        if (font.FindGlyphIndex(n.c_str(), index) && std::find(list.begin(), list.end(), index) == list.end())
            list.push_back(index);
    }
    return list;
}

// fontTools loads the file with checksums checked and every table decoded,
// ttx dumps every table (unless left out), ftvalid passes kern (when there
// is one) and ftlint finds no failure at the lint sizes.
inline void CheckWithTools(const std::filesystem::path& font, bool hasKern, bool withTtx = true)
{
    // One shell for every tool: starting processes from a sanitized test is slow.
    const std::string f = font.string();
    std::string command = "echo '=== load'; " + ExportCheckScript() + " load " + f + " 2>&1; ";
    if (withTtx)
        command += "echo '=== ttx'; /usr/bin/python3 -m fontTools.ttx -q -o " + f + ".ttx " + f + " 2>&1; echo rc=$?; ";
    if (hasKern) command += "echo '=== kern'; ftvalid -t ckern -T ms " + f + " 2>&1; ";
    command += "echo '=== lint'; " + LintCommand(font, LintSizes());
    std::string report = RunCommand(command);
    for (size_t at; (at = report.find(f)) != std::string::npos;) report.erase(at, f.size());

    const std::string load = ReportPart(report, "load");
    EXPECT_EQ(load.rfind("ok ", 0), 0u) << load;
    if (withTtx) {
        const std::string ttx = ReportPart(report, "ttx");
        EXPECT_NE(ttx.find("rc=0"), std::string::npos) << ttx;
        EXPECT_EQ(ttx.find("ERROR"), std::string::npos) << ttx;
        EXPECT_EQ(ttx.find("Traceback"), std::string::npos) << ttx;
    }
    if (hasKern) {
        const std::string valid = ReportPart(report, "kern");
        EXPECT_NE(valid.find("...pass"), std::string::npos) << valid;
    }
    const std::string lint = ReportPart(report, "lint");
    EXPECT_EQ(LintFailuresIn(lint), 0) << lint;
    EXPECT_EQ(CountOf(lint, "OK."), static_cast<int32_t>(LintSizes().size())) << lint;
}

// The file read back by fontTools.
struct DumpedFont {
    int32_t upm = 0;
    struct Glyph {
        bool composite = false;
        int32_t advance = 0;
        std::vector<std::array<int32_t, 3>> points;       // x, y, on
        std::vector<std::array<int32_t, 5>> components;   // glyph, dx, dy, xx, yy
    };
    std::vector<Glyph> glyphs;
    std::map<int32_t, int32_t> cmap;
};

inline DumpedFont DumpFont(const std::filesystem::path& font)
{
    DumpedFont d;
    std::istringstream in(RunCommand(ExportCheckScript() + " dump " + font.string() + " 2>&1"));
    std::string word;
    in >> word >> d.upm;
    while (in >> word) {
        if (word == "M") {
            int32_t code, glyph;
            in >> code >> glyph;
            d.cmap[code] = glyph;
            continue;
        }
        DumpedFont::Glyph g;
        int32_t index, count;
        in >> index >> g.advance >> count;
        g.composite = word == "C";
        for (int32_t k = 0; k < count; ++k) {
            if (g.composite) {
                std::array<int32_t, 5> c{};
                for (int32_t& v : c) in >> v;
                g.components.push_back(c);
            } else {
                std::array<int32_t, 3> p{};
                for (int32_t& v : p) in >> v;
                g.points.push_back(p);
            }
        }
        d.glyphs.push_back(std::move(g));
    }
    return d;
}

// Within one unit of v scaled.
inline bool Near(int32_t got, double v, double scale) { return std::abs(got - v * scale) <= 1.0; }

// What fontTools reads back equals the model: every glyph's points (the
// model's quadratic outline, or its kept points under keep), advances,
// components with their scales, and the character map of the encoding slots
// (or of the glyphs' codes with TTE_CODE_ORDER).
inline void CompareWithModel(const CFontObject& font, const CTrueTypeExporter& e, const std::filesystem::path& path,
                             uint32_t flags = 0)
{
    const DumpedFont d = DumpFont(path);
    const std::vector<int32_t>& order = e.GlyphOrder();
    ASSERT_EQ(d.glyphs.size(), order.size());
    const double s = e.Scale();
    std::vector<int32_t> position(static_cast<size_t>(font.GlyphCount()), -1);
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] >= 0) position[static_cast<size_t>(order[i])] = static_cast<int32_t>(i);
    int32_t compared = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] < 0) continue;
        const CGlyph* g = font.GlyphAt(order[i]);
        ASSERT_NE(g, nullptr);
        const DumpedFont::Glyph& got = d.glyphs[i];
        SCOPED_TRACE(std::string("glyph ") + (g->Name() ? g->Name() : "?"));
        const CGlyphTTData* tt = g->TTData();
        const bool kept = (flags & TTE_KEEP) && tt && !tt->instructions.empty();
        if (kept) {
            EXPECT_EQ(got.advance, tt->advanceWidth);
        } else {
            EXPECT_TRUE(Near(got.advance, g->Advance(0).x, s)) << got.advance << " vs " << g->Advance(0).x;
        }
        if (got.composite) {
            ASSERT_EQ(got.components.size(), static_cast<size_t>(g->ComponentCount()));
            for (int32_t k = 0; k < g->ComponentCount(); ++k) {
                const CGlyphComponent& c = g->Components()->Get(k);
                const auto& gc = got.components[static_cast<size_t>(k)];
                EXPECT_EQ(gc[0], position[static_cast<size_t>(c.glyphIndex)]);
                EXPECT_TRUE(Near(gc[1], c.offsets[0].x, s) && Near(gc[2], c.offsets[0].y, s));
                EXPECT_EQ(gc[3], std::lround(c.scales[0].x * 16384));
                EXPECT_EQ(gc[4], std::lround(c.scales[0].y * 16384));
            }
            ++compared;
            continue;
        }
        if (kept && tt->contourCount > 0) {
            ASSERT_EQ(got.points.size(), tt->points.size());
            for (size_t k = 0; k < got.points.size(); ++k) {
                EXPECT_EQ(got.points[k][0], tt->points[k].x);
                EXPECT_EQ(got.points[k][1], tt->points[k].y);
            }
            ++compared;
            continue;
        }
        std::unique_ptr<CGlyph> q = CGlyph::ConstructCopy(g);
        if (q->ComponentCount() > 0) q->DecomposeAll(font.glyphs.List());
        if (q->HasCurveNodes()) {
            ASSERT_EQ(ConvertToQuadratic(*q), 1);
        }
        // Each contour turned around its first point: the file's outer
        // contours run clockwise.
        std::vector<std::array<int32_t, 3>> nodes;
        size_t contourStart = 0;
        for (int32_t n = 0; n < q->NodeCount() && q->NodeCount() > 1; ++n) {
            const OutlineNode* node = q->NodeAt(n);
            if (node->Type() == NODE_MOVE) {
                std::reverse(nodes.begin() + static_cast<std::ptrdiff_t>(std::min(contourStart + 1, nodes.size())), nodes.end());
                contourStart = nodes.size();
            }
            const ShortPoint& p = node->Point(0, 0, q->MasterCount());
            nodes.push_back({p.x, p.y, node->Type() != NODE_QOFFCURVE});
        }
        std::reverse(nodes.begin() + static_cast<std::ptrdiff_t>(std::min(contourStart + 1, nodes.size())), nodes.end());
        ASSERT_EQ(got.points.size(), nodes.size());
        for (size_t k = 0; k < nodes.size(); ++k) {
            EXPECT_TRUE(Near(got.points[k][0], nodes[k][0], s) && Near(got.points[k][1], nodes[k][1], s))
                << "point " << k << ": " << got.points[k][0] << "," << got.points[k][1] << " vs " << nodes[k][0]
                << "," << nodes[k][1];
            EXPECT_EQ(got.points[k][2], nodes[k][2]) << "point " << k;
        }
        ++compared;
    }
    EXPECT_GT(compared, 0);

    // The character map.
    int32_t mapped = 0;
    if (flags & TTE_CODE_ORDER) {
        for (size_t i = 1; i < order.size(); ++i) {
            const CGlyph* g = order[i] >= 0 ? font.GlyphAt(order[i]) : nullptr;
            for (int32_t k = 0; g && k < g->CodeCount(); ++k) {
                const auto it = d.cmap.find(g->CodeAt(k));
                ASSERT_NE(it, d.cmap.end()) << "code " << g->CodeAt(k);
                const CGlyph* there = font.GlyphAt(order[static_cast<size_t>(it->second)]);
                EXPECT_GE(there->FindCode(g->CodeAt(k)), 0);
                ++mapped;
            }
        }
    } else if (font.SlotsBuilt()) {
        for (int32_t k = 0x21; k <= 0x7E; ++k) {
            const int32_t g = font.GlyphIndexAtSlot(k);
            if (g < 1 || position[static_cast<size_t>(g)] < 0) continue;
            const auto it = d.cmap.find(font.fontInfo.charsetKind == 1 ? 0xF000 + k : k);
            ASSERT_NE(it, d.cmap.end()) << "slot " << k;
            EXPECT_EQ(it->second, position[static_cast<size_t>(g)]) << "slot " << k;
            ++mapped;
        }
        // The glyphs' own codes beyond the Windows 1252 range are theirs.
        for (size_t i = 1; i < order.size(); ++i) {
            const CGlyph* g = order[i] >= 0 ? font.GlyphAt(order[i]) : nullptr;
            for (int32_t k = 0; g && k < g->CodeCount(); ++k) {
                if (g->CodeAt(k) < 0x2200) continue;
                const auto it = d.cmap.find(g->CodeAt(k));
                ASSERT_NE(it, d.cmap.end()) << "code " << g->CodeAt(k);
                const CGlyph* there = font.GlyphAt(order[static_cast<size_t>(it->second)]);
                EXPECT_GE(there->FindCode(g->CodeAt(k)), 0) << "code " << g->CodeAt(k);
                ++mapped;
            }
        }
    }
    EXPECT_GT(mapped, 0);
}

// The hdmx table as fontTools reads it holds the device widths the export
// computed, and FreeType's hinted advances equal them.
inline void CompareDeviceWidths(const CTrueTypeExporter& e, const std::filesystem::path& path)
{
    const TTDeviceWidths& w = e.DeviceWidths();
    ASSERT_FALSE(w.sizes.empty());
    std::string command = "echo '=== hdmx'; " + ExportCheckScript() + " hdmx " + path.string() + " 2>&1; echo '=== advances'; " +
                          ExportCheckScript() + " advances " + path.string();
    for (uint8_t s : w.sizes) command += " " + std::to_string(s);
    const std::string report = RunCommand(command + " 2>&1");
    std::string table = ReportPart(report, "hdmx");
    for (char& c : table)
        if (c == 'H') c = 'A';
    const std::string advances = ReportPart(report, "advances");
    EXPECT_EQ(table, advances);
    std::istringstream in(advances);
    size_t j = 0;
    for (std::string line; std::getline(in, line); ++j) {
        std::istringstream l(line);
        std::string a;
        int32_t ppem;
        l >> a >> ppem;
        ASSERT_LT(j, w.sizes.size());
        ASSERT_EQ(ppem, w.sizes[j]);
        int32_t differ = 0;
        for (size_t i = 0; i < w.widths[j].size(); ++i) {
            int32_t v = -1;
            l >> v;
            differ += v != w.widths[j][i];
        }
        EXPECT_EQ(differ, 0) << "at " << ppem << " ppem";
    }
    EXPECT_EQ(j, w.sizes.size());
}

}  // namespace morvane::testing
