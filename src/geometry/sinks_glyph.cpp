// Glyph-level rebuilds through the sink chains.

#include "geometry/sinks.h"
#include "model/glyph.h"
#include "model/hintset.h"

namespace morvane {

int32_t CGlyph::AddNodesAtExtremes(int32_t master)
{
    CHintSet* hints = Hints();
    // The rebuild renumbers the nodes: hold the links as plain hints meanwhile.
    if (hints) hints->SaveLinks(*this);
    int32_t result;
    try {
        result = morvane::AddNodesAtExtremes(*this, master);
    } catch (...) {
        if (hints) hints->RestoreLinks(*this);
        throw;
    }
    if (result >= 0) {
        ResetDerivedData();
        DetectSmoothNodes(nullptr);
    }
    if (hints) hints->RestoreLinks(*this);
    return result;
}

}  // namespace morvane
