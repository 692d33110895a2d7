// The scan converter on arbitrary outlines: it must never read or write
// outside its block and image, and a conversion split into bands for a small
// block must give the same pixels as one in a large block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/scanconvert.h"

namespace {

int32_t Coordinate(const uint8_t* p, int32_t size)
{
    int16_t v;
    std::memcpy(&v, p, 2);
    // Mostly around the image, now and then far outside it.
    if ((v & 0x7000) == 0x7000)
        return static_cast<int32_t>(v) * 4096;
    return static_cast<int32_t>(v % (size * 64 + 512));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace morvane;
    if (size < 3)
        return 0;
    int precision = data[0] & 1;
    int mode = 1 + (data[0] >> 1) % 5;
    int32_t w = 1 + data[1] % 64, h = 1 + data[2] % 64;
    std::vector<int32_t> xs, ys, ends;
    std::vector<uint8_t> on;
    for (size_t i = 3; i + 5 <= size && xs.size() < 4000; i += 5) {
        xs.push_back(Coordinate(data + i, w));
        ys.push_back(Coordinate(data + i + 2, h));
        on.push_back(data[i + 4] & 1);
        if (data[i + 4] & 2)
            ends.push_back(static_cast<int32_t>(xs.size()) - 1);
    }
    if (xs.empty())
        return 0;
    if (ends.empty() || ends.back() != static_cast<int32_t>(xs.size()) - 1)
        ends.push_back(static_cast<int32_t>(xs.size()) - 1);
    ScanOutline outline{static_cast<int32_t>(ends.size()), ends.data(), static_cast<int32_t>(xs.size()), xs.data(),
                        ys.data(), on.data()};
    int32_t stride = ((w + 15) >> 3) & ~1;
    auto convert = [&](int32_t blockBytes, std::vector<uint8_t>& bits) {
        std::vector<int32_t> block(static_cast<size_t>(blockBytes) / 4);
        ScanConverterState converter;
        InitScanConverter(converter, block.data(), blockBytes);
        SetScanPrecision(converter, precision);
        bits.assign(static_cast<size_t>(stride * h), 0);
        ScanBitmapDesc desc{h, stride, w, bits.data(), stride * h};
        return ScanConvertOutline(converter, outline, &desc, mode);
    };
    std::vector<uint8_t> whole, split;
    int okWhole = convert(262144, whole);
    int okSplit = convert(4096, split);
    if (okWhole && okSplit && whole != split)
        __builtin_trap();
    return 0;
}
