#pragma once
// The pages of the outline's objects: a node (its point, connection and
// selection, or in control-vector mode one of the control points around
// it), a guide (position and angle) and a hint (position and width). Every
// value is the one of the master the glyph window edits.

#include <cstdint>
#include <functional>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "editor/properties/parentproperty.h"
#include "platform/controls.h"

namespace morvane {

// Dialog and control ids of the pages (the ids their controls carry).
enum : int32_t {
    IDD_PROP_NODE = 516,
    IDD_PROP_GUIDE = 513,
    IDD_PROP_HINT = 514,

    IDC_NODE_X = 1141,
    IDC_NODE_Y = 1142,
    IDC_NODE_SELECTED = 1143,
    IDC_NODE_X_SPIN = 1164,
    IDC_NODE_Y_SPIN = 1165,
    IDC_NODE_ABS = 1168,
    IDC_NODE_PREV = 1169,
    IDC_NODE_NEXT = 1170,
    IDC_NODE_VECTORS = 1171,
    IDC_NODE_CONNECTION = 1262,
    IDC_NODE_KIND = 1288,

    IDC_GUIDE_POSITION = 1291,
    IDC_GUIDE_POSITION_SPIN = 1162,
    IDC_GUIDE_ANGLE = 1151,
    IDC_GUIDE_ANGLE_SPIN = 1163,
    IDC_GUIDE_TITLE = 1289,

    IDC_HINT_POSITION = 1252,
    IDC_HINT_POSITION_SPIN = 1160,
    IDC_HINT_WIDTH = 1256,
    IDC_HINT_WIDTH_SPIN = 1161,
    IDC_HINT_TITLE = 1154,
};

// The range of the coordinate fields, and of the guide's angle in degrees.
constexpr int32_t kPropCoordinateLimit = 10000;
constexpr int32_t kPropAngleLimit = 45;

// The master a page shows and writes: the context's, when the glyph has it
// (a blended view edits nothing); else -1.
int32_t EditedMaster(const CGlyph& glyph, const CMasterContext& context);

class CNodeProp : public CParentProperty {
public:
    explicit CNodeProp(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

    // Controls.
    CSpinEdit* XEdit() const { return m_xEdit; }
    CSpinEdit* YEdit() const { return m_yEdit; }
    QRadioButton* OriginButton(int32_t choice) const { return m_origin[choice]; }
    CComboBoxCtrl* ConnectionCombo() const { return m_connectionCombo; }
    QCheckBox* SelectedBox() const { return m_selectedBox; }
    QCheckBox* VectorsBox() const { return m_vectorsBox; }
    QLabel* KindLabel() const { return m_kindLabel; }

    // State.
    int32_t X() const { return m_x; }
    int32_t Y() const { return m_y; }
    int32_t OriginChoice() const { return m_originChoice; }
    bool ControlVectors() const { return m_vectors; }
    uint16_t ControlFlags() const { return m_controlFlags; }

private:
    void ReadControls();
    void WriteControls();
    void OnNotify(int32_t id, uint32_t code) override;
    void OnOriginClicked(int32_t choice);
    void OnVectorsClicked();
    bool ApplyPoint(CGlyph& glyph, int32_t master);
    bool ApplyVector(CGlyph& glyph, int32_t master);

    IntPoint m_previous;
    IntPoint m_next;
    IntPoint m_vectorOrigin;
    IntPoint m_incoming;
    IntPoint m_outgoing;
    bool m_appliedMode = false;
    uint16_t m_controlFlags = 0;
    IntPoint m_pointOrigin;
    int32_t m_connection = 0;
    bool m_selected = false;
    int32_t m_x = 0;
    int32_t m_y = 0;
    bool m_vectors = false;
    int32_t m_originChoice = 0;

    QLabel* m_kindLabel;
    CSpinEdit* m_xEdit;
    CSpinEdit* m_yEdit;
    QRadioButton* m_origin[3];
    CComboBoxCtrl* m_connectionCombo;
    QCheckBox* m_selectedBox;
    QCheckBox* m_vectorsBox;
};

// The pages of a guide and of a hint: a title, the position and a second
// field (the guide's angle, the hint's width), each applied when left.
class CPairProp : public CParentProperty {
public:
    CSpinEdit* PositionEdit() const { return m_positionEdit; }
    QLabel* TitleLabel() const { return m_title; }

protected:
    struct Fields {
        int32_t templateId;
        const char* name;
        int32_t titleId;
        int32_t positionId;
        int32_t positionSpinId;
        const char* secondLabel;
        int32_t secondId;
        int32_t secondSpinId;
        int32_t secondLimit;
    };
    CPairProp(const Fields& fields, QWidget* parent);
    // Either field left applies the page.
    void OnNotify(int32_t id, uint32_t code) override;

    // Writes the master's row of the item, between the change notices,
    // repainting the item's extent before and after (addBounds).
    bool StoreRow(HintPair& stored, HintPair value, const std::function<void(CMasterContext&)>& addBounds);

    int32_t m_position = 0;
    QLabel* m_title;
    CSpinEdit* m_positionEdit;
    CSpinEdit* m_secondEdit;
};

class CGuideProp : public CPairProp {
public:
    explicit CGuideProp(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

    CSpinEdit* AngleEdit() const { return m_secondEdit; }
};

class CHintProp : public CPairProp {
public:
    explicit CHintProp(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

    CSpinEdit* WidthEdit() const { return m_secondEdit; }

private:
    int32_t m_width = 0;
};

// The guide's slope (1/10000 units) for an angle in degrees, clamped to the
// angle range first, and the angle a slope shows.
int16_t SlopeForAngle(double degrees);
double AngleForSlope(int32_t slope);

}  // namespace morvane
