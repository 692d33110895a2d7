/*
 * Finds the stems of a glyph from its outline in one master and adds them as hints for all
 * masters. Analyse caches the node points, and WalkOutline turns nearly upright and nearly level
 * segments into edges, merged by position and direction, and notes candidates for ghost hints. The
 * edges are then filtered and sorted by position, an order the pairing relies on. PlaceHints pairs
 * facing edges into stems and afterwards gives ghost hints to candidates no horizontal hint
 * covers. Autohint drives this and finally resolves overlapping hints; emScale has to be set
 * before Analyse, because the length and width limits are scaled by it.
 */
#include "geometry/autohint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geometry/bounds.h"
#include "geometry/hintoverlap.h"
#include "model/mastercontext.h"
#include "model/options.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Cells along each axis of the grid that records where an edge runs. It equals the eight 32-bit
// coverage words of a StemEdge, so AddEdgeSegment and EdgesFace depend on it together.
constexpr int32_t kCells = 256;

int32_t Sign(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// The position of a segment's edge from its coordinates across the edge
// (across0, across1); a control arm is extended by 30 % along the edge
// (along0, along1) away from the point it leaves or reaches.
int32_t EdgePosition(int32_t kind, int32_t across0, int32_t across1, int32_t& along0, int32_t& along1)
{
    // An arm's edge lies at the on-curve end, not at the middle. An arm from 0 to 100 becomes 0 to
    // 130 when it leaves its point and -30 to 100 when it reaches it, so a curve's extreme covers
    // more of the grid.
    if (kind == SEGMENT_ARM_OUT) {
        along1 = along0 + RoundHalfDown((along1 - along0) * 1.3);
        return across0;
    }
    if (kind == SEGMENT_ARM_IN) {
        along0 = along1 - RoundHalfDown((along1 - along0) * 1.3);
        return across1;
    }
    return (across0 + across1) / 2;  // truncated
}

// The glyph's box in one master, every point counted, components left out.
ShortBox MasterBox(const CGlyph& glyph, int32_t master)
{
    CMasterContext context;
    context.masterIndex = master;
    context.gridX = 100;
    context.gridY = 100;
    ShortBox box;
    ComputeContextBounds(glyph, context, box);
    return box;
}

}  // namespace

// Pairs each setting with its program option. The node limit that Autohint checks has no link
// here.
AutohintSettings AutohintSettings::FromOptions(const CProgramOptions& options)
{
    using S = AutohintSettings;
    using O = CProgramOptions;
    constexpr auto group = MakeOptionGroup(
        OptionLink{&S::minHLen, &O::autohintingMinHLen}, OptionLink{&S::minVLen, &O::autohintingMinVLen},
        OptionLink{&S::minHWidth, &O::autohintingMinHWidth}, OptionLink{&S::minVWidth, &O::autohintingMinVWidth},
        OptionLink{&S::maxHWidth, &O::autohintingMaxHWidth}, OptionLink{&S::maxVWidth, &O::autohintingMaxVWidth},
        OptionLink{&S::hRatio, &O::autohintingHRatio}, OptionLink{&S::vRatio, &O::autohintingVRatio},
        OptionLink{&S::removeHints, &O::autohintingRemoveHints});
    return group.Read(options);
}

// --- Construction ---------------------------------------------------------------------

AutohintState::AutohintState(CGlyph& glyph, int32_t master, const AlignmentZone* zones, int32_t zoneCount,
                             const AutohintSettings& settings)
    : glyph_(glyph), settings_(settings)
{
    masters_ = glyph.MasterCount();
    // The box and the grid below are measured in this master, so the clamped index has to be in
    // place first.
    master_ = std::clamp(master, 0, masters_ - 1);
    hEdges_.Reserve(100);
    vEdges_.Reserve(100);
    box_ = MasterBox(glyph, master_);
    const IntRect view{0, 0, kCells, kCells};
    const IntRect design{box_.xMin, box_.yMin, box_.xMax, box_.yMax};
    // Fits the glyph's box to the grid; the scales and offsets this yields turn font units into
    // coverage cells.
    cells_.FitRect(view, design, false, 0, false, false, 1.0);
    if (zones && zoneCount > 0) zones_.assign(zones, zones + zoneCount);
    // Leaves room for the two zones Analyse appends for the glyph's own bottom and top.
    zones_.reserve(zones_.size() + 2);
}

// The limits are given per 1000 units: with an emScale of 2000, a value of 30 becomes 60.
int32_t AutohintState::Scaled(int32_t value) const { return TruncToInt(emScale * 0.001 * value); }

// The points lie node by node, with all masters of a node together. The table is empty until
// Analyse has filled it.
ShortPoint AutohintState::NodePoint(int32_t n, int32_t k) const
{
    return points_[static_cast<size_t>(n) * static_cast<size_t>(masters_) + static_cast<size_t>(k)];
}

// --- Analysis ---------------------------------------------------------------------------

int32_t AutohintState::FindEdge(const CDynArray<StemEdge>& list, int32_t position, int32_t direction)
{
    // Only edges at exactly the same position and running the same way are merged. Segments at x =
    // 100 from 0 to 200 and from 400 to 700 become one edge of length 500, while one running
    // downward there starts an edge of its own.
    if (direction == 0) return -1;
    for (int32_t i = 0; i < list.Count(); ++i) {
        const StemEdge& e = list.Get(i);
        if (e.length != 0 && e.position == position && Sign(e.length) == direction) return i;
    }
    return -1;
}

// Adds a segment to the edge at index, or to a new zeroed edge when index is negative. The caller
// must first set segmentScale_ and segmentOffset_ for the axis along the edge.
void AutohintState::AddEdgeSegment(CDynArray<StemEdge>& list, int32_t index, int32_t position, int32_t start,
                                   int32_t end, int32_t node)
{
    if (index < 0) {
        StemEdge fresh;
        std::memset(static_cast<void*>(&fresh), 0, sizeof fresh);
        list.AppendValue(fresh);
        index = list.Count() - 1;
    }
    StemEdge& e = list.Get(index);
    const int32_t c0 = segmentOffset_ + RoundHalfDown(start * segmentScale_);
    const int32_t c1 = segmentOffset_ + RoundHalfDown(end * segmentScale_);
    const int32_t lo = std::min(c0, c1), hi = std::max(c0, c1);
    // The segment's own end cells are never marked.
    if (lo + 1 < hi - 1) {
        const int32_t first = std::clamp(lo + 1, 0, kCells - 1);
        const int32_t last = std::clamp(hi - 1, 0, kCells - 1);
        // The upper bits of the cell number pick the word and the lower five the bit: cell 70 is
        // bit 6 of word 2.
        for (int32_t c = first; c <= last; ++c) e.coverage[c >> 5] |= 1u << (c & 31);
    }
    // The length is signed and adds up over segments of one direction, so its sign stays the
    // direction of the edge.
    e.length += end - start;
    e.position = position;
    // The latest segment's node stands for the whole edge; AddStem reads the edge's coordinates in
    // every master from it.
    e.node = node;
}

// Returns the first zone that holds y, both ends included, so the caller's zones win over the two
// of the glyph's box. A height may be negative: position 700 with height -10 covers 690 to 700.
int32_t AutohintState::ZoneAt(int32_t y) const
{
    for (size_t i = 0; i < zones_.size(); ++i) {
        const int32_t a = zones_[i].position, b = a + zones_[i].height;
        if (std::min(a, b) <= y && y <= std::max(a, b)) return static_cast<int32_t>(i);
    }
    return -1;
}

void AutohintState::AnalyseSegment(ShortPoint p0, ShortPoint p1, int32_t node, int32_t kind)
{
    // A segment without length has no direction, and the divisions below would be by zero.
    if (p0 == p1) return;
    int32_t x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y;
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double ux = dx / length, uy = dy / length;

    // Accepts a slope of up to about 5.7 degrees from the upright. A segment of 9 across and 100
    // up gives 0.09 and passes; 11 across gives 0.109 and does not.
    if (std::fabs(ux) < 0.1) {
        // EdgePosition may lengthen y0 to y1 in place, so it has to run before the segment is
        // added to the edge.
        const int32_t position = EdgePosition(kind, x0, x1, y0, y1);
        const int32_t index = FindEdge(vEdges_, position, Sign(y1 - y0));
        segmentScale_ = cells_.scaleY;
        segmentOffset_ = cells_.offsetY;
        AddEdgeSegment(vEdges_, index, position, y0, y1, node);
        return;
    }
    if (std::fabs(uy) < 0.1) {
        const bool flat = y0 == y1;
        const int32_t position = EdgePosition(kind, y0, y1, x0, x1);
        const int32_t index = FindEdge(hEdges_, position, Sign(x1 - x0));
        segmentScale_ = cells_.scaleX;
        segmentOffset_ = cells_.offsetX;
        // Only exactly level segments become ghost candidates here; slightly sloped ones still
        // count as edges.
        if (flat) {
            const int32_t zone = ZoneAt(position);
            if (zone >= 0) ghosts_.AppendValue(GhostCandidate{node, zone, position});
        }
        AddEdgeSegment(hEdges_, index, position, x0, x1, node);
    }
    // Steeper segments say nothing about stems.
}

void AutohintState::WalkOutline()
{
    const int32_t count = glyph_.NodeCount();
    // Relies on Analyse having appended the bottom and top zones last, in that order.
    const int32_t bottomZone = static_cast<int32_t>(zones_.size()) - 2;
    const int32_t topZone = bottomZone + 1;
    int32_t contourStart = 0;
    ShortPoint startPoint = NodePoint(0, master_);
    ShortPoint prev = startPoint;  // a first node that is no move has nothing before it
    bool afterOffCurve = false;
    for (int32_t j = 0; j < count; ++j) {
        const OutlineNode* node = nodes_[static_cast<size_t>(j)];
        const ShortPoint p = NodePoint(j, master_);
        // Every node at the glyph's lowest or highest point is a candidate, flat or not, so round
        // extremes can get ghost hints too.
        if (p.y == box_.yMin) ghosts_.AppendValue(GhostCandidate{j, bottomZone, p.y});
        if (p.y == box_.yMax) ghosts_.AppendValue(GhostCandidate{j, topZone, p.y});
        switch (node->Type()) {
        case NODE_LINE:
            AnalyseSegment(prev, p, j, afterOffCurve ? SEGMENT_ARM_IN : SEGMENT_PLAIN);
            afterOffCurve = false;
            break;
        case NODE_MOVE:
            // A move closes the contour before it, back to that contour's first point. The segment
            // is charged to the start node, where it ends.
            if (contourStart < j)
                AnalyseSegment(prev, startPoint, contourStart, afterOffCurve ? SEGMENT_ARM_IN : SEGMENT_PLAIN);
            contourStart = j;
            startPoint = p;
            afterOffCurve = false;
            break;
        case NODE_CURVE:
            // A curve that opens the outline has no start point to leave.
            if (j > 0) AnalyseSegment(prev, node->Point(1, master_, masters_), j - 1, SEGMENT_ARM_OUT);
            // Point 0 of a curve node is its end and points 1 and 2 are its control points, so a
            // curve gives two arms and nothing for the stretch between them.
            AnalyseSegment(node->Point(2, master_, masters_), p, j, SEGMENT_ARM_IN);
            break;
        case NODE_QOFFCURVE:
            AnalyseSegment(prev, p, j, SEGMENT_ARM_OUT);
            afterOffCurve = true;
            break;
        default: break;
        }
        prev = p;
    }
    // The last contour's closing segment (taken as a plain segment).
    if (contourStart < count - 1) AnalyseSegment(prev, startPoint, contourStart, SEGMENT_PLAIN);
}

void AutohintState::FilterAndSortEdges()
{
    auto filter = [](CDynArray<StemEdge>& list, int32_t minLength) {
        int32_t kept = 0;
        for (int32_t i = 0; i < list.Count(); ++i) {
            const StemEdge e = list.Get(i);
            // Compacts in place: kept never runs ahead of i, so no unread edge is overwritten.
            if (std::abs(static_cast<int64_t>(e.length)) >= minLength) list.Get(kept++) = e;
        }
        list.SetCount(kept);
        // Pairing takes the next index to be the next position, so this order is what makes the
        // first facing edge found the nearest one.
        std::stable_sort(list.Data(), list.Data() + kept,
                         [](const StemEdge& a, const StemEdge& b) { return a.position < b.position; });
    };
    filter(vEdges_, Scaled(settings_.minVLen));
    filter(hEdges_, Scaled(settings_.minHLen));
}

// Meant for one call per state, since a second would append the box zones and the edges again.
// Returns false for a glyph without nodes, whose old hints are nevertheless gone when removeHints
// is set.
bool AutohintState::Analyse()
{
    CHintSet* hints = glyph_.Hints();
    // Old hints go before CollectHints runs; otherwise they would be gathered again and would keep
    // ghost hints away from their edges.
    if (settings_.removeHints && hints) {
        hints->Hints(HINT_AXIS_H).SetCount(0);
        hints->Hints(HINT_AXIS_V).SetCount(0);
        hints->ClearReplacement();
    }
    const int32_t count = glyph_.NodeCount();
    if (count == 0) return false;

    zones_.push_back(AlignmentZone{box_.yMin, 1});
    zones_.push_back(AlignmentZone{box_.yMax, -1});

    if (hints) hints->CollectHints(&glyph_, collected_[kH], collected_[kV]);

    // Node addresses and first points (a node without points stands where
    // the node before it ends).
    nodes_.resize(static_cast<size_t>(count));
    points_.assign(static_cast<size_t>(count) * static_cast<size_t>(masters_), ShortPoint());
    const OutlineNode* node = glyph_.NodeAt(0);
    for (int32_t j = 0; j < count; ++j, node = node->Next(masters_)) {
        nodes_[static_cast<size_t>(j)] = node;
        for (int32_t k = 0; k < masters_; ++k) {
            ShortPoint& p = points_[static_cast<size_t>(j) * static_cast<size_t>(masters_) + static_cast<size_t>(k)];
            if (node->PointCount() > 0)
                p = node->Point(0, k, masters_);
            else if (j > 0)
                p = NodePoint(j - 1, k);
        }
    }

    WalkOutline();
    FilterAndSortEdges();
    return true;
}

// --- Pairing ----------------------------------------------------------------------------

int32_t AutohintState::TestPair(Axis axis, int32_t i, int32_t j) const
{
    // Compares distance with the scaled width limits first, then with the longer edge. The
    // quotient is a whole number: a distance of 150 over a length of 100 gives 1. Only a pair that
    // is too close gets STEM_TOO_NARROW, which tells PairEdges to look farther out.
    const CDynArray<StemEdge>& list = axis == kV ? vEdges_ : hEdges_;
    const StemEdge& a = list.Get(i);
    const StemEdge& b = list.Get(j);
    const int64_t d = std::abs(static_cast<int64_t>(a.position) - b.position);
    const int64_t length = std::max(std::abs(static_cast<int64_t>(a.length)), std::abs(static_cast<int64_t>(b.length)));
    const int32_t maxWidth = Scaled(axis == kV ? settings_.maxVWidth : settings_.maxHWidth);
    const int32_t minWidth = Scaled(axis == kV ? settings_.minVWidth : settings_.minHWidth);
    if (maxWidth < d) return STEM_REJECT;
    if (minWidth > d) return STEM_TOO_NARROW;
    if (length == 0) return STEM_REJECT;
    const int64_t q = d / length;
    return static_cast<double>(q) <= (axis == kV ? settings_.vRatio : settings_.hRatio) ? STEM_ACCEPT : STEM_REJECT;
}

int32_t AutohintState::TestVPair(int32_t i, int32_t j) const { return TestPair(kV, i, j); }
int32_t AutohintState::TestHPair(int32_t i, int32_t j) const { return TestPair(kH, i, j); }

int32_t AutohintState::EdgesFace(const CDynArray<StemEdge>& list, int32_t i, int32_t j)
{
    const StemEdge& a = list.Get(i);
    const StemEdge& b = list.Get(j);
    // The two sides of a stem run in opposite directions along the contour, so edges with the same
    // sign cannot bound one.
    if (Sign(a.length) == Sign(b.length)) return 0;
    for (int32_t w = 0; w < 8; ++w)
        if (a.coverage[w] & b.coverage[w]) return 1;
    return 0;
}

int32_t AutohintState::NextFacingEdge(const CDynArray<StemEdge>& list, int32_t i, int32_t j)
{
    const int32_t count = list.Count();
    // Also catches the index past the end that NextSameDirection returns, before any edge is read
    // with it.
    if (j < 0 || j >= count - 1) return -1;
    for (int32_t k = j + 1; k < count; ++k)
        if (EdgesFace(list, i, k)) return k;
    return -1;
}

int32_t AutohintState::PrevFacingEdge(const CDynArray<StemEdge>& list, int32_t i, int32_t j)
{
    // Catches the -1 from PrevSameDirection in the same way.
    if (j < 1 || j > list.Count() - 1) return -1;
    for (int32_t k = j - 1; k >= 0; --k)
        if (EdgesFace(list, i, k)) return k;
    return -1;
}

int32_t AutohintState::NextSameDirection(const CDynArray<StemEdge>& list, int32_t i)
{
    const int32_t sign = Sign(list.Get(i).length);
    for (int32_t k = i + 1; k < list.Count(); ++k)
        if (Sign(list.Get(k).length) == sign) return k;
    return list.Count();
}

int32_t AutohintState::PrevSameDirection(const CDynArray<StemEdge>& list, int32_t i)
{
    const int32_t sign = Sign(list.Get(i).length);
    for (int32_t k = i - 1; k >= 0; --k)
        if (Sign(list.Get(k).length) == sign) return k;
    return -1;
}

// The row must hold a pair for each master. It goes to the glyph and also to collected_, which is
// how IsHEdgeCovered learns of hints added during this run.
void AutohintState::AddRow(Axis axis, const HintPair* row)
{
    const int32_t hintAxis = axis == kV ? HINT_AXIS_V : HINT_AXIS_H;
    CHintSet& hints = glyph_.EnsureHints();
    if (hints.FindHint(hintAxis, row) >= 0) return;
    hints.Hints(hintAxis).Append(row, 1);
    CollectedHintRow collected;
    std::memset(static_cast<void*>(&collected), 0, sizeof collected);
    std::memcpy(collected.pairs, row, sizeof(HintPair) * static_cast<size_t>(masters_));
    collected_[axis].Append(&collected, 1);
}

// The pairing was decided in one master, but each master gets its own position and width from the
// same two nodes. Nodes at x = 100 and 180 give (100, 80); taken the other way round they give
// (180, -80).
void AutohintState::AddStem(Axis axis, int32_t i, int32_t j)
{
    const CDynArray<StemEdge>& list = axis == kV ? vEdges_ : hEdges_;
    const int32_t a = list.Get(i).node, b = list.Get(j).node;
    HintPair row[kMaxMasters];
    for (int32_t k = 0; k < masters_; ++k) {
        const ShortPoint pa = NodePoint(a, k), pb = NodePoint(b, k);
        const int32_t from = axis == kV ? pa.x : pa.y;
        const int32_t to = axis == kV ? pb.x : pb.y;
        row[k] = HintPair(Low16(from), Low16(to - from));
    }
    AddRow(axis, row);
}

void AutohintState::AddVStem(int32_t i, int32_t j) { AddStem(kV, i, j); }
void AutohintState::AddHStem(int32_t i, int32_t j) { AddStem(kH, i, j); }
void AutohintState::AddHHint(const HintPair* row) { AddRow(kH, row); }

int32_t AutohintState::IsHEdgeCovered(int32_t y) const
{
    const CDynArray<CollectedHintRow>& rows = collected_[kH];
    for (int32_t r = 0; r < rows.Count(); ++r) {
        const HintPair& p = rows.Get(r).pairs[master_];
        // Both edges count, and the width may be negative: position 700 with width -80 covers 700
        // and 620.
        if (p.position == y || static_cast<int32_t>(p.position) + p.width == y) return 1;
    }
    return 0;
}

void AutohintState::PairEdges(Axis axis)
{
    const CDynArray<StemEdge>& list = axis == kV ? vEdges_ : hEdges_;
    const int32_t count = list.Count();
    // A single edge has no partner, and an empty list has no edge 0 to start from.
    if (count < 2) return;
    // Forward: each edge with the nearest facing edge above it that passes.
    int32_t i = 0;
    int32_t j = NextFacingEdge(list, 0, 0);
    while (i < count - 1 && j != -1) {
        const int32_t r = TestPair(axis, i, j);
        if (r == STEM_ACCEPT) AddStem(axis, i, j);
        // Too narrow keeps edge i and tries the next facing edge farther out. Any other verdict
        // moves i to the next edge of the same direction, so a pass stays with the direction it
        // began with.
        if (r == STEM_TOO_NARROW) {
            j = NextFacingEdge(list, i, j);
        } else {
            i = NextSameDirection(list, i);
            j = NextFacingEdge(list, i, i);
        }
    }
    // Backward: each edge with the nearest facing edge below it (a stem
    // found both ways is added once, FindHint matching either edge).
    i = count - 1;
    j = PrevFacingEdge(list, i, i);
    while (i > 0 && j != -1) {
        const int32_t r = TestPair(axis, i, j);
        if (r == STEM_ACCEPT) AddStem(axis, i, j);
        if (r == STEM_TOO_NARROW) {
            j = PrevFacingEdge(list, i, j);
        } else {
            i = PrevSameDirection(list, i);
            j = PrevFacingEdge(list, i, i);
        }
    }
}

void AutohintState::PlaceHints()
{
    // Stems come before ghost hints, because a ghost is wanted only where no horizontal hint has
    // an edge yet.
    PairEdges(kV);
    PairEdges(kH);

    // Ghost hints at flat edges no hint edge covers.
    for (int32_t g = 0; g < ghosts_.Count(); ++g) {
        const GhostCandidate& c = ghosts_.Get(g);
        // A ghost added in this loop counts as well, so several nodes at the same height yield one
        // ghost hint between them.
        if (IsHEdgeCovered(NodePoint(c.node, master_).y)) continue;
        // The sign of the zone's height picks the width: the bottom zone, with height 1, gets
        // kGhostWidthHigh and the top zone, with -1, gets kGhostWidthLow.
        const int16_t width = zones_[static_cast<size_t>(c.zone)].height >= 1 ? kGhostWidthHigh : kGhostWidthLow;
        HintPair row[kMaxMasters];
        for (int32_t k = 0; k < masters_; ++k) row[k] = HintPair(NodePoint(c.node, k).y, width);
        AddHHint(row);
    }

    collected_[kH].Init();
    collected_[kV].Init();
    // The glyph may still have no hint set when nothing was added.
    if (CHintSet* hints = glyph_.Hints()) {
        hints->Hints(HINT_AXIS_V).Compact(true);
        hints->Hints(HINT_AXIS_H).Compact(true);
    }
}

// Needs emScale set beforehand. Unlike Autohint, it neither checks the node limit nor resolves
// overlaps.
void AutohintState::Run()
{
    if (Analyse()) PlaceHints();
}

AutohintResult Autohint(CGlyph& glyph, int32_t master, const AlignmentZone* zones, int32_t zoneCount,
                        int32_t emScale, const AutohintSettings& settings)
{
    // Tested before anything is touched, so a glyph over the limit keeps its old hints even when
    // removeHints is set.
    if (glyph.NodeCount() > settings.maxNodes) return AutohintResult::TooManyNodes;
    AutohintState state(glyph, master, zones, zoneCount, settings);
    state.emScale = emScale;
    const bool analysed = state.Analyse();
    if (analysed) state.PlaceHints();
    // Runs last so that it sees old and new hints together, and also for a glyph without nodes.
    if (glyph.HasOverlappingHints()) ResolveHintOverlaps(glyph);
    return analysed ? AutohintResult::Hinted : AutohintResult::NoNodes;
}

}  // namespace morvane
