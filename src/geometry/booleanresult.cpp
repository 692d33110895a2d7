// CContourBooleanEngine after the sweep: windings of the planar edges, the
// fill rules, loops and the written result.

#include <algorithm>
#include <cstdlib>

#include "geometry/boolean.h"
#include "geometry/booleaninternal.h"
#include "model/errors.h"

namespace morvane {

using namespace boolean_detail;

namespace {

// A kept edge that runs against the direction most of its input pieces had.
constexpr uint8_t kEdgeAgainstInput = 0x01;

}  // namespace

// ---- Windings ----

void CContourBooleanEngine::ComputeWindings()
{
    bundles_.clear();
    order_.clear();
    const int32_t n = static_cast<int32_t>(fragments_.size());
    if (n == 0) return;

    // The pieces by their lower vertex (vertices are numbered in key
    // order), then by the upper one and their index: a list per vertex,
    // sorted as the vertex's pieces are put into order_. Coincident pieces
    // form one bundle.
    const int32_t vertices = static_cast<int32_t>(hot_.size());
    std::vector<int32_t>& head = vertexStart_;  // the vertex's newest piece
    thread_local std::vector<int32_t> older;    // the piece before in its vertex's list
    head.assign(static_cast<size_t>(vertices), -1);
    older.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t& newest = head[std::min(fragments_[i].startVertex, fragments_[i].endVertex)];
        older[i] = newest;
        newest = i;
    }
    order_.resize(static_cast<size_t>(n));
    // Bundling: a piece in this order joins the last bundle or starts the
    // next; every vertex learns one bundle that ends there (the sweep finds
    // the others next to it).
    std::vector<int32_t>& endingAt = active_;
    endingAt.assign(static_cast<size_t>(vertices), -1);
    bundles_.reserve(static_cast<size_t>(n));  // never moves during the sweep
    // The pieces of vertex v into order_ (from placed on) and into bundles;
    // inlined at both uses, as it runs at every vertex.
    int32_t placed = 0;
    auto piecesAt = [&](int32_t v) __attribute__((always_inline)) {
        const int32_t from = placed;
        for (int32_t i = head[v]; i >= 0; i = older[i]) order_[placed++] = i;
        if (placed - from > 1) {
            auto upper = [&](int32_t i) { return std::max(fragments_[i].startVertex, fragments_[i].endVertex); };
            if (placed - from > 16) {
                std::sort(order_.begin() + from, order_.begin() + placed, [&](int32_t a, int32_t b) {
                    const int32_t ua = upper(a), ub = upper(b);
                    return ua != ub ? ua < ub : a < b;
                });
            } else {
                // Newest first: each piece goes after the older ones to
                // its right whose upper vertex is not above its own.
                for (int32_t k = placed - 2; k >= from; --k) {
                    const int32_t item = order_[k], hi = upper(item);
                    int32_t j = k;
                    for (; j + 1 < placed && upper(order_[j + 1]) <= hi; ++j) order_[j] = order_[j + 1];
                    order_[j] = item;
                }
            }
        }
        for (int32_t k = from; k < placed; ++k) {
            const BoolEdge& f = fragments_[order_[k]];
            const bool forward = f.startVertex == v;
            const int32_t hi = forward ? f.endVertex : f.startVertex;
            if (k == from || bundles_.back().hiVertex != hi) {
                endingAt[hi] = static_cast<int32_t>(bundles_.size());
                bundles_.push_back(Bundle{forward ? f.start : f.end, forward ? f.end : f.start, k, 0, {0, 0}, {0, 0}, v, hi});
            }
            Bundle& b = bundles_.back();
            ++b.count;
            b.net[f.operand] += forward ? 1 : -1;
        }
    };
    // Where the sweep split no edge, the contours may be whole and apart.
    if (static_cast<size_t>(n) == edges_.size()) {
        for (int32_t v = 0; v < vertices; ++v) piecesAt(v);
        if (WindingsFromContours()) return;
        bundles_.clear();  // made again during the sweep
        placed = 0;
    }

    // The sweep: vertices in key order (every vertex is a hot pixel of the
    // intersection sweep, sorted there); the active bundles form a list
    // from bottom to top (down and up) between two sentinels, the outside
    // below and above everything. At a vertex the bundles ending there are
    // contiguous, next to the one the vertex knows; those starting there
    // (made here, so contiguous in bundles_) go in at the same place,
    // ordered by direction.
    Bundle bottom, top;
    bottom.up = &top;
    top.down = &bottom;
    std::vector<int32_t>& starting = starting_;
    for (int32_t h = 0; h < vertices; ++h) {
        Bundle* const from = bundles_.data() + bundles_.size();
        piecesAt(h);
        Bundle* const to = bundles_.data() + bundles_.size();
        // The active bundles (or sentinels) just below and just above the
        // vertex.
        Bundle *below, *above;
        if (const int32_t e = endingAt[h]; e >= 0) {
            Bundle *first = &bundles_[e], *last = first;
            while (first->down->hiVertex == h) first = first->down;
            while (last->up->hiVertex == h) last = last->up;
            below = first->down;
            above = last->up;
        } else if (to > from) {
            // The first active bundle that does not pass below the vertex.
            const IntPoint vp = hot_[h];
            below = &bottom;
            for (above = bottom.up; above != &top && Orient(above->lo, above->hi, vp) > 0; above = above->up) below = above;
        } else {
            continue;
        }

        int32_t w[2];
        for (int o = 0; o < 2; ++o) w[o] = below->below[o] + below->net[o];
        Bundle* prev = below;
        auto link = [&](Bundle* b) {
            for (int o = 0; o < 2; ++o) {
                b->below[o] = w[o];
                w[o] += b->net[o];
            }
            b->down = prev;
            prev->up = b;
            prev = b;
        };
        if (to - from == 1) {
            link(from);
        } else if (to > from) {
            starting.clear();
            for (const Bundle* b = from; b < to; ++b) starting.push_back(static_cast<int32_t>(b - bundles_.data()));
            std::sort(starting.begin(), starting.end(), [&](int32_t a, int32_t b) {
                const Bundle &ba = bundles_[a], &bb = bundles_[b];
                return DirectionBefore(int64_t{ba.hi.x} - ba.lo.x, int64_t{ba.hi.y} - ba.lo.y, int64_t{bb.hi.x} - bb.lo.x,
                                       int64_t{bb.hi.y} - bb.lo.y);
            });
            for (int32_t k : starting) link(&bundles_[k]);
        }
        prev->up = above;
        above->down = prev;
        // The region above the vertex must agree with what the bundle above
        // it (or the outside) already says.
        for (int o = 0; o < 2; ++o) {
            if (w[o] != above->below[o]) ThrowGeomError(GEOM_ERR_UNBALANCED_VERTEX);
        }
    }
    // A bundle that did not end where it should is still in the list.
    if (bottom.up != &top) ThrowGeomError(GEOM_ERR_UNBALANCED_VERTEX);
}

bool CContourBooleanEngine::WindingsFromContours()
{
    // Where the sweep split no edge, every vertex has two edges of one
    // contour and no contour has fewer than three, the contours are simple
    // and meet nowhere. The windings around a contour are then the same all
    // along it: those of the other contours at any of its points (one ray
    // count each), plus the contour's own on its inner side.
    constexpr size_t kMaxContours = 32;
    const int32_t n = static_cast<int32_t>(fragments_.size());
    if (static_cast<size_t>(n) != edges_.size()) return false;
    // The edges form closed chains (checked below); where no two start at
    // one vertex, every vertex has one edge leaving and one arriving.
    thread_local std::vector<uint8_t> starts;
    starts.assign(hot_.size(), 0);
    for (const BoolEdge& f : fragments_) {
        if (starts[f.startVertex]) return false;
        starts[f.startVertex] = 1;
    }
    struct Contour {
        int32_t first, last;  // its edges first .. last
        IntPoint point;       // a point on it
        int64_t area;         // twice its signed area
        int32_t winding[2];   // of the other contours around it
    };
    thread_local std::vector<Contour> contours;
    thread_local std::vector<uint8_t> contourOf;  // per edge
    contours.clear();
    contourOf.resize(static_cast<size_t>(n));
    for (int32_t s = 0; s < n;) {
        int32_t i = s;
        int64_t area = 0;
        for (;; ++i) {
            const BoolEdge& e = fragments_[i];
            area += int64_t{e.start.x} * e.end.y - int64_t{e.start.y} * e.end.x;
            contourOf[i] = static_cast<uint8_t>(contours.size());
            if (e.endVertex == fragments_[s].startVertex) break;
            if (i + 1 >= n || fragments_[i + 1].startVertex != e.endVertex) return false;
        }
        if (i - s < 2 || area == 0 || contours.size() == kMaxContours) return false;
        contours.push_back(Contour{s, i, fragments_[s].start, area, {0, 0}});
        s = i + 1;
    }
    // Winding numbers by crossings of a rightward ray (no contour passes
    // through another's points).
    for (size_t d = 0; d < contours.size() && contours.size() > 1; ++d) {
        const uint8_t operand = fragments_[contours[d].first].operand;
        for (int32_t i = contours[d].first; i <= contours[d].last; ++i) {
            const IntPoint a = fragments_[i].start, b = fragments_[i].end;
            if (a.y == b.y) continue;
            const int32_t yLo = std::min(a.y, b.y), yHi = std::max(a.y, b.y);
            for (size_t c = 0; c < contours.size(); ++c) {
                const IntPoint p = contours[c].point;
                if (c == d || p.y < yLo || p.y >= yHi) continue;
                const int64_t o = Orient(a, b, p);
                if (a.y < b.y && o > 0) ++contours[c].winding[operand];
                if (a.y > b.y && o < 0) --contours[c].winding[operand];
            }
        }
    }
    // Every bundle holds one edge. Its left side winds one more than its
    // right; the outer side has the other contours' windings.
    for (Bundle& b : bundles_) {
        const BoolEdge& f = fragments_[order_[b.first]];
        const Contour& c = contours[contourOf[order_[b.first]]];
        const bool forward = f.startVertex < f.endVertex;
        for (int o = 0; o < 2; ++o) b.below[o] = c.winding[o];
        const int32_t right = c.winding[f.operand] - (c.area > 0 ? 0 : 1);
        b.below[f.operand] = forward ? right : right + 1;
    }
    return true;
}

// ---- Fill rules ----

void CContourBooleanEngine::Classify(Operation op, int32_t flags, bool dropped)
{
    // The dropped edges are chosen after the kept edge of each bundle has
    // taken its piece, so both passes make the kept choice.
    LoopSet& set = dropped ? droppedSet_ : keptSet_;
    set.Clear();
    const bool evenOdd = (flags & OVERLAP_EVEN_ODD) != 0;
    auto fills = [evenOdd](int32_t w) { return evenOdd ? (w & 1) != 0 : w != 0; };
    auto filled = [&](const int32_t* w) {
        switch (op) {
        case Operation::kUnion: return fills(w[0]) || fills(w[1]);
        case Operation::kSubtract: return fills(w[0]) && !fills(w[1]);
        default: return fills(w[0]);
        }
    };

    // A unit of boundary: a direction (+1 lo -> hi) and the operand whose
    // piece should carry it (-1: any).
    struct Unit {
        int32_t dir;
        int32_t operand;
    };
    thread_local std::vector<uint8_t> taken;  // kept per thread for its capacity
    set.edges.reserve(bundles_.size());
    for (const Bundle& b : bundles_) {
        const int32_t above[2] = {b.below[0] + b.net[0], b.below[1] + b.net[1]};
        const bool fillBelow = filled(b.below), fillAbove = filled(above);
        const bool kept = fillBelow != fillAbove;
        const int32_t keptDir = fillAbove ? 1 : -1;  // the filled side on the left

        if (!dropped && !kept) continue;
        Unit units[4];
        int32_t unitCount = 0;
        if (!dropped) {
            // Only the kept edge is chosen.
        } else if (op == Operation::kRemoveOverlap) {
            const int32_t net = b.net[0];
            const int32_t dir = net > 0 ? 1 : -1;
            for (int32_t k = std::abs(net) - (kept ? 1 : 0); k > 0 && unitCount < 4; --k) units[unitCount++] = Unit{dir, 0};
            // More coincident copies than that are left out of the dropped
            // shape; they add nothing to it but zero-width loops.
            if (std::abs(net) - (kept ? 1 : 0) > 4) unitCount = 4;
        } else {
            for (int o = 0; o < 2; ++o) {
                const bool fb = fills(b.below[o]), fa = fills(above[o]);
                if (fb == fa) continue;
                int32_t dir = fa ? 1 : -1;
                if (op == Operation::kSubtract && o == 1) dir = -dir;
                units[unitCount++] = Unit{dir, o};
            }
            if (kept) {
                for (int32_t k = 0; k < unitCount; ++k) {
                    if (units[k].dir == keptDir) {
                        units[k] = units[--unitCount];
                        break;
                    }
                }
            }
            if (unitCount == 2 && units[0].dir != units[1].dir) unitCount = 0;
        }

        // Picks a piece of the bundle for a direction, preferring the given
        // operand and a piece that already runs that way; the earliest
        // recorded one, so that runs of one curve stay together.
        // (A bundle of one piece has no choice.)
        const bool marks = dropped && b.count > 1;
        if (marks) taken.assign(static_cast<size_t>(b.count), 0);
        auto pick = [&](int32_t dir, int32_t operand) {
            int32_t best = -1, bestScore = -1;
            for (int32_t k = 0; k < b.count && b.count > 1; ++k) {
                if (marks && taken[k]) continue;
                const BoolEdge& f = fragments_[order_[b.first + k]];
                const int32_t fdir = f.start == b.lo ? 1 : -1;
                const int32_t score = (fdir == dir ? 2 : 0) + (operand < 0 || f.operand == operand ? 1 : 0);
                if (score > bestScore) {
                    bestScore = score;
                    best = k;
                }
            }
            if (best < 0) best = 0;
            if (marks) taken[best] = 1;
            BoolEdge e = fragments_[order_[b.first + best]];
            e.flags &= static_cast<uint8_t>(~(EDGE_REVERSED | EDGE_USED | kEdgeAgainstInput));
            const bool forward = e.start == b.lo;
            e.startVertex = forward ? b.loVertex : b.hiVertex;
            e.endVertex = forward ? b.hiVertex : b.loVertex;
            if ((forward ? 1 : -1) != dir) e.Reverse();
            e.next = -1;
            return e;
        };
        if (kept) {
            BoolEdge e = pick(keptDir, -1);
            const int32_t net = op == Operation::kRemoveOverlap ? b.net[0] : b.net[0] + b.net[1];
            if (net != 0 && (net > 0 ? 1 : -1) != keptDir) e.flags |= kEdgeAgainstInput;
            if (!dropped) keptSet_.edges.push_back(e);
        }
        for (int32_t k = 0; k < unitCount; ++k) droppedSet_.edges.push_back(pick(units[k].dir, units[k].operand));
    }
}

// ---- Loops ----

bool CContourBooleanEngine::LinkOneToOne(LoopSet& set)
{
    std::vector<BoolEdge>& edges = set.edges;
    thread_local std::vector<int32_t> leaving, arriving;
    leaving.assign(hot_.size(), -1);
    arriving.assign(hot_.size(), -1);
    for (int32_t i = 0; i < static_cast<int32_t>(edges.size()); ++i) {
        int32_t& out = leaving[edges[i].startVertex];
        int32_t& in = arriving[edges[i].endVertex];
        if (out >= 0 || in >= 0) return false;
        out = i;
        in = i;
    }
    for (size_t v = 0; v < leaving.size(); ++v)
        if ((leaving[v] < 0) != (arriving[v] < 0)) return false;
    for (BoolEdge& e : edges) e.next = leaving[e.endVertex];
    return true;
}

void CContourBooleanEngine::LinkAroundVertices(LoopSet& set, bool strict)
{
    // Both ends of every edge by vertex (a counting sort); around a vertex
    // of more than two ends in one circular order of directions.
    struct End {
        int32_t dx, dy;
        int32_t edge;
        int32_t out;  // 1: the edge leaves the vertex
    };
    std::vector<BoolEdge>& edges = set.edges;
    const int32_t n = static_cast<int32_t>(edges.size());
    const int32_t vertices = static_cast<int32_t>(hot_.size());
    std::vector<int32_t>& start = vertexStart_;
    start.assign(static_cast<size_t>(vertices) + 1, 0);
    for (const BoolEdge& e : edges) {
        ++start[e.startVertex + 1];
        ++start[e.endVertex + 1];
    }
    for (int32_t v = 0; v < vertices; ++v) start[v + 1] += start[v];
    // Scratch storage kept per thread for its capacity.
    thread_local std::vector<End> ends;
    thread_local std::vector<int32_t> fill, stack;
    ends.resize(static_cast<size_t>(2 * n));
    {
        fill.assign(start.begin(), start.end() - 1);
        for (int32_t i = 0; i < n; ++i) {
            const BoolEdge& e = edges[i];
            const IntPoint d = e.end - e.start;
            ends[fill[e.startVertex]++] = End{d.x, d.y, i, 1};
            ends[fill[e.endVertex]++] = End{-d.x, -d.y, i, 0};
        }
    }

    // Pairing at each vertex: an arriving edge is linked to a leaving one
    // next to it once the pairs between them are linked (as brackets
    // match), so that the links never cross.
    for (int32_t v = 0; v < vertices; ++v) {
        const int32_t g = start[v], h = start[v + 1];
        if (g == h) continue;
        if (h - g > 2) {
            std::sort(ends.begin() + g, ends.begin() + h, [](const End& a, const End& b) {
                if (DirectionBefore(a.dx, a.dy, b.dx, b.dy)) return true;
                if (DirectionBefore(b.dx, b.dy, a.dx, a.dy)) return false;
                if (a.out != b.out) return a.out > b.out;
                return a.edge < b.edge;
            });
        }
        stack.clear();
        for (int32_t k = g; k < h; ++k) {
            const End& cur = ends[k];
            if (!stack.empty() && ends[stack.back()].out != cur.out) {
                const End& other = ends[stack.back()];
                stack.pop_back();
                const End& arriving = cur.out ? other : cur;
                const End& leaving = cur.out ? cur : other;
                edges[arriving.edge].next = leaving.edge;
            } else {
                stack.push_back(k);
            }
        }
        if (!stack.empty() && strict) ThrowGeomError(GEOM_ERR_UNBALANCED_VERTEX);
    }
}

void CContourBooleanEngine::BuildLoops(LoopSet& set, bool strict)
{
    std::vector<BoolEdge>& edges = set.edges;
    set.order.clear();
    set.loops.clear();
    const int32_t n = static_cast<int32_t>(edges.size());
    if (n == 0) return;

    const int32_t vertices = static_cast<int32_t>(hot_.size());
    set.oneToOne = LinkOneToOne(set);
    if (!set.oneToOne) LinkAroundVertices(set, strict);
    // Scratch storage kept per thread for its capacity.
    thread_local std::vector<int32_t> seenAt, path;

    // Following the links; a loop that comes back to a vertex it passed is
    // cut there, so that every loop passes each vertex once.
    seenAt.assign(static_cast<size_t>(vertices), -1);
    path.clear();
    auto emitLoop = [&](size_t from) {
        BoolContour loop;
        loop.firstEdge = static_cast<int32_t>(set.order.size());
        loop.edgeCount = static_cast<int32_t>(path.size() - from);
        int64_t sum = 0;
        loop.box.SetEmpty();
        for (size_t k = from; k < path.size(); ++k) {
            const BoolEdge& e = edges[path[k]];
            seenAt[e.startVertex] = -1;
            set.order.push_back(path[k]);
            sum += int64_t{e.start.x} * e.end.y - int64_t{e.start.y} * e.end.x;
            loop.box.xMin = std::min(loop.box.xMin, e.start.x);
            loop.box.yMin = std::min(loop.box.yMin, e.start.y);
            loop.box.xMax = std::max(loop.box.xMax, e.start.x);
            loop.box.yMax = std::max(loop.box.yMax, e.start.y);
        }
        path.resize(from);
        if (sum < 0) loop.flags |= CONTOUR_NEGATIVE;
        if (sum == 0) loop.flags |= CONTOUR_ZERO_AREA;
        loop.area = sum < 0 ? -sum : sum;
        set.loops.push_back(loop);
    };
    for (int32_t first = 0; first < n; ++first) {
        if (edges[first].flags & EDGE_USED) continue;
        path.clear();
        int32_t e = first;
        bool broken = false;
        for (;;) {
            const int32_t v = edges[e].startVertex;
            if (seenAt[v] >= 0) emitLoop(static_cast<size_t>(seenAt[v]));
            if (edges[e].flags & EDGE_USED) break;
            seenAt[v] = static_cast<int32_t>(path.size());
            path.push_back(e);
            edges[e].flags |= EDGE_USED;
            e = edges[e].next;
            if (e < 0) {
                broken = true;
                break;
            }
        }
        if (!path.empty() || broken) {
            // A chain that does not close: only the dropped pieces can have
            // one, where coincident copies left a vertex unpaired.
            if (strict) ThrowGeomError(GEOM_ERR_UNBALANCED_VERTEX);
            for (int32_t k : path) seenAt[edges[k].startVertex] = -1;
            path.clear();
        }
    }

    // Largest first; loops without area go nowhere.
    std::stable_sort(set.loops.begin(), set.loops.end(),
                     [](const BoolContour& a, const BoolContour& b) { return a.area > b.area; });
    while (!set.loops.empty() && set.loops.back().area == 0) set.loops.pop_back();
}

void CContourBooleanEngine::RestoreDirections(LoopSet& set, bool evenOdd)
{
    auto reverse = [&set](BoolContour& loop) {
        int32_t* order = set.order.data() + loop.firstEdge;
        std::reverse(order, order + loop.edgeCount);
        for (int32_t k = 0; k < loop.edgeCount; ++k) set.edges[order[k]].Reverse();
        loop.flags ^= CONTOUR_NEGATIVE | CONTOUR_REVERSED;
    };
    auto againstCount = [&set](const BoolContour& loop) {
        int32_t against = 0;
        for (int32_t k = 0; k < loop.edgeCount; ++k)
            if (set.edges[set.order[loop.firstEdge + k]].flags & kEdgeAgainstInput) ++against;
        return against;
    };
    if (evenOdd) {
        // Under the even-odd rule a loop's direction does not change the
        // fill: each loop goes the way most of its pieces went.
        for (BoolContour& loop : set.loops)
            if (2 * againstCount(loop) > loop.edgeCount) reverse(loop);
        return;
    }
    // Under the non-zero rule only turning every loop keeps the fill: the
    // result turns when most of its pieces went the other way.
    int64_t against = 0, total = 0;
    for (const BoolContour& loop : set.loops) {
        against += againstCount(loop);
        total += loop.edgeCount;
    }
    if (2 * against > total)
        for (BoolContour& loop : set.loops) reverse(loop);
}

// ---- Output ----

bool boolean_detail::Joins(const BoolEdge& e, const BoolEdge& n)
{
    if (e.IsCurvePiece() || n.IsCurvePiece()) return e.segment == n.segment && n.t0 == e.t1;
    const IntPoint d = e.end - e.start, m = n.end - n.start;
    return int64_t{d.x} * m.y == int64_t{d.y} * m.x;
}

namespace {

// The doubled output point of an edge end at parameter t: the source
// segment's own end point where the edge reaches it, else the grid point.
IntPoint OutputPoint(const BoolEdge& e, IntPoint grid, double t)
{
    const BoolSegment& s = *e.segment;
    if (t == 0.0 && GridPoint(s.StartPoint()) == grid) return s.StartPoint();
    if (t == 1.0 && GridPoint(s.EndPoint()) == grid) return s.EndPoint();
    return DoubledPoint(grid);
}

}  // namespace

void CContourBooleanEngine::EmitLoops(LoopSet& set, CBooleanShape& shape)
{
    std::vector<BoolEdge> merged;
    for (const BoolContour& loop : set.loops) {
        const int32_t* order = set.order.data() + loop.firstEdge;
        const int32_t m = loop.edgeCount;
        auto edgeAt = [&](int32_t k) -> const BoolEdge& { return set.edges[order[((k % m) + m) % m]]; };
        // Start where no join crosses the start.
        int32_t s = 0;
        while (s < m && Joins(edgeAt(s - 1), edgeAt(s))) ++s;
        if (s == m) s = 0;
        merged.clear();
        BoolEdge cur = edgeAt(s);
        for (int32_t k = 1; k < m; ++k) {
            const BoolEdge& n = edgeAt(s + k);
            if (Joins(cur, n)) {
                cur.end = n.end;
                cur.t1 = n.t1;
                cur.flags |= n.flags;
            } else {
                merged.push_back(cur);
                cur = n;
            }
        }
        merged.push_back(cur);

        // The old first node starts the contour where the loop has it.
        const int32_t count = static_cast<int32_t>(merged.size());
        int32_t start = -1;
        for (int32_t k = 0; k < count && start < 0; ++k)
            if (merged[k].flags & EDGE_CONTOUR_FIRST) start = k;
        for (int32_t k = 0; k < count && start < 0; ++k)
            if (merged[k].flags & EDGE_CONTOUR_LAST) start = (k + 1) % count;
        if (start < 0) start = 0;
        // A contour starts at a whole design unit where it can.
        auto startPoint = [&](int32_t k) { return OutputPoint(merged[k], merged[k].start, merged[k].t0); };
        for (int32_t k = 0; k < count; ++k) {
            const IntPoint p = startPoint((start + k) % count);
            if (!(p.x & 1) && !(p.y & 1)) {
                start = (start + k) % count;
                break;
            }
        }

        shape.MoveToDoubled(startPoint(start));
        for (int32_t k = 0; k < count; ++k) {
            const BoolEdge& e = merged[(start + k) % count];
            BoolPiece piece;
            piece.segment = e.segment;
            piece.t0 = e.t0;
            piece.t1 = e.t1;
            piece.start = OutputPoint(e, e.start, e.t0);
            piece.end = OutputPoint(e, e.end, e.t1);
            shape.AddPiece(piece);
        }
        shape.ClosePath();
    }
}

}  // namespace morvane
