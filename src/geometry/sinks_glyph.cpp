// Glyph-level rebuilds through the sink chains.

#include "geometry/sinks.h"
#include "geometry/transform.h"
#include "model/glyph.h"
#include "model/hintset.h"

namespace morvane {

int32_t AddNodesAtExtremes(CGlyph& glyph, int32_t master)
{
    CHintSet* hints = glyph.Hints();
    // The rebuild renumbers the nodes: hold the links as plain hints meanwhile.
    if (hints) hints->SaveLinks(glyph);
    int32_t result;
    try {
        result = morvane::AddNodesAtExtremes(static_cast<COutline&>(glyph), master);
    } catch (...) {
        if (hints) hints->RestoreLinks(glyph);
        throw;
    }
    if (result >= 0) {
        glyph.ResetDerivedData();
        DetectSmoothNodes(glyph, nullptr);
    }
    if (hints) hints->RestoreLinks(glyph);
    return result;
}

}  // namespace morvane
