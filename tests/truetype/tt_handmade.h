#pragma once
// Fonts made in the tests: simple glyphs from contours, composites from
// components, written to bytes as a whole TrueType file.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"

namespace morvane::tttest {

constexpr int64_t kFixedTime = 1700000000;

inline TTPoint Pt(int x, int y, bool on = true)
{
    TTPoint p;
    p.flags = on ? 1u : 0u;
    p.x = static_cast<int16_t>(x);
    p.y = static_cast<int16_t>(y);
    return p;
}

// Where the table of that tag begins in a font's bytes (0: not there).
inline size_t TableOffset(const std::vector<uint8_t>& font, const char* tag)
{
    const size_t n = static_cast<size_t>(font[4] << 8 | font[5]);
    for (size_t k = 0; k < n; ++k) {
        const size_t e = 12 + 16 * k;
        if (std::memcmp(&font[e], tag, 4) == 0)
            return static_cast<size_t>(font[e + 8]) << 24 | static_cast<size_t>(font[e + 9]) << 16 |
                   static_cast<size_t>(font[e + 10]) << 8 | font[e + 11];
    }
    return 0;
}

inline void Put16(std::vector<uint8_t>& b, size_t at, int v)
{
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

inline TTComponent Comp(uint16_t glyph, int dx, int dy, int xs = 0x4000, int ys = 0x4000, int s01 = 0, int s10 = 0)
{
    TTComponent c;
    c.Set(glyph, static_cast<int16_t>(dx), static_cast<int16_t>(dy), true, false, false, static_cast<int16_t>(xs),
          static_cast<int16_t>(ys), static_cast<int16_t>(s01), static_cast<int16_t>(s10));
    return c;
}

// A font built in memory: glyphs from contours and components.
struct HandMadeFont {
    TTF font;
    glyfTABLE* glyf;
    explicit HandMadeFont(int mode = 0) : font(mode)
    {
        font.SetFixedTime(kFixedTime);
        glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
    }
    TTGLYPH* Simple(const std::vector<TTPoint>& contour, int advance = 600)
    {
        auto g = std::make_unique<TTGLYPH>();
        g->AddContour(contour);
        g->advanceWidth = static_cast<uint16_t>(advance);
        TTGLYPH* p = glyf->AddGlyph(std::move(g));
        p->ComputeBounds();
        p->leftSideBearing = p->xMin;
        return p;
    }
    TTGLYPH* Composite(std::vector<TTComponent> components)
    {
        auto g = std::make_unique<TTGLYPH>();
        g->kind = TT_GLYPH_COMPOSITE;
        g->components = std::move(components);
        return glyf->AddGlyph(std::move(g));
    }
    // A glyph without data.
    TTGLYPH* Empty() { return glyf->AddGlyph(std::make_unique<TTGLYPH>()); }
    // Glyph k + 1 (k from 0) refers fan times to glyph k, depth levels above
    // the last glyph added: every glyph shares all its sub-components.
    void Tree(int depth, int fan)
    {
        for (int level = 0; level < depth; ++level) {
            const auto below = static_cast<uint16_t>(glyf->GlyphCount() - 1);
            Composite(std::vector<TTComponent>(static_cast<size_t>(fan), Comp(below, 0, 0)));
        }
    }
    std::vector<uint8_t> Write()
    {
        std::vector<uint8_t> out;
        EXPECT_EQ(font.WriteToBytes(out), 1) << font.Status().Message();
        return out;
    }
};


// Points reference k of composite glyph (each as Comp(g, 0, 0) writes it:
// flags, glyph index, two offset bytes) at glyph to[k] in the font's bytes:
// a font the writer would flatten is made so.
inline void Retarget(std::vector<uint8_t>& bytes, const HandMadeFont& made, int glyph, const std::vector<uint16_t>& to)
{
    const size_t start = TableOffset(bytes, "glyf") + static_cast<size_t>(made.glyf->Glyph(glyph)->offset);
    for (size_t k = 0; k < to.size(); ++k) Put16(bytes, start + 10 + 6 * k + 2, to[k]);
}

// A font whose glyph 0 is leaf (empty when it has no points) and whose
// glyphs 2 to depth + 1 each hold fan references to the glyph below. The
// lowest level refers to glyph 0 in the bytes only (it is made over the
// empty glyph 1), so that writing the font never flattens the tree.
inline std::vector<uint8_t> TreeFont(const std::vector<TTPoint>& leaf, int depth, int fan)
{
    HandMadeFont made;
    if (leaf.empty())
        made.Empty();
    else
        made.Simple(leaf);
    made.Empty();
    made.Tree(depth, fan);
    std::vector<uint8_t> bytes = made.Write();
    Retarget(bytes, made, 2, std::vector<uint16_t>(static_cast<size_t>(fan), 0));
    return bytes;
}

}  // namespace morvane::tttest
