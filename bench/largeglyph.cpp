// Editing a large glyph against a small one in the glyph window: every
// operation on a glyph of 100,000 nodes must cost about a hundred times what
// it costs on one of 1,000 nodes (never ten thousand times, as a loop asking
// for nodes by index from the first node each time would). Each benchmark
// runs on both sizes (the argument is the node count); compare the two
// lines of each.
//
// The glyph: squares of four nodes in rows, none overlapping another. The
// operations go through the real window (offscreen) as the user's commands
// and mouse do: the EPS import (Open EPS of a file holding the glyph, into
// an empty glyph), opening the glyph in the window, Select All, one step of
// a node drag, one step of a drag of the whole selection, Undo, Remove
// Overlap, a contour reversed with the Reverse Contours tool, Copy and Paste
// of the selection, and Save EPS.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QMouseEvent>

#include "editor/canvas/editcanvas.h"
#include "editor/commands/glypheps.h"
#include "editor/window/glyphview.h"
#include "model/font.h"
#include "model/glyph.h"
#include "platform/commands.h"
#include "platform/messagetarget.h"
#include "platform/modal.h"
#include "render/gdiresources.h"
#include "shell/messages.h"

namespace morvane {
namespace {

QApplication& App()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_largeglyph";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Command ids of the glyph window.
constexpr uint32_t kUndo = 57643, kCopy = 57634, kPaste = 57637, kSelectAll = 32847, kDeselect = 32823,
                   kRemoveOverlap = 32894, kReverse = 32817, kOpenEps = 32899, kSaveEps = 32886;

// Squares of side 8, 12 units apart, in as many rows as columns.
std::unique_ptr<CGlyph> Squares(int32_t nodes, const char* name)
{
    auto glyph = std::make_unique<CGlyph>(1);
    glyph->SetName(name);
    glyph->ReserveTotal(nodes * 6);
    const int32_t squares = nodes / 4;
    int32_t columns = 1;
    while (columns * columns < squares) ++columns;
    NodeBuffer b;
    for (int32_t i = 0; i < squares; ++i) {
        const auto x = static_cast<int16_t>((i % columns) * 12), y = static_cast<int16_t>((i / columns) * 12);
        const ShortPoint corners[4] = {{x, y}, {x, static_cast<int16_t>(y + 8)},
                                       {static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8)},
                                       {static_cast<int16_t>(x + 8), y}};
        for (int32_t k = 0; k < 4; ++k) {
            b.Set(k == 0 ? NODE_MOVE : NODE_LINE, 1)->Points()[0] = corners[k];
            glyph->AppendNode(b.Node());
        }
    }
    return glyph;
}

// The main frame's part: the change notices and the undo come back to the
// window, as the program's main frame passes them.
class Hub : public QObject, public CMessageTarget {
public:
    Hub() : CMessageTarget(this) {}
    GlyphView* view = nullptr;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        if (view != nullptr && (message == WM_GLYPHCHANGING || message == WM_UNDOLASTCHANGE ||
                                message == WM_GLYPHCHANGED || message == WM_FONTCHANGED))
            return view->SendMessage(message, wParam, lParam);
        return 0;
    }
};

class NoFiles : public IEpsFileHost {
public:
    std::string RememberedFolder(std::string_view) override { return {}; }
    void RememberFolder(std::string_view, std::string_view) override {}
    void ShowMessage(const std::string&) override {}
};

struct Scene {
    CGdiResourceSet resources;
    CFontObject font{0};
    Hub hub;
    NoFiles files;
    CScriptedModalUi modal;
    std::unique_ptr<GlyphView> view;
    int32_t large = -1;
    int32_t empty = -1;
    std::string eps;

    explicit Scene(int32_t nodes)
    {
        App();
        g_GdiResources = &resources;
        SetEpsFileHost(&files);
        large = font.AddGlyph(Squares(nodes, "A"), 0);
        empty = font.AddGlyph(Squares(0, "B"), 0);
        font.RebuildSlots();
        GlyphViewHooks hooks;
        hooks.activeFont = [this] { return &font; };
        view = std::make_unique<GlyphView>(nullptr, nullptr, std::move(hooks));
        hub.view = view.get();
        view->SetMainFrame(&hub);
        view->resize(900, 700);
        view->show();
        QCoreApplication::processEvents();
        eps = (std::filesystem::temp_directory_path() / ("bench_largeglyph_" + std::to_string(nodes) + ".eps")).string();
        if (!ExportGlyphAsEps(*font.GlyphAt(large), font.glyphs.List(), eps).Ok()) std::abort();
        Open(large);
    }
    ~Scene()
    {
        view.reset();
        SetEpsFileHost(nullptr);
        g_GdiResources = nullptr;
        std::error_code ignored;
        std::filesystem::remove(eps, ignored);
    }
    void Open(int32_t index)
    {
        view->OpenGlyph(index);
        view->Canvas()->UpdateWindow();
    }
    void Run(uint32_t id)
    {
        view->Commands().Execute(id);
        view->Canvas()->UpdateWindow();
    }
    CGlyph& Glyph() { return *view->Glyph(); }
    // The canvas point of the glyph's node.
    QPoint ViewOf(int32_t node)
    {
        const ShortPoint p = Glyph().NodeAt(node)->Point(0, 0, 1);
        const CViewMapping& m = view->Canvas()->Mapping();
        return QPoint(m.XToView(p.x), m.YToView(p.y));
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), view->Canvas()->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view->Canvas(), &event);
    }
    // Press on the node, one step of the drag, release; painted.
    void DragStep(int32_t node, int dx)
    {
        const QPoint at = ViewOf(node);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(QEvent::MouseMove, at + QPoint(dx, 0), Qt::LeftButton);
        view->Canvas()->UpdateWindow();
        Mouse(QEvent::MouseButtonRelease, at + QPoint(dx, 0), Qt::NoButton);
        view->Canvas()->UpdateWindow();
    }
};

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

void BM_LargeGlyphEpsImport(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    scene.Open(scene.empty);
    for (auto _ : state) {
        scene.modal.files.push_back(FileDialogResult{scene.eps, 0});
        scene.Run(kOpenEps);
        state.PauseTiming();
        scene.Glyph().DeleteNodes(0, scene.Glyph().NodeCount());
        scene.Open(scene.empty);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LargeGlyphEpsImport)->Apply(Sizes);

void BM_LargeGlyphOpen(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) scene.Open(scene.large);
}
BENCHMARK(BM_LargeGlyphOpen)->Apply(Sizes);

void BM_LargeGlyphSelectAll(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        scene.Run(kSelectAll);
        scene.Run(kDeselect);
    }
}
BENCHMARK(BM_LargeGlyphSelectAll)->Apply(Sizes);

// The last node of the glyph dragged one pixel (and back): the drag's
// undo state, the step and the release.
void BM_LargeGlyphNodeDragStep(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    const int32_t last = scene.Glyph().NodeCount() - 1;
    int dx = 1;
    for (auto _ : state) {
        scene.DragStep(last, dx);
        dx = -dx;
    }
}
BENCHMARK(BM_LargeGlyphNodeDragStep)->Apply(Sizes);

void BM_LargeGlyphMoveSelection(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    scene.Run(kSelectAll);
    const int32_t last = scene.Glyph().NodeCount() - 1;
    int dx = 1;
    for (auto _ : state) {
        scene.DragStep(last, dx);
        dx = -dx;
    }
}
BENCHMARK(BM_LargeGlyphMoveSelection)->Apply(Sizes);

// A selection drag undone (the drag itself outside the time).
void BM_LargeGlyphUndo(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    scene.Run(kSelectAll);
    const int32_t last = scene.Glyph().NodeCount() - 1;
    for (auto _ : state) {
        state.PauseTiming();
        scene.DragStep(last, 1);
        state.ResumeTiming();
        scene.Run(kUndo);
    }
}
BENCHMARK(BM_LargeGlyphUndo)->Apply(Sizes);

void BM_LargeGlyphRemoveOverlap(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        scene.Run(kRemoveOverlap);
        state.PauseTiming();
        scene.Run(kUndo);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LargeGlyphRemoveOverlap)->Apply(Sizes);

// The last contour reversed by a click of the Reverse Contours tool.
void BM_LargeGlyphReverseContour(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    const int32_t last = scene.Glyph().NodeCount() - 1;
    for (auto _ : state) {
        scene.Run(kReverse);
        const QPoint at = scene.ViewOf(last);
        scene.Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        scene.Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        scene.view->Canvas()->UpdateWindow();
    }
}
BENCHMARK(BM_LargeGlyphReverseContour)->Apply(Sizes);

// The whole glyph copied and pasted into the empty glyph.
void BM_LargeGlyphCopyPaste(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        scene.Open(scene.large);
        scene.Run(kSelectAll);
        scene.Run(kCopy);
        scene.Open(scene.empty);
        scene.Run(kPaste);
        state.PauseTiming();
        scene.Glyph().DeleteNodes(0, scene.Glyph().NodeCount());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LargeGlyphCopyPaste)->Apply(Sizes);

void BM_LargeGlyphSaveEps(benchmark::State& state)
{
    Scene scene(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(scene.eps);
        state.ResumeTiming();
        scene.modal.files.push_back(FileDialogResult{scene.eps, 0});
        scene.Run(kSaveEps);
        state.PauseTiming();
        if (std::filesystem::file_size(scene.eps) < static_cast<uintmax_t>(state.range(0)) * 10) std::abort();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LargeGlyphSaveEps)->Apply(Sizes);

}  // namespace
}  // namespace morvane
