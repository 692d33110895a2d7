#pragma once
// CCompleteEditFrame: the glyph edit frame with everything around the
// canvas: a horizontal and a vertical ruler and the box where they meet,
// from which new guides and hints are dragged into the glyph; the layout of
// rulers, scroll bars and canvas; the X and Y status panes; the canvas's
// context menu; and which tool and which modal command are active.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/window/editframe.h"
#include "editor/window/rulers.h"

namespace morvane {

// Modal commands.
enum : int32_t {
    COMMAND_MODE_NONE = 0,
    COMMAND_MODE_ZOOM_IN = 1,
    COMMAND_MODE_REVERSE = 10,
    COMMAND_MODE_START_POINT = 11,
    COMMAND_MODE_TRANSFORM = 13,
};

// Tool kinds (the radio marks of the tool commands).
enum : int32_t { TOOL_KIND_EDIT = 1, TOOL_KIND_ERASER = 2, TOOL_KIND_CONTOUR = 3, TOOL_KIND_METER = 4 };

// Undo tags of items dragged out of the rulers.
enum : int32_t { UNDO_TAG_NEW_HINT = 7, UNDO_TAG_NEW_GUIDE = 8 };

class CCompleteEditFrame : public CEditFrame, public IRulerOwner {
public:
    explicit CCompleteEditFrame(IChildWindowHost* host, QWidget* parent = nullptr);
    ~CCompleteEditFrame() override;

    CHRulerWnd& HRuler() const { return *m_hRuler; }
    CVRulerWnd& VRuler() const { return *m_vRuler; }
    CRulerCornerWnd& Corner() const { return *m_corner; }

    int32_t CommandMode() const { return m_commandMode; }
    void SetCommandMode(int32_t mode) { m_commandMode = mode; }
    int32_t ToolKind() const { return m_toolKind; }
    void SetToolKind(int32_t kind) { m_toolKind = kind; }

    // --- Overridable steps ------------------------------------------------------------
    virtual bool CreateZoomBar() { return true; }
    virtual bool CreateToolBar() { return true; }
    bool IsToolButtonChecked(uint32_t id) const;
    void LayoutChildren(int32_t type, int32_t cx, int32_t cy) override;
    // kind 1: a zoom preset (data); kind 2: a context menu (data a
    // ContextMenuRequest*). Other kinds are ignored.
    virtual void OnCanvasRequest(int32_t kind, intptr_t request);
    // The text of the X and Y panes; empty when the pane is disabled.
    virtual std::string UpdateXPane() const;
    virtual std::string UpdateYPane() const;
    virtual void SetCurrentObject(int32_t kind, int32_t index);

    void OnViewScrolled(int32_t dx, int32_t dy) override;
    void StartZoomTool() override;
    void FitView() override;

    // --- Tools ------------------------------------------------------------------------
    // Each replaces the current tool; false when that tool cannot be made yet
    // (the command stays disabled).
    bool SelectEditTool();
    bool SelectEraseTool();
    bool SelectContourTool();
    bool SelectMeterTool();
    // Whether the tool of a kind can be made.
    static bool ToolKindAvailable(int32_t kind);

    void ShowContextMenu(const ContextMenuRequest& request);
    // IEditCanvasFrame
    void OnViewMoved() override;
    void UpdateRulers(int32_t code) override;
    void ShowContextMenu(int32_t kind, const ContextMenuRequest& request) override;
    void StartTransform() override;
    // The command that started the tool is over.
    void OnToolFinished() override { m_commandMode = COMMAND_MODE_NONE; }

    // Transform Selection: the Transform tool on the selection (the whole
    // glyph without one), the current tool kept as its previous tool; the
    // command mode is 13 until the tool ends.
    void TransformSelection();
    // Reverse Contours and Set Startpoint: their tool over the current tool,
    // command mode 10 or 11 until it ends.
    void ReverseContours();
    void SetStartpoint();
    // Print: the glyph as the canvas shows it, on one page. False when the
    // print dialog was cancelled or the printer failed (which is reported).
    bool PrintGlyph();

    // --- Ruler drags ------------------------------------------------------------------
    // A press on a ruler: false (after the beep, the ruler released) when
    // nothing can be dragged out of it now.
    bool DragNewHGuide(uint32_t keyFlags);
    bool DragNewVGuide(uint32_t keyFlags);
    bool DragNewGuidePair();
    // A press on the horizontal or vertical ruler: a new guide (a hint
    // with CTRL) at the canvas's edge, dragged by its tool from now on.
    bool DragNewLine(int32_t ruler, uint32_t keyFlags);

    // IRulerOwner
    const CViewMapping* RulerMapping() const override;
    void OnRulerPressed(int32_t ruler, uint32_t keyFlags) override;
    void OnRulerReleased(int32_t ruler, uint32_t keyFlags, QPoint global) override;

    // The items of a context menu by menu id and popup index: command ids,
    // 0 for a separator. The tools add the menus they open.
    struct PopupItem {
        uint32_t id = 0;
        const char* text = "";
    };
    static void RegisterPopup(int32_t menuId, int32_t submenu, std::vector<PopupItem> items);

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // Makes the rulers and the bars after the base; false fails the creation.
    bool CreateBars() override;
    void CreateRulers();
    // Repaints both rulers now.
    void RepaintRulers();
    bool SelectToolOfKind(int32_t kind);
    // Ends a ruler drag that made nothing: beep, the ruler pops up again.
    void RefuseRulerDrag(int32_t ruler);
    std::string PaneText(bool x) const;

    int32_t m_contextMenuId = -1;
    int32_t m_contextSubmenu = 0;

private:
    CHRulerWnd* m_hRuler = nullptr;
    CVRulerWnd* m_vRuler = nullptr;
    CRulerCornerWnd* m_corner = nullptr;
    int32_t m_commandMode = COMMAND_MODE_NONE;
    int32_t m_toolKind = TOOL_KIND_EDIT;
    int16_t m_lastWidth = 0;
    int16_t m_lastHeight = 0;
    bool m_laidOut = false;
};

}  // namespace morvane
