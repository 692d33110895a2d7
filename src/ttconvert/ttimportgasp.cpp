// The gasp ranges of a font read for the import. Apart from the import's
// other code: the table layer and the font model both have a gasp range
// record of the same name.
#include "ttconvert/ttimportgasp.h"

#include "truetype/ttfont.h"
#include "truetype/ttinstr.h"

namespace morvane {

bool ReadGaspForImport(const TTF& ttf, std::vector<std::pair<uint16_t, uint16_t>>& ranges)
{
    const auto* gasp = ttf.GetTableAs<gaspTABLE>(TT_gasp);
    if (!gasp || gasp->State() != TT_SOURCE_IMPORTED) return false;
    ranges.clear();
    for (const auto& r : gasp->ranges) ranges.emplace_back(r.rangeMaxPPEM, r.rangeGaspBehavior);
    return true;
}

}  // namespace morvane
