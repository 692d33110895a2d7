#include "metricswindow/files/metricsfiledialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "metricswindow/files/metricsfilework.h"

namespace morvane {

namespace {

// The tolerance edit: taking the focus chooses "Replace only metrics that
// are close to current", the choice the tolerance is for.
class CToleranceEdit : public CEditBox {
public:
    CToleranceEdit(CComboBoxCtrl* metrics, QWidget* parent) : CEditBox(IDC_IMPORT_TOLERANCE, parent), m_metrics(metrics)
    {
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        CEditBox::focusInEvent(event);
        m_metrics->SetCurSel(2);
    }

private:
    CComboBoxCtrl* m_metrics;
};

CComboBoxCtrl* AddChoice(QGridLayout* grid, int row, const char* label, int32_t id,
                         std::initializer_list<const char*> items, QWidget* parent)
{
    auto* combo = new CComboBoxCtrl(id, false, parent);
    for (const char* item : items)
        combo->AddString(item);
    auto* text = new QLabel(QString::fromLatin1(label), parent);
    text->setBuddy(combo);
    grid->addWidget(text, row, 0, 1, 3);
    grid->addWidget(combo, row + 1, 0, 1, 3);
    return combo;
}

void CentreOnDesktop(QWidget* dialog)
{
    dialog->adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desk = screen->availableGeometry();
    dialog->move(desk.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

}  // namespace

CImportMetricsDlg::CImportMetricsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Import Metrics File"));
    auto* grid = new QGridLayout(this);
    auto* reportLabel = new QLabel(QStringLiteral("&Import results:"), this);
    m_report = new QPlainTextEdit(this);
    m_report->setObjectName(QString::number(IDC_IMPORT_REPORT));
    m_report->setReadOnly(true);
    reportLabel->setBuddy(m_report);
    grid->addWidget(reportLabel, 0, 0, 1, 3);
    grid->addWidget(m_report, 1, 0, 1, 3);
    m_metrics = AddChoice(grid, 2, "What do you want to do with &metrics data?", IDC_IMPORT_METRICS,
                          {"Do nothing", "Replace all metrics in current font",
                           "Replace only metrics that are close to current",
                           "Replace only metrics that are thicker than in current font",
                           "Replace only metrics that are wider than in source font"},
                          this);
    grid->addWidget(new QLabel(QStringLiteral("Possible difference between metrics:"), this), 4, 0);
    m_tolerance = new CToleranceEdit(m_metrics, this);
    grid->addWidget(m_tolerance, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 4, 2);
    m_kerning = AddChoice(grid, 5, "What do you want to do with &kerning data?", IDC_IMPORT_KERNING,
                          {"Do nothing", "Completely replace kerning data in current font",
                           "Add imported kerning data to the current font", "Add new kerning pairs but autokern them"},
                          this);
    m_other = AddChoice(grid, 7, "What do you want to do with &other data?", IDC_IMPORT_OTHER,
                        {"Do nothing", "Replace this data in current font"}, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 9, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CImportMetricsDlg::OnInitDialog()
{
    m_report->setPlainText(QString::fromLatin1(report.c_str()));
    m_tolerance->SetWindowText(std::to_string(tolerancePercent));
    m_metrics->SetCurSel(metricsChoice);
    m_kerning->SetCurSel(kerningChoice);
    m_other->SetCurSel(otherChoice);
    CentreOnDesktop(this);
}

void CImportMetricsDlg::OnOK()
{
    bool ok = false;
    const uint32_t percent = QString::fromStdString(m_tolerance->GetWindowText()).trimmed().toUInt(&ok);
    if (ok)
        tolerancePercent = percent;
    metricsChoice = std::max(m_metrics->GetCurSel(), 0);
    kerningChoice = std::max(m_kerning->GetCurSel(), 0);
    otherChoice = std::max(m_other->GetCurSel(), 0);
    importFlags |= static_cast<uint16_t>(ImportFlagsFromChoices(metricsChoice, kerningChoice, otherChoice));
    accept();
}

CQuickOpenDlg::CQuickOpenDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Attention!"));
    auto* column = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QString::number(IDC_QUICK_ELAPSED));
    column->addWidget(new QLabel(QStringLiteral("Do you want to restore the quick-saved metrics and kerning?"), this));
    column->addWidget(m_label);
    m_box = new QCheckBox(QStringLiteral("Quick &Save the current metrics"), this);
    m_box->setObjectName(QString::number(IDC_QUICK_SAVE_FIRST));
    column->addWidget(m_box);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Yes"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&No"), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CQuickOpenDlg::OnInitDialog()
{
    m_label->setText(QString::fromLatin1(elapsedText.c_str()));
    m_box->setChecked(quickSaveFirst);
}

void CQuickOpenDlg::accept()
{
    quickSaveFirst = m_box->isChecked();
    QDialog::accept();
}

CQuickSaveWarningDlg::CQuickSaveWarningDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Attention!"));
    auto* column = new QVBoxLayout(this);
    for (const char* text :
         {"You are trying to execute a dangerous operation that can cause the loss of metrics and/or kerning "
          "information in the current font.\nThis operation is not undoable.",
          "Howewer, you can save the current metrics and kerning information in the metrics file ~SAVE.AFM that "
          "will be created in the program's data folder.",
          "To undo the current operation later you should open this metrics file using Quick Open button on the "
          "toolbar of the Metrics window."}) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    auto* row = new QHBoxLayout;
    m_save = new QPushButton(QStringLiteral("Quick &Save && Continue"), this);
    m_save->setObjectName(QString::number(IDC_QUICK_SAVE_CONTINUE));
    m_save->setDefault(true);
    m_continue = new QPushButton(QStringLiteral("Continue"), this);
    m_continue->setObjectName(QString::number(IDOK_RESULT));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QString::number(IDCANCEL_RESULT));
    row->addWidget(m_save);
    row->addWidget(m_continue);
    row->addWidget(m_cancel);
    column->addLayout(row);
    connect(m_save, &QPushButton::clicked, this, [this] { done(IDC_QUICK_SAVE_CONTINUE); });
    connect(m_continue, &QPushButton::clicked, this, [this] { done(IDOK_RESULT); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    CentreOnDesktop(this);
}

}  // namespace morvane
