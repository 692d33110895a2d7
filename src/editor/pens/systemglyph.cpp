/*
 * Fetches one character's outline from a font and writes it to the sink with every contour
 * reversed. A polygon of lines and quadratic runs is flattened into point records, which are
 * replayed from last to first through CubicCurveBuilder. A polygon holding any cubic run is
 * instead cut into line and cubic pieces that are emitted backwards. Both ways first reduce the
 * coordinates to integers and shift them to the requested origin.
 */
#include "editor/pens/systemglyph.h"

#include <vector>

#include "geometry/pathsink.h"
#include "geometry/quadconvert.h"
#include "platform/systemfont.h"

namespace morvane {

namespace {

enum : uint16_t {
    POINT_ON_CURVE = 0x001,
    POINT_CONTOUR_START = 0x100,
};

struct PointRecord {
    IntPoint p;
    uint16_t flags = 0;
};

// The shift rounds towards minus infinity, so -1.5 becomes -2, and the offset is added afterwards.
IntPoint Whole(FixedPoint f, int32_t x, int32_t y)
{
    // The integer part of a 16.16 value (rounded down), as the value word.
    return IntPoint((f.x >> 16) + x, (f.y >> 16) + y);
}

bool HasCubicRuns(const OutlinePolygon& polygon)
{
    for (const OutlineCurve& c : polygon.curves)
        if (c.type == TT_PRIM_CSPLINE) return true;
    return false;
}

// A polygon with cubic runs (a PostScript-flavoured face), written backwards
// piece by piece: the builder only knows quadratic runs.
void WriteCubicPolygonReversed(CPathSink& sink, const OutlinePolygon& polygon, int32_t x, int32_t y)
{
    // One line or cubic in the font's own direction; c1 and c2 mean nothing when cubic is false.
    struct Piece {
        IntPoint from, c1, c2, to;
        bool cubic;
    };
    std::vector<Piece> pieces;
    IntPoint at = Whole(polygon.start, x, y);
    const IntPoint start = at;
    for (const OutlineCurve& curve : polygon.curves) {
        const size_t n = curve.points.size();
        if (curve.type == TT_PRIM_CSPLINE) {
            // Cubic points come in threes, two handles and an end point; an incomplete group at
            // the end is ignored.
            for (size_t i = 0; i + 2 < n; i += 3) {
                const IntPoint c1 = Whole(curve.points[i], x, y), c2 = Whole(curve.points[i + 1], x, y),
                               to = Whole(curve.points[i + 2], x, y);
                pieces.push_back({at, c1, c2, to, true});
                at = to;
            }
        } else if (curve.type == TT_PRIM_LINE) {
            for (const FixedPoint& f : curve.points) {
                const IntPoint to = Whole(f, x, y);
                pieces.push_back({at, {}, {}, to, false});
                at = to;
            }
        } else {
            // A quadratic run among cubic ones: its exact cubic pieces.
            for (size_t i = 0; i < n; ++i) {
                const IntPoint q = Whole(curve.points[i], x, y);
                if (i + 1 == n) break;
                const IntPoint next = Whole(curve.points[i + 1], x, y);
                // Between two neighbouring control points lies an implied on-curve point halfway.
                // Points q0, q1, end therefore give two pieces, one to the middle of q0 and q1 and
                // one from there to end.
                const IntPoint to = (i + 2 == n) ? next : IntPoint((q.x + next.x) / 2, (q.y + next.y) / 2);
                // A quadratic equals the cubic whose handles lie two thirds of the way from each
                // end to the control point. From 0 towards 100 that is 200 / 3 = 66, as integer
                // division drops the fraction.
                const IntPoint c1(at.x + (2 * (q.x - at.x)) / 3, at.y + (2 * (q.y - at.y)) / 3);
                const IntPoint c2(to.x + (2 * (q.x - to.x)) / 3, to.y + (2 * (q.y - to.y)) / 3);
                pieces.push_back({at, c1, c2, to, true});
                at = to;
            }
        }
    }
    // An open polygon gets its closing line here, so the last piece ends at the start point and
    // the reversed contour can begin there.
    if (at != start) pieces.push_back({at, {}, {}, start, false});
    if (pieces.empty()) return;
    sink.MoveTo(pieces.back().to);
    for (size_t i = pieces.size(); i-- > 0;) {
        // Going backwards swaps the ends and also the handles, so c2 comes before c1. The first
        // piece begins at the contour's start; when it is a line it is left to ClosePath, which
        // avoids a doubled node.
        const Piece& piece = pieces[i];
        if (piece.cubic)
            sink.CurveTo(CubicSegment(piece.to, piece.c2, piece.c1, piece.from));
        else if (i != 0 || piece.from != pieces.back().to)
            sink.LineTo(piece.from);
    }
    sink.ClosePath();
}

}  // namespace

int32_t CaptureSystemGlyphOutline(CPathSink& sink, const CSystemFont& font, uint8_t character, int32_t x, int32_t y)
{
    SystemGlyphOutline outline;
    if (!font.GetGlyphOutline(character, outline).Ok()) return 0;

    std::vector<PointRecord> records;
    records.reserve(1000);
    for (const OutlinePolygon& polygon : outline.polygons) {
        if (HasCubicRuns(polygon)) {
            WriteCubicPolygonReversed(sink, polygon, x, y);
            continue;
        }
        const size_t first = records.size();
        records.push_back({Whole(polygon.start, x, y), POINT_ON_CURVE | POINT_CONTOUR_START});
        for (const OutlineCurve& curve : polygon.curves) {
            const size_t n = curve.points.size();
            for (size_t i = 0; i < n; ++i) {
                // In a quadratic run only the last point lies on the curve; in a line run every
                // point does.
                const bool on = curve.type == TT_PRIM_LINE || i + 1 == n;
                records.push_back({Whole(curve.points[i], x, y), static_cast<uint16_t>(on ? POINT_ON_CURVE : 0)});
            }
        }
        // Replayed backwards, which reverses the contour.
        CubicCurveBuilder builder(sink);
        bool started = false;
        // The test comes before the decrement, so the record at first is visited too. The replay
        // starts with the end point of the last run, which is on the curve, and the record flagged
        // as contour start comes last and closes the contour.
        for (size_t i = records.size(); i-- > first;) {
            const PointRecord& r = records[i];
            if (!started) {
                builder.Start(r.p);
                started = true;
            } else {
                builder.AddPoint(r.p, (r.flags & POINT_ON_CURVE) ? 1 : 0);
            }
            if (r.flags & POINT_CONTOUR_START) {
                builder.Close();
                started = false;
            }
        }
        records.resize(first);
    }
    return outline.advance;
}

}  // namespace morvane
