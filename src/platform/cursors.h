#pragma once
// The program's cursors, drawn for Morvane: a cursor id of the program's
// resources gives a cross-hair pointer with a small mark telling the tool
// apart; the system ids give Qt's standard shapes.

#include <cstdint>

#include <QCursor>

namespace morvane {

enum : uint32_t {
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
};

// The cursor of an id; the same id always gives the same cursor.
QCursor LoadMorvaneCursor(uint32_t id);

// Shows the wait cursor over the whole program while it lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

}  // namespace morvane
