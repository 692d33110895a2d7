#pragma once
// The line-drag tools: sub-tools that move one straight line across the
// glyph (a guide, a hint edge or band, a hint link's end) while the button
// is held and end on release. The Edit tool starts them on a hit, the
// rulers on a line dragged out of them; either way they drag at once. A
// line released outside the window goes when "AutoRemoveHints" is on; a
// right click during the drag removes it always. After a drop the nodes on
// the old line may follow it ("TrackingMode", "TrackingDistance").

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/tools/glyphtool.h"
#include "model/hintset.h"
#include "model/types.h"

class QWidget;

namespace morvane {

class CFontObject;
class CGlyph;
class CGuideSet;
struct CMasterContext;

// Cursors.
enum : uint32_t {
    IDC_HLINE_TOOL = 167,
    IDC_VLINE_TOOL = 168,
    IDC_GUIDE_SLANT_LEFT = 20030,
    IDC_GUIDE_SLANT_RIGHT = 20031,
    IDC_GUIDE_SLANT_TOP = 20029,
    IDC_GUIDE_SLANT_BOTTOM = 20028,
    IDC_LINK_TARGET = 20037,
    IDC_LINK_FREE = 284,
};

// Undo tag of nodes that followed a dropped line.
enum : int32_t { LINE_TAG_TRACKING = 19 };

// Bits of "TrackingMode".
enum : uint16_t { TRACK_HINTS = 1, TRACK_GUIDES = 2, TRACK_FONT_WIDE = 4 };

// The design coordinates of the first node points (the context's master,
// in node order) that lie on the view column viewX and on the view row
// viewY; an axis not wanted is left out. Bit 1: x found, bit 2: y found.
int32_t SnapToNodePoints(const CGlyph& glyph, const CMasterContext& context, bool wantX, int32_t viewX, bool wantY,
                         int32_t viewY, ShortPoint& out);

// The glyphs of the font, other than skip and those with fewer than two
// nodes, that have nodes on a line (position, slope) about to move from
// "from" to "to" within the tolerance; nothing changes.
std::vector<int32_t> GlyphsWithNodesOnLine(CFontObject& font, const CMasterContext& context, const CGlyph* skip,
                                           HintPair from, HintPair to, int32_t axis, int32_t tolerance);
// Moves those nodes in the glyphs listed; the glyphs where nodes moved.
std::vector<int32_t> MoveNodesWithLineIn(CFontObject& font, const CMasterContext& context,
                                         const std::vector<int32_t>& glyphs, HintPair from, HintPair to, int32_t axis,
                                         int32_t tolerance);

// Asks whether nodes lying on a moved font guide in other glyphs (their
// number) follow it there too, which no Undo can take back.
bool ConfirmFontWideTracking(QWidget* parent, int32_t glyphs);

class CLineDragTool : public CGlyphTool {
public:
    // A horizontal line (its position is a y); dragging at once, the mouse
    // captured. No scroll timer: the drag step does not scroll, and a tick
    // would move a line just taken from a ruler to wherever the pointer was
    // last seen over the canvas.
    CLineDragTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index);

    void LoadCursor() override;
    uint32_t GetPromptId() const override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    // The glyph is about to be replaced (another glyph, Undo): the line
    // stays where it is, nodes do not follow, and the tool ends.
    void OnGlyphLeaving(int32_t glyphIndex) override;
    void DrawFeedback(CDrawContext& dc) override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;

    // Draws the line's feedback into dc; without one, has the area it
    // covers painted again (which erases or shows it).
    virtual void DrawLine(CDrawContext* dc);
    virtual void InvalidateLine();
    // The coordinate moved onto the first node point on the same view row
    // (column for a vertical line), else unchanged.
    virtual int32_t SnapCoordinate(int32_t coordinate);
    virtual void ApplyPosition();
    virtual void LoadItem();
    virtual void RemoveItem();
    virtual void BeginEdit();
    virtual void CommitEdit();

    int32_t Axis() const { return m_axis; }
    // The line's position: a y for a horizontal line, an x for a vertical one.
    int32_t Position() const { return m_axis == HINT_AXIS_H ? m_current.y : m_current.x; }
    int32_t ItemIndex() const { return m_index; }
    int32_t Master() const { return m_master; }

protected:
    CLineDragTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t axis);
    void SetPosition(int32_t position);
    // The coordinate of a view point along the line's axis, in design units.
    int32_t DesignAlong(IntPoint point) const;
    // The view coordinate of a design position on the line's axis.
    int32_t ViewOf(int32_t position) const;
    // The sub-tool code that tells the previous tool the line is done.
    int32_t DoneCode() const { return m_axis == HINT_AXIS_H ? SUBTOOL_HLINE_DONE : SUBTOOL_VLINE_DONE; }
    void ReportDone(int32_t code);
    // Ends the drag and gives the canvas back: the tool is gone afterwards.
    void EndAndFinish();
    // The tracking tolerance of the options, in font units.
    int32_t TrackingDistance() const;
    // Whether nodes may follow the dropped line now (CTRL up, the glyph
    // staying): the bit of "TrackingMode" given.
    bool Tracking(uint16_t modeBit) const;

    int32_t m_axis;
    ShortPoint m_current;
    int32_t m_index;
    int32_t m_master;
    HintPair m_first{0, 21};
    HintPair m_second{0, 21};
    bool m_leaving = false;
};

class CVLineDragTool : public CLineDragTool {
public:
    // A vertical line (its position is an x).
    CVLineDragTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index);
};

// The hint tools move one hint: the whole band, or with SHIFT only the
// grabbed edge. A hint taken from a ruler changes in every master, one hit
// by the Edit tool only in the tool's master.
template <class Base>
class THintTool : public Base {
public:
    THintTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, CHintSet* hints, int32_t edge,
              bool allMasters);

    uint32_t GetPromptId() const override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    void DrawLine(CDrawContext* dc) override;
    void InvalidateLine() override;
    void ApplyPosition() override;
    void LoadItem() override;
    void RemoveItem() override;
    void BeginEdit() override;
    void CommitEdit() override;

    int32_t Edge() const { return m_edge; }
    bool AllMasters() const { return m_allMasters; }

private:
    // The hint's pair for the canvas's context; false when it is gone.
    bool CurrentHint(HintPair& out) const;

    CHintSet* m_hints;
    int32_t m_edge;
    bool m_allMasters;
};

class CHHintTool : public THintTool<CLineDragTool> {
public:
    using THintTool<CLineDragTool>::THintTool;
};

class CVHintTool : public THintTool<CVLineDragTool> {
public:
    using THintTool<CVLineDragTool>::THintTool;
};

// The guide tools move a guide, or slant it when grabbed near the window's
// first or last edge along it: it then turns about its point at the
// opposite edge, with SHIFT in 3-degree steps.
template <class Base>
class TGuideTool : public Base {
public:
    // pointer: where the guide was grabbed (canvas pixels); null takes the
    // canvas's last pointer position.
    TGuideTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, CGuideSet* guides, bool allMasters,
               const IntPoint* pointer = nullptr);

    void LoadCursor() override;
    uint32_t GetPromptId() const override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    void DrawLine(CDrawContext* dc) override;
    void InvalidateLine() override;
    void ApplyPosition() override;
    void LoadItem() override;
    void RemoveItem() override;
    void BeginEdit() override;
    void CommitEdit() override;

    // 0 moving, 1 slanting about the last edge, 2 about the first.
    int32_t Mode() const { return m_mode; }
    bool FontGuide() const { return m_fontGuide; }

private:
    bool CurrentGuide(HintPair& out) const;
    // The guide's two view ends across the client (y at left and right, or
    // x at top and bottom).
    bool ViewEnds(int32_t& e1, int32_t& e2) const;
    void Track();

    CGuideSet* m_guides;
    bool m_fontGuide;
    bool m_allMasters;
    IntPoint m_pointer;
    int16_t m_grabOffset = 0;
    int32_t m_mode = 0;
    HintPair m_start;
    // The slant: the moving end A's coordinate along the guide, the pivot
    // B's coordinate along it and its position across.
    int32_t m_aAlong = 0;
    int32_t m_bAlong = 0;
    int32_t m_bAcross = 0;
};

class CHGuideTool : public TGuideTool<CLineDragTool> {
public:
    using TGuideTool<CLineDragTool>::TGuideTool;
};

class CVGuideTool : public TGuideTool<CVLineDragTool> {
public:
    using TGuideTool<CVLineDragTool>::TGuideTool;
};

// The link tool drags one end of a hint link to another node; dropped on
// empty space the end becomes a ghost.
class CHLinkTool : public CLineDragTool {
public:
    // end: 0 the link's first node, 1 its second.
    CHLinkTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t end);

    void LoadCursor() override;
    void ApplyCursor() override;
    uint32_t GetPromptId() const override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    void DrawLine(CDrawContext* dc) override;
    void InvalidateLine() override;
    void ApplyPosition() override;
    void LoadItem() override;
    void RemoveItem() override;
    void BeginEdit() override;
    void CommitEdit() override;

    HintPair Band() const { return m_band; }
    bool GhostMode() const { return m_ghost; }
    int32_t NodeUnderPointer() const { return m_nodeUnder; }

protected:
    CHLinkTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t end, int32_t axis);

    CHintSet* m_hints = nullptr;
    int32_t m_end;
    HintPair m_band;
    bool m_ghost = false;
    int32_t m_fixedNode = -1;
    ShortPoint m_fixedPoint;
    int32_t m_nodeUnder = -1;
};

// The line sub-tool of an object the Edit tool hit (EDIT_HIT_... kind,
// index, edge or end); null for other kinds.
std::unique_ptr<CGlyphTool> MakeLineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t kind, int32_t index,
                                         int32_t edge);
// Lets the Edit tool start the line tools.
void RegisterLineTools();

// A new guide (or with hint a new hint) dragged out of a ruler (axis 1 the
// horizontal ruler): it is added at the canvas's top (left) edge, the
// state before it recorded for Undo, and its tool dragged from the pointer
// (canvas pixels) with the current tool as the previous tool. False when
// nothing was made.
bool StartRulerLine(CEditCanvas* canvas, int32_t axis, bool hint, IntPoint pointer);

}  // namespace morvane
