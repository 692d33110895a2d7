// Glyph object: copying, writing and reading the glyph record of a
// 16-master glyph of 5,000 nodes with hints, guides and components; kerning
// lookups in a glyph with 5,000 pairs.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_helpers.h"
#include "model/bytestream.h"
#include "model/glyph.h"
#include "model/mastercontext.h"

using namespace morvane;

namespace {

// Builds a heavy synthetic glyph with MakeGlyph and times copying it and passing it through its
// record form. RecordOf serialises a glyph into a plain byte vector, which tells the write
// benchmark how much to reserve and gives the read benchmark its input. The kerning benchmark
// stands apart: it fills its own two-master glyph with pairs and looks up a fixed set of keys.
std::unique_ptr<CGlyph> MakeGlyph(int32_t masters, int32_t nodes)
{
    auto g = std::make_unique<CGlyph>(masters);
    g->SetName("uni4E00.alternate");
    bench::AppendRandomNodes(*g, nodes);
    // One hint or guide takes a pair for each master, so this whole row counts as a single entry
    // in the Append calls below.
    std::vector<HintPair> row(static_cast<size_t>(masters), HintPair(100, 50));
    for (int32_t i = 0; i < 40; ++i) {
        // The index alternates between 1 and 2, giving each of the two lists 20 of the 40 entries.
        g->EnsureHints().Hints(1 + i % 2).Append(row.data(), 1);
        g->EnsureGuides().Guides(1 + i % 2).Append(row.data(), 1);
    }
    for (int32_t i = 0; i < 8; ++i) {
        CGlyphComponent c;
        c.glyphIndex = i;
        g->EnsureComponents().AppendValue(c);
    }
    for (int32_t k = 0; k < masters; ++k) g->SetAdvance(k, ShortPoint(static_cast<int16_t>(500 + k), 0));
    return g;
}

std::vector<uint8_t> RecordOf(const CGlyph& g)
{
    CByteStream s;
    s.SetGrowable(true);
    g.WriteRecord(s);
    // The bytes up to the write position are copied out, because the stream dies with this
    // function.
    return {s.Data(), s.Data() + s.Tell()};
}

void BM_CopyGlyph(benchmark::State& state)
{
    auto g = MakeGlyph(16, 5000);
    for (auto _ : state) benchmark::DoNotOptimize(CGlyph::ConstructCopy(g.get()));
    state.SetBytesProcessed(state.iterations() * g->Used());
}
BENCHMARK(BM_CopyGlyph)->Unit(benchmark::kMicrosecond);

void BM_WriteRecord(benchmark::State& state)
{
    auto g = MakeGlyph(16, 5000);
    const size_t size = RecordOf(*g).size();
    for (auto _ : state) {
        CByteStream s;
        s.SetGrowable(true);
        // Reserving the size measured beforehand keeps the stream's growth out of the write
        // timing.
        s.ReserveTotal(static_cast<int32_t>(size));
        benchmark::DoNotOptimize(g->WriteRecord(s));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteRecord)->Unit(benchmark::kMillisecond);

void BM_ReadRecord(benchmark::State& state)
{
    const std::vector<uint8_t> record = RecordOf(*MakeGlyph(16, 5000));
    // One glyph receives every read, so from the second iteration on the record replaces contents
    // that are already there.
    CGlyph g;
    for (auto _ : state) {
        CByteStream s;
        s.AttachReadOnly(record.data(), static_cast<int32_t>(record.size()));
        if (!g.ReadRecord(s)) state.SkipWithError("record refused");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * record.size()));
}
BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMillisecond);

// 10,000 lookups of keys spread over the pairs (and some absent ones).
void BM_KernLookups(benchmark::State& state)
{
    const int32_t pairs = 5000;
    CGlyph g(2);
    // Only multiples of 3 become keys, from 0 to 14997, with values from -1 to -200; i = 201
    // stores -2 under key 603.
    for (int32_t i = 0; i < pairs; ++i) g.SetKernValue(i * 3, -(i % 200) - 1, 0, 1);
    std::mt19937 rng(3);
    std::vector<int32_t> keys(10000);
    // Keys fall in 0 to 15499, where 5000 of the 15500 possible values have a pair, so about one
    // lookup in three finds something. The fixed seed repeats the same keys in each run.
    for (int32_t& k : keys) k = static_cast<int32_t>(rng() % (3 * pairs + 500));
    WeightVector w = WeightVector::ConstructWithCount(2);
    w.SetEqual();
    CMasterContext ctx;
    ctx.masterIndex = -1;
    // The context holds a pointer to the weights, one for each of the glyph's two masters, so w
    // has to outlive the lookups.
    ctx.weights = &w;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int32_t k : keys) sum += g.KernValue(ctx, k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
}
BENCHMARK(BM_KernLookups)->Unit(benchmark::kMillisecond);

}  // namespace
