#include "app/fontinfo.h"

#include <cstring>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/msgbox.h"
#include "app/strings.h"
#include "model/font.h"
#include "model/profile.h"
#include "platform/gdi.h"

namespace morvane {

namespace {

QComboBox* EditableCombo(QWidget* parent, int id, const std::vector<std::string>& items)
{
    auto* combo = WithControlId(new QComboBox(parent), id);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& item : items)
        combo->addItem(AnsiToQString(item));
    return combo;
}

std::string ComboText(const QComboBox* combo) { return QStringToAnsi(combo->currentText()); }

void SetComboText(QComboBox* combo, const std::string& text)
{
    const QString q = AnsiToQString(text);
    if (combo->currentText() != q)
        combo->setEditText(q);
}

// Multi-line fields keep their line breaks as carriage return and line feed
// in the font, as the font's notices carry them.
std::string PlainText(const QPlainTextEdit* edit)
{
    std::string text = QStringToAnsi(edit->toPlainText());
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void SetPlainText(QPlainTextEdit* edit, const std::string& text)
{
    std::string shown;
    for (char c : text) {
        if (c != '\r')
            shown += c;
    }
    const QString q = AnsiToQString(shown);
    if (edit->toPlainText() != q)
        edit->setPlainText(q);
}

void SetCheck(QCheckBox* box, int32_t value) { box->setChecked(value != 0); }

// A row of a page: the label (its mnemonic moving to the field), the field,
// and a button or box beside it.
void AddLabelledRow(QGridLayout& layout, int row, const char* label, QWidget* field, QWidget* extra = nullptr)
{
    auto* l = new QLabel(QString::fromUtf8(label), field->parentWidget());
    l->setBuddy(field);
    layout.addWidget(l, row, 0);
    layout.addWidget(field, row, 1);
    if (extra != nullptr)
        layout.addWidget(extra, row, 2);
}

const std::vector<std::string> kVendorChoices = {
    "AGFA", "ADBE", "APPL", "ALTS", "B&H",  "BERT", "BITS", "CANO", "DTC ", "ELSE", "EPSN", "GPI ", "HP  ", "IBM ", "IMPR",
    "KATF", "LANS", "LETR", "LINO", "LTRX", "MACR", "MONO", "MLGC", "MS  ", "PRFS", "QMSI", "SFUN", "SWFT", "URW ", "ZSFT"};

constexpr int32_t kMenuNameMaximum = 30;
constexpr int32_t kVendorMaximum = 6;

}  // namespace

// --- Edit notices and storing ----------------------------------------------------------

void CFontInfoPage::OnOK()
{
    if (m_font == nullptr || !IsModified())
        return;
    Store(*m_font);
    m_stored = true;
}

void CFontInfoPage::WatchEdits(QLineEdit* edit)
{
    connect(edit, &QLineEdit::textChanged, this, [this] { Edited(); });
}

void CFontInfoPage::WatchEdits(QPlainTextEdit* edit)
{
    connect(edit, &QPlainTextEdit::textChanged, this, [this] { Edited(); });
}

void CFontInfoPage::WatchEdits(QComboBox* combo)
{
    connect(combo, &QComboBox::currentTextChanged, this, [this] { Edited(); });
}

void CFontInfoPage::WatchEdits(QCheckBox* box)
{
    connect(box, &QCheckBox::toggled, this, [this] { Edited(); });
}

// --- Names ---------------------------------------------------------------------------

void CFI_Names::OnInitDialog()
{
    auto* layout = new QGridLayout(this);
    m_family = WithControlId(new QLineEdit(this), 1193);
    m_weight = EditableCombo(this, 1227, g_WeightChoices);
    m_italic = WithControlId(new QCheckBox(QStringLiteral("Font is &italic"), this), 1228);
    m_width = EditableCombo(this, 1229, g_WidthChoices);
    m_style = WithControlId(new QLineEdit(this), 1194);
    m_buildStyle = WithControlId(new QPushButton(QStringLiteral("Build &Style Name"), this), 1196);
    m_fontName = WithControlId(new QLineEdit(this), 1195);
    m_fullName = WithControlId(new QLineEdit(this), 1197);
    m_menuName = WithControlId(new QLineEdit(this), 1198);
    m_monospaced = WithControlId(new QCheckBox(QStringLiteral("Font is &monospaced"), this), 1120);
    m_symbol = WithControlId(new QCheckBox(QStringLiteral("Font has &Symbol encoding"), this), 1121);
    m_buildNames = WithControlId(new QPushButton(QStringLiteral("Build &Names records"), this), 1310);

    int row = 0;
    auto addRow = [&](const char* label, QWidget* field, QWidget* extra = nullptr) {
        AddLabelledRow(*layout, row++, label, field, extra);
    };
    addRow("F&amily Name:", m_family);
    addRow("W&eight:", m_weight, m_italic);
    addRow("Wi&dth:", m_width);
    addRow("S&tyle Name:", m_style, m_buildStyle);
    addRow("&Font Name:", m_fontName);
    addRow("F&ull Name:", m_fullName);
    addRow("&Menu Name:", m_menuName);
    layout->addWidget(m_monospaced, row++, 1);
    layout->addWidget(m_symbol, row++, 1);
    layout->addWidget(m_buildNames, row++, 1);
    layout->setRowStretch(row, 1);

    for (QLineEdit* e : {m_family, m_style, m_fontName, m_fullName, m_menuName})
        WatchEdits(e);
    WatchEdits(m_weight);
    WatchEdits(m_width);
    for (QCheckBox* b : {m_italic, m_monospaced, m_symbol})
        WatchEdits(b);
    connect(m_buildStyle, &QPushButton::clicked, this, [this] { OnBuildStyleName(); });
    connect(m_buildNames, &QPushButton::clicked, this, [this] { OnBuildNames(); });

    if (m_font == nullptr) {
        setEnabled(false);
        return;
    }
    LoadNames(*m_font, m_fields);
}

bool CFI_Names::UpdateData(bool save)
{
    if (!IsInitialized() || m_family == nullptr)
        return true;
    if (!save) {
        Filling filling(*this);
        SetText(m_family, m_fields.familyName);
        SetComboText(m_weight, m_fields.weight);
        SetCheck(m_italic, m_fields.italic);
        SetComboText(m_width, m_fields.width);
        SetText(m_style, m_fields.styleName);
        SetText(m_fontName, m_fields.fontName);
        SetText(m_fullName, m_fields.fullName);
        SetText(m_menuName, m_fields.menuName);
        SetCheck(m_monospaced, m_fields.monospaced);
        SetCheck(m_symbol, m_fields.symbol);
        return true;
    }
    std::string menu;
    if (!ReadText(m_menuName, menu, kMenuNameMaximum))
        return false;
    m_fields.familyName = Text(m_family);
    m_fields.weight = ComboText(m_weight);
    m_fields.italic = m_italic->isChecked() ? 1 : 0;
    m_fields.width = ComboText(m_width);
    m_fields.styleName = Text(m_style);
    m_fields.fontName = Text(m_fontName);
    m_fields.fullName = Text(m_fullName);
    m_fields.menuName = menu;
    m_fields.monospaced = m_monospaced->isChecked() ? 1 : 0;
    m_fields.symbol = m_symbol->isChecked() ? 1 : 0;
    return true;
}

void CFI_Names::OnBuildStyleName()
{
    SetModified();
    if (!UpdateData(true))
        return;
    m_fields.styleName = ComposeStyleName(m_fields);
    UpdateData(false);
}

void CFI_Names::OnBuildNames()
{
    if (m_font == nullptr)
        return;
    SetModified();
    if (!UpdateData(true))
        return;
    BuildNamesRecords(m_fields, m_font->MasterCount());
    UpdateData(false);
}

void CFI_Names::Store(CFontObject& font) { StoreNames(m_fields, font); }

// --- Copyright -----------------------------------------------------------------------

void CFI_Copyright::OnInitDialog()
{
    auto* layout = new QFormLayout(this);
    m_createdBy = WithControlId(new QLineEdit(this), 1199);
    m_year = WithControlId(new QLineEdit(this), 1201);
    m_copyright = WithControlId(new QPlainTextEdit(this), 1198);
    m_build = WithControlId(new QPushButton(QStringLiteral("B&uild Copyright record"), this), 1226);
    m_notice = WithControlId(new QPlainTextEdit(this), 1200);
    layout->addRow(QStringLiteral("Created &By:"), m_createdBy);
    layout->addRow(QStringLiteral("Creation &year:"), m_year);
    layout->addRow(QStringLiteral("&Copyright:"), m_copyright);
    layout->addRow(QString(), m_build);
    layout->addRow(QStringLiteral("&Notice:"), m_notice);

    WatchEdits(m_createdBy);
    WatchEdits(m_year);
    WatchEdits(m_copyright);
    WatchEdits(m_notice);
    connect(m_build, &QPushButton::clicked, this, [this] {
        SetModified();
        if (!UpdateData(true))
            return;
        m_fields.copyright = CopyrightRecord(m_fields.createdBy, m_fields.year);
        UpdateData(false);
    });
    if (m_font == nullptr) {
        setEnabled(false);
        return;
    }
    LoadCopyright(*m_font, m_fields);
}

bool CFI_Copyright::UpdateData(bool save)
{
    if (!IsInitialized() || m_createdBy == nullptr)
        return true;
    if (!save) {
        Filling filling(*this);
        SetText(m_createdBy, m_fields.createdBy);
        SetText(m_year, std::to_string(m_fields.year));
        SetPlainText(m_copyright, m_fields.copyright);
        SetPlainText(m_notice, m_fields.notice);
        return true;
    }
    uint32_t year = 0;
    if (!ReadUnsigned(m_year, year, 0xFFFF))
        return false;
    m_fields.year = year;
    m_fields.createdBy = Text(m_createdBy);
    m_fields.copyright = PlainText(m_copyright);
    m_fields.notice = PlainText(m_notice);
    return true;
}

void CFI_Copyright::Store(CFontObject& font) { StoreCopyright(m_fields, font); }

// --- Version --------------------------------------------------------------------------

void CFI_Version::OnInitDialog()
{
    auto* layout = new QGridLayout(this);
    m_version = WithControlId(new QLineEdit(this), 1320);
    m_revision = WithControlId(new QLineEdit(this), 1306);
    m_versionRecord = WithControlId(new QLabel(this), 1322);
    m_ttVersion = WithControlId(new QLineEdit(this), 1323);
    m_ttVersionRecalc = WithControlId(new QPushButton(QStringLiteral("Recalc"), this), 1312);
    m_ttUniqueId = WithControlId(new QLineEdit(this), 1221);
    m_ttUniqueIdRecalc = WithControlId(new QPushButton(QStringLiteral("Recalc"), this), 1222);
    m_type1UniqueId = WithControlId(new QLineEdit(this), 1223);
    m_xuid = WithControlId(new QLineEdit(this), 1224);
    m_vendor = EditableCombo(this, 1225, kVendorChoices);

    int row = 0;
    auto addRow = [&](const char* label, QWidget* field, QWidget* extra = nullptr) {
        AddLabelledRow(*layout, row++, label, field, extra);
    };
    addRow("&Version:", m_version);
    addRow("&Revision:", m_revision);
    addRow("Complete Version record:", m_versionRecord);
    addRow("&TrueType Version record:", m_ttVersion, m_ttVersionRecalc);
    addRow("TrueType &Unique ID record:", m_ttUniqueId, m_ttUniqueIdRecalc);
    addRow("Type &1 Unique ID number:", m_type1UniqueId);
    addRow("Type 1 &XUID numbers:", m_xuid);
    addRow("TrueType ve&ndor code:", m_vendor);
    layout->setRowStretch(row, 1);

    for (QLineEdit* e : {m_version, m_revision, m_ttVersion, m_ttUniqueId, m_type1UniqueId, m_xuid})
        WatchEdits(e);
    WatchEdits(m_vendor);
    connect(m_version, &QLineEdit::textChanged, this, [this] { UpdateVersionLabel(); });
    connect(m_revision, &QLineEdit::textChanged, this, [this] { UpdateVersionLabel(); });
    connect(m_ttVersionRecalc, &QPushButton::clicked, this, [this] {
        if (m_font == nullptr)
            return;
        SetModified();
        if (!UpdateData(true))
            return;
        m_fields.ttVersionRecord = TrueTypeVersionRecord(*m_font, m_fields.version, m_fields.revision);
        UpdateData(false);
    });
    connect(m_ttUniqueIdRecalc, &QPushButton::clicked, this, [this] {
        if (m_font == nullptr)
            return;
        SetModified();
        if (!UpdateData(true))
            return;
        m_fields.ttUniqueIdRecord = TrueTypeUniqueIdRecord(*m_font, m_fields.vendor);
        UpdateData(false);
    });
    if (m_font == nullptr) {
        setEnabled(false);
        return;
    }
    LoadVersion(*m_font, m_fields);
}

void CFI_Version::UpdateVersionLabel()
{
    if (IsFilling())
        return;
    const auto version = static_cast<uint32_t>(ParseProfileInt(Text(m_version)));
    const auto revision = static_cast<uint32_t>(ParseProfileInt(Text(m_revision)));
    m_versionRecord->setText(AnsiToQString(VersionLabel(version, revision)));
}

bool CFI_Version::UpdateData(bool save)
{
    if (!IsInitialized() || m_version == nullptr)
        return true;
    if (!save) {
        Filling filling(*this);
        SetText(m_version, std::to_string(m_fields.version));
        SetText(m_revision, std::to_string(m_fields.revision));
        m_versionRecord->setText(AnsiToQString(m_fields.versionRecord));
        SetText(m_ttVersion, m_fields.ttVersionRecord);
        SetText(m_ttUniqueId, m_fields.ttUniqueIdRecord);
        SetText(m_type1UniqueId, std::to_string(m_fields.type1UniqueId));
        SetText(m_xuid, m_fields.xuid);
        SetComboText(m_vendor, m_fields.vendor);
        return true;
    }
    uint32_t version = 0, revision = 0;
    int32_t uniqueId = 0;
    if (!ReadUnsigned(m_version, version, 0xFFFF) || !ReadUnsigned(m_revision, revision, 0xFFFF) ||
        !ReadInt(m_type1UniqueId, uniqueId))
        return false;
    const std::string vendor = ComboText(m_vendor);
    if (!CheckLength(m_vendor, vendor, kVendorMaximum))
        return false;
    m_fields.version = version;
    m_fields.revision = revision;
    m_fields.versionRecord = QStringToAnsi(m_versionRecord->text());
    m_fields.ttVersionRecord = Text(m_ttVersion);
    m_fields.ttUniqueIdRecord = Text(m_ttUniqueId);
    m_fields.type1UniqueId = uniqueId;
    m_fields.xuid = Text(m_xuid);
    m_fields.vendor = vendor;
    return true;
}

void CFI_Version::Store(CFontObject& font) { StoreVersion(m_fields, font); }

// --- Vertical metrics ---------------------------------------------------------------

CFI_VMetrics::CFI_VMetrics(CFontObject* font) : CFontInfoPage("Vertical Metrics", font), m_table(Table()) {}

CSettingsTable<FontVMetricsFields> CFI_VMetrics::Table()
{
    using F = FontVMetricsFields;
    // The choice reads 1 for custom values; anything else is automatic.
    SettingAccess<F> custom{[](const F& f) { return f.custom == 1 ? 1.0 : 0.0; },
                            [](F& f, double value) { f.custom = value == 1 ? 1 : 0; },
                            {}};
    return CSettingsTable<F>({
        {RadioSetting("vmetricsChoice", "Whether the values are measured from the glyphs or typed",
                      {"Calculate values a&utomatically (recommended)", "Set &custom values"})
             .Named({"vmetricsAutomatic", "vmetricsCustom"}),
         custom},
        {IntegerSetting("ascender", "&Ascender:", "The TrueType ascender (hhea), in font units"),
         MemberSetting(&F::ascender)},
        {IntegerSetting("descender", "&Descender:", "The TrueType descender (hhea), in font units"),
         MemberSetting(&F::descender)},
        {IntegerSetting("lineGap", "Line&Gap:", "The TrueType line gap (hhea), in font units"),
         MemberSetting(&F::lineGap)},
        {IntegerSetting("typoAscender", "Typo A&scender:", "The typographic ascender, in font units"),
         MemberSetting(&F::typoAscender)},
        {IntegerSetting("typoDescender", "Typo D&escender:", "The typographic descender, in font units"),
         MemberSetting(&F::typoDescender)},
        {IntegerSetting("typoLineGap", "Typo &LineGap:", "The typographic line gap, in font units"),
         MemberSetting(&F::typoLineGap)},
        {IntegerSetting("capHeight", "Caps &Height:", "The height of the capital letters, in font units"),
         MemberSetting(&F::capHeight)},
        {IntegerSetting("xHeight", "&x Height:", "The height of the lowercase letters, in font units"),
         MemberSetting(&F::xHeight)},
        {ButtonSetting("recalculate", "&Recalculate", "Measures the values from the glyphs of the font"),
         SettingAccess<F>{},
         [](F&, QWidget* page) { static_cast<CFI_VMetrics*>(page)->OnRecalculate(); }},
    });
}

void CFI_VMetrics::OnInitDialog()
{
    m_table.Build(this, m_fields);
    for (size_t row = 0; row < m_table.Form().RowCount(); ++row) {
        if (m_table.Form().Shape(row).kind != SettingKind::Integer)
            continue;
        auto* edit = static_cast<QLineEdit*>(m_table.Form().Control(row));
        edit->installEventFilter(this);
        WatchEdits(edit);
    }
    connect(static_cast<QRadioButton*>(Control("vmetricsAutomatic")), &QRadioButton::toggled, this,
            [this] { Edited(); });

    if (m_font == nullptr) {
        for (const char* name : {"ascender", "descender", "recalculate"})
            Control(name)->setEnabled(false);
        return;
    }
    LoadVMetrics(*m_font, m_fields);
}

bool CFI_VMetrics::eventFilter(QObject* watched, QEvent* event)
{
    // Going into a value while the values are automatic means custom ones.
    auto* automatic = static_cast<QRadioButton*>(Control("vmetricsAutomatic"));
    if (event->type() == QEvent::FocusIn && automatic != nullptr && automatic->isChecked() &&
        qobject_cast<QLineEdit*>(watched) != nullptr)
        static_cast<QRadioButton*>(Control("vmetricsCustom"))->setChecked(true);
    return CFontInfoPage::eventFilter(watched, event);
}

bool CFI_VMetrics::UpdateData(bool save)
{
    if (!IsInitialized() || !m_table.Form().IsBuilt())
        return true;
    if (save)
        return m_table.Save(m_fields, *this);
    Filling filling(*this);
    m_table.Load(m_fields, *this);
    return true;
}

void CFI_VMetrics::OnRecalculate()
{
    if (m_font == nullptr)
        return;
    SetModified();
    if (!UpdateData(true))
        return;
    if (RecalculateVMetrics(*m_font, m_fields))
        UpdateData(false);
}

void CFI_VMetrics::Store(CFontObject& font) { StoreVMetrics(m_fields, font); }

// --- The sheet and the command -----------------------------------------------------

CFontInfo::CFontInfo(CFontObject* font, const std::string& caption, QWidget* parent, int32_t firstPage)
    : CPropertySheet(caption, parent, firstPage), m_font(font)
{
    AddFontPages();
}

void CFontInfo::AddFontPages()
{
    m_names = new CFI_Names(m_font);
    m_copyright = new CFI_Copyright(m_font);
    m_version = new CFI_Version(m_font);
    m_vmetrics = new CFI_VMetrics(m_font);
    AddPage(m_names);
    AddPage(m_copyright);
    AddPage(m_version);
    AddPage(m_vmetrics);
}

bool CFontInfo::StoredChanges() const
{
    return m_names->Stored() || m_copyright->Stored() || m_version->Stored() || m_vmetrics->Stored();
}

int RunFontInfo(CFontObject* font, const FontInfoHost& host)
{
    if (font == nullptr)
        return IDCANCEL;
    const char* before = font->DisplayName();
    const std::string remembered = before != nullptr ? before : "";
    const bool hadName = before != nullptr;
    int answer = IDCANCEL;
    bool stored = false;
    {
        CFontInfo sheet(font, LoadString(IDS_FONT_INFO), nullptr, 0);
        answer = sheet.DoModal();
        stored = sheet.StoredChanges();
    }
    if (answer != IDOK)
        return answer;
    if (stored && host.fontChanged)
        host.fontChanged();
    const char* after = font->DisplayName();
    const bool nameChanged = (after != nullptr) != hadName || (after != nullptr && remembered != after);
    if (nameChanged && host.nameChanged)
        host.nameChanged();
    return answer;
}

}  // namespace morvane
