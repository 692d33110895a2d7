#pragma once
// The two pens that build a drawing over several presses and finish it
// with a right click: CBezierPen (pen kind 8) places a path node by node,
// a drag at a press pulling a smooth curve out of the node and Tab turning
// the next segment between line and curve; the path is filled by the merge
// mode or stroked with the nib along its straight segments. CLassoSplitPen
// (pen kind 9) takes a polygon, clicked or dragged, and splits the outline
// along it: what lies inside becomes separate, selected contours.
//
// Both keep their drawing flag from the first press to the right click, so
// the Contour tool keeps dragging and receives the right click.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/pens/strokepen.h"
#include "model/outline.h"

namespace morvane {

constexpr uint32_t IDC_BEZIER_PEN = 20019;
constexpr uint32_t IDC_BEZIER_PATH_OPEN = 20020;
constexpr uint32_t IDC_LASSO_PEN = 225;

// A path node being placed: its kind (NODE_MOVE, NODE_LINE, NODE_CURVE),
// end point and, for a curve, its two control points.
struct PendingPathNode {
    uint8_t kind = NODE_MOVE;
    IntPoint end;
    IntPoint c1;
    IntPoint c2;
};

// The node that follows a path when the pointer is at p: a move node on an
// empty path; after a curve whose second control differs from its end e, a
// curve whose first control mirrors it through e (c2 = p); else a line.
PendingPathNode NextPendingNode(const COutline& path, IntPoint p);
// The pending node turned into a curve for Tab: c2 at its end; c1 mirrors
// the last curve's second control (unless `free`, or the last node is no
// such curve), else lies 30% of the way from the last node towards p.
void MakeCurveNode(const COutline& path, PendingPathNode& node, bool free);
// The press point dragged to c in fill mode at a line node: the last node
// (end e) becomes a curve from the node before (end v) with
// c1 = v + round(0.3 (e - v)) and c2 = 2e - c.
PendingPathNode PullCurveFromNode(const COutline& path, IntPoint c);
// Appends a node record to a one-master path.
void AppendPathNode(COutline& path, const PendingPathNode& node);

class CBezierPen : public CStrokePen {
public:
    explicit CBezierPen(CEditCanvas* canvas);

    void LoadCursor() override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    // Finishes the path.
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    // Tab switches the pending segment between line and curve.
    void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags) override;
    void ApplyCursor() override;
    void DrawFeedback(CDrawContext& dc) override;
    // The stroke of the path's node ends (straight segments).
    int EmitShape(CStrokeGeometry* source, CPathSink& sink) override;

    int32_t PathMode() const { return m_pathMode; }
    void SetPathMode(int32_t mode) { m_pathMode = mode; }
    int32_t NibShape() const { return m_nibShape; }
    void SetNibShape(int32_t shape) { m_nibShape = shape; }
    const COutline& Path() const { return m_path; }
    const PendingPathNode& Pending() const { return m_pending; }
    bool ButtonHeld() const { return m_held; }

private:
    IntPoint LastEnd() const;
    void Redraw();

    IntPoint m_press;
    IntPoint m_drag;
    PendingPathNode m_pending;
    COutline m_path{1};
    bool m_held = false;
    int32_t m_pathMode = 0;
    int32_t m_nibShape = NIB_ROUND;
};

// Splits the glyph's outline (one master) along the polygon: the outline
// minus the polygon stays, the part inside it is appended as selected
// contours. A polygon that encloses nothing of the outline changes
// nothing. Returns 0 or the code that stopped it (GEOM_ERR_SEVERAL_MASTERS
// for a glyph of several masters); on failure the glyph is unchanged.
int32_t SplitGlyphAlongLasso(CGlyph& glyph, const std::vector<IntPoint>& polygon);
std::string LassoFailureText(int32_t code);

class CLassoSplitPen : public CDrawPen {
public:
    explicit CLassoSplitPen(CEditCanvas* canvas);

    void LoadCursor() override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    // Splits the outline along the polygon.
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;

    const std::vector<IntPoint>& Polygon() const { return m_polygon; }

private:
    std::vector<IntPoint> m_polygon;
    bool m_held = false;
};

}  // namespace morvane
