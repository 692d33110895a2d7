#pragma once
// Two-way distances between a curve and its approximation, by dense sampling.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/quadconvert.h"

namespace morvane::testing {

struct ChainPoint {
    IntPoint p;
    bool onCurve;
};

// A point chain (first point on-curve; two off-curve points imply their
// midpoint) as quadratic pieces; a straight piece has its control midway.
struct QuadPiece {
    RealPoint a, k, b;
    RealPoint At(double t) const
    {
        const double mt = 1.0 - t;
        return a * (mt * mt) + k * (2.0 * t * mt) + b * (t * t);
    }
};

inline std::vector<QuadPiece> ChainPieces(const std::vector<ChainPoint>& chain)
{
    std::vector<QuadPiece> out;
    RealPoint on(chain.front().p);
    for (size_t i = 1; i < chain.size(); ++i) {
        const RealPoint p(chain[i].p);
        if (chain[i].onCurve) {
            if (chain[i - 1].onCurve) out.push_back({on, (on + p) * 0.5, p});
            on = p;
            continue;
        }
        const RealPoint next(chain[i + 1].p);
        const RealPoint end = chain[i + 1].onCurve ? next : (p + next) * 0.5;
        out.push_back({on, p, end});
        on = end;
    }
    return out;
}

// The distance from p to a parametric curve on [0, 1]: the nearest of n + 1
// samples, refined by a ternary search over the steps beside it.
template <typename At>
double CurveDistance(RealPoint p, const At& at, int n)
{
    int best = 0;
    double bestD = SquaredLength(at(0.0) - p);
    for (int i = 1; i <= n; ++i) {
        const double d = SquaredLength(at(static_cast<double>(i) / n) - p);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    double lo = std::max(0.0, (best - 1.0) / n), hi = std::min(1.0, (best + 1.0) / n);
    for (int iter = 0; iter < 30; ++iter) {
        const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
        if (SquaredLength(at(m1) - p) < SquaredLength(at(m2) - p))
            hi = m2;
        else
            lo = m1;
    }
    return std::sqrt(std::min(bestD, SquaredLength(at((lo + hi) / 2.0) - p)));
}

// The largest distance between the cubic and the chain, either way, from
// samples points on the cubic and 16 per piece of the chain.
inline double ChainDeviation(const CubicSegment& c, const std::vector<ChainPoint>& chain, int samples = 128)
{
    const RealCubic rc(c);
    const std::vector<QuadPiece> pieces = ChainPieces(chain);
    auto cubicAt = [&](double t) { return rc.PointAt(t); };
    std::vector<RealPoint> cubicSamples;
    for (int i = 0; i <= samples; ++i) cubicSamples.push_back(rc.PointAt(static_cast<double>(i) / samples));
    double worst = 0.0;
    // Chain to cubic.
    for (const QuadPiece& q : pieces)
        for (int j = 0; j <= 16; ++j) worst = std::max(worst, CurveDistance(q.At(j / 16.0), cubicAt, samples));
    // Cubic to chain: only the pieces whose samples come near are refined.
    std::vector<std::vector<RealPoint>> pieceSamples;
    std::vector<double> spacing;
    for (const QuadPiece& q : pieces) {
        std::vector<RealPoint> ps;
        double gap = 0.0;
        for (int j = 0; j <= 16; ++j) {
            ps.push_back(q.At(j / 16.0));
            if (j) gap = std::max(gap, std::sqrt(SquaredLength(ps[j] - ps[j - 1])));
        }
        pieceSamples.push_back(std::move(ps));
        spacing.push_back(gap);
    }
    std::vector<double> coarse(pieces.size());
    for (const RealPoint& p : cubicSamples) {
        double best = 1e300;
        for (size_t i = 0; i < pieces.size(); ++i) {
            double d = 1e300;
            for (const RealPoint& s : pieceSamples[i]) d = std::min(d, SquaredLength(s - p));
            coarse[i] = std::sqrt(d);
            best = std::min(best, coarse[i]);
        }
        double exact = best;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (coarse[i] - spacing[i] <= best)
                exact = std::min(exact, CurveDistance(p, [&](double t) { return pieces[i].At(t); }, 16));
        worst = std::max(worst, exact);
    }
    return worst;
}

}  // namespace morvane::testing
