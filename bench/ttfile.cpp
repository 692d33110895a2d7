// Reading every table of a font and writing the font back, beside fontTools'
// full decompile and compile and FreeType's ftlint pass over the same file.
#include <benchmark/benchmark.h>

#include "base/safesave.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "tt_peers.h"

using namespace morvane;
using namespace morvane::bench;

namespace {

// Two pairs of benchmarks set this library against fontTools, once for reading and writing a whole
// font and once for loading and flattening its glyphs, with ftlint as a further peer. The argument
// of each benchmark is a row of this table, which gives the directory and file name for
// SystemFont, so equal arguments compare the same font. Our own cases read the file before the
// loop and are timed by the library; the peers hand back their own seconds through RunPeer.
const char* const kFonts[][2] = {{"dejavu", "DejaVuSans.ttf"}, {"freefont", "FreeSerif.ttf"}};

void BM_TTReadWrite(benchmark::State& state)
{
    const std::string path = SystemFont(kFonts[state.range(0)][0], kFonts[state.range(0)][1]);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        state.SkipWithError("font not installed");
        return;
    }
    state.SetLabel(kFonts[state.range(0)][1]);
    for (auto _ : state) {
        // A new TTF each time, so no iteration starts with tables already parsed by the one
        // before.
        TTF font;
        if (!font.ReadFromBytes(bytes)) state.SkipWithError("read failed");
        std::vector<uint8_t> out;
        font.WriteToBytes(out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TTReadWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FontToolsDecompileCompile(benchmark::State& state)
{
    const std::string path = SystemFont(kFonts[state.range(0)][0], kFonts[state.range(0)][1]);
    state.SetLabel(kFonts[state.range(0)][1]);
    RunPeer(state, [&] {
        return FontToolsSeconds(path,
                                "s = time.perf_counter()\n"
                                "font = TTFont(f)\n"
                                "[font[k] for k in font.keys() if k != \"GlyphOrder\"]\n"
                                "font.save(io.BytesIO())\n"
                                "t = time.perf_counter() - s");
    });
}
// With UseManualTime the report uses the seconds supplied for each iteration, not the time spent
// around the loop, and Iterations(2) fixes the count.
BENCHMARK(BM_FontToolsDecompileCompile)->Arg(0)->Arg(1)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// Every glyph loaded (on demand) and flattened into one outline.
void BM_TTLoadFlatten(benchmark::State& state)
{
    const std::string path = SystemFont(kFonts[state.range(0)][0], kFonts[state.range(0)][1]);
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        state.SkipWithError("font not installed");
        return;
    }
    state.SetLabel(kFonts[state.range(0)][1]);
    for (auto _ : state) {
        TTF font(kTTModeOnDemand);
        if (!font.ReadFromBytes(bytes)) state.SkipWithError("read failed");
        auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
        TTOutline outline;
        size_t points = 0;
        for (int i = 0; i < glyf->GlyphCount(); ++i) {
            glyf->Glyph(i)->GetOutline(outline);
            points += outline.points.size();
        }
        // Using the total keeps the compiler from dropping the flattening as unused work.
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_TTLoadFlatten)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FontToolsLoadFlatten(benchmark::State& state)
{
    const std::string path = SystemFont(kFonts[state.range(0)][0], kFonts[state.range(0)][1]);
    state.SetLabel(kFonts[state.range(0)][1]);
    RunPeer(state, [&] { return FontToolsLoadExpandSeconds(path); });
}
BENCHMARK(BM_FontToolsLoadFlatten)->Arg(0)->Arg(1)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_FreeTypeLint(benchmark::State& state)
{
    const std::string path = SystemFont(kFonts[state.range(0)][0], kFonts[state.range(0)][1]);
    state.SetLabel(kFonts[state.range(0)][1]);
    // The quotes keep a path with spaces as one shell argument. The time covers the whole process,
    // its start included.
    RunPeer(state, [&] { return CommandSeconds("/usr/bin/ftlint 48 '" + path + "'"); });
}
BENCHMARK(BM_FreeTypeLint)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
