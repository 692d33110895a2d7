// The glyph window's Reverse Contours and Set Startpoint commands.

#include <memory>

#include "editor/canvas/editcanvas.h"
#include "editor/tools/contourpick.h"
#include "editor/window/completeeditframe.h"

namespace morvane {

void CCompleteEditFrame::ReverseContours()
{
    CEditCanvas* canvas = Canvas();
    // The current tool becomes the new tool's previous one, so a sub-tool needs one to start from.
    if (canvas == nullptr || !canvas->HasGlyph() || canvas->Tool() == nullptr) return;
    // The mode is set before the sub-tool's constructor runs, which opens the tool panel and
    // changes the view flags.
    SetCommandMode(COMMAND_MODE_REVERSE);
    canvas->StartSubTool(std::make_unique<CReverseTool>(canvas, canvas->Tool()));
}

void CCompleteEditFrame::SetStartpoint()
{
    CEditCanvas* canvas = Canvas();
    if (canvas == nullptr || !canvas->HasGlyph() || canvas->Tool() == nullptr) return;
    SetCommandMode(COMMAND_MODE_START_POINT);
    canvas->StartSubTool(std::make_unique<CStartpointTool>(canvas, canvas->Tool()));
}

}  // namespace morvane
