#pragma once
// CMeterTool: measures the distance and the angle between two points of the
// design and shows them in its panel. A drag from a point measures to the
// pointer; with SHIFT the end stays on the tangent of the curve it started
// on, or off a curve on 15-degree rays.

#include <cstdint>
#include <string>

#include "editor/tools/glyphtool.h"
#include "editor/tools/linemath.h"
#include "model/types.h"

namespace morvane {

enum : uint32_t { IDC_METER_TOOL = 180 };
// The meter's panel.
enum : int32_t { METER_PANEL_DIALOG = 523 };

class CMeterTool : public CGlyphTool {
public:
    // Opens the panel; the destructor closes it.
    explicit CMeterTool(CEditCanvas* canvas, CGlyphTool* previous = nullptr);
    ~CMeterTool() override;

    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    // The glyph is about to be replaced: a measurement in progress ends.
    void OnGlyphLeaving(int32_t glyphIndex) override;
    bool WantsRightButton(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    uint32_t GetPromptId() const override;
    void LoadCursor() override;

    ShortPoint StartPoint() const { return m_start; }
    ShortPoint CurrentPoint() const { return m_current; }
    bool OnSegment() const { return m_onSegment; }
    const MeterRecord& Record() const { return m_record; }

private:
    void Draw(CDrawContext& dc) const;
    void InvalidateDrawing();
    void SendRecord();

    bool m_onSegment = false;
    double m_tangentX = 0.0;
    double m_tangentY = 0.0;
    ShortPoint m_start;
    ShortPoint m_current;
    MeterRecord m_record;
};

}  // namespace morvane
