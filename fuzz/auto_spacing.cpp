// Glyph profiles, automatic side bearings and automatic pair kerning on
// rasters and an outline read from arbitrary bytes. The input is a 10-byte
// header of parameters, two rasters (width, height, x min and y min as
// bytes, then as many bitmap bytes as the rasters take, or fewer where the
// input ends) and the outline's stored form for both glyphs of the pair.
// Every profile row must agree with a pixel-by-pixel walk and stay in the
// raster's width, the clamp may only lower blanks, and the operations must
// change nothing when they say so and keep their results in the bounds the
// parameters give; a copy kerned through a run's cache must end the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/autospacing.h"
#include "geometry/bounds.h"
#include "model/bytestream.h"
#include "model/glyph.h"
#include "model/mastercontext.h"

using namespace morvane;

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int16_t Short()
    {
        const uint8_t hi = Byte();
        return static_cast<int16_t>(static_cast<uint16_t>(hi << 8 | Byte()));
    }
};

SpacingRaster ReadRaster(Reader& in)
{
    SpacingRaster raster;
    const int32_t w = in.Byte();
    const int32_t n = in.Byte() % 64;
    raster.box.xMin = static_cast<int8_t>(in.Byte());
    raster.box.yMin = static_cast<int8_t>(in.Byte());
    raster.box.xMax = static_cast<int16_t>(raster.box.xMin + w);
    raster.box.yMax = static_cast<int16_t>(raster.box.yMin + n);
    const size_t want = GlyphProfile::RowBytes(w) * static_cast<size_t>(n + 1);
    const size_t take = std::min(want, in.size - in.at);
    raster.bits.assign(in.data + in.at, in.data + in.at + take);
    in.at += take;
    return raster;
}

bool Ink(const SpacingRaster& raster, size_t stride, int32_t r, int32_t k)
{
    return !((raster.bits[static_cast<size_t>(r) * stride + static_cast<size_t>(k / 8)] >> (7 - k % 8)) & 1u);
}

void CheckProfile(const SpacingRaster& raster)
{
    GlyphProfile profile;
    if (!profile.Attach(raster.bits.data(), raster.bits.size(), raster.box)) return;
    profile.ScanAllRows();
    const int32_t w = profile.Width();
    const size_t stride = GlyphProfile::RowBytes(w);
    std::vector<ProfileRow> scanned;
    for (int32_t r = 0; r < profile.RowCount(); ++r) {
        int32_t first = -1, last = -1;
        for (int32_t k = 0; k <= w; ++k)
            if (Ink(raster, stride, r, k)) {
                if (first < 0) first = k;
                last = k;
            }
        const ProfileRow& row = profile.Row(r);
        const int32_t left = first < 0 ? w : first;
        const int32_t right = first < 0 ? w - 1 : w - last - 1;
        if (row.leftBlank != left || row.rightBlank != right) std::abort();
        scanned.push_back(row);
    }
    profile.ClampLeftBlanks(0);
    profile.ClampRightBlanks(0);
    for (int32_t r = 0; r < profile.RowCount(); ++r) {
        const ProfileRow& row = profile.Row(r);
        const ProfileRow& was = scanned[static_cast<size_t>(r)];
        if (row.leftBlank > was.leftBlank || row.rightBlank > was.rightBlank) std::abort();
        if (row.leftBlank < 0 || row.rightBlank < -1) std::abort();
    }
}

struct GlyphState {
    ShortBox bounds;
    ShortPoint advance;
    int32_t pairs;
    int32_t value;
};

GlyphState State(const CGlyph& glyph, int32_t master)
{
    CMasterContext context;
    context.masterIndex = master;
    GlyphState s;
    ComputeBounds(glyph, context, s.bounds, GlyphList());
    s.advance = glyph.Advance(master);
    s.pairs = glyph.KernPairCount();
    s.value = glyph.KernValue(context, 1);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10 || size > (1 << 15)) return 0;
    Reader in{data, size};
    const uint8_t flags = in.Byte();
    AutoMetricsParams metrics;
    // -32768 is left out: a bounds box cannot hold it.
    metrics.leftSpace = std::max<int32_t>(in.Short(), -0x7FFF);
    metrics.rightSpace = std::max<int32_t>(in.Short(), -0x7FFF);
    const uint8_t tolerance = in.Byte();
    metrics.keepTolerance = (flags & 1) ? tolerance / 255.0 : 0.0;
    metrics.inflate = in.Byte() / 64.0 - 0.5;
    AutoKerningParams kerning;
    kerning.whiteSpace = in.Short();
    kerning.keepTolerance = metrics.keepTolerance;
    kerning.allowPositive = flags & 2;
    kerning.minimumValue = in.Byte();
    const SpacingRaster rasters[2] = {ReadRaster(in), ReadRaster(in)};
    CheckProfile(rasters[0]);
    CheckProfile(rasters[1]);

    CByteStream stream;
    stream.AttachReadOnly(data + in.at, static_cast<int32_t>(size - in.at));
    COutline outline;
    if (!outline.ReadFromStream(stream) || outline.NodeCount() > 2000) return 0;
    // Nodes of no kind carry no points to shift.
    for (int32_t i = 0; i < outline.NodeCount(); ++i)
        if (outline.NodeAt(i)->PointCount() == 0) return 0;
    CGlyph left(outline.MasterCount());
    CGlyph right(outline.MasterCount());
    left.CopyNodes(outline);
    right.CopyNodes(outline);
    const int32_t master = (flags >> 4) % outline.MasterCount();
    left.SetAdvance(master, ShortPoint(static_cast<int16_t>(in.Short()), 0));
    if (flags & 4) left.SetKernValue(1, static_cast<int8_t>(flags), master, 0);
    // A copy of the left glyph is kerned through a run's cache.
    CGlyph copy(outline.MasterCount());
    copy.CopyNodes(outline);
    copy.SetAdvance(master, left.Advance(master));
    if (flags & 4) copy.SetKernValue(1, static_cast<int8_t>(flags), master, 0);
    CGlyph* list[] = {&left, &right};
    const GlyphList glyphs(list, 2);
    const SpacingRenderer render = [&](const CGlyph& glyph, int32_t, const GlyphList&, SpacingRaster& out) {
        const SpacingRaster& r = rasters[&glyph == &right ? 1 : 0];
        if (r.bits.empty()) return false;
        out = r;
        return true;
    };

    const GlyphState before = State(left, master);
    const int32_t kerned = AutoKernPair(&left, 1, kerning, master, glyphs, render);
    const GlyphState kernedState = State(left, master);
    if (kerned != 0 && kerned != 1) std::abort();
    SpacingCache cache(render);
    if (AutoKernPair(&copy, 1, kerning, master, glyphs, cache) != kerned) std::abort();
    if (State(copy, master).value != kernedState.value || State(copy, master).pairs != kernedState.pairs) std::abort();
    if (kerned == 0 && (kernedState.pairs != before.pairs || kernedState.value != before.value)) std::abort();
    if (kerned == 1) {
        const int32_t v = kernedState.value;
        if (!kerning.allowPositive && v > 0) std::abort();
        if (v != 0 && std::abs(v) < kerning.minimumValue) std::abort();
    }

    const int32_t spaced = AutoMetricsForGlyph(&left, metrics, master, glyphs, render);
    const GlyphState after = State(left, master);
    if (spaced != 0 && spaced != 1) std::abort();
    const bool nothingToMeasure = left.NodeCount() == 0;
    if ((spaced == 0 || nothingToMeasure) && (after.bounds != kernedState.bounds || after.advance != kernedState.advance))
        std::abort();
    if (spaced == 1 && !nothingToMeasure) {
        const int32_t width = after.bounds.xMax - after.bounds.xMin;
        const int32_t rsb = after.advance.x - after.bounds.xMax;
        if (width != kernedState.bounds.xMax - kernedState.bounds.xMin) std::abort();
        if (metrics.inflate <= 0 && (after.bounds.xMin != metrics.leftSpace || rsb != metrics.rightSpace)) std::abort();
        if (metrics.leftSpace >= 0 && after.bounds.xMin < 0) std::abort();
        if (metrics.rightSpace >= 0 && rsb < 0) std::abort();
    }
    return 0;
}
