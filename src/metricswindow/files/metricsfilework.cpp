/*
 * Does the metrics window's file work without a window: finding the data folder, choosing PFM or
 * AFM by file name, saving and restoring metrics, and kerning imported pairs. Saving goes from the
 * font through ConstructFromFont into a CMetricsInfo and on to a writer; restoring goes from a
 * reader through ApplyMetrics into the font. Pairs marked with KERN_VALUE_AUTOKERN are left for
 * AutokernMarkedPairs to replace. Failures of readers and writers pass through Failed, which keeps
 * their outcome and code but puts the file name into the text.
 */
#include "metricswindow/files/metricsfilework.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "geometry/metricsinfo_font.h"
#include "metrics/afm.h"
#include "metrics/applymetrics.h"
#include "metrics/inf.h"
#include "metrics/pfm.h"
#include "model/glyph.h"

namespace morvane {

std::string UserDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative XDG_DATA_HOME is passed over like an unset one; without HOME as well the result
    // is "/.local/share/Morvane/".
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.local/share";
    }
    return base + "/Morvane/";
}

// minutes counts the whole time, so the remainder is printed: 7500 seconds are 2 hours and 125
// minutes, shown as "2 hours and 5 minutes". part is used twice, which is why the hours are
// appended before it is written again. An hour or more also means minutes above 0, so seconds
// never follow hours.
std::string ElapsedText(int64_t seconds)
{
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds / 60;
    std::string text;
    char part[64];
    if (hours > 0) {
        std::snprintf(part, sizeof part, "%lld hours and ", static_cast<long long>(hours));
        text += part;
    }
    if (minutes > 0)
        std::snprintf(part, sizeof part, "%lld minutes", static_cast<long long>(minutes % 60));
    else
        std::snprintf(part, sizeof part, "%lld seconds", static_cast<long long>(seconds));
    return text + part;
}

std::string QuickOpenLabel(int64_t seconds) { return "It happened " + ElapsedText(seconds) + " ago."; }

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The cast keeps bytes above 127 from reaching tolower as negative values, which would be
    // undefined behaviour. Letters are folded byte by byte, so multi-byte characters have to match
    // exactly.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The part of the name after its last '.', when the '.' lies in the file
// name itself.
std::string_view Extension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder, so "/a.b/c" has no extension. A name that
    // ends in its dot gives an empty one too.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

IoStatus Failed(std::string_view verb, const std::string& path, const IoStatus& status)
{
    IoStatus s = IoStatus::Failure(status.Outcome(), FileFailureText(verb, path, status), -1, status.code);
    return s;
}

}  // namespace

bool IsPfmPath(std::string_view path) { return EqualIgnoringCase(Extension(path), "pfm"); }

std::string SaveMetricsPath(std::string_view chosen, int32_t filterIndex)
{
    if (!Extension(chosen).empty())
        return std::string(chosen);
    return std::string(chosen) + (filterIndex == 1 ? ".pfm" : ".afm");
}

// Both names are made absolute and cleaned as text, without following links, so the files need not
// exist. "/a/./S.afm" and "/a/s.AFM" count as the same.
bool SamePathIgnoringCase(std::string_view a, std::string_view b)
{
    std::error_code error;
    const std::string na = std::filesystem::absolute(std::filesystem::path(a), error).lexically_normal().string();
    const std::string nb = std::filesystem::absolute(std::filesystem::path(b), error).lexically_normal().string();
    return EqualIgnoringCase(na, nb);
}

// The arrays are indexed by list position and must keep the order of the dialog's entries. Metrics
// 2, kerning 3 and other 0 give APPLY_WIDTHS_CLOSE | APPLY_KERNING_MARK.
int32_t ImportFlagsFromChoices(int32_t metricsChoice, int32_t kerningChoice, int32_t otherChoice)
{
    static constexpr int32_t kMetrics[] = {0, APPLY_WIDTHS_ALL, APPLY_WIDTHS_CLOSE, APPLY_WIDTHS_NARROWER,
                                           APPLY_WIDTHS_WIDER};
    static constexpr int32_t kKerning[] = {0, APPLY_KERNING_REPLACE, APPLY_KERNING_ADD, APPLY_KERNING_MARK};
    int32_t flags = 0;
    if (metricsChoice >= 0 && metricsChoice < 5)
        flags |= kMetrics[metricsChoice];
    if (kerningChoice >= 0 && kerningChoice < 4)
        flags |= kKerning[kerningChoice];
    if (otherChoice == 1)
        flags |= APPLY_OTHER_VALUES;
    return flags;
}

// similarity is a fraction, so 0.875 is shown as 87.50%. The path is joined outside the fixed
// buffer, so a long one is not cut off.
std::string ImportReportText(const std::string& path, const MetricsComparison& c)
{
    char numbers[512];
    std::snprintf(numbers, sizeof numbers,
                  " is successful. It contains metrics for %d characters, %d of which exist in current font. "
                  "Overall metrics compatibility is %.2f%%. Average width difference is %d. Metrics file includes "
                  "%d kerning pairs, %d of which are new.",
                  c.entryCount, c.matchedCount, c.similarity * 100.0, c.averageDifference, c.pairCount,
                  c.missingPairCount);
    return "Importing of metrics file " + path + numbers;
}

std::string FileFailureText(std::string_view verb, const std::string& path, const IoStatus& status)
{
    std::string text = std::string(verb) + " " + path;
    const std::string why = status.Message();
    if (!why.empty())
        text += ": " + why;
    return text;
}

IoStatus ReadMetricsFile(CMetricsInfo& info, const std::string& path)
{
    info.Reset();
    const IoStatus read = IsPfmPath(path) ? ReadPfm(info, path.c_str()) : ReadAfm(info, path.c_str());
    return read ? read : Failed("cannot read", path, read);
}

WeightVector SingleMasterWeights(const CFontObject& font, int32_t master)
{
    // A font that counts no masters still gets a vector with one weight, and a negative or too
    // large index falls back to master 0.
    WeightVector weights = WeightVector::ConstructWithCount(std::max(font.MasterCount(), 1));
    weights.SetSingleMaster(master >= 0 && master < font.MasterCount() ? master : 0);
    return weights;
}

namespace {

// The writer's status, its failure naming the file.
IoStatus Written(const std::string& path, const IoStatus& written)
{
    return written ? written : Failed("cannot write", path, written);
}

}  // namespace

IoStatus SaveMetricsFiles(const CFontObject& font, const WeightVector& weights, const std::string& path)
{
    CMetricsInfo info;
    ConstructFromFont(info, font, &weights, METRICS_INSTANCE_NAMES);
    if (IsPfmPath(path))
        return Written(path, WritePfm(info, path.c_str(), 0));
    IoStatus s = WriteAfmAndInf(info, path, 0);
    if (s)
        return s;
    // The AFM and INF are one save, so the file that failed need not be path; where names it if
    // set. The name is moved out of the status because Written puts it into the text.
    const std::string failed = s.where.empty() ? path : s.where;
    s.where.clear();
    return Written(failed, s);
}

IoStatus WriteMetricsSnapshot(const CFontObject& font, const WeightVector& weights, const std::string& path)
{
    CMetricsInfo info;
    ConstructFromFont(info, font, &weights, METRICS_INSTANCE_NAMES);
    return Written(path, WriteAfm(info, path.c_str(), 0));
}

AutoKerningParams ImportKerningParams(const CFontObject& font, int32_t master)
{
    AutoKerningParams params;
    // A tenth of the average capital width: 650 units give 65.
    params.whiteSpace = font.AverageCapitalWidth(master) / 10;
    params.keepTolerance = 0.0;
    params.allowPositive = 0;
    params.minimumValue = 10;
    return params;
}

int32_t ClearKerningMarkers(CFontObject& font, int32_t master)
{
    int32_t cleared = 0;
    for (int32_t i = 0; i < font.GlyphCount(); ++i) {
        CGlyph* glyph = font.GlyphAt(i);
        if (glyph == nullptr)
            continue;
        // Backwards: a pair set to 0 may go, moving the later ones down.
        for (int32_t p = glyph->KernPairCount() - 1; p >= 0; --p) {
            if (glyph->KernValueAt(p, master) != KERN_VALUE_AUTOKERN)
                continue;
            glyph->SetKernValue(glyph->KernKeys().Get(p), 0, master, 0);
            ++cleared;
        }
    }
    return cleared;
}

// Kerns glyph by glyph with one cache for the whole run. A stop is noticed between glyphs, so a
// glyph once begun is finished. kerned counts the pairs for which AutoKernPair answers non-zero.
// ClearKerningMarkers has to come last, since earlier it would erase the markers the loop looks
// for.
MarkedKerningOutcome AutokernMarkedPairs(CFontObject& font, int32_t master, const SpacingRenderer& render,
                                         ProgressCallback* progress)
{
    MarkedKerningOutcome outcome;
    const AutoKerningParams params = ImportKerningParams(font, master);
    SpacingCache cache(render);
    const int32_t count = font.GlyphCount();
    outcome.cancelled = ProgressRange(progress, 0, count) != 0;
    for (int32_t i = 0; i < count && !outcome.cancelled; ++i) {
        if (ProgressPosition(progress, i) != 0) {
            outcome.cancelled = true;
            break;
        }
        CGlyph* glyph = font.GlyphAt(i);
        if (glyph == nullptr)
            continue;
        // Gathered first as keys and not as positions, since setting a value may remove a pair and
        // shift the later ones.
        std::vector<int32_t> marked;
        for (int32_t p = 0; p < glyph->KernPairCount(); ++p)
            if (glyph->KernValueAt(p, master) == KERN_VALUE_AUTOKERN)
                marked.push_back(glyph->KernKeys().Get(p));
        for (int32_t right : marked)
            if (AutoKernPair(glyph, right, params, master, font.glyphs.List(), cache) != 0)
                ++outcome.kerned;
    }
    outcome.cleared = ClearKerningMarkers(font, master);
    return outcome;
}

IoStatus QuickOpenMetrics(CFontObject& font, int32_t master, const WeightVector& currentWeights, bool backupFirst,
                          const std::string& folder, bool& applied)
{
    applied = false;
    // The names are appended without a separator, so folder must end in '/', as UserDataFolder's
    // result does.
    const std::string snapshot = folder + kQuickSaveName;
    const std::string backup = folder + kQuickBackupName;
    if (backupFirst) {
        IoStatus s = WriteMetricsSnapshot(font, currentWeights, backup);
        if (!s)
            return s;
    }
    IoStatus result;
    CMetricsInfo info;
    // Must be read before the rename below, which overwrites this file.
    result = ReadMetricsFile(info, snapshot);
    if (result) {
        applied = ApplyMetrics(font, &info, APPLY_WIDTHS_ALL | APPLY_KERNING_REPLACE, 0.0, master) != 0;
    }
    if (backupFirst) {
        // One rename replaces the snapshot, so there is never a moment
        // without one.
        std::error_code error;
        std::filesystem::rename(backup, snapshot, error);
        // A failed read came first and stays the reported failure, even when the rename fails as
        // well.
        if (error && result)
            result = Failed("cannot replace", snapshot,
                            IoStatus::Failure(IoOutcome::CannotWrite, error.message()));
    }
    return result;
}

}  // namespace morvane
