#pragma once
// Drawing objects with the meaning the drawing code gives them: colours,
// pens, brushes, fonts, bitmaps and polygon regions, and the constants that
// select modes and raster operations. The device context (platform/dc.h)
// draws with them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "model/types.h"
#include "model/viewmapping.h"

namespace morvane {

// 0x00BBGGRR.
using COLORREF = uint32_t;

constexpr COLORREF RGB(uint32_t r, uint32_t g, uint32_t b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr uint32_t GetRValue(COLORREF c) { return c & 0xFF; }
constexpr uint32_t GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr uint32_t GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

// Mix modes of pens and brush fills: the result of pen P over destination D.
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// Raster operations of the blits: bits 16..23 are the truth table over
// pattern (0xF0), source (0xCC) and destination (0xAA).
using RasterOp = uint32_t;
enum : RasterOp {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
    // Destination XNOR source: dark source pixels invert the destination.
    ROP_DSXN = 0x00990066,
    // The inverted pattern.
    ROP_PN = 0x000F0001,
};

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3 };

enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };

// DrawText formats.
enum : uint32_t {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_TOP = 0x0,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
};
enum : uint32_t { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };

// GetDeviceCaps indices.
enum : int {
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
};
enum : int { RC_BITBLT = 0x1, RC_PALETTE = 0x100, RC_STRETCHBLT = 0x800 };

// System colour indices.
enum : int {
    COLOR_WINDOW = 5,
    COLOR_WINDOWTEXT = 8,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
};

// The current colour of a system colour, taken from the application's
// palette when an application object exists, else the classic defaults.
COLORREF GetSysColor(int index);

// A pen: style, width (0 and 1 are one-pixel cosmetic pens) and colour.
struct CGdiPen {
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

class CGdiBitmap;

// A brush: solid, hatched or a pattern of an 8 x 8 bitmap (a monochrome
// pattern takes the text colour for its 0 bits and the background colour for
// its 1 bits, as the device context has them at use).
struct CGdiBrush {
    enum Kind { Solid, Hatch, Pattern, Null };
    Kind kind = Solid;
    COLORREF color = 0;
    int hatch = HS_FDIAGONAL;
    std::shared_ptr<const CGdiBitmap> pattern;

    static CGdiBrush MakeSolid(COLORREF c) { return CGdiBrush{Solid, c, 0, nullptr}; }
    static CGdiBrush MakeHatch(int style, COLORREF c) { return CGdiBrush{Hatch, c, style, nullptr}; }
    // A copy of the bitmap's first 8 x 8 pixels.
    static CGdiBrush MakePattern(const CGdiBitmap& bitmap);
    static CGdiBrush MakeNull() { return CGdiBrush{Null, 0, 0, nullptr}; }
};

// A font by its logical description. A negative height is the character
// height in pixels, a positive one the cell height.
struct CGdiFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t weight = 0;  // 0 or 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint8_t charSet = 0;
    std::string faceName;  // bytes in the Windows ANSI code page

    // A font of the given size in tenths of a point at 96 pixels per inch.
    static CGdiFont FromPointSize(int32_t tenthsOfPoint, const std::string& face, bool bold = false);
};

// A bitmap of 1 or 32 bits per pixel. Monochrome rows are top-down, padded
// to a whole 16-bit word, leftmost pixel in the most significant bit, 0 black
// and 1 white. Colour bitmaps are RGB32 images. A colour bitmap may have a
// scale: each of its pixels is then a square of scale x scale image pixels,
// so that text and images drawn through a painter come out at the screen's
// resolution while sizes and positions stay in pixels of the program.
class CGdiBitmap {
public:
    CGdiBitmap() = default;
    // A white colour bitmap, or a monochrome one of 0 bits. The scale (1 to
    // 4) applies to colour bitmaps only.
    CGdiBitmap(int32_t width, int32_t height, int bitsPerPixel, int32_t scale = 1);
    // A monochrome bitmap from rows in the layout above (missing bytes are 0).
    static CGdiBitmap MonochromeFromBits(int32_t width, int32_t height, const uint8_t* bits, size_t size);

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int BitsPerPixel() const { return m_bpp; }
    bool IsNull() const { return m_width <= 0 || m_height <= 0; }
    bool IsMonochrome() const { return m_bpp == 1; }
    // Image pixels per pixel, across and down.
    int32_t Scale() const { return m_scale; }

    // Bytes per monochrome row: the row padded to 16 bits.
    static int32_t MonochromeStride(int32_t width) { return ((width + 15) / 16) * 2; }
    int32_t Stride() const { return m_bpp == 1 ? MonochromeStride(m_width) : m_width * 4; }
    // The monochrome rows; empty for a colour bitmap.
    const std::vector<uint8_t>& Bits() const { return m_bits; }
    std::vector<uint8_t>& Bits() { return m_bits; }
    // The colour image; null for a monochrome bitmap.
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

    // Pixel as 0x00RRGGBB (monochrome: 0 or 0xFFFFFF). No bounds check. A
    // scaled pixel reads as its top-left image pixel and is set as a whole.
    uint32_t Pixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t rgb);
    // One image pixel, at image coordinates (0 .. Width() x Scale() - 1).
    uint32_t ImagePixel(int32_t x, int32_t y) const;
    void SetImagePixel(int32_t x, int32_t y, uint32_t rgb);
    // The pixel as a COLORREF, or 0xFFFFFFFF outside the bitmap.
    COLORREF GetPixelColor(int32_t x, int32_t y) const;
    // The rows in the monochrome layout above; colour bitmaps give their
    // 32-bit pixels 0x00RRGGBB as little-endian rows.
    std::vector<uint8_t> GetBitmapBits() const;

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_bpp = 32;
    int32_t m_scale = 1;
    std::vector<uint8_t> m_bits;
    QImage m_image;
};

// A polygon region filled with the alternate or winding rule; a pixel belongs
// to it when its centre is inside, the same pixels a polygon fill paints.
class CGdiRegion {
public:
    CGdiRegion() = default;
    static CGdiRegion FromPolygon(const IntPoint* points, int32_t count, int fillMode);
    static CGdiRegion FromPolyPolygon(const IntPoint* points, const int32_t* counts, int32_t polygons, int fillMode);

    bool PtInRegion(int32_t x, int32_t y) const;
    // The smallest rectangle holding every pixel of the region.
    IntRect Box() const;

    // The inside pixel spans [x0, x1) of row y; the region's rule applied to
    // the closed polygons.
    void RowSpans(int32_t y, std::vector<int32_t>& spans) const;

private:
    struct Edge {
        int32_t x0, y0, x1, y1;
    };
    struct Crossing {
        double x;
        int dir;
    };
    // The edges crossing each band of kBandRows rows from the region's top,
    // by index in their original order; made on the first row asked for.
    static constexpr int32_t kBandRows = 16;
    void BuildBands() const;

    std::vector<Edge> m_edges;
    mutable std::vector<std::vector<uint32_t>> m_bands;
    mutable bool m_banded = false;
    mutable std::vector<Crossing> m_scratch;
    int m_fillMode = ALTERNATE;
    IntRect m_box;
};

// Colour bits of a pixel (0x00RRGGBB) from a COLORREF and back.
constexpr uint32_t ColorToPixel(COLORREF c)
{
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF PixelToColor(uint32_t p)
{
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// The mix of pen bits p and destination bits d for a mode R2_BLACK..R2_WHITE.
constexpr uint32_t ApplyRop2(int mode, uint32_t p, uint32_t d)
{
    uint32_t t = static_cast<uint32_t>(mode - 1) & 0xF;
    uint32_t r = 0;
    if (t & 8)
        r |= p & d;
    if (t & 4)
        r |= p & ~d;
    if (t & 2)
        r |= ~p & d;
    if (t & 1)
        r |= ~p & ~d;
    return r;
}

// A ternary raster operation on pattern, source and destination bits.
constexpr uint32_t ApplyRop3(RasterOp rop, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t table = (rop >> 16) & 0xFF;
    switch (table) {
    case 0xCC:
        return s;
    case 0xF0:
        return p;
    case 0x5A:
        return p ^ d;
    case 0x66:
        return s ^ d;
    case 0x88:
        return s & d;
    case 0xEE:
        return s | d;
    case 0x99:
        return ~(s ^ d);
    case 0x00:
        return 0;
    case 0xFF:
        return 0xFFFFFFFFu;
    default:
        break;
    }
    uint32_t r = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        if (table & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// Text bytes in the Windows ANSI code page to Unicode and back; a character
// the code page lacks becomes '?'.
QString AnsiToQString(std::string_view text);
std::string QStringToAnsi(const QString& text);

}  // namespace morvane
