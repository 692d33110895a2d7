// Recording glyph names in the program's glyph-name table, as the TrueType
// import does for every glyph of a font: a name already present takes the new
// code, any other name is appended.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "model/glyphnames.h"

using namespace morvane;

namespace {

std::vector<std::string> Names(int n)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(n));
    char buffer[16];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buffer, sizeof buffer, "uni%04X", i);
        names.emplace_back(buffer);
    }
    return names;
}

// n new names into an empty table.
void BM_RecordNewNames(benchmark::State& state)
{
    const std::vector<std::string> names = Names(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        g_GlyphNameTable.Clear();
        for (size_t i = 0; i < names.size(); ++i) g_GlyphNameTable.Record(names[i].c_str(), static_cast<uint16_t>(i));
        benchmark::DoNotOptimize(g_GlyphNameTable.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordNewNames)->Arg(20000)->Arg(65535)->Unit(benchmark::kMillisecond);

// A second import of the same font: every name is present and takes a code.
void BM_RecordPresentNames(benchmark::State& state)
{
    const std::vector<std::string> names = Names(static_cast<int>(state.range(0)));
    g_GlyphNameTable.Clear();
    for (size_t i = 0; i < names.size(); ++i) g_GlyphNameTable.Append(names[i].c_str(), 0);
    for (auto _ : state) {
        for (size_t i = 0; i < names.size(); ++i) g_GlyphNameTable.Record(names[i].c_str(), static_cast<uint16_t>(i));
        benchmark::DoNotOptimize(g_GlyphNameTable.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordPresentNames)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace
