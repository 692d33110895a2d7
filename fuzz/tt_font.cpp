// Reads a TrueType font from arbitrary bytes, on demand and all at once, and
// flattens its glyphs. A font that reads and writes must write one that
// reads back and writes the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    for (int mode : {0, kTTModeOnDemand}) {
        TTF font(mode);
        font.SetFixedTime(1700000000);
        if (!font.ReadFromBytes(std::vector<uint8_t>(data, data + size))) {
            if (font.Status().reason.empty()) std::abort();
            continue;
        }
        if (auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf)) {
            TTOutline outline;
            for (int i = 0; i < glyf->GlyphCount(); ++i) glyf->Glyph(i)->GetOutline(outline);
        }
        std::vector<uint8_t> first;
        if (!font.WriteToBytes(first)) {
            if (font.Status().reason.empty()) std::abort();
            continue;
        }
        TTF back(mode);
        back.SetFixedTime(1700000000);
        if (!back.ReadFromBytes(first)) std::abort();
        std::vector<uint8_t> second;
        if (!back.WriteToBytes(second) || second != first) std::abort();
    }
    return 0;
}
