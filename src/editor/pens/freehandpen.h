#pragma once
// CFreehandPen: the pencil of the Contour tool (pen kind 3). The dragged
// line is fitted with cubic curves and becomes a new contour or, when the
// drag starts on the outline (a node or a point on a segment), replaces the
// part of that contour between the start and the release point. The merge
// mode plays no part: the pen edits the node list itself.

#include <cstdint>
#include <optional>
#include <string>

#include "editor/pens/freehandsplice.h"
#include "editor/pens/strokepen.h"

namespace morvane {

// The pen's cursor, and the one shown over the outline.
constexpr uint32_t IDC_FREEHAND_PEN = 20018;
constexpr uint32_t IDC_FREEHAND_ON_CONTOUR = 20003;

class CFreehandPen : public CStrokePen {
public:
    explicit CFreehandPen(CEditCanvas* canvas);

    void LoadCursor() override;
    // Starts the drag (ignored without a glyph); the start is hit-tested
    // unless MK_CONTROL is held.
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    // The cursor follows the outline under the pointer, then the stroke grows.
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    // Ends the drag: the end is hit-tested (a node of another contour counts
    // as none) and the stroke is put into the glyph.
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;
    void ApplyCursor() override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    void DrawSegment(int32_t index, ShortPoint p0, ShortPoint p1, CDrawContext& dc) override;
    // Puts the points into the glyph with the ends found at press and
    // release; MK_SHIFT makes the piece one cubic. True when it changed.
    bool FinishStroke(uint32_t flags) override;

    const FreehandEnds& Ends() const { return m_ends; }

private:
    // The node and parameter of a hit on the contour itself (a node or a
    // point on a segment), or nothing.
    std::optional<std::pair<int32_t, double>> HitContour(IntPoint view) const;

    FreehandEnds m_ends;
};

}  // namespace morvane
