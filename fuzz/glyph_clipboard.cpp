// Reads arbitrary bytes as the glyph clipboard's records: the first byte
// chooses the record (bit 0: whole glyph, else selected contours) and the
// master count expected (bits 1-4). A record that is taken is written again
// and must read back to the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "editor/commands/glyphclipboard.h"
#include "model/bytestream.h"

using namespace morvane;

namespace {

std::vector<uint8_t> OutlineBytes(const COutline& outline)
{
    return std::vector<uint8_t>(outline.Buffer(), outline.Buffer() + outline.Used());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20)) return 0;
    const bool wholeGlyph = (data[0] & 1) != 0;
    const int32_t masters = ((data[0] >> 1) & 0x0F) + 1;
    const std::span<const uint8_t> bytes(data + 1, size - 1);

    if (!wholeGlyph) {
        std::unique_ptr<COutline> outline = ReadSelectionRecord(bytes, masters);
        if (!outline) return 0;
        if (outline->MasterCount() != masters) std::abort();
        CByteStream stream;
        stream.SetGrowable(true);
        if (!outline->WriteToStream(stream)) return 0;  // a node kind the stored form has no code for
        const std::vector<uint8_t> again(stream.Data(), stream.Data() + stream.Tell());
        std::unique_ptr<COutline> back = ReadSelectionRecord(again, masters);
        if (!back || OutlineBytes(*back) != OutlineBytes(*outline)) std::abort();
        return 0;
    }

    std::unique_ptr<CGlyph> glyph = ReadGlyphRecord(bytes, masters);
    if (!glyph) return 0;
    if (glyph->MasterCount() != masters) std::abort();
    const std::vector<uint8_t> again = WriteGlyphRecord(*glyph, GlyphList());
    if (again.empty()) return 0;
    std::unique_ptr<CGlyph> back = ReadGlyphRecord(again, masters);
    if (!back) std::abort();
    if (WriteGlyphRecord(*back, GlyphList()) != again) std::abort();
    return 0;
}
