#pragma once
// The glyph window's glyph commands on its command router: the bodies of
// glyphcommands.h, glyphclipboard.h and glypheps.h with their enable rules,
// and the Edit tool's popups of menu 288.

namespace morvane {

class CCompleteEditFrame;
class CCommandRouter;

void RegisterGlyphCommands(CCompleteEditFrame& frame, CCommandRouter& router);

}  // namespace morvane
