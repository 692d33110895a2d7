#pragma once
// The Edit tool's right-button popups: which submenu of menu 288 an object
// gets, the state of its items and what its commands do to the glyph. The
// commands record their undo state and notify through the command host and
// leave the context's bounds covering what they changed.

#include <cstdint>

#include "editor/commands/glyphcommands.h"

namespace morvane {

// The kinds of object the Edit tool hits; the object kinds of the
// properties window's selection notice.
enum : int32_t {
    EDIT_HIT_NONE = 0,
    EDIT_HIT_NODE = 1,  // a node that is not selected
    EDIT_HIT_H_GUIDE = 2,
    EDIT_HIT_V_GUIDE = 3,
    EDIT_HIT_H_HINT = 4,
    EDIT_HIT_V_HINT = 5,
    EDIT_HIT_ORIGIN_LINE = 6,
    EDIT_HIT_ADVANCE_LINE = 7,
    EDIT_HIT_BASELINE = 8,
    EDIT_HIT_SECOND_LINE = 9,
    EDIT_HIT_COMPONENT = 10,
    EDIT_HIT_SELECTION = 11,  // a selected node or segment
    EDIT_HIT_H_LINK = 12,
    EDIT_HIT_V_LINK = 13,
    EDIT_HIT_H_FONT_GUIDE = 15,
    EDIT_HIT_V_FONT_GUIDE = 16,
};

// The popup menu of the Edit tool and its commands.
inline constexpr int32_t kEditPopupMenu = 288;
enum : uint32_t {
    ID_EDIT_SHARP = 40140,
    ID_EDIT_SMOOTH = 40141,
    ID_EDIT_FIXED = 40142,
    ID_EDIT_SELECT_CONTOUR = 40148,
    ID_EDIT_DELETE = 40150,
    ID_EDIT_PROPERTIES = 40151,
    ID_EDIT_INSERT_NODE = 40152,
    ID_EDIT_CONVERT = 40153,
    ID_EDIT_NORMALIZE = 40154,
    ID_EDIT_SELECT_NODE = 40155,
    ID_EDIT_MAKE_NODE_FIRST = 40158,
    ID_EDIT_MAKE_CONTOUR_FIRST = 40160,
    ID_EDIT_DELETE_CONTOUR = 40161,
    ID_EDIT_REVERSE_CONTOUR = 40162,
    ID_EDIT_SUBTRACT_CONTOUR = 40163,
    ID_EDIT_LINK_TO_HINT = 40164,
    ID_EDIT_REVERSE_HINT = 40165,
    ID_EDIT_REVERSE_LINK = 40166,
    ID_EDIT_CANCEL = 40500,
};

// The submenu of menu 288 for a kind: NODE 2, SELECTION 4, GUIDE 5 (glyph
// and font guides), HINT 6, METRICS 7, LINK 8; -1 for a kind without a popup.
int32_t EditPopupSubmenu(int32_t kind);

// The state of a popup item for the object (kind, index): enabled 1 and
// checked 0 unless the item says otherwise.
void EditPopupItemState(const CGlyph& glyph, int32_t kind, int32_t index, uint32_t id, int32_t& enabled,
                        int32_t& checked);

// What a popup command asks to be repainted.
enum class EditRepaint { None, GlyphBox, All };

struct EditPopupResult {
    bool changed = false;  // the glyph, its selection or the font's guides changed
    EditRepaint repaint = EditRepaint::None;
};

// Runs a popup command on the object (kind, index) of the target's glyph.
// The properties and cancel commands are the tool's own and change nothing
// here. A command that would change nothing records no undo state and sends
// no notice.
EditPopupResult RunEditPopupCommand(const GlyphCommandTarget& target, int32_t kind, int32_t index, uint32_t id);

}  // namespace morvane
