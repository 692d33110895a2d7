#include "app/truetyperoad.h"

#include "app/document.h"
#include "model/options.h"
#include "ttconvert/ttexport.h"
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

IoStatus ExportTrueTypeFont(const std::string& path, const CFontObject& font, ProgressCallback* progress)
{
    CTrueTypeExporter exporter(path);
    const int32_t result = exporter.Export(font, progress, TrueTypeExportFlags(g_Options));
    if (result == TTE_OK)
        return IoStatus::Success();
    if (result == TTE_CANCELLED)
        return IoStatus::Failure("saving was cancelled", -1, kProgressCancel);
    IoStatus status = exporter.Status();
    if (status.Ok())
        status = IoStatus::Failure("the TrueType file could not be written");
    return status;
}

}  // namespace morvane
