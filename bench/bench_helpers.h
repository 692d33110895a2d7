#pragma once
// Shared inputs of the benchmarks.

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>

#include "model/font.h"
#include "model/outline.h"

namespace morvane::bench {

// A file of the test data folder: $MORVANE_TEST_DATA, else tests/data beside
// this source tree.
inline std::string TestDataPath(const char* name)
{
    if (const char* dir = std::getenv("MORVANE_TEST_DATA")) return std::string(dir) + "/" + name;
    std::string path = __FILE__;
    return path.substr(0, path.rfind("bench/")) + "tests/data/" + name;
}

// Appends one node of a one-master outline.
inline void AddNode(COutline& outline, uint16_t header, std::initializer_list<ShortPoint> points)
{
    NodeBuffer b;
    OutlineNode* node = b.Set(header, 1);
    int32_t i = 0;
    for (ShortPoint p : points) node->Points()[i++] = p;
    outline.AppendNode(node);
}

// Appends contours of one NODE_MOVE and 99 curve or line nodes at random
// points (a fixed seed by default).
inline void AppendRandomNodes(COutline& outline, int32_t nodes, uint32_t seed = 7)
{
    const int32_t masters = outline.MasterCount();
    NodeBuffer b;
    std::mt19937 rng(seed);
    for (int32_t i = 0; i < nodes; ++i) {
        const uint16_t header = i % 100 == 0 ? NODE_MOVE : (i % 3 ? NODE_CURVE : NODE_LINE);
        OutlineNode* n = b.Set(header, masters);
        for (int32_t p = 0; p < n->PointCount() * masters; ++p)
            n->Points()[p] = ShortPoint(static_cast<int16_t>(rng() % 2000), static_cast<int16_t>(rng() % 2000));
        outline.AppendNode(n);
    }
}

// A Multiple Master font of the given masters (1..16) and glyphs "g0",
// "g1", ...: each glyph has random nodes (nodesPerGlyph), a code, random
// advances per master, and kernPerGlyph pairs to the glyphs after it.
// Master 1 is flagged ForceBold and the weight word is "all". Fixed seed.
inline std::unique_ptr<CFontObject> MakeMultipleMasterFont(int32_t masters, int32_t glyphCount, int32_t nodesPerGlyph,
                                                           int32_t kernPerGlyph)
{
    auto font = std::make_unique<CFontObject>(0);
    font->designSpace.masterCount = masters;
    AssignString(font->fontInfo.weightWord, "all");
    if (masters > 1) font->masterParams.masters[1].forceBold = 1;
    std::mt19937 rng(11);
    for (int32_t m = 0; m < masters; ++m) font->masterParams.masters[m].stdVW = 40 + m * 10;
    for (int32_t i = 0; i < glyphCount; ++i) {
        auto g = std::make_unique<CGlyph>(masters);
        g->SetName(("g" + std::to_string(i)).c_str());
        g->AddCode(static_cast<uint16_t>(0xE000 + i % 0x1000));
        for (int32_t m = 0; m < masters; ++m) g->SetAdvance(m, ShortPoint(static_cast<int16_t>(rng() % 1500), 0));
        if (nodesPerGlyph > 0) AppendRandomNodes(*g, nodesPerGlyph, static_cast<uint32_t>(i));
        for (int32_t k = 1; k <= kernPerGlyph; ++k) {
            int16_t values[16] = {};
            for (int32_t m = 0; m < masters; ++m) values[m] = static_cast<int16_t>(static_cast<int32_t>(rng() % 400) - 200);
            g->AppendKernPair((i + k) % glyphCount, values);
        }
        font->glyphs.Append(std::move(g));
    }
    return font;
}

}  // namespace morvane::bench
