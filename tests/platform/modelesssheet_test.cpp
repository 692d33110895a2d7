// The modeless one-page sheet in its floating frame: Enter applies and keeps
// the sheet open, pages swapped keep their values, the frame stays above its
// owner and comes back where it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/modelesssheet.h"

namespace morvane {
namespace {

// A page of one edit (and a default button a dialog would press on Enter);
// applying records what the edit holds.
class EditPage : public CModelessPage {
public:
    EditPage(int32_t editId, std::vector<std::string>* applied) : m_applied(applied)
    {
        auto* layout = new QVBoxLayout(this);
        edit = new CEditBox(editId, this);
        layout->addWidget(edit);
        auto* button = new QPushButton("Apply", this);
        button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, this, [this] { ++defaultPressed; });
        layout->addWidget(button);
    }

    void OnApply() override { m_applied->push_back(edit->objectName().toStdString() + "=" + edit->GetWindowText()); }
    void OnSetActive() override { ++activated; }

    CEditBox* edit;
    int activated = 0;
    int defaultPressed = 0;

private:
    std::vector<std::string>* m_applied;
};

class ModelessSheetTest : public testing::Test {
protected:
    void SetUp() override
    {
        owner.resize(400, 300);
        owner.show();
        frame = new CMiniFrameWnd(&owner, "Properties");
        sheet = new CModelessPropertySheet;
        frame->SetClient(sheet);
        node = new EditPage(1141, &applied);
        guide = new EditPage(1252, &applied);
        sheet->AddPage(node);
        sheet->AddPage(guide);
        sheet->SetEnterHandler([this] { ++enters; });
    }

    void Activate()
    {
        frame->show();
        QApplication::setActiveWindow(frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }

    std::vector<std::string> applied;
    QWidget owner;
    CMiniFrameWnd* frame = nullptr;
    CModelessPropertySheet* sheet = nullptr;
    EditPage* node = nullptr;
    EditPage* guide = nullptr;
    int enters = 0;
};

TEST_F(ModelessSheetTest, EnterInAnEditAppliesThePageAndKeepsTheSheetOpen)
{
    sheet->ShowPage(node);
    Activate();
    node->edit->setFocus();
    QTest::keyClicks(node->edit, "120");
    EXPECT_TRUE(applied.empty());
    QTest::keyClick(node->edit, Qt::Key_Return);
    EXPECT_EQ(applied, (std::vector<std::string>{"1141=120"}));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(node->defaultPressed, 0);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(node->edit->hasFocus());
    EXPECT_EQ(node->edit->GetWindowText(), "120");

    QTest::keyClick(node->edit, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(applied.size(), 2u);
    EXPECT_EQ(enters, 2);

    // Enter in the open list of a combo of the page chooses in the list.
    auto* combo = new CComboBoxCtrl(1262, false, node);
    combo->AddString("Straight");
    combo->AddString("Smooth");
    node->layout()->addWidget(combo);
    std::vector<uint32_t> heard;
    combo->SetNotifyHandler([&heard](int32_t, uint32_t code) { heard.push_back(code); });
    combo->setFocus();
    combo->showPopup();
    QApplication::processEvents();
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(heard, (std::vector<uint32_t>{CBN_SELCHANGE, CBN_SELENDOK}));
    EXPECT_EQ(enters, 2);
    combo->SetNotifyHandler(nullptr);

    // Enter in another window is not the sheet's.
    QWidget elsewhere;
    auto* edit = new CEditBox(7, &elsewhere);
    elsewhere.show();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(enters, 2);
}

TEST_F(ModelessSheetTest, SwitchingPagesAppliesThePageLeftAndKeepsItsValues)
{
    sheet->ShowPage(node);
    Activate();
    EXPECT_EQ(sheet->GetActivePage(), node);
    EXPECT_EQ(node->activated, 1);
    EXPECT_FALSE(guide->isVisible());
    node->edit->setFocus();
    QTest::keyClicks(node->edit, "5");
    applied.clear();

    sheet->ShowPage(guide);
    EXPECT_EQ(applied, (std::vector<std::string>{"1141=5"}));
    EXPECT_TRUE(guide->isVisible());
    EXPECT_FALSE(node->isVisible());
    guide->edit->setFocus();
    QTest::keyClicks(guide->edit, "-45");

    sheet->ShowPage(guide);  // the page shown already: nothing applied
    EXPECT_EQ(applied.size(), 1u);

    sheet->ShowPage(node);
    EXPECT_EQ(applied, (std::vector<std::string>{"1141=5", "1252=-45"}));
    EXPECT_EQ(node->edit->GetWindowText(), "5");
    EXPECT_EQ(guide->edit->GetWindowText(), "-45");
    EXPECT_EQ(node->activated, 2);

    sheet->ShowPage(nullptr);
    EXPECT_EQ(sheet->GetActivePage(), nullptr);
    EXPECT_FALSE(node->isVisible());
    sheet->CommitCurrentPage();
    EXPECT_EQ(applied.size(), 3u);

    // A page the sheet has not had yet is taken when shown.
    std::vector<std::string> other;
    auto* symbol = new EditPage(1001, &other);
    sheet->ShowPage(symbol);
    EXPECT_EQ(sheet->Pages().size(), 3u);
    EXPECT_EQ(symbol->parentWidget(), sheet);
}

TEST_F(ModelessSheetTest, FrameStaysAboveItsOwnerAndComesBackWhereItWas)
{
    sheet->ShowPage(node);
    Activate();
    EXPECT_EQ(frame->parentWidget(), &owner);
    EXPECT_TRUE(frame->isWindow());
    EXPECT_EQ(frame->windowType(), Qt::Tool);
    EXPECT_EQ(frame->windowTitle(), "Properties");

    frame->move(123, 77);
    QApplication::processEvents();
    QPoint where = frame->pos();
    // Closing only hides it.
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    frame->move(0, 0);
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(frame->pos(), where);

    // The frame takes the size of the page shown.
    QApplication::processEvents();
    EXPECT_GE(frame->width(), node->sizeHint().width());
    EXPECT_GE(frame->height(), node->sizeHint().height());
}

}  // namespace
}  // namespace morvane
