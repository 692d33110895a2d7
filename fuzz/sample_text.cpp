// The metrics window's sample-text lines: read, written one per line, read
// again; the second read gives the same lines, none empty or over 1023 bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "metricswindow/metricswindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace morvane;
    const std::vector<std::string> lines =
        ParseSampleTextLines(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written;
    for (const std::string& line : lines) {
        if (line.empty() || line.size() > kSampleTextLineLength || line.find('\n') != std::string::npos)
            std::abort();
        written += line + "\n";
    }
    if (ParseSampleTextLines(written) != lines)
        std::abort();
    return 0;
}
