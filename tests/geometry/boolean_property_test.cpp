// Properties of the contour boolean engine on random polygons, random
// curved contours and real glyph outlines: after the sweep no two edges
// cross; the result contours are closed and, with their rebuilt curves
// sampled, do not cross and wind as the engine's loops; the fill is kept
// (sampled winding numbers, and the area against Clipper's union of the
// same polygons).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "boolean_helpers.h"
#include "geometry/boolean.h"
#include "geometry/booleanops.h"
#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"
#include "outline_fixture.h"
#include "printers.h"

namespace morvane {
namespace {

using namespace morvane::testing;

#ifndef MORVANE_HAVE_CLIPPER
constexpr const char* kNoClipper = "Clipper (libpolyclipping-dev) is not installed; the area checks were left out";
#endif

std::vector<TestSegment> SweptSegments(const CContourBooleanEngine& engine)
{
    std::vector<TestSegment> s;
    for (const BoolEdge& e : engine.SweptEdges()) s.push_back({e.start, e.end, 0});
    return s;
}

// The kept loops before joining: no crossing, no touching, no vertex twice.
void ExpectSimpleLoops(const CContourBooleanEngine& engine)
{
    const std::vector<Polygon>& loops = engine.ResultPolygons();
    EXPECT_EQ(FindCrossing(SegmentsOf(loops), false), "");
    for (const Polygon& loop : loops) {
        std::set<std::pair<int32_t, int32_t>> seen;
        for (IntPoint p : loop) EXPECT_TRUE(seen.insert({p.x, p.y}).second) << "vertex " << Pt(p) << " twice";
    }
}

// Every kept contour closes on its start.
void ExpectClosedContours(const CBooleanShape& shape)
{
    for (const BoolShapeContour* c = shape.Contours(); c; c = c->next) {
        if (!c->first) continue;
        const BoolSegment* last = c->first;
        int32_t count = 1;
        while (last->next) {
            EXPECT_EQ(last->EndPoint(), last->next->StartPoint());
            last = last->next;
            ++count;
        }
        EXPECT_EQ(last->EndPoint(), c->first->StartPoint());
        EXPECT_GE(count, 2);
    }
}

// The checks every successful run must pass; the kept shape written into
// result. The sampled topology check is for results with curves (straight
// results are covered by the exact crossing test of the caller).
void CheckRun(const CContourBooleanEngine& engine, COutline& result, bool curves = true)
{
    EXPECT_EQ(FindCrossing(SweptSegments(engine), false), "");
    ExpectSimpleLoops(engine);
    ExpectClosedContours(engine.Kept());
    COutlineBuilderSink builder(&result);
    engine.Kept().WriteTo(builder);
    if (curves) {
        EXPECT_EQ(CheckRebuiltTopology(result, engine.ResultPolygons()), "");
    }
}

// Remove Overlap on the source, checked as CheckRun checks it.
void CheckRemoveOverlap(const COutline& source, int32_t flags, COutline& result, bool curves = true)
{
    CContourBooleanEngine engine;
    engine.KeepResultPolygons(true);
    WalkToPen(source, engine, 0);
    ASSERT_EQ(engine.RemoveOverlap(flags), 0);
    CheckRun(engine, result, curves);
}

// The union of a and b with normalised directions, checked likewise.
void CheckUnion(const COutline& a, const COutline& b, COutline& result)
{
    CContourBooleanEngine ea, eb;
    ea.KeepResultPolygons(true);
    WalkToPen(a, ea, 0);
    WalkToPen(b, eb, 0);
    ASSERT_EQ(ea.Union(eb, OVERLAP_FIX_ORIENTATION), 0);
    CheckRun(ea, result);
}

bool Fills(int32_t w, int32_t flags) { return flags & OVERLAP_EVEN_ODD ? (w & 1) != 0 : w != 0; }

// Distance from a point to the nearest input segment.
double Clearance(const std::vector<TestSegment>& segments, RealPoint p)
{
    double best = 1e18;
    for (const TestSegment& s : segments) best = std::min(best, DistanceToSegment(p, RealPoint(s.a), RealPoint(s.b)));
    return best;
}

TEST(BooleanProperties, RandomPolygons)
{
    struct Config {
        int contours, vertices, range, cases;
    };
    // Small boxes make collinear, coincident and touching pieces common.
    const Config configs[] = {{2, 6, 6, 150}, {3, 8, 20, 150}, {4, 12, 1000, 100}, {3, 16, 6000, 40}, {2, 40, 8000, 40}};
    std::mt19937 rng(20240611);
    for (const Config& config : configs) {
        for (int n = 0; n < config.cases; ++n) {
            const std::vector<Polygon> input = RandomPolygons(rng, config.contours, config.vertices, config.range);
            COutline source;
            for (const Polygon& p : input) AppendPolygon(source, p);
            const std::vector<TestSegment> inputSegments = SegmentsOf(input);
            for (int32_t flags : {0, 1, 2, 3}) {
                SCOPED_TRACE(Cat({Dump(source), " flags ", std::to_string(flags)}));
                COutline result;
                CheckRemoveOverlap(source, flags, result, false);
                const std::vector<Polygon> output = CollectPolygons(result).polygons;
                EXPECT_EQ(FindCrossing(SegmentsOf(output), true), "");

                // The fill at sample points away from the input's edges.
                const int step = std::max(1, config.range / 8);
                for (int y = -config.range; y <= config.range; y += step) {
                    for (int x = -config.range; x <= config.range; x += step) {
                        const int64_t x2 = 2 * int64_t{x} + 1, y2 = 2 * int64_t{y} + 1;
                        if (Clearance(inputSegments, RealPoint(x2 / 2.0, y2 / 2.0)) < 1.5) continue;
                        const bool before = Fills(WindingAt(input, x2, y2), flags);
                        const int32_t w = WindingAt(output, x2, y2);
                        EXPECT_EQ(before, Fills(w, flags)) << "at " << x2 / 2.0 << "," << y2 / 2.0;
                        if (flags & OVERLAP_FIX_ORIENTATION) {
                            EXPECT_TRUE(w == 0 || w == 1) << w;
                        }
                    }
                }
#ifdef MORVANE_HAVE_CLIPPER
                // Crossings move to whole units: the area is compared where
                // that is small against the polygons' size.
                if (flags == 2 && config.range >= 6000) {
                    std::vector<RealPolygon> real;
                    for (const Polygon& p : input) {
                        real.emplace_back();
                        for (IntPoint v : p) real.back().push_back(RealPoint(v));
                    }
                    const double expected = ClipperUnionArea(real);
                    EXPECT_NEAR(AreaOf(result), expected, 0.001 * expected);
                }
#endif
            }
        }
    }
#ifndef MORVANE_HAVE_CLIPPER
    GTEST_SKIP() << kNoClipper;
#endif
}

TEST(BooleanProperties, RandomCurvedContours)
{
    // Contours of lines, quadratic runs and cubics in a small box, so that
    // rebuilt curves pass close to other edges and loops are a few units
    // wide: alone, and united with a copy moved by a few units.
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> coordinate(-60, 60), kind(0, 3), count(3, 6), shift(-7, 7);
    for (int n = 0; n < 120; ++n) {
        COutline source;
        for (int contour = 0, contours = 1 + n % 3; contour < contours; ++contour) {
            Append(source, Move(coordinate(rng), coordinate(rng)));
            for (int k = 0, nodes = count(rng); k < nodes; ++k) {
                switch (kind(rng)) {
                case 0: Append(source, Line(coordinate(rng), coordinate(rng))); break;
                case 1: Append(source, Curve({coordinate(rng), coordinate(rng)}, {coordinate(rng), coordinate(rng)},
                                             {coordinate(rng), coordinate(rng)})); break;
                default:
                    Append(source, Off(coordinate(rng), coordinate(rng)));
                    Append(source, (kind(rng) == 0 ? Off : Line)(coordinate(rng), coordinate(rng)));
                    break;
                }
            }
        }
        COutline shifted;
        shifted.CopyNodes(source);
        shifted.OffsetNodes(-1, ShortPoint(static_cast<int16_t>(shift(rng)), static_cast<int16_t>(shift(rng))), 0, -1);
        for (int32_t flags : {0, 2, 3}) {
            SCOPED_TRACE(Cat({Dump(source), " flags ", std::to_string(flags)}));
            COutline result;
            CheckRemoveOverlap(source, flags, result);
        }
        SCOPED_TRACE(Cat({Dump(source), " united with ", Dump(shifted)}));
        COutline result;
        CheckUnion(source, shifted, result);
    }
}

TEST(BooleanProperties, FixtureGlyphs)
{
    for (const FixtureGlyph& g : FixtureGlyphs()) {
        SCOPED_TRACE(Cat({g.font, " ", g.name}));
        COutline result;
        CheckRemoveOverlap(*g.outline, OVERLAP_FIX_ORIENTATION, result);
#ifdef MORVANE_HAVE_CLIPPER
        const double expected = ClipperUnionArea(CollectPolygons(*g.outline).real);
        EXPECT_NEAR(AreaOf(result), expected, 0.001 * std::abs(expected));
#endif
    }
#ifndef MORVANE_HAVE_CLIPPER
    GTEST_SKIP() << kNoClipper;
#endif
}

TEST(BooleanProperties, FixtureGlyphsWithoutOverlapsComeBackIntact)
{
    // The Type 1 glyphs are drawn without overlaps; Remove Overlap without
    // normalising gives back the same contours, curves and all (in the
    // outline's normal form, largest first).
    // The contours as text, consecutive straight pieces along one line
    // joined (as the engine joins them).
    auto contours = [](const COutline& o) {
        std::vector<std::string> parts;
        const CollectedPolygons c = CollectPolygons(o);
        std::istringstream is(Dump(o));
        std::vector<std::vector<std::string>> tokens;
        std::string token;
        while (is >> token) {
            if (token[0] == 'M') tokens.emplace_back();
            tokens.back().push_back(token);
        }
        auto endOf = [](const std::string& t) {
            const size_t at = t.rfind('(');
            int x = 0, y = 0;
            std::sscanf(t.c_str() + at, "(%d,%d)", &x, &y);
            return IntPoint(x, y);
        };
        for (std::vector<std::string>& t : tokens) {
            for (size_t i = 1; i < t.size();) {
                const IntPoint a = endOf(t[i - 1]), p = endOf(t[i]);
                const bool closing = i + 1 == t.size();
                const IntPoint b = endOf(closing ? t[0] : t[i + 1]);
                if (t[i][0] == 'L' && (closing || t[i + 1][0] == 'L') && Orient(a, p, b) == 0 &&
                    int64_t{p.x - a.x} * (b.x - p.x) + int64_t{p.y - a.y} * (b.y - p.y) > 0) {
                    t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                ++i;
            }
            std::string joined;
            for (const std::string& part : t) joined += part + " ";
            parts.push_back(joined);
        }
        std::sort(parts.begin(), parts.end());
        return parts;
    };
    for (const FixtureGlyph& g : FixtureGlyphs()) {
        if (!g.cubic) continue;
        SCOPED_TRACE(Cat({g.font, " ", g.name}));
        COutline expected;
        RebuildOutline(*g.outline, 0, OutlineFilter::kNone, expected);
        COutline result;
        result.CopyNodes(*g.outline);
        ASSERT_EQ(RemoveOverlap(result, 0, 0), 0);
        // Equal, or within a unit where a glyph has a tiny overlap of its
        // own (at a sharp joint of Z003's calligraphic strokes).
        const std::vector<std::string> got = contours(result), want = contours(expected);
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            if (got[k] == want[k]) continue;
            auto numbers = [](const std::string& text, std::string& letters) {
                std::vector<int> v;
                for (size_t i = 0; i < text.size();) {
                    if (text[i] == '-' || std::isdigit(static_cast<unsigned char>(text[i]))) {
                        size_t used = 0;
                        v.push_back(std::stoi(text.substr(i), &used));
                        i += used;
                    } else {
                        letters += text[i++];
                    }
                }
                return v;
            };
            std::string lg, lw;
            const std::vector<int> ng = numbers(got[k], lg), nw = numbers(want[k], lw);
            EXPECT_EQ(lg, lw);
            ASSERT_EQ(ng.size(), nw.size()) << got[k] << "\n" << want[k];
            for (size_t i = 0; i < ng.size(); ++i) EXPECT_LE(std::abs(ng[i] - nw[i]), 1) << got[k] << "\n" << want[k];
        }
    }
}

TEST(BooleanProperties, FixtureGlyphsUnitedWithAShiftedCopy)
{
    for (const FixtureGlyph& g : FixtureGlyphs()) {
        SCOPED_TRACE(Cat({g.font, " ", g.name}));
        COutline shifted;
        shifted.CopyNodes(*g.outline);
        shifted.OffsetNodes(-1, ShortPoint(37, 23), 0, -1);
        COutline result;
        CheckUnion(*g.outline, shifted, result);
#ifdef MORVANE_HAVE_CLIPPER
        std::vector<RealPolygon> both = CollectPolygons(*g.outline).real;
        for (const RealPolygon& p : CollectPolygons(shifted).real) both.push_back(p);
        const double expected = ClipperUnionArea(both);
        EXPECT_NEAR(AreaOf(result), expected, 0.001 * std::abs(expected));
#endif
    }
#ifndef MORVANE_HAVE_CLIPPER
    GTEST_SKIP() << kNoClipper;
#endif
}

}  // namespace
}  // namespace morvane
