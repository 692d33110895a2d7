#pragma once
// The glyph window of the window tests: a shown GlyphView over a font of
// squares (one glyph per name, each from (100, 0) to (600, 500)), with a hub
// standing for the main frame.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include "editor/window/glyphview.h"
#include "recording_view.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "model/memory_profile.h"
#include "platform/messagetarget.h"
#include "render/gdiresources.h"
#include "shell/messages.h"

namespace morvane::test {

// The main frame's part: it passes the change notices and the undo of the
// last change back to the glyph window, as the program's main frame does,
// counts every message and keeps the tags of the undo states asked for
// (those the canvas asks of the window, which records them here, too).
class GlyphViewHub : public QObject, public CMessageTarget {
public:
    GlyphViewHub() : CMessageTarget(this) {}
    GlyphView* view = nullptr;
    std::map<uint32_t, int> counts;
    std::vector<intptr_t> tags;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        ++counts[message];
        if (message == WM_GLYPHCHANGING) tags.push_back(lParam);
        if (view != nullptr && (message == WM_GLYPHCHANGING || message == WM_UNDOLASTCHANGE ||
                                message == WM_GLYPHCHANGED || message == WM_FONTCHANGED))
            return view->SendMessage(message, wParam, lParam);
        return 0;
    }
};

class GlyphViewFixture : public testing::ShippedEncodings {
protected:
    explicit GlyphViewFixture(std::vector<std::string> names) : m_names(std::move(names)) {}

    void SetUp() override
    {
        ShippedEncodings::SetUp();
        g_GdiResources = &resources;
        font = std::make_unique<CFontObject>(1);
        for (const std::string& name : m_names) {
            auto glyph = std::make_unique<CGlyph>(1);
            glyph->SetName(name.c_str());
            testing::AddSquare(*glyph, 100, 0, 500);
            font->glyphs.Append(std::move(glyph));
        }
        font->RebuildSlots();
    }
    void TearDown() override
    {
        view.reset();
        font.reset();
        g_GdiResources = nullptr;
        ShippedEncodings::TearDown();
    }
    // The window (again), 640 x 520, with what the profile holds now.
    void Make()
    {
        view.reset();
        GlyphViewHooks hooks;
        hooks.activeFont = [this] { return font.get(); };
        auto recording = std::make_unique<RecordingGlyphView>(nullptr, &profile, std::move(hooks));
        recording->tags = &hub.tags;
        view = std::move(recording);
        hub.view = view.get();
        view->SetMainFrame(&hub);
        view->resize(640, 520);
        view->show();
        QCoreApplication::processEvents();
    }
    CEditCanvas& Canvas() const { return *view->Canvas(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&Canvas(), static_cast<Qt::Key>(key), modifiers);
    }

    CGdiResourceSet resources;
    testing::MemoryProfile profile;
    GlyphViewHub hub;
    std::unique_ptr<CFontObject> font;
    std::unique_ptr<GlyphView> view;

private:
    std::vector<std::string> m_names;
};

}  // namespace morvane::test
