#pragma once
// Small routines shared by the metrics files: short face and menu names,
// texts cut at a word break for fixed fields, Fixed 16.16 numbers, and
// finding a companion file whatever the case of its name.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace morvane {

class CEncodingVector;

// The encoding file of Windows ANSI. A metrics file of the ANSI character
// set gives its codes in Windows ANSI, as Windows re-encodes a text font to
// that set, whatever encoding the font has.
constexpr int32_t kWindowsAnsiEncoding = 8;

// True when a metrics file with that Windows character set (0 ANSI) names
// the codes of a font of that encoding in Windows ANSI: an ANSI file of a
// text font, one whose encoding has at least half of the Latin letters at
// their ASCII codes. A symbol font (Symbol, Dingbats) keeps its own codes
// even where its file declares the ANSI set.
bool CodesAreWindowsAnsi(int32_t windowsCharSet, const CEncodingVector& fontCodes);

// The codes that a metrics file of a font of that encoding kind uses: Windows
// ANSI for kinds 1 and 2, the font's own vector for kind 0, else the
// encoding file of that id. False when the encoding file is not there (the
// vector then holds placeholder names, or the own vector for kind 0).
bool LoadMetricsFileCodes(int32_t encodingKind, const CEncodingVector* own, CEncodingVector& out);

// The glyph a Windows ANSI code stands for in a font without the glyph the
// encoding file names there: the no-break space (uni00A0) is the space and
// the soft hyphen (uni00AD) the hyphen. Null for any other name.
const char* AnsiStandIn(const char* name);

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

// The whole file at path, or why it cannot be read (result code 4, as every
// metrics reader gives for a file it cannot read).
IoStatus ReadMetricsFileBytes(const char* path, std::vector<uint8_t>& out);
// Writes the bytes to path through the safe save; a failure has result
// code 4, as every metrics writer gives for a file it cannot write.
IoStatus WriteMetricsFileBytes(const char* path, std::span<const uint8_t> bytes);
IoStatus WriteMetricsFileText(const char* path, std::string_view text);

// 1 when FindFileAnyCase finds a regular file, else 0.
int FileExists(const char* path);

}  // namespace morvane
