#pragma once
// The program's string table: texts by the ids the windows and dialogs use.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

enum : uint32_t {
    IDS_OK = 1,
    IDS_CANCEL = 2,
    IDS_ABORT = 3,
    IDS_RETRY = 4,
    IDS_IGNORE = 5,
    IDS_YES = 6,
    IDS_NO = 7,
    // The font chart and its printout.
    IDS_CHART_TITLE = 61291,
    IDS_CHART_SYMBOL = 61338,
    IDS_CHART_DELETE_QUESTION = 61331,
    IDS_CHART_NAME_CONFLICT = 61248,
    IDS_CHART_IMPORTED_ENCODING = 61336,
    IDS_CHART_PROMPT = 61326,
    IDS_CHART_PRINT_TITLE = 61328,
    IDS_CHART_PRINT_BANNER = 61329,
    IDS_CHART_PRINT_PAGE = 61330,
    IDS_CHART_PRINT_DATE = 61346,
    IDS_PRINTING = 59298,
    IDS_PRINT_DOCUMENT = 59301,
    IDS_PROGRAM = 61301,
    IDS_UNKNOWN_EXTENSION = 61332,
    IDS_PRESS_ESC = 61264,
    IDS_CREATE_SYMBOL = 61246,
    IDS_READING_FONT = 61267,
    IDS_SAVING_FONT = 61268,
    IDS_STANDARD = 61286,
    IDS_GLYPH = 61290,
    IDS_METRICS = 61295,
    IDS_MM_CONVERTED = 61333,
    IDS_SAVE_CHANGES = 61335,
    IDS_FONT_FILES = 61340,
    IDS_ALL_FILES = 61341,
    IDS_OPEN = 61440,
    IDS_SAVE_AS = 61441,
    IDS_UNTITLED_DOCUMENT = 61443,
    IDS_IDLE_PROMPT = 57345,
    // Reports of failed reads and writes: %1 the file, %2 the reason.
    IDS_CANNOT_OPEN = 61950,
    IDS_CANNOT_SAVE = 61951,
    IDS_CANNOT_READ_METRICS = 61952,
    IDS_CANNOT_WRITE_METRICS = 61953,
    IDS_HELP_MISSING = 61954,
    // What a TrueType font held that the document font cannot: %1 the file,
    // %2 the parts.
    IDS_NO_OUTLINES = 61955,
    IDS_NOT_CARRIED = 61956,
    // Notes on a file that was opened or saved: %1 the file, %2 the notes.
    IDS_OPENED_WITH_NOTES = 61957,
    IDS_SAVED_WITH_NOTES = 61958,
    // %1 the file that was there.
    IDS_CANNOT_REPLACE = 61959,
    // %1 the file that is neither a font document nor a font.
    IDS_NOT_A_FONT_FILE = 61960,
    // %1 the metrics files already beside the font, one a line.
    IDS_REPLACE_METRICS = 61961,
    // %1 the help page.
    IDS_HELP_NO_BROWSER = 61962,
    // A TrueType font with outlines and embedded bitmaps: %1 the file, %2
    // the parts not carried.
    IDS_BITMAPS_LEFT_OUT = 61963,
    IDS_FONT_INFO = 61293,
    IDS_UNTITLED = 59299,
    // The standard validation messages of dialog fields; %1 and %2 stand
    // for the bounds or the length.
    IDS_PARSE_INT = 61712,
    IDS_PARSE_REAL = 61713,
    IDS_PARSE_INT_RANGE = 61714,
    IDS_PARSE_REAL_RANGE = 61715,
    IDS_PARSE_STRING_SIZE = 61716,
    IDS_PARSE_UINT = 61719,
};

// The text of an id (bytes in the Windows ANSI code page); empty for an id
// the table does not have.
std::string LoadString(uint32_t id);

// text with its first arg (such as "%1") replaced by value.
std::string ReplaceArg(std::string text, std::string_view arg, const std::string& value);

}  // namespace morvane
