// Type 1 file layer: read the file, decrypt the eexec part, tokenise the
// font program and decrypt every Subr and charstring, for the largest Type 1
// fonts the tests install (TeX Gyre Pagella, about 1,600 glyphs), lmr10 and
// NimbusSans. t1disasm (t1utils) decrypts and disassembles the same files in
// the same run, as a separate process per file. MB/s that stays the same
// from the small to the large fonts shows the reading is linear.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/safesave.h"
#include "type1/psnumber.h"
#include "type1/type1reader.h"

using namespace morvane;

namespace {

const char* const kFonts[] = {
    "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
    "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
    "/usr/share/texmf/fonts/type1/public/tex-gyre/qplr.pfb",
    "/usr/share/texmf/fonts/type1/public/tex-gyre/qplbi.pfb",
};

// Every "<length> RD <bytes>" block (Subrs and CharStrings) is read and
// decrypted; the count of blocks is returned.
int64_t Walk(std::vector<uint8_t> bytes)
{
    CType1Reader r;
    if (!r.Load(std::move(bytes))) return -1;
    std::string_view t;
    std::vector<uint8_t> block;
    int32_t last = -1;
    int64_t blocks = 0;
    while (r.GetToken(t)) {
        if (t == "eexec") {
            r.StartEexec();
        } else if ((t == "RD" || t == "-|") && last >= 0) {
            if (!r.ReadBlock(block, static_cast<size_t>(last))) break;
            CType1Reader::DecryptCharString(block);
            ++blocks;
        } else if (t == "closefile") {
            r.EndEexec();
        }
        if (!ParsePsInteger(t, last)) last = -1;
    }
    return blocks;
}

void BM_Type1FileRead(benchmark::State& state)
{
    const char* path = kFonts[state.range(0)];
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("font not installed");
        return;
    }
    state.SetLabel(std::filesystem::path(path).filename().string());
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> bytes;
        ReadWholeFile(path, bytes);
        size = bytes.size();
        benchmark::DoNotOptimize(Walk(std::move(bytes)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_Type1FileRead)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_T1disasm(benchmark::State& state)
{
    const char* path = kFonts[state.range(0)];
    if (!std::filesystem::exists(path) || std::system("command -v t1disasm >/dev/null 2>&1") != 0) {
        state.SkipWithError("font or t1disasm not installed");
        return;
    }
    state.SetLabel(std::filesystem::path(path).filename().string());
    const std::string command = std::string("t1disasm '") + path + "' > /dev/null";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * std::filesystem::file_size(path)));
}
BENCHMARK(BM_T1disasm)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
