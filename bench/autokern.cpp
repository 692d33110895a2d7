// Automatic pair kerning over 10,000 pairs among 300 glyphs of
// NimbusSans-Regular, measuring every pair afresh and through a run's cache
// of rasters and profiles (the two give the same values, checked before
// timing), beside FreeType's monochrome rendering of the same glyphs at half
// scale, as many renders as the uncached run makes.
//
// Automatic metrics over the whole of a 5,000-glyph font (the first 5,000
// glyphs of DejaVu Sans as the TrueType import reads them), beside
// FreeType's monochrome rendering of the same glyphs at half scale.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "geometry/autospacing.h"
#include "metrics/autospacingruns.h"
#include "model/font.h"
#include "model/mastercontext.h"
#include "render/spacingraster.h"
#include "ttconvert/ttimport.h"
#include "type1/type1reader.h"

namespace morvane {
namespace {

constexpr const char* kFont = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
constexpr int32_t kGlyphs = 300;
constexpr int32_t kPairs = 10000;

struct Run {
    CFontObject font;
    std::vector<int32_t> glyphs;                   // the 300 glyph indices
    std::vector<std::pair<int32_t, int32_t>> pairs;
    AutoKerningParams params;
    bool ok = false;

    Run()
    {
        CType1Reader reader;
        if (!std::filesystem::exists(kFont) || !reader.Open(kFont) || reader.ReadFont(font, nullptr) != 1) return;
        for (int32_t i = 0; i < font.GlyphCount() && static_cast<int32_t>(glyphs.size()) < kGlyphs; ++i)
            if (font.GlyphAt(i) != nullptr && font.GlyphAt(i)->NodeCount() > 0) glyphs.push_back(i);
        if (static_cast<int32_t>(glyphs.size()) < kGlyphs) return;
        std::mt19937 random(11);
        for (int32_t i = 0; i < kPairs; ++i)
            pairs.emplace_back(glyphs[random() % kGlyphs], glyphs[random() % kGlyphs]);
        params.whiteSpace = 100;
        params.allowPositive = 1;
        ok = true;
    }

    GlyphList List() const { return font.glyphs.List(); }

    // Every pair's value, measured afresh or through one cache for the run.
    std::vector<int32_t> Kern(bool cached)
    {
        const GlyphList list = List();
        const SpacingRenderer render = PolygonSpacingRenderer();
        SpacingCache cache(render);
        std::vector<int32_t> values;
        values.reserve(pairs.size());
        for (const auto& [a, b] : pairs) {
            CGlyph* left = font.GlyphAt(a);
            if (cached)
                AutoKernPair(left, b, params, 0, list, cache);
            else
                AutoKernPair(left, b, params, 0, list, render);
            values.push_back(left->KernValue(CMasterContext(), b));
        }
        return values;
    }
};

Run& TheRun()
{
    static Run run;
    return run;
}

// The two ways' values, compared once: the non-zero count, or -1 when they
// differ.
int64_t CheckedNonZero(Run& run)
{
    static const int64_t nonZero = [&run] {
        const std::vector<int32_t> plain = run.Kern(false);
        if (plain != run.Kern(true)) return int64_t{-1};
        return static_cast<int64_t>(plain.size() - static_cast<size_t>(std::count(plain.begin(), plain.end(), 0)));
    }();
    return nonZero;
}

// FreeType's monochrome rendering, unhinted, at half the font's units per
// em, of the glyphs the uncached run renders (two per pair); milliseconds.
double FreeTypeMilliseconds(const Run& run)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return -1;
    double ms = -1;
    if (FT_New_Face(library, kFont, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, face->units_per_EM / 2) == 0) {
        std::vector<FT_UInt> index(static_cast<size_t>(run.font.GlyphCount()), 0);
        for (int32_t g : run.glyphs) {
            const char* name = run.font.GlyphAt(g)->Name();
            index[static_cast<size_t>(g)] = name ? FT_Get_Name_Index(face, name) : 0;
        }
        const auto start = std::chrono::steady_clock::now();
        for (const auto& [a, b] : run.pairs)
            for (int32_t g : {a, b})
                FT_Load_Glyph(face, index[static_cast<size_t>(g)],
                              FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ms;
}

void BM_AutoKernPairs(benchmark::State& state)
{
    Run& run = TheRun();
    if (!run.ok) {
        state.SkipWithError("needs NimbusSans-Regular (fonts-urw-base35)");
        return;
    }
    const bool cached = state.range(0) != 0;
    const int64_t nonZero = CheckedNonZero(run);
    if (nonZero < 0) {
        state.SkipWithError("the cached run gives other values");
        return;
    }
    state.counters["pairs_kerned"] = static_cast<double>(nonZero);
    state.SetLabel(cached ? "cache of rasters and profiles" : "every pair measured");
    for (auto _ : state) benchmark::DoNotOptimize(run.Kern(cached));
    state.SetItemsProcessed(state.iterations() * kPairs);
    state.counters["freetype_mono_ms_for_20000_renders"] = FreeTypeMilliseconds(run);
}
BENCHMARK(BM_AutoKernPairs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

constexpr const char* kLargeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kFontGlyphs = 5000;

// The large font as imported, cut to its first 5,000 glyphs.
std::unique_ptr<CFontObject> LargeFont()
{
    CTrueTypeImporter importer(kLargeFont);
    std::unique_ptr<CFontObject> font;
    if (importer.Import(font, nullptr, TTIMPORT_DOCUMENT & ~TTIMPORT_AUTOHINT) != TTIMPORT_OK || !font ||
        font->GlyphCount() < kFontGlyphs)
        return nullptr;
    font->DeleteGlyphs(kFontGlyphs, font->GlyphCount() - 1);
    return font;
}

// FreeType's monochrome rendering, unhinted, at half the font's units per
// em, of the glyphs of the cut font; milliseconds.
double FreeTypeWholeFontMilliseconds()
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return -1;
    double ms = -1;
    if (FT_New_Face(library, kLargeFont, 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, face->units_per_EM / 2) == 0) {
        const auto start = std::chrono::steady_clock::now();
        for (FT_UInt g = 0; g < static_cast<FT_UInt>(std::min<FT_Long>(face->num_glyphs, kFontGlyphs)); ++g)
            FT_Load_Glyph(face, g, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ms;
}

void BM_AutoMetricsWholeFont(benchmark::State& state)
{
    if (!std::filesystem::exists(kLargeFont)) {
        state.SkipWithError("needs DejaVuSans (fonts-dejavu-core)");
        return;
    }
    AutoMetricsParams params;
    params.leftSpace = params.rightSpace = 40;
    params.inflate = 0.55;
    const SpacingRenderer render = PolygonSpacingRenderer();
    int32_t done = 0, changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CFontObject> font = LargeFont();
        if (!font) {
            state.SkipWithError("the import failed");
            return;
        }
        std::vector<int16_t> before;
        for (int32_t i = 0; i < font->GlyphCount(); ++i)
            before.push_back(font->GlyphAt(i) ? font->GlyphAt(i)->Advance(0).x : 0);
        state.ResumeTiming();
        done = AutoMetricsForFont(*font, params, 0, render, nullptr);
        state.PauseTiming();
        changed = 0;
        for (int32_t i = 0; i < font->GlyphCount(); ++i)
            changed += font->GlyphAt(i) && font->GlyphAt(i)->Advance(0).x != before[static_cast<size_t>(i)];
        state.ResumeTiming();
    }
    state.counters["glyphs"] = done;
    state.counters["advances_changed"] = changed;
    state.counters["freetype_mono_ms_same_glyphs"] = FreeTypeWholeFontMilliseconds();
}
BENCHMARK(BM_AutoMetricsWholeFont)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace morvane
