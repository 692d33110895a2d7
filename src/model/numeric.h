#pragma once
// Small numeric helpers shared by the geometry and the painters.

#include <cstdint>

namespace morvane {

// The real roots of a*t^2 + b*t + c = 0 in ascending order and their number
// (0, 1 or 2). Both outputs are zeroed first.
int QuadraticRoots(double out[2], double a, double b, double c);

// The roots of QuadraticRoots that lie in [0, 1], in ascending order.
int QuadraticRootsInUnitRange(double out[2], double a, double b, double c);

}  // namespace morvane
