#pragma once
// The messages of the drag of glyph cells between the program's windows. A
// source sends them synchronously: every exchange completes before the
// source goes on, and a target may ask the source back while it handles one.

#include <cstdint>

namespace morvane {

enum : uint32_t {
    // wParam drag kind, lParam the source (CDragDropWnd*): does the window
    // accept? Only DRAG_ACCEPT accepts.
    WM_DRAGQUERY = 0x4401,
    // lParam the source: the drag entered an accepting window.
    WM_DRAGENTER = 0x4402,
    // wParam 0 when the cursor moved away, the source when the drag ended;
    // lParam a const IntPoint*, the cursor in the target's coordinates.
    WM_DRAGLEAVE = 0x4403,
    // lParam a const IntPoint*, the cursor in the target's coordinates.
    WM_DRAGOVER = 0x4404,
    // Asked of the source: wParam 1 the grabbed item's offset in the dragged
    // range, 2 the first dragged item, 3 the last.
    WM_DRAGSOURCEINFO = 0x4408,
    // wParam the drag kind, lParam the source's drag data.
    WM_DRAGDROP = 0x4410,
    // Every drag-timer tick while the window under the cursor accepts.
    WM_DRAGTICK = 0x4420,
};

// The only answer to WM_DRAGQUERY that accepts a drag.
constexpr intptr_t DRAG_ACCEPT = 12345;

// Drag kinds: 0 means nothing can be dragged.
enum : int32_t { DRAG_KIND_NONE = 0, DRAG_KIND_GLYPH_CELLS = 2 };

}  // namespace morvane
