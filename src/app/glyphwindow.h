#pragma once
// The glyph window of the program: the frame's factory makes a GlyphView for
// window kind 2 and ties it to the main frame, the font chart and the
// profile.

#include "app/childwindows.h"

namespace morvane {

// Makes the glyph window for kind 2; other kinds go to `others`.
ChildWindowFactory GlyphWindowFactory(ChildWindowFactory others);

}  // namespace morvane
