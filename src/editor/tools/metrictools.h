#pragma once
// Sub-tools the Edit tool hands the canvas to for one gesture each:
// - CBaselineTool drags the baseline (the glyph moves vertically) or the
//   glyph's second horizontal metric line;
// - CSidebearingTool drags the origin line (the glyph moves horizontally and
//   its width follows) or the advance-width line;
// - CProbeTool shows the snapped design coordinates of the pointer, with the
//   pointer hidden, while the right button is held.
// They give the canvas back when the button that started them is released
// (a right press cancels a metric-line drag).

#include <cstdint>
#include <memory>

#include "editor/tools/glyphtool.h"

namespace morvane {

class CGlyph;
struct CMasterContext;

enum : uint32_t {
    IDC_BASELINE_TOOL = 167,
    IDC_SIDEBEARING_TOOL = 168,
};

// The painter's word of metric lines left out while one is dragged.
enum : uint16_t {
    PAINT_SKIP_ORIGIN = 1,
    PAINT_SKIP_ADVANCE = 2,
    PAINT_SKIP_BASELINE = 4,
    PAINT_SKIP_SECOND = 16,
};

// The design position a metric line dragged to view row (or column) `view`
// takes: the y (x) of the first node whose on-curve point in the master
// lies exactly on that view row (column), else the view position taken back
// to design units.
int32_t SnapMetricLine(const CGlyph& glyph, const CMasterContext& context, int32_t master, bool vertical,
                       int32_t view);

// The common scheme of the two metric-line tools: a line of one axis is
// dragged from construction on and applied at the release.
class CMetricLineTool : public CGlyphTool {
public:
    ~CMetricLineTool() override;

    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;

    int32_t LineBits() const { return m_bits; }
    int32_t Position() const { return m_position; }
    int32_t StartPosition() const { return m_start; }
    int32_t Master() const { return m_master; }

protected:
    // vertical: the line lies at an x position.
    CMetricLineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits, bool vertical, int32_t position,
                    uint16_t skipWord);
    // Puts the line's position into the glyph; false when nothing changed.
    virtual bool Apply(CGlyph& glyph) = 0;

private:
    void EndDrag();

    int32_t m_bits;
    bool m_vertical;
    int32_t m_master;
    int32_t m_position;
    int32_t m_start;
};

class CBaselineTool : public CMetricLineTool {
public:
    CBaselineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits);
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    uint32_t GetPromptId() const override;

private:
    bool Apply(CGlyph& glyph) override;
};

class CSidebearingTool : public CMetricLineTool {
public:
    CSidebearingTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits);
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    uint32_t GetPromptId() const override;

private:
    bool Apply(CGlyph& glyph) override;
};

class CProbeTool : public CGlyphTool {
public:
    // flags and point: the right press that started the probe.
    CProbeTool(CEditCanvas* canvas, CGlyphTool* previous, uint32_t flags, IntPoint point);
    // Shows the pointer again, however the probe ends.
    ~CProbeTool() override;

    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnRButtonUp(uint32_t flags, IntPoint point) override;
    void DrawFeedback(CDrawContext& dc) override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;

    ShortPoint ProbePoint() const { return m_probe; }

private:
    void Update(IntPoint point, bool eraseFirst);
    void End();
    IntRect MarkRect() const;

    ShortPoint m_probe;
    bool m_pointerHidden = false;
};

// The factories the Edit tool uses: null where the gesture has nothing to
// do (the blend shown, no glyph).
std::unique_ptr<CGlyphTool> MakeBaselineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits);
std::unique_ptr<CGlyphTool> MakeSidebearingTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits);
std::unique_ptr<CGlyphTool> MakeProbeTool(CEditCanvas* canvas, CGlyphTool* previous, uint32_t flags, IntPoint point);

}  // namespace morvane
