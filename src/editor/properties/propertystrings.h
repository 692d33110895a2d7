#pragma once
// The texts of the property pages, by their string ids.

#include <cstdint>
#include <string>

namespace morvane {

enum : uint32_t {
    IDS_PROP_CONTOUR_START = 59242,
    IDS_PROP_LINE = 59243,
    IDS_PROP_CURVE = 59244,
    IDS_PROP_H_GUIDE = 59245,
    IDS_PROP_V_GUIDE = 59246,
    IDS_PROP_H_HINT = 59247,
    IDS_PROP_V_HINT = 59248,
    IDS_PROP_NO_NODES = 59315,
    IDS_PROP_ONE_NODE = 59316,
    IDS_PROP_N_NODES = 59317,
    IDS_PROP_UNITS = 61444,
    IDS_PROP_REPLACE_SYMBOL = 61237,
    IDS_PROP_TITLE = 61300,
    IDS_PROP_CAPTION = 61301,
};

// The text of a string id; empty for an id that is not one of the pages'.
std::string PropertyString(uint32_t id);
// The node page's label of a node type.
std::string NodeKindText(uint8_t type);

}  // namespace morvane
