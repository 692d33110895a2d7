#pragma once
// CEditCanvas: the child window in which one glyph is edited. It holds the
// font, the edited glyph and its index, the view mapping and the view-flags
// word (the flags of its master context), and owns exactly one current tool.
// It edits nothing itself: every mouse, key, cursor, timer and paint event
// goes to the current tool, and after each handled event the status bar is
// refreshed. The frame around it (the glyph window) is reached through
// IEditCanvasFrame (the editing protocol and the status included), the main
// frame through its messages.

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/editstate.h"
#include "model/designspace.h"
#include "model/mastercontext.h"
#include "model/types.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"
#include "platform/dragdrop.h"
#include "render/glyphpainter.h"

namespace morvane {

class CDrawContext;
class CFontObject;
class CGlyph;
class CGlyphTool;
class CMessageTarget;
struct MeterRecord;

enum : uint32_t {
    // The dialog code the canvas answers: every key reaches it (Enter,
    // Escape and Tab included).
    WM_GETDLGCODE = 0x0087,
    DLGC_WANTALLKEYS = 4,
    // The auto-scroll timer a dragging tool runs on the canvas.
    SCROLL_TIMER_ID = 98,
    SCROLL_TIMER_PERIOD = 100,
    // The prompt shown while the canvas has no tool or no glyph.
    IDS_PROMPT_IDLE = 22017,
    // The kind of WM_SHOWCONTEXTMENU the canvas and its tools ask for.
    CONTEXT_MENU_CANVAS = 2,
};

// What WM_SHOWCONTEXTMENU carries: the click in canvas pixels, the submenu
// and the menu (-1 and -1: the frame's own menu).
struct ContextMenuRequest {
    int32_t x = 0;
    int32_t y = 0;
    int32_t submenu = -1;
    int32_t menuId = -1;
};

// What the canvas and its tools ask of the frame the canvas lives in. Each
// operation stands for the message of the same meaning; the defaults do
// nothing, so a frame implements what it shows.
class IEditCanvasFrame {
public:
    virtual ~IEditCanvasFrame() = default;
    // WM_VIEWMOVED: the view mapping changed; the rulers repaint and the
    // scroll bars follow.
    virtual void OnViewMoved() {}
    // WM_UPDATERULERS: 1, 2, 3 clear the drag marker of the horizontal
    // ruler, the vertical ruler, the corner box; 4 both rulers scrolled, 5
    // only the horizontal, 6 only the vertical.
    virtual void UpdateRulers(int32_t /*code*/) {}
    // WM_SHOWCONTEXTMENU (kind, request).
    virtual void ShowContextMenu(int32_t /*kind*/, const ContextMenuRequest& /*request*/) {}
    // WM_OBJECTSELECTED (kind, index): an open properties window shows the
    // object's page; (0, 0) the glyph's.
    virtual void OnObjectSelected(int32_t /*kind*/, int32_t /*index*/) {}
    // WM_SHOWTOOLPANELBAR (show, 0).
    virtual void ShowToolPanelBar(bool /*show*/) {}
    // WM_SHOWTOOLPANEL (dialog id, caption; null caption: "Tool") and
    // WM_CLOSETOOLPANEL.
    virtual void OpenToolPanel(int32_t /*dialogId*/, const char* /*caption*/) {}
    virtual void CloseToolPanel() {}
    // WM_STARTTRANSFORM: the Transform tool on the selection.
    virtual void StartTransform() {}
    // WM_MOUSEWHEEL (notches up positive, MK_ flags, canvas point): true
    // when the frame moved or zoomed the view.
    virtual bool OnWheel(int32_t /*notches*/, uint32_t /*flags*/, IntPoint /*point*/) { return false; }
    // The editing protocol around a change of the glyph. Before a change:
    // the undo state of the glyph is recorded with the change's tag (the
    // glyph window pushes it onto the font's undo ring). After it: the change
    // is announced (the glyph window tells the main frame, which tells every
    // window; sender is the canvas). Undo-last puts the last recorded state
    // back, for a tool whose change came to nothing.
    virtual void OnGlyphChanging(int32_t /*glyphIndex*/, int32_t /*tag*/) {}
    virtual void OnGlyphChanged(int32_t /*glyphIndex*/, intptr_t /*sender*/) {}
    virtual void OnUndoLastChange() {}
    // A tool finished; the canvas calls it from the event loop, after the
    // event in which the tool ended.
    virtual void OnToolFinished() {}
    // The tool's prompt (a string id) for the status line, and the status
    // panes to refresh.
    virtual void ShowToolPrompt(uint32_t /*promptId*/) {}
    virtual void OnUpdateStatus() {}
    // The Meter tool's measure, for its panel.
    virtual void OnMeterUpdate(const MeterRecord& /*record*/) {}
    // Every other message to the frame (the drag messages the canvas passes
    // on); the frame's answer.
    virtual intptr_t OnCanvasMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) { return 0; }
};

// A hit of the outline: the node, the part (HIT_PART_...) and the segment
// parameter (1.0 for points); node -1 for none.
struct OutlineHit {
    int32_t node = -1;
    int32_t part = 0;
    double t = 1.0;
};

class CEditCanvas : public CDragDropWnd {
public:
    // The frame and the main frame may be null (nothing is told then); both
    // must outlive the canvas.
    CEditCanvas(IEditCanvasFrame* frame, CMessageTarget* mainFrame, QWidget* parent = nullptr);
    // Ends the whole tool chain.
    ~CEditCanvas() override;

    IEditCanvasFrame* Frame() const { return m_frame; }
    void SetFrame(IEditCanvasFrame* frame) { m_frame = frame; }
    CMessageTarget* MainFrame() const { return m_mainFrame; }
    void SetMainFrame(CMessageTarget* mainFrame) { m_mainFrame = mainFrame; }

    // --- Content ----------------------------------------------------------------------
    // Paints the document content into the off-screen buffer; the clip is
    // the client rectangle. Nothing here; the glyph canvas paints the glyph.
    virtual void PaintContent(CDrawContext& dc, const IntRect& clip);
    // Makes (kind, index) the glyph's current object (HOVER_... kind, 0:
    // none) and repaints what changed.
    virtual void SetCurrentObject(int32_t kind, int32_t index);

    // Binds the font's glyph at the index (null font or a missing glyph: no
    // glyph): the weights get its master count, the painter is bound to it,
    // its node index is built, the editing state is reset. The tool is not
    // told (the frame calls OnGlyphLeaving and OnGlyphEntered around).
    void BindGlyph(CFontObject* font, int32_t glyphIndex);
    bool HasGlyph() const { return m_font != nullptr && m_glyph != nullptr; }
    CFontObject* Font() const { return m_font; }
    CGlyph* Glyph() const { return m_glyph; }
    int32_t GlyphIndex() const { return m_glyphIndex; }
    int32_t ZoomPercent() const { return m_zoomPercent; }
    void SetZoomPercent(int32_t percent) { m_zoomPercent = percent; }

    CMasterContext& Context() { return m_context; }
    const CMasterContext& Context() const { return m_context; }
    CViewMapping& Mapping() { return m_mapping; }
    const CViewMapping& Mapping() const { return m_mapping; }
    WeightVector& Weights() { return m_weights; }
    CGlyphPainter& Painter() { return m_painter; }
    const CGlyphPainter& Painter() const { return m_painter; }
    GlyphEditState& EditState() { return m_edit; }
    const GlyphEditState& EditState() const { return m_edit; }
    uint32_t ViewFlags() const { return m_context.viewFlags; }
    void SetViewFlags(uint32_t flags) { m_context.viewFlags = flags; }
    // After an outline change made outside the node operations: no node is
    // active and no drag is prepared.
    void ResetEditState();

    // --- Repainting -------------------------------------------------------------------
    // The context's bounds inflated by 11 pixels; nothing while they are
    // empty.
    void InvalidateGlyphBox();
    void InvalidateAll() { InvalidateRect(nullptr); }
    // Zooms in by two about a view point: a view box of half the client's
    // size around it is fitted into the client; the frame hears
    // WM_VIEWMOVED.
    void ZoomInAt(IntPoint point);

    // --- Tools ------------------------------------------------------------------------
    CGlyphTool* Tool() const { return m_tool; }
    // Ends the current tool and every tool of its sub-tool chain (their
    // panels and timers go with them), then makes the tool current; null
    // leaves the canvas without a tool.
    void InstallTool(std::unique_ptr<CGlyphTool> tool);
    // Makes a sub-tool current; the tool that was current stays alive as its
    // previous tool (the sub-tool was created with it) until the sub-tool
    // finishes.
    void StartSubTool(std::unique_ptr<CGlyphTool> subTool);
    // Stores a tool as the current one without ending the one before: what
    // CGlyphTool::Finish does when it hands back to its previous tool.
    void SetCurrentTool(CGlyphTool* tool) { m_tool = tool; }

    // Tells the frame (no-ops without one): the tool's prompt, the status
    // panes, the editing protocol around a change of the glyph. The end of a
    // tool reaches the frame from the event loop.
    void ShowPrompt(uint32_t promptId);
    void UpdateStatus();
    void NotifyGlyphChanging(int32_t tag);
    void NotifyGlyphChanged();
    void UndoLastChange();
    void PostToolFinished();

    // --- Moving nodes -----------------------------------------------------------------
    // Hit tolerance in view pixels.
    static constexpr int32_t kHitTolerance = 3;
    // The outline at a view point (HIT_... flags), the active node's handles
    // first.
    OutlineHit HitTest(IntPoint point, uint32_t flags) const;
    // Prepares the drag of the hit, grabbed at the view point. False (nothing
    // changes) without a glyph or a node, or while a drag runs.
    bool StartNodeDrag(const OutlineHit& hit, IntPoint point, int32_t tag = 2);
    // Moves the grabbed point by what the pointer moved since StartNodeDrag,
    // taken to font units through the mapping, and repaints the old and the
    // new place. A pointer that has not left the grab point changes nothing.
    void MoveNodeDrag(IntPoint point);
    // Keeps the drag: when it changed the glyph, the undo state of the glyph
    // as it was at StartNodeDrag is recorded (OnGlyphChanging with the tag)
    // and the change announced (OnGlyphChanged). Nothing without a drag.
    void FinishNodeDrag();
    // Puts the glyph back as it was at StartNodeDrag; no undo state is
    // recorded, as nothing changed.
    void CancelNodeDrag();
    bool NodeDragRunning() const { return m_before != nullptr; }

protected:
    // The paint handler: off-screen buffer, PaintContent over the client
    // rectangle, then the tool's feedback, then the copy to the surface.
    void OnPaint(CDC& dc, const IntRect& paintRect) override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnLButtonDblClk(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    void OnRButtonUp(uint32_t flags, IntPoint point) override;
    void OnRButtonDblClk(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags) override;
    bool OnSetCursor(IntPoint point) override;
    void OnTimer(uint32_t id) override;
    // The frame scrolls or zooms the view.
    bool OnMouseWheel(int32_t notches, uint32_t flags, IntPoint point) override;
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    // A forwarded event may end the tool: the pointer is read again.
    bool Forwarding() const { return m_tool != nullptr && HasGlyph(); }
    void Refresh();
    // The tool's handler, then the refresh, while there is a tool and a
    // glyph.
    using MouseHandler = void (CGlyphTool::*)(uint32_t, IntPoint);
    void ForwardMouse(MouseHandler handler, uint32_t flags, IntPoint point);
    void FocusAndUpdate();
    void EndToolChain();
    IntRect GlyphViewRect();

    IEditCanvasFrame* m_frame;
    CMessageTarget* m_mainFrame;
    CGlyphTool* m_tool = nullptr;
    int32_t m_zoomPercent = 100;
    CFontObject* m_font = nullptr;
    int32_t m_glyphIndex = -1;
    CGlyph* m_glyph = nullptr;
    CGlyphPainter m_painter{nullptr, 1, 0};
    CViewMapping m_mapping;
    WeightVector m_weights;
    CMasterContext m_context;
    GlyphEditState m_edit;
    // While a drag runs: the glyph as it was, the view point grabbed, the
    // font-unit point grabbed and the area the last step painted.
    std::unique_ptr<CGlyph> m_before;
    int32_t m_dragTag = 0;
    bool m_dragChanged = false;
    IntPoint m_grabView;
    ShortPoint m_grabFont;
    IntRect m_lastPainted;
};

// Keeps only the bytes 0x21 to 0x7F of the string (spaces, control
// characters and every byte of 0x80 or above go).
void StripBlanks(std::string& text);

}  // namespace morvane
