// Reads a native font document from arbitrary bytes. A document that reads
// must write one that reads back and writes the same bytes again; then the
// font's slots are laid out and its glyphs looked up, as an opened document's
// are.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "doc_roundtrip.h"

using namespace morvane;
using morvane::fuzz::ReadDocument;
using morvane::fuzz::WriteDocument;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    std::unique_ptr<CFontObject> font = ReadDocument(data, size);
    if (!font) return 0;

    const std::vector<uint8_t> first = WriteDocument(*font);
    std::unique_ptr<CFontObject> back = ReadDocument(first.data(), first.size());
    if (!back || WriteDocument(*back) != first) std::abort();

    font->RebuildSlots();
    for (int32_t slot = 0; slot <= font->LastSlot(); ++slot) {
        const CGlyph* glyph = font->GlyphAtSlot(slot);
        if (glyph && glyph->Name() && !font->FindGlyph(glyph->Name())) std::abort();
    }
    return 0;
}
