#pragma once
// Gives the Edit tool its sub-tools (composite, baseline, side bearing,
// probe, the line tools with the vertical link tool) and registers the
// popups those tools and the contour-pick tools ask for.

namespace morvane {

void RegisterGlyphSubTools();

}  // namespace morvane
