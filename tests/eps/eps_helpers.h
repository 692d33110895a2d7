#pragma once
// Helpers of the EPS tests: outlines as short text, and bytes of a text.

#include <span>
#include <string>
#include <string_view>

#include "geometry/sink_helpers.h"
#include "model/outline.h"

namespace morvane::testing {

inline std::span<const uint8_t> TextBytes(std::string_view s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// "M(0,0) l(10,0) C(1,2)(3,4)(5,6)": move, line, curve (controls, then end);
// a lower-case letter marks a smooth connection.
inline std::string NodeText(const COutline& outline, int32_t master = 0, int32_t scale = 1)
{
    std::string s;
    const int32_t masters = outline.MasterCount();
    const OutlineNode* node = outline.NodeAt(0);
    for (int32_t i = 0; i < outline.NodeCount(); ++i, node = node->Next(masters)) {
        if (i) s.push_back(' ');
        const bool smooth = (node->header & NODE_SMOOTH) != 0;
        auto p = [&](int32_t j) {
            IntPoint q = WidenPoint(node->Point(j, master, masters));
            return Pt(IntPoint(q.x * scale, q.y * scale));
        };
        switch (node->Type()) {
        case NODE_MOVE: s += "M" + p(0); break;
        case NODE_LINE: s += (smooth ? "l" : "L") + p(0); break;
        case NODE_CURVE: s += (smooth ? "c" : "C") + p(1) + p(2) + p(0); break;
        case NODE_QOFFCURVE: s += "Q" + p(0); break;
        default: s += "?"; break;
        }
    }
    return s;
}

}  // namespace morvane::testing
