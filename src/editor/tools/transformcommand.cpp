// The glyph window's Transform Selection command and its start from the
// tools that ask for it.

#include <memory>

#include "editor/canvas/editcanvas.h"
#include "editor/tools/transformtool.h"
#include "editor/window/completeeditframe.h"
#include "model/glyph.h"

namespace morvane {

void CCompleteEditFrame::TransformSelection()
{
    SetCommandMode(COMMAND_MODE_TRANSFORM);
    CEditCanvas* canvas = Canvas();
    if (canvas == nullptr || !canvas->HasGlyph())
        return;
    canvas->StartSubTool(std::make_unique<CTransformTool>(canvas, canvas->Tool()));
}

void CCompleteEditFrame::StartTransform()
{
    // Only when no other modal command runs, on a selection.
    if (!HasGlyph() || CommandMode() != COMMAND_MODE_NONE || !Glyph()->HasSelectedNodes())
        return;
    TransformSelection();
}

}  // namespace morvane
