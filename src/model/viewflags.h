#pragma once
// Bits of the view-flags word of a glyph view: what is drawn, hit-tested and
// snapped to.

#include <cstdint>

namespace morvane {

enum : uint32_t {
    VIEW_NODES = 0x1,
    VIEW_CONTROL_VECTORS = 0x2,
    VIEW_CONNECTIONS = 0x4,
    VIEW_OPEN_CONTOURS = 0x8,
    VIEW_SELECTION_HIGHLIGHT = 0x10,
    VIEW_JOIN_START = 0x20,
    VIEW_DIRECTION_ARROWS = 0x40,
    VIEW_BACKGROUND = 0x80,
    VIEW_PREVIEW = 0x100,
    VIEW_NO_OUTLINE = 0x200,
    VIEW_NO_COMPONENTS = 0x400,
    VIEW_NO_METRIC_LINES = 0x800,
    VIEW_HINTS = 0x10000,
    VIEW_GUIDES = 0x40000,
    VIEW_GRID = 0x80000,
    VIEW_MASK = 0x100000,
    VIEW_BLUE_ZONES = 0x200000,
    VIEW_OWN_CHANGES = 0x400000,
    VIEW_HIDE_CONTENT = 0x1000000,
    VIEW_NO_LINKS = 0x2000000,

    // The glyph window's default word.
    VIEW_DEFAULT = VIEW_NODES | VIEW_SELECTION_HIGHLIGHT | VIEW_DIRECTION_ARROWS | VIEW_GUIDES | VIEW_GRID,
};

}  // namespace morvane
