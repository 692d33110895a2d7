// Growth of the growable array and the byte stream, and number decoding speed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "model/bytestream.h"
#include "model/dynarray.h"

using namespace morvane;

namespace {

// Times containers that grow from empty by one row per call, then number encoding and decoding
// over a stream of about ten million bytes. Both stream benchmarks fill their stream with the same
// SampleValue sequence, so the reader decodes what the writer produces. Row64 matters only for its
// size.
struct Row64 {
    char bytes[64];
};

void BM_AppendFourByteRows(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // The array is created inside the loop so that each iteration pays for the whole growth
        // from empty.
        CDynArray<int32_t> a;
        for (int32_t i = 0; i < n; ++i) a.Append(&i, 1);
        benchmark::DoNotOptimize(a.Data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendFourByteRows)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_AppendSixtyFourByteRows(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    Row64 row;
    std::memset(&row, 1, sizeof row);
    for (auto _ : state) {
        CDynArray<Row64> a;  // one row per growth step
        for (int32_t i = 0; i < n; ++i) a.Append(&row, 1);
        benchmark::DoNotOptimize(a.Data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendSixtyFourByteRows)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr int32_t kStreamBytes = 10 * 1000 * 1000;

// Scatters neighbouring inputs over different sizes and signs: 0 gives -2000, 1 gives 1919, 2
// gives 1838.
int32_t SampleValue(int32_t i) { return (i * 7919) % 4000 - 2000; }

void BM_StreamWriteNumbers(benchmark::State& state)
{
    for (auto _ : state) {
        CByteStream s;
        s.SetGrowable(true);
        // The size is tested before each write, so the last number may carry the stream slightly
        // past the limit; byte counts therefore come from Tell.
        for (int32_t i = 0; s.Tell() < kStreamBytes; ++i) s.PutNumber(SampleValue(i));
        benchmark::DoNotOptimize(s.Data());
        // SetBytesProcessed replaces the total, so the earlier sum is added back in.
        state.SetBytesProcessed(state.bytes_processed() + s.Tell());
    }
}
BENCHMARK(BM_StreamWriteNumbers)->Unit(benchmark::kMillisecond);

void BM_StreamReadNumbers(benchmark::State& state)
{
    CByteStream s;
    s.SetGrowable(true);
    for (int32_t i = 0; s.Tell() < kStreamBytes; ++i) s.PutNumber(SampleValue(i));
    const int32_t size = s.Tell();
    for (auto _ : state) {
        // A new reader starts at the first byte again; the loop below ends when no further number
        // can be read.
        CByteStream in;
        in.AttachReadOnly(s.Data(), size);
        int64_t sum = 0;
        int32_t v;
        while (in.TryGetNumber(v)) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_StreamReadNumbers)->Unit(benchmark::kMillisecond);

}  // namespace
