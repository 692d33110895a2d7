#pragma once
// The program's private window messages: numbers, and which are posted (the
// sender goes on at once and the handler runs after the current handler has
// returned) rather than sent (the handler runs before the send returns).
// Pointers passed in lParam are valid only during the call.

#include <cstdint>

#include "platform/dragmessages.h"

class QWidget;

namespace morvane {

enum : uint32_t {
    // To the main frame, the hub.
    WM_PROGRESS = 0x600,
    WM_DRAGMODEBEGIN = 0x716,
    WM_DRAGMODEEND = 0x717,
    WM_CHILDWINDOWHIDDEN = 0x719,
    WM_CHILDWINDOWSHOWN = 0x71a,
    WM_SHOWCHARTPROMPT = 0x71c,
    WM_SHOWTOOLPROMPT = 0x816,
    WM_GLYPHCHANGING = 0x7ec,
    WM_GLYPHCHANGED = 0x7ee,
    WM_FONTCHANGED = 0x7f9,
    WM_UNDOLASTCHANGE = 0x7fe,
    WM_TOOLFINISHED = 0x7f0,
    WM_REFRESHPROPERTIES = 0x801,
    WM_UPDATESTATUS = 0x817,
    WM_CHARTFOCUSCHANGED = 0x2341,

    // The message-pane text: wParam a string id (0: the text lParam points
    // to).
    WM_SETMESSAGESTRING = 0x362,

    // To the child windows.
    WM_GETIDLEPROMPT = 0x71b,
    WM_OBJECTSELECTED = 0x800,
    WM_OPTIONSCHANGED = 0x2605,
    WM_EDITGLYPH = 0x814,

    // Within the glyph window.
    WM_VIEWMOVED = 0x7e9,
    WM_UPDATERULERS = 0x7eb,
    WM_METERUPDATE = 0x7f1,
    WM_SHOWTOOLPANEL = 0x7f2,
    WM_CLOSETOOLPANEL = 0x7f3,
    WM_STARTTRANSFORM = 0x815,
    WM_ACTIVATETOOLPANELBAR = 0x819,
    WM_SHOWTOOLPANELBAR = 0x826,
    WM_SETZOOMCHOICE = 0x43ad,
    WM_SHOWCONTEXTMENU = 0x43ae,

    // Within the metrics window.
    WM_UPDATEMETRICSBAR = 0x7fb,
    WM_RESETPAIRKERNING = 0x7fd,
};

// The drag messages between windows are in platform/dragmessages.h.
constexpr intptr_t kDragAccepted = DRAG_ACCEPT;

// WM_PROGRESS codes.
enum : uint32_t {
    PROGRESS_BEGIN = 0,
    PROGRESS_POSITION = 1,
    PROGRESS_RANGE = 2,
    PROGRESS_MODE = 5,
};

// True for the messages that are posted; every other message is sent.
constexpr bool IsPostedMessage(uint32_t message)
{
    return message == WM_CHILDWINDOWHIDDEN || message == WM_CHILDWINDOWSHOWN || message == WM_TOOLFINISHED;
}

class CDocumentFont;
class CMessageTarget;

// Delivers a private message by its rule: a sent message answers the
// handler's answer; a posted one answers 0 at once.
intptr_t DeliverMessage(CMessageTarget& window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

// Sends a message to every window below the given one, at every depth
// (tool windows it owns included); the window itself gets none.
void SendMessageToDescendants(QWidget* window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

// The messages that carry a call with its arguments, each delivered by its
// rule.
// WM_GLYPHCHANGED: the glyph (its index) changed; lParam tells how.
intptr_t SendGlyphChanged(CMessageTarget& window, int32_t glyphIndex, intptr_t lParam);
// WM_FONTCHANGED: wParam as the change's sender gives it, the font in
// lParam.
intptr_t SendFontChanged(CMessageTarget& window, uintptr_t wParam, CDocumentFont* font);
// WM_CHILDWINDOWSHOWN and WM_CHILDWINDOWHIDDEN: a tool window of the kind
// was shown or hidden (posted).
void PostChildWindowShown(CMessageTarget& window, int32_t kind);
void PostChildWindowHidden(CMessageTarget& window, int32_t kind);

}  // namespace morvane
