#pragma once
// Building glyphs and looking at them in tests.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/bytestream.h"
#include "model/glyph.h"
#include "model/outline_helpers.h"

namespace morvane::testing {

// One node as a value: header and every point of every master (point-major).
struct NodeValue {
    uint16_t header = 0;
    std::vector<ShortPoint> points;
    friend bool operator==(const NodeValue&, const NodeValue&) = default;
    friend std::ostream& operator<<(std::ostream& os, const NodeValue& v)
    {
        os << std::hex << "{0x" << v.header << std::dec;
        for (ShortPoint p : v.points) os << " (" << p.x << "," << p.y << ")";
        return os << "}";
    }
};

inline std::vector<NodeValue> Nodes(const COutline& outline)
{
    std::vector<NodeValue> out;
    const int32_t m = outline.MasterCount();
    for (int32_t i = 0; i < outline.NodeCount(); ++i) {
        const OutlineNode* n = outline.NodeAt(i);
        NodeValue v{n->header, {}};
        for (int32_t j = 0; j < n->PointCount() * m; ++j) v.points.push_back(n->Points()[j]);
        out.push_back(v);
    }
    return out;
}

// Node i's first point in a master.
inline ShortPoint Pos(const COutline& outline, int32_t i, int32_t master = 0)
{
    return outline.NodeAt(i)->Point(0, master, outline.MasterCount());
}

inline std::vector<uint8_t> RecordBytes(const CGlyph& g)
{
    CByteStream s;
    s.SetGrowable(true);
    g.WriteRecord(s);
    return StreamBytes(s);
}

// Reads a record held exactly in its own heap block.
inline int32_t ReadRecordBytes(CGlyph& g, const std::vector<uint8_t>& bytes)
{
    ExactStream in(bytes);
    return g.ReadRecord(in.stream);
}

inline std::vector<std::pair<int32_t, std::vector<int16_t>>> KernPairs(const CGlyph& g)
{
    std::vector<std::pair<int32_t, std::vector<int16_t>>> out;
    const CDynArray<int16_t>* values = g.KernValues();
    for (int32_t i = 0; i < g.KernPairCount(); ++i) {
        std::vector<int16_t> row;
        for (int32_t k = 0; values && k < values->Columns(); ++k) row.push_back(g.KernValueAt(i, k));
        out.push_back({g.KernKeys().Get(i), row});
    }
    return out;
}

// A square of side 100 at (x, y) in every master, master k moved right by 10k.
inline void AddSquare(COutline& o, int16_t x, int16_t y, int16_t side = 100)
{
    const int32_t m = o.MasterCount();
    auto at = [&](int16_t px, int16_t py) {
        std::vector<ShortPoint> pts;
        for (int32_t k = 0; k < m; ++k) pts.push_back(ShortPoint(static_cast<int16_t>(px + 10 * k), py));
        return pts;
    };
    auto add = [&](uint16_t header, std::vector<ShortPoint> pts) {
        NodeBuffer b;
        OutlineNode* n = b.Set(header, m);
        for (size_t i = 0; i < pts.size(); ++i) n->Points()[i] = pts[i];
        o.AppendNode(n);
    };
    add(NODE_MOVE, at(x, y));
    add(NODE_LINE, at(static_cast<int16_t>(x + side), y));
    add(NODE_LINE, at(static_cast<int16_t>(x + side), static_cast<int16_t>(y + side)));
    add(NODE_LINE, at(x, static_cast<int16_t>(y + side)));
}

// A font's glyph array in tests: the glyphs and the pointer list that the
// glyph operations are handed.
struct TestFont {
    explicit TestFont(int32_t count, int32_t masters = 1)
    {
        for (int32_t i = 0; i < count; ++i) glyphs.push_back(std::make_unique<CGlyph>(masters));
        for (auto& g : glyphs) pointers.push_back(g.get());
    }
    void Replace(int32_t i, std::unique_ptr<CGlyph> g)
    {
        glyphs[static_cast<size_t>(i)] = std::move(g);
        pointers[static_cast<size_t>(i)] = glyphs[static_cast<size_t>(i)].get();
    }
    CGlyph& operator[](int32_t i) { return *glyphs[static_cast<size_t>(i)]; }
    GlyphList List() const { return GlyphList(pointers); }

    std::vector<std::unique_ptr<CGlyph>> glyphs;
    std::vector<CGlyph*> pointers;
};

// A two-master glyph with a part of every kind a glyph carries.
inline std::unique_ptr<CGlyph> MakeRichGlyph()
{
    auto g = std::make_unique<CGlyph>(2);
    g->SetName("Aacute.alternate");  // 16 characters: kept on the heap
    g->AddCode(0x00C1);
    g->AddCode(0xF8C1);
    AddNode(*g, NODE_MOVE | NODE_SMOOTH, {{10, 0}, {12, 0}});
    AddNode(*g, NODE_LINE, {{300, 0}, {320, 0}});
    AddNode(*g, NODE_CURVE | NODE_SELECTED, {{300, 700}, {330, 720}, {400, 200}, {420, 220}, {400, 600}, {420, 620}});
    AddNode(*g, NODE_LINE | NODE_FIXED, {{10, 700}, {12, 720}});
    AddNode(*g, NODE_MOVE, {{-50, -50}, {-60, -60}});
    AddNode(*g, NODE_QOFFCURVE, {{0, -120}, {0, -130}});
    AddNode(*g, NODE_LINE, {{50, -50}, {60, -60}});
    AddNode(*g, NODE_QOFFCURVE, {{0, 20}, {0, 30}});
    g->SetAdvance(0, ShortPoint(600, 0));
    g->SetAdvance(1, ShortPoint(640, -20));

    CHintSet& h = g->EnsureHints();
    const HintPair h0[2] = {{0, 50}, {0, 60}}, h1[2] = {{650, 50}, {660, 60}}, v0[2] = {{10, 60}, {12, 70}};
    h.Hints(HINT_AXIS_H).Append(h0, 1);
    h.Hints(HINT_AXIS_H).Append(h1, 1);
    h.Hints(HINT_AXIS_V).Append(v0, 1);
    h.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{1, 2});
    h.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{0, 1});
    h.Replacement().AppendValue(HintReplacementEntry{HINT_REPL_H, 0});
    h.Replacement().AppendValue(HintReplacementEntry{HINT_REPL_V, 0});
    h.Replacement().AppendValue(HintReplacementEntry{HINT_REPL_GROUP, 4});
    h.Replacement().AppendValue(HintReplacementEntry{HINT_REPL_H, 1});

    CGuideSet& guides = g->EnsureGuides();
    const HintPair gh[2] = {{500, 0}, {510, 0}}, gv[2] = {{100, 1763}, {110, -500}};
    guides.Guides(1).Append(gh, 1);
    guides.Guides(2).Append(gv, 1);

    CGlyphComponent c;
    c.glyphIndex = 3;
    c.offsets[0] = ShortPoint(100, 0);
    c.offsets[1] = ShortPoint(-120, 7);
    c.scales[1] = ScalePair{0.5, 1.25};
    g->EnsureComponents().AppendValue(c);
    c.glyphIndex = 8;
    c.scales[0] = ScalePair{-1.0, 0.1};
    g->EnsureComponents().AppendValue(c);

    g->SetKernValue(7, -50, 0, 0);
    g->SetKernValue(7, 20, 1, 0);
    g->SetKernValue(12, 35, 0, 1);

    CGlyphTTData& tt = g->EnsureTTData();
    tt.advanceWidth = 1229;
    tt.leftSideBearing = -12;
    tt.advanceHeight = 2048;
    tt.topSideBearing = 100;
    tt.glyphByte = 7;
    tt.box = ShortBox{-12, -200, 1100, 1500};
    tt.contourCount = 2;
    tt.contourEnds = {2, 4};
    for (auto [x, y, f] : {std::tuple{0, 0, 1}, {100, 0, 1}, {100, 1500, 0}, {-12, -200, 1}, {1100, -30000, 0}}) {
        TTPoint p;
        p.x = static_cast<int16_t>(x);
        p.y = static_cast<int16_t>(y);
        p.flags = static_cast<uint32_t>(f);
        tt.points.push_back(p);
    }
    tt.instructions = {0xB0, 0x01, 0x2F};
    tt.deviceWidths = {9, 10, 12};
    const uint8_t commands[] = {1, 2, 3, 250, 0};
    g->SetHintCommands(commands, 5);

    g->Background().Allocate(20, 10);
    for (int32_t x = 0; x < 20; x += 3) g->Background().SetPixel(x, x / 2, true);
    g->BackgroundRect() = ShortBox{-10, -20, 190, 80};

    auto reference = std::make_unique<COutline>(2);
    AddSquare(*reference, 0, 0);
    g->SetReferenceOutline(std::move(reference));
    g->ReferenceWeights().count = 2;
    g->ReferenceWeights().weights[0] = 0.25;
    g->ReferenceWeights().weights[1] = 0.75;
    g->SetReferenceAdvance(611);
    g->SetChartImage({1, 2, 3, 4, 5, 6, 7}, 7, 1);
    g->SetStatus(0xC0000104);
    return g;
}


// A component placing glyph index at an offset (every master alike).
inline void AddComponent(CGlyph& g, int32_t index, int16_t dx = 0, int16_t dy = 0)
{
    CGlyphComponent c;
    c.glyphIndex = index;
    for (ShortPoint& offset : c.offsets) offset = ShortPoint(dx, dy);
    g.EnsureComponents().AppendValue(c);
}

// Crafted composites that decomposition must take whole or refuse. Glyph
// first is a square; the glyphs after it are composites, the last one the
// glyph to write. contours: the last glyph's contours made outline, 0 where
// its components lead back to it.
struct CraftedComposite {
    const char* what;
    int32_t glyphs;
    int64_t contours;
};
inline const std::vector<CraftedComposite>& CraftedComposites()
{
    static const std::vector<CraftedComposite> kinds = {
        {"8000 references to one glyph", 2, 8000},
        {"a 120 x 120 two-level tree", 122, 14400},
        {"a 20-level chain", 21, 21},
        {"two glyphs that reference each other", 3, 0},
        {"a glyph that references itself", 2, 0},
    };
    return kinds;
}
// Fills the glyphs of kind k: at(i) is glyph first + i, an empty glyph.
template <typename At>
void BuildCraftedComposite(size_t k, int32_t first, At at)
{
    AddSquare(at(0), 0, 0);
    const int32_t last = CraftedComposites()[k].glyphs - 1;
    switch (k) {
        case 0:
            at(1).EnsureComponents().Reserve(8000);
            for (int32_t r = 0; r < 8000; ++r)
                AddComponent(at(1), first, static_cast<int16_t>(r % 100 * 150), static_cast<int16_t>(r / 100 * 150));
            break;
        case 1:
            for (int32_t m = 1; m < last; ++m)
                for (int32_t r = 0; r < 120; ++r)
                    AddComponent(at(m), first, static_cast<int16_t>(r % 12 * 150), static_cast<int16_t>(r / 12 * 150));
            for (int32_t m = 1; m < last; ++m)
                AddComponent(at(last), first + m, static_cast<int16_t>(m % 12 * 2000), static_cast<int16_t>(m / 12 * 1500));
            break;
        case 2:
            // Level i: level i - 1 moved up, and the square.
            for (int32_t i = 1; i <= last; ++i) {
                AddComponent(at(i), first + i - 1, 0, 150);
                AddComponent(at(i), first);
            }
            break;
        case 3:
            AddComponent(at(1), first);
            AddComponent(at(1), first + 2, 200, 0);
            AddComponent(at(2), first + 1, 0, 200);
            break;
        default:
            AddComponent(at(1), first);
            AddComponent(at(1), first + 1, 200, 0);
            break;
    }
}

// Kept TrueType data of a one-contour triangle from x0 to x1 (300 high,
// with a program), as the import keeps a simple glyph.
inline CGlyphTTData& KeepTriangle(CGlyph& glyph, int16_t x0, int16_t x1, int16_t contours = 1)
{
    CGlyphTTData& tt = glyph.EnsureTTData();
    tt.contourCount = contours;
    tt.contourEnds = {2};
    tt.points = {TTPoint{1, x0, 0}, TTPoint{0, static_cast<int16_t>((x0 + x1) / 2), 300}, TTPoint{1, x1, 0}};
    tt.box = ShortBox{x0, 0, x1, 300};
    tt.leftSideBearing = x0;
    tt.instructions = {0xB0, 0x00};
    return tt;
}

}  // namespace morvane::testing
