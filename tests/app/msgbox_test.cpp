// The program's message box: button sets, defaults, Escape and close rules,
// the layout that follows the text.

#include <gtest/gtest.h>

#include <string>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/msgbox.h"
#include "app/strings.h"
#include "platform/modal.h"

namespace morvane {
namespace {

// One message box style and what it must show. The three texts are the buttons from left to right,
// and a null text means that button is hidden; defaultButton is the index 0 to 2 among them,
// hidden ones included.
struct SetCase {
    uint32_t style;
    const char* left;
    const char* middle;
    const char* right;
    int defaultButton;
    int escapeAnswer;  // 0: Escape is ignored and there is no close button
    int defaultAnswer;
};

// The buttons fill the row from the right, so a lone Ok has index 2 and a pair has 1 and 2. The
// default counts visible buttons: MB_DEFBUTTON2 with Ok and Cancel gives index 2, not 1. The last
// row shows that style 0x7 behaves like MB_OK.
const SetCase kSets[] = {
    {MB_OK, nullptr, nullptr, "Ok", 2, IDOK, IDOK},
    {MB_OKCANCEL, nullptr, "Ok", "Cancel", 1, IDCANCEL, IDOK},
    {MB_OKCANCEL | MB_DEFBUTTON2, nullptr, "Ok", "Cancel", 2, IDCANCEL, IDCANCEL},
    {MB_ABORTRETRYIGNORE, "&Abort", "&Retry", "&Ignore", 0, 0, IDABORT},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "&Abort", "&Retry", "&Ignore", 2, 0, IDIGNORE},
    {0x33, "&Yes", "&No", "Cancel", 0, IDCANCEL, IDYES},
    {0x124, nullptr, "&Yes", "&No", 2, 0, IDNO},
    {MB_RETRYCANCEL, nullptr, "&Retry", "Cancel", 1, IDCANCEL, IDRETRY},
    {0x7, nullptr, nullptr, "Ok", 2, IDOK, IDOK},
};

TEST(MessageBox, ButtonSetsDefaultsAndEscape)
{
    for (const SetCase& c : kSets) {
        SCOPED_TRACE(c.style);
        CMessageBoxDlg box(nullptr, "Text", "Morvane", c.style);
        const char* texts[3] = {c.left, c.middle, c.right};
        for (int i = 0; i < 3; ++i) {
            // The box is not shown yet, so isVisible() would be false for every button; isHidden()
            // tells which ones were hidden on purpose.
            EXPECT_EQ(!box.Button(i)->isHidden(), texts[i] != nullptr) << i;
            if (texts[i] != nullptr) {
                EXPECT_EQ(box.Button(i)->text().toStdString(), texts[i]);
            }
            EXPECT_EQ(box.Button(i)->isDefault(), i == c.defaultButton) << i;
        }
        EXPECT_EQ((box.windowFlags() & Qt::WindowCloseButtonHint) != 0, c.escapeAnswer != 0);

        // Run it through the seam: Escape, then (when ignored) Enter.
        CScriptedModalUi script;
        script.dialogs.push_back([&c](QDialog& d) {
            d.show();
            // -1 is no button's answer, so a key that is ignored cannot pass for one that closed
            // the box.
            d.setResult(-1);
            QTest::keyClick(&d, Qt::Key_Escape);
            // Sets such as Abort, Retry, Ignore need a real choice, so the box must survive both
            // Escape and close(). Return then presses the default button, which ends the run with
            // defaultAnswer.
            if (c.escapeAnswer == 0) {
                EXPECT_TRUE(d.isVisible());
                d.close();  // the close box does nothing either
                EXPECT_TRUE(d.isVisible());
                QTest::keyClick(&d, Qt::Key_Return);
            }
            return d.result();
        });
        int answer = ModalUi().RunDialog(box);
        EXPECT_EQ(answer, c.escapeAnswer != 0 ? c.escapeAnswer : c.defaultAnswer);
    }
}

TEST(MessageBox, ButtonsAnswerTheirIds)
{
    CScriptedModalUi script;
    // Scripts are used up in order, one for each MsgBox call below: the first clicks index 0, the
    // second index 1, the third index 2.
    for (int button = 0; button < 3; ++button)
        script.dialogs.push_back([button](QDialog& d) {
            auto& box = static_cast<CMessageBoxDlg&>(d);
            box.show();
            QTest::mouseClick(box.Button(button), Qt::LeftButton);
            return box.result();
        });
    EXPECT_EQ(MsgBox(nullptr, "?", nullptr, MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(MsgBox(nullptr, "?", nullptr, MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MsgBox(nullptr, "?", nullptr, MB_YESNOCANCEL), IDCANCEL);
}

TEST(MessageBox, TextAndCaptionFromTheStringTable)
{
    CScriptedModalUi script;
    std::string text, caption;
    bool iconShown = false;
    // The texts are copied out while the dialog runs, because the box belongs to MsgBoxIds and
    // cannot be read after it returns.
    script.dialogs.push_back([&](QDialog& d) {
        auto& box = static_cast<CMessageBoxDlg&>(d);
        text = box.TextLabel()->text().toStdString();
        caption = box.windowTitle().toStdString();
        iconShown = !box.IconLabel()->isHidden();
        box.show();
        QTest::keyClick(&box, Qt::Key_Escape);
        return box.result();
    });
    // The style names an icon but no button set, which means MB_OK, and there Escape answers IDOK.
    EXPECT_EQ(MsgBoxIds(nullptr, IDS_UNKNOWN_EXTENSION, IDS_PROGRAM, MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(text, "Unknown file extension.\nDon't know how to handle this type of file.");
    EXPECT_EQ(caption, "Morvane");
    EXPECT_TRUE(iconShown);
}

TEST(MessageBox, TheBoxFollowsItsText)
{
    CMessageBoxDlg shortBox(nullptr, "Hi", nullptr, MB_OK);
    std::string words;
    for (int i = 0; i < 60; ++i)
        words += "many words ";
    // Sixty times eleven characters give 660, far more than one line of the box can hold.
    CMessageBoxDlg longBox(nullptr, words, nullptr, MB_OK | MB_ICONHAND);
    CMessageBoxDlg noIcon(nullptr, "Hi", nullptr, MB_YESNOCANCEL);
    // A short text: as narrow as the button row allows; the buttons stay
    // inside the box.
    EXPECT_LT(shortBox.width(), noIcon.width());
    for (const CMessageBoxDlg* box : {&shortBox, &noIcon}) {
        QRect right = box->Button(2)->geometry();
        EXPECT_LE(right.right(), box->width());
        EXPECT_GE(box->Button(1)->geometry().left(), 0);
    }
    // A long text wraps at the text's width and makes the box taller.
    EXPECT_GT(longBox.height(), shortBox.height() + 20);
    EXPECT_LE(longBox.TextLabel()->width(), 256 + 1);
    // None of these boxes is shown, so isVisibleTo() asks whether the icon would appear if its box
    // were.
    EXPECT_TRUE(longBox.IconLabel()->isVisibleTo(&longBox));
    EXPECT_FALSE(noIcon.IconLabel()->isVisibleTo(&noIcon));
    // Without an icon the text moves to the icon's place, so no gap is left at the left edge.
    EXPECT_EQ(noIcon.TextLabel()->x(), noIcon.IconLabel()->x());
}

}  // namespace
}  // namespace morvane
