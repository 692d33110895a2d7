/*
 * Connects the Edit tool with its sub-tools by storing their factory functions in a shared table,
 * and registers the two popup menus under their identifiers. It has to run before the Edit tool
 * looks up a factory.
 */
#include "editor/tools/subtools.h"

#include "editor/tools/compositetool.h"
#include "editor/tools/contourpick.h"
#include "editor/tools/edittool.h"
#include "editor/tools/metrictools.h"
#include "editor/tools/vlinktool.h"
#include "editor/window/completeeditframe.h"

namespace morvane {

void RegisterGlyphSubTools()
{
    // Must stay a reference: assignments to a copy would not reach the table the Edit tool reads.
    EditSubTools& tools = EditToolSubTools();
    tools.composite = MakeCompositeTool;
    tools.baseline = MakeBaselineTool;
    tools.sidebearing = MakeSidebearingTool;
    tools.probe = MakeProbeTool;
    tools.line = MakeGlyphLineTool;

    // The ampersand marks a menu item's access key, which has to differ within one popup.
    CCompleteEditFrame::RegisterPopup(STARTPOINT_POPUP_MENU, 0,
                                      {{ID_CONTOUR_MOVE_UP, "Move contour &up"},
                                       {ID_CONTOUR_MOVE_DOWN, "Move contour &down"},
                                       {ID_CONTOUR_MAKE_FIRST, "Make contour &first"},
                                       {ID_CONTOUR_MAKE_LAST, "Make contour &last"}});
    CCompleteEditFrame::RegisterPopup(COMPOSITE_POPUP_MENU, 0,
                                      {{ID_COMPOSITE_POPUP_CANCEL, "Cancel"},
                                       {ID_COMPOSITE_DECOMPOSE, "De&compose"},
                                       {ID_COMPOSITE_DELETE, "&Delete"},
                                       {ID_COMPOSITE_SET_SCALE_100, "&Set scale 100%"}});
}

}  // namespace morvane
