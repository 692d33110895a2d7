// The layers around a glyph's outline: background image, alignment zones,
// grid, metric lines, guides, hints, links, mask and the XOR highlight of
// the current object, and the metric lines of a printout. Each layer looks
// at its own view flag and draws nothing when it is clear.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "geometry/nodeedit.h"
#include "model/font.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/viewflags.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"
#include "render/painterwalk.h"

namespace morvane {

namespace {

// Rounds to the nearest integer with halves going down: 2.5 gives 2, 2.6 gives 3 and -2.5 gives
// -3.
int32_t Round(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// A font-unit point in view pixels (32 bits).
IntPoint MapPoint(const CMasterContext& context, ShortPoint p) { return IntPoint(context.MapX(p.x), context.MapY(p.y)); }

// The view point of node i for the context, or false for a missing node.
bool NodeViewPoint(const CMasterContext& context, const CGlyph& glyph, int32_t index, IntPoint& out)
{
    if (index < 0 || index >= glyph.NodeCount())
        return false;
    // The node is blended in design units first and mapped afterwards by MapPoint, so a strongly
    // magnified position is not squeezed into a packed 16-bit coordinate.
    CMasterContext design = context;
    design.mapping = nullptr;
    uint32_t packed[kNodePointBuffer];
    design.GetNodePoints(glyph.NodeAt(index), packed, glyph.MasterCount());
    out = MapPoint(context, ShortPoint::FromPacked(packed[0]));
    return true;
}

// The link's band for the context: 0 when its nodes are not there.
bool LinkPair(const CMasterContext& context, const CGlyph& glyph, const HintLink& link, int32_t axis,
              HintPair& pair)
{
    const CHintSet* hints = glyph.Hints();
    if (hints == nullptr)
        return false;
    // One pair per master, worked out from the positions of the link's nodes. HintForContext then
    // reduces the row to the single pair that this context shows, just as for a stored hint.
    HintPair row[kMaxMasters];
    return link.ToHintRow(glyph, row, axis) != 0 && hints->HintForContext(context, pair, row);
}

}  // namespace

// Writes the width beside the smaller edge and the position beside the larger one, at opposite
// ends of the clip so that they do not collide in a narrow band. For horizontal edges 40 and 60
// the width goes to y 42 and the position to y 53. The edges may come in either order. The callers
// here set the text colours and open the memory DC first.
void DrawHintNumbers(CDrawContext& dc, const HintPair& hint, int32_t axis, int32_t e1, int32_t e2, const IntRect& clip)
{
    if (axis == HINT_AXIS_H) {
        dc.DrawNumber(clip.right - 1, std::min(e1, e2) + 2, hint.width, NUMBER_ALIGN_RIGHT, ROP_DSXN);
        dc.DrawNumber(clip.left + 1, std::max(e1, e2) - 7, hint.position, NUMBER_ALIGN_LEFT, ROP_DSXN);
    } else {
        dc.DrawNumber(std::min(e1, e2) + 2, clip.bottom - 6, hint.width, NUMBER_ALIGN_LEFT, ROP_DSXN);
        dc.DrawNumber(std::max(e1, e2) - 2, clip.top + 1, hint.position, NUMBER_ALIGN_RIGHT, ROP_DSXN);
    }
}

void CGlyphPainter::DrawBackgroundImage(const CMasterContext& context, CDrawContext& dc) const
{
    if (m_glyph == nullptr || dc.DC() == nullptr || !(context.viewFlags & VIEW_BACKGROUND))
        return;
    const CMonoBitmap& image = m_glyph->Background();
    if (image.IsEmpty() || image.Width() <= 0 || image.Height() <= 0)
        return;
    // The rectangle is in design units. Only two of its corners are mapped, so the signs of width
    // and height below tell how the image is turned in the view.
    const ShortBox& rect = m_glyph->BackgroundRect();
    IntPoint a = MapPoint(context, ShortPoint(rect.xMin, rect.yMin));
    IntPoint b = MapPoint(context, ShortPoint(rect.xMax, rect.yMax));
    // Stretched pixels centre on their design positions.
    double sx = context.mapping != nullptr ? context.mapping->scaleX : 1.0;
    double sy = context.mapping != nullptr ? context.mapping->scaleY : 1.0;
    // Moves the image back by half a magnified pixel: sx = 4 shifts x by -2, and sy = -4 shifts y
    // by +2. The cast drops the fraction, so a scale of 1.5 shifts nothing.
    int32_t x = a.x + (std::fabs(sx) > 1 ? static_cast<int32_t>(sx * -0.5) : 0);
    int32_t y = a.y + (std::fabs(sy) > 1 ? static_cast<int32_t>(sy * -0.5) : 0);
    int32_t width = b.x - a.x, height = b.y - a.y;
    if (width == 0 || height == 0)
        return;
    // A corner pair running against the image's rows or columns shows it
    // mirrored, as a stretch of opposite extents does.
    const int32_t w = image.Width(), h = image.Height();
    CGdiBitmap bitmap = CGdiBitmap::MonochromeFromBits(w, h, image.Data(), static_cast<size_t>(image.Size()));
    if (bitmap.IsNull())
        return;
    // Mirrors the pixels while the signs are still known; the rectangle is made positive only
    // afterwards. With a.x = 100 and b.x = 40 the width is -60: column 0 takes column w - 1, then
    // x becomes 40 and the width 60.
    if (width < 0 || height < 0) {
        CGdiBitmap mirrored(w, h, 1);
        for (int32_t row = 0; row < h; ++row)
            for (int32_t col = 0; col < w; ++col)
                mirrored.SetPixel(col, row, bitmap.Pixel(width < 0 ? w - 1 - col : col, height < 0 ? h - 1 - row : row));
        bitmap = std::move(mirrored);
    }
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    dc.SaveState();
    // GDI paints a monochrome source in the text and background colours of the target, so these
    // two decide how the image looks: light grey on white.
    dc.SetTextColors(0xC0C0C0, 0xFFFFFF);
    dc.StretchBlitBitmap(&bitmap, x, y, width, height, 0, 0, w, h, SRCCOPY);
    // The bitmap is local, so the memory DC is closed before it goes out of scope.
    dc.CloseMemoryDC();
    dc.RestoreState();
}

void CGlyphPainter::DrawBlueZones(const CMasterContext& context, CDrawContext& dc, const CFontObject* font,
                                  const IntRect& clip)
{
    if (font == nullptr || dc.DC() == nullptr || !(context.viewFlags & VIEW_BLUE_ZONES))
        return;
    // At least 1 and at most kMaxMasters, which keeps the index chosen below within the master
    // array even for a font that reports no masters.
    const int32_t masters = std::clamp(font->MasterCount(), 1, static_cast<int32_t>(kMaxMasters));
    MasterParams params;
    // Master -1 with weights means the blended design. Without weights -1 is clamped to 0, so the
    // first master's zones are shown.
    if (context.masterIndex == -1 && context.weights != nullptr)
        font->masterParams.Blend(params, WeightsForMasters(*context.weights, masters));
    else
        params = font->masterParams.masters[std::clamp(context.masterIndex, 0, masters - 1)];
    // The values come in pairs, one pair a zone. The count is limited to the array first and then
    // halved, so an odd last value is ignored: 7 values give 3 zones.
    const int32_t blues = std::clamp(font->fontInfo.blueValuesCount, 0, kMaxBlueValues) / 2;
    const int32_t others = std::clamp(font->fontInfo.otherBluesCount, 0, kMaxOtherBlues) / 2;
    dc.SaveState();
    dc.SelectPen(PenSlot(GDI_PEN_ZONES));
    CGdiBrush* brush = BrushSlot(GDI_BRUSH_ZONES);
    auto zone = [&](int32_t a, int32_t b) {
        int32_t y1 = context.MapY(a), y2 = context.MapY(b);
        // The two ends are sorted because the mapping may turn the y axis over. The edge lines
        // follow the fill, which would otherwise cover them.
        dc.FillRect(IntRect{clip.left, std::min(y1, y2), clip.right, std::max(y1, y2)}, brush);
        dc.DrawHorizontalLine(clip.left - 1, clip.right + 1, y1);
        dc.DrawHorizontalLine(clip.left - 1, clip.right + 1, y2);
    };
    for (int32_t k = 0; k < blues; ++k)
        zone(params.blueValues[2 * k], params.blueValues[2 * k + 1]);
    for (int32_t k = 0; k < others; ++k)
        zone(params.otherBlues[2 * k], params.otherBlues[2 * k + 1]);
    dc.RestoreState();
}

void CGlyphPainter::DrawGrid(const CMasterContext& context, CDrawContext& dc, const IntRect& clip) const
{
    if (dc.DC() == nullptr || !(context.viewFlags & VIEW_GRID) || context.mapping == nullptr)
        return;
    const CViewMapping& mapping = *context.mapping;
    // Steps widened to whole multiples so that lines lie 10 pixels apart or
    // more.
    auto step = [](int32_t grid, double scale) -> int64_t {
        if (grid <= 0 || scale == 0)
            return 0;
        int32_t k = Round(10.0 / (std::fabs(scale) * grid));
        return k > 0 ? static_cast<int64_t>(grid) * k : grid;
    };
    // A step of 0 stands for a grid that is off or a mapping without scale, and that direction is
    // skipped. 64 bits keep the products of step and line number from overflowing; they are
    // clamped only when handed to the mapping.
    const int64_t gx = step(context.gridX, mapping.scaleX), gy = step(context.gridY, mapping.scaleY);
    IntPoint a, b;
    mapping.ToDesign(a, clip.left, clip.top);
    mapping.ToDesign(b, clip.right, clip.bottom);
    // The mapping may reverse either axis, so the clip's corners are sorted again in design units.
    const int64_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int64_t low = std::min(a.y, b.y), high = std::max(a.y, b.y);
    dc.SaveState();
    dc.SetRop2(R2_NOTXORPEN);
    // PATINVERT combines by XOR, and XOR with the black background leaves a pixel as it was, so
    // only the grey part of the pattern shows.
    dc.SetTextColors(g_GdiResources != nullptr ? g_GdiResources->greyColour : 0x3F3F3F, 0x000000);
    auto toInt = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Integer division rounds towards zero, so one more line is taken on each side. With a step of
    // 10 and a clip from -25 to 25 the quotients are -2 and 2, and the lines run from -30 to 30.
    if (gx > 0)
        for (int64_t i = left / gx - 1; i <= right / gx + 1; ++i)
            dc.PatternVerticalLine(clip.top - 1, clip.bottom + 1, mapping.XToView(toInt(i * gx)), PATINVERT);
    if (gy > 0)
        for (int64_t j = low / gy - 1; j <= high / gy + 1; ++j)
            dc.PatternHorizontalLine(clip.left - 1, clip.right + 1, mapping.YToView(toInt(j * gy)), PATINVERT);
    dc.RestoreState();
}

void CGlyphPainter::DrawMetricLines(const CMasterContext& context, CDrawContext& dc, const IntRect& clip) const
{
    // This flag works the other way round from those of the other layers: the lines are drawn
    // unless it is set.
    if (m_glyph == nullptr || dc.DC() == nullptr || (context.viewFlags & VIEW_NO_METRIC_LINES))
        return;
    dc.SaveState();
    dc.SetRop2(R2_COPYPEN);
    dc.SelectPen(PenSlot(GDI_PEN_GRID));
    dc.OpenMemoryDC();
    // The advance lines of the other masters shown.
    for (int32_t i = 0; i < std::min<int32_t>(m_glyph->MasterCount(), kMaxMasters); ++i)
        if (i != context.masterIndex && (context.ShownMasters() & (1u << i)))
            dc.DrawVerticalLine(clip.top - 1, clip.bottom + 1, context.MapX(m_glyph->Advance(i).x));
    // The active advance line comes after those of the other masters, so it stays on top where
    // they coincide.
    dc.SelectPen(PenSlot(GDI_PEN_METRICS));
    const ShortPoint advance = AdvanceForContext(context);
    const int32_t x0 = context.MapX(0), y0 = context.MapY(0);
    CGdiBitmap* marks = BitmapSlot(GDI_BMP_161);
    // A 7 x 7 metric mark: its round mask, then its image.
    auto mark = [&](int32_t y, int32_t cellX) {
        // The AND with the mask clears the mark's shape and the OR then puts the image into the
        // hole; the other order would wipe out the image. The offset of 3 centres the 7 pixels on
        // the crossing.
        dc.BlitBitmap(marks, x0 - 3, y - 3, 7, 7, cellX, 7, SRCAND);
        dc.BlitBitmap(marks, x0 - 3, y - 3, 7, 7, cellX, 0, SRCPAINT);
    };
    // Each bit set in the mask hides one line, whatever the view flags say.
    if (!(m_metricMask & METRIC_MASK_ORIGIN))
        dc.DrawVerticalLine(clip.top - 1, clip.bottom + 1, x0);
    if (!(m_metricMask & METRIC_MASK_ADVANCE))
        dc.DrawVerticalLine(clip.top - 1, clip.bottom + 1, context.MapX(advance.x));
    // The baseline carries a mark only when there is a vertical advance, and so a second line to
    // tell it from. Hiding the baseline hides its mark too.
    if (!(m_metricMask & METRIC_MASK_BASELINE)) {
        dc.DrawHorizontalLine(clip.left - 1, clip.right + 1, y0);
        if (advance.y != 0)
            mark(y0, 7);
    }
    if (!(m_metricMask & METRIC_MASK_SECOND) && advance.y != 0) {
        const int32_t y = context.MapY(advance.y);
        dc.DrawHorizontalLine(clip.left - 1, clip.right + 1, y);
        mark(y, 0);
    }
    dc.CloseMemoryDC();
    dc.RestoreState();
}

// The pen also says whose guides these are: a null pen selects the yellow dotted one and the
// number colour of glyph guides, while a given pen brings the colour of font guides.
void CGlyphPainter::DrawGuides(const CMasterContext& context, CDrawContext& dc, const CGuideSet* guides, CGdiPen* pen,
                               const IntRect& clip) const
{
    if (guides == nullptr || dc.DC() == nullptr || !(context.viewFlags & VIEW_GUIDES))
        return;
    dc.SaveState();
    dc.SelectPen(pen != nullptr ? pen : PenSlot(GDI_PEN_YELLOWDOT));
    dc.SetRop2(R2_NOTCOPYPEN);
    IntRect units;
    // The ends of a slanted guide depend on how far it runs, so the clip is needed in font units
    // as well.
    context.RectToFontUnits(units, clip);
    dc.SetTextColors(kNumberText, pen != nullptr ? kFontGuideNumbers : kGlyphGuideNumbers);
    // The labels sit two pixels above a horizontal guide (and above the
    // clip's bottom): a label's height and those two pixels.
    const int32_t above = LabelTextExtent("0").y + 2;
    dc.OpenMemoryDC();
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        const CDynArray<HintPair>& rows = guides->Guides(axis);
        for (int32_t i = 0; i < rows.Count(); ++i) {
            HintPair guide;
            // Leaves out the guide being edited and those that yield no value for this context.
            if (i == guides->Edited(axis) || !guides->GuideForContext(context, guide, rows.Row(i)))
                continue;
            // The width field of a guide holds its slope as a rise per 10000 units, turned into
            // whole degrees here. 10000 gives 45 and 875 gives 5; 87 is just under half a degree,
            // gives 0 and so gets no angle label.
            const int32_t angle = Round(std::atan2(static_cast<double>(guide.width), 10000.0) * 57.29577951308232);
            int32_t e1 = 0, e2 = 0;
            if (axis == HINT_AXIS_H) {
                context.HGuideEnds(e1, e2, guide, units);
                dc.MoveTo(clip.left - 1, e1);
                dc.LineTo(clip.right + 1, e2);
                dc.DrawNumberLabel(clip.left + 1, e1 - above, guide.position, NUMBER_ALIGN_LEFT, ROP_DSXN);
                // The angle goes to the far end of the line, below it when negative and above it
                // otherwise.
                if (angle != 0)
                    dc.DrawNumberLabel(clip.right - 1, angle < 0 ? e2 + 2 : e2 - above, angle, NUMBER_ALIGN_RIGHT,
                                       ROP_DSXN);
            } else {
                // For a vertical guide e1 is the x at the clip's bottom and e2 the x at its top,
                // which is why the line starts at e2.
                context.VGuideEnds(e1, e2, guide, units);
                dc.MoveTo(e2, clip.top);
                dc.LineTo(e1, clip.bottom);
                // Clear of a guide leaning left down the label's height.
                const int32_t lean =
                    std::max(0, (e2 - e1) * above / std::max(1, clip.bottom - clip.top));
                // With e2 = 300, e1 = 200, a clip 500 high and above = 14, lean is 100 * 14 / 500
                // = 2, so the label ends at 296. A guide leaning the other way has a lean of 0.
                dc.DrawNumberLabel(e2 - 2 - lean, clip.top + 1, guide.position, NUMBER_ALIGN_RIGHT, ROP_DSXN);
                // The sign of the angle picks the side of the line, and the alignment changes with
                // it so that the number grows away from the guide.
                if (angle != 0)
                    dc.DrawNumberLabel(angle < 0 ? e1 + 2 : e1 - 2, clip.bottom - above, angle,
                                  angle < 0 ? NUMBER_ALIGN_LEFT : NUMBER_ALIGN_RIGHT, ROP_DSXN);
            }
        }
    }
    dc.CloseMemoryDC();
    dc.RestoreState();
}

// Draws both edges of each hint across the whole clip and labels them. A null pen stands for the
// standard hint pen.
void CGlyphPainter::DrawHints(const CMasterContext& context, CDrawContext& dc, const CHintSet* hints, CGdiPen* pen,
                              const IntRect& clip) const
{
    if (m_glyph == nullptr || hints == nullptr || dc.DC() == nullptr || !(context.viewFlags & VIEW_HINTS))
        return;
    dc.SaveState();
    dc.SelectPen(pen != nullptr ? pen : PenSlot(GDI_PEN_HINT));
    dc.SetRop2(R2_COPYPEN);
    dc.OpenMemoryDC();
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        const CDynArray<HintPair>& rows = hints->Hints(axis);
        for (int32_t i = 0; i < rows.Count(); ++i) {
            HintPair hint;
            // The edited hint is left out here, as are hints that have no value for this context.
            if (i == hints->EditedHint(axis) || !hints->HintForContext(context, hint, rows.Row(i)))
                continue;
            int32_t e1 = 0, e2 = 0;
            context.HintEdges(hint, e1, e2, axis);
            // The first edge's dotted line with light grey gaps, the second
            // one's gaps open.
            dc.SetBkColor(0xC0C0C0);
            // Must be set again for every hint, because the second edge leaves the mode
            // transparent. The same goes for the background colour, which the number colours
            // replace at the end of each pass.
            dc.SetBkMode(OPAQUE);
            if (axis == HINT_AXIS_H)
                dc.DrawHorizontalLine(clip.left - 1, clip.right + 1, e1);
            else
                dc.DrawVerticalLine(clip.top - 1, clip.bottom + 1, e1);
            dc.SetBkMode(TRANSPARENT);
            if (axis == HINT_AXIS_H)
                dc.DrawHorizontalLine(clip.left - 1, clip.right + 1, e2);
            else
                dc.DrawVerticalLine(clip.top - 1, clip.bottom + 1, e2);
            dc.SetTextColors(kNumberText, kHintNumbers);
            DrawHintNumbers(dc, hint, axis, e1, e2, clip);
        }
    }
    dc.CloseMemoryDC();
    dc.RestoreState();
}

// An edgeMode of 0 draws the first edge only, 1 the second only, and other values such as -1 draw
// both. The numbers are written in each case. No view flag is looked at, so the caller decides
// whether the band is shown.
void CGlyphPainter::DrawHintEdges(const CMasterContext& context, CDrawContext& dc, const HintPair& hint, int32_t axis,
                                  const IntRect& clip, int32_t edgeMode, RasterOp rop)
{
    if (dc.DC() == nullptr || (axis != HINT_AXIS_H && axis != HINT_AXIS_V))
        return;
    dc.SaveState();
    dc.SetTextColors(0xFF00FF, g_GdiResources != nullptr ? g_GdiResources->greyColour : 0x3F3F3F);
    int32_t e1 = 0, e2 = 0;
    context.HintEdges(hint, e1, e2, axis);
    auto edge = [&](int32_t at) {
        if (axis == HINT_AXIS_H)
            dc.PatternHorizontalLine(clip.left - 2, clip.right + 2, at, rop);
        else
            dc.PatternVerticalLine(clip.top - 2, clip.bottom + 2, at, rop);
    };
    if (edgeMode != 1)
        edge(e1);
    // Only the second edge gets a black background colour, so the two patterned lines can be told
    // apart.
    dc.SetBkColor(0x000000);
    // Edges that fall on the same pixel are drawn once; a second pass with an inverting operation
    // would change the line again.
    if (edgeMode != 0 && e2 != e1)
        edge(e2);
    dc.SetTextColors(kNumberText, kLinkNumbers);
    dc.OpenMemoryDC();
    DrawHintNumbers(dc, hint, axis, e1, e2, clip);
    dc.CloseMemoryDC();
    dc.RestoreState();
}

void CGlyphPainter::DrawLinkCurve(const CMasterContext&, CDrawContext& dc, IntPoint p1, IntPoint p2, int32_t axis)
{
    if (dc.DC() == nullptr)
        return;
    dc.SaveState();
    dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
    // This mode undoes itself: the same curve drawn twice over an unchanged picture brings the old
    // pixels back.
    dc.SetRop2(R2_NOTXORPEN);
    IntPoint c1, c2;
    // Both control points lie halfway along the measured direction, so the curve leaves and enters
    // its nodes straight along it. For a horizontal link from (10, 20) to (50, 80) h is 30 and the
    // control points are (10, 50) and (50, 50).
    if (axis == HINT_AXIS_H) {
        int32_t h = (p2.y - p1.y) / 2;
        c1 = IntPoint(p1.x, p1.y + h);
        c2 = IntPoint(p2.x, p2.y - h);
    } else {
        int32_t h = (p2.x - p1.x) / 2;
        c1 = IntPoint(p1.x + h, p1.y);
        c2 = IntPoint(p2.x - h, p2.y);
    }
    dc.MoveTo(p1.x, p1.y);
    dc.CurveTo(c1.x, c1.y, c2.x, c2.y, p2.x, p2.y);
    dc.RestoreState();
}

// Does not test the hint or link flags; DrawLinks does that before it calls. A link that gives no
// band for this context draws nothing.
void CGlyphPainter::DrawLink(const CMasterContext& context, CDrawContext& dc, const HintLink& link, int32_t axis,
                             const IntRect& clip) const
{
    HintPair pair;
    if (m_glyph == nullptr || !LinkPair(context, *m_glyph, link, axis, pair))
        return;
    DrawHintEdges(context, dc, pair, axis, clip, -1, ROP_PN);
    IntPoint p1, p2;
    // The band is already drawn at this point, so a node without a position costs only the curve.
    if (NodeViewPoint(context, *m_glyph, link.first, p1) && NodeViewPoint(context, *m_glyph, link.second, p2))
        DrawLinkCurve(context, dc, p1, p2, axis);
}

// Works like DrawLink but takes the node positions from the given list, in design units and
// indexed by node number, instead of from the glyph. The glyph's stored nodes play no part.
void CGlyphPainter::DrawLinkAtPoints(const CMasterContext& context, CDrawContext& dc, const HintLink& link,
                                     const CDynArray<ShortPoint>& points, int32_t axis, const IntRect& clip) const
{
    HintPair pair;
    if (link.ToHintAtPoints(points, pair, axis) == 0)
        return;
    DrawHintEdges(context, dc, pair, axis, clip, -1, ROP_PN);
    // Negative indexes are ruled out before Row is asked, and a null row means that the list has
    // no such node.
    if (link.first >= 0 && link.second >= 0 && points.Row(link.first) != nullptr && points.Row(link.second) != nullptr)
        DrawLinkCurve(context, dc, MapPoint(context, *points.Row(link.first)),
                      MapPoint(context, *points.Row(link.second)), axis);
}

// Needs the hint flag set and the separate flag against links clear. The link being edited is left
// out.
void CGlyphPainter::DrawLinks(const CMasterContext& context, CDrawContext& dc, const IntRect& clip) const
{
    const CHintSet* hints = m_glyph != nullptr ? m_glyph->Hints() : nullptr;
    if (hints == nullptr || dc.DC() == nullptr || !(context.viewFlags & VIEW_HINTS) ||
        (context.viewFlags & VIEW_NO_LINKS))
        return;
    // DrawHintEdges and DrawLinkCurve save and restore the state themselves, so one link's colours
    // and pens do not carry over to the next.
    dc.SaveState();
    dc.SetRop2(R2_NOTXORPEN);
    dc.SelectPen(PenSlot(GDI_PEN_LIGHTGREY));
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        const CDynArray<HintLink>* links = hints->Links(axis);
        for (int32_t i = 0; links != nullptr && i < links->Count(); ++i)
            if (i != hints->EditedLink(axis))
                DrawLink(context, dc, links->Get(i), axis, clip);
    }
    dc.RestoreState();
}

// Unlike DrawLinks this pays no heed to VIEW_NO_LINKS: with hints shown, the links are drawn at
// the given points even when the flag is set.
void CGlyphPainter::DrawLinksAtPoints(const CMasterContext& context, CDrawContext& dc,
                                      const CDynArray<ShortPoint>& points, const IntRect& clip) const
{
    const CHintSet* hints = m_glyph != nullptr ? m_glyph->Hints() : nullptr;
    if (hints == nullptr || dc.DC() == nullptr || !(context.viewFlags & VIEW_HINTS))
        return;
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        const CDynArray<HintLink>* links = hints->Links(axis);
        for (int32_t i = 0; links != nullptr && i < links->Count(); ++i)
            if (i != hints->EditedLink(axis))
                DrawLinkAtPoints(context, dc, links->Get(i), points, axis, clip);
    }
}

void CGlyphPainter::DrawMaskOutline(const CMasterContext& context, CDrawContext& dc, bool markAll) const
{
    COutline* mask = m_glyph != nullptr ? m_glyph->ReferenceOutline() : nullptr;
    if (mask == nullptr || mask->NodeCount() == 0 || dc.DC() == nullptr || !(context.viewFlags & VIEW_MASK))
        return;
    // A glyph holds the mask's nodes while they are drawn and gives them back
    // however the drawing ends.
    CGlyph holder(mask->MasterCount());
    // The flattening and the view copy take a glyph, not a bare outline, so the nodes are lent to
    // one. The mask is without them until the function is left.
    holder.AdoptNodes(*mask);
    // Declared after holder and therefore destroyed before it, while the nodes to be returned
    // still exist.
    struct GiveBack {
        COutline& to;
        CGlyph& from;
        ~GiveBack() { to.AdoptNodes(from); }
    } giveBack{*mask, holder};

    // A fresh context on master 0: only the mapping and the grid come from the caller, so the
    // master or blend shown in the view has no effect on the mask.
    CMasterContext maskContext;
    maskContext.masterIndex = 0;
    maskContext.mapping = context.mapping;
    maskContext.gridX = context.gridX;
    maskContext.gridY = context.gridY;
    IntRect box = dc.DC()->GetClipBox();
    IntBox clip;
    clip.SetNormalized(box.left, box.top, box.right, box.bottom);
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    const int32_t n = FlattenToPolygon(holder, maskContext, points, sizes, &clip);
    dc.SaveState();
    dc.SelectPen(PenSlot(GDI_PEN_TEALDOT2));
    dc.SetRop2(R2_COPYPEN);
    if (n > 0) {
        // Each contour as a closed line.
        if (sizes.empty())
            sizes.push_back(std::min<int32_t>(n, static_cast<int32_t>(points.size())));
        // Walks through the points contour by contour. Sizes 4 and 3 take points 0 to 3 and 4 to
        // 6, and each copy repeats its first point because Polyline does not close a figure: 4
        // points are drawn as 5.
        size_t at = 0;
        std::vector<IntPoint> closed;
        for (int32_t size : sizes) {
            // Sizes that ask for more points than there are end the loop instead of reading past
            // the list.
            if (size <= 0 || at + static_cast<size_t>(size) > points.size())
                break;
            closed.assign(points.begin() + static_cast<ptrdiff_t>(at), points.begin() + static_cast<ptrdiff_t>(at) + size);
            closed.push_back(closed.front());
            dc.DC()->Polyline(closed.data(), static_cast<int32_t>(closed.size()));
            at += static_cast<size_t>(size);
        }
    }
    const std::vector<ViewNode> nodes = BuildViewCopy(holder, maskContext);
    CGdiBitmap* strip = BitmapSlot(GDI_BMP_283);
    // Selected once for all the marks below, and released by CloseMemoryDC before the state is
    // restored.
    dc.SelectMemoryBitmap(strip);
    dc.SetTextColors(kNumberText, kLinkNumbers);
    int32_t k = 0;
    for (const ViewNode& v : nodes) {
        if (v.Kind() != NODE_MOVE)
            continue;
        // Start nodes alone are counted, so the number shown is that of the contour, from 1.
        ++k;
        const IntPoint p = v.p[0];
        // A marker's cell is 5 pixels wide, with its mask in the lower row of the strip and its
        // image in the upper one. As with the metric marks, the mask has to come first.
        dc.BlitBitmap(strip, p.x - 2, p.y - 2, 5, 5, MARKER_MASK_START * 5, 5, SRCAND);
        dc.BlitBitmap(strip, p.x - 2, p.y - 2, 5, 5, MARKER_MASK_START * 5, 0, SRCPAINT);
        dc.DrawNumber(p.x + 3, p.y + 3, k, NUMBER_ALIGN_LEFT, ROP_DSXN);
    }
    // This pass covers all nodes, the contour starts included, so their start marks get the plain
    // marker on top.
    if (markAll) {
        for (const ViewNode& v : nodes) {
            dc.BlitBitmap(strip, v.p[0].x - 2, v.p[0].y - 2, 5, 5, MARKER_LINE * 5, 5, SRCAND);
            dc.BlitBitmap(strip, v.p[0].x - 2, v.p[0].y - 2, 5, 5, MARKER_LINE * 5, 0, SRCPAINT);
        }
    }
    dc.CloseMemoryDC();
    dc.RestoreState();
}

// Follows the item under the pointer as recorded in m_edit; no view flag is tested. Guides, hints
// and links are highlighted by XOR, so the same call over an unchanged picture removes the
// highlight again.
void CGlyphPainter::DrawCurrentObject(const CMasterContext& context, CDrawContext& dc, const IntRect& clip) const
{
    if (m_glyph == nullptr || m_edit == nullptr)
        return;
    const int32_t index = m_edit->hoverItem, kind = m_edit->hoverKind;
    switch (kind) {
    case HOVER_NODE:
        HighlightNode(context, dc, index);
        break;
    case HOVER_H_GUIDE:
    case HOVER_V_GUIDE:
        HighlightGuide(context, dc, kind == HOVER_H_GUIDE ? HINT_AXIS_H : HINT_AXIS_V, index, clip);
        break;
    case HOVER_H_HINT:
    case HOVER_V_HINT:
        HighlightHint(context, dc, kind == HOVER_H_HINT ? HINT_AXIS_H : HINT_AXIS_V, index, clip);
        break;
    case HOVER_H_LINK:
    case HOVER_V_LINK:
        HighlightLink(context, dc, kind == HOVER_H_LINK ? HINT_AXIS_H : HINT_AXIS_V, index, clip);
        break;
    default:
        break;
    }
}

// An index outside the glyph's nodes fails in NodeViewPoint and draws nothing.
void CGlyphPainter::HighlightNode(const CMasterContext& context, CDrawContext& dc, int32_t index) const
{
    IntPoint p;
    if (m_glyph != nullptr && NodeViewPoint(context, *m_glyph, index, p))
        dc.DrawNodeCircle(p.x, p.y, 7);
}

void CGlyphPainter::HighlightGuide(const CMasterContext& context, CDrawContext& dc, int32_t axis, int32_t index,
                                   const IntRect& clip) const
{
    const CGuideSet* guides = m_glyph != nullptr ? m_glyph->Guides() : nullptr;
    if (guides == nullptr || dc.DC() == nullptr)
        return;
    // A null row stands for an index without a guide, so a stale hover index is harmless here.
    const HintPair* row = guides->Guides(axis).Row(index);
    HintPair guide;
    if (row == nullptr || !guides->GuideForContext(context, guide, row))
        return;
    IntRect units;
    context.RectToFontUnits(units, clip);
    dc.SaveState();
    dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
    dc.SetRop2(R2_XORPEN);
    int32_t e1 = 0, e2 = 0;
    // Draws one line on each side of the guide, a pixel away, and leaves the guide's own pixels as
    // they are: a guide at y 50 gets lines at 49 and 51.
    for (int32_t side : {-1, 1}) {
        if (axis == HINT_AXIS_H) {
            context.HGuideEnds(e1, e2, guide, units);
            dc.MoveTo(clip.left, e1 + side);
            dc.LineTo(clip.right, e2 + side);
        } else {
            context.VGuideEnds(e1, e2, guide, units);
            dc.MoveTo(e1 + side, clip.bottom);
            dc.LineTo(e2 + side, clip.top);
        }
    }
    dc.RestoreState();
}

void CGlyphPainter::HighlightHint(const CMasterContext& context, CDrawContext& dc, int32_t axis, int32_t index,
                                  const IntRect& clip) const
{
    const CHintSet* hints = m_glyph != nullptr ? m_glyph->Hints() : nullptr;
    if (hints == nullptr)
        return;
    const HintPair* row = hints->Hints(axis).Row(index);
    HintPair hint;
    if (row == nullptr || !hints->HintForContext(context, hint, row))
        return;
    int32_t e1 = 0, e2 = 0;
    // The edges are worked out as in DrawHints, so the highlight fits the lines already on the
    // screen.
    context.HintEdges(hint, e1, e2, axis);
    DrawHintBand(context, dc, axis, e1, e2, clip);
}

void CGlyphPainter::HighlightLink(const CMasterContext& context, CDrawContext& dc, int32_t axis, int32_t index,
                                  const IntRect& clip) const
{
    const CHintSet* hints = m_glyph != nullptr ? m_glyph->Hints() : nullptr;
    const CDynArray<HintLink>* links = hints != nullptr ? hints->Links(axis) : nullptr;
    HintPair hint;
    // A list of links can only come from a glyph, so the null test on links also covers the use of
    // m_glyph that follows.
    if (links == nullptr || index < 0 || index >= links->Count() ||
        !LinkPair(context, *m_glyph, links->Get(index), axis, hint))
        return;
    int32_t e1 = 0, e2 = 0;
    context.HintEdges(hint, e1, e2, axis);
    DrawHintBand(context, dc, axis, e1, e2, clip);
}

// Shared by hints and links. Edges 40 and 60 give lines at 39 and 61, just outside, and a hatched
// rectangle from 41 to 61; the edges may come in either order.
void CGlyphPainter::DrawHintBand(const CMasterContext&, CDrawContext& dc, int32_t axis, int32_t edge1, int32_t edge2,
                                 const IntRect& clip)
{
    if (dc.DC() == nullptr)
        return;
    dc.SaveState();
    dc.SelectBrush(BrushSlot(GDI_BRUSH_HATCH));
    dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
    dc.SetRop2(R2_XORPEN);
    const int32_t lo = std::min(edge1, edge2), hi = std::max(edge1, edge2);
    if (axis == HINT_AXIS_H) {
        dc.DrawHorizontalLine(clip.left, clip.right, lo - 1);
        dc.DrawHorizontalLine(clip.left, clip.right, hi + 1);
        // Without a pen the rectangle is only its hatching. A border would be XORed in as well and
        // show as extra lines beside the two just drawn.
        dc.SelectPen(GetStockPen(NULL_PEN));
        dc.DrawRectangle(IntRect{clip.left - 1, lo + 1, clip.right + 1, hi + 1});
    } else {
        dc.DrawVerticalLine(clip.bottom, clip.top, lo - 1);
        dc.DrawVerticalLine(clip.bottom, clip.top, hi + 1);
        dc.SelectPen(GetStockPen(NULL_PEN));
        dc.DrawRectangle(IntRect{lo + 1, clip.top - 1, hi + 1, clip.bottom + 1});
    }
    dc.RestoreState();
}

// Draws the metric lines on paper whatever VIEW_NO_METRIC_LINES and the metric mask say; only the
// hints depend on a view flag.
void CGlyphPainter::PrintMetricLines(const CMasterContext& context, CDrawContext& dc, int32_t left, int32_t top,
                                     int32_t right, int32_t bottom) const
{
    if (m_glyph == nullptr || dc.DC() == nullptr)
        return;
    CGdiPen dotted{PS_DOT, 0, 0x000000};
    CGdiPen dashed{PS_DASH, 0, 0x000000};
    dc.SaveState();
    dc.SelectPen(&dashed);
    dc.SetBkMode(TRANSPARENT);
    const ShortPoint advance = AdvanceForContext(context);
    auto across = [&](int32_t y) {
        // GDI keeps a dash pattern only for pens one unit wide, so a thicker dashed line is made
        // of two lines side by side.
        dc.DrawHorizontalLine(left, right, y);
        dc.DrawHorizontalLine(left, right, y + 1);
    };
    auto down = [&](int32_t x) {
        dc.DrawVerticalLine(top, bottom, x);
        dc.DrawVerticalLine(top, bottom, x + 1);
    };
    across(context.MapY(0));
    // A glyph without a vertical advance would have its second line exactly on the baseline.
    if (advance.y != 0)
        across(context.MapY(advance.y));
    down(context.MapX(0));
    down(context.MapX(advance.x));
    const CHintSet* hints = m_glyph->Hints();
    if ((context.viewFlags & VIEW_HINTS) && hints != nullptr) {
        dc.SelectPen(&dotted);
        for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
            const CDynArray<HintPair>& rows = hints->Hints(axis);
            for (int32_t i = 0; i < rows.Count(); ++i) {
                HintPair hint;
                // The hint being edited is printed too, unlike on the screen; only hints without a
                // value for this context are skipped.
                if (!hints->HintForContext(context, hint, rows.Row(i)))
                    continue;
                int32_t e1 = 0, e2 = 0;
                context.HintEdges(hint, e1, e2, axis);
                for (int32_t e : {e1, e2}) {
                    if (axis == HINT_AXIS_H)
                        dc.DrawHorizontalLine(left, right, e);
                    else
                        dc.DrawVerticalLine(top, bottom, e);
                }
            }
        }
    }
    // The local pens die here: the state that held them is restored.
    dc.RestoreState();
}

}  // namespace morvane
