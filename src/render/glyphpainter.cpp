// The outline of a glyph as the edit canvas shows it: components, outline,
// connection marks, control vectors, node markers and the active node's
// handles; the direction and contour-start feedback of the contour tools,
// the printed nodes and the text layout of the metrics windows.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "geometry/bounds.h"
#include "model/font.h"
#include "model/fontutil.h"
#include "model/viewflags.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"
#include "render/painterwalk.h"

namespace morvane {

namespace {

// Halves round down: 2.5 gives ceil(2.0) = 2 and -2.5 gives ceil(-3.0) = -3, so a tie moves the
// same way on both sides of zero.
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// A point a fraction of the way from a towards b, each coordinate rounded.
IntPoint Towards(IntPoint a, IntPoint b, double fraction)
{
    // With a.x = 10, b.x = 20 and fraction 0.3 the result is 10 + Round(3.0) = 13.
    return IntPoint(a.x + Round(fraction * (b.x - a.x)), a.y + Round(fraction * (b.y - a.y)));
}

void Line(CDrawContext& dc, IntPoint a, IntPoint b)
{
    dc.MoveTo(a.x, a.y);
    dc.LineTo(b.x, b.y);
}

// The control vectors with the selected pen: each curve handle over the
// two thirds nearest its control point, the legs of quadratic runs whole.
void DrawControlVectors(CDrawContext& dc, const std::vector<ViewNode>& nodes)
{
    // Set once a quadratic off-curve point has been read; the leg from it to the on-curve point
    // that ends the run is still to be drawn.
    bool pending = false;
    IntPoint start;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ViewNode& n = nodes[i];
        IntPoint prev = i > 0 ? nodes[i - 1].p[0] : IntPoint();
        switch (n.Kind()) {
        case NODE_LINE:
            if (pending)
                Line(dc, prev, n.p[0]);
            pending = false;
            break;
        case NODE_MOVE:
            // A run that reaches the end of its contour ends at the contour's own start point.
            // This has to happen before start takes the point of the new contour.
            if (i > 0 && pending)
                Line(dc, prev, start);
            pending = false;
            start = n.p[0];
            break;
        case NODE_CURVE:
            // p[1] is the handle of the previous node and p[2] that of the curve's own end point.
            // With prev.x = 0 and p[1].x = 90 the stroke runs from 90 to 30, leaving the third
            // next to the node free.
            Line(dc, n.p[1], IntPoint(prev.x + (n.p[1].x - prev.x) / 3, prev.y + (n.p[1].y - prev.y) / 3));
            Line(dc, n.p[2], IntPoint(n.p[0].x + (n.p[2].x - n.p[0].x) / 3, n.p[0].y + (n.p[2].y - n.p[0].y) / 3));
            break;
        case NODE_QOFFCURVE:
            // Consecutive off-curve points are joined to each other, so a run shows as one
            // polyline from its first on-curve point.
            Line(dc, prev, n.p[0]);
            pending = true;
            break;
        default:
            break;
        }
    }
    // No move follows the last contour, so its open run is closed here.
    if (!nodes.empty() && pending)
        Line(dc, nodes.back().p[0], start);
}

// One cell of the node-marker strip at a view point: its mask, then its
// image. The strip is selected in the memory context by the caller.
void NodeMarker(CDrawContext& dc, CGdiBitmap* strip, IntPoint p, int32_t sourceX, int32_t band)
{
    // The 5 by 5 cell is centred on p. The AND with the mask row at y = 5 blackens the marker's
    // pixels, then the OR lays the image over them; the other order would lose the image.
    dc.BlitBitmap(strip, p.x - 2, p.y - 2, 5, 5, sourceX, 5, SRCAND);
    // Band 0 is the image row at y = 0 and band 2 the one at y = 10; row 1 is the mask.
    dc.BlitBitmap(strip, p.x - 2, p.y - 2, 5, 5, sourceX, band * 5, SRCPAINT);
}

// The colour the outlines of master number n are drawn in beside the edited
// master: the entries of the default system palette.
COLORREF MasterColour(int32_t number)
{
    // COLORREF values are 0xBBGGRR, so 0x0000FF is red and 0xFF0000 blue.
    static const COLORREF kPalette[17] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                          0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
                                          0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000};
    // The unsigned cast keeps the index in range for a negative number as well; 18 wraps round to
    // entry 1.
    return kPalette[static_cast<uint32_t>(number) % 17u];
}

// The drawing of a component glyph: the same master, weights and mapping,
// nothing of the flags.
CMasterContext ComponentContext(const CMasterContext& context)
{
    // The view flags stay at their defaults, which keeps node markers, vectors and highlights out
    // of a component. The weights and mapping are shared pointers into the caller's data, so the
    // copy must not outlive them.
    CMasterContext copy;
    copy.masterIndex = context.masterIndex;
    copy.weights = context.weights;
    copy.mapping = context.mapping;
    copy.gridX = 100;
    copy.gridY = 100;
    copy.ResetBounds();
    return copy;
}

}  // namespace

// Gives one entry per node in glyph order, so an index into the result is also a node index of the
// glyph. The callers rely on this when they use the active node or ask the glyph for a contour's
// start or end.
std::vector<ViewNode> BuildViewCopy(const CGlyph& glyph, const CMasterContext& context)
{
    std::vector<ViewNode> nodes;
    const int32_t count = glyph.NodeCount(), masters = glyph.MasterCount();
    nodes.reserve(static_cast<size_t>(count));
    // Blended in font units first, then mapped in 32 bits, so that a view
    // zoomed far in keeps its coordinates.
    CMasterContext design = context;
    // GetNodePoints hands back points packed into 16-bit halves, which hold font units but not the
    // coordinates of a strongly enlarged view.
    design.mapping = nullptr;
    const OutlineNode* node = glyph.NodeAt(0);
    // The step from one node to the next depends on the number of masters, so the nodes are walked
    // with Next and not indexed as an array.
    for (int32_t i = 0; i < count; ++i, node = node->Next(masters)) {
        uint32_t packed[kNodePointBuffer];
        design.GetNodePoints(node, packed, masters);
        ViewNode v;
        v.header = node->header;
        // The unmapped position is kept for the coincidence test of the node markers. Two nodes
        // that merely share a pixel at a small zoom still differ here.
        v.design = ShortPoint::FromPacked(packed[0]);
        for (int j = 0; j < 3; ++j) {
            ShortPoint s = ShortPoint::FromPacked(packed[j]);
            v.p[j] = context.mapping != nullptr ? IntPoint(context.mapping->XToView(s.x), context.mapping->YToView(s.y))
                                                : IntPoint(s.x, s.y);
        }
        nodes.push_back(v);
    }
    return nodes;
}

// Returns a pixel offset into the marker strip, five pixels per cell, and not a cell number.
// Unlisted kinds get the line marker.
int32_t CGlyphPainter::NodeMarkerColumn(uint8_t kind)
{
    switch (kind) {
    case NODE_CURVE:
        return MARKER_CURVE * 5;
    case NODE_MOVE:
        return MARKER_START * 5;
    case NODE_QOFFCURVE:
        return MARKER_QUAD * 5;
    default:
        return MARKER_LINE * 5;
    }
}

// The points come in the order start, end, first control, second control; previousHeader belongs
// to the start and header to the end. Each mark stands beside its node, square to the handle
// there, on the side the curve turns away from.
void CGlyphPainter::DrawConnectionMarks(const IntPoint points[4], CDrawContext& dc, uint16_t previousHeader,
                                        uint16_t header)
{
    // Returns a cell number for BlitBitmapCell, without the factor of five that NodeMarkerColumn
    // applies.
    auto column = [](uint16_t h) -> uint32_t {
        switch (h & NODE_CONNECTION_MASK) {
        case NODE_SMOOTH:
            return MARKER_SMOOTH;
        case NODE_FIXED:
            return MARKER_FIXED;
        default:
            return MARKER_SHARP;
        }
    };
    auto sign = [](int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    CGdiBitmap* strip = BitmapSlot(GDI_BMP_283);
    // A stroke of at most 7 pixels square to the handle d, on side s, from
    // the node to the mark.
    auto mark = [&](IntPoint at, double dx, double dy, int s, uint32_t cell) {
        double length = std::sqrt(dx * dx + dy * dy);
        double t = std::min(length, 7.0);
        // The unit normal of the handle. For dx = 10, dy = 0 and s = 1 it is (0, -1), and the tip
        // lies 7 pixels above the node. A handle of length zero gives a zero normal, which avoids
        // the division and leaves the mark on the node.
        double nx = length > 0 ? dy / length : 0.0, ny = length > 0 ? -dx / length : 0.0;
        IntPoint tip(at.x + Round(t * s * nx), at.y + Round(t * s * ny));
        dc.SelectPen(PenSlot(GDI_PEN_LIGHTGREY));
        dc.MoveTo(at.x, at.y);
        dc.LineTo(tip.x, tip.y);
        dc.BlitBitmapCell(strip, tip.x, tip.y, 5, 5, cell, SRCINVERT, 0x22);
    };
    const IntPoint start = points[0], end = points[1], c1 = points[2], c2 = points[3];
    // The sign of the cross product tells on which side of the end handle c1 lies, and the mark
    // goes to the other side. It is 0 when c1, c2 and the end are in line, and the mark then sits
    // on the node. The products are 64 bits wide because two view distances multiplied can exceed
    // 32 bits.
    int endSide = sign(static_cast<int64_t>(end.x - c2.x) * (c1.y - c2.y) -
                       static_cast<int64_t>(end.y - c2.y) * (c1.x - c2.x));
    mark(end, static_cast<double>(end.x) - c2.x, static_cast<double>(end.y) - c2.y, endSide, column(header));
    // A curve before this one marks the shared point itself.
    if ((previousHeader & NODE_TYPE_MASK) == NODE_CURVE)
        return;
    // The same test at the start node, with c2 as the point the mark keeps away from.
    int startSide = sign(static_cast<int64_t>(c2.y - start.y) * (start.x - c1.x) -
                         static_cast<int64_t>(c2.x - start.x) * (start.y - c1.y));
    mark(start, static_cast<double>(start.x) - c1.x, static_cast<double>(start.y) - c1.y, startSide,
         column(previousHeader));
}

// Draws in layers, later ones over earlier ones: components, connection marks, vectors and
// handles, outline, node markers, active node. A null pen selects the standard pens; full admits
// the active node's parts, which components and the other masters do without.
void CGlyphPainter::DrawOutline(const CMasterContext& context, CDrawContext& dc, CGdiPen* pen,
                                const GlyphList& glyphs, bool full) const
{
    if (m_glyph == nullptr || dc.DC() == nullptr)
        return;
    const uint32_t flags = context.viewFlags;
    // 1. Components, in grey dots unless a pen is given; their own
    // components are not drawn.
    const ComponentArray* components = m_glyph->Components();
    if (components != nullptr && !glyphs.IsNull() && !(flags & VIEW_NO_COMPONENTS)) {
        // One flagless context serves all components, so they show as bare outlines.
        CMasterContext partContext = ComponentContext(context);
        for (int32_t i = 0; i < components->Count(); ++i) {
            // The built glyph is owned by this pass of the loop and goes at its end. The empty
            // glyph list handed to its painter is what stops the drawing after one level of
            // nesting.
            std::unique_ptr<CGlyph> part = components->Data()[i].BuildGlyph(glyphs);
            if (part)
                CGlyphPainter(part.get(), part->MasterCount())
                    .DrawOutline(partContext, dc, pen != nullptr ? pen : PenSlot(GDI_PEN_GREYDOT), GlyphList(), false);
        }
    }
    // Comes after the components, which are therefore shown even when the outline is switched off,
    // and before the state is saved, so nothing has to be restored.
    if (flags & VIEW_NO_OUTLINE)
        return;

    // Paired with the RestoreState at the end. DrawOutlineLayer passes a local pen and needs it
    // deselected again when this method returns.
    dc.SaveState();
    CGdiPen* outlinePen = pen;
    // In preview the outline is still walked, but with a null pen. Segments between two selected
    // nodes turn red even then if the highlight flag is set.
    if (outlinePen == nullptr)
        outlinePen = (flags & VIEW_PREVIEW) ? GetStockPen(NULL_PEN) : PenSlot(GDI_PEN_BLACK);
    dc.OpenMemoryDC();
    const std::vector<ViewNode> nodes = BuildViewCopy(*m_glyph, context);
    const int32_t count = static_cast<int32_t>(nodes.size());
    auto previousPoint = [&](int32_t i) { return i > 0 ? nodes[static_cast<size_t>(i) - 1].p[0] : IntPoint(); };

    // 4. Connection marks of the curve nodes.
    if (flags & VIEW_CONNECTIONS) {
        dc.SaveState();
        for (int32_t i = 0; i < count; ++i) {
            const ViewNode& n = nodes[static_cast<size_t>(i)];
            if (n.Kind() != NODE_CURVE)
                continue;
            IntPoint points[4] = {previousPoint(i), n.p[0], n.p[1], n.p[2]};
            DrawConnectionMarks(points, dc, i > 0 ? nodes[static_cast<size_t>(i) - 1].header : 0, n.header);
        }
        dc.RestoreState();
    }

    // 5, 6. Control vectors.
    dc.SaveState();
    dc.SelectPen(PenSlot(GDI_PEN_LIGHTGREY));
    // Drawing a pixel twice in this mode brings back what was there, so vectors cancel out where
    // they overlap.
    dc.SetRop2(R2_NOTXORPEN);
    if (flags & VIEW_CONTROL_VECTORS)
        DrawControlVectors(dc, nodes);

    // 7. The active node's handles, when the control vectors are not shown.
    dc.SetRop2(R2_COPYPEN);
    // Part 0 stands for the node itself, any other value for a handle of the curve that ends in
    // it. Without edit data there is no active node.
    const int32_t active = m_edit ? m_edit->activeNode : -1, part = m_edit ? m_edit->activePart : 0;
    // The range test covers an active index that no longer fits the glyph's node count.
    const bool hasActive = full && active >= 0 && active < count;
    int32_t previousIndex = -1;
    if (hasActive) {
        if (active == 0)
            previousIndex = count - 1;
        else if (nodes[static_cast<size_t>(active)].Kind() == NODE_MOVE)
            previousIndex = m_glyph->ContourEnd(active);
        else
            previousIndex = active - 1;
    }
    // Null when the active node is the last one. It may also be the move of the next contour, so
    // its kind is checked before its points are used.
    const ViewNode* next = hasActive && active < count - 1 ? &nodes[static_cast<size_t>(active) + 1] : nullptr;
    // The control vectors already include these handles.
    if (hasActive && !(flags & VIEW_CONTROL_VECTORS)) {
        const ViewNode& a = nodes[static_cast<size_t>(active)];
        // For the node itself the two handles that meet in it are drawn: p[2] of its own curve and
        // p[1] of the curve that follows. Each runs from its control point to 30 percent of the
        // way out from the node.
        if (part == 0) {
            if (a.Kind() == NODE_CURVE)
                Line(dc, a.p[2], Towards(a.p[0], a.p[2], 0.3));
            if (next != nullptr && next->Kind() == NODE_CURVE)
                Line(dc, next->p[1], Towards(a.p[0], next->p[1], 0.3));
        } else if (a.Kind() == NODE_CURVE) {
            // With a handle active, both handles of this one curve are drawn, the first of them
            // starting from the previous node.
            Line(dc, a.p[2], Towards(a.p[0], a.p[2], 0.3));
            if (previousIndex >= 0 && previousIndex < count) {
                IntPoint prev = nodes[static_cast<size_t>(previousIndex)].p[0];
                Line(dc, a.p[1], Towards(prev, a.p[1], 0.3));
            }
        }
    }
    dc.RestoreState();

    // 8. The outline; a segment between two selected nodes in red.
    const bool arrows = (flags & VIEW_DIRECTION_ARROWS) != 0;
    const bool highlight = (flags & VIEW_SELECTION_HIGHLIGHT) != 0;
    CGdiPen* red = PenSlot(GDI_PEN_RED);
    // Takes the headers of a segment's two ends; one selected end is not enough for red.
    auto segmentPen = [&](uint16_t a, uint16_t b) {
        return highlight && (a & NODE_SELECTED) && (b & NODE_SELECTED) ? red : outlinePen;
    };
    COutlineWalk walk(dc);
    walk.closeArrows = arrows;
    walk.openContours = (flags & VIEW_OPEN_CONTOURS) != 0;
    dc.BeginContour(0, 0);
    // Header of the current contour's move, needed to choose the pen of the closing segment from
    // the last node back to the first.
    uint16_t firstHeader = 0;
    for (int32_t i = 0; i < count; ++i) {
        const ViewNode& n = nodes[static_cast<size_t>(i)];
        uint16_t previousHeader = i > 0 ? nodes[static_cast<size_t>(i) - 1].header : 0;
        if (n.Kind() == NODE_MOVE) {
            // A move first closes the contour before it, while firstHeader still belongs to that
            // contour. The first node has none to close.
            if (i > 0) {
                dc.SelectPen(segmentPen(previousHeader, firstHeader));
                walk.Close();
            }
            firstHeader = n.header;
            walk.Move(n.p[0]);
            continue;
        }
        dc.SelectPen(segmentPen(previousHeader, n.header));
        walk.Node(n);
    }
    // The last contour has no move after it to close it.
    if (count > 0) {
        dc.SelectPen(segmentPen(nodes.back().header, firstHeader));
        walk.Close();
    }

    // 9. Node markers: hollow for selected nodes, the coincident variant for
    // a node on the previous node's point.
    CGdiBitmap* strip = BitmapSlot(GDI_BMP_283);
    // Done outside the flag test because the active node's markers below need the strip as well.
    dc.SelectMemoryBitmap(strip);
    if (flags & VIEW_NODES) {
        ShortPoint previousDesign;
        for (int32_t i = 0; i < count; ++i) {
            const ViewNode& n = nodes[static_cast<size_t>(i)];
            int32_t base = highlight && (n.header & NODE_SELECTED) ? MARKER_SELECTED : 0;
            // Compared in font units, so the zoom does not matter. A move never gets the
            // coincident image, but its position still counts for the node after it.
            int32_t band = n.design == previousDesign ? 2 : 0;
            previousDesign = n.design;
            switch (n.Kind()) {
            case NODE_LINE:
                NodeMarker(dc, strip, n.p[0], (base + MARKER_LINE) * 5, band);
                break;
            case NODE_MOVE:
                NodeMarker(dc, strip, n.p[0], (base + MARKER_START) * 5, 0);
                break;
            case NODE_CURVE:
                NodeMarker(dc, strip, n.p[0], (base + MARKER_CURVE) * 5, band);
                if (flags & VIEW_CONTROL_VECTORS) {
                    NodeMarker(dc, strip, n.p[1], MARKER_CONTROL * 5, 0);
                    NodeMarker(dc, strip, n.p[2], MARKER_CONTROL * 5, 0);
                }
                break;
            case NODE_QOFFCURVE:
                NodeMarker(dc, strip, n.p[0], (base + MARKER_QUAD) * 5, band);
                break;
            default:
                break;
            }
        }
    }

    // 10. The active node's markers and handle ends.
    if (hasActive) {
        const ViewNode& a = nodes[static_cast<size_t>(active)];
        // With all nodes shown, these markers are already on the canvas.
        if (!(flags & VIEW_NODES)) {
            NodeMarker(dc, strip, a.p[0], NodeMarkerColumn(a.Kind()), 0);
            if (part != 0 && previousIndex >= 0 && previousIndex < count) {
                const ViewNode& p = nodes[static_cast<size_t>(previousIndex)];
                NodeMarker(dc, strip, p.p[0], NodeMarkerColumn(p.Kind()), 0);
            }
        }
        // Marks the far ends of the same handles that step 7 draws: p[2] in both cases, then p[1]
        // of this curve or of the next one, depending on the part.
        if (a.Kind() == NODE_CURVE) {
            NodeMarker(dc, strip, a.p[2], MARKER_CONTROL * 5, 0);
            if (part != 0)
                NodeMarker(dc, strip, a.p[1], MARKER_CONTROL * 5, 0);
        }
        if (part == 0 && next != nullptr && next->Kind() == NODE_CURVE)
            NodeMarker(dc, strip, next->p[1], MARKER_CONTROL * 5, 0);
    }
    dc.CloseMemoryDC();
    dc.RestoreState();
}

// The other masters come first, each in its own colour, and the edited master last, so that it
// lies on top.
void CGlyphPainter::DrawOutlineLayer(const CMasterContext& context, CDrawContext& dc,
                                     const MasterPosition* masterNumbers, const GlyphList& glyphs) const
{
    if (m_glyph == nullptr)
        return;
    if (m_masterCount > 1) {
        for (int32_t i = 0; i < std::min<int32_t>(m_masterCount, kMaxMasters); ++i) {
            // ShownMasters is a bit mask with bit i for master i.
            if (i == context.masterIndex || !(context.ShownMasters() & (1u << i)))
                continue;
            // Without a number table master i counts as i + 1, so master 0 takes palette entry 1.
            // A given table needs an entry for each master drawn.
            CGdiPen pen{PS_SOLID, 1, MasterColour(masterNumbers != nullptr ? masterNumbers[i].number : i + 1)};
            CMasterContext other = ComponentContext(context);
            other.masterIndex = i;
            // Without weights the drawing is that of the single master i and not of a blend.
            other.weights = nullptr;
            // Every drawing with the pen restores the state it found, so the
            // pen is no longer selected when it goes.
            DrawOutline(other, dc, &pen, glyphs, false);
        }
    }
    DrawOutline(context, dc, nullptr, glyphs, true);
}

void CGlyphPainter::DrawContourDirection(const CMasterContext& context, CDrawContext& dc, CGdiPen* pen) const
{
    if (m_glyph == nullptr || dc.DC() == nullptr)
        return;
    dc.SaveState();
    dc.SelectPen(pen != nullptr ? pen : PenSlot(GDI_PEN_OUTLINE));
    const std::vector<ViewNode> nodes = BuildViewCopy(*m_glyph, context);
    COutlineWalk walk(dc);
    walk.marksOnly = true;
    dc.BeginContour(0, 0);
    for (const ViewNode& n : nodes) {
        if (n.Kind() == NODE_MOVE) {
            // Until a segment has been recorded there is no contour to close; this also covers the
            // very first move.
            if (dc.SegmentCount() > 0)
                walk.Close();
            walk.Move(n.p[0]);
        } else {
            walk.Node(n);
        }
    }
    if (dc.SegmentCount() > 0)
        walk.Close();
    dc.RestoreState();
}

// Draws nodes first to last, both included, shifted by dx and dy in view units. A last beyond the
// glyph is cut back to its final node; a bad first draws nothing.
void CGlyphPainter::DrawNodeRange(const CMasterContext& context, CDrawContext& dc, int32_t first, int32_t last,
                                  int32_t dx, int32_t dy, CGdiPen* pen) const
{
    if (m_glyph == nullptr || dc.DC() == nullptr || last < first || first < 0)
        return;
    std::vector<ViewNode> nodes = BuildViewCopy(*m_glyph, context);
    const int32_t count = static_cast<int32_t>(nodes.size());
    if (first >= count)
        return;
    last = std::min(last, count - 1);
    // All nodes are shifted, not just the range, because the previous node and the contour's start
    // may lie outside it and are used below.
    for (ViewNode& n : nodes)
        for (IntPoint& p : n.p)
            p = IntPoint(p.x + dx, p.y + dy);
    dc.SaveState();
    dc.SelectPen(pen != nullptr ? pen : PenSlot(GDI_PEN_CYAN));
    COutlineWalk walk(dc);
    walk.closeArrows = (context.viewFlags & VIEW_DIRECTION_ARROWS) != 0;
    walk.forceClose = true;
    walk.quadMarkAtEnd = false;
    // A range that begins inside a contour never passes its move, so the contour's start and the
    // pen position are set by hand.
    if (nodes[static_cast<size_t>(first)].Kind() != NODE_MOVE) {
        IntPoint from = first > 0 ? nodes[static_cast<size_t>(first) - 1].p[0] : IntPoint(dx, dy);
        IntPoint start = nodes[static_cast<size_t>(m_glyph->ContourStart(first))].p[0];
        dc.BeginContour(start.x, start.y);
        dc.MoveTo(from.x, from.y);
        walk.start = start;
    }
    for (int32_t i = first; i <= last; ++i) {
        const ViewNode& n = nodes[static_cast<size_t>(i)];
        if (n.Kind() == NODE_MOVE) {
            if (i > first)
                walk.Close();
            walk.Move(n.p[0]);
        } else {
            walk.Node(n);
        }
    }
    // Closes only when the range reaches the end of its contour. With a contour of nodes 0 to 4,
    // the range 2 to 4 closes and 2 to 3 stays open.
    if (last == count - 1 || nodes[static_cast<size_t>(last) + 1].Kind() == NODE_MOVE)
        walk.Close();
    dc.RestoreState();
}

void CGlyphPainter::DrawContourStarts(const CMasterContext& context, CDrawContext& dc) const
{
    if (m_glyph == nullptr || dc.DC() == nullptr)
        return;
    const std::vector<ViewNode> nodes = BuildViewCopy(*m_glyph, context);
    dc.SaveState();
    dc.SelectFont(FontSlot(GDI_FONT_SMALL10));
    dc.SelectBrush(GetStockBrush(NULL_BRUSH));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColors(0x000000, 0xFFFFFF);
    dc.SelectPen(PenSlot(GDI_PEN_RED));
    // The circles of all contours come before the first label, so no circle is drawn across a
    // label.
    for (const ViewNode& n : nodes)
        if (n.Kind() == NODE_MOVE)
            dc.DrawEllipse(IntRect{n.p[0].x - 4, n.p[0].y - 4, n.p[0].x + 5, n.p[0].y + 5});
    // Contours are numbered from 1 in node order.
    int32_t number = 0;
    for (const ViewNode& n : nodes) {
        if (n.Kind() != NODE_MOVE)
            continue;
        ++number;
        const int32_t x = n.p[0].x, y = n.p[0].y;
        dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
        // The short leader ends at (x + 8, y - 8), the lower left corner of the label.
        dc.MoveToPoint(x + 4, y - 4);
        dc.LineTo(x + 8, y - 8);
        IntRect label{x + 8, y - 18, x + 23, y - 8};
        dc.DrawThinRaisedFrame(label);
        // Inset by one pixel on each side to leave the frame visible.
        dc.FillRect(IntRect{label.left + 1, label.top + 1, label.right - 1, label.bottom - 1},
                    BrushSlot(GDI_BRUSH_LIGHTYELLOW));
        char text[16];
        // to_chars writes no terminator, so the length comes from result.ptr. An int32_t needs 11
        // characters at most and always fits.
        auto result = std::to_chars(text, text + sizeof(text), number);
        dc.DrawText(label, std::string_view(text, static_cast<size_t>(result.ptr - text)),
                    DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    dc.RestoreState();
}

void CGlyphPainter::PrintNodes(const CMasterContext& context, CDrawContext& dc, int32_t unit,
                               const GlyphList& glyphs) const
{
    if (m_glyph == nullptr || dc.DC() == nullptr)
        return;
    // Components through a context without flags add nothing.
    const ComponentArray* components = m_glyph->Components();
    if (components != nullptr && !glyphs.IsNull() && !(context.viewFlags & VIEW_NO_COMPONENTS)) {
        CMasterContext partContext = ComponentContext(context);
        for (int32_t i = 0; i < components->Count(); ++i) {
            std::unique_ptr<CGlyph> part = components->Data()[i].BuildGlyph(glyphs);
            if (part)
                CGlyphPainter(part.get(), part->MasterCount()).PrintNodes(partContext, dc, unit, GlyphList());
        }
    }
    const uint32_t flags = context.viewFlags;
    // Both pens are declared before SaveState and outlive the RestoreState, so neither is still
    // selected when it is destroyed. A unit of 100 gives a width of 5; below 20 the width is 0,
    // which GDI draws one pixel wide.
    CGdiPen vectorPen{PS_SOLID, unit / 20, 0x000000};
    CGdiPen shapePen{PS_SOLID, unit / 20, 0x000000};
    dc.SaveState();
    dc.SelectBrush(GetStockBrush(WHITE_BRUSH));
    const std::vector<ViewNode> nodes = BuildViewCopy(*m_glyph, context);
    dc.SelectPen(&shapePen);
    // A third of the unit but at least 4: 100 gives 33, while 9 would give 3 and is raised to 4.
    const int32_t size = std::max(unit / 3, 4);
    if (flags & VIEW_NODES) {
        for (const ViewNode& n : nodes) {
            const uint8_t kind = n.Kind();
            if (kind != NODE_MOVE && kind != NODE_LINE && kind != NODE_CURVE && kind != NODE_QOFFCURVE)
                continue;
            // The last argument separates on-curve nodes (true) from off-curve and control points
            // (false).
            dc.DrawNodeShape(n.p[0].x, n.p[0].y, size, kind != NODE_QOFFCURVE);
            if (kind == NODE_CURVE && (flags & VIEW_CONTROL_VECTORS)) {
                dc.DrawNodeShape(n.p[1].x, n.p[1].y, size, false);
                dc.DrawNodeShape(n.p[2].x, n.p[2].y, size, false);
            }
        }
    }
    dc.SelectPen(&vectorPen);
    if (flags & VIEW_CONTROL_VECTORS)
        DrawControlVectors(dc, nodes);
    dc.RestoreState();
}

ShortPoint CGlyphPainter::AdvanceForContext(const CMasterContext& context) const
{
    if (m_glyph == nullptr)
        return ShortPoint();
    const int32_t masters = m_glyph->MasterCount();
    // Index -1 together with weights asks for a blend of all masters; otherwise the stored advance
    // of one master is returned.
    if (context.masterIndex == -1 && context.weights != nullptr) {
        ShortPoint advances[kMaxMasters];
        for (int32_t m = 0; m < masters; ++m)
            advances[m] = m_glyph->Advance(m);
        WeightVector weights = WeightsForMasters(*context.weights, masters);
        // The stride of a whole ShortPoint makes the blend step over the other coordinate, so x
        // and y are each blended from the same array.
        return ShortPoint(static_cast<int16_t>(weights.BlendShort(&advances[0].x, sizeof(ShortPoint))),
                          static_cast<int16_t>(weights.BlendShort(&advances[0].y, sizeof(ShortPoint))));
    }
    return m_glyph->Advance(context.masterIndex);
}

// Draws a line of text and measures it in the same pass. Returns the number of glyphs parsed, at
// most 255, which may be more than the records filled. Only the right edge of clip is used.
int32_t DrawGlyphString(const CMasterContext& context, CDrawContext& dc, const char* text, const IntRect& clip,
                        const CFontObject* font, GlyphStringRecord* records, int32_t capacity, bool kerning,
                        int32_t skip, bool measureOnly, int32_t* endX)
{
    const CViewMapping identity;
    const CViewMapping& mapping = context.mapping != nullptr ? *context.mapping : identity;
    // Set before the early return, so the caller gets the start position even without a font or
    // text.
    if (endX != nullptr)
        *endX = mapping.offsetX;
    if (font == nullptr || text == nullptr)
        return 0;
    // drawing points at this copy, so changing its offset after each glyph moves the next one
    // along.
    CViewMapping shifted = mapping;
    CMasterContext drawing = context;
    drawing.mapping = &shifted;
    CMasterContext measuring = context;
    // Without a mapping, kerning and bounds come out in font units, matching the advance.
    measuring.mapping = nullptr;
    int32_t indices[255];
    const int32_t n = ParseGlyphText(indices, 255, text, *font, nullptr, -1);
    const GlyphList list = font->glyphs.List();
    int32_t penX = mapping.offsetX, sum = 0;
    bool drawingOn = true;
    for (int32_t i = 0; i < n; ++i) {
        CGlyph* glyph = font->GlyphAt(indices[i]);
        // An index without a glyph keeps these values and still takes up 100 units of the line.
        int32_t kern = 0, advance = 100, left = 0, rightSide = 0;
        if (glyph != nullptr) {
            CGlyphPainter painter(glyph, glyph->MasterCount());
            // The skipped glyph is left undrawn but is measured and moves the pen like the others.
            if (!measureOnly && drawingOn && i != skip)
                painter.FillOutline(drawing, dc, nullptr, nullptr, list);
            if (kerning && i + 1 < n && indices[i + 1] >= 0)
                kern = glyph->KernValue(measuring, indices[i + 1]);
            advance = painter.AdvanceForContext(context).x;
            if (glyph->NodeCount() > 0) {
                ShortBox box;
                measuring.ResetBounds();
                ComputeContextBounds(*glyph, measuring, box, list);
                // With an advance of 600 and a box from 50 to 540 the side bearings are 50 on the
                // left and 60 on the right.
                left = box.xMin;
                rightSide = advance - box.xMax;
            } else {
                // Marks a glyph without nodes of its own, for which no side bearings are worked
                // out; one made up only of components is included.
                left = rightSide = 0xFFFFF;
            }
        }
        // The pen position is in view coordinates, the bearings, advance and kerning in font
        // units.
        if (records != nullptr && i < capacity)
            records[i] = GlyphStringRecord{indices[i], penX, left, rightSide, advance, kern};
        sum += advance + kern;
        // The whole sum is mapped each time, so rounding does not build up: three advances of 333
        // are mapped as 999 and not as three rounded steps.
        shifted.offsetX = mapping.XToView(sum);
        penX = shifted.offsetX;
        // Past the right edge only the drawing stops. Measuring goes on, so the records and the
        // end position cover the whole text.
        if (clip.right < shifted.offsetX)
            drawingOn = false;
    }
    if (endX != nullptr)
        *endX = penX;
    return n;
}

}  // namespace morvane
