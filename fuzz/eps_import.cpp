// Reads an EPS drawing from arbitrary bytes. The tokenizer must move forward
// on every token. An outline that reads must write an EPS that reads back as
// the same nodes ten times larger (but for move nodes at its end, which
// paint nothing and are not painted), or, when a coordinate no longer fits
// 16 bits at that size, fails to read.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "eps/epsfile.h"
#include "eps/pstokenizer.h"

using namespace morvane;

namespace {

void CheckTokenizerMovesOn(std::span<const uint8_t> bytes)
{
    CPSTokenizer tokens(bytes);
    std::string text;
    size_t last = 0;
    for (bool first = true;; first = false) {
        const uint32_t kind = tokens.NextToken(text);
        if (text.size() >= kPSTokenBuffer) std::abort();
        if (kind == PS_TOKEN_END && tokens.ReachedEnd()) break;
        if (!first && tokens.Position() <= last) std::abort();
        last = tokens.Position();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    const std::span<const uint8_t> bytes(data, size);
    CheckTokenizerMovesOn(bytes);

    const int32_t masters = size > 0 ? 1 + data[0] % 3 : 1;
    IoStatus status;
    std::unique_ptr<COutline> outline = ReadEpsStream(bytes, masters, &status);
    if (!outline) {
        if (status.Ok() || status.reason.empty()) std::abort();
        return 0;
    }
    if (outline->NodeCount() == 0 || !outline->NodeAt(0)->IsMove()) std::abort();

    std::string text;
    if (WriteEpsStream(text, outline.get(), 0, &status) != 1) std::abort();
    const std::unique_ptr<COutline> back =
        ReadEpsStream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), masters);

    int32_t painted = outline->NodeCount();
    while (painted > 0 && outline->NodeAt(painted - 1)->IsMove()) --painted;
    bool fits = true;
    const OutlineNode* node = outline->NodeAt(0);
    for (int32_t i = 0; i < painted; ++i, node = node->Next(masters))
        for (int32_t j = 0; j < node->PointCount(); ++j) {
            const ShortPoint p = node->Point(j, 0, masters);
            if (p.x * 10 < -32768 || p.x * 10 > 32767 || p.y * 10 < -32768 || p.y * 10 > 32767) fits = false;
        }
    if (!fits || painted == 0) {
        if (back) std::abort();
        return 0;
    }
    if (!back || back->NodeCount() != painted) std::abort();
    const OutlineNode* a = outline->NodeAt(0);
    const OutlineNode* b = back->NodeAt(0);
    for (int32_t i = 0; i < painted; ++i, a = a->Next(masters), b = b->Next(masters)) {
        if (a->header != b->header) std::abort();
        for (int32_t j = 0; j < a->PointCount(); ++j)
            for (int32_t m = 0; m < masters; ++m) {
                const ShortPoint p = a->Point(j, m, masters), q = b->Point(j, m, masters);
                if (q.x != p.x * 10 || q.y != p.y * 10) std::abort();
            }
    }
    return 0;
}
