#pragma once
// Wraps fuzz bytes as one table (or several) of a small TrueType font (head,
// maxp with 40 empty glyphs, loca, glyf, hhea, hmtx beside it), so that a table reader
// runs as it does inside a real font: read, written, read again, written
// again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "base/bytecursor.h"
#include "truetype/ttfont.h"

namespace morvane::fuzz {

struct FuzzTable {
    const char* tag;
    std::vector<uint8_t> bytes;
};

// The small font with the given tables beside its own (whose tags they
// must not repeat).
inline std::vector<uint8_t> FontWithTables(std::vector<FuzzTable> extra)
{
    constexpr int kGlyphs = 40;
    BeBuilder head, maxp, loca, hhea, hmtx;
    head.U32(0x00010000).U32(0).U32(0).U32(0x5F0F3CF5).U16(0).U16(1000).Zeros(16).Zeros(8).Zeros(6).U16(0).U16(0);
    maxp.U32(0x00010000).U16(kGlyphs).Zeros(26);
    for (int i = 0; i <= kGlyphs; ++i) loca.U16(0);
    hhea.U32(0x00010000).Zeros(30).U16(1);
    hmtx.U16(500).I16(0);
    for (int i = 1; i < kGlyphs; ++i) hmtx.I16(0);
    std::vector<FuzzTable> tables = {{"head", head.Release()}, {"hhea", hhea.Release()}, {"hmtx", hmtx.Release()},
                                     {"loca", loca.Release()}, {"maxp", maxp.Release()}, {"glyf", {}}};
    for (FuzzTable& t : extra) tables.push_back(std::move(t));
    std::sort(tables.begin(), tables.end(),
              [](const FuzzTable& a, const FuzzTable& b) { return std::memcmp(a.tag, b.tag, 4) < 0; });
    BeBuilder f;
    f.U32(0x00010000).U16(static_cast<uint16_t>(tables.size())).U16(0).U16(0).U16(0);
    uint32_t at = static_cast<uint32_t>(12 + 16 * tables.size());
    for (const FuzzTable& t : tables) {
        f.Bytes(t.tag, 4).U32(0).U32(at).U32(static_cast<uint32_t>(t.bytes.size()));
        at += static_cast<uint32_t>((t.bytes.size() + 3) & ~size_t{3});
    }
    for (const FuzzTable& t : tables) {
        f.Bytes(t.bytes.data(), t.bytes.size());
        f.Zeros((4 - f.Size() % 4) % 4);
    }
    return f.Release();
}

inline std::vector<uint8_t> FontWithTable(const char* tag, const uint8_t* data, size_t size)
{
    return FontWithTables({{tag, std::vector<uint8_t>(data, data + size)}});
}

// Fuzz bytes shared among tables: each table but the last is a 16-bit
// big-endian length and that many bytes (fewer when the input ends); the
// last takes the rest.
inline std::vector<FuzzTable> SplitTables(std::initializer_list<const char*> tags, const uint8_t* data, size_t size)
{
    std::vector<FuzzTable> tables;
    size_t at = 0;
    size_t left = tags.size();
    for (const char* tag : tags) {
        size_t n = size - at;
        if (--left > 0) {
            n = at + 2 <= size ? static_cast<size_t>(data[at] << 8 | data[at + 1]) : 0;
            at = std::min(at + 2, size);
            n = std::min(n, size - at);
        }
        tables.push_back({tag, std::vector<uint8_t>(data + at, data + at + n)});
        at += n;
    }
    return tables;
}

// Reads the font, writes it; the written font reads back and then writes
// the same bytes again and again.
inline void ReadWriteReadFont(std::vector<uint8_t> bytes)
{
    TTF font;
    font.SetFixedTime(1700000000);
    if (!font.ReadFromBytes(std::move(bytes))) {
        if (font.Status().reason.empty()) std::abort();
        return;
    }
    std::vector<uint8_t> first;
    if (!font.WriteToBytes(first)) {
        if (font.Status().reason.empty()) std::abort();
        return;
    }
    // The first write may settle what the source held loosely (a mapping
    // to the missing glyph, say); from then on a write reads back to the
    // same bytes.
    TTF back;
    back.SetFixedTime(1700000000);
    if (!back.ReadFromBytes(first)) std::abort();
    std::vector<uint8_t> second;
    if (!back.WriteToBytes(second)) std::abort();
    TTF again;
    again.SetFixedTime(1700000000);
    if (!again.ReadFromBytes(second)) std::abort();
    std::vector<uint8_t> third;
    if (!again.WriteToBytes(third) || third != second) std::abort();
}

inline void ReadWriteRead(const char* tag, const uint8_t* data, size_t size)
{
    if (size > (1 << 18)) return;
    ReadWriteReadFont(FontWithTable(tag, data, size));
}

}  // namespace morvane::fuzz
