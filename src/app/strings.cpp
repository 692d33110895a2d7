/*
 * Supplies the texts of the program by id and fills in their placeholders. LoadString searches its
 * own table first, then asks the glyph tools and last the metrics window, so callers need not know
 * which part owns an id. ReplaceArg works on the text that comes back, one placeholder a call; a
 * text with %1 and %2 takes two calls, one on the result of the other.
 */
#include "app/strings.h"

#include <map>

#include "editor/tools/glyphtool.h"
#include "metricswindow/metricsstringpane.h"

namespace morvane {

// The result is a string of its own, so a caller may change it without touching the table.
std::string LoadString(uint32_t id)
{
    // Built once, at the first call, and kept for the program's life. A map holds one text for an
    // id, so an id listed twice would lose one of its texts without an error. The placeholders are
    // an agreement with the code that uses the text: %1 and %2 suit ReplaceArg, while %s, %d and
    // %u have the printf form and the print date the strftime form. The question about replacing
    // metrics files has no break before its %1, so the value has to begin with its own.
    static const std::map<uint32_t, const char*> kTable = {
        {IDS_OK, "Ok"},
        {IDS_CANCEL, "Cancel"},
        {IDS_ABORT, "&Abort"},
        {IDS_RETRY, "&Retry"},
        {IDS_IGNORE, "&Ignore"},
        {IDS_YES, "&Yes"},
        {IDS_NO, "&No"},
        {IDS_CHART_TITLE, "Font - %s"},
        {IDS_CHART_SYMBOL, "Symbol: %s"},
        {IDS_CHART_DELETE_QUESTION, "Are you sure to delete %d selected symbol(s)?"},
        {IDS_CHART_NAME_CONFLICT,
         "You have dropped symbols at the places used by the symbols with names listed below"},
        {IDS_CHART_IMPORTED_ENCODING, "Imported"},
        {IDS_CHART_PROMPT, "Use left mouse button to select one or more characters"},
        {IDS_CHART_PRINT_TITLE, "Morvane Font Printout"},
        {IDS_CHART_PRINT_BANNER, "MORVANE FONT PRINTOUT"},
        {IDS_CHART_PRINT_PAGE, "Page %u/%u"},
        {IDS_CHART_PRINT_DATE, "%m/%d/%y %I:%M:%S %p"},
        {IDS_PRINTING, "Printing..."},
        {IDS_PRINT_DOCUMENT, "Vantile Document"},
        {IDS_PROGRAM, "Morvane"},
        {IDS_UNKNOWN_EXTENSION, "Unknown file extension.\nDon't know how to handle this type of file."},
        {IDS_PRESS_ESC, "Press ESC to abort"},
        {IDS_CREATE_SYMBOL, "Do you want to create a new symbol?"},
        {IDS_READING_FONT, "Reading font"},
        {IDS_SAVING_FONT, "Saving font"},
        {IDS_STANDARD, "Standard"},
        {IDS_GLYPH, "Glyph"},
        {IDS_METRICS, "Metrics"},
        {IDS_MM_CONVERTED,
         "You have imported a Multiple Master Type 1 font. Morvane cannot edit Multiple Master fonts, so this font "
         "was automatically converted to the single master font.\nPlease, be careful when saving this font."},
        {IDS_SAVE_CHANGES, "Save changes to %1?"},
        {IDS_FONT_FILES, "Font Files"},
        {IDS_ALL_FILES, "All Files (*.*)"},
        {IDS_OPEN, "Open"},
        {IDS_SAVE_AS, "Save As"},
        {IDS_UNTITLED_DOCUMENT, "Untitled"},
        {IDS_IDLE_PROMPT, "For Help, press F1"},
        {IDS_CANNOT_OPEN, "Cannot open %1:\n%2."},
        {IDS_CANNOT_SAVE, "Cannot save %1:\n%2."},
        {IDS_CANNOT_REPLACE, "Cannot save %1:\n%2.\nThe file that was there is unchanged."},
        {IDS_NOT_A_FONT_FILE,
         "Cannot open %1:\nit is not a font file that Morvane opens.\nMorvane opens font documents (.gsd), Type 1 "
         "fonts (.pfb, .pfa, .t1) and TrueType fonts (.ttf)."},
        {IDS_REPLACE_METRICS,
         "Metrics files are already beside the font:%1\nReplace them with the metrics of the saved font?"},
        {IDS_CANNOT_READ_METRICS, "The font %1 was opened, but the metrics file beside it could not be read:\n%2."},
        {IDS_CANNOT_WRITE_METRICS, "The font %1 was saved, but its metrics files could not be written:\n%2."},
        {IDS_HELP_MISSING, "The help page %1 could not be found."},
        {IDS_NO_OUTLINES, "The font %1 has no outlines: its glyphs are embedded bitmaps only, which Morvane cannot "
                          "read, so every glyph is empty.\nNot carried: %2."},
        {IDS_NOT_CARRIED, "The font %1 was opened without these parts, which Morvane cannot carry: %2."},
        {IDS_BITMAPS_LEFT_OUT, "The font %1 holds embedded bitmaps, which Morvane does not edit: only its outlines "
                               "were opened, and a glyph drawn as a bitmap alone is empty. Saving leaves the "
                               "bitmaps out.\nNot carried: %2."},
        {IDS_OPENED_WITH_NOTES, "The font %1 was opened, but not all of it could be read:\n%2."},
        {IDS_SAVED_WITH_NOTES, "The font %1 was saved, but not all of it:\n%2."},
        {IDS_HELP_NO_BROWSER, "No web browser could be started to show the help.\nThe help page is %1."},
        {IDS_FONT_INFO, "Font Info"},
        {IDS_UNTITLED, "Untitled"},
        {IDS_PARSE_INT, "Please enter an integer."},
        {IDS_PARSE_REAL, "Please enter a number."},
        {IDS_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
        {IDS_PARSE_REAL_RANGE, "Please enter a number between %1 and %2."},
        {IDS_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
        {IDS_PARSE_UINT, "Please enter a positive integer."},
    };
    // The table is asked first, so an entry here hides a prompt with the same id in the glyph
    // tools or the metrics window. A new id must differ from theirs.
    auto it = kTable.find(id);
    if (it != kTable.end())
        return it->second;
    // The glyph tools' and the metrics window's prompts are their own.
    if (const char* prompt = ToolPromptText(id))
        return prompt;
    // The last source, so its answer is returned without a test: for an id that nobody knows, the
    // empty text has to come from here.
    return MetricsPromptText(id);
}

// The text is taken by value, so the caller's string stays as it was and the changed copy is
// returned. Without a match the text comes back unaltered.
std::string ReplaceArg(std::string text, std::string_view arg, const std::string& value)
{
    // The search is for plain characters, with no notion of a placeholder: "%1" would also match
    // the start of "%10", and an empty arg is found at 0, which puts the value in front of the
    // text.
    const size_t at = text.find(arg);
    // In "Save changes to %1?" the match is at 16; its two characters give way to the value, so
    // "a.gsd" yields "Save changes to a.gsd?". The value may be shorter or longer than the arg.
    if (at != std::string::npos) text.replace(at, arg.size(), value);
    return text;
}

}  // namespace morvane
