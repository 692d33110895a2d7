// Making the instance of a Multiple Master font, and taking a metrics
// snapshot of a large font.

#include <benchmark/benchmark.h>

#include <memory>

#include "bench_helpers.h"
#include "geometry/metricsinfo_font.h"
#include "model/font.h"
#include "model/metricsinfo.h"

namespace morvane {
namespace {

void BM_CreateInstance16Masters2000Glyphs(benchmark::State& state)
{
    const std::unique_ptr<CFontObject> source = bench::MakeMultipleMasterFont(16, 2000, 40, 2);
    // The weight count has to match the 16 masters of the source font.
    WeightVector w = WeightVector::ConstructWithCount(16);
    w.SetEqual();
    for (auto _ : state) {
        // The instance is declared inside the loop, so each iteration starts with an empty pointer
        // and the time includes destroying the finished font.
        std::unique_ptr<CFontObject> instance;
        source->CreateInstance(instance, w, 1);
        benchmark::DoNotOptimize(instance.get());
    }
}
BENCHMARK(BM_CreateInstance16Masters2000Glyphs)->Unit(benchmark::kMillisecond);

void BM_Snapshot5000Glyphs100000Pairs(benchmark::State& state)
{
    // 5,000 glyphs with 20 pairs each make the 100,000 pairs of the benchmark's name. The font is
    // built once, outside the timing.
    const std::unique_ptr<CFontObject> font = bench::MakeMultipleMasterFont(1, 5000, 40, 20);
    font->fontInfo.unitsPerEm = 2048;
    for (auto _ : state) {
        CMetricsInfo info;
        ConstructFromFont(info, *font, nullptr, METRICS_INSTANCE_NAMES);
        benchmark::DoNotOptimize(info.glyphs.data());
    }
}
BENCHMARK(BM_Snapshot5000Glyphs100000Pairs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane
