/*
 * Passes the EPS dialogs' folder memory and messages on to the program's shared helpers.
 */
#include "app/epsfiles.h"

#include "app/msgbox.h"
#include "app/placement.h"
#include "app/strings.h"

namespace morvane {

std::string CAppEpsFiles::RememberedFolder(std::string_view key) { return GetRememberedFolder(key); }

// The qualifier reaches the free function; without it the member would call itself endlessly.
void CAppEpsFiles::RememberFolder(std::string_view path, std::string_view key) { morvane::RememberFolder(path, key); }

void CAppEpsFiles::ShowMessage(const std::string& text)
{
    MsgBoxCaptionId(m_parent, text, IDS_PROGRAM, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace morvane
