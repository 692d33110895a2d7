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

// What the node page shows: the point (or control vector) from the origin
// chosen, the connection, the selection and the mode.
struct NodeFields {
    int32_t x = 0;
    int32_t y = 0;
    int32_t connection = 0;
    bool selected = false;
    int32_t origin = 0;
    bool vectors = false;
};

class CNodeProp : public CTableProperty<NodeFields> {
public:
    explicit CNodeProp(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;

    bool ControlVectors() const { return m_fields.vectors; }
    uint16_t ControlFlags() const { return m_controlFlags; }

private:
    static CSettingsTable<NodeFields> Table();
    void OnNotify(int32_t id, uint32_t code) override;
    void OnOriginClicked(int32_t choice);
    void OnVectorsClicked();
    // The controls of point mode (on) or control-vector mode (off).
    void EnablePointControls(bool on);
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
};

// What the guide and hint pages show: the position and the second field
// (the guide's angle in degrees, the hint's width).
struct PairFields {
    int32_t position = 0;
    double second = 0;
};

// The pages of a guide and of a hint: a title, the position and a second
// field, each applied when left.
class CPairProp : public CTableProperty<PairFields> {
public:
    CSpinEdit* PositionEdit() const { return Spin(m_positionId); }
    CSpinEdit* SecondEdit() const { return Spin(m_secondId); }
    QLabel* TitleLabel() const { return Control<QLabel>(m_titleId); }

protected:
    // The rows of a page: its title, its position field (whose arrows go
    // round when wrap) and its second field.
    struct Rows {
        int32_t templateId;
        const char* name;
        SettingShape title;
        SettingShape position;
        SettingShape second;
    };
    CPairProp(const Rows& rows, QWidget* parent);
    // Either field left applies the page.
    void OnNotify(int32_t id, uint32_t code) override;

    // The fields shown for the item loaded, under the title of its axis.
    void ShowItem(const HintPair& item, int32_t titleString, double second);
    // Writes the master's row of the item, between the change notices,
    // repainting the item's extent before and after (addBounds).
    bool StoreRow(HintPair& stored, HintPair value, const std::function<void(CMasterContext&)>& addBounds);

private:
    int32_t m_titleId;
    int32_t m_positionId;
    int32_t m_secondId;
};

class CGuideProp : public CPairProp {
public:
    explicit CGuideProp(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;
};

class CHintProp : public CPairProp {
public:
    explicit CHintProp(QWidget* parent = nullptr);

    void LoadFromObject(IPropertyTarget* frame, int32_t index, int32_t subKind) override;
    bool ApplyToObject() override;
};

// The guide's slope (1/10000 units) for an angle in degrees, clamped to the
// angle range first, and the angle a slope shows.
int16_t SlopeForAngle(double degrees);
double AngleForSlope(int32_t slope);

}  // namespace morvane
