#pragma once
// Real fonts in the hint tests: glyph outlines read through fontTools into
// one-master quadratic glyphs, fixture fonts built from a real font with our
// control values, font program, pre-program and glyph programs, and ftlint's
// report on them.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ttconvert/hint_helpers.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/tools_helpers.h"

namespace morvane::testing {

struct DumpedGlyph {
    std::string name;
    std::unique_ptr<CGlyph> glyph;
    bool composite = false;
};

// The glyphs of the font with these names (composites flattened).
inline std::vector<DumpedGlyph> DumpGlyphs(const std::string& font, const std::vector<std::string>& names,
                                           int32_t& upm)
{
    std::string command = FixtureScript() + " dump " + font;
    for (const std::string& name : names) command += " " + name;
    std::istringstream in(RunCommand(command + " 2>/dev/null"));
    std::vector<DumpedGlyph> glyphs;
    std::string word, name;
    if (!(in >> word >> upm)) return glyphs;
    int32_t advance, count, composite;
    while (in >> word >> name >> advance >> count >> composite) {
        std::vector<TestContour> contours;
        for (int32_t i = 0; i < count; ++i) {
            int32_t x, y, on, start;
            in >> x >> y >> on >> start;
            if (start || contours.empty()) contours.emplace_back();
            contours.back().push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), on != 0});
        }
        glyphs.push_back({name, MakeQuadGlyph(contours, static_cast<int16_t>(advance)), composite != 0});
    }
    return glyphs;
}

// A scratch folder removed with the object.
struct ScratchDir {
    explicit ScratchDir(const std::string& tag)
        : path(std::filesystem::temp_directory_path() / ("morvane_" + tag + "_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// The font cut down to the glyphs of the programs (name, instruction bytes),
// with the compiler's font-wide programs, control values and maxp limits.
inline std::filesystem::path BuildFixtureFont(const std::string& font, CHintCompiler& compiler,
                                              const std::vector<std::pair<std::string, std::vector<uint8_t>>>& programs,
                                              const std::filesystem::path& out)
{
    std::ostringstream listing;
    listing << "fpgm " << Hex(compiler.FontProgram()->CopyOut()) << "\n";
    listing << "prep " << Hex(compiler.PreProgram()->CopyOut()) << "\n";
    listing << "cvt";
    for (int16_t v : compiler.ControlValues().Values()) listing << " " << v;
    listing << "\nmaxp " << compiler.functionCount << " " << compiler.stackLimit << " " << compiler.zoneLimit << " "
         << compiler.storageLimit << " " << compiler.largestGlyphProgram << "\n";
    for (const auto& [name, bytes] : programs) listing << "glyph " << name << " " << Hex(bytes) << "\n";
    const std::filesystem::path programsPath = out.string() + ".txt";
    std::ofstream(programsPath) << listing.str();
    RunCommand(FixtureScript() + " build " + font + " " + programsPath.string() + " " + out.string() + " 2>/dev/null");
    return out;
}

// ftlint's reports with pedantic loading at each size, file names left out
// (one shell for all sizes: starting processes from a sanitized test is slow).
inline std::string LintCommand(const std::filesystem::path& font, const std::vector<int32_t>& sizes)
{
    std::string command = "for s in";
    for (int32_t ppem : sizes) command += " " + std::to_string(ppem);
    return command + "; do echo \"== $s\"; ftlint -f 80 $s " + font.string() + "; done 2>&1";
}

inline std::string Lint(const std::filesystem::path& font, const std::vector<int32_t>& sizes)
{
    std::string out = RunCommand(LintCommand(font, sizes));
    for (size_t at; (at = out.find(font.string())) != std::string::npos;) out.erase(at, font.string().size());
    return out;
}

inline int32_t CountOf(const std::string& text, const std::string& word)
{
    int32_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

inline bool HaveFontToolsAndFtlint()
{
    return HaveFontTools() && std::system("command -v ftlint >/dev/null 2>&1") == 0;
}

}  // namespace morvane::testing
