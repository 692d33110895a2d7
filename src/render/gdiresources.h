#pragma once
// CGdiResourceSet: every pen, brush, small bitmap and font the program's
// painting code draws with, chosen by slot. Painting code selects slots and
// never deletes or replaces them.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi.h"

namespace morvane {

enum : int32_t {
    GDI_BMP_283 = 0,
    GDI_BMP_280 = 1,
    GDI_BMP_PREVIEW = 2,
    GDI_BMP_185 = 3,
    GDI_BMP_DIGITS = 4,
    GDI_BMP_161 = 5,
    GDI_BMP_LINKMARK = 6,
    GDI_BMP_178 = 7,
    GDI_BMP_MARKERS = 8,
    GDI_BMP_PENMARK = 9,
};

enum : int32_t {
    GDI_BRUSH_HIGHLIGHT = 0,
    GDI_BRUSH_CYAN = 1,
    GDI_BRUSH_LIGHTYELLOW = 2,
    GDI_BRUSH_OLIVE = 3,
    GDI_BRUSH_HALFTONE = 4,
    GDI_BRUSH_RED = 5,
    GDI_BRUSH_ZONES = 6,
    GDI_BRUSH_DARKGREY = 7,
    GDI_BRUSH_HATCH = 8,
    GDI_BRUSH_FACE = 9,
    GDI_BRUSH_SHADOW = 10,
};

enum : int32_t {
    GDI_PEN_BLACK = 0,
    GDI_PEN_LIGHTGREY = 1,
    GDI_PEN_RED = 2,
    GDI_PEN_HINT = 3,
    GDI_PEN_GRID = 4,
    GDI_PEN_METRICS = 5,
    GDI_PEN_LIGHTGREY2 = 6,
    GDI_PEN_OUTLINE = 7,
    GDI_PEN_WHITE = 8,
    GDI_PEN_YELLOWDOT = 9,
    GDI_PEN_GREENDASH = 10,
    GDI_PEN_FONTGUIDE = 11,
    GDI_PEN_GREYDOT = 12,
    GDI_PEN_METER = 13,
    GDI_PEN_ZONES = 14,
    GDI_PEN_GREEN = 15,
    GDI_PEN_CYAN = 16,
    GDI_PEN_TEALDOT = 17,
    GDI_PEN_CYANDOT = 18,
    GDI_PEN_TEALDOT2 = 19,
    GDI_PEN_TEAL = 20,
    GDI_PEN_DARKGREEN = 21,
    GDI_PEN_3DDARK = 22,
    GDI_PEN_FACE = 23,
    GDI_PEN_SHADOW = 24,
    GDI_PEN_HILIGHT = 25,
};

enum : int32_t {
    GDI_FONT_SMALL8 = 0,
    GDI_FONT_SMALL10 = 1,
    GDI_FONT_DIALOG = 2,
};

class CGdiResourceSet {
public:
    CGdiResourceSet();
    ~CGdiResourceSet();
    CGdiResourceSet(const CGdiResourceSet&) = delete;
    CGdiResourceSet& operator=(const CGdiResourceSet&) = delete;

    // Rebuilds the objects that follow the system colours: brushes 9 and 10,
    // pens 22 to 25.
    void OnSysColorChange();

    // The object of a slot; null for a slot beyond the filled ones.
    CGdiPen* Pen(int32_t slot) const;
    CGdiBrush* Brush(int32_t slot) const;
    CGdiBitmap* Bitmap(int32_t slot) const;
    CGdiFont* Font(int32_t slot) const;

    int32_t PenCount() const { return static_cast<int32_t>(m_pens.size()); }
    int32_t BrushCount() const { return static_cast<int32_t>(m_brushes.size()); }
    int32_t BitmapCount() const { return static_cast<int32_t>(m_bitmaps.size()); }
    int32_t FontCount() const { return static_cast<int32_t>(m_fonts.size()); }

    // 1 on a display of more than 256 colours (always here).
    int32_t colourCapable = 1;
    uint8_t greyLevel = 0x3F;
    COLORREF greyColour = 0x3F3F3F;
    COLORREF lightGreyColour = 0xC0C0C0;

private:
    std::vector<std::unique_ptr<CGdiPen>> m_pens;
    std::vector<std::unique_ptr<CGdiBrush>> m_brushes;
    std::vector<std::unique_ptr<CGdiBitmap>> m_bitmaps;
    std::vector<std::unique_ptr<CGdiFont>> m_fonts;
};

// The one resource set, from start-up to exit; null outside that time.
extern CGdiResourceSet* g_GdiResources;

// A slot of the resource set; null while there is no set.
inline CGdiPen* PenSlot(int32_t slot) { return g_GdiResources != nullptr ? g_GdiResources->Pen(slot) : nullptr; }
inline CGdiBrush* BrushSlot(int32_t slot) { return g_GdiResources != nullptr ? g_GdiResources->Brush(slot) : nullptr; }
inline CGdiBitmap* BitmapSlot(int32_t slot)
{
    return g_GdiResources != nullptr ? g_GdiResources->Bitmap(slot) : nullptr;
}
inline CGdiFont* FontSlot(int32_t slot) { return g_GdiResources != nullptr ? g_GdiResources->Font(slot) : nullptr; }

// The width of a text in the labels' font (slot GDI_FONT_SMALL8) and the
// height of its line, in pixels of the program; 0, 0 while there is no set.
IntPoint LabelTextExtent(std::string_view text);

}  // namespace morvane
