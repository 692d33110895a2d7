#pragma once
// CEditFrame: the MDI child frame that shows one glyph of the document's font
// in an edit canvas. It decides which glyph is edited, keeps the title, runs
// undo and redo through the font's glyph undo ring, owns the two scroll bars
// and their steps, fits and zooms the view and hosts the floating tool panel
// a tool asks for. It owns no font data: it reaches the font, the glyph and
// its index through its canvas.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/canvas/editcanvas.h"
#include "editor/window/framemath.h"
#include "platform/childframe.h"
#include "platform/messagetarget.h"

class QWidget;

namespace morvane {

class CCommandRouter;
class CFontObject;
class CGlyph;
class CGlyphTool;
class CScrollBarCtrl;
class CToolPanel;
class CFrameToolBar;
class CZoomBar;
class IProfile;

// Ids of the frame's commands that the frame itself runs.
enum : uint32_t {
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_GLYPH_NEXT = 32969,
    ID_GLYPH_PREVIOUS = 32970,
    // Panel buttons and the tools' popup items go to the current tool.
    ID_TOOL_COMMAND_FIRST = 40000,
    ID_TOOL_COMMAND_LAST = 40999,
    ID_TOOL_STATE_LAST = 40100,
};

// The frame's own command router: a base, so that it exists before the
// child frame whose tool bars use it.
struct CFrameCommands {
    CFrameCommands();
    ~CFrameCommands();
    std::unique_ptr<CCommandRouter> commands;
};

class CEditFrame : protected CFrameCommands, public CChildFrame, public CMessageTarget, public IEditCanvasFrame {
public:
    explicit CEditFrame(IChildWindowHost* host, QWidget* parent = nullptr);
    ~CEditFrame() override;

    // The canvas (set once the frame's children are made).
    CEditCanvas* Canvas() const { return m_canvas; }
    CMessageTarget* MainFrame() const { return m_mainFrame; }
    // Where notices go (the main frame); null in a frame alone, which then
    // records its own undo steps.
    void SetMainFrame(CMessageTarget* mainFrame);

    // --- Overridable steps ------------------------------------------------------------
    // After the view was scrolled by a pixel distance.
    virtual void OnViewScrolled(int32_t dx, int32_t dy);
    virtual void SetZoomPercent(int32_t percent);
    // With a glyph: the zoom marquee becomes the tool, the tool before kept
    // as its previous tool.
    virtual void StartZoomTool();
    virtual void FitView();

    // --- Undo -------------------------------------------------------------------------
    // Records the glyph at the index in the font's undo ring (before a change).
    void PushUndo(int32_t glyphIndex, int32_t tag);
    bool CanUndo() const;
    bool CanRedo() const;
    // Beep (and nothing else) when there is no state to go to.
    void Undo();
    void Redo();

    // --- Glyph ------------------------------------------------------------------------
    bool HasGlyph() const;
    CFontObject* Font() const;
    CGlyph* Glyph() const;
    int32_t GlyphIndex() const;
    // Makes the index the edited glyph; notify: the tool hears of the change.
    void SelectGlyph(int32_t glyphIndex, bool notifyTool);
    // The glyph at an encoding slot (-1: nothing); refits and retitles.
    void ShowGlyph(int32_t code);
    void UpdateTitle(int32_t code);
    // The edited glyph's slot, -1 without one.
    int32_t CurrentCode() const;
    bool CanStepGlyph(bool next) const;
    // The next (or previous) glyph of the font becomes the edited one,
    // refitted and retitled; nothing at either end.
    void StepGlyph(bool next);
    void PrevGlyph();
    void NextGlyph();
    bool TestViewFlag(uint32_t mask) const;

    // --- View -------------------------------------------------------------------------
    void UpdateScrollBars();
    void ApplyZoomPreset(int32_t preset);
    int32_t ZoomPreset() const { return m_zoomPreset; }
    bool ZoomPending() const { return m_zoomPending != 0; }
    // Runs a scroll code of a bar as the bar would.
    void OnScroll(bool horizontal, int32_t code, int32_t thumb);
    // The wheel over the window, notches up positive, at a canvas point:
    // lines of the vertical bar as its arrows step them, with MK_SHIFT of
    // the horizontal bar, with MK_CONTROL a zoom step in (up) or out about
    // the point. False when there is nothing to move (no glyph).
    bool OnWheel(int32_t notches, uint32_t flags, IntPoint point) override;
    // The zoom step after the view's scale, about a canvas point.
    void ZoomStepAt(bool in, IntPoint point);
    CScrollBarCtrl& HScrollBar() const { return *m_hScroll; }
    CScrollBarCtrl& VScrollBar() const { return *m_vScroll; }
    const ScrollAxis& HAxis() const { return m_hAxis; }
    const ScrollAxis& VAxis() const { return m_vAxis; }

    // --- Tool panel -------------------------------------------------------------------
    // The panel's controls are built by `build` (a dialog template of the
    // tools: 301, 302 or 523); the caption null gives "Tool".
    void OpenToolPanel(int32_t dialogId, const char* caption) override;
    void CloseToolPanel() override;
    void OnShowPanel(bool show);
    CToolPanel* ToolPanel() const { return m_toolPanel; }
    // The profile the panel keeps its place in (null: none).
    void SetProfile(IProfile* profile) { m_profile = profile; }
    IProfile* Profile() const { return m_profile; }

    // IEditCanvasFrame
    void ShowToolPanelBar(bool show) override { OnShowPanel(show); }
    // The undo state is pushed here (PushUndo); the change goes to the main
    // frame as WM_GLYPHCHANGED and the prompt as WM_SHOWTOOLPROMPT, the
    // notices it shares among the windows.
    void OnGlyphChanging(int32_t glyphIndex, int32_t tag) override { PushUndo(glyphIndex, tag); }
    void OnGlyphChanged(int32_t glyphIndex, intptr_t sender) override;
    void OnUndoLastChange() override { Undo(); }
    void ShowToolPrompt(uint32_t promptId) override;
    intptr_t OnCanvasMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // WM_FONTCHANGED: the glyph (-1: any glyph) of a font changed; when it
    // is the font and glyph shown, the window shows what they now hold.
    virtual void OnFontChanged(int32_t glyphIndex, const CFontObject* font);

    // The body that holds the canvas, rulers and scroll bars.
    QWidget* Body() const { return m_body; }
    CZoomBar* ZoomBar() const { return m_zoomBar; }
    CFrameToolBar* FrameToolBar() const { return m_frameToolBar; }

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    // The wheel over the rulers or the bars (the canvas's own calls OnWheel).
    void wheelEvent(QWheelEvent* event) override;
    // Creates the bars; false fails the creation.
    virtual bool CreateBars() { return true; }
    // Makes the canvas and the children; called once by the concrete window.
    void CreateFrame();
    // Places the body's children; called when the body changes size.
    virtual void LayoutChildren(int32_t type, int32_t cx, int32_t cy);
    // Repaints the canvas (erase is the same as a plain repaint here).
    void RepaintCanvas();
    // The tool now current (read again after every call that can end a tool).
    CGlyphTool* Tool() const;
    // Sends a notice to the main frame.
    intptr_t SendToMain(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void GlyphChanged(uintptr_t glyphIndex, intptr_t sender);
    // A tool-panel template's controls (the buttons send their ids to the
    // tool); null for an unknown template.
    QWidget* BuildPanelContent(int32_t dialogId);
    void PanelCommand(uint32_t id);
    // The main frame's answer to a notice; without a main frame the frame
    // takes the notices that concern itself.

    CEditCanvas* m_canvas = nullptr;
    CScrollBarCtrl* m_hScroll = nullptr;
    CScrollBarCtrl* m_vScroll = nullptr;
    CZoomBar* m_zoomBar = nullptr;
    CFrameToolBar* m_frameToolBar = nullptr;
    QWidget* m_body = nullptr;

private:
    void StepUndo(bool redo);
    // Repaints the two bands along the edges a scroll step left to paint.
    void PaintBands(const IntRect& first, const IntRect& second);

    ScrollAxis m_hAxis;
    ScrollAxis m_vAxis;
    CToolPanel* m_toolPanel = nullptr;
    int32_t m_zoomPreset = kDefaultZoomPreset;
    int32_t m_zoomPending = 0;
    int32_t m_wheelRest = 0;
    CMessageTarget* m_mainFrame = nullptr;
    IProfile* m_profile = nullptr;
};

}  // namespace morvane
