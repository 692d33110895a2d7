#pragma once
// CTransformTool: transforms the selection (or, with nothing selected, the
// whole glyph) of the canvas's current master with handles drawn around it:
// the corners scale, the top middle slants, the right middle rotates, the
// centre handle moves the pivot and a press inside the frame moves the
// selection. A drag moves only the frame; the outline is transformed once,
// at the release, from the outline as it was at the press. The tool stays
// for any number of drags, all of them one undo step, until OK keeps them or
// Cancel undoes them.

#include <cstdint>
#include <memory>

#include "editor/tools/glyphtool.h"
#include "editor/tools/transformframe.h"

namespace morvane {

class COutline;

enum : uint32_t {
    IDC_TRANSFORM_TOOL = 292,
    IDD_TRANSFORM_PANEL = 301,
    // The tag of the tool's one undo step.
    TRANSFORM_CHANGE_TAG = 102,
};

class CTransformTool : public CGlyphTool {
public:
    // The canvas has a glyph; the previous tool is the one to give the
    // canvas back to.
    CTransformTool(CEditCanvas* canvas, CGlyphTool* previous);
    ~CTransformTool() override;

    void LoadCursor() override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;
    void OnOK() override;
    void OnCancel() override;
    uint32_t GetPromptId() const override;

    // Erases the frame from the window and stops drawing it.
    void HideFrame();

    // The frame (design units) and its handles (view pixels) as shown: the
    // dragged frame during a drag.
    const TransformPoints& Points() const;
    const TransformPoints& Handles() const;
    int32_t ActiveHandle() const { return m_drag.Handle(); }
    bool WholeGlyph() const { return m_wholeGlyph; }
    bool Changed() const { return m_changed; }
    int32_t Master() const { return m_master; }

private:
    // The frame from the box of the selection (or the whole outline).
    void FrameFromGlyph(bool keepPivot);
    // The frame in the style of the active handle: on the context, or on the
    // canvas window when null. Drawn twice it is gone.
    void DrawFrame(CDrawContext* dc);
    IntPoint PointerToDesign(uint32_t flags, IntPoint point);
    // Announces the tool's one undo step before its first change.
    void BeginChange();

    TransformPoints m_points{};
    TransformPoints m_handles{};
    CTransformDrag m_drag;
    int32_t m_master = 0;
    bool m_frameShown = false;
    bool m_finished = false;
    bool m_changed = false;
    bool m_wholeGlyph = false;
    bool m_panelOpen = false;
    std::unique_ptr<COutline> m_copy;
};

}  // namespace morvane
