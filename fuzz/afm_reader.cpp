// Reads an AFM file from arbitrary bytes. What reads must write an AFM that
// reads again, and from then on writing and reading must reach a fixed
// point: the text written from the re-read snapshot is written again the
// same.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "metrics/afm.h"
#include "model/metricsinfo.h"

using namespace morvane;

namespace {

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    CMetricsInfo first;
    if (const IoStatus s = ReadAfmText(first, {data, size}); !s) {
        if (s.reason.empty()) std::abort();
        return 0;
    }
    const std::string text1 = AfmText(first, 0);
    CMetricsInfo second;
    if (!ReadAfmText(second, Bytes(text1))) std::abort();
    const std::string text2 = AfmText(second, 0);
    CMetricsInfo third;
    if (!ReadAfmText(third, Bytes(text2))) std::abort();
    if (AfmText(third, 0) != text2) std::abort();
    return 0;
}
