// Reads the hints, links and guides blobs from arbitrary bytes (the first
// byte picks the master count), writes back what was accepted and checks it
// reads to itself, then runs the link and hit-test operations on what was read
// over a small outline, including stale node indices and blended contexts.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/bytestream.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/outline.h"
#include "model/viewflags.h"

using namespace morvane;

namespace {

// What a reader accepted writes to a form that reads back to itself.
template <typename Set, typename Write, typename Read>
void CheckStable(const Set& set, int32_t masters, Write write, Read read)
{
    CByteStream first;
    first.SetGrowable(true);
    write(set, first);
    CByteStream in;
    in.AttachReadOnly(first.Data(), first.Tell());
    Set back(masters);
    if (!read(back, in) || !in.AtEnd()) std::abort();
    CByteStream second;
    second.SetGrowable(true);
    write(back, second);
    if (second.Tell() != first.Tell() || (first.Tell() && std::memcmp(first.Data(), second.Data(), static_cast<size_t>(first.Tell())) != 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20)) return 0;
    const int32_t masters = 1 + data[0] % 16;
    CByteStream in;
    in.AttachReadOnly(data + 1, static_cast<int32_t>(size - 1));

    CHintSet hints(masters);
    CGuideSet guides(masters);
    if (hints.ReadHints(in))
        CheckStable(hints, masters, [](const CHintSet& h, CByteStream& o) { h.WriteHints(o); },
                    [](CHintSet& h, CByteStream& i) { return h.ReadHints(i); });
    if (hints.ReadLinks(in))
        CheckStable(hints, masters, [](const CHintSet& h, CByteStream& o) { h.WriteLinks(o); },
                    [](CHintSet& h, CByteStream& i) { return h.ReadLinks(i); });
    if (guides.Read(in))
        CheckStable(guides, masters, [](const CGuideSet& g, CByteStream& o) { g.Write(o); },
                    [](CGuideSet& g, CByteStream& i) { return g.Read(i); });

    // A small outline for the links to name (some of them stale).
    COutline glyph(masters);
    NodeBuffer b;
    for (int16_t i = 0; i < 6; ++i) {
        OutlineNode* n = b.Set(i == 0 ? NODE_MOVE : (i == 3 ? NODE_CURVE : NODE_LINE), masters);
        for (int32_t p = 0; p < n->PointCount() * masters; ++p) n->Points()[p] = ShortPoint(static_cast<int16_t>(i * 10), static_cast<int16_t>(i * 50 % 120));
        glyph.AppendNode(n);
    }

    CDynArray<CollectedHintRow> h, v;
    hints.CollectHints(&glyph, h, v);
    hints.CheckReplacement(h.Count(), v.Count());

    WeightVector w = WeightVector::ConstructWithCount(masters);
    w.SetEqual();
    CMasterContext c;
    c.viewFlags = VIEW_HINTS | VIEW_GUIDES;
    CDynArray<ShortPoint> points;
    points.AppendValue(ShortPoint(1, 2));
    for (int32_t master : {-1, 0, masters - 1, masters}) {
        c.masterIndex = master;
        c.weights = master == -1 ? &w : nullptr;
        for (int32_t axis : {1, 2}) {
            hints.HitTestHints(c, 3, ShortPoint(10, 50).Packed(), axis);
            hints.HitTestLinks(c, glyph, 3, ShortPoint(10, 50).Packed(), axis);
            hints.HitTestLinksAt(c, points, 3, ShortPoint(10, 50).Packed(), axis);
            guides.HitTest(c, 3, ShortPoint(10, 50).Packed(), axis);
        }
    }
    if (points.Count() != 1) std::abort();

    CHintSet merged(masters);
    merged.Hints(1).AppendValue(HintPair(1, 2));
    merged.MergeHints(hints, 6);
    hints.SaveLinks(glyph);
    hints.RestoreLinks(glyph);
    for (int32_t axis : {1, 2}) {
        while (hints.Links(axis) && hints.Links(axis)->Count() > 0) hints.ConvertLinkToHint(glyph, 0, axis);
        for (int32_t i = 0; i < hints.Hints(axis).Count() && i < 8; ++i) hints.ConvertHintToLink(glyph, i, axis, false);
    }
    CHintSet inst;
    inst.ConstructInstance(merged, -1, &w);
    CGuideSet ginst;
    ginst.ConstructInstance(guides, -1, &w);
    return 0;
}
