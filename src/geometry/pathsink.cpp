/*
 * Reduces a straight piece to a LineTo its second point.
 */
#include "geometry/pathsink.h"

namespace morvane {

// The first point is dropped, so the pen must already be there.
void CPathSink::LineSegmentTo(const LineSegment& s) { LineTo(IntPoint(s.x1, s.y1)); }

}  // namespace morvane
