#pragma once
// A device context over a bitmap (a window's retained surface, an off-screen
// buffer or a bitmap selected into a memory context). It keeps its own state
// of selected objects, modes, colours, clip and origins, and draws one-pixel
// lines, rectangles, ellipses, polygons and blits itself, pixel by pixel, so
// that the results follow the drawing rules the program relies on:
//  - LineTo leaves out its end pixel; a polyline draws each joint once;
//  - Rectangle and Ellipse leave out the right and bottom edges; without a
//    pen they fill one pixel less in width and height;
//  - a polygon fills the pixels whose centres are inside (alternate or
//    winding rule) and its outline is drawn like a closed polyline;
//  - dotted pens are 3 pixels on and 3 off, dashed pens 18 on and 6 off; in
//    OPAQUE background mode the gaps take the background colour;
//  - pattern brushes keep their phase on device pixels (brush origin), so a
//    half-tone pattern drawn through a viewport origin of even offsets has the
//    phase of the window;
//  - every pixel of a figure is mixed once with the mode (pen and fill of one
//    figure never overlap), so an XOR figure drawn twice restores the image;
//  - a monochrome source blitted to colour takes the text colour for 0 bits
//    and the background colour for 1 bits; colour to monochrome gives 1
//    where the source has the source context's background colour.
// Text goes through QPainter; its pixels depend on the fonts installed.
//
// A context over a painter (a printer page) draws the same calls as figures
// of the device in its pixels instead; see platform/dcpainter.h for what it
// paints and what it leaves out.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"

class QPainter;
class QString;

namespace morvane {

class CPainterTarget;

enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
};

// The shared stock objects; never deleted.
CGdiPen* GetStockPen(int id);
CGdiBrush* GetStockBrush(int id);
CGdiFont* GetStockFont(int id);

class CDC {
public:
    // A memory context: it draws on the bitmap selected into it (a 1 x 1
    // monochrome bitmap until one is).
    CDC();
    // A context that draws on the given bitmap, which must outlive it.
    explicit CDC(CGdiBitmap* target);
    // A context that draws on an active painter of a vector device (a
    // printer page), whose coordinates are the device's pixels; the painter
    // must outlive it. Bitmaps cannot be selected into it and it cannot be
    // the source of a blit.
    explicit CDC(QPainter* painter);
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    // Selection: each returns the object selected before. A null argument
    // leaves the selection as it is and returns null.
    CGdiPen* SelectPen(CGdiPen* pen);
    CGdiBrush* SelectBrush(CGdiBrush* brush);
    CGdiFont* SelectFont(CGdiFont* font);
    // A memory context only: the bitmap drawn on from now on. Null selects
    // the context's own 1 x 1 monochrome bitmap.
    CGdiBitmap* SelectBitmap(CGdiBitmap* bitmap);
    CGdiPen* GetPen() const { return m_state.pen; }
    CGdiBrush* GetBrush() const { return m_state.brush; }
    CGdiFont* GetFont() const { return m_state.font; }
    CGdiBitmap* GetBitmap() const { return m_state.bitmap; }

    int SetROP2(int mode);
    int GetROP2() const { return m_state.rop2; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_state.bkMode; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_state.textColor; }
    int SetPolyFillMode(int mode);
    int SetStretchBltMode(int mode);

    // Device position = logical position + viewport origin.
    IntPoint SetViewportOrg(int32_t x, int32_t y);
    IntPoint GetViewportOrg() const { return m_state.viewportOrg; }
    // The device pixel at which pattern brushes start their 8 x 8 tile.
    IntPoint SetBrushOrg(int32_t x, int32_t y);

    // Saves objects, modes, colours, clip, origins and the position; returns
    // the level (1, 2, ...). RestoreDC(-1) restores the last one, a positive
    // level that one (dropping those saved after it).
    int SaveDC();
    bool RestoreDC(int level);

    // Clipping. SelectClipRect takes device coordinates (null: no clip);
    // IntersectClipRect logical ones. GetClipBox and RectVisible answer in
    // logical coordinates.
    void SelectClipRect(const IntRect* deviceRect);
    void SelectClipRects(const std::vector<IntRect>& deviceRects);
    void IntersectClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    IntRect GetClipBox() const;
    bool RectVisible(const IntRect& rect) const;
    bool PtVisible(int32_t x, int32_t y) const;

    // Lines with the selected pen.
    IntPoint MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    IntPoint GetCurrentPosition() const { return m_state.position; }
    void Polyline(const IntPoint* points, int32_t count);
    void PolyPolyline(const IntPoint* points, const int32_t* counts, int32_t polylines);

    // Figures outlined with the pen and filled with the brush.
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void Polygon(const IntPoint* points, int32_t count);
    void PolyPolygon(const IntPoint* points, const int32_t* counts, int32_t polygons);

    // Fills the rectangle's pixels (right and bottom edges left out) with the
    // brush, ignoring the mix mode.
    void FillRect(const IntRect& rect, const CGdiBrush* brush);
    void FillSolidRect(const IntRect& rect, COLORREF color);
    void InvertRect(const IntRect& rect);
    // Inverts every other pixel of the rectangle's border (on device pixels
    // where x + y is even); drawing it twice restores the image.
    void DrawFocusRect(const IntRect& rect);
    void FillRegion(const CGdiRegion& region, const CGdiBrush* brush);

    // Blits: a negative width or height extends left or up from (x, y).
    bool PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, RasterOp rop);
    bool BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const CDC& source, int32_t sourceX,
                int32_t sourceY, RasterOp rop);
    bool StretchBlt(int32_t x, int32_t y, int32_t width, int32_t height, const CDC& source, int32_t sourceX,
                    int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, RasterOp rop);

    // Text in the Windows ANSI code page with the selected font.
    int32_t DrawText(std::string_view text, IntRect& rect, uint32_t format);
    bool TextOut(int32_t x, int32_t y, std::string_view text);
    bool ExtTextOut(int32_t x, int32_t y, uint32_t options, const IntRect* rect, std::string_view text);
    IntPoint GetTextExtent(std::string_view text) const;
    // The same for text outside the Windows ANSI code page, as UTF-16.
    bool ExtTextOut(int32_t x, int32_t y, uint32_t options, const IntRect* rect, std::u16string_view text);
    IntPoint GetTextExtent(std::u16string_view text) const;
    // Height and average character width of the selected font.
    IntPoint GetTextMetrics() const;

    COLORREF GetPixel(int32_t x, int32_t y) const;
    COLORREF SetPixel(int32_t x, int32_t y, COLORREF color);

    int GetDeviceCaps(int index) const;
    // Whether it draws through a painter rather than on a bitmap.
    bool IsPainterDevice() const { return m_painterTarget != nullptr; }
    // Image pixels per pixel of the bitmap drawn on (1 without one).
    int32_t TargetScale() const { return m_state.bitmap != nullptr ? m_state.bitmap->Scale() : 1; }

private:
    friend class CPainterTarget;

    bool DrawTextAt(int32_t x, int32_t y, uint32_t options, const IntRect* rect, const QString& text);
    IntPoint ExtentOf(const QString& text) const;

    struct State {
        CGdiPen* pen = nullptr;
        CGdiBrush* brush = nullptr;
        CGdiFont* font = nullptr;
        CGdiBitmap* bitmap = nullptr;
        int rop2 = R2_COPYPEN;
        int bkMode = OPAQUE;
        COLORREF bkColor = 0xFFFFFF;
        COLORREF textColor = 0;
        int polyFillMode = ALTERNATE;
        int stretchMode = BLACKONWHITE;
        IntPoint viewportOrg;
        IntPoint brushOrg;
        IntPoint position;
        bool hasClip = false;
        std::vector<IntRect> clip;  // device coordinates
    };
    // A figure rasterised before it is mixed into the target: one mark per
    // pixel of its box.
    struct Mask;

    CGdiBitmap* Target() const { return m_state.bitmap; }
    void UpdateClip();
    bool InClip(int32_t x, int32_t y) const;
    uint32_t DevicePenBits(COLORREF c) const;
    void Plot(int32_t x, int32_t y, uint32_t bits);
    // Pattern bits of the brush at a device pixel; false where a hatch brush
    // leaves its gap transparent.
    bool BrushBits(const CGdiBrush& brush, int32_t x, int32_t y, bool opaqueGaps, uint32_t& bits) const;
    void DrawCosmeticLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Mask* mask);
    void DrawWideLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void ApplyMask(const Mask& mask, const CGdiBrush* brush, bool withPen);
    bool PenDraws() const;

    State m_state;
    std::vector<State> m_saved;
    std::unique_ptr<CGdiBitmap> m_ownBitmap;  // memory contexts: the default 1 x 1 bitmap
    std::unique_ptr<CPainterTarget> m_painterTarget;  // painter contexts: what draws
    bool m_memory = false;
    int32_t m_dashPos = 0;  // pixels of the pen's style pattern used since MoveTo
    // The clip intersected with the target's bounds, and their box.
    std::vector<IntRect> m_clipRects;
    IntRect m_clipBox;
};

}  // namespace morvane
