/*
 * Keeps a window's content in an off-screen bitmap and copies it to the screen when Qt asks for a
 * paint. m_invalid holds the parts of the bitmap that are out of date; UpdateWindow has OnPaint
 * redraw just those, while update() merely schedules copying. Entry points that use the bitmap
 * call SyncSize first, so it matches the window's size and scale before anything is drawn.
 * Rectangles and regions are in window pixels and are multiplied by the scale only where image
 * pixels are addressed.
 */
#include "platform/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

namespace morvane {

namespace {

QRect ToQRect(const IntRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// IntRect's right and bottom are exclusive, while QRect::right() is left + width - 1, so the edges
// are computed from the size.
IntRect FromQRect(const QRect& r) { return IntRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

CSurfaceWindow::CSurfaceWindow(QWidget* parent) : QWidget(parent)
{
    // The widget covers its whole area from the bitmap, so Qt need not erase the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

CSurfaceWindow::~CSurfaceWindow() = default;

void CSurfaceWindow::InvalidateRect(const IntRect* rect)
{
    SyncSize();
    QRect r = rect != nullptr ? ToQRect(*rect) : QRect(0, 0, m_surface.Width(), m_surface.Height());
    r &= QRect(0, 0, m_surface.Width(), m_surface.Height());
    if (r.isEmpty())
        return;
    m_invalid += r;
    update(r);
}

void CSurfaceWindow::ValidateRect(const IntRect* rect)
{
    if (rect == nullptr)
        m_invalid = QRegion();
    else
        m_invalid -= ToQRect(*rect);
}

void CSurfaceWindow::UpdateWindow()
{
    SyncSize();
    if (m_invalid.isEmpty() || m_surface.IsNull())
        return;
    QRegion region = m_invalid;
    // Cleared before OnPaint runs, so anything OnPaint itself invalidates stays marked for the
    // next round.
    m_invalid = QRegion();
    CDC dc(&m_surface);
    std::vector<IntRect> rects;
    for (const QRect& r : region)
        rects.push_back(FromQRect(r));
    dc.SelectClipRects(rects);
    OnPaint(dc, FromQRect(region.boundingRect()));
    update(region);
}

void CSurfaceWindow::ScrollWindow(int32_t dx, int32_t dy, const IntRect* scrollRect)
{
    SyncSize();
    if (m_surface.IsNull() || (dx == 0 && dy == 0))
        return;
    const QRect client(0, 0, m_surface.Width(), m_surface.Height());
    const QRect area = scrollRect != nullptr ? ToQRect(*scrollRect) & client : client;
    if (area.isEmpty())
        return;
    const int32_t s = m_surface.Scale();
    QImage& image = m_surface.Image();
    // Source and target overlap in the same image, so the pixels are copied out first. The copy
    // gets the image's pixel ratio to be drawn at its original size in window coordinates.
    QImage part = image.copy(QRect(area.x() * s, area.y() * s, area.width() * s, area.height() * s));
    part.setDevicePixelRatio(image.devicePixelRatio());
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Keeps pixels shifted past the edge of the area from overwriting the content around it.
    painter.setClipRect(area);
    painter.drawImage(area.topLeft() + QPoint(dx, dy), part);
    painter.end();
    // The strips the move uncovered, and what was invalid inside the area
    // moves along with its pixels.
    QRegion uncovered = QRegion(area) - QRegion(area.translated(dx, dy));
    QRegion moved = (m_invalid & area).translated(dx, dy) & area;
    m_invalid = (m_invalid - area) + moved + uncovered;
    update(area);
}

void CSurfaceWindow::OnPaint(CDC& dc, const IntRect& paintRect) { dc.PatBlt(paintRect.left, paintRect.top,
                                                                            paintRect.right - paintRect.left,
                                                                            paintRect.bottom - paintRect.top,
                                                                            WHITENESS); }

void CSurfaceWindow::OnSize(int32_t, int32_t) {}

void CSurfaceWindow::paintEvent(QPaintEvent* event)
{
    UpdateWindow();
    QPainter painter(this);
    if (!m_surface.IsNull()) {
        const QRect r = event->rect();
        const int32_t s = m_surface.Scale();
        // The source rectangle is in image pixels: at scale 2, a 50x20 piece at (10, 0) is read as
        // 100x40 at (20, 0).
        painter.drawImage(r, m_surface.Image(), QRect(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
    }
}

void CSurfaceWindow::resizeEvent(QResizeEvent*) { SyncSize(); }

CGdiBitmap& CSurfaceWindow::Surface()
{
    SyncSize();
    return m_surface;
}

void CSurfaceWindow::SyncSize()
{
    // Whole image pixels per pixel, so that a surface pixel is a square of
    // them and the window's content is drawn at the screen's resolution.
    const int32_t scale = std::clamp<int32_t>(static_cast<int32_t>(std::lround(devicePixelRatioF())), 1, 4);
    if (width() == m_surface.Width() && height() == m_surface.Height() &&
        (m_surface.IsNull() || scale == m_surface.Scale()))
        return;
    CGdiBitmap resized(width(), height(), 32, scale);
    if (!resized.IsNull() && !m_surface.IsNull()) {
        QPainter painter(&resized.Image());
        painter.drawImage(0, 0, m_surface.Image());
    }
    // Pixels kept at another scale would look blurred or blocky: all is
    // painted again.
    QRegion old = m_surface.Scale() == scale ? QRegion(0, 0, m_surface.Width(), m_surface.Height()) : QRegion();
    m_surface = std::move(resized);
    // At an unchanged scale only the added part needs painting: growing from 100 to 120 wide
    // invalidates columns 100 to 119. The intersection below drops invalid parts cut off by
    // shrinking.
    m_invalid += QRegion(0, 0, m_surface.Width(), m_surface.Height()) - old;
    m_invalid &= QRegion(0, 0, m_surface.Width(), m_surface.Height());
    // Called last, when bitmap and window agree, so an OnSize that invalidates does not start
    // another resize.
    OnSize(m_surface.Width(), m_surface.Height());
}

// Schedules a copy to the screen without touching m_invalid, so what was drawn directly is not
// painted over by OnPaint.
void CSurfaceWindow::SurfaceChanged(const IntRect& deviceRect) { update(ToQRect(deviceRect)); }

CClientDC::CClientDC(CSurfaceWindow& window) : CDC(&window.Surface()), m_window(window) {}

// Refreshes the whole client area, as the drawn parts are not tracked here. The window is held by
// reference and must outlive this object.
CClientDC::~CClientDC() { m_window.SurfaceChanged(m_window.ClientRect()); }

}  // namespace morvane
