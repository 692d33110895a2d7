/*
 * Solves quadratics, treating a zero leading coefficient as a linear equation, and filters the
 * roots to the unit range.
 */
#include "model/numeric.h"

#include <cmath>

namespace morvane {

int QuadraticRoots(double out[2], double a, double b, double c)
{
    out[0] = out[1] = 0.0;
    if (a == 0.0) {
        if (b == 0.0) return 0;
        out[0] = -c / b;
        return 1;
    }
    // For 2t^2 - 6t + 4, p is 1.5 and d is 2.25 - 2 = 0.25, giving roots 1 and 2.
    double p = -b / (2.0 * a);
    double d = p * p - c / a;
    if (d > 0.0) {
        double s = std::sqrt(d);
        out[0] = p - s;
        out[1] = p + s;
        return 2;
    }
    if (d == 0.0) {
        out[0] = p;
        return 1;
    }
    return 0;
}

int QuadraticRootsInUnitRange(double out[2], double a, double b, double c)
{
    int n = QuadraticRoots(out, a, b, c);
    auto inside = [](double t) { return t >= 0.0 && t <= 1.0; };  // NaN is outside
    // The upper root is dropped first. If the lower one is outside too, the upper one moves into
    // its place: -1 and 0.5 become 0.5 alone.
    if (n == 2 && !inside(out[1])) n = 1;
    if (inside(out[0])) return n;
    if (n == 2) out[0] = out[1];
    return n > 0 ? n - 1 : 0;
}

}  // namespace morvane
