#pragma once
// Glyphs built node by node for the render tests.

#include <initializer_list>

#include "model/glyph.h"

namespace morvane::fixture {

// Appends a node with the given points; master m's points are moved by m
// times step, so that the masters differ.
inline void AddNode(CGlyph& glyph, uint16_t header, std::initializer_list<ShortPoint> points,
                    ShortPoint step = ShortPoint())
{
    NodeBuffer b;
    OutlineNode* node = b.Set(header, glyph.MasterCount());
    int32_t i = 0;
    for (ShortPoint p : points) {
        for (int32_t m = 0; m < glyph.MasterCount(); ++m)
            node->Points()[i * glyph.MasterCount() + m] =
                ShortPoint(static_cast<int16_t>(p.x + step.x * m), static_cast<int16_t>(p.y + step.y * m));
        ++i;
    }
    glyph.AppendNode(node);
}

}  // namespace morvane::fixture
