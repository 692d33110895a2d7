#pragma once
// CStrokePen: the pens that collect the points of a freehand drag (design
// units, unsnapped) and turn them into an outline when the button is
// released; CNibPen draws with a broad nib held at a fixed angle,
// CNibPenVariant with a round nib.

#include <cstdint>
#include <vector>

#include "editor/pens/drawpen.h"

namespace morvane {

class CDrawContext;
class CStrokeGeometry;

// The cursor of the nib pens.
constexpr uint32_t IDC_NIB_PEN = 171;

class CStrokePen : public CDrawPen, public CPenNib {
public:
    // Room for 1000 points; width 40, a 45-degree nib, round caps at both
    // ends, round joins; merge mode MERGE_UNION.
    explicit CStrokePen(CEditCanvas* canvas);

    // Press: starts a drawing at the point (ignored while drawing). Move:
    // adds the point when it differs from the last. Release: ends the
    // drawing and finishes the stroke (FinishStroke).
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    // Every segment of the stroke so far.
    void DrawFeedback(CDrawContext& dc) override;

    // Empties the point list and appends the point.
    virtual void BeginPoints(ShortPoint p);
    // Appends the point and draws its segment on the canvas at once.
    virtual void AppendPoint(ShortPoint p);
    // Selects the feedback pen and brush; the nib pens draw the segment.
    virtual void DrawSegment(int32_t index, ShortPoint p0, ShortPoint p1, CDrawContext& dc);
    // Turns the points into the pen's shape and commits it; nothing here.
    // True when the glyph changed.
    virtual bool FinishStroke(uint32_t flags);
    // Feeds the points into the geometry (a point is passed when it lies
    // more than sqrt(8) view pixels from the last passed one; the last point
    // always) and commits it. True when the glyph changed.
    virtual bool CommitStroke(uint32_t flags, CStrokeGeometry& geometry);

    const std::vector<ShortPoint>& Points() const { return m_points; }
    ShortPoint LastPoint() const { return m_last; }
    int32_t JoinStyle() const { return m_joinStyle; }
    void SetJoinStyle(int32_t join) { m_joinStyle = join; }

protected:
    // The points of a segment in view pixels.
    void SegmentToView(ShortPoint p0, ShortPoint p1, IntPoint& v0, IntPoint& v1) const;

private:
    std::vector<ShortPoint> m_points;
    ShortPoint m_last;
    int32_t m_joinStyle = 1;
};

// The broad nib (pen kind 2).
class CNibPen : public CStrokePen {
public:
    explicit CNibPen(CEditCanvas* canvas);
    void LoadCursor() override;
    // The nib swept along the segment: a quadrilateral.
    void DrawSegment(int32_t index, ShortPoint p0, ShortPoint p1, CDrawContext& dc) override;
    // Commits a CNibStroke at the pen's nib angle.
    bool FinishStroke(uint32_t flags) override;
};

// The round nib (pen kind 1).
class CNibPenVariant : public CStrokePen {
public:
    explicit CNibPenVariant(CEditCanvas* canvas);
    void LoadCursor() override;
    // A band of the nib's width between round ends.
    void DrawSegment(int32_t index, ShortPoint p0, ShortPoint p1, CDrawContext& dc) override;
    // Commits a CRoundStroke with the pen's join and cap styles.
    bool FinishStroke(uint32_t flags) override;
};

}  // namespace morvane
