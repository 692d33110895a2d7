// The properties window: which page an object gets, the commit of the page
// left, Enter, applies that reach only the object a page loaded, and the
// Symbol page's code box, name list and rename question on a font; each
// object page walked through its settings table.

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "editor/properties/property_helpers.h"
#include "editor/properties/propertieswindow.h"
#include "model/encoding.h"
#include "model/font_helpers.h"
#include "shell/documentfont.h"
#include "shell/settings_helpers.h"

namespace morvane {
namespace {

using test::FakeGlyphFrame;
using test::PointOf;

// Drives a shown properties window with keystrokes and direct calls, then checks the glyph or font
// behind it. The object page tests hand a FakeGlyphFrame to ShowObject, edit fields, and read back
// both the node positions and the frame's log of notices. The Symbol page tests work on a real
// CDocumentFont instead, which the window reaches through a FontHost made the active host. Both
// fixtures wait for the window to become active before anything is typed, because keyboard focus,
// and with it the commit on leaving a field, depends on that.
class PropertiesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nodes 0 to 3 are the corners (100, 0), (300, 0), (300, 200) and (100, 200). The tests
        // edit node 2 and node 3, so their starting points are (300, 200) and (100, 200).
        test::BuildTwoContours(*frame.glyph);
        owner.resize(400, 300);
        owner.show();
        window = new CPropertiesFrame(&owner);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The window is deleted by hand while frame and owner still exist, so its pages never outlive
    // the frame they were loaded from.
    void TearDown() override { delete window; }

    CCommonPropertySheet& Sheet() { return *window->Sheet(); }

    FakeGlyphFrame frame;
    QWidget owner;
    CPropertiesFrame* window = nullptr;
};

TEST_F(PropertiesWindowTest, EachObjectKindGetsItsPage)
{
    // Kinds 2 to 9 share their pages in pairs, and kind 10 gets the glyph page just as kind 0
    // does. Kind 12, the larger kinds tried here and -1 have no page.
    const struct {
        int32_t kind;
        int32_t page;
    } cases[] = {{0, PAGE_GLYPH},     {1, PAGE_NODE},     {2, PAGE_GUIDE},    {3, PAGE_GUIDE},
                 {4, PAGE_HINT},      {5, PAGE_HINT},     {6, PAGE_METRICS},  {7, PAGE_METRICS},
                 {8, PAGE_BASELINE},  {9, PAGE_BASELINE}, {10, PAGE_GLYPH},   {11, PAGE_SELECTION},
                 {12, PAGE_NONE},     {13, PAGE_NONE},    {15, PAGE_NONE},    {16, PAGE_NONE},
                 {-1, PAGE_NONE}};
    for (const auto& c : cases) {
        window->ShowObject(c.kind, &frame, 0);
        EXPECT_EQ(Sheet().PageCode(), c.page) << c.kind;
        // The none page has an accessor of its own, so the expected page is picked here. The cast
        // gives both branches one pointer type.
        CModelessPage* shown = c.page == PAGE_NONE ? static_cast<CModelessPage*>(&Sheet().NonePage())
                                                   : Sheet().ObjectPage(c.page);
        // The page code alone would not prove the switch: the sheet must also have made that very
        // page active and visible.
        EXPECT_EQ(Sheet().GetActivePage(), shown) << c.kind;
        EXPECT_TRUE(shown->isVisible()) << c.kind;
    }
    // The glyph window's current object follows every object shown.
    EXPECT_EQ(frame.Count("current 11 0"), 1);
    // A kind without a page is not passed on, so the glyph window keeps the current object it had.
    EXPECT_EQ(frame.Count("current 12 0"), 0);
}

// There are two ways to have nothing to show: a target whose Glyph() is null, and no target at
// all. Node 2 is shown first, so the next call has to take a loaded page away and not merely leave
// the none page up.
TEST_F(PropertiesWindowTest, AWindowWithoutGlyphShowsTheNonePage)
{
    window->ShowObject(1, &frame, 2);
    frame.glyph.reset();
    window->ShowObject(1, &frame, 2);
    EXPECT_EQ(Sheet().PageCode(), PAGE_NONE);
    window->ShowObject(1, static_cast<IPropertyTarget*>(nullptr), 2);
    EXPECT_EQ(Sheet().PageCode(), PAGE_NONE);
}

TEST_F(PropertiesWindowTest, ShowingAnotherObjectCommitsThePageLeftToItsOwnObject)
{
    window->ShowObject(1, &frame, 2);
    CSpinEdit* x = Sheet().NodePage().Spin(IDC_NODE_X);
    x->Edit()->setFocus();
    x->Edit()->selectAll();
    // The focus stays in the field after the keys, so it is left to the page change to commit 333.
    QTest::keyClicks(x->Edit(), "333");
    // The next node is shown on the same page: the value typed goes to the
    // node it was typed for.
    Sheet().ShowObjectPage(1, &frame, 3);
    // Only x changes on node 2, and node 3 keeps its own x. The field then reading 100 shows that
    // node 3 was loaded after the commit, not before it.
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(333, 200));
    EXPECT_EQ(PointOf(*frame.glyph, 3), ShortPoint(100, 200));
    EXPECT_EQ(x->Edit()->GetWindowText(), "100");
    // And a value typed into a page left for another page too.
    x->Edit()->setFocus();
    x->Edit()->selectAll();
    QTest::keyClicks(x->Edit(), "120");
    window->ShowObject(8, &frame, 0);
    EXPECT_EQ(PointOf(*frame.glyph, 3), ShortPoint(120, 200));
    // One notice is for 333 on node 2 and one for 120 on node 3. The three loads in between give
    // none.
    EXPECT_EQ(frame.Count("changing"), 2);
}

TEST_F(PropertiesWindowTest, EnterAppliesTheShownPageAndHidesTheWindow)
{
    window->ShowObject(1, &frame, 2);
    CEditBox* y = Sheet().NodePage().Spin(IDC_NODE_Y)->Edit();
    y->setFocus();
    y->selectAll();
    QTest::keyClicks(y, "250");
    // The key goes to the edit inside the page, not to the window, so Enter has to work from
    // wherever the user is typing.
    QTest::keyClick(y, Qt::Key_Return);
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(300, 250));
    EXPECT_FALSE(window->isVisible());
    // Hiding the window also takes the focus from the field. The count of one shows that this does
    // not commit the same value a second time.
    EXPECT_EQ(frame.Count("changed"), 1);
}

TEST_F(PropertiesWindowTest, AnApplyGoesToTheObjectLoadedOrNowhere)
{
    window->ShowObject(1, &frame, 2);
    // The glyph window moved on to another object of the same glyph
    // without the page being told: the value still lands on node 2.
    frame.SetCurrentObject(0, -1);
    // The text is set without focus or keys, so the result does not depend on the field being
    // left. The explicit apply below is what has to find the right node.
    Sheet().NodePage().Spin(IDC_NODE_X)->Edit()->SetWindowText("310");
    EXPECT_TRUE(Sheet().ApplyObjectPage());
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(310, 200));
    // The window now shows another glyph: the page refuses.
    auto other = std::make_unique<CGlyph>(1);
    test::BuildTwoContours(*other);
    // After the swap the frame holds the fresh glyph and other holds the one the page was loaded
    // from, so both can be checked. Node 2 of the fresh glyph stays at (300, 200), and the loaded
    // glyph keeps the 310 of the first apply without taking 320.
    std::swap(frame.glyph, other);
    Sheet().NodePage().Spin(IDC_NODE_X)->Edit()->SetWindowText("320");
    EXPECT_FALSE(Sheet().ApplyObjectPage());
    EXPECT_EQ(PointOf(*frame.glyph, 2), ShortPoint(300, 200));
    EXPECT_EQ(PointOf(*other, 2), ShortPoint(310, 200));
    // The window goes away: nothing reaches it any more.
    Sheet().ForgetFrame(&frame);
    EXPECT_FALSE(Sheet().ApplyObjectPage());
    // Of the three applies only the first gave notice of a change. A refused apply must return
    // before it announces one.
    EXPECT_EQ(frame.Count("changing"), 1);
}

TEST_F(PropertiesWindowTest, ClosingOnlyHides)
{
    int hides = 0;
    // The handler does the hiding itself, so the test sees both that it is called, and called
    // once, and that close() leaves the window alive.
    window->SetHideHandler([&] {
        ++hides;
        window->hide();
    });
    // QWidget::close() returns false when the close event is refused, which is what keeps the
    // window and its sheet for the next time.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_NE(window->Sheet(), nullptr);
}

// Every object page is its settings table: each row's control is found in
// the page by the row's name (its dialog id), carries the row's tip, shows
// the object loaded and takes the focus in the rows' order; a spin field
// ranges as its row says, and a text that is no number typed into it and
// left writes nothing.
TEST_F(PropertiesWindowTest, EveryObjectPageIsItsSettingsTable)
{
    // 1763 is ten thousand times the tangent of 10 degrees (0.17633), cut to a whole number, and
    // the guide page has to show it as 10.0. Entry 0 is written in place, so the set must already
    // have it.
    CGuideSet& guides = frame.glyph->EnsureGuides();
    *guides.Guides(PROP_SUBKIND_VERTICAL).At(0) = HintPair(120, 1763);  // about 10 degrees
    CHintSet& hints = frame.glyph->EnsureHints();
    *hints.Hints(PROP_SUBKIND_HORIZONTAL).At(0) = HintPair(0, 80);
    using Shows = std::vector<std::pair<int32_t, std::string>>;
    // Each entry lists control ids with their texts in row order, and the loop below uses it for
    // both the names and the contents. The metrics follow from the outline: the leftmost x is 100,
    // the rightmost is 500 and the advance is 600, so the left side is 100 and the right side is
    // 600 - 500 = 100.
    const struct {
        int32_t kind;
        int32_t index;
        Shows shows;
    } pages[] = {
        {0, 0, {{IDC_GLYPH_FONT, "Test-Roman"}, {IDC_GLYPH_NAME, "A"}}},
        {1, 2,
         {{IDC_NODE_KIND, "Straight line segment"}, {IDC_NODE_X, "300"}, {IDC_NODE_Y, "200"}, {IDC_NODE_ABS, "1"},
          {IDC_NODE_PREV, "0"}, {IDC_NODE_NEXT, "0"}, {IDC_NODE_CONNECTION, "Sharp"}, {IDC_NODE_SELECTED, "0"},
          {IDC_NODE_VECTORS, "0"}}},
        {3, 0, {{IDC_GUIDE_TITLE, "Vertical guideline"}, {IDC_GUIDE_POSITION, "120"}, {IDC_GUIDE_ANGLE, "10.0"}}},
        {4, 0, {{IDC_HINT_TITLE, "Horizontal hint"}, {IDC_HINT_POSITION, "0"}, {IDC_HINT_WIDTH, "80"}}},
        {6, 0, {{IDC_METRICS_LEFT, "100"}, {IDC_METRICS_RIGHT, "100"}, {IDC_METRICS_WIDTH, "600"}}},
        {8, 0, {{IDC_BASE_POSITION, "0"}, {IDC_BASE_REFERENCE, "old position"}}},
        {11, 0,
         {{IDC_SEL_COUNT, "No nodes selected"}, {IDC_SEL_OPERATION, "Uniform scale"}, {IDC_SEL_CENTRE, "Zero point"},
          {IDC_SEL_AMOUNT, "100.0"}, {IDC_SEL_UNITS, "%"}, {IDC_SEL_APPLY, "&Apply"}}},
    };
    for (const auto& p : pages) {
        window->ShowObject(p.kind, &frame, p.index);
        CParentProperty* page = Sheet().ObjectPage(Sheet().PageCode());
        ASSERT_NE(page, nullptr) << p.kind;
        const CSettingsForm& form = page->Form();
        std::vector<std::string> names;
        for (size_t row = 0; row < form.RowCount(); ++row) {
            const SettingShape& shape = form.Shape(row);
            // A radio row stands for several buttons, each with a name of its own, so it
            // contributes its item names. Any other row is a single control named after the row.
            const std::vector<std::string> rowNames =
                shape.kind == SettingKind::Radio ? shape.itemNames : std::vector<std::string>{shape.name};
            for (const std::string& name : rowNames) {
                auto* control = page->findChild<QWidget*>(QString::fromStdString(name));
                ASSERT_NE(control, nullptr) << name;
                // The page's child of that name and the form's own lookup must be the same widget,
                // or a value could be loaded into one and read from another.
                EXPECT_EQ(control, form.Control(name)) << name;
                EXPECT_FALSE(control->toolTip().isEmpty()) << name;
                names.push_back(name);
            }
            if (shape.kind == SettingKind::Spin) {
                EXPECT_EQ(page->Spin(shape.id)->Lower(), shape.low) << shape.name;
                EXPECT_EQ(page->Spin(shape.id)->Upper(), shape.high) << shape.name;
            }
        }
        std::vector<std::string> expected;
        for (const auto& [id, text] : p.shows) {
            expected.push_back(std::to_string(id));
            EXPECT_EQ(testing::ShownText(form.Control(std::to_string(id))), text) << id;
        }
        // Comparing whole lists also catches a row too many or in another place, so a row added to
        // a settings table needs its entry in shows.
        EXPECT_EQ(names, expected) << p.kind;
        // The keyboard's focus goes through the controls in the rows' order.
        std::vector<std::string> chain;
        // Qt's focus chain is a ring that can run on into widgets outside the page, so the walk
        // ends when it leaves the page or comes round to it. Widgets whose object name is no row
        // name are passed over.
        for (QWidget* w = page->nextInFocusChain(); w != page && page->isAncestorOf(w); w = w->nextInFocusChain())
            if (std::find(names.begin(), names.end(), w->objectName().toStdString()) != names.end())
                chain.push_back(w->objectName().toStdString());
        EXPECT_EQ(chain, names) << p.kind;

        for (size_t row = 0; row < form.RowCount(); ++row) {
            const SettingShape& shape = form.Shape(row);
            if (shape.kind != SettingKind::Spin)
                continue;
            // The cast relies on a spin row's control being its text field.
            auto* field = static_cast<QLineEdit*>(form.Control(row));
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, "x");
            // Leaving the field is the first chance to write the bad text and ApplyToObject the
            // second. Both must refuse, and the x must stay in the field for the user to correct.
            field->clearFocus();
            EXPECT_FALSE(page->ApplyToObject()) << shape.name;
            EXPECT_EQ(field->text().toStdString(), "x") << shape.name;
            // Loading the object again puts a valid value back, so each spin row is tested with
            // its own field as the only bad one.
            window->ShowObject(p.kind, &frame, p.index);
        }
    }
    // The count covers the whole run: neither loading the pages nor any refused text gave a change
    // notice.
    EXPECT_EQ(frame.Count("changing"), 0);
}

// ---- Symbol page ---------------------------------------------------------------

class FontHost : public IDocumentFontHost {
public:
    // Not owned: the fixture holds the font and sets this pointer.
    CDocumentFont* font = nullptr;
    int modified = 0;
    CDocumentFont* Font() const override { return font; }
    // Null windows and an edited index of -1 describe a document with no chart, glyph or metrics
    // window open, so a rename has to work without them.
    IFontChartWindow* FontChart() const override { return nullptr; }
    CMessageTarget* GlyphTarget() const override { return nullptr; }
    CMessageTarget* MetricsTarget() const override { return nullptr; }
    int32_t GetEditedGlyphIndex() const override { return -1; }
    void EditGlyph(int32_t, bool) override {}
    void ClearEditedGlyph() override {}
    // The bool is added as 0 or 1, so modified counts the calls that set the flag and ignores
    // those that clear it.
    void SetModifiedFlag(bool value) override { modified += value; }
};

class SymbolPageTest : public testing::ShippedEncodings {
protected:
    void SetUp() override
    {
        ShippedEncodings::SetUp();
        font = std::make_unique<CDocumentFont>();
        font->RebuildSlots();
        ASSERT_EQ(font->AddNewGlyph("A"), 0);
        ASSERT_EQ(font->AddNewGlyph("B"), 1);
        host.font = font.get();
        font->SetHost(&host);
        // ShowSymbol is given only a glyph index, so the font must be reachable through the active
        // host before the first symbol is shown.
        SetActiveFontHost(&host);
        owner.show();
        window = new CPropertiesFrame(&owner);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Stands in for the question box: it counts the question and returns the answer the test
        // chose, false to keep the other glyph and true to replace it. The answer is read when the
        // question comes, so a test can change it between two renames.
        page().SetReplaceQuestion([this] {
            ++asked;
            // The question box is open: the chart's focus moving meanwhile
            // changes nothing.
            window->ShowSymbol(1);
            return answer;
        });
        page().FillNameList();
        window->ShowSymbol(0);
    }
    void TearDown() override
    {
        // The window goes first, while the font and host it works on still exist. Then the host is
        // withdrawn as active host and from the font, so neither keeps a pointer into a finished
        // fixture.
        delete window;
        SetActiveFontHost(nullptr);
        font->SetHost(nullptr);
        ShippedEncodings::TearDown();
    }

    CSymbolPropertyPage& page() { return window->Sheet()->SymbolPage(); }
    // A code without a name gives an empty string, so the result can be compared directly with the
    // text of the name box.
    std::string NameAt(int32_t code) const
    {
        const char* name = font->encoding->NameAt(code);
        return name != nullptr ? name : "";
    }
    // Replaces the name as a user would. With leave the focus moves to the code box, which commits
    // the name; without it the typed text stays pending in the name box.
    void TypeName(const std::string& name, bool leave = true)
    {
        QLineEdit* edit = page().NameCombo()->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(name));
        if (leave)
            page().CodeEdit()->setFocus();
    }

    FontHost host;
    std::unique_ptr<CDocumentFont> font;
    QWidget owner;
    CPropertiesFrame* window = nullptr;
    int asked = 0;
    bool answer = false;
};

TEST_F(SymbolPageTest, LoadShowsNameCodeAndCharacter)
{
    EXPECT_EQ(window->Sheet()->PageCode(), PAGE_SYMBOL);
    EXPECT_EQ(page().NameCombo()->GetWindowText(), "A");
    EXPECT_EQ(page().CodeEdit()->GetWindowText(), "65");
    EXPECT_EQ(page().CharEdit()->GetWindowText(), "A");
    // Index -1 means no glyph: the name box is disabled and the code box is empty, with nothing
    // left of the A shown before.
    window->ShowSymbol(-1);
    EXPECT_FALSE(page().NameCombo()->isEnabled());
    EXPECT_EQ(page().CodeEdit()->GetWindowText(), "");
}

TEST_F(SymbolPageTest, TypedCodesAreClampedToOneByte)
{
    // Values past either end are clamped, so 300 gives 255 and -5 gives 0. Leading spaces are
    // skipped, reading stops at the first character that is no digit, and text without any number
    // counts as 0.
    const struct {
        const char* typed;
        int32_t code;
    } cases[] = {{"300", 255}, {"-5", 0}, {"  66", 66}, {"67xyz", 67}, {"abc", 0}};
    for (const auto& c : cases) {
        page().CodeEdit()->setFocus();
        page().CodeEdit()->selectAll();
        QTest::keyClicks(page().CodeEdit(), c.typed);
        EXPECT_EQ(page().Code(), c.code) << c.typed;
        EXPECT_EQ(page().NameCombo()->GetWindowText(), NameAt(c.code)) << c.typed;
        // For code 0 this is a string of one NUL character, not an empty one; only a box without a
        // code gives no character.
        EXPECT_EQ(page().CharText(), std::string(1, static_cast<char>(c.code))) << c.typed;
        // The box keeps what was typed until it is left.
        EXPECT_EQ(page().CodeEdit()->GetWindowText(), std::string(c.typed)) << c.typed;
    }
    // An emptied box differs from one holding abc: its code is -1, meaning none, where abc gives
    // 0.
    page().CodeEdit()->selectAll();
    QTest::keyClick(page().CodeEdit(), Qt::Key_Delete);
    EXPECT_EQ(page().Code(), -1);
    EXPECT_EQ(page().NameCombo()->GetWindowText(), "");
    EXPECT_EQ(page().CharEdit()->GetWindowText(), "");
}

TEST_F(SymbolPageTest, TheNameListFollowsTheEncodingInCodeOrder)
{
    // These names sit on the edges of the rule that leaves a dot followed only by digits out of
    // the list: .123 is dropped, while a lone dot and .5a stay. The list was filled in SetUp, so
    // it has to be filled again.
    font->encoding->SetNameAt(1, ".123");
    font->encoding->SetNameAt(2, ".");
    font->encoding->SetNameAt(3, ".5a");
    page().FillNameList();
    std::vector<std::string> expected;
    for (int32_t code = 0; code < 256; ++code) {
        const std::string name = NameAt(code);
        // The size test is what keeps a lone dot in the list: the search from position 1 finds
        // nothing there and would count it as numbered.
        const bool numbered = name.size() > 1 && name[0] == '.' &&
                              name.find_first_not_of("0123456789", 1) == std::string::npos;
        if (!name.empty() && !numbered)
            expected.push_back(name);
    }
    std::vector<std::string> listed;
    for (int32_t i = 0; i < page().NameCombo()->GetCount(); ++i)
        listed.push_back(page().NameCombo()->GetLBText(i));
    EXPECT_EQ(listed, expected);
    // These three checks name the edge cases outright, so they hold even if the rule repeated
    // above were changed along with the page.
    EXPECT_EQ(std::find(listed.begin(), listed.end(), ".123"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "."), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), ".5a"), listed.end());
}

TEST_F(SymbolPageTest, TheSameNameAsksNothingAndChangesNothing)
{
    // Ax is typed but not committed, then A is typed over it, so the name is back to the loaded
    // one when the box is left. The page must compare the names rather than remember that keys
    // were pressed.
    TypeName("Ax", false);
    TypeName("A");
    EXPECT_FALSE(page().Dirty());
    TypeName("A");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(host.modified, 0);
    EXPECT_STREQ(font->GlyphAt(0)->Name(), "A");
}

TEST_F(SymbolPageTest, ANewNameRenamesTheGlyph)
{
    TypeName("Aring");
    EXPECT_EQ(asked, 0);
    int32_t index = -1;
    // FindGlyphIndex returns 1 for a name it finds and 0 otherwise. Both names are looked up,
    // because a glyph added as Aring beside the old A would pass the first check alone.
    EXPECT_EQ(font->FindGlyphIndex("Aring", index), 1);
    EXPECT_EQ(font->FindGlyphIndex("A", index), 0);
}

TEST_F(SymbolPageTest, ANameAnotherGlyphHasAsksAndReplacesOnlyOnYes)
{
    answer = false;
    TypeName("B");
    EXPECT_EQ(asked, 1);
    // No: the other glyph is kept under a new name.
    EXPECT_EQ(font->GlyphCount(), 2);
    int32_t renamed = -1;
    ASSERT_EQ(font->FindGlyphIndex("B", renamed), 1);
    // With two glyphs the other index is 1 - renamed. That glyph was B and had to give the name
    // up, yet it may not take the A just freed either.
    EXPECT_STRNE(font->GlyphAt(1 - renamed)->Name(), "A");
    EXPECT_STRNE(font->GlyphAt(1 - renamed)->Name(), "B");

    // A third glyph is added so that the second rename can remove one and again leave two. The
    // index of B is looked up afresh, as the first rename may have moved it.
    ASSERT_GE(font->AddNewGlyph("C"), 0);
    ASSERT_EQ(font->FindGlyphIndex("B", renamed), 1);
    window->ShowSymbol(renamed);
    answer = true;
    TypeName("C");
    EXPECT_EQ(asked, 2);
    // Yes: the glyph that had the name is gone.
    EXPECT_EQ(font->GlyphCount(), 2);
    int32_t c = -1;
    EXPECT_EQ(font->FindGlyphIndex("C", c), 1);
    EXPECT_EQ(font->FindGlyphIndex("B", c), 0);
}

}  // namespace
}  // namespace morvane
