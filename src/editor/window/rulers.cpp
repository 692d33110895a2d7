/*
 * Paints the two rulers and the corner box, and passes presses on them to their IRulerOwner. A
 * press counts only while the owner has a mapping; the window then shows itself pressed before the
 * owner hears of it, and stays so until SetPressed(false) is called from outside. Both rulers
 * paint through an off-screen buffer, in the order button, ticks with numerals, inversion when
 * pressed; the corner box draws directly.
 */
#include "editor/window/rulers.h"

#include <algorithm>
#include <string>

#include "editor/window/framemath.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

namespace {

// The class cursors of the two rulers and the corner box.
constexpr uint32_t kRulerCursors[] = {0, 167, 168, 169};

// Draws a dark line and its highlight one pixel beside it.
void TickLine(CDrawContext& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t hx1, int32_t hy1, int32_t hx2,
              int32_t hy2)
{
    dc.SelectPen(PenSlot(GDI_PEN_3DDARK));
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectPen(PenSlot(GDI_PEN_HILIGHT));
    dc.MoveTo(hx1, hy1);
    dc.LineTo(hx2, hy2);
}

// Begins a ruler's painting into the off-screen buffer: the raised button
// over the whole client.
void BeginRuler(CDrawContext& context, CDC& dc, const IntRect& paintRect, const IntRect& client)
{
    // The device and paint rectangle are set before the buffer is begun; the caller must finish
    // with EndOffscreen once the last mark is drawn.
    context.AttachDC(&dc);
    context.paint = PaintRecord{&dc, paintRect};
    context.BeginOffscreen();
    context.DrawButton(client);
}

}  // namespace

RulerThickness RulerThicknessForLabels()
{
    // The margins match the label rectangles in the OnPaint methods: 7 is the tick band under the
    // horizontal numerals, 5 the 2 pixels left and 3 right of the vertical ones. A text extent of
    // 24 by 11 gives a height of 18 and a width of 29.
    const IntPoint text = LabelTextExtent("-0000");
    return RulerThickness{text.y + 7, text.x + 5};
}

CRulerWndBase::CRulerWndBase(IRulerOwner& owner, int32_t which, QWidget* parent)
    : CWindow(parent), m_owner(owner), m_which(which)
{
    // The ruler code indexes the table directly, so it must be 1 to 3; entry 0 only fills the gap.
    setCursor(LoadMorvaneCursor(kRulerCursors[which]));
    SetWantsDoubleClicks(false);
}

void CRulerWndBase::SetPressed(bool pressed)
{
    m_pressed = pressed ? 1 : 0;
    InvalidateRect(nullptr);
}

void CRulerWndBase::OnLButtonDown(uint32_t flags, IntPoint)
{
    // Without a glyph the press is dropped, and since the flag stays clear, OnLButtonUp ignores
    // the matching release too.
    if (m_owner.RulerMapping() == nullptr) return;
    SetPressed(true);
    UpdateWindow();
    m_owner.OnRulerPressed(m_which, flags);
}

void CRulerWndBase::OnLButtonUp(uint32_t flags, IntPoint point)
{
    if (!Pressed()) return;
    // The flag is left set here. Screen coordinates are passed because a drag usually ends over
    // another window.
    m_owner.OnRulerReleased(m_which, flags, mapToGlobal(QPoint(point.x, point.y)));
}

void CHRulerWnd::OnPaint(CDC& dc, const IntRect& paintRect)
{
    CDrawContext context;
    IntRect client = ClientRect();
    BeginRuler(context, dc, paintRect, client);
    IntRect band{client.left + 2, client.top, client.right - 2, client.bottom};
    if (const CViewMapping* mapping = Owner().RulerMapping()) {
        context.SelectFont(FontSlot(GDI_FONT_SMALL8));
        context.SetBkMode(TRANSPARENT);
        const int32_t top = band.top;
        const int32_t bottom = band.bottom;
        // Labels need room for the widest numeral plus 3 pixels, which sets how closely they may
        // follow each other.
        for (const RulerTick& t : HorizontalRulerTicks(*mapping, band.left, band.right, LabelTextExtent("-0000").x + 3)) {
            const int32_t x = t.pos;
            if (t.kind == RULER_TICK_LABEL) {
                // An index counts steps of ten units, so index 25 is labelled "250".
                std::string text = std::to_string(t.index * 10);
                context.DrawText(IntRect{x + 2, top, t.nextLabel - 1, bottom - 7}, text, DT_SINGLELINE);
                TickLine(context, x, top + 4, x, bottom - 2, x + 1, top + 5, x + 1, bottom - 2);
            } else if (t.kind == RULER_TICK_HALF) {
                TickLine(context, x, bottom - 8, x, bottom - 2, x + 1, bottom - 7, x + 1, bottom - 2);
            } else {
                TickLine(context, x, bottom - 6, x, bottom - 2, x + 1, bottom - 5, x + 1, bottom - 2);
            }
        }
    }
    // Inverting comes last so that ticks and numerals are reversed along with the face.
    if (Pressed()) context.InvertRect(band);
    context.EndOffscreen();
}

void CVRulerWnd::OnPaint(CDC& dc, const IntRect& paintRect)
{
    CDrawContext context;
    IntRect client = ClientRect();
    BeginRuler(context, dc, paintRect, client);
    IntRect band{client.left, client.top + 2, client.right, client.bottom - 2};
    if (const CViewMapping* mapping = Owner().RulerMapping()) {
        context.SelectFont(FontSlot(GDI_FONT_SMALL8));
        context.SetBkMode(OPAQUE);
        context.SetBkColor(GetSysColor(COLOR_BTNFACE));
        const int32_t left = band.left;
        const int32_t right = band.right;
        // The numerals stand upright here, so the height of one digit plus a pixel is enough
        // spacing, whatever the number of digits.
        for (const RulerTick& t : VerticalRulerTicks(*mapping, band.top, band.bottom, LabelTextExtent("0").y + 1)) {
            const int32_t y = t.pos;
            if (t.kind == RULER_TICK_LABEL) {
                TickLine(context, left + 4, y, right - 2, y, left + 5, y + 1, right - 2, y + 1);
                std::string text = std::to_string(t.index * 10);
                // The next label lies higher up, at a smaller y, so it bounds the text from above
                // and the numeral rests on its own tick.
                context.DrawText(IntRect{left + 2, t.nextLabel, right - 3, y}, text,
                                 DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
            } else if (t.kind == RULER_TICK_HALF) {
                TickLine(context, right - 9, y, right - 2, y, right - 8, y + 1, right - 2, y + 1);
            } else {
                TickLine(context, right - 7, y, right - 2, y, right - 6, y + 1, right - 2, y + 1);
            }
        }
    }
    if (Pressed()) context.InvertRect(band);
    context.EndOffscreen();
}

void CRulerCornerWnd::OnPaint(CDC& dc, const IntRect& paintRect)
{
    CDrawContext context;
    context.AttachDC(&dc);
    context.paint = PaintRecord{&dc, paintRect};
    IntRect client = ClientRect();
    if (Pressed()) {
        context.DrawSunkenFrame(client);
        IntRect inner{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
        // A box of 4 pixels or less in either direction has no interior left to fill.
        if (inner.left < inner.right && inner.top < inner.bottom) context.FillShadow(inner);
    } else {
        context.DrawButton(client);
    }
}

}  // namespace morvane
