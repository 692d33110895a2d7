#pragma once
// CGlyphTool: the base of every interactive mode of the glyph window. The
// edit canvas holds one current tool and forwards every mouse, key, cursor,
// timer and paint event to it. A tool may hand the canvas to a sub-tool,
// created with the tool as its previous tool; the sub-tool's Finish gives the
// canvas back to the previous tool and deletes the sub-tool. Points passed in
// are canvas pixels.

#include <cstdint>
#include <string>

#include "base/lifemark.h"
#include "editor/tools/toolmath.h"
#include "model/types.h"
#include "model/viewmapping.h"

namespace morvane {

class CDrawContext;
class CEditCanvas;

// Status-bar prompts (string ids; the main frame shows the text).
enum : uint32_t {
    IDS_PROMPT_ZOOM = 22000,
    IDS_PROMPT_SELECT = 22001,
    IDS_PROMPT_EDIT = 22002,
    IDS_PROMPT_ERASER = 22003,
    IDS_PROMPT_METER = 22004,
    IDS_PROMPT_HINT = 22005,
    IDS_PROMPT_GUIDE_MOVE = 22006,
    IDS_PROMPT_GUIDE_SLANT = 22007,
    IDS_PROMPT_GUIDE_PAIR = 22008,
    IDS_PROMPT_COMPOSITE = 22009,
    IDS_PROMPT_REVERSE = 22010,
    IDS_PROMPT_STARTPOINT = 22011,
    IDS_PROMPT_BASELINE = 22012,
    IDS_PROMPT_LEFT_SIDEBEARING = 22013,
    IDS_PROMPT_RIGHT_SIDEBEARING = 22014,
    IDS_PROMPT_TRANSFORM = 22016,
    IDS_PROMPT_BASE = 22017,
    IDS_PROMPT_CONTOUR = 22018,
    IDS_PROMPT_LINK = 22019,
};
// The text of a prompt id; null for an id that is not one of them.
const char* ToolPromptText(uint32_t id);

// The OK and Cancel buttons of a tool panel.
enum : uint32_t {
    ID_PANEL_OK = 40001,
    ID_PANEL_CANCEL = 40002,
};

// Codes of OnSubToolDone.
enum : int32_t {
    SUBTOOL_SELECT_RECT = 1,     // data: const MarqueeRect*, select the nodes in it
    SUBTOOL_ZOOM_RECT = 100,     // data: const MarqueeRect*, zoom to it
    SUBTOOL_HLINE_DONE = 101,    // data null: clear the horizontal ruler's marker
    SUBTOOL_VLINE_DONE = 102,    // data null: clear the vertical ruler's marker
    SUBTOOL_GUIDEPAIR_DONE = 103,  // data null: clear the corner box's marker
};

// The rectangle a marquee reports, in canvas pixels.
struct MarqueeRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    friend constexpr bool operator==(const MarqueeRect&, const MarqueeRect&) = default;
};

// Result bits of GetStatusValues.
enum : uint32_t {
    STATUS_X_VALID = 1,
    STATUS_Y_VALID = 2,
    STATUS_X_TEXT = 4,
    STATUS_Y_TEXT = 8,
};

class CGlyphTool {
public:
    // Tells the frame that the glyph is the selected object and gives the
    // canvas the focus. A concrete tool's constructor then loads its cursor
    // and calls RefreshCursor.
    CGlyphTool(CEditCanvas* canvas, CGlyphTool* previous);
    // Stops the scroll timer when it runs.
    virtual ~CGlyphTool();
    CGlyphTool(const CGlyphTool&) = delete;
    CGlyphTool& operator=(const CGlyphTool&) = delete;

    // Shows GetPromptId in the status line, through the canvas.
    virtual void ShowPrompt();
    // The arrow.
    virtual void LoadCursor();
    virtual void OnLButtonDown(uint32_t flags, IntPoint point);
    virtual void OnLButtonUp(uint32_t flags, IntPoint point);
    virtual void OnLButtonDblClk(uint32_t flags, IntPoint point);
    virtual void OnMouseMove(uint32_t flags, IntPoint point);
    // Reached only while dragging or when WantsRightButton answered true.
    virtual void OnRButtonDown(uint32_t flags, IntPoint point);
    virtual void OnRButtonUp(uint32_t flags, IntPoint point);
    // OnOK.
    virtual void OnRButtonDblClk(uint32_t flags, IntPoint point);
    // Keys other than Enter (OnOK) and Escape (OnCancel).
    virtual void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags);
    // False: the canvas asks the frame for its own context menu instead.
    virtual bool WantsRightButton(uint32_t flags, IntPoint point);
    // Before the frame replaces the edited glyph: OnOK (pending work is
    // committed; the tool may finish).
    virtual void OnGlyphLeaving(int32_t glyphIndex);
    virtual void OnGlyphEntered();
    // Sends WM_SHOWTOOLPANELBAR to the frame.
    virtual void NotifyPanel(bool show);
    // Draws over the content, into the paint's off-screen buffer.
    virtual void DrawFeedback(CDrawContext& dc);
    // Shows the tool's cursor over the canvas.
    virtual void ApplyCursor();
    // ApplyCursor, then ShowPrompt.
    virtual void RefreshCursor();
    // A sub-tool ended (SUBTOOL_... code).
    virtual void OnSubToolDone(int32_t code, const void* data);
    // ID_PANEL_OK: OnOK; ID_PANEL_CANCEL: OnCancel; others OnCommand.
    virtual void OnPanelCommand(uint32_t id);
    // Gives the canvas back to the previous tool and deletes this tool: the
    // caller must not touch the tool afterwards. Only for tools with a
    // previous tool; without one nothing happens.
    virtual void Finish();
    virtual void OnCommand(uint32_t id);
    virtual void OnOK();
    virtual void OnCancel();
    // Popup items 40000..41000: disabled, unchecked.
    virtual void GetPopupItemState(uint32_t id, bool& enabled, bool& checked);
    // Commands 40000..40100: enabled, unchecked.
    virtual void GetCommandState(uint32_t id, bool& enabled, bool& checked);
    virtual void OnPopupClosed();
    // The status panes' values (STATUS_... bits); 0: the frame shows its own.
    virtual uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText);
    virtual uint32_t GetPromptId() const;
    // Keeps the point's design position within the design limit.
    virtual void ClampToDesignSpace(IntPoint& point);
    // Scrolls the view when the point (or, from the cursor, the pointer) is
    // outside the client area; true when it scrolled.
    virtual bool AutoScroll(IntPoint point, bool fromCursor, bool updateNow);
    virtual void StartScrollTimer();
    virtual void StopScrollTimer();
    // The moving point constrained about the origin to multiples of the
    // step, at the canvas's scale.
    virtual ShortPoint& ConstrainToAngle(ShortPoint& out, ShortPoint origin, ShortPoint moving, double step);

    CEditCanvas* Canvas() const { return m_canvas; }
    CGlyphTool* PreviousTool() const { return m_previous; }
    // Forgets the previous tool (its owner ends it).
    void DetachPrevious() { m_previous = nullptr; }
    bool IsDragging() const { return m_dragging; }
    bool AutoScrollEnabled() const { return m_autoScroll; }
    bool ScrollTimerRunning() const { return m_timerRunning; }
    uint32_t CursorId() const { return m_cursor; }
    // A handler that runs a modal loop (dialog, pop-up menu, message box)
    // takes a watch first: keys handled inside the loop may delete the tool
    // (another tool chosen, the glyph left), and once the watch is false
    // the handler returns without touching the tool.
    LifeWatch Watch() const { return m_life.Watch(); }

protected:
    void SetDragging(bool dragging) { m_dragging = dragging; }
    void SetAutoScroll(bool enabled) { m_autoScroll = enabled; }
    void SetCursorId(uint32_t id) { m_cursor = id; }
    // Captures the mouse and starts the scroll timer / stops and releases.
    void BeginMouseDrag();
    void EndMouseDrag();

private:
    bool m_autoScroll = true;
    bool m_dragging = false;
    CEditCanvas* m_canvas;
    CGlyphTool* m_previous;
    uint32_t m_cursor = 0;
    bool m_timerRunning = false;
    CLifeMark m_life;
};

}  // namespace morvane
