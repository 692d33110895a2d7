// Bounds of a glyph: of its selection, of one master in font units, of its
// points in a context's coordinates, over the shown masters, and the display
// extent that fits a glyph into a view.

#include <algorithm>
#include <cmath>

#include "geometry/bounds.h"
#include "geometry/hittest.h"
#include "geometry/segments.h"
#include "model/rounding.h"
#include "model/viewmapping.h"

namespace morvane {

namespace {

// Stretches the box to take in one point, narrowing both coordinates to 16 bits before they are
// compared. Each edge is tested on its own, so a single point can move both edges of an axis, as
// the first point into an empty box has to.
void AddToBox(ShortBox& box, int32_t x, int32_t y)
{
    const int16_t sx = Low16(x), sy = Low16(y);
    box.xMin = std::min(box.xMin, sx);
    box.yMin = std::min(box.yMin, sy);
    box.xMax = std::max(box.xMax, sx);
    box.yMax = std::max(box.yMax, sy);
}

// The node's first point, and the blend's too when the context adds it (as
// CMasterContext::AddNodeBounds does).
void AddFirstPoint(CMasterContext& context, const OutlineNode* node, int32_t masters)
{
    uint32_t points[kNodePointBuffer];
    context.GetNodePoints(node, points, masters);
    context.AddPoint(points[0]);
    // The blend is added only when the context shows a master, asks for the blend as well and has
    // weights that really mix masters.
    if (context.alsoBlend && context.weights && context.masterIndex != -1 && !context.weights->IsPureMaster()) {
        // The blend index is set on a copy, so the caller's context keeps its master. The
        // resulting point still goes into the caller's context, where the bounds gather.
        CMasterContext blended = context;
        blended.masterIndex = -1;
        blended.GetNodePoints(node, points, masters);
        context.AddPoint(points[0]);
    }
}

IntRect RectOf(const IntBox& box) { return IntRect{box.xMin, box.yMin, box.xMax, box.yMax}; }

}  // namespace

// A master index from 0 up reads that master's advance, and -1 with weights blends the advances of
// all masters. Any other combination gives a default point.
ShortPoint AdvanceForContext(const CGlyph& glyph, const CMasterContext& context)
{
    const int32_t masters = glyph.MasterCount();
    if (context.masterIndex >= 0) return glyph.Advance(context.masterIndex);
    if (context.masterIndex != -1 || !context.weights) return ShortPoint();
    ShortPoint advances[kMaxMasters];
    for (int32_t k = 0; k < masters; ++k) advances[k] = glyph.Advance(k);
    ShortPoint blended;
    return WeightsForMasters(*context.weights, masters).BlendPoint(blended, advances);
}

// Gathers in the context's own bounds, so whatever they held before the call is lost.
void GetSelectionBounds(const CGlyph& glyph, CMasterContext& context, ShortBox& box)
{
    context.ResetBounds();
    const int32_t masters = glyph.MasterCount();
    // A curve starts at the node before it, so this flag tells whether the start of the current
    // curve is selected. It begins false, so a curve as first node adds only its end point.
    bool previousSelected = false;
    const OutlineNode* node = glyph.NodeAt(0);
    for (int32_t i = 0; i < glyph.NodeCount(); ++i, node = node->Next(masters)) {
        const bool isSelected = node->IsSelected();
        const uint8_t kind = node->Type();
        if (isSelected && (kind == NODE_LINE || kind == NODE_MOVE || kind == NODE_QOFFCURVE)) {
            context.AddNodeBounds(node, masters);
        } else if (isSelected && kind == NODE_CURVE) {
            // A control point counts only when both ends of its curve are selected.
            if (previousSelected)
                context.AddNodeBounds(node, masters);
            else
                AddFirstPoint(context, node, masters);
        }
        // Updated for every node, selected or not, because it must describe the direct
        // predecessor.
        previousSelected = isSelected;
    }
    box = context.Bounds();
}

// Joins the boxes of the components with that of the glyph's own outline in one master. Curves
// count by their real extremes, not by their control points.
void GetMasterBounds(const CGlyph& glyph, int32_t master, ShortBox& box, const GlyphList& glyphs)
{
    box.SetEmpty();
    if (!glyphs.IsNull())
        for (int32_t c = 0; c < glyph.ComponentCount(); ++c) {
            // Components of components are not followed.
            if (std::unique_ptr<CGlyph> built = glyph.Components()->Get(c).BuildGlyph(glyphs)) {
                ShortBox part;
                GetMasterBounds(*built, master, part);
                box.Union(part);
            }
        }
    const int32_t masters = glyph.MasterCount();
    // Tested after the components, so a master index out of range still leaves their boxes in the
    // result.
    if (master < 0 || master >= masters) return;
    ShortPoint previous;
    const OutlineNode* node = glyph.NodeAt(0);
    for (int32_t i = 0; i < glyph.NodeCount(); ++i, node = node->Next(masters)) {
        const uint8_t kind = node->Type();
        if (node->PointCount() == 0) continue;
        const ShortPoint at = node->Point(0, master, masters);
        if (kind == NODE_LINE || kind == NODE_MOVE || kind == NODE_QOFFCURVE) {
            AddToBox(box, at.x, at.y);
        } else if (kind == NODE_CURVE) {
            // Point 0 of a curve node is its end; points 1 and 2 are the controls. The start is
            // the preceding node's first point, or the end itself when the curve is the first
            // node.
            const CubicSegment curve(WidenPoint(i > 0 ? previous : at), WidenPoint(node->Point(1, master, masters)),
                                     WidenPoint(node->Point(2, master, masters)), WidenPoint(at));
            const IntBox b = curve.TightBounds();
            AddToBox(box, b.xMin, b.yMin);
            AddToBox(box, b.xMax, b.yMax);
        }
        // Kept for every node that has points, whatever its type, since the next curve starts
        // here.
        previous = at;
    }
}

void GetInstanceBounds(const CGlyph& glyph, const WeightVector& weights, ShortBox& box, const GlyphList& glyphs)
{
    if (glyph.MasterCount() <= 1) {
        GetMasterBounds(glyph, 0, box, glyphs);
        return;
    }
    // The outline is blended before it is measured, so curve extremes come from the blended
    // controls. The instance is then read as master 0.
    const std::unique_ptr<CGlyph> instance = CGlyph::ConstructInstance(&glyph, -1, &weights);
    GetMasterBounds(*instance, 0, box, glyphs);
}

void ComputeContextBounds(const CGlyph& glyph, CMasterContext& context, ShortBox& box, const GlyphList& glyphs)
{
    context.ResetBounds();
    if (!glyphs.IsNull() && glyph.HasContent(GLYPH_HAS_COMPONENTS))
        for (int32_t c = 0; c < glyph.ComponentCount(); ++c) {
            // One level: the component's own points, placed, not its components.
            if (std::unique_ptr<CGlyph> built = glyph.Components()->Get(c).BuildGlyph(glyphs)) {
                // Stepping through the nodes depends on the master count, so the component's own
                // count is used here, not the parent's.
                const int32_t m = built->MasterCount();
                const OutlineNode* node = built->NodeAt(0);
                for (int32_t i = 0; i < built->NodeCount(); ++i, node = node->Next(m)) context.AddNodeBounds(node, m);
            }
        }
    const int32_t masters = glyph.MasterCount();
    const OutlineNode* node = glyph.NodeAt(0);
    for (int32_t i = 0; i < glyph.NodeCount(); ++i, node = node->Next(masters)) context.AddNodeBounds(node, masters);
    box = context.Bounds();
}

void ComputeBounds(const CGlyph& glyph, const CMasterContext& context, ShortBox& box, const GlyphList& glyphs)
{
    box.SetEmpty();
    // Only the weights are carried over. The other settings keep their defaults, and the caller's
    // context stays unchanged.
    CMasterContext work;
    work.weights = context.weights;
    if (context.masterIndex < 0) {
        work.masterIndex = -1;
        ComputeContextBounds(glyph, work, box, glyphs);
        return;
    }
    for (int32_t i = 0; i < glyph.MasterCount(); ++i) {
        // The current master counts even if its bit is not set: with index 1 and shown bits 101,
        // masters 0, 1 and 2 are joined. The test against 16 keeps the shift within the mask.
        if (i != context.masterIndex && !(i < 16 && (context.ShownMasters() >> i) & 1u)) continue;
        work.masterIndex = i;
        // ComputeContextBounds overwrites its box, so each master needs a separate one to join.
        ShortBox part;
        ComputeContextBounds(glyph, work, part, glyphs);
        box.Union(part);
    }
}

ShortBox ComputeDisplayExtent(const CGlyph& glyph, const CMasterContext& context, CViewMapping& mapping, int32_t zoom,
                              const IntBox& rect, const GlyphList& glyphs, bool refit, int32_t unitsPerEm,
                              int32_t fitAscender, int32_t fitDescender)
{
    ShortBox box;
    ComputeBounds(glyph, context, box, glyphs);
    const ShortPoint advance = AdvanceForContext(glyph, context);
    // The origin and the advance on the baseline belong to the extent, so a glyph without an
    // outline still spans its width.
    AddToBox(box, advance.x, 0);
    AddToBox(box, 0, 0);
    box.Union(glyph.BackgroundRect());
    const IntBox design{box.xMin, box.yMin, box.xMax, box.yMax};

    // The whole glyph inside the view with a margin of 15 pixels. A view too
    // small for the margin leaves its centre, which gives the smallest scale.
    auto fitWhole = [&] {
        IntBox view = rect;
        view.xMin += 15;
        view.yMin += 15;
        view.xMax -= 15;
        view.yMax -= 15;
        // A view from 0 to 20 shrinks to 15 to 5, which is inverted, and becomes the single
        // coordinate 10. The sum is taken in 64 bits so that it cannot overflow.
        if (view.xMax < view.xMin || view.yMax < view.yMin) {
            const int32_t cx = static_cast<int32_t>((int64_t{rect.xMin} + rect.xMax) / 2);
            const int32_t cy = static_cast<int32_t>((int64_t{rect.yMin} + rect.yMax) / 2);
            view = IntBox{cx, cy, cx, cy};
        }
        mapping.FitRect(RectOf(view), RectOf(design), true, FIT_ALIGN_CENTRE, true, false, 1.0);
    };

    if (zoom == 0) {
        fitWhole();
        return box;
    }
    IntBox view;
    view.SetNormalized(rect.xMin, rect.yMin, rect.xMax, rect.yMax);
    // The fit heights are in thousandths of the em: -200 at 2048 units per em gives -409, cut
    // toward zero.
    const int32_t descender = static_cast<int32_t>(int64_t{fitDescender} * unitsPerEm / 1000);
    const int32_t ascender = static_cast<int32_t>(int64_t{fitAscender} * unitsPerEm / 1000);
    // Width comes from the glyph but height from the fit values, so the vertical range does not
    // depend on the glyph's outline.
    const IntBox em{box.xMin, descender, box.xMax, ascender};
    // Zoom is a percentage, so 100 passes a factor of 1.0.
    mapping.FitRect(RectOf(view), RectOf(em), true, FIT_ALIGN_CENTRE, true, true, zoom * 0.01);
    // Needs the scales that the FitRect call above has just set. A glyph 1000 units wide at scale
    // 0.5 takes 500 pixels, so in a view 400 wide the zoomed mapping is replaced by the whole fit.
    if (refit) {
        // The scales are compared by size: the flipped y scale is negative.
        const double width = (static_cast<double>(box.xMax) - box.xMin) * std::abs(mapping.scaleX);
        const double height = (static_cast<double>(box.yMax) - box.yMin) * std::abs(mapping.scaleY);
        if (width > std::abs(static_cast<double>(rect.xMax) - rect.xMin) ||
            height > std::abs(static_cast<double>(rect.yMax) - rect.yMin))
            fitWhole();
    }
    return box;
}

}  // namespace morvane
