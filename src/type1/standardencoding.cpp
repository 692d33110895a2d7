/*
 * Translates between character codes and glyph names through one constant table whose index is the
 * code. Going from code to name is a bounds check and a single lookup, while going from name to
 * code searches the same table from the start, so the two directions cannot disagree. Nothing here
 * changes after start-up and no call depends on an earlier one.
 */
#include "type1/standardencoding.h"

#include <array>

namespace morvane {

namespace {

// The number after each row is the code of its first entry, so "AE", second in row 224, has code
// 225. Position alone carries the code: an entry added or dropped would shift all names after it.
constexpr std::array<std::string_view, 256> kStandardEncoding = {
    "", "", "", "", "", "", "", "",  // 0
    "", "", "", "", "", "", "", "",  // 8
    "", "", "", "", "", "", "", "",  // 16
    "", "", "", "", "", "", "", "",  // 24
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",  // 32
    "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",  // 40
    "zero", "one", "two", "three", "four", "five", "six", "seven",  // 48
    "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",  // 56
    "at", "A", "B", "C", "D", "E", "F", "G",  // 64
    "H", "I", "J", "K", "L", "M", "N", "O",  // 72
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 80
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore",  // 88
    "quoteleft", "a", "b", "c", "d", "e", "f", "g",  // 96
    "h", "i", "j", "k", "l", "m", "n", "o",  // 104
    "p", "q", "r", "s", "t", "u", "v", "w",  // 112
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "",  // 120
    "", "", "", "", "", "", "", "",  // 128
    "", "", "", "", "", "", "", "",  // 136
    "", "", "", "", "", "", "", "",  // 144
    "", "", "", "", "", "", "", "",  // 152
    "", "exclamdown", "cent", "sterling", "fraction", "yen", "florin", "section",  // 160
    "currency", "quotesingle", "quotedblleft", "guillemotleft", "guilsinglleft", "guilsinglright", "fi", "fl",  // 168
    "", "endash", "dagger", "daggerdbl", "periodcentered", "", "paragraph", "bullet",  // 176
    "quotesinglbase", "quotedblbase", "quotedblright", "guillemotright", "ellipsis", "perthousand", "", "questiondown",  // 184
    "", "grave", "acute", "circumflex", "tilde", "macron", "breve", "dotaccent",  // 192
    "dieresis", "", "ring", "cedilla", "", "hungarumlaut", "ogonek", "caron",  // 200
    "emdash", "", "", "", "", "", "", "",  // 208
    "", "", "", "", "", "", "", "",  // 216
    "", "AE", "", "ordfeminine", "", "", "", "",  // 224
    "Lslash", "Oslash", "OE", "ordmasculine", "", "", "", "",  // 232
    "", "ae", "", "", "", "dotlessi", "", "",  // 240
    "lslash", "oslash", "oe", "germandbls", "", "", "", "",  // 248
};

}  // namespace

std::string_view StandardEncodingName(int32_t code)
{
    // The range test comes before the cast, since a negative code would turn into a huge index.
    if (code < 0 || code > 255) return {};
    // The view refers to a string literal, so it stays valid for the whole run of the program.
    return kStandardEncoding[static_cast<size_t>(code)];
}

int32_t StandardEncodingCode(std::string_view name)
{
    // An empty name stands for no glyph, so it is answered before the search.
    if (name.empty()) return -1;
    // Compares exactly, including case, and gives the lowest matching code: "A" gives 65, "a"
    // gives 97.
    for (int32_t code = 0; code < 256; ++code)
        if (kStandardEncoding[static_cast<size_t>(code)] == name) return code;
    return -1;
}

}  // namespace morvane
