// Autohints a glyph read from a glyph record (arbitrary bytes), for every
// master, with thresholds, zones and em scale taken from the input's first
// bytes; then rebuilds the replacement groups on their own. The hints must
// never overlap within a group afterwards, and every table entry must name a
// collected row.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/autohint.h"
#include "geometry/hintoverlap.h"
#include "model/bytestream.h"
#include "model/glyph.h"

using namespace morvane;

namespace {

void Check(const CGlyph& g, bool rebuilt)
{
    if (g.HasOverlappingHints()) std::abort();
    const CHintSet* h = g.Hints();
    if (!rebuilt) return;
    if (h && !h->CheckReplacement(h->CollectedCount(&g, HINT_AXIS_H), h->CollectedCount(&g, HINT_AXIS_V)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    CByteStream in;
    in.AttachReadOnly(data, static_cast<int32_t>(size));
    CGlyph g;
    g.ReadRecord(in);

    AutohintSettings settings;
    std::vector<AlignmentZone> zones;
    int32_t em = 1000;
    if (size >= 8) {
        settings.minHLen = data[0] % 120;
        settings.minVLen = data[1] % 120;
        settings.minHWidth = data[2] % 60;
        settings.maxHWidth = data[3] * 2;
        settings.hRatio = data[4] / 16.0;
        settings.removeHints = data[5] & 1;
        em = 16 + data[6] * 16;
        for (size_t i = 0; i < data[7] % (kMaxAlignmentZones + 1) && 8 + 4 * i + 3 < size; ++i) {
            const uint8_t* z = data + 8 + 4 * i;
            zones.push_back({static_cast<int16_t>(z[0] | z[1] << 8), static_cast<int16_t>(z[2] | z[3] << 8)});
        }
    }
    settings.maxNodes = 3000;
    for (int32_t m = 0; m < g.MasterCount(); ++m) {
        Autohint(g, m, zones.data(), static_cast<int32_t>(zones.size()), em, settings);
        Check(g, false);
    }
    ResolveHintOverlaps(g);
    Check(g, true);
    return 0;
}
