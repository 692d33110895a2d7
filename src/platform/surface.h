#pragma once
// A window with a retained surface. The program draws on a window at any time
// (feedback figures while the mouse moves), but a widget paints only inside
// its paint event; so the window keeps a bitmap of its client area: the paint
// handler draws the invalid part into it, a client context draws into it
// outside painting, and the paint event only copies it to the screen.

#include <memory>
#include <vector>

#include <QWidget>

#include "platform/dc.h"

namespace morvane {

class CSurfaceWindow : public QWidget {
public:
    explicit CSurfaceWindow(QWidget* parent = nullptr);
    ~CSurfaceWindow() override;

    // The client area's pixels.
    CGdiBitmap& Surface();
    IntRect ClientRect() const { return IntRect{0, 0, width(), height()}; }

    // Marks a part (null: all) of the client area for painting.
    void InvalidateRect(const IntRect* rect);
    void ValidateRect(const IntRect* rect);
    bool HasInvalidArea() const { return !m_invalid.isEmpty(); }
    // Runs the paint handler at once for the invalid area, if any.
    void UpdateWindow();
    // Moves the surface's pixels by (dx, dy) and invalidates the strips
    // uncovered.
    void ScrollWindow(int32_t dx, int32_t dy) { ScrollWindow(dx, dy, nullptr); }
    // The same inside a rectangle of the client area only (null: all of it):
    // pixels move within it, nothing outside it changes, and the strips of it
    // the move uncovered become invalid; what was invalid inside it moves
    // along.
    void ScrollWindow(int32_t dx, int32_t dy, const IntRect* scrollRect);
    // The area waiting for the paint handler.
    QRegion InvalidRegion() const { return m_invalid; }

protected:
    // Paints the paint rectangle; the context draws on the surface and is
    // clipped to the invalid area.
    virtual void OnPaint(CDC& dc, const IntRect& paintRect);
    // The client area changed size; the surface has the new size already.
    virtual void OnSize(int32_t width, int32_t height);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CClientDC;
    void SurfaceChanged(const IntRect& deviceRect);
    // Gives the surface the widget's size (a hidden widget gets its resize
    // event only when shown), keeping the pixels that stay and invalidating
    // the area that is new.
    void SyncSize();

    CGdiBitmap m_surface;
    QRegion m_invalid;
};

// A context on a window's surface outside painting; the window shows what was
// drawn when the context ends.
class CClientDC : public CDC {
public:
    explicit CClientDC(CSurfaceWindow& window);
    ~CClientDC() override;

private:
    CSurfaceWindow& m_window;
};

}  // namespace morvane
