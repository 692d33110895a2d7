// The metrics window: its value fields, sample texts, masters, title,
// dropped cells and commands.

#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include "metricswindow/metrics_helpers.h"
#include "model/programfolder.h"
#include "platform/modal.h"
#include "ttconvert/ttexport.h"
#include "ttconvert/ttimport.h"

namespace morvane::test {
namespace {

// Types into a value field as a user does and ends with Enter.
void TypeValue(QSpinBox* spin, const QString& text)
{
    spin->setFocus();
    // Selecting everything first makes the typed text replace the old value instead of being
    // inserted into it.
    spin->selectAll();
    QTest::keyClicks(spin, text);
    // Enter commits the typed text. Callers that want to see an uncommitted value type the keys
    // themselves and leave this helper out.
    QTest::keyClick(spin, Qt::Key_Return);
}

// Shows where the outline lies: when a left side bearing edit moves the outline, this x moves with
// it. The glyph must have at least one node, as nothing is checked here.
int16_t FirstX(const CGlyph& glyph) { return glyph.NodeAt(0)->Points()[0].x; }

// The advance is the sum of left bearing, outline width and right bearing. With 60 typed on the
// left and 50 staying on the right, an advance of 510 leaves 400 for the outline; 80 on the right
// then gives 60 + 400 + 80 = 540.
TEST_F(MetricsWindowTest, ALeftSideBearingEditMovesTheOutlineAndWidensTheAdvanceInOneUndoStep)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    window->Pane().SetCurrent(0);
    ASSERT_TRUE(window->Bar().LeftSideEdit()->isVisible());
    // Cleared after the window is set up, so that the counts below hold only what the edit itself
    // sends.
    frame.messages.clear();
    TypeValue(window->Bar().LeftSideEdit(), "60");
    CGlyph& a = Glyph("A");
    EXPECT_EQ(FirstX(a), 60);
    EXPECT_EQ(a.Advance(0).x, 510);
    EXPECT_EQ(window->Pane().Record(0).rightSide, 50) << "the right side bearing stays";
    EXPECT_EQ(window->Bar().AdvanceEdit()->value(), 510);
    // Two keystrokes and Enter: one change, one undo entry.
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 1);
    EXPECT_EQ(frame.Count(WM_FONTCHANGED), 1);

    // The right side bearing changes the advance alone; leaving the field
    // applies it too.
    frame.messages.clear();
    // The keys are sent one by one without Enter, so that the state between typing and committing
    // can be looked at.
    QSpinBox* right = window->Bar().RightSideEdit();
    right->setFocus();
    right->selectAll();
    QTest::keyClicks(right, "80");
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 0) << "nothing is applied while typing";
    // Moving the focus away is the only commit in this part, as Enter is not pressed.
    window->Bar().AdvanceEdit()->setFocus();
    right->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(a.Advance(0).x, 540);
    // The outline stays at 60, where the first edit put it: a right side bearing adds room after
    // the outline and does not move it.
    EXPECT_EQ(FirstX(a), 60);
    EXPECT_EQ(frame.Count(WM_GLYPHCHANGING), 1);
}

// Runs the whole way from a TrueType file through an edit in the window and back to a TrueType
// file, then lets fontTools read the written advances, so the result is judged by a reader other
// than the program's own.
TEST_F(MetricsWindowTest, CompositesThatTakeTheMetricsOfAGlyphWhoseSideBearingWasWidenedTakeItsNewAdvance)
{
    const char* serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
    if (!std::filesystem::exists(serif)) GTEST_SKIP() << "needs fonts-liberation2";
    // Python exits with a nonzero status when the import fails, so a machine without the module
    // skips the test instead of failing at the final check.
    if (std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") != 0) GTEST_SKIP() << "needs python3-fonttools";
    // Liberation Serif as the document opens it.
    CTrueTypeImporter importer(serif);
    // The importer hands back a CFontObject pointer. This factory makes the object behind it a
    // CDocumentFont, which the static_cast below depends on.
    importer.SetFontFactory([] { return std::make_unique<CDocumentFont>(1); });
    std::unique_ptr<CFontObject> built;
    ASSERT_EQ(importer.Import(built, nullptr, TTIMPORT_DOCUMENT), TTIMPORT_OK) << importer.Status().Message();
    // The window was given a plain pointer to the fixture's font. It has to let go before the
    // reset below destroys that font.
    window->SetFont(nullptr);
    // The release passes ownership from built to font, so that one owner is left to delete the
    // object.
    font.reset(static_cast<CDocumentFont*>(built.release()));
    font->RebuildSlots();

    Show("a", METRICS_MODE_METRICS);
    window->Pane().SetCurrent(0);
    ASSERT_EQ(window->Pane().RecordCount(), 1);
    ASSERT_TRUE(window->Bar().LeftSideEdit()->isVisible());
    // Both values are read from the font instead of being written as constants, so the test
    // depends only on the difference of 15 units and not on the numbers in the installed font.
    const int32_t left = window->Bar().LeftSideEdit()->value();
    const int16_t advance = Glyph("a").Advance(0).x;
    TypeValue(window->Bar().LeftSideEdit(), QString::number(left + 15));
    // The wider left side must reach the glyph's advance in full before the export can say
    // anything about the composites.
    ASSERT_EQ(Glyph("a").Advance(0).x, advance + 15);

    // The process id keeps test runs going on at the same time from writing to the same file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("morvane-mymetrics-" + std::to_string(::getpid()) + ".ttf")).string();
    CTrueTypeExporter exporter(path);
    ASSERT_EQ(exporter.Export(*font, nullptr, TrueTypeExportFlags(g_Options)), TTE_OK) << exporter.Status().Message();
    // Every composite whose USE_MY_METRICS component is a: a's advance.
    const std::string check = std::string("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; ") +
                              "f = TTFont(sys.argv[1]); g = f['glyf']; h = f['hmtx']; "
                              "n = [k for k in f.getGlyphOrder() if g[k].isComposite() and any("
                              "c.glyphName == 'a' and c.flags & 0x200 for c in g[k].components)]; "
                              "bad = [k for k in n if h[k][0] != h['a'][0]]; "
                              "sys.exit(0 if len(n) >= 20 and not bad and h['a'][0] != 909 else 1)\" " +
                              path;
    // The script exits with 0 only if at least 20 such composites exist, all have the advance of
    // a, and that advance is not 909. The minimum of 20 keeps an empty list from passing as a
    // success.
    EXPECT_EQ(std::system(check.c_str()), 0);
    std::filesystem::remove(path);
}

// The checks are bounds and signs, not exact results. 99999 does not fit 16 bits: wrapped it would
// become -31073, and -99999 would become 31073, so a wrong sign gives a wrap away.
TEST_F(MetricsWindowTest, ValueEditsAreHeldToTheDesignRangeAndNeverWrap)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    window->Pane().SetCurrent(0);
    TypeValue(window->Bar().AdvanceEdit(), "99999");
    CGlyph& a = Glyph("A");
    EXPECT_GT(a.Advance(0).x, 0);
    EXPECT_LE(a.Advance(0).x, kMetricsValueLimit);
    TypeValue(window->Bar().LeftSideEdit(), "-99999");
    EXPECT_GE(FirstX(a), -kMetricsValueLimit);
    EXPECT_LT(FirstX(a), 0);
    // Moving the left side far to the negative pulls the advance down with it, so the advance
    // needs its own lower bound here.
    EXPECT_GE(a.Advance(0).x, -kMetricsValueLimit);
    // What the fields show is what the glyph holds.
    EXPECT_EQ(window->Bar().LeftSideEdit()->value(), FirstX(a));
    EXPECT_EQ(window->Bar().AdvanceEdit()->value(), a.Advance(0).x);
    // A lone minus sign is no value: nothing changes.
    const int16_t advance = a.Advance(0).x;
    frame.messages.clear();
    // The spin box lets a minus sign be typed because a number may follow. Enter then arrives with
    // no number to apply, and the advance must stay as it was.
    TypeValue(window->Bar().AdvanceEdit(), "-");
    EXPECT_EQ(a.Advance(0).x, advance);
}

// A space has an advance but no outline to measure bearings from. Its bearing fields are disabled
// while the advance can still be edited.
TEST_F(MetricsWindowTest, TheAdvanceOfAGlyphWithoutOutlineLeavesItsSideBearingsUnavailable)
{
    Show("A V", METRICS_MODE_METRICS);
    // Record 1 is the blank between A and V.
    window->Pane().SetCurrent(1);
    EXPECT_FALSE(window->Bar().LeftSideEdit()->isEnabled());
    EXPECT_FALSE(window->Bar().RightSideEdit()->isEnabled());
    TypeValue(window->Bar().AdvanceEdit(), "300");
    EXPECT_EQ(Glyph("space").Advance(0).x, 300);
    EXPECT_EQ(window->Pane().Record(1).advance, 300);
    // The records keep the marker for a missing outline after the edit; no bearing is worked out
    // from the new advance of 300.
    EXPECT_EQ(window->Pane().Record(1).left, kNoOutlineBearing);
    EXPECT_EQ(window->Pane().Record(1).rightSide, kNoOutlineBearing);
}

// The pair is stored on its left glyph under the index of the right one. Record 0 is A and V
// follows it, so the value is looked up in A with V's index.
TEST_F(MetricsWindowTest, AKerningEditStoresThePairOfTheEditedMaster)
{
    Show("AVATAR", METRICS_MODE_KERNING);
    window->Pane().SetCurrent(0);
    ASSERT_TRUE(window->Bar().KerningEdit()->isVisible());
    TypeValue(window->Bar().KerningEdit(), "-80");
    CMasterContext design;
    EXPECT_EQ(Glyph("A").KernValue(design, Index("V")), -80);
    EXPECT_EQ(window->Pane().Record(0).kern, -80);
    // The count follows the edit at once, without the font being set again.
    EXPECT_EQ(window->Bar().PairCountEdit()->text(), "1");
}

// Each pass types a kerning, takes it back behind the window's back, sends the change message and
// types the same value again. That last step fails if the field or the record still holds the old
// -80 and takes the new entry for no change.
TEST_F(MetricsWindowTest, AKerningUndoneElsewhereShowsInTheFieldAndCanBeTypedAgain)
{
    Show("AVATAR", METRICS_MODE_KERNING);
    CMasterContext design;
    // The pair A-T, the second A of the string.
    for (int32_t current : {0, 2}) {
        window->Pane().SetCurrent(current);
        // The right glyph of the pair is the next record's: V for record 0, and T for record 2.
        const int32_t right = window->Pane().Record(current + 1).glyph;
        TypeValue(window->Bar().KerningEdit(), "-80");
        ASSERT_EQ(Glyph("A").KernValue(design, right), -80);
        // The glyph window undoes the change and tells the others.
        Glyph("A").SetKernValue(right, 0, 0, 0);
        // The kerning was set on the glyph directly, so this message is how the window learns of
        // it. It carries the glyph's index and, as its sender, the frame instead of the window
        // itself.
        window->SendMessage(WM_GLYPHCHANGED, static_cast<uintptr_t>(Index("A")), reinterpret_cast<intptr_t>(&frame));
        EXPECT_EQ(window->Pane().Record(current).kern, 0);
        EXPECT_EQ(window->Bar().KerningEdit()->value(), 0) << "record " << current;
        EXPECT_EQ(window->Bar().PairCountEdit()->text().toStdString(), "0") << "record " << current;
        // The value it had is typed again and reaches the glyph.
        TypeValue(window->Bar().KerningEdit(), "-80");
        EXPECT_EQ(Glyph("A").KernValue(design, right), -80) << "record " << current;
        // The pair is removed again because the next pass works on the same glyph A. If A-V were
        // left in place, the pair count would not come back to 0 after the undo of A-T.
        Glyph("A").SetKernValue(right, 0, 0, 0);
        window->SendMessage(WM_GLYPHCHANGED, static_cast<uintptr_t>(Index("A")), reinterpret_cast<intptr_t>(&frame));
    }
}

TEST(SampleTextFileTest, LongLinesAreCutAndTheRestOfTheFileIsStillRead)
{
    const std::string path = std::filesystem::temp_directory_path() / ("morvane-sample-test_" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(path, std::ios::binary);
        // Takes the kinds of line endings together: a plain newline, an empty line, a carriage
        // return with newline, a line far over the limit, and a last line that nothing ends.
        out << "AVATAR\n\nHello\r\n" << std::string(3000, 'x') << "\nlast";
    }
    const auto lines = ReadSampleTextFile(path);
    ASSERT_TRUE(lines.has_value());
    // Five lines go in and four come out, because the empty one is dropped.
    ASSERT_EQ(lines->size(), 4u);
    EXPECT_EQ((*lines)[0], "AVATAR");
    EXPECT_EQ((*lines)[1], "Hello");
    // The characters past the limit are thrown away. They do not become a further entry, so "last"
    // follows directly.
    EXPECT_EQ((*lines)[2], std::string(kSampleTextLineLength, 'x'));
    EXPECT_EQ((*lines)[3], "last");
    // Written and read back the same.
    ASSERT_EQ(WriteSampleTextFile(path, *lines), "");
    // The round trip is exact because the list now holds no empty and no overlong lines, which
    // reading would change.
    EXPECT_EQ(ReadSampleTextFile(path), lines);
    std::filesystem::remove(path);
    // A missing file gives no value at all, which callers can tell from a file without any lines.
    EXPECT_FALSE(ReadSampleTextFile(path).has_value());
}

// Sample texts are bounded: the list takes the first 1000 non-empty lines,
// each cut to 1023 characters, of the first 4 MB of a file, and what was
// left out is said. A carriage return alone ends a line too. What is not a
// file is passed over at once, with the reason.
TEST(SampleTextFileTest, ListsAreBoundedAndWhatIsLeftOutIsSaid)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("morvane-sample-bounds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string manyLines;
    // 100000 lines against a limit of 1000 leave 99000 out, the number the notice has to name.
    for (int i = 0; i < 100000; ++i)
        manyLines += "line " + std::to_string(i) + "\n";
    std::string tenMegabytes;
    // Over 4 MB of lines of 2001 bytes: the part that is read holds about 2096 of them, so the
    // byte limit, the line limit and the length limit are all reached by this one file.
    while (tenMegabytes.size() < (size_t{10} << 20))
        tenMegabytes += std::string(2000, 'w') + "\n";
    struct Case {
        const char* name;
        std::string bytes;
        // For cr.txt the three lines are AVA, To and WAVE; the two carriage returns in a row
        // enclose an empty line, which is dropped.
        size_t lines;
        // Not compared as a whole: the cut lines and the unread rest are checked exactly, while
        // any linesLeftOut above zero just means that some were left out. The 1 for large.txt is
        // such a mark and not a count.
        SampleTextReport report;
        const char* first;
    } cases[] = {
        {"many.txt", manyLines, 1000, {99000, 0, false}, "line 0"},
        {"large.txt", tenMegabytes, 1000, {1, 1000, true}, nullptr},
        {"cr.txt", "AVA\rTo\r\rWAVE\r", 3, {}, "AVA"},
    };
    for (Case& c : cases) {
        const std::string path = (folder / c.name).string();
        std::ofstream(path, std::ios::binary) << c.bytes;
        SampleTextReport report;
        const auto lines = ReadSampleTextFile(path, &report);
        ASSERT_TRUE(lines.has_value()) << c.name;
        EXPECT_EQ(lines->size(), c.lines) << c.name;
        // The null entry marks a file whose first line is not compared, as for large.txt, where it
        // is a cut run of one letter.
        if (c.first != nullptr) {
            EXPECT_EQ(lines->front(), c.first) << c.name;
        }
        EXPECT_LE(lines->back().size(), kSampleTextLineLength) << c.name;
        // Cut lines are counted among those kept in the list: large.txt has more than 1000
        // overlong lines in the part read, and still reports 1000.
        EXPECT_EQ(report.linesCut, std::min<size_t>(c.report.linesCut, lines->size())) << c.name;
        EXPECT_EQ(report.restNotRead, c.report.restNotRead) << c.name;
        if (c.report.linesLeftOut > 0) {
            EXPECT_GT(report.linesLeftOut, 0u) << c.name;
        }
        EXPECT_EQ(report.Complete(), c.report.Complete()) << c.name;
        // The notice is empty exactly when nothing was left out, so a caller can show it whenever
        // it has text.
        EXPECT_EQ(SampleTextNotice(path, report).empty(), report.Complete()) << c.name;
    }
    SampleTextReport report;
    ReadSampleTextFile((folder / "many.txt").string(), &report);
    EXPECT_EQ(report.linesLeftOut, 99000u);
    EXPECT_NE(SampleTextNotice("many.txt", report).find("99000 lines past the first 1000 were left out"),
              std::string::npos);

    // Opening a pipe for reading normally waits for a writer, and /dev/zero has no end. A reader
    // that did not look at the kind of file first would hang here instead of failing.
    ASSERT_EQ(::mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
    std::filesystem::create_directories(folder / "folder.txt");
    for (const auto& [name, reason] : {std::pair<std::string, std::string>{(folder / "pipe.txt").string(), "named pipe"},
                                       {(folder / "folder.txt").string(), "folder"},
                                       {"/dev/zero", "device"}}) {
        // A fresh status for each name, so that a reason left from the one before cannot satisfy
        // the check.
        IoStatus failure;
        EXPECT_FALSE(ReadSampleTextFile(name, nullptr, &failure).has_value()) << name;
        EXPECT_NE(failure.Message().find(reason), std::string::npos) << failure.Message();
    }
    std::filesystem::remove_all(folder);
}

TEST_F(MetricsWindowTest, ThePreviewTextsOfTheProgramFolderFillTheListAndTheFirstIsShown)
{
    const std::string folder = std::filesystem::temp_directory_path() / ("morvane-preview-test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // The stream lives in its own block, so the file is closed and its text written out before
        // the window reads it.
        std::ofstream out(folder + "/preview.txt", std::ios::binary);
        out << "AVATAR\n\nTRAVA\n";
    }
    // Must come before MakeWindow, since the list is filled from this folder while the window is
    // being made.
    SetProgramFolder(folder);
    MakeWindow();
    // This pointer belongs to the present window. MakeWindow puts another in its place further
    // down, and the list is then fetched anew.
    QComboBox* list = window->Bar().SampleCombo();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), "TRAVA");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(window->SampleText(), "AVATAR");
    // Choosing an entry shows it.
    list->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, so setting the index from code needs
    // the signal sent by hand.
    emit list->activated(1);
    EXPECT_EQ(window->SampleText(), "TRAVA");
    EXPECT_EQ(window->Bar().SampleTextMessage(), "");
    // A file of 100,000 lines fills the list with the first 1000 and says so.
    {
        std::ofstream out(folder + "/preview.txt", std::ios::binary);
        for (int i = 0; i < 100000; ++i)
            out << "TEXT" << i << "\n";
    }
    // Has to exist before the window is made, because the notice about the lines left out runs as
    // a dialog during that step.
    CScriptedModalUi ui;
    MakeWindow();
    EXPECT_EQ(window->Bar().SampleCombo()->count(), 1000);
    EXPECT_EQ(ui.dialogsRun, 1);
    EXPECT_NE(window->Bar().SampleTextMessage().find("99000 lines"), std::string::npos);
    // Without the file the list is empty, and nothing is said.
    std::filesystem::remove_all(folder);
    MakeWindow();
    EXPECT_EQ(window->Bar().SampleCombo()->count(), 0);
    // With no texts to choose from, the window falls back to this built-in sample.
    EXPECT_EQ(window->SampleText(), "ABCabc123");
    EXPECT_EQ(window->Bar().SampleTextMessage(), "");
    // Still the one dialog from the long file: a missing preview file is not reported.
    EXPECT_EQ(ui.dialogsRun, 1);
}

TEST_F(MetricsWindowTest, TheBarTakesSizesAboveZeroAndAddsOnlyNewTexts)
{
    Show("AVATAR", METRICS_MODE_PREVIEW);
    QLineEdit* size = window->Bar().SizeCombo()->lineEdit();
    // The entries are typed over each other without Enter. The first three are no sizes above
    // zero, and the valid 72 must still get through after them.
    for (const char* text : {"abc", "0", "-5", "72"}) {
        size->selectAll();
        QTest::keyClicks(size, text);
    }
    EXPECT_EQ(window->Pane().size, 72);
    // The list runs 24, 36, 48, 72, 96, 128, 256, so index 6 is the largest. Setting the index is
    // enough here, with no signal sent by hand.
    window->Bar().SizeCombo()->setCurrentIndex(6);
    EXPECT_EQ(window->Pane().size, 256);

    QComboBox* sample = window->Bar().SampleCombo();
    const int before = sample->count();
    sample->lineEdit()->selectAll();
    QTest::keyClicks(sample->lineEdit(), "TAVA");
    EXPECT_EQ(window->SampleText(), "TAVA") << "typing shows the text at once";
    QTest::mouseClick(window->Bar().AddButton(), Qt::LeftButton);
    // The second click finds the text already in the list and adds nothing, so the count grows by
    // one and not by two.
    QTest::mouseClick(window->Bar().AddButton(), Qt::LeftButton);
    EXPECT_EQ(sample->count(), before + 1);
    EXPECT_EQ(sample->itemText(before), "TAVA");
}

// The wheel over the pane: lines of the vertical bar as its arrows step
// them, with Shift of the horizontal bar, with Ctrl the sizes of the size
// list about the pointer.
TEST_F(MetricsWindowTest, TheWheelScrollsAndStepsTheSizeAboutThePointer)
{
    // Long and large enough to overflow the pane both ways; without both scroll bars the steps
    // below would have nothing to move.
    Show("AVATARAVATARAVATARAVATAR", METRICS_MODE_PREVIEW, 256);
    CMetricsStringPane& pane = window->Pane();
    QScrollBar* h = pane.HorizontalBar();
    QScrollBar* v = pane.VerticalBar();
    ASSERT_TRUE(h->isVisible());
    ASSERT_TRUE(v->isVisible());
    const QPoint at(300, 120);
    // Sends one wheel event at the fixed point and tells whether the pane took it. Qt counts the
    // angle in eighths of a degree, so 120 is one notch of a usual wheel; negative turns scroll
    // down or make the size smaller.
    auto wheel = [&](int angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(at), pane.mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&pane, &event);
        return event.isAccepted();
    };
    // Read from Qt instead of assumed, because the number of lines per notch is a setting of the
    // system.
    const int lines = QApplication::wheelScrollLines();
    int baseline = pane.Baseline();
    EXPECT_TRUE(wheel(-120, Qt::NoModifier));
    // The bar may have less room than a full notch asks for, so the expected value is held to its
    // maximum.
    EXPECT_EQ(v->value(), std::min(v->maximum(), lines * v->singleStep()));
    EXPECT_EQ(pane.Baseline(), baseline - v->value());
    EXPECT_TRUE(wheel(120, Qt::NoModifier));
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(pane.Baseline(), baseline);
    const int32_t x0 = pane.Record(0).x;
    EXPECT_TRUE(wheel(-120, Qt::ShiftModifier));
    EXPECT_EQ(h->value(), std::min(h->maximum(), lines * h->singleStep()));
    EXPECT_EQ(pane.Record(0).x, x0 - h->value());

    // With Ctrl: 256 down through the list to 24 and no further, then up;
    // the string's point under the pointer stays there while the string's
    // start can follow.
    for (int32_t size : {128, 96, 72, 48, 36, 24, 24, 36}) {
        SCOPED_TRACE(size);
        const CViewMapping before = pane.Mapping();
        // Undoes the mapping to get the string's own coordinate under the pointer. The mapping is
        // copied beforehand, since the wheel changes the pane's.
        const double x = (at.x() - before.offsetX) / before.scaleX;
        // Works out the direction from the sizes. On the second 24 the size equals the present one
        // and the first test is false, so the second clause keeps that notch going down.
        const bool out = size < pane.size || (size == 24 && pane.size == 24);
        EXPECT_TRUE(wheel(out ? -120 : 120, Qt::ControlModifier));
        EXPECT_EQ(pane.size, size);
        EXPECT_EQ(window->Bar().SizeCombo()->currentText().toInt(), size);
        const CViewMapping& m = pane.Mapping();
        // A negative offset means the string is still scrolled, and the point must stay within a
        // pixel. Once the string's start reaches the left edge the offset stops at 0 and the point
        // may drift.
        if (m.offsetX < 0)
            EXPECT_NEAR(m.scaleX * x + m.offsetX, at.x(), 1.0);
        else
            EXPECT_EQ(m.offsetX, 0);
        EXPECT_LE(pane.Baseline(), BandHeight() - RoundHalfDown(g_Options.fitAscender * m.scaleY));
    }
}

TEST_F(MetricsWindowTest, DroppedChartCellsJoinTheSampleText)
{
    const int32_t extra = font->AddNewGlyph("mvextra");
    const int32_t extraSlot = font->SlotOfGlyph(extra);
    // Slots up to 255 are added as characters, 65 as A. A slot past them has no such character and
    // is added as a slash with the glyph's name.
    ASSERT_GT(extraSlot, 255);
    struct Case {
        const char* text;
        int32_t first, last;
        const char* expected;
    };
    // A blank goes in only where the text ends in a glyph name: without it "x/a" and AB would run
    // together as the name aAB. "x//" ends in no name and a text already ending in a blank needs
    // no second one.
    for (const Case& c : {Case{"x/a", 65, 66, "x/a AB"}, Case{"x//", 65, 66, "x//AB"}, Case{"", 65, 65, "A"},
                          Case{"x ", 65, 65, "x A"}, Case{"x/a ", 65, 65, "x/a A"},
                          Case{"x", extraSlot, extraSlot, "x/mvextra"}}) {
        EXPECT_EQ(AppendSlotsToSampleText(c.text, *font, c.first, c.last), c.expected) << c.text;
    }
    // After a glyph name the next plain character follows a blank.
    EXPECT_EQ(AppendSlotsToSampleText(AppendSlotsToSampleText("V", *font, extraSlot, extraSlot), *font, 65, 65),
              "V/mvextra A");

    // Dropped on the window: the chart's selection joins the text.
    Show("x/a", METRICS_MODE_PREVIEW);
    // Stands in for the font chart: it gives the first and last selected slot, here A and B, and
    // returns true to say that there is a selection.
    window->hooks.chartSelection = [](int32_t& first, int32_t& last) {
        first = 65;
        last = 66;
        return true;
    };
    EXPECT_EQ(window->SendMessage(WM_DRAGQUERY, DRAG_KIND_GLYPH_CELLS, 0), DRAG_ACCEPT);
    // Another kind of dragged data gets 0, which is the answer for not accepted.
    EXPECT_EQ(window->SendMessage(WM_DRAGQUERY, 1, 0), 0);
    // The pane passes the drop on to the window.
    window->Pane().SendMessage(WM_DRAGDROP, DRAG_KIND_GLYPH_CELLS, 0);
    EXPECT_EQ(window->SampleText(), "x/a AB");
    EXPECT_EQ(window->Bar().SampleCombo()->currentText(), "x/a AB");
}

TEST_F(MetricsWindowTest, OneMasterHidesTheMasterSelectorAndSeveralShowIt)
{
    CDocumentFont multi(1);
    multi.designSpace.masterCount = 2;
    std::strcpy(multi.designSpace.masters[0].label, "Light");
    std::strcpy(multi.designSpace.masters[1].label, "Bold");
    AssignString(multi.fontInfo.fontName, "TestMM");
    // Kerning mode brings up the pair count, whose place in the bar is measured below.
    window->SetMode(METRICS_MODE_KERNING, true, false);
    // Where the pair count sits in the bar, once the bar has laid itself out.
    const auto pairsX = [this] {
        QWidget* pairs = window->Bar().PairsGroup();
        // Qt puts layout changes off until later. Both the bar's layout and the one around the
        // pair count are forced, outer one first, or the position read would be the old one.
        window->Bar().layout()->activate();
        pairs->parentWidget()->layout()->activate();
        return pairs->mapTo(&window->Bar(), QPoint(0, 0)).x();
    };

    window->SetFont(&multi);
    QApplication::processEvents();
    QComboBox* masters = window->Bar().MasterCombo();
    ASSERT_EQ(masters->count(), 2);
    EXPECT_EQ(masters->itemText(1), "Bold");
    EXPECT_TRUE(masters->isEnabled());
    EXPECT_TRUE(window->Bar().MasterGroup()->isVisible());
    EXPECT_FALSE(window->Bar().Shifted());
    const int multiX = pairsX();
    EXPECT_EQ(window->windowTitle(), "Metrics - TestMM");

    window->SetFont(font.get());
    // With one master the list keeps a single entry and is disabled, and the whole group is hidden
    // so that the controls after it can move into its place.
    EXPECT_EQ(masters->count(), 1);
    EXPECT_EQ(masters->itemText(0), "unnamed font");
    EXPECT_FALSE(masters->isEnabled());
    EXPECT_FALSE(window->Bar().MasterGroup()->isVisible());
    EXPECT_TRUE(window->Bar().Shifted());
    EXPECT_LT(pairsX(), multiX) << "the value controls move left";
    EXPECT_EQ(window->windowTitle(), "Metrics - Test Serif Regular");

    window->SetFont(&multi);
    EXPECT_EQ(pairsX(), multiX) << "and back";
    // The title loses its font part without a font. This also makes the window, which belongs to
    // the fixture, let go of the local font before the test ends.
    window->SetFont(nullptr);
    EXPECT_EQ(window->windowTitle(), "Metrics");
}

TEST_F(MetricsWindowTest, TheTitleFallsBackToTheFontNameAndThenUnnamed)
{
    CDocumentFont named(1);
    // The full name comes first in the title, so it has to be emptied before the font name can
    // show.
    FreeString(named.fontInfo.fullName);
    AssignString(named.fontInfo.fontName, "Named-Font");
    window->SetFont(&named);
    EXPECT_EQ(window->windowTitle(), "Metrics - Named-Font");
    CDocumentFont bare(1);
    FreeString(bare.fontInfo.fontName);
    FreeString(bare.fontInfo.fullName);
    window->SetFont(&bare);
    EXPECT_EQ(window->windowTitle(), "Metrics - unnamed font");
}

TEST_F(MetricsWindowTest, TheSameFontKeepsTheQuickSaveAndAnotherClearsIt)
{
    window->SetFont(font.get());
    window->SetQuickSaved(true, 1000);
    // Giving the window the font it already has must not count as a change of font, nor must
    // choosing a master below.
    window->SetFont(font.get());
    EXPECT_TRUE(window->QuickSaved());
    window->SetMaster(0);
    EXPECT_TRUE(window->QuickSaved());
    CDocumentFont other(1);
    window->SetFont(&other);
    EXPECT_FALSE(window->QuickSaved());
}

TEST_F(MetricsWindowTest, NextAndPreviousFollowTheModeAndTheCurrentRecord)
{
    Show("AVATAR", METRICS_MODE_METRICS);
    struct Case {
        int32_t mode, current;
        bool next, previous;
    };
    // AVATAR has six records, so in metrics mode the last one is 5. Kerning works on pairs, whose
    // last left glyph is record 4, so Next ends one earlier there. Preview and no current record,
    // -1, allow neither direction.
    for (const Case& c : {Case{METRICS_MODE_METRICS, -1, false, false}, Case{METRICS_MODE_METRICS, 0, true, false},
                          Case{METRICS_MODE_METRICS, 4, true, true}, Case{METRICS_MODE_METRICS, 5, false, true},
                          Case{METRICS_MODE_KERNING, 3, true, true}, Case{METRICS_MODE_KERNING, 4, false, true},
                          Case{METRICS_MODE_PREVIEW, 2, false, false}}) {
        window->SetMode(c.mode, true, false);
        window->Pane().SetCurrent(c.current);
        EXPECT_EQ(window->Query(ID_METRICS_NEXT).Enabled(), c.next) << c.mode << " " << c.current;
        EXPECT_EQ(window->Query(ID_METRICS_NEXT_ALT).Enabled(), c.next) << c.mode << " " << c.current;
        EXPECT_EQ(window->Query(ID_METRICS_PREV).Enabled(), c.previous) << c.mode << " " << c.current;
    }
    window->SetMode(METRICS_MODE_METRICS, true, false);
    window->Pane().SetCurrent(2);
    // The plain and the alternative command numbers lead to the same step, so one of each is run:
    // 2 to 3 and back.
    EXPECT_TRUE(window->Execute(ID_METRICS_NEXT));
    EXPECT_EQ(window->Current(), 3);
    EXPECT_TRUE(window->Execute(ID_METRICS_PREV_ALT));
    EXPECT_EQ(window->Current(), 2);
}

TEST_F(MetricsWindowTest, TheModeListShowsTheModeChosenFromItWhileAGlyphWasCurrent)
{
    for (int32_t from : {METRICS_MODE_KERNING, METRICS_MODE_METRICS}) {
        Show("AVATAR", from);
        window->Pane().SetCurrent(1);
        // The list chosen by its first letter, as a user does from the
        // keyboard.
        QComboBox* modes = window->Bar().ModeCombo();
        modes->setFocus();
        const int32_t to = from == METRICS_MODE_KERNING ? METRICS_MODE_METRICS : METRICS_MODE_KERNING;
        // The delay is longer than Qt's interval for typing ahead. With a shorter one the letter
        // could be joined to the one typed in the pass before and match no entry.
        QTest::keyClick(modes, to == METRICS_MODE_METRICS ? Qt::Key_M : Qt::Key_K, Qt::NoModifier,
                        QApplication::keyboardInputInterval() + 50);
        EXPECT_EQ(window->Mode(), to);
        // The mode numbers are also the positions in the list, which is why the mode can be
        // compared with the index.
        EXPECT_EQ(modes->currentIndex(), to) << "from " << from;
        EXPECT_EQ(window->Bar().values.mode, to) << "from " << from << " combo " << modes->currentIndex() << " mode " << window->Mode();
    }
}

TEST_F(MetricsWindowTest, ModeCommandsSwitchTheBarAndTheOthersWaitForTheirHandlers)
{
    Show("AVATAR", METRICS_MODE_PREVIEW);
    EXPECT_TRUE(window->Bar().UnderlineCheck()->isVisible());
    EXPECT_TRUE(window->Execute(ID_METRICS_EDIT_KERNING));
    EXPECT_EQ(window->Mode(), METRICS_MODE_KERNING);
    EXPECT_EQ(window->Bar().ModeCombo()->currentIndex(), METRICS_MODE_KERNING);
    EXPECT_TRUE(window->Query(ID_METRICS_EDIT_KERNING).Checked());
    EXPECT_TRUE(window->Bar().PairsGroup()->isVisible());
    EXPECT_FALSE(window->Bar().UnderlineCheck()->isVisible());
    // The mode list sets it too.
    QComboBox* modes = window->Bar().ModeCombo();
    modes->setCurrentIndex(1);
    emit modes->activated(1);
    EXPECT_EQ(window->Mode(), METRICS_MODE_METRICS);

    // The mode is metrics at this point, so these commands are disabled for want of a handler and
    // not because of the preview mode.
    for (uint32_t id : {ID_METRICS_OPEN, ID_METRICS_SAVE, ID_METRICS_QUICK_SAVE, ID_METRICS_QUICK_OPEN,
                        ID_METRICS_AUTO, ID_METRICS_RESET_KERNING})
        EXPECT_FALSE(window->Query(id).Enabled()) << id;
    // A command written elsewhere hangs on the window and its tool bar.
    int32_t runs = 0;
    // The first function does the work and the second decides whether the command is enabled;
    // Execute asks the second and returns false in preview mode without a run.
    window->AddCommand(ID_METRICS_AUTO, "", [&runs] { ++runs; },
                       [this](CCmdUI& ui) { ui.Enable(window->Mode() != METRICS_MODE_PREVIEW); });
    EXPECT_TRUE(window->Execute(ID_METRICS_AUTO));
    EXPECT_EQ(runs, 1);
    window->SetMode(METRICS_MODE_PREVIEW, true, false);
    EXPECT_FALSE(window->Execute(ID_METRICS_AUTO));
    EXPECT_EQ(window->ToolBar()->actions().size(), 11);
}

// The visible controls of the bar, each in the bar's coordinates.
std::vector<QRect> BarControlRects(const QWidget& bar)
{
    std::vector<QRect> rects;
    for (QWidget* w : bar.findChildren<QWidget*>()) {
        // Leaves out what is hidden, the groups that have a layout of their own and would overlap
        // their contents, and the inner parts of controls, whose parent has no layout.
        if (!w->isVisible() || w->layout() != nullptr || !w->parentWidget()->layout())
            continue;
        // The text field inside a spin box, and below inside a combo box, lies within its owner
        // and would be reported as an overlap.
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            continue;
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        rects.push_back(QRect(w->mapTo(&bar, QPoint(0, 0)), w->size()));
    }
    return rects;
}

TEST_F(MetricsWindowTest, TheBarPutsTheModeValuesOnARowOfTheirOwnWhereTheWindowIsNarrow)
{
    for (int32_t mode : {METRICS_MODE_PREVIEW, METRICS_MODE_METRICS, METRICS_MODE_KERNING}) {
        for (int32_t width : {1200, 720, 520}) {
            Show("AVATAR", mode);
            // No glyph is current while the pane's top is first measured, so that choosing one
            // afterwards shows whether the bar changes its height.
            window->Pane().SetCurrent(-1);
            if (mode == METRICS_MODE_PREVIEW)
                window->Bar().UnderlineCheck()->setChecked(true);
            // Preview is tested with the underline switched on, as that brings up its value fields
            // and makes the row longer.
            window->resize(width, 420);
            // The resize sets the bar's direction, which lays the window out again.
            QApplication::processEvents();
            QApplication::processEvents();
            const QWidget& bar = window->Bar();
            // Choosing a glyph does not move the pane.
            const int paneTop = window->Pane().mapTo(window.get(), QPoint(0, 0)).y();
            if (mode != METRICS_MODE_PREVIEW) {
                window->Pane().SetCurrent(0);
                QApplication::processEvents();
                QApplication::processEvents();
                EXPECT_EQ(window->Pane().mapTo(window.get(), QPoint(0, 0)).y(), paneTop) << mode << " " << width;
            }
            const std::vector<QRect> rects = BarControlRects(bar);
            // Guards the loops below, which would pass without checking anything if the list of
            // controls came back empty.
            ASSERT_GE(rects.size(), 6u);
            for (size_t i = 0; i < rects.size(); ++i) {
                EXPECT_TRUE(bar.rect().contains(rects[i])) << mode << " " << width << " control " << i;
                for (size_t j = i + 1; j < rects.size(); ++j)
                    EXPECT_FALSE(rects[i].intersects(rects[j])) << mode << " " << width << " controls " << i << "," << j;
            }
            // 1200 must fit on one row and 520 must wrap. At 720 either is accepted, as long as
            // the controls stay inside the bar and apart.
            if (width == 1200) {
                EXPECT_FALSE(window->Bar().Wrapped()) << mode;
            } else if (width == 520) {
                EXPECT_TRUE(window->Bar().Wrapped()) << mode;
            }
        }
    }
}

TEST_F(MetricsWindowTest, TheUnderlineShowsItsValuesAndStoresEdits)
{
    Show("AVATAR", METRICS_MODE_PREVIEW);
    EXPECT_FALSE(window->Bar().UnderlinePositionEdit()->isVisible());
    QTest::mouseClick(window->Bar().UnderlineCheck(), Qt::LeftButton);
    EXPECT_TRUE(window->Pane().showUnderline);
    EXPECT_TRUE(window->Bar().UnderlinePositionEdit()->isVisible());
    EXPECT_EQ(window->Bar().UnderlinePositionEdit()->value(), -100);
    // The underline belongs to the font as a whole, so the edit is looked for in the font's own
    // data and not in a glyph.
    TypeValue(window->Bar().UnderlineThicknessEdit(), "70");
    EXPECT_EQ(font->fontInfo.underlineThickness, 70);
}

}  // namespace
}  // namespace morvane::test
