#include "app/truetyperoad.h"

namespace morvane {

IoStatus ImportTrueTypeFont(const std::string&, std::unique_ptr<CDocumentFont>&, ProgressCallback*)
{
    return IoStatus::Failure("TrueType import is not available in this build");
}

IoStatus ExportTrueTypeFont(const std::string&, const CFontObject&, ProgressCallback*)
{
    return IoStatus::Failure("TrueType export is not available in this build");
}

}  // namespace morvane
