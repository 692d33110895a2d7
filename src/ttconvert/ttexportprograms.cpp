// The TrueType export's instruction tables (fpgm, prep, cvt) and gasp.
#include "truetype/ttfont.h"
#include "truetype/ttinstr.h"
#include "ttconvert/ttexport_internal.h"

namespace morvane {

void SetTTProgramTables(TTF& ttf, const std::vector<uint8_t>& cvt, const std::vector<uint8_t>& prep,
                        const std::vector<uint8_t>& fpgm)
{
    // The cvt table is an array of 16-bit values, so a trailing odd byte is cut off: 7 bytes are
    // written as 6, and a lone byte makes no table.
    if (cvt.size() >= 2) {
        if (auto* t = dynamic_cast<cvtTABLE*>(ttf.EnsureTable(TT_cvt)))
            t->SetBytes(std::span<const uint8_t>(cvt.data(), cvt.size() & ~size_t{1}));
    }
    if (!prep.empty()) {
        if (auto* t = dynamic_cast<TTProgramTable*>(ttf.EnsureTable(TT_prep))) t->SetProgram(prep);
    }
    if (!fpgm.empty()) {
        if (auto* t = dynamic_cast<TTProgramTable*>(ttf.EnsureTable(TT_fpgm))) t->SetProgram(fpgm);
    }
}

void SetTTGaspRanges(TTF& ttf, const std::vector<uint16_t>& maxPpem, const std::vector<uint16_t>& behaviour)
{
    // An empty list leaves the file without a gasp table, since EnsureTable below would create
    // one.
    if (maxPpem.empty()) return;
    auto* gasp = dynamic_cast<gaspTABLE*>(ttf.EnsureTable(TT_gasp));
    if (!gasp) return;
    gasp->ranges.clear();
    // Pairing ends at the shorter list, so a maximum without its behaviour is dropped.
    for (size_t i = 0; i < maxPpem.size() && i < behaviour.size(); ++i) gasp->ranges.push_back({maxPpem[i], behaviour[i]});
    gasp->SetState(TT_SOURCE_CALCULATED);
}

}  // namespace morvane
