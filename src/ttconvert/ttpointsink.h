#pragma once
// CTrueTypePointSink: the last sink of the outline walk of a simple glyph's
// TrueType output. It receives the contours, already quadratic, and turns
// each closed contour into TrueType points (on-curve and off-curve) handed to
// the glyph record as one contour.

#include <cstdint>
#include <functional>
#include <span>

#include "geometry/pathsink.h"
#include "model/dynarray.h"
#include "model/ttpoint.h"

namespace morvane {

class CTrueTypePointSink : public CPathSink {
public:
    // Receives each contour of more than one point (the glyph record's
    // AddContour).
    using ContourTarget = std::function<void(std::span<const TTPoint>)>;

    explicit CTrueTypePointSink(ContourTarget target);

    void BeginPath() override {}
    void MoveTo(const IntPoint& p) override { LineTo(p); }
    // The control point as off-curve; the end point as on-curve when it is a
    // node (an implied midpoint comes with the next piece). Both halved.
    void QuadTo(const QuadSegment& q, int endIsNode) override;
    // Cubic pieces are not expected here: only the end point is kept.
    void CurveTo(const CubicSegment& c) override { LineTo(c.p3); }
    void LineSegmentTo(const LineSegment& s) override { LineTo(IntPoint(s.x1, s.y1)); }
    void LineTo(const IntPoint& p) override { Append(p, true); }
    void ClosePath() override;
    int EndPath() override { return 0; }

    // Points of the contour being collected.
    int32_t PendingCount() const { return points_.Count(); }

private:
    void Append(const IntPoint& p, bool onCurve);

    ContourTarget target_;
    CDynArray<TTPoint> points_;
};

}  // namespace morvane
