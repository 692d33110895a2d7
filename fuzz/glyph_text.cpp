// The metrics window's glyph text: arbitrary bytes (the first one the '@'
// value and the maximum) parsed against a small font with glyphs in a few
// slots. Every index written must name a glyph or be the '@' value, and the
// positions must rise within the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/font.h"
#include "model/fontutil.h"

using namespace morvane;

namespace {

const CFontObject& Font()
{
    static const CFontObject* font = [] {
        auto* f = new CFontObject();
        f->encoding = std::make_unique<CEncodingVector>();
        f->encoding->LoadText("head\nA 65\nB 66\nslash 47\nat 64\n");
        static const std::string longName(39, 'n');
        for (const char* name : {"A", "B", "slash", "at", "unencoded", longName.c_str()}) {
            auto g = std::make_unique<CGlyph>();
            g->SetName(name);
            f->glyphs.Append(std::move(g));
        }
        f->RebuildSlots();
        return f;
    }();
    return *font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096) return 0;
    const int32_t atValue = data[0] & 0x80 ? -1 : data[0];
    const int32_t maximum = data[0] & 0x3F;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<int32_t> out(static_cast<size_t>(maximum) + 1, -7), positions(static_cast<size_t>(maximum) + 2, -7);
    const int32_t n = ParseGlyphText(out.data(), maximum, text.c_str(), Font(), positions.data(), atValue);
    if (n < 0 || n > maximum || out[static_cast<size_t>(maximum)] != -7) std::abort();
    if (positions[static_cast<size_t>(maximum) + 1] != -7) std::abort();
    const int32_t length = static_cast<int32_t>(std::strlen(text.c_str()));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t g = out[static_cast<size_t>(i)];
        if (g != atValue && !Font().GlyphAt(g)) std::abort();
        if (positions[static_cast<size_t>(i)] < (i ? positions[static_cast<size_t>(i) - 1] + 1 : 0)) std::abort();
    }
    if (n > 0 && positions[static_cast<size_t>(n)] != length) std::abort();
    return 0;
}
