#pragma once
// The pages of the glyph as a whole: its font and name, its side bearings
// and advance width, the height of its baseline, and numeric moves and
// transformations of its selected nodes. Every value is the one of the
// master the glyph window edits.

#include <cstdint>
#include <string>

#include <QLabel>
#include <QPushButton>

#include "editor/properties/parentproperty.h"
#include "platform/controls.h"

namespace morvane {

enum : int32_t {
    IDD_PROP_GLYPH = 512,
    IDD_PROP_METRICS = 515,
    IDD_PROP_BASELINE = 511,
    IDD_PROP_SELECTION = 517,

    IDC_GLYPH_FONT = 1155,
    IDC_GLYPH_NAME = 1156,

    IDC_METRICS_LEFT = 1173,
    IDC_METRICS_RIGHT = 1174,
    IDC_METRICS_WIDTH = 1180,
    IDC_METRICS_LEFT_SPIN = 1350,
    IDC_METRICS_RIGHT_SPIN = 1351,
    IDC_METRICS_WIDTH_SPIN = 1305,

    IDC_BASE_POSITION = 1181,
    IDC_BASE_POSITION_SPIN = 1183,
    IDC_BASE_REFERENCE = 1261,

    IDC_SEL_COUNT = 1157,
    IDC_SEL_OPERATION = 1265,
    IDC_SEL_CENTRE = 1263,
    IDC_SEL_AMOUNT = 1293,
    IDC_SEL_AMOUNT_SPIN = 1294,
    IDC_SEL_UNITS = 1299,
    IDC_SEL_APPLY = 1260,
};

// Operations of the selection page, in the order of its list.
enum : int32_t {
    SEL_MOVE_X = 0,
    SEL_MOVE_Y = 1,
    SEL_SCALE = 2,
    SEL_SCALE_X = 3,
    SEL_SCALE_Y = 4,
    SEL_ROTATE = 5,
    SEL_SLANT = 6,
};

// Centres of the selection page.
enum : int32_t {
    SEL_CENTRE_ZERO = 0,
    SEL_CENTRE_MIDDLE = 1,
    SEL_CENTRE_BOTTOM_LEFT = 2,
};

// Baseline references.
enum : int32_t {
    BASE_FROM_OLD = 0,
    BASE_FROM_TOP = 1,
    BASE_FROM_BOTTOM = 2,
};

class CGlyphProp : public CParentProperty {
public:
    explicit CGlyphProp(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;

    QLabel* FontLabel() const { return m_font; }
    QLabel* NameLabel() const { return m_name; }

private:
    QLabel* m_font;
    QLabel* m_name;
};

class CPropMetrics : public CParentProperty {
public:
    explicit CPropMetrics(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

    CSpinEdit* LeftEdit() const { return m_leftEdit; }
    CSpinEdit* RightEdit() const { return m_rightEdit; }
    CSpinEdit* WidthEdit() const { return m_widthEdit; }

private:
    void OnNotify(int32_t id, uint32_t code) override;

    int32_t m_leftExtreme = 0;
    int32_t m_rightExtreme = 0;
    int32_t m_left = 0;
    int32_t m_right = 0;
    int32_t m_width = 0;
    bool m_updating = false;
    CSpinEdit* m_leftEdit;
    CSpinEdit* m_rightEdit;
    CSpinEdit* m_widthEdit;
};

class CPropBase : public CParentProperty {
public:
    explicit CPropBase(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

    CSpinEdit* PositionEdit() const { return m_positionEdit; }
    CComboBoxCtrl* ReferenceCombo() const { return m_referenceCombo; }

private:
    void OnNotify(int32_t id, uint32_t code) override;
    void ComputeReferenceOffset();
    void WriteControls();

    int32_t m_top = 0;
    int32_t m_bottom = 0;
    int32_t m_referenceOffset = 0;
    int32_t m_position = 0;
    int32_t m_reference = BASE_FROM_OLD;
    bool m_hasOutline = false;
    CSpinEdit* m_positionEdit;
    CComboBoxCtrl* m_referenceCombo;
};

class CPropSelection : public CParentProperty {
public:
    explicit CPropSelection(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

    QLabel* CountLabel() const { return m_count; }
    CComboBoxCtrl* OperationCombo() const { return m_operationCombo; }
    CComboBoxCtrl* CentreCombo() const { return m_centreCombo; }
    CSpinEdit* AmountEdit() const { return m_amountEdit; }
    QLabel* UnitsLabel() const { return m_units; }
    QPushButton* ApplyButton() const { return m_apply; }
    CToolTipRelay* ToolTips() const { return m_tips; }

private:
    void OnNotify(int32_t id, uint32_t code) override;
    void ReadControls();
    // The amount and units of the operation chosen, its neutral amount.
    void ResetAmount();

    int32_t m_operation = SEL_SCALE;
    int32_t m_centre = SEL_CENTRE_ZERO;
    QLabel* m_count;
    CComboBoxCtrl* m_operationCombo;
    CComboBoxCtrl* m_centreCombo;
    CSpinEdit* m_amountEdit;
    QLabel* m_units;
    QPushButton* m_apply;
    CToolTipRelay* m_tips;
};

}  // namespace morvane
