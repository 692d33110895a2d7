/*
 * Turns a pointer drag into live edits of a hint, guide or link that belongs to the glyph or the
 * font. The shared base captures the mouse on construction and snaps moves to node coordinates;
 * each accepted move invalidates the old place, changes the item and invalidates the new one.
 * Derived constructors call BeginEdit, which marks the row as being edited. Releasing the button
 * leads to CommitEdit and the right button to RemoveItem; both clear that mark and report to the
 * previous tool before the canvas hears of the change. Nodes follow a hint or guide at commit
 * time, from the starting line to the final one.
 */
#include "editor/tools/linetools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <QMessageBox>

#include "editor/canvas/editcanvas.h"
#include "editor/tools/edittool.h"
#include "editor/tools/linemath.h"
#include "geometry/hittest.h"
#include "geometry/nodedrag.h"
#include "geometry/nodeedit.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/guideset.h"
#include "model/options.h"
#include "platform/cursors.h"
#include "platform/modal.h"
#include "platform/window.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"
#include "shell/messages.h"

namespace morvane {

namespace {

// The format must consume exactly one int; a result longer than 31 characters is cut.
std::string Format(const char* format, int32_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// GetKeyState sets the high bit while a key is down, which makes the signed result negative. It
// reflects the key state as of the message being handled, so it matches the mouse event that led
// here.
bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool ControlDown() { return GetKeyState(VK_CONTROL) < 0; }

// Both edges of a hint band across the client, with its numbers: the
// width near one edge and the position near the other.
void DrawBand(CDrawContext& dc, const IntRect& client, int32_t axis, const HintPair& band, int32_t e1, int32_t e2,
              COLORREF numbers)
{
    dc.SaveState();
    // This mode shows the pen's own colour on a white background and its inverse on black, so the
    // line stays visible over filled outlines.
    dc.SetRop2(R2_NOTXORPEN);
    dc.SelectPen(PenSlot(GDI_PEN_HINT));
    if (axis == HINT_AXIS_H) {
        // The line starts and ends one pixel outside the client, so its ends fall out of view.
        dc.DrawHorizontalLine(client.left - 1, client.right + 1, e1);
        dc.DrawHorizontalLine(client.left - 1, client.right + 1, e2);
    } else {
        dc.DrawVerticalLine(client.top - 1, client.bottom + 1, e1);
        dc.DrawVerticalLine(client.top - 1, client.bottom + 1, e2);
    }
    dc.SetTextColors(kNumberText, numbers);
    DrawHintNumbers(dc, band, axis, e1, e2, client);
    dc.RestoreState();
}

// The client-wide (or client-high) strip that a band's lines and numbers
// cover.
IntRect BandStrip(const IntRect& client, int32_t axis, int32_t e1, int32_t e2)
{
    // The edges can come in either order, because a width may be negative and view y runs against
    // design y. The strip is kept tall enough for a row of digits: edges 100 and 120 give 99 to
    // 121, while two edges at 100 still give 93 to 102.
    const int32_t low = std::min(e1, e2), high = std::max(e1, e2);
    const int32_t from = std::min(low - 1, high - 7), to = std::max(high, from + 8) + 1;
    if (axis == HINT_AXIS_H) return IntRect{client.left, from, client.right, to};
    return IntRect{from, client.top, to, client.bottom};
}

void RemoveRow(CDynArray<HintPair>& rows, int32_t index) { rows.RemoveRows(index, 1); }

}  // namespace

// Looks for node points that fall on the same pixel as the given view coordinates and hands back
// their exact design coordinates. Bit 1 of the result stands for x and bit 2 for y; a coordinate
// not found is left untouched in out. The first match in node order wins, and x and y may come
// from different nodes.
int32_t SnapToNodePoints(const CGlyph& glyph, const CMasterContext& context, bool wantX, int32_t viewX, bool wantY,
                         int32_t viewY, ShortPoint& out)
{
    // Without a mapping the copy yields points in design units. The original context is still
    // needed to map them to pixels for the comparison.
    CMasterContext design = context;
    design.mapping = nullptr;
    int32_t found = 0;
    const int32_t wanted = (wantX ? 1 : 0) | (wantY ? 2 : 0);
    // The search ends as soon as the wanted bits are set. If neither coordinate is wanted, the
    // loop does not run and the result is 0.
    for (int32_t n = 0; n < glyph.NodeCount() && found != wanted; ++n) {
        uint32_t points[kNodePointBuffer];
        const int32_t count = design.GetNodePoints(glyph.NodeAt(n), points, glyph.MasterCount());
        for (int32_t i = 0; i < count && found != wanted; ++i) {
            const ShortPoint p = ShortPoint::FromPacked(points[i]);
            if (wantX && !(found & 1) && context.MapX(p.x) == viewX) {
                out.x = p.x;
                found |= 1;
            }
            if (wantY && !(found & 2) && context.MapY(p.y) == viewY) {
                out.y = p.y;
                found |= 2;
            }
        }
    }
    return found;
}

// ---- CLineDragTool ------------------------------------------------------------------

CLineDragTool::CLineDragTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index)
    : CLineDragTool(canvas, previous, index, HINT_AXIS_H)
{
}

// The row index and the master are fixed here for the whole drag. ApplyPosition writes to this
// master's column unless the tool edits all masters.
CLineDragTool::CLineDragTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t axis)
    : CGlyphTool(canvas, previous), m_axis(axis), m_index(index), m_master(canvas->Context().masterIndex)
{
    // The button is already down when the tool is made, so the drag starts at once. The capture
    // keeps moves and the release coming when the pointer leaves the window; EndAndFinish gives it
    // back.
    SetDragging(true);
    canvas->SetCapture();
}

CVLineDragTool::CVLineDragTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index)
    : CLineDragTool(canvas, previous, index, HINT_AXIS_V)
{
}

void CLineDragTool::LoadCursor() { SetCursorId(m_axis == HINT_AXIS_H ? IDC_HLINE_TOOL : IDC_VLINE_TOOL); }

uint32_t CLineDragTool::GetPromptId() const { return IDS_PROMPT_BASE; }

// A horizontal line is placed by its y and a vertical one by its x, so one coordinate changes and
// the other stays. Clamping comes before the cast, so 40000 becomes 32767 instead of wrapping to a
// negative value.
void CLineDragTool::SetPosition(int32_t position)
{
    const int16_t v = static_cast<int16_t>(std::clamp(position, -32768, 32767));
    (m_axis == HINT_AXIS_H ? m_current.y : m_current.x) = v;
}

int32_t CLineDragTool::DesignAlong(IntPoint point) const
{
    const CViewMapping& m = Canvas()->Mapping();
    return m_axis == HINT_AXIS_H ? m.YToDesign(point.y) : m.XToDesign(point.x);
}

int32_t CLineDragTool::ViewOf(int32_t position) const
{
    const CViewMapping& m = Canvas()->Mapping();
    return m_axis == HINT_AXIS_H ? m.YToView(position) : m.XToView(position);
}

// Compares in pixels but answers in design units, so the line lands exactly on a node even when
// one pixel spans several units. If 703 and a node at 700 fall on the same pixel, the result is
// 700. The same view value goes in for x and y because just the one on this axis is looked at.
int32_t CLineDragTool::SnapCoordinate(int32_t coordinate)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return coordinate;
    ShortPoint found;
    const int32_t view = ViewOf(coordinate);
    const bool h = m_axis == HINT_AXIS_H;
    if (SnapToNodePoints(*c->Glyph(), c->Context(), !h, view, h, view, found) == 0) return coordinate;
    return h ? found.y : found.x;
}

void CLineDragTool::OnMouseMove(uint32_t, IntPoint point)
{
    if (!IsDragging()) return;
    ClampToDesignSpace(point);
    const int32_t p = SnapCoordinate(DesignAlong(point));
    if (p == Position()) return;
    // Invalidation works from the item's current place, so it is needed once before the change to
    // clear the old line and once after it to show the new one.
    DrawLine(nullptr);
    SetPosition(p);
    ApplyPosition();
    DrawLine(nullptr);
}

// The dragging flag falls first, so mouse handlers entered while the capture is released or the
// tool finishes return at once. Callers do nothing after this call.
void CLineDragTool::EndAndFinish()
{
    SetDragging(false);
    Canvas()->ReleaseCapture();
    Finish();
}

// Keeps the edit made so far when the canvas turns to another glyph in mid-drag. m_leaving makes
// Tracking answer false, so the commit neither moves nodes nor asks a question during the switch.
void CLineDragTool::OnGlyphLeaving(int32_t glyphIndex)
{
    if (!IsDragging()) {
        CGlyphTool::OnGlyphLeaving(glyphIndex);
        return;
    }
    m_leaving = true;
    CommitEdit();
    EndAndFinish();
}

// CTRL held at the moment of the commit switches node tracking off for this one edit, whatever the
// options say.
bool CLineDragTool::Tracking(uint16_t modeBit) const
{
    return !m_leaving && !ControlDown() && (g_Options.trackingMode & modeBit) != 0;
}

void CLineDragTool::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    // The test uses the line's snapped position rather than the raw pointer. Bottom and right are
    // exclusive: with a client 400 pixels high, a line at view y 400 is outside and one at 399 is
    // inside.
    const IntRect client = Canvas()->ClientRect();
    const int32_t view = ViewOf(Position());
    const bool outside = m_axis == HINT_AXIS_H ? (view < client.top || view >= client.bottom)
                                               : (view < client.left || view >= client.right);
    if (g_Options.autoRemoveHints != 0 && outside) {
        // With the flag already down, a glyph change set off by the removal does not come back
        // through OnGlyphLeaving to commit a row that is gone.
        SetDragging(false);
        // This must come before RemoveItem, because the area to repaint is worked out from the row
        // that is about to be deleted.
        DrawLine(nullptr);
        RemoveItem();
    } else {
        // Committing a font guide may ask about the other glyphs; a key
        // handled meanwhile may end the tool.
        const LifeWatch alive = Watch();
        CommitEdit();
        // Once the tool is gone no member may be touched, and that includes releasing the capture
        // through EndAndFinish.
        if (!alive) return;
    }
    EndAndFinish();
}

// A right click during the drag deletes the item; it does not put it back where the drag began.
void CLineDragTool::OnRButtonDown(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    SetDragging(false);
    DrawLine(nullptr);
    RemoveItem();
    EndAndFinish();
}

void CLineDragTool::DrawFeedback(CDrawContext& dc) { DrawLine(&dc); }

// The returned flags tell the caller which outputs were filled; here it is the one number on the
// line's axis, and the texts stay as they were.
uint32_t CLineDragTool::GetStatusValues(int32_t& x, int32_t& y, std::string&, std::string&)
{
    if (m_axis == HINT_AXIS_H) {
        y = m_current.y;
        return STATUS_Y_VALID;
    }
    x = m_current.x;
    return STATUS_X_VALID;
}

// A null dc is a request to repaint the line's area, and a real one arrives from DrawFeedback
// during painting. The base itself draws nothing.
void CLineDragTool::DrawLine(CDrawContext* dc)
{
    if (dc == nullptr) InvalidateLine();
}
// Hooks for the derived tools. The mouse handlers above call ApplyPosition, RemoveItem and
// CommitEdit. BeginEdit is called from the derived constructors, since a virtual call made while
// this base is still being constructed would end in these empty bodies.
void CLineDragTool::InvalidateLine() {}
void CLineDragTool::ApplyPosition() {}
void CLineDragTool::LoadItem() {}
void CLineDragTool::RemoveItem() {}
void CLineDragTool::BeginEdit() {}
void CLineDragTool::CommitEdit() {}

void CLineDragTool::ReportDone(int32_t code)
{
    if (CGlyphTool* previous = PreviousTool()) previous->OnSubToolDone(code, nullptr);
}

// The tolerance grows with the em, so the option means the same in fonts of different scale: a
// distance of 3 gives 3 units at 1000 units per em and 6 at 2000. Without a font an em of 1000 is
// assumed.
int32_t CLineDragTool::TrackingDistance() const
{
    const CFontObject* font = Canvas()->Font();
    return TrackingTolerance(font != nullptr ? font->fontInfo.unitsPerEm : 1000, g_Options.trackingDistance);
}

// ---- Hint tools ---------------------------------------------------------------------

template <class Base>
THintTool<Base>::THintTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, CHintSet* hints, int32_t edge,
                           bool allMasters)
    : Base(canvas, previous, index), m_hints(hints), m_edge(edge != 0 ? 1 : 0), m_allMasters(allMasters)
{
    // The base constructor could not reach this class's overrides, so the cursor is set up here.
    // BeginEdit comes last because it needs the hint set and the grabbed edge.
    this->LoadCursor();
    this->RefreshCursor();
    BeginEdit();
}

template <class Base>
uint32_t THintTool<Base>::GetPromptId() const
{
    return IDS_PROMPT_HINT;
}

// Reads the hint as the current context sees it, from a row that may hold a pair for several
// masters. The row is found by index on each call and no pointer to it is kept, so changes to the
// array leave nothing stale. False means there is no hint set, no such row or no value for this
// context.
template <class Base>
bool THintTool<Base>::CurrentHint(HintPair& out) const
{
    if (m_hints == nullptr) return false;
    const HintPair* row = m_hints->Hints(this->m_axis).Row(this->m_index);
    return row != nullptr && m_hints->HintForContext(this->Canvas()->Context(), out, row);
}

template <class Base>
uint32_t THintTool<Base>::GetStatusValues(int32_t&, int32_t&, std::string& xText, std::string& yText)
{
    // If the row can't be read, the status falls back to m_first, the starting lower edge with a
    // width of 0.
    HintPair hint;
    if (!CurrentHint(hint)) hint = this->m_first;
    const bool h = this->m_axis == HINT_AXIS_H;
    xText = Format(h ? "Y: %i" : "X: %i", hint.position);
    yText = Format(h ? "H: %i" : "W: %i", hint.width);
    return STATUS_X_TEXT | STATUS_Y_TEXT;
}

// The mark is set before UpdateWindow, so that the immediate repaint already sees this row as
// being edited. Slot 0 is for horizontal hints and slot 1 for vertical ones, and -1 means none.
template <class Base>
void THintTool<Base>::BeginEdit()
{
    if (m_hints == nullptr) return;
    m_hints->editedHint[this->m_axis == HINT_AXIS_H ? 0 : 1] = this->m_index;
    InvalidateLine();
    this->Canvas()->UpdateWindow();
    LoadItem();
    DrawLine(nullptr);
}

template <class Base>
void THintTool<Base>::LoadItem()
{
    HintPair hint;
    if (!CurrentHint(hint)) return;
    // The starting lower and upper edges.
    this->m_first = HintPair{hint.position, 0};
    this->m_second = HintPair{static_cast<int16_t>(hint.position + hint.width), 0};
    // The drag coordinate starts on the grabbed edge: a hint at 100 with width 20 starts at 100
    // for edge 0 and at 120 for edge 1.
    this->SetPosition(hint.position + m_edge * hint.width);
}

// Applies the drag to the stored row itself, so the hint is live data throughout the drag. Take a
// hint at 100 with width 20, grabbed at edge 1 and taken to 150: it becomes 130 with width 20, or
// with SHIFT 100 with width 50. When all masters are edited, each column is changed from its own
// pair and keeps its own width in a plain move.
template <class Base>
void THintTool<Base>::ApplyPosition()
{
    if (m_hints == nullptr) return;
    CDynArray<HintPair>& rows = m_hints->Hints(this->m_axis);
    HintPair* row = rows.Row(this->m_index);
    if (row == nullptr) return;
    const bool shift = ShiftDown();
    const int32_t p = this->Position();
    for (int32_t m = 0; m < rows.Columns(); ++m)
        if (m_allMasters || m == this->m_master) row[m] = DraggedHint(row[m], m_edge, p, shift);
}

template <class Base>
void THintTool<Base>::DrawLine(CDrawContext* dc)
{
    if (dc == nullptr) {
        InvalidateLine();
        return;
    }
    HintPair hint;
    if (!CurrentHint(hint)) return;
    const int32_t e1 = this->ViewOf(hint.position), e2 = this->ViewOf(hint.position + hint.width);
    DrawBand(*dc, this->Canvas()->ClientRect(), this->m_axis, hint, e1, e2, kHintNumbers);
}

template <class Base>
void THintTool<Base>::InvalidateLine()
{
    HintPair hint;
    if (!CurrentHint(hint)) return;
    const IntRect strip = BandStrip(this->Canvas()->ClientRect(), this->m_axis, this->ViewOf(hint.position),
                                    this->ViewOf(hint.position + hint.width));
    this->Canvas()->InvalidateRect(&strip);
}

template <class Base>
void THintTool<Base>::RemoveItem()
{
    CEditCanvas* c = this->Canvas();
    // Without a hint set there is nothing to remove, but the previous tool is still told that this
    // one is done.
    if (m_hints == nullptr) return this->ReportDone(this->DoneCode());
    m_hints->ClearReplacement();
    RemoveRow(m_hints->Hints(this->m_axis), this->m_index);
    if (c->HasGlyph()) c->Glyph()->UpdateHintStatus();
    // After the removal the index names the following row or none at all, so the mark has to go
    // before the canvas repaints.
    m_hints->editedHint[this->m_axis == HINT_AXIS_H ? 0 : 1] = -1;
    this->ReportDone(this->DoneCode());
    c->NotifyGlyphChanged();
}

// Nodes that lay on either edge can follow the hint. If the hint went from 100 with width 20 to
// 130 with the same width, nodes on 100 go to 130 and those on 120 to 150, provided the tolerance
// allows the move.
template <class Base>
void THintTool<Base>::CommitEdit()
{
    CEditCanvas* c = this->Canvas();
    if (m_hints == nullptr) return this->ReportDone(this->DoneCode());
    m_hints->editedHint[this->m_axis == HINT_AXIS_H ? 0 : 1] = -1;
    this->ReportDone(this->DoneCode());
    HintPair hint;
    if (c->HasGlyph() && CurrentHint(hint) && this->Tracking(TRACK_HINTS)) {
        CGlyph& glyph = *c->Glyph();
        const int32_t tolerance = this->TrackingDistance();
        const HintPair lower{this->m_first.position, 0}, upper{this->m_second.position, 0};
        const HintPair newLower{hint.position, 0}, newUpper{static_cast<int16_t>(hint.position + hint.width), 0};
        // With false as the last argument nothing is moved; the call just tells whether some node
        // would follow. That way no undo step is made for a hint that carries no nodes.
        const bool onLower = MoveNodesWithLine(glyph, c->Context(), lower, newLower, this->m_axis, tolerance, false);
        const bool onUpper = MoveNodesWithLine(glyph, c->Context(), upper, newUpper, this->m_axis, tolerance, false);
        if (onLower || onUpper) {
            // Announced before the real passes, while the nodes are still in their old places, so
            // that undo can bring them back.
            c->NotifyGlyphChanging(LINE_TAG_TRACKING);
            MoveNodesWithLine(glyph, c->Context(), lower, newLower, this->m_axis, tolerance, true);
            MoveNodesWithLine(glyph, c->Context(), upper, newUpper, this->m_axis, tolerance, true);
            c->InvalidateAll();
        }
    }
    if (c->HasGlyph()) c->Glyph()->UpdateHintStatus();
    c->NotifyGlyphChanged();
    InvalidateLine();
}

// The member bodies are in this source file, so these two instantiations are what other sources
// link against. A further base class would need its own line here.
template class THintTool<CLineDragTool>;
template class THintTool<CVLineDragTool>;

// ---- Guide tools --------------------------------------------------------------------

template <class Base>
TGuideTool<Base>::TGuideTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, CGuideSet* guides,
                             bool allMasters, const IntPoint* pointer)
    : Base(canvas, previous, index),
      m_guides(guides),
      m_fontGuide(guides != nullptr && canvas->Font() != nullptr && guides == canvas->Font()->fontGuides.get()),
      m_allMasters(allMasters),
      m_pointer(pointer != nullptr ? *pointer : canvas->LastPointerPosition())
{
    // m_fontGuide was settled by comparing pointers, and a null guide set does not count as the
    // font's even when the font has none. This first cursor is provisional: BeginEdit loads it
    // again once the grab mode is known.
    LoadCursor();
    this->RefreshCursor();
    BeginEdit();
}

template <class Base>
void TGuideTool<Base>::LoadCursor()
{
    const bool h = this->m_axis == HINT_AXIS_H;
    switch (m_mode) {
    case 1:
        this->SetCursorId(h ? IDC_GUIDE_SLANT_LEFT : IDC_GUIDE_SLANT_TOP);
        return;
    case 2:
        this->SetCursorId(h ? IDC_GUIDE_SLANT_RIGHT : IDC_GUIDE_SLANT_BOTTOM);
        return;
    default:
        Base::LoadCursor();
    }
}

template <class Base>
uint32_t TGuideTool<Base>::GetPromptId() const
{
    return m_mode == 0 ? IDS_PROMPT_GUIDE_MOVE : IDS_PROMPT_GUIDE_SLANT;
}

// A guide reuses the hint pair: position is where the line stands at 0 along its axis, and width
// is its slope per kGuideSlopeUnit of run. As with hints, the row is looked up afresh on each
// call.
template <class Base>
bool TGuideTool<Base>::CurrentGuide(HintPair& out) const
{
    if (m_guides == nullptr) return false;
    const HintPair* row = m_guides->Guides(this->m_axis).Row(this->m_index);
    return row != nullptr && m_guides->GuideForContext(this->Canvas()->Context(), out, row);
}

template <class Base>
uint32_t TGuideTool<Base>::GetStatusValues(int32_t&, int32_t&, std::string& xText, std::string& yText)
{
    // Starting from m_start leaves something to show when the row can't be found.
    HintPair guide = m_start;
    CurrentGuide(guide);
    xText = Format(this->m_axis == HINT_AXIS_H ? "Y: %i" : "X: %i", guide.position);
    char text[32];
    std::snprintf(text, sizeof text, "A: %.1f", GuideAngle(guide.width));
    yText = text;
    return STATUS_X_TEXT | STATUS_Y_TEXT;
}

// Decides from the grab point whether the guide is moved (mode 0) or slanted, and fixes what the
// drag needs before the row starts to change. Nothing is marked or repainted if the guide can't be
// read.
template <class Base>
void TGuideTool<Base>::BeginEdit()
{
    HintPair guide;
    if (!CurrentGuide(guide)) return;
    CEditCanvas* c = this->Canvas();
    const IntRect client = c->ClientRect();
    const CViewMapping& m = c->Mapping();
    const bool h = this->m_axis == HINT_AXIS_H;
    m_mode = h ? GuideGrabMode(m_pointer.x, client.left, client.right)
               : GuideGrabMode(m_pointer.y, client.top, client.bottom);
    m_start = guide;
    const int32_t along = h ? m.XToDesign(m_pointer.x) : m.YToDesign(m_pointer.y);
    // How far the line at the grab point is from its position at 0. With position 200 and slope
    // 1000, a grab at 500 along the guide is on 250, so the offset is 50. ApplyPosition takes it
    // off again, and the guide does not jump when the drag starts.
    m_grabOffset = static_cast<int16_t>(GuidePositionAt(guide, along) - guide.position);
    const int32_t first = h ? m.XToDesign(client.left) : m.YToDesign(client.top);
    const int32_t last = h ? m.XToDesign(client.right) : m.YToDesign(client.bottom);
    // The end near the pointer moves and the opposite end of the window is the pivot. A horizontal
    // guide grabbed near its left edge turns about the point where it meets the right edge.
    m_aAlong = m_mode == 2 ? last : first;
    m_bAlong = m_mode == 2 ? first : last;
    m_bAcross = m_mode == 0 ? guide.position : GuidePositionAt(guide, m_bAlong);
    LoadCursor();
    this->ApplyCursor();
    m_guides->edited[h ? 0 : 1] = this->m_index;
    InvalidateLine();
    c->UpdateWindow();
    LoadItem();
    DrawLine(nullptr);
}

template <class Base>
void TGuideTool<Base>::LoadItem()
{
    HintPair guide;
    if (!CurrentGuide(guide)) return;
    // In a move the drag coordinate is the line's height under the pointer, in a slant the height
    // of the moving end at the window's edge.
    this->SetPosition(m_mode == 0 ? guide.position + m_grabOffset : GuidePositionAt(guide, m_aAlong));
}

// Builds the new guide from the drag coordinate and writes it into the row. SHIFT affects slanting
// alone, since a move reads Position() and not the constrained end.
template <class Base>
void TGuideTool<Base>::ApplyPosition()
{
    if (m_guides == nullptr) return;
    CDynArray<HintPair>& rows = m_guides->Guides(this->m_axis);
    HintPair* row = rows.Row(this->m_index);
    if (row == nullptr) return;
    HintPair guide;
    if (!CurrentGuide(guide)) return;
    const bool h = this->m_axis == HINT_AXIS_H;
    // The ends in the guide's own axes (along, across).
    auto own = [](int32_t along, int32_t across) {
        return ShortPoint(static_cast<int16_t>(std::clamp(along, -32768, 32767)),
                          static_cast<int16_t>(std::clamp(across, -32768, 32767)));
    };
    ShortPoint a = own(m_aAlong, this->Position());
    const ShortPoint b = own(m_bAlong, m_bAcross);
    if (ShiftDown()) {
        // The constraint works on design points: x and y exchange for a
        // vertical guide.
        auto real = [h](ShortPoint p) { return h ? p : ShortPoint(p.y, p.x); };
        ShortPoint constrained;
        this->ConstrainToAngle(constrained, real(b), real(a), kGuideAngleStep);
        // Exchanging x and y twice gives the point back, so the same helper returns the result to
        // the guide's own axes.
        a = real(constrained);
    }
    if (m_mode == 0) {
        // Continuing the numbers from BeginEdit: a drag to 260 with an offset of 50 sets the
        // position to 210, and the slope stays as it was.
        guide.position = static_cast<int16_t>(std::clamp(this->Position() - m_grabOffset, -32768, 32767));
        guide.width = static_cast<int16_t>(ClampGuideSlope(guide.width));
    } else {
        guide = GuideThrough(b, a);
    }
    // The pair is written whole, so with all masters edited they end up with the same position and
    // slope, unlike hints, whose masters keep their own widths.
    for (int32_t m = 0; m < rows.Columns(); ++m)
        if (m_allMasters || m == this->m_master) row[m] = guide;
}

// Gives the view coordinates at which the guide meets the two opposite edges of the client. Both
// drawing and invalidation rely on it, so they agree on where the line is.
template <class Base>
bool TGuideTool<Base>::ViewEnds(int32_t& e1, int32_t& e2) const
{
    HintPair guide;
    if (!CurrentGuide(guide)) return false;
    const CEditCanvas* c = this->Canvas();
    IntRect units;
    c->Context().RectToFontUnits(units, c->ClientRect());
    if (this->m_axis == HINT_AXIS_H)
        c->Context().HGuideEnds(e1, e2, guide, units);
    else
        c->Context().VGuideEnds(e1, e2, guide, units);
    return true;
}

template <class Base>
void TGuideTool<Base>::DrawLine(CDrawContext* dc)
{
    if (dc == nullptr) {
        InvalidateLine();
        return;
    }
    HintPair guide;
    int32_t e1 = 0, e2 = 0;
    if (!CurrentGuide(guide) || !ViewEnds(e1, e2)) return;
    const IntRect client = this->Canvas()->ClientRect();
    dc->SaveState();
    dc->SetRop2(R2_XORPEN);
    dc->SelectPen(PenSlot(m_fontGuide ? GDI_PEN_FONTGUIDE : GDI_PEN_YELLOWDOT));
    dc->SetTextColors(kNumberText, m_fontGuide ? kFontGuideNumbers : kGlyphGuideNumbers);
    const double a = GuideAngle(guide.width);
    // Rounds to the nearest degree with halves going down: 2.5 becomes 2 and -2.5 becomes -3. A
    // slant of up to half a degree upwards gives 0, and then no angle is written.
    const int32_t angle = static_cast<int32_t>(std::ceil(a - 0.5));
    if (this->m_axis == HINT_AXIS_H) {
        // e1 at the left edge, e2 at the right.
        dc->MoveTo(client.left - 1, e1);
        dc->LineTo(client.right + 1, e2);
        dc->DrawNumber(client.left + 1, e1 - 7, guide.position, NUMBER_ALIGN_LEFT, ROP_DSXN);
        // A guide that falls to the right runs above its right end, so its number goes below the
        // line there; a rising one gets it above. Either way the digits keep clear of the line.
        if (angle != 0)
            dc->DrawNumber(client.right - 1, angle < 0 ? e2 + 2 : e2 - 7, angle, NUMBER_ALIGN_RIGHT, ROP_DSXN);
    } else {
        // e2 at the top edge, e1 at the bottom.
        dc->MoveTo(e2, client.top);
        dc->LineTo(e1, client.bottom);
        dc->DrawNumber(e2 - 2, client.top + 1, guide.position, NUMBER_ALIGN_RIGHT, ROP_DSXN);
        if (angle != 0)
            dc->DrawNumber(angle < 0 ? e1 + 2 : e1 - 2, client.bottom - 7, angle,
                           angle < 0 ? NUMBER_ALIGN_LEFT : NUMBER_ALIGN_RIGHT, ROP_DSXN);
    }
    dc->RestoreState();
}

template <class Base>
void TGuideTool<Base>::InvalidateLine()
{
    int32_t e1 = 0, e2 = 0;
    if (!ViewEnds(e1, e2)) return;
    const IntRect client = this->Canvas()->ClientRect();
    // The margins make room for the digits beside the line as well as the line itself. Ends at 100
    // and 110 give a strip from 92 to 118.
    const int32_t from = std::min(e1, e2) - 8, to = std::max(e1, e2 + 7) + 1;
    const IntRect strip = this->m_axis == HINT_AXIS_H ? IntRect{client.left, from, client.right, to}
                                                      : IntRect{from, client.top, to, client.bottom};
    this->Canvas()->InvalidateRect(&strip);
}

template <class Base>
void TGuideTool<Base>::RemoveItem()
{
    if (m_guides == nullptr) return this->ReportDone(this->DoneCode());
    RemoveRow(m_guides->Guides(this->m_axis), this->m_index);
    m_guides->edited[this->m_axis == HINT_AXIS_H ? 0 : 1] = -1;
    this->ReportDone(this->DoneCode());
    this->Canvas()->NotifyGlyphChanged();
}

template <class Base>
void TGuideTool<Base>::CommitEdit()
{
    if (m_guides == nullptr) return this->ReportDone(this->DoneCode());
    HintPair guide;
    // The final slope is kept as the starting slope of the next guide pulled from the ruler on
    // this axis; StartRulerLine reads it.
    if (CurrentGuide(guide))
        (this->m_axis == HINT_AXIS_H ? g_Options.horizontalGuideSlope : g_Options.verticalGuideSlope) = guide.width;
    m_guides->edited[this->m_axis == HINT_AXIS_H ? 0 : 1] = -1;
    this->ReportDone(this->DoneCode());
    // Track may open a question box, and while that box handles events this tool may be destroyed.
    // The watch has to exist before the call to notice it.
    const LifeWatch alive = this->Watch();
    if (this->Tracking(TRACK_GUIDES)) Track();
    if (!alive) return;
    this->Canvas()->NotifyGlyphChanged();
    InvalidateLine();
}

// Carries nodes from the guide's starting line, m_start, to where it is now. The edited glyph
// comes first, and a font guide may go on to the other glyphs.
template <class Base>
void TGuideTool<Base>::Track()
{
    CEditCanvas* c = this->Canvas();
    HintPair guide;
    if (!c->HasGlyph() || !CurrentGuide(guide)) return;
    const int32_t tolerance = this->TrackingDistance();
    const int32_t axis = this->m_axis;
    CGlyph& edited = *c->Glyph();
    // The edited glyph's nodes follow as one undoable change.
    if (MoveNodesWithLine(edited, c->Context(), m_start, guide, axis, tolerance, false)) {
        c->NotifyGlyphChanging(LINE_TAG_TRACKING);
        MoveNodesWithLine(edited, c->Context(), m_start, guide, axis, tolerance, true);
        c->InvalidateAll();
    }
    if (!m_fontGuide || !(g_Options.trackingMode & TRACK_FONT_WIDE)) return;
    // The other glyphs of the font keep no undo state: they change only
    // when the user agrees, and each change is announced as a font change.
    CFontObject* font = c->Font();
    CMasterContext context = c->Context();
    context.mapping = nullptr;
    // This pass changes nothing. It collects the glyphs concerned so that the question can give
    // their number, and no question is asked when there are none. The edited glyph is left out
    // because its nodes have already been dealt with.
    const std::vector<int32_t> touched = GlyphsWithNodesOnLine(*font, context, &edited, m_start, guide, axis, tolerance);
    if (touched.empty()) return;
    const LifeWatch alive = this->Watch();
    const bool agreed = ConfirmFontWideTracking(c, static_cast<int32_t>(touched.size()));
    // The watch is tested before any member is used again, since the tool may have ended while the
    // question was open.
    if (!alive || !agreed) return;
    CWaitCursor wait;
    // The range is evaluated once, so the nodes of all listed glyphs have moved before the first
    // message goes out. The message carries the glyph's index and the font.
    for (int32_t i : MoveNodesWithLineIn(*font, context, touched, m_start, guide, axis, tolerance))
        if (CMessageTarget* main = c->MainFrame())
            DeliverMessage(*main, WM_FONTCHANGED, static_cast<uintptr_t>(i), reinterpret_cast<intptr_t>(font));
}

template class TGuideTool<CLineDragTool>;
template class TGuideTool<CVLineDragTool>;

// Makes a trial run over the font and returns the indices of glyphs with nodes that would follow
// the line. Empty slots, the glyph to skip and glyphs with fewer than two nodes are passed over.
std::vector<int32_t> GlyphsWithNodesOnLine(CFontObject& font, const CMasterContext& context, const CGlyph* skip,
                                           HintPair from, HintPair to, int32_t axis, int32_t tolerance)
{
    std::vector<int32_t> found;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        CGlyph* glyph = font.GlyphAt(i);
        if (glyph == nullptr || glyph == skip || glyph->NodeCount() < 2) continue;
        // A fresh copy for each glyph, so that nothing a call sets in its fields carries over to
        // the next one.
        CMasterContext own = context;
        if (MoveNodesWithLine(*glyph, own, from, to, axis, tolerance, false)) found.push_back(i);
    }
    return found;
}

// Moves the nodes for real and returns just the indices where something changed, which may be
// fewer than were asked for. The null test matters because the list was made before the user
// answered, and a slot may have been emptied since.
std::vector<int32_t> MoveNodesWithLineIn(CFontObject& font, const CMasterContext& context,
                                         const std::vector<int32_t>& glyphs, HintPair from, HintPair to, int32_t axis,
                                         int32_t tolerance)
{
    std::vector<int32_t> moved;
    for (int32_t i : glyphs) {
        CGlyph* glyph = font.GlyphAt(i);
        CMasterContext own = context;
        if (glyph != nullptr && MoveNodesWithLine(*glyph, own, from, to, axis, tolerance, true)) moved.push_back(i);
    }
    return moved;
}

bool ConfirmFontWideTracking(QWidget* parent, int32_t glyphs)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Morvane"),
                    QStringLiteral("Nodes on this font guide lie in %1 other glyphs. Move them with the guide too?\n"
                                   "This change to other glyphs cannot be undone.")
                        .arg(glyphs),
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Enter then answers No, so a stray key press can't start a change that has no undo.
    box.setDefaultButton(QMessageBox::No);
    return ModalUi().RunDialog(box) == QMessageBox::Yes;
}

// ---- Link tool ----------------------------------------------------------------------

CHLinkTool::CHLinkTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t end)
    : CHLinkTool(canvas, previous, index, end, HINT_AXIS_H)
{
}

// The hint set is taken from the glyph, and without a glyph it stays unset; the other methods test
// for that before they touch a link.
CHLinkTool::CHLinkTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t index, int32_t end, int32_t axis)
    : CLineDragTool(canvas, previous, index, axis), m_end(end != 0 ? 1 : 0)
{
    if (canvas->HasGlyph()) m_hints = canvas->Glyph()->Hints();
    LoadCursor();
    RefreshCursor();
    ApplyCursor();
    BeginEdit();
}

void CHLinkTool::LoadCursor() { SetCursorId(m_nodeUnder >= 0 ? IDC_LINK_TARGET : IDC_LINK_FREE); }

// The shape depends on whether a node is under the pointer, which changes during the drag, so it
// is chosen again each time the cursor is applied.
void CHLinkTool::ApplyCursor()
{
    LoadCursor();
    CGlyphTool::ApplyCursor();
}

uint32_t CHLinkTool::GetPromptId() const { return IDS_PROMPT_LINK; }

uint32_t CHLinkTool::GetStatusValues(int32_t&, int32_t&, std::string& xText, std::string& yText)
{
    xText = Format("Y: %i", m_band.position);
    yText = Format("H: %i", m_band.width);
    return STATUS_X_TEXT | STATUS_Y_TEXT;
}

void CHLinkTool::BeginEdit()
{
    CEditCanvas* c = Canvas();
    if (m_hints == nullptr || !c->HasGlyph()) return;
    const CDynArray<HintLink>* links = m_hints->Links(m_axis);
    const HintLink* link = links != nullptr ? links->Row(m_index) : nullptr;
    // The row is gone. Dropping the hint set turns the later steps into no-ops, and ending the
    // tool just reports that it is done.
    if (link == nullptr) {
        m_hints = nullptr;
        return;
    }
    const CGlyph& glyph = *c->Glyph();
    HintPair row[kMaxMasters];
    // The link names nodes, not coordinates. It is turned into a hint row for the masters first,
    // and from that comes the band shown in the current context. The count test keeps the row
    // within its fixed buffer.
    if (glyph.MasterCount() <= kMaxMasters && link->ToHintRow(glyph, row, m_axis))
        m_hints->HintForContext(c->Context(), m_band, row);
    // Ghost mode applies when the first end is grabbed and the second is no real node. For a link
    // from node 4 to -1 grabbed at end 0, nothing is fixed; for one from 4 to 9 grabbed at end 1,
    // node 4 is the fixed end.
    m_ghost = m_end == 0 && link->second < 0;
    m_fixedNode = m_ghost ? -1 : (m_end == 1 ? link->first : link->second);
    if (m_fixedNode >= 0 && m_fixedNode < glyph.NodeCount()) {
        // The fixed point is stored in design units, so DrawLine can map it afresh at each paint
        // and it stays right when the view scrolls or zooms.
        CMasterContext design = c->Context();
        design.mapping = nullptr;
        uint32_t points[kNodePointBuffer];
        if (design.GetNodePoints(glyph.NodeAt(m_fixedNode), points, glyph.MasterCount()) > 0)
            m_fixedPoint = ShortPoint::FromPacked(points[0]);
    } else {
        // An index outside the glyph counts as no fixed node, so no line is drawn to it.
        m_fixedNode = -1;
    }
    m_hints->editedLink[m_axis == HINT_AXIS_H ? 0 : 1] = m_index;
    InvalidateLine();
    c->UpdateWindow();
    LoadItem();
    DrawLine(nullptr);
}

// The drag starts from the pointer itself rather than from an edge of the band, because the loose
// end is drawn to the pointer.
void CHLinkTool::LoadItem()
{
    const IntPoint pointer = Canvas()->LastPointerPosition();
    const CViewMapping& m = Canvas()->Mapping();
    m_current = ShortPoint(Saturate16(m.XToDesign(pointer.x)), Saturate16(m.YToDesign(pointer.y)));
}

// Unlike the base, this follows both coordinates and does not snap: the loose end and the search
// for a target node need the full pointer position.
void CHLinkTool::OnMouseMove(uint32_t, IntPoint point)
{
    if (!IsDragging()) return;
    ClampToDesignSpace(point);
    const CViewMapping& m = Canvas()->Mapping();
    const ShortPoint p(Saturate16(m.XToDesign(point.x)), Saturate16(m.YToDesign(point.y)));
    if (p == m_current) return;
    DrawLine(nullptr);
    m_current = p;
    ApplyPosition();
    DrawLine(nullptr);
}

// The link itself stays unchanged while the mouse moves. Just the band to show and the node under
// the pointer are updated, and CommitEdit rewrites the link from them.
void CHLinkTool::ApplyPosition()
{
    CEditCanvas* c = Canvas();
    if (m_hints == nullptr || !c->HasGlyph()) return;
    m_band = DraggedLinkBand(m_band, m_end, m_ghost, Position());
    // The node a drop here would take: a node's own point, not the fixed end's.
    int32_t part = 0;
    double t = 1.0;
    const ShortPoint view(Saturate16(c->Mapping().XToView(m_current.x)), Saturate16(c->Mapping().YToView(m_current.y)));
    int32_t node = HitTestOutline(*c->Glyph(), c->Context(), kEditHitTolerance, view, HIT_POINTS, part, t);
    if (part != HIT_PART_NODE || t != 1.0 || node == m_fixedNode) node = -1;
    // The cursor is replaced only when the target changes, not at each move.
    if (node != m_nodeUnder) {
        m_nodeUnder = node;
        ApplyCursor();
    }
}

void CHLinkTool::DrawLine(CDrawContext* dc)
{
    if (dc == nullptr) {
        InvalidateLine();
        return;
    }
    if (m_hints == nullptr) return;
    CEditCanvas* c = Canvas();
    const IntRect client = c->ClientRect();
    DrawBand(*dc, client, m_axis, m_band, ViewOf(m_band.position), ViewOf(m_band.position + m_band.width),
             kLinkNumbers);
    const CViewMapping& m = c->Mapping();
    if (!m_ghost && m_fixedNode >= 0) {
        dc->SaveState();
        dc->SetRop2(R2_NOTXORPEN);
        dc->SelectPen(PenSlot(GDI_PEN_OUTLINE));
        dc->MoveTo(m.XToView(m_fixedPoint.x), m.YToView(m_fixedPoint.y));
        dc->LineTo(m.XToView(m_current.x), m.YToView(m_current.y));
        dc->RestoreState();
    }
    if (m_nodeUnder >= 0 && c->HasGlyph() && m_nodeUnder < c->Glyph()->NodeCount()) {
        uint32_t points[kNodePointBuffer];
        // This context keeps its mapping, so the point comes out in view pixels and can be used
        // for the square directly.
        if (c->Context().GetNodePoints(c->Glyph()->NodeAt(m_nodeUnder), points, c->Glyph()->MasterCount()) > 0) {
            const ShortPoint p = ShortPoint::FromPacked(points[0]);
            // From p.x - 5 up to but not including p.x + 6 is 11 pixels, an odd number, which puts
            // the node in the middle.
            dc->InvertRect(IntRect{p.x - 5, p.y - 5, p.x + 6, p.y + 6});
        }
    }
}

void CHLinkTool::InvalidateLine()
{
    // The band spans the client and the line to the fixed end may cross
    // any of it.
    Canvas()->InvalidateAll();
}

// The mark in editedLink is cleared once the row is out, since its index would otherwise point at
// the link that moved up into its place.
void CHLinkTool::RemoveItem()
{
    CEditCanvas* c = Canvas();
    if (m_hints == nullptr) return ReportDone(SUBTOOL_HLINE_DONE);
    m_hints->ClearReplacement();
    if (CDynArray<HintLink>* links = m_hints->Links(m_axis)) links->RemoveRows(m_index, 1);
    if (c->HasGlyph()) c->Glyph()->UpdateHintStatus();
    m_hints->editedLink[m_axis == HINT_AXIS_H ? 0 : 1] = -1;
    ReportDone(SUBTOOL_HLINE_DONE);
    c->NotifyGlyphChanged();
}

// The drop uses the node found by the last mouse move, which is the one highlighted on screen.
// Nodes are not moved here: a link drag changes which nodes are joined, not where they are.
void CHLinkTool::CommitEdit()
{
    CEditCanvas* c = Canvas();
    if (m_hints == nullptr) return ReportDone(SUBTOOL_HLINE_DONE);
    m_hints->editedLink[m_axis == HINT_AXIS_H ? 0 : 1] = -1;
    if (CDynArray<HintLink>* links = m_hints->Links(m_axis)) {
        if (HintLink* link = links->Row(m_index)) {
            // A link left without a real node at both ends has no meaning, so its row goes.
            if (!DroppedLink(*link, m_end, m_nodeUnder, m_band.width)) links->RemoveRows(m_index, 1);
        }
    }
    ReportDone(SUBTOOL_HLINE_DONE);
    if (c->HasGlyph()) c->Glyph()->UpdateHintStatus();
    c->NotifyGlyphChanged();
    c->PostToolFinished();
    InvalidateLine();
}

// ---- Starting the tools -------------------------------------------------------------

std::unique_ptr<CGlyphTool> MakeLineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t kind, int32_t index,
                                         int32_t edge)
{
    // Null tells the caller that no line tool applies, either because there is no glyph or because
    // the kind is none of these. Tools made here edit an existing item, so they change the current
    // master alone.
    if (!canvas->HasGlyph()) return nullptr;
    CGlyph& glyph = *canvas->Glyph();
    switch (kind) {
    case EDIT_HIT_H_HINT:
        return std::make_unique<CHHintTool>(canvas, previous, index, glyph.Hints(), edge, false);
    case EDIT_HIT_V_HINT:
        return std::make_unique<CVHintTool>(canvas, previous, index, glyph.Hints(), edge, false);
    case EDIT_HIT_H_LINK:
        return std::make_unique<CHLinkTool>(canvas, previous, index, edge);
    case EDIT_HIT_H_GUIDE:
        return std::make_unique<CHGuideTool>(canvas, previous, index, glyph.Guides(), false);
    case EDIT_HIT_V_GUIDE:
        return std::make_unique<CVGuideTool>(canvas, previous, index, glyph.Guides(), false);
    case EDIT_HIT_H_FONT_GUIDE:
        return std::make_unique<CHGuideTool>(canvas, previous, index, canvas->Font()->fontGuides.get(), false);
    case EDIT_HIT_V_FONT_GUIDE:
        return std::make_unique<CVGuideTool>(canvas, previous, index, canvas->Font()->fontGuides.get(), false);
    default:
        return nullptr;
    }
}

// Hands the edit tool a function to call, so it can start these tools without knowing their
// classes.
void RegisterLineTools() { EditToolSubTools().line = MakeLineTool; }

// Adds a hint or guide at the window's edge and at once starts the tool that drags it, as if the
// user had grabbed an existing one. Returns false, with nothing changed, when there is no glyph or
// no current tool.
bool StartRulerLine(CEditCanvas* canvas, int32_t axis, bool hint, IntPoint pointer)
{
    CGlyphTool* current = canvas->Tool();
    if (!canvas->HasGlyph() || current == nullptr) return false;
    CGlyph& glyph = *canvas->Glyph();
    const CViewMapping& m = canvas->Mapping();
    const bool h = axis == HINT_AXIS_H;
    const int32_t masters = glyph.MasterCount();
    // The state before the new item is the undo step, so one Undo takes
    // exactly the new item away.
    canvas->NotifyGlyphChanging(hint ? EDIT_TAG_HINT_TOOL : EDIT_TAG_GUIDE_TOOL);
    // Pixel 0 is the top of the window for a horizontal item and its left side for a vertical one,
    // so the new item appears at the edge it is pulled from.
    const int32_t edgeDesign = h ? m.YToDesign(0) : m.XToDesign(0);
    HintPair value;
    if (hint) {
        // The band is laid so that it reaches into the window. With the top edge at design y 800,
        // a horizontal hint runs from 779 to 800 and is held by its upper edge, number 1. A
        // vertical one starts at the left edge, runs to the right and is held by edge 0.
        value = HintPair{Saturate16(h ? edgeDesign - 21 : edgeDesign), 21};
        CDynArray<HintPair>& rows = glyph.EnsureHints().Hints(axis);
        // The old count is the new row's index, so existing items keep theirs.
        const int32_t index = rows.Count();
        HintPair* row = rows.At(index);
        for (int32_t i = 0; i < masters && i < rows.Columns(); ++i) row[i] = value;
        // The new item starts out alike in the masters, and the tool is told to edit all of them
        // so that it stays so during this first drag.
        CHintSet* hints = glyph.Hints();
        if (h)
            canvas->StartSubTool(std::make_unique<CHHintTool>(canvas, current, index, hints, 1, true));
        else
            canvas->StartSubTool(std::make_unique<CVHintTool>(canvas, current, index, hints, 0, true));
        return true;
    }
    const int32_t slope = h ? g_Options.horizontalGuideSlope : g_Options.verticalGuideSlope;
    value = HintPair{Saturate16(edgeDesign), static_cast<int16_t>(ClampGuideSlope(slope))};
    if (value.width != 0) {
        // The slanted guide crosses the window's edge under the pointer.
        const int32_t along = h ? m.XToDesign(pointer.x) : m.YToDesign(pointer.y);
        // Takes the line's rise up to the pointer off its position. With the edge at 800, a slope
        // of 1000 and the pointer at 500, the line would be at 850 there; 1600 - 850 gives 750,
        // and 750 plus a rise of 50 is 800 again.
        value.position = Saturate16(2 * int64_t{value.position} - GuidePositionAt(value, along));
    }
    CDynArray<HintPair>& rows = glyph.EnsureGuides().Guides(axis);
    const int32_t index = rows.Count();
    HintPair* row = rows.At(index);
    for (int32_t i = 0; i < masters && i < rows.Columns(); ++i) row[i] = value;
    // The pointer is passed on so that the grab mode and offset are worked out from the place used
    // above, not from the canvas's last recorded position.
    CGuideSet* guides = glyph.Guides();
    if (h)
        canvas->StartSubTool(std::make_unique<CHGuideTool>(canvas, current, index, guides, true, &pointer));
    else
        canvas->StartSubTool(std::make_unique<CVGuideTool>(canvas, current, index, guides, true, &pointer));
    return true;
}

}  // namespace morvane
