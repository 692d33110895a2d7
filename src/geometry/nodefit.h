#pragma once
// Fitting curves to runs of points: the incremental freehand fitter, the sink
// that writes its curves as nodes for every master, and the two operations
// that replace a run of outline nodes by fitted curves.

#include <cstdint>

#include "geometry/curvefit.h"
#include "geometry/pathsink.h"
#include "model/outline.h"

namespace morvane {

// Takes the points of a stroke one at a time, keeps the best cubic through
// the points since the last cut, and sends a finished cubic to the sink with
// CurveTo whenever the next point no longer fits (and at the last point).
// The cubics join at their end points; only the first uses the start
// direction and only a fit made for the last point the end direction.
class FreehandCurveFitter {
public:
    // Clears everything, error factor 10, and stores the sink.
    void Init(CPathSink* sink);
    // Starts a stroke at p. A direction that is given replaces the stored
    // one ((0, 0) leaves the handle free); null keeps it.
    void Start(const IntPoint& p, const IntPoint* startDirection, const IntPoint* endDirection);
    // Adds the next point; last is non-zero for the final point of the stroke.
    void AddPoint(const IntPoint& p, int last);

    // The allowance is factor * (L + 1 / (L + 2)) for a run of length L.
    void SetErrorFactor(double factor) { errorFactor_ = factor; }
    double ErrorFactor() const { return errorFactor_; }
    int32_t CurvesEmitted() const { return curvesEmitted_; }
    const CubicSegment& CurrentCurve() const { return currentCurve_; }
    // The last trial: its error and the length it fitted.
    double TrialError() const { return trial_.Error(); }
    double TrialLength() const { return trial_.FittedLength(); }

private:
    IntPoint startDirection_;
    IntPoint endDirection_;
    IntPoint freeDirection_;
    CPathSink* sink_ = nullptr;
    PolylineCubicFit fit_;
    PolylineCubicFit trial_;
    CubicSegment currentCurve_;
    CubicSegment trialCurve_;
    int32_t curvesEmitted_ = 0;
    double errorFactor_ = 10.0;
};

// Writes the curves it receives as nodes of an outline, for every master at
// once, each master displaced by its own offset. Only CurveTo and QuadTo
// write; the other operations do nothing. A failed append is recorded and
// reported by Error() and EndPath().
class CMasterOffsetSink : public CPathSink {
public:
    // offsets: one per master of the target; not owned.
    CMasterOffsetSink(COutline* target, const ShortPoint* offsets);

    void BeginPath() override {}
    void MoveTo(const IntPoint&) override {}
    // A quadratic off-curve node at the control, and, when the end is a
    // node, a line node at the end (the doubled coordinates halved).
    void QuadTo(const QuadSegment& q, int endIsNode) override;
    // A curve node (p3, p1, p2); p0 is the node before.
    void CurveTo(const CubicSegment& c) override;
    void LineSegmentTo(const LineSegment&) override {}
    void LineTo(const IntPoint&) override {}
    void ClosePath() override {}
    int EndPath() override { return error_; }

    int32_t Error() const { return error_; }

private:
    void Append(uint16_t header, const IntPoint* points, int32_t count);

    COutline* target_;
    const ShortPoint* offsets_;
    int32_t masters_;
    int32_t error_ = OUTLINE_OK;
};

// Replaces nodes first + 1 .. min(last, node count - 1) by one curve node
// per run, fitted in every master on its own. With keepStart the curve leaves
// node first in the direction the path arrived there, with keepEnd it
// arrives at the last node in the direction the path goes on. Returns 1, or
// 0 when the new node could not be added (the outline is then unchanged and
// its Error() tells why). first >= last changes nothing.
int32_t FitCubicToNodeRun(COutline& outline, int32_t first, int32_t last, int keepStart, int keepEnd);

// Runs the freehand fitter over point 0 of nodes first .. end (end =
// min(last, node count - 1)) in the chosen master and replaces nodes
// first + 1 .. end by the fitted curve nodes; master m gets every fitted
// point plus offsets[m]. A null direction leaves that handle free. Returns 1,
// or 0 when the new nodes could not be built or inserted (the outline is
// then unchanged). first >= last changes nothing.
int32_t FitCurvesToNodeRun(COutline& outline, int32_t master, const ShortPoint* offsets, int32_t first, int32_t last,
                           const ShortPoint* startDirection, const ShortPoint* endDirection);

}  // namespace morvane
