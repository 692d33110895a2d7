// Output preparation of a 5,000-glyph font with autohinting: the real
// outlines of the fixture, cycled, with zones derived from the reference
// glyphs among them; and the metrics window's glyph-text parsing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/geometry/outline_fixture.h"
#include "bench_helpers.h"
#include "geometry/outputprep.h"
#include "model/font.h"
#include "model/fontutil.h"

using namespace morvane;

namespace {

// Supplies cubic fixture glyphs to BuildFont, which repeats them up to a requested count for the
// benchmarks below. Fixture loads the outlines once, on first use, and hands out the same vector
// afterwards. Output preparation gets a new font in each iteration, while the stem and text
// benchmarks build one font before their loops and reuse it.
const std::vector<testing::FixtureGlyph>& Fixture()
{
    static const std::vector<testing::FixtureGlyph> glyphs = [] {
        std::vector<testing::FixtureGlyph> out;
        for (testing::FixtureGlyph& f : testing::LoadOutlineFixture(bench::TestDataPath("outlines.txt")))
            if (f.cubic) out.push_back(std::move(f));  // the 1000-unit Type 1 outlines
        return out;
    }();
    return glyphs;
}

// The fixture's glyphs under their own names first, then copies named g<n>.
std::unique_ptr<CFontObject> BuildFont(int32_t count)
{
    auto font = std::make_unique<CFontObject>();
    const auto& fixture = Fixture();
    // An empty fixture gives an empty font; the test also keeps the modulo below from dividing by
    // zero.
    for (int32_t i = 0; i < count && !fixture.empty(); ++i) {
        const testing::FixtureGlyph& f = fixture[static_cast<size_t>(i) % fixture.size()];
        auto g = std::make_unique<CGlyph>();
        g->CopyNodes(*f.outline);
        // The number is the glyph's index in the font, not a copy count: with 300 fixture glyphs,
        // index 300 repeats outline 0 under the name g300.
        const std::string name = i < static_cast<int32_t>(fixture.size()) ? f.name : "g" + std::to_string(i);
        g->SetName(name.c_str());
        g->SetAdvance(0, ShortPoint(600, 0));
        font->glyphs.Append(std::move(g));
    }
    return font;
}

void BM_PrepareForOutputAutohint(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // Preparation writes its results into the font, so a second pass over the same one would
        // not start from raw outlines. Building and destroying the font stay outside the timing.
        state.PauseTiming();
        std::unique_ptr<CFontObject> font = BuildFont(count);
        state.ResumeTiming();
        PrepareForOutput(*font, OUTPUT_ZONES | OUTPUT_AUTOHINT | OUTPUT_AVERAGE_WIDTH | OUTPUT_FONT_BBOX);
        benchmark::DoNotOptimize(font->masterParams.masters[0].fontBBox);
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PrepareForOutputAutohint)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ComputeStandardStems(benchmark::State& state)
{
    std::unique_ptr<CFontObject> font = BuildFont(5000);
    // Zones and hints are made once, untimed, so the loop measures the stem computation alone on
    // an already hinted font.
    PrepareForOutput(*font, OUTPUT_ZONES | OUTPUT_AUTOHINT);
    for (auto _ : state) ComputeStandardStems(*font, 0, 4, 4);
}
BENCHMARK(BM_ComputeStandardStems)->Unit(benchmark::kMillisecond);

void BM_ParseGlyphText(benchmark::State& state)
{
    std::unique_ptr<CFontObject> font = BuildFont(5000);
    std::string text;
    // Builds 400 slash items, within the 512 output entries. The names run from g1000 to g2393 in
    // steps of 7, spreading the lookups over the font.
    for (int32_t i = 0; i < 200; ++i) text += "/g" + std::to_string(1000 + i * 7) + " /#41";
    int32_t out[512], positions[513];
    for (auto _ : state) benchmark::DoNotOptimize(ParseGlyphText(out, 512, text.c_str(), *font, positions, -1));
}
BENCHMARK(BM_ParseGlyphText);

}  // namespace
