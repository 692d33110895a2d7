/*
 * Gives the metrics tests their scratch folders, byte-exact file access, hand-built snapshots and
 * an independent reading of AFM files to compare with. RunAfmOracle starts a Python script and
 * sorts its line output into one OracleAfm per file; NamedPairs brings a snapshot's kerning into
 * the same map type, so the two can be compared directly. Snapshots are built in order, AddEntry
 * for the glyphs and then AddPair, which looks both names up. The functions are inline because
 * several test sources include them.
 */
#pragma once
// Shared by the metrics-file tests: temporary folders, reading files, the
// fontTools afmLib oracle and snapshots built in code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/status.h"
#include "model/font.h"
#include "model/metricsinfo.h"

namespace morvane::testing {

// Success, or a failure that shows the status's message.
inline ::testing::AssertionResult Succeeded(const IoStatus& s)
{
    if (s.Ok()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "code " << s.code << ": " << s.Message();
}

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        // One counter serves the whole program, since the function is inline. With the process id
        // it gives each folder its own name, within a run and between runs at the same time.
        static int serial = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("morvane-metrics-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code form does not throw on a file system error; an exception leaving a
        // destructor would end the process.
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& p)
{
    // Binary mode keeps "\r\n" as it is on disk, which the golden texts rely on. A file that
    // cannot be opened reads as "".
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::filesystem::path& p, const std::string& text)
{
    // The stream is a temporary, so the file is flushed and closed before the function returns.
    std::ofstream(p, std::ios::binary) << text;
}

inline std::span<const uint8_t> Bytes(const std::string& s)
{
    // A view, not a copy: the string has to outlive the span and stay unchanged.
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// What afmLib read from one file.
struct OracleAfm {
    std::string error;
    std::map<std::string, std::string> attrs;
    std::map<std::string, std::tuple<int, int, int, int, int>> chars;  // width, box
    std::map<std::pair<std::string, std::string>, int> kerning;
};

constexpr const char* kPython = "/usr/bin/python3";

inline bool HaveAfmLib()
{
    // The shell's exit status is 0 only when Python starts and the import succeeds, so a test can
    // ask here before it relies on the oracle.
    return std::system((std::string(kPython) + " -c 'import fontTools.afmLib' 2>/dev/null").c_str()) == 0;
}

// Runs the afmLib dump over the files.
inline std::map<std::string, OracleAfm> RunAfmOracle(const std::vector<std::string>& files)
{
    std::map<std::string, OracleAfm> out;
    std::string cmd = std::string(kPython) + " " MORVANE_TEST_DATA "/afm_oracle.py";
    // The quotes hold a path with blanks together; a path must not contain a single quote itself.
    for (const std::string& f : files) cmd += " '" + f + "'";
    FILE* p = popen(cmd.c_str(), "r");
    // No process gives an empty map, just as a script without output does.
    if (!p) return out;
    std::string all;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) all.append(buffer, n);
    pclose(p);
    std::istringstream lines(all);
    std::string line;
    OracleAfm* cur = nullptr;
    while (std::getline(lines, line)) {
        // A kind letter and its separator are two characters; on anything shorter, substr(2) could
        // throw.
        if (line.size() < 2) continue;
        const char kind = line[0];
        std::istringstream w(line.substr(2));
        if (kind == 'F') {
            // An F line opens a file's record and the lines after it fill that one until the next
            // F. The pointer stays valid as the map grows, because std::map does not move its
            // elements.
            cur = &out[line.substr(2)];
        } else if (!cur) {
            continue;
        } else if (kind == 'E') {
            cur->error = line.substr(2);
        } else if (kind == 'A') {
            std::string key;
            w >> key;
            std::string rest;
            std::getline(w, rest);
            // getline starts at the blank that ended the key. "A FullName Alpha Bold" gives the
            // key "FullName" and the rest " Alpha Bold", from which that one blank is removed.
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            cur->attrs[key] = rest;
        } else if (kind == 'C') {
            std::string name;
            int width, l, b, r, t;
            w >> name >> width >> l >> b >> r >> t;
            cur->chars[name] = {width, l, b, r, t};
        } else if (kind == 'K') {
            std::string left, right;
            int value;
            w >> left >> right >> value;
            cur->kerning[{left, right}] = value;
        }
    }
    return out;
}

// The snapshot's non-zero pairs by names.
inline std::map<std::pair<std::string, std::string>, int> NamedPairs(const CMetricsInfo& info)
{
    std::map<std::pair<std::string, std::string>, int> out;
    for (const CGlyphMetrics& e : info.glyphs) {
        if (!e.name) continue;
        for (int32_t k = 0; k < e.kerning.Count(); ++k) {
            const MetricsKernPair& p = e.kerning.Get(k);
            const CGlyphMetrics* right = info.Entry(p.rightKey);
            // Zero values, unknown right keys and unnamed glyphs are left out, as none of them can
            // be matched by name with a pair in a file.
            if (p.value != 0 && right && right->name) out[{e.name.Get(), right->name.Get()}] = p.value;
        }
    }
    return out;
}

// A snapshot entry.
inline void AddEntry(CMetricsInfo& info, const char* name, int16_t width, ShortBox box = {0, 0, 0, 0})
{
    CGlyphMetrics& e = info.glyphs.emplace_back();
    // Comes before the assignments, so that they have the last word. A null name leaves the entry
    // unnamed, and NamedPairs then skips it.
    e.Reset();
    if (name) e.name = DupTrimmed(name);
    e.width = width;
    e.box = box;
}

inline void AddPair(CMetricsInfo& info, const char* left, const char* right, int32_t value)
{
    int32_t l = -1, r = -1;
    // Both glyphs have to be in the snapshot already. A failed ASSERT leaves this helper only; the
    // calling test runs on with the failure recorded.
    ASSERT_TRUE(info.FindGlyphByName(left, l)) << left;
    ASSERT_TRUE(info.FindGlyphByName(right, r)) << right;
    info.glyphs[static_cast<size_t>(l)].SetKernValue(r, value);
}

// Every .afm (any case) directly in the folders that exist.
inline std::vector<std::string> FilesIn(const std::vector<std::string>& folders, const std::string& extension)
{
    std::vector<std::string> out;
    for (const std::string& f : folders) {
        std::error_code ec;
        // Goes into subfolders too. With the error_code a folder that does not exist yields
        // nothing instead of throwing.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(f, ec)) {
            std::string ext = entry.path().extension().string();
            // The extension passed in has to be lower case with its dot, such as ".afm". The cast
            // matters because tolower is undefined for negative values.
            for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (ext == extension && entry.is_regular_file()) out.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified; sorting makes runs repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// One "Weight" axis from design 200 (master 0) to 800 (the other masters),
// the default weights given.
inline void SetWeightAxis(CFontObject& font, int32_t masters, bool equalDefault)
{
    CDesignSpace& ds = font.designSpace;
    ds.masterCount = masters;
    ds.axisCount = 1;
    ds.axes[0] = std::make_unique<CDesignAxis>("Weight");
    ds.mapPointCounts[0] = 2;
    ds.designMaps[0][0] = {200, 0};
    ds.designMaps[0][1] = {800, 1};
    // Master 0 sits at 0.0, which the map ties to design 200, and the rest at 1.0, design 800.
    // Three masters get 0, 1, 1.
    for (int32_t m = 0; m < masters; ++m) ds.masters[m].coordinates[0] = m == 0 ? 0.0 : 1.0;
    font.fontInfo.defaultWeights = WeightVector::ConstructWithCount(masters);
    if (equalDefault)
        font.fontInfo.defaultWeights.SetEqual();
    else
        font.fontInfo.defaultWeights.SetSingleMaster(0);
}

}  // namespace morvane::testing
