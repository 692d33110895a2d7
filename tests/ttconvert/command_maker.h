/*
 * Walks the outline contour by contour and adds commands to the engine, choosing between kinds by
 * the contour number so that glyphs with several contours reach different branches. The engine
 * must already hold the glyph, its size, zones and stems, because positions and lookups are read
 * from it on the way. Within a contour the y commands for the extremes come first, then x, then
 * one point in between, then the deltas.
 */
#pragma once
// Command lists for real glyphs in the compiler's tests: every kind of hint
// command, placed on points of the glyph bound to the engine (zones on the
// lowest and highest points of a contour, stems and links between its
// extreme points, interpolations, roundings of every type, deltas over every
// band, and the kinds that compile to nothing).
#include <algorithm>
#include <vector>

#include "ttconvert/hint_helpers.h"
#include "ttconvert/hintengine.h"

namespace morvane::testing {

inline void MakeEveryKind(CHintEngine& engine)
{
    // The last two points do not belong to the outline; n + 1 is the advance point used at the
    // end.
    const int32_t n = engine.PointCount() - 2;
    int32_t start = 0, contour = 0;
    while (start < n) {
        int32_t end = start + 1;
        while (end < n && !(engine.Reference(end)->flags & POINT_CONTOUR_START)) ++end;
        std::vector<int32_t> on;
        for (int32_t i = start; i < end; ++i)
            if (engine.Reference(i)->flags & POINT_ON_CURVE) on.push_back(i);
        // Two on-curve points are needed because on[1] is read below. A smaller contour adds
        // nothing but still counts in the numbering.
        if (on.size() >= 2) {
            auto by = [&](auto key) { return *std::min_element(on.begin(), on.end(), key); };
            const int32_t low = by([&](int32_t a, int32_t b) { return engine.Reference(a)->y < engine.Reference(b)->y; });
            const int32_t high = by([&](int32_t a, int32_t b) { return engine.Reference(a)->y > engine.Reference(b)->y; });
            const int32_t left = by([&](int32_t a, int32_t b) { return engine.Reference(a)->x < engine.Reference(b)->x; });
            const int32_t right = by([&](int32_t a, int32_t b) { return engine.Reference(a)->x > engine.Reference(b)->x; });
            const int32_t round = contour % 4;
            auto align = [&](int32_t p) {
                // Turns a height in 1/64 pixel into font units: 640 at 20 ppem and 1000 units per
                // em gives 640 * 1000 / 64 / 20 = 500. The max keeps a ppem of 0 from dividing by
                // zero.
                const int32_t zone = engine.FindZoneAt(engine.Reference(p)->y * engine.UnitsPerEm() / 64 / std::max(engine.Ppem(), 1));
                // Zone numbers run through the bottom zones first and then the top zones, while
                // the top command wants its own count, hence the subtraction. A negative result
                // means no zone, and the point is just rounded.
                if (zone >= 0 && zone < engine.BottomZoneCount())
                    AddCommand(engine, {HINT_BOTTOM_ZONE, {p, zone}});
                else if (zone >= 0)
                    AddCommand(engine, {HINT_TOP_ZONE, {p, zone - engine.BottomZoneCount()}});
                else
                    AddCommand(engine, {HINT_ROUND_Y, {p, round}});
            };
            align(low);
            if (high != low) {
                if (contour % 2 == 0)
                    align(high);
                else
                    AddCommand(engine, {HINT_STEM_Y, {low, high, engine.FindStemBetween(false, low, high)}});
            }
            AddCommand(engine, {HINT_ROUND_X, {left, round}});
            if (right != left) {
                const int32_t stem = engine.FindStemBetween(true, left, right);
                if (contour % 3 == 0)
                    AddCommand(engine, {HINT_STEM_X, {left, right, stem}});
                else
                    AddCommand(engine, {HINT_LINK_X, {left, right, contour % 3 == 1 ? -2 : stem, contour % 2 ? -1 : round}});
            }
            for (int32_t p : on)
                if (p != low && p != high && p != left && p != right) {
                    AddCommand(engine, {HINT_INTERPOLATE_X, {p, left, right}});
                    AddCommand(engine, {contour % 2 ? HINT_LINK_Y : HINT_INTERPOLATE_Y,
                                        contour % 2 ? std::vector<int32_t>{low, p, -1, 0} : std::vector<int32_t>{p, low, high}});
                    // One point per contour is enough.
                    break;
                }
            // After the point come the amount and the first and last size. The amounts reach -8
            // and 8, the largest steps a TrueType delta can encode.
            AddCommand(engine, {HINT_DELTA_X, {on[0], 3, 9, 60}});
            AddCommand(engine, {HINT_DELTA_Y, {on[1], -2, 20, 30}});
            AddCommand(engine, {HINT_FINAL_DELTA_X, {on.back(), -8, 40, 44}});
            AddCommand(engine, {HINT_FINAL_DELTA_Y, {on.back(), 8, 12, 16}});
        }
        start = end;
        ++contour;
    }
    // Kinds that compile to nothing.
    for (const TestCommand& c : std::vector<TestCommand>{{HINT_BAND_EDGE_X, {0, 0}}, {HINT_BAND_EDGE_Y, {0, 0}},
                                                          {HINT_BAND_CENTER_X, {0, 0}}, {HINT_BAND_ALIGN_Y, {0, 0, -1}},
                                                          {HINT_BAND_MAP, {0, 0}}, {HINT_BAND_LINK_X, {0, 1}},
                                                          {HINT_BAND_LINK_Y, {0, 1}}, {HINT_NOP_X, {0, 0, 0}},
                                                          {HINT_NOP_Y, {0, 0, 0}}})
        AddCommand(engine, c);
    // The advance point: x delta at one size.
    AddCommand(engine, {HINT_DELTA_X, {n + 1, 4, 16, 16}});
}

}  // namespace morvane::testing
