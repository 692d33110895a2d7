#pragma once
// The program's string table: texts by the ids the windows and dialogs use.

#include <cstdint>
#include <string>

namespace morvane {

enum : uint32_t {
    IDS_OK = 1,
    IDS_CANCEL = 2,
    IDS_ABORT = 3,
    IDS_RETRY = 4,
    IDS_IGNORE = 5,
    IDS_YES = 6,
    IDS_NO = 7,
    IDS_PROGRAM = 61301,
    IDS_UNKNOWN_EXTENSION = 61332,
    IDS_PRESS_ESC = 61264,
};

// The text of an id (bytes in the Windows ANSI code page); empty for an id
// the table does not have.
std::string LoadString(uint32_t id);

}  // namespace morvane
