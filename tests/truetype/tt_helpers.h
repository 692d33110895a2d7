#pragma once
// Shared pieces of the TrueType table tests: the installed fonts, running
// the fontTools oracle and outside tools, and temporary files.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/safesave.h"

namespace morvane::tttest {

// Every TrueType font of the three Debian packages the tests use.
inline std::vector<std::string> InstalledFonts()
{
    std::vector<std::string> fonts;
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
                            "/usr/share/fonts/truetype/freefont"}) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".ttf") fonts.push_back(e.path().string());
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

// The fonts a slow check (one that writes or decodes every glyph) runs on
// under the sanitizers: every `every`-th installed font, which takes each
// package and several styles; all of them when MORVANE_TT_FULL_SWEEP is set
// (a release build run by hand).
inline bool FullSweep() { return std::getenv("MORVANE_TT_FULL_SWEEP") != nullptr; }
inline std::vector<std::string> SampledFonts(size_t every = 3)
{
    std::vector<std::string> all = InstalledFonts();
    if (FullSweep()) return all;
    std::vector<std::string> some;
    for (size_t i = 0; i < all.size(); i += every) some.push_back(all[i]);
    return some;
}

inline std::string FontPath(const char* family, const char* file)
{
    return std::string("/usr/share/fonts/truetype/") + family + "/" + file;
}

inline bool HaveFile(const std::string& path) { return std::filesystem::exists(path); }

inline std::string Python()
{
    return HaveFile("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline bool HaveFontTools()
{
    static const bool have = std::system((Python() + " -c 'import fontTools' >/dev/null 2>&1").c_str()) == 0;
    return have;
}

// Runs a shell command and returns its standard output; the exit status in
// *status.
inline std::string RunCommand(const std::string& cmd, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The oracle's lines for each font: font path -> lines after its "font" line.
inline std::map<std::string, std::vector<std::string>> RunOracle(const std::string& cmd,
                                                                 const std::vector<std::string>& fonts)
{
    std::string line = Python() + " " + Quote(MORVANE_TT_ORACLE) + " " + cmd;
    for (const std::string& f : fonts) line += " " + Quote(f);
    const std::string out = RunCommand(line + " 2>&1");
    std::map<std::string, std::vector<std::string>> result;
    std::istringstream in(out);
    std::string l, current;
    bool ended = false;
    while (std::getline(in, l)) {
        if (l == "end") {
            ended = true;
            continue;
        }
        if (l.rfind("font ", 0) == 0) {
            current = l.substr(5);
            result[current];
        } else if (!current.empty()) {
            result[current].push_back(l);
        }
    }
    EXPECT_TRUE(ended) << "the fontTools oracle did not finish:\n" << out.substr(0, 2000);
    return result;
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "morvane-tt-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A small font built by fontTools (tt_oracle.py fixture KIND) in dir; its path.
inline std::string BuildFixture(const TempDir& dir, const std::string& kind)
{
    const std::string path = dir.File(kind + ".ttf");
    RunCommand(Python() + " " + Quote(MORVANE_TT_ORACLE) + " fixture " + kind + " " + Quote(path));
    return path;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

}  // namespace morvane::tttest
