#pragma once
// Small routines shared by the metrics files: short face and menu names,
// texts cut at a word break for fixed fields, Fixed 16.16 numbers, and
// finding a companion file whatever the case of its name.

#include <cstdint>
#include <filesystem>
#include <string>

namespace morvane {

class CEncodingVector;

// The encoding file of Windows ANSI. A metrics file of a font with the
// standard encoding gives its codes in Windows ANSI, as Windows re-encodes
// such a font; a font with an encoding of its own keeps its codes.
constexpr int32_t kWindowsAnsiEncoding = 8;

// True when a metrics file with that Windows character set (0 ANSI) names
// the codes of a font of that encoding kind (1 and 2 standard) in Windows
// ANSI.
bool CodesAreWindowsAnsi(int32_t windowsCharSet, int32_t encodingKind);

// The codes that a metrics file of a font of that encoding kind uses: Windows
// ANSI for kinds 1 and 2, the font's own vector for kind 0, else the
// encoding file of that id. False when the encoding file is not there (the
// vector then holds placeholder names, or the own vector for kind 0).
bool LoadMetricsFileCodes(int32_t encodingKind, const CEncodingVector* own, CEncodingVector& out);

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
