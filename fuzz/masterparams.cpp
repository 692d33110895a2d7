// Loads master parameter blocks from arbitrary bytes: only a block of exactly
// 400 bytes is taken, and a taken block stores back to the same bytes. Blocks
// of arbitrary values (NaN and infinite doubles included) are then blended.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/masterparams.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16)) return 0;
    constexpr size_t kBlock = MasterParams::kStoredSize;

    MasterParams whole;
    if (whole.Load(data, static_cast<int32_t>(size)) != (size == kBlock ? 1 : 0)) std::abort();

    static MasterParamsSet set;
    set.Init();
    int32_t masters = 0;
    for (size_t at = 0; at + kBlock <= size && masters < kMaxMasters; at += kBlock, ++masters) {
        if (set.masters[masters].Load(data + at, static_cast<int32_t>(kBlock)) != 1) std::abort();
        uint8_t back[kBlock];
        set.masters[masters].Store(back);
        if (std::memcmp(back, data + at, kBlock) != 0) std::abort();
    }
    if (masters == 0) return 0;

    // Weights from the bytes after the blocks (or equal weights).
    WeightVector w = WeightVector::ConstructWithCount(masters);
    w.SetEqual();
    const size_t used = static_cast<size_t>(masters) * kBlock;
    for (int32_t i = 0; i < masters && used + (i + 1) * 2 <= size; ++i)
        w.weights[i] = static_cast<int16_t>(data[used + 2 * i] | (data[used + 2 * i + 1] << 8)) / 1000.0;
    MasterParams out;
    set.Blend(out, w);
    if (out.forceBold != set.IsForceBold(w)) std::abort();
    return 0;
}
