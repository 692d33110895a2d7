#include "geometry/transform.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/errors.h"
#include "model/font.h"
#include "model/mastercontext.h"
#include "model/rounding.h"
#include "model/viewflags.h"

namespace morvane {

// Stores new 16-bit values or, when checking, only notes whether they all
// fit. An edit runs once checking and, when every value fits, once storing;
// each value it writes is computed from the old values of its own item only,
// so both runs see the same values.
class CoordinateWriter {
public:
    explicit CoordinateWriter(bool store) : store_(store) {}

    bool Storing() const { return store_; }
    bool Fits() const { return fits_; }
    void Put(int16_t& slot, int64_t value)
    {
        if (store_)
            slot = static_cast<int16_t>(value);
        else if (value < -32768 || value > 32767)
            fits_ = false;
    }
    void Put(ShortPoint& slot, int64_t x, int64_t y)
    {
        Put(slot.x, x);
        Put(slot.y, y);
    }

private:
    bool store_;
    bool fits_ = true;
};

// What CGlyph::EditMasters changes: in masters first..last every point,
// component offset, hint and guide, each point taken through the transform
// (when there is one) and then moved by the shift. Hints and guides take the
// transform only when their flag is given; moved by the shift, a guide keeps
// passing through the same outline points. A shift also moves the
// background rectangle and master 0 of the reference outline. With metrics
// (one master) the advance pair becomes the given value and the kerning
// values are scaled.
struct MasterEdit {
    int32_t first = 0;
    int32_t last = -1;
    PointTransform transform = nullptr;
    double p = 0.0;
    double q = 0.0;
    IntPoint pivot;
    uint32_t flags = 0;
    IntPoint shift;
    bool metrics = false;
    int64_t advanceX = 0;
    int64_t advanceY = 0;
    double kernScale = 1.0;
};

namespace {

struct WidePoint {
    int64_t x = 0;
    int64_t y = 0;
};

int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

IntPoint MakePoint(int64_t x, int64_t y) { return IntPoint(Saturate(x), Saturate(y)); }

int64_t Round(double v) { return RoundHalfDown(v); }

// Runs edit(writer) checking, then storing when every value fits. Returns 0,
// or GEOM_ERR_COORD_RANGE with nothing stored.
template <typename Edit>
int32_t RunCheckedEdit(Edit&& edit)
{
    CoordinateWriter check(false);
    edit(check);
    if (!check.Fits()) return GEOM_ERR_COORD_RANGE;
    CoordinateWriter store(true);
    edit(store);
    return 0;
}

// The points of a node that a selection operation takes (bit j: point j):
// the node's own points when the node is taken, except that a curve's first
// control point goes with the node before it (the start of its segment).
uint32_t TakenPoints(const OutlineNode* node, bool taken, bool previousTaken)
{
    switch (node->Type()) {
    case NODE_LINE:
    case NODE_MOVE:
    case NODE_QOFFCURVE: return taken ? 1u : 0u;
    case NODE_CURVE: return (taken ? 5u : 0u) | (previousTaken ? 2u : 0u);
    default: return 0;
    }
}

std::vector<OutlineNode*> NodePointers(COutline& outline)
{
    std::vector<OutlineNode*> nodes(static_cast<size_t>(outline.NodeCount()));
    OutlineNode* node = outline.NodeAt(0);
    for (auto& slot : nodes) {
        slot = node;
        node = node->Next(outline.MasterCount());
    }
    return nodes;
}

}  // namespace

// --- Point transformations ------------------------------------------------------------

IntPoint MovePoint(IntPoint in, double, double, IntPoint pivot)
{
    return MakePoint(int64_t{in.x} + pivot.x, int64_t{in.y} + pivot.y);
}

IntPoint ScalePoint(IntPoint in, double p, double q, IntPoint pivot)
{
    const double dx = static_cast<double>(int64_t{in.x} - pivot.x);
    const double dy = static_cast<double>(int64_t{in.y} - pivot.y);
    return MakePoint(pivot.x + Round(dx * p), pivot.y + Round(dy * q));
}

IntPoint RotatePoint(IntPoint in, double p, double q, IntPoint pivot)
{
    const double dx = static_cast<double>(int64_t{in.x} - pivot.x);
    const double dy = static_cast<double>(int64_t{in.y} - pivot.y);
    return MakePoint(pivot.x + Round(q * dx - p * dy), pivot.y + Round(p * dx + q * dy));
}

IntPoint SlantPoint(IntPoint in, double p, double q, IntPoint pivot)
{
    if ((q > 0.0 && q < 0.1) || (q < 0.0 && q > -0.1)) {
        q = q > 0.0 ? 0.1 : -0.1;
        p = p > 0.0 ? 0.9 : -0.9;
    }
    // The moved x is rounded, not the offset: an offset of an exact
    // negative half would otherwise move the point a unit too far.
    const double dy = static_cast<double>(int64_t{in.y} - pivot.y);
    return MakePoint(Round(static_cast<double>(in.x) - dy * p / q), in.y);
}

// --- Master edits -------------------------------------------------------------------------
namespace {

void EditMasters(CGlyph& glyph, const MasterEdit& e, CoordinateWriter& w)
{
    const int32_t masters = glyph.MasterCount();
    const int32_t first = std::max(e.first, 0);
    auto transformed = [&](IntPoint in) { return e.transform ? e.transform(in, e.p, e.q, e.pivot) : in; };
    auto mapped = [&](ShortPoint in) {
        const IntPoint r = transformed(WidenPoint(in));
        return WidePoint{int64_t{r.x} + e.shift.x, int64_t{r.y} + e.shift.y};
    };
    auto putPoint = [&](ShortPoint& slot) {
        const WidePoint r = mapped(slot);
        w.Put(slot, r.x, r.y);
    };
    const int32_t last = std::min(e.last, masters - 1);

    OutlineNode* node = glyph.NodeAt(0);
    for (int32_t i = 0; i < glyph.NodeCount(); ++i, node = node->Next(masters))
        for (int32_t j = 0; j < node->PointCount(); ++j)
            for (int32_t k = first; k <= last; ++k) putPoint(node->Point(j, k, masters));

    if (ComponentArray* components = glyph.Components())
        for (int32_t c = 0; c < components->Count(); ++c)
            for (int32_t k = first; k <= last; ++k) putPoint(components->Get(c).offsets[k]);

    // Hints and guides of an axis lie at a y (horizontal) or an x (vertical)
    // position; transformed, they take the point at that position on the
    // line through the pivot.
    auto along = [](bool horizontal, IntPoint p) { return horizontal ? int64_t{p.y} : int64_t{p.x}; };
    auto atPosition = [&](bool horizontal, int32_t v) {
        return along(horizontal, transformed(horizontal ? IntPoint(e.pivot.x, v) : IntPoint(v, e.pivot.y)));
    };
    auto forEachPair = [&](CDynArray<HintPair>& rows, auto&& visit) {
        const int32_t pairLast = std::min(last, rows.Columns() - 1);
        for (int32_t r = 0; r < rows.Count(); ++r)
            for (int32_t k = first; k <= pairLast; ++k) visit(rows.Row(r)[k]);
    };
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        const bool horizontal = axis == HINT_AXIS_H;
        const int64_t shift = along(horizontal, e.shift);
        // Moved across its direction, a sloped guide shifts against its
        // slope so that it passes through the same points.
        const int32_t across = horizontal ? e.shift.x : e.shift.y;
        if (glyph.Hints()) {
            const bool withTransform = e.transform && (e.flags & TRANSFORM_HINTS);
            forEachPair(glyph.Hints()->Hints(axis), [&](HintPair& h) {
                int64_t position = h.position, width = h.width;
                if (withTransform) {
                    // The band's two edges.
                    position = atPosition(horizontal, h.position);
                    width = atPosition(horizontal, int32_t{h.position} + h.width) - position;
                }
                w.Put(h.position, position + shift);
                w.Put(h.width, width);
            });
        }
        if (CGuideSet* guides = glyph.Guides()) {
            const bool withTransform = e.transform && (e.flags & TRANSFORM_GUIDES);
            forEachPair(guides->Guides(axis), [&](HintPair& g) {
                int64_t position = withTransform ? atPosition(horizontal, g.position) : g.position;
                position += shift;
                if (across != 0) position -= Round(static_cast<double>(across) * g.width * 0.0001);
                w.Put(g.position, position);
            });
        }
    }

    if (e.shift.x != 0 || e.shift.y != 0) {
        ShortBox& box = glyph.BackgroundRect();
        if (box.xMax >= box.xMin && box.yMax >= box.yMin) {
            const int64_t x0 = int64_t{box.xMin} + e.shift.x, x1 = int64_t{box.xMax} + e.shift.x;
            const int64_t y0 = int64_t{box.yMin} + e.shift.y, y1 = int64_t{box.yMax} + e.shift.y;
            w.Put(box.xMin, x0);
            w.Put(box.xMax, x1);
            w.Put(box.yMin, y0);
            w.Put(box.yMax, y1);
        }
        if (COutline* reference = glyph.ReferenceOutline()) {
            const int32_t rm = reference->MasterCount();
            OutlineNode* r = reference->NodeAt(0);
            for (int32_t i = 0; i < reference->NodeCount(); ++i, r = r->Next(rm))
                for (int32_t j = 0; j < r->PointCount(); ++j) {
                    ShortPoint& p = r->Point(j, 0, rm);
                    w.Put(p, int64_t{p.x} + e.shift.x, int64_t{p.y} + e.shift.y);
                }
        }
    }

    if (e.metrics && first < masters) {
        w.Put(glyph.AdvanceAt(first), e.advanceX, e.advanceY);
        CDynArray<int16_t>* kernValues = glyph.KernValues();
        if (kernValues && first < kernValues->Columns())
            for (int32_t r = 0; r < kernValues->Count(); ++r) {
                int16_t& v = kernValues->Row(r)[first];
                w.Put(v, Round(v * e.kernScale));
            }
    }
}

} // namespace

int32_t ShiftMasters(CGlyph& glyph, int32_t master, ShortPoint offset)
{
    MasterEdit e;
    e.first = master < 0 ? 0 : master;
    e.last = master < 0 ? glyph.MasterCount() - 1 : master;
    e.shift = WidenPoint(offset);
    const int32_t result = RunCheckedEdit([&](CoordinateWriter& w) { EditMasters(glyph, e, w); });
    if (result == 0 && (offset.x != 0 || offset.y != 0)) glyph.DeleteTrueTypeData();
    return result;
}

double KeptUnitsPerFontUnit(const CFontObject& font)
{
    return font.fontInfo.unitsPerEm > 0 ? static_cast<double>(font.ttParams.unitsPerEm) / font.fontInfo.unitsPerEm : 0.0;
}

bool KeptTrueTypeMovable(const CGlyph& glyph, int32_t master)
{
    const CGlyphTTData* tt = glyph.TTData();
    return tt && glyph.MasterCount() == 1 && master <= 0 && tt->contourCount >= 1 && !tt->points.empty() &&
           tt->components.empty();
}

bool RestoreMovedTrueTypeData(CGlyph& glyph, CGlyphTTData kept, int32_t dx, double fileUnitsPerFontUnit)
{
    if (fileUnitsPerFontUnit <= 0) return false;
    const int32_t d = RoundHalfDown(dx * fileUnitsPerFontUnit);
    const auto fits = [](int32_t v) { return v >= -32768 && v <= 32767; };
    if (!fits(kept.box.xMin + d) || !fits(kept.box.xMax + d) || !fits(kept.leftSideBearing + d)) return false;
    for (const TTPoint& p : kept.points)
        if (!fits(p.x + d)) return false;
    for (TTPoint& p : kept.points) p.x = static_cast<int16_t>(p.x + d);
    kept.box.xMin = static_cast<int16_t>(kept.box.xMin + d);
    kept.box.xMax = static_cast<int16_t>(kept.box.xMax + d);
    kept.leftSideBearing = static_cast<int16_t>(kept.leftSideBearing + d);
    glyph.EnsureTTData().CopyFrom(kept);
    return true;
}

int32_t ShiftMastersAlongX(CGlyph& glyph, int32_t master, int16_t dx, double fileUnitsPerFontUnit)
{
    const bool keep = KeptTrueTypeMovable(glyph, master);
    CGlyphTTData kept;
    if (keep) kept.CopyFrom(*glyph.TTData());
    const int32_t result = ShiftMasters(glyph, master, ShortPoint(dx, 0));
    if (result == 0 && keep && dx != 0) RestoreMovedTrueTypeData(glyph, std::move(kept), dx, fileUnitsPerFontUnit);
    return result;
}

int32_t TransformMaster(CGlyph& glyph, int32_t master, PointTransform transform, double p, double q, ShortPoint pivot,
                        uint32_t flags)
{
    if (!transform || master < 0 || master >= glyph.MasterCount()) return 0;
    MasterEdit e;
    e.first = e.last = master;
    e.transform = transform;
    e.p = p;
    e.q = q;
    e.pivot = WidenPoint(pivot);
    e.flags = flags;
    if (flags & TRANSFORM_METRICS) {
        // The transformed origin goes back to (0, 0); the advance follows.
        const IntPoint o = transform(IntPoint(0, 0), p, q, e.pivot);
        const IntPoint unit = transform(IntPoint(1000, 1000), p, q, e.pivot);
        const IntPoint a = transform(WidenPoint(glyph.Advance(master)), p, q, e.pivot);
        e.shift = MakePoint(-int64_t{o.x}, -int64_t{o.y});
        e.metrics = true;
        e.advanceX = int64_t{a.x} - o.x;
        e.advanceY = int64_t{a.y} - o.y;
        e.kernScale = (static_cast<double>(unit.x) - o.x) * 0.001;
    }
    const int32_t result = RunCheckedEdit([&](CoordinateWriter& w) { EditMasters(glyph, e, w); });
    if (result == 0) glyph.DeleteTrueTypeData();
    return result;
}

int32_t ScaleMaster(CGlyph& glyph, int32_t master, double p, double q, ShortPoint pivot, uint32_t flags)
{
    return TransformMaster(glyph, master, ScalePoint, p, q, pivot, flags);
}

// --- Selection ------------------------------------------------------------------------------

int32_t MoveSelectedNodes(CGlyph& glyph, CMasterContext& context, ShortPoint offset)
{
    const int32_t k = context.masterIndex, masters = glyph.MasterCount(), n = glyph.NodeCount();
    if (k < 0 || k >= masters) return 0;
    std::vector<OutlineNode*> nodes = NodePointers(glyph);
    auto selected = [&](int32_t i) { return i >= 0 && i < n && nodes[static_cast<size_t>(i)]->IsSelected(); };
    auto type = [&](int32_t i) {
        return i >= 0 && i < n ? nodes[static_cast<size_t>(i)]->Type() : static_cast<uint8_t>(NODE_MOVE);
    };
    auto add = [&](int32_t i) {
        if (i >= 0 && i < n) context.AddNodeBounds(nodes[static_cast<size_t>(i)], masters);
    };
    auto move = [&](OutlineNode* node, uint32_t bits, CoordinateWriter& w) {
        for (int32_t j = 0; j < node->PointCount(); ++j)
            if (bits & (1u << j)) {
                ShortPoint& p = node->Point(j, k, masters);
                w.Put(p, int64_t{p.x} + offset.x, int64_t{p.y} + offset.y);
            }
    };

    return RunCheckedEdit([&](CoordinateWriter& w) {
        if (!w.Storing()) {
            for (int32_t i = 0; i < n; ++i)
                move(nodes[static_cast<size_t>(i)], TakenPoints(nodes[static_cast<size_t>(i)], selected(i), selected(i - 1)), w);
            return;
        }
        glyph.DeleteTrueTypeData();
        context.ResetBounds();
        int32_t start = 0;
        for (int32_t i = 0; i < n; ++i) {
            OutlineNode* node = nodes[static_cast<size_t>(i)];
            const uint8_t kind = node->Type();
            if (kind == NODE_MOVE) start = i;
            const bool isSelected = node->IsSelected();
            // The old extent of the node and of the segments it drags along.
            if (isSelected) {
                add(i);
                if (kind == NODE_LINE || kind == NODE_QOFFCURVE) {
                    if (!selected(i - 1)) add(i - 1);
                    if (i > 0 && type(i - 1) == NODE_QOFFCURVE) add(i - 2);
                } else if (kind == NODE_MOVE) {
                    if (i > 0 && (context.viewFlags & VIEW_JOIN_START) && !selected(i - 1)) add(i - 1);
                    int32_t last = i;
                    while (last + 1 < n && type(last + 1) != NODE_MOVE) ++last;
                    if (!selected(last)) add(last);
                } else if (kind == NODE_CURVE && !selected(i - 1)) {
                    add(i - 1);
                }
            }
            const uint32_t bits = TakenPoints(node, isSelected, selected(i - 1));
            move(node, bits, w);
            if (!isSelected) {
                if (bits) add(i);  // a curve whose first control point followed the node before
                continue;
            }
            add(i);
            const uint8_t next = type(i + 1);
            if (next == NODE_CURVE && !selected(i + 1)) {
                add(i + 1);
            } else if (next == NODE_MOVE) {
                if (!selected(start)) add(start);
            } else {
                if (kind == NODE_QOFFCURVE && next == NODE_QOFFCURVE && !selected(i + 1)) {
                    const int32_t after = type(i + 2) == NODE_MOVE ? start : i + 2;
                    if (!selected(after)) add(after);
                }
                if (!selected(i + 1)) add(i + 1);
            }
        }
    });
}

int32_t TransformSelection(CGlyph& glyph, CMasterContext* context, PointTransform transform, double p, double q,
                           ShortPoint pivot, bool all)
{
    const int32_t k = context ? context->masterIndex : 0, masters = glyph.MasterCount();
    if (!transform || k < 0 || k >= masters) return 0;
    const IntPoint centre = WidenPoint(pivot);
    bool moved = false;
    const int32_t result = RunCheckedEdit([&](CoordinateWriter& w) {
        if (w.Storing() && context) context->ResetBounds();
        bool previousTaken = false;
        OutlineNode* node = glyph.NodeAt(0);
        for (int32_t i = 0; i < glyph.NodeCount(); ++i, node = node->Next(masters)) {
            const bool taken = all || node->IsSelected();
            const uint32_t bits = TakenPoints(node, taken, previousTaken);
            previousTaken = taken;
            if (!bits) continue;
            moved = true;
            if (w.Storing() && context) context->AddNodeBounds(node, masters);
            for (int32_t j = 0; j < node->PointCount(); ++j)
                if (bits & (1u << j)) {
                    ShortPoint& pt = node->Point(j, k, masters);
                    const IntPoint r = transform(WidenPoint(pt), p, q, centre);
                    w.Put(pt, r.x, r.y);
                }
            if (w.Storing() && context) context->AddNodeBounds(node, masters);
        }
    });
    if (result == 0 && moved) glyph.DeleteTrueTypeData();
    return result;
}

int32_t SlantSelection(CGlyph& glyph, CMasterContext* context, double p, double q, ShortPoint pivot, bool all)
{
    return TransformSelection(glyph, context, SlantPoint, p, q, pivot, all);
}

int32_t RotateSelection(CGlyph& glyph, CMasterContext* context, double p, double q, ShortPoint pivot, bool all)
{
    return TransformSelection(glyph, context, RotatePoint, p, q, pivot, all);
}

int32_t ScaleSelection(CGlyph& glyph, CMasterContext* context, double p, double q, ShortPoint pivot, bool all)
{
    return TransformSelection(glyph, context, ScalePoint, p, q, pivot, all);
}

int32_t MoveSelection(CGlyph& glyph, CMasterContext* context, double p, double q, ShortPoint pivot, bool all)
{
    return TransformSelection(glyph, context, MovePoint, p, q, pivot, all);
}

// --- Smooth nodes -----------------------------------------------------------------------------

namespace {

struct Vec {
    int64_t x = 0;
    int64_t y = 0;
};

Vec Between(ShortPoint from, ShortPoint to) { return Vec{int64_t{to.x} - from.x, int64_t{to.y} - from.y}; }

// The two directions lie on one line (within the rounding of integer
// handles): 2 |a x b| < |a.x| + |a.y| + |b.x| + |b.y|.
bool Collinear(Vec a, Vec b)
{
    const int64_t cross = a.x * b.y - a.y * b.x;
    return 2 * std::llabs(cross) < std::llabs(a.x) + std::llabs(a.y) + std::llabs(b.x) + std::llabs(b.y);
}

int64_t Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
bool Longer1(Vec a) { return a.x * a.x + a.y * a.y > 1; }

// The arriving direction a and the leaving direction b continue each other
// smoothly: both longer than one unit, on one line and not turning back (a
// handle pointing back along the arriving direction makes a cusp).
bool SmoothJoin(Vec a, Vec b) { return Longer1(a) && Longer1(b) && Collinear(a, b) && Dot(a, b) > 0; }

}  // namespace

void DetectSmoothNodes(CGlyph& glyph, const int32_t* master)
{
    const int32_t k = master ? *master : 0, masters = glyph.MasterCount(), n = glyph.NodeCount();
    if (k < 0 || k >= masters || n == 0) return;
    std::vector<OutlineNode*> nodes = NodePointers(glyph);
    auto node = [&](int32_t i) { return nodes[static_cast<size_t>(i)]; };
    auto type = [&](int32_t i) { return i < n ? node(i)->Type() : static_cast<uint8_t>(NODE_MOVE); };
    auto point = [&](int32_t i, int32_t j) {
        return j < node(i)->PointCount() ? node(i)->Point(j, k, masters) : ShortPoint();
    };
    auto mark = [&](int32_t i, uint16_t connection) {
        node(i)->header = static_cast<uint16_t>((node(i)->header & ~NODE_CONNECTION_MASK) | connection);
    };
    for (OutlineNode* p : nodes) p->header &= static_cast<uint16_t>(~NODE_CONNECTION_MASK);

    int32_t start = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t kind = type(i), next = type(i + 1);
        if (kind == NODE_MOVE) start = i;
        const ShortPoint at = point(i, 0);
        if (kind == NODE_LINE && next == NODE_CURVE && i > 0) {
            if (SmoothJoin(Between(point(i - 1, 0), at), Between(at, point(i + 1, 1)))) mark(i, NODE_SMOOTH);
        } else if (kind == NODE_CURVE) {
            const Vec a = Between(point(i, 2), at);
            if (next == NODE_LINE) {
                if (SmoothJoin(a, Between(at, point(i + 1, 0)))) mark(i, NODE_SMOOTH);
            } else if (next == NODE_MOVE) {
                if (SmoothJoin(a, Between(at, point(start, 0)))) mark(i, NODE_SMOOTH);
            } else if (next == NODE_CURVE) {
                // Between two curves a node whose handles lie level or upright
                // is fixed to that direction (also with one handle retracted).
                const Vec b = Between(at, point(i + 1, 1));
                if (Collinear(a, b) && Dot(a, b) >= 0) {
                    if ((a.y == 0 && a.x != 0) || (a.x == 0 && a.y != 0))
                        mark(i, NODE_FIXED);
                    else if (SmoothJoin(a, b))
                        mark(i, NODE_SMOOTH);
                }
            }
        }
        // The contour's start, once its last node is known: the closing line
        // arrives at it.
        if (next == NODE_MOVE && type(start + 1) == NODE_CURVE && start + 1 <= i) {
            const ShortPoint s = point(start, 0);
            if (SmoothJoin(Between(at, s), Between(s, point(start + 1, 1)))) mark(start, NODE_SMOOTH);
        }
    }
}

}  // namespace morvane
