// The hint engine on every simple glyph of DejaVuSans: commands made for each
// glyph (zones, roundings, links, interpolations, deltas), ordered once, then
// grid-fitted at 9 to 72 ppem. Reports glyphs per second (each glyph at all
// 64 sizes) and the slowest glyph. The outlines come from fontTools through
// the tests' FreeType oracle script.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/font.h"
#include "model/glyph.h"
#include "ttconvert/hintengine.h"

using namespace morvane;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct LoadedFont {
    std::unique_ptr<CFontObject> font;
    std::vector<std::unique_ptr<CGlyph>> glyphs;
};

const LoadedFont& DejaVu()
{
    static const LoadedFont loaded = [] {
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

void BM_HintEngineGridFit(benchmark::State& state)
{
    const LoadedFont& f = DejaVu();
    if (f.glyphs.empty()) {
        state.SkipWithError("needs DejaVuSans, python3-freetype and python3-fonttools");
        return;
    }
    CHintEngine engine;
    engine.Bind(nullptr, nullptr);
    engine.SetFont(f.font.get());
    double slowest = 0;
    size_t slowestPoints = 0;
    for (auto _ : state) {
        for (const auto& g : f.glyphs) {
            const auto start = std::chrono::steady_clock::now();
            engine.SetGlyph(g.get());
            engine.SetPpem(48);
            MakeCommands(engine);
            engine.ExecuteCommands();
            engine.RebuildCommandList();
            for (int32_t ppem = 9; ppem <= 72; ++ppem) engine.GridFit(ppem, false);
            benchmark::DoNotOptimize(engine.Working(0));
            engine.ClearCommands();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (seconds > slowest) {
                slowest = seconds;
                slowestPoints = static_cast<size_t>(g->NodeCount());
            }
        }
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(f.glyphs.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["slowest_ms"] = slowest * 1e3;
    state.counters["slowest_points"] = static_cast<double>(slowestPoints);
    state.SetLabel(std::to_string(f.glyphs.size()) + " glyphs, 9..72 ppem each");
}
BENCHMARK(BM_HintEngineGridFit)->Unit(benchmark::kMillisecond);

}  // namespace
