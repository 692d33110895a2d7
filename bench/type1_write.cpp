// Saving Type 1 fonts as PFB: lmr10, NimbusSans and the largest Type 1 font
// the tests install, read once into the model and then written (charstring
// encoding, hint-replacement Subrs, encryption, the file through CSafeFile).
// Beside it in the same run, t1asm (t1utils) assembles the same fonts from
// their t1disasm text into PFB, as a separate process per file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <string>

#include "model/font.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"

using namespace morvane;

namespace {

const char* const kFonts[] = {
    "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
    "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
    "/usr/share/texmf/fonts/type1/public/tex-gyre/qplbi.pfb",
};

std::string Scratch(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("morvane_bench_" + std::to_string(getpid()) + "_" + name)).string();
}

void BM_Type1SaveFont(benchmark::State& state)
{
    const char* path = kFonts[state.range(0)];
    CType1Reader reader;
    CFontObject font;
    if (!std::filesystem::exists(path) || !reader.Open(path) || reader.ReadFont(font, nullptr) != 1) {
        state.SkipWithError("font not installed or not readable");
        return;
    }
    state.SetLabel(std::filesystem::path(path).filename().string());
    const std::string out = Scratch("saved.pfb");
    size_t size = 0;
    for (auto _ : state) {
        CType1Writer writer(out, false);
        if (writer.WriteFont(font, nullptr) != 1) {
            state.SkipWithError("cannot save");
            break;
        }
        size = writer.FileBytes().size();
    }
    std::filesystem::remove(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["glyphs"] = font.GlyphCount();
}
BENCHMARK(BM_Type1SaveFont)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_T1asm(benchmark::State& state)
{
    const char* path = kFonts[state.range(0)];
    if (!std::filesystem::exists(path) || std::system("command -v t1asm >/dev/null 2>&1") != 0) {
        state.SkipWithError("font or t1utils not installed");
        return;
    }
    state.SetLabel(std::filesystem::path(path).filename().string());
    const std::string text = Scratch("font.txt"), out = Scratch("t1asm.pfb");
    if (std::system(("t1disasm '" + std::string(path) + "' '" + text + "'").c_str()) != 0) {
        state.SkipWithError("t1disasm failed");
        return;
    }
    const std::string command = "t1asm -b '" + text + "' '" + out + "'";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    std::filesystem::remove(text);
    std::filesystem::remove(out);
}
BENCHMARK(BM_T1asm)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
