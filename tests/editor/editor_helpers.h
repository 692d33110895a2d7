#pragma once
// Helpers of the editor tests: a main frame and a glyph-window frame that
// record what the canvas and its tools tell them, and a shown glyph canvas
// over a font with one glyph.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include "editor/canvas/glyphcanvas.h"
#include "editor/tools/glyphtool.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"
#include "platform/messagetarget.h"
#include "render/gdiresources.h"
#include "shell/messages.h"

namespace morvane::test {

struct Message {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// The main frame: records every message, and what the canvas told the
// recording frame (below). With a font set, it also records the undo state
// a change asks for in the font's undo ring, as the glyph window does.
class RecordingMainFrame : public QObject, public CMessageTarget {
public:
    RecordingMainFrame() : CMessageTarget(this) {}
    std::vector<Message> messages;
    CFontObject* undoFont = nullptr;

    int Count(uint32_t message) const
    {
        int n = 0;
        for (const Message& m : messages) n += m.message == message ? 1 : 0;
        return n;
    }
    // The prompt ids shown, in order.
    std::vector<uintptr_t> Prompts() const
    {
        std::vector<uintptr_t> ids;
        for (const Message& m : messages)
            if (m.message == WM_SHOWTOOLPROMPT) ids.push_back(m.wParam);
        return ids;
    }
    uintptr_t LastPrompt() const
    {
        const std::vector<uintptr_t> ids = Prompts();
        return ids.empty() ? 0 : ids.back();
    }

    void Record(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        messages.push_back({message, wParam, lParam});
        if (message == WM_GLYPHCHANGING && undoFont != nullptr) {
            const auto index = static_cast<int32_t>(wParam);
            undoFont->undoRing.Push(undoFont->GlyphAt(index), index, static_cast<int32_t>(lParam));
        }
    }

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        Record(message, wParam, lParam);
        return 0;
    }
};

// The glyph window's side of the canvas. The editing protocol and the
// status calls go into the main frame's log (when one is set) under the
// message each stands for, so that a test reads, in order, everything the
// canvas told.
class RecordingFrame : public IEditCanvasFrame {
public:
    RecordingMainFrame* log = nullptr;
    int viewMoved = 0;
    int objectSelected = 0;
    std::vector<int32_t> rulers;
    std::vector<ContextMenuRequest> menus;
    std::vector<int32_t> menuKinds;
    std::vector<bool> panelBars;
    // Panels open now: opened minus closed.
    int openPanels = 0;

    void OnViewMoved() override { ++viewMoved; }
    void UpdateRulers(int32_t code) override { rulers.push_back(code); }
    void ShowContextMenu(int32_t kind, const ContextMenuRequest& request) override
    {
        menuKinds.push_back(kind);
        menus.push_back(request);
    }
    void OnObjectSelected(int32_t, int32_t) override { ++objectSelected; }
    void ShowToolPanelBar(bool show) override { panelBars.push_back(show); }
    void OpenToolPanel(int32_t, const char*) override { ++openPanels; }
    void CloseToolPanel() override { --openPanels; }
    void OnGlyphChanging(int32_t glyphIndex, int32_t tag) override
    {
        Record(WM_GLYPHCHANGING, static_cast<uintptr_t>(glyphIndex), tag);
    }
    void OnGlyphChanged(int32_t glyphIndex, intptr_t sender) override
    {
        Record(WM_GLYPHCHANGED, static_cast<uintptr_t>(glyphIndex), sender);
    }
    void OnUndoLastChange() override { Record(WM_UNDOLASTCHANGE, 0, 0); }
    void OnToolFinished() override { Record(WM_TOOLFINISHED, 0, 0); }
    void ShowToolPrompt(uint32_t promptId) override { Record(WM_SHOWTOOLPROMPT, promptId, 0); }
    void OnUpdateStatus() override { Record(WM_UPDATESTATUS, 0, 0); }

private:
    void Record(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        if (log != nullptr) log->Record(message, wParam, lParam);
    }
};

// A glyph canvas of 400 x 300 pixels, shown at (50, 50) inside a window of
// 600 x 500 (so that a drag can leave it), over a font whose one glyph is
// a square from (100, 100) to (300, 300) in two masters (master 1 lies 10
// units right); 0.5 pixels per unit, y up, the origin at (20, 250).
struct CanvasFixture {
    CGdiResourceSet resources;
    RecordingMainFrame mainFrame;
    RecordingFrame frame;
    CFontObject font{0};
    int32_t index = -1;
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    std::unique_ptr<CGlyphCanvas> canvas;

    explicit CanvasFixture(bool withGlyph = true)
    {
        g_GdiResources = &resources;
        auto glyph = std::make_unique<CGlyph>(2);
        testing::AddSquare(*glyph, 100, 100, 200);
        index = font.AddGlyph(std::move(glyph), 0);
        top->resize(600, 500);
        frame.log = &mainFrame;
        canvas = std::make_unique<CGlyphCanvas>(&frame, &mainFrame, top.get());
        canvas->setGeometry(50, 50, 400, 300);
        top->show();
        if (withGlyph) canvas->BindGlyph(&font, index);
        canvas->Mapping() = CViewMapping{20, 250, 0.5, -0.5};
        canvas->SetViewFlags(VIEW_NODES);
    }
    ~CanvasFixture()
    {
        canvas.reset();
        g_GdiResources = nullptr;
    }
    CGlyph* Glyph() { return font.GlyphAt(index); }
    IntPoint View(ShortPoint p) const { return {canvas->Mapping().XToView(p.x), canvas->Mapping().YToView(p.y)}; }
    // Runs what was posted.
    static void RunPosted() { QCoreApplication::sendPostedEvents(); }
    // Paints the whole canvas now; its surface.
    const CGdiBitmap& Paint()
    {
        canvas->InvalidateAll();
        canvas->UpdateWindow();
        return canvas->Surface();
    }
    // A point of the canvas in the top window, for events that leave it.
    static QPoint InTop(QPoint p) { return p + QPoint(50, 50); }
};

}  // namespace morvane::test
