// Outline node list: node access with and without the node-offset index,
// editing at the front of a long outline, and the stored form's throughput,
// on 1 and 16 masters.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench_helpers.h"
#include "model/bytestream.h"
#include "model/outline.h"

using namespace morvane;

namespace {

// An outline of contours of one NODE_MOVE and 99 curve or line nodes.
COutline MakeOutline(int32_t masters, int32_t nodes)
{
    COutline o(masters);
    bench::AppendRandomNodes(o, nodes);
    return o;
}

void BM_NodeAt(benchmark::State& state)
{
    const int32_t masters = static_cast<int32_t>(state.range(0));
    const bool indexed = state.range(1) != 0;
    const int32_t nodes = 10000;
    COutline o = MakeOutline(masters, nodes);
    // Building the index comes before the timed loop, so only the lookups are measured, not the
    // cost of the index.
    if (indexed) o.BuildIndex();
    std::mt19937 rng(1);
    // Positions are drawn in advance to keep the generator out of the timing. The table size is a
    // power of two, so the mask 4095 wraps the counter: lookup 4096 uses entry 0 again.
    std::vector<int32_t> at(4096);
    for (int32_t& n : at) n = static_cast<int32_t>(rng() % nodes);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(o.NodeAt(at[i++ & 4095]));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(indexed ? "indexed" : "walk");
}
// The first argument is the master count, the second turns the index on.
BENCHMARK(BM_NodeAt)->Args({1, 0})->Args({1, 1})->Args({16, 0})->Args({16, 1});

void BM_InsertAtFront(benchmark::State& state)
{
    const int32_t masters = static_cast<int32_t>(state.range(0));
    const bool indexed = state.range(1) != 0;
    NodeBuffer b;
    b.Set(NODE_CURVE, masters);
    for (auto _ : state) {
        COutline o(masters);
        o.AppendNode(b.Node());
        if (indexed) o.BuildIndex();
        // Position 0 puts each new node ahead of all the others, so the outline ends with 5001
        // nodes, the first of them from AppendNode. Only the 5000 insertions are counted as items.
        for (int32_t i = 0; i < 5000; ++i) o.InsertNode(b.Node(), 0);
        benchmark::DoNotOptimize(o.Buffer());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    state.SetLabel(indexed ? "indexed" : "no index");
}
BENCHMARK(BM_InsertAtFront)->Args({1, 0})->Args({1, 1})->Args({16, 0})->Args({16, 1})->Unit(benchmark::kMillisecond);

void BM_DeleteEveryOtherNode(benchmark::State& state)
{
    const int32_t masters = static_cast<int32_t>(state.range(0));
    const COutline source = MakeOutline(masters, 10000);
    for (auto _ : state) {
        // Deleting uses up the outline, so each pass needs a fresh indexed copy, made with the
        // clock stopped. The copy's destruction at the end of the pass is timed.
        state.PauseTiming();
        COutline o;
        o.CopyNodes(source);
        o.BuildIndex();
        state.ResumeTiming();
        // Going from the back keeps the positions still to be visited valid, since a deletion only
        // shifts the nodes after it. With 10000 nodes, i runs 9999, 9997 and so on down to 1,
        // which gives the 5000 deletions counted below.
        for (int32_t i = o.NodeCount() - 1; i >= 0; i -= 2) o.DeleteNode(i);
        benchmark::DoNotOptimize(o.Buffer());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_DeleteEveryOtherNode)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

// 1,000,000 points: contours of curve nodes (three points each).
constexpr int32_t kStreamNodes = 1000000 / 3 + 1;

void BM_StreamWrite(benchmark::State& state)
{
    const int32_t masters = static_cast<int32_t>(state.range(0));
    const COutline o = MakeOutline(masters, kStreamNodes);
    for (auto _ : state) {
        // A new stream in each pass means that growing it from empty is timed with the writing.
        CByteStream s;
        s.SetGrowable(true);
        o.WriteToStream(s);
        benchmark::DoNotOptimize(s.Data());
        // The total is raised by the outline's own used size, not the stream's length, and the
        // read benchmark does the same, so the two rates share one basis.
        state.SetBytesProcessed(state.bytes_processed() + o.Used());
    }
}
BENCHMARK(BM_StreamWrite)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_StreamRead(benchmark::State& state)
{
    const int32_t masters = static_cast<int32_t>(state.range(0));
    const COutline o = MakeOutline(masters, kStreamNodes);
    CByteStream s;
    s.SetGrowable(true);
    o.WriteToStream(s);
    for (auto _ : state) {
        CByteStream in;
        // After the write, Tell stands at the end of the data and so gives the length. The stream
        // s must stay unchanged while the loop runs, because each pass attaches to it again from
        // the start.
        in.AttachReadOnly(s.Data(), s.Tell());
        COutline back;
        if (!back.ReadFromStream(in)) state.SkipWithError("stream refused");
        benchmark::DoNotOptimize(back.Buffer());
        state.SetBytesProcessed(state.bytes_processed() + o.Used());
    }
}
BENCHMARK(BM_StreamRead)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
