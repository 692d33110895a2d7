#pragma once
// The frame makes the tool windows on first use through a factory, so that
// it does not know their types (and tests can put stand-ins in their
// place). The interfaces of the windows are in shell/childwindows.h.

#include <cstdint>
#include <functional>

#include "shell/childwindows.h"

namespace morvane {

class CMainFrame;
class CPTMDIChildWnd;

// Makes the child window of a kind (KIND_GLYPH, KIND_CHART or KIND_METRICS),
// not yet shown; the frame places it in its MDI area. Null when the kind has
// no window.
using ChildWindowFactory = std::function<CPTMDIChildWnd*(CMainFrame& frame, int32_t kind)>;

}  // namespace morvane
