// The metrics window's file commands on real URW and texlive fonts and on
// small snapshots: the texts and names they use, Open Metrics with its
// choices and the kerning of imported pairs, Save Metrics, and the quick
// save and open that guard bulk operations, driven through the real
// dialogs with a scripted modal seam.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "metrics/afm.h"
#include "metrics/applymetrics.h"
#include "metrics/metrics_test_helpers.h"
#include "model/font_helpers.h"
#include "metricswindow/files/metricsfilecommands.h"
#include "metricswindow/files/metricsfiledialogs.h"
#include "metricswindow/files/metricsfilework.h"
#include "model/glyph.h"
#include "platform/modal.h"
#include "render/spacingraster.h"
#include "shell/settings_helpers.h"
#include "type1/type1reader.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;
using testing::ShownText;
using testing::TempFolder;

// Checks the metrics file commands from the inside out: first the helpers that make texts, paths
// and flags, then saving, reading and automatic kerning on a font, then the whole commands through
// their dialogs, and last a round trip read back by afmLib. The command tests share a fixture
// whose host callbacks read the fixture's font, master and clock at each call, so a test changes
// what the commands see by assigning a member. Dialog answers are queued in ui before the command
// runs and are used in queue order. Helpers that look at kerning or widths read the first master.
const char* const kUrw = "/usr/share/fonts/type1/urw-base35/";

// Gives null when the file cannot be opened or ReadFont returns anything but 1, so callers assert
// on the pointer before they use it.
std::unique_ptr<CFontObject> OpenType1(const std::string& file)
{
    auto font = std::make_unique<CFontObject>();
    CType1Reader reader;
    if (!reader.Open(file) || reader.ReadFont(*font, nullptr) != 1)
        return nullptr;
    return font;
}

// Walks the slots in order and returns the first match, or -1. Empty slots and glyphs without a
// name are passed over, since comparing a null name would crash.
int32_t GlyphIndex(const CFontObject& font, const char* name)
{
    for (int32_t i = 0; i < font.GlyphCount(); ++i)
        if (const CGlyph* g = font.GlyphAt(i); g && g->Name() && std::string(g->Name()) == name)
            return i;
    return -1;
}

// Gives 0 both for a pair that does not exist and for one whose value is 0, so a test that must
// tell them apart has to count pairs or markers too. The left glyph must be in the font, because
// it is used without a check.
int16_t Kern(const CFontObject& font, const char* left, const char* right)
{
    const CGlyph* l = font.GlyphAt(GlyphIndex(font, left));
    const int32_t pair = l->FindKernPair(GlyphIndex(font, right));
    return pair < 0 ? 0 : l->KernValueAt(pair, 0);
}

// Counts the pairs of the whole font that still hold KERN_VALUE_AUTOKERN, a placeholder and not a
// real distance. After an import has finished, the count has to be 0.
int32_t Markers(const CFontObject& font)
{
    int32_t n = 0;
    for (int32_t i = 0; i < font.GlyphCount(); ++i)
        if (const CGlyph* g = font.GlyphAt(i))
            for (int32_t p = 0; p < g->KernPairCount(); ++p)
                n += g->KernValueAt(p, 0) == KERN_VALUE_AUTOKERN;
    return n;
}

TEST(MetricsFileTexts, ElapsedTimeAndLabel)
{
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // Only the larger units are kept, and the rest is cut off, not rounded: 7510 seconds give 2
    // hours and 5 minutes, and the last 10 seconds are dropped. With hours the minutes are named
    // even when they are 0. The minutes form starts at exactly 60 seconds, and the unit stays
    // plural for 1.
    for (const Case& c : {Case{2 * 3600 + 5 * 60 + 10, "2 hours and 5 minutes"}, Case{45, "45 seconds"},
                          Case{3 * 3600 + 20, "3 hours and 0 minutes"}, Case{7 * 60 + 3, "7 minutes"},
                          Case{0, "0 seconds"}, Case{60, "1 minutes"}})
        EXPECT_EQ(ElapsedText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(QuickOpenLabel(45), "It happened 45 seconds ago.");
}

TEST(MetricsFileTexts, SaveMetricsNames)
{
    EXPECT_TRUE(IsPfmPath("/f/a.pfm"));
    EXPECT_TRUE(IsPfmPath("/f/a.PfM"));
    EXPECT_FALSE(IsPfmPath("/f/a.afm"));
    // Only the end of the file name counts, so a folder named like a PFM file does not make its
    // content one.
    EXPECT_FALSE(IsPfmPath("/f.pfm/a"));
    // The second argument is the chosen file type, which decides the extension only when the name
    // has none: 0 adds .afm and 1 adds .pfm. An extension typed by the user wins, and its case is
    // kept.
    EXPECT_EQ(SaveMetricsPath("/f/a", 0), "/f/a.afm");
    EXPECT_EQ(SaveMetricsPath("/f/a", 1), "/f/a.pfm");
    EXPECT_EQ(SaveMetricsPath("/f/a.PFM", 0), "/f/a.PFM");
    // The paths are compared after x/.. is resolved and without regard to case, so both name the
    // same file in /f. The same name in another folder is a different file.
    EXPECT_TRUE(SamePathIgnoringCase("/f/x/../~save.afm", "/f/~SAVE.AFM"));
    EXPECT_FALSE(SamePathIgnoringCase("/f/~SAVE.AFM", "/g/~SAVE.AFM"));
}

TEST(MetricsFileTexts, ImportChoicesMakeTheFlags)
{
    struct Case {
        int32_t metrics, kerning, other, flags;
    };
    // The metrics choices do not follow the order of the bits: choice 2 gives 0x08, while 3 and 4
    // give 0x02 and 0x04. The three groups are joined by OR, so 2, 3, 1 gives 0x08 + 0x40 + 0x100
    // = 0x148. A choice outside its list adds no bit, as the last case shows.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 0, 0x01}, Case{2, 0, 0, 0x08}, Case{3, 0, 0, 0x02},
                          Case{4, 0, 0, 0x04}, Case{0, 1, 0, 0x10}, Case{0, 2, 0, 0x20}, Case{0, 3, 0, 0x40},
                          Case{0, 0, 1, 0x100}, Case{2, 3, 1, 0x148}, Case{9, -1, 2, 0}})
        EXPECT_EQ(ImportFlagsFromChoices(c.metrics, c.kerning, c.other), c.flags)
            << c.metrics << " " << c.kerning << " " << c.other;
}

using MetricsFileWork = testing::ShippedEncodings;

TEST_F(MetricsFileWork, SaveWritesAfmWithInfOrOnlyPfmAndNamesAFailedFile)
{
    auto font = OpenType1(std::string(kUrw) + "NimbusSans-Regular.t1");
    ASSERT_TRUE(font);
    TempFolder dir;
    const WeightVector w = SingleMasterWeights(*font, 0);
    ASSERT_TRUE(SaveMetricsFiles(*font, w, (dir / "name.afm").string()));
    ASSERT_TRUE(SaveMetricsFiles(*font, w, (dir / "other.PFM").string()));
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        names.insert(e.path().filename().string());
    // Saving as AFM writes an INF with the same base name beside it. Saving as PFM writes that one
    // file and keeps the extension as typed.
    EXPECT_EQ(names, (std::set<std::string>{"name.afm", "name.inf", "other.PFM"}));

    // A read-only INF refuses the pair: the AFM stays as it was, and the
    // message names the INF.
    const std::string afmBefore = testing::ReadText(dir / "name.afm");
    fs::permissions(dir / "name.inf", fs::perms::owner_read);
    // The advance is changed by 7 so that a rewritten AFM would differ from the text kept above.
    // Without this change, the comparison below would pass even if the file had been written
    // again.
    CGlyph* a = font->FindGlyph("A");
    ASSERT_TRUE(a);
    a->SetAdvance(0, ShortPoint(static_cast<int16_t>(a->Advance(0).x + 7), 0));
    const IoStatus readOnly = SaveMetricsFiles(*font, w, (dir / "name.afm").string());
    EXPECT_FALSE(readOnly);
    EXPECT_NE(readOnly.reason.find("cannot write " + (dir / "name.inf").string() + ": "), std::string::npos)
        << readOnly.reason;
    EXPECT_EQ(testing::ReadText(dir / "name.afm"), afmBefore);
    fs::permissions(dir / "name.inf", fs::perms::owner_read | fs::perms::owner_write);

    // Saving does not create a missing folder: it fails, and the reason names the full path.
    const std::string missing = (dir / "no-such-folder" / "x.afm").string();
    IoStatus failed = SaveMetricsFiles(*font, w, missing);
    EXPECT_FALSE(failed);
    EXPECT_NE(failed.reason.find("cannot write " + missing + ": "), std::string::npos) << failed.reason;

    CMetricsInfo info;
    IoStatus unread = ReadMetricsFile(info, missing);
    EXPECT_FALSE(unread);
    // A search with rfind from position 0 matches only at the start, so the message has to begin
    // with this text.
    EXPECT_EQ(unread.reason.rfind("cannot read " + missing + ": ", 0), 0u) << unread.reason;
    // Five bytes are too few for a PFM, so this file exists and can be opened but fails when it is
    // parsed. The reason still has to name the file.
    testing::WriteText(dir / "bad.pfm", "short");
    unread = ReadMetricsFile(info, (dir / "bad.pfm").string());
    EXPECT_FALSE(unread);
    EXPECT_NE(unread.reason.find("bad.pfm: "), std::string::npos) << unread.reason;
}

// Imported pairs marked for automatic kerning: those the computation can
// kern get a value, the others (a glyph without outline) go to 0, and a
// stopped run leaves no marker either.
TEST_F(MetricsFileWork, NoImportedPairKeepsTheAutokerningMarker)
{
    auto font = OpenType1(std::string(kUrw) + "NimbusSans-Regular.t1");
    ASSERT_TRUE(font);
    // The font's own pairs are removed first, so that the counts below cover just the three
    // imported pairs.
    font->ClearAllKerning();
    CMetricsInfo info;
    testing::AddEntry(info, "A", 667);
    testing::AddEntry(info, "V", 667);
    testing::AddEntry(info, "T", 611);
    testing::AddEntry(info, "space", 278);
    testing::AddPair(info, "A", "V", -70);
    testing::AddPair(info, "T", "A", -50);
    testing::AddPair(info, "A", "space", -55);
    // With APPLY_KERNING_MARK the pairs arrive holding the marker in place of their values of -70,
    // -50 and -55. The values expected after the run are therefore computed ones.
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_KERNING_MARK, 0.0, 0), 1);
    ASSERT_EQ(Markers(*font), 3);

    const MarkedKerningOutcome done = AutokernMarkedPairs(*font, 0, PolygonSpacingRenderer(), nullptr);
    EXPECT_FALSE(done.cancelled);
    // A with V and T with A have outlines on both sides and are kerned. A with space has none on
    // the right, so it is cleared to 0. The two counts together make up the three markers.
    EXPECT_EQ(done.kerned, 2);
    EXPECT_EQ(done.cleared, 1);
    EXPECT_EQ(Markers(*font), 0);
    // The exact result depends on the outlines, so the test asks only for a clear tightening.
    EXPECT_LT(Kern(*font, "A", "V"), -10);
    EXPECT_LT(Kern(*font, "T", "A"), -10);
    EXPECT_EQ(Kern(*font, "A", "space"), 0);

    // Stopped at the first glyph: nothing kerned, nothing marked.
    ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_KERNING_MARK, 0.0, 0), 1);
    // Lets the run set its range, then cancels at the first position it reports, before a pair has
    // been computed.
    struct StopAt : ProgressCallback {
        int32_t SetRange(int32_t, int32_t) override { return 0; }
        int32_t SetPosition(int32_t) override { return kProgressCancel; }
    } stop;
    const MarkedKerningOutcome stopped = AutokernMarkedPairs(*font, 0, PolygonSpacingRenderer(), &stop);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.kerned, 0);
    // A cancelled run still goes over the marked pairs and sets them to 0. If it did not, the
    // placeholder would stay in the font as if it were a kerning value.
    EXPECT_EQ(stopped.cleared, 3);
    EXPECT_EQ(Markers(*font), 0);
}

// --- The commands through their dialogs ----------------------------------------------

class MetricsFileCommands : public testing::ShippedEncodings {
protected:
    void SetUp() override
    {
        testing::ShippedEncodings::SetUp();
        font = OpenType1(std::string(kUrw) + "NimbusSans-Regular.t1");
        ASSERT_TRUE(font);
        // The callbacks capture the fixture and not the font itself, so a test can swap font or
        // change master afterwards and the commands see the new one at their next call.
        CMetricsFileCommands::Host host;
        host.font = [this] { return font.get(); };
        host.master = [this] { return master; };
        host.fontChanged = [this] { ++changes; };
        commands = std::make_unique<CMetricsFileCommands>(std::move(host));
        // The fixture does not create this subfolder; the first quick save has to make it.
        commands->folder = dir.Path().string() + "/data/";
        commands->clock = [this] { return now; };
    }

    int16_t Width(const char* name) const { return font->GlyphAt(GlyphIndex(*font, name))->Advance(0).x; }
    void SetWidth(const char* name, int16_t w)
    {
        CGlyph* g = font->GlyphAt(GlyphIndex(*font, name));
        // Only the horizontal advance is replaced; the vertical part is kept as it was.
        g->SetAdvance(0, ShortPoint{w, g->Advance(0).y});
    }
    // Presses the warning's button with that object name.
    static CScriptedModalUi::DialogScript Warning(int32_t button)
    {
        // The button id is captured by value, because the script runs long after this function has
        // returned. It gives -1 when the dialog has no such button, and otherwise the result the
        // click left in the dialog.
        return [button](QDialog& d) {
            EXPECT_NE(dynamic_cast<CQuickSaveWarningDlg*>(&d), nullptr);
            auto* b = d.findChild<QPushButton*>(QString::number(button));
            if (b == nullptr)
                return -1;
            QTest::mouseClick(b, Qt::LeftButton);
            return d.result();
        };
    }
    // Answers Yes to Quick Open. The box is set in both cases, so the outcome does not depend on
    // its default state. A label passed in must live until the script has run, since only its
    // address is kept.
    static CScriptedModalUi::DialogScript QuickOpen(bool backup, std::string* label = nullptr)
    {
        return [backup, label](QDialog& d) {
            auto* q = dynamic_cast<CQuickOpenDlg*>(&d);
            EXPECT_NE(q, nullptr);
            if (q == nullptr)
                return 0;
            if (label != nullptr)
                *label = q->ElapsedLabel()->text().toStdString();
            q->QuickSaveBox()->setChecked(backup);
            q->accept();
            return q->result();
        };
    }
    // Remembers the message shown.
    CScriptedModalUi::DialogScript Message()
    {
        return [this](QDialog& d) {
            auto* box = dynamic_cast<QMessageBox*>(&d);
            EXPECT_NE(box, nullptr);
            if (box != nullptr)
                message = box->text().toStdString();
            return 0;
        };
    }

    // Members are destroyed from the last to the first, so the commands go before the font their
    // callbacks return, and the folder goes last.
    TempFolder dir;
    std::unique_ptr<CFontObject> font;
    // The number the host reports as the current master. It need not exist in the font for the
    // quick-save check.
    int32_t master = 0;
    // Counts the calls of fontChanged, which shows whether a command really went through.
    int changes = 0;
    // The time the commands see, in seconds. Tests move it forward by hand to get an exact elapsed
    // text.
    int64_t now = 1000000;
    std::string message;
    std::unique_ptr<CMetricsFileCommands> commands;
    CScriptedModalUi ui;
};

TEST_F(MetricsFileCommands, ConfirmQuickSaveAnswers)
{
    EXPECT_FALSE(commands->CanQuickOpen());
    ui.dialogs.push_back(Warning(IDCANCEL_RESULT));
    EXPECT_EQ(commands->ConfirmQuickSave(), 0);
    // OK means go on without a snapshot: the answer is 1, but no file is written and Quick Open
    // stays unavailable. The third button also gives 1, after saving.
    ui.dialogs.push_back(Warning(IDOK_RESULT));
    EXPECT_EQ(commands->ConfirmQuickSave(), 1);
    EXPECT_FALSE(fs::exists(commands->QuickSavePath()));
    EXPECT_FALSE(commands->CanQuickOpen());
    ui.dialogs.push_back(Warning(IDC_QUICK_SAVE_CONTINUE));
    EXPECT_EQ(commands->ConfirmQuickSave(), 1);
    EXPECT_TRUE(fs::exists(commands->QuickSavePath()));
    EXPECT_TRUE(commands->CanQuickOpen());
    EXPECT_EQ(commands->QuickSaveTime(), now);

    // Quick Open is for the master and font that were quick-saved.
    master = 1;
    EXPECT_FALSE(commands->CanQuickOpen());
    master = 0;
    // The first font is kept alive here and the same object is put back later. A different font
    // only blocks Quick Open for as long as it is current; ForgetQuickSave is what ends it for
    // good.
    auto keep = std::move(font);
    font = OpenType1(std::string(kUrw) + "NimbusSans-Bold.t1");
    EXPECT_FALSE(commands->CanQuickOpen());
    font = std::move(keep);
    EXPECT_TRUE(commands->CanQuickOpen());
    commands->ForgetQuickSave();
    EXPECT_FALSE(commands->CanQuickOpen());
}

// "Quick Save & Continue" overwrites the snapshot with the state before the
// operation; Quick Open brings it back, and with the backup box twice in a
// row toggles between the two states.
TEST_F(MetricsFileCommands, QuickSaveAndOpenToggle)
{
    const int16_t original = Width("A");
    CGlyph* a = font->GlyphAt(GlyphIndex(*font, "A"));
    a->SetKernValue(GlyphIndex(*font, "V"), -70, 0, 1);
    // The first snapshot holds the original width and the -70 for A with V.
    ASSERT_TRUE(commands->OnQuickSave());
    SetWidth("A", 900);
    ui.dialogs.push_back(Warning(IDC_QUICK_SAVE_CONTINUE));
    ASSERT_EQ(commands->ConfirmQuickSave(), 1);  // the snapshot now holds 900
    // The font, at 100, now differs from both snapshots taken so far, so the width after the open
    // tells which one was read.
    SetWidth("A", 100);

    // Adds 7510 seconds to the clock, which the dialog shows as 2 hours and 5 minutes.
    now += 2 * 3600 + 5 * 60 + 10;
    std::string label;
    ui.dialogs.push_back(QuickOpen(false, &label));
    commands->OnQuickOpen();
    EXPECT_EQ(label, "It happened 2 hours and 5 minutes ago.");
    EXPECT_EQ(Width("A"), 900);
    EXPECT_EQ(changes, 1);

    // From here the font has the original width and the snapshot has 900. Each open with the box
    // set saves the font first, loads the snapshot and then makes the saved state the new
    // snapshot. The width therefore goes to 900, back to the original and to 900 again, and the
    // snapshot ends with the original.
    SetWidth("A", original);
    ui.dialogs.push_back(QuickOpen(true));
    commands->OnQuickOpen();
    EXPECT_EQ(Width("A"), 900);
    ui.dialogs.push_back(QuickOpen(true));
    commands->OnQuickOpen();
    EXPECT_EQ(Width("A"), original);
    ui.dialogs.push_back(QuickOpen(true));
    commands->OnQuickOpen();
    EXPECT_EQ(Width("A"), 900);
    // The backup has become the snapshot, so no file is left under the backup name.
    EXPECT_FALSE(fs::exists(commands->folder + kQuickBackupName));
    // One change from the open without backup and three from the toggles; writing a backup does
    // not count as a change.
    EXPECT_EQ(changes, 4);
    // The snapshot now holds the state before the last open, kerning too.
    a->SetKernValue(GlyphIndex(*font, "V"), 0, 0, 1);
    ui.dialogs.push_back(QuickOpen(false));
    commands->OnQuickOpen();
    EXPECT_EQ(Kern(*font, "A", "V"), -70);
    EXPECT_EQ(Width("A"), original);

    // "No" changes nothing.
    ui.dialogs.push_back([](QDialog& d) { d.reject(); return d.result(); });
    commands->OnQuickOpen();
    EXPECT_EQ(changes, 5);
}

// A snapshot that cannot be written stops the operation and says why; a
// backup that cannot be written stops Quick Open before anything changes.
TEST_F(MetricsFileCommands, AFolderThatCannotBeWrittenStopsTheOperation)
{
    // An ordinary file stands where the folder should be, so no folder can be made below it and
    // the snapshot cannot be written.
    testing::WriteText(dir / "plain-file", "x");
    commands->folder = (dir / "plain-file").string() + "/";
    ui.dialogs.push_back(Warning(IDC_QUICK_SAVE_CONTINUE));
    ui.dialogs.push_back(Message());
    // The user chose to go on, yet the answer is 0: without the snapshot that was asked for, the
    // operation must not start. A failed save does not count as a quick save either.
    EXPECT_EQ(commands->ConfirmQuickSave(), 0);
    EXPECT_FALSE(commands->QuickSaved());
    EXPECT_NE(message.find("cannot write " + commands->QuickSavePath()), std::string::npos) << message;

    commands->folder = dir.Path().string() + "/data/";
    ASSERT_TRUE(commands->OnQuickSave());
    const int16_t saved = Width("A");
    SetWidth("A", 123);
    const std::string backup = commands->folder + kQuickBackupName;
    testing::WriteText(backup, "locked");
    // The backup file already exists and nobody may write to it, while the snapshot beside it can
    // still be read. Just the backup step fails.
    fs::permissions(backup, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Cleared so that the text from the first failure cannot satisfy the check below.
    message.clear();
    ui.dialogs.push_back(QuickOpen(true));
    ui.dialogs.push_back(Message());
    commands->OnQuickOpen();
    // The width set by the test is still there, which shows that the backup is written before the
    // font is touched.
    EXPECT_EQ(Width("A"), 123);
    EXPECT_EQ(changes, 0);
    EXPECT_NE(message.find("cannot write " + backup), std::string::npos) << message;
    // The snapshot is still there to open.
    ui.dialogs.push_back(QuickOpen(false));
    commands->OnQuickOpen();
    EXPECT_EQ(Width("A"), saved);
}

// Open Metrics: the report, the choices, the question before the import
// (not for the quick-save file itself), and the font marked changed.
TEST_F(MetricsFileCommands, OpenMetricsImportsWithTheChosenFlags)
{
    // The bold metrics go into the regular font, so an imported width can be told from the old
    // one.
    const std::string afm = std::string(kUrw) + "NimbusSans-Bold.afm";
    font->ClearAllKerning();
    const int16_t before = Width("A");
    std::string report;
    ui.files.push_back(FileDialogResult{afm, 0});
    ui.dialogs.push_back([&report](QDialog& d) {
        auto* dlg = dynamic_cast<CImportMetricsDlg*>(&d);
        EXPECT_NE(dlg, nullptr);
        report = dlg->Report()->toPlainText().toStdString();
        dlg->MetricsCombo()->setCurrentIndex(1);
        dlg->KerningCombo()->setCurrentIndex(3);
        dlg->OnOK();
        // The flags are worked out in OnOK, so they are read after it: metrics choice 1 gives 0x01
        // and kerning choice 3 gives 0x40.
        EXPECT_EQ(dlg->importFlags, 0x41);
        return dlg->result();
    });
    ui.dialogs.push_back(Warning(IDOK_RESULT));
    commands->OnOpenMetrics();
    EXPECT_EQ(ui.dialogsRun, 2);
    EXPECT_EQ(report.rfind("Importing of metrics file " + afm + " is successful. It contains metrics for ", 0), 0u)
        << report;
    EXPECT_NE(report.find("kerning pairs"), std::string::npos);
    EXPECT_EQ(changes, 1);
    EXPECT_NE(Width("A"), before);
    EXPECT_EQ(Width("A"), 722);  // NimbusSans-Bold's A
    // Pairs were imported, and none of them may keep the automatic kerning placeholder when the
    // command returns.
    EXPECT_EQ(Markers(*font), 0);
    EXPECT_NE(Kern(*font, "A", "V"), 0);
    EXPECT_EQ(ui.fileRequests.back().defaultExt, "afm");
    EXPECT_TRUE(ui.fileRequests.back().mustExist);

    // The quick-save file itself asks no question; Cancel in the choices
    // changes nothing.
    ASSERT_TRUE(commands->OnQuickSave());
    ui.files.push_back(FileDialogResult{commands->QuickSavePath(), 0});
    ui.dialogs.push_back([](QDialog& d) {
        auto* dlg = dynamic_cast<CImportMetricsDlg*>(&d);
        dlg->MetricsCombo()->setCurrentIndex(1);
        dlg->OnOK();
        return dlg->result();
    });
    // The count is taken before the command, so that exactly one more dialog, the choices, proves
    // that the quick-save question was left out. Asking it would offer to overwrite the very file
    // being opened.
    const int run = ui.dialogsRun;
    commands->OnOpenMetrics();
    EXPECT_EQ(ui.dialogsRun, run + 1);
    EXPECT_EQ(changes, 2);
    ui.files.push_back(FileDialogResult{afm, 0});
    ui.dialogs.push_back([](QDialog& d) { d.reject(); return d.result(); });
    commands->OnOpenMetrics();
    EXPECT_EQ(changes, 2);

    // An unreadable file is named in a message and changes nothing.
    testing::WriteText(dir / "broken.pfm", "PFM");
    // Reading fails before the choices dialog, so the message is the only dialog scripted here.
    ui.files.push_back(FileDialogResult{(dir / "broken.pfm").string(), 0});
    ui.dialogs.push_back(Message());
    commands->OnOpenMetrics();
    EXPECT_NE(message.find("cannot read " + (dir / "broken.pfm").string() + ": "), std::string::npos) << message;
    EXPECT_EQ(changes, 2);
}

TEST_F(MetricsFileCommands, ImportDialogFocusOnTheToleranceChoosesCloseMetrics)
{
    CImportMetricsDlg dlg;
    dlg.OnInitDialog();
    dlg.show();
    // Focus can move only in a window that is shown and active, so the test waits for it before
    // going to the tolerance field.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.MetricsCombo()->currentIndex(), 0);
    EXPECT_EQ(dlg.ToleranceEdit()->text(), "10");
    dlg.activateWindow();
    dlg.ToleranceEdit()->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Taking the focus is enough to move the choice from 0 to 2; nothing has been typed yet.
    EXPECT_EQ(dlg.MetricsCombo()->currentIndex(), 2);
    dlg.ToleranceEdit()->setText("25");
    dlg.OtherCombo()->setCurrentIndex(1);
    dlg.OnOK();
    EXPECT_EQ(dlg.tolerancePercent, 25u);
    // Metrics choice 2 gives 0x08 and the other-data choice gives 0x100. Kerning stays at its
    // first choice and adds nothing.
    EXPECT_EQ(dlg.importFlags, 0x108);
}

// The Import Metrics and Quick Open dialogs are their tables: each row's
// control is found by the row's name (the dialog id) with the row's tip and
// shows the preset value; a tolerance that is no unsigned number is
// refused, the dialog kept open with the tolerance focused and nothing
// taken.
TEST_F(MetricsFileCommands, TheDialogsAreTheirSettingsTables)
{
    // The presets are plain members that OnInitDialog copies into the controls, so they have to be
    // set before it is called.
    CImportMetricsDlg import;
    import.report = "Importing of metrics file x.afm is successful.";
    import.tolerancePercent = 15;
    import.metricsChoice = 3;
    import.kerningChoice = 2;
    import.otherChoice = 1;
    import.OnInitDialog();
    CQuickOpenDlg quick;
    quick.elapsedText = "5 minutes ago";
    quick.quickSaveFirst = true;
    quick.OnInitDialog();
    using Shows = std::vector<std::pair<int32_t, std::string>>;
    // Holds references to the two dialogs and their forms, which live in the test for as long as
    // the cases do.
    struct Case {
        QDialog& dialog;
        const CSettingsForm& form;
        Shows shown;
    };
    const Case cases[] = {
        {import, import.Form(),
         Shows{{IDC_IMPORT_REPORT, "Importing of metrics file x.afm is successful."},
               {IDC_IMPORT_METRICS, "Replace only metrics that are thicker than in current font"},
               {IDC_IMPORT_TOLERANCE, "15"},
               {IDC_IMPORT_KERNING, "Add imported kerning data to the current font"},
               {IDC_IMPORT_OTHER, "Replace this data in current font"}}},
        {quick, quick.Form(), Shows{{IDC_QUICK_ELAPSED, "5 minutes ago"}, {IDC_QUICK_SAVE_FIRST, "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog.windowTitle().toStdString());
        // With equal counts, a row added to a table without an expected value here makes the test
        // fail.
        EXPECT_EQ(c.form.RowCount(), c.shown.size());
        for (size_t row = 0; row < c.form.RowCount(); ++row) {
            const std::string& name = c.form.Shape(row).name;
            QWidget* control = c.dialog.findChild<QWidget*>(QString::fromStdString(name));
            // The form and the dialog have to reach the same widget, so a row's name must be the
            // object name of its control.
            EXPECT_EQ(control, c.form.Control(row)) << name;
            ASSERT_NE(control, nullptr) << name;
            EXPECT_FALSE(control->toolTip().isEmpty()) << name;
        }
        for (const auto& [id, text] : c.shown)
            EXPECT_EQ(ShownText(c.form.Control(std::to_string(id))), text) << id;
    }
    EXPECT_TRUE(import.Report()->isReadOnly());

    import.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&import));
    import.activateWindow();
    // Letters, a sign, a trailing percent sign and an empty field are all refused.
    for (const char* typed : {"x", "-5", "12%", ""}) {
        SCOPED_TRACE(typed);
        import.OtherCombo()->setFocus();
        // The focus is moved away first, so that finding it on the tolerance afterwards is the
        // work of OnOK.
        QApplication::processEvents();
        import.ToleranceEdit()->setText(typed);
        import.OnOK();
        QApplication::processEvents();
        EXPECT_NE(import.result(), QDialog::Accepted);
        EXPECT_TRUE(import.isVisible());
        EXPECT_TRUE(import.ToleranceEdit()->hasFocus());
        // The preset 15 and the zero flags show that a refused OK takes over nothing, not even the
        // choices that were valid.
        EXPECT_EQ(import.tolerancePercent, 15u);
        EXPECT_EQ(import.importFlags, 0);
    }
    import.ToleranceEdit()->setText(" 25 ");
    import.OnOK();
    // Spaces around the number are accepted.
    EXPECT_EQ(import.result(), QDialog::Accepted);
    EXPECT_EQ(import.tolerancePercent, 25u);
    EXPECT_EQ(import.metricsChoice, 2);  // going into the tolerance chose close metrics
    // Close metrics gives 0x08, kerning choice 2 gives 0x20 and the other-data choice gives 0x100.
    EXPECT_EQ(import.importFlags, 0x128);
}

TEST_F(MetricsFileCommands, SaveMetricsThroughTheDialog)
{
    // The name has no extension and the dialog reports file type 1, so the command adds .pfm.
    ui.files.push_back(FileDialogResult{(dir / "saved").string(), 1});
    commands->OnSaveMetrics();
    EXPECT_TRUE(fs::exists(dir / "saved.pfm"));
    EXPECT_TRUE(ui.fileRequests.back().overwritePrompt);
    ui.files.push_back(FileDialogResult{(dir / "none" / "x.afm").string(), 0});
    ui.dialogs.push_back(Message());
    commands->OnSaveMetrics();
    EXPECT_NE(message.find("cannot write " + (dir / "none" / "x.afm").string()), std::string::npos) << message;
}

// --- Real files against fontTools' AFM reader ------------------------------------------

// The AFM and PFM of URW and texlive fonts, opened into their fonts and
// saved again as AFM, read as the source reads in afmLib: same widths and
// same kerning.
using MetricsFileRealFiles = testing::ShippedEncodings;

TEST_F(MetricsFileRealFiles, OpenedIntoTheirFontsAndSavedReadEqualInAfmLib)
{
    if (!testing::HaveAfmLib())
        GTEST_SKIP() << "fontTools is not installed";
    const std::string tex = "/usr/share/texlive/texmf-dist/fonts/";
    struct Case {
        // The reference is the AFM to compare with. It is left empty when the metrics file is an
        // AFM itself, and it is needed for the PFM, which afmLib does not read.
        std::string font, metrics, reference;
    };
    std::vector<Case> cases = {
        {std::string(kUrw) + "NimbusSans-Regular.t1", std::string(kUrw) + "NimbusSans-Regular.afm", ""},
        {std::string(kUrw) + "NimbusRoman-Bold.t1", std::string(kUrw) + "NimbusRoman-Bold.afm", ""},
        {std::string(kUrw) + "C059-Italic.t1", std::string(kUrw) + "C059-Italic.afm", ""},
        {tex + "type1/public/rsfs/rsfs10.pfb", tex + "type1/public/rsfs/rsfs10.pfm", tex + "afm/public/rsfs/rsfs10.afm"},
    };
    TempFolder dir;
    std::vector<std::string> files;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!fs::exists(cases[i].font) || !fs::exists(cases[i].metrics))
            GTEST_SKIP() << cases[i].metrics << " is not installed";
        auto font = OpenType1(cases[i].font);
        ASSERT_TRUE(font) << cases[i].font;
        // The font may bring kerning of its own; it is removed so that the saved pairs come from
        // the metrics file alone.
        font->ClearAllKerning();
        CMetricsInfo info;
        ASSERT_TRUE(ReadMetricsFile(info, cases[i].metrics));
        ASSERT_EQ(ApplyMetrics(*font, &info, APPLY_WIDTHS_ALL | APPLY_KERNING_REPLACE | APPLY_OTHER_VALUES, 0.0, 0), 1);
        const std::string saved = (dir / ("saved" + std::to_string(i) + ".afm")).string();
        ASSERT_TRUE(SaveMetricsFiles(*font, SingleMasterWeights(*font, 0), saved));
        // Each case adds two entries, the source and then the saved file, so a source is at an
        // even index and its case number is half of that.
        files.push_back(cases[i].reference.empty() ? cases[i].metrics : cases[i].reference);
        files.push_back(saved);
    }
    // The reader runs once for all the files, after the last one has been saved.
    const auto read = testing::RunAfmOracle(files);
    for (size_t i = 0; i + 1 < files.size(); i += 2) {
        const testing::OracleAfm& source = read.at(files[i]);
        const testing::OracleAfm& ours = read.at(files[i + 1]);
        ASSERT_TRUE(source.error.empty()) << source.error;
        ASSERT_TRUE(ours.error.empty()) << files[i + 1] << ": " << ours.error;
        int32_t compared = 0;
        // The first three cases have an AFM source and must match pair for pair; the PFM case
        // comes last and gets a looser check. A case added to the list has to respect this order.
        if (i / 2 < 3) {
            EXPECT_EQ(ours.kerning, source.kerning) << files[i];
        } else {
            // A symbol-set PFM names its glyphs by code: the pairs it
            // brings are the AFM's (its one pair lies at code 127, which
            // the standard encoding leaves unnamed, so none comes across).
            for (const auto& [pair, value] : ours.kerning) {
                // This looks only at the pairs that were saved. One that the source does not have
                // counts as 0 there, so it passes only with the value 0.
                EXPECT_EQ(source.kerning.count(pair) ? source.kerning.at(pair) : 0, value)
                    << pair.first << " " << pair.second;
            }
        }
        for (const auto& [name, values] : source.chars) {
            auto it = ours.chars.find(name);
            if (it == ours.chars.end())
                continue;
            // Widths are compared for the glyphs that both files name; the source may list glyphs
            // that the font does not have.
            EXPECT_EQ(std::get<0>(it->second), std::get<0>(values)) << files[i] << " " << name;
            ++compared;
        }
        // Since missing glyphs are skipped, this lower bound keeps a nearly empty result from
        // passing.
        EXPECT_GE(compared, 20) << files[i];
        // Collected for the printed summary only; a missing glyph does not fail the test.
        std::string missing;
        for (const auto& [name, values] : source.chars)
            if (!ours.chars.count(name))
                missing += " " + name;
        std::printf("%s: afmLib reads %zu widths and %zu pairs in the source, %zu and %zu in ours; not in "
                    "ours:%s\n",
                    files[i].c_str(), source.chars.size(), source.kerning.size(), ours.chars.size(),
                    ours.kerning.size(), missing.c_str());
    }
}

}  // namespace
}  // namespace morvane
