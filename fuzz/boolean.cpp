// Feeds small outlines made from arbitrary bytes through Remove Overlap,
// Union and Subtract, and checks the result: the operation succeeds (or
// reports a code and leaves the outline as it was), every result contour
// is closed, the swept edges never cross, the kept loops are simple, and
// the written result (curves sampled) neither crosses nor winds against
// its loops.
//
// Bytes: a flags byte, then per node a kind byte (0 move, 1 line, 2 curve,
// 3 quadratic off-curve) and its points as two signed bytes each, scaled
// by a shift taken from the flags byte (so that coordinates near and past
// the engine's limit of 8192 occur).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/boolean.h"
#include "geometry/booleanops.h"
#include "geometry/outlinewalk.h"
#include "geometry/sinks.h"
#include "model/outline.h"
#include "../tests/geometry/boolean_helpers.h"

using namespace morvane;

namespace {

int64_t Orient(IntPoint a, IntPoint b, IntPoint c)
{
    return (int64_t{b.x} - a.x) * (int64_t{c.y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{c.x} - a.x);
}

bool OnSegment(IntPoint p, IntPoint a, IntPoint b)
{
    return Orient(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Two swept edges: disjoint, sharing an end, or the same piece.
void CheckPair(IntPoint a, IntPoint b, IntPoint c, IntPoint d)
{
    if ((a == c && b == d) || (a == d && b == c)) return;
    const int64_t o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (o1 && o2 && o3 && o4 && (o1 > 0) != (o2 > 0) && (o3 > 0) != (o4 > 0)) std::abort();
    for (IntPoint p : {c, d})
        if (!(p == a) && !(p == b) && OnSegment(p, a, b)) std::abort();
    for (IntPoint p : {a, b})
        if (!(p == c) && !(p == d) && OnSegment(p, c, d)) std::abort();
}

void CheckEngine(CContourBooleanEngine& engine)
{
    const std::vector<BoolEdge>& e = engine.SweptEdges();
    if (e.size() <= 400)
        for (size_t i = 0; i < e.size(); ++i)
            for (size_t j = i + 1; j < e.size(); ++j) CheckPair(e[i].start, e[i].end, e[j].start, e[j].end);
    for (const std::vector<IntPoint>& loop : engine.ResultPolygons())
        for (size_t i = 0; i < loop.size(); ++i)
            for (size_t j = i + 1; j < loop.size(); ++j)
                if (loop[i] == loop[j]) std::abort();
    for (const CBooleanShape* shape : {&engine.Kept(), &engine.Dropped()}) {
        for (const BoolShapeContour* c = shape->Contours(); c; c = c->next) {
            const BoolSegment* s = c->first;
            if (!s) continue;
            while (s->next) {
                if (!(s->EndPoint() == s->next->StartPoint())) std::abort();
                s = s->next;
            }
            if (!(s->EndPoint() == c->first->StartPoint())) std::abort();
        }
    }
}

// The written result (curves sampled) neither crosses itself nor winds
// against the engine's loops.
void CheckWritten(const CContourBooleanEngine& engine)
{
    COutline result;
    const std::string fault = testing::CheckWrittenResult(engine, result);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
}

void Read(const uint8_t* data, size_t size, int shift, COutline& outline)
{
    size_t i = 0;
    auto coordinate = [&]() { return static_cast<int32_t>(static_cast<int8_t>(data[i++])) * (1 << shift); };
    while (i < size && outline.NodeCount() < 64) {
        const uint8_t kind = data[i++] & 3;
        const int points = kind == 2 ? 3 : 1;
        if (size - i < static_cast<size_t>(2 * points)) break;
        static const uint16_t types[] = {NODE_MOVE, NODE_LINE, NODE_CURVE, NODE_QOFFCURVE};
        uint16_t type = types[kind];
        if (outline.NodeCount() == 0) type = NODE_MOVE;
        NodeBuffer b;
        OutlineNode* node = b.Set(type, 1);
        IntPoint p[3];
        for (int k = 0; k < points; ++k) {
            p[k].x = coordinate();
            p[k].y = coordinate();
        }
        // A curve node stores its end point first.
        if (kind == 2) std::swap(p[0], p[2]);
        for (int k = 0; k < points; ++k) node->Point(k, 0, 1) = NarrowPoint(p[k]);
        outline.AppendNode(node);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    const int shift = flags >> 5;  // 0 .. 7: up to 127 * 128
    const size_t half = 1 + (size - 1) / 2;
    COutline a, b;
    Read(data + 1, half - 1, shift, a);
    Read(data + half, size - half, shift, b);

    // Remove Overlap on the outline: success, or a code with the outline
    // untouched.
    {
        COutline copy;
        copy.CopyNodes(a);
        std::vector<uint8_t> before(a.Buffer(), a.Buffer() + a.Used());
        const int32_t code = RemoveOverlap(copy, 0, flags & 3);
        if (code != 0 && (copy.Used() != a.Used() || std::memcmp(copy.Buffer(), before.data(), before.size()) != 0))
            std::abort();
        if (code != 0 && code != GEOM_ERR_COORD_RANGE) std::abort();
        if (code == 0) {
            // The result goes through the engine again cleanly.
            CContourBooleanEngine again;
            again.KeepResultPolygons(true);
            WalkToPen(copy, again, 0);
            if (again.RemoveOverlap(2) != 0) std::abort();
            CheckEngine(again);
            CheckWritten(again);
        }
    }
    {
        CContourBooleanEngine engine;
        engine.KeepResultPolygons(true);
        WalkToPen(a, engine, 0);
        if (engine.RemoveOverlap(flags & 3) == 0) {
            CheckEngine(engine);
            CheckWritten(engine);
        }
    }
    for (int op = 0; op < 2; ++op) {
        CContourBooleanEngine ea, eb;
        ea.KeepResultPolygons(true);
        WalkToPen(a, ea, 0);
        WalkToPen(b, eb, 0);
        const int32_t code = op ? ea.Subtract(eb, flags & 3) : ea.Union(eb, flags & 3);
        if (code != 0 && code != GEOM_ERR_COORD_RANGE) std::abort();
        // The result stays readable when the other engine records again.
        eb.BeginPath();
        if (code == 0) CheckEngine(ea);
        if (code == 0) CheckWritten(ea);
    }
    return 0;
}
