// Native document: writing and reading a 5,000-glyph one-master font and a
// 1,000-glyph 16-master font, in memory and through a file. Each glyph has
// two contours of 32 nodes, hints, two codes and ten kerning pairs. The
// peak_rss_MB counter is the process's peak so far: run one benchmark at a
// time (--benchmark_filter) to read it for that case.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/font.h"
#include "native/docreader.h"
#include "native/docwriter.h"

using namespace morvane;

namespace {

// The generator has a fixed seed, so the same arguments give the same random sequence on each run
// and timings can be compared between runs. With glyphs at 0 both loops are skipped, so the modulo
// by glyphs further down never divides by zero.
std::unique_ptr<CFontObject> MakeFont(int32_t glyphs, int32_t masters)
{
    auto font = std::make_unique<CFontObject>(1);
    font->designSpace.masterCount = masters;
    AssignString(font->fontInfo.fontName, "BenchSans");
    std::mt19937 rng(11);
    NodeBuffer b;
    // One stored hint takes a pair for each master, so the row is as long as the master count
    // although Append is told to add 1.
    std::vector<HintPair> row(static_cast<size_t>(masters), HintPair(100, 60));
    for (int32_t i = 0; i < glyphs; ++i) {
        auto g = std::make_unique<CGlyph>(masters);
        const std::string name = "glyph" + std::to_string(i);
        g->SetName(name.c_str());
        for (int32_t n = 0; n < 64; ++n) {
            // Nodes 0 and 32 open the two contours. The other even nodes are lines and the odd
            // ones curves, which makes 2 moves, 30 lines and 32 curves in a glyph.
            const uint16_t header = n % 32 == 0 ? NODE_MOVE : (n % 2 ? NODE_CURVE : NODE_LINE);
            OutlineNode* node = b.Set(header, masters);
            // A node carries its points for all masters, so a three-point curve on 16 masters has
            // 48 entries to fill. The single buffer is overwritten by the next Set, so the node
            // must be filled and appended before the loop goes on.
            for (int32_t p = 0; p < node->PointCount() * masters; ++p)
                node->Points()[p] = ShortPoint(static_cast<int16_t>(rng() % 1000), static_cast<int16_t>(rng() % 1000));
            g->AppendNode(node);
        }
        for (int32_t k = 0; k < masters; ++k) g->SetAdvance(k, ShortPoint(static_cast<int16_t>(400 + rng() % 400), 0));
        // Indexes 1 and 2 take turns, so each of the two hint lists gets two hints.
        for (int32_t h = 0; h < 4; ++h) g->EnsureHints().Hints(1 + h % 2).Append(row.data(), 1);
        // The two code ranges stay apart and inside 16 bits for the sizes used here: glyph 4999
        // gets 0x6187 and 0xF387. From glyph 8192 on, the second code would wrap round to 0.
        g->AddCode(static_cast<uint16_t>(0x4E00 + i));
        g->AddCode(static_cast<uint16_t>(0xE000 + i));
        font->glyphs.Append(std::move(g));
    }
    // Kerning waits until every glyph is in the font, so a partner index drawn from the whole
    // range refers to an existing glyph. A glyph may draw itself or the same partner twice.
    std::vector<int16_t> values(static_cast<size_t>(masters), -40);
    for (int32_t i = 0; i < glyphs; ++i)
        for (int32_t p = 0; p < 10; ++p) font->GlyphAt(i)->AppendKernPair(static_cast<int32_t>(rng() % glyphs), values.data());
    return font;
}

void SetCounters(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["doc_MB"] = static_cast<double>(bytes) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in kilobytes, hence the division by 1024, while doc_MB counts
    // millions of bytes.
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::vector<uint8_t> Document(CFontObject& font)
{
    std::vector<uint8_t> bytes;
    CFontDocWriter writer(&bytes);
    if (!writer.Write(font)) std::abort();
    return bytes;
}

// The process id keeps two runs at the same time from writing to one file.
std::string TempPath() { return "/tmp/morvane-bench-" + std::to_string(::getpid()) + ".gsd"; }

void BM_WriteMemory(benchmark::State& state)
{
    auto font = MakeFont(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    size_t size = 0;
    // Each pass fills a new, empty vector, so its growth and release are part of the time.
    for (auto _ : state) size = Document(*font).size();
    SetCounters(state, size);
}
BENCHMARK(BM_WriteMemory)->Args({5000, 1})->Args({1000, 16})->Unit(benchmark::kMillisecond);

void BM_ReadMemory(benchmark::State& state)
{
    auto font = MakeFont(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const std::vector<uint8_t> bytes = Document(*font);
    // The source font is not needed once it is encoded. Freeing it does not lower peak_rss_MB,
    // which is a high-water mark.
    font.reset();
    for (auto _ : state) {
        CFontDocReader reader(bytes.data(), bytes.size());
        auto read = std::make_unique<CFontObject>();
        std::unique_ptr<CFontObject> second;
        if (reader.Read(*read, second) != 1) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read);
    }
    SetCounters(state, bytes.size());
}
BENCHMARK(BM_ReadMemory)->Args({5000, 1})->Args({1000, 16})->Unit(benchmark::kMillisecond);

// Through a file: the writer's temporary file, flush, sync and rename; the
// reader's whole-file read.
void BM_WriteFile(benchmark::State& state)
{
    auto font = MakeFont(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const std::string path = TempPath();
    for (auto _ : state) {
        CFontDocWriter writer(path);
        if (writer.Write(*font) != 1) state.SkipWithError("write failed");
    }
    // The size comes from an extra in-memory write after the timed loop, so it costs the
    // measurement nothing.
    SetCounters(state, Document(*font).size());
    std::remove(path.c_str());
}
BENCHMARK(BM_WriteFile)->Args({5000, 1})->Args({1000, 16})->Unit(benchmark::kMillisecond);

void BM_ReadFile(benchmark::State& state)
{
    auto font = MakeFont(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const std::string path = TempPath();
    {
        // The inner scope destroys the writer before the first read opens the path.
        CFontDocWriter writer(path);
        if (writer.Write(*font) != 1) std::abort();
    }
    const size_t size = Document(*font).size();
    font.reset();
    for (auto _ : state) {
        CFontDocReader reader(path);
        // Unlike the in-memory case, the reader is handed an empty pointer here instead of a font
        // that already exists.
        std::unique_ptr<CFontObject> read, second;
        if (reader.Read(read, second) != 1) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read);
    }
    SetCounters(state, size);
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadFile)->Args({5000, 1})->Args({1000, 16})->Unit(benchmark::kMillisecond);

}  // namespace
