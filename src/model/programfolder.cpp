/*
 * Holds the program folder and sets it from the running executable or from a given path, ending in
 * '/' unless empty.
 */
#include "model/programfolder.h"

#include <filesystem>
#include <system_error>

namespace morvane {

std::string g_ProgramFolder;

std::string FolderOfModulePath(std::string_view modulePath)
{
    size_t slash = modulePath.rfind('/');
    if (slash == std::string_view::npos) return std::string();
    return std::string(modulePath.substr(0, slash + 1));
}

void InitProgramFolder()
{
    std::error_code ec;
    // With ec passed, a failed read is reported there instead of thrown, and the folder becomes
    // empty.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    g_ProgramFolder = ec ? std::string() : FolderOfModulePath(exe.string());
}

void SetProgramFolder(std::string_view folder)
{
    g_ProgramFolder.assign(folder);
    if (!g_ProgramFolder.empty() && g_ProgramFolder.back() != '/') g_ProgramFolder.push_back('/');
}

}  // namespace morvane
