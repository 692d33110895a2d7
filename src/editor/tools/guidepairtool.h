#pragma once
// CGuidePairTool: the sub-tool the glyph window starts when the user drags
// out of the rulers' corner box. It adds a horizontal and a vertical guide
// at the window's top-left corner and moves their crossing with the pointer
// until the button goes up; a right click takes both away again.

#include <cstdint>
#include <string>

#include "editor/tools/glyphtool.h"
#include "model/types.h"

namespace morvane {

class CGuideSet;

enum : uint32_t { IDC_GUIDE_PAIR_TOOL = 169 };

class CGuidePairTool : public CGlyphTool {
public:
    // guides: the glyph's guide set, null when it has none (one is made).
    // The state before the two guides is recorded for Undo.
    CGuidePairTool(CEditCanvas* canvas, CGlyphTool* previous, CGuideSet* guides);

    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    // The glyph is about to be replaced: the pair stays where it is.
    void OnGlyphLeaving(int32_t glyphIndex) override;
    void DrawFeedback(CDrawContext& dc) override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    uint32_t GetPromptId() const override;
    void LoadCursor() override;

    virtual void DrawLine(CDrawContext* dc);
    virtual void InvalidateLine();
    // Snaps both axes onto node points on the pointer's view row and column.
    virtual ShortPoint SnapCoordinate(ShortPoint point, IntPoint view);
    virtual void ApplyPosition();
    virtual void LoadItem();
    virtual void RemoveItem();
    virtual void BeginEdit();
    virtual void CommitEdit();

    ShortPoint CurrentPoint() const { return m_current; }
    int32_t HorizontalIndex() const { return m_hIndex; }
    int32_t VerticalIndex() const { return m_vIndex; }

private:
    // The two lines' view positions: x of the vertical, y of the horizontal.
    IntPoint ViewCrossing() const;

    ShortPoint m_current;
    bool m_fontGuide = false;
    int32_t m_hIndex = -1;
    int32_t m_vIndex = -1;
    int32_t m_master = 0;
    CGuideSet* m_guides = nullptr;
};

}  // namespace morvane
