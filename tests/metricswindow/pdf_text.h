#pragma once
// The text of printed PDFs through Ghostscript's text extraction, words
// apart by single blanks.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace morvane::test {

inline bool HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

inline std::string BlanksApart(const std::string& text) { return std::regex_replace(text, std::regex("[ \\t]+"), " "); }

// The text of each page; empty when Ghostscript failed.
inline std::vector<std::string> PageTexts(const std::string& pdf, const std::string& folder)
{
    const std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile='" + folder +
                                "/page%03d.txt' '" + pdf + "' >/dev/null 2>&1";
    std::vector<std::string> pages;
    if (std::system(command.c_str()) != 0)
        return pages;
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/page%03d.txt", i);
        std::ifstream in(folder + name);
        if (!in)
            break;
        std::stringstream s;
        s << in.rdbuf();
        pages.push_back(BlanksApart(s.str()));
    }
    return pages;
}

// All pages' text.
inline std::string PdfText(const std::string& pdf, const std::string& folder)
{
    std::string all;
    for (const std::string& page : PageTexts(pdf, folder))
        all += page;
    return all;
}

}  // namespace morvane::test
