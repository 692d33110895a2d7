// The Auto and Reset Kerning commands and their dialogs, run on a font of
// squares through a stand-in of the metrics window, the dialogs answered
// through the scripted modal seam.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QRadioButton>

#include "geometry/bounds.h"
#include "metricswindow/autospacing/autospacingcommands.h"
#include "metricswindow/autospacing/autospacingdialogs.h"
#include "metricswindow/metricswindow.h"
#include "model/encoding.h"
#include "model/glyph_helpers.h"
#include "model/mastercontext.h"
#include "model/options.h"
#include "model/programfolder.h"
#include "platform/controls.h"
#include "platform/modal.h"
#include "platform/window.h"
#include "shell/documentfont.h"
#include "shell/messages.h"

namespace morvane {
namespace {

using testing::AddSquare;

// The window as the commands see it, recording what they send.
class FakeMetricsWindow : public IAutoSpacingWindow {
public:
    // Not owned. The fixture holds the font and MakeFont points this at the new one; null stands
    // for a window without a font, which turns both commands off.
    CDocumentFont* font = nullptr;
    int32_t mode = METRICS_MODE_KERNING;
    // One entry per record of the string, holding a glyph index. A value of -1 is a record without
    // a glyph, which a metrics run over the string passes over. The kerning vector below runs
    // parallel to it and must have the same length.
    std::vector<int32_t> glyphs;
    std::vector<int32_t> kerning;
    // Record index of the current glyph or pair, with -1 for none. The commands and the first
    // entries of their dialogs depend on it.
    int32_t current = -1;
    // The answer ConfirmQuickSave gives: 0 declines and stops a whole-font run before it touches a
    // glyph, 1 lets it go on.
    int32_t quickSave = 1;
    int32_t quickSavesAsked = 0;
    std::vector<std::tuple<uint32_t, intptr_t, intptr_t>> sent;
    // The update bits in the order received. The tests expect 3 after a metrics run, 12 after a
    // kerning run or reset, and 8 after SetPairKerning without its flag.
    std::vector<uint32_t> bars;

    CDocumentFont* Font() const override { return font; }
    int32_t Mode() const override { return mode; }
    int32_t Master() const override { return 0; }
    int32_t RecordCount() const override { return static_cast<int32_t>(glyphs.size()); }
    // The index is not checked, so r must lie between 0 and RecordCount() - 1.
    int32_t RecordGlyph(int32_t r) const override { return glyphs[static_cast<size_t>(r)]; }
    int32_t RecordKerning(int32_t r) const override { return kerning[static_cast<size_t>(r)]; }
    // Changes the record alone and leaves the font as it is. That is why the reset tests look at
    // both Kern() and the kerning vector.
    void SetRecordKerning(int32_t r, int32_t value) override { kerning[static_cast<size_t>(r)] = value; }
    int32_t CurrentRecord() const override { return current; }
    void NotifyGlyphChanging(int32_t glyphIndex) override { sent.emplace_back(WM_GLYPHCHANGING, glyphIndex, 0); }
    void NotifyFontChanged(int32_t glyphIndex) override
    {
        // The pointer is stored as it is now, while Messages() compares it with the font set when
        // it is called. Read the messages before the next MakeFont, or the comparison is made with
        // another font.
        sent.emplace_back(WM_FONTCHANGED, glyphIndex, reinterpret_cast<intptr_t>(font));
    }
    void UpdateMetricsBar(uint32_t bits) override { bars.push_back(bits); }
    int32_t ConfirmQuickSave() override
    {
        ++quickSavesAsked;
        return quickSave;
    }
    QWidget* DialogParent() const override { return nullptr; }

    void SetString(std::vector<int32_t> g)
    {
        glyphs = std::move(g);
        // Kerning starts at 0 whatever the font holds, so a test that needs other record values
        // must set them after this call. The current record is left alone and may need setting
        // too.
        kerning.assign(glyphs.size(), 0);
    }
    // The messages sent, as (message, glyph) with the font checked.
    std::vector<std::pair<uint32_t, intptr_t>> Messages() const
    {
        std::vector<std::pair<uint32_t, intptr_t>> out;
        for (const auto& [message, glyph, lParam] : sent) {
            if (message == WM_FONTCHANGED) {
                // A mismatch is recorded as a failure but the loop goes on, and the pointer is
                // then dropped, so expected lists need only name message and glyph.
                EXPECT_EQ(lParam, reinterpret_cast<intptr_t>(font));
            }
            out.emplace_back(message, glyph);
        }
        return out;
    }
};

// Records the whole-font runs' progress.
class FakeRunProgress : public ISpacingRunProgress {
public:
    std::vector<std::string> shown;
    int32_t hidden = 0;
    std::vector<int32_t> range;
    int32_t positions = 0;
    void Show(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    void Hide() override { ++hidden; }
    int32_t SetRange(int32_t low, int32_t high) override
    {
        range = {low, high};
        return 0;
    }
    int32_t SetPosition(int32_t) override
    {
        // Counts the calls and ignores the position passed, so a test can tell how many steps a
        // run made but not in which order.
        ++positions;
        return 0;
    }
};

// Sets up process-wide state for each test: the encoding list, the program folder, the progress
// receiver and the pressed keys. TearDown puts back or empties all four, as later tests in the
// same process would otherwise inherit them.
class AutoSpacingCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_EncodingFiles.Clear();
        SetProgramFolder(MORVANE_TEST_DATA "/../../data");
        // A failure here leaves SetUp early, yet TearDown still runs. The null that
        // previousProgress starts with is then what gets installed.
        ASSERT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);
        previousProgress = SetSpacingRunProgress(&progress);
        SetKeyStateForTest(false, false);
    }
    void TearDown() override
    {
        SetKeyStateForTest(false, false);
        // The installed receiver is a member of this fixture, so it must be replaced before the
        // fixture is destroyed or the global pointer would dangle.
        SetSpacingRunProgress(previousProgress);
        g_EncodingFiles.Clear();
        g_ProgramFolder.clear();
        std::error_code error;
        // The overload with an error code does not throw, so a folder that was not made or cannot
        // be removed does not fail the test.
        std::filesystem::remove_all(lists, error);
    }

    // A font of 100-unit squares from x 50 with advance 200 under the
    // names given, and "empty" without outline.
    void MakeFont(const std::vector<std::string>& names)
    {
        // Destroys the font of an earlier call, which leaves window.font dangling until the last
        // line of this method sets it again. The window's string is kept, so its indices must also
        // fit the new font.
        font = std::make_unique<CDocumentFont>();
        font->RebuildSlots();
        for (const std::string& name : names) {
            // Tests address glyphs by number and rely on the indices following the order of the
            // names, the first being 0.
            const int32_t g = font->AddNewGlyph(name.c_str());
            // The glyph exists and takes an index, it just gets no square and no advance. A
            // whole-font run therefore still counts it as a step.
            if (name == "empty") continue;
            AddSquare(*font->GlyphAt(g), 50, 0);
            // The square covers x 50 to 150, so 50 units are left on either side and two
            // neighbours stand 50 + 50 = 100 apart without kerning.
            font->GlyphAt(g)->SetAdvance(0, ShortPoint(200, 0));
        }
        window.font = font.get();
    }
    // Measures the outline itself instead of reading a stored side, so it shows whether a metrics
    // run really moved the points.
    int32_t LeftBearing(int32_t g) const
    {
        CMasterContext context;
        ShortBox box;
        ComputeBounds(*font->GlyphAt(g), context, box, GlyphList());
        return box.xMin;
    }
    int32_t Advance(int32_t g) const { return font->GlyphAt(g)->Advance(0).x; }
    // Gives 0 for a pair without kerning, so the tests cannot tell a removed pair from one set to
    // 0 by this value.
    int32_t Kern(int32_t left, int32_t right) const
    {
        CMasterContext context;
        return font->GlyphAt(left)->KernValue(context, right);
    }
    // Program folder with a kerning folder holding the given lists.
    void MakeLists(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The test's name is part of the path, which keeps tests running at the same time in
        // separate processes from deleting each other's lists.
        lists = std::filesystem::temp_directory_path() /
                ("morvane-lists-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Makes repeated calls within one test independent: a call with no files really leaves an
        // empty kerning folder, even after a call that wrote some.
        std::filesystem::remove_all(lists);
        std::filesystem::create_directories(lists / "kerning");
        // Binary mode keeps the line ends exactly as given, so \r\n reaches the reader on every
        // platform. The stream is a temporary and is closed before the next file is written.
        for (const auto& [name, text] : files) std::ofstream(lists / "kerning" / name, std::ios::binary) << text;
        // Replaces the folder from SetUp. The encodings were scanned from there already and stay
        // loaded.
        SetProgramFolder(lists.string());
    }

    std::unique_ptr<CDocumentFont> font;
    FakeMetricsWindow window;
    FakeRunProgress progress;
    ISpacingRunProgress* previousProgress = nullptr;
    // Each entry of its dialogs list is run in place of the user when a dialog goes modal, and its
    // return value is what DoModal gives back. Entries must be pushed before the command or
    // DoModal call they answer.
    CScriptedModalUi ui;
    std::filesystem::path lists;
};

// Delivers the event straight to the control, so its handler has run when this returns and no
// visible or active window is needed. sendEvent does not take ownership, hence the event on the
// stack.
void Focus(QWidget* control)
{
    QFocusEvent event(QEvent::FocusIn);
    QApplication::sendEvent(control, &event);
}

// ---- Dialogs -------------------------------------------------------------------------

TEST_F(AutoSpacingCommands, MetricsDialogTurnsChoicesIntoParameters)
{
    // Three different values, so that an edit filled from the wrong option shows up in the checks
    // below.
    g_Options.autoMetricsLeft = 12;
    g_Options.autoMetricsRight = 34;
    g_Options.autoMetricsClose = 7;
    // The area is an index into the entries shown, not a scope. With scopeInput 1 the three
    // entries give scopes 1, 2 and 3; with 0 the first is missing and the index moves by one, so
    // area 1 gives scope 3.
    struct Case {
        const char* what;
        int32_t base;
        uint16_t scopeInput;
        int32_t area, whiteSpace, inflate, keep;
        int32_t left, right;
        double tolerance, inflateValue;
        uint16_t scope;
    };
    // The sides are the base divided by a number for the chosen entry, without remainder: 500 / 15
    // = 33, 600 / 40 = 15 and 600 / 5 = 120. Entry 5 takes the two custom edits instead, and keep
    // 1 turns 7 percent into 0.07.
    const Case cases[] = {
        {"no capitals count as 500", 0, 1, 0, 2, 2, 0, 33, 33, 0.0, 0.55, 1},
        {"very little", 600, 1, 1, 0, 0, 0, 15, 15, 0.0, 0.1, 2},
        {"very much", 600, 0, 1, 4, 4, 0, 120, 120, 0.0, 1.0, 3},
        {"custom sides from the options, keep 7 %", 600, 0, 0, 5, 1, 1, 12, 34, 0.07, 0.3, 2},
    };
    for (const Case& c : cases) {
        CAutoMetricsDlg dialog;
        dialog.base = c.base;
        dialog.result.scope = c.scopeInput;
        ui.dialogs.push_back([&](QDialog& d) {
            auto& dlg = static_cast<CAutoMetricsDlg&>(d);
            // Without a current glyph the first area entry is gone.
            EXPECT_EQ(dlg.areaCombo->count(), c.scopeInput == 1 ? 3 : 2) << c.what;
            EXPECT_EQ(dlg.customLeftEdit->GetWindowText(), "12");
            EXPECT_EQ(dlg.customRightEdit->GetWindowText(), "34");
            EXPECT_EQ(dlg.keepPercentEdit->GetWindowText(), "7");
            EXPECT_EQ(dlg.whiteSpaceCombo->GetCurSel(), 2);
            EXPECT_EQ(dlg.inflateCombo->GetCurSel(), 2);
            dlg.areaCombo->SetCurSel(c.area);
            dlg.whiteSpaceCombo->SetCurSel(c.whiteSpace);
            dlg.inflateCombo->SetCurSel(c.inflate);
            dlg.keepCombo->SetCurSel(c.keep);
            dlg.OnOK();
            return d.result();
        });
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted) << c.what;
        EXPECT_EQ(dialog.result.leftSpace, c.left) << c.what;
        EXPECT_EQ(dialog.result.rightSpace, c.right) << c.what;
        EXPECT_DOUBLE_EQ(dialog.result.keepTolerance, c.tolerance) << c.what;
        EXPECT_DOUBLE_EQ(dialog.result.inflate, c.inflateValue) << c.what;
        EXPECT_EQ(dialog.result.scope, c.scope) << c.what;
    }
    // The options are global, so the defaults are put back for the tests that follow.
    g_Options = CProgramOptions();
}

TEST_F(AutoSpacingCommands, MetricsDialogFocusSelectsCustomAndKeepAndRefusesBadNumbers)
{
    CAutoMetricsDlg dialog;
    dialog.result.scope = 1;
    ui.dialogs.push_back([&](QDialog& d) {
        auto& dlg = static_cast<CAutoMetricsDlg&>(d);
        // Entering a custom edit picks the custom entry, 5, in the combo, so a typed number is not
        // ignored because another entry was still selected.
        Focus(dlg.customRightEdit);
        EXPECT_EQ(dlg.whiteSpaceCombo->GetCurSel(), 5);
        Focus(dlg.keepPercentEdit);
        EXPECT_EQ(dlg.keepCombo->GetCurSel(), 1);
        dlg.keepPercentEdit->SetWindowText("-3");
        dlg.OnOK();
        // Rejected is the result a QDialog starts with. Seeing it here means OnOK returned without
        // accepting, and the same dialog can be corrected and confirmed below.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        dlg.keepPercentEdit->SetWindowText("10");
        dlg.customLeftEdit->SetWindowText("25");
        dlg.OnOK();
        return d.result();
    });
    ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.result.leftSpace, 25);
    EXPECT_DOUBLE_EQ(dialog.result.keepTolerance, 0.1);
}

TEST_F(AutoSpacingCommands, KerningDialogListsThePairsLists)
{
    // The string is offered in all rows, the current pair just with scopeInput 1 and the list just
    // when files exist: 1 + 1 + 1 = 3 entries in the first row, 1 in the last. Scopes 1, 2 and 3
    // are pair, string and list.
    struct Case {
        const char* what;
        bool lists;
        uint16_t scopeInput;
        int32_t area;
        uint16_t scope;
        int32_t areaEntries;
    };
    const Case cases[] = {
        {"current pair", true, 1, 0, 1, 3},
        {"string without current pair", true, 0, 0, 2, 2},
        {"list without current pair", true, 0, 1, 3, 2},
        {"no list, current pair", false, 1, 1, 2, 2},
        {"no list, no current pair", false, 0, 0, 2, 1},
    };
    for (const Case& c : cases) {
        // The second file is written first and has an upper-case extension, yet it must be found
        // and come after a.txt. The first line of a file is its title, shown without the \r.
        if (c.lists)
            MakeLists({{"b.TXT", "Second\nAV\n"}, {"a.txt", "First\r\nTo\n"}});
        else
            MakeLists({});
        CAutoKerningDlg dialog;
        dialog.base = 0;
        dialog.result.scope = c.scopeInput;
        ui.dialogs.push_back([&](QDialog& d) {
            auto& dlg = static_cast<CAutoKerningDlg&>(d);
            EXPECT_EQ(dlg.areaCombo->count(), c.areaEntries) << c.what;
            EXPECT_EQ(dlg.pairsListCombo->isEnabled(), c.lists) << c.what;
            if (c.lists) {
                EXPECT_EQ(dlg.pairsListCombo->GetLBText(0), "First");
                EXPECT_EQ(dlg.pairsListCombo->GetLBText(1), "Second");
                EXPECT_EQ(dlg.pairsListCombo->GetCurSel(), 0);
            }
            dlg.areaCombo->SetCurSel(c.area);
            dlg.OnOK();
            return d.result();
        });
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted) << c.what;
        EXPECT_EQ(dialog.result.scope, c.scope) << c.what;
        // Base 0 counts as 500: Medium is 500 / 10.
        EXPECT_EQ(dialog.result.whiteSpace, 50) << c.what;
        EXPECT_EQ(dialog.result.maximumPairs, 1024);
        EXPECT_EQ(dialog.result.minimumValue, 10);
        EXPECT_EQ(dialog.result.allowPositive, 0);
        EXPECT_DOUBLE_EQ(dialog.result.keepTolerance, 0.0);
        // An index into the lists found, with -1 when there are none, so it must be checked before
        // it is used on pairsListPaths.
        EXPECT_EQ(dialog.result.pairsList, c.lists ? 0 : -1) << c.what;
        EXPECT_EQ(dialog.pairsListPaths.size(), c.lists ? 2u : 0u) << c.what;
    }
}

TEST_F(AutoSpacingCommands, KerningDialogFocusAndTables)
{
    MakeLists({{"a.txt", "Only\nAV\n"}});
    // White space for base 600 by combo entry; entry 2 is 600 / 10 = 60. Entry 5 is the custom one
    // and has no value here, so the check below must not index the table with it.
    const int32_t white[] = {24, 35, 60, 85, 120};
    for (int32_t choice = 0; choice <= 5; ++choice) {
        CAutoKerningDlg dialog;
        dialog.base = 600;
        ui.dialogs.push_back([&](QDialog& d) {
            auto& dlg = static_cast<CAutoKerningDlg&>(d);
            dlg.areaCombo->SetCurSel(0);
            Focus(dlg.pairsListCombo);
            // Entering the list combo moves the area from the string to the list, which is why the
            // scope is 3 in every round although entry 0 was selected before.
            EXPECT_EQ(dlg.areaCombo->GetCurSel(), 1);
            dlg.whiteSpaceCombo->SetCurSel(choice);
            if (choice == 5) {
                Focus(dlg.customWhiteSpaceEdit);
                EXPECT_EQ(dlg.whiteSpaceCombo->GetCurSel(), 5);
                Focus(dlg.keepPercentEdit);
                EXPECT_EQ(dlg.keepCombo->GetCurSel(), 1);
                dlg.allowPositiveCheck->setChecked(true);
                dlg.maximumPairsEdit->SetWindowText("300");
                dlg.minimumValueEdit->SetWindowText("4");
            }
            dlg.OnOK();
            return d.result();
        });
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
        EXPECT_EQ(dialog.result.scope, 3);
        // The custom white space edit is left untouched, so 40 is the value the dialog filled in
        // itself.
        EXPECT_EQ(dialog.result.whiteSpace, choice == 5 ? 40 : white[choice]) << choice;
        if (choice == 5) {
            EXPECT_DOUBLE_EQ(dialog.result.keepTolerance, 0.1);
            EXPECT_EQ(dialog.result.allowPositive, 1);
            EXPECT_EQ(dialog.result.maximumPairs, 300);
            EXPECT_EQ(dialog.result.minimumValue, 4);
        }
    }
}

TEST_F(AutoSpacingCommands, ResetDialogOffersTheCurrentPairOnlyWithOne)
{
    // A choice of 0 on entry tells the dialog that there is a current pair. With 1 the first radio
    // button is disabled and the second is checked.
    for (int32_t choice : {0, 1}) {
        CResetKerningDlg dialog;
        dialog.choice = choice;
        ui.dialogs.push_back([&](QDialog& d) {
            auto& dlg = static_cast<CResetKerningDlg&>(d);
            EXPECT_EQ(dlg.radios[0]->isEnabled(), choice == 0);
            EXPECT_TRUE(dlg.radios[choice]->isChecked());
            EXPECT_EQ(dlg.pairLimitEdit->GetWindowText(), "1000");
            EXPECT_EQ(dlg.minimumEdit->GetWindowText(), "10");
            // Each edit checks the radio button it belongs to when entered. The limit is entered
            // last, so choice 3 holds when the dialog is confirmed.
            Focus(dlg.minimumEdit);
            EXPECT_TRUE(dlg.radios[4]->isChecked());
            Focus(dlg.pairLimitEdit);
            EXPECT_TRUE(dlg.radios[3]->isChecked());
            dlg.pairLimitEdit->SetWindowText("250");
            dlg.OnOK();
            return d.result();
        });
        ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
        EXPECT_EQ(dialog.choice, 3);
        EXPECT_EQ(dialog.pairLimit, 250u);
    }
}

// ---- Commands ------------------------------------------------------------------------

TEST_F(AutoSpacingCommands, EnableRulesFollowFontAndMode)
{
    MakeFont({"a"});
    // The last row repeats the mode that enables both commands but without a font, showing that
    // the mode alone is not enough.
    const struct {
        bool font;
        int32_t mode;
        bool autoOn, resetOn;
    } cases[] = {{true, 0, false, false}, {true, 1, true, false}, {true, 2, true, true}, {false, 2, false, false}};
    for (const auto& c : cases) {
        window.font = c.font ? font.get() : nullptr;
        window.mode = c.mode;
        EXPECT_EQ(AutoSpacingEnabled(window), c.autoOn);
        EXPECT_EQ(ResetKerningEnabled(window), c.resetOn);
        // A disabled command does nothing, not even open its dialog.
        if (!c.autoOn) OnAutoMetricsKerning(window);
        if (!c.resetOn) OnResetKerning(window);
    }
    EXPECT_EQ(ui.dialogsRun, 0);
    EXPECT_TRUE(window.sent.empty());
}

TEST_F(AutoSpacingCommands, ShiftShortcutsSpaceWithFiveHundredWithoutCapitals)
{
    // Lower case only: the average capital width is 0, taken as 500, so the
    // sides are 500 / 15 = 33 and not 0.
    MakeFont({"a", "b"});
    window.mode = METRICS_MODE_METRICS;
    window.SetString({0, 1});
    window.current = 1;
    // Shift stays down for the rest of this test, so all three runs below go without a dialog.
    SetKeyStateForTest(true, false);
    OnAutoMetricsKerning(window);
    EXPECT_EQ(ui.dialogsRun, 0);
    EXPECT_EQ(LeftBearing(1), 33);
    // The rendered square's ink reaches the last pixel of its box: a right
    // blank of -1 pixel per row, ratio 0.7 x -1 / 50, gives 36 on the right.
    EXPECT_EQ(Advance(1), 33 + 100 + 36);
    // Glyph 0 is in the string but not current, and the shortcut works on the current glyph alone.
    EXPECT_EQ(LeftBearing(0), 50);
    using M = std::vector<std::pair<uint32_t, intptr_t>>;
    // The order matters: the changing notice comes before the changed one, for the same glyph.
    EXPECT_EQ(window.Messages(), (M{{WM_GLYPHCHANGING, 1}, {WM_FONTCHANGED, 1}}));
    EXPECT_EQ(window.bars, std::vector<uint32_t>{3});

    // Kerning: white space 50, the squares 100 apart come 50 closer.
    window.mode = METRICS_MODE_KERNING;
    window.current = 0;
    window.sent.clear();
    window.bars.clear();
    OnAutoMetricsKerning(window);
    // The metrics run above left b with 33 on its left while a still has 50 on its right, a gap of
    // 83. Bringing it to the white space of 50 takes 50 - 83 = -33, with 4 units allowed for
    // measuring on rendered pixels.
    EXPECT_NEAR(Kern(0, 1), -50 - 33 + 50, 4);
    EXPECT_EQ(window.Messages(), (M{{WM_GLYPHCHANGING, 0}, {WM_FONTCHANGED, 0}}));
    EXPECT_EQ(window.bars, std::vector<uint32_t>{12});

    // With capitals the base is their width: 200 / 15 = 13.
    MakeFont({"A", "B"});
    window.mode = METRICS_MODE_METRICS;
    window.current = 0;
    OnAutoMetricsKerning(window);
    EXPECT_EQ(LeftBearing(0), 13);
}

TEST_F(AutoSpacingCommands, MetricsOverTheStringAndTheWholeFont)
{
    MakeFont({"a", "b", "c", "empty"});
    window.mode = METRICS_MODE_METRICS;
    // Glyph 1 is not in the string and must keep its side, and the -1 must be skipped. Without a
    // current glyph, area 0 is the string and area 1 the whole font.
    window.SetString({2, -1, 0});
    const auto answer = [&](int32_t area) {
        // The area is captured by value because the script runs later, when the call to answer has
        // ended and its parameter is gone.
        ui.dialogs.push_back([area](QDialog& d) {
            auto& dlg = static_cast<CAutoMetricsDlg&>(d);
            dlg.areaCombo->SetCurSel(area);
            dlg.whiteSpaceCombo->SetCurSel(0);  // 500 / 40 = 12
            dlg.OnOK();
            return d.result();
        });
    };
    using M = std::vector<std::pair<uint32_t, intptr_t>>;
    answer(0);
    OnAutoMetricsKerning(window);
    EXPECT_EQ(LeftBearing(2), 12);
    EXPECT_EQ(LeftBearing(0), 12);
    EXPECT_EQ(LeftBearing(1), 50);
    // The string run sends no glyph-changing notice.
    EXPECT_EQ(window.Messages(), (M{{WM_FONTCHANGED, 2}, {WM_FONTCHANGED, 0}}));
    EXPECT_EQ(window.bars, std::vector<uint32_t>{3});
    EXPECT_EQ(window.quickSavesAsked, 0);

    // The whole font asks for a quick save first; declined, nothing changes.
    window.sent.clear();
    window.bars.clear();
    window.quickSave = 0;
    answer(1);
    OnAutoMetricsKerning(window);
    EXPECT_EQ(window.quickSavesAsked, 1);
    EXPECT_EQ(LeftBearing(1), 50);
    EXPECT_TRUE(window.sent.empty());
    // The question comes before the progress display, so a declined run does not flash it up.
    EXPECT_TRUE(progress.shown.empty());

    window.quickSave = 1;
    answer(1);
    OnAutoMetricsKerning(window);
    EXPECT_EQ(LeftBearing(1), 12);
    EXPECT_EQ(progress.shown, std::vector<std::string>{"Autometrics|Generating metrics..."});
    EXPECT_EQ(progress.hidden, 1);
    EXPECT_EQ(progress.range, (std::vector<int32_t>{0, 4}));
    // One step for each of the four glyphs, the one without an outline included.
    EXPECT_EQ(progress.positions, 4);
    // One notice for the whole font: the main frame marks the document and
    // drops every chart image on it.
    EXPECT_EQ(window.Messages(), (M{{WM_FONTCHANGED, -1}}));
    EXPECT_EQ(window.bars, std::vector<uint32_t>{3});
}

TEST_F(AutoSpacingCommands, KerningOverTheStringAndAPairsList)
{
    // The line with a single letter names no pair. It must not stop the reading, as the pair after
    // it is still expected to be kerned.
    MakeLists({{"list.txt", "Pairs\nab\nc\nca\n"}});
    MakeFont({"a", "b", "c"});
    font->GlyphAt(1)->SetKernValue(2, -5, 0, 0);
    window.SetString({0});
    const auto answer = [&](int32_t area) {
        ui.dialogs.push_back([area](QDialog& d) {
            auto& dlg = static_cast<CAutoKerningDlg&>(d);
            dlg.areaCombo->SetCurSel(area);
            dlg.OnOK();
            return d.result();
        });
    };
    // A string of one glyph kerns nothing but still updates the bar.
    answer(0);
    OnAutoMetricsKerning(window);
    EXPECT_TRUE(window.sent.empty());
    EXPECT_EQ(window.bars, std::vector<uint32_t>{12});

    window.bars.clear();
    answer(1);
    OnAutoMetricsKerning(window);
    EXPECT_EQ(window.quickSavesAsked, 1);
    // The names are lower case, so the base is 500 and medium white space 500 / 10 = 50. The
    // squares stand 100 apart, which takes 50 - 100 = -50.
    EXPECT_NEAR(Kern(0, 1), -50, 4);
    EXPECT_NEAR(Kern(2, 0), -50, 4);
    // The small pair outside the list goes with the minimum value 10.
    EXPECT_EQ(Kern(1, 2), 0);
    EXPECT_EQ(progress.shown, std::vector<std::string>{"Autokerning|Generating kerning..."});
    EXPECT_EQ(progress.hidden, 1);
    using M = std::vector<std::pair<uint32_t, intptr_t>>;
    EXPECT_EQ(window.Messages(), (M{{WM_FONTCHANGED, -1}}));
    EXPECT_EQ(window.bars, std::vector<uint32_t>{12});
}

TEST_F(AutoSpacingCommands, ResetKerningChoices)
{
    MakeFont({"a", "b", "c"});
    using M = std::vector<std::pair<uint32_t, intptr_t>>;
    struct Case {
        int32_t choice;
        bool current;
        std::vector<int32_t> left;  // Kern(0,1), Kern(0,2), Kern(1,0), Kern(2,1)
        M messages;
        int32_t quickSaves;
    };
    // All rows start from -40, -30, -5 and -50 with the string a b a. Choice 1 clears the pairs
    // standing in the string, 2 every pair whose left glyph is in it, so a with c goes too. Choice
    // 3 keeps the two strongest, -50 and -40; choice 4 drops -5 as below 10; choice 5 clears all.
    // Glyph 0 stands in the string twice but is reported once.
    const Case cases[] = {
        {0, true, {0, -30, -5, -50}, {{WM_GLYPHCHANGING, 0}, {WM_FONTCHANGED, 0}}, 0},
        {1, false, {0, -30, 0, -50}, {{WM_FONTCHANGED, 0}, {WM_FONTCHANGED, 1}}, 0},
        {2, false, {0, 0, 0, -50}, {{WM_FONTCHANGED, 0}, {WM_FONTCHANGED, 1}}, 0},
        {3, false, {-40, 0, 0, -50}, {{WM_FONTCHANGED, -1}}, 1},
        {4, false, {-40, -30, 0, -50}, {{WM_FONTCHANGED, -1}}, 1},
        {5, false, {0, 0, 0, 0}, {{WM_FONTCHANGED, -1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // A reset changes the font, so each row needs a new one to start from the same four pairs.
        MakeFont({"a", "b", "c"});
        font->GlyphAt(0)->SetKernValue(1, -40, 0, 0);
        font->GlyphAt(0)->SetKernValue(2, -30, 0, 0);
        font->GlyphAt(1)->SetKernValue(0, -5, 0, 0);
        font->GlyphAt(2)->SetKernValue(1, -50, 0, 0);
        window.SetString({0, 1, 0});
        // Matches the font's pairs for the string a b a. The last record has no right neighbour
        // and so holds 0.
        window.kerning = {-40, -5, 0};
        window.current = c.current ? 0 : -1;
        window.sent.clear();
        window.bars.clear();
        window.quickSavesAsked = 0;
        ui.dialogs.push_back([&](QDialog& d) {
            auto& dlg = static_cast<CResetKerningDlg&>(d);
            EXPECT_TRUE(dlg.radios[c.current ? 0 : 1]->isChecked());
            dlg.radios[c.choice]->setChecked(true);
            // Filled in for every row though it counts for choice 3 alone. Setting the text does
            // not move the checked radio button, as entering the edit would.
            dlg.pairLimitEdit->SetWindowText("2");
            dlg.OnOK();
            return d.result();
        });
        OnResetKerning(window);
        EXPECT_EQ((std::vector<int32_t>{Kern(0, 1), Kern(0, 2), Kern(1, 0), Kern(2, 1)}), c.left);
        EXPECT_EQ(window.Messages(), c.messages);
        EXPECT_EQ(window.bars, std::vector<uint32_t>{12});
        EXPECT_EQ(window.quickSavesAsked, c.quickSaves);
        if (c.choice == 0) {
            EXPECT_EQ(window.kerning[0], 0);
        }
    }
}

TEST_F(AutoSpacingCommands, ResetWithShiftAndPairKerning)
{
    MakeFont({"a", "b"});
    font->GlyphAt(0)->SetKernValue(1, -40, 0, 0);
    window.SetString({0, 1});
    window.kerning = {-40, 0};
    // Shift without a current pair opens the dialog all the same.
    SetKeyStateForTest(true, false);
    OnResetKerning(window);
    // No answer was scripted. The dialog is still counted as run, but it is not accepted and the
    // pair keeps its value.
    EXPECT_EQ(ui.dialogsRun, 1);
    EXPECT_EQ(Kern(0, 1), -40);
    window.current = 0;
    OnResetKerning(window);
    EXPECT_EQ(ui.dialogsRun, 1);
    EXPECT_EQ(Kern(0, 1), 0);
    EXPECT_EQ(window.kerning[0], 0);
    // A single update, from the second call: the dialog that was not accepted left the bar alone.
    EXPECT_EQ(window.bars, std::vector<uint32_t>{12});

    // Setting the value a record has already sends nothing; another value
    // is set for the master and the bar learns the count only without flag.
    window.sent.clear();
    window.bars.clear();
    // The comparison is with the record's value, which the reset above set to 0.
    SetPairKerning(window, 0, 0, true);
    EXPECT_TRUE(window.sent.empty());
    SetPairKerning(window, 0, -25, false);
    EXPECT_EQ(Kern(0, 1), -25);
    EXPECT_EQ(window.kerning[0], -25);
    EXPECT_EQ(window.bars, std::vector<uint32_t>{8});
    // Works on the current pair without Shift or a dialog, and updates the bar with the full
    // kerning bits, 12, where the call before sent 8.
    OnResetPairKerning(window);
    EXPECT_EQ(Kern(0, 1), 0);
    EXPECT_EQ(window.bars, (std::vector<uint32_t>{8, 12}));
}

}  // namespace
}  // namespace morvane
