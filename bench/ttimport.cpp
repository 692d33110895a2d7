// TrueType import of DejaVu Sans and FreeSerif as the document opens a .ttf
// (flags 47: kept TrueType data, cubic curves, reversed contours, 1000 units,
// autohinting), the same without the autohinting, the outline autohinter
// alone over the imported glyphs, and fontTools loading the same files and
// expanding every glyph, timed in the same run.
#include <benchmark/benchmark.h>

#include "base/safesave.h"
#include "geometry/autohint.h"
#include "model/font.h"
#include "tt_peers.h"
#include "ttconvert/ttimport.h"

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

void Import(benchmark::State& state, uint32_t flags)
{
    std::vector<uint8_t> bytes;
    if (!LoadFont(state, bytes)) return;
    for (auto _ : state) {
        CTrueTypeImporter importer(bytes, "bench");
        std::unique_ptr<CFontObject> font;
        if (importer.Import(font, nullptr, flags) != TTIMPORT_OK) state.SkipWithError("import failed");
        benchmark::DoNotOptimize(font.get());
    }
}

// What the document does when it opens the file.
void BM_TTImportDocument(benchmark::State& state) { Import(state, TTIMPORT_DOCUMENT); }
BENCHMARK(BM_TTImportDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same without the autohinting (and the stems measured from its hints).
void BM_TTImportNoAutohint(benchmark::State& state) { Import(state, TTIMPORT_DOCUMENT & ~TTIMPORT_AUTOHINT); }
BENCHMARK(BM_TTImportNoAutohint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
