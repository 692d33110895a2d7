#pragma once
// CCompositeTool: edits one component of the edited glyph in the canvas's
// current master. The corners of the component's box scale it (SHIFT keeps
// the proportions, CTRL scales about the centre), its inside moves it; the
// panel and the popup set the scale back to 100%, delete or decompose the
// component. Every change of the tool's life is one undo entry; OK keeps,
// Cancel undoes. A sub-tool of the Edit tool.

#include <cstdint>

#include "editor/tools/glyphtool.h"
#include "model/glyph.h"

namespace morvane {

enum : uint32_t {
    IDC_COMPOSITE_TOOL = 179,
    IDD_COMPOSITE_PANEL = 302,
    ID_COMPOSITE_SCALE_100 = 40003,
    // Menu 297, submenu 0.
    COMPOSITE_POPUP_MENU = 297,
    ID_COMPOSITE_SET_SCALE_100 = 40107,
    ID_COMPOSITE_DELETE = 40108,
    ID_COMPOSITE_DECOMPOSE = 40109,
    ID_COMPOSITE_POPUP_CANCEL = 40500,
};

enum : int32_t { COMPOSITE_CHANGE_TAG = 123 };

// Handles of the component box: the corners (x0, y0), (x0, y1), (x1, y0),
// (x1, y1), the inside, none.
enum : int32_t {
    COMPOSITE_HANDLE_NONE = -1,
    COMPOSITE_HANDLE_X0Y0 = 0,
    COMPOSITE_HANDLE_X0Y1 = 1,
    COMPOSITE_HANDLE_X1Y0 = 2,
    COMPOSITE_HANDLE_X1Y1 = 3,
    COMPOSITE_HANDLE_MOVE = 4,
};

// A component's box in the glyph, font units; (x0, y0) stands for the
// glyph bounds' lower-left corner, so a mirrored component has x1 < x0.
struct ComponentBox {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    friend constexpr bool operator==(const ComponentBox&, const ComponentBox&) = default;
};

// v rounded to the nearest integer, halves down: ceil(v - 0.5).
int32_t RoundHalfDown(double v);
// The box of a component placed with the offset and scale over the
// referenced glyph's bounds.
ComponentBox BoxOfComponent(ShortPoint offset, ScalePair scale, const ShortBox& bounds);
// The box's centre, each half-sum rounded halves down.
IntPoint BoxCentre(const ComponentBox& box);
// The scale (1.0 on an axis whose bounds have no extent) and offset that
// place the glyph bounds onto the box.
void PlacementOfBox(const ComponentBox& box, const ShortBox& bounds, ShortPoint& offset, ScalePair& scale);
// One drag step of a handle to the design point p. Corners: the corner
// takes p; SHIFT keeps the proportions (the larger signed factor gives its
// magnitude to the other axis, which keeps its sign); CTRL moves the
// opposite corner to mirror p about the centre. The inside: the box moves so
// that its centre is p - grab.
ComponentBox DragComponentBox(const ComponentBox& box, const ShortBox& bounds, int32_t handle, IntPoint p, bool shift,
                              bool ctrl, IntPoint grab);

class CCompositeTool : public CGlyphTool {
public:
    // The canvas has a glyph whose component at the index refers to a glyph
    // of the font (MakeCompositeTool checks).
    CCompositeTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t component);
    ~CCompositeTool() override;

    void LoadCursor() override;
    uint32_t GetPromptId() const override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnLButtonDblClk(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    bool WantsRightButton(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;
    void Finish() override;
    void OnCommand(uint32_t id) override;
    void OnOK() override;
    void OnCancel() override;
    void GetPopupItemState(uint32_t id, bool& enabled, bool& checked) override;

    // The handle at a view point (COMPOSITE_HANDLE_...); the inside sets
    // the grab offset.
    int32_t HitHandle(IntPoint point);
    const ComponentBox& Box() const { return m_box; }
    const ShortBox& GlyphBounds() const { return m_bounds; }
    int32_t Handle() const { return m_handle; }
    bool Changed() const { return m_changed; }
    int32_t Master() const { return m_master; }

private:
    void RecordChange();
    // Writes the working copy over the glyph's component and shows it.
    void Commit();
    IntRect ViewBox() const;
    bool ScaledInMaster() const;

    int32_t m_index;
    CGlyphComponent m_component;
    ShortBox m_bounds;
    ComponentBox m_box;
    int32_t m_master = 0;
    int32_t m_handle = COMPOSITE_HANDLE_NONE;
    bool m_changed = false;
    IntPoint m_grab;
    bool m_panelOpen = false;
    bool m_inPopup = false;
    bool m_endAfterPopup = false;
};

// The composite tool for a component, or null when the component does not
// exist or its glyph is missing from the font (there is no box to scale).
std::unique_ptr<CGlyphTool> MakeCompositeTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t component);

}  // namespace morvane
