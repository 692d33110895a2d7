#pragma once
// The drawing of a device context on a painter of a vector device, such as
// a printer page: the context's pen, brush, modes, origin and clip turned
// into painter state, figures handed over as paths in the device's pixels.
// Coordinates come in 32 bits; every figure is clipped in double precision
// to a margin around the page before the painter sees it, so that points
// far off the page (a glyph printed zoomed in) neither overflow the
// device's number formats nor come back as lines across the page.
//
// Such a device cannot read back what it has drawn, so only the mixes that
// do not depend on the destination paint: copy, inverted copy, black and
// white (the same for blit operations: those made of pattern and source
// alone). The others (XOR, NOT, AND, OR and the like, focus rectangles,
// inversions) are left out on this device: they serve feedback that is drawn
// twice to disappear, which on paper would only leave marks. Region fills
// and single pixels, which only the screen's drawing uses, are left out
// as well; reading a pixel gives CLR_INVALID (0xFFFFFFFF).

#include <cstdint>
#include <vector>

#include <QPainterPath>
#include <QRectF>

#include "platform/gdi.h"

class QPainter;

namespace morvane {

class CDC;

// The on and off lengths, in pixels, of a cosmetic pen style's pattern;
// empty for a solid pen.
std::vector<double> PenDashLengths(int style);

// A segment clipped to a rectangle; false when nothing of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& rect);
// A closed polygon clipped to a rectangle. Inside the rectangle every point
// keeps its winding number, so either fill rule fills the same there; the
// parts cut away are replaced by runs along the rectangle's border.
std::vector<QPointF> ClipPolygon(const std::vector<QPointF>& polygon, const QRectF& rect);

class CPainterTarget {
public:
    // The painter is active on its device; its coordinates are the device's
    // pixels.
    explicit CPainterTarget(QPainter* painter);

    QPainter* Painter() const { return m_painter; }
    // The page in device pixels.
    IntRect Bounds() const { return m_bounds; }
    int DotsPerInchX() const { return m_dpiX; }
    int DotsPerInchY() const { return m_dpiY; }

    void Polyline(const CDC& dc, const IntPoint* points, int32_t count);
    void PolyPolygon(const CDC& dc, const IntPoint* points, const int32_t* counts, int32_t polygons);
    void Rectangle(const CDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Ellipse(const CDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Brush fills ignore the mix mode, as on a bitmap.
    void FillRect(const CDC& dc, const IntRect& rect, const CGdiBrush& brush);
    bool PatBlt(const CDC& dc, int32_t x, int32_t y, int32_t width, int32_t height, RasterOp rop);
    bool StretchBlt(const CDC& dc, int32_t x, int32_t y, int32_t width, int32_t height, const CDC& source,
                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, RasterOp rop);

private:
    // The rectangle figures are clipped to: the page with room for the pen.
    QRectF Margin(const CDC& dc) const;
    // Strokes and fills a path with the context's pen and brush under its
    // clip, as far as the mix mode lets them paint.
    void DrawPath(const CDC& dc, const QPainterPath& path, bool withBrush);
    void FillPath(const CDC& dc, const QPainterPath& path, const CGdiBrush& brush, bool inverted);

    QPainter* m_painter;
    IntRect m_bounds;
    int m_dpiX = 96;
    int m_dpiY = 96;
};

}  // namespace morvane
