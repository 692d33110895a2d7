// The font chart options in the profile, and the Preferences sheet run
// through the scripted modal seam: what OK stores and sends, what Cancel
// leaves alone, the page it opens on, and the bit rules of its pages.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/chartoptions.h"
#include "shell/messages.h"
#include "app/msgbox.h"
#include "app/optionssheet.h"
#include "model/options.h"
#include "model/profile.h"
#include "platform/iniprofile.h"
#include "platform/modal.h"
#include "app/sheet_helpers.h"
#include "platform/window.h"

namespace morvane {
namespace {

using testing::ClickOk;
using testing::Control;
using testing::ExpectMessage;

// A profile in memory that logs every write.
class MemoryProfile : public IProfile {
public:
    // Stored texts under "section/key", as made by Key(). Tests fill it directly to play a stored
    // profile, which leaves no entry in writes.
    std::map<std::string, std::string> values;
    // The keys in the order they were written, with repeats, so a test can check the order as well
    // as the values.
    std::vector<std::string> writes;

    static std::string Key(std::string_view s, std::string_view k) { return std::string(s) + "/" + std::string(k); }
    // The fallback is for a missing key alone. A stored text that is no number still goes through
    // ParseProfileInt.
    int32_t GetInt(std::string_view s, std::string_view k, int32_t fallback) override
    {
        auto it = values.find(Key(s, k));
        return it == values.end() ? fallback : ParseProfileInt(it->second);
    }
    std::string GetString(std::string_view s, std::string_view k, std::string_view fallback) override
    {
        auto it = values.find(Key(s, k));
        return it == values.end() ? std::string(fallback) : it->second;
    }
    // Numbers go through WriteString, so both kinds of write are stored as text and logged once.
    void WriteInt(std::string_view s, std::string_view k, int32_t v) override { WriteString(s, k, std::to_string(v)); }
    void WriteString(std::string_view s, std::string_view k, std::string_view v) override
    {
        values[Key(s, k)] = std::string(v);
        writes.push_back(Key(s, k));
    }
};

// lfFaceName is a fixed array, so strnlen keeps the read inside it even if a name fills it without
// a terminating zero.
std::string Face(const LOGFONT& f) { return std::string(f.lfFaceName, strnlen(f.lfFaceName, sizeof(f.lfFaceName))); }

// --- Font chart options ------------------------------------------------------------------

TEST(FontChartOptions, FontStringCases)
{
    // A font string holds the face, then height, weight, italic, underline, strikeOut and charSet.
    // The expected fields stand in the same order, and those the text does not reach keep their
    // starting value. In the rows below, 256 for italic becomes 0 in a byte, and a face of 40
    // characters is cut to 31.
    struct Case {
        const char* text;
        const char* face;
        int32_t height, weight;
        int italic, underline, strikeOut, charSet;
    };
    // The font starts as Arial -22 with character set 7 and weight 400.
    const Case cases[] = {
        {"Courier New, -12, 700, 255, 0, 0, 0", "Courier New", -12, 700, 255, 0, 0, 7},
        {"   Courier New,-12,700,1,1,1,2", "Courier New", -12, 700, 1, 1, 1, 2},
        // Scanning stops at the first value that does not parse.
        {"Times, -10, bold, 1", "Times", -10, 400, 0, 0, 0, 7},
        {"Times, -10 , 700", "Times", -10, 400, 0, 0, 0, 7},
        {"Times,", "Times", -22, 400, 0, 0, 0, 7},
        // No face before the comma, no comma, or nothing: the font as it was.
        {", -10, 700", "Arial", -22, 400, 0, 0, 0, 7},
        {"Helvetica", "Arial", -22, 400, 0, 0, 0, 7},
        {"", "Arial", -22, 400, 0, 0, 0, 7},
        {"    ", "Arial", -22, 400, 0, 0, 0, 7},
        // Numbers beyond 32 bits saturate; byte fields keep their low byte.
        {"X, 99999999999, -99999999999, 256", "X", INT32_MAX, INT32_MIN, 0, 0, 0, 7},
        {"1234567890123456789012345678901234567890, 5", "1234567890123456789012345678901", 5, 400, 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row gets a new font, because ParseFontString changes the font in place and a value
        // left from the row before would hide a field that was not read.
        LOGFONT font;
        InitLogFont(font);
        SetFaceName(font, "Arial");
        font.lfHeight = -22;
        font.lfWeight = 400;
        font.lfCharSet = 7;
        CFontChartOptions::ParseFontString(c.text, font);
        EXPECT_EQ(Face(font), c.face);
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic, c.italic);
        EXPECT_EQ(font.lfUnderline, c.underline);
        EXPECT_EQ(font.lfStrikeOut, c.strikeOut);
        EXPECT_EQ(font.lfCharSet, c.charSet);
        // The string has no field for the quality, so it must be the same after every row, also
        // where the text was not used at all.
        EXPECT_EQ(font.lfQuality, PROOF_QUALITY);
    }
}

TEST(FontChartOptions, LoadsDefaultsClampsAndRoundTrips)
{
    // With nothing stored, each value loaded below is the fallback that Load itself supplies.
    MemoryProfile empty;
    CFontChartOptions options;
    options.Load(empty, "Options");
    EXPECT_EQ(options.sampleSize, 1);
    EXPECT_EQ(options.showCaptions, 1);
    EXPECT_EQ(options.captionMode, 0);
    EXPECT_EQ(options.showTemplate, 1);
    EXPECT_EQ(Face(options.captionFont), "Small Fonts");
    EXPECT_EQ(options.captionFont.lfHeight, -8);
    EXPECT_EQ(Face(options.templateFont), "Arial");
    EXPECT_EQ(options.templateFont.lfHeight, -22);
    EXPECT_EQ(options.templateFont.lfQuality, PROOF_QUALITY);

    // The stored caption font at start-up.
    MemoryProfile courier;
    courier.values["Options/FontChart_CaptionFont"] = "Courier New, -12, 700, 255, 0, 0, 0";
    options.Load(courier, "Options");
    EXPECT_EQ(Face(options.captionFont), "Courier New");
    EXPECT_EQ(options.captionFont.lfHeight, -12);
    EXPECT_EQ(options.captionFont.lfWeight, 700);
    // Italic is kept as the stored byte 255 and not turned into 1. The round trip further down
    // relies on this to write the same string again.
    EXPECT_EQ(options.captionFont.lfItalic, 255);
    EXPECT_EQ(options.captionFont.lfUnderline + options.captionFont.lfStrikeOut + options.captionFont.lfCharSet, 0);
    EXPECT_EQ(Face(options.templateFont), "Arial");

    // Both settings are held to 0 to 4: a stored 9 loads as 4, -3 as 0, and 3 stays 3.
    for (auto [stored, loaded] : {std::pair{9, 4}, {-3, 0}, {3, 3}}) {
        MemoryProfile p;
        p.values["Options/FontChart_SampleSize"] = std::to_string(stored);
        p.values["Options/FontChart_CaptionText"] = std::to_string(stored);
        options.Load(p, "Options");
        EXPECT_EQ(options.sampleSize, loaded);
        EXPECT_EQ(options.captionMode, loaded);
    }

    // Saved in the order of the keys, and read back the same.
    options.sampleSize = 3;
    options.showCaptions = 0;
    // The template font is left as the last Load made it, so Save is checked with one changed font
    // and one default font.
    CFontChartOptions::ParseFontString("Courier New, -12, 700, 255, 0, 0, 0", options.captionFont);
    options.captionMode = 2;
    MemoryProfile saved;
    options.Save(saved, "Options");
    // The list is compared whole, so a key that is missing, written twice or out of order fails
    // here.
    EXPECT_EQ(saved.writes, (std::vector<std::string>{"Options/FontChart_SampleSize", "Options/FontChart_ShowCaption",
                                                      "Options/FontChart_CaptionFont", "Options/FontChart_CaptionText",
                                                      "Options/FontChart_ShowTemplate",
                                                      "Options/FontChart_TemplateFont"}));
    EXPECT_EQ(saved.values["Options/FontChart_CaptionFont"], "Courier New, -12, 700, 255, 0, 0, 0");
    // The default font has weight 0 and not 400; Save writes all seven fields, zeros included.
    EXPECT_EQ(saved.values["Options/FontChart_TemplateFont"], "Arial, -22, 0, 0, 0, 0, 0");
    CFontChartOptions again;
    again.Load(saved, "Options");
    EXPECT_EQ(again.sampleSize, 3);
    EXPECT_EQ(again.showCaptions, 0);
    EXPECT_EQ(again.captionMode, 2);
    // The fonts are compared whole, so this also covers the fields that the checks above do not
    // name.
    EXPECT_EQ(again.captionFont, options.captionFont);
    EXPECT_EQ(again.templateFont, options.templateFont);
}

// --- The sheet ------------------------------------------------------------------------------

class OptionsSheetTest : public ::testing::Test {
protected:
    // g_Options is global and outlives a test. It is reset before each test and again after it, so
    // neither an earlier test nor this one leaves changed options behind.
    void SetUp() override { g_Options.Reset(); }
    void TearDown() override { g_Options.Reset(); }
    // Plays the user: each dialog that is run takes the next function from dialogs, and that
    // function's return value becomes the dialog's answer. A test must queue a function before the
    // call that opens the dialog.
    CScriptedModalUi ui;
    CFontChartOptions chart;
};

// A window below the main window that records its messages.
class Listener : public CWindow {
public:
    using CWindow::CWindow;
    // The message numbers alone, in order of arrival; the parameters are dropped.
    std::vector<uint32_t> received;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t, intptr_t) override
    {
        received.push_back(message);
        return 0;
    }
};

TEST_F(OptionsSheetTest, OkRewritesTheOptionsSectionAndTellsEveryWindow)
{
    // The process number in the folder name keeps test programs that run at the same time out of
    // each other's file.
    const auto dir = std::filesystem::temp_directory_path() / ("morvane-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Morvane.ini").string();

    MemoryProfile startup;
    chart.Load(startup, "Options");
    QWidget main;
    // One window directly below the main window and one a level deeper, to show that the notice
    // goes down the whole tree and not just to the direct children.
    auto* child = new Listener(&main);
    auto* grandchild = new Listener(child);
    int canvasIn = 0, canvasOut = 0, pattern = 0;
    PreferencesHost host;
    // Called on every run, before it is known how the sheet ends: the cancelled run below already
    // counts one. The other two callbacks run after OK alone.
    host.canvasToOptions = [&] {
        ++canvasIn;
        return true;
    };
    host.optionsToCanvas = [&] { ++canvasOut; };
    host.resetNamePattern = [&] { ++pattern; };

    {
        // The inner block ends this profile's life before the file is read again through a second
        // one, so the values below come from the disk and not from memory.
        CIniProfile profile(path);
        // Cancel: nothing written, nobody told, nothing kept.
        ui.dialogs.push_back([](QDialog& d) {
            Control<QComboBox>(d, "sampleSize")->setCurrentIndex(4);
            d.findChild<QPushButton*>("IDCANCEL")->click();
            return d.result();
        });
        EXPECT_EQ(RunPreferences(&main, chart, &profile, host), IDCANCEL);
        // Flush succeeds with nothing to write and creates no file, so a cancelled sheet leaves no
        // trace on the disk.
        ASSERT_TRUE(profile.Flush());
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(child->received.empty());
        EXPECT_EQ(chart.sampleSize, 1);
        EXPECT_EQ(canvasIn, 1);
        // Both counters can only grow, so a sum of 0 means that neither callback ran.
        EXPECT_EQ(canvasOut + pattern, 0);

        ui.dialogs.push_back([](QDialog& d) {
            Control<QComboBox>(d, "sampleSize")->setCurrentIndex(4);
            return ClickOk(d);
        });
        EXPECT_EQ(RunPreferences(&main, chart, &profile, host), IDOK);
        ASSERT_TRUE(profile.Flush());
    }
    EXPECT_EQ(chart.sampleSize, 4);
    EXPECT_EQ(canvasOut, 1);
    EXPECT_EQ(pattern, 1);
    // The whole list is compared: one notice from OK, none from the cancelled run, and no second
    // copy.
    EXPECT_EQ(child->received, std::vector<uint32_t>{WM_OPTIONSCHANGED});
    EXPECT_EQ(grandchild->received, std::vector<uint32_t>{WM_OPTIONSCHANGED});

    // The file holds every options key and the chart keys.
    CIniProfile reread(path);
    EXPECT_EQ(reread.GetInt("Options", "FontChart_SampleSize", -1), 4);
    // The user did not touch the caption font, yet its default is in the file: OK writes the whole
    // section and not just what changed.
    EXPECT_EQ(reread.GetString("Options", "FontChart_CaptionFont", ""), "Small Fonts, -8, 0, 0, 0, 0, 0");
    EXPECT_EQ(reread.GetString("Options", "AutohintingHRatio", ""), "2.00");
    EXPECT_EQ(reread.GetInt("Options", "PaintStyle", -1), 15);
    // -1 is the fallback, so getting it back shows that the key is not in the file.
    EXPECT_EQ(reread.GetInt("Options", "HDMX_Start", -1), -1);  // read only
    std::filesystem::remove_all(dir);
}

TEST_F(OptionsSheetTest, EveryLabelWithAKeyIsTheBuddyOfAControl)
{
    // A label shows its "&" as the underlined key only with a buddy;
    // without one the user reads a literal "&dimensions".
    MemoryProfile profile;
    QWidget main;
    std::vector<std::string> orphans;
    int labels = 0;
    ui.dialogs.push_back([&](QDialog& d) {
        auto& sheet = static_cast<CPropertySheet&>(d);
        // The search covers the whole dialog at each step, so a label may be counted again on a
        // later page. That is why the count is only checked to be above zero.
        for (int32_t page = 0; page < sheet.GetPageCount(); ++page) {
            sheet.SetActivePage(page);
            for (QLabel* label : d.findChildren<QLabel*>()) {
                const QString text = label->text();
                // Passed over are labels without "&", those with "&&", which stands for a literal
                // ampersand, and rich text, where "&" does not mark a key. A label with both "&&"
                // and a key of its own is passed over as well.
                if (!text.contains(u'&') || text.contains(QStringLiteral("&&")) || label->textFormat() == Qt::RichText)
                    continue;
                ++labels;
                if (label->buddy() == nullptr)
                    orphans.push_back(text.toStdString());
            }
        }
        d.findChild<QPushButton*>("IDCANCEL")->click();
        return d.result();
    });
    RunPreferences(&main, chart, &profile, PreferencesHost{});
    // Without this the test would pass if the search found no label with a key at all.
    EXPECT_GT(labels, 0);
    // The text after << is evaluated only on failure, when orphans has an entry, so front() is
    // never called on an empty list.
    EXPECT_TRUE(orphans.empty()) << orphans.front();
}

TEST_F(OptionsSheetTest, OpensOnThePageOfTheLastOk)
{
    // The page is remembered in chart, which the three runs below share. Each run opens where the
    // last OK left it, so their order matters.
    EXPECT_EQ(chart.lastPage, 0);
    int opened = -1;
    ui.dialogs.push_back([&](QDialog& d) {
        auto& sheet = static_cast<COptionsSheet&>(d);
        opened = sheet.GetActiveIndex();
        EXPECT_TRUE(sheet.SetActivePage(2));
        return ClickOk(d);
    });
    // Neither a parent nor a profile is given: the sheet still runs, and OK keeps its values in
    // memory.
    EXPECT_EQ(RunPreferences(nullptr, chart, nullptr), IDOK);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(chart.lastPage, 2);

    // Cancel on another page does not move it.
    ui.dialogs.push_back([&](QDialog& d) {
        auto& sheet = static_cast<COptionsSheet&>(d);
        opened = sheet.GetActiveIndex();
        sheet.SetActivePage(1);
        // reject() is the path Escape takes, so leaving that way must not move the remembered page
        // either.
        d.reject();
        return d.result();
    });
    EXPECT_EQ(RunPreferences(nullptr, chart, nullptr), IDCANCEL);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(chart.lastPage, 2);

    ui.dialogs.push_back([&](QDialog& d) {
        opened = static_cast<COptionsSheet&>(d).GetActiveIndex();
        return ClickOk(d);
    });
    RunPreferences(nullptr, chart, nullptr);
    EXPECT_EQ(opened, 2);
}

TEST_F(OptionsSheetTest, EditPageTouchesOnlyItsBits)
{
    struct Case {
        int32_t paintStyle;
        bool grid, margins;
        int32_t expected;
    };
    // Snap to grid is bit 0x08 and snap to margins bit 0x20; all others must come through
    // unchanged. For 0x7FFFFFF7 with grid on and margins off, setting 0x08 gives 0x7FFFFFFF and
    // clearing 0x20 gives 0x7FFFFFDF.
    const Case cases[] = {
        {0x0F, false, false, 0x07}, {0x0F, true, true, 0x2F}, {0x11, true, false, 0x19}, {0x3F, false, true, 0x37},
        {0x01, false, false, 0x01}, {0x7FFFFFF7, true, false, 0x7FFFFFDF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paintStyle);
        // Set before the sheet is run, because the page fills its check boxes from g_Options.
        g_Options.paintStyle = c.paintStyle;
        bool shownGrid = false;
        ui.dialogs.push_back([&](QDialog& d) {
            static_cast<COptionsSheet&>(d).SetActivePage(1);
            // Read before the box is changed, so it shows what the page took from paintStyle and
            // not what the test put in.
            shownGrid = Control<QCheckBox>(d, "snapGrid")->isChecked();
            Control<QCheckBox>(d, "snapGrid")->setChecked(c.grid);
            Control<QCheckBox>(d, "snapMargins")->setChecked(c.margins);
            return ClickOk(d);
        });
        ASSERT_EQ(RunPreferences(nullptr, chart, nullptr), IDOK);
        EXPECT_EQ(shownGrid, (c.paintStyle & 0x08) != 0);
        EXPECT_EQ(g_Options.paintStyle, c.expected);
    }

    // The fill mode and orientation replace "OverlapMode" whole.
    struct Fill {
        uint16_t before;
        bool atm, orientation;
        uint16_t after;
    };
    // The new value is 1 for fillAtm plus 2 for correctOrientation, whatever stood there before.
    // So 0xFFFF with both off becomes 0, and 4 with fillAtm alone becomes 1: unlike paintStyle, no
    // old bit is kept.
    for (Fill f : {Fill{0xFFFF, false, false, 0}, Fill{0, true, true, 3}, Fill{2, false, true, 2}, Fill{4, true, false, 1}}) {
        g_Options.overlapMode = f.before;
        ui.dialogs.push_back([&](QDialog& d) {
            static_cast<COptionsSheet&>(d).SetActivePage(1);
            Control<QRadioButton>(d, f.atm ? "fillAtm" : "fillPostScript")->setChecked(true);
            Control<QCheckBox>(d, "correctOrientation")->setChecked(f.orientation);
            return ClickOk(d);
        });
        ASSERT_EQ(RunPreferences(nullptr, chart, nullptr), IDOK);
        EXPECT_EQ(g_Options.overlapMode, f.after);
    }
}

TEST_F(OptionsSheetTest, FieldsAreValidatedBeforeAnythingIsKept)
{
    // A value unlike the rejected one, to show at the end that the refused entry did not get
    // through.
    g_Options.editGridX = 50;
    // A grid of 40000 does not fit 16 bits: the sheet refuses OK and stays
    // open; Cancel then keeps nothing.
    std::string refusal;
    ui.dialogs.push_back([&](QDialog& d) {
        static_cast<COptionsSheet&>(d).SetActivePage(1);
        Control<QLineEdit>(d, "editGridX")->setText("40000");
        // The message box opens inside the click on OK, so its answer has to be queued before the
        // click. The text it showed ends up in refusal.
        ExpectMessage(ui, refusal);
        d.findChild<QPushButton*>("IDOK")->click();
        EXPECT_TRUE(d.result() != QDialog::Accepted);
        // Leaving the page is refused too.
        ui.dialogs.push_front([](QDialog&) { return IDOK; });
        // Changing the page checks the fields too and brings up the message again, which the
        // function queued just above answers. The sheet then stays on page 1.
        EXPECT_FALSE(static_cast<COptionsSheet&>(d).SetActivePage(2));
        EXPECT_EQ(static_cast<COptionsSheet&>(d).GetActiveIndex(), 1);
        // The bad number is still in the field, so OK could not close the sheet; Cancel does not
        // check it.
        d.reject();
        return d.result();
    });
    EXPECT_EQ(RunPreferences(nullptr, chart, nullptr), IDCANCEL);
    EXPECT_EQ(refusal, "Please enter an integer between -32768 and 32767.");
    EXPECT_EQ(g_Options.editGridX, 50);

    // Ratios take numbers from 0 to 1000, read without the locale.
    ui.dialogs.push_back([&](QDialog& d) {
        static_cast<COptionsSheet&>(d).SetActivePage(2);
        Control<QLineEdit>(d, "autohintingHRatio")->setText("1.5");
        // Just above the limit of 1000, while the other ratio is valid, so the one bad field is
        // enough to refuse OK.
        Control<QLineEdit>(d, "autohintingVRatio")->setText("1000.5");
        ExpectMessage(ui, refusal);
        d.findChild<QPushButton*>("IDOK")->click();
        // Blanks around the number are accepted. The same sheet is corrected and confirmed, which
        // shows that a refusal leaves it usable.
        Control<QLineEdit>(d, "autohintingVRatio")->setText(" 0.25 ");
        // The range of the ratios does not apply to this width, which may be negative.
        Control<QLineEdit>(d, "autohintingMinHWidth")->setText("-7");
        return ClickOk(d);
    });
    EXPECT_EQ(RunPreferences(nullptr, chart, nullptr), IDOK);
    EXPECT_EQ(refusal, "Please enter a number between 0 and 1000.");
    // 1.5 and 0.25 have exact binary forms, so comparing for equality needs no tolerance.
    EXPECT_EQ(g_Options.autohintingHRatio, 1.5);
    EXPECT_EQ(g_Options.autohintingVRatio, 0.25);
    EXPECT_EQ(g_Options.autohintingMinHWidth, -7);
}

TEST_F(OptionsSheetTest, PagesEnableTheirGroupsAndPickFonts)
{
    // One group starts off and the other on, so the script can see both directions: captions
    // become enabled and the template font becomes disabled.
    chart.showCaptions = 0;
    chart.showTemplate = 1;
    g_Options.tteHint = 0;
    QFont picked(QStringLiteral("DejaVu Sans"));
    picked.setPixelSize(14);
    picked.setWeight(QFont::Bold);
    picked.setItalic(true);
    // Answers the font dialog that the captionFont button opens. It must be queued before the
    // script clicks that button.
    ui.fonts.push_back(picked);
    ui.dialogs.push_back([&](QDialog& d) {
        EXPECT_FALSE(Control<QPushButton>(d, "captionFont")->isEnabled());
        EXPECT_FALSE(Control<QComboBox>(d, "captionMode")->isEnabled());
        EXPECT_TRUE(Control<QPushButton>(d, "templateFont")->isEnabled());
        // This has to come before the click on captionFont further down, because click() does
        // nothing on a disabled button.
        Control<QCheckBox>(d, "showCaptions")->click();
        EXPECT_TRUE(Control<QPushButton>(d, "captionFont")->isEnabled());
        EXPECT_TRUE(Control<QComboBox>(d, "captionMode")->isEnabled());
        Control<QCheckBox>(d, "showTemplate")->click();
        EXPECT_FALSE(Control<QPushButton>(d, "templateFont")->isEnabled());
        Control<QPushButton>(d, "captionFont")->click();
        Control<QComboBox>(d, "captionMode")->setCurrentIndex(4);

        static_cast<COptionsSheet&>(d).SetActivePage(2);
        EXPECT_FALSE(Control<QCheckBox>(d, "tteKeep")->isEnabled());
        // The two boxes checked next depend on this one, and they must follow it at once, without
        // OK or a change of page.
        Control<QCheckBox>(d, "tteHint")->click();
        EXPECT_TRUE(Control<QCheckBox>(d, "tteKeep")->isEnabled());
        EXPECT_TRUE(Control<QCheckBox>(d, "tteAutohint")->isEnabled());
        return ClickOk(d);
    });
    ASSERT_EQ(RunPreferences(nullptr, chart, nullptr), IDOK);
    EXPECT_EQ(chart.showCaptions, 1);
    EXPECT_EQ(chart.showTemplate, 0);
    EXPECT_EQ(chart.captionMode, 4);
    EXPECT_EQ(Face(chart.captionFont), "DejaVu Sans");
    // A font picked with a pixel size is stored as a negative height, so 14 pixels become -14.
    EXPECT_EQ(chart.captionFont.lfHeight, -14);
    EXPECT_EQ(chart.captionFont.lfWeight, 700);
    // Any value but 0 means italic, so the test does not ask for a certain one; a stored font may
    // hold 255 here.
    EXPECT_NE(chart.captionFont.lfItalic, 0);
    EXPECT_EQ(g_Options.tteHint, 1);
}

}  // namespace
}  // namespace morvane
