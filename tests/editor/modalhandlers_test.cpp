// Handlers of the glyph window's tools and pens that run a modal loop (a
// dialog, a pop-up menu, a question): a key handled while the loop runs may
// move to another glyph or choose another tool, deleting the very tool or
// pen whose handler waits. Through the real window: the keys reach the
// canvas while the scripted dialog or menu is up; the handler then returns
// without touching what is gone, and the glyphs are as they were.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "editor/commands/glyphcommands.h"
#include "editor/tools/compositetool.h"
#include "editor/tools/contourtool.h"
#include "editor/tools/edittool.h"
#include "editor/tools/linetools.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/guideset.h"
#include "model/options.h"
#include "platform/modal.h"
#include "shell/messages.h"

#include "glyphview_fixture.h"
#include "subtool_window.h"

namespace morvane {
namespace {

// The keys that end a tool or pen while it waits: the previous glyph (a
// drawing in progress is dropped with it) and the Edit tool.
struct EndingKey {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
};
const EndingKey kPreviousGlyph{",", Qt::Key_Comma, Qt::NoModifier};
const EndingKey kEditTool{"Alt+1", Qt::Key_1, Qt::AltModifier};

// A scripted seam whose pop-up menus also run a step while they are up.
class MenuStepUi : public CScriptedModalUi {
public:
    std::function<void()> whileMenuUp;
    uint32_t RunPopup(QMenu& menu, QPoint globalPos) override
    {
        if (whileMenuUp) whileMenuUp();
        return CScriptedModalUi::RunPopup(menu, globalPos);
    }
};

class ModalHandlers : public test::GlyphViewFixture {
protected:
    ModalHandlers() : GlyphViewFixture({"A", "B", "C"}) {}
    void SetUp() override
    {
        GlyphViewFixture::SetUp();
        Make();
    }
    void TearDown() override
    {
        SetCommandMessageBox(nullptr);
        g_Options = m_saved;
        GlyphViewFixture::TearDown();
    }
    int32_t IndexOf(int32_t slot) const { return font->GlyphIndexAtSlot(slot); }
    // The glyph B in the window with the Contour tool and a pen of the kind.
    CContourTool& ContourToolOnB(uint32_t penCommand)
    {
        view->OpenGlyph(IndexOf(66));
        QCoreApplication::processEvents();
        Key(Qt::Key_3, Qt::AltModifier);
        auto* tool = dynamic_cast<CContourTool*>(Canvas().Tool());
        EXPECT_NE(tool, nullptr);
        tool->OnPanelCommand(penCommand);
        return *tool;
    }
    void Press(const EndingKey& key) { Key(key.key, key.modifiers); }
    // What the key left: the window on A after the previous glyph, the Edit
    // tool after Alt+1; every glyph untouched and no undo state recorded.
    void ExpectAfter(const EndingKey& key)
    {
        if (key.key == Qt::Key_Comma)
            EXPECT_EQ(view->GlyphIndex(), IndexOf(65));
        else
            EXPECT_NE(dynamic_cast<CEditTool*>(Canvas().Tool()), nullptr);
        for (int32_t slot : {65, 66, 67}) EXPECT_EQ(font->GlyphAt(IndexOf(slot))->NodeCount(), 4) << slot;
        EXPECT_TRUE(hub.tags.empty());
    }

    CProgramOptions m_saved = g_Options;
};

TEST_F(ModalHandlers, TheTextDialogOutlivesItsPen)
{
    for (const EndingKey& key : {kPreviousGlyph, kEditTool}) {
        SCOPED_TRACE(key.name);
        hub.tags.clear();
        ContourToolOnB(ID_PEN_TEXT);
        CScriptedModalUi ui;
        ui.dialogs.push_back([&](QDialog& d) {
            d.findChild<QLineEdit*>("1250")->setText("I");
            Press(key);
            d.accept();
            return d.result();
        });
        QTest::mousePress(&Canvas(), Qt::LeftButton, {}, QPoint(200, 200));
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(200, 200));
        EXPECT_EQ(ui.dialogsRun, 1);
        ExpectAfter(key);
        if (auto* tool = dynamic_cast<CContourTool*>(Canvas().Tool())) {
            EXPECT_FALSE(tool->IsDragging());
            EXPECT_FALSE(tool->Pen()->IsDrawing());
        }
    }
}

TEST_F(ModalHandlers, PenSettingsAndThePenMenuOutliveTheirTool)
{
    // The key while the settings dialog of the menu is up.
    {
        ContourToolOnB(ID_PEN_FREEHAND);
        const int32_t width = g_Options.contourNibWidth;
        MenuStepUi ui;
        ui.popups.push_back(ID_PEN_SETTINGS);
        ui.dialogs.push_back([&](QDialog& d) {
            d.findChild<QLineEdit*>("1001")->setText(QString::number(width + 7));
            Press(kEditTool);
            d.accept();
            return d.result();
        });
        QTest::mouseClick(&Canvas(), Qt::RightButton, {}, QPoint(200, 200));
        EXPECT_EQ(ui.popupsRun, 1);
        EXPECT_EQ(ui.dialogsRun, 1);
        ExpectAfter(kEditTool);
        // The settings went with the tool that asked for them.
        EXPECT_EQ(g_Options.contourNibWidth, width);
    }
    // The key while the menu itself is up: its choice is not run.
    {
        ContourToolOnB(ID_PEN_FREEHAND);
        MenuStepUi ui;
        ui.whileMenuUp = [&] { Press(kEditTool); };
        ui.popups.push_back(ID_PEN_SETTINGS);
        QTest::mouseClick(&Canvas(), Qt::RightButton, {}, QPoint(200, 200));
        EXPECT_EQ(ui.popupsRun, 1);
        EXPECT_EQ(ui.dialogsRun, 0);
        ExpectAfter(kEditTool);
    }
}

// A split that fails shows why (the lasso splits glyphs of one master
// only); the lasso pen goes on with its own state after the message.
TEST_F(ModalHandlers, APenFailureMessageOutlivesItsPen)
{
    auto twoMasters = std::make_unique<CGlyph>(2);
    twoMasters->SetName("D");
    testing::AddSquare(*twoMasters, 100, 0, 500);
    const int32_t d = font->AddGlyph(std::move(twoMasters), 0);
    font->RebuildSlots();
    for (const EndingKey& key : {kPreviousGlyph, kEditTool}) {
        SCOPED_TRACE(key.name);
        hub.tags.clear();
        view->OpenGlyph(d);
        QCoreApplication::processEvents();
        Key(Qt::Key_3, Qt::AltModifier);
        auto* tool = dynamic_cast<CContourTool*>(Canvas().Tool());
        ASSERT_NE(tool, nullptr);
        tool->OnPanelCommand(ID_PEN_LASSO);
        int shown = 0;
        SetCommandMessageBox([&](QWidget*, const std::string&) {
            ++shown;
            Press(key);
        });
        for (const QPoint p : {QPoint(20, 20), QPoint(620, 20), QPoint(620, 200)})
            QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, p);
        ASSERT_TRUE(tool->IsDragging());
        QTest::mouseClick(&Canvas(), Qt::RightButton, {}, QPoint(20, 200));
        SetCommandMessageBox(nullptr);
        EXPECT_EQ(shown, 1);
        if (key.key == Qt::Key_Comma)
            EXPECT_NE(view->GlyphIndex(), d);
        else
            EXPECT_NE(dynamic_cast<CEditTool*>(Canvas().Tool()), nullptr);
        EXPECT_EQ(font->GlyphAt(d)->NodeCount(), 4);
        EXPECT_TRUE(hub.tags.empty());
    }
}

// Moving a font guide over nodes of other glyphs asks before they follow;
// the guide tool may be gone when the answer comes.
TEST_F(ModalHandlers, TheFontWideGuideQuestionOutlivesTheGuideTool)
{
    for (const EndingKey& key : {kPreviousGlyph, kEditTool}) {
        SCOPED_TRACE(key.name);
        hub.tags.clear();
        view->OpenGlyph(IndexOf(66));
        QCoreApplication::processEvents();
        font->fontGuides = std::make_unique<CGuideSet>(1);
        font->fontGuides->Guides(HINT_AXIS_H).AppendValue(HintPair{500, 0});
        g_Options.trackingMode = TRACK_GUIDES | TRACK_FONT_WIDE;
        Canvas().SetViewFlags(Canvas().ViewFlags() | VIEW_GUIDES);
        Canvas().InvalidateAll();
        const int y = Canvas().Mapping().YToView(500);
        // Left of the glyph, away from its top edge.
        const int x = Canvas().Mapping().XToView(40);
        CScriptedModalUi ui;
        ui.dialogs.push_back([&](QDialog&) {
            Press(key);
            return static_cast<int>(QMessageBox::Yes);
        });
        QTest::mousePress(&Canvas(), Qt::LeftButton, {}, QPoint(x, y));
        ASSERT_EQ(dynamic_cast<CEditTool*>(Canvas().Tool()), nullptr) << "the guide was not grabbed";
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y - 20), Canvas().mapToGlobal(QPointF(x, y - 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&Canvas(), &move);
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(x, y - 20));
        ASSERT_EQ(ui.dialogsRun, 1);
        // The guide moved; no glyph followed it, the answer came to no tool.
        if (key.key == Qt::Key_Comma)
            EXPECT_EQ(view->GlyphIndex(), IndexOf(65));
        else
            EXPECT_NE(dynamic_cast<CEditTool*>(Canvas().Tool()), nullptr);
        for (int32_t slot : {65, 67}) {
            ShortBox box;
            font->GlyphAt(IndexOf(slot))->GetPointBounds(box, 0);
            EXPECT_EQ(box.yMax, 500) << slot;
        }
        font->fontGuides.reset();
    }
}

// The composite tool's pop-up menu: the tool ended while the menu is up
// runs no choice of it.
class CompositeMenu : public test::SubToolWindow {};

TEST_F(CompositeMenu, ThePopupOutlivesTheCompositeTool)
{
    Open(1);
    Canvas().Context().snapFlags = 0;
    Click(At(150, 250));
    ASSERT_NE(Current<CCompositeTool>(), nullptr);
    MenuStepUi ui;
    ui.whileMenuUp = [&] { Key(Qt::Key_1, Qt::AltModifier); };
    ui.popups.push_back(ID_COMPOSITE_DELETE);
    Click(At(400, 250), Qt::RightButton);
    EXPECT_EQ(ui.popupsRun, 1);
    EXPECT_NE(Current<CEditTool>(), nullptr);
    EXPECT_EQ(Glyph().ComponentCount(), 1);
    EXPECT_TRUE(main.tags.empty());
}

}  // namespace
}  // namespace morvane
