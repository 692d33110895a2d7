#pragma once
// The glyph record: the stored form of one whole glyph, the payload of the
// native document's glyph records and of the whole-glyph clipboard format.
// CGlyph::WriteRecord and CGlyph::ReadRecord write and read it.
//
//   lead-in 01 09 07 01
//   01 name          number L, L bytes (0 without a name)
//   08 outline       the outline's stored form
//   02 advances      per master: number x, number y
//   03 hints         the hints blob            (when the glyph has a hint set)
//   04 guides        the guides blob           (when the glyph has guides)
//   05 components    number n, n component blocks (when it has components)
//   09 TrueType      the TrueType block        (when it keeps TrueType data)
//   0A hint commands number L, L bytes         (when it has them)
//   0F end
//
// A kerning section (06: number n, then per pair number key and one number
// per master) is read but never written. Sections that depend on the master
// count must follow the outline section.

#include <cstdint>

namespace morvane {

enum : uint8_t {
    GLYPH_SECTION_NAME = 0x01,
    GLYPH_SECTION_ADVANCES = 0x02,
    GLYPH_SECTION_HINTS = 0x03,
    GLYPH_SECTION_GUIDES = 0x04,
    GLYPH_SECTION_COMPONENTS = 0x05,
    GLYPH_SECTION_KERNING = 0x06,
    GLYPH_SECTION_OUTLINE = 0x08,
    GLYPH_SECTION_TRUETYPE = 0x09,
    GLYPH_SECTION_HINT_COMMANDS = 0x0A,
    GLYPH_SECTION_END = 0x0F,
};

// The parts of the TrueType block.
enum : uint8_t {
    TT_BLOCK_METRICS = ')',
    TT_BLOCK_OUTLINE = '*',
    TT_BLOCK_INSTRUCTIONS = '+',
    TT_BLOCK_DEVICE_WIDTHS = ',',
    TT_BLOCK_END = '(',
};

constexpr uint8_t kGlyphRecordLeadIn[4] = {0x01, 0x09, 0x07, 0x01};
// Names longer than this are not read (and written cut to it).
constexpr int32_t kMaxRecordNameLength = 255;
// The fixed stream of the whole-glyph clipboard format.
constexpr int32_t kGlyphClipboardSize = 30000;

}  // namespace morvane
