// The hinted TrueType export (every glyph given PostScript hints when it has
// none, autohinted, ordered and compiled, then the font-wide tables and the
// file) beside ttfautohint, which also hints every glyph, on the same source
// fonts in the same run: DejaVu Sans and Liberation Sans imported as the
// document opens them (ttfautohint on the source files), and lmr10 read
// from Type 1 (ttfautohint on the unhinted TrueType export of it, the same
// glyphs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "geometry/outputprep.h"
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
        PrepareForOutput(*f, OUTPUT_TRUETYPE_ORDER);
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

// The font as the document opens it and prepares it for a TrueType save;
// null when it does not import.
std::unique_ptr<CFontObject> ImportForOutput(const std::string& path)
{
    CTrueTypeImporter importer(path);
    std::unique_ptr<CFontObject> font;
    if (importer.Import(font, nullptr, TTIMPORT_DOCUMENT) != TTIMPORT_OK) return nullptr;
    font->RebuildSlots();
    PrepareForOutput(*font, OUTPUT_TRUETYPE_ORDER);
    return font;
}

const CFontObject* Imported(int i)
{
    static std::unique_ptr<CFontObject> fonts[2];
    static bool tried[2] = {};
    if (!tried[i]) {
        tried[i] = true;
        fonts[i] = ImportForOutput(SystemFont(kFonts[i][0], kFonts[i][1]));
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

// --- How crisp the generated hinting is, beside ttfautohint's ----------------------

// FreeType's hinted H, x, o and n at 9-16 ppem (tests/ttconvert/ttfixture.py
// crisp): top and bottom edges, those on whole pixels, sizes with both x and
// n, and sizes where their x-heights differ.
struct Crispness {
    int64_t edges = 0, whole = 0, sizes = 0, xnDiffer = 0;

    bool Add(const std::string& font)
    {
        std::string script = __FILE__;
        script = script.substr(0, script.rfind("bench/")) + "tests/ttconvert/ttfixture.py";
        FILE* p = popen(("/usr/bin/python3 " + script + " crisp " + font + " 2>/dev/null").c_str(), "r");
        if (!p) return false;
        long long e = 0, w = 0, s = 0, d = 0;
        const bool got = std::fscanf(p, "edges %lld whole %lld sizes %lld xn_differ %lld", &e, &w, &s, &d) == 4;
        if (pclose(p) != 0 || !got || e == 0) return false;
        edges += e;
        whole += w;
        sizes += s;
        xnDiffer += d;
        return true;
    }
    double WholePercent() const { return edges ? 100.0 * static_cast<double>(whole) / static_cast<double>(edges) : 0; }
    double DifferPercent() const
    {
        return sizes ? 100.0 * static_cast<double>(xnDiffer) / static_cast<double>(sizes) : 0;
    }
};

// Gentium's italic has an x whose bottom is slanted terminals, no flat run.
const char* const kCrispFamilies[] = {"dejavu", "liberation2", "freefont", "gentium"};

std::vector<std::string> FamilyFonts(const char* family)
{
    std::vector<std::string> fonts;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SystemFont(family, ""), ec))
        if (entry.path().extension() == ".ttf") fonts.push_back(entry.path().string());
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

// Every font of a family exported with generated hinting (the time is ours:
// import excluded) and hinted by ttfautohint; the counters are the shares of
// edges on whole pixels and of sizes where x and n differ, ours and the peer's.
void BM_TTExportHintingCrispness(benchmark::State& state)
{
    const char* family = kCrispFamilies[state.range(0)];
    const std::vector<std::string> sources = FamilyFonts(family);
    if (sources.empty() || std::system("command -v ttfautohint >/dev/null 2>&1") != 0) {
        state.SkipWithError("fonts or ttfautohint not installed");
        return;
    }
    const std::string ours = ScratchPath("crisp-ours.ttf"), peer = ScratchPath("crisp-peer.ttf");
    Crispness oursCount, peerCount;
    int32_t fonts = 0;
    for (auto _ : state) {
        double seconds = 0;
        for (const std::string& source : sources) {
            std::unique_ptr<CFontObject> font = ImportForOutput(source);
            if (!font) continue;
            const auto start = std::chrono::steady_clock::now();
            CTrueTypeExporter e(ours);
            const bool exported = e.Export(*font, nullptr, TTE_HINT | TTE_AUTOHINT | TTE_STORED) == TTE_OK;
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!exported || CommandSeconds("ttfautohint " + source + " " + peer) < 0) continue;
            if (!oursCount.Add(ours) || !peerCount.Add(peer)) continue;
            ++fonts;
        }
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove(ours);
    std::filesystem::remove(peer);
    state.SetLabel(std::string(family) + ", " + std::to_string(fonts) + " fonts");
    state.counters["ours_whole_pct"] = oursCount.WholePercent();
    state.counters["ttfa_whole_pct"] = peerCount.WholePercent();
    state.counters["ours_xn_differ_pct"] = oursCount.DifferPercent();
    state.counters["ttfa_xn_differ_pct"] = peerCount.DifferPercent();
}
BENCHMARK(BM_TTExportHintingCrispness)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
