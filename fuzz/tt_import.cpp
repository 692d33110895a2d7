// Imports a TrueType font from arbitrary bytes as the document does. A font
// that imports must write a native document that reads back and writes the
// same bytes again, and its kerning and components may name only glyphs it
// has. A failed import must leave the caller's font as it was.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/font.h"
#include "native/docreader.h"
#include "native/docwriter.h"
#include "ttconvert/ttimport.h"

using namespace morvane;

namespace {

std::vector<uint8_t> Write(CFontObject& font)
{
    std::vector<uint8_t> bytes;
    CFontDocWriter writer(&bytes, 2);
    if (writer.Write(font) != 1) std::abort();
    return bytes;
}

std::unique_ptr<CFontObject> Read(const std::vector<uint8_t>& bytes)
{
    CFontDocReader reader(bytes.data(), bytes.size(), 1);
    auto font = std::make_unique<CFontObject>();
    std::unique_ptr<CFontObject> second;
    if (reader.Read(*font, second) != 1) return nullptr;
    return font;
}

}  // namespace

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

    const std::vector<uint8_t> first = Write(*font);
    std::unique_ptr<CFontObject> back = Read(first);
    if (!back || back->GlyphCount() != count || Write(*back) != first) std::abort();
    return 0;
}
