#pragma once
// Shared by the Type 1 tests: the installed fonts they read, the outside
// tools they compare with, and a scratch folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace morvane::t1test {

namespace fs = std::filesystem;

inline const std::string kLmr10 = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
inline const std::string kNimbusSans = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
inline const std::string kQplr = "/usr/share/texmf/fonts/type1/public/tex-gyre/qplr.pfb";
inline const std::string kOracle = MORVANE_TEST_DATA "/../type1/t1oracle.py";

// groff's Euro font, a PFA with a hexadecimal eexec part.
inline std::string FreeEuroPath()
{
    const fs::path root = "/usr/share/groff";
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return {};
    for (const auto& version : fs::directory_iterator(root, ec)) {
        const fs::path p = version.path() / "font" / "devps" / "freeeuro.pfa";
        if (fs::exists(p, ec)) return p.string();
    }
    return {};
}

inline bool HaveCommand(const std::string& check) { return std::system(("{ " + check + "; } >/dev/null 2>&1").c_str()) == 0; }
inline bool HaveFontTools() { return HaveCommand("/usr/bin/python3 -c 'import fontTools'"); }
inline bool HaveT1Utils() { return HaveCommand("command -v t1disasm && command -v t1ascii && command -v t1binary && command -v t1asm"); }

// The standard output of a shell command; ok is false when it failed.
inline std::string RunCommand(const std::string& command, bool& ok)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ok = pclose(pipe) == 0;
    return out;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->name()) : std::string("x");
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = fs::temp_directory_path() / ("morvane_t1_" + std::to_string(getpid()) + "_" + name);
        fs::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

inline std::string Quote(const std::string& path) { return "'" + path + "'"; }

}  // namespace morvane::t1test
