// The TrueType autohinter: a glyph's hints and hint links become zone
// alignments, stems and links in y and stems and links in x. Nodes at the
// height (or x) of a link's node are tied to it, so flat runs and parallel
// edges move together.
#include <cstdlib>
#include <vector>

#include "model/glyph.h"
#include "model/hintset.h"
#include "ttconvert/hintengine.h"

namespace morvane {

namespace {

// The nodes of the bound glyph as the autohinter reads them: font units of
// the first point of master 0, whether the node is a quadratic off-curve
// point, and the first and last node of its contour.
struct NodeInfo {
    int32_t x = 0, y = 0;
    bool offCurve = false;
    int32_t contourStart = 0, contourEnd = 0;
};

std::vector<NodeInfo> ReadNodes(const CGlyph& glyph)
{
    const int32_t count = glyph.NodeCount(), masters = glyph.MasterCount();
    std::vector<NodeInfo> nodes(static_cast<size_t>(count));
    const uint8_t* p = glyph.Buffer();
    int32_t start = 0;
    for (int32_t i = 0; i < count && p; ++i) {
        const auto* node = reinterpret_cast<const OutlineNode*>(p);
        NodeInfo& n = nodes[static_cast<size_t>(i)];
        if (node->PointCount() > 0) {
            n.x = node->Point(0, 0, masters).x;
            n.y = node->Point(0, 0, masters).y;
        }
        n.offCurve = node->Type() == NODE_QOFFCURVE;
        if (node->IsMove()) start = i;
        n.contourStart = start;
        p += node->SizeBytes(masters);
    }
    for (int32_t i = count - 1, end = count - 1; i >= 0; --i) {
        nodes[static_cast<size_t>(i)].contourEnd = end;
        if (nodes[static_cast<size_t>(i)].contourStart == i) end = i - 1;
    }
    return nodes;
}

// Steps from node a to node b > a, given a's contour start and end and b's
// contour end.
int32_t Steps(int32_t a, int32_t b, int32_t startA, int32_t endA, int32_t endB)
{
    if (endA == endB) return startA == a && endA == b ? 1 : b - a;
    return std::max(b - a, 2);
}

int32_t Distance(const std::vector<NodeInfo>& nodes, int32_t a, int32_t b)
{
    if (a > b) std::swap(a, b);
    if (a == b) return 0;
    const NodeInfo& na = nodes[static_cast<size_t>(a)];
    return Steps(a, b, na.contourStart, na.contourEnd, nodes[static_cast<size_t>(b)].contourEnd);
}

class CAutohinter {
public:
    CAutohinter(CHintEngine& engine, const CGlyph& glyph) : engine_(engine), glyph_(glyph), nodes_(ReadNodes(glyph)) {}

    void Horizontal(const HintLink& link)
    {
        if (!Valid(link.first)) return;
        if (link.second < 0)
            HorizontalGhost(link.first);
        else if (Valid(link.second))
            HorizontalLink(link.first, link.second);
    }
    void Vertical(const HintLink& link);
    // Aligns to its zone every on-curve node in a zone that no y command
    // places (nor a neighbour at its height): the hints leave some flat
    // edges out (the top of a serif), and such an edge, interpolated, would
    // fall between pixels beside its zone-aligned neighbours. Then rounds
    // to the grid the on-curve nodes at the glyph's lowest height that are
    // still not placed: a foot outside every zone (the slanted foot of an
    // italic x, a little below the baseline) would otherwise blur the
    // glyph's bottom edge.
    void AlignZoneNodes();

private:
    bool Valid(int32_t n) const { return n >= 0 && n < static_cast<int32_t>(nodes_.size()); }
    const NodeInfo& N(int32_t n) const { return nodes_[static_cast<size_t>(n)]; }
    bool Neighbours(int32_t a, int32_t b) const { return Distance(nodes_, a, b) == 1; }
    // op is n, or a neighbour of n whose y (or x) is the given value.
    bool AtOrBeside(int32_t op, int32_t n, int32_t value, bool inX) const
    {
        if (op == n) return true;
        return Valid(op) && Neighbours(op, n) && (inX ? N(op).x : N(op).y) == value;
    }
    void Add(int32_t kind, std::initializer_list<int32_t> operands)
    {
        auto c = CHintEngine::CreateCommand(kind);
        int32_t i = 0;
        for (int32_t v : operands) c->operands[i++] = v;
        engine_.AddCommand(std::move(c));
    }
    // The first command for which the test holds, or null.
    template <typename Test>
    const CHintCommand* Find(Test test) const
    {
        for (int32_t i = 0; i < engine_.CommandCount(); ++i)
            if (test(*engine_.CommandAt(i))) return engine_.CommandAt(i);
        return nullptr;
    }

    void HorizontalGhost(int32_t u);
    void HorizontalLink(int32_t a, int32_t b);
    // Aligns every on-curve node at height y to the zone (the kind's operand
    // 1) unless it or a neighbour at that height is aligned already; anchor
    // follows a neighbour found aligned.
    void AlignRun(int32_t kind, int32_t zone, int32_t y, int32_t& anchor);
    // Links every on-curve node at height y from the anchor unless it is
    // placed by a y link already.
    void LinkRun(int32_t anchor, int32_t y, int32_t stem);

    CHintEngine& engine_;
    const CGlyph& glyph_;
    std::vector<NodeInfo> nodes_;
};

void CAutohinter::HorizontalGhost(int32_t u)
{
    const int32_t y = N(u).y;
    const int32_t z = engine_.FindZoneAt(y);
    const int32_t b = engine_.BottomZoneCount();
    const int32_t kind = z < 0 ? HINT_ROUND_Y : (z < b ? HINT_BOTTOM_ZONE : HINT_TOP_ZONE);
    const int32_t operand = z < 0 ? ROUND_TO_GRID : (z < b ? z : z - b);
    const int32_t count = z >= 0 ? static_cast<int32_t>(nodes_.size()) : 1;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t n = z >= 0 ? k : u;
        if (N(n).offCurve || N(n).y != y || Neighbours(u, n)) continue;
        // The same kind of command with the same zone (or round type) on the
        // node or a neighbour at this height serves.
        if (Find([&](const CHintCommand& c) {
                return c.kind == kind && c.operands[1] == operand && AtOrBeside(c.operands[0], n, y, false);
            }))
            continue;
        Add(kind, {n, operand});
    }
}

void CAutohinter::AlignRun(int32_t kind, int32_t zone, int32_t y, int32_t& anchor)
{
    for (int32_t n = 0; n < static_cast<int32_t>(nodes_.size()); ++n) {
        if (N(n).offCurve || N(n).y != y) continue;
        const CHintCommand* found = Find([&](const CHintCommand& c) {
            return c.kind == kind && c.operands[1] == zone && AtOrBeside(c.operands[0], n, y, false);
        });
        if (!found)
            Add(kind, {n, zone});
        else if (found->operands[0] != n)
            anchor = found->operands[0];
    }
}

void CAutohinter::LinkRun(int32_t anchor, int32_t y, int32_t stem)
{
    for (int32_t n = 0; n < static_cast<int32_t>(nodes_.size()); ++n) {
        if (N(n).offCurve || N(n).y != y) continue;
        if (Find([&](const CHintCommand& c) {
                return c.kind == HINT_LINK_Y &&
                       (c.operands[1] == n || (c.operands[0] == anchor && AtOrBeside(c.operands[1], n, y, false)));
            }))
            continue;
        if (n != anchor) Add(HINT_LINK_Y, {anchor, n, stem, -1});
    }
}

void CAutohinter::HorizontalLink(int32_t a, int32_t b)
{
    if (N(a).y == N(b).y) return;
    int32_t low = N(a).y < N(b).y ? a : b, high = low == a ? b : a;
    const int32_t yLow = N(low).y, yHigh = N(high).y;
    int32_t stem = engine_.FindStemBetween(false, low, high);
    if (stem < 0) stem = kMinimumPixelStem;
    const int32_t bottoms = engine_.BottomZoneCount();

    const int32_t zLow = engine_.FindZoneAt(yLow);
    if (zLow >= 0 && zLow < bottoms) {
        AlignRun(HINT_BOTTOM_ZONE, zLow, yLow, low);
        LinkRun(low, yHigh, stem);
        return;
    }
    const int32_t zHigh = engine_.FindZoneAt(yHigh);
    if (zHigh >= bottoms) {
        AlignRun(HINT_TOP_ZONE, zHigh - bottoms, yHigh, high);
        LinkRun(high, yLow, stem);
        return;
    }

    // Neither in a zone: the first command that places one of the nodes
    // makes it the anchor of a link to the other; else a stem.
    auto places = [](const CHintCommand& c, int32_t n) {
        return (c.kind == HINT_STEM_Y && (c.operands[0] == n || c.operands[1] == n)) ||
               (c.kind == HINT_LINK_Y && c.operands[1] == n);
    };
    int32_t anchor = -1;
    Find([&](const CHintCommand& c) {
        if (places(c, low))
            anchor = low;
        else if (places(c, high))
            anchor = high;
        return anchor >= 0;
    });
    if (anchor == low)
        Add(HINT_LINK_Y, {low, high, stem, -1});
    else if (anchor == high)
        Add(HINT_LINK_Y, {high, low, stem, -1});
    else
        Add(HINT_STEM_Y, {low, high, stem});

    // Runs at either height follow their node, rounded to the grid.
    for (int32_t n = 0; n < static_cast<int32_t>(nodes_.size()); ++n) {
        if (N(n).offCurve || n == low || n == high) continue;
        if (Distance(nodes_, n, low) <= 1 || Distance(nodes_, n, high) <= 1) continue;
        for (const int32_t from : {low, high}) {
            const int32_t y = N(from).y;
            if (N(n).y != y) continue;
            if (Find([&](const CHintCommand& c) {
                    return c.kind == HINT_LINK_Y && ((c.operands[1] == from && c.operands[0] == n) ||
                                                     (c.operands[0] == from && AtOrBeside(c.operands[1], n, y, false)));
                }))
                continue;
            Add(HINT_LINK_Y, {from, n, -1, ROUND_TO_GRID});
        }
    }
}

void CAutohinter::Vertical(const HintLink& link)
{
    const int32_t a = link.first, b = link.second;
    if (!Valid(a) || !Valid(b)) return;
    const int32_t xA = N(a).x, xB = N(b).x;
    if (xA == xB) return;
    // A link about as wide as the glyph is left out, except in narrow glyphs.
    const int32_t w = std::abs(xB - xA);
    const int32_t advance = std::abs(static_cast<int32_t>(glyph_.Advance(0).x));
    const int32_t upm = static_cast<uint16_t>(engine_.UnitsPerEm());
    if (!(std::abs(w - advance) >= advance / 5 || advance <= upm / 3)) return;
    int32_t stem = engine_.FindStemBetween(true, a, b);
    if (stem < 0) stem = kMinimumPixelStem;

    bool linked = false;
    Find([&](const CHintCommand& c) {
        if (c.kind != HINT_STEM_X && c.kind != HINT_LINK_X) return false;
        const int32_t p0 = c.operands[0], p1 = c.operands[1];
        if (!Valid(p0) || !Valid(p1)) return false;
        if (xB == N(p0).x)
            Add(HINT_LINK_X, {p0, a, stem, -1});
        else if (xA == N(p0).x)
            Add(HINT_LINK_X, {p0, b, stem, -1});
        else if (N(p1).x == xA)
            Add(HINT_LINK_X, {p1, b, stem, -1});
        else if (xB == N(p1).x)
            Add(HINT_LINK_X, {p1, a, stem, -1});
        else
            return false;
        linked = true;
        return true;
    });
    if (!linked) Add(HINT_STEM_X, {a, b, stem});

    const int32_t n1 = xA < xB ? a : b, n2 = n1 == a ? b : a;
    for (int32_t n = 0; n < static_cast<int32_t>(nodes_.size()); ++n) {
        if (N(n).offCurve || n == a || n == b) continue;
        if (Distance(nodes_, n, a) <= 1 || Distance(nodes_, n, b) <= 1) continue;
        for (const int32_t from : {n1, n2}) {
            const int32_t x = N(from).x;
            if (N(n).x != x) continue;
            if (Find([&](const CHintCommand& c) {
                    return c.kind == HINT_LINK_X &&
                           ((c.operands[0] == from && c.operands[1] == n) || (c.operands[0] == n && c.operands[1] == from) ||
                            (c.operands[0] == from && AtOrBeside(c.operands[1], n, x, true)));
                }))
                continue;
            Add(HINT_LINK_X, {from, n, -1, -1});
        }
    }
}

void CAutohinter::AlignZoneNodes()
{
    std::vector<bool> placed(nodes_.size(), false);
    auto mark = [&](int32_t n) {
        if (Valid(n)) placed[static_cast<size_t>(n)] = true;
    };
    for (int32_t i = 0; i < engine_.CommandCount(); ++i) {
        const CHintCommand& c = *engine_.CommandAt(i);
        if (c.kind == HINT_TOP_ZONE || c.kind == HINT_BOTTOM_ZONE || c.kind == HINT_ROUND_Y) mark(c.operands[0]);
        if (c.kind == HINT_LINK_Y || c.kind == HINT_STEM_Y) mark(c.operands[1]);
        if (c.kind == HINT_STEM_Y) mark(c.operands[0]);
    }
    const int32_t bottoms = engine_.BottomZoneCount();
    for (int32_t n = 0; n < static_cast<int32_t>(nodes_.size()); ++n) {
        const NodeInfo& node = N(n);
        if (node.offCurve || placed[static_cast<size_t>(n)]) continue;
        const int32_t z = engine_.FindZoneAt(node.y);
        if (z < 0) continue;
        bool served = false;
        for (const int32_t m : {n - 1, n + 1, node.contourStart, node.contourEnd})
            served = served || (Valid(m) && placed[static_cast<size_t>(m)] && Neighbours(n, m) && N(m).y == node.y);
        if (served) continue;
        if (z < bottoms)
            Add(HINT_BOTTOM_ZONE, {n, z});
        else
            Add(HINT_TOP_ZONE, {n, z - bottoms});
        placed[static_cast<size_t>(n)] = true;
    }

    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    for (const NodeInfo& node : nodes_) {
        if (node.offCurve) continue;
        lowest = std::min(lowest, node.y);
        highest = std::max(highest, node.y);
    }
    const int32_t middle = lowest + (highest - lowest) / 2;
    // A node placed between two low placed nodes would make the points
    // between them and it follow its rounding as one block: a stem or an
    // arch that rises between two feet would move with the feet instead of
    // following the zone at its top.
    const auto splitsARise = [&](int32_t n, int32_t step) {
        const NodeInfo& node = N(n);
        const int32_t length = node.contourEnd - node.contourStart + 1;
        int32_t top = INT32_MIN;
        for (int32_t k = 1, m = n; k < length; ++k) {
            m = m + step > node.contourEnd ? node.contourStart : (m + step < node.contourStart ? node.contourEnd : m + step);
            if (placed[static_cast<size_t>(m)]) return N(m).y < middle && top > middle;
            top = std::max(top, N(m).y);
        }
        return false;
    };
    for (int32_t n = 0; n < static_cast<int32_t>(nodes_.size()); ++n) {
        const NodeInfo& node = N(n);
        if (node.offCurve || node.y != lowest || placed[static_cast<size_t>(n)]) continue;
        bool served = false;
        for (const int32_t m : {n - 1, n + 1, node.contourStart, node.contourEnd})
            served = served || (Valid(m) && placed[static_cast<size_t>(m)] && Neighbours(n, m) && N(m).y == lowest);
        if (served || splitsARise(n, 1) || splitsARise(n, -1)) continue;
        Add(HINT_ROUND_Y, {n, ROUND_TO_GRID});
        placed[static_cast<size_t>(n)] = true;
    }
}

}  // namespace

int32_t CHintEngine::NodeDistance(const CGlyph& glyph, int32_t a, int32_t b, int32_t contourEndA,
                                  int32_t contourEndB) const
{
    if (a > b) {
        std::swap(a, b);
        std::swap(contourEndA, contourEndB);
    }
    if (a == b) return 0;
    if (contourEndA < 0) contourEndA = glyph.ContourEnd(a);
    if (contourEndB < 0) contourEndB = glyph.ContourEnd(b);
    return Steps(a, b, glyph.ContourStart(a), contourEndA, contourEndB);
}

void CHintEngine::AutohintGlyph(const CGlyph* glyph)
{
    if (!glyph || !glyph->Hints()) return;
    CHintSet links(1);
    links.Assign(glyph->Hints());
    links.HintsToLinks(*glyph, 0, 0);
    ClearCommands();
    CAutohinter hinter(*this, *glyph);
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V})
        if (const CDynArray<HintLink>* list = links.Links(axis))
            for (int32_t i = 0; i < list->Count(); ++i) {
                if (axis == HINT_AXIS_H)
                    hinter.Horizontal(list->Get(i));
                else
                    hinter.Vertical(list->Get(i));
            }
    hinter.AlignZoneNodes();
}

}  // namespace morvane
