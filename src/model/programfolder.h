#pragma once
// The program folder: the folder of the running executable, where the
// encoding files, the kerning pair lists, the sample text list and the
// quick-save metrics file live.

#include <string>
#include <string_view>

namespace morvane {

// The folder, ending in '/', or empty when it is not known (files are then
// looked for relative to the current folder). Set once at start-up.
extern std::string g_ProgramFolder;

// The folder part of an executable's path: up to and including its last '/',
// or empty when the path has none.
std::string FolderOfModulePath(std::string_view modulePath);

// Sets g_ProgramFolder from the running executable (/proc/self/exe); empty
// when that cannot be read.
void InitProgramFolder();

// Sets g_ProgramFolder to the given folder, adding the closing '/' when it is
// missing (an empty folder stays empty).
void SetProgramFolder(std::string_view folder);

}  // namespace morvane
