#include "app/strings.h"

#include <map>

namespace morvane {

std::string LoadString(uint32_t id)
{
    static const std::map<uint32_t, const char*> kTable = {
        {IDS_OK, "Ok"},
        {IDS_CANCEL, "Cancel"},
        {IDS_ABORT, "&Abort"},
        {IDS_RETRY, "&Retry"},
        {IDS_IGNORE, "&Ignore"},
        {IDS_YES, "&Yes"},
        {IDS_NO, "&No"},
        {IDS_PROGRAM, "Morvane"},
        {IDS_UNKNOWN_EXTENSION, "Unknown file extension.\nDon't know how to handle this type of file."},
        {IDS_PRESS_ESC, "Press ESC to abort"},
        {IDS_FONT_INFO, "Font Info"},
        {IDS_UNTITLED, "Untitled"},
        {IDS_PARSE_INT, "Please enter an integer."},
        {IDS_PARSE_REAL, "Please enter a number."},
        {IDS_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
        {IDS_PARSE_REAL_RANGE, "Please enter a number between %1 and %2."},
        {IDS_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
        {IDS_PARSE_UINT, "Please enter a positive integer."},
    };
    auto it = kTable.find(id);
    return it != kTable.end() ? it->second : std::string();
}

}  // namespace morvane
