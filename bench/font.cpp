// The font's glyph management at the sizes a large imported font reaches:
// laying out the slots, adding named glyphs one by one (which must stay
// linear: each add looks the name up), deleting a range of glyphs from a
// font with many kerning pairs, and generating unique names.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/font.h"

using namespace morvane;

namespace {

// The Standard encoding shipped with the program.
std::unique_ptr<CEncodingVector> StandardEncoding()
{
    const std::string file = std::string(__FILE__);
    const std::string path = file.substr(0, file.rfind('/')) + "/../data/standard.enc";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto v = std::make_unique<CEncodingVector>();
    v->LoadText(text.str());
    return v;
}

std::string UniName(int i)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "uni%04X", i);
    return buffer;
}

std::string Numbered(const char* prefix, int number)
{
    std::string s(prefix);
    s += std::to_string(number);
    return s;
}

std::unique_ptr<CGlyph> Named(const std::string& name)
{
    auto g = std::make_unique<CGlyph>(1);
    g->SetName(name.c_str());
    return g;
}

// n glyphs: the encoding's names first, then uniXXXX names.
void FillFont(CFontObject& font, int n)
{
    font.encoding = StandardEncoding();
    int i = 0;
    for (int c = 0; c < 256 && i < n; ++c) {
        const char* name = font.encoding->NameAt(c);
        if (name && name[0] != '.') {
            font.glyphs.Append(Named(name));
            ++i;
        }
    }
    for (; i < n; ++i) font.glyphs.Append(Named(UniName(i)));
}

void BM_RebuildSlots(benchmark::State& state)
{
    CFontObject font;
    FillFont(font, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        font.RebuildSlots();
        benchmark::DoNotOptimize(font.LastSlot());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RebuildSlots)->Arg(5000)->Arg(65000)->Unit(benchmark::kMillisecond);

// n named glyphs added to a font whose slots are laid out: the time per
// glyph must not grow with n.
void BM_AddGlyphs(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(UniName(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto font = std::make_unique<CFontObject>();
        font->encoding = StandardEncoding();
        font->RebuildSlots();
        state.ResumeTiming();
        for (const std::string& name : names) font->AddGlyph(Named(name), 0);
        benchmark::DoNotOptimize(font->GlyphCount());
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddGlyphs)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Adding glyphs whose names are all taken already: every add gives the
// displaced glyph a generated name.
void BM_AddGlyphsOverTakenNames(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto font = std::make_unique<CFontObject>();
        FillFont(*font, n);
        font->RebuildSlots();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) font->AddGlyph(Named(UniName(300 + i)), 0);
        benchmark::DoNotOptimize(font->GlyphCount());
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddGlyphsOverTakenNames)->Arg(5000)->Unit(benchmark::kMillisecond);

// 1000 of 5000 glyphs deleted (one slot range) from a font with 100,000
// kerning pairs.
void BM_DeleteSlotRange(benchmark::State& state)
{
    const int glyphCount = 5000, pairs = 100000, deleted = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto font = std::make_unique<CFontObject>();
        FillFont(*font, glyphCount);
        std::mt19937 rng(7);
        const int16_t value = -40;
        for (int p = 0; p < pairs; ++p) {
            CGlyph* left = font->GlyphAt(static_cast<int32_t>(rng() % glyphCount));
            left->AppendKernPair(static_cast<int32_t>(rng() % glyphCount), &value);
        }
        font->RebuildSlots();
        state.ResumeTiming();
        font->DeleteSlotRange(1000, 1000 + deleted - 1, 0);
        benchmark::DoNotOptimize(font->GlyphCount());
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * deleted);
}
BENCHMARK(BM_DeleteSlotRange)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// 1000 generated names in a font of 5000 generated names.
void BM_MakeUniqueGlyphName(benchmark::State& state)
{
    CFontObject font;
    for (int i = 0; i < 5000; ++i) font.glyphs.Append(Named(Numbered("VT", i)));
    char name[kGeneratedNameSize];
    for (auto _ : state) {
        int32_t n = 0;
        for (int i = 0; i < 1000; ++i) n = font.MakeUniqueGlyphName((i * 7) % 5000, name);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MakeUniqueGlyphName)->Unit(benchmark::kMillisecond);

}  // namespace
