#pragma once
// The metrics window tests: a font of box glyphs in their slots, a main frame
// that records the messages it gets, and a window made over them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QObject>

#include "metricswindow/metricswindow.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "model/options.h"
#include "model/outline.h"
#include "platform/messagetarget.h"
#include "render/glyph_fixture.h"
#include "shell/documentfont.h"
#include "shell/messages.h"

namespace morvane::test {

// A box from (left, 0) to (advance - right, 600) in every master.
inline void AddBox(CGlyph& glyph, int16_t left, int16_t right, int16_t advance)
{
    const int16_t r = static_cast<int16_t>(advance - right);
    fixture::AddNode(glyph, NODE_MOVE, {ShortPoint(left, 0)});
    fixture::AddNode(glyph, NODE_LINE, {ShortPoint(r, 0)});
    fixture::AddNode(glyph, NODE_LINE, {ShortPoint(r, 600)});
    fixture::AddNode(glyph, NODE_LINE, {ShortPoint(left, 600)});
    for (int32_t m = 0; m < glyph.MasterCount(); ++m)
        glyph.SetAdvance(m, ShortPoint(advance, 0));
}

// The messages the main frame got, in order.
class RecordingFrame : public QObject, public CMessageTarget {
public:
    RecordingFrame() : CMessageTarget(this) {}
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    std::vector<Message> messages;
    int32_t Count(uint32_t message) const
    {
        int32_t n = 0;
        for (const Message& m : messages)
            n += m.message == message ? 1 : 0;
        return n;
    }

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        messages.push_back({message, wParam, lParam});
        return 0;
    }
};

// A font of one master with box glyphs, its fit heights 900 and -200. A:
// 50 | 400 | 50; V: 30 | 440 | 30; B, T, R, a and slash 40 | 320 | 40;
// space has no outline and an advance of 250.
inline std::unique_ptr<CDocumentFont> MakeBoxFont()
{
    g_Options.fitAscender = 900;
    g_Options.fitDescender = -200;
    auto font = std::make_unique<CDocumentFont>(1);
    font->RebuildSlots();
    for (const char* name : {"A", "B", "V", "T", "R", "a", "slash", "space"}) {
        const int32_t index = font->AddNewGlyph(name);
        EXPECT_GE(index, 0) << name;
        if (index < 0)
            continue;
        CGlyph& g = *font->GlyphAt(index);
        if (std::string(name) == "A")
            AddBox(g, 50, 50, 500);
        else if (std::string(name) == "V")
            AddBox(g, 30, 30, 500);
        else if (std::string(name) != "space")
            AddBox(g, 40, 40, 400);
        else
            g.SetAdvance(0, ShortPoint(250, 0));
    }
    AssignString(font->fontInfo.fullName, "Test Serif Regular");
    return font;
}

class MetricsWindowTest : public testing::ShippedEncodings {
protected:
    void SetUp() override
    {
        ShippedEncodings::SetUp();
        font = MakeBoxFont();
        ASSERT_FALSE(HasFailure());
        MakeWindow();
    }
    void TearDown() override
    {
        window.reset();
        font.reset();
        ShippedEncodings::TearDown();
    }
    void MakeWindow()
    {
        window = std::make_unique<CMetricsWindow>(nullptr, &frame);
        window->Pane().SetResolution(96, 96);
        window->setWindowTitle("Metrics");
        window->resize(900, 420);
        window->show();
        QApplication::processEvents();
    }
    // The font shown at a size, in a mode, with a sample text.
    void Show(const std::string& text, int32_t mode, int32_t size = 128)
    {
        window->SetFont(font.get());
        window->SetDisplaySize(size);
        window->SetSampleText(text);
        window->SetMode(mode, true, false);
    }
    CGlyph& Glyph(const char* name) { return *font->FindGlyph(name); }
    int32_t Index(const char* name)
    {
        int32_t index = -1;
        font->FindGlyphIndex(name, index);
        return index;
    }

    RecordingFrame frame;
    std::unique_ptr<CDocumentFont> font;
    std::unique_ptr<CMetricsWindow> window;
};

}  // namespace morvane::test

#include <QMouseEvent>

namespace morvane::test {

// A mouse event of the user's on a widget, with the buttons held after it.
inline void Mouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons held,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

// A left-button drag from one point to another in steps.
inline void LeftDrag(QWidget* widget, QPoint from, QPoint to, int steps = 4,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        Mouse(widget, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, modifiers);
    }
    Mouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

inline void LeftClick(QWidget* widget, QPoint point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Mouse(widget, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton, modifiers);
    Mouse(widget, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton, modifiers);
}

}  // namespace morvane::test
