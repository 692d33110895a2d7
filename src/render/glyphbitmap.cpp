/*
 * Turns a glyph into a one-bit image along two routes. ScanConvert fits the glyph to a requested
 * size, maps its nodes to 1/64 pixel, flattens the cubic curves and gives all contours to a scan
 * converter as one outline; BuildCachedImage keeps that result in the glyph. RenderBitmapGdi
 * instead has FillOutline paint black polygons into a white monochrome bitmap. The program's own
 * converter works in a block allocated here, so StartScanConverter has to succeed before a
 * conversion with it, and StopScanConverter ends its use.
 */
#include <algorithm>
#include <memory>

#include "geometry/bounds.h"
#include "geometry/nodeedit.h"
#include "geometry/segments.h"
#include "model/options.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"
#include "render/scanconvert.h"

namespace morvane {

namespace {

// Owned here. The converter state is given only a bare pointer to it, so the block must live as
// long as that state is in use.
std::unique_ptr<int32_t[]> g_ScanWorkBlock;
ScanConverterState g_ProgramScanConverter;

}  // namespace

bool StartScanConverter()
{
    // A repeated call keeps the block and only initialises the converter again. The nothrow form
    // turns a failed allocation into a null pointer, reported as false below.
    if (!g_ScanWorkBlock)
        g_ScanWorkBlock.reset(new (std::nothrow) int32_t[kScanWorkBlockSize / 4]);
    if (!g_ScanWorkBlock)
        return false;
    return InitScanConverter(g_ProgramScanConverter, g_ScanWorkBlock.get(), kScanWorkBlockSize) == 1;
}

void StopScanConverter()
{
    // The converter keeps its pointer; it is handed a null block so that a
    // conversion after this fails instead of writing into freed memory.
    InitScanConverter(g_ProgramScanConverter, nullptr, 0);
    g_ScanWorkBlock.reset();
}

ScanConverterState& ProgramScanConverter() { return g_ProgramScanConverter; }

// Appends to the list without clearing it, so several glyphs can be gathered into one outline.
void CGlyphPainter::CollectScanPoints(const CMasterContext& context, const CViewMapping& mapping,
                                      const CGlyph& glyph, std::vector<ScanPoint>& points)
{
    // The node points come blended in design units; the mapping to 1/64
    // pixel is done here in 32 bits, so images of any size keep their
    // coordinates.
    CMasterContext design = context;
    // Without a mapping the packed points stay in design units, 16 bits a coordinate. Mapped ones
    // might not fit: pixel 600 is 38400 in 1/64 pixel, past the limit of 32767.
    design.mapping = nullptr;
    IntPoint previous;
    uint32_t packed[kNodePointBuffer];
    IntPoint flat[40];
    for (int32_t n = 0; n < glyph.NodeCount(); ++n) {
        const OutlineNode* node = glyph.NodeAt(n);
        design.GetNodePoints(node, packed, glyph.MasterCount());
        IntPoint p[3];
        for (int i = 0; i < 3; ++i) {
            ShortPoint s = ShortPoint::FromPacked(packed[i]);
            p[i] = IntPoint(mapping.XToView(s.x), mapping.YToView(s.y));
        }
        switch (node->Type()) {
        case NODE_MOVE:
            points.push_back(ScanPoint{p[0].x, p[0].y, SCAN_POINT_START});
            break;
        case NODE_LINE:
            points.push_back(ScanPoint{p[0].x, p[0].y, SCAN_POINT_ON});
            break;
        // p[0] is the curve's end, p[1] and p[2] its control points, and the start is the point of
        // the node before. The last flattened point is replaced by p[0], so the curve meets its
        // node exactly: k = 5 adds flat[0] to flat[3], then p[0].
        case NODE_CURVE: {
            CubicSegment curve;
            curve.Init(previous, p[1], p[2], p[0]);
            int k = curve.Flatten(flat, 30);
            for (int i = 0; i + 1 < k; ++i)
                points.push_back(ScanPoint{flat[i].x, flat[i].y, SCAN_POINT_ON});
            points.push_back(ScanPoint{p[0].x, p[0].y, SCAN_POINT_ON});
            break;
        }
        case NODE_QOFFCURVE:
            points.push_back(ScanPoint{p[0].x, p[0].y, SCAN_POINT_OFF});
            break;
        default:
            break;
        }
        previous = p[0];
    }
}

// Negative sizes count as 0. The flag ok turns false only when the converter fails, and the result
// is then empty. An image of height 0 is empty too but leaves ok true, so the flag tells the two
// apart.
std::vector<uint8_t> CGlyphPainter::ScanConvert(ScanConverterState& converter, ShortPoint size,
                                                const GlyphList& glyphs, int32_t unitsPerEm, bool* ok) const
{
    if (ok != nullptr)
        *ok = true;
    int32_t width = size.x > 0 ? size.x : 0, height = size.y > 0 ? size.y : 0;
    int32_t stride = GlyphImageStride(width);
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    // No glyph gives a blank image: 0xFF is what the inversion at the end makes of untouched
    // bytes.
    if (m_glyph == nullptr) {
        for (uint8_t& b : bits)
            b = 0xFF;
        return bits;
    }
    WeightVector weights = WeightVector::ConstructWithCount(m_glyph->MasterCount());
    weights.SetEqual();
    CViewMapping mapping;
    CMasterContext context;
    context.masterIndex = -1;
    context.weights = &weights;
    context.mapping = &mapping;
    context.gridX = 100;
    context.gridY = 100;
    context.ResetBounds();
    IntBox rect{std::min<int32_t>(0, size.x), std::min<int32_t>(0, size.y), std::max<int32_t>(0, size.x),
                std::max<int32_t>(0, size.y)};
    ComputeDisplayExtent(*m_glyph, context, mapping, 100, rect, glyphs, false, unitsPerEm, g_Options.fitAscender,
                         g_Options.fitDescender);
    // The mapping now yields 1/64 pixel.
    mapping.scaleX *= 64.0;
    mapping.scaleY *= 64.0;
    // Scale and offset must grow by the same factor. Scale 0.05 with offset 10 puts design x 1000
    // at pixel 60; 3.2 with 640 puts it at 3840, which is 60 * 64.
    mapping.offsetX = static_cast<int32_t>(static_cast<int64_t>(mapping.offsetX) * 64);
    mapping.offsetY = static_cast<int32_t>(static_cast<int64_t>(mapping.offsetY) * 64);

    if (m_glyph->HasContent(GLYPH_HAS_NODES | GLYPH_HAS_COMPONENTS) && !bits.empty()) {
        std::vector<ScanPoint> points;
        points.reserve(1030);
        const ComponentArray* components = m_glyph->Components();
        if (m_glyph->HasContent(GLYPH_HAS_COMPONENTS) && !glyphs.IsNull() && components != nullptr) {
            // Components go into the same list as the glyph's own nodes, so one conversion covers
            // them all.
            for (int32_t i = 0; i < components->Count(); ++i) {
                std::unique_ptr<CGlyph> part = components->Data()[i].BuildGlyph(glyphs);
                if (part)
                    CollectScanPoints(context, mapping, *part, points);
            }
        }
        CollectScanPoints(context, mapping, *m_glyph, points);
        if (!points.empty()) {
            size_t n = points.size();
            std::vector<int32_t> xs(n), ys(n), ends;
            std::vector<uint8_t> on(n);
            // A start flag at point i ends the contour before it at i - 1. With 7 points and
            // starts at 0 and 4 the ends are 3 and 6; the last one is added after the loop.
            for (size_t i = 0; i < n; ++i) {
                xs[i] = points[i].x;
                ys[i] = points[i].y;
                on[i] = static_cast<uint8_t>(points[i].flags & 1);
                // Points before the first contour start form a contour of
                // their own.
                if (i > 0 && (points[i].flags & 0x10))
                    ends.push_back(static_cast<int32_t>(i) - 1);
            }
            ends.push_back(static_cast<int32_t>(n) - 1);
            ScanBitmapDesc desc{height, stride, width, bits.data(), stride * height};
            ScanOutline outline{static_cast<int32_t>(ends.size()), ends.data(), static_cast<int32_t>(n), xs.data(),
                                ys.data(), on.data()};
            SetScanPrecision(converter, 1);
            // The converter writes straight into bits, so after a failure the buffer is dropped
            // rather than returned half done.
            if (ScanConvertOutline(converter, outline, &desc, 5) == 0) {
                if (ok != nullptr)
                    *ok = false;
                return {};
            }
        }
    }
    for (uint8_t& b : bits)
        b = static_cast<uint8_t>(~b);
    return bits;
}

// Needs a painter that holds a glyph. The image belongs to the glyph, and a failed conversion
// drops the old one, so a stale image is not taken for the new size.
const std::vector<uint8_t>& CGlyphPainter::BuildCachedImage(ScanConverterState& converter, ShortPoint size,
                                                            const GlyphList& glyphs, int32_t unitsPerEm) const
{
    bool ok = false;
    std::vector<uint8_t> image = ScanConvert(converter, size, glyphs, unitsPerEm, &ok);
    if (ok)
        m_glyph->SetChartImage(std::move(image), size.x, size.y);
    else
        m_glyph->DropChartImage();
    return m_glyph->ChartImage();
}

void CGlyphPainter::FillOutline(const CMasterContext& context, CDrawContext& dc, CGdiPen* pen, CGdiBrush* brush,
                                const GlyphList& glyphs) const
{
    if (m_glyph == nullptr || dc.DC() == nullptr)
        return;
    const ComponentArray* components = m_glyph->Components();
    if (m_glyph->HasContent(GLYPH_HAS_COMPONENTS) && !glyphs.IsNull() && components != nullptr) {
        // The parts are drawn with an empty glyph list, so their own components are not followed
        // and the recursion ends after one level.
        for (int32_t i = 0; i < components->Count(); ++i) {
            std::unique_ptr<CGlyph> part = components->Data()[i].BuildGlyph(glyphs);
            if (part)
                CGlyphPainter(part.get(), m_masterCount, m_metricMask).FillOutline(context, dc, pen, brush, GlyphList());
        }
    }
    dc.SaveState();
    CDC& target = *dc.DC();
    dc.SelectBrush(brush != nullptr ? brush : GetStockBrush(BLACK_BRUSH));
    CGdiPen* outlinePen = pen;
    if (outlinePen == nullptr && g_GdiResources != nullptr)
        outlinePen = g_GdiResources->Pen(GDI_PEN_OUTLINE);
    dc.SelectPen(outlinePen);
    // With the winding rule, overlapping contours of the same direction stay filled, while one of
    // opposite direction cuts a hole.
    target.SetPolyFillMode(WINDING);
    IntRect clipRect = target.GetClipBox();
    IntBox clip;
    clip.SetNormalized(clipRect.left, clipRect.top, clipRect.right, clipRect.bottom);
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    int32_t n = FlattenToPolygon(*m_glyph, context, points, sizes, &clip);
    if (n > 0) {
        // n counts the contours when sizes is filled, but the points of a single contour when
        // sizes is empty.
        if (!sizes.empty())
            target.PolyPolygon(points.data(), sizes.data(), n);
        else
            target.Polygon(points.data(), std::min<int32_t>(n, static_cast<int32_t>(points.size())));
    }
    dc.RestoreState();
}

// With useGivenSize, box supplies the origin in its minima and the width and height in its maxima.
// Otherwise box is filled with the glyph's bounds, both ends included: xMin -3 and xMax 12 make a
// width of 16.
std::vector<uint8_t> CGlyphPainter::RenderBitmapGdi(const CMasterContext& context, ShortBox& box,
                                                    bool useGivenSize, const GlyphList& glyphs) const
{
    if (m_glyph == nullptr)
        return {};
    CMasterContext copy = context;
    copy.viewFlags = 0;
    int32_t width, height;
    if (useGivenSize) {
        width = box.xMax;
        height = box.yMax;
    } else {
        copy.ResetBounds();
        ComputeContextBounds(*m_glyph, copy, box, glyphs);
        width = static_cast<int32_t>(box.xMax) - box.xMin + 1;
        height = static_cast<int32_t>(box.yMax) - box.yMin + 1;
    }
    if (width <= 0 || height <= 0)
        return {};
    // Declared before the memory DC so that it is destroyed after it; GDI does not delete a bitmap
    // still selected into a DC.
    CGdiBitmap bitmap(width, height, 1);
    if (bitmap.IsNull())
        return {};
    CDC memory;
    memory.SelectBitmap(&bitmap);
    memory.PatBlt(0, 0, width, height, WHITENESS);
    // Moves the box's corner to pixel 0, 0: an xMin of -3 sets the origin to 3, and x = -3 lands
    // in column 0.
    memory.SetViewportOrg(-box.xMin, -box.yMin);
    CDrawContext dc;
    dc.AttachDC(&memory);
    dc.paint = PaintRecord{&memory, IntRect{box.xMin, box.yMin, box.xMin + width, box.yMin + height}};
    FillOutline(copy, dc, GetStockPen(BLACK_PEN), nullptr, glyphs);
    return bitmap.GetBitmapBits();
}

}  // namespace morvane
