#pragma once
// Small system services the windows use: hiding the pointer with a show
// counter, the warning sound, and the sizes of the system's window parts
// from the style.

#include <cstdint>

#include "platform/gdi.h"

class QObject;

namespace morvane {

// Hides (false) or shows (true) the pointer over the program; it is hidden
// while the count is below 0, and answers the count. A hide belongs to the
// window that has the capture, else to the window whose input is being
// handled: when that window goes or is hidden, or loses the capture, its
// hides are undone, so a tool ended by its window's going never leaves the
// pointer hidden. Showing never raises the count above 0, so a show of a
// hide already undone does not outweigh a later hide.
int32_t ShowCursor(bool show);
int32_t PointerShowCount();
// Undoes the hides that belong to a window (the window base calls it).
void RestorePointerHiddenBy(const QObject* window);

// The desktop's warning sound for a kind of message (MB_OK or a message
// box's icon kind; the desktop has one sound for all); counted, so that tests
// can see it.
void MessageBeep(uint32_t kind);
int32_t MessageBeepCount();

// System metrics, in pixels, from the application's style.
enum : int32_t {
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
    SM_CXHSCROLL = 21,
    SM_CYVSCROLL = 20,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
};
// 0 for a metric the program does not use.
int32_t GetSystemMetrics(int32_t index);

// The desktop's small font (the one it gives for small labels, falling back
// to its general font), as a logical font whose height is the em size in
// pixels of the program; a screen scale draws it at the screen's resolution.
// Without an application: the 8-pixel "Small Fonts" cell.
CGdiFont SystemSmallFont();

}  // namespace morvane
