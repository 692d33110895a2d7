/*
 * Property pages that show a glyph's names and edit its metrics, baseline and selected nodes.
 * LoadFromObject copies the glyph's state into a page's fields, OnNotify keeps the fields in step
 * with the controls and calls RequestApply, and ApplyToObject writes to the glyph. The applying
 * pages share one order: leave early if nothing would change, try an outline change on a copy,
 * then GlyphChanging, the change itself, InvalidateAll and GlyphChanged. The metrics and baseline
 * pages also remember the outline's extremes and must move them along with the outline.
 */
#include "editor/properties/glyphpages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "editor/properties/outlinepages.h"
#include "editor/properties/propertystrings.h"
#include "geometry/bounds.h"
#include "geometry/transform.h"
#include "model/glyph.h"
#include "model/rounding.h"

namespace morvane {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// Whether the change can be made: it is tried on a copy first, so a change
// the glyph refuses (a result out of the 16-bit range) records nothing.
template <typename Change>
bool ChangeFits(const CGlyph& glyph, Change change)
{
    // The change runs on the copy, so the glyph itself stays untouched. A copy that could not be
    // made counts as a refusal, as does a nonzero result.
    std::unique_ptr<CGlyph> copy = CGlyph::ConstructCopy(&glyph);
    return copy != nullptr && change(*copy) == 0;
}

}  // namespace

// ---- Glyph page --------------------------------------------------------------

CGlyphProp::CGlyphProp(QWidget* parent)
    : CTableProperty(IDD_PROP_GLYPH, "Glyph",
                     CSettingsTable<NoFields>({
                         {LabelSetting(IDC_GLYPH_FONT, "Font:", "The name of the glyph's font", "Times New Roman")},
                         {LabelSetting(IDC_GLYPH_NAME, "Name:", "The glyph's name", "A")},
                     }),
                     parent)
{
}

void CGlyphProp::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    if (glyph == nullptr)
        return;
    SetText(IDC_GLYPH_FONT, frame->FontName());
    SetText(IDC_GLYPH_NAME, glyph->Name() != nullptr ? glyph->Name() : "");
}

// ---- Metrics page ------------------------------------------------------------

namespace {

CSettingsTable<MetricsFields> MetricsTable()
{
    using F = MetricsFields;
    const int32_t limit = kPropCoordinateLimit;
    return CSettingsTable<F>(
        {
            {SpinSetting(IDC_METRICS_LEFT, IDC_METRICS_LEFT_SPIN, "Left:",
                         "The left side bearing: from the origin to the outline's left edge", -limit, limit)
                 .Wrapping()
                 .In("metrics"),
             MemberSetting(&F::left)},
            {SpinSetting(IDC_METRICS_RIGHT, IDC_METRICS_RIGHT_SPIN, "Right:",
                         "The right side bearing: from the outline's right edge to the advance", -limit, limit)
                 .In("metrics"),
             MemberSetting(&F::right)},
            {SpinSetting(IDC_METRICS_WIDTH, IDC_METRICS_WIDTH_SPIN, "Width:", "The advance width", -limit, limit)
                 .In("metrics"),
             MemberSetting(&F::width)},
        },
        {{"metrics", "Glyph metrics", {}, {}}});
}

}  // namespace

CPropMetrics::CPropMetrics(QWidget* parent) : CTableProperty(IDD_PROP_METRICS, "Metrics", MetricsTable(), parent) {}

// Reads a number row as it stands while the user types. The value starts as kept, which is the
// result if ReadRow writes nothing, and a fraction is cut off: 12.7 gives 12.
int32_t CPropMetrics::Number(int32_t id, int32_t kept)
{
    double value = kept;
    ReadRow(id, value);
    return static_cast<int32_t>(value);
}

void CPropMetrics::OnNotify(int32_t id, uint32_t code)
{
    if (code == EN_KILLFOCUS) {
        RequestApply();
        return;
    }
    // m_updating is set while code here fills the controls, so the change notices this causes are
    // not taken for typing and do not recompute the fields again.
    if (code != EN_CHANGE || m_updating)
        return;
    // The other fields follow what is being typed, so the width shows the
    // advance the side bearings imply and the right side bearing the one a
    // typed width implies.
    m_updating = true;
    MetricsFields& f = m_fields;
    if (id == IDC_METRICS_LEFT || id == IDC_METRICS_RIGHT) {
        const int32_t left = Number(IDC_METRICS_LEFT, f.left);
        const int32_t right = Number(IDC_METRICS_RIGHT, f.right);
        if (left != f.left || right != f.right) {
            f.left = left;
            f.right = right;
            // The outline's own width lies between the bearings. For an outline from 50 to 450
            // with a right bearing of 100, a left bearing of 60 gives 60 + 100 + 400 = 560.
            f.width = f.left + f.right + (m_rightExtreme - m_leftExtreme);
            Spin(IDC_METRICS_WIDTH)->SetPos(f.width);
        }
    } else if (id == IDC_METRICS_WIDTH) {
        const int32_t width = Number(IDC_METRICS_WIDTH, f.width);
        // LoadFromObject enables the left field only for a glyph with nodes. Without them there is
        // no bearing to work out, and the width is simply stored.
        if (width != f.width && Spin(IDC_METRICS_LEFT)->isEnabled()) {
            f.width = width;
            f.left = Number(IDC_METRICS_LEFT, f.left);
            // The inverse of the sum above: width 600 and left 60, with the outline from 50 to
            // 450, give 600 - 10 - 450 = 140, and 60 + 140 + 400 is 600 again.
            f.right = f.width - (f.left - m_leftExtreme) - m_rightExtreme;
            Spin(IDC_METRICS_RIGHT)->SetPos(f.right);
        } else {
            f.width = width;
        }
    }
    m_updating = false;
}

void CPropMetrics::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    if (glyph == nullptr)
        return;
    // A negative result from EditedMaster shows the first master instead.
    const int32_t master = std::max(0, EditedMaster(*glyph, frame->Context()));
    MetricsFields& f = m_fields;
    f.width = glyph->Advance(master).x;
    const bool hasNodes = glyph->NodeCount() > 0;
    if (hasNodes) {
        ShortBox box;
        GetMasterBounds(*glyph, master, box);
        m_leftExtreme = box.xMin;
        m_rightExtreme = box.xMax;
        f.left = m_leftExtreme;
        f.right = f.width - m_rightExtreme;
    } else {
        m_leftExtreme = m_rightExtreme = f.left = f.right = 0;
    }
    // Held while the controls are filled, so that OnNotify does not recompute the fields from a
    // half-loaded page.
    m_updating = true;
    Spin(IDC_METRICS_LEFT)->setEnabled(hasNodes);
    Spin(IDC_METRICS_RIGHT)->setEnabled(hasNodes);
    ShowFields();
    m_updating = false;
}

bool CPropMetrics::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    if (glyph == nullptr)
        return false;
    ReadFields();
    const bool hasNodes = glyph->NodeCount() > 0;
    // The left bearing is applied by moving the outline: from a left edge of 50, a bearing of 60
    // shifts it by 10. The right bearing is not written itself; it takes effect through the width
    // OnNotify derived from it.
    const int32_t shift = hasNodes ? m_fields.left - m_leftExtreme : 0;
    const ShortPoint advance = glyph->Advance(master);
    if (shift == 0 && m_fields.width == advance.x)
        return false;
    const ShortPoint offset(ClampToShort(shift), 0);
    if (hasNodes && shift != 0 &&
        !ChangeFits(*glyph, [&](CGlyph& copy) { return ShiftMasters(copy, master, offset); }))
        return false;

    IPropertyTarget& frame = *Frame();
    // Must follow the last early return and precede the first write, so that a change is announced
    // only when it is made and the glyph's old state is still there.
    frame.GlyphChanging();
    if (hasNodes && shift != 0)
        ShiftMasters(*glyph, master, offset);
    glyph->SetAdvance(master, ShortPoint(ClampToShort(m_fields.width), advance.y));
    // The stored extremes follow the outline. Left at 50, they would make a second apply with the
    // bearing still at 60 shift the outline by another 10.
    m_leftExtreme += shift;
    m_rightExtreme += shift;
    frame.InvalidateAll();
    frame.GlyphChanged();
    return true;
}

// ---- Baseline page -----------------------------------------------------------

namespace {

CSettingsTable<BaselineFields> BaselineTable()
{
    using F = BaselineFields;
    return CSettingsTable<F>(
        {
            {SpinSetting(IDC_BASE_POSITION, IDC_BASE_POSITION_SPIN, "&New position:",
                         "The height the baseline moves to, in font units from the reference below",
                         -kPropCoordinateLimit, kPropCoordinateLimit)
                 .Wrapping()
                 .In("baseline"),
             MemberSetting(&F::position)},
            {ListSetting(IDC_BASE_REFERENCE, "units &from", "What the new position is measured from",
                         {"old position", "top of glyph", "bottom of glyph"})
                 .In("baseline"),
             MemberSetting(&F::reference)},
        },
        {{"baseline", "Baseline position", {}, {}}});
}

}  // namespace

CPropBase::CPropBase(QWidget* parent) : CTableProperty(IDD_PROP_BASELINE, "Baseline", BaselineTable(), parent) {}

// Sets m_referenceOffset to the height of the chosen reference above the current baseline: 0 for
// the old position, else the outline's top or bottom. Call it whenever the reference, m_top or
// m_bottom changes, since the position field has meaning only together with this offset.
void CPropBase::ComputeReferenceOffset()
{
    // Without an outline there is no top or bottom to measure from.
    int32_t& reference = m_fields.reference;
    if (!m_hasOutline)
        reference = BASE_FROM_OLD;
    m_referenceOffset = reference == BASE_FROM_TOP ? m_top : reference == BASE_FROM_BOTTOM ? m_bottom : 0;
}

void CPropBase::OnNotify(int32_t id, uint32_t code)
{
    if (id == IDC_BASE_POSITION && code == EN_KILLFOCUS) {
        RequestApply();
        return;
    }
    if (id != IDC_BASE_REFERENCE || code != CBN_SELCHANGE)
        return;
    // A position typed before is applied from the reference it was typed
    // for; then the same height is shown from the new reference.
    BaselineFields& f = m_fields;
    // The new choice is saved first, then the list is put back to the old reference, because
    // applying reads the fields from the controls and would otherwise pair the typed position with
    // the wrong reference.
    const int32_t chosen = Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->GetCurSel();
    Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->SetCurSel(f.reference);
    RequestApply();
    if (chosen != f.reference && chosen >= 0) {
        ReadFields();
        // Adding the old offset gives the height above the baseline; taking off the new one
        // expresses it from the new reference. Position 0 from the old baseline becomes -700 from
        // a top at 700.
        f.position += m_referenceOffset;
        f.reference = chosen;
        ComputeReferenceOffset();
        f.position -= m_referenceOffset;
    }
    ShowFields();
}

void CPropBase::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    if (glyph == nullptr)
        return;
    const int32_t master = std::max(0, EditedMaster(*glyph, frame->Context()));
    ShortBox box;
    GetMasterBounds(*glyph, master, box);
    m_hasOutline = glyph->NodeCount() > 0 && !box.IsEmpty();
    m_top = m_hasOutline ? box.yMax : 0;
    m_bottom = m_hasOutline ? box.yMin : 0;
    // The reference picked in the list is kept from one glyph to the next; no selection counts as
    // the first entry.
    m_fields.reference = std::max(0, Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->GetCurSel());
    ComputeReferenceOffset();
    Control<CComboBoxCtrl>(IDC_BASE_REFERENCE)->setEnabled(m_hasOutline);
    // The position that leaves the baseline where it is: with the top at 700 it is -700 from the
    // top, and ApplyToObject then finds a height of 0 and does nothing.
    m_fields.position = -m_referenceOffset;
    ShowFields();
}

bool CPropBase::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    if (glyph == nullptr)
        return false;
    ReadFields();
    const int32_t height = m_referenceOffset + m_fields.position;
    if (height == 0)
        return false;
    // Raising the baseline means lowering the outline, so a height of 50 becomes a shift of -50.
    // The negation is done in 64 bits, where the lowest 32-bit value has a positive counterpart.
    const ShortPoint offset(0, ClampToShort(-int64_t{height}));
    if (!ChangeFits(*glyph, [&](CGlyph& copy) { return ShiftMasters(copy, master, offset); }))
        return false;

    IPropertyTarget& frame = *Frame();
    frame.GlyphChanging();
    ShiftMasters(*glyph, master, offset);
    // Moves the extremes by the shift really made. The position recomputed from them stands for a
    // height of 0, so applying again moves nothing.
    m_top += offset.y;
    m_bottom += offset.y;
    ComputeReferenceOffset();
    m_fields.position = -m_referenceOffset;
    ShowFields();
    frame.InvalidateAll();
    frame.GlyphChanged();
    return true;
}

// ---- Selection page ----------------------------------------------------------

namespace {

struct SelectionOperation {
    const char* item;
    const char* neutralText;
    int32_t neutral;
    bool degrees;
};

// The row number is the operation's value: the list is filled from this table, and ResetAmount
// indexes it. Keep it in step with the SEL_ constants, with moves first, then scales, then angles,
// as UnitsOf and ApplyToObject tell them apart by range.
constexpr SelectionOperation kOperations[] = {
    {"Horizontal move", "0", 0, false},   {"Vertical move", "0", 0, false},
    {"Uniform scale", "100.0", 100, false}, {"Horizontal scale", "100.0", 100, false},
    {"Vertical scale", "100.0", 100, false}, {"Rotate", "0.0", 0, true},
    {"Slant", "0.0", 0, true},
};

std::string UnitsOf(int32_t operation)
{
    if (operation <= SEL_MOVE_Y)
        return PropertyString(IDS_PROP_UNITS);
    if (operation <= SEL_SCALE_Y)
        return "%";
    // A single byte, the degree sign in Latin-1; it is not UTF-8.
    return std::string(1, '\xB0');
}

CSettingsTable<SelectionFields> SelectionTable()
{
    using F = SelectionFields;
    std::vector<std::string> operations;
    for (const SelectionOperation& operation : kOperations)
        operations.push_back(operation.item);
    return CSettingsTable<F>({
        {LabelSetting(IDC_SEL_COUNT, "", "How many nodes of the glyph are selected", "Selected 5 nodes")},
        {ListSetting(IDC_SEL_OPERATION, "To do:", "What to do with the selected nodes", operations),
         MemberSetting(&F::operation)},
        {ListSetting(IDC_SEL_CENTRE, "&Center:", "The point the nodes are scaled, turned or slanted about",
                     {"Zero point", "Center of selection", "Bottom left corner"}),
         MemberSetting(&F::centre)},
        {SpinSetting(IDC_SEL_AMOUNT, IDC_SEL_AMOUNT_SPIN, "Am&ount:", "How far to move, scale, turn or slant",
                     -kPropCoordinateLimit, kPropCoordinateLimit)
             .Decimal()},
        {LabelSetting(IDC_SEL_UNITS, "", "The units of the amount", "units").Beside()},
        {ButtonSetting(std::to_string(IDC_SEL_APPLY), "&Apply", "Does it to the selected nodes").Id(IDC_SEL_APPLY)},
    });
}

}  // namespace

CPropSelection::CPropSelection(QWidget* parent)
    : CTableProperty(IDD_PROP_SELECTION, "Selection", SelectionTable(), parent)
{
    // Keeps Enter in a dialog from pressing Apply as an auto-default button.
    Control<QPushButton>(IDC_SEL_APPLY)->setAutoDefault(false);
    m_tips = new CToolTipRelay(this);
    m_tips->Activate(true);
    ShowFields();
    ResetAmount();
}

// Reads just the two lists. The amount has no member in the fields, so ApplyToObject reads its row
// directly.
void CPropSelection::ReadChoices()
{
    double operation = m_fields.operation, centre = m_fields.centre;
    ReadRow(IDC_SEL_OPERATION, operation);
    ReadRow(IDC_SEL_CENTRE, centre);
    m_fields.operation = static_cast<int32_t>(operation);
    m_fields.centre = static_cast<int32_t>(centre);
}

// Puts the amount back to the value that changes nothing, 0 for moves and angles and 100 for
// scales. The text is set after the position so that the decimals show. The clamp keeps the table
// index valid when the list has no selection.
void CPropSelection::ResetAmount()
{
    const int32_t chosen = m_fields.operation;
    const SelectionOperation& operation = kOperations[std::clamp<int32_t>(chosen, 0, SEL_SLANT)];
    Spin(IDC_SEL_AMOUNT)->SetPos(operation.neutral);
    Spin(IDC_SEL_AMOUNT)->Edit()->SetWindowText(operation.neutralText);
    SetText(IDC_SEL_UNITS, UnitsOf(chosen));
    // The tip names what the amount does now.
    m_tips->AddTool(Spin(IDC_SEL_AMOUNT)->Edit(), operation.item);
}

void CPropSelection::OnNotify(int32_t id, uint32_t code)
{
    if (id == IDC_SEL_OPERATION && code == CBN_SELCHANGE) {
        // The amount is reset with each new operation, since a 100 left from a scale would
        // otherwise mean a move by 100 units.
        ReadChoices();
        ResetAmount();
    } else if (id == IDC_SEL_APPLY && code == BN_CLICKED) {
        RequestApply();
    }
}

void CPropSelection::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    if (glyph == nullptr)
        return;
    const int32_t count = glyph->CountSelectedNodes();
    std::string text;
    if (count == 0) {
        text = PropertyString(IDS_PROP_NO_NODES);
    } else if (count == 1) {
        text = PropertyString(IDS_PROP_ONE_NODE);
    } else {
        text = std::to_string(count) + " nodes selected";
    }
    SetText(IDC_SEL_COUNT, text);
    ShowFields();
    ResetAmount();
}

bool CPropSelection::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    if (glyph == nullptr)
        return false;
    ReadChoices();
    // The amount's range is the arrows' range, whatever was typed.
    double amount = 0;
    if (!ReadRow(IDC_SEL_AMOUNT, amount))
        return false;
    const int32_t chosen = m_fields.operation;
    // Both tests rely on the order of the SEL_ constants. They decide which amount is neutral: 100
    // for a scale, 0 for the rest.
    const bool scale = chosen >= SEL_SCALE && chosen <= SEL_SCALE_Y;
    const bool move = chosen <= SEL_MOVE_Y;
    // A move goes by whole units: less than one moves nothing.
    if (amount == (scale ? 100.0 : 0.0) || (move && TruncToInt(amount) == 0))
        return false;
    // With no node selected the operation has nothing to change.
    if (glyph->CountSelectedNodes() == 0)
        return false;

    IPropertyTarget& frame = *Frame();
    // A copy, because Context returns the canvas's own context by reference and clearing the
    // mapping there would reach the canvas.
    CMasterContext design = frame.Context();
    design.mapping = nullptr;
    ShortBox box;
    GetSelectionBounds(*glyph, design, box);
    // With the zero point chosen neither branch below runs, and centre stays as constructed.
    ShortPoint centre;
    if (m_fields.centre == SEL_CENTRE_MIDDLE)
        centre = ShortPoint(ClampToShort(RoundHalfDown((box.xMin + box.xMax) * 0.5)),
                            ClampToShort(RoundHalfDown((box.yMin + box.yMax) * 0.5)));
    else if (m_fields.centre == SEL_CENTRE_BOTTOM_LEFT)
        centre = ShortPoint(box.xMin, box.yMin);

    const double angle = amount * kRadiansPerDegree;
    const int32_t operation = chosen;
    // One function serves both the trial and the real change, so the two cannot drift apart.
    // Percentages become factors, 150 giving 1.5, and angles go in as sine and cosine, 90 degrees
    // giving 1 and about 0.
    auto change = [&](CGlyph& target, CMasterContext* context) {
        switch (operation) {
        case SEL_MOVE_X:
            return MoveSelection(target, context, 0, 0, ShortPoint(ClampToShort(TruncToInt(amount)), 0), false);
        case SEL_MOVE_Y:
            return MoveSelection(target, context, 0, 0, ShortPoint(0, ClampToShort(TruncToInt(amount))), false);
        case SEL_SCALE: return ScaleSelection(target, context, amount * 0.01, amount * 0.01, centre, false);
        case SEL_SCALE_X: return ScaleSelection(target, context, amount * 0.01, 1.0, centre, false);
        case SEL_SCALE_Y: return ScaleSelection(target, context, 1.0, amount * 0.01, centre, false);
        case SEL_ROTATE: return RotateSelection(target, context, std::sin(angle), std::cos(angle), centre, false);
        default: return SlantSelection(target, context, std::sin(angle), std::cos(angle), centre, false);
        }
    };
    // The trial gets its own context, so anything the operation writes there does not reach the
    // canvas.
    CMasterContext trial = frame.Context();
    if (!ChangeFits(*glyph, [&](CGlyph& copy) { return change(copy, &trial); }))
        return false;

    frame.GlyphChanging();
    change(*glyph, &frame.Context());
    frame.InvalidateAll();
    frame.GlyphChanged();
    // Back to the neutral amount, so a second press of Apply returns early instead of repeating
    // the change.
    ResetAmount();
    return true;
}

}  // namespace morvane
