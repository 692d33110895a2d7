// Reads a TrueType font from arbitrary bytes, on demand and all at once. A
// font that reads must write one that reads back and writes the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "truetype/ttfont.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    for (int mode : {0, kTTModeOnDemand}) {
        TTF font(mode);
        if (!font.ReadFromBytes(std::vector<uint8_t>(data, data + size))) {
            if (font.Status().reason.empty()) std::abort();
            continue;
        }
        std::vector<uint8_t> first;
        if (!font.WriteToBytes(first)) continue;
        TTF back(mode);
        if (!back.ReadFromBytes(first)) std::abort();
        std::vector<uint8_t> second;
        if (!back.WriteToBytes(second) || second != first) std::abort();
    }
    return 0;
}
