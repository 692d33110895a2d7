// A device context's figures on the painter of a vector device (a printer
// page), clipped in double precision to a margin around the page.

#include "platform/dcpainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRegion>

#include "platform/dc.h"

namespace morvane {

namespace {

// Keeps the three colour bytes of a pixel value. Complementing a pixel with ~ also sets its top
// byte, so inverted values are masked with this before they are used as colours.
constexpr uint32_t kRgb = 0xFFFFFFu;
// Room beyond the page for half a pen and its joins, in pixels.
constexpr double kMarginSlack = 32.0;
// Points of an ellipse that has to be clipped.
constexpr int kEllipseSteps = 256;

// The colour a mix mode paints with the colour, when the result does not
// depend on what lies below.
bool PaintedColour(int rop2, COLORREF colour, QColor& out)
{
    // Mix modes work bit by bit, so trying the pen colour over all zeros and over all ones covers
    // what any page pixel could give. R2_COPYPEN gives p both times and passes; R2_XORPEN gives p
    // over black and its complement over white, so it fails.
    const uint32_t p = ColorToPixel(colour);
    const uint32_t overBlack = ApplyRop2(rop2, p, 0) & kRgb, overWhite = ApplyRop2(rop2, p, kRgb) & kRgb;
    if (overBlack != overWhite)
        return false;
    out = QColor::fromRgb(overBlack);
    return true;
}

// Whether a blit's operation reads the destination or the source.
bool ReadsDestination(RasterOp rop)
{
    // The third byte of the operation is a truth table indexed by pattern (4), source (2) and
    // destination (1). Shifting by one sets each entry with the destination bit on beside its
    // partner with the bit off; a difference means the destination matters. 0xCC gives 0x44 on
    // both sides, so it does not read it, while 0x66 gives 0x11 against 0x44.
    const uint32_t table = (rop >> 16) & 0xFF;
    return ((table >> 1) & 0x55) != (table & 0x55);
}
bool ReadsSource(RasterOp rop)
{
    // The same comparison with entries two apart, which differ in the source bit. 0xF0 gives 0x30
    // on both sides and so needs no source.
    const uint32_t table = (rop >> 16) & 0xFF;
    return ((table >> 2) & 0x33) != (table & 0x33);
}

// Turns a logical position into a painter position. The 64-bit sum cannot overflow when the origin
// is added. A shift of 0 gives the pixel's top left corner and 0.5 its centre: x = 10 with an
// origin of 5 becomes 15 or 15.5.
QPointF Corner(const IntPoint& origin, int64_t x, int64_t y, double shift)
{
    return QPointF(static_cast<double>(x + origin.x) + shift, static_cast<double>(y + origin.y) + shift);
}

Qt::BrushStyle HatchStyle(int hatch)
{
    switch (hatch) {
    case HS_HORIZONTAL:
        return Qt::HorPattern;
    case HS_VERTICAL:
        return Qt::VerPattern;
    case HS_BDIAGONAL:
        return Qt::BDiagPattern;
    case HS_CROSS:
        return Qt::CrossPattern;
    case HS_DIAGCROSS:
        return Qt::DiagCrossPattern;
    // HS_FDIAGONAL comes here, as does any value not listed above.
    default:
        return Qt::FDiagPattern;
    }
}

// The corners in order round the rectangle, so that it can go through the same clipping as other
// polygons.
std::vector<QPointF> RectPolygon(const QRectF& r)
{
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}

bool Inside(const std::vector<QPointF>& points, const QRectF& rect)
{
    for (const QPointF& p : points) {
        // Points on the edge count as inside. The test is written as a negation so that a NaN
        // coordinate, for which each comparison is false, counts as outside.
        if (!(p.x() >= rect.left() && p.x() <= rect.right() && p.y() >= rect.top() && p.y() <= rect.bottom()))
            return false;
    }
    return true;
}

// Adds one closed contour to the path, cut to the margin if it leaves it. The cut makes new sides
// along the margin, which lies far enough out that their stroke does not reach the page.
void AddPolygon(QPainterPath& path, const std::vector<QPointF>& points, const QRectF& margin)
{
    if (points.size() < 2)
        return;
    // A contour wholly inside skips the clipping and keeps its points unchanged.
    const std::vector<QPointF> clipped = Inside(points, margin) ? points : ClipPolygon(points, margin);
    if (clipped.size() < 2)
        return;
    path.addPolygon(QPolygonF(clipped.begin(), clipped.end()));
    // Closing draws the side from the last point back to the first and gives that corner a join
    // instead of two caps.
    path.closeSubpath();
}

// The painter's state for one figure; restored when it goes.
class PainterScope {
public:
    // The clip rectangles are in device pixels and replace the painter's clip for this figure.
    // With clipped false, the clip the painter already has stays in force.
    PainterScope(QPainter* painter, const std::vector<IntRect>& clipRects, bool clipped)
        : m_painter(painter)
    {
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        if (clipped) {
            QRegion region;
            for (const IntRect& c : clipRects)
                region += QRect(c.left, c.top, c.right - c.left, c.bottom - c.top);
            m_painter->setClipRegion(region);
        }
    }
    // Gives back the pen, brush, background mode and clip, so one figure's settings do not leak
    // into the next. A copy of the scope would restore twice, hence the deleted copy operations.
    ~PainterScope() { m_painter->restore(); }
    PainterScope(const PainterScope&) = delete;
    PainterScope& operator=(const PainterScope&) = delete;

private:
    QPainter* m_painter;
};

}  // namespace

// Cuts the segment to the rectangle in place. When no part is inside it returns false and leaves
// both points as they were.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& rect)
{
    // Liang-Barsky: the part of a + t (b - a), t in [0, 1], inside.
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0.0, t1 = 1.0;
    // For each side, left, right, top and bottom, a point at t is inside when t * p <= q.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so it is either outside for its whole length or
        // not limited by the side at all. This also avoids a division by zero.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters across this side and raises the start; a positive
        // one means it leaves and lowers the end. From x = -50 to 150 against 0 to 100, t0 becomes
        // 0.25 and t1 0.75, which gives x = 0 and x = 100.
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    // An end that needs no cut is left untouched rather than recomputed, so it stays equal to the
    // start of the next segment, which Polyline compares it with.
    if (t1 < 1.0)
        b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    if (t0 > 0.0)
        a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    return true;
}

// Returns the part of the closed polygon inside the rectangle, or an empty list if there is none.
// A concave polygon that falls into several pieces stays one contour, its pieces linked along the
// rectangle's sides.
std::vector<QPointF> ClipPolygon(const std::vector<QPointF>& polygon, const QRectF& rect)
{
    // Sutherland-Hodgman, one edge of the rectangle at a time.
    std::vector<QPointF> current = polygon, next;
    // Each pass works on the result of the one before, and the loop ends early once nothing is
    // left.
    for (int edge = 0; edge < 4 && !current.empty(); ++edge) {
        auto inside = [&](const QPointF& p) {
            switch (edge) {
            case 0:
                return p.x() >= rect.left();
            case 1:
                return p.x() <= rect.right();
            case 2:
                return p.y() >= rect.top();
            default:
                return p.y() <= rect.bottom();
            }
        };
        // Called just for a side with one end inside and the other outside, so the two coordinates
        // differ and the divisor is not zero. The coordinate on the clip edge is set exactly
        // instead of interpolated, which keeps rounding out of it.
        auto cross = [&](const QPointF& a, const QPointF& b) {
            double t = 0.0;
            switch (edge) {
            case 0:
                t = (rect.left() - a.x()) / (b.x() - a.x());
                return QPointF(rect.left(), a.y() + t * (b.y() - a.y()));
            case 1:
                t = (rect.right() - a.x()) / (b.x() - a.x());
                return QPointF(rect.right(), a.y() + t * (b.y() - a.y()));
            case 2:
                t = (rect.top() - a.y()) / (b.y() - a.y());
                return QPointF(a.x() + t * (b.x() - a.x()), rect.top());
            default:
                t = (rect.bottom() - a.y()) / (b.y() - a.y());
                return QPointF(a.x() + t * (b.x() - a.x()), rect.bottom());
            }
        };
        next.clear();
        next.reserve(current.size() + 4);
        for (size_t i = 0; i < current.size(); ++i) {
            // The point before b, wrapping round: for i = 0 it is the last point, so the closing
            // side is clipped too.
            const QPointF& a = current[(i + current.size() - 1) % current.size()];
            const QPointF& b = current[i];
            const bool aIn = inside(a), bIn = inside(b);
            // A side coming in adds the crossing and then its end; one staying inside adds its end
            // alone; one going out adds just the crossing; one wholly outside adds nothing.
            if (bIn) {
                if (!aIn)
                    next.push_back(cross(a, b));
                next.push_back(b);
            } else if (aIn) {
                next.push_back(cross(a, b));
            }
        }
        current.swap(next);
    }
    return current;
}

CPainterTarget::CPainterTarget(QPainter* painter) : m_painter(painter)
{
    // Without a painter or a device, the bounds and resolutions keep their initial values.
    const QPaintDevice* device = painter != nullptr ? painter->device() : nullptr;
    if (device != nullptr) {
        m_bounds = IntRect{0, 0, device->width(), device->height()};
        m_dpiX = device->logicalDpiX();
        m_dpiY = device->logicalDpiY();
    }
}

// The area figures are cut to: the page widened by the pen's width plus the slack. A pen 10 wide
// gives 42 pixels of room, while a stroke along the margin reaches back 5, so cut edges stay off
// the page.
QRectF CPainterTarget::Margin(const CDC& dc) const
{
    const CGdiPen* pen = dc.m_state.pen;
    const double room = (pen != nullptr ? std::max(pen->width, 1) : 1) + kMarginSlack;
    return QRectF(m_bounds.left - room, m_bounds.top - room, m_bounds.right - m_bounds.left + 2 * room,
                  m_bounds.bottom - m_bounds.top + 2 * room);
}

// Fills the path with the brush without looking at the mix mode; callers that honour the mode
// resolve it first and pass the outcome as inverted.
void CPainterTarget::FillPath(const CDC& dc, const QPainterPath& path, const CGdiBrush& brush, bool inverted)
{
    if (path.isEmpty() || brush.kind == CGdiBrush::Null || dc.m_clipRects.empty())
        return;
    const auto colour = [&](COLORREF c) {
        QColor q = QColor::fromRgb(ColorToPixel(c));
        return inverted ? QColor::fromRgb(~ColorToPixel(c) & kRgb) : q;
    };
    PainterScope scope(m_painter, dc.m_clipRects, dc.m_state.hasClip);
    m_painter->setPen(Qt::NoPen);
    switch (brush.kind) {
    case CGdiBrush::Solid:
        m_painter->setBrush(colour(brush.color));
        break;
    case CGdiBrush::Hatch:
        // A hatch paints just its lines, so in OPAQUE mode the whole path is first filled with the
        // background colour.
        if (dc.m_state.bkMode == OPAQUE) {
            m_painter->setBrush(colour(dc.m_state.bkColor));
            m_painter->drawPath(path);
        }
        m_painter->setBrush(QBrush(colour(brush.color), HatchStyle(brush.hatch)));
        break;
    case CGdiBrush::Pattern: {
        // A monochrome pattern takes the text colour for 0 and the
        // background colour for 1.
        QImage tile(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                uint32_t rgb = 0;
                // Cells beyond a bitmap smaller than 8 x 8, or without a bitmap, stay black, or
                // white when inverted.
                if (brush.pattern != nullptr && x < brush.pattern->Width() && y < brush.pattern->Height()) {
                    rgb = brush.pattern->Pixel(x, y);
                    if (brush.pattern->IsMonochrome())
                        rgb = ColorToPixel(rgb != 0 ? dc.m_state.bkColor : dc.m_state.textColor);
                }
                tile.setPixel(x, y, 0xFF000000u | (inverted ? ~rgb & kRgb : rgb));
            }
        }
        m_painter->setBrush(QBrush(tile));
        break;
    }
    case CGdiBrush::Null:
        return;
    }
    m_painter->drawPath(path);
}

// Fills first and strokes afterwards, so the outline lies over the edge of the fill. Each part is
// left out on its own when its mix would depend on the page.
void CPainterTarget::DrawPath(const CDC& dc, const QPainterPath& path, bool withBrush)
{
    if (path.isEmpty() || dc.m_clipRects.empty())
        return;
    if (withBrush && dc.m_state.brush != nullptr) {
        // The brush mixes like the pen: only a mix that ignores the page
        // paints, inverted for the inverted copy.
        QColor overBlack, overWhite;
        // Tries the mix with a black and a white brush to learn what it does to brush bits.
        // Copying gives black and white, so the brush is used as it is; R2_NOTCOPYPEN gives white
        // and black, so it is inverted; R2_BLACK gives black twice, so the brush does not matter
        // and a solid fill is enough. R2_XORPEN depends on the page and fills nothing.
        const bool paints = PaintedColour(dc.m_state.rop2, 0x000000, overBlack) &&
                            PaintedColour(dc.m_state.rop2, 0xFFFFFF, overWhite);
        if (paints) {
            if (overBlack == overWhite)
                FillPath(dc, path, CGdiBrush::MakeSolid(PixelToColor(overBlack.rgb() & kRgb)), false);
            else
                FillPath(dc, path, *dc.m_state.brush, overBlack == QColor(Qt::white));
        }
    }
    const CGdiPen* gdiPen = dc.m_state.pen;
    QColor colour;
    // No outline is drawn here, but the fill above stays.
    if (gdiPen == nullptr || gdiPen->style == PS_NULL || !PaintedColour(dc.m_state.rop2, gdiPen->color, colour))
        return;
    PainterScope scope(m_painter, dc.m_clipRects, dc.m_state.hasClip);
    QPen pen(colour);
    // The width is in the painter's units, so it follows any scaling set on the painter.
    pen.setCosmetic(false);
    if (gdiPen->width > 1) {
        pen.setWidth(gdiPen->width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        pen.setWidth(1);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        // Just pens of width 1 are dashed; wider ones are drawn solid. Qt measures dashes in pen
        // widths, so at width 1 the lengths are pixels.
        const std::vector<double> dashes = PenDashLengths(gdiPen->style);
        if (!dashes.empty()) {
            pen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
            if (dc.m_state.bkMode == OPAQUE) {
                m_painter->setBackgroundMode(Qt::OpaqueMode);
                m_painter->setBackground(QColor::fromRgb(ColorToPixel(dc.m_state.bkColor)));
            } else {
                m_painter->setBackgroundMode(Qt::TransparentMode);
            }
        }
    }
    m_painter->setPen(pen);
    // drawPath would otherwise also fill the path with the brush already set on the painter.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPath(path);
}

// Clips segment by segment, since an open line must not gain sides along the margin as a clipped
// polygon does.
void CPainterTarget::Polyline(const CDC& dc, const IntPoint* points, int32_t count)
{
    if (points == nullptr || count < 2)
        return;
    const QRectF margin = Margin(dc);
    const IntPoint origin = dc.m_state.viewportOrg;
    QPainterPath path;
    QPointF last;
    bool open = false;
    for (int32_t i = 1; i < count; ++i) {
        QPointF a = Corner(origin, points[i - 1].x, points[i - 1].y, 0.5);
        QPointF b = Corner(origin, points[i].x, points[i].y, 0.5);
        if (!ClipSegment(a, b, margin)) {
            open = false;
            continue;
        }
        // Starts a new piece after a dropped segment or where clipping moved the joint. Otherwise
        // the line goes on, so joins and dashes carry through. If a joint lies outside the margin,
        // the first segment ends at one crossing, the next begins at another, and the two stay
        // apart.
        if (!open || a != last)
            path.moveTo(a);
        path.lineTo(b);
        last = b;
        open = true;
    }
    DrawPath(dc, path, false);
}

// Collects the contours in one path so that the fill rule sees them together: under the alternate
// rule, a contour within another leaves a hole.
void CPainterTarget::PolyPolygon(const CDC& dc, const IntPoint* points, const int32_t* counts, int32_t polygons)
{
    if (points == nullptr || counts == nullptr || polygons <= 0)
        return;
    const QRectF margin = Margin(dc);
    const IntPoint origin = dc.m_state.viewportOrg;
    QPainterPath path;
    path.setFillRule(dc.m_state.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    std::vector<QPointF> contour;
    for (int32_t i = 0; i < polygons; ++i) {
        // A negative count is taken as zero, so that the points pointer never moves back.
        const int32_t n = std::max<int32_t>(counts[i], 0);
        contour.clear();
        for (int32_t k = 0; k < n; ++k)
            contour.push_back(Corner(origin, points[k].x, points[k].y, 0.5));
        AddPolygon(path, contour, margin);
        // Moves on to the next contour's points even when this one was too short or lay outside
        // the margin.
        points += n;
    }
    DrawPath(dc, path, true);
}

void CPainterTarget::Rectangle(const CDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const IntPoint origin = dc.m_state.viewportOrg;
    // Swapped corners are put in order first, so that the insets below act on the real right and
    // bottom edges. From 0 to 10, the outline runs from 0.5 to 9.5, while a fill without a pen
    // covers 0 to 9.
    const QRectF r = QRectF(Corner(origin, left, top, 0.0), Corner(origin, right, bottom, 0.0)).normalized();
    QPainterPath path;
    const bool pen = dc.m_state.pen != nullptr && dc.m_state.pen->style != PS_NULL;
    // With a pen the outline runs through the centres of the edge pixels;
    // without one the fill leaves out the right and bottom pixels.
    if (pen)
        AddPolygon(path, RectPolygon(r.adjusted(0.5, 0.5, -0.5, -0.5)), Margin(dc));
    else
        AddPolygon(path, RectPolygon(r.adjusted(0.0, 0.0, -1.0, -1.0)), Margin(dc));
    DrawPath(dc, path, true);
}

void CPainterTarget::Ellipse(const CDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const IntPoint origin = dc.m_state.viewportOrg;
    QRectF r = QRectF(Corner(origin, left, top, 0.0), Corner(origin, right, bottom, 0.0)).normalized();
    const bool pen = dc.m_state.pen != nullptr && dc.m_state.pen->style != PS_NULL;
    r = pen ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r.adjusted(0.0, 0.0, -1.0, -1.0);
    const QRectF margin = Margin(dc);
    QPainterPath path;
    // An ellipse inside the margin is added as true curves. One that crosses it becomes a
    // 256-sided polygon, because the clipping works on points.
    if (margin.contains(r)) {
        path.addEllipse(r);
    } else {
        std::vector<QPointF> points;
        points.reserve(kEllipseSteps);
        const QPointF c = r.center();
        for (int i = 0; i < kEllipseSteps; ++i) {
            const double a = 2.0 * std::numbers::pi * i / kEllipseSteps;
            points.emplace_back(c.x() + r.width() / 2 * std::cos(a), c.y() + r.height() / 2 * std::sin(a));
        }
        AddPolygon(path, points, margin);
    }
    DrawPath(dc, path, true);
}

// Goes straight to FillPath, so neither the pen nor the mix mode has a say. Unlike Rectangle
// without a pen, it takes no extra pixel off: 0 to 10 fills ten pixels.
void CPainterTarget::FillRect(const CDC& dc, const IntRect& rect, const CGdiBrush& brush)
{
    const IntPoint origin = dc.m_state.viewportOrg;
    const QRectF r = QRectF(Corner(origin, rect.left, rect.top, 0.0), Corner(origin, rect.right, rect.bottom, 0.0))
                         .normalized()
                         .intersected(Margin(dc));
    if (r.isEmpty())
        return;
    QPainterPath path;
    path.addRect(r);
    FillPath(dc, path, brush, false);
}

// Returns false, with nothing painted, for an operation that needs the page or a source. An area
// off the page counts as done.
bool CPainterTarget::PatBlt(const CDC& dc, int32_t x, int32_t y, int32_t width, int32_t height, RasterOp rop)
{
    if (ReadsDestination(rop) || ReadsSource(rop))
        return false;
    const uint32_t table = (rop >> 16) & 0xFF;
    // With source and destination ruled out, two table entries tell everything: bit 7 for pattern
    // bits of 1 and bit 0 for those of 0. 0xF0 paints the brush, 0x0F the inverted brush, 0x00
    // black and 0xFF white.
    const bool withPattern = (table & 0x80) != 0, withoutPattern = (table & 0x01) != 0;
    // The far edges are summed in 64 bits and clamped, since x + width can exceed 32 bits.
    const IntRect r{x, y, static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + width, INT32_MIN, INT32_MAX)),
                    static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + height, INT32_MIN, INT32_MAX))};
    const IntPoint origin = dc.m_state.viewportOrg;
    const QRectF area = QRectF(Corner(origin, r.left, r.top, 0.0), Corner(origin, r.right, r.bottom, 0.0))
                            .normalized()
                            .intersected(Margin(dc));
    if (area.isEmpty())
        return true;
    QPainterPath path;
    path.addRect(area);
    if (withPattern == withoutPattern) {
        FillPath(dc, path, CGdiBrush::MakeSolid(withPattern ? 0xFFFFFF : 0x000000), false);
    } else if (dc.m_state.brush != nullptr) {
        FillPath(dc, path, *dc.m_state.brush, withoutPattern);
    }
    return true;
}

bool CPainterTarget::StretchBlt(const CDC& dc, int32_t x, int32_t y, int32_t width, int32_t height,
                                const CDC& source, int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                int32_t sourceHeight, RasterOp rop)
{
    if (ReadsDestination(rop))
        return false;
    // An operation that ignores the source is a pattern fill, so the source needs no bitmap.
    if (!ReadsSource(rop))
        return PatBlt(dc, x, y, width, height, rop);
    const uint32_t table = (rop >> 16) & 0xFF;
    const CGdiBitmap* bitmap = source.m_state.bitmap;
    // Of the operations using the source, just the plain copy (0xCC) and the inverted copy (0x33)
    // are drawn, and just with positive sizes.
    if ((table != 0xCC && table != 0x33) || bitmap == nullptr || bitmap->IsNull() || width <= 0 || height <= 0 ||
        sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    // The source area that lies on the bitmap, and the page area it goes to.
    const int64_t sl = int64_t{sourceX} + source.m_state.viewportOrg.x;
    const int64_t st = int64_t{sourceY} + source.m_state.viewportOrg.y;
    const int64_t l = std::max<int64_t>(sl, 0), t = std::max<int64_t>(st, 0);
    const int64_t r = std::min<int64_t>(sl + sourceWidth, bitmap->Width());
    const int64_t b = std::min<int64_t>(st + sourceHeight, bitmap->Height());
    // No source pixel lies on the bitmap, so there is nothing to paint and the call succeeds.
    if (l >= r || t >= b)
        return true;
    QImage image(static_cast<int>(r - l), static_cast<int>(b - t), QImage::Format_RGB32);
    for (int64_t sy = t; sy < b; ++sy) {
        for (int64_t sx = l; sx < r; ++sx) {
            uint32_t rgb = bitmap->Pixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
            // The colours come from the context drawn on, not from the source, and are applied
            // before any inversion.
            if (bitmap->IsMonochrome())
                rgb = ColorToPixel(rgb != 0 ? dc.m_state.bkColor : dc.m_state.textColor);
            if (table == 0x33)
                rgb = ~rgb & kRgb;
            image.setPixel(static_cast<int>(sx - l), static_cast<int>(sy - t), 0xFF000000u | rgb);
        }
    }
    const double scaleX = static_cast<double>(width) / sourceWidth, scaleY = static_cast<double>(height) / sourceHeight;
    const IntPoint origin = dc.m_state.viewportOrg;
    const QPointF corner = Corner(origin, x, y, 0.0);
    // Source pixels cut off at the left or top move the target by their scaled size. With sourceX
    // = -2, sourceWidth = 10 and width = 100, the scale is 10, so the image starts 20 pixels right
    // of x.
    const QRectF target(corner.x() + (l - sl) * scaleX, corner.y() + (t - st) * scaleY, (r - l) * scaleX,
                        (b - t) * scaleY);
    const QRectF visible = target.intersected(Margin(dc));
    if (visible.isEmpty() || dc.m_clipRects.empty())
        return true;
    // Maps the visible part back to image pixels by undoing the scale, so that cutting the target
    // to the margin does not change the stretch. A target cut by 50 pixels at a scale of 10 starts
    // at image column 5.
    const QRectF from((visible.left() - target.left()) / scaleX, (visible.top() - target.top()) / scaleY,
                      visible.width() / scaleX, visible.height() / scaleY);
    PainterScope scope(m_painter, dc.m_clipRects, dc.m_state.hasClip);
    m_painter->drawImage(visible, image, from);
    return true;
}

}  // namespace morvane
