// Opening Type 1 fonts into the font model (every glyph interpreted, hints,
// encoding, seac components): lmr10, NimbusSans and the largest Type 1 font
// the tests install (TeX Gyre Pagella Bold Italic, 1,600 glyphs). The
// counter fonttools_ms is fontTools' T1Font parse of the same file in the
// same run (best of five, measured inside one Python process); MB/s that
// stays level across the sizes shows the reading is linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/font.h"
#include "type1/type1reader.h"

using namespace morvane;

namespace {

const char* const kFonts[] = {
    "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
    "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
    "/usr/share/texmf/fonts/type1/public/tex-gyre/qplr.pfb",
    "/usr/share/texmf/fonts/type1/public/tex-gyre/qplbi.pfb",
};

double FontToolsMilliseconds(const char* path)
{
    const std::string command = std::string("/usr/bin/python3 -c \"import timeit,sys\nfrom fontTools import t1Lib\n"
                                            "def run():\n  f = t1Lib.T1Font(sys.argv[1]); f.parse()\n"
                                            "print(min(timeit.repeat(run, number=1, repeat=5)) * 1000)\" '") +
                                path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double ms = -1;
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
    pclose(pipe);
    return ms;
}

void BM_Type1OpenFont(benchmark::State& state)
{
    const char* path = kFonts[state.range(0)];
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("font not installed");
        return;
    }
    state.SetLabel(std::filesystem::path(path).filename().string());
    int32_t glyphs = 0;
    for (auto _ : state) {
        CType1Reader reader;
        CFontObject font;
        if (!reader.Open(path) || reader.ReadFont(font, nullptr) != 1) {
            state.SkipWithError("cannot read the font");
            return;
        }
        glyphs = font.GlyphCount();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
    state.counters["glyphs"] = glyphs;
    state.counters["fonttools_ms"] = FontToolsMilliseconds(path);
}
BENCHMARK(BM_Type1OpenFont)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
