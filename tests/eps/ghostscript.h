#pragma once
// Running Ghostscript from the EPS tests: a scratch folder, a command's
// output, and the 1-bit images of its pbmraw device.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace morvane::testing {

inline bool HaveGhostscript() { return std::system("gs --version > /dev/null 2>&1") == 0; }

// A fresh folder, removed with the object.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag)
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("morvane_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // MORVANE_KEEP_SCRATCH keeps the files for a look after a failure.
    ~ScratchFolder()
    {
        if (!std::getenv("MORVANE_KEEP_SCRATCH")) std::filesystem::remove_all(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Everything the command writes to its standard output and error.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 1-bit image, true for black.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<bool> black;

    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && black[y * width + x]; }
    // True when some pixel within one pixel of (x, y) (itself included) has the colour.
    bool NearColour(int x, int y, bool colour) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= width || py >= height) {
                    if (!colour) return true;  // outside the page is white
                    continue;
                }
                if (black[py * width + px] == colour) return true;
            }
        return false;
    }
};

// Reads a P4 (pbmraw) file; an empty bitmap when it is not one.
inline Bitmap ReadPbm(const std::string& path)
{
    const std::string bytes = ReadText(path);
    Bitmap b;
    size_t pos = 0;
    auto skip = [&] {
        for (;;) {
            while (pos < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
            if (pos < bytes.size() && bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
                continue;
            }
            return;
        }
    };
    auto number = [&] {
        skip();
        int v = 0;
        while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos]))) v = v * 10 + (bytes[pos++] - '0');
        return v;
    };
    if (bytes.compare(0, 2, "P4") != 0) return b;
    pos = 2;
    const int w = number(), h = number();
    ++pos;  // the one white-space byte before the raster
    const size_t row = static_cast<size_t>(w + 7) / 8;
    if (w <= 0 || h <= 0 || bytes.size() < pos + row * static_cast<size_t>(h)) return b;
    b.width = w;
    b.height = h;
    b.black.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.black[y * w + x] = (static_cast<unsigned char>(bytes[pos + y * row + x / 8]) >> (7 - x % 8)) & 1;
    return b;
}

// How two renderings of one shape differ: pixels of different colour, and
// the black pixels of either image farther than one pixel from any black
// pixel of the other (a real difference, not an edge moved by rounding; a
// narrow white wedge may lose more than one pixel at its tip when both of
// its edges move by one).
struct BitmapDifference {
    int differing = 0;
    int beyondEdges = 0;
    int blackA = 0;
    int blackB = 0;
};

inline BitmapDifference CompareBitmaps(const Bitmap& a, const Bitmap& b)
{
    BitmapDifference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const bool pa = a.At(x, y), pb = b.At(x, y);
            d.blackA += pa;
            d.blackB += pb;
            if (pa == pb) continue;
            ++d.differing;
            if (pa ? !b.NearColour(x, y, true) : !a.NearColour(x, y, true)) ++d.beyondEdges;
        }
    return d;
}

}  // namespace morvane::testing
