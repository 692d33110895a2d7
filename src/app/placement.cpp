/*
 * Ties window placement and remembered folders to the application's profile, and hands the
 * keyboard on when a window is hidden. Without a profile no folder is stored, and reading one
 * gives an empty string.
 */
#include "app/placement.h"

#include <filesystem>
#include <string>

#include <QWidget>

#include "app/appprofile.h"
#include "model/profile.h"

namespace morvane {

void LoadWindowPlacement(QWidget* window, std::string_view section, std::string_view prefix, uint32_t flags)
{
    LoadWindowPlacement(AppProfile(), window, section, prefix, flags);
}

void SaveWindowPlacement(QWidget* window, std::string_view section, std::string_view prefix, uint32_t flags)
{
    SaveWindowPlacement(AppProfile(), window, section, prefix, flags);
}

std::string GetRememberedFolder(std::string_view key)
{
    IProfile* profile = AppProfile();
    if (profile == nullptr)
        return {};
    return profile->GetString("Directories", key, "");
}

void RememberFolder(std::string_view path, std::string_view key)
{
    IProfile* profile = AppProfile();
    if (profile == nullptr || path.empty())
        return;
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        full = std::filesystem::path(path);
    // The last component is dropped as the file name: "/home/a/../b/x.ttf" gives "/home/b/". The
    // root already ends in a slash and gets no second one.
    std::string folder = full.lexically_normal().parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    profile->WriteString("Directories", key, folder);
}

bool HideHandingKeyboardTo(QWidget& window, QWidget& back)
{
    // Asked before hiding, because a hidden window is no longer the active one.
    const bool hadKeyboard = window.isActiveWindow();
    window.hide();
    if (hadKeyboard) {
        back.raise();
        back.activateWindow();
    }
    return hadKeyboard;
}

}  // namespace morvane
