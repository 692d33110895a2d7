#pragma once
// What the font chart needs of the document's font besides the font object
// itself: the cached chart images, the moves that rename, the change
// notices and the chart refresh. The document's font provides it; a font on
// its own (tests, tools) gets CStandaloneChartFont.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/lifemark.h"
#include "model/font.h"

namespace morvane {

class IChartFont {
public:
    virtual ~IChartFont() = default;
    // False once this view of the font is gone (another font came while a
    // question of the chart was up).
    LifeWatch Watch() const { return m_life.Watch(); }
    virtual CFontObject& Font() = 0;
    // The glyph's chart image of the size (rows top-down, 16-bit padded, ink
    // 0), rendered once and kept; null without a glyph or when rendering
    // failed.
    virtual const std::vector<uint8_t>* GetGlyphImage(int32_t glyphIndex, int32_t width, int32_t height) = 0;
    virtual void SetModified(bool modified) = 0;
    // Moves a slot's glyph to another slot under the target code's name; with
    // replace a glyph already there is deleted, else it stays under a
    // generated name. False when nothing moved.
    virtual bool MoveGlyph(int32_t fromSlot, int32_t toSlot, bool replace) = 0;
    // Sends a notice to the glyph and metrics windows; lParam 1 sends
    // WM_FONTCHANGED (wParam, the font) instead.
    virtual void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // The chart lays out its cells anew.
    virtual int32_t RefreshChart() = 0;

private:
    CLifeMark m_life;
};

// A font object with the chart's services of its own: images through the
// glyph painter, moves through the font, notices and refresh to callbacks.
class CStandaloneChartFont : public IChartFont {
public:
    explicit CStandaloneChartFont(CFontObject& font) : m_font(font) {}

    std::function<void(uint32_t, uintptr_t, intptr_t)> onBroadcast;
    std::function<int32_t()> onRefresh;
    bool modified = false;

    CFontObject& Font() override { return m_font; }
    const std::vector<uint8_t>* GetGlyphImage(int32_t glyphIndex, int32_t width, int32_t height) override;
    void SetModified(bool isModified) override { modified = isModified; }
    bool MoveGlyph(int32_t fromSlot, int32_t toSlot, bool replace) override;
    void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    int32_t RefreshChart() override { return onRefresh ? onRefresh() : 0; }

private:
    CFontObject& m_font;
};

}  // namespace morvane
