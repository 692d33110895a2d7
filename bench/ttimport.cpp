// TrueType import of DejaVu Sans and FreeSerif as the document opens a .ttf
// (flags 47: kept TrueType data, cubic curves, reversed contours, 1000 units,
// autohinting), the same without the autohinting, the outline autohinter
// alone over the imported glyphs, and fontTools loading the same files and
// expanding every glyph, timed in the same run.
//
// The import converts glyphs on several threads, so its time is wall-clock
// time; the counters give the CPU time of the whole process per import
// (cpu_ms) and the threads the glyphs were converted on.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "base/safesave.h"
#include "geometry/autohint.h"
#include "model/font.h"
#include "tt_peers.h"
#include "ttconvert/ttimport.h"
#include "ttconvert/ttimportglyphs.h"

using namespace morvane;
using namespace morvane::bench;

namespace {

const char* const kFonts[][2] = {{"dejavu", "DejaVuSans.ttf"}, {"freefont", "FreeSerif.ttf"}};

bool LoadFont(benchmark::State& state, std::vector<uint8_t>& bytes)
{
    const std::string path = SystemFont(kFonts[state.range(0)][0], kFonts[state.range(0)][1]);
    if (!ReadWholeFile(path, bytes)) {
        state.SkipWithError("font not installed");
        return false;
    }
    state.SetLabel(kFonts[state.range(0)][1]);
    return true;
}

// User and system time of the whole process (all its threads), in seconds.
double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// range(0): the font; range(1): the worker threads asked for (0: as the
// document imports, one per processor up to the import's limit).
void Import(benchmark::State& state, uint32_t flags)
{
    std::vector<uint8_t> bytes;
    if (!LoadFont(state, bytes)) return;
    const auto requested = static_cast<int32_t>(state.range(1));
    int32_t glyphs = 0;
    const double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        CTrueTypeImporter importer(bytes, "bench");
        importer.SetWorkerCount(requested);
        std::unique_ptr<CFontObject> font;
        if (importer.Import(font, nullptr, flags) != TTIMPORT_OK) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(font.get());
        if (font) glyphs = font->GlyphCount();
    }
    state.counters["cpu_ms"] = benchmark::Counter((ProcessCpuSeconds() - cpuStart) * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["threads"] = GlyphWorkerCount(requested, glyphs);
}

// What the document does when it opens the file, on the worker threads and
// on the calling thread alone.
void BM_TTImportDocument(benchmark::State& state) { Import(state, TTIMPORT_DOCUMENT); }
BENCHMARK(BM_TTImportDocument)
    ->ArgNames({"font", "workers"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same without the autohinting (and the stems measured from its hints).
void BM_TTImportNoAutohint(benchmark::State& state) { Import(state, TTIMPORT_DOCUMENT & ~TTIMPORT_AUTOHINT); }
BENCHMARK(BM_TTImportNoAutohint)
    ->ArgNames({"font", "workers"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The outline autohinter alone over every glyph of the imported font, as
// the import calls it; the import itself is not timed.
void BM_TTImportAutohinterOnly(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    if (!LoadFont(state, bytes)) return;
    for (auto _ : state) {
        state.PauseTiming();
        CTrueTypeImporter importer(bytes, "bench");
        std::unique_ptr<CFontObject> font;
        if (importer.Import(font, nullptr, TTIMPORT_DOCUMENT & ~TTIMPORT_AUTOHINT) != TTIMPORT_OK)
            state.SkipWithError("import failed");
        const AutohintSettings settings;
        state.ResumeTiming();
        for (int32_t i = 0; i < font->GlyphCount(); ++i) {
            CGlyph* g = font->GlyphAt(i);
            if (!g || g->NodeCount() == 0) continue;
            if (g->NodeCount() > 10) g->BuildIndex();
            Autohint(*g, 0, nullptr, 0, font->fontInfo.unitsPerEm, settings);
            g->UpdateHintStatus();
            g->DropIndex();
        }
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TTImportAutohinterOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// fontTools: load the font and expand every glyph (composites resolved).
void BM_FontToolsLoadExpand(benchmark::State& state)
{
    const std::string path = SystemFont(kFonts[state.range(0)][0], kFonts[state.range(0)][1]);
    state.SetLabel(kFonts[state.range(0)][1]);
    RunPeer(state, [&] { return FontToolsLoadExpandSeconds(path); });
}
BENCHMARK(BM_FontToolsLoadExpand)->Arg(0)->Arg(1)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
