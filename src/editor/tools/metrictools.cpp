/*
 * Tools that are dragging from the moment they are made: one kind moves a metric line of a single
 * master, the other carries a probe mark over the design and changes nothing in it. While a line
 * is dragged the painter leaves it out and the tool draws it; only the release writes to the
 * glyph, through the derived class's Apply. The probe hides the pointer, snaps to the outline and
 * shows its coordinates below the mark. Both kinds hold the mouse capture, and their destructors
 * give it back if the drag is still on.
 */
#include "editor/tools/metrictools.h"

#include "editor/canvas/editcanvas.h"
#include "editor/tools/edittool.h"
#include "geometry/hittest.h"
#include "geometry/nodeedit.h"
#include "geometry/transform.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/outline.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "platform/window.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"

namespace morvane {

namespace {

constexpr int32_t kProbeTolerance = 3;
constexpr int32_t kMarkSize = 11;
// The probe's numbers: x 7 pixels below the mark's centre, y 14; each
// about 8 pixels high.
constexpr int32_t kNumberXRow = 7;
constexpr int32_t kNumberYRow = 14;
constexpr int32_t kMarkExtent = 40;
constexpr uint32_t kAlignCentre = 0x2;

// A negative index means that no single master is shown; the metric line tools need one, as they
// change that master's outline or advance.
bool ShowsBlend(const CEditCanvas* canvas) { return canvas->Context().masterIndex < 0; }

}  // namespace

int32_t SnapMetricLine(const CGlyph& glyph, const CMasterContext& context, int32_t master, bool vertical,
                       int32_t view)
{
    const int32_t masters = glyph.MasterCount();
    if (master >= 0 && master < masters) {
        const OutlineNode* node = glyph.NodeAt(0);
        for (int32_t i = 0; i < glyph.NodeCount(); ++i, node = node->Next(masters)) {
            // The last point of a node is the one its segment ends on; off-curve nodes are
            // skipped, so a line catches only on points of the outline.
            if (node->PointCount() == 0 || node->Type() == NODE_QOFFCURVE) continue;
            const ShortPoint p = node->Point(node->PointCount() - 1, master, masters);
            // Compared in view pixels but returned in design units, so the line lands exactly on
            // the node even when a pixel spans several units. At 4 units a pixel, a node at 503
            // gives 503 where the pixel alone might give 504. The first match in node order wins.
            if (vertical ? context.MapX(p.x) == view : context.MapY(p.y) == view) return vertical ? p.x : p.y;
        }
    }
    if (context.mapping == nullptr) return view;
    return vertical ? context.mapping->XToDesign(view) : context.mapping->YToDesign(view);
}

// ---- CMetricLineTool -----------------------------------------------------------------

CMetricLineTool::CMetricLineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits, bool vertical,
                                 int32_t position, uint16_t skipWord)
    : CGlyphTool(canvas, previous),
      m_bits(bits),
      m_vertical(vertical),
      m_master(canvas->Context().masterIndex),
      m_position(position),
      m_start(position)
{
    SetDragging(true);
    canvas->SetCapture();
    // The painter leaves the line out; the tool draws it where it is dragged.
    canvas->Painter().SetMetricMask(skipWord);
    canvas->InvalidateAll();
}

CMetricLineTool::~CMetricLineTool()
{
    // Reached when the tool is destroyed in mid-drag; without it the painter would go on leaving
    // the line out.
    if (IsDragging()) EndDrag();
}

void CMetricLineTool::EndDrag()
{
    SetDragging(false);
    Canvas()->Painter().SetMetricMask(0);
    Canvas()->InvalidateAll();
    // Another window may have taken the capture meanwhile, so only the canvas's own is released.
    if (CWindow::GetCapture() == Canvas()) CWindow::ReleaseCapture();
}

void CMetricLineTool::OnMouseMove(uint32_t, IntPoint point)
{
    if (!IsDragging()) return;
    CEditCanvas* c = Canvas();
    const int32_t h = SnapMetricLine(*c->Glyph(), c->Context(), m_master, m_vertical, m_vertical ? point.x : point.y);
    if (h == m_position) return;
    m_position = Saturate16(h);
    c->InvalidateAll();
}

void CMetricLineTool::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    EndDrag();
    CEditCanvas* c = Canvas();
    // The undo state is recorded only for a line that moved.
    if (m_position != m_start) {
        // Sent before anything is touched, so that the state recorded for Undo still has the
        // TrueType data and the old metrics.
        c->NotifyGlyphChanging(EDIT_TAG_METRICS_TOOL);
        c->Glyph()->DeleteTrueTypeData();
        if (Apply(*c->Glyph())) {
            c->ResetEditState();
            c->InvalidateAll();
            c->NotifyGlyphChanged();
        }
    }
    // Kept last: it hands the canvas back, and the tool may be gone afterwards.
    Finish();
}

void CMetricLineTool::OnRButtonDown(uint32_t, IntPoint)
{
    if (!IsDragging()) return;
    // The glyph is not touched during the drag, so going back to the start position is all a
    // cancel takes.
    m_position = m_start;
    EndDrag();
    Finish();
}

void CMetricLineTool::DrawFeedback(CDrawContext& dc)
{
    if (!IsDragging()) return;
    CEditCanvas* c = Canvas();
    const IntRect client = c->ClientRect();
    dc.SaveState();
    dc.SelectPen(PenSlot(GDI_PEN_METRICS));
    if (m_vertical) {
        const int32_t x = c->Context().MapX(m_position);
        dc.MoveTo(x, client.top - 1);
        dc.LineTo(x, client.bottom + 1);
    } else {
        const int32_t y = c->Context().MapY(m_position);
        dc.MoveTo(client.left - 1, y);
        dc.LineTo(client.right + 1, y);
    }
    dc.RestoreState();
}

// ---- CBaselineTool -------------------------------------------------------------------

namespace {

int32_t SecondLine(const CEditCanvas* canvas)
{
    const int32_t master = canvas->Context().masterIndex;
    return master >= 0 ? canvas->Glyph()->Advance(master).y : 0;
}

int32_t AdvanceLine(const CEditCanvas* canvas)
{
    const int32_t master = canvas->Context().masterIndex;
    return master >= 0 ? canvas->Glyph()->Advance(master).x : 0;
}

}  // namespace

CBaselineTool::CBaselineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits)
    : CMetricLineTool(canvas, previous, bits, false, (bits & METRIC_LINE_SECOND) ? SecondLine(canvas) : 0,
                      (bits & METRIC_LINE_SECOND) ? PAINT_SKIP_SECOND : PAINT_SKIP_BASELINE)
{
    SetCursorId(IDC_BASELINE_TOOL);
    RefreshCursor();
}

// The second line rewrites only the advance's y and keeps its x. The baseline shifts the master
// instead: dragged to 30, it moves by -30, and what lay at 30 is then at 0. The negation is done
// in 64 bits before it is limited, so -32768 gives 32767. ShiftMasters returns 0 on success.
bool CBaselineTool::Apply(CGlyph& glyph)
{
    if (LineBits() & METRIC_LINE_SECOND) {
        ShortPoint advance = glyph.Advance(Master());
        advance.y = Saturate16(Position());
        glyph.SetAdvance(Master(), advance);
        return true;
    }
    // The dragged height becomes the baseline.
    return ShiftMasters(glyph, Master(), ShortPoint(0, Saturate16(-static_cast<int64_t>(Position())))) == 0;
}

uint32_t CBaselineTool::GetStatusValues(int32_t&, int32_t& y, std::string&, std::string&)
{
    if (!IsDragging()) return 0;
    y = Position();
    return STATUS_Y_VALID;
}

uint32_t CBaselineTool::GetPromptId() const { return IDS_PROMPT_BASELINE; }

// ---- CSidebearingTool ----------------------------------------------------------------

CSidebearingTool::CSidebearingTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits)
    : CMetricLineTool(canvas, previous, bits, true, (bits & METRIC_LINE_ADVANCE) ? AdvanceLine(canvas) : 0,
                      (bits & METRIC_LINE_ADVANCE) ? PAINT_SKIP_ADVANCE : PAINT_SKIP_ORIGIN)
{
    SetCursorId(IDC_SIDEBEARING_TOOL);
    RefreshCursor();
}

bool CSidebearingTool::Apply(CGlyph& glyph)
{
    ShortPoint advance = glyph.Advance(Master());
    if (LineBits() & METRIC_LINE_ADVANCE) {
        advance.x = Saturate16(Position());
        glyph.SetAdvance(Master(), advance);
        return true;
    }
    // The glyph moves so that the dragged x becomes the origin; the right
    // side bearing stays where it was.
    if (ShiftMasters(glyph, Master(), ShortPoint(Saturate16(-static_cast<int64_t>(Position())), 0)) != 0) return false;
    // With an advance of 600 and the origin dragged to 20, the outline moves by -20 and the
    // advance becomes 580; an edge at 550 goes to 530, still 50 short of it. An unchanged advance
    // would widen that gap to 70.
    advance.x = Saturate16(static_cast<int64_t>(advance.x) - Position());
    glyph.SetAdvance(Master(), advance);
    return true;
}

uint32_t CSidebearingTool::GetStatusValues(int32_t& x, int32_t&, std::string&, std::string&)
{
    if (!IsDragging()) return 0;
    x = Position();
    return STATUS_X_VALID;
}

uint32_t CSidebearingTool::GetPromptId() const
{
    return (LineBits() & METRIC_LINE_ADVANCE) ? IDS_PROMPT_RIGHT_SIDEBEARING : IDS_PROMPT_LEFT_SIDEBEARING;
}

// ---- CProbeTool ----------------------------------------------------------------------

CProbeTool::CProbeTool(CEditCanvas* canvas, CGlyphTool* previous, uint32_t, IntPoint point)
    : CGlyphTool(canvas, previous)
{
    canvas->SetCapture();
    // ShowCursor counts its calls, so this hide needs exactly one show; m_pointerHidden sees to
    // that, whether End or the destructor gets there first.
    ShowCursor(false);
    m_pointerHidden = true;
    SetDragging(true);
    Update(point, false);
}

CProbeTool::~CProbeTool()
{
    if (m_pointerHidden) ShowCursor(true);
    if (IsDragging() && CWindow::GetCapture() == Canvas()) CWindow::ReleaseCapture();
}

IntRect CProbeTool::MarkRect() const
{
    const int32_t x = Canvas()->Context().MapX(m_probe.x), y = Canvas()->Context().MapY(m_probe.y);
    // Covers the centred mark and the two numbers under it, the lower of which ends about 14 + 8 =
    // 22 pixels below the centre; the 40 pixels to each side leave room for long numbers.
    return IntRect{x - kMarkExtent, y - kMarkSize, x + kMarkExtent, y + kMarkExtent};
}

void CProbeTool::Update(IntPoint point, bool eraseFirst)
{
    CEditCanvas* c = Canvas();
    if (!c->HasGlyph()) return;
    const CViewMapping& m = c->Mapping();
    ShortPoint p(Saturate16(m.XToDesign(point.x)), Saturate16(m.YToDesign(point.y)));
    // The outline itself attracts the probe.
    SnapPoint(*c->Glyph(), c->Context(), kProbeTolerance, c->Context().snapFlags | SNAP_OUTLINE, p,
              c->Font()->fontGuides.get());
    // The constructor's call skips this test: m_probe still has its default value then, and a
    // probe starting on that very point would not be marked for painting.
    if (eraseFirst && p == m_probe) return;
    // Taken before m_probe changes, since MarkRect works from it.
    IntRect old = MarkRect();
    c->InvalidateRect(&old);
    m_probe = p;
    IntRect now = MarkRect();
    c->InvalidateRect(&now);
}

void CProbeTool::OnMouseMove(uint32_t, IntPoint point)
{
    if (IsDragging()) Update(point, true);
}

void CProbeTool::End()
{
    if (IsDragging()) {
        // Cleared before the repaint, so that DrawFeedback draws no mark and the old one
        // disappears.
        SetDragging(false);
        if (CWindow::GetCapture() == Canvas()) CWindow::ReleaseCapture();
        IntRect old = MarkRect();
        Canvas()->InvalidateRect(&old);
    }
    if (m_pointerHidden) {
        m_pointerHidden = false;
        ShowCursor(true);
    }
    Finish();
}

void CProbeTool::OnRButtonUp(uint32_t, IntPoint) { End(); }

void CProbeTool::OnLButtonDown(uint32_t flags, IntPoint point)
{
    // The click ends the probe and reaches the tool before it as a new click.
    Canvas()->PostMouseMessage(WM_LBUTTONDOWN, flags, point);
    // Comes after the posting because End calls Finish, which the tool may not outlive.
    End();
}

void CProbeTool::DrawFeedback(CDrawContext& dc)
{
    if (!IsDragging()) return;
    const CMasterContext& context = Canvas()->Context();
    const int32_t x = context.MapX(m_probe.x), y = context.MapY(m_probe.y);
    dc.BlitBitmapAligned(BitmapSlot(GDI_BMP_LINKMARK), x, y, 0, 0, kMarkSize, kMarkSize, SRCINVERT,
                         kAlignCentre | 0x20);
    dc.DrawNumber(x, y + kNumberXRow, m_probe.x, kAlignCentre, SRCINVERT);
    dc.DrawNumber(x, y + kNumberYRow, m_probe.y, kAlignCentre, SRCINVERT);
}

uint32_t CProbeTool::GetStatusValues(int32_t& x, int32_t& y, std::string&, std::string&)
{
    if (!IsDragging()) return 0;
    x = m_probe.x;
    y = m_probe.y;
    return STATUS_X_VALID | STATUS_Y_VALID;
}

// ---- Factories -----------------------------------------------------------------------

std::unique_ptr<CGlyphTool> MakeBaselineTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits)
{
    // The constructors read the glyph and the context without checks of their own, so unfit
    // canvases are turned away here with null.
    if (canvas == nullptr || !canvas->HasGlyph() || ShowsBlend(canvas)) return nullptr;
    return std::make_unique<CBaselineTool>(canvas, previous, bits);
}

std::unique_ptr<CGlyphTool> MakeSidebearingTool(CEditCanvas* canvas, CGlyphTool* previous, int32_t bits)
{
    if (canvas == nullptr || !canvas->HasGlyph() || ShowsBlend(canvas)) return nullptr;
    return std::make_unique<CSidebearingTool>(canvas, previous, bits);
}

std::unique_ptr<CGlyphTool> MakeProbeTool(CEditCanvas* canvas, CGlyphTool* previous, uint32_t flags, IntPoint point)
{
    // A blend is accepted here, unlike above: the probe only reads the outline and writes to no
    // master.
    if (canvas == nullptr || !canvas->HasGlyph()) return nullptr;
    return std::make_unique<CProbeTool>(canvas, previous, flags, point);
}

}  // namespace morvane
