#pragma once
// Small routines shared by the metrics files: short face and menu names,
// texts cut at a word break for fixed fields, Fixed 16.16 numbers, and
// finding a companion file whatever the case of its name.

#include <cstdint>
#include <filesystem>
#include <string>

namespace morvane {

// A name of at most maximum characters (maximum >= 3) such as "GranSBI" from
// "Granola Sans Bold Italic": a name that fits stays as it is; else blanks
// and bytes of 128 and above go, a trailing "M" or "MM" stays at the end, the
// leading letters are kept up to the first capital (or digit) and then the
// capitals, each with a share of the letters after it while room is spare,
// and what room is left is filled from the name.
std::string AbbreviateFontName(const char* name, int32_t maximum);

// At most length characters of text (length <= 255); when the text reaches
// length, cut before its last space or period. Null gives "".
std::string TruncateNameAtBreak(const char* text, int32_t length);

// The value as Fixed 16.16, rounded as ceil(v * 65536 - 0.5), saturated to
// the 32-bit range.
int32_t DoubleToFixed(double value);

// The file at path, else the one in the same folder whose name equals the
// path's name ignoring the case of ASCII letters (a companion ".AFM" beside a
// font); empty when neither exists.
std::filesystem::path FindFileAnyCase(const std::filesystem::path& path);

// 1 when FindFileAnyCase finds a regular file, else 0.
int FileExists(const char* path);

}  // namespace morvane
