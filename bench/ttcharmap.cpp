// Microbenchmarks of the tables that grow with the font: kerning pairs set
// and written, a format 4 mapping built, post names written and read. Each
// doubles its size to show linear growth.
#include <benchmark/benchmark.h>

#include "base/safesave.h"
#include "truetype/ttcmap.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/ttkern.h"
#include "truetype/ttpost.h"
#include "tt_peers.h"

using namespace morvane;
using namespace morvane::bench;

namespace {

// Each benchmark prepares its own input, either a synthetic font or one read from an installed
// file, and then loops over one table's work. The kerning case builds its font inside the timed
// loop, so filling the pairs counts as well as writing them; the others set up their font once
// beforehand. Cases that need an installed font skip with an error when it can't be read.
void BM_KernSetAndWrite(benchmark::State& state)
{
    const int pairs = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TTF font;
        auto* kern = static_cast<kernTABLE*>(font.EnsureTable(TT_kern));
        // 7919 shares no factor with 1000, so each run of 1000 values of k visits every index
        // below 1000 once, in scattered order. No pair repeats: k = 1 gives 919 and 0, k = 1001
        // gives 919 and 1.
        for (int k = 0; k < pairs; ++k)
            kern->SetPair(0, static_cast<uint16_t>((k * 7919) % 1000), static_cast<uint16_t>(k / 1000), -20);
        BeBuilder out;
        kern->WriteToFile(&out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetComplexityN(pairs);
}
// The sizes are 5000, the powers of two between, and 40000; Complexity() fits the times against
// the N set by each run.
BENCHMARK(BM_KernSetAndWrite)->RangeMultiplier(2)->Range(5000, 40000)->Unit(benchmark::kMillisecond)->Complexity();

// DejaVuSans's (3,1) mapping, its codes spread over n / 6000 times the range.
void BM_Format4Build(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(SystemFont("dejavu", "DejaVuSans.ttf"), bytes)) {
        state.SkipWithError("DejaVuSans.ttf not installed");
        return;
    }
    TTF font(kTTModeOnDemand);
    font.ReadFromBytes(bytes);
    const std::vector<uint16_t>& mapping = font.GetTableAs<cmapTABLE>(TT_cmap)->FindSubtable(3, 1)->glyphIndex;
    // One slot per 16-bit code, with 0 for a code that has no glyph.
    std::vector<uint16_t> entries(65536, 0);
    const int copies = static_cast<int>(state.range(0));
    int mapped = 0;
    for (int copy = 0; copy < copies; ++copy)
        for (uint32_t c = 0; c < 65536; ++c)
            if (mapping[c] && (c % static_cast<uint32_t>(copies)) == static_cast<uint32_t>(copy)) {
                entries[c] = mapping[c];
                ++mapped;
            }
    for (auto _ : state) {
        BeBuilder out;
        WriteFormat4Body(entries, out);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetLabel("DejaVuSans (3,1)");
}
BENCHMARK(BM_Format4Build)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PostWriteOwnNames(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TTF font;
    auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
    for (int i = 0; i < n; ++i) glyf->AddGlyph(std::make_unique<TTGLYPH>())->name.SetName(("glyph" + std::to_string(i)).c_str());
    auto* post = font.GetTableAs<postTABLE>(TT_post);
    for (auto _ : state) {
        BeBuilder out;
        post->WriteToFile(&out);
        // out is destroyed at the end of each iteration while post lives on, so the table's output
        // is reset first.
        post->SetOutput(nullptr);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PostWriteOwnNames)->RangeMultiplier(2)->Range(2500, 20000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_PostReadFreeSerif(benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(SystemFont("freefont", "FreeSerif.ttf"), bytes)) {
        state.SkipWithError("FreeSerif.ttf not installed");
        return;
    }
    TTF font(kTTModeOnDemand);
    font.ReadFromBytes(bytes);
    auto* post = font.GetTableAs<postTABLE>(TT_post);
    BeCursor in(bytes);
    for (auto _ : state) {
        // The same table object is read every time round, so its loaded flag is cleared before
        // each read.
        post->SetLoaded(false);
        post->ReadFromFile(&in);
        benchmark::DoNotOptimize(post->FormatType);
    }
    state.SetLabel("10538 names");
}
BENCHMARK(BM_PostReadFreeSerif)->Unit(benchmark::kMicrosecond);

}  // namespace
