#pragma once
// CGlyphPainter: draws and rasterises one glyph through a master context.
// This part holds the rasterising: the scan converter's work block and the
// glyph images made with it.

#include <cstdint>
#include <vector>

#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/viewmapping.h"
#include "platform/gdi.h"

namespace morvane {

class CDrawContext;

// A point handed to the scan converter: 1/64 pixel, image coordinates.
struct ScanPoint {
    int32_t x = 0;
    int32_t y = 0;
    int16_t flags = 0;  // 0x11 contour start, 0x01 on-curve, 0x02 off-curve
};

enum : int16_t {
    SCAN_POINT_ON = 0x01,
    SCAN_POINT_OFF = 0x02,
    SCAN_POINT_START = 0x11,
};

// Bytes of the scan converter's work block.
constexpr int32_t kScanWorkBlockSize = 262144;

// The scan converter's work block, from start-up to exit. Start returns false
// when the block cannot be had.
bool StartScanConverter();
void StopScanConverter();

// Bytes per row of a 1-bit glyph image: the row padded to a 16-bit word.
constexpr int32_t GlyphImageStride(int32_t width) { return ((width + 15) >> 3) & ~1; }

class CGlyphPainter {
public:
    CGlyphPainter(CGlyph* glyph, int32_t masterCount, uint16_t metricMask = 0)
        : m_glyph(glyph), m_masterCount(masterCount), m_metricMask(metricMask)
    {
    }

    // The glyph (with its components when a list is given) fitted into an
    // image of the given size as the chart shows it: rows top-down, 16-bit
    // padded, ink 0 and paper 1. Empty when the conversion failed (ok false);
    // a glyph without nodes or components gives all paper.
    std::vector<uint8_t> ScanConvert(ShortPoint size, const GlyphList& glyphs, int32_t unitsPerEm,
                                     bool* ok = nullptr) const;
    // ScanConvert kept in the glyph as its chart image; a failed conversion
    // keeps no image. Returns the glyph's image.
    const std::vector<uint8_t>& BuildCachedImage(ShortPoint size, const GlyphList& glyphs, int32_t unitsPerEm) const;
    // Appends the glyph's outline as scan points: the context blends the
    // masters, the mapping takes design units to 1/64 pixel.
    static void CollectScanPoints(const CMasterContext& context, const CViewMapping& mapping, const CGlyph& glyph,
                                  std::vector<ScanPoint>& points);

    // The glyph filled (components first, with a list): the pen or pen slot
    // 7, the brush or the black stock brush, the winding rule, clipped to
    // the context's clip box.
    void FillOutline(const CMasterContext& context, CDrawContext& dc, CGdiPen* pen, CGdiBrush* brush,
                     const GlyphList& glyphs) const;
    // The filled glyph as a monochrome image through the polygon fill: rows
    // top-down, 16-bit padded, ink 0. With useGivenSize, box.xMax and
    // box.yMax are the width and height (the image starts at box.xMin,
    // box.yMin); else box is set to the glyph's bounds in the context and the
    // image covers it. Empty without a glyph.
    std::vector<uint8_t> RenderBitmapGdi(const CMasterContext& context, ShortBox& box, bool useGivenSize,
                                         const GlyphList& glyphs) const;

    CGlyph* Glyph() const { return m_glyph; }
    int32_t MasterCount() const { return m_masterCount; }
    uint16_t MetricMask() const { return m_metricMask; }

private:
    CGlyph* m_glyph;
    int32_t m_masterCount;
    uint16_t m_metricMask;
};

}  // namespace morvane
