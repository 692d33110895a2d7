#pragma once
// Checks of the font chart's cells shared by the chart and application tests.

#include <gtest/gtest.h>

#include <vector>

#include "app/chartcellview.h"
#include "model/font.h"
#include "render/glyphpainter.h"

namespace morvane {

// Every wholly visible cell of a glyph shows that glyph's cached image, pixel
// for pixel, ink black on white (cells neither selected nor focused).
// Answers the number of cells compared.
inline int32_t ExpectCellsShowCachedImages(CChartCellView& view, const CFontObject& font)
{
    view.UpdateWindow();
    const int32_t size = view.ImageSize();
    const int32_t stride = GlyphImageStride(size);
    int32_t checked = 0;
    for (int32_t slot = 0; slot < view.ItemCount(); ++slot) {
        IntRect cell;
        view.GetCellRect(slot, cell);
        if (cell.top < 0 || cell.bottom > view.ClientRect().bottom || cell.right > view.ClientRect().right)
            continue;
        const CGlyph* glyph = font.GlyphAtSlot(slot);
        if (glyph == nullptr)
            continue;
        const std::vector<uint8_t>& bits = glyph->ChartImage();
        EXPECT_EQ(bits.size(), static_cast<size_t>(stride * size)) << "slot " << slot;
        if (bits.size() != static_cast<size_t>(stride * size))
            continue;
        const int32_t left = cell.left + 3, top = cell.top + 1 + view.CaptionHeight() + 1 + 2;
        int32_t wrong = 0;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x) {
                const bool ink = !((bits[static_cast<size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1);
                wrong += view.Surface().GetPixelColor(left + x, top + y) != (ink ? RGB(0, 0, 0) : RGB(255, 255, 255));
            }
        EXPECT_EQ(wrong, 0) << "slot " << slot;
        ++checked;
    }
    return checked;
}

}  // namespace morvane
