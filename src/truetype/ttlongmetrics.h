#pragma once
// The layout hmtx and vmtx share: for the first `longCount` glyphs an
// advance and a side bearing, then a side bearing alone for each remaining
// glyph, which takes the last advance. The values live in the glyph
// records; Advance and Bearing name the two fields of TTGLYPH.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "truetype/ttglyf.h"

namespace morvane {

template <uint16_t TTGLYPH::*Advance, int16_t TTGLYPH::*Bearing>
struct LongMetrics {
    // Reads into the glyph records of glyf; the glyphs read before a
    // shortage keep their values. 1, or 0 with the table's error.
    static int Read(TTF_TABLE& table, BeCursor& c, glyfTABLE& glyf, int longCount, const char* header)
    {
        const int n = glyf.GlyphCount();
        if (n > 0 && longCount == 0)
            return table.Fail(TT_ERR_BAD_DATA, std::string(header) + " gives no long metrics for the glyphs");
        uint16_t advance = 0;
        for (int i = 0; i < n; ++i) {
            if (i < longCount) advance = c.U16();
            const int16_t bearing = c.I16();
            if (c.Failed())
                return table.Fail(TT_ERR_SHORT_READ, "the metrics of glyph " + std::to_string(i) + " run past the table");
            TTGLYPH* g = glyf.Glyph(i);
            g->*Advance = advance;
            g->*Bearing = bearing;
        }
        return 1;
    }

    static void Write(BeBuilder& b, const glyfTABLE& glyf, int longCount)
    {
        for (int i = 0; i < glyf.GlyphCount(); ++i) {
            const TTGLYPH* g = glyf.Glyph(i);
            if (i < longCount) b.U16(g->*Advance);
            b.I16(g->*Bearing);
        }
    }

    static void WriteText(IndentingTextStream& s, const glyfTABLE& glyf, int longCount, const char* advanceKey,
                          const char* bearingKey)
    {
        std::vector<int64_t> advances, bearings;
        for (int i = 0; i < glyf.GlyphCount(); ++i) {
            if (i < longCount) advances.push_back(glyf.Glyph(i)->*Advance);
            bearings.push_back(glyf.Glyph(i)->*Bearing);
        }
        WriteArrayText(s, advanceKey, advances, 10, 5);
        WriteArrayText(s, bearingKey, bearings, 10, 5);
    }

    // "    <advance title>\n    0:" and `advances` advances, then the
    // bearings of every glyph; six characters a value, ten a line.
    static void Dump(std::FILE* f, const glyfTABLE& glyf, int advances, const char* advanceTitle,
                     const char* bearingTitle)
    {
        const int n = glyf.GlyphCount();
        std::fprintf(f, "    %s\n    0:", advanceTitle);
        for (int i = 0; i < std::min(advances, n); ++i)
            std::fprintf(f, (i + 1) % 10 == 0 ? "%6d\n" : "%6d", static_cast<int>(glyf.Glyph(i)->*Advance));
        std::fprintf(f, "\n    %s\n    0:", bearingTitle);
        for (int i = 0; i < n; ++i)
            std::fprintf(f, (i + 1) % 10 == 0 ? "%6d\n" : "%6d", static_cast<int>(glyf.Glyph(i)->*Bearing));
        std::fprintf(f, "\n");
    }
};

using HorizontalMetrics = LongMetrics<&TTGLYPH::advanceWidth, &TTGLYPH::leftSideBearing>;
using VerticalMetrics = LongMetrics<&TTGLYPH::advanceHeight, &TTGLYPH::topSideBearing>;

}  // namespace morvane
