#pragma once
// The line pens: a straight stroke dragged from a start to an end point
// with rubber-band feedback, drawn with the broad nib (CNibLinePen) or the
// round nib (CRoundLinePen). The ends are snapped design points; Shift
// turns the drag to 15-degree steps.

#include <cstdint>

#include "editor/pens/drawpen.h"

namespace morvane {

class CStrokeGeometry;

// The cursor of the line pens.
constexpr uint32_t IDC_LINE_PEN = 20017;

class CLinePen : public CSpanPen, public CPenNib {
public:
    explicit CLinePen(CEditCanvas* canvas);

    void LoadCursor() override;
    // Ends the drawing and finishes the line (FinishLine).
    void OnLButtonUp(uint32_t flags, IntPoint point) override;

    // Only the style here.
    void DrawRubberBand(CDrawContext& dc) override;
    // Commits the nib's stroke; true when the glyph changed.
    virtual bool FinishLine(uint32_t flags);
    // The stroke of the two ends at half the nib width, committed.
    virtual bool CommitLine(uint32_t flags, CStrokeGeometry& geometry);
};

// The broad nib's straight stroke (pen kind 4): a parallelogram.
class CNibLinePen : public CLinePen {
public:
    using CLinePen::CLinePen;
    void DrawRubberBand(CDrawContext& dc) override;
    bool FinishLine(uint32_t flags) override;
};

// The round nib's straight stroke (pen kind 5): a band with ends by the
// cap style.
class CRoundLinePen : public CLinePen {
public:
    using CLinePen::CLinePen;
    void DrawRubberBand(CDrawContext& dc) override;
    bool FinishLine(uint32_t flags) override;
};

}  // namespace morvane
