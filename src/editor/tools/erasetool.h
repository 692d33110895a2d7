#pragma once
// CEraseTool: the glyph window's eraser. A stroke deletes the nodes the
// pointer's square passes over; with CTRL the tool turns into a rectangle
// eraser that deletes the nodes inside a dragged rectangle. Its scroll
// timer runs as long as the tool exists, so that it follows the CTRL key at
// the next tick even when the mouse stays still. Each stroke is one undo
// step.

#include <climits>
#include <cstdint>

#include "editor/tools/glyphtool.h"
#include "model/viewmapping.h"

namespace morvane {

enum : uint32_t { IDC_ERASE_TOOL = 170, IDC_ERASE_RECT = 20015 };

// The undo tag of an eraser stroke.
enum : int32_t { ERASE_TAG_STROKE = 9 };

class CEraseTool : public CGlyphTool {
public:
    explicit CEraseTool(CEditCanvas* canvas, CGlyphTool* previous = nullptr);

    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags) override;
    // The glyph is about to be replaced: a stroke in progress ends.
    void OnGlyphLeaving(int32_t glyphIndex) override;
    void DrawFeedback(CDrawContext& dc) override;
    void ApplyCursor() override;
    void LoadCursor() override;
    uint32_t GetPromptId() const override;

    bool RectangleMode() const { return m_rectMode; }
    // The rectangle eraser's rectangle, design units.
    const IntRect& Marquee() const { return m_marquee; }

private:
    // Deletes the nodes in the eraser's square around a view point.
    void EraseAt(IntPoint point);
    void DeleteInViewRect(const IntRect& rect);
    void SetRectangleMode(bool on);
    // The marquee in view pixels, normalised.
    IntRect ViewMarquee() const;
    void InvalidateMarquee();

    bool m_rectMode = false;
    IntRect m_marquee{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    IntPoint m_start;
    IntPoint m_current;
};

}  // namespace morvane
