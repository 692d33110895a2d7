// The hint engine and the hint compiler on every simple glyph of DejaVuSans:
// commands made for each glyph (zones, roundings, links, interpolations,
// deltas), ordered once, then grid-fitted at 9 to 72 ppem, or compiled.
// Reports glyphs per second and the slowest glyph. The outlines come from fontTools through
// the tests' FreeType oracle script.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/autohint.h"
#include "geometry/fontzones.h"
#include "model/font.h"
#include "model/glyph.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"

using namespace morvane;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct LoadedFont {
    std::unique_ptr<CFontObject> font;
    std::vector<std::unique_ptr<CGlyph>> glyphs;
};

LoadedFont& DejaVu()
{
    static LoadedFont loaded = [] {
        LoadedFont f;
        std::string script = __FILE__;
        script = script.substr(0, script.rfind("bench/")) + "tests/ttconvert/ft_unhinted.py";
        const std::string command = "/usr/bin/python3 " + script + " " + kFont + " 48 1";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[65536];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
            pclose(pipe);
        }
        std::istringstream in(text);
        std::string word;
        int32_t upm = 0;
        if (!(in >> word >> upm)) return f;
        f.font = std::make_unique<CFontObject>();
        f.font->fontInfo.unitsPerEm = static_cast<uint16_t>(upm);
        MasterParams& m = f.font->masterParams.masters[0];
        const int32_t blues[] = {-29, 0, 1120, 1147, 1493, 1520};
        for (int32_t i = 0; i < 6; ++i) m.blueValues[i] = blues[i];
        f.font->fontInfo.blueValuesCount = 6;
        m.stemSnapH[0] = 186;
        m.stemSnapV[0] = 184;
        f.font->fontInfo.stemSnapHCount = 1;
        f.font->fontInfo.stemSnapVCount = 1;
        int32_t index, advance, count;
        while (in >> word >> index >> advance >> count) {
            auto g = std::make_unique<CGlyph>(1);
            for (int32_t i = 0; i < count; ++i) {
                int32_t x, y, on, start, sx, sy;
                in >> x >> y >> on >> start >> sx >> sy;
                NodeBuffer b;
                OutlineNode* node = b.Set(start ? NODE_MOVE : (on ? NODE_LINE : NODE_QOFFCURVE), 1);
                node->Points()[0] = ShortPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
                g->AppendNode(node);
            }
            g->SetAdvance(0, ShortPoint(static_cast<int16_t>(advance), 0));
            f.glyphs.push_back(std::move(g));
        }
        return f;
    }();
    return loaded;
}

void Add(CHintEngine& engine, int32_t kind, std::initializer_list<int32_t> operands)
{
    auto c = CHintEngine::CreateCommand(kind);
    int32_t i = 0;
    for (int32_t v : operands) c->operands[i++] = v;
    engine.AddCommand(std::move(c));
}

// Commands for the bound glyph, made from its unhinted points.
void MakeCommands(CHintEngine& engine)
{
    const int32_t n = engine.PointCount() - 2;
    int32_t previousOn = -1;
    for (int32_t i = 0; i < n; ++i) {
        const HintPoint& p = *engine.Reference(i);
        if (p.flags & POINT_CONTOUR_START) previousOn = -1;
        if (p.flags & POINT_OFF_CURVE) {
            if (i > 0 && i + 1 < n) Add(engine, HINT_INTERPOLATE_Y, {i, i - 1, i + 1});
            continue;
        }
        const int32_t zone = engine.FindZoneAt(p.y / 64);
        if (zone >= 0 && zone < engine.BottomZoneCount())
            Add(engine, HINT_BOTTOM_ZONE, {i, zone});
        else if (zone >= 0)
            Add(engine, HINT_TOP_ZONE, {i, zone - engine.BottomZoneCount()});
        else if (previousOn >= 0)
            Add(engine, HINT_LINK_Y, {previousOn, i, -2, 0});
        else
            Add(engine, HINT_ROUND_Y, {i, 0});
        if (previousOn >= 0)
            Add(engine, HINT_LINK_X, {previousOn, i, engine.FindStemBetween(true, previousOn, i), 0});
        else
            Add(engine, HINT_ROUND_X, {i, 0});
        previousOn = i;
    }
    Add(engine, HINT_DELTA_X, {0, 3, 9, 12});
    Add(engine, HINT_FINAL_DELTA_X, {n + 1, 8, 20, 20});
}

// Runs the step on every glyph (the engine bound to it, its commands made,
// ordered and merged at 48 ppem) and reports glyphs per second and the
// slowest glyph, each glyph at its best time over the iterations so that a
// pause of the machine is not taken for a slow glyph.
template <typename Step>
void RunOverGlyphs(benchmark::State& state, CHintEngine& engine, Step step, bool autohint = false,
                   const std::function<void(CGlyph&)>& prepare = {})
{
    LoadedFont& f = DejaVu();
    std::vector<double> best(f.glyphs.size(), 1e9);
    for (auto _ : state) {
        for (size_t k = 0; k < f.glyphs.size(); ++k) {
            const auto start = std::chrono::steady_clock::now();
            if (prepare) prepare(*f.glyphs[k]);
            engine.SetGlyph(f.glyphs[k].get());
            engine.SetPpem(48);
            if (autohint)
                engine.AutohintGlyph(f.glyphs[k].get());
            else
                MakeCommands(engine);
            engine.ExecuteCommands();
            engine.RebuildCommandList();
            step();
            engine.ClearCommands();
            best[k] = std::min(best[k], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    }
    const size_t slowest = static_cast<size_t>(std::max_element(best.begin(), best.end()) - best.begin());
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(f.glyphs.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["slowest_ms"] = best[slowest] * 1e3;
    state.counters["slowest_points"] = static_cast<double>(f.glyphs[slowest]->NodeCount());
    state.SetLabel(std::to_string(f.glyphs.size()) + " glyphs");
}

bool HaveFont(benchmark::State& state)
{
    if (!DejaVu().glyphs.empty()) return true;
    state.SkipWithError("needs DejaVuSans, python3-freetype and python3-fonttools");
    return false;
}

// Grid fitting at 9 to 72 ppem.
void BM_HintEngineGridFit(benchmark::State& state)
{
    if (!HaveFont(state)) return;
    CHintEngine engine;
    engine.Bind(nullptr, nullptr);
    engine.SetFont(DejaVu().font.get());
    RunOverGlyphs(state, engine, [&] {
        for (int32_t ppem = 9; ppem <= 72; ++ppem) engine.GridFit(ppem, false);
        benchmark::DoNotOptimize(engine.Working(0));
    });
}
BENCHMARK(BM_HintEngineGridFit)->Unit(benchmark::kMillisecond);

// Compiled to glyph instructions with the pushes merged, as the export does.
void BM_HintCompile(benchmark::State& state)
{
    if (!HaveFont(state)) return;
    CHintEngine engine;
    engine.SetFont(DejaVu().font.get());
    CHintCompiler compiler;
    compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0);
    compiler.SetEngine(&engine);
    compiler.BuildControlValues();
    RunOverGlyphs(state, engine, [&] {
        compiler.Compile();
        if (InstructionBuffer* program = compiler.GlyphProgram()) benchmark::DoNotOptimize(program->CopyOutOptimized());
    });
}
BENCHMARK(BM_HintCompile)->Unit(benchmark::kMillisecond);

// The export's hinting of every glyph: the outline autohinter's hints, the
// TrueType autohinter, ordering, merging, compiling and push merging. Beside
// it ttfautohint hints the same font file (its time includes reading and
// writing the font).
void BM_AutohintAndCompile(benchmark::State& state)
{
    if (!HaveFont(state)) return;
    LoadedFont& f = DejaVu();
    CHintEngine engine;
    engine.SetFont(f.font.get());
    CHintCompiler compiler;
    compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0);
    compiler.SetEngine(&engine);
    compiler.BuildControlValues();
    AlignmentZone zones[kMaxAlignmentZones];
    int32_t zoneCount = 0;
    GetAlignmentZones(*f.font, zones, zoneCount, 0);
    AutohintSettings settings;
    settings.removeHints = 1;
    // The outline autohinter runs once per glyph and iteration inside the
    // timed step, before the engine is bound.
    size_t commands = 0;
    RunOverGlyphs(
        state, engine,
        [&] {
            commands += static_cast<size_t>(engine.CommandCount());
            compiler.Compile();
            if (InstructionBuffer* program = compiler.GlyphProgram()) benchmark::DoNotOptimize(program->CopyOutOptimized());
        },
        true, [&](CGlyph& g) {
            Autohint(g, 0, zones, zoneCount, f.font->fontInfo.unitsPerEm, settings);
        });
    state.counters["commands/glyph"] =
        static_cast<double>(commands) / static_cast<double>(state.iterations() * f.glyphs.size());
}
BENCHMARK(BM_AutohintAndCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ttfautohint(benchmark::State& state)
{
    if (std::system("command -v ttfautohint >/dev/null 2>&1") != 0) {
        state.SkipWithError("needs ttfautohint");
        return;
    }
    const std::string out = std::filesystem::temp_directory_path() / "morvane_bench_ttfautohint.ttf";
    for (auto _ : state) {
        if (std::system(("ttfautohint " + std::string(kFont) + " " + out + " 2>/dev/null").c_str()) != 0) {
            state.SkipWithError("ttfautohint failed");
            break;
        }
    }
    std::filesystem::remove(out);
    state.counters["glyphs/s"] = benchmark::Counter(static_cast<double>(DejaVu().glyphs.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("whole font file, simple glyphs counted");
}
BENCHMARK(BM_Ttfautohint)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
