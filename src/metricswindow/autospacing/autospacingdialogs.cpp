/*
 * Asks the user for the settings of automatic metrics, automatic kerning and a kerning reset. The
 * caller fills in the inputs, such as the base width and the starting scope or choice, and calls
 * DoModal, which loads the controls from the dialog's fields and then runs it. OK reads the
 * controls back; a number that cannot be read keeps the dialog open. The two generation dialogs
 * then turn list positions into the parameters the runs take, while the reset dialog leaves its
 * plain fields. Callers should use the answers only after Accepted.
 */
#include "metricswindow/autospacing/autospacingdialogs.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "metrics/autospacingruns.h"
#include "metricswindow/dialogfields.h"
#include "model/options.h"
#include "model/programfolder.h"
#include "platform/controls.h"
#include "platform/modal.h"

namespace morvane {

namespace {

// Runs an action whenever the watched control takes the keyboard focus.
class CFocusAction : public QObject {
public:
    // The watched control becomes the parent, so Qt deletes the filter together with it.
    CFocusAction(QWidget* watched, std::function<void()> action) : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && m_action)
            m_action();
        // False lets the event go on to the control, which still takes the focus as usual.
        return false;
    }

private:
    std::function<void()> m_action;
};

CComboBoxCtrl* MakeCombo(QWidget* parent, int32_t id, std::initializer_list<const char*> texts)
{
    // Owned by its parent widget, so the dialogs keep plain pointers and delete nothing.
    auto* combo = new CComboBoxCtrl(id, false, parent);
    for (const char* text : texts)
        combo->AddString(text);
    return combo;
}

// The order has to match the divisor tables, since the list position is the table index; "Custom"
// comes last and has no divisor.
const std::initializer_list<const char*> kWhiteSpaceTexts = {"Very little", "Little", "Medium",
                                                             "Much",        "Very much", "Custom"};

// The side or white space of a white-space choice: base / the table's
// divisor, or the custom value for "Custom".
int32_t SpaceOfChoice(int32_t base, const int32_t (&divisors)[kSpacingChoices], int32_t choice, int32_t custom)
{
    // No selection (-1) counts as custom too. The custom value is taken as it is, while the other
    // branch divides whole numbers and drops the fraction: a base of 700 with a divisor of 8 would
    // give 87.
    if (choice < 0 || choice >= kSpacingChoices)
        return custom;
    return base / divisors[choice];
}

double InflateOfChoice(int32_t choice)
{
    // Clamped so that a list without selection (-1) takes the first entry and does not read
    // outside the table.
    return kInflateChoices[std::clamp(choice, 0, kSpacingChoices - 1)];
}

// The keep tolerance of a keep choice: the percent as a fraction for choice 1.
double KeepTolerance(int32_t keepChoice, uint32_t keepPercent)
{
    // With choice 1, 15 percent becomes 0.15; another choice gives 0.0 whatever the percent edit
    // holds.
    return keepChoice == 1 ? static_cast<double>(keepPercent) / 100.0 : 0.0;
}

// A number edit's value; false (the edit focused) when it holds no whole
// number, or a negative one where only unsigned ones go.
bool ReadEdit(CEditBox* edit, bool isUnsigned, int32_t& value)
{
    const std::optional<int32_t> parsed = ParseDialogInt(edit->GetWindowText());
    // Refusal returns before value is written, so the caller's number survives bad input.
    if (!parsed || (isUnsigned && *parsed < 0)) {
        CDialogFields::Refuse(edit);
        return false;
    }
    value = *parsed;
    return true;
}

bool ReadUnsigned(CEditBox* edit, uint32_t& value)
{
    int32_t number = 0;
    if (!ReadEdit(edit, true, number))
        return false;
    // The number is known not to be negative here, so the cast keeps its value.
    value = static_cast<uint32_t>(number);
    return true;
}

}  // namespace

// ---- Shared --------------------------------------------------------------------------

CSpacingDialog::CSpacingDialog(QWidget* parent, const char* title) : QDialog(parent)
{
    setWindowTitle(QString::fromLatin1(title));
}

int CSpacingDialog::DoModal()
{
    // The controls are filled before the dialog runs; the call is virtual, so the derived dialog's
    // own setup is what happens here.
    OnInitDialog();
    return ModalUi().RunDialog(*this);
}

// The derived dialogs load their controls with UpdateData(false) and then call this one to size
// and place themselves.
void CSpacingDialog::OnInitDialog() { CentreOnDesktop(); }

void CSpacingDialog::AddButtons()
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes to the dialog's OnOK and not straight to accept, so the input can be checked first;
    // Cancel rejects without reading anything.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Uses the dialog's layout, so a constructor has to create the outer layout before it calls
    // AddButtons.
    layout()->addWidget(buttons);
}

void CSpacingDialog::OnFocus(QWidget* control, std::function<void()> action)
{
    // Not leaked: the filter makes the control its parent.
    new CFocusAction(control, std::move(action));
}

bool CSpacingDialog::ReadNumber(CEditBox* edit, bool isUnsigned, int32_t& value)
{
    return ReadEdit(edit, isUnsigned, value);
}

void CSpacingDialog::WriteNumber(CEditBox* edit, int32_t value) { edit->SetWindowText(std::to_string(value)); }

void CSpacingDialog::CentreOnDesktop()
{
    // Sized first, because the position below depends on the final width and height.
    adjustSize();
    const QScreen* screen = QApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desktop = screen->availableGeometry();
    // With a desktop of 1920 by 1040 at the origin and a dialog of 400 by 300, the centres (959,
    // 519) and (199, 149) put the corner at (760, 370).
    move(desktop.center() - rect().center());
}

// ---- Automatic Metrics ---------------------------------------------------------------

CAutoMetricsDlg::CAutoMetricsDlg(QWidget* parent) : CSpacingDialog(parent, "Automatic Metrics Generation")
{
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    areaCombo = MakeCombo(this, IDC_AM_AREA,
                          {"Current character only", "All characters in current string", "Whole font"});
    whiteSpaceCombo = MakeCombo(this, IDC_AM_WHITE_SPACE, kWhiteSpaceTexts);
    customLeftEdit = new CEditBox(IDC_AM_CUSTOM_LEFT, this);
    customRightEdit = new CEditBox(IDC_AM_CUSTOM_RIGHT, this);
    inflateCombo = MakeCombo(this, IDC_AM_INFLATE, {"Very little", "Little", "Medium", "Much", "Very much"});
    keepCombo = MakeCombo(this, IDC_AM_KEEP, {"Never", "If new metrics will differ not more than"});
    keepPercentEdit = new CEditBox(IDC_AM_KEEP_PERCENT, this);
    // The row number is advanced by the last widget added to a row, so another widget for the same
    // row has to go before that one.
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Apply to:"), this), row, 0);
    grid->addWidget(areaCombo, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("White space:"), this), row, 0);
    grid->addWidget(whiteSpaceCombo, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Custom left:"), this), row, 0);
    grid->addWidget(customLeftEdit, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("right:"), this), row, 2);
    grid->addWidget(customRightEdit, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Inflate:"), this), row, 0);
    grid->addWidget(inflateCombo, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Keep old metrics:"), this), row, 0);
    grid->addWidget(keepCombo, row, 1, 1, 2);
    grid->addWidget(keepPercentEdit, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), row++, 4);
    AddButtons();
    // The custom numbers count only while "Custom" is selected, so entering either edit selects
    // it; otherwise a typed number would have no effect.
    OnFocus(customLeftEdit, [this] { whiteSpaceCombo->SetCurSel(kCustomSpacingChoice); });
    OnFocus(customRightEdit, [this] { whiteSpaceCombo->SetCurSel(kCustomSpacingChoice); });
    // The percent likewise counts only with the second keep entry, which is selected here.
    OnFocus(keepPercentEdit, [this] { keepCombo->SetCurSel(1); });
}

namespace {

// The custom sides and the keep percent, kept in the options.
constexpr auto AutoMetricsOptions()
{
    using D = CAutoMetricsDlg;
    using O = CProgramOptions;
    // Pairs each dialog field with its option; the list choices are not among them and start from
    // the dialog's own values.
    return MakeOptionGroup(OptionLink{&D::customLeft, &O::autoMetricsLeft},
                           OptionLink{&D::customRight, &O::autoMetricsRight},
                           OptionLink{&D::keepPercent, &O::autoMetricsClose});
}

}  // namespace

void CAutoMetricsDlg::OnInitDialog()
{
    // Kept apart because OnOK replaces result, and the incoming scope is still needed there to
    // turn the list position into a code.
    m_scopeInput = result.scope;
    // Without a current glyph the first entry goes and the rest move up by one: position 1 is then
    // the whole font, and OnOK computes 2 + 1 = 3.
    if (m_scopeInput != kScopeCurrent)
        areaCombo->removeItem(0);
    areaChoice = 0;
    // Has to precede UpdateData(false), which copies these fields into the edits.
    AutoMetricsOptions().ReadInto(g_Options, *this);
    UpdateData(false);
    CSpacingDialog::OnInitDialog();
}

bool CAutoMetricsDlg::UpdateData(bool save)
{
    // False moves the fields into the controls, true moves the controls into the fields.
    if (!save) {
        areaCombo->SetCurSel(areaChoice);
        whiteSpaceCombo->SetCurSel(whiteSpaceChoice);
        inflateCombo->SetCurSel(inflateChoice);
        keepCombo->SetCurSel(keepChoice);
        WriteNumber(customLeftEdit, customLeft);
        WriteNumber(customRightEdit, customRight);
        WriteNumber(keepPercentEdit, static_cast<int32_t>(keepPercent));
        return true;
    }
    // Read into locals first, so one bad number leaves the dialog's fields as they were. The test
    // stops at the first bad edit, which is the one that gets the focus.
    int32_t left = 0, right = 0;
    uint32_t percent = 0;
    if (!ReadNumber(customLeftEdit, false, left) || !ReadNumber(customRightEdit, false, right) ||
        !ReadUnsigned(keepPercentEdit, percent))
        return false;
    customLeft = left;
    customRight = right;
    keepPercent = percent;
    areaChoice = areaCombo->GetCurSel();
    whiteSpaceChoice = whiteSpaceCombo->GetCurSel();
    inflateChoice = inflateCombo->GetCurSel();
    keepChoice = keepCombo->GetCurSel();
    return true;
}

void CAutoMetricsDlg::OnOK()
{
    // A refused number leaves the dialog open with its old result.
    if (!UpdateData(true))
        return;
    // Starts from fresh parameters, which also wipes the incoming scope.
    result = AutoMetricsParams();
    const int32_t spacingBase = SpacingBase(base);
    // Both sides follow the same white-space choice; they can differ only through the custom
    // numbers.
    result.leftSpace = SpaceOfChoice(spacingBase, kMetricsSpaceDivisors, whiteSpaceChoice, customLeft);
    result.rightSpace = SpaceOfChoice(spacingBase, kMetricsSpaceDivisors, whiteSpaceChoice, customRight);
    result.keepTolerance = KeepTolerance(keepChoice, keepPercent);
    result.inflate = InflateOfChoice(inflateChoice);
    // The codes stay 1 current glyph, 2 string, 3 whole font whether or not
    // the first entry was removed.
    result.scope = static_cast<uint16_t>((m_scopeInput == kScopeCurrent ? 1 : 2) + std::max(0, areaChoice));
    accept();
}

// ---- Automatic Kerning ---------------------------------------------------------------

CAutoKerningDlg::CAutoKerningDlg(QWidget* parent) : CSpacingDialog(parent, "Automatic Kerning Generation")
{
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    areaCombo = MakeCombo(this, IDC_AK_AREA,
                          {"Current pair only", "All pairs in the current string", "All pairs in the following list"});
    // Left empty here; OnInitDialog fills it with the lists found in the program folder.
    pairsListCombo = new CComboBoxCtrl(IDC_AK_PAIRS_LIST, false, this);
    whiteSpaceCombo = MakeCombo(this, IDC_AK_WHITE_SPACE, kWhiteSpaceTexts);
    customWhiteSpaceEdit = new CEditBox(IDC_AK_CUSTOM_WHITE, this);
    keepCombo = MakeCombo(this, IDC_AK_KEEP, {"Never", "If new value will differ not more than"});
    keepPercentEdit = new CEditBox(IDC_AK_KEEP_PERCENT, this);
    allowPositiveCheck = new QCheckBox(QStringLiteral("Allow positive kerning"), this);
    maximumPairsEdit = new CEditBox(IDC_AK_MAXIMUM_PAIRS, this);
    minimumValueEdit = new CEditBox(IDC_AK_MINIMUM_VALUE, this);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Apply to:"), this), row, 0);
    grid->addWidget(areaCombo, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Pairs list:"), this), row, 0);
    grid->addWidget(pairsListCombo, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("White space:"), this), row, 0);
    grid->addWidget(whiteSpaceCombo, row, 1, 1, 2);
    grid->addWidget(customWhiteSpaceEdit, row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Keep old values:"), this), row, 0);
    grid->addWidget(keepCombo, row, 1, 1, 2);
    grid->addWidget(keepPercentEdit, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), row++, 4);
    grid->addWidget(allowPositiveCheck, row++, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Maximum pairs:"), this), row, 0);
    grid->addWidget(maximumPairsEdit, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Minimum value:"), this), row, 0);
    grid->addWidget(minimumValueEdit, row++, 1);
    AddButtons();
    OnFocus(customWhiteSpaceEdit, [this] { whiteSpaceCombo->SetCurSel(kCustomSpacingChoice); });
    OnFocus(keepPercentEdit, [this] { keepCombo->SetCurSel(1); });
    // Picks the entry for the pairs list, at position 2, or 1 once the first entry is gone. The
    // count is read when the focus arrives, not when the handler is made.
    OnFocus(pairsListCombo, [this] { areaCombo->SetCurSel(2 - removed); });
}

void CAutoKerningDlg::OnInitDialog()
{
    // Counts the entries taken from the front of the area list; the focus handler, the removal
    // below and OnOK all correct their positions by it.
    removed = 0;
    if (result.scope != kScopeCurrent) {
        removed = 1;
        areaCombo->removeItem(0);
    }
    UpdateData(false);
    CSpacingDialog::OnInitDialog();
    // The paths and the combo's rows are filled side by side, so a row number is also the index of
    // its path, which the caller relies on to find the file.
    pairsListPaths.clear();
    pairsListCombo->ResetContent();
    for (const PairsList& list : FindPairsLists(g_ProgramFolder)) {
        pairsListCombo->AddString(list.name);
        pairsListPaths.push_back(list.path);
    }
    // The earlier UpdateData(false) met an empty combo, so the first list is selected again now
    // that there are rows.
    if (!pairsListPaths.empty()) {
        pairsListChoice = 0;
        pairsListCombo->SetCurSel(0);
    }
    // A disabled combo takes no focus, so its handler cannot select the area entry that is removed
    // below.
    pairsListCombo->setEnabled(!pairsListPaths.empty());
    // Without lists that area cannot be offered. Its entry is the last one, at position 2 or 1, so
    // the positions before it do not move.
    if (pairsListPaths.empty())
        areaCombo->removeItem(2 - removed);
}

bool CAutoKerningDlg::UpdateData(bool save)
{
    if (!save) {
        whiteSpaceCombo->SetCurSel(whiteSpaceChoice);
        areaCombo->SetCurSel(areaChoice);
        keepCombo->SetCurSel(keepChoice);
        pairsListCombo->SetCurSel(pairsListChoice);
        allowPositiveCheck->setChecked(allowPositive != 0);
        WriteNumber(maximumPairsEdit, static_cast<int32_t>(maximumPairs));
        WriteNumber(minimumValueEdit, static_cast<int32_t>(minimumValue));
        WriteNumber(keepPercentEdit, static_cast<int32_t>(keepPercent));
        WriteNumber(customWhiteSpaceEdit, customWhiteSpace);
        return true;
    }
    // As in the metrics dialog, the four numbers must be readable before a single field changes.
    uint32_t maximum = 0, minimumNumber = 0, percent = 0;
    int32_t custom = 0;
    if (!ReadUnsigned(maximumPairsEdit, maximum) || !ReadUnsigned(minimumValueEdit, minimumNumber) ||
        !ReadUnsigned(keepPercentEdit, percent) || !ReadNumber(customWhiteSpaceEdit, false, custom))
        return false;
    maximumPairs = maximum;
    minimumValue = minimumNumber;
    keepPercent = percent;
    customWhiteSpace = custom;
    allowPositive = allowPositiveCheck->isChecked() ? 1 : 0;
    whiteSpaceChoice = whiteSpaceCombo->GetCurSel();
    areaChoice = areaCombo->GetCurSel();
    keepChoice = keepCombo->GetCurSel();
    pairsListChoice = pairsListCombo->GetCurSel();
    return true;
}

void CAutoKerningDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    result = AutoKerningParams();
    result.whiteSpace = SpaceOfChoice(SpacingBase(base), kKerningSpaceDivisors, whiteSpaceChoice, customWhiteSpace);
    result.keepTolerance = KeepTolerance(keepChoice, keepPercent);
    // Turns the position back into a code: with the first entry removed, position 1 gives 1 + 1 +
    // 1 = 3, the same as position 2 with it present. No selection counts as position 0.
    result.scope = static_cast<uint16_t>(std::max(0, areaChoice) + removed + 1);
    // A row number, not a path; the caller looks it up in pairsListPaths and checks the range
    // itself.
    result.pairsList = pairsListChoice;
    // Capped before the cast so that a large unsigned number cannot turn negative.
    result.maximumPairs = static_cast<int32_t>(std::min<uint32_t>(maximumPairs, INT32_MAX));
    result.allowPositive = allowPositive;
    result.minimumValue = static_cast<int32_t>(std::min<uint32_t>(minimumValue, INT32_MAX));
    accept();
}

// ---- Reset Kerning -------------------------------------------------------------------

CResetKerningDlg::CResetKerningDlg(QWidget* parent) : CSpacingDialog(parent, "Reset Kerning")
{
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    // The order is fixed by the reset codes: the index of a text is its button, its grid row and
    // the value choice takes.
    const char* texts[6] = {"Reset kerning for the &current pair",
                            "Reset kerning for all &pairs in the string",
                            "Reset kerning for all c&haracters in the string",
                            "&Limit the number of kerning pairs to",
                            "&Delete all pairs that are less than",
                            "Completely reset kerning in the current &font"};
    for (int i = 0; i < 6; ++i) {
        // Buttons with the same parent exclude one another in Qt, so checking one clears the
        // others.
        radios[i] = new QRadioButton(QString::fromLatin1(texts[i]), this);
        grid->addWidget(radios[i], i, 0);
    }
    pairLimitEdit = new CEditBox(IDC_RK_PAIR_LIMIT, this);
    minimumEdit = new CEditBox(IDC_RK_MINIMUM, this);
    // Rows 3 and 4 put the edits beside the limit and the minimum buttons they belong to.
    grid->addWidget(pairLimitEdit, 3, 1);
    grid->addWidget(minimumEdit, 4, 1);
    AddButtons();
    // Entering a number's edit also checks its button, so the number typed is the one that gets
    // used.
    OnFocus(pairLimitEdit, [this] { radios[kResetLimitPairs]->setChecked(true); });
    OnFocus(minimumEdit, [this] { radios[kResetSmallPairs]->setChecked(true); });
}

void CResetKerningDlg::OnInitDialog()
{
    UpdateData(false);
    // The choice is still the caller's here. A caller without a current pair passes another one,
    // and the first button is then greyed out.
    radios[kResetCurrentPair]->setEnabled(choice == kResetCurrentPair);
    CSpacingDialog::OnInitDialog();
}

bool CResetKerningDlg::UpdateData(bool save)
{
    if (!save) {
        for (int i = 0; i < 6; ++i)
            radios[i]->setChecked(i == choice);
        WriteNumber(pairLimitEdit, static_cast<int32_t>(pairLimit));
        WriteNumber(minimumEdit, static_cast<int32_t>(minimum));
        return true;
    }
    // Both edits are read whichever button is checked, so a bad number in an unused one also keeps
    // the dialog open.
    uint32_t limit = 0, smallest = 0;
    if (!ReadUnsigned(pairLimitEdit, limit) || !ReadUnsigned(minimumEdit, smallest))
        return false;
    pairLimit = limit;
    minimum = smallest;
    // Stays -1 when no button is checked, which the command answers by doing nothing.
    choice = -1;
    for (int i = 0; i < 6; ++i)
        if (radios[i]->isChecked())
            choice = i;
    return true;
}

void CResetKerningDlg::OnOK()
{
    // There is no result to build: the caller reads choice, pairLimit and minimum straight from
    // the dialog.
    if (UpdateData(true))
        accept();
}

}  // namespace morvane
