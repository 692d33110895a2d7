#pragma once
// CEditTool: the glyph window's default tool. A left click hit-tests what
// the canvas shows in a fixed order (outline, components, hints and links,
// the glyph's guides, the font's guides, the metric lines) and drags the hit
// nodes itself or hands the canvas to the sub-tool of the object; with
// nothing hit it starts the selection marquee. SHIFT edits the hit node or
// segment instead, CTRL only reports the hit object to the properties
// window. A right click opens the popup of the object under the pointer.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/tools/editpopup.h"
#include "editor/tools/glyphtool.h"
#include "model/dynarray.h"

namespace morvane {

// The Edit tool's cursor.
enum : uint32_t { IDC_EDIT_TOOL = 156 };

// The undo tags the Edit tool records.
enum : int32_t {
    EDIT_TAG_DRAG_SELECTION = 1,
    EDIT_TAG_DRAG_POINT = 2,
    EDIT_TAG_POPUP = 3,  // popup commands and node insertion
    EDIT_TAG_CONNECTION = 4,
    EDIT_TAG_ARC_HANDLES = 5,
    EDIT_TAG_LINE_TO_CURVE = 6,
    EDIT_TAG_HINT_TOOL = 7,
    EDIT_TAG_GUIDE_TOOL = 8,
    EDIT_TAG_METRICS_TOOL = 20,
};

// The hit tolerances in pixels.
constexpr int32_t kEditHitTolerance = 3;
constexpr int32_t kEditGuideTolerance = 4;
// The angle step of a SHIFT drag: 15 degrees.
constexpr double kEditAngleStep = 0.2617993877991;

// The sub-tools the Edit tool hands the canvas to (the line tools, the
// composite, baseline and side-bearing tools, the probe). Until a sub-tool
// exists its factory answers null and the gesture does nothing.
struct EditSubTools {
    // component index
    std::function<std::unique_ptr<CGlyphTool>(CEditCanvas*, CGlyphTool*, int32_t)> composite;
    // kind (EDIT_HIT_H_HINT / V_HINT / H_LINK / V_LINK / H_GUIDE / V_GUIDE /
    // H_FONT_GUIDE / V_FONT_GUIDE), index, the edge or end hit
    std::function<std::unique_ptr<CGlyphTool>(CEditCanvas*, CGlyphTool*, int32_t, int32_t, int32_t)> line;
    // the metric-line bits
    std::function<std::unique_ptr<CGlyphTool>(CEditCanvas*, CGlyphTool*, int32_t)> baseline;
    std::function<std::unique_ptr<CGlyphTool>(CEditCanvas*, CGlyphTool*, int32_t)> sidebearing;
    // key flags, point
    std::function<std::unique_ptr<CGlyphTool>(CEditCanvas*, CGlyphTool*, uint32_t, IntPoint)> probe;
};
// The factories every Edit tool uses; a later tool registers itself here.
EditSubTools& EditToolSubTools();

class CEditTool : public CGlyphTool {
public:
    explicit CEditTool(CEditCanvas* canvas, CGlyphTool* previous = nullptr);

    void LoadCursor() override;
    uint32_t GetPromptId() const override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnLButtonDblClk(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    bool WantsRightButton(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;
    void OnSubToolDone(int32_t code, const void* data) override;
    void OnCommand(uint32_t id) override;
    void GetPopupItemState(uint32_t id, bool& enabled, bool& checked) override;
    void OnPopupClosed() override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;

    // For tests and the status panes.
    ShortPoint CurrentPoint() const { return m_current; }
    ShortPoint StartPoint() const { return m_start; }
    bool MovingSelection() const { return m_movingSelection; }
    int32_t HitKind() const { return m_hitKind; }
    int32_t PopupKind() const { return m_popupKind; }
    int32_t HitIndex() const { return m_hitIndex; }

private:
    // The outline hit at a view point: the selected nodes first when there
    // are any, then all of them.
    int32_t HitOutline(IntPoint point, int32_t& part, double& t) const;
    void StartDrag(uint32_t flags, int32_t node, int32_t part, double t);
    // The drag's node or control point, or -1 for a point inside a segment.
    bool DraggingPoint() const { return m_dragT == 1.0; }
    void InvalidateCrossHair(ShortPoint at);
    void EndDragState();
    void ChangedAndDeselect();
    bool StartSubTool(std::unique_ptr<CGlyphTool> tool);

    ShortPoint m_current;
    ShortPoint m_start;
    bool m_firstStep = false;
    bool m_movingSelection = false;
    int32_t m_popupKind = EDIT_HIT_NONE;
    int32_t m_hitKind = EDIT_HIT_NONE;
    int32_t m_hitIndex = -1;
    IntPoint m_popupPoint;
    CDynArray<ShortPoint> m_savedPoints{1, 4};
    // The hit the drag began with.
    int32_t m_dragNode = -1;
    int32_t m_dragPart = 0;
    double m_dragT = 1.0;
};

}  // namespace morvane
