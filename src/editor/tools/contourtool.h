#pragma once
// CContourTool: the drawing tool of the glyph window. It owns one drawing
// pen at a time (ten kinds), forwards the canvas's events to it, keeps the
// pen settings (kept for the whole run in the options record), decides for
// merge mode MERGE_BY_START whether a drawing adds or cuts, and offers the
// pen commands in its context menu (right click while not drawing).
//
// CPenSettingsDialog edits the nib, caps, joins, path mode and the
// auto-transform switch.

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>

#include "editor/pens/drawpen.h"
#include "editor/tools/glyphtool.h"
#include "model/mastercontext.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace morvane {

// Pen kinds.
enum : int32_t {
    PEN_ROUND_NIB = 1,
    PEN_BROAD_NIB = 2,
    PEN_FREEHAND = 3,
    PEN_BROAD_LINE = 4,
    PEN_ROUND_LINE = 5,
    PEN_ELLIPSE = 6,
    PEN_RECTANGLE = 7,
    PEN_BEZIER = 8,
    PEN_LASSO_SPLIT = 9,
    PEN_TEXT = 10,
};

// The tool's commands (its context menu).
enum : uint32_t {
    ID_PEN_MERGE_BY_START = 40080,
    ID_PEN_TEXT = 40081,
    ID_PEN_LASSO = 40082,
    ID_PEN_MERGE_ADD = 40083,
    ID_PEN_NIB = 40084,
    ID_PEN_NIB_LINE = 40085,
    ID_PEN_BEZIER = 40086,
    ID_PEN_RECTANGLE = 40087,
    ID_PEN_ELLIPSE = 40088,
    ID_PEN_FREEHAND = 40089,
    ID_PEN_SETTINGS = 40092,
    ID_PEN_WIDTH_80 = 40093,
    ID_PEN_WIDTH_40 = 40094,
    ID_PEN_WIDTH_20 = 40095,
    ID_PEN_MERGE_SUBTRACT = 40096,
    ID_PEN_MERGE_UNION = 40097,
    ID_PEN_NIB_BROAD = 40098,
    ID_PEN_NIB_ROUND = 32889,
};

// The settings the tool hands to its pens.
struct ContourPenSettings {
    int32_t penKind = PEN_FREEHAND;
    int32_t nibWidth = 40;
    int32_t mergeMode = MERGE_ADD;
    double nibSine = 0.0;
    double nibCosine = 1.0;
    int32_t nibShape = NIB_ROUND;
    int32_t capStyle = 3;
    int32_t joinStyle = 1;
    int32_t pathMode = 0;
};

// The merge mode a drawing started at a view point gets under
// MERGE_BY_START: union inside the filled outline (winding rule) or on an
// empty glyph, subtraction outside.
int32_t MergeModeAtStart(const CGlyph& glyph, const CMasterContext& context, IntPoint point);

// The pen of a kind for a canvas (null for a kind outside 1..10).
std::unique_ptr<CDrawPen> MakeContourPen(int32_t kind, CEditCanvas* canvas);

class CContourTool : public CGlyphTool {
public:
    // Takes the settings of the options record.
    CContourTool(CEditCanvas* canvas, CGlyphTool* previous);
    // Gives the settings back to the options record.
    ~CContourTool() override;

    void SetPenKind(int32_t kind);
    void ApplySettingsToPen();

    void LoadCursor() override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnLButtonDblClk(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    // While the pen draws, its finishing click; otherwise the tool's menu.
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    void OnRButtonUp(uint32_t flags, IntPoint point) override;
    void OnRButtonDblClk(uint32_t flags, IntPoint point) override;
    void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t flags) override;
    bool WantsRightButton(uint32_t flags, IntPoint point) override;
    // A drawing in progress is dropped: it was placed over the glyph left.
    void OnGlyphLeaving(int32_t glyphIndex) override;
    void NotifyPanel(bool show) override;
    void DrawFeedback(CDrawContext& dc) override;
    void ApplyCursor() override;
    void OnCommand(uint32_t id) override;
    void GetCommandState(uint32_t id, bool& enabled, bool& checked) override;
    void GetPopupItemState(uint32_t id, bool& enabled, bool& checked) override;
    uint32_t GetStatusValues(int32_t& x, int32_t& y, std::string& xText, std::string& yText) override;
    uint32_t GetPromptId() const override;

    // Runs the pen menu at a canvas point (what the right click does).
    void RunPenMenu(IntPoint point);

    CDrawPen* Pen() const { return m_pen.get(); }
    int32_t PenKind() const { return m_settings.penKind; }
    const ContourPenSettings& Settings() const { return m_settings; }

private:
    // Runs a forwarded button event, then follows the pen's drawing state.
    template <typename Call>
    void Forward(Call call);
    void SyncDrawing();
    // False when the tool was deleted while the dialog was up.
    bool RunSettingsDialog();

    std::unique_ptr<CDrawPen> m_pen;
    ContourPenSettings m_settings;
};

// The pen settings dialog: cap style (radio group of 4), join style (3),
// path mode (2), nib width, nib angle in whole degrees and the
// auto-transform switch.
struct PenSettingsValues {
    int32_t capStyle = -1;
    int32_t joinIndex = -1;
    int32_t pathMode = -1;
    uint32_t nibWidth = 0;
    int32_t angle = 0;
    bool autoTransform = false;
};

class CPenSettingsDialog : public QDialog {
public:
    CPenSettingsDialog(QWidget* parent, const PenSettingsValues& values);
    // The values shown; false (with the reason) when a number is not valid.
    bool Exchange(PenSettingsValues& out, std::string& reason) const;

    void accept() override;
    const PenSettingsValues& Values() const { return m_values; }

private:
    PenSettingsValues m_values;
    QButtonGroup* m_caps;
    QButtonGroup* m_joins;
    QButtonGroup* m_paths;
    QLineEdit* m_width;
    QLineEdit* m_angle;
    QCheckBox* m_autoTransform;
};

// The angle the dialog shows for a nib direction: whole degrees, halves
// rounded down.
int32_t NibAngleDegrees(double sine, double cosine);

}  // namespace morvane
