#pragma once
// The painter's walk over a glyph's nodes in view pixels: lines, cubic
// curves and quadratic runs through their implied on-curve midpoints, and
// the closing of each contour; drawn as segments or as direction marks only.

#include <cstdint>
#include <vector>

#include "model/glyph.h"
#include "model/mastercontext.h"
#include "render/drawcontext.h"

namespace morvane {

// A node of the view copy: its header, its points in view pixels ([0] the
// node, [1] and [2] a curve's controls) and its point [0] in font units.
struct ViewNode {
    uint16_t header = 0;
    IntPoint p[3];
    ShortPoint design;

    uint8_t Kind() const { return static_cast<uint8_t>(header & NODE_TYPE_MASK); }
};

// Every node of the glyph for the context (its master or blend), mapped to
// the view in 32 bits.
std::vector<ViewNode> BuildViewCopy(const CGlyph& glyph, const CMasterContext& context);

class COutlineWalk {
public:
    explicit COutlineWalk(CDrawContext& dc) : m_dc(dc) {}

    bool marksOnly = false;      // direction marks instead of segments
    bool closeArrows = false;    // an arrowhead where a contour closes
    bool openContours = false;   // contours ending in a line are left open
    bool forceClose = false;     // close even a contour of one segment
    bool quadMarkAtEnd = true;   // a closing quadratic's mark at its end
    IntPoint start;              // the contour's start

    void Move(IntPoint p)
    {
        m_dc.BeginContour(p.x, p.y);
        m_dc.MoveTo(p.x, p.y);
        start = p;
        m_pending = false;
    }

    // A line, curve or quadratic off-curve node.
    void Node(const ViewNode& n)
    {
        switch (n.Kind()) {
        case NODE_LINE:
            if (m_pending)
                Quad(m_control, n.p[0]);
            else if (marksOnly)
                m_dc.DirectionMarkLine(n.p[0].x, n.p[0].y, 8, false);
            else
                m_dc.LineTo(n.p[0].x, n.p[0].y);
            m_pending = false;
            break;
        case NODE_CURVE:
            if (marksOnly)
                m_dc.DirectionMarkCurve(n.p[1].x, n.p[1].y, n.p[2].x, n.p[2].y, n.p[0].x, n.p[0].y, 8, false);
            else
                m_dc.CurveTo(n.p[1].x, n.p[1].y, n.p[2].x, n.p[2].y, n.p[0].x, n.p[0].y);
            m_pending = false;
            break;
        case NODE_QOFFCURVE:
            if (m_pending)
                Quad(m_control, Midpoint(m_control, n.p[0]));
            m_control = n.p[0];
            m_pending = true;
            break;
        default:
            break;
        }
    }

    // Closes the contour back to its start.
    void Close()
    {
        if (marksOnly) {
            if (m_pending)
                m_dc.DirectionMarkQuad(m_control.x, m_control.y, start.x, start.y, 8, false);
            else
                m_dc.DirectionMarkLine(start.x, start.y, 8, false);
        } else if (m_pending) {
            IntPoint from = m_dc.CurrentPoint();
            m_dc.QuadTo(m_control.x, m_control.y, start.x, start.y);
            if (closeArrows) {
                m_dc.MoveTo(from.x, from.y);
                m_dc.DirectionMarkQuad(m_control.x, m_control.y, start.x, start.y, 8, quadMarkAtEnd);
            }
        } else if (!openContours) {
            m_dc.CloseContour(closeArrows, forceClose, -1);
        }
        m_pending = false;
    }

    // The implied on-curve point between two quadratic controls.
    static IntPoint Midpoint(IntPoint a, IntPoint b)
    {
        return IntPoint(Half(static_cast<int64_t>(a.x) + b.x), Half(static_cast<int64_t>(a.y) + b.y));
    }

private:
    // v / 2 rounded as ceil(v * 0.5 - 0.5): halves go down.
    static int32_t Half(int64_t v) { return static_cast<int32_t>(v >= 0 ? v / 2 : -((-v + 1) / 2)); }

    void Quad(IntPoint control, IntPoint end)
    {
        if (marksOnly)
            m_dc.DirectionMarkQuad(control.x, control.y, end.x, end.y, 8, false);
        else
            m_dc.QuadTo(control.x, control.y, end.x, end.y);
    }

    CDrawContext& m_dc;
    bool m_pending = false;
    IntPoint m_control;
};

}  // namespace morvane
