// Dialog controls: what the owner hears from edits, spins and combos, and
// when; tool tips of a relay.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QHelpEvent>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/controls.h"

namespace morvane {
namespace {

// Drives real controls in a shown, active window with synthetic keys, clicks and focus changes,
// and compares what their notify handlers were told with the expected list. In the fixture tests,
// SetUp lays out a spare edit, the test adds its own control with a handler that appends to heard,
// ShowAndFocus gives it the focus, and Leave takes the focus away to the spare edit. The handlers
// read the control's text at the moment of the call, so a notification sent before the text is up
// to date fails as surely as a missing one. The last two tests need no fixture: one checks an
// Enter key filter on a dialog, the other a number parser.
struct Heard {
    int32_t id;
    uint32_t code;
    std::string text;  // the control's text when the owner heard it
    // Whole lists are compared with this, so order, id, code and text are all checked in one
    // expectation.
    bool operator==(const Heard&) const = default;
};

// A shown, active dialog with an edit to move the focus to.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        dialog.resize(300, 200);
        layout = new QVBoxLayout(&dialog);
        // Controls made with the dialog as parent are deleted by Qt along with it; the raw
        // pointers here own nothing.
        other = new CEditBox(999, &dialog);
        layout->addWidget(other);
    }

    void ShowAndFocus(QWidget* control)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Focus is asked for only after the window is active, because an inactive window's widget
        // gets no keyboard focus.
        control->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The focus may rest on a child of the control instead of the control itself; both count.
        ASSERT_TRUE(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    }

    // Leaves with the Tab reason, as a user would. A popup reason would not do, since the edit
    // does not report that as a loss of focus.
    void Leave()
    {
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Counts since the last heard.clear(), so a test clears the list before the step it wants to
    // measure.
    size_t Count(uint32_t code) const
    {
        return static_cast<size_t>(std::count_if(heard.begin(), heard.end(), [code](const Heard& h) { return h.code == code; }));
    }

    // Heard outlives the dialog: its controls still tell the focus loss
    // while the dialog closes.
    std::vector<Heard> heard;
    // Members are destroyed in reverse order of declaration, so this line has to stay below heard.
    QWidget dialog;
    QVBoxLayout* layout = nullptr;
    CEditBox* other = nullptr;
};

TEST_F(ControlsTest, EditTellsEachChangeAndTheFocusLossButNotAPopupsMoment)
{
    auto* edit = new CEditBox(1141, &dialog);
    layout->addWidget(edit);
    edit->SetNotifyHandler([this, edit](int32_t id, uint32_t code) { heard.push_back({id, code, edit->GetWindowText()}); });
    ShowAndFocus(edit);
    // Two keys give two notifications, the first with "1" and the second with "12": the owner is
    // told after the text has changed.
    QTest::keyClicks(edit, "12");
    EXPECT_EQ(heard, (std::vector<Heard>{{1141, EN_CHANGE, "1"}, {1141, EN_CHANGE, "12"}}));
    heard.clear();

    // The event is sent straight to the edit, which keeps the real focus. That is why Leave()
    // below can still produce exactly one loss.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(edit, &popup);
    EXPECT_TRUE(heard.empty());

    Leave();
    EXPECT_EQ(heard, (std::vector<Heard>{{1141, EN_KILLFOCUS, "12"}}));
}

TEST_F(ControlsTest, SpinClampsATypedNumberWhenTheEditIsLeftAndTellsOnlyThen)
{
    // 70000 lies above the range and becomes 10000, and so does a number too long for 32 bits.
    // Text whose value is within the range is left as typed, even "-0", which reads as 0. Text
    // that is no number stays too, and GetPos() then answers nothing.
    struct Case {
        const char* typed;
        std::string shown;  // the text when the edit has been left
        std::optional<int32_t> pos;
    } cases[] = {
        {"70000", "10000", 10000},
        {"-70000", "-10000", -10000},
        {"99999999999999", "10000", 10000},
        {"1234", "1234", 1234},
        {"-0", "-0", 0},
        {"12a", "12a", std::nullopt},  // the owner refuses text that is no number
    };
    // The notifications carry the first of the two ids, here 1293.
    auto* spin = new CSpinEdit(1293, 1294, &dialog);
    layout->addWidget(spin);
    spin->SetRange(-10000, 10000);
    spin->SetNotifyHandler([this, spin](int32_t id, uint32_t code) { heard.push_back({id, code, spin->Edit()->GetWindowText()}); });
    ShowAndFocus(spin->Edit());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Brings the focus back from the spare edit, where the previous case left it.
        spin->Edit()->setFocus(Qt::TabFocusReason);
        spin->Edit()->clear();
        // Emptying the edit may itself be told as a change, so the list is cleared after it and
        // before the typing.
        heard.clear();
        QTest::keyClicks(spin->Edit(), c.typed);
        // Typing tells each change of the text and applies nothing.
        EXPECT_EQ(Count(EN_CHANGE), std::string(c.typed).size());
        EXPECT_EQ(Count(EN_KILLFOCUS), 0u);
        heard.clear();

        Leave();
        ASSERT_EQ(Count(EN_KILLFOCUS), 1u);
        // The text heard with the focus loss is already the clamped one: for "70000" the owner
        // reads "10000". Only the last entry is compared, as the clamping may be told as a change
        // before it.
        EXPECT_EQ(heard.back(), (Heard{1293, EN_KILLFOCUS, c.shown}));
        EXPECT_EQ(spin->Edit()->GetWindowText(), c.shown);
        EXPECT_EQ(spin->GetPos(), c.pos);
    }
}

TEST_F(ControlsTest, SpinArrowsStepWithinTheRangeOrWrapAndKeepTheFocusInTheEdit)
{
    auto* spin = new CSpinEdit(1181, 1183, &dialog);
    layout->addWidget(spin);
    spin->SetRange(-10000, 10000);
    spin->SetNotifyHandler([this, spin](int32_t id, uint32_t code) { heard.push_back({id, code, spin->Edit()->GetWindowText()}); });
    ShowAndFocus(spin->Edit());

    spin->SetPos(9999);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->Edit()->GetWindowText(), "10000");
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->GetPos(), 10000);  // stops at the limit
    spin->SetWrap(true);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->GetPos(), -10000);  // goes round
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(spin->GetPos(), 10000);
    QTest::keyClick(spin->Edit(), Qt::Key_Down);
    EXPECT_EQ(spin->GetPos(), 9999);
    QTest::keyClick(spin->Edit(), Qt::Key_Up);
    EXPECT_EQ(spin->GetPos(), 10000);
    // Clicking an arrow must not take the focus, or the owner would hear a focus loss in the
    // middle of stepping.
    EXPECT_TRUE(spin->Edit()->hasFocus());
    EXPECT_EQ(Count(EN_KILLFOCUS), 0u);
    // The five sure changes are to 10000, -10000, 10000, 9999 and 10000. The click at the limit
    // changes nothing, and whether SetPos() is told is left open.
    EXPECT_GE(Count(EN_CHANGE), 5u);

    // A number typed beyond the range steps from the limit it is clamped to.
    spin->SetWrap(false);
    // Clamping gives -10000 first, and one step up from there gives -9999.
    spin->Edit()->setText("-50000");
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->GetPos(), -9999);

    // The up arrow goes towards the second limit.
    spin->SetRange(45, -45);
    spin->SetPos(0);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(spin->GetPos(), -1);
    // With the limits given in descending order, 100 still clamps to the nearer one, 45.
    spin->SetPos(100);
    EXPECT_EQ(spin->GetPos(), 45);
}

TEST_F(ControlsTest, DropListAcceptsEachChoiceOnceAndNeverWhileBrowsing)
{
    auto* combo = new CComboBoxCtrl(1015, false, &dialog);
    layout->addWidget(combo);
    for (const char* item : {"Custom", "Fit", "25%", "50%", "75%", "100%"})
        combo->AddString(item);
    combo->SetNotifyHandler([this, combo](int32_t id, uint32_t code) { heard.push_back({id, code, combo->GetWindowText()}); });
    combo->SetCurSel(1);
    EXPECT_TRUE(heard.empty());  // the program's own choice is not told
    ShowAndFocus(combo);

    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* list = combo->view();
    ASSERT_TRUE(list->isVisible());
    // The list opens on row 1, "Fit". Three steps down and one up end on row 3, "50%", and none of
    // them is told.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(Count(CBN_SELENDOK), 0u);
    EXPECT_EQ(Count(CBN_SELCHANGE), 0u);
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    // Accepting tells the change of selection first and the end of the choice second, both with
    // the new text already in place.
    EXPECT_EQ(heard, (std::vector<Heard>{{1015, CBN_SELCHANGE, "50%"}, {1015, CBN_SELENDOK, "50%"}}));
    EXPECT_EQ(combo->GetCurSel(), 3);
    heard.clear();

    // A key that selects in the closed box is a choice as well.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(heard, (std::vector<Heard>{{1015, CBN_SELCHANGE, "75%"}, {1015, CBN_SELENDOK, "75%"}}));
    heard.clear();

    // Pointing at items browses; a click on one accepts it.
    combo->showPopup();
    QApplication::processEvents();
    QWidget* items = combo->view()->viewport();
    for (int row : {0, 1, 2})
        QTest::mouseMove(items, combo->view()->visualRect(combo->model()->index(row, 0)).center());
    EXPECT_TRUE(heard.empty());
    QTest::mouseClick(items, Qt::LeftButton, {}, combo->view()->visualRect(combo->model()->index(2, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<Heard>{{1015, CBN_SELCHANGE, "25%"}, {1015, CBN_SELENDOK, "25%"}}));
    EXPECT_FALSE(combo->view()->isVisible());
    heard.clear();
    combo->SetCurSel(4);

    // Opening the list and closing it without a choice accepts nothing.
    combo->showPopup();
    QApplication::processEvents();
    // The key highlights row 5, and Escape drops that, so the selection stays at row 4.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(Count(CBN_SELENDOK), 0u);
    EXPECT_EQ(combo->GetCurSel(), 4);
    // The open list takes the focus from the box for a while, which does not count as leaving it.
    EXPECT_EQ(Count(CBN_KILLFOCUS), 0u);

    // The search ignores case, starts after the given index and matches whole strings only: from 1
    // it passes rows 2 to 5 and 0 before it finds row 1 again.
    EXPECT_EQ(combo->FindStringExact(-1, "fit"), 1);
    EXPECT_EQ(combo->FindStringExact(1, "Fit"), 1);  // goes round
    EXPECT_EQ(combo->FindStringExact(-1, "Fi"), -1);
    // Setting the text of a drop list selects the item that has this text.
    combo->SetWindowText("100%");
    EXPECT_EQ(combo->GetCurSel(), 5);
}

TEST_F(ControlsTest, EditableComboTellsTypingAndTheFocusLoss)
{
    auto* combo = new CComboBoxCtrl(1026, true, &dialog);
    layout->addWidget(combo);
    combo->AddString("12");
    combo->AddString("24");
    combo->SetNotifyHandler([this, combo](int32_t id, uint32_t code) { heard.push_back({id, code, combo->GetWindowText()}); });
    combo->SetWindowText("7");
    EXPECT_TRUE(heard.empty());
    ShowAndFocus(combo);
    // The selected "7" is replaced by the first key; otherwise the texts heard would still contain
    // it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, "36");
    EXPECT_EQ(heard, (std::vector<Heard>{{1026, CBN_EDITCHANGE, "3"}, {1026, CBN_EDITCHANGE, "36"}}));
    // Typing a text that is not in the list adds no item.
    EXPECT_EQ(combo->GetCount(), 2);
    heard.clear();
    Leave();
    EXPECT_EQ(heard, (std::vector<Heard>{{1026, CBN_KILLFOCUS, "36"}}));
}

TEST_F(ControlsTest, ToolTipRelayShowsTheTipOfEachControlWhileActive)
{
    auto* amount = new CEditBox(1293, &dialog);
    layout->addWidget(amount);
    CToolTipRelay relay;
    relay.AddTool(amount, "Horizontal scale");
    ShowAndFocus(amount);
    // Sends the event that hovering would cause and reads back the tip on display. QToolTip is
    // shared by the whole application, so an empty answer means that no tip is visible at all.
    auto ask = [&](QWidget* w) {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(w, &help);
        QApplication::processEvents();
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    relay.Activate(false);
    EXPECT_EQ(relay.TipOf(amount), "");
    EXPECT_EQ(ask(amount), "");
    relay.Activate(true);
    EXPECT_EQ(relay.TipOf(amount), "Horizontal scale");
    EXPECT_EQ(ask(amount), "Horizontal scale");
    EXPECT_EQ(relay.TipOf(other), "");
    // Adding a control a second time replaces its tip.
    relay.AddTool(amount, "Vertical scale");
    EXPECT_EQ(ask(amount), "Vertical scale");
    delete amount;
    EXPECT_EQ(relay.TipOf(amount), "");
}

TEST(EnterKeyFilter, EnterAndEscapeInAModelessBarRunItsHandlersAndCloseNothing)
{
    QDialog bar;
    auto* layout = new QVBoxLayout(&bar);
    auto* edit = new CEditBox(1234, &bar);
    auto* button = new QPushButton("OK", &bar);
    // In a QDialog, Return clicks the default button. A count of zero clicks therefore shows that
    // the filter kept the key from the dialog.
    button->setDefault(true);
    layout->addWidget(edit);
    layout->addWidget(button);
    int pressed = 0, enters = 0;
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    CEnterKeyFilter keys(&bar);
    keys.SetEnterHandler([&enters] { ++enters; });
    bar.show();
    QApplication::setActiveWindow(&bar);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(bar.isVisible());

    // Escape is the dialog's until the filter takes it; then it does nothing.
    keys.TakeEscape(nullptr);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.result(), 0);

    // Keys of another window are not the bar's.
    QWidget elsewhere;
    auto* other = new CEditBox(1, &elsewhere);
    elsewhere.show();
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(enters, 2);
    // Even with the button as the target, Return runs the handler and does not click.
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(enters, 3);
    EXPECT_EQ(pressed, 0);
}

TEST(DialogInt, WholeNumbersOnly)
{
    // Spaces around the number and a plus sign are accepted. A value out of range saturates, so
    // 2147483648, one above the maximum, gives INT32_MAX, while -2147483648 just fits. An empty
    // text, a lone sign, an inner space, a hex prefix or a decimal point gives no value.
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    } cases[] = {
        {"0", 0}, {" -12 ", -12}, {"+7", 7}, {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"-99999999999999999999999", INT32_MIN}, {"", std::nullopt}, {"-", std::nullopt}, {"1 2", std::nullopt},
        {"0x10", std::nullopt}, {"1.5", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDialogInt(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace morvane
