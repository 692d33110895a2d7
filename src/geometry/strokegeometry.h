#pragma once
// The outline a drawing pen leaves on the paper: the centre line of a stroke
// (design points in drawing order) turned into closed contours written to a
// path sink. The broad nib sweeps a straight nib held at a fixed angle; the
// round nib offsets the centre line to both sides by the half width, with
// joins at sharp turns and round or square caps at the ends.
//
// The geometries do not call BeginPath or EndPath: the caller brackets the
// walk where its sink needs it (the boolean engine). They do not check that
// the contours they write are free of self-intersections; the boolean
// engine resolves overlaps.
//
// A real value v becomes an integer as ceil(v - 0.5) throughout.

#include <cstdint>

#include "geometry/pathsink.h"
#include "model/dynarray.h"
#include "model/types.h"

namespace morvane {

// Cap style bits: a round start, a round end; 0 cuts both ends square.
enum : int32_t {
    CAP_ROUND_START = 1,
    CAP_ROUND_END = 2,
};

// Join styles of the round nib at sharp turns.
enum : int32_t {
    JOIN_ROUND = 1,
    JOIN_MITER = 2,
    JOIN_MITER_WIDE = 3,
};

// The direction from origin to point turned to the nearest multiple of 15
// degrees (measured from +y towards +x), keeping its length rounded; a point
// equal to the origin is returned as it is.
IntPoint SnapDirection(IntPoint origin, IntPoint point);

class CStrokeGeometry {
public:
    CStrokeGeometry();
    CStrokeGeometry(const CStrokeGeometry&) = delete;
    CStrokeGeometry& operator=(const CStrokeGeometry&) = delete;
    virtual ~CStrokeGeometry() = default;

    // Empties the point list and appends the point.
    virtual void Begin(const IntPoint& p);
    // Appends the point.
    virtual void AddPoint(const IntPoint& p);
    // Writes the outline; 1 when something was written, 0 otherwise.
    virtual int WriteTo(CPathSink& sink) = 0;

    double HalfWidth() const { return halfWidth_; }
    void SetHalfWidth(double h) { halfWidth_ = h; }
    // Non-zero keeps the segments straight; 0 smooths the line with curves.
    int StraightSegments() const { return straight_; }
    void SetStraightSegments(int straight) { straight_ = straight; }
    const CDynArray<IntPoint>& Points() const { return points_; }

protected:
    // The point list without points that repeat the point before them.
    void DistinctPoints(CDynArray<IntPoint>& out) const;

    double halfWidth_ = 40.0;
    CDynArray<IntPoint> points_;
    int straight_ = 0;
};

// The broad nib: the area swept by a nib segment of the full width held at
// the angle given by its sine and cosine.
class CNibStroke : public CStrokeGeometry {
public:
    void SetNib(double sine, double cosine)
    {
        sine_ = sine;
        cosine_ = cosine;
    }
    double NibSine() const { return sine_; }
    double NibCosine() const { return cosine_; }

    // The offset from a point of the centre line to one nib end (the same
    // at every point).
    IntPoint NibOffset() const;

    // Fewer than two distinct points write nothing. Two give one
    // four-cornered contour; more are split into runs where the direction
    // of travel crosses the nib, one closed contour per run, consecutive
    // runs sharing their boundary point.
    int WriteTo(CPathSink& sink) override;

private:
    void WriteRun(CPathSink& sink, const CDynArray<IntPoint>& points, int32_t first, int32_t last, bool negate) const;

    double sine_ = 0.0;
    double cosine_ = 0.0;
};

// The round nib: the centre line offset to both sides, joined at sharp turns
// by the join style, with the ends capped by the cap style.
class CRoundStroke : public CStrokeGeometry {
public:
    CRoundStroke();

    void SetStyles(int32_t join, int32_t cap)
    {
        join_ = join;
        cap_ = cap;
    }
    int32_t JoinStyle() const { return join_; }
    int32_t CapStyle() const { return cap_; }

    // One distinct point writes a round dot of radius h when both caps are
    // round (two cubics, the contour left open) and nothing otherwise; two
    // or more write one closed contour.
    int WriteTo(CPathSink& sink) override;

private:
    // The offset to the right of a unit direction.
    IntPoint RightOffset(RealPoint u) const;
    // The cap's control vector along a unit direction.
    IntPoint CapControl(RealPoint u) const;
    void WriteDot(CPathSink& sink, const IntPoint& p) const;
    void WriteTwoPoints(CPathSink& sink, const IntPoint& p0, const IntPoint& p1) const;
    // One side of the stroke over the points in the given order; the first
    // side starts a contour, the return side continues from the end cap.
    void WalkSide(CPathSink& sink, const CDynArray<IntPoint>& points, bool first);
    void SideStep(CPathSink& sink, const IntPoint& c, bool last);
    void FlushSide(CPathSink& sink);

    CDynArray<IntPoint> side_;
    int32_t join_ = JOIN_ROUND;
    int32_t cap_ = CAP_ROUND_START | CAP_ROUND_END;

    // Walking state of one side.
    IntPoint previous_;   // the previous accepted point
    IntPoint sideStart_;  // where the current stretch of side begins
    IntPoint offsetEnd_;  // the offset of the previous accepted point along its segment
    RealPoint direction_;  // unit direction of the previous segment
};

}  // namespace morvane
