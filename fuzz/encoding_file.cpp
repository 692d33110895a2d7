// Reads arbitrary bytes as an encoding file: the header of its first line and
// the name/code pairs after it. Every code must end with a name, and a name
// must name one code only.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "model/encoding.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    int32_t id = 0;
    OwnedString name;
    if (ParseEncodingHeader(text, id, name) && name.Get()) {
        size_t n = std::strlen(name.Get());
        if (n > static_cast<size_t>(kEncodingHeaderMaxChars) || static_cast<unsigned char>(name.Get()[0]) <= 32)
            std::abort();
    }

    CEncodingVector v;
    v.LoadText(text);
    std::unordered_set<std::string_view> seen;
    for (int32_t code = 0; code < CEncodingVector::kCodes; ++code) {
        const char* n = v.NameAt(code);
        if (!n || std::strlen(n) > static_cast<size_t>(kEncodingMaxGlyphName)) std::abort();
        if (!seen.insert(n).second) std::abort();
    }
    int32_t found = -1;
    if (!v.FindName(v.NameAt(static_cast<int32_t>(size % 256)), found) || found != static_cast<int32_t>(size % 256))
        std::abort();
    CEncodingVector copy;
    if (!copy.CopyFrom(&v)) std::abort();
    return 0;
}
