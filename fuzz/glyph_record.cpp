// Reads a glyph record (and a background block) from arbitrary bytes. What
// was read, whole or in part, must write a record that reads back to itself;
// then the glyph operations run on it: copies, instances, the hint check,
// kerning, decomposition against a font holding the glyph, and the contour
// operations.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/contours.h"
#include "model/bytestream.h"
#include "model/glyph.h"
#include "model/mastercontext.h"

using namespace morvane;

namespace {

std::vector<uint8_t> Record(const CGlyph& g)
{
    CByteStream s;
    s.SetGrowable(true);
    if (!g.WriteRecord(s)) std::abort();
    return {s.Data(), s.Data() + s.Tell()};
}

void ReadBack(CGlyph& g, const std::vector<uint8_t>& bytes)
{
    CByteStream in;
    in.AttachReadOnly(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (g.ReadRecord(in) != 1) std::abort();
}

void Exercise(CGlyph& g, const uint8_t* data, size_t size)
{
    std::unique_ptr<CGlyph> copy = CGlyph::ConstructCopy(&g);
    if (Record(*copy) != Record(g)) std::abort();

    WeightVector w = WeightVector::ConstructWithCount(g.MasterCount());
    w.SetEqual();
    std::unique_ptr<CGlyph> blend = CGlyph::ConstructInstance(&g, -1, &w);
    std::unique_ptr<CGlyph> master = CGlyph::ConstructInstance(&g, g.MasterCount() - 1, nullptr);
    Record(*blend);
    Record(*master);

    g.UpdateHintStatus();
    CMasterContext ctx;
    ctx.masterIndex = -1;
    ctx.weights = &w;
    for (int32_t i = 0; i < g.KernPairCount(); ++i) g.KernValue(ctx, g.KernKeys().Get(i));

    // A font of the glyph, its copy and its instance.
    CGlyph* font[] = {&g, copy.get(), blend.get()};
    const GlyphList list(font, 3);
    copy->DecomposeAll(list);
    g.SwapGlyphReferences(0, 1);
    g.RemoveGlyphRangeReferences(1, 1, list, GLYPH_REFS_DECOMPOSE);

    // Contour operations driven by the input's bytes.
    const int32_t n = g.NodeCount();
    if (n == 0) return;
    for (size_t i = 0; i < size && i < 16; ++i) {
        const int32_t node = data[i] % n;
        switch (data[i] % 6) {
        case 0:
            SetContourStart(g, node);
            break;
        case 1:
            ReverseContour(g, node);
            break;
        case 2:
            MoveContour(g, node, static_cast<int32_t>(data[i] / 6) % 4 - 1);
            break;
        case 3:
            CopySelection(g);
            break;
        case 4:
            g.SelectAllNodes();
            break;
        default:
            DeleteContour(g, node);
            break;
        }
        if (g.NodeCount() == 0) break;
    }
    Record(g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    {
        CByteStream in;
        in.AttachReadOnly(data, static_cast<int32_t>(size));
        CGlyph g;
        g.ReadRecord(in);
        const std::vector<uint8_t> first = Record(g);
        CGlyph back;
        ReadBack(back, first);
        if (Record(back) != first) std::abort();
        Exercise(g, data, size);
    }
    {
        CByteStream in;
        in.AttachReadOnly(data, static_cast<int32_t>(size));
        CGlyph g;
        if (g.ReadBackground(in)) {
            CByteStream out;
            out.SetGrowable(true);
            if (g.HasBackground() && !g.WriteBackground(out)) std::abort();
        }
    }
    return 0;
}
