#include "app/optionssheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "shell/messages.h"
#include "app/msgbox.h"
#include "model/profile.h"
#include "platform/gdi.h"
#include "platform/modal.h"

namespace morvane {

namespace {

QLineEdit* NumberEdit(QWidget* parent, int id) { return WithControlId(new QLineEdit(parent), id); }

void SetCheck(QCheckBox* box, int32_t value) { box->setChecked(value != 0); }

// The chart fonts are picked with the platform's font dialog; the character
// set has no counterpart there and stays as it was.
QFont QFontFromLogFont(const LOGFONT& font)
{
    QFont q(AnsiToQString(std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof(font.lfFaceName)))));
    if (font.lfHeight != 0)
        q.setPixelSize(std::abs(font.lfHeight));
    if (font.lfWeight > 0)
        q.setWeight(static_cast<QFont::Weight>(std::clamp(font.lfWeight, 100, 900)));
    q.setItalic(font.lfItalic != 0);
    q.setUnderline(font.lfUnderline != 0);
    q.setStrikeOut(font.lfStrikeOut != 0);
    return q;
}

void LogFontFromQFont(const QFont& q, LOGFONT& font)
{
    SetFaceName(font, QStringToAnsi(q.family()));
    if (q.pixelSize() > 0)
        font.lfHeight = -q.pixelSize();
    else if (q.pointSizeF() > 0)
        font.lfHeight = -static_cast<int32_t>(std::ceil(q.pointSizeF() * 96.0 / 72.0 - 0.5));
    font.lfWeight = static_cast<int32_t>(q.weight());
    font.lfItalic = q.italic() ? 255 : 0;
    font.lfUnderline = q.underline() ? 1 : 0;
    font.lfStrikeOut = q.strikeOut() ? 1 : 0;
}

}  // namespace

// --- Font chart page ---------------------------------------------------------------

CFontChartOptionsPage::CFontChartOptionsPage(const CFontChartOptions& options)
    : CPropertyPage("Font Window"),
      m_sampleSize(options.sampleSize),
      m_showCaptions(options.showCaptions),
      m_captionFont(options.captionFont),
      m_captionMode(options.captionMode),
      m_showTemplate(options.showTemplate),
      m_templateFont(options.templateFont)
{
}

void CFontChartOptionsPage::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* sizeLabel = new QLabel(QStringLiteral("Each cell image should have &dimensions of"), this);
    layout->addWidget(sizeLabel);
    m_sizeCombo = WithControlId(new QComboBox(this), 1093);
    // With its control as buddy the label shows "d" as the key to it, not
    // the "&".
    sizeLabel->setBuddy(m_sizeCombo);
    m_sizeCombo->addItems({"16 x 16", "24 x 24", "32 x 32", "48 x 48", "64 x 64"});
    layout->addWidget(m_sizeCombo);

    auto* captionRow = new QHBoxLayout;
    m_captionCheck = WithControlId(new QCheckBox(QStringLiteral("Each cell should have a &caption"), this), 1090);
    m_captionFontButton = WithControlId(new QPushButton(QStringLiteral("Choose font"), this), 1091);
    captionRow->addWidget(m_captionCheck);
    captionRow->addWidget(m_captionFontButton);
    layout->addLayout(captionRow);
    auto* textRow = new QHBoxLayout;
    m_captionTextLabel = WithControlId(new QLabel(QStringLiteral("Caption te&xt:"), this), 1287);
    m_captionCombo = WithControlId(new QComboBox(this), 1285);
    m_captionCombo->addItems({"Name", "Decimal Code", "Hex Code", "Octal Code", "ANSI Character"});
    m_captionTextLabel->setBuddy(m_captionCombo);
    textRow->addWidget(m_captionTextLabel);
    textRow->addWidget(m_captionCombo);
    layout->addLayout(textRow);

    auto* templateRow = new QHBoxLayout;
    m_templateCheck = WithControlId(new QCheckBox(QStringLiteral("Empty cells should have a &template image"), this), 1089);
    m_templateFontButton = WithControlId(new QPushButton(QStringLiteral("Choose font"), this), 1092);
    templateRow->addWidget(m_templateCheck);
    templateRow->addWidget(m_templateFontButton);
    layout->addLayout(templateRow);
    layout->addStretch();

    connect(m_captionCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        EnableGroups();
    });
    connect(m_templateCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        EnableGroups();
    });
    connect(m_captionFontButton, &QPushButton::clicked, this, [this] { ChooseFont(m_captionFont); });
    connect(m_templateFontButton, &QPushButton::clicked, this, [this] { ChooseFont(m_templateFont); });
    // The controls are filled by the base; the groups follow the values.
    UpdateData(false);
    EnableGroups();
}

void CFontChartOptionsPage::EnableGroups()
{
    const bool captions = m_showCaptions != 0;
    m_captionFontButton->setEnabled(captions);
    m_captionTextLabel->setEnabled(captions);
    m_captionCombo->setEnabled(captions);
    m_templateFontButton->setEnabled(m_showTemplate != 0);
}

void CFontChartOptionsPage::ChooseFont(LOGFONT& font)
{
    std::optional<QFont> chosen = ModalUi().RunFontDialog(this, QFontFromLogFont(font), std::string());
    if (chosen)
        LogFontFromQFont(*chosen, font);
}

bool CFontChartOptionsPage::UpdateData(bool save)
{
    if (!IsInitialized() || m_sizeCombo == nullptr)
        return true;
    if (save) {
        m_sampleSize = std::max(0, m_sizeCombo->currentIndex());
        m_showCaptions = m_captionCheck->isChecked() ? 1 : 0;
        m_captionMode = std::max(0, m_captionCombo->currentIndex());
        m_showTemplate = m_templateCheck->isChecked() ? 1 : 0;
    } else {
        m_sizeCombo->setCurrentIndex(std::clamp(m_sampleSize, 0, 4));
        SetCheck(m_captionCheck, m_showCaptions);
        m_captionCombo->setCurrentIndex(std::clamp(m_captionMode, 0, 4));
        SetCheck(m_templateCheck, m_showTemplate);
    }
    return true;
}

void CFontChartOptionsPage::CopyTo(CFontChartOptions& options) const
{
    options.sampleSize = m_sampleSize;
    options.showCaptions = m_showCaptions;
    options.captionFont = m_captionFont;
    options.captionMode = m_captionMode;
    options.showTemplate = m_showTemplate;
    options.templateFont = m_templateFont;
}

// --- Glyph edit page ---------------------------------------------------------------

COptEditPage::COptEditPage(const CProgramOptions& options)
    : CPropertyPage("Glyph Edit"),
      m_gridX(options.editGridX),
      m_gridY(options.editGridY),
      m_snapGrid((options.paintStyle & PAINT_SNAP_GRID) != 0 ? 1 : 0),
      m_snapMargins((options.paintStyle & PAINT_SNAP_MARGINS) != 0 ? 1 : 0),
      m_fitAscender(options.fitAscender),
      m_fitDescender(options.fitDescender),
      m_correctOrientation((options.overlapMode & OVERLAP_CORRECT_ORIENTATION) != 0 ? 1 : 0),
      m_atmFill((options.overlapMode & OVERLAP_EVEN_ODD) != 0 ? 1 : 0)
{
}

void COptEditPage::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGroupBox(QStringLiteral("Grid/Margins"), this);
    auto* gridForm = new QFormLayout(grid);
    m_gridXEdit = NumberEdit(grid, 1251);
    m_gridYEdit = NumberEdit(grid, 1253);
    gridForm->addRow(QStringLiteral("&Horizontal:"), m_gridXEdit);
    gridForm->addRow(QStringLiteral("&Vertical:"), m_gridYEdit);
    m_snapGridCheck = WithControlId(new QCheckBox(QStringLiteral("Snap to &grid"), grid), 1266);
    m_snapMarginsCheck = WithControlId(new QCheckBox(QStringLiteral("Snap to &margins"), grid), 1264);
    gridForm->addRow(m_snapGridCheck);
    gridForm->addRow(m_snapMarginsCheck);
    layout->addWidget(grid);

    auto* fit = new QGroupBox(QStringLiteral("Vertical alignment"), this);
    auto* fitForm = new QFormLayout(fit);
    m_ascenderEdit = NumberEdit(fit, 1003);
    m_descenderEdit = NumberEdit(fit, 1004);
    fitForm->addRow(QStringLiteral("&Ascender:"), m_ascenderEdit);
    fitForm->addRow(QStringLiteral("&Descender:"), m_descenderEdit);
    layout->addWidget(fit);

    auto* overlap = new QGroupBox(QStringLiteral("Remove Overlap"), this);
    auto* overlapLayout = new QVBoxLayout(overlap);
    m_orientationCheck = WithControlId(new QCheckBox(QStringLiteral("Correct contours' &orientation"), overlap), 1118);
    m_atmRadio = WithControlId(new QRadioButton(QStringLiteral("A&TM fill mode"), overlap), 1120);
    m_postScriptRadio = WithControlId(new QRadioButton(QStringLiteral("&PostScript fill mode"), overlap), 1121);
    auto* fillGroup = new QButtonGroup(overlap);
    fillGroup->addButton(m_atmRadio);
    fillGroup->addButton(m_postScriptRadio);
    overlapLayout->addWidget(m_orientationCheck);
    overlapLayout->addWidget(m_atmRadio);
    overlapLayout->addWidget(m_postScriptRadio);
    layout->addWidget(overlap);
    layout->addStretch();
}

bool COptEditPage::UpdateData(bool save)
{
    if (!IsInitialized() || m_gridXEdit == nullptr)
        return true;
    if (!save) {
        SetText(m_gridXEdit, std::to_string(m_gridX));
        SetText(m_gridYEdit, std::to_string(m_gridY));
        SetCheck(m_snapGridCheck, m_snapGrid);
        SetCheck(m_snapMarginsCheck, m_snapMargins);
        SetText(m_ascenderEdit, std::to_string(m_fitAscender));
        SetText(m_descenderEdit, std::to_string(m_fitDescender));
        SetCheck(m_orientationCheck, m_correctOrientation);
        (m_atmFill != 0 ? m_atmRadio : m_postScriptRadio)->setChecked(true);
        return true;
    }
    int32_t gridX = 0, gridY = 0, ascender = 0, descender = 0;
    if (!ReadInt(m_gridXEdit, gridX, INT16_MIN, INT16_MAX) || !ReadInt(m_gridYEdit, gridY, INT16_MIN, INT16_MAX) ||
        !ReadInt(m_ascenderEdit, ascender) || !ReadInt(m_descenderEdit, descender))
        return false;
    m_gridX = gridX;
    m_gridY = gridY;
    m_fitAscender = ascender;
    m_fitDescender = descender;
    m_snapGrid = m_snapGridCheck->isChecked() ? 1 : 0;
    m_snapMargins = m_snapMarginsCheck->isChecked() ? 1 : 0;
    m_correctOrientation = m_orientationCheck->isChecked() ? 1 : 0;
    m_atmFill = m_atmRadio->isChecked() ? 1 : 0;
    return true;
}

void COptEditPage::CopyTo(CProgramOptions& options) const
{
    options.editGridX = static_cast<int16_t>(m_gridX);
    options.editGridY = static_cast<int16_t>(m_gridY);
    int32_t paint = options.paintStyle & ~(PAINT_SNAP_GRID | PAINT_SNAP_MARGINS);
    if (m_snapGrid != 0)
        paint |= PAINT_SNAP_GRID;
    if (m_snapMargins != 0)
        paint |= PAINT_SNAP_MARGINS;
    options.paintStyle = paint;
    options.fitAscender = m_fitAscender;
    options.fitDescender = m_fitDescender;
    options.overlapMode = static_cast<uint16_t>((m_atmFill != 0 ? OVERLAP_EVEN_ODD : 0) |
                                                (m_correctOrientation != 0 ? OVERLAP_CORRECT_ORIENTATION : 0));
}

// --- Autohinting page --------------------------------------------------------------

COptHintsPage::COptHintsPage(const CProgramOptions& options)
    : CPropertyPage("Autohinting"),
      m_minHWidth(options.autohintingMinHWidth),
      m_maxHWidth(options.autohintingMaxHWidth),
      m_minVWidth(options.autohintingMinVWidth),
      m_maxVWidth(options.autohintingMaxVWidth),
      m_minHLen(options.autohintingMinHLen),
      m_minVLen(options.autohintingMinVLen),
      m_hRatio(options.autohintingHRatio),
      m_vRatio(options.autohintingVRatio),
      m_removeHints(options.autohintingRemoveHints),
      m_tteHint(options.tteHint),
      m_tteKeep(options.tteKeep),
      m_tteAutohint(options.tteAutohint)
{
}

void COptHintsPage::OnInitDialog()
{
    auto* layout = new QVBoxLayout(this);
    auto* limits = new QGroupBox(QStringLiteral("Width limits"), this);
    auto* grid = new QGridLayout(limits);
    grid->addWidget(new QLabel(QStringLiteral("MIN"), limits), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("MAX"), limits), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Min. length"), limits), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Horizontal hints:"), limits), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Vertical hints:"), limits), 2, 0);
    m_minHWidthEdit = NumberEdit(limits, 1254);
    m_maxHWidthEdit = NumberEdit(limits, 1257);
    m_minHLenEdit = NumberEdit(limits, 1006);
    m_minVWidthEdit = NumberEdit(limits, 1255);
    m_maxVWidthEdit = NumberEdit(limits, 1258);
    m_minVLenEdit = NumberEdit(limits, 1007);
    grid->addWidget(m_minHWidthEdit, 1, 1);
    grid->addWidget(m_maxHWidthEdit, 1, 2);
    grid->addWidget(m_minHLenEdit, 1, 3);
    grid->addWidget(m_minVWidthEdit, 2, 1);
    grid->addWidget(m_maxVWidthEdit, 2, 2);
    grid->addWidget(m_minVLenEdit, 2, 3);
    layout->addWidget(limits);

    auto* ratio = new QGroupBox(QStringLiteral("Minimal length/width aspect ratio:"), this);
    auto* ratioForm = new QFormLayout(ratio);
    m_hRatioEdit = NumberEdit(ratio, 1008);
    m_vRatioEdit = NumberEdit(ratio, 1009);
    ratioForm->addRow(QStringLiteral("H:"), m_hRatioEdit);
    ratioForm->addRow(QStringLiteral("V:"), m_vRatioEdit);
    layout->addWidget(ratio);
    m_removeHintsCheck =
        WithControlId(new QCheckBox(QStringLiteral("Remove all existing hints before autohinting"), this), 1111);
    layout->addWidget(m_removeHintsCheck);

    auto* tt = new QGroupBox(QStringLiteral("TrueType Hinting"), this);
    auto* ttLayout = new QVBoxLayout(tt);
    m_tteHintCheck = WithControlId(new QCheckBox(QStringLiteral("Export hinted TrueType fonts"), tt), 1341);
    m_tteKeepCheck = WithControlId(new QCheckBox(QStringLiteral("&Keep existing TrueType instructions"), tt), 1339);
    m_tteAutohintCheck = WithControlId(new QCheckBox(QStringLiteral("&Autohint unhinted characters"), tt), 1340);
    ttLayout->addWidget(m_tteHintCheck);
    ttLayout->addWidget(m_tteKeepCheck);
    ttLayout->addWidget(m_tteAutohintCheck);
    layout->addWidget(tt);
    layout->addStretch();

    connect(m_tteHintCheck, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        EnableTrueTypeGroup();
    });
    UpdateData(false);
    EnableTrueTypeGroup();
}

void COptHintsPage::EnableTrueTypeGroup()
{
    const bool on = m_tteHintCheck->isChecked();
    m_tteKeepCheck->setEnabled(on);
    m_tteAutohintCheck->setEnabled(on);
}

bool COptHintsPage::UpdateData(bool save)
{
    if (!IsInitialized() || m_minHWidthEdit == nullptr)
        return true;
    if (!save) {
        SetText(m_minHWidthEdit, std::to_string(m_minHWidth));
        SetText(m_maxHWidthEdit, std::to_string(m_maxHWidth));
        SetText(m_minVWidthEdit, std::to_string(m_minVWidth));
        SetText(m_maxVWidthEdit, std::to_string(m_maxVWidth));
        SetText(m_minHLenEdit, std::to_string(m_minHLen));
        SetText(m_minVLenEdit, std::to_string(m_minVLen));
        SetText(m_hRatioEdit, FormatDouble(m_hRatio));
        SetText(m_vRatioEdit, FormatDouble(m_vRatio));
        SetCheck(m_removeHintsCheck, m_removeHints);
        SetCheck(m_tteHintCheck, m_tteHint);
        SetCheck(m_tteKeepCheck, m_tteKeep);
        SetCheck(m_tteAutohintCheck, m_tteAutohint);
        return true;
    }
    int32_t minHW = 0, maxHW = 0, minVW = 0, maxVW = 0, minHL = 0, minVL = 0;
    double h = 0.0, v = 0.0;
    if (!ReadInt(m_minHWidthEdit, minHW) || !ReadInt(m_maxHWidthEdit, maxHW) || !ReadInt(m_minVWidthEdit, minVW) ||
        !ReadInt(m_maxVWidthEdit, maxVW) || !ReadInt(m_minHLenEdit, minHL) || !ReadInt(m_minVLenEdit, minVL) ||
        !ReadDouble(m_hRatioEdit, h, 0.0, 1000.0) || !ReadDouble(m_vRatioEdit, v, 0.0, 1000.0))
        return false;
    m_minHWidth = minHW;
    m_maxHWidth = maxHW;
    m_minVWidth = minVW;
    m_maxVWidth = maxVW;
    m_minHLen = minHL;
    m_minVLen = minVL;
    m_hRatio = h;
    m_vRatio = v;
    m_removeHints = m_removeHintsCheck->isChecked() ? 1 : 0;
    m_tteHint = m_tteHintCheck->isChecked() ? 1 : 0;
    m_tteKeep = m_tteKeepCheck->isChecked() ? 1 : 0;
    m_tteAutohint = m_tteAutohintCheck->isChecked() ? 1 : 0;
    return true;
}

void COptHintsPage::CopyTo(CProgramOptions& options) const
{
    options.autohintingMinHWidth = m_minHWidth;
    options.autohintingMaxHWidth = m_maxHWidth;
    options.autohintingMinVWidth = m_minVWidth;
    options.autohintingMaxVWidth = m_maxVWidth;
    options.autohintingMinHLen = m_minHLen;
    options.autohintingMinVLen = m_minVLen;
    options.autohintingHRatio = m_hRatio;
    options.autohintingVRatio = m_vRatio;
    options.autohintingRemoveHints = m_removeHints;
    options.tteHint = m_tteHint;
    options.tteKeep = m_tteKeep;
    options.tteAutohint = m_tteAutohint;
}

// --- The sheet -----------------------------------------------------------------------

COptionsSheet::COptionsSheet(CFontChartOptions& chartOptions)
    : CPropertySheet("Options", nullptr, chartOptions.lastPage),
      m_chartOptions(chartOptions),
      m_chartPage(new CFontChartOptionsPage(chartOptions)),
      m_editPage(new COptEditPage(g_Options)),
      m_hintsPage(new COptHintsPage(g_Options))
{
    AddPage(m_chartPage);
    AddPage(m_editPage);
    AddPage(m_hintsPage);
}

void COptionsSheet::OnOkCommand()
{
    m_okPage = GetActiveIndex();
    CPropertySheet::OnOkCommand();
}

int COptionsSheet::DoModal()
{
    const int answer = CPropertySheet::DoModal();
    if (answer != IDOK)
        return answer;
    // The page active at OK is where the sheet opens next time.
    m_chartOptions.lastPage = m_okPage;
    m_chartPage->CopyTo(m_chartOptions);
    m_editPage->CopyTo(g_Options);
    m_hintsPage->CopyTo(g_Options);
    return answer;
}

int RunPreferences(QWidget* mainWindow, CFontChartOptions& chartOptions, IProfile* profile,
                   const PreferencesHost& host)
{
    const bool canvas = host.canvasToOptions ? host.canvasToOptions() : false;
    int answer = IDCANCEL;
    {
        COptionsSheet sheet(chartOptions);
        answer = sheet.DoModal();
    }
    if (answer != IDOK)
        return answer;
    if (host.resetNamePattern)
        host.resetNamePattern();
    if (canvas && host.optionsToCanvas)
        host.optionsToCanvas();
    if (profile != nullptr) {
        g_Options.Save(*profile);
        chartOptions.Save(*profile, kOptionsSection);
    }
    SendMessageToDescendants(mainWindow, WM_OPTIONSCHANGED, 0, 0);
    return answer;
}

}  // namespace morvane
