#include "app/truetyperoad.h"

namespace morvane {

IoStatus ImportTrueTypeFont(const std::string&, CFontObject&, ProgressCallback*)
{
    return IoStatus::Failure("TrueType import is not available in this build");
}

IoStatus ExportTrueTypeFont(const std::string&, CFontObject&, ProgressCallback*, int32_t)
{
    return IoStatus::Failure("TrueType export is not available in this build");
}

}  // namespace morvane
