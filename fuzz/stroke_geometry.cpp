// Draws strokes made from arbitrary bytes with both nibs and sends them
// through the boolean engine, united with themselves and with a square, as
// the drawing pens commit them. The geometry writes only closed contours
// (the round dot included), and reports 1 exactly when it wrote something;
// the engine either succeeds, with every result contour closed, simple and
// wound as its loop, or refuses the stroke with its coordinate-range code.
//
// Bytes: a style byte (bit 0 round nib, bit 1 straight segments, bits 2-3
// join, bits 4-5 cap, bits 6-7 a scale shift), the half width, the nib
// angle, then per point two signed bytes moving the pen from the point
// before (scaled by the shift, so that strokes reach past the engine's
// coordinate limit).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../tests/geometry/boolean_helpers.h"
#include "geometry/boolean.h"
#include "geometry/sinks.h"
#include "geometry/strokegeometry.h"

using namespace morvane;

namespace {

// Checks the order of the sink calls: every contour is opened by MoveTo,
// has pieces only while open, and is ended by ClosePath.
class ContourOrderSink : public CPathSink {
public:
    void BeginPath() override { std::abort(); }
    void MoveTo(const IntPoint&) override
    {
        if (open_) std::abort();
        open_ = true;
        ++contours;
    }
    void QuadTo(const QuadSegment&, int) override { std::abort(); }
    void CurveTo(const CubicSegment&) override { Piece(); }
    void LineTo(const IntPoint&) override { Piece(); }
    void ClosePath() override
    {
        if (!open_) std::abort();
        open_ = false;
    }
    int EndPath() override
    {
        std::abort();
        return 0;
    }
    bool Open() const { return open_; }

    int contours = 0;

private:
    void Piece()
    {
        if (!open_) std::abort();
    }
    bool open_ = false;
};

void CheckResult(CContourBooleanEngine& engine)
{
    for (const BoolShapeContour* c = engine.Kept().Contours(); c; c = c->next) {
        const BoolSegment* s = c->first;
        if (!s) continue;
        for (; s->next; s = s->next)
            if (!(s->EndPoint() == s->next->StartPoint())) std::abort();
        if (!(s->EndPoint() == c->first->StartPoint())) std::abort();
    }
    COutline result;
    const std::string fault = testing::CheckWrittenResult(engine, result);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
}

void Record(CContourBooleanEngine& engine, CStrokeGeometry& stroke)
{
    engine.BeginPath();
    stroke.WriteTo(engine);
    engine.EndPath();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const uint8_t style = data[0];
    const int shift = style >> 6;  // deltas of up to 127 * 64
    std::unique_ptr<CStrokeGeometry> stroke;
    if (style & 1) {
        auto round = std::make_unique<CRoundStroke>();
        round->SetStyles((style >> 2) & 3, (style >> 4) & 3);
        stroke = std::move(round);
    } else {
        auto nib = std::make_unique<CNibStroke>();
        const double angle = data[2] * (3.14159265358979 / 128.0);
        nib->SetNib(std::sin(angle), std::cos(angle));
        stroke = std::move(nib);
    }
    stroke->SetStraightSegments(style & 2);
    stroke->SetHalfWidth(data[1] / 2);
    IntPoint p;
    int32_t points = 0;
    for (size_t i = 3; i + 1 < size && points < 200; i += 2, ++points) {
        p = p + IntPoint(static_cast<int8_t>(data[i]) * (1 << shift), static_cast<int8_t>(data[i + 1]) * (1 << shift));
        if (points == 0)
            stroke->Begin(p);
        else
            stroke->AddPoint(p);
    }

    ContourOrderSink order;
    const int wrote = stroke->WriteTo(order);
    if (order.Open() || wrote != (order.contours > 0 ? 1 : 0)) std::abort();
    // Writing does not change the stroke: a second walk gives the same.
    ContourOrderSink again;
    if (stroke->WriteTo(again) != wrote || again.contours != order.contours) std::abort();

    // United with itself, and with a square, as a drawing commits.
    for (int withSquare = 0; withSquare < 2; ++withSquare) {
        CContourBooleanEngine glyph, shape;
        glyph.KeepResultPolygons(true);
        if (withSquare) {
            glyph.BeginPath();
            glyph.MoveTo(IntPoint(-200, -200));
            glyph.LineTo(IntPoint(200, -200));
            glyph.LineTo(IntPoint(200, 200));
            glyph.LineTo(IntPoint(-200, 200));
            glyph.ClosePath();
            glyph.EndPath();
        } else {
            Record(glyph, *stroke);
        }
        Record(shape, *stroke);
        const int32_t code = glyph.Union(shape, OVERLAP_FIX_ORIENTATION);
        if (code != 0 && code != GEOM_ERR_COORD_RANGE) std::abort();
        if (code == 0) CheckResult(glyph);
    }
    return 0;
}
