#pragma once
// A printed PDF read back through Ghostscript, for the printout tests: its
// page rendered as grey levels, and its text.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "model/viewmapping.h"

namespace morvane {

// A page rendered by Ghostscript: grey levels, rows top-down.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool Ink(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] < 128; }
};

inline bool HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

// The first page of a PDF at the given resolution.
inline bool RenderPdf(const std::string& pdf, int dpi, GreyPage& page)
{
    const std::string out = pdf + ".pgm";
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=pgmraw -r" +
                                std::to_string(dpi) + " -sOutputFile='" + out + "' '" + pdf + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(out, std::ios::binary);
    // "P5", width, height and the largest value, with comment lines between.
    std::string fields[4];
    for (std::string& field : fields) {
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 20, '\n');
        in >> field;
    }
    in.get();
    const std::string& magic = fields[0];
    page.width = std::atoi(fields[1].c_str());
    page.height = std::atoi(fields[2].c_str());
    const int maxValue = std::atoi(fields[3].c_str());
    if (magic != "P5" || page.width <= 0 || page.height <= 0 || maxValue != 255)
        return false;
    page.pixels.resize(static_cast<size_t>(page.width) * page.height);
    in.read(reinterpret_cast<char*>(page.pixels.data()), static_cast<std::streamsize>(page.pixels.size()));
    return static_cast<bool>(in);
}

// The rendered pixels' box of ink within an area (the whole page by
// default); empty when there is none.
inline IntRect InkBox(const GreyPage& page, IntRect area = IntRect{0, 0, 1 << 30, 1 << 30})
{
    area = IntRect{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, page.width),
                   std::min(area.bottom, page.height)};
    IntRect box{page.width, page.height, 0, 0};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (page.Ink(x, y))
                box = IntRect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                              std::max(box.bottom, y + 1)};
    return box.left < box.right ? box : IntRect{};
}

// The text of a PDF through Ghostscript, words apart with blanks; empty when
// it cannot be read.
inline std::string PdfText(const std::string& path)
{
    const std::string command =
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    for (char& ch : out)
        if (ch == '\t')
            ch = ' ';
    return out;
}

}  // namespace morvane
