#pragma once
// Gives the Edit tool its sub-tools (composite, baseline, side bearing,
// probe) and registers the popups those tools and the contour-pick tools
// ask for.

namespace morvane {

void RegisterGlyphSubTools();

}  // namespace morvane
