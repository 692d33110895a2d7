/*
 * Describes the rows of three option pages as tables, shows the pages in one modal sheet, and
 * carries the accepted values to the chart options, g_Options and the profile. A table row binds a
 * control to a member or to bits of one, and the pages take their values when the sheet is
 * constructed. RunPreferences therefore lets the host bring canvas values into g_Options before it
 * builds the sheet. DoModal writes back only after IDOK; RunPreferences then calls the host, saves
 * and announces the change, in that order.
 */
#include "app/optionssheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include <QFont>

#include "shell/messages.h"
#include "app/msgbox.h"
#include "model/profile.h"
#include "platform/gdi.h"
#include "platform/modal.h"

namespace morvane {

namespace {

// The chart fonts are picked with the platform's font dialog; the character
// set has no counterpart there and stays as it was.
QFont QFontFromLogFont(const LOGFONT& font)
{
    // strnlen stops at the end of the array, so a face name that fills it without a terminating
    // zero is still read within bounds.
    QFont q(AnsiToQString(std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof(font.lfFaceName)))));
    // Height 0 leaves QFont's default size. The sign is dropped, so -16 and 16 both become 16
    // pixels.
    if (font.lfHeight != 0)
        q.setPixelSize(std::abs(font.lfHeight));
    // Weight 0 leaves QFont's default; anything above is held to 100..900, so 50 becomes 100 and
    // 950 becomes 900.
    if (font.lfWeight > 0)
        q.setWeight(static_cast<QFont::Weight>(std::clamp(font.lfWeight, 100, 900)));
    q.setItalic(font.lfItalic != 0);
    q.setUnderline(font.lfUnderline != 0);
    q.setStrikeOut(font.lfStrikeOut != 0);
    return q;
}

// The way back from QFontFromLogFont. It writes into the existing LOGFONT instead of a fresh one,
// so fields not assigned here keep their values, and so does the height when the font reports no
// positive size.
void LogFontFromQFont(const QFont& q, LOGFONT& font)
{
    SetFaceName(font, QStringToAnsi(q.family()));
    // A QFont sized in points reports pixel size -1, so points are the second choice. They are
    // converted at 96 dpi and rounded to the nearest pixel, halves down: 10 pt is 13.33, less 0.5
    // is 12.83, rounded up 13, stored as -13.
    if (q.pixelSize() > 0)
        font.lfHeight = -q.pixelSize();
    else if (q.pointSizeF() > 0)
        font.lfHeight = -static_cast<int32_t>(std::ceil(q.pointSizeF() * 96.0 / 72.0 - 0.5));
    font.lfWeight = static_cast<int32_t>(q.weight());
    // QFontFromLogFont tests the three style flags only for nonzero, so 255 and 1 both read back
    // as set.
    font.lfItalic = q.italic() ? 255 : 0;
    font.lfUnderline = q.underline() ? 1 : 0;
    font.lfStrikeOut = q.strikeOut() ? 1 : 0;
}


// The font dialog edits a chart font of the page's values.
std::function<void(CFontChartOptions&, QWidget*)> ChooseChartFont(LOGFONT CFontChartOptions::*member)
{
    // Capturing the pointer to member lets the same code serve captionFont and templateFont. The
    // options passed in are the page's working values, so a chosen font reaches the chart options
    // only through CopyTo after OK. A cancelled font dialog gives an empty optional and leaves the
    // font alone.
    return [member](CFontChartOptions& options, QWidget* page) {
        std::optional<QFont> chosen = ModalUi().RunFontDialog(page, QFontFromLogFont(options.*member), std::string());
        if (chosen)
            LogFontFromQFont(*chosen, options.*member);
    };
}

// The strings given to EnabledBy are the keys of check rows in this same table: showCaptions
// governs the caption font and mode, showTemplate the template font. Renaming a key means changing
// both places.
CSettingsTable<CFontChartOptions> FontChartTable()
{
    using O = CFontChartOptions;
    return CSettingsTable<O>({
        {ComboSetting("sampleSize", "Each cell image should have &dimensions of",
                      "The size of a glyph's image in its chart cell, in pixels",
                      {"16 x 16", "24 x 24", "32 x 32", "48 x 48", "64 x 64"})
             .LabelAbove(),
         MemberSetting(&O::sampleSize)},
        {CheckSetting("showCaptions", "Each cell should have a &caption", "A line of text under each glyph's image"),
         MemberSetting(&O::showCaptions)},
        {ButtonSetting("captionFont", "Choose font", "The font of the captions").Beside().EnabledBy("showCaptions"),
         CarriedSetting(&O::captionFont), ChooseChartFont(&O::captionFont)},
        {ComboSetting("captionMode", "Caption te&xt:", "What the caption of a cell shows",
                      {"Name", "Decimal Code", "Hex Code", "Octal Code", "ANSI Character"})
             .EnabledBy("showCaptions"),
         MemberSetting(&O::captionMode)},
        {CheckSetting("showTemplate", "Empty cells should have a &template image",
                      "Empty cells show their character in a font of the system"),
         MemberSetting(&O::showTemplate)},
        {ButtonSetting("templateFont", "Choose font", "The font of the template images").Beside().EnabledBy("showTemplate"),
         CarriedSetting(&O::templateFont), ChooseChartFont(&O::templateFont)},
    });
}

// Sets one bit of "OverlapMode" and clears every bit but the other one, so
// the page's two rows replace the word whole.
SettingAccess<CProgramOptions> OverlapBit(uint16_t bit, uint16_t other, bool setWhenZero)
{
    // With setWhenZero the sense is turned round: a set bit reads as 0 and a clear bit as 1. The
    // setter below has to use the same rule, or a page opened and accepted unchanged would flip
    // the bit.
    return {[bit, setWhenZero](const CProgramOptions& o) {
                const bool on = (o.overlapMode & bit) != 0;
                return (setWhenZero ? !on : on) ? 1.0 : 0.0;
            },
            [bit, other, setWhenZero](CProgramOptions& o, double value) {
                const bool on = setWhenZero ? value == 0 : value != 0;
                // The mask keeps only the other row's bit. From mode 0x07, switching orientation
                // correction off gives (0x07 & 0x01) | 0 = 0x01; choosing value 0 in the fill row
                // then gives (0x01 & 0x02) | 0x01 = 0x01. As each row preserves the other's bit,
                // the order in which the two are applied does not matter.
                o.overlapMode = static_cast<uint16_t>((o.overlapMode & other) | (on ? bit : 0));
            },
            {}};
}

// Several rows share one word here: the two snap checks each own a bit of paintStyle, and the two
// overlap rows own the bits of overlapMode. The names given to In must match the group list at the
// end. The fill row passes setWhenZero as true because its first choice, value 0, is the one that
// sets OVERLAP_EVEN_ODD.
CSettingsTable<CProgramOptions> GlyphEditTable()
{
    using O = CProgramOptions;
    return CSettingsTable<O>(
        {
            {IntegerSetting("editGridX", "&Horizontal:", "The horizontal step of the edit grid, in font units",
                            INT16_MIN, INT16_MAX)
                 .In("grid"),
             MemberSetting(&O::editGridX)},
            {IntegerSetting("editGridY", "&Vertical:", "The vertical step of the edit grid, in font units", INT16_MIN,
                            INT16_MAX)
                 .In("grid"),
             MemberSetting(&O::editGridY)},
            {CheckSetting("snapGrid", "Snap to &grid", "Points moved by the mouse land on the grid").In("grid"),
             BitSetting(&O::paintStyle, int32_t{PAINT_SNAP_GRID})},
            {CheckSetting("snapMargins", "Snap to &margins", "Points moved by the mouse snap to the glyph's margins")
                 .In("grid"),
             BitSetting(&O::paintStyle, int32_t{PAINT_SNAP_MARGINS})},
            {IntegerSetting("fitAscender", "&Ascender:", "The top of the extent a glyph is fitted into the view by")
                 .In("fit"),
             MemberSetting(&O::fitAscender)},
            {IntegerSetting("fitDescender", "&Descender:", "The bottom of the extent a glyph is fitted into the view by")
                 .In("fit"),
             MemberSetting(&O::fitDescender)},
            {CheckSetting("correctOrientation", "Correct contours' &orientation",
                          "Removing overlap turns contours to the right direction")
                 .In("overlap"),
             OverlapBit(OVERLAP_CORRECT_ORIENTATION, OVERLAP_EVEN_ODD, false)},
            {RadioSetting("fillMode", "The fill rule overlap removal follows",
                          {"A&TM fill mode", "&PostScript fill mode"})
                 .Named({"fillAtm", "fillPostScript"})
                 .In("overlap"),
             OverlapBit(OVERLAP_EVEN_ODD, OVERLAP_CORRECT_ORIENTATION, true)},
        },
        {{"grid", "Grid/Margins", {}, {}}, {"fit", "Vertical alignment", {}, {}}, {"overlap", "Remove Overlap", {}, {}}});
}

// The six limits have empty labels because the group's headings name them. At takes the row first
// and then the column, both from 1: At(2, 3) is the "Vertical hints:" row under "Min. length". A
// limit moved to another cell would be shown under the wrong heading.
CSettingsTable<CProgramOptions> AutohintingTable()
{
    using O = CProgramOptions;
    const char* per1000 = " (per 1000 units of the em)";
    // Appends the unit to a tip and returns a std::string of its own, so the literals stay short
    // and the wording is the same for all six limits.
    auto tip = [per1000](const char* text) { return std::string(text) + per1000; };
    return CSettingsTable<O>(
        {
            {IntegerSetting("autohintingMinHWidth", "", tip("The narrowest horizontal stem hinted")).In("limits").At(1, 1),
             MemberSetting(&O::autohintingMinHWidth)},
            {IntegerSetting("autohintingMaxHWidth", "", tip("The widest horizontal stem hinted")).In("limits").At(1, 2),
             MemberSetting(&O::autohintingMaxHWidth)},
            {IntegerSetting("autohintingMinHLen", "", tip("The shortest horizontal stem hinted")).In("limits").At(1, 3),
             MemberSetting(&O::autohintingMinHLen)},
            {IntegerSetting("autohintingMinVWidth", "", tip("The narrowest vertical stem hinted")).In("limits").At(2, 1),
             MemberSetting(&O::autohintingMinVWidth)},
            {IntegerSetting("autohintingMaxVWidth", "", tip("The widest vertical stem hinted")).In("limits").At(2, 2),
             MemberSetting(&O::autohintingMaxVWidth)},
            {IntegerSetting("autohintingMinVLen", "", tip("The shortest vertical stem hinted")).In("limits").At(2, 3),
             MemberSetting(&O::autohintingMinVLen)},
            {RealSetting("autohintingHRatio", "H:", "The least length-to-width ratio of a horizontal stem", 0.0, 1000.0)
                 .In("ratio"),
             MemberSetting(&O::autohintingHRatio)},
            {RealSetting("autohintingVRatio", "V:", "The least length-to-width ratio of a vertical stem", 0.0, 1000.0)
                 .In("ratio"),
             MemberSetting(&O::autohintingVRatio)},
            {CheckSetting("autohintingRemoveHints", "Remove all existing hints before autohinting",
                          "The autohinter starts from a glyph without hints"),
             MemberSetting(&O::autohintingRemoveHints)},
            {CheckSetting("tteHint", "Export hinted TrueType fonts", "TrueType export writes instructions").In("tt"),
             MemberSetting(&O::tteHint)},
            {CheckSetting("tteKeep", "&Keep existing TrueType instructions",
                          "Glyphs that have instructions keep them on export")
                 .In("tt")
                 .EnabledBy("tteHint"),
             MemberSetting(&O::tteKeep)},
            {CheckSetting("tteAutohint", "&Autohint unhinted characters",
                          "Glyphs without instructions get them from their hints on export")
                 .In("tt")
                 .EnabledBy("tteHint"),
             MemberSetting(&O::tteAutohint)},
        },
        {{"limits", "Width limits", {"MIN", "MAX", "Min. length"}, {"Horizontal hints:", "Vertical hints:"}},
         {"ratio", "Minimal length/width aspect ratio:", {}, {}},
         {"tt", "TrueType Hinting", {}, {}}});
}

}  // namespace

CFontChartOptionsPage::CFontChartOptionsPage(const CFontChartOptions& options)
    : CSettingsPage("Font Window", FontChartTable(), options)
{
}

COptEditPage::COptEditPage(const CProgramOptions& options) : CSettingsPage("Glyph Edit", GlyphEditTable(), options) {}

COptHintsPage::COptHintsPage(const CProgramOptions& options)
    : CSettingsPage("Autohinting", AutohintingTable(), options)
{
}

// --- The sheet -----------------------------------------------------------------------

COptionsSheet::COptionsSheet(CFontChartOptions& chartOptions)
    : CPropertySheet("Options", nullptr, chartOptions.lastPage),
      m_chartOptions(chartOptions),
      m_chartPage(new CFontChartOptionsPage(chartOptions)),
      m_editPage(new COptEditPage(g_Options)),
      m_hintsPage(new COptHintsPage(g_Options))
{
    // The order of these calls decides each page's index, and lastPage holds such an index.
    // Reordering the pages would make a remembered value open a different page.
    AddPage(m_chartPage);
    AddPage(m_editPage);
    AddPage(m_hintsPage);
}

// The active page is noted before the base class handles OK, while the sheet is still in the state
// the user accepted. DoModal stores it in lastPage afterwards.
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
    // Reached only after IDOK, so any other answer leaves the targets untouched. The last two
    // pages share g_Options as their target, and the autohinting values go in on top of what the
    // glyph edit page wrote.
    m_chartPage->CopyTo(m_chartOptions);
    m_editPage->CopyTo(g_Options);
    m_hintsPage->CopyTo(g_Options);
    return answer;
}

int RunPreferences(QWidget* mainWindow, CFontChartOptions& chartOptions, IProfile* profile,
                   const PreferencesHost& host)
{
    // Has to come before the sheet is constructed, because the glyph edit page takes its grid and
    // snap values from g_Options in the constructor. An empty function counts as no canvas.
    const bool canvas = host.canvasToOptions ? host.canvasToOptions() : false;
    int answer = IDCANCEL;
    {
        // The inner scope destroys the sheet and its pages before the host functions and the
        // change message run; only the answer outlives it.
        COptionsSheet sheet(chartOptions);
        answer = sheet.DoModal();
    }
    if (answer != IDOK)
        return answer;
    if (host.resetNamePattern)
        host.resetNamePattern();
    // Only a canvas that supplied values before the sheet gets them back.
    if (canvas && host.optionsToCanvas)
        host.optionsToCanvas();
    if (profile != nullptr) {
        g_Options.Save(*profile);
        chartOptions.Save(*profile, kOptionsSection);
    }
    // Sent last, so that windows reading g_Options or the profile in response find the new values
    // there.
    SendMessageToDescendants(mainWindow, WM_OPTIONSCHANGED, 0, 0);
    return answer;
}

}  // namespace morvane
