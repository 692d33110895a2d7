/*
 * Builds the font information sheet and runs it as a modal dialog. Each of its four pages is a
 * table of rows that tie a control to a field of a plain struct, which the page's load function
 * fills from the font and its store function writes back. Buttons compute new field values, so
 * their results reach the font only when the page is stored. On OK the modified pages store
 * themselves and remember it; RunFontInfo then tells the host whether the font, and separately its
 * name, changed.
 */
#include "app/fontinfo.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "app/msgbox.h"
#include "app/strings.h"
#include "model/font.h"
#include "model/profile.h"
#include "platform/gdi.h"

namespace morvane {

namespace {

// A multi-line text of the font: its lines end in carriage return and line
// feed there, as the font's notices carry them, and in '\n' on the page.
template <class F>
SettingTextAccess<F> NoticeSetting(std::string F::*member)
{
    // Reading drops each '\r' and writing puts one before each '\n', so "A\r\nB" shows as "A\nB"
    // and is stored as "A\r\nB" again. The page's text must use '\n' alone, or a '\r' would be
    // doubled. The member pointer is captured by value because the accessors outlive this call.
    return {[member](const F& fields) {
                std::string shown;
                for (char c : fields.*member)
                    if (c != '\r')
                        shown += c;
                return shown;
            },
            [member](F& fields, std::string text) {
                std::string stored;
                for (char c : text) {
                    if (c == '\n')
                        stored += '\r';
                    stored += c;
                }
                fields.*member = std::move(stored);
            }};
}

// Codes shorter than four characters are padded with blanks, as in "HP  ", and the blanks are part
// of the value. The list only offers choices; another code can be typed.
const std::vector<std::string> kVendorChoices = {
    "AGFA", "ADBE", "APPL", "ALTS", "B&H",  "BERT", "BITS", "CANO", "DTC ", "ELSE", "EPSN", "GPI ", "HP  ", "IBM ", "IMPR",
    "KATF", "LANS", "LETR", "LINO", "LTRX", "MACR", "MONO", "MLGC", "MS  ", "PRFS", "QMSI", "SFUN", "SWFT", "URW ", "ZSFT"};

constexpr int32_t kMenuNameMaximum = 30;
constexpr int32_t kVendorMaximum = 6;

}  // namespace

// --- Storing ---------------------------------------------------------------------------

void CFontInfoPage::OnOK()
{
    // An untouched page writes nothing, so opening the sheet and pressing OK does not alter the
    // font or count as a change.
    if (m_font == nullptr || !IsModified())
        return;
    Store(*m_font);
    // Read through StoredChanges once the dialog has ended.
    m_stored = true;
}

// --- Names ---------------------------------------------------------------------------

CFI_Names::CFI_Names(CFontObject* font) : CFontInfoTablePage("Names", font, Table(), LoadNames, StoreNames) {}

CSettingsTable<FontNamesFields> CFI_Names::Table()
{
    using F = FontNamesFields;
    // Each row pairs a control's description with the access to its field. The button rows have an
    // empty access, as they hold no value, and carry an action instead.
    return CSettingsTable<F>({
        {TextSetting("familyName", "F&amily Name:", "The name the fonts of the family share"),
         TextMemberSetting(&F::familyName)},
        {TextChoiceSetting("weight", "W&eight:", "The weight of the font", g_WeightChoices),
         TextMemberSetting(&F::weight)},
        {CheckSetting("italic", "Font is &italic", "The font slants; off makes it upright").Beside(),
         MemberSetting(&F::italic)},
        {TextChoiceSetting("width", "Wi&dth:", "The width of the font", g_WidthChoices), TextMemberSetting(&F::width)},
        {TextSetting("styleName", "S&tyle Name:", "The style within the family, such as Bold Italic"),
         TextMemberSetting(&F::styleName)},
        {ButtonSetting("buildStyleName", "Build &Style Name", "Builds the style name from the width, weight and slant")
             .Beside(),
         SettingAccess<F>{},
         Composes([](CFontObject&, F& f) {
             // Works from the page's fields, so a weight or width just typed counts before it is
             // stored.
             f.styleName = ComposeStyleName(f);
             return true;
         })},
        {TextSetting("fontName", "&Font Name:", "The PostScript name of the font, without blanks"),
         TextMemberSetting(&F::fontName)},
        {TextSetting("fullName", "F&ull Name:", "The name of the font as menus and lists show it"),
         TextMemberSetting(&F::fullName)},
        {TextSetting("menuName", "&Menu Name:", "The short name of the font in menus", kMenuNameMaximum),
         TextMemberSetting(&F::menuName)},
        {CheckSetting("monospaced", "Font is &monospaced", "Every glyph of the font has the same width"),
         MemberSetting(&F::monospaced)},
        {CheckSetting("symbol", "Font has &Symbol encoding", "The font carries symbols rather than text"),
         MemberSetting(&F::symbol)},
        {ButtonSetting("buildNames", "Build &Names records", "Builds every name from the font name and the style name"),
         SettingAccess<F>{},
         Composes([](CFontObject& font, F& f) {
             // The number of masters comes from the font, as the page has no field for it.
             BuildNamesRecords(f, font.MasterCount());
             return true;
         })},
    });
}

// --- Copyright -----------------------------------------------------------------------

CFI_Copyright::CFI_Copyright(CFontObject* font)
    : CFontInfoTablePage("Copyright", font, Table(), LoadCopyright, StoreCopyright)
{
}

CSettingsTable<FontCopyrightFields> CFI_Copyright::Table()
{
    using F = FontCopyrightFields;
    // The year is limited to 0xFFFF, the range of an unsigned 16-bit value.
    return CSettingsTable<F>({
        {TextSetting("createdBy", "Created &By:", "The maker of the font"), TextMemberSetting(&F::createdBy)},
        {IntegerSetting("year", "Creation &year:", "The year the font was made", 0, 0xFFFF), MemberSetting(&F::year)},
        {LinesSetting("copyright", "&Copyright:", "The copyright notice of the font"), NoticeSetting(&F::copyright)},
        {ButtonSetting("buildCopyright", "B&uild Copyright record", "Builds the copyright notice from the maker and year"),
         SettingAccess<F>{},
         Composes([](CFontObject&, F& f) {
             // Overwrites the whole notice, including text typed by hand, with one made from the
             // maker and year now on the page.
             f.copyright = CopyrightRecord(f.createdBy, f.year);
             return true;
         })},
        {LinesSetting("notice", "&Notice:", "Any further notice the font carries"), NoticeSetting(&F::notice)},
    });
}

// --- Version --------------------------------------------------------------------------

CFI_Version::CFI_Version(CFontObject* font)
    : CFontInfoTablePage("Version and Identification", font, Table(), LoadVersion, StoreVersion)
{
}

CSettingsTable<FontVersionFields> CFI_Version::Table()
{
    using F = FontVersionFields;
    // The complete version record is a display row: the user cannot type in it, and
    // UpdateVersionLabel rewrites its text while version or revision are edited.
    return CSettingsTable<F>({
        {IntegerSetting("version", "&Version:", "The major version number of the font", 0, 0xFFFF),
         MemberSetting(&F::version)},
        {IntegerSetting("revision", "&Revision:", "The revision within the version", 0, 0xFFFF),
         MemberSetting(&F::revision)},
        {DisplaySetting("versionRecord", "Complete Version record:", "The version text the font carries"),
         TextMemberSetting(&F::versionRecord)},
        {TextSetting("ttVersionRecord", "&TrueType Version record:", "The version record of a TrueType font"),
         TextMemberSetting(&F::ttVersionRecord)},
        {ButtonSetting("recalcTtVersion", "Recalc", "Builds the record from the creation year, version and revision")
             .Beside(),
         SettingAccess<F>{},
         Composes([](CFontObject& font, F& f) {
             f.ttVersionRecord = TrueTypeVersionRecord(font, f.version, f.revision);
             return true;
         })},
        {TextSetting("ttUniqueIdRecord", "TrueType &Unique ID record:", "The unique identification of a TrueType font"),
         TextMemberSetting(&F::ttUniqueIdRecord)},
        {ButtonSetting("recalcTtUniqueId", "Recalc", "Builds the record from the maker, name and creation year").Beside(),
         SettingAccess<F>{},
         Composes([](CFontObject& font, F& f) {
             // Only the vendor code comes from the page; the other parts are those the font holds
             // at that moment.
             f.ttUniqueIdRecord = TrueTypeUniqueIdRecord(font, f.vendor);
             return true;
         })},
        {IntegerSetting("type1UniqueId", "Type &1 Unique ID number:", "The UniqueID of a Type 1 font"),
         MemberSetting(&F::type1UniqueId)},
        {TextSetting("xuid", "Type 1 &XUID numbers:", "The XUID numbers of a Type 1 font, separated by blanks"),
         TextMemberSetting(&F::xuid)},
        {TextChoiceSetting("vendor", "TrueType ve&ndor code:", "The code of the font's vendor", kVendorChoices,
                           kVendorMaximum),
         TextMemberSetting(&F::vendor)},
    });
}

void CFI_Version::OnInitDialog()
{
    // The base sets the page up before its controls are looked up by name. The names must match
    // those in Table(), and both rows must be line edits for the casts to hold.
    CFontInfoTablePage::OnInitDialog();
    for (const char* name : {"version", "revision"})
        connect(static_cast<QLineEdit*>(Control(name)), &QLineEdit::textChanged, this, [this] { UpdateVersionLabel(); });
}

void CFI_Version::UpdateVersionLabel()
{
    // Filling the page changes the fields one after another, and a label made halfway would mix a
    // new version with an old revision.
    if (IsFilling())
        return;
    // Both numbers are read from the controls each time, so it does not matter which of the two
    // was edited.
    auto number = [this](const char* name) {
        return static_cast<uint32_t>(ParseProfileInt(QStringToAnsi(static_cast<QLineEdit*>(Control(name))->text())));
    };
    // Changes the text on screen only; neither the font nor the typed TrueType record is touched.
    static_cast<QLabel*>(Control("versionRecord"))->setText(AnsiToQString(VersionLabel(number("version"), number("revision"))));
}

// --- Vertical metrics ---------------------------------------------------------------

CFI_VMetrics::CFI_VMetrics(CFontObject* font)
    : CFontInfoTablePage("Vertical Metrics", font, Table(), LoadVMetrics, StoreVMetrics)
{
}

CSettingsTable<FontVMetricsFields> CFI_VMetrics::Table()
{
    using F = FontVMetricsFields;
    // The choice reads 1 for custom values; anything else is automatic.
    SettingAccess<F> custom{[](const F& f) { return f.custom == 1 ? 1.0 : 0.0; },
                            [](F& f, double value) { f.custom = value == 1 ? 1 : 0; },
                            {}};
    // The buttons count from 0, automatic first, which is what the access above relies on: a
    // stored custom of 2 selects the first button, and a choice writes back exactly 0 or 1. The
    // order of the two captions, the two names and the access must stay the same.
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
         SettingAccess<F>{}, Composes(RecalculateVMetrics)},
    });
}

void CFI_VMetrics::OnInitDialog()
{
    CFontInfoTablePage::OnInitDialog();
    // The rows are picked by kind, so an integer row added to the table is watched without further
    // work. The radio buttons and the Recalculate button stay out, and using them does not switch
    // to custom values.
    for (size_t row = 0; row < Form().RowCount(); ++row)
        if (Form().Shape(row).kind == SettingKind::Integer)
            Form().Control(row)->installEventFilter(this);
}

void CFI_VMetrics::WithoutFont()
{
    // These names too must match the rows in Table(). The other value fields are not touched here.
    for (const char* name : {"ascender", "descender", "recalculate"})
        Control(name)->setEnabled(false);
}

bool CFI_VMetrics::eventFilter(QObject* watched, QEvent* event)
{
    // Going into a value while the values are automatic means custom ones.
    auto* automatic = static_cast<QRadioButton*>(Control("vmetricsAutomatic"));
    // Focus arrives by the Tab key as well as by a click, so either switches the choice. Once
    // custom is checked the condition no longer holds, and moving on to further fields changes
    // nothing.
    if (event->type() == QEvent::FocusIn && automatic != nullptr && automatic->isChecked() &&
        qobject_cast<QLineEdit*>(watched) != nullptr)
        static_cast<QRadioButton*>(Control("vmetricsCustom"))->setChecked(true);
    // The event is passed on, so the field still gets its focus and the user can type at once.
    return CFontInfoTablePage::eventFilter(watched, event);
}

// --- The sheet and the command -----------------------------------------------------

CFontInfo::CFontInfo(CFontObject* font, const std::string& caption, QWidget* parent, int32_t firstPage)
    : CPropertySheet(caption, parent, firstPage), m_font(font)
{
    AddFontPages();
}

void CFontInfo::AddFontPages()
{
    // The members keep the pages within reach after the dialog has ended, when StoredChanges asks
    // them. The pages must therefore live as long as the sheet.
    m_names = new CFI_Names(m_font);
    m_copyright = new CFI_Copyright(m_font);
    m_version = new CFI_Version(m_font);
    m_vmetrics = new CFI_VMetrics(m_font);
    AddPage(m_names);
    AddPage(m_copyright);
    AddPage(m_version);
    AddPage(m_vmetrics);
}

// One stored page is enough. A page that was shown but not modified answers false.
bool CFontInfo::StoredChanges() const
{
    return m_names->Stored() || m_copyright->Stored() || m_version->Stored() || m_vmetrics->Stored();
}

int RunFontInfo(CFontObject* font, const FontInfoHost& host)
{
    // Without a font no sheet appears, and the caller sees the same answer as for a cancel.
    if (font == nullptr)
        return IDCANCEL;
    const char* before = font->DisplayName();
    // The name is copied because storing the pages may change or free the text that before points
    // to.
    const std::string remembered = before != nullptr ? before : "";
    // Kept apart from the text, since a missing name and an empty one both end up as "" in
    // remembered.
    const bool hadName = before != nullptr;
    int answer = IDCANCEL;
    bool stored = false;
    {
        // The inner block destroys the sheet and its pages before the host is called, so none of
        // them holds the font while the host reacts. What they stored has to be read before the
        // block ends.
        CFontInfo sheet(font, LoadString(IDS_FONT_INFO), nullptr, 0);
        answer = sheet.DoModal();
        stored = sheet.StoredChanges();
    }
    // After anything but OK the host hears nothing.
    if (answer != IDOK)
        return answer;
    // An empty callback would throw when called, so a host may leave either one unset.
    if (stored && host.fontChanged)
        host.fontChanged();
    const char* after = font->DisplayName();
    // No name before and "Demo" after is a change, as is the reverse; "Demo" before and after is
    // not. The text is compared only when there is a name now, as after may be null.
    const bool nameChanged = (after != nullptr) != hadName || (after != nullptr && remembered != after);
    // Comes after fontChanged, so the host has dealt with the changed font before it takes up the
    // new name.
    if (nameChanged && host.nameChanged)
        host.nameChanged();
    return answer;
}

}  // namespace morvane
