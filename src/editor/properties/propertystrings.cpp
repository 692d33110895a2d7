/*
 * Looks up the fixed English texts of the property pages by string id, and builds the node labels
 * on the same lookup.
 */
#include "editor/properties/propertystrings.h"

#include "model/outline.h"

namespace morvane {

std::string PropertyString(uint32_t id)
{
    switch (id) {
    case IDS_PROP_CONTOUR_START: return "Starting node of a contour";
    case IDS_PROP_LINE: return "Straight line segment";
    case IDS_PROP_CURVE: return "Bezier curve";
    case IDS_PROP_H_GUIDE: return "Horizontal guideline";
    case IDS_PROP_V_GUIDE: return "Vertical guideline";
    case IDS_PROP_H_HINT: return "Horizontal hint";
    case IDS_PROP_V_HINT: return "Vertical hint";
    case IDS_PROP_NO_NODES: return "No nodes selected";
    case IDS_PROP_ONE_NODE: return "One node selected";
    // Returned with the %i still in place; putting in the count is left to the caller.
    case IDS_PROP_N_NODES: return "%i nodes selected";
    case IDS_PROP_UNITS: return "units";
    case IDS_PROP_REPLACE_SYMBOL:
        return "A symbol with the same name already exists in the font.\nDo you want to replace it?\n(If you choose "
               "'No', the existing symbol will be saved under a new name)";
    case IDS_PROP_TITLE: return "Properties";
    case IDS_PROP_CAPTION: return "Morvane";
    // An unknown id gives an empty string, not an error, so a missing case shows up as a blank
    // label.
    default: return {};
    }
}

std::string NodeKindText(uint8_t type)
{
    switch (type) {
    case NODE_LINE: return PropertyString(IDS_PROP_LINE);
    case NODE_MOVE: return PropertyString(IDS_PROP_CONTOUR_START);
    case NODE_CURVE: return PropertyString(IDS_PROP_CURVE);
    // The fallback covers every value other than the three above, so a new node type would get
    // this label until it has a case.
    default: return "Quadratic control point";
    }
}

}  // namespace morvane
