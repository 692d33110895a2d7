#pragma once
// The dialogs of the metrics file commands: the import choices of Open
// Metrics, Quick Open's question, and the warning before an operation that
// may destroy the metrics or kerning of the whole font. Controls carry
// their dialog ids as object names; the first two dialogs are driven by
// settings tables.

#include <cstdint>
#include <string>

#include <QDialog>

#include "metricswindow/dialogfields.h"
#include "shell/settingstable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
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

// What the Import Metrics dialog shows and takes: the entries chosen in its
// three lists, the tolerance and the report.
struct ImportMetricsChoices {
    uint32_t tolerancePercent = 10;
    int32_t kerningChoice = 0;
    int32_t metricsChoice = 0;
    int32_t otherChoice = 0;
    std::string report;
};

// Driven by its settings table; set the choices before the dialog runs to
// preset it.
class CImportMetricsDlg : public QDialog, public ImportMetricsChoices, private CDialogFields {
public:
    explicit CImportMetricsDlg(QWidget* parent = nullptr);

    // The bits OnOK adds for the choices.
    uint16_t importFlags = 0;

    // Fills the controls from the choices.
    void OnInitDialog();
    // Takes the choices and the tolerance (a tolerance that is no unsigned
    // number is refused and the dialog stays), adds their flags and closes
    // with OK.
    void OnOK();

    const CSettingsForm& Form() const { return m_table.Form(); }
    QComboBox* MetricsCombo() const;
    QComboBox* KerningCombo() const;
    QComboBox* OtherCombo() const;
    QLineEdit* ToleranceEdit() const;
    QPlainTextEdit* Report() const;

protected:
    // Going into the tolerance chooses the metrics entry it is for.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSettingsTable<ImportMetricsChoices> m_table;
};

struct QuickOpenChoices {
    std::string elapsedText;
    bool quickSaveFirst = false;
};

// Driven by its settings table: the elapsed time shown and the quick-save box.
class CQuickOpenDlg : public QDialog, public QuickOpenChoices, private CDialogFields {
public:
    explicit CQuickOpenDlg(QWidget* parent = nullptr);

    void OnInitDialog();
    // "&Yes": takes the box's state.
    void accept() override;
    const CSettingsForm& Form() const { return m_table.Form(); }
    QCheckBox* QuickSaveBox() const;
    QLabel* ElapsedLabel() const;

private:
    CSettingsTable<QuickOpenChoices> m_table;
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
