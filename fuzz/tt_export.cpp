// Exports a font read from a native document in arbitrary bytes as a
// TrueType file, in a hinting mode chosen by the input's length. An export
// either fails with a reason or writes a file that the TrueType layer reads
// back whole, with one glyph per exported position, and that reads again
// after being written back.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/font.h"
#include "native/docreader.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/ttmaxp.h"
#include "ttconvert/ttexport.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 18)) return 0;
    CFontDocReader reader(data, size);
    auto font = std::make_unique<CFontObject>();
    std::unique_ptr<CFontObject> second;
    if (reader.Read(*font, second) != 1) return 0;
    font->RebuildSlots();

    static const uint32_t kModes[] = {
        0,
        TTE_HINT | TTE_AUTOHINT | TTE_KEEP | TTE_STORED,
        TTE_HINT | TTE_KEEP,
        TTE_HINT | TTE_STORED,
        TTE_CODE_ORDER | TTE_HINT | TTE_AUTOHINT,
        TTE_PLAIN,
        TTE_CODE_ORDER | TTE_NO_PRIVATE_USE | TTE_NO_CODE_PAGES,
        TTE_HINT | TTE_AUTOHINT | TTE_KEEP | TTE_STORED | TTE_PLAIN,
    };
    const uint32_t flags = kModes[size % 8];
    CTrueTypeExporter exporter("unused.ttf");
    exporter.SetFixedTime(1700000000);
    std::vector<uint8_t> bytes;
    if (exporter.ExportToBytes(*font, nullptr, flags, bytes) != TTE_OK) {
        if (exporter.Status().reason.empty()) std::abort();
        return 0;
    }

    TTF ttf;
    ttf.SetFixedTime(1700000000);
    if (!ttf.ReadFromBytes(bytes)) std::abort();
    const auto* glyf = ttf.GetTableAs<glyfTABLE>(TT_glyf);
    if (!glyf || glyf->GlyphCount() != static_cast<int>(exporter.GlyphOrder().size())) std::abort();
    for (int i = 0; i < glyf->GlyphCount(); ++i)
        if (glyf->Glyph(i)->Load() != 0) std::abort();
    std::vector<uint8_t> again;
    if (!ttf.WriteToBytes(again)) std::abort();
    TTF back;
    if (!back.ReadFromBytes(again)) std::abort();
    return 0;
}
