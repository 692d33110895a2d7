#pragma once
// The dialogs of the metrics window's Auto and Reset Kerning commands:
// Automatic Metrics, Automatic Kerning and Reset Kerning. Each is modal and
// lives for one command: the command sets its inputs, DoModal runs
// OnInitDialog and then the dialog through the modal seam, and on OK the
// result is read from its members.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "geometry/autospacing.h"

class QCheckBox;
class QRadioButton;

namespace morvane {

class CComboBoxCtrl;
class CEditBox;

// Control ids.
enum : int32_t {
    IDC_AM_WHITE_SPACE = 1239,
    IDC_AM_AREA = 1242,
    IDC_AM_KEEP = 1333,
    IDC_AM_INFLATE = 1334,
    IDC_AM_CUSTOM_LEFT = 1405,
    IDC_AM_CUSTOM_RIGHT = 1406,
    IDC_AM_KEEP_PERCENT = 1409,
    IDC_AK_WHITE_SPACE = 1240,
    IDC_AK_KEEP = 1241,
    IDC_AK_AREA = 1243,
    IDC_AK_CUSTOM_WHITE = 1606,
    IDC_AK_KEEP_PERCENT = 1609,
    IDC_AK_ALLOW_POSITIVE = 1703,
    IDC_AK_MAXIMUM_PAIRS = 1706,
    IDC_AK_MINIMUM_VALUE = 1707,
    IDC_AK_PAIRS_LIST = 1708,
    IDC_RK_CURRENT_PAIR = 1799,
    IDC_RK_STRING_PAIRS = 1800,
    IDC_RK_STRING_GLYPHS = 1801,
    IDC_RK_LIMIT = 1335,
    IDC_RK_SMALL = 1336,
    IDC_RK_WHOLE_FONT = 1337,
    IDC_RK_PAIR_LIMIT = 1806,
    IDC_RK_MINIMUM = 1809,
};

// The scope codes of the results: the current glyph or pair, the sample
// string, the whole font (metrics) or a pairs list (kerning).
enum : uint16_t { kScopeCurrent = 1, kScopeString = 2, kScopeFontOrList = 3 };

// What the three dialogs share: the OK and Cancel buttons, the checked
// transfer of their number edits, and actions run when a control takes the
// focus.
class CSpacingDialog : public QDialog {
public:
    // Runs OnInitDialog, then the dialog; answers QDialog::Accepted on OK.
    int DoModal();
    virtual void OnInitDialog();
    // Takes the controls' values; closes with OK unless a number is refused.
    virtual void OnOK() = 0;

protected:
    CSpacingDialog(QWidget* parent, const char* title);
    // Adds the OK and Cancel buttons below everything else.
    void AddButtons();
    // Runs action whenever control takes the keyboard focus.
    void OnFocus(QWidget* control, std::function<void()> action);
    // A number edit's value; false (the edit focused) when it holds no
    // whole number, or a negative one where only unsigned ones go.
    static bool ReadNumber(CEditBox* edit, bool isUnsigned, int32_t& value);
    static void WriteNumber(CEditBox* edit, int32_t value);
    // Puts the dialog at the centre of the desktop.
    void CentreOnDesktop();
};

class CAutoMetricsDlg : public CSpacingDialog {
public:
    explicit CAutoMetricsDlg(QWidget* parent = nullptr);

    // The average capital width; 0 counts as 500.
    int32_t base = 100;
    // Its scope is also an input: 1 when a current glyph exists.
    AutoMetricsParams result;

    uint32_t keepPercent = 0;
    int32_t customLeft = 0;
    int32_t customRight = 0;
    int32_t inflateChoice = 2;
    int32_t keepChoice = 0;
    int32_t areaChoice = 0;
    int32_t whiteSpaceChoice = 2;

    CComboBoxCtrl* areaCombo = nullptr;
    CComboBoxCtrl* keepCombo = nullptr;
    CComboBoxCtrl* whiteSpaceCombo = nullptr;
    CComboBoxCtrl* inflateCombo = nullptr;
    CEditBox* keepPercentEdit = nullptr;
    CEditBox* customLeftEdit = nullptr;
    CEditBox* customRightEdit = nullptr;

    // Without a current glyph the first area entry goes; the custom sides and
    // the keep percent come from the options.
    void OnInitDialog() override;
    void OnOK() override;
    // Transfers members to the controls, or (save) back; false when a
    // number is refused.
    bool UpdateData(bool save);

private:
    uint16_t m_scopeInput = 0;
};

class CAutoKerningDlg : public CSpacingDialog {
public:
    explicit CAutoKerningDlg(QWidget* parent = nullptr);

    int32_t base = 100;
    // 1 when the "Current pair only" entry was removed from the area combo.
    int32_t removed = 0;
    // The path of each entry of the pairs-list combo.
    std::vector<std::string> pairsListPaths;
    // Its scope is also an input: 1 when a current pair exists.
    AutoKerningParams result;

    int32_t allowPositive = 0;
    uint32_t maximumPairs = 1024;
    uint32_t minimumValue = 10;
    uint32_t keepPercent = 10;
    int32_t customWhiteSpace = 40;
    int32_t pairsListChoice = -1;
    int32_t keepChoice = 0;
    int32_t areaChoice = 0;
    int32_t whiteSpaceChoice = 2;

    CComboBoxCtrl* whiteSpaceCombo = nullptr;
    CComboBoxCtrl* areaCombo = nullptr;
    CComboBoxCtrl* keepCombo = nullptr;
    CComboBoxCtrl* pairsListCombo = nullptr;
    QCheckBox* allowPositiveCheck = nullptr;
    CEditBox* maximumPairsEdit = nullptr;
    CEditBox* minimumValueEdit = nullptr;
    CEditBox* keepPercentEdit = nullptr;
    CEditBox* customWhiteSpaceEdit = nullptr;

    // Lists the pairs lists of the program folder; without any the list
    // entry of the area combo goes and the list combo is disabled.
    void OnInitDialog() override;
    void OnOK() override;
    bool UpdateData(bool save);
};

class CResetKerningDlg : public CSpacingDialog {
public:
    explicit CResetKerningDlg(QWidget* parent = nullptr);

    uint32_t pairLimit = 1000;
    uint32_t minimum = 10;
    // The radio chosen (ResetKerningChoice), set by the command.
    int32_t choice = -1;

    QRadioButton* radios[6] = {};
    CEditBox* pairLimitEdit = nullptr;
    CEditBox* minimumEdit = nullptr;

    // The current-pair radio is enabled only when it is the choice.
    void OnInitDialog() override;
    void OnOK() override;
    bool UpdateData(bool save);
};

}  // namespace morvane
