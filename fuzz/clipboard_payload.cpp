// Reads arbitrary bytes as a clipboard block of the program's own format; a
// block that is taken is written again and must read back to the same
// payload. The first byte chooses whether the block starts with the format's
// own tag, so that the length check is reached as well as the tag check.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/clipboard.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20)) return 0;
    const std::string_view type = "application/x-morvane-vt-glyph";
    std::vector<uint8_t> block;
    if (data[0] & 1) {
        std::vector<uint8_t> empty = EncodeClipboardPayload(type, {});
        block.assign(empty.begin(), empty.begin() + 4);
    }
    block.insert(block.end(), data + 1, data + size);

    std::vector<uint8_t> payload;
    if (!DecodeClipboardPayload(type, block, payload).Ok()) {
        if (!payload.empty()) std::abort();
        return 0;
    }
    std::vector<uint8_t> again = EncodeClipboardPayload(type, payload);
    if (again != block) std::abort();
    std::vector<uint8_t> back;
    if (!DecodeClipboardPayload(type, again, back).Ok() || back != payload) std::abort();
    return 0;
}
