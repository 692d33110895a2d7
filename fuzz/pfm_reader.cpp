// Reads a PFM file from arbitrary bytes, with codes named g0..g255 by the
// snapshot's own encoding (whatever character set the file gives). What
// reads must write a PFM (in its own encoding) that reads again, and from
// then on writing and reading must reach a fixed point.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "metrics/pfm.h"
#include "model/metricsinfo.h"

using namespace morvane;

namespace {

void Prepare(CMetricsInfo& info)
{
    for (int32_t c = 0; c < CEncodingVector::kCodes; ++c) info.encoding.SetNameAt(c, ("g" + std::to_string(c)).c_str());
    info.encodingKind = 0;
    info.glyphs.clear();
}

// The bytes written, or the writer's failure.
IoStatus Write(CMetricsInfo& info, std::vector<uint8_t>& out)
{
    info.encodingKind = 0;
    return PfmBytes(info, 0, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    CMetricsInfo first;
    Prepare(first);
    if (const IoStatus r = ReadPfmBytes(first, {data, size}); !r) {
        if (r.reason.empty()) std::abort();
        return 0;
    }
    std::vector<uint8_t> w1, w2, w3;
    if (!Write(first, w1)) return 0;
    CMetricsInfo second;
    Prepare(second);
    if (!ReadPfmBytes(second, w1) || !Write(second, w2)) std::abort();
    CMetricsInfo third;
    Prepare(third);
    if (!ReadPfmBytes(third, w2) || !Write(third, w3)) std::abort();
    if (w3 != w2) std::abort();
    return 0;
}
