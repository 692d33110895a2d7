#pragma once
// Helpers of the property page tests: a glyph window stand-in that records
// the change notices and repaints a page asks for, glyphs built node by
// node, and typing into a page's fields as a user does (focus, keys, then
// the focus moved on).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "editor/properties/propertytarget.h"
#include "model/glyph.h"
#include "model/guideset.h"
#include "model/hintset.h"
#include "platform/controls.h"

namespace morvane::test {

class FakeGlyphFrame : public IPropertyTarget {
public:
    FakeGlyphFrame() : glyph(std::make_unique<CGlyph>(1)) { glyph->SetName("A"); }

    CGlyph* Glyph() override { return glyph.get(); }
    int32_t GlyphIndex() const override { return glyphIndex; }
    CMasterContext& Context() override { return context; }
    std::string FontName() const override { return "Test-Roman"; }
    IntRect ClientRect() const override { return IntRect{400, 300, 0, 0}; }
    void GlyphChanging() override { log.push_back("changing"); }
    void GlyphChanged() override { log.push_back("changed"); }
    void InvalidateGlyphBox() override { log.push_back("box"); }
    void InvalidateAll() override { log.push_back("all"); }
    void SetCurrentObject(int32_t kind, int32_t index) override
    {
        log.push_back("current " + std::to_string(kind) + " " + std::to_string(index));
    }

    int Count(const std::string& entry) const
    {
        int n = 0;
        for (const std::string& e : log)
            n += e == entry;
        return n;
    }

    std::unique_ptr<CGlyph> glyph;
    int32_t glyphIndex = 7;
    CMasterContext context;
    std::vector<std::string> log;
};

inline void AddNode(CGlyph& glyph, uint16_t header, std::initializer_list<ShortPoint> points)
{
    NodeBuffer buffer;
    OutlineNode* node = buffer.Set(header, glyph.MasterCount());
    int32_t j = 0;
    for (ShortPoint p : points)
        node->Point(j++, 0, glyph.MasterCount()) = p;
    ASSERT_NE(glyph.AppendNode(node), nullptr);
}

// Nodes 0-3: a square 100..300 wide at y 0..200, straight sides. Nodes 4-6:
// a contour with a curve: move (400, 0), curve to (500, 100) with controls
// (400, 50) and (450, 100), line to (500, 0).
inline void BuildTwoContours(CGlyph& glyph)
{
    AddNode(glyph, NODE_MOVE, {{100, 0}});
    AddNode(glyph, NODE_LINE, {{300, 0}});
    AddNode(glyph, NODE_LINE, {{300, 200}});
    AddNode(glyph, NODE_LINE, {{100, 200}});
    AddNode(glyph, NODE_MOVE, {{400, 0}});
    AddNode(glyph, NODE_CURVE, {{500, 100}, {400, 50}, {450, 100}});
    AddNode(glyph, NODE_LINE, {{500, 0}});
    glyph.SetAdvance(0, ShortPoint(600, 0));
}

// Clicks a check box or radio button on its mark (a wide button is hit only
// on its mark and label).
inline void ClickMark(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

inline ShortPoint PointOf(const CGlyph& glyph, int32_t node, int32_t j = 0)
{
    return glyph.NodeAt(node)->Point(j, 0, glyph.MasterCount());
}

// A window holding a page, shown and active, with a button to move the
// focus to.
class PageHost {
public:
    PageHost()
    {
        window.resize(360, 260);
        layout = new QVBoxLayout(&window);
        elsewhere = new QLineEdit(&window);
        layout->addWidget(elsewhere);
    }

    void Hold(QWidget* page)
    {
        layout->addWidget(page);
        page->show();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Types the text into the edit in place of what it holds, then leaves
    // the edit.
    void Type(QLineEdit* edit, const std::string& text)
    {
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        if (text.empty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, QString::fromStdString(text));
    }
    void Leave() { elsewhere->setFocus(Qt::TabFocusReason); }
    void TypeAndLeave(QLineEdit* edit, const std::string& text)
    {
        Type(edit, text);
        Leave();
    }

    QWidget window;
    QVBoxLayout* layout;
    QLineEdit* elsewhere;
};

}  // namespace morvane::test
