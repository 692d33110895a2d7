// Opening and saving a font of 5,000 glyphs through the document, with the
// main frame's progress relay (status bar meter, a pump of paint and keys on
// every report) beside a callback that does nothing: the relay should cost
// under 10 %.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>

#include "app/document.h"
#include "app/mainframe.h"
#include "bench_helpers.h"
#include "platform/modal.h"

namespace morvane {
namespace {

class NoProgress : public ProgressCallback {
public:
    int32_t SetRange(int32_t, int32_t) override { return 0; }
    int32_t SetPosition(int32_t) override { return 0; }
};

struct Scene {
    CMainFrame frame;
    CFontDocument document;
    std::string path;
    Scene()
    {
        frame.SetDocument(&document);
        document.SetFrame(&frame);
        document.OnNewDocument();
        std::unique_ptr<CFontObject> model = bench::MakeMultipleMasterFont(1, 5000, 24, 0);
        CDocumentFont& font = *document.Font();
        for (int32_t i = 0; i < model->GlyphCount(); ++i)
            font.glyphs.Append(model->glyphs.Take(i));
        font.RebuildSlots();
        path = std::filesystem::temp_directory_path() / ("morvane-bench-" + std::to_string(getpid()) + ".pfb");
    }
    ~Scene()
    {
        std::error_code error;
        for (const char* ext : {".pfb", ".afm", ".inf"})
            std::filesystem::remove(path.substr(0, path.size() - 4) + ext, error);
    }
};

// Range 0: no-op callback; 1: the main frame's relay.
void BM_SaveFont(benchmark::State& state)
{
    Scene scene;
    NoProgress quiet;
    CScriptedModalUi ui;
    scene.document.SetProgressOverride(state.range(0) == 0 ? &quiet : nullptr);
    for (auto _ : state)
        if (!scene.document.OnSaveDocument(scene.path))
            state.SkipWithError("saving failed");
}
BENCHMARK(BM_SaveFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenFont(benchmark::State& state)
{
    Scene scene;
    NoProgress quiet;
    CScriptedModalUi ui;
    scene.document.OnSaveDocument(scene.path);
    scene.document.SetProgressOverride(state.range(0) == 0 ? &quiet : nullptr);
    for (auto _ : state)
        if (!scene.document.OnOpenDocument(scene.path))
            state.SkipWithError("opening failed");
}
BENCHMARK(BM_OpenFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace morvane

#include "qt_main.h"
