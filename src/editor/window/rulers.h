#pragma once
// The rulers of the glyph window and the box where they meet. Each shows the
// design units of the canvas beside it and, pressed, starts dragging a new
// guide or hint (the corner box: a guide pair) out of it into the glyph.

#include <cstdint>

#include <QPoint>

#include "model/viewmapping.h"
#include "platform/window.h"

namespace morvane {

class CDrawContext;

// Which ruler: also the code of WM_UPDATERULERS that releases it.
enum : int32_t { RULER_HORIZONTAL = 1, RULER_VERTICAL = 2, RULER_CORNER = 3 };

// What a ruler asks of the frame it belongs to.
class IRulerOwner {
public:
    virtual ~IRulerOwner() = default;
    // The canvas's mapping while it shows a glyph; null otherwise.
    virtual const CViewMapping* RulerMapping() const = 0;
    // The ruler was pressed (with the key flags of the press) while a glyph
    // is shown; it is drawn pressed already.
    virtual void OnRulerPressed(int32_t ruler, uint32_t keyFlags) = 0;
    // The button went up after a press (global: where, in screen pixels).
    virtual void OnRulerReleased(int32_t ruler, uint32_t keyFlags, QPoint global) = 0;
};

// The thickness each ruler needs for its numerals in the labels' font: the
// horizontal ruler's height (a line of text above the 7-pixel tick band), the
// vertical ruler's width (four digits and a sign beside the ticks).
struct RulerThickness {
    int32_t horizontal = 0;
    int32_t vertical = 0;
};
RulerThickness RulerThicknessForLabels();

class CRulerWndBase : public CWindow {
public:
    CRulerWndBase(IRulerOwner& owner, int32_t which, QWidget* parent);

    int32_t Which() const { return m_which; }
    bool Pressed() const { return m_pressed != 0; }
    // Released (WM_UPDATERULERS) or pressed; repaints.
    void SetPressed(bool pressed);

protected:
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    IRulerOwner& Owner() const { return m_owner; }

private:
    IRulerOwner& m_owner;
    int32_t m_which;
    int32_t m_pressed = 0;
};

class CHRulerWnd : public CRulerWndBase {
public:
    CHRulerWnd(IRulerOwner& owner, QWidget* parent) : CRulerWndBase(owner, RULER_HORIZONTAL, parent) {}

protected:
    void OnPaint(CDC& dc, const IntRect& paintRect) override;
};

class CVRulerWnd : public CRulerWndBase {
public:
    CVRulerWnd(IRulerOwner& owner, QWidget* parent) : CRulerWndBase(owner, RULER_VERTICAL, parent) {}

protected:
    void OnPaint(CDC& dc, const IntRect& paintRect) override;
};

class CRulerCornerWnd : public CRulerWndBase {
public:
    CRulerCornerWnd(IRulerOwner& owner, QWidget* parent) : CRulerWndBase(owner, RULER_CORNER, parent) {}

protected:
    void OnPaint(CDC& dc, const IntRect& paintRect) override;
};

}  // namespace morvane
