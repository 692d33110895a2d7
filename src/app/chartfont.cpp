/*
 * Gives a font with no document behind it what the chart asks for: cell images rendered on demand
 * and kept on the glyph, moves made by the font object itself, and notices passed to an optional
 * callback.
 */
#include "app/chartfont.h"

#include "render/glyphpainter.h"

namespace morvane {

const std::vector<uint8_t>* CStandaloneChartFont::GetGlyphImage(int32_t glyphIndex, int32_t width, int32_t height)
{
    CGlyph* glyph = m_font.GlyphAt(glyphIndex);
    if (glyph == nullptr)
        return nullptr;
    // A kept image counts only at the exact size asked for: one rendered at 24 by 24 is rendered
    // again for 32 by 32.
    if (glyph->ChartImage().empty() || glyph->ChartImageWidth() != width || glyph->ChartImageHeight() != height) {
        CGlyphPainter painter(glyph, m_font.MasterCount());
        painter.BuildCachedImage(ProgramScanConverter(),
                                 ShortPoint{static_cast<int16_t>(width), static_cast<int16_t>(height)},
                                 m_font.glyphs.List(), m_font.fontInfo.unitsPerEm);
    }
    return glyph->ChartImage().empty() ? nullptr : &glyph->ChartImage();
}

bool CStandaloneChartFont::MoveGlyph(int32_t fromSlot, int32_t toSlot, bool replace)
{
    return m_font.MoveGlyphToSlot(fromSlot, toSlot, GLYPH_MOVE_RENAME | (replace ? GLYPH_MOVE_REPLACE : 0)) != 0;
}

void CStandaloneChartFont::Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (onBroadcast)
        onBroadcast(message, wParam, lParam);
}

}  // namespace morvane
