/*
 * Lets the user draw on the glyph canvas with one exchangeable pen, to which mouse and key events
 * are passed. m_settings is the shared state: the options fill it at construction, the pen menu
 * and the settings dialog change it, ApplySettingsToPen copies it into the pen, and the destructor
 * stores it again. After most forwarded events SyncDrawing matches the dragging state and the
 * scroll timer to the pen. Menus, dialogs and pen handlers may run a modal loop that ends the
 * tool, so a LifeWatch is tested before members are touched again.
 */
#include "editor/tools/contourtool.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "editor/canvas/editcanvas.h"
#include "editor/commands/glyphcommands.h"
#include "editor/pens/bezierpen.h"
#include "editor/pens/freehandpen.h"
#include "editor/pens/linepen.h"
#include "editor/pens/shapepen.h"
#include "editor/pens/strokepen.h"
#include "editor/pens/textpen.h"
#include "editor/tools/toolmath.h"
#include "geometry/nodeedit.h"
#include "model/glyph.h"
#include "model/options.h"
#include "platform/commands.h"
#include "platform/modal.h"

namespace morvane {

namespace {

// 180 / pi, and below it pi / 180: the settings hold the nib angle as sine and cosine, the dialog
// shows whole degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// ceil(v - 0.5): halves go down.
int32_t RoundHalfDownValue(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// An ampersand in the text marks the key that picks the item in the open menu.
struct MenuItem {
    uint32_t id;
    const char* text;
};

// The pen menu: the pens, then a submenu for the merge mode and one for
// the nib, then the settings dialog.
const MenuItem kPenItems[] = {
    {ID_PEN_FREEHAND, "&Freehand Pen"},   {ID_PEN_NIB, "&Nib Pen"},
    {ID_PEN_NIB_LINE, "Nib &Line Pen"},    {ID_PEN_ELLIPSE, "&Ellipse Pen"},
    {ID_PEN_RECTANGLE, "&Rectangle Pen"}, {ID_PEN_BEZIER, "&Bezier Path Pen"},
    {ID_PEN_LASSO, "Lasso &Split Pen"},   {ID_PEN_TEXT, "&Text Pen"},
};
const MenuItem kMergeItems[] = {
    {ID_PEN_MERGE_UNION, "&Unite with Outline"},
    {ID_PEN_MERGE_SUBTRACT, "&Cut from Outline"},
    {ID_PEN_MERGE_ADD, "&Add as New Contours"},
    {ID_PEN_MERGE_BY_START, "By &Start Point"},
};
// The widths write nibWidth and the last two items nibShape, so one check mark of each kind can
// show. A width typed in the dialog, such as 30, leaves all three widths unchecked.
const MenuItem kNibItems[] = {
    {ID_PEN_WIDTH_20, "Width &20"},  {ID_PEN_WIDTH_40, "Width &40"},     {ID_PEN_WIDTH_80, "Width &80"},
    {ID_PEN_NIB_BROAD, "&Broad Nib"}, {ID_PEN_NIB_ROUND, "&Round Nib"},
};

}  // namespace

// The result lies between -180 and 180, so an angle entered as 270 comes back as -90. Rounding
// absorbs the small error of the trip through sine and cosine: 0.5 and 0.8660 give 30.
int32_t NibAngleDegrees(double sine, double cosine)
{
    return RoundHalfDownValue(std::atan2(sine, cosine) * kDegreesPerRadian);
}

// A drawing that starts on the filled outline adds to it, one that starts outside cuts from it. An
// outline without points leaves nothing to cut, so the answer is to unite.
int32_t MergeModeAtStart(const CGlyph& glyph, const CMasterContext& context, IntPoint point)
{
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    const int32_t n = FlattenToPolygon(glyph, context, points, sizes);
    if (n <= 0 || points.empty()) return MERGE_UNION;
    // Without sizes all the points are taken as one polygon.
    if (sizes.empty()) sizes.push_back(static_cast<int32_t>(points.size()));
    QPainterPath path;
    // Qt's default odd-even rule would treat the overlap of two contours of the same direction as
    // a hole; the winding rule counts it as filled.
    path.setFillRule(Qt::WindingFill);
    size_t at = 0;
    for (int32_t size : sizes) {
        // Stops at the first size that does not fit and keeps the polygons added so far: sizes 4
        // and 5 over 8 points use only the first, as 4 + 5 exceeds 8.
        if (size <= 0 || at + static_cast<size_t>(size) > points.size()) break;
        QPolygonF polygon;
        for (int32_t i = 0; i < size; ++i, ++at) polygon << QPointF(points[at].x, points[at].y);
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    return path.contains(QPointF(point.x, point.y)) ? MERGE_UNION : MERGE_SUBTRACT;
}

// Returns null for an unknown kind, which SetPenKind takes as a sign to keep the pen it has.
std::unique_ptr<CDrawPen> MakeContourPen(int32_t kind, CEditCanvas* canvas)
{
    switch (kind) {
    case PEN_ROUND_NIB: return std::make_unique<CNibPenVariant>(canvas);
    case PEN_BROAD_NIB: return std::make_unique<CNibPen>(canvas);
    case PEN_FREEHAND: return std::make_unique<CFreehandPen>(canvas);
    case PEN_BROAD_LINE: return std::make_unique<CNibLinePen>(canvas);
    case PEN_ROUND_LINE: return std::make_unique<CRoundLinePen>(canvas);
    case PEN_ELLIPSE: return std::make_unique<CEllipsePen>(canvas);
    case PEN_RECTANGLE: return std::make_unique<CRectanglePen>(canvas);
    case PEN_BEZIER: return std::make_unique<CBezierPen>(canvas);
    case PEN_LASSO_SPLIT: return std::make_unique<CLassoSplitPen>(canvas);
    case PEN_TEXT: return std::make_unique<CTextPen>(canvas);
    default: return nullptr;
    }
}

// ---- The tool -----------------------------------------------------------------------

namespace {

// The pen settings the options keep between two uses of the tool (the pen
// kind apart: the tool takes it through SetPenKind and keeps only a valid
// one).
constexpr auto ContourOptions()
{
    using S = ContourPenSettings;
    using O = CProgramOptions;
    // The same list serves Read and Store, so a setting linked here is both loaded and saved, and
    // one left out is neither.
    return MakeOptionGroup(
        OptionLink{&S::nibWidth, &O::contourNibWidth}, OptionLink{&S::mergeMode, &O::contourMergeMode},
        OptionLink{&S::nibSine, &O::contourNibSine}, OptionLink{&S::nibCosine, &O::contourNibCosine},
        OptionLink{&S::nibShape, &O::contourNibShape}, OptionLink{&S::pathMode, &O::contourPathMode},
        OptionLink{&S::joinStyle, &O::contourJoinStyle}, OptionLink{&S::capStyle, &O::contourCapStyle});
}

}  // namespace

CContourTool::CContourTool(CEditCanvas* canvas, CGlyphTool* previous) : CGlyphTool(canvas, previous)
{
    m_settings.penKind = 0;
    m_settings = ContourOptions().Read(g_Options, m_settings);
    // A stored kind that MakeContourPen does not know leaves m_pen empty, which is why the
    // handlers test it first.
    SetPenKind(g_Options.contourPenKind);
    if (canvas->HasGlyph()) {
        canvas->Context().ResetBounds();
        // Asked before the reset, so that the glyph box is repainted only when there was an active
        // node to clear.
        const bool hadActive = canvas->EditState().activeNode >= 0;
        canvas->ResetEditState();
        if (hadActive) canvas->InvalidateGlyphBox();
    }
}

CContourTool::~CContourTool()
{
    ContourOptions().Store(m_settings, g_Options);
    // The test treats the pen kinds as one range, so a kind numbered outside these two ends would
    // not be remembered.
    if (m_settings.penKind >= PEN_ROUND_NIB && m_settings.penKind <= PEN_TEXT)
        g_Options.contourPenKind = m_settings.penKind;
    // The pen goes first, while the tool's other members still exist.
    m_pen.reset();
}

void CContourTool::SetPenKind(int32_t kind)
{
    // Choosing the current pen again keeps its drawing; the second condition lets a missing pen of
    // that kind be built.
    if (kind == m_settings.penKind && m_pen) return;
    // The new pen is built before the old one is dropped, so an unknown kind leaves the pen, its
    // drawing and penKind as they were.
    std::unique_ptr<CDrawPen> pen = MakeContourPen(kind, Canvas());
    if (!pen) return;
    m_pen = std::move(pen);
    m_settings.penKind = kind;
    ApplySettingsToPen();
    // Has to follow the exchange, since LoadCursor takes the cursor from m_pen.
    LoadCursor();
    RefreshCursor();
    // A drawing of the pen replaced is gone with it.
    SyncDrawing();
}

void CContourTool::OnGlyphLeaving(int32_t glyphIndex)
{
    if (m_pen && m_pen->IsDrawing()) {
        // A fresh pen of the same kind, as when the pen is replaced: the
        // next glyph (or the state Undo brings) starts with no drawing.
        m_pen.reset();
        // This builds a pen only because m_pen was reset just before; otherwise SetPenKind would
        // return at once for the same kind.
        SetPenKind(m_settings.penKind);
        Canvas()->InvalidateAll();
    }
    CGlyphTool::OnGlyphLeaving(glyphIndex);
}

void CContourTool::ApplySettingsToPen()
{
    if (!m_pen) return;
    // Every pen gets the merge mode. This also replaces a mode that OnLButtonDown worked out from
    // the start point.
    m_pen->SetMergeMode(m_settings.mergeMode);
    const int32_t kind = m_settings.penKind;
    // Only the stroke and line pens take nib settings; the ellipse, rectangle, freehand, lasso and
    // text pens get the merge mode alone.
    if (kind == PEN_ROUND_NIB || kind == PEN_BROAD_NIB || kind == PEN_BEZIER) {
        auto* stroke = dynamic_cast<CStrokePen*>(m_pen.get());
        if (stroke != nullptr) {
            stroke->SetNibWidth(m_settings.nibWidth);
            stroke->SetNibAngle(m_settings.nibSine, m_settings.nibCosine);
            stroke->SetCapStyle(m_settings.capStyle);
            stroke->SetJoinStyle(m_settings.joinStyle);
        }
        // The Bezier pen takes the nib shape as a setting. For the nib and line pens the shape
        // lies in the pen kind, so it is not passed to them.
        if (auto* bezier = dynamic_cast<CBezierPen*>(m_pen.get())) {
            bezier->SetPathMode(m_settings.pathMode);
            bezier->SetNibShape(m_settings.nibShape);
        }
    } else if (kind == PEN_BROAD_LINE || kind == PEN_ROUND_LINE) {
        // Line pens take width, angle and ends, but no join style.
        if (auto* line = dynamic_cast<CLinePen*>(m_pen.get())) {
            line->SetNibWidth(m_settings.nibWidth);
            line->SetNibAngle(m_settings.nibSine, m_settings.nibCosine);
            line->SetCapStyle(m_settings.capStyle);
        }
    }
}

void CContourTool::LoadCursor()
{
    if (!m_pen) {
        CGlyphTool::LoadCursor();
        return;
    }
    m_pen->LoadCursor();
    SetCursorId(m_pen->CursorId());
}

// The pen alone decides when a drawing begins and ends, so its state is read again after an event
// instead of being tracked here. The scroll timer runs only during a drawing.
void CContourTool::SyncDrawing()
{
    if (!m_pen) return;
    SetDragging(m_pen->IsDrawing());
    if (IsDragging())
        StartScrollTimer();
    else
        StopScrollTimer();
}

template <typename Call>
void CContourTool::Forward(Call call)
{
    if (!m_pen) return;
    // The pen's handler may run a modal loop (the text dialog, a failure
    // message) in which the tool is replaced.
    const LifeWatch alive = Watch();
    call(*m_pen);
    // If the tool is gone, no member may be touched, not even m_pen; the watch itself is a local
    // and can still be read.
    if (!alive) return;
    SyncDrawing();
}

void CContourTool::OnLButtonDown(uint32_t flags, IntPoint point)
{
    if (!m_pen) return;
    // The mode is worked out on the press that begins a drawing, and later presses of the same
    // drawing keep it. m_settings still holds MERGE_BY_START, so the next drawing decides afresh.
    if (!m_pen->IsDrawing() && m_settings.mergeMode == MERGE_BY_START && Canvas()->HasGlyph())
        m_pen->SetMergeMode(MergeModeAtStart(*Canvas()->Glyph(), Canvas()->Context(), point));
    Forward([&](CDrawPen& pen) { pen.OnLButtonDown(flags, point); });
}

void CContourTool::OnLButtonUp(uint32_t flags, IntPoint point)
{
    Forward([&](CDrawPen& pen) { pen.OnLButtonUp(flags, point); });
}

void CContourTool::OnLButtonDblClk(uint32_t flags, IntPoint point)
{
    Forward([&](CDrawPen& pen) { pen.OnLButtonDblClk(flags, point); });
}

// This bypasses Forward and uses the pen after the call without a LifeWatch, so a pen's move
// handler must not end the tool.
void CContourTool::OnMouseMove(uint32_t flags, IntPoint point)
{
    if (!m_pen) return;
    // Changes the local copy of the point, so the pen and the automatic scrolling both work with
    // the limited position.
    ClampToDesignSpace(point);
    m_pen->OnMouseMove(flags, point);
    SetDragging(m_pen->IsDrawing());
    if (m_pen->IsDrawing() && AutoScrollEnabled()) AutoScroll(point, false, true);
}

void CContourTool::OnRButtonDown(uint32_t flags, IntPoint point)
{
    if (!m_pen) return;
    if (!m_pen->IsDrawing()) {
        // During a drawing the right button belongs to the pen; otherwise it opens the menu. The
        // return matters because the tool may not outlive the menu.
        RunPenMenu(point);
        return;
    }
    Forward([&](CDrawPen& pen) { pen.OnRButtonDown(flags, point); });
}

void CContourTool::OnRButtonUp(uint32_t flags, IntPoint point)
{
    Forward([&](CDrawPen& pen) { pen.OnRButtonUp(flags, point); });
}

void CContourTool::OnRButtonDblClk(uint32_t flags, IntPoint point)
{
    Forward([&](CDrawPen& pen) { pen.OnRButtonDblClk(flags, point); });
}

void CContourTool::OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags)
{
    if (m_pen) m_pen->OnKeyDown(virtualKey, repeatCount, flags);
}

// With a pen present a right press has a use either way: the menu, or an event for the drawing.
bool CContourTool::WantsRightButton(uint32_t, IntPoint) { return m_pen != nullptr; }

void CContourTool::NotifyPanel(bool) {}

void CContourTool::DrawFeedback(CDrawContext& dc)
{
    if (m_pen && m_pen->IsDrawing()) m_pen->DrawFeedback(dc);
}

void CContourTool::ApplyCursor()
{
    if (m_pen)
        m_pen->ApplyCursor();
    else
        CGlyphTool::ApplyCursor();
}

// Without a pen the outputs stay untouched and the result is 0.
uint32_t CContourTool::GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText)
{
    return m_pen ? m_pen->GetStatusValues(x, y, xText, yText) : 0;
}

uint32_t CContourTool::GetPromptId() const { return IDS_PROMPT_CONTOUR; }

void CContourTool::OnCommand(uint32_t id)
{
    ContourPenSettings& s = m_settings;
    // A new merge mode or width reaches the current pen at once, without replacing it, so a
    // drawing in progress is not dropped.
    auto merge = [&](int32_t mode) {
        s.mergeMode = mode;
        ApplySettingsToPen();
    };
    auto width = [&](int32_t w) {
        s.nibWidth = w;
        ApplySettingsToPen();
    };
    switch (id) {
    case ID_PEN_MERGE_BY_START: merge(MERGE_BY_START); break;
    case ID_PEN_TEXT: SetPenKind(PEN_TEXT); break;
    case ID_PEN_LASSO: SetPenKind(PEN_LASSO_SPLIT); break;
    case ID_PEN_MERGE_ADD: merge(MERGE_ADD); break;
    // One menu item stands for two pen kinds, and the nib shape selects between them; the line pen
    // item below works the same way.
    case ID_PEN_NIB: SetPenKind(s.nibShape == NIB_ROUND ? PEN_ROUND_NIB : PEN_BROAD_NIB); break;
    case ID_PEN_NIB_LINE: SetPenKind(s.nibShape == NIB_ROUND ? PEN_ROUND_LINE : PEN_BROAD_LINE); break;
    case ID_PEN_BEZIER: SetPenKind(PEN_BEZIER); break;
    case ID_PEN_RECTANGLE: SetPenKind(PEN_RECTANGLE); break;
    case ID_PEN_ELLIPSE: SetPenKind(PEN_ELLIPSE); break;
    case ID_PEN_FREEHAND: SetPenKind(PEN_FREEHAND); break;
    case ID_PEN_SETTINGS:
        // False means that the tool ended while the dialog was open, so no member may be used.
        // After Cancel the result is true and the unchanged settings are merely applied again.
        if (RunSettingsDialog()) ApplySettingsToPen();
        break;
    case ID_PEN_WIDTH_80: width(80); break;
    case ID_PEN_WIDTH_40: width(40); break;
    case ID_PEN_WIDTH_20: width(20); break;
    case ID_PEN_MERGE_SUBTRACT: merge(MERGE_SUBTRACT); break;
    case ID_PEN_MERGE_UNION: merge(MERGE_UNION); break;
    case ID_PEN_NIB_BROAD:
        if (s.nibShape == NIB_BROAD) break;
        s.nibShape = NIB_BROAD;
        // The nib and line pens have a separate kind for each shape, so the pen is replaced and
        // its drawing is lost. A Bezier pen takes the shape in place; other pens leave it in the
        // settings for later.
        if (s.penKind == PEN_ROUND_NIB)
            SetPenKind(PEN_BROAD_NIB);
        else if (s.penKind == PEN_ROUND_LINE)
            SetPenKind(PEN_BROAD_LINE);
        else if (s.penKind == PEN_BEZIER)
            ApplySettingsToPen();
        break;
    case ID_PEN_NIB_ROUND:
        if (s.nibShape == NIB_ROUND) break;
        s.nibShape = NIB_ROUND;
        // The reverse of the case above: PEN_BROAD_LINE becomes PEN_ROUND_LINE, while under the
        // ellipse pen only nibShape changes and takes effect when a nib pen is next chosen.
        if (s.penKind == PEN_BROAD_NIB)
            SetPenKind(PEN_ROUND_NIB);
        else if (s.penKind == PEN_BROAD_LINE)
            SetPenKind(PEN_ROUND_LINE);
        else if (s.penKind == PEN_BEZIER)
            ApplySettingsToPen();
        break;
    default: break;
    }
}

void CContourTool::GetCommandState(uint32_t id, bool& enabled, bool& checked)
{
    const ContourPenSettings& s = m_settings;
    enabled = true;
    switch (id) {
    case ID_PEN_NIB_ROUND: checked = s.nibShape == NIB_ROUND; break;
    case ID_PEN_MERGE_BY_START: checked = s.mergeMode == MERGE_BY_START; break;
    case ID_PEN_TEXT: checked = s.penKind == PEN_TEXT; break;
    case ID_PEN_LASSO: checked = s.penKind == PEN_LASSO_SPLIT; break;
    case ID_PEN_MERGE_ADD: checked = s.mergeMode == MERGE_ADD; break;
    case ID_PEN_NIB: checked = s.penKind == PEN_ROUND_NIB || s.penKind == PEN_BROAD_NIB; break;
    case ID_PEN_NIB_LINE: checked = s.penKind == PEN_ROUND_LINE || s.penKind == PEN_BROAD_LINE; break;
    case ID_PEN_BEZIER: checked = s.penKind == PEN_BEZIER; break;
    case ID_PEN_RECTANGLE: checked = s.penKind == PEN_RECTANGLE; break;
    case ID_PEN_ELLIPSE: checked = s.penKind == PEN_ELLIPSE; break;
    case ID_PEN_FREEHAND: checked = s.penKind == PEN_FREEHAND; break;
    // Opens a dialog and has no state of its own, so checked keeps the caller's value.
    case ID_PEN_SETTINGS: break;
    case ID_PEN_WIDTH_80: checked = s.nibWidth == 80; break;
    case ID_PEN_WIDTH_40: checked = s.nibWidth == 40; break;
    case ID_PEN_WIDTH_20: checked = s.nibWidth == 20; break;
    case ID_PEN_MERGE_SUBTRACT: checked = s.mergeMode == MERGE_SUBTRACT; break;
    case ID_PEN_MERGE_UNION: checked = s.mergeMode == MERGE_UNION; break;
    case ID_PEN_NIB_BROAD: checked = s.nibShape == NIB_BROAD; break;
    default: enabled = false; break;
    }
}

void CContourTool::GetPopupItemState(uint32_t id, bool& enabled, bool& checked)
{
    // GetCommandState leaves checked unset for the settings item and for unknown ids, so it needs
    // a value beforehand.
    checked = false;
    GetCommandState(id, enabled, checked);
}

void CContourTool::RunPenMenu(IntPoint point)
{
    CCommandRouter router;
    QMenu menu;
    auto add = [&](QMenu& into, const MenuItem& item) {
        // The handlers capture this copy and not the item, because the settings item is a
        // temporary that is gone before the menu opens.
        const uint32_t id = item.id;
        router.Add(
            id, [this, id] { OnPanelCommand(id); },
            [this, id](CCmdUI& ui) {
                bool enabled = false, checked = false;
                GetPopupItemState(id, enabled, checked);
                ui.Enable(enabled);
                ui.SetCheck(checked ? 1 : 0);
            });
        QAction* action = router.Action(id, item.text);
        // The settings item opens a dialog, so it alone can show no check mark.
        action->setCheckable(id != ID_PEN_SETTINGS);
        into.addAction(action);
    };
    for (const MenuItem& item : kPenItems) add(menu, item);
    menu.addSeparator();
    QMenu* merge = menu.addMenu(QStringLiteral("&Merge"));
    for (const MenuItem& item : kMergeItems) add(*merge, item);
    QMenu* nib = menu.addMenu(QStringLiteral("N&ib"));
    for (const MenuItem& item : kNibItems) add(*nib, item);
    menu.addSeparator();
    add(menu, MenuItem{ID_PEN_SETTINGS, "Pen &Settings..."});
    // Comes after the last add, so that every item has its enabled and checked state before the
    // menu appears.
    router.UpdateActions();
    // The chosen command runs only when the tool outlived the menu.
    const LifeWatch alive = Watch();
    const uint32_t chosen = router.TrackPopupMenu(menu, Canvas()->mapToGlobal(QPoint(point.x, point.y)), false);
    if (chosen != 0 && alive) router.Execute(chosen);
}

// ---- Settings dialog ----------------------------------------------------------------

bool CContourTool::RunSettingsDialog()
{
    PenSettingsValues values;
    values.capStyle = m_settings.capStyle;
    // Join styles count from 1 and the dialog's buttons from 0: style 1 selects the first button,
    // and the 1 is added again on the way back.
    values.joinIndex = m_settings.joinStyle - 1;
    values.pathMode = m_settings.pathMode != 0 ? 1 : 0;
    values.nibWidth = static_cast<uint32_t>(m_settings.nibWidth);
    // The dialog works in whole degrees, so accepting it untouched still rounds the angle: a nib
    // at 12.4 degrees is then set to 12.
    values.angle = NibAngleDegrees(m_settings.nibSine, m_settings.nibCosine);
    values.autoTransform = g_Options.paintAutoTransform != 0;
    CPenSettingsDialog dialog(Canvas(), values);
    const LifeWatch alive = Watch();
    const bool accepted = ModalUi().RunDialog(dialog) == QDialog::Accepted;
    // Must precede any use of m_settings, since the tool may have ended while the dialog was open.
    if (!alive) return false;
    if (!accepted) return true;
    const PenSettingsValues& v = dialog.Values();
    m_settings.nibWidth = static_cast<int32_t>(v.nibWidth);
    m_settings.capStyle = v.capStyle;
    m_settings.joinStyle = v.joinIndex + 1;
    m_settings.pathMode = v.pathMode;
    // Both values come from the same angle, so they stay a matching pair. Any integer will do: 390
    // gives the same nib as 30, and the dialog shows 30 next time.
    m_settings.nibSine = std::sin(v.angle * kRadiansPerDegree);
    m_settings.nibCosine = std::cos(v.angle * kRadiansPerDegree);
    // Goes straight into the options and not through m_settings, so it does not wait for the
    // destructor.
    g_Options.paintAutoTransform = v.autoTransform ? 1 : 0;
    return true;
}

namespace {

// Each button's id within the group is its position, which Exchange reads back with checkedId. The
// object names count on from firstId: the four buttons under Ends are 1144 to 1147.
QButtonGroup* AddRadioGroup(QWidget* owner, QVBoxLayout* layout, const char* title, int firstId,
                            std::initializer_list<const char*> labels, int checked)
{
    auto* box = new QGroupBox(QString::fromLatin1(title), owner);
    auto* boxLayout = new QVBoxLayout(box);
    // Qt's parent ownership frees the group with the dialog; the group makes its buttons exclusive
    // by default.
    auto* group = new QButtonGroup(owner);
    int index = 0;
    for (const char* label : labels) {
        auto* button = new QRadioButton(QString::fromLatin1(label), box);
        button->setObjectName(QString::number(firstId + index));
        group->addButton(button, index);
        boxLayout->addWidget(button);
        // A value outside the labels checks no button; checkedId then gives -1, which accept
        // replaces with the old value.
        if (index == checked) button->setChecked(true);
        ++index;
    }
    layout->addWidget(box);
    return group;
}

}  // namespace

CPenSettingsDialog::CPenSettingsDialog(QWidget* parent, const PenSettingsValues& values)
    : QDialog(parent), m_values(values)
{
    setWindowTitle(QStringLiteral("Pen Settings"));
    auto* layout = new QVBoxLayout(this);
    // The position of a label is the value stored in the settings, so reordering the labels would
    // change what saved settings mean.
    m_caps = AddRadioGroup(this, layout, "Ends", 1144, {"&Square", "Round &start", "Round &end", "&Round"},
                           values.capStyle);
    m_joins = AddRadioGroup(this, layout, "Joins", 1148, {"R&ound", "&Mitre", "&Wide mitre"}, values.joinIndex);
    m_paths = AddRadioGroup(this, layout, "Bezier path", 1139, {"&Fill", "S&troke"}, values.pathMode);
    auto* form = new QFormLayout;
    m_width = new QLineEdit(QString::number(values.nibWidth), this);
    m_width->setObjectName(QStringLiteral("1001"));
    m_angle = new QLineEdit(QString::number(values.angle), this);
    m_angle->setObjectName(QStringLiteral("1002"));
    form->addRow(QStringLiteral("Nib &width:"), m_width);
    form->addRow(QStringLiteral("Nib &angle:"), m_angle);
    layout->addLayout(form);
    m_autoTransform = new QCheckBox(QStringLiteral("Transform &after drawing"), this);
    m_autoTransform->setObjectName(QStringLiteral("1267"));
    m_autoTransform->setChecked(values.autoTransform);
    layout->addWidget(m_autoTransform);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The call through the member pointer is virtual, so OK reaches the accept override below and
    // its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Writes to out only after both number fields have been read, so a failure leaves it unchanged and
// puts the message in reason.
bool CPenSettingsDialog::Exchange(PenSettingsValues& out, std::string& reason) const
{
    bool ok = false;
    // Read in 64 bits, so an entry such as 5000000000 reaches the limit test below and does not
    // wrap in the 32-bit field.
    const qulonglong width = m_width->text().trimmed().toULongLong(&ok);
    if (!ok) {
        reason = "Please enter an unsigned integer.";
        return false;
    }
    // A wider nib would reach past the 16-bit coordinates of the outline.
    if (width > static_cast<qulonglong>(kDesignLimit)) {
        reason = "Please enter a nib width of at most " + std::to_string(kDesignLimit) + ".";
        return false;
    }
    // Needs no range check, because the angle is used only through its sine and cosine.
    const int angle = m_angle->text().trimmed().toInt(&ok);
    if (!ok) {
        reason = "Please enter an integer.";
        return false;
    }
    out.capStyle = m_caps->checkedId();
    out.joinIndex = m_joins->checkedId();
    out.pathMode = m_paths->checkedId();
    out.nibWidth = static_cast<uint32_t>(width);
    out.angle = angle;
    out.autoTransform = m_autoTransform->isChecked();
    return true;
}

void CPenSettingsDialog::accept()
{
    // Works on a copy, so a failed entry leaves m_values as it was.
    PenSettingsValues values = m_values;
    std::string reason;
    if (!Exchange(values, reason)) {
        ShowCommandMessage(this, reason);
        // Returning without QDialog::accept keeps the dialog open for a correction.
        return;
    }
    // A group without a checked button keeps the tool's value.
    if (values.capStyle < 0) values.capStyle = m_values.capStyle;
    if (values.joinIndex < 0) values.joinIndex = m_values.joinIndex;
    if (values.pathMode < 0) values.pathMode = m_values.pathMode;
    // Stored before the dialog ends, because RunSettingsDialog reads Values as soon as the modal
    // loop returns.
    m_values = values;
    QDialog::accept();
}

}  // namespace morvane
