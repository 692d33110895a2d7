#pragma once
// Readable failure messages for the geometry value types.

#include <ostream>

#include "geometry/segments.h"

namespace morvane {

inline void PrintTo(const IntPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }

inline void PrintTo(const CubicSegment& c, std::ostream* os)
{
    for (const IntPoint& p : {c.p0, c.p1, c.p2, c.p3}) PrintTo(p, os);
}

inline void PrintTo(const QuadSegment& q, std::ostream* os)
{
    for (const IntPoint& p : {q.p0, q.p1, q.p2}) PrintTo(p, os);
}

}  // namespace morvane
