#pragma once
// CGlyphPainter: draws and rasterises one glyph through a master context:
// the outline with its nodes, connection marks and control vectors, the
// filled glyph, the layers around it (background image, alignment zones,
// grid, metric lines, guides, hints, links, mask, the current object's
// highlight), the glyph images of the chart and the text layout of the
// metrics windows.

#include <cstdint>
#include <vector>

#include "geometry/editstate.h"
#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/viewmapping.h"
#include "platform/gdi.h"

namespace morvane {

class CDrawContext;
class CFontObject;
class CGuideSet;
class CHintSet;
struct HintLink;
struct ScanConverterState;

// Colours of the numbers on guides, hints and links, which are drawn with
// ROP_DSXN: the digits' dark pixels leave the picture and the light ones
// (kNumberText) invert it through the background colour of their kind.
constexpr COLORREF kNumberText = 0xFFFFFF;
constexpr COLORREF kGlyphGuideNumbers = 0x800000;
constexpr COLORREF kFontGuideNumbers = 0x000080;
constexpr COLORREF kHintNumbers = 0x008000;
constexpr COLORREF kLinkNumbers = 0x808000;

// The numbers of a hint band whose edges lie at e1 and e2 (view pixels
// across the axis), inside clip: its width beside the smaller of e1 and e2,
// its position beside the larger.
void DrawHintNumbers(CDrawContext& dc, const HintPair& hint, int32_t axis, int32_t e1, int32_t e2,
                     const IntRect& clip);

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

// The interface thread's scan converter and its work block, from start-up to
// exit. Start returns false when the block cannot be had; before Start and
// after Stop the converter has no memory and every conversion fails. A
// thread that renders apart from it owns a converter and block of its own.
bool StartScanConverter();
void StopScanConverter();
ScanConverterState& ProgramScanConverter();

// Bytes per row of a 1-bit glyph image: the row padded to a 16-bit word.
constexpr int32_t GlyphImageStride(int32_t width) { return ((width + 15) >> 3) & ~1; }

// Bits of the painter's metric-line mask: the metric lines left out.
enum : uint16_t {
    METRIC_MASK_ORIGIN = 0x1,
    METRIC_MASK_ADVANCE = 0x2,
    METRIC_MASK_BASELINE = 0x4,
    METRIC_MASK_SECOND = 0x10,
};

// Cells of the node-marker strip (bitmap GDI_BMP_283): 5 x 5 pixels, the
// images in band 0, their masks in band 1, the images of a node lying on the
// previous node in band 2.
enum : int32_t {
    MARKER_LINE = 0,
    MARKER_START = 1,
    MARKER_CURVE = 2,
    MARKER_CONTROL = 3,
    MARKER_QUAD = 4,
    MARKER_SMOOTH = 5,
    MARKER_SHARP = 6,
    MARKER_FIXED = 7,
    MARKER_SELECTED = 8,     // added to the node's cell for a selected node
    MARKER_MASK_START = 13,  // a contour start of the mask
};

// One glyph of a laid-out string: the glyph index, its pen position (view
// x), its left bound and right side bearing, advance and kerning to the next
// glyph (design units).
struct GlyphStringRecord {
    int32_t glyph = -1;
    int32_t x = 0;
    int32_t left = 0;
    int32_t rightSide = 0;
    int32_t advance = 0;
    int32_t kern = 0;
};

class CGlyphPainter {
public:
    CGlyphPainter(CGlyph* glyph, int32_t masterCount, uint16_t metricMask = 0)
        : m_glyph(glyph), m_masterCount(glyph != nullptr ? masterCount : 1), m_metricMask(metricMask)
    {
    }

    // --- Outline, nodes and fills ---------------------------------------------------
    // Components (with a list), the outline, connection marks, control
    // vectors and node markers as the context's flags ask; with full also the
    // active node's handles and markers. Without a pen: the null pen under
    // the filled preview, else black.
    void DrawOutline(const CMasterContext& context, CDrawContext& dc, CGdiPen* pen, const GlyphList& glyphs,
                     bool full) const;
    // The other masters shown (each in its master's colour), then the
    // context master's full outline. masterNumbers: the 1-based number of
    // each master (null: index + 1).
    void DrawOutlineLayer(const CMasterContext& context, CDrawContext& dc, const MasterPosition* masterNumbers,
                          const GlyphList& glyphs) const;
    // The connection marks of one curve node; points are {previous on-curve
    // point, end, first control, second control} in view pixels.
    static void DrawConnectionMarks(const IntPoint points[4], CDrawContext& dc, uint16_t previousHeader,
                                    uint16_t header);
    // The x of a node kind's marker cell in the strip.
    static int32_t NodeMarkerColumn(uint8_t kind);
    // Direction arrowheads of every segment, nothing else.
    void DrawContourDirection(const CMasterContext& context, CDrawContext& dc, CGdiPen* pen) const;
    // The outline of nodes first..last shifted by (dx, dy) view pixels.
    void DrawNodeRange(const CMasterContext& context, CDrawContext& dc, int32_t first, int32_t last, int32_t dx,
                       int32_t dy, CGdiPen* pen) const;
    // A numbered label at every contour start.
    void DrawContourStarts(const CMasterContext& context, CDrawContext& dc) const;
    // The glyph filled (components first, with a list): the pen or pen slot
    // 7, the brush or the black stock brush, the winding rule, clipped to
    // the context's clip box.
    void FillOutline(const CMasterContext& context, CDrawContext& dc, CGdiPen* pen, CGdiBrush* brush,
                     const GlyphList& glyphs) const;
    // Node shapes and control vectors for printing; unit is the printer's
    // scale unit (pens unit / 20 wide, shapes unit / 3 but at least 4).
    void PrintNodes(const CMasterContext& context, CDrawContext& dc, int32_t unit, const GlyphList& glyphs) const;

    // --- Layers around the outline ----------------------------------------------------
    void DrawBackgroundImage(const CMasterContext& context, CDrawContext& dc) const;
    static void DrawBlueZones(const CMasterContext& context, CDrawContext& dc, const CFontObject* font,
                              const IntRect& clip);
    void DrawGrid(const CMasterContext& context, CDrawContext& dc, const IntRect& clip) const;
    void DrawMetricLines(const CMasterContext& context, CDrawContext& dc, const IntRect& clip) const;
    // The guides of a set (the glyph's or the font's): the pen or pen slot 9.
    void DrawGuides(const CMasterContext& context, CDrawContext& dc, const CGuideSet* guides, CGdiPen* pen,
                    const IntRect& clip) const;
    void DrawLinks(const CMasterContext& context, CDrawContext& dc, const IntRect& clip) const;
    void DrawLink(const CMasterContext& context, CDrawContext& dc, const HintLink& link, int32_t axis,
                  const IntRect& clip) const;
    // The links with node positions from a point list (design units, row n
    // = node n).
    void DrawLinksAtPoints(const CMasterContext& context, CDrawContext& dc, const CDynArray<ShortPoint>& points,
                           const IntRect& clip) const;
    void DrawLinkAtPoints(const CMasterContext& context, CDrawContext& dc, const HintLink& link,
                          const CDynArray<ShortPoint>& points, int32_t axis, const IntRect& clip) const;
    static void DrawLinkCurve(const CMasterContext& context, CDrawContext& dc, IntPoint p1, IntPoint p2,
                              int32_t axis);
    // Edge mode 0: first edge only, 1: second only, else both.
    static void DrawHintEdges(const CMasterContext& context, CDrawContext& dc, const HintPair& hint, int32_t axis,
                              const IntRect& clip, int32_t edgeMode, RasterOp rop);
    void DrawMaskOutline(const CMasterContext& context, CDrawContext& dc, bool markAll) const;
    // The hints of a set: the pen or pen slot 3.
    void DrawHints(const CMasterContext& context, CDrawContext& dc, const CHintSet* hints, CGdiPen* pen,
                   const IntRect& clip) const;
    void DrawNothing(const CMasterContext&, CDrawContext&, const IntRect&) const {}
    // The XOR highlight of the glyph's current object; drawn twice it is gone.
    void DrawCurrentObject(const CMasterContext& context, CDrawContext& dc, const IntRect& clip) const;
    void HighlightNode(const CMasterContext& context, CDrawContext& dc, int32_t index) const;
    void HighlightGuide(const CMasterContext& context, CDrawContext& dc, int32_t axis, int32_t index,
                        const IntRect& clip) const;
    void HighlightHint(const CMasterContext& context, CDrawContext& dc, int32_t axis, int32_t index,
                       const IntRect& clip) const;
    void HighlightLink(const CMasterContext& context, CDrawContext& dc, int32_t axis, int32_t index,
                       const IntRect& clip) const;
    static void DrawHintBand(const CMasterContext& context, CDrawContext& dc, int32_t axis, int32_t edge1,
                             int32_t edge2, const IntRect& clip);
    // Metric lines and hint edges for a printout, in black, without mix modes.
    void PrintMetricLines(const CMasterContext& context, CDrawContext& dc, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) const;

    // --- Glyph images -------------------------------------------------------------------
    // The glyph (with its components when a list is given) fitted into an
    // image of the given size as the chart shows it: rows top-down, 16-bit
    // padded, ink 0 and paper 1. Empty when the conversion failed (ok false);
    // a glyph without nodes or components gives all paper. The converter is
    // the calling thread's own.
    std::vector<uint8_t> ScanConvert(ScanConverterState& converter, ShortPoint size, const GlyphList& glyphs,
                                     int32_t unitsPerEm, bool* ok = nullptr) const;
    // ScanConvert kept in the glyph as its chart image; a failed conversion
    // keeps no image. Returns the glyph's image.
    const std::vector<uint8_t>& BuildCachedImage(ScanConverterState& converter, ShortPoint size,
                                                 const GlyphList& glyphs, int32_t unitsPerEm) const;
    // Appends the glyph's outline as scan points: the context blends the
    // masters, the mapping takes design units to 1/64 pixel.
    static void CollectScanPoints(const CMasterContext& context, const CViewMapping& mapping, const CGlyph& glyph,
                                  std::vector<ScanPoint>& points);
    // The filled glyph as a monochrome image through the polygon fill: rows
    // top-down, 16-bit padded, ink 0. With useGivenSize, box.xMax and
    // box.yMax are the width and height (the image starts at box.xMin,
    // box.yMin); else box is set to the glyph's bounds in the context and the
    // image covers it. Empty without a glyph.
    std::vector<uint8_t> RenderBitmapGdi(const CMasterContext& context, ShortBox& box, bool useGivenSize,
                                         const GlyphList& glyphs) const;

    CGlyph* Glyph() const { return m_glyph; }
    // The view's editing state (active node, hover item); null draws neither.
    void SetEditState(const GlyphEditState* edit) { m_edit = edit; }
    int32_t MasterCount() const { return m_masterCount; }
    uint16_t MetricMask() const { return m_metricMask; }
    void SetMetricMask(uint16_t mask) { m_metricMask = mask; }

    // The advance record of the context's master, blended for master -1.
    ShortPoint AdvanceForContext(const CMasterContext& context) const;

private:

    CGlyph* m_glyph;
    const GlyphEditState* m_edit = nullptr;
    int32_t m_masterCount;
    uint16_t m_metricMask;
};

// Lays out a glyph text of the font (at most 255 glyphs) from the context
// mapping's offset x and fills the glyphs that start before the clip's right
// edge (all but skip; none when measuring only). With records, record i
// (for i below capacity) describes glyph i. endX, when given, receives the
// pen position after the last glyph. Returns the number of glyphs.
int32_t DrawGlyphString(const CMasterContext& context, CDrawContext& dc, const char* text, const IntRect& clip,
                        const CFontObject* font, GlyphStringRecord* records, int32_t capacity, bool kerning,
                        int32_t skip, bool measureOnly, int32_t* endX);

}  // namespace morvane
