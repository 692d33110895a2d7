/*
 * Holds the glyph canvas and its two scroll bars in one body widget and keeps scroll position,
 * zoom, undo and the shown glyph in step with each other. The canvas owns the view mapping that
 * fitting, scrolling and zooming change in place; the scroll bars are derived from it and from the
 * glyph's bounds. A new glyph goes through SelectGlyph, which rebinds the canvas and can tell the
 * tool before and after, and then usually through FitView. Changes come in as messages to
 * WindowProc and are reported on to the main frame, which may be null. CreateFrame has to run
 * before the rest has an effect: until then there is no canvas, and most methods return early or
 * give an empty answer.
 */
#include "editor/window/editframe.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <QLabel>
#include <QPushButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QApplication>
#include <QResizeEvent>
#include <QWheelEvent>

#include "editor/canvas/glyphcanvas.h"
#include "editor/tools/glyphtool.h"
#include "editor/tools/toolmath.h"
#include "editor/tools/rubberband.h"
#include "editor/window/zoombar.h"
#include "geometry/bounds.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/options.h"
#include "model/rounding.h"
#include "platform/commands.h"
#include "platform/scrollbar.h"
#include "platform/system.h"
#include "platform/toolpanel.h"
#include "shell/messages.h"

namespace morvane {

namespace {

// The body of the frame: it places its children whenever its size changes.
class CFrameBody : public QWidget {
public:
    CFrameBody(std::function<void(int32_t, int32_t)> onSize, QWidget* parent)
        : QWidget(parent), m_onSize(std::move(onSize))
    {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }

protected:
    // The callback runs after the base class and gets the body's own new size, so the children are
    // placed against the space they really have.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (m_onSize) m_onSize(width(), height());
    }

private:
    std::function<void(int32_t, int32_t)> m_onSize;
};

// The least size of the frame's client area.
constexpr int kMinimumWidth = 100;
constexpr int kMinimumHeight = 150;

}  // namespace

// The router lives in a base of its own so that it exists before CChildFrame, whose constructor
// takes a reference to it.
CFrameCommands::CFrameCommands() : commands(std::make_unique<CCommandRouter>()) {}
// Defined here, where commands.h is included, because the unique_ptr needs the complete router
// type to destroy it.
CFrameCommands::~CFrameCommands() = default;

CEditFrame::CEditFrame(IChildWindowHost* host, QWidget* parent)
    : CFrameCommands(), CChildFrame(host, *commands, parent), CMessageTarget(this)
{
    setMinimumSize(kMinimumWidth, kMinimumHeight);
}

CEditFrame::~CEditFrame()
{
    // The tools end while the frame is whole (their destructors may still
    // call it); the main frame may be going already, so they tell it nothing.
    if (m_canvas != nullptr) {
        m_canvas->SetMainFrame(nullptr);
        m_canvas->InstallTool(nullptr);
    }
}

void CEditFrame::CreateFrame()
{
    // Resizes go through the virtual LayoutChildren, so a derived frame's layout is used. The body
    // can be resized before the canvas exists; the plain layout returns at once in that case.
    m_body = new CFrameBody([this](int32_t cx, int32_t cy) { LayoutChildren(0, cx, cy); }, nullptr);
    SetView(m_body);
    m_canvas = new CGlyphCanvas(this, m_mainFrame, m_body);
    m_hScroll = new CScrollBarCtrl(Qt::Horizontal, m_body);
    m_vScroll = new CScrollBarCtrl(Qt::Vertical, m_body);
    // The bars call OnScroll directly, while WM_HSCROLL and WM_VSCROLL reach the same method
    // through WindowProc, so both routes scroll alike.
    m_hScroll->SetHandler([this](int32_t code, int32_t position) { OnScroll(true, code, position); });
    m_vScroll->SetHandler([this](int32_t code, int32_t position) { OnScroll(false, code, position); });
    UpdateScrollBars();
}

CGlyphTool* CEditFrame::Tool() const { return m_canvas != nullptr ? m_canvas->Tool() : nullptr; }

// Gives 0 when there is no main frame, which a caller cannot tell from an answer of 0.
intptr_t CEditFrame::SendToMain(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return m_mainFrame != nullptr ? m_mainFrame->SendMessage(message, wParam, lParam) : 0;
}

// The canvas keeps its own pointer to the main frame, so both have to change together. Before
// CreateFrame the pointer is just stored, and the canvas gets it when it is made.
void CEditFrame::SetMainFrame(CMessageTarget* mainFrame)
{
    m_mainFrame = mainFrame;
    if (m_canvas != nullptr) m_canvas->SetMainFrame(mainFrame);
}

intptr_t CEditFrame::OnCanvasMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return SendMessage(message, wParam, lParam);
}

void CEditFrame::OnGlyphChanged(int32_t glyphIndex, intptr_t sender)
{
    if (m_mainFrame != nullptr) SendGlyphChanged(*m_mainFrame, glyphIndex, sender);
}

void CEditFrame::ShowToolPrompt(uint32_t promptId) { SendToMain(WM_SHOWTOOLPROMPT, promptId, 0); }

void CEditFrame::RepaintCanvas()
{
    if (m_canvas != nullptr) m_canvas->InvalidateRect(nullptr);
}

// ---- Overridable steps ------------------------------------------------------------

void CEditFrame::OnViewScrolled(int32_t, int32_t) {}

void CEditFrame::LayoutChildren(int32_t, int32_t cx, int32_t cy)
{
    // The plain frame has the canvas and the two bars only.
    if (m_canvas == nullptr) return;
    // The corner where the bars would meet stays free. If both metrics are 16, a body of 500 by
    // 400 gives a canvas of 484 by 384, the horizontal bar at y 384 and the vertical one at x 484.
    // The max calls keep a very small body from producing negative sizes.
    const int32_t sw = GetSystemMetrics(SM_CXHSCROLL);
    const int32_t sh = GetSystemMetrics(SM_CYVSCROLL);
    m_canvas->setGeometry(0, 0, std::max(cx - sw, 0), std::max(cy - sh, 0));
    m_hScroll->setGeometry(0, cy - sh, std::max(cx - sw, 0), sh);
    m_vScroll->setGeometry(cx - sw, 0, sw, std::max(cy - sh, 0));
}

void CEditFrame::SetZoomPercent(int32_t percent)
{
    if (m_canvas == nullptr) return;
    // The percentage is stored first because FitView reads it back from the canvas to compute the
    // mapping.
    m_canvas->SetZoomPercent(percent);
    FitView();
}

void CEditFrame::StartZoomTool()
{
    if (!HasGlyph()) return;
    // The marquee reports to the tool before it, which ends the zoom mode.
    if (Tool() == nullptr) return;
    // Stays set until the next FitView, which clears it.
    m_zoomPending = 1;
    // The current tool is handed over as the zoom tool's previous one, which is why a frame
    // without a tool returns above.
    m_canvas->StartSubTool(std::make_unique<CZoomTool>(m_canvas, m_canvas->Tool()));
}

void CEditFrame::FitView()
{
    if (m_canvas == nullptr) return;
    IntRect client = m_canvas->ClientRect();
    m_zoomPending = 0;
    // This is a reference to the canvas's own mapping, so what is computed below takes effect in
    // the view directly.
    CViewMapping& mapping = m_canvas->Mapping();
    if (HasGlyph()) {
        IntBox rect;
        rect.xMin = client.left;
        rect.yMin = client.top;
        rect.xMax = client.right;
        rect.yMax = client.bottom;
        ComputeDisplayExtent(*Glyph(), m_canvas->Context(), mapping, m_canvas->ZoomPercent(), rect,
                             Font()->glyphs.List(), true, Font()->fontInfo.unitsPerEm, g_Options.fitAscender,
                             g_Options.fitDescender);
    } else {
        // Without a glyph the default mapping replaces whatever the last glyph left behind.
        mapping = CViewMapping{};
    }
    RepaintCanvas();
    // Comes after the mapping is final, since the scroll axes are computed from it.
    UpdateScrollBars();
}

// ---- Undo -------------------------------------------------------------------------

void CEditFrame::PushUndo(int32_t glyphIndex, int32_t tag)
{
    CFontObject* font = Font();
    if (font == nullptr) return;
    // Records the glyph as it stands now, so this has to run before the change is made;
    // WM_GLYPHCHANGING is the message that asks for it.
    font->undoRing.Push(font->GlyphAt(glyphIndex), glyphIndex, tag);
}

bool CEditFrame::CanUndo() const
{
    CFontObject* font = Font();
    // The font's ring takes entries for different glyphs, so the question is put for the shown
    // glyph's index.
    return font != nullptr && font->undoRing.CanUndo(GlyphIndex()) != 0;
}

bool CEditFrame::CanRedo() const
{
    CFontObject* font = Font();
    return font != nullptr && font->undoRing.CanRedo(GlyphIndex()) != 0;
}

void CEditFrame::Undo() { StepUndo(false); }
void CEditFrame::Redo() { StepUndo(true); }

void CEditFrame::StepUndo(bool redo)
{
    CFontObject* font = Font();
    if (font == nullptr) return;
    const int32_t index = GlyphIndex();
    if (!(redo ? CanRedo() : CanUndo())) {
        MessageBeep(kBeepDefault);
        return;
    }
    // The present glyph is passed in along with the request, and the state that comes back is
    // owned here until it is moved into the font.
    std::unique_ptr<CGlyph> state =
        redo ? font->undoRing.Redo(font->GlyphAt(index), 1) : font->undoRing.Undo(font->GlyphAt(index), index, 1);
    // The tool commits its pending work and may end itself: the tool is read
    // again before each call.
    if (CGlyphTool* tool = Tool()) tool->OnGlyphLeaving(index);
    // From here until SelectGlyph rebinds it, the canvas has not yet been given the new glyph. The
    // tool is therefore told before the exchange and after the rebinding, and SelectGlyph is
    // called with false so that it does not tell it a second time.
    font->glyphs.Set(index, std::move(state));
    SelectGlyph(index, false);
    if (CGlyphTool* tool = Tool()) tool->OnGlyphEntered();
    RepaintCanvas();
    // The canvas is named as the sender, the value by which GlyphChanged recognises this frame's
    // own changes.
    SendToMain(WM_GLYPHCHANGED, static_cast<uintptr_t>(index), reinterpret_cast<intptr_t>(m_canvas));
}

// ---- Glyph ------------------------------------------------------------------------

bool CEditFrame::HasGlyph() const { return m_canvas != nullptr && m_canvas->HasGlyph(); }
CFontObject* CEditFrame::Font() const { return m_canvas != nullptr ? m_canvas->Font() : nullptr; }
CGlyph* CEditFrame::Glyph() const { return m_canvas != nullptr ? m_canvas->Glyph() : nullptr; }
// An index of -1 stands for no glyph, here as in ShowGlyph.
int32_t CEditFrame::GlyphIndex() const { return m_canvas != nullptr ? m_canvas->GlyphIndex() : -1; }

void CEditFrame::SelectGlyph(int32_t glyphIndex, bool notifyTool)
{
    if (m_canvas == nullptr) return;
    if (notifyTool) {
        // The tool hears of the move while the canvas is still bound to the old glyph, and gets
        // the index of the coming one. It may end itself in this call, so it is looked up afresh
        // after the binding.
        if (CGlyphTool* tool = Tool()) tool->OnGlyphLeaving(glyphIndex);
    }
    CFontObject* font = Font();
    m_canvas->BindGlyph(font, glyphIndex);
    if (notifyTool) {
        if (CGlyphTool* tool = Tool()) tool->OnGlyphEntered();
    }
    // Whatever object was selected belonged to the previous binding, so the selection is reset
    // even when the same index is bound again.
    OnObjectSelected(0, 0);
}

void CEditFrame::ShowGlyph(int32_t code)
{
    CFontObject* font = Font();
    int32_t index = -1;
    // Codes past the end are held to the last slot: with a last slot of 255, code 300 shows the
    // glyph of slot 255. A negative code or a missing font leaves the index at -1, which binds no
    // glyph.
    if (font != nullptr && code >= 0) index = font->GlyphIndexAtSlot(std::min(code, font->LastSlot()));
    SelectGlyph(index, true);
    FitView();
    UpdateTitle(code);
}

void CEditFrame::UpdateTitle(int32_t code)
{
    // The new title is composed from the present one, so ComposeGlyphTitle is fed its own earlier
    // result on later calls.
    std::string title = windowTitle().toLatin1().toStdString();
    setWindowTitle(QString::fromLatin1(ComposeGlyphTitle(title, Font(), code, Glyph())));
}

int32_t CEditFrame::CurrentCode() const
{
    CFontObject* font = Font();
    if (font == nullptr || Glyph() == nullptr) return -1;
    return font->SlotOfGlyph(GlyphIndex());
}

bool CEditFrame::CanStepGlyph(bool next) const
{
    CFontObject* font = Font();
    if (font == nullptr) return false;
    // The same search as in StepGlyph, but the slot code is not needed here, hence the null
    // pointer. A negative index means there is no neighbour on that side.
    int32_t index =
        next ? font->NextGlyph(GlyphIndex(), 1, nullptr) : font->PreviousGlyph(GlyphIndex(), 1, nullptr);
    return index >= 0;
}

void CEditFrame::StepGlyph(bool next)
{
    CFontObject* font = Font();
    if (font == nullptr) return;
    int32_t code = -1;
    int32_t index = next ? font->NextGlyph(GlyphIndex(), 1, &code) : font->PreviousGlyph(GlyphIndex(), 1, &code);
    // At the end of the font nothing changes: glyph, view and title stay as they are.
    if (index < 0) return;
    SelectGlyph(index, true);
    FitView();
    UpdateTitle(code);
}

void CEditFrame::PrevGlyph() { StepGlyph(false); }

void CEditFrame::NextGlyph() { StepGlyph(true); }

bool CEditFrame::TestViewFlag(uint32_t mask) const
{
    // With several bits in the mask, one set bit is enough for true.
    return m_canvas != nullptr && (m_canvas->ViewFlags() & mask) != 0;
}

// ---- View -------------------------------------------------------------------------

void CEditFrame::UpdateScrollBars()
{
    if (m_hScroll == nullptr || m_vScroll == nullptr) return;
    ShortBox bounds;
    // Stays null when there is no glyph, which is how ComputeScrollAxes learns that there is
    // nothing to scroll over.
    const ShortBox* shown = nullptr;
    IntRect client;
    CViewMapping mapping;
    if (HasGlyph()) {
        ComputeBounds(*Glyph(), m_canvas->Context(), bounds, Font()->glyphs.List());
        const ShortBox& image = Glyph()->BackgroundRect();
        // A rectangle whose minimum exceeds its maximum counts as no image. Otherwise the range
        // grows to reach it: a glyph from x 50 to 600 with an image from 0 to 800 scrolls over 0
        // to 800.
        if (image.xMin <= image.xMax && image.yMin <= image.yMax) bounds.Union(image);
        shown = &bounds;
        client = m_canvas->ClientRect();
        mapping = m_canvas->Mapping();
    }
    // The axes are kept as members because OnScroll later works out its target from them.
    ComputeScrollAxes(shown, client.right - client.left, client.bottom - client.top, mapping, m_hAxis, m_vAxis);
    for (auto [bar, axis] : {std::pair{m_hScroll, &m_hAxis}, std::pair{m_vScroll, &m_vAxis}}) {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_POS;
        info.nMin = axis->min;
        info.nMax = axis->max;
        info.nPos = axis->pos;
        bar->SetScrollInfo(info);
        bar->EnableScrollBar(axis->enabled);
    }
}

void CEditFrame::OnScroll(bool horizontal, int32_t code, int32_t thumb)
{
    if (m_canvas == nullptr) return;
    CScrollBarCtrl* bar = horizontal ? m_hScroll : m_vScroll;
    ScrollAxis& axis = horizontal ? m_hAxis : m_vAxis;
    const int32_t old = bar->GetScrollPos();
    const int32_t now = ScrollTarget(code, old, axis, thumb);
    // A bar already at its end gives the same position again, so no repaint or notification
    // follows.
    if (now == old) return;
    CViewMapping& mapping = m_canvas->Mapping();
    IntRect client = m_canvas->ClientRect();
    int32_t dx = 0;
    int32_t dy = 0;
    if (horizontal) {
        // Scroll positions are in design units and the mapping in pixels. Going from 100 to 120 at
        // scale 0.5 gives 0.5 * -20, so the picture moves 10 pixels to the left.
        dx = RoundHalfDown(mapping.scaleX * (old - now));
        // The offset changes before the window is scrolled and painted, so that the strips painted
        // below are drawn with the new mapping.
        mapping.offsetX += dx;
        // A band at either edge is left out of the pixel scroll and painted anew by PaintBands
        // instead.
        IntRect inner{client.left + kScrollBandX, client.top, client.right - kScrollBandX, client.bottom};
        m_canvas->ScrollWindow(dx, 0, &inner);
        IntRect left{client.left, client.top, inner.left, client.bottom};
        IntRect right{inner.right, client.top, client.right, client.bottom};
        PaintBands(left, right);
    } else {
        // The difference is taken the other way round than for the horizontal axis: from 100 to
        // 120 it is +20, and the sign of scaleY decides the direction on screen.
        dy = RoundHalfDown(mapping.scaleY * (now - old));
        mapping.offsetY += dy;
        IntRect inner{client.left, client.top + kScrollBandY, client.right, client.bottom - kScrollBandY};
        m_canvas->ScrollWindow(0, dy, &inner);
        IntRect top{client.left, client.top, client.right, inner.top};
        IntRect bottom{client.left, inner.bottom, client.right, client.bottom};
        PaintBands(top, bottom);
    }
    // One of the two shifts is 0 here, since a call scrolls along a single axis. Both are in
    // pixels.
    OnViewScrolled(dx, dy);
    // Scrolling leaves the range alone; just the position is brought up to date in the axis and
    // the bar.
    axis.pos = now;
    bar->SetScrollPos(now);
}

void CEditFrame::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 eighths of a degree; a wheel turned with Shift may
    // arrive as a horizontal one.
    const QPoint delta = event->angleDelta();
    // Fine-grained wheels send less than a notch at a time, so the rest is carried over. Three
    // events of 50 add up to 150, which gives one notch and leaves 30. Division truncates toward
    // zero, so turning back works the same way: -150 gives -1 and leaves -30.
    m_wheelRest += delta.y() != 0 ? delta.y() : delta.x();
    const int32_t notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    uint32_t flags = 0;
    if (event->modifiers() & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier) flags |= MK_CONTROL;
    QPoint at = event->position().toPoint();
    // The event's position is relative to the frame, while zooming about a point needs canvas
    // coordinates.
    if (m_canvas != nullptr) at = m_canvas->mapFrom(this, at);
    // Part of a notch is accepted too, because it has been added to the rest; ignoring it would
    // pass the same turn on to the parent widget.
    if (notches == 0 || OnWheel(notches, flags, IntPoint(at.x(), at.y())))
        event->accept();
    else
        event->ignore();
}

bool CEditFrame::OnWheel(int32_t notches, uint32_t flags, IntPoint point)
{
    if (m_canvas == nullptr || !HasGlyph() || notches == 0) return false;
    if (flags & MK_CONTROL) {
        // One event zooms by a single step, however many notches it holds; the sign alone counts.
        ZoomStepAt(notches > 0, point);
        return true;
    }
    const bool horizontal = (flags & MK_SHIFT) != 0;
    // Two notches at three lines each scroll six lines. The lower limit of 1 keeps the wheel
    // working when the system setting is 0.
    const int32_t lines = std::abs(notches) * std::max(1, QApplication::wheelScrollLines());
    // SB_LINEUP and SB_LINEDOWN have the same values as SB_LINELEFT and SB_LINERIGHT, so they
    // serve both directions.
    for (int32_t i = 0; i < lines; ++i) OnScroll(horizontal, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return true;
}

void CEditFrame::ZoomStepAt(bool in, IntPoint point)
{
    if (m_canvas == nullptr || !HasGlyph()) return;
    // The scale each preset gives this glyph (a preset that would not show
    // the whole glyph where it fits gives the fitted scale), against the
    // view's scale, whatever made it (a preset, the fit, a zoom marquee).
    const IntRect client = m_canvas->ClientRect();
    const IntBox rect{client.left, client.top, client.right, client.bottom};
    const CViewMapping& now = m_canvas->Mapping();
    // Both scales are divisors below.
    if (now.scaleX == 0.0 || now.scaleY == 0.0) return;
    // Entries 0 and 1 stay at 0.0, as the loop starts at preset 2. Preset 0 is no scale at all but
    // starts the zoom tool in ApplyZoomPreset.
    std::array<double, kZoomChoiceCount> scales{};
    for (int32_t preset = 2; preset < kZoomChoiceCount; ++preset) {
        // Each preset is tried on a copy, so the view itself does not change while the scales are
        // collected.
        CViewMapping at = now;
        ComputeDisplayExtent(*Glyph(), m_canvas->Context(), at, ZoomPresetPercent(preset), rect, Font()->glyphs.List(),
                             true, Font()->fontInfo.unitsPerEm, g_Options.fitAscender, g_Options.fitDescender);
        scales[static_cast<size_t>(preset)] = std::abs(at.scaleX);
    }
    const int32_t preset = NextZoomStep(std::abs(now.scaleX), scales, in);
    if (preset == 0) return;
    // Has to be worked out before the preset is applied: now refers to the canvas's live mapping,
    // which ApplyZoomPreset overwrites. With the pointer at 300, an offset of 100 and a scale of
    // 0.5, the design point is 400; at scale 1 it stays under the pointer if the offset becomes
    // -100.
    const double designX = (point.x - now.offsetX) / now.scaleX;
    const double designY = (point.y - now.offsetY) / now.scaleY;
    ApplyZoomPreset(preset);
    KeepDesignPointAt(m_canvas->Mapping(), designX, designY, point);
    // FitView has already asked for a repaint, but the offset has moved since then, so the canvas
    // and whoever follows the view are told again.
    RepaintCanvas();
    OnViewMoved();
}

void CEditFrame::PaintBands(const IntRect& first, const IntRect& second)
{
    // Each part is painted on its own: painted together, their bounding box
    // would be the whole canvas. First the strip the scroll uncovered (it
    // lies beside one of the bands, on either side).
    m_canvas->UpdateWindow();
    m_canvas->InvalidateRect(&first);
    m_canvas->UpdateWindow();
    m_canvas->InvalidateRect(&second);
    m_canvas->UpdateWindow();
}

void CEditFrame::ApplyZoomPreset(int32_t preset)
{
    // Preset 0 is not remembered, so the last real preset survives a use of the zoom tool.
    if (preset != 0) m_zoomPreset = preset;
    if (preset == 0) {
        StartZoomTool();
        return;
    }
    int32_t percent = ZoomPresetPercent(preset);
    // A negative percentage leaves the view alone, although the preset has been remembered above.
    if (percent >= 0) SetZoomPercent(percent);
}

// ---- Tool panel -------------------------------------------------------------------

QWidget* CEditFrame::BuildPanelContent(int32_t dialogId)
{
    auto* content = new QWidget;
    auto button = [this, content](const char* text, uint32_t id) {
        auto* b = new QPushButton(QString::fromLatin1(text), content);
        // The command id in decimal doubles as the object name, by which a button can be looked up
        // in the panel.
        b->setObjectName(QString::number(id));
        // With content as the context object, the connection ends when the panel's content is
        // destroyed.
        QObject::connect(b, &QPushButton::clicked, content, [this, id] { PanelCommand(id); });
        return b;
    };
    switch (dialogId) {
    case 301:
    case 302: {
        auto* layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button("OK", 40001));
        layout->addWidget(button("Cancel", 40002));
        if (dialogId == 302) layout->addWidget(button("Scale 100%", 40003));
        return content;
    }
    case 523: {
        // The meter's read-outs: x, y, and the two measures.
        auto* layout = new QGridLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        static const char* const kLabels[] = {"X:", "Y:", "A:", "B:"};
        for (int i = 0; i < 4; ++i) {
            layout->addWidget(new QLabel(QString::fromLatin1(kLabels[i]), content), i, 0);
            auto* value = new QLabel(content);
            // The values are named 1802 to 1805 from top to bottom, so a read-out can be found by
            // its number.
            value->setObjectName(QString::number(1802 + i));
            value->setMinimumWidth(60);
            layout->addWidget(value, i, 1);
        }
        return content;
    }
    default:
        // The widget has no parent yet, so nothing else would free it. The null result makes
        // OpenToolPanel stop without a panel.
        delete content;
        return nullptr;
    }
}

void CEditFrame::PanelCommand(uint32_t id)
{
    // The tool is looked up at the time of the click, so the command goes to whichever tool is
    // current then, and is dropped if there is none.
    if (CGlyphTool* tool = Tool()) tool->OnPanelCommand(id);
}

void CEditFrame::OpenToolPanel(int32_t dialogId, const char* caption)
{
    // There is one panel at a time. The old one goes even if the new dialog id turns out to be
    // unknown.
    CloseToolPanel();
    QWidget* content = BuildPanelContent(dialogId);
    if (content == nullptr) return;
    QPoint where = m_canvas != nullptr ? m_canvas->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    m_toolPanel = new CToolPanel(this, m_profile, std::string(kGlyphEditSection), "Panel", where,
                                 QString::fromLatin1(caption != nullptr ? caption : "Tool"));
    m_toolPanel->SetContent(content);
    m_toolPanel->ShowPanel(true);
    // Showing the panel may take the keyboard focus; giving it back lets the tool's keys keep
    // reaching the canvas.
    if (m_canvas != nullptr) m_canvas->setFocus();
}

void CEditFrame::CloseToolPanel()
{
    if (m_toolPanel == nullptr) return;
    // The position has to be saved while the panel still exists.
    m_toolPanel->SavePosition();
    delete m_toolPanel;
    m_toolPanel = nullptr;
}

void CEditFrame::OnShowPanel(bool show)
{
    if (m_toolPanel != nullptr) m_toolPanel->ShowPanel(show);
}

// ---- Messages ---------------------------------------------------------------------

void CEditFrame::GlyphChanged(uintptr_t glyphIndex, intptr_t sender)
{
    // A sender of 0 marks a message that is not acted on here.
    if (sender == 0 || m_canvas == nullptr) return;
    // Other senders are not necessarily canvases: only the index tells
    // whether their change concerns the glyph shown here.
    const bool own = sender == reinterpret_cast<intptr_t>(m_canvas);
    // The frame's own edits are repainted from here just when the view flag asks for it.
    if (own && !TestViewFlag(VIEW_OWN_CHANGES)) return;
    if (static_cast<int32_t>(glyphIndex) != GlyphIndex()) return;
    // After a change from elsewhere the canvas is bound again and the tool is told, since what
    // they hold may be out of date. For an own change this would disturb the tool in the middle of
    // its work.
    if (!own) SelectGlyph(GlyphIndex(), true);
    RepaintCanvas();
}

void CEditFrame::OnFontChanged(int32_t glyphIndex, const CFontObject* font)
{
    if (m_canvas == nullptr || font == nullptr || font != Font()) return;
    // An index of -1 concerns the whole font, so it passes whatever glyph is shown.
    if (glyphIndex != -1 && glyphIndex != GlyphIndex()) return;
    SelectGlyph(GlyphIndex(), true);
    RepaintCanvas();
    UpdateTitle(CurrentCode());
}

intptr_t CEditFrame::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The low word carries the scroll code, the high word the thumb position. The cast to
        // int16_t restores the sign: 0xFFF6 becomes -10.
        OnScroll(message == WM_HSCROLL, static_cast<int32_t>(wParam & 0xFFFF),
                 static_cast<int16_t>((wParam >> 16) & 0xFFFF));
        return 0;
    case WM_GLYPHCHANGING:
        // wParam is the glyph's index and lParam the undo tag stored with the recorded state.
        PushUndo(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
        return 0;
    case WM_UNDOLASTCHANGE:
        Undo();
        return 0;
    case WM_GLYPHCHANGED:
        GlyphChanged(wParam, lParam);
        return 0;
    case WM_FONTCHANGED:
        OnFontChanged(static_cast<int32_t>(wParam), reinterpret_cast<const CFontObject*>(lParam));
        return 0;
    default:
        return CMessageTarget::WindowProc(message, wParam, lParam);
    }
}

}  // namespace morvane
