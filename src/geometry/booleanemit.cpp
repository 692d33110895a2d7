// CContourBooleanEngine: the kept loops written as contours whose curves
// keep the loops' topology.
//
// The loops are simple and do not cross one another, but a curve rebuilt
// from a run of loop edges (its ends on the grid, its controls on whole
// units) strays from that run by up to a unit or so. Near another edge, at
// a vertex two loops share, or in a loop of a few units, that can make
// contours cross or turn a tiny loop inside out. So every rebuilt piece is
// sampled and checked against the pieces near it, and every contour's
// signed area against its loop's. A piece that fails is split at the middle
// vertex of its run (two shorter curves, closer to the loop), and a curve
// over a single loop edge becomes that straight edge; the checks run again
// until nothing fails. Loop edges themselves never cross, so this ends.
//
// The output is exact: lines and cubics have whole-unit points; a quadratic
// end sits on a half unit only where the outline builder leaves it implied
// between two quadratics (the exact midpoint of their controls).

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/boolean.h"
#include "geometry/booleaninternal.h"

namespace morvane {

using namespace boolean_detail;

namespace {

// Sampling tolerance of the rebuilt curves, and the clearance pieces keep
// from one another away from their common points, in doubled units: the
// curves themselves then stay apart by more than a tenth of a unit.
constexpr double kSampleTolerance = 0.2;
constexpr double kClearance = 0.6;
// Around a point two pieces share, the radius in which they need not keep
// the clearance (their tangents are checked there instead).
constexpr double kVertexRadius = 1.0;
constexpr int kMaxSamples = 128;
// Sampled segments per box of the pair test's first pass.
constexpr int32_t kChunk = 8;
// Within this distance of a piece's ends, where only crossings count, its
// samples keep within the fine tolerance (a twentieth of the sampling
// tolerance), finer than a check of the written curves samples them.
constexpr double kFineRadius = 2.0 * kVertexRadius;
constexpr double kFineTolerance = 0.01;

struct RealBox {
    double xMin, yMin, xMax, yMax;
    bool Overlaps(const RealBox& o) const { return xMin <= o.xMax && o.xMin <= xMax && yMin <= o.yMax && o.yMin <= yMax; }
    // Within the clearance of the other box.
    bool Near(const RealBox& o) const
    {
        return xMin <= o.xMax + kClearance && o.xMin <= xMax + kClearance && yMin <= o.yMax + kClearance &&
               o.yMin <= yMax + kClearance;
    }
};

RealBox SegmentBox(RealPoint a, RealPoint b)
{
    return RealBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

double OrientReal(RealPoint a, RealPoint b, RealPoint c) { return Cross(b - a, c - a); }

double PointSegmentDistance(RealPoint p, RealPoint a, RealPoint b)
{
    const RealPoint d = b - a;
    const double length = SquaredLength(d);
    const double t = length > 0.0 ? std::clamp(Dot(p - a, d) / length, 0.0, 1.0) : 0.0;
    return std::sqrt(SquaredLength(p - (a + d * t)));
}

// Whether the segments a-b and c-d cross, or come closer than the
// clearance. Segments that share an end point only conflict when they run
// along each other from it.
bool SegmentsConflict(RealPoint a, RealPoint b, RealPoint c, RealPoint d, double clearance)
{
    const bool ac = a.x == c.x && a.y == c.y, ad = a.x == d.x && a.y == d.y;
    const bool bc = b.x == c.x && b.y == c.y, bd = b.x == d.x && b.y == d.y;
    if (ac || ad || bc || bd) {
        if ((ac || ad) && (bc || bd)) return true;  // the same segment twice
        const RealPoint shared = ac || ad ? a : b, u = ac || ad ? b : a, v = ac || bc ? d : c;
        return Cross(u - shared, v - shared) == 0.0 && Dot(u - shared, v - shared) > 0.0;
    }
    const double o1 = OrientReal(a, b, c), o2 = OrientReal(a, b, d);
    const double o3 = OrientReal(c, d, a), o4 = OrientReal(c, d, b);
    const bool apart = (o1 > 0.0 && o2 > 0.0) || (o1 < 0.0 && o2 < 0.0) || (o3 > 0.0 && o4 > 0.0) || (o3 < 0.0 && o4 < 0.0);
    if (!apart) return true;
    return std::min({PointSegmentDistance(a, c, d), PointSegmentDistance(b, c, d), PointSegmentDistance(c, a, b),
                     PointSegmentDistance(d, a, b)}) < clearance;
}

// Directions in one circular order (as DirectionBefore, in doubles).
bool RealDirectionBefore(RealPoint a, RealPoint b)
{
    const int ha = (a.x > 0.0 || (a.x == 0.0 && a.y > 0.0)) ? 0 : 1;
    const int hb = (b.x > 0.0 || (b.x == 0.0 && b.y > 0.0)) ? 0 : 1;
    if (ha != hb) return ha < hb;
    return Cross(a, b) > 0.0;
}

// The direction a segment leaves its start in, and the direction back
// along it from its end.
RealPoint StartTangent(const BoolSegment& g)
{
    const int last = g.kind == BoolSegment::kLine ? 1 : g.kind == BoolSegment::kQuad ? 2 : 3;
    for (int k = 1; k <= last; ++k)
        if (!(g.p[k] == g.p[0])) return RealPoint(g.p[k] - g.p[0]);
    return RealPoint();
}
RealPoint EndTangent(const BoolSegment& g)
{
    const int last = g.kind == BoolSegment::kLine ? 1 : g.kind == BoolSegment::kQuad ? 2 : 3;
    for (int k = last - 1; k >= 0; --k)
        if (!(g.p[k] == g.p[last])) return RealPoint(g.p[k] - g.p[last]);
    return RealPoint();
}

// The signed angle that turns direction a into direction b, in (-pi, pi].
double TurnAngle(RealPoint a, RealPoint b) { return std::atan2(Cross(a, b), Dot(a, b)); }

// Two pieces leaving a vertex (along a and b) that keep their order around
// it from their tangents (ta, tb) to their first samples (sa, sb). The
// angle from a to b starts strictly between 0 and a full turn; each piece's
// direction from the vertex turns continuously from its tangent to its
// sample, by less than half a turn, and where the angle between the pieces
// reaches 0 or a full turn on the way they cross (or leave together). Pieces
// leaving in opposite directions are no exception: they cross where both
// bend to the same side far enough.
bool SameTurn(RealPoint ta, RealPoint tb, RealPoint sa, RealPoint sb)
{
    constexpr double kFullTurn = 6.283185307179586, kQuarterTurn = kFullTurn / 4.0;
    // At once where each piece turns from its tangent to its sample by less
    // than the angle between the tangents (both bounded without angles: an
    // angle below a quarter turn lies between its sine and a quarter turn
    // times its sine, and an obtuse angle exceeds a quarter turn).
    const double la = std::sqrt(SquaredLength(ta)), lb = std::sqrt(SquaredLength(tb));
    const double lsa = std::sqrt(SquaredLength(sa)), lsb = std::sqrt(SquaredLength(sb));
    if (la > 0.0 && lb > 0.0 && lsa > 0.0 && lsb > 0.0 && Dot(ta, sa) > 0.0 && Dot(tb, sb) > 0.0) {
        const double turns =
            kQuarterTurn * (std::abs(Cross(ta, sa)) / (la * lsa) + std::abs(Cross(tb, sb)) / (lb * lsb));
        const double apart = Dot(ta, tb) < 0.0 ? kQuarterTurn : std::abs(Cross(ta, tb)) / (la * lb);
        if (turns < apart - 1e-6) return true;
    }
    double between = TurnAngle(ta, tb);
    if (between == 0.0) return false;
    if (between < 0.0) between += kFullTurn;
    between += TurnAngle(tb, sb) - TurnAngle(ta, sa);
    return between > 0.0 && between < kFullTurn;
}

// The directions from a vertex to a piece's points near it, as an angle
// interval followed continuously from the piece's tangent through its
// samples (lo <= hi, radians, unwrapped). A curve's direction from its end
// point turns monotonically while the curve is convex, so the samples bound
// it; full is set where the direction jumps by a quarter turn or more
// between samples, or the interval covers every direction.
struct Sector {
    double lo = 0.0, hi = 0.0;
    bool full = false;
};

// Whether two pieces leaving one vertex share a direction from it within
// the fine radius: where they do, they cross or touch near the vertex
// however narrow the sliver between them (a crossing there may lie between
// two samples of each). Pieces whose directions stay apart cannot meet
// there.
bool SectorsMeet(const Sector& a, const Sector& b)
{
    constexpr double kFullTurn = 6.283185307179586;
    const double wa = a.hi - a.lo, wb = b.hi - b.lo;
    if (a.full || b.full || wa + wb >= kFullTurn) return true;
    // b's start measured from a's, within [0, a full turn).
    double d = std::fmod(b.lo - a.lo, kFullTurn);
    if (d < 0.0) d += kFullTurn;
    return d <= wa || d + wb >= kFullTurn;
}

// The cosine of the angle the non-zero vectors among v[0 .. count - 1]
// span, or -2 when they span half a turn or more (or are all zero).
double SpanCosine(const RealPoint* v, int count)
{
    for (int i = 0; i < count; ++i) {
        if (v[i].x == 0.0 && v[i].y == 0.0) continue;
        // v[i] as the clockwise end of the angle: every other vector lies
        // less than half a turn counter-clockwise from it.
        bool end = true;
        double widest = 1.0;
        const double li = std::sqrt(SquaredLength(v[i]));
        for (int k = 0; k < count && end; ++k) {
            if (k == i || (v[k].x == 0.0 && v[k].y == 0.0)) continue;
            const double cross = Cross(v[i], v[k]), dot = Dot(v[i], v[k]);
            if (cross < 0.0 || (cross == 0.0 && dot < 0.0)) end = false;
            widest = std::min(widest, dot / (li * std::sqrt(SquaredLength(v[k]))));
        }
        if (end) return widest;
    }
    return -2.0;
}

// Whether the sampled cubic provably neither crosses itself nor comes
// within the clearance of itself away from its neighbouring samples: its
// tangents (the hodograph, spanned by the control legs) turn through at
// most 110 degrees, so along the middle tangent m every chord of the curve,
// and of its samples, advances by at least cos(55 degrees) of its length.
// Sampled segments that do not follow each other are then apart, and where
// the piece runs 2 * kClearance between them they keep more than
// 2 * kClearance * cos(55 degrees) > kClearance from each other.
bool CubicKeepsClear(const BoolSegment& g)
{
    const RealPoint legs[3] = {RealPoint(g.p[1] - g.p[0]), RealPoint(g.p[2] - g.p[1]), RealPoint(g.p[3] - g.p[2])};
    return SpanCosine(legs, 3) >= -0.342;  // cos(110 degrees) = -0.3420
}

// The cubic's share of a contour's signed area.
double CubicArea(RealPoint p0, RealPoint p1, RealPoint p2, RealPoint p3)
{
    return (Cross(p0, p1) * 6.0 + Cross(p0, p2) * 3.0 + Cross(p0, p3) + Cross(p1, p2) * 3.0 + Cross(p1, p3) * 3.0 +
            Cross(p2, p3) * 6.0) /
           20.0;
}

double SegmentArea(const BoolSegment& g)
{
    const RealPoint p0(g.p[0]), p1(g.p[1]);
    switch (g.kind) {
    case BoolSegment::kQuad: {
        const RealPoint p2(g.p[2]);
        return CubicArea(p0, p0 + (p1 - p0) * (2.0 / 3.0), p2 + (p1 - p2) * (2.0 / 3.0), p2);
    }
    case BoolSegment::kCubic: return CubicArea(p0, p1, RealPoint(g.p[2]), RealPoint(g.p[3]));
    default: return Cross(p0, p1) / 2.0;
    }
}

// Whether c lies on the segment a-b (a collinear control inside its chord).
bool WithinChord(IntPoint a, IntPoint b, IntPoint c)
{
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    const int64_t t = (int64_t{c.x} - a.x) * dx + (int64_t{c.y} - a.y) * dy;
    return t >= 0 && t <= dx * dx + dy * dy;
}

bool Collinear(IntPoint a, IntPoint b, IntPoint c) { return Orient(a, b, c) == 0; }

// Whether the cubic passes a point of itself twice between its ends. A
// cubic does so at most once, at the parameters s and t where
// (B(s) - B(t)) / (s - t) vanishes; they are found from the controls, since
// a loop of a unit or less lies between two samples and is not seen there.
bool CubicCrossesItself(const BoolSegment& g)
{
    const RealPoint p0(g.p[0]), p1(g.p[1]), p2(g.p[2]), p3(g.p[3]);
    // B(t) = a t^3 + b t^2 + c t + p0; with u = s + t and w = s t the
    // condition is a (u^2 - w) + b u + c = 0.
    const RealPoint a = p3 - p0 + (p1 - p2) * 3.0, b = (p0 - p1 * 2.0 + p2) * 3.0, c = (p1 - p0) * 3.0;
    const double ab = Cross(a, b);
    if (ab == 0.0) return false;  // no loop: a parabola, or parallel a and b
    const double u = -Cross(a, c) / ab;
    const double w = u * u + Dot(b * u + c, a) / Dot(a, a);
    const double d = u * u - 4.0 * w;
    // s and t are (u -+ sqrt(d)) / 2, apart (s = t is a cusp, or a control
    // on its end); a crossing at an end counts too.
    constexpr double kSlack = 1e-9, kApart = 1e-6;
    if (d <= kApart * kApart) return false;
    const double r = std::sqrt(d);
    return (u - r) * 0.5 >= -kSlack && (u + r) * 0.5 <= 1.0 + kSlack;
}

struct OutPiece {
    int32_t loop = 0;
    int32_t first = 0, count = 0;  // its loop edges: positions first .. first + count - 1 in the loop, circularly
    int32_t prev = -1, next = -1;
    bool curve = false;     // a run of one curve segment's pieces
    bool straight = false;  // a curve run written as its straight loop edge
    bool dirty = true;      // changed since the last check
    bool conflict = false;
    bool loose = false;     // a curve run written as a straight line (not along its loop edges)
    int32_t stamp = -1;     // the last round that recomputed it
    IntPoint start;         // doubled output point of its start
    BoolSegment g{};        // the written segment
    int32_t sample0 = 0, samples = 0;
    int32_t chunk0 = 0;  // the boxes of its runs of kChunk sampled segments
    RealBox box{};
};

// Per-thread work storage, kept for its capacity (an engine runs once per
// glyph).
struct EmitWork {
    std::vector<OutPiece> pieces;
    std::vector<RealPoint> samples;
    std::vector<RealBox> chunks;
    std::vector<int32_t> use, heads, byX, touched;
    std::vector<double> along;  // a piece's length up to each sample
    std::vector<uint8_t> loopDirty;
    struct End {
        int32_t vertex;
        IntPoint loopDir;
        RealPoint tangent, secant;
        int32_t piece;
        Sector sector;
    };
    std::vector<End> ends;
};

EmitWork& ThreadEmitWork()
{
    thread_local EmitWork work;
    return work;
}

}  // namespace

// The pieces of the kept loops (runs of loop edges) with their written
// segments and samples, refined until none conflicts.
class CContourBooleanEngine::SimpleLoopEmitter {
public:
    SimpleLoopEmitter(LoopSet& set, size_t vertexCount)
        : set_(set), work_(ThreadEmitWork()), pieces_(work_.pieces), samples_(work_.samples),
          chunks_(work_.chunks), use_(work_.use), heads_(work_.heads),
          loopCount_(static_cast<int32_t>(set.loops.size())), vertexCount_(vertexCount)
    {
    }

    void Emit(CBooleanShape& shape);

private:
    using End = EmitWork::End;

    const BoolEdge& EdgeAt(const OutPiece& p, int32_t k) const
    {
        // p.first + k stays below twice the loop's edge count.
        const BoolContour& loop = set_.loops[p.loop];
        const int32_t at = p.first + k;
        return set_.edges[set_.order[loop.firstEdge + (at < loop.edgeCount ? at : at - loop.edgeCount)]];
    }
    const BoolEdge& FirstEdge(const OutPiece& p) const { return EdgeAt(p, 0); }
    const BoolEdge& LastEdge(const OutPiece& p) const { return EdgeAt(p, p.count - 1); }
    static bool IsCurve(const OutPiece& p) { return p.curve && !p.straight; }
    // Straight pieces along their loop edges, which never cross.
    static bool OnLoop(const OutPiece& p) { return p.g.kind == BoolSegment::kLine && !p.loose; }
    // A quadratic over its whole source segment (its control is the source's).
    bool WholeQuad(const OutPiece& p) const
    {
        if (!IsCurve(p) || FirstEdge(p).segment->kind != BoolSegment::kQuad) return false;
        const double t0 = FirstEdge(p).t0, t1 = LastEdge(p).t1;
        return (t0 == 0.0 && t1 == 1.0) || (t0 == 1.0 && t1 == 0.0);
    }
    IntPoint SourceStart(const OutPiece& p) const
    {
        const BoolSegment& s = *FirstEdge(p).segment;
        return FirstEdge(p).t0 == 0.0 ? s.StartPoint() : s.EndPoint();
    }
    IntPoint SourceEnd(const OutPiece& p) const
    {
        const BoolSegment& s = *LastEdge(p).segment;
        return LastEdge(p).t1 == 1.0 ? s.EndPoint() : s.StartPoint();
    }
    // Edge k of a loop of m edges, k from -1 to 2 m - 2.
    const BoolEdge& LoopEdge(const BoolContour& loop, int32_t k) const
    {
        const int32_t m = loop.edgeCount;
        return set_.edges[set_.order[loop.firstEdge + (k < 0 ? k + m : k < m ? k : k - m)]];
    }
    // Edge k - 1 and edge k of the loop form one run.
    bool LoopJoins(const BoolContour& loop, int32_t k) const
    {
        return Joins(LoopEdge(loop, k - 1), LoopEdge(loop, k)) && use_[LoopEdge(loop, k).startVertex] == 1;
    }
    bool Flagged(const OutPiece& p, uint8_t flag) const
    {
        for (int32_t k = 0; k < p.count; ++k)
            if (EdgeAt(p, k).flags & flag) return true;
        return false;
    }

    void CountVertexUse();
    void BuildRuns(int32_t li);
    IntPoint VertexPoint(int32_t i) const;
    void Geometry(OutPiece& p);
    void Sample(OutPiece& p);
    bool PiecesConflict(const OutPiece& a, const OutPiece& b);
    void MarkCrossings();
    void MarkWindings();
    // The directions from a vertex to a piece near it: from its start, or
    // back from its end.
    Sector PieceSector(const OutPiece& p, bool atStart) const;
    void MarkVertexOrder();
    bool Refine(int32_t round);

    LoopSet& set_;
    EmitWork& work_;
    std::vector<OutPiece>& pieces_;
    std::vector<RealPoint>& samples_;
    std::vector<RealBox>& chunks_;
    std::vector<int32_t>& use_;
    std::vector<int32_t>& heads_;
    const int32_t loopCount_;
    const size_t vertexCount_;
};

// How many loops pass each vertex (one where each vertex starts one edge and
// ends one).
void CContourBooleanEngine::SimpleLoopEmitter::CountVertexUse()
{
    use_.assign(vertexCount_, set_.oneToOne ? 1 : 0);
    if (!set_.oneToOne)
        for (const BoolContour& loop : set_.loops)
            for (int32_t k = 0; k < loop.edgeCount; ++k) ++use_[set_.edges[set_.order[loop.firstEdge + k]].startVertex];
}

// The runs of loop li: edges joined as one source segment's pieces, or along
// one line; a run never passes a vertex another loop touches.
void CContourBooleanEngine::SimpleLoopEmitter::BuildRuns(int32_t li)
{
    const BoolContour& loop = set_.loops[li];
    const int32_t m = loop.edgeCount;
    int32_t s = 0;
    while (s < m && LoopJoins(loop, s)) ++s;
    if (s == m) s = 0;
    const int32_t firstPiece = static_cast<int32_t>(pieces_.size());
    OutPiece cur;
    cur.loop = li;
    cur.first = s;
    cur.count = 1;
    for (int32_t k = 1; k < m; ++k) {
        if (LoopJoins(loop, s + k)) {
            ++cur.count;
        } else {
            pieces_.push_back(cur);
            cur.first = (s + k) % m;
            cur.count = 1;
        }
    }
    pieces_.push_back(cur);
    const int32_t n = static_cast<int32_t>(pieces_.size()) - firstPiece;
    int32_t head = -1;
    for (int32_t k = 0; k < n; ++k) {
        OutPiece& p = pieces_[firstPiece + k];
        p.prev = firstPiece + (k + n - 1) % n;
        p.next = firstPiece + (k + 1) % n;
        p.curve = FirstEdge(p).IsCurvePiece();
    }
    // The old first node starts the contour where the loop has it.
    for (int32_t k = 0; k < n && head < 0; ++k)
        if (Flagged(pieces_[firstPiece + k], EDGE_CONTOUR_FIRST)) head = firstPiece + k;
    for (int32_t k = 0; k < n && head < 0; ++k)
        if (Flagged(pieces_[firstPiece + k], EDGE_CONTOUR_LAST)) head = pieces_[firstPiece + k].next;
    if (head < 0) head = firstPiece;
    // A contour starts at a whole design unit where it can: not at the
    // implied point between two whole quadratics.
    for (int32_t k = 0; k < n; ++k, head = pieces_[head].next) {
        const OutPiece& p = pieces_[head];
        const IntPoint src = SourceStart(p);
        if (!(WholeQuad(p) && WholeQuad(pieces_[p.prev]) && ((src.x | src.y) & 1))) break;
    }
    heads_[li] = head;
}

// The output point of a piece's start: the grid point, or the source's
// half-unit point between two whole quadratics that leave it implied.
IntPoint CContourBooleanEngine::SimpleLoopEmitter::VertexPoint(int32_t i) const
{
    const OutPiece& p = pieces_[i];
    const IntPoint grid = DoubledPoint(FirstEdge(p).start);
    if (i == heads_[p.loop]) return grid;
    const OutPiece& q = pieces_[p.prev];
    if (!WholeQuad(p) || !WholeQuad(q)) return grid;
    const IntPoint s = SourceStart(p);
    if (!(s == SourceEnd(q)) || !(GridPoint(s) == FirstEdge(p).start)) return grid;
    const IntPoint a = FirstEdge(q).segment->p[1], b = FirstEdge(p).segment->p[1];
    if (a + b == s + s && a.x != b.x && a.y != b.y) return s;
    return grid;
}

// The written segment from the piece's start to the next piece's start; a
// curve whose controls fall onto its chord is a line, or, when they fold back
// beyond an end, a conflict. Such a line is a conflict too where an end is a
// half-unit point: only a quadratic leaves that point implied, and a line's
// end would be written rounded to the grid.
void CContourBooleanEngine::SimpleLoopEmitter::Geometry(OutPiece& p)
{
    const IntPoint a = p.start, b = pieces_[p.next].start;
    BoolSegment g{};
    g.kind = BoolSegment::kLine;
    g.p[0] = a;
    g.p[1] = b;
    if (IsCurve(p)) {
        BoolPiece piece;
        piece.segment = FirstEdge(p).segment;
        piece.start = a;
        piece.end = b;
        piece.t0 = FirstEdge(p).t0;
        piece.t1 = LastEdge(p).t1;
        const BoolSegment c = CBooleanShape::PieceGeometry(piece);
        const int controls = c.kind == BoolSegment::kCubic ? 2 : 1;
        bool flat = true, within = true;
        for (int k = 1; k <= controls; ++k) {
            flat = flat && Collinear(a, b, c.p[k]);
            within = within && WithinChord(a, b, c.p[k]);
        }
        if (!flat) {
            g = c;
            // A loop of the cubic itself may lie between two samples.
            if (c.kind == BoolSegment::kCubic && CubicCrossesItself(c)) p.conflict = true;
        } else if (!within || a == b || ((a.x | a.y | b.x | b.y) & 1)) {
            p.conflict = true;
        }
    }
    p.g = g;
    p.loose = IsCurve(p) && g.kind == BoolSegment::kLine;
}

void CContourBooleanEngine::SimpleLoopEmitter::Sample(OutPiece& p)
{
    const BoolSegment& g = p.g;
    p.sample0 = static_cast<int32_t>(samples_.size());
    if (g.kind == BoolSegment::kLine) {
        samples_.push_back(RealPoint(g.p[0]));
        samples_.push_back(RealPoint(g.p[1]));
    } else {
        const RealPoint p0(g.p[0]), p1(g.p[1]), p2(g.p[2]);
        double bend = SquaredLength(p0 - p1 * 2.0 + p2);
        double scale = 0.25;
        if (g.kind == BoolSegment::kCubic) {
            bend = std::max(bend, SquaredLength(p1 - p2 * 2.0 + RealPoint(g.p[3])));
            scale = 0.75;
        }
        const double error = scale * std::sqrt(bend);  // the chord error of one step
        const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(error / kSampleTolerance))), 2, kMaxSamples);
        // Steps near the ends are divided further, down to the fine
        // tolerance.
        const int fine = std::clamp(static_cast<int>(std::ceil(std::sqrt(error / (kFineTolerance * n * n)))), 1, 16);
        const RealPoint p3 = RealPoint(g.kind == BoolSegment::kQuad ? g.p[2] : g.p[3]);
        auto pointAt = [&](double t) { return g.kind == BoolSegment::kQuad ? g.Quad().PointAt(t) : g.Cubic().PointAt(t); };
        auto nearEnd = [&](RealPoint q) {
            return SquaredLength(q - p0) <= kFineRadius * kFineRadius || SquaredLength(q - p3) <= kFineRadius * kFineRadius;
        };
        samples_.push_back(p0);
        RealPoint previous = p0;
        for (int k = 1; k <= n; ++k) {
            const RealPoint q = k == n ? p3 : pointAt(static_cast<double>(k) / n);
            if (fine > 1 && (nearEnd(previous) || nearEnd(q)))
                for (int j = 1; j < fine; ++j) samples_.push_back(pointAt((k - 1 + static_cast<double>(j) / fine) / n));
            samples_.push_back(q);
            previous = q;
        }
    }
    p.samples = static_cast<int32_t>(samples_.size()) - p.sample0;
    p.chunk0 = static_cast<int32_t>(chunks_.size());
    const RealPoint* q = samples_.data() + p.sample0;
    RealBox box{q[0].x, q[0].y, q[0].x, q[0].y};
    for (int32_t c = 0; c + 1 < p.samples; c += kChunk) {
        RealBox chunk{q[c].x, q[c].y, q[c].x, q[c].y};
        for (int32_t k = c + 1; k <= std::min(c + kChunk, p.samples - 1); ++k) {
            chunk.xMin = std::min(chunk.xMin, q[k].x);
            chunk.yMin = std::min(chunk.yMin, q[k].y);
            chunk.xMax = std::max(chunk.xMax, q[k].x);
            chunk.yMax = std::max(chunk.yMax, q[k].y);
        }
        chunks_.push_back(chunk);
        box.xMin = std::min(box.xMin, chunk.xMin);
        box.yMin = std::min(box.yMin, chunk.yMin);
        box.xMax = std::max(box.xMax, chunk.xMax);
        box.yMax = std::max(box.yMax, chunk.yMax);
    }
    p.box = box;
}

// Whether the sampled pieces a and b cross (a piece and itself: its segments
// that do not follow each other).
bool CContourBooleanEngine::SimpleLoopEmitter::PiecesConflict(const OutPiece& a, const OutPiece& b)
{
    std::vector<double>& along = work_.along;
    const RealPoint* sa = samples_.data() + a.sample0;
    const RealPoint* sb = samples_.data() + b.sample0;
    const bool self = &a == &b;
    if (self) {
        along.resize(static_cast<size_t>(a.samples));
        along[0] = 0.0;
        for (int32_t k = 1; k < a.samples; ++k) along[k] = along[k - 1] + std::sqrt(SquaredLength(sa[k] - sa[k - 1]));
    }
    // The points the two pieces share: near them the pieces come close by
    // nature, and only a crossing counts.
    RealPoint shared[4];
    int sharedCount = 0;
    for (const RealPoint& p : {sa[0], sa[a.samples - 1]})
        for (const RealPoint& q : {sb[0], sb[b.samples - 1]})
            if (p.x == q.x && p.y == q.y) shared[sharedCount++] = p;
    auto nearShared = [&](RealPoint p0, RealPoint p1, RealPoint q0, RealPoint q1) {
        for (int k = 0; k < sharedCount; ++k) {
            auto close = [&](RealPoint x) { return SquaredLength(x - shared[k]) <= kVertexRadius * kVertexRadius; };
            if ((close(p0) || close(p1)) && (close(q0) || close(q1))) return true;
        }
        return false;
    };
    // A segment of a against the segments of b near it, found through the
    // boxes of runs of b's segments first.
    const int32_t segmentsA = a.samples - 1, segmentsB = b.samples - 1;
    auto segmentConflicts = [&](int32_t i) {
        const RealBox ba = SegmentBox(sa[i], sa[i + 1]);
        if (!ba.Near(b.box)) return false;
        const int32_t from = self ? i + 2 : 0;
        for (int32_t c = from / kChunk; c * kChunk < segmentsB; ++c) {
            if (!ba.Near(chunks_[b.chunk0 + c])) continue;
            for (int32_t j = std::max(c * kChunk, from); j < std::min((c + 1) * kChunk, segmentsB); ++j) {
                if (!ba.Near(SegmentBox(sb[j], sb[j + 1]))) continue;
                // Parts of one piece close along it come close by nature too.
                const bool vertex = (sharedCount > 0 && nearShared(sa[i], sa[i + 1], sb[j], sb[j + 1])) ||
                                    (self && along[j] - along[i + 1] < 2.0 * kClearance);
                if (SegmentsConflict(sa[i], sa[i + 1], sb[j], sb[j + 1], vertex ? 0.0 : kClearance)) return true;
            }
        }
        return false;
    };
    for (int32_t c = 0; c * kChunk < segmentsA; ++c) {
        if (!chunks_[a.chunk0 + c].Near(b.box)) continue;
        for (int32_t i = c * kChunk; i < std::min((c + 1) * kChunk, segmentsA); ++i)
            if (segmentConflicts(i)) return true;
    }
    return false;
}

// Pieces near each other, one of them changed and one not along its loop
// edges, that cross.
void CContourBooleanEngine::SimpleLoopEmitter::MarkCrossings()
{
    std::vector<int32_t>& byX = work_.byX;
    byX.resize(pieces_.size());
    for (size_t i = 0; i < pieces_.size(); ++i) byX[i] = static_cast<int32_t>(i);
    std::sort(byX.begin(), byX.end(), [&](int32_t a, int32_t b) { return pieces_[a].box.xMin < pieces_[b].box.xMin; });
    for (size_t i = 0; i < byX.size(); ++i) {
        OutPiece& a = pieces_[byX[i]];
        if (a.dirty && IsCurve(a) && a.g.kind == BoolSegment::kCubic && !CubicKeepsClear(a.g) && PiecesConflict(a, a))
            a.conflict = true;
        for (size_t j = i + 1; j < byX.size() && pieces_[byX[j]].box.xMin <= a.box.xMax + kClearance; ++j) {
            OutPiece& b = pieces_[byX[j]];
            if (!(a.dirty || b.dirty) || (OnLoop(a) && OnLoop(b))) continue;
            if (!a.box.Near(b.box)) continue;
            if (PiecesConflict(a, b)) a.conflict = b.conflict = true;
        }
    }
}

// Every contour winds as its loop.
void CContourBooleanEngine::SimpleLoopEmitter::MarkWindings()
{
    std::vector<uint8_t>& loopDirty = work_.loopDirty;
    std::fill(loopDirty.begin(), loopDirty.end(), 0);
    for (const OutPiece& p : pieces_)
        if (p.dirty) loopDirty[p.loop] = 1;
    for (int32_t li = 0; li < loopCount_; ++li) {
        if (!loopDirty[li]) continue;
        double area = 0.0;
        int32_t count = 0;
        int32_t i = heads_[li];
        do {
            area += SegmentArea(pieces_[i].g);
            ++count;
            i = pieces_[i].next;
        } while (i != heads_[li]);
        const bool negative = (set_.loops[li].flags & CONTOUR_NEGATIVE) != 0;
        if (count < 2 || area == 0.0 || (area < 0.0) != negative) {
            i = heads_[li];
            do {
                pieces_[i].conflict = true;
                i = pieces_[i].next;
            } while (i != heads_[li]);
        }
    }
}

Sector CContourBooleanEngine::SimpleLoopEmitter::PieceSector(const OutPiece& p, bool atStart) const
{
    constexpr double kQuarterTurn = 1.5707963267948966, kFullTurn = 4.0 * kQuarterTurn;
    const RealPoint* s = samples_.data() + p.sample0;
    const int32_t n = p.samples;
    auto at = [&](int32_t k) { return atStart ? s[k] : s[n - 1 - k]; };
    const RealPoint vertex = at(0);
    RealPoint dir = atStart ? StartTangent(p.g) : EndTangent(p.g);
    const bool line = p.g.kind == BoolSegment::kLine;
    int32_t k = 1;
    if (dir.x == 0.0 && dir.y == 0.0) {
        while (k < n && at(k).x == vertex.x && at(k).y == vertex.y) ++k;
        if (k == n) return Sector{0.0, 0.0, true};
        dir = at(k) - vertex;
    }
    Sector sector;
    sector.lo = sector.hi = std::atan2(dir.y, dir.x);
    if (line) return sector;
    double angle = sector.lo;
    for (; k < n; ++k) {
        const RealPoint d = at(k) - vertex;
        if (d.x == 0.0 && d.y == 0.0) continue;
        const double turn = TurnAngle(dir, d);
        if (std::abs(turn) >= kQuarterTurn) return Sector{0.0, 0.0, true};
        angle += turn;
        dir = d;
        sector.lo = std::min(sector.lo, angle);
        sector.hi = std::max(sector.hi, angle);
        if (SquaredLength(d) > kFineRadius * kFineRadius) break;
    }
    sector.full = sector.hi - sector.lo >= kFullTurn;
    return sector;
}

// At every vertex, the two pieces meeting there leave it on the same sides of
// each other along their tangents as along their first samples (else they
// cross between), and near it in directions apart. At a vertex several loops
// share, the pieces leave in the order of the loop edges, by tangents and by
// samples, and their directions near it stay apart.
void CContourBooleanEngine::SimpleLoopEmitter::MarkVertexOrder()
{
    std::vector<End>& ends = work_.ends;
    ends.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(pieces_.size()); ++i) {
        const OutPiece& p = pieces_[i];
        const OutPiece& q = pieces_[p.prev];
        const int32_t v = FirstEdge(p).startVertex;
        const bool lines = OnLoop(p) && OnLoop(q);
        if (use_[v] < 2 && (!(p.dirty || q.dirty) || lines)) continue;
        const RealPoint* sp = samples_.data() + p.sample0;
        const RealPoint* sq = samples_.data() + q.sample0;
        const RealPoint tanOut = StartTangent(p.g), tanIn = EndTangent(q.g);
        const RealPoint secOut = sp[1] - sp[0], secIn = sq[q.samples - 2] - sq[q.samples - 1];
        const Sector outSector = PieceSector(p, true), inSector = PieceSector(q, false);
        if ((p.dirty || q.dirty) && !lines &&
            (!SameTurn(tanIn, tanOut, secIn, secOut) || SectorsMeet(inSector, outSector)))
            pieces_[i].conflict = pieces_[p.prev].conflict = true;
        if (use_[v] < 2) continue;
        const BoolEdge &out = FirstEdge(p), &in = LastEdge(q);
        ends.push_back(End{v, out.end - out.start, tanOut, secOut, i, outSector});
        ends.push_back(End{v, in.start - in.end, tanIn, secIn, p.prev, inSector});
    }
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
        if (a.vertex != b.vertex) return a.vertex < b.vertex;
        return DirectionBefore(a.loopDir.x, a.loopDir.y, b.loopDir.x, b.loopDir.y);
    });
    for (size_t g = 0; g < ends.size();) {
        size_t h = g;
        bool changed = false;
        for (; h < ends.size() && ends[h].vertex == ends[g].vertex; ++h)
            if (pieces_[ends[h].piece].dirty) changed = true;
        if (!changed) {
            g = h;
            continue;
        }
        int32_t tangentDescents = 0, sampleDescents = 0;
        for (size_t k = g; k < h; ++k) {
            const End &a = ends[k], &b = ends[k + 1 < h ? k + 1 : g];
            if (!RealDirectionBefore(a.tangent, b.tangent)) ++tangentDescents;
            if (!RealDirectionBefore(a.secant, b.secant)) ++sampleDescents;
        }
        if (h - g > 1 && (tangentDescents != 1 || sampleDescents != 1))
            for (size_t k = g; k < h; ++k) pieces_[ends[k].piece].conflict = true;
        for (size_t k = g; k < h; ++k) {
            const OutPiece& a = pieces_[ends[k].piece];
            for (size_t l = k + 1; l < h; ++l) {
                const OutPiece& b = pieces_[ends[l].piece];
                if (!(a.dirty || b.dirty) || (OnLoop(a) && OnLoop(b))) continue;
                if (SectorsMeet(ends[k].sector, ends[l].sector))
                    pieces_[ends[k].piece].conflict = pieces_[ends[l].piece].conflict = true;
            }
        }
        g = h;
    }
}

// Refinement: a run in conflict is split at its middle vertex, a single
// curve edge becomes straight; the pieces around them are measured anew.
// False when nothing was left to refine.
bool CContourBooleanEngine::SimpleLoopEmitter::Refine(int32_t round)
{
    std::vector<int32_t>& touched = work_.touched;
    for (OutPiece& p : pieces_) p.dirty = false;
    touched.clear();
    const int32_t before = static_cast<int32_t>(pieces_.size());
    for (int32_t i = 0; i < before; ++i) {
        if (!pieces_[i].conflict) continue;
        pieces_[i].conflict = false;
        if (!IsCurve(pieces_[i])) continue;
        if (pieces_[i].count > 1) {
            OutPiece half = pieces_[i];
            const int32_t h = pieces_[i].count / 2;
            const int32_t m = set_.loops[half.loop].edgeCount;
            half.first = (pieces_[i].first + h) % m;
            half.count = pieces_[i].count - h;
            half.prev = i;
            const int32_t j = static_cast<int32_t>(pieces_.size());
            pieces_.push_back(half);
            pieces_[i].count = h;
            pieces_[pieces_[i].next].prev = j;
            pieces_[i].next = j;
            touched.push_back(j);
        } else {
            pieces_[i].straight = true;
        }
        touched.push_back(i);
    }
    if (touched.empty()) return false;  // only straight pieces left in conflict: not expected
    // New start points around the refined pieces, then the segments that
    // start or end at them.
    const size_t refined = touched.size();
    for (size_t k = 0; k < refined; ++k) {
        touched.push_back(pieces_[touched[k]].next);
        touched.push_back(pieces_[touched[k]].prev);
    }
    for (int32_t i : touched) pieces_[i].start = VertexPoint(i);
    const size_t starts = touched.size();
    for (size_t k = 0; k < starts; ++k) touched.push_back(pieces_[touched[k]].prev);
    for (size_t k = 0; k < touched.size(); ++k) {
        OutPiece& p = pieces_[touched[k]];
        if (p.stamp == round) continue;
        p.stamp = round;
        const BoolSegment old = p.g;
        Geometry(p);
        bool same = k >= refined && old.kind == p.g.kind;
        for (int c = 0; c < 4 && same; ++c) same = old.p[c] == p.g.p[c];
        if (!same) {
            Sample(p);
            p.dirty = true;
        }
    }
    return true;
}

void CContourBooleanEngine::SimpleLoopEmitter::Emit(CBooleanShape& shape)
{
    pieces_.clear();
    samples_.clear();
    chunks_.clear();
    if (loopCount_ == 0) return;

    CountVertexUse();
    heads_.assign(static_cast<size_t>(loopCount_), -1);
    for (int32_t li = 0; li < loopCount_; ++li) BuildRuns(li);

    const int32_t total = static_cast<int32_t>(pieces_.size());
    for (int32_t i = 0; i < total; ++i) pieces_[i].start = VertexPoint(i);
    for (OutPiece& p : pieces_) {
        Geometry(p);
        Sample(p);
    }

    work_.loopDirty.resize(static_cast<size_t>(loopCount_));
    for (int32_t round = 0;; ++round) {
        MarkCrossings();
        MarkWindings();
        MarkVertexOrder();
        if (!Refine(round)) break;
    }

    for (int32_t li = 0; li < loopCount_; ++li) {
        int32_t i = heads_[li];
        shape.MoveToDoubled(pieces_[i].start);
        do {
            shape.AddSegment(pieces_[i].g);
            i = pieces_[i].next;
        } while (i != heads_[li]);
        shape.ClosePath();
    }
}

void CContourBooleanEngine::EmitSimpleLoops(LoopSet& set, CBooleanShape& shape)
{
    SimpleLoopEmitter(set, hot_.size()).Emit(shape);
}

}  // namespace morvane
