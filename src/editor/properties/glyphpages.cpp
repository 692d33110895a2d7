#include "editor/properties/glyphpages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QGridLayout>

#include "editor/properties/outlinepages.h"
#include "editor/properties/propertystrings.h"
#include "geometry/bounds.h"
#include "geometry/transform.h"
#include "metrics/textnumbers.h"
#include "model/glyph.h"
#include "model/rounding.h"
#include "platform/gdi.h"

namespace morvane {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// A decimal number with blanks around it.
bool ParseAmount(const std::string& text, double& value)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(' ');
    return ParseDecimal(std::string_view(text).substr(first, last - first + 1), value);
}

// Whether the change can be made: it is tried on a copy first, so a change
// the glyph refuses (a result out of the 16-bit range) records nothing.
template <typename Change>
bool ChangeFits(const CGlyph& glyph, Change change)
{
    std::unique_ptr<CGlyph> copy = CGlyph::ConstructCopy(&glyph);
    return copy != nullptr && change(*copy) == 0;
}

}  // namespace

// ---- Glyph page --------------------------------------------------------------

CGlyphProp::CGlyphProp(QWidget* parent) : CParentProperty(IDD_PROP_GLYPH, "Glyph", parent)
{
    auto* grid = new QGridLayout(this);
    m_font = new QLabel("Times New Roman", this);
    m_font->setObjectName(QString::number(IDC_GLYPH_FONT));
    m_name = new QLabel("A", this);
    m_name->setObjectName(QString::number(IDC_GLYPH_NAME));
    grid->addWidget(new QLabel("Font:", this), 0, 0);
    grid->addWidget(m_font, 0, 1);
    grid->addWidget(new QLabel("Name:", this), 1, 0);
    grid->addWidget(m_name, 1, 1);
}

void CGlyphProp::LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind)
{
    CParentProperty::LoadFromObject(frame, index, subKind);
    CGlyph* glyph = frame != nullptr ? frame->Glyph() : nullptr;
    if (glyph == nullptr)
        return;
    m_font->setText(AnsiToQString(frame->FontName()));
    m_name->setText(AnsiToQString(glyph->Name() != nullptr ? glyph->Name() : ""));
}

// ---- Metrics page ------------------------------------------------------------

CPropMetrics::CPropMetrics(QWidget* parent) : CParentProperty(IDD_PROP_METRICS, "Metrics", parent)
{
    auto* grid = new QGridLayout(this);
    m_leftEdit = MakeSpinField(IDC_METRICS_LEFT, IDC_METRICS_LEFT_SPIN, kPropCoordinateLimit, this);
    m_leftEdit->SetWrap(true);
    m_rightEdit = MakeSpinField(IDC_METRICS_RIGHT, IDC_METRICS_RIGHT_SPIN, kPropCoordinateLimit, this);
    m_widthEdit = MakeSpinField(IDC_METRICS_WIDTH, IDC_METRICS_WIDTH_SPIN, kPropCoordinateLimit, this);
    grid->addWidget(new QLabel("Glyph metrics", this), 0, 0, 1, 2);
    grid->addWidget(new QLabel("Left:", this), 1, 0);
    grid->addWidget(m_leftEdit, 1, 1);
    grid->addWidget(new QLabel("Right:", this), 2, 0);
    grid->addWidget(m_rightEdit, 2, 1);
    grid->addWidget(new QLabel("Width:", this), 3, 0);
    grid->addWidget(m_widthEdit, 3, 1);
    HearNotifications(m_leftEdit, m_rightEdit, m_widthEdit);
}

void CPropMetrics::OnNotify(int32_t id, uint32_t code)
{
    if (code == EN_KILLFOCUS) {
        RequestApply();
        return;
    }
    if (code != EN_CHANGE || m_updating)
        return;
    // The other fields follow what is being typed, so the width shows the
    // advance the side bearings imply and the right side bearing the one a
    // typed width implies.
    m_updating = true;
    if (id == IDC_METRICS_LEFT || id == IDC_METRICS_RIGHT) {
        const int32_t left = SpinValue(*m_leftEdit, m_left);
        const int32_t right = SpinValue(*m_rightEdit, m_right);
        if (left != m_left || right != m_right) {
            m_left = left;
            m_right = right;
            m_width = m_left + m_right + (m_rightExtreme - m_leftExtreme);
            m_widthEdit->SetPos(m_width);
        }
    } else if (id == IDC_METRICS_WIDTH) {
        const int32_t width = SpinValue(*m_widthEdit, m_width);
        if (width != m_width && m_leftEdit->isEnabled()) {
            m_width = width;
            m_left = SpinValue(*m_leftEdit, m_left);
            m_right = m_width - (m_left - m_leftExtreme) - m_rightExtreme;
            m_rightEdit->SetPos(m_right);
        } else {
            m_width = width;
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
    const int32_t master = std::max(0, EditedMaster(*glyph, frame->Context()));
    m_width = glyph->Advance(master).x;
    const bool hasNodes = glyph->NodeCount() > 0;
    if (hasNodes) {
        ShortBox box;
        GetMasterBounds(*glyph, master, box);
        m_leftExtreme = box.xMin;
        m_rightExtreme = box.xMax;
        m_left = m_leftExtreme;
        m_right = m_width - m_rightExtreme;
    } else {
        m_leftExtreme = m_rightExtreme = m_left = m_right = 0;
    }
    m_updating = true;
    m_leftEdit->setEnabled(hasNodes);
    m_rightEdit->setEnabled(hasNodes);
    m_leftEdit->SetPos(m_left);
    m_rightEdit->SetPos(m_right);
    m_widthEdit->SetPos(m_width);
    m_updating = false;
}

bool CPropMetrics::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    if (glyph == nullptr)
        return false;
    m_left = SpinValue(*m_leftEdit, m_left);
    m_right = SpinValue(*m_rightEdit, m_right);
    m_width = SpinValue(*m_widthEdit, m_width);
    const bool hasNodes = glyph->NodeCount() > 0;
    const int32_t shift = hasNodes ? m_left - m_leftExtreme : 0;
    const ShortPoint advance = glyph->Advance(master);
    if (shift == 0 && m_width == advance.x)
        return false;
    const ShortPoint offset(ClampToShort(shift), 0);
    if (hasNodes && shift != 0 &&
        !ChangeFits(*glyph, [&](CGlyph& copy) { return ShiftMasters(copy, master, offset); }))
        return false;

    IPropertyTarget& frame = *Frame();
    frame.GlyphChanging();
    if (hasNodes && shift != 0)
        ShiftMasters(*glyph, master, offset);
    glyph->SetAdvance(master, ShortPoint(ClampToShort(m_width), advance.y));
    m_leftExtreme += shift;
    m_rightExtreme += shift;
    frame.InvalidateAll();
    frame.GlyphChanged();
    return true;
}

// ---- Baseline page -----------------------------------------------------------

CPropBase::CPropBase(QWidget* parent) : CParentProperty(IDD_PROP_BASELINE, "Baseline", parent)
{
    auto* grid = new QGridLayout(this);
    m_positionEdit = MakeSpinField(IDC_BASE_POSITION, IDC_BASE_POSITION_SPIN, kPropCoordinateLimit, this);
    m_positionEdit->SetWrap(true);
    m_referenceCombo = new CComboBoxCtrl(IDC_BASE_REFERENCE, false, this);
    for (const char* item : {"old position", "top of glyph", "bottom of glyph"})
        m_referenceCombo->AddString(item);
    m_referenceCombo->SetCurSel(BASE_FROM_OLD);
    grid->addWidget(new QLabel("Baseline position", this), 0, 0, 1, 2);
    grid->addWidget(new QLabel("&New position:", this), 1, 0);
    grid->addWidget(m_positionEdit, 1, 1);
    grid->addWidget(new QLabel("units &from", this), 2, 0);
    grid->addWidget(m_referenceCombo, 2, 1);
    HearNotifications(m_positionEdit, m_referenceCombo);
}

void CPropBase::ComputeReferenceOffset()
{
    // Without an outline there is no top or bottom to measure from.
    if (!m_hasOutline)
        m_reference = BASE_FROM_OLD;
    m_referenceOffset = m_reference == BASE_FROM_TOP ? m_top : m_reference == BASE_FROM_BOTTOM ? m_bottom : 0;
}

void CPropBase::WriteControls()
{
    m_positionEdit->SetPos(m_position);
    m_referenceCombo->SetCurSel(m_reference);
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
    const int32_t chosen = m_referenceCombo->GetCurSel();
    m_referenceCombo->SetCurSel(m_reference);
    RequestApply();
    if (chosen != m_reference && chosen >= 0) {
        m_position = SpinValue(*m_positionEdit, m_position) + m_referenceOffset;
        m_reference = chosen;
        ComputeReferenceOffset();
        m_position -= m_referenceOffset;
    }
    WriteControls();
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
    m_reference = std::max(0, m_referenceCombo->GetCurSel());
    ComputeReferenceOffset();
    m_referenceCombo->setEnabled(m_hasOutline);
    m_position = -m_referenceOffset;
    WriteControls();
}

bool CPropBase::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    if (glyph == nullptr)
        return false;
    m_position = SpinValue(*m_positionEdit, m_position);
    const int32_t height = m_referenceOffset + m_position;
    if (height == 0)
        return false;
    const ShortPoint offset(0, ClampToShort(-int64_t{height}));
    if (!ChangeFits(*glyph, [&](CGlyph& copy) { return ShiftMasters(copy, master, offset); }))
        return false;

    IPropertyTarget& frame = *Frame();
    frame.GlyphChanging();
    ShiftMasters(*glyph, master, offset);
    m_top += offset.y;
    m_bottom += offset.y;
    ComputeReferenceOffset();
    m_position = -m_referenceOffset;
    WriteControls();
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
    return std::string(1, '\xB0');
}

}  // namespace

CPropSelection::CPropSelection(QWidget* parent) : CParentProperty(IDD_PROP_SELECTION, "Selection", parent)
{
    auto* grid = new QGridLayout(this);
    m_count = new QLabel("Selected 5 nodes", this);
    m_count->setObjectName(QString::number(IDC_SEL_COUNT));
    m_operationCombo = new CComboBoxCtrl(IDC_SEL_OPERATION, false, this);
    for (const SelectionOperation& operation : kOperations)
        m_operationCombo->AddString(operation.item);
    m_centreCombo = new CComboBoxCtrl(IDC_SEL_CENTRE, false, this);
    for (const char* item : {"Zero point", "Center of selection", "Bottom left corner"})
        m_centreCombo->AddString(item);
    m_amountEdit = MakeSpinField(IDC_SEL_AMOUNT, IDC_SEL_AMOUNT_SPIN, kPropCoordinateLimit, this);
    m_units = new QLabel("units", this);
    m_units->setObjectName(QString::number(IDC_SEL_UNITS));
    m_apply = new QPushButton("&Apply", this);
    m_apply->setObjectName(QString::number(IDC_SEL_APPLY));
    m_apply->setAutoDefault(false);
    grid->addWidget(m_count, 0, 0, 1, 3);
    grid->addWidget(new QLabel("To do:", this), 1, 0);
    grid->addWidget(m_operationCombo, 1, 1, 1, 2);
    grid->addWidget(new QLabel("&Center:", this), 2, 0);
    grid->addWidget(m_centreCombo, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Am&ount:", this), 3, 0);
    grid->addWidget(m_amountEdit, 3, 1);
    grid->addWidget(m_units, 3, 2);
    grid->addWidget(m_apply, 4, 2);

    m_tips = new CToolTipRelay(this);
    m_tips->Activate(true);
    m_operationCombo->SetCurSel(m_operation);
    m_centreCombo->SetCurSel(m_centre);
    ResetAmount();

    HearNotifications(m_operationCombo);
    connect(m_apply, &QPushButton::clicked, this, [this] { RequestApply(); });
}

void CPropSelection::ReadControls()
{
    if (m_operationCombo->GetCurSel() >= 0)
        m_operation = m_operationCombo->GetCurSel();
    if (m_centreCombo->GetCurSel() >= 0)
        m_centre = m_centreCombo->GetCurSel();
}

void CPropSelection::ResetAmount()
{
    const SelectionOperation& operation = kOperations[std::clamp<int32_t>(m_operation, 0, SEL_SLANT)];
    m_amountEdit->SetPos(operation.neutral);
    m_amountEdit->Edit()->SetWindowText(operation.neutralText);
    m_units->setText(AnsiToQString(UnitsOf(m_operation)));
    // The tip names what the amount does now.
    m_tips->AddTool(m_amountEdit->Edit(), operation.item);
}

void CPropSelection::OnNotify(int32_t id, uint32_t code)
{
    if (id == IDC_SEL_OPERATION && code == CBN_SELCHANGE) {
        ReadControls();
        ResetAmount();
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
    m_count->setText(AnsiToQString(text));
    m_operationCombo->SetCurSel(m_operation);
    m_centreCombo->SetCurSel(m_centre);
    ResetAmount();
}

bool CPropSelection::ApplyToObject()
{
    int32_t master = 0;
    CGlyph* glyph = EditableGlyph(master);
    if (glyph == nullptr)
        return false;
    ReadControls();
    double amount = 0;
    if (!ParseAmount(m_amountEdit->Edit()->GetWindowText(), amount))
        return false;
    // The amount's range is the arrows' range, whatever was typed.
    amount = std::clamp(amount, -double{kPropCoordinateLimit}, double{kPropCoordinateLimit});
    const bool scale = m_operation >= SEL_SCALE && m_operation <= SEL_SCALE_Y;
    const bool move = m_operation <= SEL_MOVE_Y;
    // A move goes by whole units: less than one moves nothing.
    if (amount == (scale ? 100.0 : 0.0) || (move && TruncToInt(amount) == 0))
        return false;
    // With no node selected the operation has nothing to change.
    if (glyph->CountSelectedNodes() == 0)
        return false;

    IPropertyTarget& frame = *Frame();
    CMasterContext design = frame.Context();
    design.mapping = nullptr;
    ShortBox box;
    GetSelectionBounds(*glyph, design, box);
    ShortPoint centre;
    if (m_centre == SEL_CENTRE_MIDDLE)
        centre = ShortPoint(ClampToShort(RoundHalfDown((box.xMin + box.xMax) * 0.5)),
                            ClampToShort(RoundHalfDown((box.yMin + box.yMax) * 0.5)));
    else if (m_centre == SEL_CENTRE_BOTTOM_LEFT)
        centre = ShortPoint(box.xMin, box.yMin);

    const double angle = amount * kRadiansPerDegree;
    const int32_t operation = m_operation;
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
    CMasterContext trial = frame.Context();
    if (!ChangeFits(*glyph, [&](CGlyph& copy) { return change(copy, &trial); }))
        return false;

    frame.GlyphChanging();
    change(*glyph, &frame.Context());
    frame.InvalidateAll();
    frame.GlyphChanged();
    ResetAmount();
    return true;
}

}  // namespace morvane
