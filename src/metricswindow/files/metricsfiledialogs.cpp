/*
 * Builds the import choices, the question before a quick-save restore and the warning before a
 * bulk change, and hands the user's answers back to the caller. In the first two a settings table
 * creates the controls, Load fills them from the inherited choice members, and Save copies them
 * back when the user accepts. Build therefore runs in the constructor, and the caller sets the
 * members and calls OnInitDialog before showing the dialog. The import dialog then turns list
 * positions into flags, while the warning has no table and answers through its result code.
 */
#include "metricswindow/files/metricsfiledialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "metricswindow/files/metricsfilework.h"

namespace morvane {

namespace {

// Fits the dialog to its contents before reading its size, since the earlier width and height
// could put it off centre. With a free area of 1920 by 1040 at the origin the centre is (959,
// 519), so a 400 by 300 dialog goes to (759, 369). Without a primary screen it is resized but not
// moved.
void CentreOnDesktop(QWidget* dialog)
{
    dialog->adjustSize();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desk = screen->availableGeometry();
    dialog->move(desk.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

// The tables and Row must write an id the same way to meet at the same control: 1301 becomes
// "1301" in both.
std::string Id(int32_t id) { return std::to_string(id); }

// The metrics entry the tolerance is for: "Replace only metrics that are
// close to current".
constexpr int kCloseMetricsChoice = 2;

// List choices are stored as positions, so the order of the entries is tied to
// ImportFlagsFromChoices, whose arrays are indexed by the same positions. Moving or inserting an
// entry needs the same change there, and for the metrics list in kCloseMetricsChoice too.
CSettingsTable<ImportMetricsChoices> ImportTable()
{
    using C = ImportMetricsChoices;
    return CSettingsTable<C>({
        {LinesSetting(Id(IDC_IMPORT_REPORT), "&Import results:", "How well the file matches the font")
             .LabelAbove()
             .ReadOnly()
             .Wide(),
         TextMemberSetting(&C::report)},
        {ComboSetting(Id(IDC_IMPORT_METRICS), "What do you want to do with &metrics data?",
                      "Which widths and side bearings of the file replace the font's",
                      {"Do nothing", "Replace all metrics in current font",
                       "Replace only metrics that are close to current",
                       "Replace only metrics that are thicker than in current font",
                       "Replace only metrics that are wider than in source font"})
             .LabelAbove()
             .Wide(),
         MemberSetting(&C::metricsChoice)},
        {IntegerSetting(Id(IDC_IMPORT_TOLERANCE), "Possible difference between metrics:",
                        "How far a width may differ and still count as close, in percent", 0, INT32_MAX)
             .Unit("%"),
         MemberSetting(&C::tolerancePercent)},
        {ComboSetting(Id(IDC_IMPORT_KERNING), "What do you want to do with &kerning data?",
                      "What the file's kerning pairs do to the font's",
                      {"Do nothing", "Completely replace kerning data in current font",
                       "Add imported kerning data to the current font", "Add new kerning pairs but autokern them"})
             .LabelAbove()
             .Wide(),
         MemberSetting(&C::kerningChoice)},
        {ComboSetting(Id(IDC_IMPORT_OTHER), "What do you want to do with &other data?",
                      "Whether the file's other font data replace the font's",
                      {"Do nothing", "Replace this data in current font"})
             .LabelAbove()
             .Wide(),
         MemberSetting(&C::otherChoice)},
    });
}

CSettingsTable<QuickOpenChoices> QuickOpenTable()
{
    using C = QuickOpenChoices;
    return CSettingsTable<C>({
        {DisplaySetting(Id(IDC_QUICK_ELAPSED), "", "How long ago the metrics were quick-saved"),
         TextMemberSetting(&C::elapsedText)},
        {CheckSetting(Id(IDC_QUICK_SAVE_FIRST), "Quick &Save the current metrics",
                      "The current metrics are kept in a quick-save file of their own before the restore"),
         MemberSetting(&C::quickSaveFirst)},
    });
}

// The cast is unchecked: W has to be the widget class the table created for this id, and the table
// must have been built before.
template <class W>
W* Row(const CSettingsForm& form, int32_t id)
{
    return static_cast<W*>(form.Control(Id(id)));
}

}  // namespace

CImportMetricsDlg::CImportMetricsDlg(QWidget* parent) : QDialog(parent), m_table(ImportTable())
{
    setWindowTitle(QStringLiteral("Import Metrics File"));
    auto* page = new QWidget(this);
    m_table.Build(page, *this);
    ToleranceEdit()->installEventFilter(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* column = new QVBoxLayout(this);
    column->addWidget(page);
    column->addWidget(buttons);
    // OK goes to OnOK and not straight to accept, because a refused value has to keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QComboBox* CImportMetricsDlg::MetricsCombo() const { return Row<QComboBox>(Form(), IDC_IMPORT_METRICS); }
QComboBox* CImportMetricsDlg::KerningCombo() const { return Row<QComboBox>(Form(), IDC_IMPORT_KERNING); }
QComboBox* CImportMetricsDlg::OtherCombo() const { return Row<QComboBox>(Form(), IDC_IMPORT_OTHER); }
QLineEdit* CImportMetricsDlg::ToleranceEdit() const { return Row<QLineEdit>(Form(), IDC_IMPORT_TOLERANCE); }
QPlainTextEdit* CImportMetricsDlg::Report() const { return Row<QPlainTextEdit>(Form(), IDC_IMPORT_REPORT); }

void CImportMetricsDlg::OnInitDialog()
{
    m_table.Load(*this, *this);
    CentreOnDesktop(this);
}

// Reacts to the focus and hands the event on to the base class instead of consuming it. Coming
// back to the field selects the close entry again, even when another one was picked in between.
bool CImportMetricsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ToleranceEdit() && event->type() == QEvent::FocusIn)
        MetricsCombo()->setCurrentIndex(kCloseMetricsChoice);
    return QDialog::eventFilter(watched, event);
}

void CImportMetricsDlg::OnOK()
{
    if (!m_table.Save(*this, *this))
        return;
    // The bits are added to those already in importFlags, so what the caller put there stays.
    // Choices 1, 2 and 1 add APPLY_WIDTHS_ALL, APPLY_KERNING_ADD and APPLY_OTHER_VALUES; the
    // tolerance has no bit and stays in tolerancePercent.
    importFlags |= static_cast<uint16_t>(ImportFlagsFromChoices(metricsChoice, kerningChoice, otherChoice));
    accept();
}

CQuickOpenDlg::CQuickOpenDlg(QWidget* parent) : QDialog(parent), m_table(QuickOpenTable())
{
    setWindowTitle(QStringLiteral("Attention!"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("Do you want to restore the quick-saved metrics and kerning?"), this));
    auto* page = new QWidget(this);
    m_table.Build(page, *this);
    column->addWidget(page);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&Yes"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&No"), QDialogButtonBox::RejectRole);
    column->addWidget(buttons);
    // accept is virtual, so this connection reaches the override below, which saves the box before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QCheckBox* CQuickOpenDlg::QuickSaveBox() const { return Row<QCheckBox>(Form(), IDC_QUICK_SAVE_FIRST); }
QLabel* CQuickOpenDlg::ElapsedLabel() const { return Row<QLabel>(Form(), IDC_QUICK_ELAPSED); }

void CQuickOpenDlg::OnInitDialog() { m_table.Load(*this, *this); }

void CQuickOpenDlg::accept()
{
    // Nothing on the dialog refuses a value.
    m_table.Save(*this, *this);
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
    // Created without a parent; addLayout hands it to the column, which then owns it.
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
    // reject ends with QDialog::Rejected, which is 0, as closing with Escape does; IDCANCEL_RESULT
    // is used here as the button's object name. A caller should test for the two continue codes
    // and take another result as a cancel.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    CentreOnDesktop(this);
}

}  // namespace morvane
