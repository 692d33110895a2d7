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

class CGlyphProp : public CTableProperty<NoFields> {
public:
    explicit CGlyphProp(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
};

// The side bearings and the advance width the metrics page shows.
struct MetricsFields {
    int32_t left = 0;
    int32_t right = 0;
    int32_t width = 0;
};

class CPropMetrics : public CTableProperty<MetricsFields> {
public:
    explicit CPropMetrics(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

private:
    void OnNotify(int32_t id, uint32_t code) override;
    // The number a field holds, or kept when it holds none.
    int32_t Number(int32_t id, int32_t kept);

    int32_t m_leftExtreme = 0;
    int32_t m_rightExtreme = 0;
    bool m_updating = false;
};

// The new height of the baseline the baseline page shows, and what it is
// measured from.
struct BaselineFields {
    int32_t position = 0;
    int32_t reference = BASE_FROM_OLD;
};

class CPropBase : public CTableProperty<BaselineFields> {
public:
    explicit CPropBase(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

private:
    void OnNotify(int32_t id, uint32_t code) override;
    void ComputeReferenceOffset();

    int32_t m_top = 0;
    int32_t m_bottom = 0;
    int32_t m_referenceOffset = 0;
    bool m_hasOutline = false;
};

// The operation and centre the selection page shows; its amount is the
// page's to set and read, its text following the operation.
struct SelectionFields {
    int32_t operation = SEL_SCALE;
    int32_t centre = SEL_CENTRE_ZERO;
};

class CPropSelection : public CTableProperty<SelectionFields> {
public:
    explicit CPropSelection(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

    CToolTipRelay* ToolTips() const { return m_tips; }

private:
    void OnNotify(int32_t id, uint32_t code) override;
    // The operation and centre chosen (not the amount, which may be no
    // number yet).
    void ReadChoices();
    // The amount and units of the operation chosen, its neutral amount.
    void ResetAmount();

    CToolTipRelay* m_tips;
};

}  // namespace morvane
