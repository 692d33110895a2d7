#pragma once
// The frame makes the tool windows on first use through a factory, so a
// window class can take the place of the stand-in without the frame knowing
// its type. The interfaces of the windows are in shell/childwindows.h.

#include <cstdint>
#include <functional>

#include "shell/childwindows.h"

namespace morvane {

class CMainFrame;
class CPTMDIChildWnd;

// Makes the child window of a kind (2, 3 or 4), not yet shown; the frame
// places it in its MDI area. Null when the kind has no window.
using ChildWindowFactory = std::function<CPTMDIChildWnd*(CMainFrame& frame, int32_t kind)>;

}  // namespace morvane
