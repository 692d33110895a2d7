#include "editor/properties/outlinepages.h"

#include <algorithm>
#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>

#include "editor/properties/propertystrings.h"
#include "geometry/editstate.h"
#include "geometry/nodedrag.h"
#include "metrics/textnumbers.h"
#include "model/glyph.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "model/rounding.h"
#include "platform/gdi.h"

namespace morvane {

namespace {

constexpr uint16_t kControlIncoming = 1;
constexpr uint16_t kControlOutgoing = 2;
constexpr uint16_t kConnections[3] = {NODE_SHARP, NODE_SMOOTH, NODE_FIXED};
constexpr double kPi = 3.14159265358979323846;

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
    const OutlineNode* node = outline.NodeAt(index);
    if (node->Type() == NODE_MOVE || index == 0)
        return outline.ContourEnd(index);
    return index - 1;
}

int32_t NextNodeOf(const COutline& outline, int32_t index)
{
    if (index + 1 >= outline.NodeCount() || outline.NodeAt(index + 1)->Type() == NODE_MOVE)
        return outline.ContourStart(index);
    return index + 1;
}

}  // namespace

int32_t EditedMaster(const CGlyph& glyph, const CMasterContext& context)
{
    return context.masterIndex >= 0 && context.masterIndex < glyph.MasterCount() ? context.masterIndex : -1;
}

int16_t SlopeForAngle(double degrees)
{
    degrees = std::clamp(degrees, -double{kPropAngleLimit}, double{kPropAngleLimit});
    return ClampToShort(RoundHalfDown(std::tan(degrees * kPi / 180.0) * 10000.0));
}

double AngleForSlope(int32_t slope) { return std::atan2(double(slope), 10000.0) * 180.0 / kPi; }

// ---- Node page ---------------------------------------------------------------

CNodeProp::CNodeProp(QWidget* parent) : CParentProperty(IDD_PROP_NODE, "Node", parent)
{
    auto* grid = new QGridLayout(this);
    m_kindLabel = new QLabel("Curve", this);
    m_kindLabel->setObjectName(QString::number(IDC_NODE_KIND));
    m_xEdit = MakeSpinField(IDC_NODE_X, IDC_NODE_X_SPIN, kPropCoordinateLimit, this);
    m_yEdit = MakeSpinField(IDC_NODE_Y, IDC_NODE_Y_SPIN, kPropCoordinateLimit, this);
    static const char* const kOrigins[3] = {"&Abs", "&Prev", "&Next"};
    auto* origins = new QHBoxLayout;
    for (int32_t i = 0; i < 3; ++i) {
        m_origin[i] = new QRadioButton(kOrigins[i], this);
        m_origin[i]->setObjectName(QString::number(IDC_NODE_ABS + i));
        origins->addWidget(m_origin[i]);
        connect(m_origin[i], &QRadioButton::clicked, this, [this, i] { OnOriginClicked(i); });
    }
    m_connectionCombo = new CComboBoxCtrl(IDC_NODE_CONNECTION, false, this);
    for (const char* item : {"Sharp", "Smooth", "Fixed"})
        m_connectionCombo->AddString(item);
    m_selectedBox = new QCheckBox("&Selected", this);
    m_selectedBox->setObjectName(QString::number(IDC_NODE_SELECTED));
    m_vectorsBox = new QCheckBox("Control &vectors", this);
    m_vectorsBox->setObjectName(QString::number(IDC_NODE_VECTORS));

    grid->addWidget(m_kindLabel, 0, 0, 1, 3);
    grid->addWidget(new QLabel("X:", this), 1, 0);
    grid->addWidget(m_xEdit, 1, 1);
    grid->addWidget(new QLabel("Y:", this), 2, 0);
    grid->addWidget(m_yEdit, 2, 1);
    grid->addLayout(origins, 3, 0, 1, 3);
    grid->addWidget(m_connectionCombo, 1, 2);
    grid->addWidget(m_selectedBox, 2, 2);
    grid->addWidget(m_vectorsBox, 4, 0, 1, 3);

    HearNotifications(m_xEdit, m_yEdit, m_connectionCombo);
    connect(m_selectedBox, &QCheckBox::clicked, this, [this] { OnNotify(IDC_NODE_SELECTED, 0); });
    connect(m_vectorsBox, &QCheckBox::clicked, this, [this] { OnVectorsClicked(); });
}

void CNodeProp::ReadControls()
{
    m_x = SpinValue(*m_xEdit, m_x);
    m_y = SpinValue(*m_yEdit, m_y);
    if (m_connectionCombo->isEnabled() && m_connectionCombo->GetCurSel() >= 0)
        m_connection = m_connectionCombo->GetCurSel();
    m_selected = m_selectedBox->isChecked();
    m_vectors = m_vectorsBox->isChecked();
}

void CNodeProp::WriteControls()
{
    m_xEdit->SetPos(m_x);
    m_yEdit->SetPos(m_y);
    m_connectionCombo->SetCurSel(m_connection);
    m_selectedBox->setChecked(m_selected);
    m_vectorsBox->setChecked(m_vectors);
    m_origin[m_originChoice]->setChecked(true);
}

void CNodeProp::OnNotify(int32_t id, uint32_t code)
{
    const bool edit = (id == IDC_NODE_X || id == IDC_NODE_Y) && code == EN_KILLFOCUS;
    const bool combo = id == IDC_NODE_CONNECTION && (code == CBN_SELCHANGE || code == CBN_KILLFOCUS);
    if (!edit && !combo && id != IDC_NODE_SELECTED)
        return;
    m_appliedMode = m_vectorsBox->isChecked();
    RequestApply();
}

void CNodeProp::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    if (glyph == nullptr || index < 0 || index >= glyph->NodeCount())
        return;
    const int32_t masters = glyph->MasterCount();
    const int32_t master = std::max(0, EditedMaster(*glyph, frame->Context()));
    const OutlineNode* node = glyph->NodeAt(index);
    auto pointOf = [&](const OutlineNode* n, int32_t j) { return WidenPoint(n->Point(j, master, masters)); };

    m_connectionCombo->setEnabled(true);
    switch (node->Connection()) {
    case NODE_SHARP: m_connection = 0; break;
    case NODE_SMOOTH: m_connection = 1; break;
    case NODE_FIXED: m_connection = 2; break;
    default: break;
    }
    m_kindLabel->setText(AnsiToQString(NodeKindText(node->Type())));
    const OutlineNode* previous = glyph->NodeAt(PreviousNodeOf(*glyph, index));
    const OutlineNode* next = glyph->NodeAt(NextNodeOf(*glyph, index));
    m_previous = pointOf(previous, 0);
    m_next = pointOf(next, 0);
    const IntPoint own = pointOf(node, 0);
    m_x = own.x;
    m_y = own.y;
    m_originChoice = 0;
    m_pointOrigin = IntPoint();
    m_selected = node->IsSelected();
    m_controlFlags = 0;
    m_incoming = IntPoint();
    m_outgoing = IntPoint();
    if (node->Type() == NODE_CURVE) {
        m_controlFlags |= kControlIncoming;
        m_incoming = pointOf(node, 2);
    }
    if (next->Type() == NODE_CURVE) {
        m_controlFlags |= kControlOutgoing;
        m_outgoing = pointOf(next, 1);
    }
    m_vectors = false;
    m_appliedMode = false;
    m_origin[0]->show();
    for (QRadioButton* button : m_origin)
        button->setEnabled(true);
    m_selectedBox->setEnabled(true);
    m_vectorsBox->setEnabled(m_controlFlags != 0);
    WriteControls();
}

void CNodeProp::OnOriginClicked(int32_t choice)
{
    if (choice == m_originChoice)
        return;
    ReadControls();
    if (m_vectors) {
        const IntPoint shown = (choice == 2 ? m_outgoing : m_incoming) - m_vectorOrigin;
        m_x = shown.x;
        m_y = shown.y;
    } else {
        const IntPoint absolute = IntPoint(m_x, m_y) + m_pointOrigin;
        m_pointOrigin = choice == 1 ? m_previous : choice == 2 ? m_next : IntPoint();
        const IntPoint shown = absolute - m_pointOrigin;
        m_x = shown.x;
        m_y = shown.y;
    }
    m_originChoice = choice;
    WriteControls();
}

void CNodeProp::OnVectorsClicked()
{
    // A point still being edited is written in the mode it was typed in.
    const bool switchedOn = m_vectorsBox->isChecked();
    m_appliedMode = !switchedOn;
    m_vectorsBox->setChecked(!switchedOn);
    RequestApply();
    m_vectorsBox->setChecked(switchedOn);
    ReadControls();
    if (switchedOn) {
        m_origin[0]->hide();
        m_origin[0]->setEnabled(false);
        m_connectionCombo->setEnabled(false);
        m_selectedBox->setEnabled(false);
        m_origin[1]->setEnabled((m_controlFlags & kControlIncoming) != 0);
        m_origin[2]->setEnabled((m_controlFlags & kControlOutgoing) != 0);
        m_vectorOrigin = IntPoint(m_x, m_y) + m_pointOrigin;
        m_originChoice = (m_controlFlags & kControlIncoming) != 0 ? 1 : 2;
        const IntPoint shown = (m_originChoice == 1 ? m_incoming : m_outgoing) - m_vectorOrigin;
        m_x = shown.x;
        m_y = shown.y;
    } else {
        m_origin[0]->show();
        m_origin[0]->setEnabled(true);
        m_connectionCombo->setEnabled(true);
        m_selectedBox->setEnabled(true);
        m_origin[1]->setEnabled(true);
        m_origin[2]->setEnabled(true);
        m_originChoice = 0;
        m_x = m_vectorOrigin.x;
        m_y = m_vectorOrigin.y;
        m_pointOrigin = IntPoint();
    }
    // Whatever applies the page next (a field left, Enter, another page)
    // writes the values in the mode they are now shown in.
    m_appliedMode = switchedOn;
    WriteControls();
}

bool CNodeProp::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    if (glyph == nullptr || LoadedIndex() < 0 || LoadedIndex() >= glyph->NodeCount())
        return false;
    ReadControls();
    return m_appliedMode ? ApplyVector(*glyph, master) : ApplyPoint(*glyph, master);
}

bool CNodeProp::ApplyPoint(CGlyph& glyph, int32_t master)
{
    const int32_t index = LoadedIndex();
    const int32_t masters = glyph.MasterCount();
    const ShortPoint target = ClampPoint(IntPoint(m_x, m_y) + m_pointOrigin);
    const uint16_t connection = kConnections[std::clamp(m_connection, 0, 2)];
    const OutlineNode* node = glyph.NodeAt(index);
    const ShortPoint current = node->Point(0, master, masters);
    if (current == target && node->Connection() == connection && node->IsSelected() == m_selected)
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
    changed->header = static_cast<uint16_t>((changed->header & ~(NODE_SELECTED | NODE_CONNECTION_MASK)) | connection |
                                            (m_selected ? NODE_SELECTED : 0));
    context.AddNodeBounds(changed, masters);
    frame.InvalidateGlyphBox();
    frame.GlyphChanged();
    return true;
}

bool CNodeProp::ApplyVector(CGlyph& glyph, int32_t master)
{
    const int32_t index = LoadedIndex();
    const int32_t masters = glyph.MasterCount();
    const ShortPoint target = ClampPoint(m_vectorOrigin + IntPoint(m_x, m_y));
    const bool outgoing = m_originChoice >= 2;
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
    if (own->Type() == NODE_CURVE)
        m_incoming = WidenPoint(own->Point(2, master, masters));
    const OutlineNode* next = glyph.NodeAt(NextNodeOf(glyph, index));
    if (next->Type() == NODE_CURVE)
        m_outgoing = WidenPoint(next->Point(1, master, masters));
    const IntPoint shown = (outgoing ? m_outgoing : m_incoming) - m_vectorOrigin;
    m_x = shown.x;
    m_y = shown.y;
    m_xEdit->SetPos(m_x);
    m_yEdit->SetPos(m_y);
    return true;
}

// ---- Guide and hint pages ----------------------------------------------------

CPairProp::CPairProp(const Fields& fields, QWidget* parent) : CParentProperty(fields.templateId, fields.name, parent)
{
    auto* grid = new QGridLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QString::number(fields.titleId));
    m_positionEdit = MakeSpinField(fields.positionId, fields.positionSpinId, kPropCoordinateLimit, this);
    m_secondEdit = MakeSpinField(fields.secondId, fields.secondSpinId, fields.secondLimit, this);
    grid->addWidget(m_title, 0, 0, 1, 2);
    grid->addWidget(new QLabel("Position:", this), 1, 0);
    grid->addWidget(m_positionEdit, 1, 1);
    grid->addWidget(new QLabel(fields.secondLabel, this), 2, 0);
    grid->addWidget(m_secondEdit, 2, 1);
    HearNotifications(m_positionEdit, m_secondEdit);
}

void CPairProp::OnNotify(int32_t, uint32_t code)
{
    if (code == EN_KILLFOCUS)
        RequestApply();
}

bool CPairProp::StoreRow(HintPair& stored, HintPair value, const std::function<void(CMasterContext&)>& addBounds)
{
    IPropertyTarget& frame = *Frame();
    CMasterContext& context = frame.Context();
    context.viewRect = OrderedRect(frame.ClientRect());
    frame.GlyphChanging();
    context.ResetBounds();
    addBounds(context);
    stored = value;
    addBounds(context);
    frame.InvalidateGlyphBox();
    frame.GlyphChanged();
    return true;
}

CGuideProp::CGuideProp(QWidget* parent)
    : CPairProp({IDD_PROP_GUIDE, "Guide", IDC_GUIDE_TITLE, IDC_GUIDE_POSITION, IDC_GUIDE_POSITION_SPIN, "Angle:",
                 IDC_GUIDE_ANGLE, IDC_GUIDE_ANGLE_SPIN, kPropAngleLimit},
                parent)
{
}

void CGuideProp::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    const CGuideSet* guides = glyph != nullptr ? glyph->Guides() : nullptr;
    if (guides == nullptr || index < 0 || index >= guides->Guides(subKind).Count())
        return;
    const int32_t master = std::max(0, EditedMaster(*glyph, frame->Context()));
    const HintPair guide = guides->Guides(subKind).Row(index)[master];
    m_position = guide.position;
    const double angle = AngleForSlope(guide.width);
    m_title->setText(AnsiToQString(PropertyString(subKind == PROP_SUBKIND_HORIZONTAL ? IDS_PROP_H_GUIDE
                                                                                     : IDS_PROP_V_GUIDE)));
    m_positionEdit->SetPos(m_position);
    m_secondEdit->SetPos(TruncToInt(angle));
    m_secondEdit->Edit()->SetWindowText(FormatFixedPoint(angle, 1));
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
    m_position = SpinValue(*m_positionEdit, m_position);
    const std::string text = m_secondEdit->Edit()->GetWindowText();
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    double angle = 0;
    if (first == std::string::npos || !ParseDecimal(std::string_view(text).substr(first, last - first + 1), angle))
        return false;
    const HintPair value(ClampToShort(m_position), SlopeForAngle(angle));
    HintPair& stored = guides->Guides(axis).Row(index)[master];
    if (stored == value)
        return false;
    return StoreRow(stored, value, [&](CMasterContext& context) { context.AddGuideBounds(guides, axis, index); });
}

CHintProp::CHintProp(QWidget* parent)
    : CPairProp({IDD_PROP_HINT, "Hint", IDC_HINT_TITLE, IDC_HINT_POSITION, IDC_HINT_POSITION_SPIN, "Width:",
                 IDC_HINT_WIDTH, IDC_HINT_WIDTH_SPIN, kPropCoordinateLimit},
                parent)
{
    m_positionEdit->SetWrap(true);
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
    m_position = hint.position;
    m_width = hint.width;
    m_title->setText(AnsiToQString(PropertyString(subKind == PROP_SUBKIND_HORIZONTAL ? IDS_PROP_H_HINT
                                                                                    : IDS_PROP_V_HINT)));
    m_positionEdit->SetPos(m_position);
    m_secondEdit->SetPos(m_width);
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
    m_position = SpinValue(*m_positionEdit, m_position);
    m_width = SpinValue(*m_secondEdit, m_width);
    const HintPair value(ClampToShort(m_position), ClampToShort(m_width));
    HintPair& stored = hints->Hints(axis).Row(index)[master];
    // The same band written from its other edge is the same hint.
    if (value == stored || (int32_t{value.position} == stored.position + stored.width && value.width == -stored.width))
        return false;
    return StoreRow(stored, value, [&](CMasterContext& context) { context.AddHintBounds(hints, axis, index); });
}

}  // namespace morvane
