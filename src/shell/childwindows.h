#pragma once
// What the main frame and the document ask of the three tool windows. Each
// window is an MDI child that also implements the interface of its kind.

#include <cstdint>

namespace morvane {

class CDocumentFont;

// The font chart (window kind 3).
class IFontChartWindow {
public:
    virtual ~IFontChartWindow() = default;
    // Shows the font (null: none).
    virtual void SetFont(CDocumentFont* font) = 0;
    // Lays out the cells anew after glyphs came, went or moved; answers
    // non-zero when the layout changed.
    virtual int32_t RefreshCells() = 0;
    // Redraws the cell of a slot.
    virtual void InvalidateSlot(int32_t slot) = 0;
    virtual void SelectSlot(int32_t slot) = 0;
    // The title follows the font's display name.
    virtual void UpdateTitle() = 0;
};

// The glyph window (window kind 2).
class IGlyphWindow {
public:
    virtual ~IGlyphWindow() = default;
    virtual void OpenGlyph(int32_t glyphIndex) = 0;
    virtual void CloseGlyph() = 0;
    // Lets go of the font being replaced.
    virtual void CloseFont() = 0;
    virtual void RefreshTitle() = 0;
    // The glyph shown, -1 for none.
    virtual int32_t EditedGlyphIndex() const = 0;
};

// The metrics window (window kind 4).
class IMetricsWindow {
public:
    virtual ~IMetricsWindow() = default;
    virtual void SetFont(CDocumentFont* font) = 0;
};

}  // namespace morvane
