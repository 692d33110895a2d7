// Reads a native font document from arbitrary bytes. A document that reads
// must write one that reads back and writes the same bytes again; then the
// font's slots are laid out and its glyphs looked up, as an opened document's
// are.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/font.h"
#include "native/docreader.h"
#include "native/docwriter.h"

using namespace morvane;

namespace {

std::vector<uint8_t> Write(CFontObject& font)
{
    std::vector<uint8_t> bytes;
    CFontDocWriter writer(&bytes, 2);
    if (writer.Write(font) != 1) std::abort();
    return bytes;
}

std::unique_ptr<CFontObject> Read(const uint8_t* data, size_t size)
{
    CFontDocReader reader(data, size, 1);
    auto font = std::make_unique<CFontObject>();
    std::unique_ptr<CFontObject> second;
    if (reader.Read(*font, second) != 1) return nullptr;
    return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    std::unique_ptr<CFontObject> font = Read(data, size);
    if (!font) return 0;

    const std::vector<uint8_t> first = Write(*font);
    std::unique_ptr<CFontObject> back = Read(first.data(), first.size());
    if (!back || Write(*back) != first) std::abort();

    font->RebuildSlots();
    for (int32_t slot = 0; slot <= font->LastSlot(); ++slot) {
        const CGlyph* glyph = font->GlyphAtSlot(slot);
        if (glyph && glyph->Name() && !font->FindGlyph(glyph->Name())) std::abort();
    }
    return 0;
}
