// The metrics files that travel with a Type 1 font: written beside it after
// a save (AFM and INF, or PFM, or only the MMM of a Multiple Master font),
// and found beside it, or in its "pfm" folder, after an open. Paths are
// std::filesystem paths of any length; companions are found whatever the
// case of their names.

#include "metrics/metricsfiles.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "geometry/metricsinfo_font.h"
#include "metrics/afm.h"
#include "metrics/applymetrics.h"
#include "metrics/helpers.h"
#include "metrics/inf.h"
#include "metrics/mmm.h"
#include "metrics/pfm.h"
#include "model/font.h"
#include "model/metricsinfo.h"

namespace morvane {

namespace {

namespace fs = std::filesystem;

// The font file's folder and base name.
struct FontPath {
    fs::path folder;
    std::string base;
};

bool SplitFontPath(const char* path, const OwnedString& documentPath, FontPath& out)
{
    const char* p = path ? path : documentPath.Get();
    if (!p || !*p) return false;
    const fs::path full(p);
    out.folder = full.parent_path();
    out.base = full.stem().string();
    return !out.base.empty();
}

fs::path Beside(const FontPath& f, const char* extension) { return f.folder / (f.base + extension); }

// The companion in the folder or in its "pfm" folder (any case), or empty.
fs::path FindCompanion(const FontPath& f, const char* extension, bool inPfmFolder)
{
    if (!inPfmFolder) return FindFileAnyCase(Beside(f, extension));
    const fs::path sub = FindFileAnyCase(f.folder / "pfm");
    std::error_code ec;
    if (sub.empty() || !fs::is_directory(sub, ec)) return {};
    return FindFileAnyCase(sub / (f.base + extension));
}

}  // namespace

IoStatus ExportMetricsFiles(CFontObject& font, const char* path, int32_t flags, int32_t master)
{
    FontPath f;
    if ((flags & static_cast<int32_t>(0xFFFF0000u)) == 0 || !SplitFontPath(path, font.documentPath, f))
        return IoStatus::Failure(IoOutcome::Missing, "no metrics file chosen or no path", -1, -1);
    const int32_t writerFlags = flags & 0xFFFF;
    if (!(flags & METRICS_EXPORT_NO_MMM) && font.MasterCount() > 1) {
        const fs::path mmm = Beside(f, ".mmm");
        IoStatus s = WriteMmmFile(font, mmm.c_str(), writerFlags);
        return s ? s : s.At(mmm.string());
    }

    const CFontInfoData& fi = font.fontInfo;
    std::string nameA = fi.menuName ? fi.menuName.Get() : fi.familyName ? fi.familyName.Get() : fi.fontName ? fi.fontName.Get() : "Untitled";
    std::string nameB = fi.fontName ? fi.fontName.Get() : fi.familyName ? fi.familyName.Get() : "Untitled";
    WeightVector weights = WeightVector::ConstructWithCount(std::max<int32_t>(1, font.MasterCount()));
    if (master >= 0) {
        weights.SetSingleMaster(master);
    } else {
        weights.Assign(&fi.defaultWeights);
        if (font.MasterCount() > 1) {
            nameA = font.designSpace.InstanceName(nameA.c_str(), weights, "_");
            nameB = font.designSpace.InstanceName(nameB.c_str(), weights, "_");
        }
    }
    CMetricsInfo info;
    ConstructFromFont(info, font, &weights, 0);
    AssignString(info.fontInfo.menuName, nameA.c_str());
    AssignString(info.fontInfo.fontName, nameB.c_str());

    // The last file's result; a failure stays reported after a later success.
    IoStatus result = IoStatus::Failure(IoOutcome::Missing, "no metrics file chosen", -1, -1);
    IoStatus failure = IoStatus::Success();
    auto record = [&](IoStatus s, const fs::path& file) {
        if (!s && s.where.empty()) s.At(file.string());
        if (!s) failure = s;
        result = s;
    };
    if (flags & METRICS_EXPORT_AFM) {
        // The AFM and its INF are saved as one, beside the file the AFM lands in.
        const fs::path afm = Beside(f, ".afm");
        record(WriteAfmAndInf(info, afm.string(), writerFlags), afm);
    }
    if (flags & METRICS_EXPORT_PFM) {
        const fs::path pfm = Beside(f, ".pfm");
        record(WritePfm(info, pfm.c_str(), writerFlags), pfm);
    }
    return result.Ok() && !failure.Ok() ? failure : result;
}

IoStatus ImportMetricsFiles(CFontObject& font, const char* path, int32_t master, std::vector<IoStatus>* skipped)
{
    FontPath f;
    if (!SplitFontPath(path, font.documentPath, f)) return IoStatus::Failure(IoOutcome::Missing, "no path", -1, -1);
    if (font.MasterCount() > 1 && master < 0) {
        for (bool sub : {false, true}) {
            const fs::path mmm = FindCompanion(f, ".mmm", sub);
            if (mmm.empty()) continue;
            IoStatus s = ReadMmmFile(font, mmm.c_str(), MMM_READ_NAMES | MMM_READ_KERNING);
            return s ? s : s.At(mmm.string());
        }
        master = 0;
    }
    if (master < 0) master = 0;

    fs::path found;
    bool isAfm = false;
    for (const auto& [extension, sub] : {std::pair{".afm", false}, std::pair{".pfm", false}, std::pair{".afm", true},
                                         std::pair{".pfm", true}}) {
        found = FindCompanion(f, extension, sub);
        if (!found.empty()) {
            isAfm = std::string(extension) == ".afm";
            break;
        }
    }
    if (found.empty()) return IoStatus::Failure(IoOutcome::Missing, "no metrics file beside the font", -1, -1);
    CMetricsInfo info;
    IoStatus s;
    if (isAfm) {
        s = ReadAfm(info, found.c_str());
    } else {
        // The PFM names codes of the font's encoding, or Windows ANSI codes
        // when it gives the ANSI set for a text font.
        if (font.encoding) {
            info.encoding.CopyFrom(font.encoding.get());
            info.encodingKind = font.encodingKind;
        }
        s = ReadPfm(info, found.c_str());
    }
    if (skipped)
        for (const IoStatus& k : info.skipped) skipped->push_back(IoStatus(k).At(found.string()));
    if (!s) return s.At(found.string());
    TakeAnsiStandIns(info, font);
    ApplyMetrics(font, &info, APPLY_OTHER_VALUES | APPLY_KERNING_REPLACE, 0.1, master);
    return s;
}

}  // namespace morvane
