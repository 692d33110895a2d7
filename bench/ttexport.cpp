// The hinted TrueType export (every glyph given PostScript hints when it has
// none, autohinted, ordered and compiled, then the font-wide tables and the
// file) beside ttfautohint, which also hints every glyph, on the same source
// fonts in the same run: DejaVu Sans and Liberation Sans imported as the
// document opens them (ttfautohint on the source files), and lmr10 read
// from Type 1 (ttfautohint on the unhinted TrueType export of it, the same
// glyphs).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/font.h"
#include "model/options.h"
#include "tt_peers.h"
#include "ttconvert/ttimport.h"
#include "ttconvert/ttexport.h"
#include "type1/type1reader.h"

using namespace morvane;
using namespace morvane::bench;

namespace {

constexpr const char* kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

const CFontObject* Lmr10()
{
    static const std::unique_ptr<CFontObject> font = [] {
        auto f = std::make_unique<CFontObject>();
        CType1Reader reader;
        if (!reader.Open(kLmr10) || reader.ReadFont(*f, nullptr) != 1) return std::unique_ptr<CFontObject>();
        f->RebuildSlots();
        f->PrepareForOutput(OUTPUT_TRUETYPE_ORDER);
        return f;
    }();
    return font.get();
}

std::string ScratchPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / ("morvane_bench_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Exports font to memory with flags once per iteration.
void TimeExport(benchmark::State& state, const CFontObject& font, uint32_t flags)
{
    for (auto _ : state) {
        CTrueTypeExporter e("unused.ttf");
        std::vector<uint8_t> out;
        if (e.ExportToBytes(font, nullptr, flags, out) != TTE_OK) state.SkipWithError("export failed");
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_TTExportAutohint(benchmark::State& state)
{
    const CFontObject* font = Lmr10();
    if (!font) {
        state.SkipWithError("lmodern not installed");
        return;
    }
    state.SetLabel("lmr10, " + std::to_string(font->GlyphCount()) + " glyphs");
    TimeExport(state, *font, TrueTypeExportFlags(g_Options));
}
BENCHMARK(BM_TTExportAutohint)->Unit(benchmark::kMillisecond);

void BM_TTExportUnhinted(benchmark::State& state)
{
    const CFontObject* font = Lmr10();
    if (!font) {
        state.SkipWithError("lmodern not installed");
        return;
    }
    TimeExport(state, *font, 0);
}
BENCHMARK(BM_TTExportUnhinted)->Unit(benchmark::kMillisecond);

// ttfautohint over the unhinted export (its whole process).
void BM_TTFAutohintPeer(benchmark::State& state)
{
    const CFontObject* font = Lmr10();
    if (!font) {
        state.SkipWithError("lmodern not installed");
        return;
    }
    const std::string source = ScratchPath("lmr10.ttf"), hinted = ScratchPath("lmr10-ttfa.ttf");
    CTrueTypeExporter e(source);
    if (e.Export(*font, nullptr, 0) != TTE_OK) {
        state.SkipWithError("export failed");
        return;
    }
    RunPeer(state, [&] { return CommandSeconds("ttfautohint " + source + " " + hinted); });
    std::filesystem::remove(source);
    std::filesystem::remove(hinted);
}
BENCHMARK(BM_TTFAutohintPeer)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

const char* const kFonts[][2] = {{"dejavu", "DejaVuSans.ttf"}, {"liberation2", "LiberationSans-Regular.ttf"}};

const CFontObject* Imported(int i)
{
    static std::unique_ptr<CFontObject> fonts[2];
    static bool tried[2] = {};
    if (!tried[i]) {
        tried[i] = true;
        CTrueTypeImporter importer(SystemFont(kFonts[i][0], kFonts[i][1]));
        std::unique_ptr<CFontObject> font;
        if (importer.Import(font, nullptr, TTIMPORT_DOCUMENT) == TTIMPORT_OK) {
            font->RebuildSlots();
            font->PrepareForOutput(OUTPUT_TRUETYPE_ORDER);
            fonts[i] = std::move(font);
        }
    }
    return fonts[i].get();
}

// Autohinting every glyph (the kept programs not used).
void BM_TTExportImportedAutohint(benchmark::State& state)
{
    const int i = static_cast<int>(state.range(0));
    const CFontObject* font = Imported(i);
    if (!font) {
        state.SkipWithError("font not installed");
        return;
    }
    state.SetLabel(std::string(kFonts[i][1]) + ", " + std::to_string(font->GlyphCount()) + " glyphs");
    TimeExport(state, *font, TTE_HINT | TTE_AUTOHINT | TTE_STORED);
}
BENCHMARK(BM_TTExportImportedAutohint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keep mode: the imported programs go back out.
void BM_TTExportImportedKeep(benchmark::State& state)
{
    const int i = static_cast<int>(state.range(0));
    const CFontObject* font = Imported(i);
    if (!font) {
        state.SkipWithError("font not installed");
        return;
    }
    state.SetLabel(kFonts[i][1]);
    TimeExport(state, *font, TrueTypeExportFlags(g_Options));
}
BENCHMARK(BM_TTExportImportedKeep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TTFAutohintImportedPeer(benchmark::State& state)
{
    const int i = static_cast<int>(state.range(0));
    const std::string source = SystemFont(kFonts[i][0], kFonts[i][1]), hinted = ScratchPath("peer.ttf");
    state.SetLabel(kFonts[i][1]);
    RunPeer(state, [&] { return CommandSeconds("ttfautohint " + source + " " + hinted); });
    std::filesystem::remove(hinted);
}
BENCHMARK(BM_TTFAutohintImportedPeer)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
