#pragma once
// The name of a TrueType glyph: an index into the 258 standard Macintosh
// glyph names, or a name of its own.

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

// The standard Macintosh glyph name of index 0 to 257 (the names today's
// tools use), else null.
const char* StandardMacGlyphName(int index);
// The standard index of name, else -1.
int FindStandardMacGlyphName(const char* name);
// The name a glyph of that Unicode value gets when the font names none: the
// Adobe Glyph List name where the list has one, else "uniXXXX" below
// 0x10000 and "uXXXXX" above.
std::string GlyphNameOfUnicode(uint32_t code);

class TTGlyphName {
public:
    TTGlyphName() = default;
    explicit TTGlyphName(int16_t index) : index_(index) {}

    // Makes text the own name (index -1) and returns it.
    const char* SetName(const char* text);
    // The own name from count bytes (a length-prefixed string's body).
    void SetPascalName(const uint8_t* bytes, size_t count);
    // Makes the name standard name index; refuses (null, nothing changed)
    // an index outside 0 to 257.
    const char* SetStandardIndex(int index);
    // The own name when there is one; else the standard name of the index;
    // ".notdef" for any other index.
    const char* GetName() const;
    void FreeName() { own_.clear(); own_.shrink_to_fit(); }
    void Assign(const TTGlyphName& other)
    {
        index_ = other.index_;
        own_ = other.own_;
    }

    int16_t Index() const { return index_; }
    // The post writer numbers the own names it writes (258 and up).
    void SetIndex(int16_t index) { index_ = index; }
    bool HasOwnName() const { return !own_.empty(); }

private:
    int16_t index_ = -1;
    std::string own_;
};

}  // namespace morvane
