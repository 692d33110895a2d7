/*
 * Lays out a line of sample text, paints it with its numbers and handles, and turns mouse drags
 * into new bearings, advances and kerning. Layout fills m_records with positions in view pixels,
 * and hit testing, the number band and the drags work from them. During a drag OnMouseMove changes
 * the records; FinishDrag writes the result to the font, tells the frame before and after, and
 * lays out again. m_mapping ties design units to pixels, so a change of size or sideways scroll
 * has to be followed by Layout. m_current is the selected record, in kerning the left one of the
 * pair.
 */
#include "metricswindow/metricsstringpane.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QMenu>
#include <QScrollBar>

#include "geometry/transform.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/options.h"
#include "platform/commands.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

// Pixels to either side of a handle line that still hit it, in step with the box PaintOverlays
// draws around the line.
constexpr int32_t kHandleReach = 4;
constexpr int32_t kBaselineReach = 3;
// The handle boxes are drawn down to 48 below the baseline, so from 49 on a click is below them
// and clears the selection.
constexpr int32_t kBelowBaseline = 49;

// kNoOutlineBearing marks a missing bearing. It must not be added to or printed, so a move isn't
// started on it and the labels leave it out.
bool Known(int32_t bearing) { return bearing != kNoOutlineBearing; }

}  // namespace

const char* MetricsPromptText(uint32_t id)
{
    switch (id) {
    case IDS_METRICS_PROMPT_PREVIEW:
        return "Use top panel to select preview options or press right mouse button to open popup menu";
    case IDS_METRICS_PROMPT_METRICS_CURRENT:
        return "Drag handles using left mouse button, drag or SHIFT-drag character or press right mouse button to "
               "open popup menu";
    case IDS_METRICS_PROMPT_KERNING_CURRENT:
        return "Drag characters or handles to edit kerning or press right mouse button to open popup menu";
    case IDS_METRICS_PROMPT_LEFT_HANDLE:
        return "Drag handle to change left sidebearing";
    case IDS_METRICS_PROMPT_RIGHT_HANDLE:
        return "Drag handle to change right sidebearing and character's width";
    case IDS_METRICS_PROMPT_MOVE:
        return "Drag character to modify sidebearings. Press right mouse button to change character's width";
    case IDS_METRICS_PROMPT_MOVE_VERTICAL:
        return "Drag character to modify its vertical position";
    case IDS_METRICS_PROMPT_KERNING_DRAG:
        return "Drag character to change kerning. Release button to finish or click right mouse button to remove "
               "kerning";
    case IDS_METRICS_PROMPT_METRICS:
        return "Click LB on any character to begin editing of it's metrics. Press RB to open popup menu";
    case IDS_METRICS_PROMPT_KERNING:
        return "Click LB on any character to begin kerning editing. Press RB to open popup menu";
    default:
        return "";
    }
}

int32_t BandHeight() { return std::max(14, LabelTextExtent("0").y + 5); }

// Stacks the two numbers right of the handle with one pixel between them. For a line height of 13
// the side bearing takes baseline + 24 to + 37 and the advance + 38 to + 51. A height below 1
// counts as 1, so neither rectangle is empty or reversed.
HandleLabelRects RightHandleLabelRects(int32_t x, int32_t baseline, int32_t lineHeight)
{
    const int32_t height = std::max(lineHeight, 1);
    HandleLabelRects rects;
    rects.sideBearing = IntRect{x + 3, baseline + 24, x + 63, baseline + 24 + height};
    rects.advance = IntRect{x + 3, rects.sideBearing.bottom + 1, x + 63, rects.sideBearing.bottom + 1 + height};
    return rects;
}

// Needs kDisplaySizes in rising order: going in keeps the first larger step, going out overwrites
// found up to the last smaller one. In a list of 24, 36, 48 a size of 30 gives 36 in and 24 out,
// so size itself need not be a step. 0 means there is no further one.
int32_t NextDisplaySize(int32_t size, bool in)
{
    int32_t found = 0;
    for (int32_t step : kDisplaySizes) {
        if (in && step > size && found == 0)
            found = step;
        if (!in && step < size)
            found = step;
    }
    return found;
}

// A point is 1/72 inch, so 72 points at 96 dpi with 1000 units per em make 0.096 pixels a unit.
// scaleY is negative because design y goes up and view y goes down. offsetY leaves room for
// fitAscender under the band: 800 units give -76.8, so the baseline lies 77 pixels below
// BandHeight. A unitsPerEm of 0 or less counts as 1000, which avoids a division by 0.
void ComputePaneMapping(CViewMapping& mapping, int32_t sizePoints, int32_t unitsPerEm, int32_t dpiX, int32_t dpiY,
                        int32_t fitAscender, bool resetX)
{
    const double u = unitsPerEm > 0 ? unitsPerEm : 1000;
    mapping.scaleX = static_cast<double>(dpiX) * sizePoints / (u * 72.0);
    mapping.scaleY = static_cast<double>(dpiY) * sizePoints / (u * -72.0);
    mapping.offsetY = BandHeight() - RoundHalfDown(fitAscender * mapping.scaleY);
    if (resetX)
        mapping.offsetX = 0;
}

CMetricsStringPane::CMetricsStringPane(IMetricsPaneFrame* frame, QWidget* parentWidget)
    : CDragDropWnd(parentWidget), m_frame(frame), m_text("ABCabc123")
{
    m_mapping.offsetX = 20;
    m_mapping.offsetY = 200;
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar->hide();
    m_vbar->hide();
    connect(m_hbar, &QScrollBar::valueChanged, this, [this] { OnScroll(m_hbar, true); });
    connect(m_vbar, &QScrollBar::valueChanged, this, [this] { OnScroll(m_vbar, false); });
    m_dpiX = logicalDpiX();
    m_dpiY = logicalDpiY();
    // Moves must arrive with no button held too, since they choose the prompt.
    setMouseTracking(true);
}

CMetricsStringPane::~CMetricsStringPane() = default;

// Cuts the text at kMaxSampleText bytes. The records describe the former text until Layout runs.
void CMetricsStringPane::SetText(const std::string& text)
{
    m_text = text.substr(0, std::min(text.size(), kMaxSampleText));
}

void CMetricsStringPane::SetResolution(int32_t dpiX, int32_t dpiY)
{
    m_dpiX = dpiX;
    m_dpiY = dpiY;
}

void CMetricsStringPane::UpdateMapping(bool resetX)
{
    ComputePaneMapping(m_mapping, size, font != nullptr ? font->fontInfo.unitsPerEm : 1000, m_dpiX, m_dpiY,
                       g_Options.fitAscender, resetX);
}

// Preview passes the weights with a master index of -1; the editing modes name the one master they
// change. The context points at this pane's own m_mapping and weights, so it must not be kept
// beyond the pane's life.
CMasterContext CMetricsStringPane::DrawingContext() const
{
    CMasterContext context;
    context.mapping = &m_mapping;
    context.gridX = 100;
    context.gridY = 100;
    if (mode == METRICS_MODE_PREVIEW) {
        context.masterIndex = -1;
        context.weights = &weights;
    } else {
        context.masterIndex = master;
    }
    return context;
}

// Runs DrawGlyphString with a context that has no device attached, to get the positions. It
// refills m_records, so values that a running drag has put there are lost. m_endX receives the end
// of the string, which NextX uses for the last record.
void CMetricsStringPane::Layout()
{
    CDrawContext none;
    const CMasterContext context = DrawingContext();
    m_count = DrawGlyphString(context, none, m_text.c_str(), PaneRect(), font, m_records.data(), kMaxMetricsRecords,
                              mode != METRICS_MODE_METRICS, m_skip, true, &m_endX);
}

int32_t CMetricsStringPane::NextX(int32_t i) const
{
    return i + 1 < RecordCount() ? m_records[static_cast<size_t>(i + 1)].x : m_endX;
}

// Takes the bars' size hints and not their geometry, so the result holds even before
// PlaceScrollBars has put them in place.
IntRect CMetricsStringPane::PaneRect() const
{
    IntRect r{0, 0, width(), height()};
    if (m_vbar->isVisible())
        r.right -= m_vbar->sizeHint().width();
    if (m_hbar->isVisible())
        r.bottom -= m_hbar->sizeHint().height();
    return r;
}

void CMetricsStringPane::PlaceScrollBars()
{
    const int32_t vw = m_vbar->sizeHint().width(), hh = m_hbar->sizeHint().height();
    const bool both = m_vbar->isVisible() && m_hbar->isVisible();
    m_vbar->setGeometry(width() - vw, 0, vw, height() - (both ? hh : 0));
    m_hbar->setGeometry(0, height() - hh, width() - (both ? vw : 0), hh);
}

void CMetricsStringPane::OnSize(int32_t width, int32_t height)
{
    CDragDropWnd::OnSize(width, height);
    UpdateScrollBars(true, false);
    InvalidateRect(nullptr);
}

// Refused during a drag, because zooming and sideways scrolling run Layout and would wipe the
// dragged values. With Ctrl the wheel counts as used even when there is no further size.
bool CMetricsStringPane::OnMouseWheel(int32_t notches, uint32_t flags, IntPoint point)
{
    if (font == nullptr || notches == 0 || IsDragging())
        return false;
    if (flags & MK_CONTROL) {
        ZoomStepAt(notches > 0, point);
        return true;
    }
    // Through the bar's own steps, as its arrows move it.
    QScrollBar* bar = (flags & MK_SHIFT) ? m_hbar : m_vbar;
    if (!bar->isVisible())
        return false;
    const int32_t lines = std::abs(notches) * std::max(1, QApplication::wheelScrollLines());
    for (int32_t i = 0; i < lines; ++i)
        bar->triggerAction(notches > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    return true;
}

// Keeps the design point under the cursor in place: it is worked out with the old mapping, and the
// offsets are then chosen for the new one. With offsetX 0 and a scale going from 0.1 to 0.2, a
// cursor at 200 stands on unit 2000, so the new offset is 200 - 400 = -200. Where the limits on
// the offsets apply, the point may shift.
bool CMetricsStringPane::ZoomStepAt(bool in, IntPoint point)
{
    const int32_t next = NextDisplaySize(size, in);
    if (next == 0)
        return false;
    const CViewMapping before = m_mapping;
    const double x = (point.x - before.offsetX) / before.scaleX;
    const double y = (point.y - before.offsetY) / before.scaleY;
    size = next;
    UpdateMapping(false);
    // The string starts at the left edge and the top line at the band at
    // the furthest: the scroll bars reach no further.
    const int32_t home = m_mapping.offsetY;
    m_mapping.offsetX = std::min(0, RoundHalfDown(point.x - x * m_mapping.scaleX));
    m_mapping.offsetY = std::min(home, RoundHalfDown(point.y - y * m_mapping.scaleY));
    Layout();
    UpdateScrollBars(true, false);
    InvalidateRect(nullptr);
    if (onSizeChanged)
        onSizeChanged();
    return true;
}

// Sets the bars from the mapping, the opposite direction to OnScroll. A bar is also shown when the
// view is already scrolled, even if the content would fit, so that the user can get back.
void CMetricsStringPane::UpdateScrollBars(bool vertical, bool resetX)
{
    // setRange and setValue can emit valueChanged, which would come back through OnScroll and
    // scroll again; the flag holds that off.
    m_scrolling = true;
    const IntRect client = PaneRect();
    if (vertical) {
        if (font == nullptr) {
            m_vbar->hide();
        } else {
            // The height difference and scaleY are both negative, so the product is a positive
            // height: from 800 down to -200 at -0.1 gives 100 pixels.
            const int32_t maximum =
                std::max(Baseline() + 50, RoundHalfDown((g_Options.fitDescender - g_Options.fitAscender) *
                                                        m_mapping.scaleY));
            const int32_t home = BandHeight() - RoundHalfDown(g_Options.fitAscender * m_mapping.scaleY);
            const bool shown = m_mapping.offsetY != home || client.bottom - BandHeight() < maximum;
            m_vbar->setVisible(shown);
            if (shown) {
                m_vbar->setRange(0, maximum);
                m_vbar->setSingleStep(std::max(maximum / 50, 1));
                m_vbar->setPageStep(std::max(maximum / 10, 10));
                m_vpos = home - m_mapping.offsetY;
                m_vbar->setValue(m_vpos);
            }
        }
    }
    if (resetX)
        m_mapping.offsetX = 0;
    if (m_count > 0) {
        const int32_t end = m_endX;
        const bool shown = m_mapping.offsetX != 0 || client.right < end;
        m_hbar->setVisible(shown);
        if (shown) {
            // m_endX moves with the scroll, so the offset is taken off to get the full length: an
            // end at 500 with an offset of -30 makes 530, and the position is 30.
            const int32_t maximum = std::max(0, end - m_mapping.offsetX);
            m_hbar->setRange(0, maximum);
            m_hbar->setSingleStep(std::max(maximum / 50, 1));
            m_hbar->setPageStep(std::max(maximum / 10, 10));
            m_hpos = -m_mapping.offsetX;
            m_hbar->setValue(m_hpos);
        }
    } else {
        m_hbar->hide();
    }
    PlaceScrollBars();
    m_scrolling = false;
}

void CMetricsStringPane::OnScroll(QScrollBar* bar, bool horizontal)
{
    if (m_scrolling)
        return;
    const int32_t position = bar->value();
    if (horizontal) {
        ScrollHorizontally(m_hpos, position);
    } else {
        ScrollVertically(m_vpos, position);
    }
}

void CMetricsStringPane::ScrollHorizontally(int32_t oldPosition, int32_t newPosition)
{
    m_mapping.offsetX = -newPosition;
    m_hpos = newPosition;
    const int32_t dx = oldPosition - newPosition;
    if (dx != 0) {
        Layout();
        InvalidateRect(nullptr);
    }
}

// No Layout is needed: the records hold horizontal positions, which a vertical scroll leaves as
// they are.
void CMetricsStringPane::ScrollVertically(int32_t oldPosition, int32_t newPosition)
{
    m_mapping.offsetY += oldPosition - newPosition;
    m_vpos = newPosition;
    if (oldPosition != newPosition)
        InvalidateRect(nullptr);
}

// Scrolls sideways just far enough to show the record with 21 pixels on both sides. The right side
// is tried first, and the left side wins when both can't fit, so the start of a wide glyph stays
// in sight. In a pane 400 pixels wide, a record at 401 to 429 spans 380 to 450 with its margins
// and needs a shift of 50.
void CMetricsStringPane::EnsureVisible(int32_t index)
{
    if (index < 0 || index >= RecordCount())
        return;
    const IntRect client = PaneRect();
    const int32_t left = m_records[static_cast<size_t>(index)].x - 21;
    const int32_t right = NextX(index) + 21;
    int32_t shift = 0;
    if (right > client.right)
        shift = right - client.right;
    if (left - shift < client.left)
        shift = left - client.left;
    if (shift == 0)
        return;
    // The scroll position, clamped to the bar's range.
    const int32_t maximum = std::max(0, m_endX - m_mapping.offsetX);
    const int32_t position = std::clamp(m_hpos + shift, 0, std::max(maximum, m_hpos));
    ScrollHorizontally(m_hpos, position);
    UpdateScrollBars(false, false);
}

// Tests the selected record first, since its handles lie on the borders to its neighbours and must
// win over their glyphs. The left handle exists from the second record on. In kerning the
// draggable glyph is the right one of the pair, so a hit on it returns m_current + 1, while its
// handle returns m_current. A miss gives -1 and PANE_HIT_OUTSIDE; the final search passes over
// records with a negative glyph index.
int32_t CMetricsStringPane::HitTest(IntPoint point, int32_t& part) const
{
    part = PANE_HIT_OUTSIDE;
    if (point.y >= Baseline() + kBelowBaseline)
        return -1;
    const int32_t n = RecordCount();
    const int32_t x = point.x;
    if (m_current >= 0 && m_current < n) {
        const int32_t rx = m_records[static_cast<size_t>(m_current)].x;
        const int32_t nx = NextX(m_current);
        if (mode == METRICS_MODE_METRICS) {
            if (std::abs(x - rx) <= kHandleReach && m_current > 0) {
                part = PANE_HIT_LEFT_HANDLE;
                return m_current;
            }
            if (std::abs(x - nx) <= kHandleReach) {
                part = PANE_HIT_RIGHT_HANDLE;
                return m_current;
            }
            if (rx < x && x < nx) {
                part = PANE_HIT_GLYPH;
                return m_current;
            }
        } else if (mode == METRICS_MODE_KERNING) {
            if (std::abs(x - nx) <= kHandleReach) {
                part = PANE_HIT_RIGHT_HANDLE;
                return m_current;
            }
            if (m_current < n - 1 && nx < x && x < NextX(m_current + 1)) {
                part = PANE_HIT_GLYPH;
                return m_current + 1;
            }
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        const MetricsGlyphRecord& r = m_records[static_cast<size_t>(i)];
        if (r.glyph >= 0 && r.x < x && x < NextX(i)) {
            part = PANE_HIT_GLYPH;
            return i;
        }
    }
    return -1;
}

uint32_t CMetricsStringPane::GetPromptId() const
{
    switch (m_dragType) {
    case PANE_DRAG_LEFT_HANDLE:
        return IDS_METRICS_PROMPT_LEFT_HANDLE;
    case PANE_DRAG_RIGHT_HANDLE:
        return IDS_METRICS_PROMPT_RIGHT_HANDLE;
    case PANE_DRAG_KERNING:
        return IDS_METRICS_PROMPT_KERNING_DRAG;
    case PANE_DRAG_MOVE:
        return IDS_METRICS_PROMPT_MOVE;
    case PANE_DRAG_MOVE_VERTICAL:
        return IDS_METRICS_PROMPT_MOVE_VERTICAL;
    default:
        break;
    }
    if (mode == METRICS_MODE_METRICS)
        return m_current < 0 ? IDS_METRICS_PROMPT_METRICS : IDS_METRICS_PROMPT_METRICS_CURRENT;
    if (mode == METRICS_MODE_KERNING)
        return m_current < 0 ? IDS_METRICS_PROMPT_KERNING : IDS_METRICS_PROMPT_KERNING_CURRENT;
    return IDS_METRICS_PROMPT_PREVIEW;
}

void CMetricsStringPane::UpdateBar(uint32_t bits)
{
    if (m_frame != nullptr)
        m_frame->UpdateMetricsBar(bits);
}

// An index of -1 clears the selection. m_current changes before the frame is told, so the bar is
// updated for the new selection. EnsureVisible reads the present records, so it needs an index
// that the last Layout covered.
void CMetricsStringPane::SetCurrent(int32_t index)
{
    m_current = index;
    InvalidateRect(nullptr);
    if (mode == METRICS_MODE_METRICS)
        UpdateBar(METRICSBAR_LEFT | METRICSBAR_RIGHT | METRICSBAR_SELECT_TEXT);
    else if (mode == METRICS_MODE_KERNING)
        UpdateBar(METRICSBAR_KERNING | METRICSBAR_SELECT_TEXT);
    UpdateBar(METRICSBAR_GROUPS);
    if (index >= 0) {
        EnsureVisible(index);
        Layout();
    }
}

void CMetricsStringPane::ValidateCurrent()
{
    if (m_current < 0)
        return;
    const bool gone = m_current >= RecordCount() || font == nullptr ||
                      font->GlyphAt(m_records[static_cast<size_t>(m_current)].glyph) == nullptr;
    if (gone)
        SetCurrent(-1);
}

// Needs a valid m_current. The copy of its record is the fixed start from which the moves and
// FinishDrag work out their change. m_skip names the glyph that PaintDraggedGlyph draws in grey:
// the selected one for a move, the next one for kerning. Handle drags leave it as it is.
void CMetricsStringPane::StartDrag(int32_t type, IntPoint point)
{
    m_dragType = type;
    m_dragStart = m_records[static_cast<size_t>(m_current)];
    m_grabY = point.y;
    m_imageDx = m_imageDy = 0;
    if (type == PANE_DRAG_MOVE || type == PANE_DRAG_MOVE_VERTICAL) {
        m_grabDx = point.x - m_dragStart.x;
        m_skip = m_current;
    } else if (type == PANE_DRAG_KERNING) {
        m_skip = m_current + 1;
    }
    InvalidateRect(nullptr);
    SetCapture();
}

// In metrics mode one click selects a glyph and a press on the selected one starts the move,
// provided its left bearing is known. Kerning selects a pair by its right glyph: a click on record
// 3 makes record 2 current, and record 0 can't be chosen this way, having no left partner.
void CMetricsStringPane::OnLButtonDown(uint32_t flags, IntPoint point)
{
    if (mode == METRICS_MODE_PREVIEW || IsDragging() || font == nullptr)
        return;
    int32_t part = 0;
    const int32_t index = HitTest(point, part);
    if (part == PANE_HIT_OUTSIDE) {
        if (index < 0 && point.y >= Baseline() + kBelowBaseline)
            SetCurrent(-1);
        return;
    }
    if (index < 0)
        return;
    if (mode == METRICS_MODE_METRICS) {
        if (part == PANE_HIT_GLYPH) {
            if (index == m_current && Known(m_records[static_cast<size_t>(index)].left)) {
                const bool vertical =
                    (flags & MK_SHIFT) != 0 || std::abs(point.y - Baseline()) <= kBaselineReach;
                StartDrag(vertical ? PANE_DRAG_MOVE_VERTICAL : PANE_DRAG_MOVE, point);
            } else {
                SetCurrent(index);
                if ((flags & MK_CONTROL) != 0 && m_frame != nullptr)
                    m_frame->FocusValueField(mode);
            }
        } else if (part == PANE_HIT_LEFT_HANDLE) {
            StartDrag(PANE_DRAG_LEFT_HANDLE, point);
        } else if (part == PANE_HIT_RIGHT_HANDLE) {
            StartDrag(PANE_DRAG_RIGHT_HANDLE, point);
        }
        return;
    }
    // Kerning.
    if (part == PANE_HIT_GLYPH && m_current >= 0 && index == m_current + 1) {
        m_grabDx = point.x - m_records[static_cast<size_t>(index)].x;
        StartDrag(PANE_DRAG_KERNING, point);
        m_grabDx = point.x - m_records[static_cast<size_t>(index)].x;
    } else if (part == PANE_HIT_RIGHT_HANDLE) {
        StartDrag(PANE_DRAG_KERNING, point);
        m_grabDx = 0;
    } else if (part == PANE_HIT_GLYPH && index > 0) {
        SetCurrent(index - 1);
        if ((flags & MK_CONTROL) != 0 && m_frame != nullptr)
            m_frame->FocusValueField(mode);
    }
}

// Changes the records and not the font, so the numbers follow the mouse while FinishDrag writes
// the result once.
void CMetricsStringPane::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (m_frame != nullptr)
        m_frame->ShowPrompt(GetPromptId());
    if (!IsDragging() || m_current < 0)
        return;
    // What the drag changes lies in the columns of the dragged glyph, its
    // neighbour and their marks: those are painted again, before and after.
    const IntRect before = DragArea();
    InvalidateRect(&before);
    MetricsGlyphRecord& r = m_records[static_cast<size_t>(m_current)];
    const int32_t n = RecordCount();
    MetricsGlyphRecord* next = m_current + 1 < n ? &m_records[static_cast<size_t>(m_current + 1)] : nullptr;
    switch (m_dragType) {
    case PANE_DRAG_LEFT_HANDLE: {
        r.x = point.x;
        // Moving the handle left counts as positive: from 100 to 90 at 0.1 pixels a unit adds 100
        // units to bearing and advance.
        const int32_t d = m_mapping.XToDesign(m_dragStart.x) - m_mapping.XToDesign(r.x);
        if (Known(m_dragStart.left))
            r.left = m_dragStart.left + d;
        r.advance = m_dragStart.advance + d;
        UpdateBar(METRICSBAR_LEFT);
        break;
    }
    case PANE_DRAG_RIGHT_HANDLE: {
        if (next != nullptr)
            next->x = point.x;
        else
            m_endX = point.x;
        const int32_t w = m_mapping.XToDesign(point.x) - m_mapping.XToDesign(r.x);
        // The side bearing takes the change since the last move, so this must come before the
        // advance is replaced.
        if (Known(r.rightSide))
            r.rightSide += w - r.advance;
        r.advance = w;
        UpdateBar(METRICSBAR_RIGHT);
        break;
    }
    case PANE_DRAG_KERNING: {
        if (next == nullptr)
            break;
        next->x = point.x - m_grabDx;
        // Kerning is what the distance between the two starts has beyond the advance: 60 pixels at
        // 0.1 are 600 units, so an advance of 550 leaves 50.
        r.kern = m_mapping.XToDesign(next->x) - m_mapping.XToDesign(r.x) - r.advance;
        UpdateBar(METRICSBAR_KERNING);
        break;
    }
    case PANE_DRAG_MOVE: {
        // p is the step since the last move, as m_imageDx already holds the earlier ones.
        const int32_t p = point.x - m_grabDx - m_dragStart.x - m_imageDx;
        m_imageDx += p;
        const int32_t d = RoundHalfDown(p / m_mapping.scaleX);
        // With the right button held the glyph takes its right border along, so the advance grows
        // with the left bearing. Without it the borders stay, and what the left side gains the
        // right side loses.
        if ((flags & MK_RBUTTON) != 0) {
            r.left += d;
            r.advance += d;
            if (next != nullptr)
                next->x += p;
        } else {
            r.left += d;
            if (Known(r.rightSide))
                r.rightSide -= d;
        }
        UpdateBar(METRICSBAR_LEFT | METRICSBAR_RIGHT);
        break;
    }
    case PANE_DRAG_MOVE_VERTICAL:
        m_imageDy = point.y - m_grabY;
        break;
    default:
        break;
    }
    const IntRect after = DragArea();
    InvalidateRect(&after);
}

// Needs a valid m_current. The reach is half an em plus 70 pixels, which covers the 60 pixel
// labels and their 3 pixel gap: an em of 96 pixels gives 118. The image's place counts besides the
// record's, since a move leaves r.x where it was.
IntRect CMetricsStringPane::DragArea() const
{
    const MetricsGlyphRecord& r = m_records[static_cast<size_t>(m_current)];
    const int32_t last = std::min(m_current + 1, RecordCount() - 1);
    const int32_t imageX = m_dragStart.x + m_imageDx;
    // Outlines reach past their advance, and the marks' numbers beside them.
    const int32_t reach =
        70 + RoundHalfDown(std::abs(m_mapping.scaleX) * (font != nullptr ? font->fontInfo.unitsPerEm : 1000) / 2);
    const int32_t advance = RoundHalfDown(std::abs(r.advance * m_mapping.scaleX));
    const int32_t left = std::min({r.x, imageX, NextX(m_current)}) - reach;
    const int32_t right = std::max({NextX(m_current), NextX(last), imageX + advance}) + reach;
    return IntRect{left, 0, right, height()};
}

// Writes the dragged record to the font. A missing glyph ends the drag without a change. The frame
// hears of the glyph before the first change and of the font after the last one, and this order
// must stay. The closing Layout refills the records, so the drag's own values must have been used
// by then.
void CMetricsStringPane::FinishDrag()
{
    const int32_t type = m_dragType;
    m_dragType = PANE_DRAG_NONE;
    if (m_current < 0 || font == nullptr) {
        m_skip = -1;
        return;
    }
    const MetricsGlyphRecord& r = m_records[static_cast<size_t>(m_current)];
    const int32_t glyphIndex = r.glyph;
    CGlyph* glyph = font->GlyphAt(glyphIndex);
    if (glyph == nullptr) {
        m_skip = -1;
        return;
    }
    // Clamped before the cast, as a far drag could otherwise leave the 16-bit range.
    const auto designRange = [](int32_t v) {
        return static_cast<int16_t>(std::clamp(v, -kMetricsValueLimit, kMetricsValueLimit));
    };
    // A move of the whole outline along x keeps the kept TrueType points
    // (moved with it) and their instructions; any other move drops them.
    const double keptUnits = KeptUnitsPerFontUnit(*font);
    if (m_frame != nullptr)
        m_frame->NotifyGlyphChanging(glyphIndex);
    ShortPoint advance = glyph->Advance(master);
    switch (type) {
    case PANE_DRAG_LEFT_HANDLE: {
        const int32_t d = m_mapping.XToDesign(m_dragStart.x) - m_mapping.XToDesign(r.x);
        // An outline that would leave the coordinate range stays, and so
        // does the advance.
        if (ShiftMastersAlongX(*glyph, master, designRange(d), keptUnits) == 0) {
            advance.x = designRange(advance.x + d);
            glyph->SetAdvance(master, advance);
        }
        break;
    }
    case PANE_DRAG_RIGHT_HANDLE:
        advance.x = designRange(r.advance);
        glyph->SetAdvance(master, advance);
        break;
    case PANE_DRAG_KERNING: {
        m_skip = -1;
        if (m_current + 1 < RecordCount()) {
            const MetricsGlyphRecord& right = m_records[static_cast<size_t>(m_current + 1)];
            glyph->SetKernValue(right.glyph, designRange(r.kern), master, 0);
        }
        if (m_frame != nullptr)
            m_frame->NotifyFontChanged(glyphIndex);
        UpdateBar(METRICSBAR_PAIRS);
        m_imageDx = m_imageDy = 0;
        Layout();
        InvalidateRect(nullptr);
        return;
    }
    case PANE_DRAG_MOVE:
        m_skip = -1;
        if (ShiftMastersAlongX(*glyph, master, designRange(r.left - m_dragStart.left), keptUnits) == 0) {
            advance.x = designRange(r.advance);
            glyph->SetAdvance(master, advance);
        }
        break;
    case PANE_DRAG_MOVE_VERTICAL:
        m_skip = -1;
        // The image offset is in pixels and scaleY is negative: 10 pixels up is -10, which at -0.1
        // gives +100 units.
        ShiftMasters(*glyph, master, ShortPoint(0, designRange(RoundHalfDown(m_imageDy / m_mapping.scaleY))));
        break;
    default:
        break;
    }
    if (m_frame != nullptr)
        m_frame->NotifyFontChanged(glyphIndex);
    m_imageDx = m_imageDy = 0;
    Layout();
    InvalidateRect(nullptr);
}

void CMetricsStringPane::OnLButtonUp(uint32_t, IntPoint)
{
    if (!IsDragging())
        return;
    ReleaseCapture();
    FinishDrag();
}

// Ends the drag without FinishDrag, so the dragged kerning in the record isn't written to the
// font; the stored pair is left to the frame's ResetPairKerning. Layout comes after that call, so
// the records are rebuilt from the font as it then is.
void CMetricsStringPane::CancelKerningDrag()
{
    ReleaseCapture();
    m_dragType = PANE_DRAG_NONE;
    m_skip = -1;
    m_imageDx = m_imageDy = 0;
    if (m_frame != nullptr)
        m_frame->ResetPairKerning();
    Layout();
    InvalidateRect(nullptr);
}

// The right button ends a kerning drag, switches a sideways move to changing the width, and does
// nothing in the other drags. The menu comes up when nothing is being dragged.
void CMetricsStringPane::OnRButtonDown(uint32_t flags, IntPoint point)
{
    if (m_dragType == PANE_DRAG_KERNING) {
        CancelKerningDrag();
        return;
    }
    if (m_dragType == PANE_DRAG_MOVE) {
        // The button held changes the width from the next move on.
        OnMouseMove(flags | MK_RBUTTON, point);
        return;
    }
    if (!IsDragging())
        ContextMenu(point);
}

void CMetricsStringPane::ContextMenu(IntPoint point)
{
    // The window runs the menu of its mode.
    if (m_frame != nullptr)
        m_frame->ShowContextMenu(mode, point);
}

void CMetricsStringPane::OnLButtonDblClk(uint32_t, IntPoint point)
{
    int32_t part = 0;
    const int32_t index = HitTest(point, part);
    if (index >= 0 && part == PANE_HIT_GLYPH && m_frame != nullptr)
        m_frame->EditGlyph(m_records[static_cast<size_t>(index)].glyph);
}

// Preview has nothing to drag, so it keeps the arrow without a hit test. On the selected glyph in
// metrics mode the baseline test is the one OnLButtonDown uses, so the cursor shows which drag
// would start there.
bool CMetricsStringPane::OnSetCursor(IntPoint point)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    int32_t part = 0;
    const int32_t index = mode == METRICS_MODE_PREVIEW ? -1 : HitTest(point, part);
    if (index >= 0 && part != PANE_HIT_OUTSIDE) {
        if (part == PANE_HIT_LEFT_HANDLE || part == PANE_HIT_RIGHT_HANDLE) {
            shape = Qt::SizeHorCursor;
        } else if (mode == METRICS_MODE_METRICS && index == m_current) {
            shape = std::abs(point.y - Baseline()) <= kBaselineReach ? Qt::SizeVerCursor : Qt::SizeAllCursor;
        } else if (mode == METRICS_MODE_KERNING && index == m_current + 1) {
            shape = Qt::SizeAllCursor;
        }
    }
    setCursor(shape);
    return true;
}

// Relays the five drag-and-drop messages to the frame, whose answer is returned as it is; without
// a frame the answer is 0.
intptr_t CMetricsStringPane::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_DRAGQUERY:
    case WM_DRAGENTER:
    case WM_DRAGDROP:
    case WM_DRAGOVER:
    case WM_DRAGLEAVE:
        return m_frame != nullptr ? m_frame->OnDragMessage(message, wParam, lParam) : 0;
    default:
        return CDragDropWnd::WindowProc(message, wParam, lParam);
    }
}

void CMetricsStringPane::OnPaint(CDC& dc, const IntRect& paintRect)
{
    PaintInto(dc, paintRect);
}

// Two clips are nested: the outer one keeps clear of the sunken frame, the inner one also of the
// band, so large glyphs can't cover the numbers. The band is painted once the inner clip is
// restored. The dragged glyph comes after the text, and the handles go over both.
void CMetricsStringPane::PaintInto(CDC& target, const IntRect& paintRect)
{
    CDrawContext dc;
    dc.AttachDC(&target);
    dc.paint.dc = &target;
    dc.paint.paintRect = paintRect;
    const IntRect client = PaneRect();
    target.FillSolidRect(client, 0xFFFFFF);
    dc.DrawSunkenFrame(client);
    target.SaveDC();
    target.IntersectClipRect(client.left + 2, client.top + 2, client.right - 2, client.bottom - 2);
    dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
    dc.DrawHorizontalLine(2, client.right - 2, BandHeight() - 1);
    dc.SelectPen(PenSlot(GDI_PEN_BLACK));
    dc.DrawHorizontalLine(2, client.right - 2, BandHeight());
    if (font != nullptr) {
        target.SaveDC();
        target.IntersectClipRect(client.left + 2, BandHeight() + 1, client.right - 2, client.bottom - 2);
        if (mode != METRICS_MODE_PREVIEW) {
            dc.SelectPen(PenSlot(GDI_PEN_LIGHTGREY));
            dc.DrawHorizontalLine(client.left, client.right, Baseline());
        }
        target.SelectBrush(GetStockBrush(BLACK_BRUSH));
        const CMasterContext context = DrawingContext();
        // The laid-out records keep what a drag made of them; drawing fills
        // the glyphs only.
        std::array<MetricsGlyphRecord, kMaxMetricsRecords> drawn{};
        int32_t end = 0;
        DrawGlyphString(context, dc, m_text.c_str(), client, font, drawn.data(), kMaxMetricsRecords,
                        mode != METRICS_MODE_METRICS, m_skip, false, &end);
        PaintDraggedGlyph(dc);
        PaintOverlays(dc);
        target.RestoreDC(-1);
        PaintBand(dc);
    }
    target.RestoreDC(-1);
}

void CMetricsStringPane::PaintBand(CDrawContext& dc)
{
    CDC& target = *dc.DC();
    const int32_t n = RecordCount();
    char buffer[16];
    target.SelectFont(g_GdiResources != nullptr ? g_GdiResources->Font(GDI_FONT_SMALL8) : nullptr);
    target.SetBkMode(TRANSPARENT);
    // The cells first, then over them the kerning gaps, the advances and the
    // marks between the cells.
    const int32_t band = BandHeight();
    // The cell covers the advance without the kerning. With a record at 100, the next at 155 and a
    // kerning of -50 at 0.1, it ends at 155 + 5 = 160.
    const auto cellOf = [this, band](int32_t i) {
        const MetricsGlyphRecord& r = m_records[static_cast<size_t>(i)];
        return IntRect{r.x, 3, NextX(i) - RoundHalfDown(r.kern * m_mapping.scaleX), band - 2};
    };
    for (int32_t i = 0; i < n; ++i) {
        if (m_records[static_cast<size_t>(i)].kern != 0)
            dc.FillHighlight(cellOf(i));
        else
            target.FillSolidRect(cellOf(i), 0xFFFFFF);
    }
    dc.SelectPen(PenSlot(GDI_PEN_BLACK));
    for (int32_t i = 0; i < n; ++i) {
        const MetricsGlyphRecord& r = m_records[static_cast<size_t>(i)];
        const IntRect cell = cellOf(i);
        if (r.kern != 0) {
            // Negative kerning puts the next glyph left of the cell's end, so the borders are
            // sorted: 155 to 160 for the same numbers.
            const IntRect gap{std::min(cell.right, NextX(i)), 3, std::max(cell.right, NextX(i)), band - 2};
            if (CGdiBrush* cyan = BrushSlot(GDI_BRUSH_CYAN))
                target.FillRect(gap, cyan);
            if (gap.right - gap.left > 15) {
                std::snprintf(buffer, sizeof buffer, "%i", r.kern);
                IntRect textRect = gap;
                target.DrawText(buffer, textRect, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            }
        }
        std::snprintf(buffer, sizeof buffer, "%i", r.advance);
        IntRect textRect{cell.left, 2, std::min(cell.right, NextX(i)), band - 3};
        target.DrawText(buffer, textRect, DT_CENTER | DT_SINGLELINE | DT_BOTTOM);
        if (i > 0)
            dc.DrawVerticalLine(2, band - 2, cell.left);
    }
}

void CMetricsStringPane::PaintDraggedGlyph(CDrawContext& dc)
{
    if (m_skip < 0 || m_skip >= RecordCount() || font == nullptr)
        return;
    const MetricsGlyphRecord& r = m_records[static_cast<size_t>(m_skip)];
    CGlyph* glyph = font->GlyphAt(r.glyph);
    if (glyph == nullptr)
        return;
    // A copy of the mapping puts this one glyph where the drag has it. A move leaves r.x alone, so
    // m_imageDx is added to the start; in a kerning drag OnMouseMove has already updated the
    // record's x.
    CViewMapping shifted = m_mapping;
    shifted.offsetX = (m_dragType == PANE_DRAG_MOVE || m_dragType == PANE_DRAG_MOVE_VERTICAL)
                          ? m_dragStart.x + m_imageDx
                          : r.x;
    shifted.offsetY = m_mapping.offsetY + m_imageDy;
    CMasterContext context = DrawingContext();
    context.mapping = &shifted;
    CGlyphPainter painter(glyph, glyph->MasterCount());
    dc.DC()->SelectBrush(BrushSlot(GDI_BRUSH_DARKGREY));
    painter.FillOutline(context, dc, nullptr, nullptr, font->glyphs.List());
}

void CMetricsStringPane::PaintOverlays(CDrawContext& dc)
{
    const int32_t y0 = Baseline();
    char buffer[16];
    if (mode == METRICS_MODE_PREVIEW) {
        if (showUnderline && font != nullptr) {
            const int32_t position = font->fontInfo.underlinePosition;
            const int32_t thickness = font->fontInfo.underlineThickness;
            // The bar is centred on underlinePosition: -100 with a thickness of 50 runs from -125
            // to -75. The view turns y round, so the two edges are sorted before the fill, and the
            // extra row keeps a thin bar visible.
            const int32_t top = m_mapping.YToView(position - thickness / 2);
            const int32_t bottom = m_mapping.YToView(position - thickness / 2 + thickness);
            const IntRect clip = dc.DC()->GetClipBox();
            dc.DC()->FillSolidRect(IntRect{clip.left, std::min(top, bottom), clip.right, std::max(top, bottom) + 1},
                                   0);
        }
        return;
    }
    if (m_current < 0 || m_current >= RecordCount())
        return;
    const MetricsGlyphRecord& r = m_records[static_cast<size_t>(m_current)];
    dc.SelectPen(PenSlot(GDI_PEN_OUTLINE));
    CDC& target = *dc.DC();
    target.SetBkMode(TRANSPARENT);
    const int32_t lineHeight = target.GetTextMetrics().y;
    const auto text = [&](IntRect rect, int32_t value, bool right) {
        std::snprintf(buffer, sizeof buffer, "%i", value);
        target.DrawText(buffer, rect, (right ? DT_RIGHT : DT_LEFT) | DT_SINGLELINE | DT_TOP);
    };
    const auto label = [&](int32_t x, int32_t y, int32_t value, bool right) {
        text(right ? IntRect{x - 60, y, x, y + lineHeight} : IntRect{x, y, x + 60, y + lineHeight}, value, right);
    };
    const auto handle = [&](int32_t x) {
        dc.PatternVerticalLine(BandHeight(), y0, x, PATINVERT);
        dc.DrawVerticalLine(y0, y0 + 40, x);
        dc.DrawRectangle(IntRect{x - 4, y0 + 33, x + 5, y0 + 48});
    };
    if (mode == METRICS_MODE_METRICS) {
        if (m_current > 0) {
            handle(r.x);
            if (Known(r.left))
                label(r.x - 2, y0 + 24, r.left, true);
        }
        const int32_t nx = NextX(m_current);
        handle(nx);
        // The advance a row below the side bearing: the two never touch.
        const HandleLabelRects rects = RightHandleLabelRects(nx, y0, lineHeight);
        if (Known(r.rightSide))
            text(rects.sideBearing, r.rightSide, false);
        text(rects.advance, r.advance, false);
        return;
    }
    if (m_current + 1 >= RecordCount())
        return;
    const int32_t a = NextX(m_current);
    // Where the next glyph would start without kerning; with none, that is its real place.
    const int32_t nominal = r.kern != 0 ? r.x + RoundHalfDown(r.advance * m_mapping.scaleX) : a;
    dc.PatternVerticalLine(BandHeight(), y0, nominal, PATINVERT);
    if (a != nominal)
        dc.PatternVerticalLine(BandHeight(), y0, a, PATINVERT);
    handle(a);
    label(a + 2, y0 + 31, r.kern, false);
}

}  // namespace morvane
