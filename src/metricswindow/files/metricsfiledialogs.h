#pragma once
// The dialogs of the metrics file commands: the import choices of Open
// Metrics, Quick Open's question, and the warning before an operation that
// may destroy the metrics or kerning of the whole font. Controls carry
// their dialog ids as object names.

#include <cstdint>
#include <string>

#include <QDialog>

#include "platform/controls.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace morvane {

enum : int32_t {
    IDC_IMPORT_METRICS = 1235,
    IDC_IMPORT_KERNING = 1236,
    IDC_IMPORT_TOLERANCE = 1301,
    IDC_IMPORT_REPORT = 1331,
    IDC_IMPORT_OTHER = 1338,
    IDC_QUICK_ELAPSED = 1901,
    IDC_QUICK_SAVE_FIRST = 1902,
    IDC_QUICK_SAVE_CONTINUE = 1900,
};

// Result codes of the warning's buttons besides IDC_QUICK_SAVE_CONTINUE.
enum : int32_t {
    IDOK_RESULT = 1,
    IDCANCEL_RESULT = 2,
};

class CImportMetricsDlg : public QDialog {
public:
    explicit CImportMetricsDlg(QWidget* parent = nullptr);

    // The values OnOK takes from the controls; set them before the dialog
    // runs to preset it.
    uint16_t importFlags = 0;
    uint32_t tolerancePercent = 10;
    int32_t kerningChoice = 0;
    int32_t metricsChoice = 0;
    int32_t otherChoice = 0;
    std::string report;

    // Fills the controls from the members.
    void OnInitDialog();
    // Takes the choices and the tolerance, adds their flags and closes with OK.
    void OnOK();

    CComboBoxCtrl* MetricsCombo() const { return m_metrics; }
    CComboBoxCtrl* KerningCombo() const { return m_kerning; }
    CComboBoxCtrl* OtherCombo() const { return m_other; }
    CEditBox* ToleranceEdit() const { return m_tolerance; }
    QPlainTextEdit* Report() const { return m_report; }

private:
    CComboBoxCtrl* m_metrics = nullptr;
    CComboBoxCtrl* m_kerning = nullptr;
    CComboBoxCtrl* m_other = nullptr;
    CEditBox* m_tolerance = nullptr;
    QPlainTextEdit* m_report = nullptr;
};

class CQuickOpenDlg : public QDialog {
public:
    explicit CQuickOpenDlg(QWidget* parent = nullptr);

    std::string elapsedText;
    bool quickSaveFirst = false;

    void OnInitDialog();
    // "&Yes": takes the box's state.
    void accept() override;
    QCheckBox* QuickSaveBox() const { return m_box; }
    QLabel* ElapsedLabel() const { return m_label; }

private:
    QLabel* m_label = nullptr;
    QCheckBox* m_box = nullptr;
};

// Ends with IDC_QUICK_SAVE_CONTINUE, IDOK_RESULT ("Continue") or a cancel.
class CQuickSaveWarningDlg : public QDialog {
public:
    explicit CQuickSaveWarningDlg(QWidget* parent = nullptr);
    QPushButton* SaveAndContinueButton() const { return m_save; }
    QPushButton* ContinueButton() const { return m_continue; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    QPushButton* m_save = nullptr;
    QPushButton* m_continue = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace morvane
