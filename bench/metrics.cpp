// Metrics files: reading the largest AFM installed beside fontTools' afmLib
// reading it (in the same run, timed inside Python), and comparing and
// applying a snapshot onto a font, which must grow linearly with glyphs plus
// pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/safesave.h"
#include "bench_helpers.h"
#include "metrics/afm.h"
#include "metrics/applymetrics.h"
#include "model/font.h"
#include "model/metricsinfo.h"

using namespace morvane;

namespace {

const std::string& LargestAfm()
{
    // The static initializer searches the folders once, on the first call, and later calls return
    // the same string. It stays empty when no AFM is found, which callers must check.
    static const std::string path = [] {
        std::string best;
        std::uintmax_t size = 0;
        for (const char* folder : {"/usr/share/fonts/type1/urw-base35", "/usr/share/fonts/X11/Type1",
                                   "/usr/share/texmf/fonts/afm"}) {
            std::error_code ec;
            // With the error code passed, a folder that is not there gives an empty range instead
            // of an exception, and the search goes on to the next one.
            for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
                if (e.path().extension() != ".afm" || !e.is_regular_file()) continue;
                const auto s = e.file_size(ec);
                // On failure file_size returns the largest possible value, so without the check of
                // ec an unreadable file would win. The strict comparison keeps the first of
                // several equally large files and passes over empty ones.
                if (!ec && s > size) {
                    size = s;
                    best = e.path().string();
                }
            }
        }
        return best;
    }();
    return path;
}

void BM_ReadAfm(benchmark::State& state)
{
    const std::string& path = LargestAfm();
    if (path.empty()) return state.SkipWithError("no AFM installed");
    std::vector<uint8_t> bytes;
    // The file is loaded before the loop, so the timing covers parsing from memory and no disk
    // access.
    if (!ReadWholeFile(path, bytes)) return state.SkipWithError("cannot read the AFM");
    size_t pairs = 0;
    for (auto _ : state) {
        CMetricsInfo info;
        if (!ReadAfmText(info, bytes)) return state.SkipWithError("the AFM does not read");
        // Reset on each pass, so that the label gives the pairs of one reading and not the sum
        // over all iterations.
        pairs = 0;
        for (const CGlyphMetrics& e : info.glyphs) pairs += static_cast<size_t>(e.kerning.Count());
        benchmark::DoNotOptimize(info.glyphs.data());
    }
    state.SetLabel(std::filesystem::path(path).filename().string() + ", " + std::to_string(pairs) + " pairs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadAfm)->Unit(benchmark::kMillisecond);

// fontTools afmLib reading the same file, timed inside Python (start-up
// excluded); skipped without fontTools. afmLib as the tests use it: real
// widths and pairs accepted (tests/data/afm_oracle.py).
void BM_AfmLibReadsTheSameFile(benchmark::State& state)
{
    const std::string& path = LargestAfm();
    if (path.empty()) return state.SkipWithError("no AFM installed");
    const std::string oracle = bench::TestDataPath("afm_oracle.py");
    // The script's folder goes to Python as the second argument and is put on sys.path, which lets
    // the import of afm_oracle succeed from any working directory.
    const std::string folder = oracle.substr(0, oracle.rfind('/'));
    // The clock starts after the imports, so only the parse is measured. Error output is
    // discarded; a failure shows up as a missing line of output instead.
    const std::string cmd = "/usr/bin/python3 -c 'import sys, time\nsys.path.insert(0, sys.argv[2])\nimport afm_oracle\n"
                            "t = time.perf_counter()\nafm_oracle.Afm(sys.argv[1])\nprint(time.perf_counter() - t)' '" +
                            path + "' '" + folder + "' 2>/dev/null";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        // The negative value marks failure: it remains when the process cannot be started or
        // prints nothing, and the benchmark is then skipped.
        double seconds = -1;
        if (p) {
            char line[64] = {};
            if (std::fgets(line, sizeof line, p)) seconds = std::strtod(line, nullptr);
            pclose(p);
        }
        if (seconds < 0) return state.SkipWithError("fontTools afmLib is not available");
        state.SetIterationTime(seconds);
    }
}
// Manual time makes the library use the seconds Python printed, not the time spent in popen. The
// count is fixed at three because those seconds leave out the interpreter's start-up, so a count
// chosen from them could run far longer than it appears to.
BENCHMARK(BM_AfmLibReadsTheSameFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The largest AFM applied to a font of its own glyph names and widths (the
// font as the Type 1 reader would give it), then compared with it.
void BM_ApplyAndCompareRealAfm(benchmark::State& state)
{
    const std::string& path = LargestAfm();
    CMetricsInfo info;
    // The empty path is tested first, so ReadAfm is not called when no file was found.
    if (path.empty() || !ReadAfm(info, path.c_str())) return state.SkipWithError("no AFM that reads");
    CFontObject font(0);
    for (const CGlyphMetrics& e : info.glyphs) {
        auto g = std::make_unique<CGlyph>();
        g->SetName(e.name.Get());
        g->SetAdvance(0, ShortPoint(e.width, 0));
        font.glyphs.Append(std::move(g));
    }
    for (auto _ : state) {
        // The font is kept between iterations, so from the second one on the snapshot is applied
        // to a font that has already received it.
        ApplyMetrics(font, &info, APPLY_OTHER_VALUES | APPLY_KERNING_REPLACE, 0.1, 0);
        MetricsComparison r;
        CompareWithFont(info, font, 0, r.Clear());
        benchmark::DoNotOptimize(r.pairCount);
    }
    state.SetLabel(std::to_string(info.Count()) + " glyphs");
}
BENCHMARK(BM_ApplyAndCompareRealAfm)->Unit(benchmark::kMillisecond);

// A font and a snapshot of n glyphs with 8 pairs per glyph, names shared.
struct Pair {
    std::unique_ptr<CFontObject> font;
    std::unique_ptr<CMetricsInfo> info;
};

Pair Build(int32_t n)
{
    Pair p{std::make_unique<CFontObject>(0), std::make_unique<CMetricsInfo>()};
    for (int32_t i = 0; i < n; ++i) {
        const std::string name = "g" + std::to_string(i);
        auto g = std::make_unique<CGlyph>();
        g->SetName(name.c_str());
        g->SetAdvance(0, ShortPoint(static_cast<int16_t>(400 + i % 300), 0));
        p.font->glyphs.Append(std::move(g));
        // This reference is valid only until the next emplace_back, which may move the entries, so
        // it is not kept beyond this pass.
        CGlyphMetrics& e = p.info->glyphs.emplace_back();
        e.Reset();
        e.name = DupTrimmed(name.c_str());
        // The snapshot's width is 10 more than the font's for every glyph: glyph 305 has 405 in
        // the font and 415 here. The first application therefore finds a difference on each glyph.
        e.width = static_cast<int16_t>(410 + i % 300);
    }
    // Partners are given by index, 37 apart and wrapping at n: with n = 1024, glyph 1000 and k = 1
    // give partner 13 with the value -11. As long as n is above 296 (8 * 37), a glyph's eight
    // partners are distinct and none is the glyph itself.
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = 1; k <= 8; ++k)
            p.info->glyphs[static_cast<size_t>(i)].SetKernValue((i + k * 37) % n, -10 - k);
    return p;
}

void BM_ApplyMetrics(benchmark::State& state)
{
    Pair p = Build(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyMetrics(*p.font, p.info.get(), APPLY_OTHER_VALUES | APPLY_KERNING_REPLACE, 0.1, 0));
    // N is the glyph count alone. The pairs are always eight times that, so a linear fit in N is
    // also linear in glyphs plus pairs.
    state.SetComplexityN(state.range(0));
}
// The sizes are 1024, 4096 and 16384 glyphs, so linear cost shows as about four times the time
// from one line to the next.
BENCHMARK(BM_ApplyMetrics)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_CompareWithFont(benchmark::State& state)
{
    Pair p = Build(static_cast<int32_t>(state.range(0)));
    // Applied once before the timing, so that the comparison meets a font with kerning of its own.
    // Build gives pairs only to the snapshot.
    ApplyMetrics(*p.font, p.info.get(), APPLY_KERNING_REPLACE, 0, 0);
    for (auto _ : state) {
        MetricsComparison r;
        CompareWithFont(*p.info, *p.font, 0, r.Clear());
        benchmark::DoNotOptimize(r.pairCount);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompareWithFont)->RangeMultiplier(4)->Range(1 << 10, 1 << 14)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
