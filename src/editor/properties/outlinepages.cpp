/*
 * Fills the node, guide and hint pages from one object of a glyph and writes their edits back.
 * Loading copies the master's stored values into the page's fields; a control that loses focus or
 * is clicked requests an apply, which reads the controls, compares the result with the stored
 * value and returns false when nothing differs. A real change is bracketed by GlyphChanging and
 * GlyphChanged, with the repaint requested in between. The node page keeps absolute points beside
 * the values it shows, because those are measured from a chosen origin and can describe either the
 * node or a control point next to it.
 */
#include "editor/properties/outlinepages.h"

#include <algorithm>
#include <cmath>

#include "editor/properties/propertystrings.h"
#include "geometry/editstate.h"
#include "geometry/nodedrag.h"
#include "model/glyph.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Bits of m_controlFlags. They tell which control points exist around the loaded node, and with
// that which of Prev and Next can be chosen in control-vector mode.
constexpr uint16_t kControlIncoming = 1;
constexpr uint16_t kControlOutgoing = 2;
// Indexed by the row of the connection list, so the order has to match both that list and the
// switch in CNodeProp::LoadFromObject.
constexpr uint16_t kConnections[3] = {NODE_SHARP, NODE_SMOOTH, NODE_FIXED};
constexpr double kPi = 3.14159265358979323846;

// The sum of a typed offset and an origin can leave the 16-bit range though each part fits: 10000
// from an origin of 30000 gives 40000, stored as 32767.
ShortPoint ClampPoint(IntPoint p) { return ShortPoint(ClampToShort(p.x), ClampToShort(p.y)); }

// A guide's or hint's drawn extent depends on the view rectangle.
IntRect OrderedRect(const IntRect& r)
{
    return IntRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

// The node's neighbours as the page shows them: the node before (for a
// contour's first node, its contour's last) and the node after (for a
// contour's last node, its contour's first).
int32_t PreviousNodeOf(const COutline& outline, int32_t index)
{
    // In a contour that takes nodes 4 to 7, the node before 4 is 7. Index 0 is tested as well as
    // the node type, so the result never becomes -1.
    const OutlineNode* node = outline.NodeAt(index);
    if (node->Type() == NODE_MOVE || index == 0)
        return outline.ContourEnd(index);
    return index - 1;
}

int32_t NextNodeOf(const COutline& outline, int32_t index)
{
    // The count is tested first, so NodeAt is not asked for a node past the end. A following move
    // node belongs to the next contour, so the search wraps: in a contour of nodes 4 to 7, the
    // node after 7 is 4.
    if (index + 1 >= outline.NodeCount() || outline.NodeAt(index + 1)->Type() == NODE_MOVE)
        return outline.ContourStart(index);
    return index + 1;
}

}  // namespace

// The loaders turn the -1 into master 0 so that a page still has values to show, while the apply
// paths go through EditableGlyph, which gives no glyph in that case.
int32_t EditedMaster(const CGlyph& glyph, const CMasterContext& context)
{
    return context.masterIndex >= 0 && context.masterIndex < glyph.MasterCount() ? context.masterIndex : -1;
}

int16_t SlopeForAngle(double degrees)
{
    // The clamp keeps the tangent between -1 and 1 and so the slope between -10000 and 10000,
    // which fits 16 bits. An angle of 30 degrees gives 5773.5027 and is stored as 5774.
    degrees = std::clamp(degrees, -double{kPropAngleLimit}, double{kPropAngleLimit});
    return ClampToShort(RoundHalfDown(std::tan(degrees * kPi / 180.0) * 10000.0));
}

// The inverse of SlopeForAngle up to rounding: a slope of 5774 comes back as about 30.002 degrees,
// which the page shows with one decimal as 30.0.
double AngleForSlope(int32_t slope) { return std::atan2(double(slope), 10000.0) * 180.0 / kPi; }

// ---- Node page ---------------------------------------------------------------

CSettingsTable<NodeFields> CNodeProp::Table()
{
    using F = NodeFields;
    // The rows in the order of the keyboard's focus. The origin is the
    // page's to change (a click converts the values shown); the controls
    // only show it.
    SettingAccess<F> origin{[](const F& f) { return double(f.origin); }, {}, {}};
    // Rows are named by their control ids written as decimal text, since Control and Spin look a
    // row up by that text. The three radio buttons share one row but keep a name each, so they can
    // be reached singly.
    const std::string abs = std::to_string(IDC_NODE_ABS), prev = std::to_string(IDC_NODE_PREV),
                      next = std::to_string(IDC_NODE_NEXT);
    return CSettingsTable<F>({
        {LabelSetting(IDC_NODE_KIND, "", "The kind of the node's segment", "Curve")},
        {SpinSetting(IDC_NODE_X, IDC_NODE_X_SPIN, "X:",
                     "The x of the node, or of the control point in control-vector mode, from the origin chosen",
                     -kPropCoordinateLimit, kPropCoordinateLimit),
         MemberSetting(&F::x)},
        {SpinSetting(IDC_NODE_Y, IDC_NODE_Y_SPIN, "Y:",
                     "The y of the node, or of the control point in control-vector mode, from the origin chosen",
                     -kPropCoordinateLimit, kPropCoordinateLimit),
         MemberSetting(&F::y)},
        {RadioSetting(abs, "What x and y are measured from: the zero point, the node before or the node after",
                      {"&Abs", "&Prev", "&Next"})
             .Named({abs, prev, next})
             .Id(IDC_NODE_ABS)
             .Across(),
         origin},
        {ListSetting(IDC_NODE_CONNECTION, "", "How the node joins its two segments", {"Sharp", "Smooth", "Fixed"}),
         MemberSetting(&F::connection)},
        {CheckSetting(std::to_string(IDC_NODE_SELECTED), "&Selected", "Whether the node is selected")
             .Id(IDC_NODE_SELECTED)
             .Beside(),
         MemberSetting(&F::selected)},
        {CheckSetting(std::to_string(IDC_NODE_VECTORS), "Control &vectors",
                      "Edits the control points around the node instead of the node")
             .Id(IDC_NODE_VECTORS),
         MemberSetting(&F::vectors)},
    });
}

// The table is handed over complete, because the base class builds the controls from it in its own
// constructor.
CNodeProp::CNodeProp(QWidget* parent) : CTableProperty(IDD_PROP_NODE, "Node", Table(), parent) {}

void CNodeProp::OnNotify(int32_t id, uint32_t code)
{
    // The three origin ids are consecutive, so the difference is the origin itself: 0 for the zero
    // point, 1 for the node before, 2 for the node after.
    if (id >= IDC_NODE_ABS && id <= IDC_NODE_NEXT) {
        OnOriginClicked(id - IDC_NODE_ABS);
        return;
    }
    if (id == IDC_NODE_VECTORS) {
        OnVectorsClicked();
        return;
    }
    // Coordinates are applied when their field is left, not at each keystroke, so a half-typed
    // number does not move the node.
    const bool edit = (id == IDC_NODE_X || id == IDC_NODE_Y) && code == EN_KILLFOCUS;
    const bool combo = id == IDC_NODE_CONNECTION && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS);
    if (!edit && !combo && id != IDC_NODE_SELECTED)
        return;
    // ApplyToObject picks point or vector mode from m_appliedMode and not from the check box, so
    // the mode has to be recorded before the request.
    m_appliedMode = Control<QCheckBox>(IDC_NODE_VECTORS)->isChecked();
    RequestApply();
}

void CNodeProp::EnablePointControls(bool on)
{
    // The zero point has no meaning for a control vector, so its button is hidden in that mode.
    // Prev and Next then choose the incoming and outgoing control point, and each stays enabled
    // only if its point exists.
    Control<QRadioButton>(IDC_NODE_ABS)->setVisible(on);
    Control<QRadioButton>(IDC_NODE_ABS)->setEnabled(on);
    Control<CComboBoxCtrl>(IDC_NODE_CONNECTION)->setEnabled(on);
    Control<QCheckBox>(IDC_NODE_SELECTED)->setEnabled(on);
    Control<QRadioButton>(IDC_NODE_PREV)->setEnabled(on || (m_controlFlags & kControlIncoming) != 0);
    Control<QRadioButton>(IDC_NODE_NEXT)->setEnabled(on || (m_controlFlags & kControlOutgoing) != 0);
}

void CNodeProp::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    // The base class has already recorded the new object here, but the fields keep their earlier
    // values. ApplyToObject tests the index again and so writes nothing for an index out of range.
    if (glyph == nullptr || index < 0 || index >= glyph->NodeCount())
        return;
    const int32_t masters = glyph->MasterCount();
    const int32_t master = std::max(0, EditedMaster(*glyph, frame->Context()));
    const OutlineNode* node = glyph->NodeAt(index);
    auto pointOf = [&](const OutlineNode* n, int32_t j) { return WidenPoint(n->Point(j, master, masters)); };

    switch (node->Connection()) {
    case NODE_SHARP: m_fields.connection = 0; break;
    case NODE_SMOOTH: m_fields.connection = 1; break;
    case NODE_FIXED: m_fields.connection = 2; break;
    default: break;
    }
    SetText(IDC_NODE_KIND, NodeKindText(node->Type()));
    const OutlineNode* previous = glyph->NodeAt(PreviousNodeOf(*glyph, index));
    const OutlineNode* next = glyph->NodeAt(NextNodeOf(*glyph, index));
    // Neighbours and control points are kept as absolute coordinates taken at load time, so a
    // change of origin can be computed without going back to the glyph.
    m_previous = pointOf(previous, 0);
    m_next = pointOf(next, 0);
    const IntPoint own = pointOf(node, 0);
    m_fields.x = own.x;
    m_fields.y = own.y;
    // Each load starts from the zero point in point mode. The origin and m_pointOrigin must be
    // reset together, because x and y are only meaningful relative to m_pointOrigin.
    m_fields.origin = 0;
    m_pointOrigin = IntPoint();
    m_fields.selected = node->IsSelected();
    m_controlFlags = 0;
    m_incoming = IntPoint();
    m_outgoing = IntPoint();
    // A curve node holds its own end point as point 0 and its segment's control points as 1 and 2.
    // Point 2 is the one beside this node; the control point on the other side is point 1 of the
    // next node, if that is a curve.
    if (node->Type() == NODE_CURVE) {
        m_controlFlags |= kControlIncoming;
        m_incoming = pointOf(node, 2);
    }
    if (next->Type() == NODE_CURVE) {
        m_controlFlags |= kControlOutgoing;
        m_outgoing = pointOf(next, 1);
    }
    m_fields.vectors = false;
    m_appliedMode = false;
    EnablePointControls(true);
    Control<QCheckBox>(IDC_NODE_VECTORS)->setEnabled(m_controlFlags != 0);
    ShowFields();
}

// Changes only how the position is expressed, not the glyph. With the node at 300, 200 and the
// previous node at 100, 150, Prev shows 200, 50; choosing Next at 500, 200 restores 300, 200 from
// m_pointOrigin and then shows -200, 0.
void CNodeProp::OnOriginClicked(int32_t choice)
{
    NodeFields& f = m_fields;
    if (choice == f.origin)
        return;
    // Takes in what is typed in the fields before converting it. The origin row is not read back,
    // so f.origin still holds the old choice.
    ReadFields();
    if (f.vectors) {
        // In this mode the origin selects a different control point, so the values come from the
        // stored point and are not converted from those shown.
        const IntPoint shown = (choice == 2 ? m_outgoing : m_incoming) - m_vectorOrigin;
        f.x = shown.x;
        f.y = shown.y;
    } else {
        const IntPoint absolute = IntPoint(f.x, f.y) + m_pointOrigin;
        m_pointOrigin = choice == 1 ? m_previous : choice == 2 ? m_next : IntPoint();
        const IntPoint shown = absolute - m_pointOrigin;
        f.x = shown.x;
        f.y = shown.y;
    }
    f.origin = choice;
    ShowFields();
}

void CNodeProp::OnVectorsClicked()
{
    // A point still being edited is written in the mode it was typed in.
    NodeFields& f = m_fields;
    // The box has already flipped when the click arrives. It is put back during the apply because
    // ApplyToObject reads the controls into the fields, and the pending values belong to the old
    // mode.
    const bool switchedOn = Control<QCheckBox>(IDC_NODE_VECTORS)->isChecked();
    m_appliedMode = !switchedOn;
    Control<QCheckBox>(IDC_NODE_VECTORS)->setChecked(!switchedOn);
    RequestApply();
    Control<QCheckBox>(IDC_NODE_VECTORS)->setChecked(switchedOn);
    // Brings f.vectors in line with the restored box; OnOriginClicked and ControlVectors depend on
    // it.
    ReadFields();
    EnablePointControls(!switchedOn);
    if (switchedOn) {
        // Control vectors are shown relative to the node's absolute position. For a node at 300,
        // 200 with its incoming control point at 250, 260 the fields show -50, 60.
        m_vectorOrigin = IntPoint(f.x, f.y) + m_pointOrigin;
        // The incoming control point is preferred when both exist. The check box is enabled only
        // if there is at least one, so without an incoming point the outgoing one is there.
        f.origin = (m_controlFlags & kControlIncoming) != 0 ? 1 : 2;
        const IntPoint shown = (f.origin == 1 ? m_incoming : m_outgoing) - m_vectorOrigin;
        f.x = shown.x;
        f.y = shown.y;
    } else {
        // Back in point mode the node is shown from the zero point, whatever origin was chosen
        // before the switch.
        f.origin = 0;
        f.x = m_vectorOrigin.x;
        f.y = m_vectorOrigin.y;
        m_pointOrigin = IntPoint();
    }
    // Whatever applies the page next (a field left, Enter, another page)
    // writes the values in the mode they are now shown in.
    m_appliedMode = switchedOn;
    ShowFields();
}

bool CNodeProp::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    // The index is checked against the present node count, since nodes may have been removed after
    // the page was loaded.
    if (glyph == nullptr || LoadedIndex() < 0 || LoadedIndex() >= glyph->NodeCount())
        return false;
    ReadFields();
    return m_appliedMode ? ApplyVector(*glyph, master) : ApplyPoint(*glyph, master);
}

bool CNodeProp::ApplyPoint(CGlyph& glyph, int32_t master)
{
    const int32_t index = LoadedIndex();
    const int32_t masters = glyph.MasterCount();
    // Back to absolute coordinates: the fields hold an offset from m_pointOrigin, which is zero
    // for the Abs choice.
    const ShortPoint target = ClampPoint(IntPoint(m_fields.x, m_fields.y) + m_pointOrigin);
    const uint16_t connection = kConnections[std::clamp(m_fields.connection, 0, 2)];
    const OutlineNode* node = glyph.NodeAt(index);
    const ShortPoint current = node->Point(0, master, masters);
    // All three properties are compared before any notice is sent, so leaving an unchanged field
    // does not announce a change.
    if (current == target && node->Connection() == connection && node->IsSelected() == m_fields.selected)
        return false;

    IPropertyTarget& frame = *Frame();
    CMasterContext& context = frame.Context();
    frame.GlyphChanging();
    context.ResetBounds();
    if (current != target) {
        // The drag engine moves the point under the node's constraints, as
        // a drag with the mouse would.
        GlyphEditState edit;
        BeginNodeDrag(glyph, edit, context, index, 0, 1.0);
        DragNodes(glyph, edit, context, target);
    }
    OutlineNode* changed = glyph.NodeAt(index);
    // Only the selection and connection bits are replaced; the rest of the header stays as it is.
    // This follows the drag, which therefore ran under the node's old connection.
    changed->header = static_cast<uint16_t>((changed->header & ~(NODE_SELECTED | NODE_CONNECTION_MASK)) | connection |
                                            (m_fields.selected ? NODE_SELECTED : 0));
    context.AddNodeBounds(changed, masters);
    frame.InvalidateGlyphBox();
    frame.GlyphChanged();
    return true;
}

bool CNodeProp::ApplyVector(CGlyph& glyph, int32_t master)
{
    const int32_t index = LoadedIndex();
    const int32_t masters = glyph.MasterCount();
    const ShortPoint target = ClampPoint(m_vectorOrigin + IntPoint(m_fields.x, m_fields.y));
    // An outgoing control point is stored in the next node as its point 1, an incoming one in this
    // node as its point 2. The node to drag and the part of it have to be chosen together.
    const bool outgoing = m_fields.origin >= 2;
    const int32_t dragged = outgoing ? NextNodeOf(glyph, index) : index;
    const int32_t part = outgoing ? 1 : 2;
    const OutlineNode* node = glyph.NodeAt(dragged);
    if (node->Type() != NODE_CURVE || node->Point(part, master, masters) == target)
        return false;

    IPropertyTarget& frame = *Frame();
    CMasterContext& context = frame.Context();
    frame.GlyphChanging();
    GlyphEditState edit;
    BeginNodeDrag(glyph, edit, context, dragged, part, 1.0);
    DragNodes(glyph, edit, context, target);
    frame.InvalidateGlyphBox();
    frame.GlyphChanged();

    // The controls as the drag left them.
    const OutlineNode* own = glyph.NodeAt(index);
    // Both control points are read back, not just the dragged one, so that a constraint which also
    // moved the opposite one is picked up before the user switches to it.
    if (own->Type() == NODE_CURVE)
        m_incoming = WidenPoint(own->Point(2, master, masters));
    const OutlineNode* next = glyph.NodeAt(NextNodeOf(glyph, index));
    if (next->Type() == NODE_CURVE)
        m_outgoing = WidenPoint(next->Point(1, master, masters));
    const IntPoint shown = (outgoing ? m_outgoing : m_incoming) - m_vectorOrigin;
    m_fields.x = shown.x;
    m_fields.y = shown.y;
    // The drag may have stopped short of the typed point, so the two fields are set to where the
    // control point really is.
    Spin(IDC_NODE_X)->SetPos(m_fields.x);
    Spin(IDC_NODE_Y)->SetPos(m_fields.y);
    return true;
}

// ---- Guide and hint pages ----------------------------------------------------

namespace {

CSettingsTable<PairFields> PairTable(const SettingShape& title, const SettingShape& position,
                                     const SettingShape& second)
{
    // The title row has no member behind it: its text is set through SetText and nothing is read
    // back from it.
    return CSettingsTable<PairFields>({
        {title},
        {position, MemberSetting(&PairFields::position)},
        {second, MemberSetting(&PairFields::second)},
    });
}

}  // namespace

CPairProp::CPairProp(const Rows& rows, QWidget* parent)
    : CTableProperty(rows.templateId, rows.name, PairTable(rows.title, rows.position, rows.second), parent),
      m_titleId(rows.title.id), m_positionId(rows.position.id), m_secondId(rows.second.id)
{
}

void CPairProp::OnNotify(int32_t, uint32_t code)
{
    // The code alone decides, as the position and the second field are handled alike.
    if (code == EN_KILLFOCUS)
        RequestApply();
}

// The second value is passed apart from the item because its meaning differs by page: the guide
// page converts a slope to degrees, the hint page passes the width as it is.
void CPairProp::ShowItem(const HintPair& item, int32_t titleString, double second)
{
    m_fields.position = item.position;
    m_fields.second = second;
    SetText(m_titleId, PropertyString(titleString));
    ShowFields();
}

// Callers have already found a difference and hold an editable glyph, so Frame() is not null here.
// The stored reference points into the glyph's own row and has to stay valid through the
// GlyphChanging call.
bool CPairProp::StoreRow(HintPair& stored, HintPair value, const std::function<void(CMasterContext&)>& addBounds)
{
    IPropertyTarget& frame = *Frame();
    CMasterContext& context = frame.Context();
    // Set before the bounds are gathered, since the extent of a guide or hint is computed from
    // this rectangle.
    context.viewRect = OrderedRect(frame.ClientRect());
    frame.GlyphChanging();
    context.ResetBounds();
    // Called once with the old value in place and once with the new one, so the repainted box
    // covers both where the item was and where it is now.
    addBounds(context);
    stored = value;
    addBounds(context);
    frame.InvalidateGlyphBox();
    frame.GlyphChanged();
    return true;
}

CGuideProp::CGuideProp(QWidget* parent)
    : CPairProp({IDD_PROP_GUIDE, "Guide",
                 LabelSetting(IDC_GUIDE_TITLE, "", "The axis of the guideline", ""),
                 SpinSetting(IDC_GUIDE_POSITION, IDC_GUIDE_POSITION_SPIN, "Position:",
                             "Where the guideline crosses the axis, in font units", -kPropCoordinateLimit,
                             kPropCoordinateLimit),
                 SpinSetting(IDC_GUIDE_ANGLE, IDC_GUIDE_ANGLE_SPIN, "Angle:",
                             "The slant of the guideline in degrees, from the axis", -kPropAngleLimit, kPropAngleLimit)
                     .Decimal()},
                parent)
{
}

// A guide is stored as a pair whose width member holds its slope in 1/10000 units, hence the
// conversion to degrees for display.
void CGuideProp::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    const CGuideSet* guides = glyph != nullptr ? glyph->Guides() : nullptr;
    if (guides == nullptr || index < 0 || index >= guides->Guides(subKind).Count())
        return;
    const int32_t master = std::max(0, EditedMaster(*glyph, frame->Context()));
    const HintPair guide = guides->Guides(subKind).Row(index)[master];
    ShowItem(guide, subKind == PROP_SUBKIND_HORIZONTAL ? IDS_PROP_H_GUIDE : IDS_PROP_V_GUIDE,
             AngleForSlope(guide.width));
}

bool CGuideProp::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    CGuideSet* guides = glyph != nullptr ? glyph->Guides() : nullptr;
    const int32_t axis = LoadedSubKind();
    const int32_t index = LoadedIndex();
    if (guides == nullptr || index < 0 || index >= guides->Guides(axis).Count())
        return false;
    // An angle that is no number applies nothing.
    if (!ReadFields())
        return false;
    // The comparison is made on the stored form, not on the angle shown: 30.0 degrees becomes 5774
    // and equals a stored 5774, so nothing is written.
    const HintPair value(ClampToShort(m_fields.position), SlopeForAngle(m_fields.second));
    HintPair& stored = guides->Guides(axis).Row(index)[master];
    if (stored == value)
        return false;
    return StoreRow(stored, value, [&](CMasterContext& context) { context.AddGuideBounds(guides, axis, index); });
}

CHintProp::CHintProp(QWidget* parent)
    : CPairProp({IDD_PROP_HINT, "Hint", LabelSetting(IDC_HINT_TITLE, "", "The axis of the hint", ""),
                 SpinSetting(IDC_HINT_POSITION, IDC_HINT_POSITION_SPIN, "Position:",
                             "Where the hint's band starts, in font units", -kPropCoordinateLimit,
                             kPropCoordinateLimit)
                     .Wrapping(),
                 SpinSetting(IDC_HINT_WIDTH, IDC_HINT_WIDTH_SPIN, "Width:",
                             "How wide the hint's band is, in font units (negative: it lies below or left of the "
                             "position)",
                             -kPropCoordinateLimit, kPropCoordinateLimit)},
                parent)
{
}

void CHintProp::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    const CHintSet* hints = glyph != nullptr ? glyph->Hints() : nullptr;
    if (hints == nullptr || index < 0 || index >= hints->Hints(subKind).Count())
        return;
    const int32_t master = std::max(0, EditedMaster(*glyph, frame->Context()));
    const HintPair hint = hints->Hints(subKind).Row(index)[master];
    // The sign of the width is kept, so a hint that lies below or left of its position is shown
    // with a negative width.
    ShowItem(hint, subKind == PROP_SUBKIND_HORIZONTAL ? IDS_PROP_H_HINT : IDS_PROP_V_HINT, hint.width);
}

bool CHintProp::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    CHintSet* hints = glyph != nullptr ? glyph->Hints() : nullptr;
    const int32_t axis = LoadedSubKind();
    const int32_t index = LoadedIndex();
    if (hints == nullptr || index < 0 || index >= hints->Hints(axis).Count())
        return false;
    // The result can be ignored, unlike on the guide page: both rows hold whole numbers, and one
    // that cannot be read leaves its field at the value it had.
    ReadFields();
    const HintPair value(ClampToShort(m_fields.position), ClampToShort(static_cast<int64_t>(m_fields.second)));
    // The test below treats 150, -50 as equal to a stored 100, 50: both describe the band from 100
    // to 150, because 150 is 100 + 50 and the widths are opposite.
    HintPair& stored = hints->Hints(axis).Row(index)[master];
    // The same band written from its other edge is the same hint.
    if (value == stored || (int32_t{value.position} == stored.position + stored.width && value.width == -stored.width))
        return false;
    return StoreRow(stored, value, [&](CMasterContext& context) { context.AddHintBounds(hints, axis, index); });
}

}  // namespace morvane
