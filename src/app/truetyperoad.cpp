/*
 * Runs the TrueType importer and exporter for the document and turns their result codes into an
 * IoStatus. An import also fills a report of what was left behind, from which UncarriedNotice
 * words the message and NoticeNeedsAttention decides how strongly to show it.
 */
#include "app/truetyperoad.h"

#include "app/document.h"
#include "app/strings.h"
#include "model/options.h"
#include "ttconvert/ttexport.h"
#include "ttconvert/ttimport.h"

namespace morvane {

IoStatus ImportTrueTypeFont(const std::string& path, std::unique_ptr<CDocumentFont>& font, ProgressCallback* progress,
                            TrueTypeImportReport* report)
{
    CTrueTypeImporter importer(path);
    importer.SetFontFactory([] { return std::make_unique<CDocumentFont>(1); });
    std::unique_ptr<CFontObject> built;
    const int32_t result = importer.Import(built, progress, TTIMPORT_DOCUMENT);
    // Filled after a failed import too, and before the importer is closed.
    if (report) {
        report->uncarried = importer.UncarriedTables();
        report->uncarriedMappings = importer.UncarriedMappings();
        report->hasOutlines = importer.HasOutlines();
        report->bitmaps = importer.BitmapTables();
    }
    IoStatus status = importer.Status();
    importer.Close();
    if (result == TTIMPORT_OK && built) {
        // The cast is valid only because the factory set above makes CDocumentFont objects; a
        // different factory would break it.
        font.reset(static_cast<CDocumentFont*>(built.release()));
        return IoStatus::Success();
    }
    // A failed import whose status still says Ok must not be returned as a success.
    if (status.Ok())
        status = IoStatus::Failure(IoOutcome::NotAFont, "the file is not a TrueType font that can be read");
    return status;
}

std::string UncarriedNotice(const std::string& path, const TrueTypeImportReport& report)
{
    std::string parts;
    for (const std::string& part : report.uncarried) {
        // TrueType tags are padded to four characters with spaces, so "cvt " is shown as "cvt".
        std::string trimmed = part;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        parts += (parts.empty() ? "" : ", ") + trimmed;
    }
    if (report.uncarriedMappings) {
        parts += (parts.empty() ? "" : ", ") + std::string("the mappings of ") + std::to_string(report.uncarriedMappings) +
                 (report.uncarriedMappings == 1 ? " character" : " characters") + " beyond U+FFFF";
    }
    if (report.hasOutlines && report.bitmaps.empty() && parts.empty()) return {};
    // Missing outlines outrank bitmaps: a font with bitmaps only gets the first message.
    const uint32_t id = !report.hasOutlines       ? IDS_NO_OUTLINES
                        : !report.bitmaps.empty() ? IDS_BITMAPS_LEFT_OUT
                                                  : IDS_NOT_CARRIED;
    // The parts can be empty here, when only the outlines or the bitmaps gave cause for the
    // notice.
    return ReplaceArg(ReplaceArg(LoadString(id), "%1", path), "%2", parts.empty() ? "nothing else" : parts);
}

bool NoticeNeedsAttention(const TrueTypeImportReport& report) { return !report.hasOutlines || !report.bitmaps.empty(); }

IoStatus ExportTrueTypeFont(const std::string& path, const CFontObject& font, ProgressCallback* progress)
{
    CTrueTypeExporter exporter(path);
    const int32_t result = exporter.Export(font, progress, TrueTypeExportFlags(g_Options));
    if (result == TTE_OK)
        return IoStatus::Success();
    // As in the import, a failure without a reason of its own gets a general one.
    IoStatus status = exporter.Status();
    if (status.Ok())
        status = IoStatus::Failure(IoOutcome::CannotWrite, "the TrueType file could not be written");
    return status;
}

}  // namespace morvane
