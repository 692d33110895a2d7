#pragma once
// The editing state of one glyph view: the active node and part, the item
// under the pointer and the node drag in progress. It belongs to the view,
// not to the glyph: it is neither copied, stored nor blended, and its owner
// resets the active node after an outline change it did not make through
// the node operations that keep it in step.

#include <cstdint>
#include <memory>

#include "geometry/nodedrag.h"
#include "model/glyph.h"

namespace morvane {

struct GlyphEditState {
    int32_t activeNode = -1;
    int32_t activePart = 0;
    int32_t hoverItem = -1;
    int32_t hoverKind = HOVER_NONE;
    // Set by BeginNodeDrag; null while no drag is prepared.
    std::unique_ptr<NodeDragState> drag;

    void ResetActiveNode()
    {
        activeNode = -1;
        activePart = 0;
    }
};

}  // namespace morvane
