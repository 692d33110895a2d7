#pragma once
// CDrawContext: the drawing context of one paint routine over a device
// context. It keeps the pen position and the segments drawn since a contour
// start, flattens curves and skips invisible ones, draws arrowheads,
// direction marks, bitmap cells, bevel frames and small numbers, and runs the
// one off-screen buffer of the paint in progress. View coordinates are
// 32-bit throughout.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "platform/dc.h"
#include "platform/surface.h"

namespace morvane {

// Where a number drawn at x stands (DrawNumber, DrawNumberLabel).
enum : uint32_t { NUMBER_ALIGN_LEFT = 0x0, NUMBER_ALIGN_RIGHT = 0x1, NUMBER_ALIGN_CENTRE = 0x2 };

// What a paint routine is given: its context and the rectangle to paint.
struct PaintRecord {
    CDC* dc = nullptr;
    IntRect paintRect;
};

class CDrawContext {
public:
    CDrawContext();
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    // A context drawing on a window's surface outside painting.
    void AttachWindow(CSurfaceWindow* window);
    void DetachWindow();
    // Draws on the given context (a paint context, a printer page).
    void AttachDC(CDC* dc) { m_dc = dc; }
    CDC* DC() const { return m_dc; }
    PaintRecord paint;

    IntPoint CurrentPoint() const { return IntPoint(m_x, m_y); }
    int32_t SegmentCount() const { return m_segments; }

    void MoveTo(int32_t x, int32_t y);
    void MoveToPoint(int32_t x, int32_t y) { MoveTo(x, y); }
    void LineTo(int32_t x, int32_t y);
    void LineToPoint(int32_t x, int32_t y) { LineTo(x, y); }
    void QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y);
    void CurveTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y);
    void DrawArrowHead(double ux, double uy, int32_t tipX, int32_t tipY, double length);
    void ArrowLineTo(int32_t x, int32_t y, double head);
    void DirectionMarkLine(int32_t x, int32_t y, double head, bool atEnd);
    void DirectionMarkQuad(int32_t cx, int32_t cy, int32_t x, int32_t y, double head, bool atEnd);
    void DirectionMarkCurve(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y, double head,
                            bool atEnd);
    void BeginContour(int32_t x, int32_t y);
    // A negative head length means the "ClosepathArrowLen" option.
    void CloseContour(bool withArrow, bool force, double head);
    void DrawNodeShape(int32_t x, int32_t y, int32_t size, bool square);

    void SelectPen(CGdiPen* pen);
    void SelectBrush(CGdiBrush* brush);
    void SelectFont(CGdiFont* font);
    void SetRop2(int mode);
    void SetBkColor(COLORREF colour);
    void SetBkMode(int mode);
    void SetTextColors(COLORREF text, COLORREF background);
    void SaveState();
    void RestoreState();

    void OpenMemoryDC();
    void CloseMemoryDC();
    // 1 when it opened the memory context (the caller closes it again).
    int SelectMemoryBitmap(CGdiBitmap* bitmap);
    void BlitBitmap(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx, int32_t sy,
                    RasterOp rop);
    void StretchBlitBitmap(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx,
                           int32_t sy, int32_t sw, int32_t sh, RasterOp rop);
    void BlitBitmapAligned(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t width,
                           int32_t height, RasterOp rop, uint32_t alignment);
    void BlitBitmapCell(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight,
                        uint32_t packedCell, RasterOp rop, uint32_t alignment);
    void DrawMarker(int32_t x, int32_t y, int32_t cell);
    void DrawMarkerAtCentre(const IntRect& rect);
    void DrawCornerMarkers(const IntRect& rect);
    // alignment: NUMBER_ALIGN_LEFT (the number starts at x), _RIGHT (ends
    // at x) or _CENTRE.
    int32_t DrawNumber(int32_t x, int32_t y, int32_t value, uint32_t alignment, RasterOp rop);
    // The number in the labels' font (slot GDI_FONT_SMALL8) at the screen's
    // resolution: a box of the background colour with the number in the text
    // colour, put on the drawing with the raster operation as a monochrome
    // image taking those colours would be; x as DrawNumber, y the box's top.
    // The digit images of DrawNumber while there are no resources.
    void DrawNumberLabel(int32_t x, int32_t y, int32_t value, uint32_t alignment, RasterOp rop);
    void DrawText(const IntRect& rect, std::string_view text, uint32_t format);
    void DrawCross(const IntRect& rect);
    void DrawHorizontalLine(int32_t x1, int32_t x2, int32_t y);
    void DrawVerticalLine(int32_t y1, int32_t y2, int32_t x);
    void PatternHorizontalLine(int32_t x1, int32_t x2, int32_t y, RasterOp rop);
    void PatternVerticalLine(int32_t y1, int32_t y2, int32_t x, RasterOp rop);
    void FrameRectThick(const IntRect& rect, int32_t width);
    void DrawRectangle(const IntRect& rect);
    void DrawEllipse(const IntRect& rect);
    void FillHighlight(const IntRect& rect);
    void FillFace(const IntRect& rect);
    void FillShadow(const IntRect& rect);
    void FillRect(const IntRect& rect, const CGdiBrush* brush);
    void FillBlack(const IntRect& rect);
    void FillWhite(const IntRect& rect);
    void InvertRect(const IntRect& rect);
    void DrawThinRaisedFrame(const IntRect& rect);
    void DrawRaisedFrame(const IntRect& rect);
    void DrawSunkenFrame(const IntRect& rect);
    void DrawButton(const IntRect& rect);
    void DrawFocusRect(const IntRect& rect);
    void DrawFocusPair(const IntRect& rect, uint32_t packedPoint);
    void DrawNodeCircle(int32_t x, int32_t y, int32_t r);

    // The off-screen buffer of the paint rectangle; drawing goes to it until
    // EndOffscreen copies it to the paint context (ReleaseOffscreen drops
    // it). Without a buffer the paint context is drawn on directly.
    void BeginOffscreen();
    void EndOffscreen();
    void ReleaseOffscreen();
    // Whether the last BeginOffscreen got its buffer.
    static bool OffscreenActive();
    // The buffer's origin in window coordinates and size.
    static IntRect OffscreenRect();

private:
    // Draws a curve from the pen position to (x, y) as the lines of its
    // flattening; one whose points (xs, ys) lie more than 10 pixels outside
    // the visible area only moves the pen there, counted as 3 segments.
    template <class Segment>
    void FlattenedTo(const Segment& segment, std::initializer_list<int32_t> xs, std::initializer_list<int32_t> ys,
                     int32_t x, int32_t y);
    void DirectionMark(double polygonLength, double legX, double legY, double midX, double midY, int32_t x, int32_t y,
                       double head, bool atEnd, int32_t segments);
    void Polyline(std::initializer_list<IntPoint> points);
    // Blits from the memory context, which holds the bitmap.
    void Blit(CGdiBitmap* bitmap, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx, int32_t sy,
              int32_t sw, int32_t sh, RasterOp rop, bool stretch);

    int32_t m_x = 0, m_y = 0;
    int32_t m_startX = 0, m_startY = 0;
    int32_t m_segments = 0;
    CSurfaceWindow* m_window = nullptr;
    std::unique_ptr<CClientDC> m_windowDc;
    CDC* m_dc = nullptr;
    CGdiBitmap m_onePixel;
    CGdiPen* m_pen = nullptr;
    CGdiBrush* m_brush = nullptr;
    CGdiFont* m_font = nullptr;
    CGdiBitmap* m_memoryBitmap = nullptr;
    std::unique_ptr<CDC> m_memoryDc;
    int m_savedState = 0;
};

}  // namespace morvane
