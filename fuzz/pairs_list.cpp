// A kerning pairs list: arbitrary bytes read as a list against a small font
// of boxes, every glyph rendered as its box. The run must end, set only
// pairs whose glyphs both exist, and leave no more valued pairs than the
// maximum nor any below the minimum value.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "geometry/bounds.h"
#include "metrics/autospacingruns.h"
#include "model/font.h"
#include "model/mastercontext.h"

using namespace morvane;

namespace {

void AddNode(CGlyph& glyph, uint16_t header, ShortPoint p)
{
    NodeBuffer b;
    OutlineNode* node = b.Set(header, 1);
    node->Points()[0] = p;
    glyph.AppendNode(node);
}

std::unique_ptr<CFontObject> BoxesFont()
{
    auto font = std::make_unique<CFontObject>();
    font->encoding = std::make_unique<CEncodingVector>();
    font->encoding->LoadText("head\nA 65\nB 66\nslash 47\nat 64\nempty 69\n");
    int16_t width = 100;
    for (const char* name : {"A", "B", "slash", "at", "empty"}) {
        auto g = std::make_unique<CGlyph>();
        g->SetName(name);
        if (std::string(name) != "empty") {
            AddNode(*g, NODE_MOVE, ShortPoint(20, 0));
            AddNode(*g, NODE_LINE, ShortPoint(static_cast<int16_t>(20 + width), 0));
            AddNode(*g, NODE_LINE, ShortPoint(static_cast<int16_t>(20 + width), 300));
            AddNode(*g, NODE_LINE, ShortPoint(20, 300));
        }
        g->SetAdvance(0, ShortPoint(static_cast<int16_t>(width + 40), 0));
        width = static_cast<int16_t>(width + 30);
        font->glyphs.Append(std::move(g));
    }
    font->RebuildSlots();
    return font;
}

// A box's raster at half scale: all ink over its bounds.
bool RenderBox(const CGlyph& glyph, int32_t, const GlyphList&, SpacingRaster& raster)
{
    CMasterContext context;
    ShortBox box;
    ComputeBounds(glyph, context, box, GlyphList());
    if (box.xMax < box.xMin) return false;
    raster.box = ShortBox{static_cast<int16_t>(box.xMin / 2), 0, static_cast<int16_t>(box.xMax / 2), 150};
    raster.bits.assign(GlyphProfile::RowBytes(raster.box.xMax - raster.box.xMin) * 151, 0x00);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 8192) return 0;
    std::unique_ptr<CFontObject> font = BoxesFont();
    AutoKerningParams params;
    params.whiteSpace = data[0];
    params.maximumPairs = data[1] & 0x0F;
    params.minimumValue = data[1] >> 4;
    params.allowPositive = data[0] & 1;
    params.keepTolerance = (data[1] & 0x80) ? 0.1 : 0.0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    const int32_t set = AutoKernPairsList(*font, in, params, 0, RenderBox, nullptr);
    if (set < 0) std::abort();
    int32_t valued = 0;
    for (int32_t g = 0; g < font->GlyphCount(); ++g) {
        const CGlyph& glyph = *font->GlyphAt(g);
        for (int32_t p = 0; p < glyph.KernPairCount(); ++p) {
            const int32_t value = glyph.KernValueAt(p, 0);
            if (value == 0) continue;
            ++valued;
            if (!font->GlyphAt(glyph.KernKeys().Get(p)) || std::abs(value) < params.minimumValue) std::abort();
            if (params.allowPositive == 0 && value > 0) std::abort();
        }
    }
    if (valued > params.maximumPairs) std::abort();
    return 0;
}
