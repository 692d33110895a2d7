// The outline autohinter over every glyph of the real-outline fixture, and
// the hint replacement groups of a large synthetic glyph: 5,000 nodes on 40
// overlapping horizontal hints (and a few vertical ones), which needs a new
// group at most nodes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/geometry/outline_fixture.h"
#include "bench_helpers.h"
#include "geometry/autohint.h"
#include "geometry/hintoverlap.h"

using namespace morvane;

namespace {

struct FixtureSet {
    std::vector<std::unique_ptr<CGlyph>> glyphs;
    std::vector<int32_t> ems;
};

const FixtureSet& Fixture()
{
    static const FixtureSet set = [] {
        const std::string path = bench::TestDataPath("outlines.txt");
        FixtureSet s;
        for (const testing::FixtureGlyph& f : testing::LoadOutlineFixture(path)) {
            auto g = std::make_unique<CGlyph>();
            g->CopyNodes(*f.outline);
            s.glyphs.push_back(std::move(g));
            s.ems.push_back(f.font.rfind("DejaVu", 0) == 0 ? 2048 : 1000);
        }
        return s;
    }();
    return set;
}

void BM_AutohintFixture(benchmark::State& state)
{
    const FixtureSet& set = Fixture();
    const AutohintSettings settings;
    int64_t hints = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < set.glyphs.size(); ++i) {
            CGlyph& g = *set.glyphs[i];
            g.DeleteHints();
            Autohint(g, 0, nullptr, 0, set.ems[i], settings);
            hints += g.Hints() ? g.Hints()->Hints(HINT_AXIS_H).Count() + g.Hints()->Hints(HINT_AXIS_V).Count() : 0;
        }
    }
    benchmark::DoNotOptimize(hints);
    state.counters["glyphs/s"] =
        benchmark::Counter(static_cast<double>(set.glyphs.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AutohintFixture)->Unit(benchmark::kMillisecond);

// Contours of ten nodes whose y values walk over the edges of 40 horizontal
// hints that overlap their neighbours (band i is 20 i .. 20 i + 50), and
// whose x values lie on four vertical hints now and then.
std::unique_ptr<CGlyph> SyntheticGlyph(int32_t nodes, int32_t hints)
{
    auto g = std::make_unique<CGlyph>();
    for (int32_t n = 0; n < nodes; ++n) {
        NodeBuffer b;
        OutlineNode* node = b.Set(n % 10 == 0 ? NODE_MOVE : NODE_LINE, 1);
        const int32_t row = (n * 7) % hints;
        const int16_t y = static_cast<int16_t>(20 * row + (n % 2 ? 50 : 0));
        const int16_t x = static_cast<int16_t>(n % 3 == 0 ? 100 * (n % 4) : 1000 + n % 997);
        node->Point(0, 0, 1) = ShortPoint(x, y);
        g->AppendNode(node);
    }
    CHintSet& set = g->EnsureHints();
    for (int32_t i = 0; i < hints; ++i) set.Hints(HINT_AXIS_H).AppendValue(HintPair(static_cast<int16_t>(20 * i), 50));
    for (int32_t i = 0; i < 4; ++i) set.Hints(HINT_AXIS_V).AppendValue(HintPair(static_cast<int16_t>(100 * i), 150));
    return g;
}

void BM_ResolveHintOverlaps(benchmark::State& state)
{
    std::unique_ptr<CGlyph> g = SyntheticGlyph(static_cast<int32_t>(state.range(0)), 40);
    int64_t entries = 0;
    for (auto _ : state) {
        ResolveHintOverlaps(*g);
        entries += g->Hints()->Replacement().Count();
    }
    benchmark::DoNotOptimize(entries);
    state.counters["entries"] = static_cast<double>(g->Hints()->Replacement().Count());
}
BENCHMARK(BM_ResolveHintOverlaps)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A lattice of 50 x 25 small squares (5,000 nodes): the autohinter merges
// the squares' sides into 50 vertical and 25 horizontal stems.
std::unique_ptr<CGlyph> LatticeGlyph()
{
    auto g = std::make_unique<CGlyph>();
    for (int i = 0; i < 50; ++i) {
        for (int j = 0; j < 25; ++j) {
            const int16_t x0 = static_cast<int16_t>(40 * i), y0 = static_cast<int16_t>(40 * j);
            const ShortPoint corners[4] = {{x0, y0}, {static_cast<int16_t>(x0 + 30), y0},
                                           {static_cast<int16_t>(x0 + 30), static_cast<int16_t>(y0 + 30)},
                                           {x0, static_cast<int16_t>(y0 + 30)}};
            for (int k = 0; k < 4; ++k) {
                NodeBuffer b;
                b.Set(k == 0 ? NODE_MOVE : NODE_LINE, 1)->Point(0, 0, 1) = corners[k];
                g->AppendNode(b.Node());
            }
        }
    }
    return g;
}

// The autohinter on a glyph beyond the usual node limit (lifted here).
void BM_AutohintLargeGlyph(benchmark::State& state)
{
    std::unique_ptr<CGlyph> g = LatticeGlyph();
    AutohintSettings settings;
    settings.maxNodes = 5000;
    for (auto _ : state) {
        g->DeleteHints();
        Autohint(*g, 0, nullptr, 0, 1000, settings);
    }
    state.counters["hints"] = static_cast<double>(g->Hints()->Hints(HINT_AXIS_H).Count() + g->Hints()->Hints(HINT_AXIS_V).Count());
}
BENCHMARK(BM_AutohintLargeGlyph)->Unit(benchmark::kMillisecond);

}  // namespace
