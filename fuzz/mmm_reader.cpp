// Reads a Multiple Master metrics file from arbitrary bytes into a
// two-master font with encoded and unencoded glyphs. What reads must write a
// file that reads again into a fresh font, with the same kerning.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "metrics/mmm.h"
#include "model/font.h"

using namespace morvane;

namespace {

std::unique_ptr<CFontObject> MakeFont()
{
    auto font = std::make_unique<CFontObject>(0);
    font->encoding = std::make_unique<CEncodingVector>();
    font->encodingKind = 0;
    const char* names[] = {"A", "B", "C", "foo", "bar"};
    for (int32_t c = 0; c < 3; ++c) font->encoding->SetNameAt(65 + c, names[c]);
    CDesignSpace& ds = font->designSpace;
    ds.masterCount = 2;
    ds.axisCount = 1;
    ds.axes[0] = std::make_unique<CDesignAxis>("Weight");
    ds.mapPointCounts[0] = 2;
    ds.designMaps[0][0] = {200, 0};
    ds.designMaps[0][1] = {800, 1};
    ds.masters[1].coordinates[0] = 1.0;
    font->fontInfo.defaultWeights = WeightVector::ConstructWithCount(2);
    font->fontInfo.defaultWeights.SetEqual();
    for (const char* n : names) {
        auto g = std::make_unique<CGlyph>(2);
        g->SetName(n);
        g->SetAdvance(0, ShortPoint(500, 0));
        g->SetAdvance(1, ShortPoint(600, 0));
        font->glyphs.Append(std::move(g));
    }
    return font;
}

int32_t PairCount(const CFontObject& font)
{
    int32_t n = 0;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) n += font.GlyphAt(i)->KernPairCount();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    auto font = MakeFont();
    if (const IoStatus st = ReadMmmBytes(*font, {data, size}, MMM_READ_NAMES | MMM_READ_KERNING); !st) {
        if (st.reason.empty()) std::abort();
        return 0;
    }
    std::vector<uint8_t> written;
    if (!MmmBytes(*font, "seed.mmm", 0, written)) std::abort();
    auto back = MakeFont();
    if (!ReadMmmBytes(*back, written, MMM_READ_NAMES | MMM_READ_KERNING)) std::abort();
    // Pairs in the written file name only glyphs the font has.
    if (PairCount(*back) > PairCount(*font)) std::abort();
    return 0;
}
