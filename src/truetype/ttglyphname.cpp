/*
 * Gives glyphs their names, from Unicode values, from standard Macintosh indices or from text of
 * their own. A TTGlyphName holds an own text and an index; GetName prefers the text when it is not
 * empty, so the setters here reset whichever of the two they do not set.
 */
#include "truetype/ttglyphname.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace morvane {

namespace {

struct AglName {
    uint16_t code;
    const char* name;
};

#include "truetype/ttaglnames_data.inc"

}  // namespace

std::string GlyphNameOfUnicode(uint32_t code)
{
    const AglName* end = kAglNames + std::size(kAglNames);
    // The search needs kAglNames in ascending order of code. A value it lacks is spelled in hex,
    // so 0x1F600 gives "u1F600".
    const AglName* at = std::lower_bound(kAglNames, end, code, [](const AglName& a, uint32_t c) { return a.code < c; });
    if (at != end && at->code == code) return at->name;
    char text[16];
    std::snprintf(text, sizeof text, code <= 0xFFFF ? "uni%04X" : "u%X", static_cast<unsigned>(code));
    return text;
}

int FindStandardMacGlyphName(const char* name)
{
    static const std::unordered_map<std::string_view, int> index = [] {
        std::unordered_map<std::string_view, int> m;
        // The keys are views, so the standard names must outlive this static map. If a name
        // occurred twice, emplace would keep the lower index.
        for (int i = 0; i < 258; ++i) m.emplace(StandardMacGlyphName(i), i);
        return m;
    }();
    if (!name) return -1;
    const auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

const char* TTGlyphName::SetName(const char* text)
{
    // Null or empty text leaves no own name, and the call then returns ".notdef".
    own_ = text ? text : "";
    index_ = -1;
    return GetName();
}

void TTGlyphName::SetPascalName(const uint8_t* bytes, size_t count)
{
    own_.assign(reinterpret_cast<const char*>(bytes), count);
    // A zero byte ends the name, as it would a C string.
    own_.resize(std::strlen(own_.c_str()));
    index_ = -1;
}

const char* TTGlyphName::SetStandardIndex(int index)
{
    const char* name = StandardMacGlyphName(index);
    if (!name) return nullptr;
    // Without this GetName would go on returning the old own name.
    own_.clear();
    index_ = static_cast<int16_t>(index);
    return name;
}

const char* TTGlyphName::GetName() const
{
    if (!own_.empty()) return own_.c_str();
    const char* standard = StandardMacGlyphName(index_);
    return standard ? standard : ".notdef";
}

}  // namespace morvane
