#pragma once
// The frame's factory with the metrics window in it.

#include "app/childwindows.h"

namespace morvane {

// Kind 4 makes a CMetricsWindow wired to the frame (glyph editing, the
// chart's selection for dropped cells, hiding, the commands); the other kinds
// come from `others`.
ChildWindowFactory MetricsWindowFactory(ChildWindowFactory others);

}  // namespace morvane
