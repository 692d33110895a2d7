// The font chart: cell layout and captions, cells showing the cached glyph
// images, the drop of dragged cells with the name-conflict warning, Delete,
// the encoding switch, and the printout to PDF with cancel.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "app/chartcellview.h"
#include "app/chart_helpers.h"
#include "app/chartfont.h"
#include "app/chartprintjob.h"
#include "app/chartwnd.h"
#include "app/document.h"
#include "app/mainframe.h"
#include "app/standin.h"
#include "shell/messages.h"
#include "app/msgbox.h"
#include "app/strings.h"
#include "app/progress.h"
#include "app/standin.h"
#include "model/encoding.h"
#include "model/programfolder.h"
#include "platform/commands.h"
#include "platform/modal.h"
#include "render/gdiresources.h"
#include "render/glyphpainter.h"
#include "render/pdfpage.h"

namespace morvane {
namespace {

// Builds a small font of box glyphs, shows or prints it through the font chart, and checks the
// slots, the names, the cells' pixels or the printed PDF. The fixture starts the scan converter
// and loads the encoding files before it builds the font, because slots come from glyph names and
// cell images from outlines. The chart reaches the font through a wrapper whose refresh callback
// leads back to the chart, so the three are taken down in the order chart, wrapper, font. Dialogs
// are answered from queues filled beforehand, so a test sets its answers before the action that
// asks.
void AddNode(CGlyph& glyph, uint16_t header, ShortPoint p)
{
    NodeBuffer b;
    OutlineNode* node = b.Set(header, 1);
    node->Points()[0] = p;
    glyph.AppendNode(node);
}

// A glyph with a box of its own size, so that every glyph looks different.
std::unique_ptr<CGlyph> BoxGlyph(const char* name, int16_t size)
{
    // The box runs from (50, 0) to (50 + size, size + 100), and the advance is size + 100. "A" has
    // size 140 and so reaches (190, 240) with an advance of 240. The casts are needed because the
    // sums are int, and they must stay within 16 bits.
    auto glyph = std::make_unique<CGlyph>(1);
    glyph->SetName(name);
    AddNode(*glyph, NODE_MOVE, ShortPoint(50, 0));
    AddNode(*glyph, NODE_LINE, ShortPoint(static_cast<int16_t>(50 + size), 0));
    AddNode(*glyph, NODE_LINE, ShortPoint(static_cast<int16_t>(50 + size), static_cast<int16_t>(size + 100)));
    AddNode(*glyph, NODE_LINE, ShortPoint(50, static_cast<int16_t>(size + 100)));
    glyph->SetAdvance(0, ShortPoint(static_cast<int16_t>(size + 100), 0));
    return glyph;
}

class Chart : public testing::Test {
protected:
    void SetUp() override
    {
        // The pointer, the encoding files and the program folder are shared by the whole process.
        // The list of files is emptied before the scan, so that its count of 1 stands for this
        // scan alone.
        g_GdiResources = &m_resources;
        ASSERT_TRUE(StartScanConverter());
        g_EncodingFiles.Clear();
        SetProgramFolder(std::filesystem::path(MORVANE_TEST_DATA "/../../data").lexically_normal().string());
        ASSERT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);
        font = std::make_unique<CFontObject>(1);
        font->fontInfo.fontName = DupTrimmed("ChartTest");
        // Grows by 40 before each use: "A" gets 140, "B" 180 and so on up to 420 for "extra2", so
        // no two images match.
        int16_t size = 100;
        for (const char* name : {"A", "B", "C", "D", "F", "quoteright", "extra1", "extra2"})
            font->glyphs.Append(BoxGlyph(name, size += 40));
        // Slots are worked out from the names once all the glyphs are in. "A" goes to slot 65 and
        // "quoteright" to 39; the two "extra" names have no code and come after the 256 encoded
        // slots.
        font->RebuildSlots();
        chartFont = std::make_unique<CStandaloneChartFont>(*font);
    }
    void TearDown() override
    {
        // The chart points at the wrapper and the wrapper at the font, so they go in that order.
        // The global pointers are cleared after the windows that use them are gone.
        chart.reset();
        chartFont.reset();
        font.reset();
        SetModalUi(nullptr);
        StopScanConverter();
        g_EncodingFiles.Clear();
        g_ProgramFolder.clear();
        g_GdiResources = nullptr;
    }
    // The chart window on the font, its cells showing from slot 60 on.
    void OpenChart(int32_t sampleSize = 1)
    {
        // A second call in the same test replaces the window, which is how a test changes to
        // another sample size.
        chart = std::make_unique<CChartWnd>(nullptr, nullptr);
        chart->resize(600, 400);
        chart->show();
        ChartCellOptions options;
        options.sampleSize = sampleSize;
        chart->OptionsChanged(options);
        // Set before the font is given to the chart. It looks the chart up when it is called, so
        // it also works after the window has been replaced.
        chartFont->onRefresh = [this] { return chart->RefreshCells(); };
        chart->SetFont(chartFont.get());
        view().Surface();
        // Row 60 / columns is the one that holds slot 60. The lower bound of 1 keeps a view
        // without columns from dividing by zero.
        view().ScrollToRow(60 / std::max(1, view().Columns()));
        view().UpdateWindow();
    }
    CChartCellView& view() { return chart->CellView(); }

    CGdiResourceSet m_resources;
    std::unique_ptr<CFontObject> font;
    std::unique_ptr<CStandaloneChartFont> chartFont;
    std::unique_ptr<CChartWnd> chart;
};

TEST_F(Chart, CellSizesFollowTheSampleSize)
{
    CChartCellView v;
    // A cell is six pixels wider than its image: sample size 2 has an image of 32 and a cell of
    // 38. Without captions the cell is square; with them its height grows by the caption and one
    // more pixel.
    const int32_t widths[] = {22, 30, 38, 54, 70};
    for (int32_t s = 0; s < 5; ++s) {
        ChartCellOptions o;
        o.sampleSize = s;
        o.showCaptions = 0;
        v.LayoutCells(o);
        EXPECT_EQ(v.CellWidth(), widths[s]);
        EXPECT_EQ(v.CellHeight(), widths[s]);
        o.showCaptions = 1;
        v.LayoutCells(o);
        EXPECT_EQ(v.CellHeight(), widths[s] + v.CaptionHeight() + 1);
        EXPECT_GT(v.CaptionHeight(), 0);
    }
    EXPECT_EQ(CellImageSize(2), 32);
    // A sample size outside the list gets the image of size 2 instead of reading past the end.
    EXPECT_EQ(CellImageSize(7), 32);
    EXPECT_EQ(CellImageSize(-1), 32);
}

TEST_F(Chart, CaptionsInEveryMode)
{
    CChartCellView v;
    v.SetFont(chartFont.get());
    // Mode 0 gives the name the encoding has for the slot, even without a glyph there ("at").
    // Modes 1, 2 and 3 give the number in decimal, hexadecimal and octal: 65 is 41 and 101, and
    // 300 is 256 + 44, 12C. Mode 4 gives the character and, past the encoded slots, the number.
    // The unknown mode 9 acts as mode 1.
    struct Case {
        int32_t mode, slot;
        const char* caption;
    } cases[] = {
        {0, 65, "A"},  {0, 66, "B"},     {0, 64, "at"},   {0, 300, ""},   {1, 65, "65"}, {2, 65, "41"},
        {2, 300, "12C"}, {3, 65, "101"}, {4, 65, "A"},    {4, 300, "300"}, {4, 0, ""},   {9, 65, "65"},
    };
    for (const Case& c : cases) {
        ChartCellOptions o;
        o.captionMode = c.mode;
        v.LayoutCells(o);
        EXPECT_EQ(v.CellCaption(c.slot), c.caption) << c.mode << " " << c.slot;
    }
    // The unencoded glyphs follow the 256 encoded slots.
    EXPECT_EQ(v.ItemCount(), font->LastSlot() + 1);
    EXPECT_GE(v.ItemCount(), 258);
}

TEST_F(Chart, EveryVisibleCellShowsItsGlyphsCachedImage)
{
    OpenChart(1);
    // Cells that are not wholly visible are skipped by the helper, so a view scrolled elsewhere
    // would pass with nothing compared. At least "A", "B", "C", "D" and "F" must be counted.
    EXPECT_GE(ExpectCellsShowCachedImages(view(), *font), 5);
    OpenChart(4);
    EXPECT_GE(ExpectCellsShowCachedImages(view(), *font), 5);
}

TEST_F(Chart, TheFocusCellIsSunkenAndASelectedFocusHasANavyFrame)
{
    OpenChart(1);
    view().SetSelection(65, 66);
    view().SetFocusItem(66);
    view().UpdateWindow();
    IntRect cell;
    view().GetCellRect(66, cell);
    // Dark at the top left and light at the bottom right makes the cell look pressed in. The cell
    // without the focus has white at its top left.
    EXPECT_EQ(view().Surface().GetPixelColor(cell.left, cell.top), RGB(0, 0, 0));
    EXPECT_EQ(view().Surface().GetPixelColor(cell.right - 1, cell.bottom - 1), RGB(255, 255, 255));
    // The edge takes one pixel, then come the caption and one pixel more; the frame round the
    // image starts on the next row.
    const int32_t frameY = cell.top + 1 + view().CaptionHeight() + 1;
    EXPECT_EQ(view().Surface().GetPixelColor(cell.left + 2, frameY), RGB(0, 0, 128));
    view().GetCellRect(65, cell);
    EXPECT_EQ(view().Surface().GetPixelColor(cell.left, cell.top), RGB(255, 255, 255));
    // Selected without the focus: the frame is teal instead of navy. The height is still the one
    // worked out for slot 66, so the two cells have to stand in the same row.
    EXPECT_EQ(view().Surface().GetPixelColor(cell.left + 2, frameY), RGB(0, 128, 128));
}

TEST_F(Chart, ACaptionTooLongForItsCellEndsInAnEllipsis)
{
    OpenChart(0);
    // A named copy declared before the device context, so that the font selected by its address
    // outlives the context.
    CGdiFont captionFont = view().Options().captionFont;
    CDC dc;
    dc.SelectFont(&captionFont);
    const std::string name = "acircumflex";
    const int32_t full = dc.GetTextExtent(name).x;
    // A name exactly as wide as the space is not cut; one pixel less and it is.
    EXPECT_EQ(FitCaption(dc, name, full), name);
    EXPECT_EQ(FitCaption(dc, "", 0), "");
    // \x85 is the ellipsis in Windows ANSI. The widths are one pixel too few, half the name,
    // exactly one letter with an ellipsis, and too little even for the ellipsis.
    for (int32_t width : {full - 1, full / 2, dc.GetTextExtent("a\x85").x, 1}) {
        SCOPED_TRACE(width);
        const std::string fitted = FitCaption(dc, name, width);
        // Checked first, because back() on an empty string is undefined.
        ASSERT_FALSE(fitted.empty());
        EXPECT_EQ(fitted.back(), '\x85');
        EXPECT_EQ(name.compare(0, fitted.size() - 1, fitted, 0, fitted.size() - 1), 0);
        // As much of the name as fits: one letter more would not.
        if (fitted.size() > 1) {
            EXPECT_LE(dc.GetTextExtent(fitted).x, width);
        }
        // The fitted text has one letter fewer than its length because of the ellipsis, so its
        // length taken from the name gives one letter more. Such a text must be too wide, or the
        // caption was cut too early.
        EXPECT_GT(dc.GetTextExtent(name.substr(0, fitted.size()) + '\x85').x, width);
    }
    // The ellipsis alone is given even where it does not fit, so a shortened name is never blank.
    EXPECT_EQ(FitCaption(dc, name, 1), "\x85");
}

TEST_F(Chart, OnlyANewSampleSizeDropsTheCachedImages)
{
    OpenChart(1);
    // The painting in OpenChart made this image; without it the checks below would prove nothing.
    ASSERT_FALSE(font->GlyphAtSlot(65)->ChartImage().empty());
    ChartCellOptions options = view().Options();
    // A new caption font moves the image within the cell but does not change its size, so the
    // image is still good.
    options.captionFont.height = -15;
    chart->OptionsChanged(options);
    EXPECT_FALSE(font->GlyphAtSlot(65)->ChartImage().empty());
    options.sampleSize = 3;
    chart->OptionsChanged(options);
    // Looked at before the next painting, while the old image is gone and the new one not yet
    // made.
    EXPECT_TRUE(font->GlyphAtSlot(65)->ChartImage().empty());
    EXPECT_EQ(view().CellWidth(), 54);
    // Images are made when their cells are painted, so slot 65 must be in view first. Its new
    // width of 48 is the cell's 54 less six.
    view().EnsureVisible(65, 65);
    view().UpdateWindow();
    EXPECT_EQ(font->GlyphAtSlot(65)->ChartImageWidth(), 48);
    // Preferences tell every window; the view reads the chart options.
    CFontChartOptions stored;
    stored.sampleSize = 0;
    stored.showCaptions = 0;
    view().SetOptionsSource(&stored);
    // The message carries no options. It makes the view read its options source again, here a
    // sample size of 0 without captions, so cells of 22 x 22.
    SendMessageToDescendants(chart.get(), WM_OPTIONSCHANGED);
    EXPECT_EQ(view().CellWidth(), 22);
    EXPECT_EQ(view().CellHeight(), 22);
}

TEST_F(Chart, EmptySlotsShowTheTemplateCharacterOnlyWhenEncoded)
{
    OpenChart(4);
    // Counts the pixels of the image area, leaving out the caption and two pixels at the sides and
    // bottom. The second number is of pixels neither light grey nor yellow, so it is 0 for a plain
    // cell.
    auto greyPixels = [this](int32_t slot) {
        view().EnsureVisible(slot, slot);
        view().UpdateWindow();
        IntRect cell;
        view().GetCellRect(slot, cell);
        int32_t grey = 0, other = 0;
        for (int32_t y = cell.top + view().CaptionHeight() + 3; y < cell.bottom - 2; ++y)
            for (int32_t x = cell.left + 2; x < cell.right - 2; ++x) {
                const COLORREF c = view().Surface().GetPixelColor(x, y);
                grey += c == RGB(192, 192, 192);
                other += c != RGB(192, 192, 192) && c != RGB(255, 255, 0);
            }
        return std::pair<int32_t, int32_t>(grey, other);
    };
    // Slot 72 ("H") is empty and encoded: grey with the letter on it.
    auto [grey, letter] = greyPixels(72);
    EXPECT_GT(grey, 0);
    EXPECT_GT(letter, 0);
    // Past the encoded slots an empty cell is plain grey.
    // (A slot whose glyph entry is empty shows as an empty slot.)
    const int32_t slot = font->LastSlot();
    font->glyphs.Take(font->GlyphIndexAtSlot(slot));
    // The glyph was taken from the font directly and the view was not told, so the cell has to be
    // marked for painting by hand.
    view().InvalidateItem(slot);
    auto [plainGrey, marks] = greyPixels(slot);
    EXPECT_GT(plainGrey, 0);
    EXPECT_EQ(marks, 0);
}

TEST_F(Chart, TemplatesFollowTheEncodingShown)
{
    // With Standard encoding code 164 is "fraction": the template shows a
    // fraction slash, not the currency sign Windows ANSI has there.
    ASSERT_STREQ(font->SlotName(164), "fraction");
    // The names are looked up against Windows ANSI whatever encoding the chart shows, so a
    // template goes by the name of a slot and not by its number.
    const std::unique_ptr<CEncodingVector> ansi = LoadWindowsAnsiNames();
    ASSERT_NE(ansi, nullptr);
    struct Case {
        const char* name;
        std::u16string shown;
    };
    // A name outside Windows ANSI can still have a character: "Lslash" and "fi" do. "alpha", an
    // empty name and ".notdef" give an empty string, so nothing is drawn in their cells.
    const Case cases[] = {
        {"fraction", u"\u2044"}, {"currency", u"\u00A4"}, {"H", u"H"},   {"quoteright", u"\u2019"},
        {"Lslash", u"\u0141"},   {"fi", u"\uFB01"},       {"Euro", u"\u20AC"}, {"alpha", u""},
        {"", u""},          {".notdef", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemplateCharacter(c.name, ansi.get()), c.shown) << c.name;
    EXPECT_EQ(TemplateCharacter(nullptr, ansi.get()), u"");
    EXPECT_EQ(TemplateCharacter("H", nullptr), u"") << "without the encoding files no guess";
    // Drawn: the empty Standard slot 164 shows a mark, as slot 72 does.
    OpenChart(4);
    view().EnsureVisible(164, 164);
    view().UpdateWindow();
    IntRect cell;
    view().GetCellRect(164, cell);
    int32_t ink = 0;
    for (int32_t y = cell.top + view().CaptionHeight() + 3; y < cell.bottom - 2; ++y)
        for (int32_t x = cell.left + 2; x < cell.right - 2; ++x)
            ink += view().Surface().GetPixelColor(x, y) == RGB(128, 128, 128);
    EXPECT_GT(ink, 0);
}

TEST_F(Chart, TheSymbolPaneFollowsTheFocusAndTheIdlePromptIsTheCharts)
{
    OpenChart(1);
    std::vector<std::string> shown;
    // The texts are gathered in order, so the comparison below also catches a text sent twice or
    // left out.
    chart->hooks.showSymbol = [&](const std::string& text) { shown.push_back(text); };
    view().SetFocusItem(65);
    QTest::keyClick(&view(), Qt::Key_Right);
    chart->RefreshCells();  // no focus cell: the pane goes blank
    EXPECT_EQ(shown, (std::vector<std::string>{"Symbol: A", "Symbol: B", ""}));
    EXPECT_EQ(chart->SendMessage(WM_GETIDLEPROMPT), static_cast<intptr_t>(IDS_CHART_PROMPT));
}

// Runs a drag of the selected cells from one slot to another through the
// mouse, as the user does it.
void DragCells(CChartCellView& v, int32_t from, int32_t to)
{
    // Both rectangles are read before the press, so both cells must be in view and the chart must
    // not scroll on the way. The first cell has to be selected, since a press elsewhere selects
    // instead of dragging. The assertion leaves this helper only; the calling test goes on.
    IntRect a, b;
    v.GetCellRect(from, a);
    v.GetCellRect(to, b);
    QTest::mousePress(&v, Qt::LeftButton, Qt::NoModifier, QPoint(a.left + 5, a.top + 5));
    ASSERT_TRUE(v.IsDragging());
    QTest::mouseMove(&v, QPoint(b.left + 5, b.top + 5));
    QTest::mouseRelease(&v, Qt::LeftButton, Qt::NoModifier, QPoint(b.left + 5, b.top + 5));
}

TEST_F(Chart, DraggingSixtyFiveToSixtySevenOntoSixtySixMovesThemOneSlotOn)
{
    // Slots 65 to 67 go to 66 to 68. 66 and 67 are emptied by the same move, so only "D" in slot
    // 68 stands in the way. The three cases are the dialog cancelled, "D" kept as a glyph
    // elsewhere, and "D" deleted.
    struct Case {
        const char* what;
        int answer;  // the conflict dialog's answer
        bool keep;
        bool moves;
    } cases[] = {{"cancel", QDialog::Rejected, true, false},
                 {"keep", QDialog::Accepted, true, true},
                 {"replace", QDialog::Accepted, false, true}};
    for (const Case& c : cases) {
        // Builds the font anew for each case, because a move changes slots and names that the next
        // case reads again.
        SetUp();
        OpenChart(1);
        const CGlyph* a = font->GlyphAtSlot(65);
        const CGlyph* b = font->GlyphAtSlot(66);
        const CGlyph* cc = font->GlyphAtSlot(67);
        const int32_t glyphs = font->GlyphCount();
        CScriptedModalUi ui;
        std::vector<std::string> listed;
        ui.dialogs.push_back([&](QDialog& d) {
            // The cast throws for another kind of dialog, so the test fails rather than answering
            // the wrong question.
            auto& conflict = dynamic_cast<CNameConflictDlg&>(d);
            for (int i = 0; i < conflict.Names()->count(); ++i)
                listed.push_back(conflict.Names()->item(i)->text().toStdString());
            // The dialog opens with keeping as its choice, so accepting it unchanged deletes no
            // glyph.
            EXPECT_TRUE(conflict.Keep());
            conflict.SetKeep(c.keep);
            return c.answer;
        });
        std::vector<int64_t> notices;
        // The parameter is unsigned, and the -1 for the whole font arrives as a very large number.
        // The cast to the signed type of the same size brings the -1 back.
        chartFont->onBroadcast = [&](uint32_t, uintptr_t w, intptr_t) { notices.push_back(static_cast<intptr_t>(w)); };
        view().SetSelection(65, 67);
        DragCells(view(), 65, 66);
        EXPECT_EQ(listed, (std::vector<std::string>{"D"})) << c.what;  // slot 68 only
        if (!c.moves) {
            // A cancelled question leaves glyphs, names and selection as they were and sends no
            // notice, so no other window repaints.
            EXPECT_EQ(font->GlyphAtSlot(65), a);
            EXPECT_EQ(font->GlyphAtSlot(68)->Name(), std::string("D"));
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(view().SelectionStart(), 65);
            continue;
        }
        EXPECT_EQ(font->GlyphAtSlot(65), nullptr) << c.what;
        EXPECT_EQ(font->GlyphAtSlot(66), a) << c.what;
        EXPECT_EQ(font->GlyphAtSlot(67), b) << c.what;
        EXPECT_EQ(font->GlyphAtSlot(68), cc) << c.what;
        // Each takes the name of its new code.
        EXPECT_EQ(std::string(font->GlyphAtSlot(66)->Name()), "B");
        EXPECT_EQ(std::string(font->GlyphAtSlot(68)->Name()), "D");
        // Keeping "D" changes where it is but not the number of glyphs; replacing it makes one
        // fewer.
        EXPECT_EQ(font->GlyphCount(), c.keep ? glyphs : glyphs - 1) << c.what;
        // The selection goes with the glyphs, and the focus ends on the last of them.
        EXPECT_EQ(view().SelectionStart(), 66);
        EXPECT_EQ(view().SelectionEnd(), 68);
        EXPECT_EQ(view().FocusItem(), 68);
        // One notice per move, then one for the whole font.
        ASSERT_EQ(notices.size(), 4u);
        EXPECT_EQ(notices.back(), -1);
        TearDown();
    }
}

// Another font comes while the name question of a drop is up (the chart
// is given the new font, the old one goes): the answer moves nothing, in
// either font.
TEST_F(Chart, AnotherFontWhileTheNameQuestionIsUpTakesNoMove)
{
    OpenChart(1);
    auto other = std::make_unique<CFontObject>(1);
    for (const char* name : {"A", "B", "C", "D"})
        other->glyphs.Append(BoxGlyph(name, 100));
    other->RebuildSlots();
    auto otherChart = std::make_unique<CStandaloneChartFont>(*other);
    const CGlyph* a = other->GlyphAtSlot(65);
    CScriptedModalUi ui;
    // Runs while the drop is waiting for its answer. The chart gets the new font before the old
    // wrapper and font are deleted, so at no time does it point at a deleted one. Accepting then
    // makes the drop go on, with the font it began with gone.
    ui.dialogs.push_back([&](QDialog&) {
        chart->SetFont(otherChart.get());
        chartFont.reset();
        font.reset();
        return static_cast<int>(QDialog::Accepted);
    });
    view().SetSelection(65, 67);
    DragCells(view(), 65, 66);
    EXPECT_EQ(ui.dialogsRun, 1);
    // The other font has glyphs in the same slots, so a drop that simply went on with the current
    // font would show here.
    EXPECT_EQ(other->GlyphAtSlot(65), a);
    EXPECT_EQ(other->GlyphAtSlot(68)->Name(), std::string("D"));
    EXPECT_FALSE(otherChart->modified);
    // The chart still points at the other wrapper, a local of this test, so it has to go before
    // that does.
    chart.reset();
}

TEST_F(Chart, DroppingARangeAtItsOwnStartDoesNothing)
{
    OpenChart(1);
    CScriptedModalUi ui;
    view().SetSelection(65, 66);
    const CGlyph* a = font->GlyphAtSlot(65);
    // Pressed and released on slot 65, so the target start equals the source start. No answer is
    // queued, as no question may come.
    DragCells(view(), 65, 65);
    EXPECT_EQ(font->GlyphAtSlot(65), a);
    EXPECT_EQ(ui.dialogsRun, 0);
}

TEST_F(Chart, DeleteAsksCountingEmptySlotsDeletesOnlyGlyphsAndTheUndoRingFollows)
{
    OpenChart(1);
    // The glyph in slot 70 ("F", index 4) has an undo history.
    const int32_t f = font->GlyphIndexAtSlot(70);
    // Indices follow the order in which the fixture adds the glyphs: "A" 0, "B" 1, "C" 2, "D" 3,
    // "F" 4.
    ASSERT_EQ(f, 4);
    // The ring files its history by glyph index. Deleting a glyph with a lower index shifts the
    // later ones, and the history has to shift with them.
    font->undoRing.Push(font->GlyphAt(f), f, 1);
    CScriptedModalUi ui;
    std::string question;
    // Makes one answer for the queue. The id is copied into it, since the parameter is gone by the
    // time the dialog runs; the question text is written to the test's own variable.
    auto answer = [&](int id) {
        return [&question, id](QDialog& d) {
            question = dynamic_cast<CMessageBoxDlg&>(d).TextLabel()->text().toStdString();
            return id;
        };
    };
    // The range is 66 - 63 + 1 = 4 slots and the question counts them all, though just two hold a
    // glyph. The glyph count then falls by two, from 8 to 6.
    view().SetSelection(63, 66);  // two empty slots, A and B
    ui.dialogs.push_back(answer(IDNO));
    chart->OnDelete();
    EXPECT_EQ(question, "Are you sure to delete 4 selected symbol(s)?");
    EXPECT_NE(font->GlyphAtSlot(65), nullptr);
    EXPECT_FALSE(chartFont->modified);
    ui.dialogs.push_back(answer(IDYES));
    chart->OnDelete();
    EXPECT_EQ(font->GlyphAtSlot(65), nullptr);
    EXPECT_EQ(font->GlyphAtSlot(66), nullptr);
    EXPECT_NE(font->GlyphAtSlot(67), nullptr);
    EXPECT_EQ(font->GlyphCount(), 6);
    EXPECT_TRUE(chartFont->modified);
    // After the deletion the range shrinks to its first slot, which also takes the focus.
    EXPECT_EQ(view().SelectionStart(), 63);
    EXPECT_EQ(view().SelectionEnd(), 63);
    EXPECT_EQ(view().FocusItem(), 63);
    // F moved down two indices and took its history along.
    EXPECT_EQ(font->GlyphIndexAtSlot(70), f - 2);
    // With "A" and "B" gone the index 4 becomes 2. The history must be found there and no longer
    // under 4, where it would belong to another glyph.
    EXPECT_GT(font->undoRing.CanUndo(f - 2), 0);
    EXPECT_EQ(font->undoRing.CanUndo(f), 0);
    // Nothing is enabled without a glyph in the selection.
    CCmdUI state(ID_CHART_DELETE);
    chart->UpdateDelete(state);
    // The selection is now slot 63 alone, which is empty, so the command is greyed.
    EXPECT_FALSE(state.Enabled());
}

// In the program's chart over the document's font: the cell of a glyph
// deleted (Yes to the question) shows the empty slot at once, the same
// pixels a full repaint gives.
TEST_F(Chart, TheCellOfADeletedGlyphShowsTheEmptySlotAtOnce)
{
    CMainFrame frame;
    CFontDocument file;
    // Frame and document are made known to each other before the new document is started, and the
    // window factory is in place before the startup ends. The document is declared after the frame
    // and so is destroyed before it.
    file.SetFrame(&frame);
    frame.SetDocument(&file);
    file.OnNewDocument();
    frame.SetChildWindowFactory(ChartWindowFactory(StandInChildFactory(), nullptr));
    frame.resize(1100, 800);
    frame.show();
    frame.FinishStartup();
    CDocumentFont& document = *file.Font();
    for (const char* name : {"A", "B"}) {
        const int32_t index = document.AddNewGlyph(name);
        CGlyph& glyph = *document.GlyphAt(index);
        AddNode(glyph, NODE_MOVE, ShortPoint(50, 0));
        AddNode(glyph, NODE_LINE, ShortPoint(350, 0));
        AddNode(glyph, NODE_LINE, ShortPoint(350, 400));
        AddNode(glyph, NODE_LINE, ShortPoint(50, 400));
        glyph.SetAdvance(0, ShortPoint(400, 0));
    }
    frame.ShowFontChart();
    // Lets the posted events of the new window run, so that the chart is laid out before its cells
    // are used.
    QApplication::processEvents();
    auto* window = dynamic_cast<CChartWnd*>(frame.ChildWindow(KIND_CHART));
    ASSERT_NE(window, nullptr);
    CChartCellView& cells = window->CellView();
    cells.EnsureVisible(65, 66);
    cells.SetSelection(65, 65);
    cells.SetFocusItem(65);
    cells.UpdateWindow();
    // Takes the cell as it stands on the surface and does not ask for painting, so a cell that was
    // never repainted would still show the old glyph.
    auto cellPixels = [&cells](int32_t slot) {
        IntRect r;
        cells.GetCellRect(slot, r);
        return cells.Surface().Image().copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
    };
    // Taken with the slot selected and focused, as it is again after the deletion, so that the two
    // images can be compared.
    const QImage before = cellPixels(65);
    CScriptedModalUi ui;
    // Del in the chart asks; No keeps the glyph, Yes deletes it.
    ui.dialogs.push_back([](QDialog&) { return IDNO; });
    ui.dialogs.push_back([](QDialog&) { return IDYES; });
    window->activateWindow();
    cells.setFocus();
    QTest::keyClick(&cells, Qt::Key_Delete);
    EXPECT_EQ(ui.dialogsRun, 1);
    ASSERT_NE(document.GlyphAtSlot(65), nullptr);
    QTest::keyClick(&cells, Qt::Key_Delete);
    EXPECT_EQ(ui.dialogsRun, 2);
    ASSERT_EQ(document.GlyphAtSlot(65), nullptr);
    // Nothing is invalidated by hand here. The deletion itself must have marked the cell, and this
    // lets that painting happen.
    QApplication::processEvents();
    const QImage after = cellPixels(65);
    EXPECT_FALSE(after == before);
    cells.InvalidateRect(nullptr);
    cells.UpdateWindow();
    // A full repaint gives the same pixels, so the cell was already complete and not just
    // different from before.
    EXPECT_TRUE(after == cellPixels(65));
    // B, still there, keeps its image.
    EXPECT_NE(document.GlyphAtSlot(66), nullptr);
}

TEST_F(Chart, ARightClickActsOnTheCellUnderThePointer)
{
    OpenChart(1);
    int menus = 0;
    // Counts the menus instead of opening one; a real menu would wait for input.
    view().onContextMenu = [&](IntPoint) { ++menus; };
    auto rightClick = [&](int32_t slot) {
        // Scrolls first and reads the rectangle afterwards, since scrolling changes where the cell
        // is.
        view().EnsureVisible(slot, slot);
        IntRect cell;
        view().GetCellRect(slot, cell);
        QTest::mousePress(&view(), Qt::RightButton, Qt::NoModifier,
                          QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        QTest::mouseRelease(&view(), Qt::RightButton, Qt::NoModifier,
                            QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    };
    view().SetSelection(65, 68);
    // Inside the selection: the selection stays for the menu to act on.
    rightClick(66);
    EXPECT_EQ(view().SelectionStart(), 65);
    EXPECT_EQ(view().SelectionEnd(), 68);
    // Outside it: the cell under the pointer becomes the selection first.
    rightClick(70);
    EXPECT_EQ(view().SelectionStart(), 70);
    EXPECT_EQ(view().SelectionEnd(), 70);
    EXPECT_EQ(view().FocusItem(), 70);
    EXPECT_EQ(menus, 2);
}

// The layout the cells take, in the window's own pixels.
std::string LayoutOf(CChartCellView& view)
{
    // Four numbers of the view and four for each of three slots, in window pixels and not in
    // pixels of the image, so the text is the same at any scale. It holds digits, spaces and minus
    // signs, which lets it stand in single quotes in a shell command.
    std::string text = std::to_string(view.CellWidth()) + " " + std::to_string(view.CellHeight()) + " " +
                       std::to_string(view.CaptionHeight()) + " " + std::to_string(view.Columns());
    for (int32_t slot : {60, 65, 70}) {
        IntRect r;
        view.GetCellRect(slot, r);
        for (int32_t v : {r.left, r.top, r.right, r.bottom})
            text += " " + std::to_string(v);
    }
    return text;
}

// A screen scale is fixed when the application starts: the check runs in a
// copy of this program started with a scale of 2, against the layout seen
// here at a scale of 1.
TEST_F(Chart, AtAScaleOfTwoTheCellsAreDrawnAtTheScreensResolution)
{
    // Tells the two runs apart: the variable is set only for the copy, and it holds the layout the
    // copy has to match.
    const char* expected = std::getenv("MORVANE_TEST_LAYOUT_AT_SCALE_1");
    OpenChart();
    if (expected == nullptr) {
        ASSERT_EQ(view().Surface().Scale(), 1);
        // The link /proc/self/exe leads to the running program, so the copy is the same binary.
        // The filter keeps it to this one test.
        const std::string command = "MORVANE_TEST_LAYOUT_AT_SCALE_1='" + LayoutOf(view()) +
                                    "' QT_SCALE_FACTOR=2 '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                    "' --gtest_filter=" +
                                    testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() +
                                    "." + testing::UnitTest::GetInstance()->current_test_info()->name() +
                                    " > /dev/null 2>&1";
        // The copy ends with 0 only if its checks passed. Its output is thrown away, so the
        // command is shown for running it by hand.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return;
    }
    ASSERT_EQ(view().devicePixelRatioF(), 2.0);
    EXPECT_EQ(LayoutOf(view()), expected);
    const CGdiBitmap& surface = view().Surface();
    ASSERT_EQ(surface.Scale(), 2);
    // The surface has twice the pixels each way, while the client area is still counted in window
    // pixels.
    EXPECT_EQ(surface.Image().width(), 2 * view().ClientRect().right);
    EXPECT_EQ(surface.Image().height(), 2 * view().ClientRect().bottom);
    // The caption of "A": enlarged pixels would make every 2 x 2 square of
    // image pixels one colour; text drawn at the screen's resolution has
    // squares of two colours.
    IntRect cell;
    view().GetCellRect(65, cell);
    int32_t mixed = 0, ink = 0;
    for (int32_t y = cell.top + 1; y < cell.top + 1 + view().CaptionHeight(); ++y)
        for (int32_t x = cell.left + 1; x < cell.right - 1; ++x) {
            // Window pixel (x, y) covers the image pixels 2x and 2x + 1 by 2y and 2y + 1. The
            // first is compared with the other three; one difference makes the square mixed.
            const uint32_t p = surface.ImagePixel(2 * x, 2 * y);
            ink += p == 0;
            mixed += p != surface.ImagePixel(2 * x + 1, 2 * y) || p != surface.ImagePixel(2 * x, 2 * y + 1) ||
                     p != surface.ImagePixel(2 * x + 1, 2 * y + 1);
        }
    EXPECT_GT(ink, 0);
    EXPECT_GT(mixed, 0);
    // The glyph images are rendered at twice the image size and shown at
    // one image pixel each.
    const CGlyph* glyph = font->GlyphAtSlot(65);
    ASSERT_NE(glyph, nullptr);
    const int32_t size = 2 * view().ImageSize();
    // Checked before the size of the bits, since an image made for a scale of 1 would be half as
    // wide and the loop below would read past its end.
    ASSERT_EQ(glyph->ChartImageWidth(), size);
    const std::vector<uint8_t>& bits = glyph->ChartImage();
    const int32_t stride = GlyphImageStride(size);
    ASSERT_EQ(bits.size(), static_cast<size_t>(stride * size));
    // The image starts three pixels from the left of the cell and below the edge, the caption and
    // the frame, all doubled.
    const int32_t left = 2 * (cell.left + 3), top = 2 * (cell.top + 1 + view().CaptionHeight() + 1 + 2);
    int32_t wrong = 0;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // One bit per pixel, the leftmost in the highest bit, and a clear bit is ink. x = 10
            // is byte 1, shifted by 7 - 2 = 5.
            const bool black = !((bits[static_cast<size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1);
            wrong += surface.ImagePixel(left + x, top + y) != (black ? 0u : 0xFFFFFFu);
        }
    EXPECT_EQ(wrong, 0);
    // Scrolling moves the image pixels: what it keeps and what it paints
    // anew match a whole fresh painting.
    view().ScrollToRow(view().TopRow() + 1);
    view().UpdateWindow();
    // A copy, because the surface is painted over before the two are compared.
    const QImage scrolled = view().Surface().Image().copy();
    view().InvalidateRect(nullptr);
    view().UpdateWindow();
    EXPECT_TRUE(scrolled == view().Surface().Image());
}

TEST_F(Chart, SwitchingTheEncodingLaysTheCellsOutAgain)
{
    OpenChart(1);
    ASSERT_EQ(std::string(font->GlyphAtSlot(39)->Name()), "quoteright");
    const CGlyph* quote = font->GlyphAtSlot(39);
    // Stands in for the program's handling of the choice. The kind is set first, the slots are
    // worked out from it, and the cells are refreshed last, so that they show the new slots.
    chart->hooks.applyEncoding = [this](int32_t id) {
        font->SetEncodingKind(id);
        font->RebuildSlots();
        chart->RefreshCells();
    };
    QComboBox* combo = chart->EncodingBar().Combo();
    EXPECT_EQ(combo->currentIndex(), CEncodingBar::EntryOfId(1));
    const int32_t winAnsi = CEncodingBar::EntryOfId(8);
    ASSERT_GT(winAnsi, 0);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent directly.
    emit combo->activated(winAnsi);
    // "quoteright" has code 39 in Standard encoding and 146 in Windows ANSI. The same glyph has to
    // turn up in the new slot, and 39 is left empty.
    EXPECT_EQ(font->GlyphAtSlot(39), nullptr);
    EXPECT_EQ(font->GlyphAtSlot(146), quote);
    view().EnsureVisible(146, 146);
    view().UpdateWindow();
    IntRect cell;
    view().GetCellRect(146, cell);
    const int32_t top = cell.top + 1 + view().CaptionHeight() + 1;
    // The cell now frames a glyph image: white, not the grey of an empty slot.
    EXPECT_EQ(view().Surface().GetPixelColor(cell.left + 2, top), RGB(255, 255, 255));
    view().GetCellRect(39, cell);
    view().EnsureVisible(39, 39);
    view().UpdateWindow();
    // Read again after EnsureVisible, which may have scrolled the view and so made the first
    // rectangle wrong.
    view().GetCellRect(39, cell);
    EXPECT_EQ(view().Surface().GetPixelColor(cell.left + 2, cell.top + 1 + view().CaptionHeight() + 2),
              RGB(192, 192, 192));
    EXPECT_EQ(chart->windowTitle().toStdString(), "Font - ChartTest");
}

// ---- Printing -----------------------------------------------------------------

class CountingProgress : public IPrintProgress {
public:
    // Pages count from 0, so -1 matches none and the job runs to its end.
    int32_t cancelAt = -1;
    int32_t pages = 0;
    std::vector<int32_t> seen;
    bool ended = false;
    void Begin(const std::string&, int32_t n) override { pages = n; }
    bool Page(int32_t page) override
    {
        // The page is noted before the answer is given, so the page that cancels is in the list
        // too. Answering false asks the job to stop.
        seen.push_back(page);
        return page != cancelAt;
    }
    void End() override { ended = true; }
};

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which the page count then turns into 0.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int PdfPages(const std::string& pdf)
{
    // The page tree has the type /Pages, so the pattern wants a character other than "s" after
    // /Page. This counts page objects in the raw bytes and needs no PDF reader.
    std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

TEST_F(Chart, ThePrintJobLaysItemsOutOverPages)
{
    CPrintJob job;
    job.SetItemCount(10);
    job.SetCellSize(100, 100);
    job.SetHeaderHeight(0);
    // Gives the page area directly, so the layout can be checked without a printer. 350 / 100 is 3
    // columns and 200 / 100 is 2 rows; ten items then need 4 rows, which is 2 pages.
    job.SetPrintableForLayout(IntRect{0, 0, 350, 200});
    job.ComputeLayout();
    EXPECT_EQ(job.Columns(), 3);
    EXPECT_EQ(job.RowsPerPage(), 2);
    EXPECT_EQ(job.Rows(), 4);
    EXPECT_EQ(job.Pages(), 2);
    job.SetCellSize(1000, 100);  // wider than the page
    job.SetHeaderHeight(500);    // taller than the page
    job.ComputeLayout();
    // At least one column and one row are kept even when a cell or the header is larger than the
    // page. With 0 of either there could be no number of pages.
    EXPECT_EQ(job.Columns(), 1);
    EXPECT_EQ(job.RowsPerPage(), 1);
    job.SetItemCount(0);
    job.ComputeLayout();
    EXPECT_EQ(job.Pages(), 0);
}

TEST_F(Chart, TheChartPrintsFromTheRowOfItsFirstGlyphWithPageHeaders)
{
    // The process number in the name keeps test runs at the same time from writing to one file. An
    // old file is removed, so a leftover cannot pass for new output.
    const std::string pdf = (std::filesystem::temp_directory_path() / ("morvane_chart_print_" + std::to_string(::getpid()) + ".pdf")).string();
    std::filesystem::remove(pdf);
    CScriptedModalUi ui;
    ui.printers.push_back(PrintDialogResult{"", pdf});
    // Slot 39 would otherwise be the first glyph and the printout would start further up.
    font->DeleteSlotRange(39, 39, 2);  // quoteright: A is now the first glyph
    CountingProgress progress;
    CChartPrintJob job(*font);
    job.SetProgress(&progress);
    job.PrepareItems();
    // The start goes back to the beginning of the row: with 12 columns, 65 / 12 is 5 and 5 x 12 is
    // 60. Slots 60 to 64 are printed as empty cells.
    EXPECT_EQ(job.FirstSlot(), 60);  // A is the first glyph, in slot 65
    // Both ends count, hence the + 1.
    EXPECT_EQ(job.ItemCount(), font->LastSlot() - 60 + 1);
    ASSERT_TRUE(job.PrintGrid(nullptr));
    EXPECT_EQ(job.Columns(), 12);
    EXPECT_TRUE(progress.ended);
    const int pages = job.Pages();
    EXPECT_EQ(job.PagesPrinted(), pages);
    EXPECT_EQ(PdfPages(ReadFile(pdf)), pages);
    const std::string text = PdfText(pdf);
    if (text.empty())
        GTEST_SKIP() << "Ghostscript is needed to read the printout's text";
    for (int p = 1; p <= pages; ++p)
        EXPECT_NE(text.find("Page " + std::to_string(p) + "/" + std::to_string(pages)), std::string::npos) << p;
    EXPECT_NE(text.find("MORVANE FONT PRINTOUT"), std::string::npos);
    EXPECT_NE(text.find("ChartTest"), std::string::npos);
    for (int32_t slot : {60, 64, 65, 100, 255, font->LastSlot()})
        EXPECT_NE(text.find(std::to_string(slot)), std::string::npos) << slot;
    EXPECT_NE(text.find("extra1"), std::string::npos);
    // Looks for the number between spaces, because the digits 59 may well be part of other text on
    // the page.
    EXPECT_EQ(text.find(" 59 "), std::string::npos);
    // After a failure the file stays for a look at it, as it does when the variable is set.
    if (!HasFailure() && std::getenv("MORVANE_KEEP_ARTEFACTS") == nullptr)
        std::filesystem::remove(pdf);
}

TEST_F(Chart, CancellingOnPageTwoOfFivePrintsNoFurtherPageAndEndsTheDocument)
{
    // Glyphs up to slot 256 + 12 x rows give five pages.
    CScriptedModalUi ui;
    CPrintJob probe;
    const std::string pdf = (std::filesystem::temp_directory_path() / ("morvane_chart_cancel_" + std::to_string(::getpid()) + ".pdf")).string();
    std::filesystem::remove(pdf);
    ui.printers.push_back(PrintDialogResult{"", pdf});
    // These names have no code either, so they join the two "extra" glyphs after slot 255 and
    // lengthen the printout by 450 cells.
    for (int i = 0; i < 450; ++i)
        font->glyphs.Append(BoxGlyph(("more" + std::to_string(i)).c_str(), 300));
    font->RebuildSlots();
    CountingProgress progress;
    // Pages count from 0, so this is the second page.
    progress.cancelAt = 1;
    CChartPrintJob job(*font);
    job.SetProgress(&progress);
    job.PrepareItems();
    // A job cancelled on the way still answers true, because the document was started and ended
    // properly. False is for one that never began, as at the end of this test.
    EXPECT_TRUE(job.PrintGrid(nullptr));
    ASSERT_EQ(job.Pages(), 5) << "the test font should fill five pages";
    EXPECT_TRUE(job.Cancelled());
    // The page on which the cancel came is still finished, so two of the five are in the file.
    EXPECT_EQ(job.PagesPrinted(), 2);
    EXPECT_EQ(progress.seen, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(progress.ended);
    const std::string bytes = ReadFile(pdf);
    EXPECT_EQ(PdfPages(bytes), 2);
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);  // a whole document
    std::filesystem::remove(pdf);
    // A cancelled print dialog prints nothing.
    ui.printers.push_back(std::nullopt);
    CChartPrintJob again(*font);
    again.PrepareItems();
    EXPECT_FALSE(again.PrintGrid(nullptr));
}

TEST_F(Chart, PrintingFromTheChartIsModalAndAFailedPrinterIsReported)
{
    CStandInFrame frame;  // makes the shared progress dialog
    OpenChart(1);
    const std::string pdf = (std::filesystem::temp_directory_path() / ("morvane_chart_modal_" + std::to_string(::getpid()) + ".pdf")).string();
    CScriptedModalUi ui;
    ui.printers.push_back(PrintDialogResult{"", pdf});
    QWidget* modal = nullptr;
    // Runs when the job lets events through, the one moment at which the modal window can be seen.
    // It stays null if the job never does so.
    QTimer::singleShot(0, [&] { modal = QApplication::activeModalWidget(); });
    chart->OnPrint();
    // While the job ran, only its progress dialog took input.
    EXPECT_EQ(modal, g_ProgressDlg);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The dialog is shared and not deleted after a job, so it has to be hidden again, or it would
    // go on blocking the chart.
    EXPECT_FALSE(g_ProgressDlg->isVisible());
    EXPECT_GT(PdfPages(ReadFile(pdf)), 0);
    EXPECT_EQ(ui.dialogsRun, 0);
    std::filesystem::remove(pdf);
    // A document the printer cannot start is reported, not passed over.
    ui.printers.push_back(PrintDialogResult{"", "/nonexistent-folder/chart.pdf"});
    std::string report;
    ui.dialogs.push_back([&](QDialog& d) {
        report = dynamic_cast<CMessageBoxDlg&>(d).TextLabel()->text().toStdString();
        return static_cast<int>(IDOK);
    });
    // The folder does not exist, so the document cannot be started. One message must come up, and
    // no modal window may be left behind.
    chart->OnPrint();
    EXPECT_EQ(ui.dialogsRun, 1);
    EXPECT_FALSE(report.empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Chart, SaveAsEpsWritesTheSelectedGlyphAndReportsAFailedWrite)
{
    CStandInFrame frame;
    // The window comes from the factory, as in the program, so that it is tied to the frame and
    // the frame's router can reach its commands.
    chart.reset(dynamic_cast<CChartWnd*>(ChartWindowFactory(nullptr, nullptr)(frame, 3)));
    ASSERT_NE(chart, nullptr);
    chart->resize(600, 400);
    chart->SetFont(chartFont.get());
    const int32_t slot = font->SlotOfGlyph(0);  // "A": a box from (50, 100), 140 units wide
    ASSERT_GE(slot, 0);
    view().SetSelection(slot, slot);
    const std::string eps = (std::filesystem::temp_directory_path() / ("morvane_chart_glyph_" + std::to_string(::getpid()) + ".eps")).string();
    std::filesystem::remove(eps);
    CScriptedModalUi ui;
    ui.files.push_back(FileDialogResult{eps, 0});
    // Goes through the frame's router, so this also proves that the command is handled and enabled
    // for a selected glyph.
    EXPECT_TRUE(frame.Router().Execute(ID_CHART_SAVE_EPS));
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].title, "Save EPS File");
    const std::string text = ReadFile(eps);
    EXPECT_NE(text.find("%!PS-Adobe"), std::string::npos);
    // The box of "A" has its far corner at (50 + 140, 140 + 100), so a line to 190 240 shows that
    // the coordinates were written in font units.
    EXPECT_NE(text.find("190 240 L"), std::string::npos) << text;
    EXPECT_EQ(ui.dialogsRun, 0);
    std::filesystem::remove(eps);

    ui.files.push_back(FileDialogResult{"/nonexistent-folder/glyph.eps", 0});
    std::string report;
    ui.dialogs.push_back([&](QDialog& d) {
        report = dynamic_cast<CMessageBoxDlg&>(d).TextLabel()->text().toStdString();
        return static_cast<int>(IDOK);
    });
    EXPECT_TRUE(frame.Router().Execute(ID_CHART_SAVE_EPS));
    EXPECT_EQ(ui.dialogsRun, 1);
    // The message has to name the file, so the user can tell which write failed.
    EXPECT_NE(report.find("glyph.eps"), std::string::npos) << report;
    // The frame is a local and is destroyed before TearDown runs, so the chart tied to it is
    // deleted here first.
    chart.reset();
}

}  // namespace
}  // namespace morvane
