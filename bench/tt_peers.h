#pragma once
// Peers of the TrueType benchmarks, timed in the same run: fontTools (its
// own time for the work, without the interpreter's start-up) and FreeType's
// ftlint (the whole process).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace morvane::bench {

inline std::string SystemFont(const char* family, const char* file)
{
    return std::string("/usr/share/fonts/truetype/") + family + "/" + file;
}

// Seconds a fontTools snippet reports for its work on the font at path:
// the snippet sees `f` (the path) and leaves its seconds in `t`.
inline double FontToolsSeconds(const std::string& path, const std::string& snippet)
{
    const std::string cmd = "/usr/bin/python3 -c '"
                            "import time, io, sys\n"
                            "from fontTools.ttLib import TTFont\n"
                            "f = sys.argv[1]\n" +
                            snippet + "\nprint(t)' '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[64] = {};
    const bool got = std::fgets(buf, sizeof buf, p) != nullptr;
    const int rc = pclose(p);
    return got && rc == 0 ? std::atof(buf) : -1;
}

// fontTools loading the font at path and expanding every glyph (composites
// resolved into points).
inline double FontToolsLoadExpandSeconds(const std::string& path)
{
    return FontToolsSeconds(path,
                            "s = time.perf_counter()\n"
                            "font = TTFont(f)\n"
                            "glyf = font[\"glyf\"]\n"
                            "n = sum(len(glyf[g].getCoordinates(glyf)[0]) for g in font.getGlyphOrder())\n"
                            "t = time.perf_counter() - s");
}

// Wall-clock seconds of a shell command; negative when it fails.
inline double CommandSeconds(const std::string& cmd)
{
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
    const auto end = std::chrono::steady_clock::now();
    return rc == 0 ? std::chrono::duration<double>(end - start).count() : -1;
}

// Runs a peer once per iteration with manual timing; skips when it fails.
template <class F>
void RunPeer(benchmark::State& state, F seconds)
{
    for (auto _ : state) {
        const double s = seconds();
        if (s < 0) {
            state.SkipWithError("peer not available");
            return;
        }
        state.SetIterationTime(s);
    }
}

}  // namespace morvane::bench
