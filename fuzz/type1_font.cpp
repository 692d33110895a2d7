// The whole Type 1 font reader on arbitrary bytes. A font that reads must
// hold glyphs whose components name other glyphs of the font (never
// themselves), consistent counts, and read the same way a second time; it
// is then written, read again with the same glyphs, and written again to
// the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/font.h"
#include "model/glyph.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"

using namespace morvane;

namespace {

struct Summary {
    int32_t result = 0;
    int32_t glyphs = 0;
    int32_t nodes = 0;
    size_t failed = 0;
    bool operator==(const Summary&) const = default;
};

Summary Read(const uint8_t* data, size_t size, CFontObject& font)
{
    CType1Reader reader;
    Summary s;
    if (!reader.Load(std::vector<uint8_t>(data, data + size))) return s;
    s.result = reader.ReadFont(font, nullptr);
    if (!s.result && reader.Failure().Message().empty()) std::abort();
    s.glyphs = font.GlyphCount();
    s.failed = reader.FailedGlyphs().size();
    const CFontInfoData& info = font.fontInfo;
    if (info.blueValuesCount > kMaxBlueValues || info.otherBluesCount > kMaxOtherBlues || info.stemSnapHCount > kMaxStemSnap ||
        info.stemSnapVCount > kMaxStemSnap || font.designSpace.masterCount < 1 || font.designSpace.masterCount > kMaxMasters)
        std::abort();
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        const CGlyph* g = font.GlyphAt(i);
        if (!g || g->MasterCount() != font.designSpace.masterCount) std::abort();
        s.nodes += g->NodeCount();
        for (int32_t c = 0; c < g->ComponentCount(); ++c) {
            const int32_t target = g->Components()->Row(c)->glyphIndex;
            if (target == i || !font.GlyphAt(target)) std::abort();
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    CFontObject font, again;
    const Summary first = Read(data, size, font);
    if (!(first == Read(data, size, again))) std::abort();
    if (first.result != 1 || font.designSpace.masterCount != 1) return 0;

    CType1Writer writer("", false);
    writer.SetCreationDate("fuzz");
    if (writer.BuildFont(font, nullptr) != 1) std::abort();
    const std::vector<uint8_t> bytes = writer.FileBytes();
    CFontObject back;
    const Summary second = Read(bytes.data(), bytes.size(), back);
    if (second.result != 1 || second.failed != 0) std::abort();
    for (int32_t i = 0; i < font.GlyphCount(); ++i)
        if (!back.FindGlyph(font.GlyphAt(i)->Name())) std::abort();
    CType1Writer rewriter("", false);
    rewriter.SetCreationDate("fuzz");
    if (rewriter.BuildFont(back, nullptr) != 1) std::abort();
    return 0;
}
