#pragma once
// The base of the glyph window's tools. The session routes the pointer and
// the keyboard to its current tool; a tool works through the session's
// operations and its environment. Points are in view pixels.

#include <cstdint>

#include "model/types.h"

namespace morvane {

class CEditSession;

class CEditTool {
public:
    virtual ~CEditTool() = default;

    // keys: the modifier and button state of the event.
    virtual void OnMouseDown(CEditSession& session, IntPoint point, uint32_t keys) = 0;
    virtual void OnMouseMove(CEditSession& session, IntPoint point, uint32_t keys) = 0;
    virtual void OnMouseUp(CEditSession& session, IntPoint point, uint32_t keys) = 0;
    // Returns true when the tool used the key.
    virtual bool OnKey(CEditSession& session, int32_t key, uint32_t keys) = 0;
    // What the tool does in progress is undone (Escape, or the window loses
    // the pointer).
    virtual void OnCancel(CEditSession& session) = 0;
};

}  // namespace morvane
