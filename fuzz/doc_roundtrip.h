#pragma once
// Writing a font as a native document and reading one back, for the fuzz
// targets that check a font survives the round trip.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/font.h"
#include "native/docreader.h"
#include "native/docwriter.h"

namespace morvane::fuzz {

// The document bytes of the font; a write that fails is a fault.
inline std::vector<uint8_t> WriteDocument(CFontObject& font)
{
    std::vector<uint8_t> bytes;
    CFontDocWriter writer(&bytes);
    if (writer.Write(font) != 1) std::abort();
    return bytes;
}

// The font of document bytes, or null when they do not read.
inline std::unique_ptr<CFontObject> ReadDocument(const uint8_t* data, size_t size)
{
    CFontDocReader reader(data, size);
    auto font = std::make_unique<CFontObject>();
    std::unique_ptr<CFontObject> second;
    if (reader.Read(*font, second) != 1) return nullptr;
    return font;
}

}  // namespace morvane::fuzz
