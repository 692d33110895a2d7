#include "app/truetyperoad.h"

#include "app/document.h"
#include "ttconvert/ttimport.h"

namespace morvane {

IoStatus ImportTrueTypeFont(const std::string& path, std::unique_ptr<CDocumentFont>& font, ProgressCallback* progress)
{
    CTrueTypeImporter importer(path);
    importer.SetFontFactory([] { return std::make_unique<CDocumentFont>(1); });
    std::unique_ptr<CFontObject> built;
    const int32_t result = importer.Import(built, progress, TTIMPORT_DOCUMENT);
    IoStatus status = importer.Status();
    importer.Close();
    if (result == TTIMPORT_OK && built) {
        font.reset(static_cast<CDocumentFont*>(built.release()));
        return IoStatus::Success();
    }
    if (result == TTIMPORT_STOPPED)
        return IoStatus::Failure("reading was cancelled", -1, kProgressCancel);
    if (status.Ok())
        status = IoStatus::Failure("the file is not a TrueType font that can be read");
    return status;
}

IoStatus ExportTrueTypeFont(const std::string&, const CFontObject&, ProgressCallback*)
{
    return IoStatus::Failure("TrueType export is not available in this build");
}

}  // namespace morvane
