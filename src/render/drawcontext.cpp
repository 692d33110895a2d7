/*
 * Draws paths, arrows, markers, bitmaps, frames and fills on one current device context, m_dc.
 * That is the attached window's context, or between BeginOffscreen and EndOffscreen a shared
 * buffer that is copied to the paint context at the end. The path methods keep a current point and
 * a segment count even with no context, since curves start at that point and CloseContour decides
 * by the count. Bitmap drawing goes through a separate memory context, opened on demand and closed
 * by whoever opened it.
 */
#include "render/drawcontext.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "geometry/segments.h"
#include "model/options.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

// Rounds to the nearest integer with halves going down: 2.6 gives 3, 2.5 gives 2 and -2.5 gives
// -3.
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// The process's one off-screen buffer: one paint at a time.
struct OffscreenBuffer {
    // The buffer's top left corner in paint coordinates, and its size.
    int32_t x = 0, y = 0, width = 0, height = 0;
    // Declared before the context so that it is destroyed after it, as the context has it
    // selected.
    std::unique_ptr<CGdiBitmap> bitmap;
    std::unique_ptr<CDC> dc;
    int saved = 0;
    // Stays false when the bitmap could not be made and painting goes straight to the paint
    // context.
    bool active = false;
};
OffscreenBuffer g_Offscreen;


}  // namespace

CDrawContext::CDrawContext() : m_onePixel(1, 1, 1) {}

CDrawContext::~CDrawContext()
{
    // Runs while m_onePixel, which the memory context may have selected, still exists.
    CloseMemoryDC();
    DetachWindow();
}

void CDrawContext::AttachWindow(CSurfaceWindow* window)
{
    // A context already in use is kept; to change windows, call DetachWindow first.
    if (m_dc != nullptr || window == nullptr)
        return;
    m_window = window;
    m_windowDc = std::make_unique<CClientDC>(*window);
    m_dc = m_windowDc.get();
    m_dc->SetBkMode(TRANSPARENT);
}

void CDrawContext::DetachWindow()
{
    if (m_windowDc) {
        // m_dc may point at another context by now, such as the off-screen one; only a pointer to
        // the context about to be freed is cleared.
        if (m_dc == m_windowDc.get())
            m_dc = nullptr;
        m_windowDc.reset();
    }
    m_window = nullptr;
}

// Moves without counting a segment. The point is kept even with no context, because the next curve
// or arrow measures from it.
void CDrawContext::MoveTo(int32_t x, int32_t y)
{
    if (m_dc != nullptr)
        m_dc->MoveTo(x, y);
    m_x = x;
    m_y = y;
}

void CDrawContext::LineTo(int32_t x, int32_t y)
{
    if (m_dc != nullptr)
        m_dc->LineTo(x, y);
    m_x = x;
    m_y = y;
    // Counted whether or not anything was drawn, so CloseContour decides the same way without a
    // context.
    ++m_segments;
}

template <class Segment>
void CDrawContext::FlattenedTo(const Segment& segment, std::initializer_list<int32_t> xs,
                               std::initializer_list<int32_t> ys, int32_t x, int32_t y)
{
    // A Bezier curve stays inside the hull of its control points, so this box, widened by 10 on
    // each side, can rule the curve out before it is flattened.
    IntRect box{std::min(xs) - 10, std::min(ys) - 10, std::max(xs) + 10, std::max(ys) + 10};
    if (m_dc == nullptr || !m_dc->RectVisible(box)) {
        // An unseen curve counts as 3 segments, enough for CloseContour to close the contour, and
        // the current point still moves to its end.
        m_segments += 3;
        MoveTo(x, y);
        return;
    }
    IntPoint points[40];
    int n = segment.Flatten(points, 30);
    // Stops one short of the last flattened point and draws to the exact end instead. With n = 4,
    // three points and then the end make four lines, matching the n added to the count.
    for (int i = 0; i + 1 < n; ++i)
        m_dc->LineTo(points[i].x, points[i].y);
    m_dc->LineTo(x, y);
    m_x = x;
    m_y = y;
    m_segments += n;
}

void CDrawContext::QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    QuadSegment q;
    q.Init(IntPoint(m_x, m_y), IntPoint(cx, cy), IntPoint(x, y));
    FlattenedTo(q, {m_x, cx, x}, {m_y, cy, y}, x, y);
}

void CDrawContext::CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y)
{
    CubicSegment c;
    c.Init(IntPoint(m_x, m_y), IntPoint(x1, y1), IntPoint(x2, y2), IntPoint(x, y));
    FlattenedTo(c, {m_x, x1, x2, x}, {m_y, y1, y2, y}, x, y);
}

// Draws two barbs, each 15 degrees off the shaft; the constants are the cosine and sine of that
// angle. (ux, uy) must be a unit vector. For direction (1, 0), tip (200, 50) and length 100, the
// barbs start at (103, 76) and (103, 24). The current point ends at the tip.
void CDrawContext::DrawArrowHead(double ux, double uy, int32_t tipX, int32_t tipY, double length)
{
    double a = length * 0.9659258262891, b = length * 0.2588190451025;
    double x0 = tipX - a * ux, y0 = tipY - a * uy;
    MoveToPoint(Round(x0 - b * uy), Round(y0 + b * ux));
    LineTo(tipX, tipY);
    MoveToPoint(Round(x0 + b * uy), Round(y0 - b * ux));
    LineTo(tipX, tipY);
}

void CDrawContext::ArrowLineTo(int32_t x, int32_t y, double head)
{
    if (x == m_x && y == m_y)
        return;
    // Taken before LineTo, which overwrites the current point with the end.
    double dx = static_cast<double>(x) - m_x, dy = static_cast<double>(y) - m_y;
    double length = std::sqrt(dx * dx + dy * dy);
    // Nothing is drawn and the current point stays where it was.
    if (length < 2.0)
        return;
    LineTo(x, y);
    // Keeps the head no longer than its line: a head of 12 on a line of 5 becomes 5.
    DrawArrowHead(dx / length, dy / length, x, y, std::min(head, length));
}

namespace {

// A zero-length vector gives (0, 0) instead of a division by zero; an arrowhead with that
// direction shrinks to its tip.
void Unit(double dx, double dy, double& ux, double& uy)
{
    double l = std::sqrt(dx * dx + dy * dy);
    ux = l > 0 ? dx / l : 0.0;
    uy = l > 0 ? dy / l : 0.0;
}

double Dist(double x0, double y0, double x1, double y1) { return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)); }

}  // namespace

// The arrowhead of a direction mark: the length of the control polygon,
// the start of the last leg, the middle point of the segment (for a line
// computed by the caller), the end and the segments the segment counts.
void CDrawContext::DirectionMark(double polygonLength, double legX, double legY, double midX, double midY, int32_t x,
                                 int32_t y, double head, bool atEnd, int32_t segments)
{
    if (polygonLength < 2.0)
        return;
    // Caps the head at half the polygon: a length of 10 turns a head of 8 into 5.
    head = std::min(head, polygonLength / 2);
    double ux, uy;
    int32_t tipX = x, tipY = y;
    if (atEnd) {
        // The last leg of the control polygon is the curve's tangent at its end.
        Unit(x - legX, y - legY, ux, uy);
    } else {
        // In the middle, the direction is that of the chord from start to end. It is exact for a
        // line and a quadratic, whose tangent at the half-way parameter is parallel to the chord,
        // and an approximation for a cubic.
        Unit(static_cast<double>(x) - m_x, static_cast<double>(y) - m_y, ux, uy);
        tipX = Round(midX);
        tipY = Round(midY);
    }
    DrawArrowHead(ux, uy, tipX, tipY, head);
    // DrawArrowHead left the current point at the tip; the next mark has to start from the end of
    // this segment.
    MoveTo(x, y);
    m_segments += segments;
}

void CDrawContext::DirectionMarkLine(int32_t x, int32_t y, double head, bool atEnd)
{
    double l = Dist(m_x, m_y, x, y);
    double ux, uy;
    Unit(static_cast<double>(x) - m_x, static_cast<double>(y) - m_y, ux, uy);
    // The tip straddles the middle: half the line back from the end (integer
    // halves), then half the head forward.
    double h = std::min(head, l / 2);
    // From (0, 0) to (101, 0) with a head of 10: 101 - 50 + 5 puts the tip at x = 56.
    double midX = x - (x - m_x) / 2 + Round(ux * h / 2), midY = y - (y - m_y) / 2 + Round(uy * h / 2);
    DirectionMark(l, m_x, m_y, midX, midY, x, y, head, atEnd, 1);
}

// The weights 1, 2, 1 over 4 give the curve's point at parameter one half: (0, 0), (10, 20), (20,
// 0) has its middle at (10, 10).
void CDrawContext::DirectionMarkQuad(int32_t cx, int32_t cy, int32_t x, int32_t y, double head, bool atEnd)
{
    DirectionMark(Dist(m_x, m_y, cx, cy) + Dist(cx, cy, x, y), cx, cy, (static_cast<double>(m_x) + 2.0 * cx + x) * 0.25,
                  (static_cast<double>(m_y) + 2.0 * cy + y) * 0.25, x, y, head, atEnd, 3);
}

// The same for a cubic, with weights 1, 3, 3, 1 over 8: (0, 0), (0, 8), (8, 8), (8, 0) has its
// middle at (4, 6).
void CDrawContext::DirectionMarkCurve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y,
                                      double head, bool atEnd)
{
    DirectionMark(Dist(m_x, m_y, x1, y1) + Dist(x1, y1, x2, y2) + Dist(x2, y2, x, y), x2, y2,
                  (static_cast<double>(m_x) + 3.0 * x1 + 3.0 * x2 + x) * 0.125,
                  (static_cast<double>(m_y) + 3.0 * y1 + 3.0 * y2 + y) * 0.125, x, y, head, atEnd, 3);
}

// Only notes the start and resets the count; it does not move the current point, so the caller
// still needs MoveTo.
void CDrawContext::BeginContour(int32_t x, int32_t y)
{
    m_startX = x;
    m_startY = y;
    m_segments = 0;
}

void CDrawContext::CloseContour(bool withArrow, bool force, double head)
{
    // After a single segment, closing would only run back over the same line; force closes anyway.
    if (!force && m_segments <= 1)
        return;
    if (withArrow)
        ArrowLineTo(m_startX, m_startY, head < 0 ? g_Options.closepathArrowLen : head);
    else
        LineTo(m_startX, m_startY);
}

void CDrawContext::DrawNodeShape(int32_t x, int32_t y, int32_t size, bool square)
{
    if (m_dc == nullptr)
        return;
    int32_t h = size / 2;
    // The bounds end one past the shape, which keeps it centred on the point: size 6 at x = 10
    // runs from 7 to 14, and size 5 from 8 to 13. The min and max calls below keep the order right
    // for a negative size.
    int32_t l = x - h, t = y - h, r = x + h + 1, b = y + h + 1;
    if (square)
        m_dc->Rectangle(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
    else
        m_dc->Ellipse(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
}

// A null pen leaves the context's pen selected but is still remembered in m_pen. The frame methods
// read m_pen to put the previous pen back. Brush and font work the same way.
void CDrawContext::SelectPen(CGdiPen* pen)
{
    if (pen != nullptr && m_dc != nullptr)
        m_dc->SelectPen(pen);
    m_pen = pen;
}

void CDrawContext::SelectBrush(CGdiBrush* brush)
{
    if (brush != nullptr && m_dc != nullptr)
        m_dc->SelectBrush(brush);
    m_brush = brush;
}

void CDrawContext::SelectFont(CGdiFont* font)
{
    if (font != nullptr && m_dc != nullptr)
        m_dc->SelectFont(font);
    m_font = font;
}

void CDrawContext::SetRop2(int mode)
{
    if (m_dc != nullptr)
        m_dc->SetROP2(mode);
}

void CDrawContext::SetBkColor(COLORREF colour)
{
    if (m_dc != nullptr)
        m_dc->SetBkColor(colour);
}

void CDrawContext::SetBkMode(int mode)
{
    if (m_dc != nullptr)
        m_dc->SetBkMode(mode);
}

void CDrawContext::SetTextColors(COLORREF text, COLORREF background)
{
    if (m_dc != nullptr) {
        m_dc->SetTextColor(text);
        m_dc->SetBkColor(background);
    }
}

void CDrawContext::SaveState()
{
    if (m_dc != nullptr)
        m_savedState = m_dc->SaveDC();
}

void CDrawContext::RestoreState()
{
    if (m_dc == nullptr)
        return;
    // -1 undoes the most recent save, so pairs of SaveState and RestoreState can nest.
    m_dc->RestoreDC(-1);
    // The objects selected now are those of the restored state; a pen or
    // brush selected since may no longer exist.
    m_pen = m_dc->GetPen();
    m_brush = m_dc->GetBrush();
    m_font = m_dc->GetFont();
}

void CDrawContext::OpenMemoryDC()
{
    if (m_memoryDc)
        return;
    m_memoryDc = std::make_unique<CDC>();
    // Holds the place until SelectMemoryBitmap selects a real bitmap.
    m_memoryDc->SelectBitmap(&m_onePixel);
}

void CDrawContext::CloseMemoryDC()
{
    m_memoryDc.reset();
    // Forgotten with the context; otherwise SelectMemoryBitmap would take the same bitmap as
    // already selected and skip it in a new context.
    m_memoryBitmap = nullptr;
}

// Returns 1 when this call opened the memory context, and then the caller must close it. That lets
// a caller open it once around several blits.
int CDrawContext::SelectMemoryBitmap(CGdiBitmap* bitmap)
{
    int opened = 0;
    if (!m_memoryDc) {
        OpenMemoryDC();
        opened = 1;
    }
    if (bitmap != nullptr && bitmap != m_memoryBitmap) {
        m_memoryDc->SelectBitmap(bitmap);
        m_memoryBitmap = bitmap;
    }
    return opened;
}

void CDrawContext::Blit(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx,
                        int32_t sy, int32_t sw, int32_t sh, RasterOp rop, bool stretch)
{
    if (m_dc == nullptr || bitmap == nullptr)
        return;
    int opened = SelectMemoryBitmap(bitmap);
    if (stretch)
        m_dc->StretchBlt(x, y, width, height, *m_memoryDc, sx, sy, sw, sh, rop);
    else
        m_dc->BitBlt(x, y, width, height, *m_memoryDc, sx, sy, rop);
    // Left open when an outer caller opened it, as DrawCornerMarkers does for its four markers.
    if (opened)
        CloseMemoryDC();
}

void CDrawContext::BlitBitmap(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx,
                              int32_t sy, RasterOp rop)
{
    Blit(bitmap, x, y, width, height, sx, sy, width, height, rop, false);
}

void CDrawContext::StretchBlitBitmap(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t sx, int32_t sy, int32_t sw, int32_t sh, RasterOp rop)
{
    Blit(bitmap, x, y, width, height, sx, sy, sw, sh, rop, true);
}

// The low four bits of alignment place x at the right edge (1) or the centre (2), the next four
// place y at the bottom (0x10) or the middle (0x20). With 0x22, a 20 by 10 picture at (100, 50) is
// drawn from (90, 45).
void CDrawContext::BlitBitmapAligned(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t sx, int32_t sy,
                                     int32_t width, int32_t height, RasterOp rop, uint32_t alignment)
{
    if ((alignment & 0xF) == 1)
        x -= width;
    else if ((alignment & 0xF) == 2)
        x -= width / 2;
    if ((alignment & 0xF0) == 0x10)
        y -= height;
    else if ((alignment & 0xF0) == 0x20)
        y -= height / 2;
    BlitBitmap(bitmap, x, y, width, height, sx, sy, rop);
}

void CDrawContext::BlitBitmapCell(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight,
                                  uint32_t packedCell, RasterOp rop, uint32_t alignment)
{
    // x is the column and y the row in a sheet of equal cells: cell (3, 0) of 4 by 5 cells is read
    // from (12, 0).
    ShortPoint cell = ShortPoint::FromPacked(packedCell);
    BlitBitmapAligned(bitmap, x, y, cell.x * cellWidth, cell.y * cellHeight, cellWidth, cellHeight, rop, alignment);
}

// The 7 by 7 cell is centred on the point, and cell 2 is read from x = 14. The raster operation
// inverts the target where the source is black, so drawing the same marker again removes it.
void CDrawContext::DrawMarker(int32_t x, int32_t y, int32_t cell)
{
    BlitBitmap(BitmapSlot(GDI_BMP_MARKERS), x - 3, y - 3, 7, 7, cell * 7, 0, ROP_DSXN);
}

void CDrawContext::DrawMarkerAtCentre(const IntRect& rect)
{
    DrawMarker((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, 3);
}

void CDrawContext::DrawCornerMarkers(const IntRect& rect)
{
    // Selected once here so that the four blits below share one memory context instead of each
    // opening its own.
    int opened = SelectMemoryBitmap(BitmapSlot(GDI_BMP_MARKERS));
    DrawMarker(rect.left, rect.top, 2);
    DrawMarker(rect.right, rect.bottom, 2);
    DrawMarker(rect.left, rect.bottom, 2);
    DrawMarker(rect.right, rect.top, 2);
    if (opened)
        CloseMemoryDC();
}

// Draws each character as a 4 by 5 cell with a one-unit gap and returns how many were drawn. -12
// has 3 characters and takes 15 units, so centring moves x left by 7.
int32_t CDrawContext::DrawNumber(int32_t x, int32_t y, int32_t value, uint32_t alignment, RasterOp rop)
{
    // The longest int32_t value, -2147483648, needs 11 characters; to_chars writes no terminator,
    // so the length comes from its end pointer.
    char text[16];
    auto result = std::to_chars(text, text + sizeof(text), value);
    int32_t count = static_cast<int32_t>(result.ptr - text);
    int32_t width = 5 * count;
    if (alignment & 0x1)
        x -= width;
    if (alignment & 0x2)
        x -= width / 2;
    CGdiBitmap* digits = BitmapSlot(GDI_BMP_DIGITS);
    for (int32_t i = 0; i < count; ++i) {
        // The digits take cells 0 to 9 of the strip and the minus sign cell 10.
        uint32_t cell = text[i] == '-' ? 10u : static_cast<uint32_t>(text[i] - '0');
        BlitBitmapCell(digits, x, y, 4, 5, cell, rop, 0);
        x += 5;
    }
    return count;
}

void CDrawContext::DrawNumberLabel(int32_t x, int32_t y, int32_t value, uint32_t alignment, RasterOp rop)
{
    CGdiFont* font = FontSlot(GDI_FONT_SMALL8);
    // Falls back to the bitmap digits when the small font is not available.
    if (m_dc == nullptr || font == nullptr) {
        DrawNumber(x, y, value, alignment, rop);
        return;
    }
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const IntPoint extent = LabelTextExtent(text);
    // One unit of margin on each side, which is why the text starts at x = 1.
    const int32_t width = extent.x + 2, height = extent.y;
    if (alignment & 0x1)
        x -= width;
    if (alignment & 0x2)
        x -= width / 2;
    // The label is composed in its own image first, so that rop combines background and text with
    // the target in one step. It takes the target's scale and colours.
    CGdiBitmap image(width, height, 32, m_dc->TargetScale());
    CDC label;
    label.SelectBitmap(&image);
    label.FillSolidRect(IntRect{0, 0, width, height}, m_dc->GetBkColor());
    label.SelectFont(font);
    label.SetBkMode(TRANSPARENT);
    label.SetTextColor(m_dc->GetTextColor());
    label.TextOut(1, 0, text);
    m_dc->BitBlt(x, y, width, height, label, 0, 0, rop);
}

void CDrawContext::DrawText(const IntRect& rect, std::string_view text, uint32_t format)
{
    if (m_dc == nullptr)
        return;
    // The context gets a copy, so nothing it writes there reaches the caller's rectangle.
    IntRect r = rect;
    m_dc->DrawText(text, r, format);
}

void CDrawContext::DrawCross(const IntRect& rect)
{
    // Brings the caller's pen back after the stock pen has been selected.
    SaveState();
    if (m_dc != nullptr)
        m_dc->SelectPen(GetStockPen(BLACK_PEN));
    MoveToPoint(rect.left, rect.top);
    LineToPoint(rect.right, rect.bottom);
    MoveToPoint(rect.right - 1, rect.top);
    LineToPoint(rect.left, rect.bottom);
    RestoreState();
}

void CDrawContext::DrawHorizontalLine(int32_t x1, int32_t x2, int32_t y)
{
    MoveToPoint(x1, y);
    LineToPoint(x2, y);
}

void CDrawContext::DrawVerticalLine(int32_t y1, int32_t y2, int32_t x)
{
    MoveToPoint(x, y1);
    LineToPoint(x, y2);
}

void CDrawContext::PatternHorizontalLine(int32_t x1, int32_t x2, int32_t y, RasterOp rop)
{
    if (m_dc == nullptr)
        return;
    // The halftone brush stays selected afterwards, both in the context and in m_brush.
    SelectBrush(BrushSlot(GDI_BRUSH_HALFTONE));
    m_dc->PatBlt(x1, y, x2 - x1, 1, rop);
}

void CDrawContext::PatternVerticalLine(int32_t y1, int32_t y2, int32_t x, RasterOp rop)
{
    if (m_dc == nullptr)
        return;
    SelectBrush(BrushSlot(GDI_BRUSH_HALFTONE));
    m_dc->PatBlt(x, y1, 1, y2 - y1, rop);
}

void CDrawContext::FrameRectThick(const IntRect& rect, int32_t w)
{
    if (m_dc == nullptr)
        return;
    // The side bars take the full height and the horizontal bars only the space between them, so
    // no corner is painted twice: a width of 100 with w = 3 leaves 94.
    int32_t height = rect.bottom - rect.top, width = rect.right - rect.left - 2 * w;
    m_dc->PatBlt(rect.left, rect.top, w, height, BLACKNESS);
    m_dc->PatBlt(rect.right - w, rect.top, w, height, BLACKNESS);
    m_dc->PatBlt(rect.left + w, rect.top, width, w, BLACKNESS);
    m_dc->PatBlt(rect.left + w, rect.bottom - w, width, w, BLACKNESS);
}

void CDrawContext::DrawRectangle(const IntRect& rect)
{
    if (m_dc != nullptr)
        m_dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

void CDrawContext::DrawEllipse(const IntRect& rect)
{
    if (m_dc != nullptr)
        m_dc->Ellipse(rect.left, rect.top, rect.right, rect.bottom);
}

void CDrawContext::FillHighlight(const IntRect& rect) { FillRect(rect, BrushSlot(GDI_BRUSH_HIGHLIGHT)); }
void CDrawContext::FillFace(const IntRect& rect) { FillRect(rect, BrushSlot(GDI_BRUSH_FACE)); }
void CDrawContext::FillShadow(const IntRect& rect) { FillRect(rect, BrushSlot(GDI_BRUSH_SHADOW)); }

void CDrawContext::FillRect(const IntRect& rect, const CGdiBrush* brush)
{
    if (m_dc != nullptr)
        m_dc->FillRect(rect, brush);
}

void CDrawContext::FillBlack(const IntRect& rect)
{
    if (m_dc != nullptr)
        m_dc->PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, BLACKNESS);
}

void CDrawContext::FillWhite(const IntRect& rect)
{
    if (m_dc != nullptr)
        m_dc->PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, WHITENESS);
}

void CDrawContext::InvertRect(const IntRect& rect)
{
    if (m_dc != nullptr)
        m_dc->InvertRect(rect);
}

// Needs at least one point, since the first is read without a check; a single point only moves.
void CDrawContext::Polyline(std::initializer_list<IntPoint> points)
{
    auto it = points.begin();
    MoveToPoint(it->x, it->y);
    for (++it; it != points.end(); ++it)
        LineToPoint(it->x, it->y);
}

// In the frame methods a line's end point is not itself drawn, so strokes run one past the last
// pixel wanted, as with t - 1 here. Later strokes overwrite earlier ones, so their order settles
// the corners.
void CDrawContext::DrawThinRaisedFrame(const IntRect& rc)
{
    CGdiPen* previous = m_pen;
    int32_t l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    SelectPen(PenSlot(GDI_PEN_SHADOW));
    Polyline({{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}});
    SelectPen(PenSlot(GDI_PEN_FACE));
    Polyline({{r - 2, t}, {l, t}, {l, b - 1}});
    SelectPen(previous);
}

// Two rings: the dark pens go on the bottom and right and the light ones on the top and left, with
// the strongest contrast outside.
void CDrawContext::DrawRaisedFrame(const IntRect& rc)
{
    CGdiPen* previous = m_pen;
    int32_t l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    SelectPen(PenSlot(GDI_PEN_SHADOW));
    Polyline({{l, b - 2}, {r - 2, b - 2}, {r - 2, t - 1}});
    SelectPen(PenSlot(GDI_PEN_3DDARK));
    Polyline({{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}});
    SelectPen(PenSlot(GDI_PEN_HILIGHT));
    Polyline({{r - 2, t}, {l, t}, {l, b - 1}});
    SelectPen(PenSlot(GDI_PEN_FACE));
    Polyline({{l + 1, b - 3}, {l + 1, t + 1}, {r - 2, t + 1}});
    SelectPen(previous);
}

// The reverse of the raised frame: dark on the top and left, light on the bottom and right.
void CDrawContext::DrawSunkenFrame(const IntRect& rc)
{
    CGdiPen* previous = m_pen;
    int32_t l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
    SelectPen(PenSlot(GDI_PEN_SHADOW));
    Polyline({{l, b - 1}, {l, t}, {r - 1, t}});
    SelectPen(PenSlot(GDI_PEN_3DDARK));
    Polyline({{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}});
    SelectPen(PenSlot(GDI_PEN_FACE));
    Polyline({{r - 2, t + 1}, {r - 2, b - 2}, {l + 1, b - 2}});
    SelectPen(PenSlot(GDI_PEN_HILIGHT));
    Polyline({{r - 1, t}, {r - 1, b - 1}, {l, b - 1}});
    SelectPen(previous);
}

void CDrawContext::DrawButton(const IntRect& rect)
{
    DrawRaisedFrame(rect);
    IntRect inner{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    // A rectangle narrower than 4 turns inside out when shrunk by 2 on each side: 0 to 3 becomes 2
    // to 1, and the swap makes it 1 to 2.
    if (inner.left > inner.right)
        std::swap(inner.left, inner.right);
    if (inner.top > inner.bottom)
        std::swap(inner.top, inner.bottom);
    FillFace(inner);
}

void CDrawContext::DrawFocusRect(const IntRect& rect)
{
    if (m_dc != nullptr)
        m_dc->DrawFocusRect(IntRect{rect.left, rect.top, rect.right + 1, rect.bottom + 1});
}

void CDrawContext::DrawFocusPair(const IntRect& rect, uint32_t packedPoint)
{
    if (m_dc == nullptr)
        return;
    ShortPoint p = ShortPoint::FromPacked(packedPoint);
    // Clearing the lowest bit and subtracting 1 makes this edge odd for any input: 6 and 7 both
    // give 5. The second rectangle does the same with its left edge.
    m_dc->DrawFocusRect(IntRect{p.x, (rect.top & ~1) - 1, rect.right + 1, rect.bottom + 1});
    m_dc->DrawFocusRect(IntRect{(rect.left & ~1) - 1, rect.top - 1, rect.right + 1, p.y + 1});
}

void CDrawContext::DrawNodeCircle(int32_t x, int32_t y, int32_t r)
{
    if (m_dc == nullptr)
        return;
    SaveState();
    m_dc->SelectPen(GetStockPen(WHITE_PEN));
    if (CGdiBrush* brush = BrushSlot(GDI_BRUSH_DARKGREY))
        m_dc->SelectBrush(brush);
    // Exclusive-or drawing: the same circle drawn a second time restores what was beneath it.
    m_dc->SetROP2(R2_XORPEN);
    m_dc->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
    RestoreState();
}

// Points m_dc at a white buffer covering the paint rectangle, so later drawing keeps using paint
// coordinates. Set paint.dc and paint.paintRect first, and finish with EndOffscreen, which shows
// the result.
void CDrawContext::BeginOffscreen()
{
    ReleaseOffscreen();
    CDC* paintDc = paint.dc;
    if (paintDc == nullptr)
        return;
    const IntRect& pr = paint.paintRect;
    // The corner is moved to even coordinates and the size gets one extra unit: a paint rectangle
    // from 7 to 20 gives x = 6 and a width of 15.
    g_Offscreen.x = pr.left & ~1;
    g_Offscreen.y = pr.top & ~1;
    g_Offscreen.width = pr.right - g_Offscreen.x + 1;
    g_Offscreen.height = pr.bottom - g_Offscreen.y + 1;
    auto bitmap = std::make_unique<CGdiBitmap>(g_Offscreen.width, g_Offscreen.height,
                                               paintDc->GetDeviceCaps(BITSPIXEL));
    if (bitmap->IsNull()) {
        // No buffer: paint directly, cleared to white first.
        m_dc = paintDc;
        m_dc->PatBlt(g_Offscreen.x, g_Offscreen.y, g_Offscreen.width, g_Offscreen.height, WHITENESS);
        m_dc->SetBkMode(TRANSPARENT);
        return;
    }
    g_Offscreen.bitmap = std::move(bitmap);
    g_Offscreen.dc = std::make_unique<CDC>();
    g_Offscreen.dc->SelectBitmap(g_Offscreen.bitmap.get());
    // Saved before the clip and the origin change, so that ReleaseOffscreen can undo both.
    g_Offscreen.saved = g_Offscreen.dc->SaveDC();
    g_Offscreen.dc->PatBlt(0, 0, g_Offscreen.width, g_Offscreen.height, WHITENESS);
    IntRect clip{0, 0, g_Offscreen.width, g_Offscreen.height};
    g_Offscreen.dc->SelectClipRect(&clip);
    // Shifts paint coordinates onto the buffer, so paint position (x, y) lands at its (0, 0). The
    // clearing and the clip above use the buffer's own coordinates and so come first.
    g_Offscreen.dc->SetViewportOrg(-g_Offscreen.x, -g_Offscreen.y);
    g_Offscreen.active = true;
    m_dc = g_Offscreen.dc.get();
    m_dc->SetBkMode(TRANSPARENT);
}

void CDrawContext::EndOffscreen()
{
    // With no active buffer the drawing has already gone to the paint context, so there is nothing
    // to copy.
    if (!g_Offscreen.active || paint.dc == nullptr) {
        ReleaseOffscreen();
        return;
    }
    // Without this reset, the source position (0, 0) below would still be shifted by the paint
    // offset.
    g_Offscreen.dc->SetViewportOrg(0, 0);
    // Leaves out the extra unit of width and height that BeginOffscreen added.
    paint.dc->BitBlt(g_Offscreen.x, g_Offscreen.y, g_Offscreen.width - 1, g_Offscreen.height - 1, *g_Offscreen.dc,
                     0, 0, SRCCOPY);
    ReleaseOffscreen();
}

void CDrawContext::ReleaseOffscreen()
{
    if (g_Offscreen.active) {
        // Moves m_dc off the buffer's context before it is freed; it becomes null if there is no
        // paint context.
        if (m_dc == g_Offscreen.dc.get())
            m_dc = paint.dc;
        g_Offscreen.dc->RestoreDC(g_Offscreen.saved);
    }
    // The context goes before the bitmap it has selected.
    g_Offscreen.dc.reset();
    g_Offscreen.bitmap.reset();
    g_Offscreen.active = false;
}

bool CDrawContext::OffscreenActive() { return g_Offscreen.active; }

// Includes the extra unit of size. Releasing the buffer does not reset these values, so they
// describe the last buffer until the next BeginOffscreen; OffscreenActive tells whether it is in
// use.
IntRect CDrawContext::OffscreenRect()
{
    return IntRect{g_Offscreen.x, g_Offscreen.y, g_Offscreen.x + g_Offscreen.width, g_Offscreen.y + g_Offscreen.height};
}

}  // namespace morvane
