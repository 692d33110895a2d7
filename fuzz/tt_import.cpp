// Imports a TrueType font from arbitrary bytes as the document does. A font
// that imports must write a native document that reads back and writes the
// same bytes again, and its kerning and components may name only glyphs it
// has. A failed import must leave the caller's font as it was.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "doc_roundtrip.h"
#include "model/font.h"
#include "ttconvert/ttimport.h"

using namespace morvane;
using morvane::fuzz::ReadDocument;
using morvane::fuzz::WriteDocument;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 18)) return 0;
    CTrueTypeImporter importer(std::vector<uint8_t>(data, data + size), "fuzz");
    auto font = std::make_unique<CFontObject>();
    const CFontObject* before = font.get();
    const int32_t result = importer.Import(font, nullptr, TTIMPORT_DOCUMENT);
    if (result != TTIMPORT_OK) {
        if (font.get() != before || font->GlyphCount() != 0) std::abort();
        return 0;
    }
    const int32_t count = font->GlyphCount();
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* g = font->GlyphAt(i);
        if (!g) continue;
        for (int32_t k = 0; k < g->KernPairCount(); ++k)
            if (g->KernKeys().Get(k) < 0 || g->KernKeys().Get(k) >= count) std::abort();
        for (int32_t c = 0; c < g->ComponentCount(); ++c) {
            const int32_t ref = g->Components()->Row(c)->glyphIndex;
            if (ref < 0 || ref >= count) std::abort();
        }
    }

    const std::vector<uint8_t> first = WriteDocument(*font);
    std::unique_ptr<CFontObject> back = ReadDocument(first.data(), first.size());
    if (!back || back->GlyphCount() != count || WriteDocument(*back) != first) std::abort();
    return 0;
}
