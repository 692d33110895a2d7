#pragma once
// A glyph window over a small font for the tools the window and the Edit
// tool start: glyph 0 "O" holds two squares, glyph 1 "A" one component of
// "O" and glyph 2 "B" a component of a glyph the font lacks. The main frame
// forwards the change notices to the window, as the program's does, so
// that undo, Cancel and the end of a tool run for real; the window records
// the tags of its undo steps and the tools that finished into the main
// frame's lists.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>
#include <vector>

#include "editor/canvas/editcanvas.h"
#include "editor/window/glyphview.h"
#include "recording_view.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "model/memory_profile.h"
#include "platform/commands.h"
#include "platform/messagetarget.h"
#include "render/gdiresources.h"
#include "shell/messages.h"

namespace morvane::test {

class ForwardingMainFrame : public QObject, public CMessageTarget {
public:
    ForwardingMainFrame() : CMessageTarget(this) {}
    GlyphView* view = nullptr;
    // Filled by the window (RecordingGlyphView).
    std::vector<intptr_t> tags;
    int finished = 0;
    int changed = 0;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == WM_GLYPHCHANGED) ++changed;
        switch (message) {
        case WM_GLYPHCHANGED:
        case WM_FONTCHANGED:
            if (view != nullptr) return view->SendMessage(message, wParam, lParam);
            return 0;
        default:
            return 0;
        }
    }
};

class SubToolWindow : public testing::ShippedEncodings {
protected:
    void SetUp() override
    {
        ShippedEncodings::SetUp();
        g_GdiResources = &resources;
        font = std::make_unique<CFontObject>(1);
        auto o = std::make_unique<CGlyph>(1);
        o->SetName("O");
        testing::AddSquare(*o, 100, 0, 500);
        testing::AddSquare(*o, 200, 100, 300);
        o->SetAdvance(0, ShortPoint(700, 0));
        font->glyphs.Append(std::move(o));
        for (auto [name, ref] : {std::pair{"A", 0}, std::pair{"B", 57}}) {
            auto g = std::make_unique<CGlyph>(1);
            g->SetName(name);
            g->SetAdvance(0, ShortPoint(700, 0));
            CGlyphComponent component;
            component.glyphIndex = ref;
            component.offsets[0] = ShortPoint(50, 0);
            g->EnsureComponents().AppendValue(component);
            font->glyphs.Append(std::move(g));
        }
        font->RebuildSlots();
        GlyphViewHooks hooks;
        hooks.activeFont = [this] { return font.get(); };
        auto recording = std::make_unique<RecordingGlyphView>(nullptr, &profile, std::move(hooks));
        recording->tags = &main.tags;
        recording->finished = &main.finished;
        view = std::move(recording);
        main.view = view.get();
        view->SetMainFrame(&main);
        view->resize(640, 520);
        view->show();
        view->OpenGlyph(0);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        font.reset();
        g_GdiResources = nullptr;
        ShippedEncodings::TearDown();
    }
    void Open(int32_t index)
    {
        view->SelectGlyph(index, true);
        QCoreApplication::processEvents();
    }
    CEditCanvas& Canvas() const { return *view->Canvas(); }
    CGlyph& Glyph() const { return *view->Glyph(); }
    QPoint At(int32_t x, int32_t y) const
    {
        return QPoint(Canvas().Mapping().XToView(x), Canvas().Mapping().YToView(y));
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(&Canvas(), b, m, p);
        QTest::mouseRelease(&Canvas(), b, m, p);
    }
    void Move(QPoint to, Qt::MouseButtons held, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), Canvas().mapToGlobal(QPointF(to)), Qt::NoButton, held, m);
        QCoreApplication::sendEvent(&Canvas(), &move);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::mousePress(&Canvas(), Qt::LeftButton, m, from);
        Move(to, Qt::LeftButton, m);
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, m, to);
    }
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(&Canvas(), static_cast<Qt::Key>(key), m);
        QCoreApplication::processEvents();
    }
    bool Enabled(uint32_t id) const { return view->Commands().Query(id).Enabled(); }
    template <class T>
    T* Current() const
    {
        return dynamic_cast<T*>(Canvas().Tool());
    }

    CGdiResourceSet resources;
    testing::MemoryProfile profile;
    ForwardingMainFrame main;
    std::unique_ptr<CFontObject> font;
    std::unique_ptr<GlyphView> view;
};

}  // namespace morvane::test
