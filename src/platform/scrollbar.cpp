/*
 * Turns Qt's slider signals into scroll codes for a handler and an owner, and keeps the true
 * position in m_pos, which the user's actions never change directly. A click, key or drag goes out
 * through Deliver; the receiver answers by setting a position, and Show copies the held state into
 * the Qt widget. m_showing is set during such copying so that signals raised by the setters are
 * not reported as user actions. m_mouseDown and m_stepping hold back the end-of-scroll code until
 * the button is released.
 */
#include "platform/scrollbar.h"

#include <algorithm>

#include <QMouseEvent>
#include <QWheelEvent>

#include "platform/messagetarget.h"

namespace morvane {

CScrollBarCtrl::CScrollBarCtrl(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    // The value follows the owner, never the thumb on its own.
    setTracking(false);
    connect(this, &QAbstractSlider::actionTriggered, this, &CScrollBarCtrl::OnAction);
    connect(this, &QAbstractSlider::sliderMoved, this, &CScrollBarCtrl::OnThumbMoved);
    connect(this, &QAbstractSlider::sliderReleased, this, &CScrollBarCtrl::OnThumbReleased);
    Show();
}

CScrollBarCtrl::~CScrollBarCtrl() = default;

// The last position at which a full page still fits: 0 to 100 with a page of 10 gives 91. Pages of
// 0 and 1 both give 100, and the result never falls below m_min.
int32_t CScrollBarCtrl::LastPosition() const
{
    // Computed in 64 bits: a range across all of int32_t and a large page
    // must not overflow.
    int64_t last = int64_t{m_max} - std::max<int64_t>(int64_t{m_page} - 1, 0);
    return static_cast<int32_t>(std::max<int64_t>(last, m_min));
}

int32_t CScrollBarCtrl::SetScrollInfo(const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        m_min = info.nMin;
        // A maximum below the minimum collapses the range to the single value nMin.
        m_max = std::max(info.nMin, info.nMax);
    }
    if (info.fMask & SIF_PAGE)
        m_page = info.nPage;
    // A page is never more than the range.
    m_page = static_cast<uint32_t>(std::min<int64_t>(m_page, int64_t{m_max} - m_min + 1));
    if (info.fMask & SIF_POS)
        m_pos = info.nPos;
    m_pos = std::clamp(m_pos, m_min, LastPosition());
    // Without this flag the earlier disabled state stays, even if the range has changed.
    if (info.fMask & SIF_DISABLENOSCROLL) {
        bool scrolls = LastPosition() > m_min;
        m_disabledNoScroll = !scrolls;
    }
    Show();
    return m_pos;
}

void CScrollBarCtrl::GetScrollInfo(SCROLLINFO& info) const
{
    if (info.fMask & SIF_RANGE) {
        info.nMin = m_min;
        info.nMax = m_max;
    }
    if (info.fMask & SIF_PAGE)
        info.nPage = m_page;
    if (info.fMask & SIF_POS)
        info.nPos = m_pos;
    if (info.fMask & SIF_TRACKPOS)
        info.nTrackPos = isSliderDown() ? m_trackPos : m_pos;
}

int32_t CScrollBarCtrl::SetScrollPos(int32_t position)
{
    int32_t previous = m_pos;
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(info);
    return previous;
}

void CScrollBarCtrl::SetScrollRange(int32_t minimum, int32_t maximum)
{
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    info.nMin = minimum;
    info.nMax = maximum;
    SetScrollInfo(info);
}

void CScrollBarCtrl::EnableScrollBar(bool enable)
{
    m_enabled = enable;
    Show();
}

void CScrollBarCtrl::Show()
{
    m_showing = true;
    setRange(m_min, LastPosition());
    setPageStep(static_cast<int>(std::min<uint32_t>(std::max<uint32_t>(m_page, 1), 0x7FFFFFFF)));
    setSingleStep(1);
    // While the thumb is dragged it stays under the pointer.
    if (!isSliderDown()) {
        setSliderPosition(m_pos);
        // With tracking off, setSliderPosition moves the thumb but leaves value() behind; setValue
        // brings both together.
        setValue(m_pos);
    }
    setEnabled(m_enabled && !m_disabledNoScroll);
    m_showing = false;
}

void CScrollBarCtrl::Deliver(int32_t code, int32_t position)
{
    if (m_handler)
        m_handler(code, position);
    if (m_owner != nullptr) {
        // Only 16 bits of the position fit: 70000 arrives as 4464. The handler gets the full
        // number, and an owner can read it through GetScrollInfo.
        uintptr_t wParam = static_cast<uint32_t>(code) | (static_cast<uintptr_t>(position & 0xFFFF) << 16);
        m_owner->SendMessage(orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL, wParam,
                             reinterpret_cast<intptr_t>(this));
    }
}

void CScrollBarCtrl::OnAction(int action)
{
    if (m_showing)
        return;
    int32_t code = -1;
    switch (action) {
    case SliderSingleStepSub: code = SB_LINEUP; break;
    case SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case SliderPageStepSub: code = SB_PAGEUP; break;
    case SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case SliderToMinimum: code = SB_TOP; break;
    case SliderToMaximum: code = SB_BOTTOM; break;
    default: return;  // the thumb reports through its own signals
    }
    // The bar does not step by itself: it shows what the owner sets.
    setSliderPosition(m_pos);
    Deliver(code, m_pos);
    setSliderPosition(m_pos);
    // A held button can repeat the step many times, and the release then sends one SB_ENDSCROLL
    // for all of them. A key press has no such release here, so its end is sent at once.
    if (m_mouseDown)
        m_stepping = true;
    else
        Deliver(SB_ENDSCROLL, m_pos);
}

void CScrollBarCtrl::OnThumbMoved(int position)
{
    if (m_showing)
        return;
    m_trackPos = position;
    Deliver(SB_THUMBTRACK, position);
}

void CScrollBarCtrl::OnThumbReleased()
{
    if (m_showing)
        return;
    // Read before anything is delivered, since the receiver may set a new position and move the
    // thumb.
    int32_t dropped = sliderPosition();
    m_trackPos = dropped;
    Deliver(SB_THUMBPOSITION, dropped);
    Deliver(SB_ENDSCROLL, m_pos);
    // The thumb goes where the owner put the position.
    m_showing = true;
    setSliderPosition(m_pos);
    m_showing = false;
}

void CScrollBarCtrl::mousePressEvent(QMouseEvent* event)
{
    // Set before the base class runs, because its handler can already trigger the first step.
    m_mouseDown = event->button() == Qt::LeftButton;
    m_stepping = false;
    QScrollBar::mousePressEvent(event);
}

void CScrollBarCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QScrollBar::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    bool stepped = m_stepping;
    m_mouseDown = false;
    m_stepping = false;
    // A thumb drag leaves m_stepping false, so its SB_ENDSCROLL from OnThumbReleased is not sent a
    // second time.
    if (stepped)
        Deliver(SB_ENDSCROLL, m_pos);
}

// An ignored wheel event is passed on to the parent widget.
void CScrollBarCtrl::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace morvane
