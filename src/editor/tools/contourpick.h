#pragma once
// Tools that work by clicking on contours: the Reverse tool turns the
// direction of each clicked contour, the Start Point tool makes the clicked
// node the first of its contour and, through a popup, moves a contour within
// the glyph's contour order. Both stay current until OK (keep) or Cancel
// (undo) from their tool panel; all their changes are one undo entry,
// recorded before the first change.

#include <cstdint>

#include "editor/tools/glyphtool.h"

namespace morvane {

enum : uint32_t {
    IDC_REVERSE_TOOL = 181,
    IDC_STARTPOINT_TOOL = 20004,
    // The tool panel of both tools.
    IDD_CONTOUR_PICK_PANEL = 301,
    // The Start Point tool's popup: menu 291, submenu 0.
    STARTPOINT_POPUP_MENU = 291,
    ID_CONTOUR_MOVE_UP = 40101,
    ID_CONTOUR_MOVE_DOWN = 40102,
    ID_CONTOUR_MAKE_FIRST = 40103,
    ID_CONTOUR_MAKE_LAST = 40104,
};

enum : int32_t {
    REVERSE_CHANGE_TAG = 29,
    STARTPOINT_CHANGE_TAG = 28,
};

class CContourPickTool : public CGlyphTool {
public:
    CContourPickTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t tag, uint32_t cursor, uint32_t prompt,
                     const char* caption);
    ~CContourPickTool() override;

    void LoadCursor() override;
    uint32_t GetPromptId() const override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    bool WantsRightButton(uint32_t flags, IntPoint point) override;
    void OnOK() override;
    void OnCancel() override;
    void Finish() override;

    // The hit node, its part and segment parameter, and the click; true when
    // the glyph changed (the change was recorded first with BeginChange).
    virtual bool PickLeft(int32_t node, int32_t part, double t, IntPoint point);
    virtual bool PickRight(int32_t node, int32_t part, double t, IntPoint point);
    // Gives the canvas the view flags the user had.
    virtual void RestoreView();

    bool Changed() const { return m_changed; }

protected:
    // Records the undo entry before the first change; later changes join it.
    void BeginChange();
    // Invalidates the canvas and announces the change.
    void Changed(bool changed);

private:
    void Click(bool left, IntPoint point);
    void ClosePanel();

    int32_t m_tag;
    bool m_changed = false;
    bool m_finished = false;
    bool m_panelOpen = false;
    uint32_t m_cursorId;
    uint32_t m_prompt;
};

class CReverseTool : public CContourPickTool {
public:
    CReverseTool(CEditCanvas* canvas, CGlyphTool* previous);
    ~CReverseTool() override;

    bool PickLeft(int32_t node, int32_t part, double t, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;
    void RestoreView() override;

private:
    bool m_arrowsWereOn = false;
    bool m_restored = false;
};

class CStartpointTool : public CContourPickTool {
public:
    CStartpointTool(CEditCanvas* canvas, CGlyphTool* previous);
    ~CStartpointTool() override;

    bool PickLeft(int32_t node, int32_t part, double t, IntPoint point) override;
    bool PickRight(int32_t node, int32_t part, double t, IntPoint point) override;
    void GetPopupItemState(uint32_t id, bool& enabled, bool& checked) override;
    void OnPopupClosed() override;
    void OnCommand(uint32_t id) override;
    void DrawFeedback(CDrawContext& dc) override;
    void RestoreView() override;

    // The highlighted contour's first and last node (-1 when none).
    int32_t HighlightFirst() const { return m_highlightFirst; }
    int32_t HighlightLast() const { return m_highlightLast; }

private:
    void ClearHighlight();

    uint32_t m_savedFlags = 0;
    uint32_t m_setFlags = 0;
    int32_t m_node = -1;
    int32_t m_lastContour = -1;
    int32_t m_contour = -1;
    int32_t m_highlightFirst = -1;
    int32_t m_highlightLast = -1;
    bool m_restored = false;
};

// The state of a Start Point popup item for contour `contour` of a glyph
// whose last contour is `lastContour`.
bool ContourMoveEnabled(uint32_t id, int32_t contour, int32_t lastContour);
// The target contour index of a popup item (-1: the last place).
int32_t ContourMoveTarget(uint32_t id, int32_t contour);

}  // namespace morvane
