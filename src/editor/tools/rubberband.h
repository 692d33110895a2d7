#pragma once
// The marquee sub-tools: a rectangle dragged over the canvas and handed back
// to the tool that was current before. CRubberBandTool drags, draws and
// reports; CZoomTool (the Zoom command) reports code 100, the receiver
// zooms; CSelectTool (the Edit tool, on a click that hits nothing) reports
// code 1, the receiver selects the nodes inside.

#include <cstdint>

#include "editor/tools/glyphtool.h"

namespace morvane {

enum : uint32_t {
    IDC_ZOOM_TOOL = 1015,
    IDC_SELECT_TOOL = 20006,
};

class CRubberBandTool : public CGlyphTool {
public:
    // initial: two corners in canvas pixels, or null; with startDragging
    // the drag runs at once (mouse captured, scroll timer started).
    CRubberBandTool(CEditCanvas* canvas, CGlyphTool* previous, const MarqueeRect* initial, bool startDragging);

    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;

    // Calls the previous tool's OnSubToolDone with the completion code and
    // the rectangle.
    virtual void ReportRect();
    // The rectangle as a focus rectangle (drawn twice it is gone), on the
    // context or, when null, on the canvas window.
    virtual void DrawRect(CDrawContext* dc);

    // The rectangle in design units (x0 <= x1, y0 <= y1), and the drag's
    // start and current points.
    const ShortBox& DesignRect() const { return m_rect; }
    ShortPoint StartPoint() const { return m_start; }
    ShortPoint CurrentPoint() const { return m_current; }

protected:
    virtual int32_t CompletionCode() const { return SUBTOOL_SELECT_RECT; }

private:
    // The design rectangle in canvas pixels, ordered.
    IntRect ViewRect() const;
    ShortPoint ToDesign(IntPoint point) const;

    ShortPoint m_start;
    ShortPoint m_current;
    ShortBox m_rect;
    MarqueeRect m_report;
};

class CZoomTool : public CRubberBandTool {
public:
    // No rectangle, not dragging; never scrolls the view.
    CZoomTool(CEditCanvas* canvas, CGlyphTool* previous);
    void LoadCursor() override;
    uint32_t GetPromptId() const override;

protected:
    int32_t CompletionCode() const override { return SUBTOOL_ZOOM_RECT; }
};

class CSelectTool : public CRubberBandTool {
public:
    CSelectTool(CEditCanvas* canvas, CGlyphTool* previous, const MarqueeRect* initial, bool startDragging);
    void LoadCursor() override;
    uint32_t GetPromptId() const override;
};

}  // namespace morvane
