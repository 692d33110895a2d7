/*
 * Runs automatic metrics and automatic kerning over a sample string, a pairs list or a whole font,
 * and takes kerning out again. The metrics runs go glyph by glyph through AutoSpaceGlyph, which
 * also looks after kept TrueType data. The kerning runs go pair by pair through AutoKernPair and
 * share one SpacingCache. A run ends early when the ProgressCallback answers non-zero, and what
 * was changed up to then stays. The changed function may be empty. The pairs list given by path is
 * only loaded here and handed on to the stream version, which finishes with a clean-up over the
 * master.
 */
#include "metrics/autospacingruns.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <limits>
#include <system_error>

#include "base/safesave.h"
#include "geometry/bounds.h"
#include "geometry/transform.h"
#include "model/fontutil.h"
#include "model/mastercontext.h"

namespace morvane {

int32_t SpacingBase(int32_t averageCapitalWidth)
{
    return averageCapitalWidth == 0 ? kSpacingBaseWithoutCapitals : averageCapitalWidth;
}

AutoMetricsParams ShortcutMetricsParams(int32_t base)
{
    AutoMetricsParams params;
    // Integer division: a base of 500 gives 33 units on each side, and a base under 15 gives 0.
    params.leftSpace = params.rightSpace = base / 15;
    params.keepTolerance = 0.0;
    params.inflate = 0.7;
    return params;
}

AutoKerningParams ShortcutKerningParams(int32_t base)
{
    AutoKerningParams params;
    params.whiteSpace = base / 10;
    params.keepTolerance = 0.0;
    params.allowPositive = 0;
    // With a base of 700 the white space is 70 and the minimum value 14, both cut to whole units.
    params.minimumValue = base / 50;
    return params;
}

bool ReadLineCut(std::istream& in, size_t maximum, std::string& line)
{
    line.clear();
    bool any = false;
    size_t length = 0;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n')
            break;
        // The length counts the skipped characters too, so that the test after the loop can tell a
        // cut line from a whole one.
        if (length++ < maximum)
            line.push_back(static_cast<char>(c));
    }
    // Only a line that was not cut can end in its own carriage return. With a maximum of 3, "ab"
    // and a carriage return has length 3 and loses it; "abc" and a carriage return has length 4,
    // never stored it and stays "abc".
    if (length <= maximum && !line.empty() && line.back() == '\r')
        line.pop_back();
    // An empty line in the middle of the stream is still true, since its line feed was read.
    return any;
}

namespace {

bool EndsWithTxt(const std::string& name)
{
    // Without this test the subtraction below would wrap around for a shorter name and substr
    // would throw.
    if (name.size() < 4)
        return false;
    std::string end = name.substr(name.size() - 4);
    // tolower is undefined for negative values, which a plain char above 127 can be; hence the
    // cast to unsigned char.
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".txt";
}

}  // namespace

std::vector<PairsList> FindPairsLists(const std::string& programFolder, std::vector<std::string>* passedOver)
{
    namespace fs = std::filesystem;
    const fs::path folder = (programFolder.empty() ? fs::path(".") : fs::path(programFolder)) / "kerning";
    std::vector<std::string> names;
    // With the error code a missing kerning folder gives an empty list instead of an exception,
    // and an error on the way ends the search with the names found so far.
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (EndsWithTxt(name))
            names.push_back(std::move(name));
    }
    // The search order of a folder is arbitrary: name order keeps the combo
    // the same from run to run.
    std::sort(names.begin(), names.end());
    std::vector<PairsList> lists;
    for (const std::string& name : names) {
        const std::string path = (folder / name).string();
        // Read through the checked read: a folder, a named pipe or a device
        // with the name is passed over (and named), without waiting on it.
        std::vector<uint8_t> head;
        // Only the first line is wanted, so the read stops at 254 characters of name plus two for
        // the line end.
        const IoStatus status = ReadFileStart(path, kPairsListNameLength + 2, head);
        if (!status.Ok()) {
            if (passedOver != nullptr)
                passedOver->push_back(path + ": " + status.Message());
            continue;
        }
        std::istringstream in(std::string(head.begin(), head.end()));
        PairsList list;
        // The answer is not needed: a list whose first line is empty is still offered, with an
        // empty name.
        ReadLineCut(in, kPairsListNameLength, list.name);
        list.path = path;
        lists.push_back(std::move(list));
    }
    return lists;
}

int32_t AutoSpaceGlyph(CGlyph* glyph, const AutoMetricsParams& params, int32_t master, const GlyphList& glyphs,
                       const SpacingRenderer& render, double keptUnits)
{
    // Without TrueType data nothing has to follow the outline, so the measuring before and after
    // is saved.
    if (glyph == nullptr || glyph->TTData() == nullptr)
        return AutoMetricsForGlyph(glyph, params, master, glyphs, render);
    CMasterContext context;
    context.masterIndex = master;
    ShortBox before, after;
    ComputeBounds(*glyph, context, before, glyphs);
    // The question and the copy both come before AutoMetricsForGlyph, while outline and kept data
    // still belong together.
    const bool movable = KeptTrueTypeMovable(*glyph, master);
    CGlyphTTData kept;
    if (movable)
        kept.CopyFrom(*glyph->TTData());
    const int32_t result = AutoMetricsForGlyph(glyph, params, master, glyphs, render);
    ComputeBounds(*glyph, context, after, glyphs);
    // The move is read from the left edge: xMin going from 50 to 62 means a shift of 12. With xMin
    // unchanged the kept data stays as it is.
    if (after.xMin != before.xMin) {
        // The old data goes for every glyph that moved; only a movable one gets its copy back,
        // shifted.
        glyph->DeleteTTData();
        if (movable)
            RestoreMovedTrueTypeData(*glyph, std::move(kept), after.xMin - before.xMin, keptUnits);
    }
    return result;
}

void AutoMetricsForString(CFontObject& font, const GlyphIndices& string, const AutoMetricsParams& params,
                          int32_t master, const SpacingRenderer& render, const GlyphChangedFn& changed)
{
    const GlyphList glyphs = font.glyphs.List();
    for (int32_t glyphIndex : string) {
        CGlyph* glyph = font.GlyphAt(glyphIndex);
        if (glyph == nullptr)
            continue;
        AutoSpaceGlyph(glyph, params, master, glyphs, render, KeptUnitsPerFontUnit(font));
        // Called whether or not the outline moved, and twice for a glyph that stands twice in the
        // string.
        if (changed)
            changed(glyphIndex);
    }
}

int32_t AutoMetricsForFont(CFontObject& font, const AutoMetricsParams& params, int32_t master,
                           const SpacingRenderer& render, ProgressCallback* progress)
{
    const int32_t count = font.GlyphCount();
    // A non-zero answer to the range already cancels the run, before any glyph is touched.
    if (ProgressRange(progress, 0, count) != 0)
        return 0;
    const GlyphList glyphs = font.glyphs.List();
    int32_t done = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (ProgressPosition(progress, i) != 0)
            break;
        AutoSpaceGlyph(font.GlyphAt(i), params, master, glyphs, render, KeptUnitsPerFontUnit(font));
        // Counts the indices passed, whatever AutoSpaceGlyph returned: a stop at index 3 gives 3.
        ++done;
    }
    return done;
}

void AutoKernString(CFontObject& font, const GlyphIndices& string, const AutoKerningParams& params,
                    int32_t master, const SpacingRenderer& render, const GlyphChangedFn& changed)
{
    const GlyphList glyphs = font.glyphs.List();
    // Kerning moves no outline: each glyph is measured once for the run.
    SpacingCache cache(render);
    // Written as i + 1 < size because size - 1 would wrap around for an empty string.
    for (size_t i = 0; i + 1 < string.size(); ++i) {
        CGlyph* left = font.GlyphAt(string[i]);
        if (left == nullptr)
            continue;
        AutoKernPair(left, string[i + 1], params, master, glyphs, cache);
        if (changed)
            changed(string[i]);
    }
}

int32_t AutoKernPairsList(CFontObject& font, std::istream& in, const AutoKerningParams& params, int32_t master,
                          const SpacingRenderer& render, ProgressCallback* progress)
{
    int32_t set = 0;
    if (in) {
        // The length is found by going to the end and back, so the stream must be seekable. It
        // serves only as the progress range.
        in.seekg(0, std::ios::end);
        const std::streamoff length = in.tellg();
        in.seekg(0, std::ios::beg);
        // The progress takes 32-bit values, and a failed tellg gives -1; the clamp covers both.
        const auto high = static_cast<int32_t>(
            std::clamp<std::streamoff>(length, 0, std::numeric_limits<int32_t>::max()));
        bool stop = ProgressRange(progress, 0, high) != 0;
        const GlyphList glyphs = font.glyphs.List();
        // Kerning moves no outline: each glyph is measured once for the run.
        SpacingCache cache(render);
        std::string line;
        ReadLineCut(in, kPairsListNameLength, line);
        int32_t indices[kPairsLineGlyphs];
        while (!stop && in.good()) {
            const std::streamoff at = in.tellg();
            const auto position =
                static_cast<int32_t>(std::clamp<std::streamoff>(at, 0, std::numeric_limits<int32_t>::max()));
            if (ProgressPosition(progress, position) != 0)
                break;
            if (!ReadLineCut(in, kPairsLineLength, line))
                break;
            // A line giving the glyphs A, V, A kerns A with V and V with A; fewer than two glyphs
            // give no pair.
            const int32_t n = ParseGlyphText(indices, kPairsLineGlyphs, line.c_str(), font, nullptr, -1);
            // A left glyph that does not exist sets nothing.
            for (int32_t k = 0; k + 1 < n; ++k)
                set += AutoKernPair(font.GlyphAt(indices[k]), indices[k + 1], params, master, glyphs, cache);
        }
    }
    // Both steps work on the whole master, so they also reach pairs the list does not name. The
    // returned count is taken before them and can exceed the pairs that remain.
    font.KeepStrongestKerning(params.maximumPairs, master);
    font.ZeroSmallKerning(params.minimumValue, master);
    return set;
}

int32_t AutoKernPairsList(CFontObject& font, const std::string& path, const AutoKerningParams& params,
                          int32_t master, const SpacingRenderer& render, ProgressCallback* progress)
{
    std::vector<uint8_t> bytes;
    std::istringstream in;
    if (ReadWholeFile(path, bytes).Ok())
        in.str(std::string(bytes.begin(), bytes.end()));
    else
        in.setstate(std::ios::failbit);
    return AutoKernPairsList(font, in, params, master, render, progress);
}

void ResetStringPairs(CFontObject& font, const GlyphIndices& string, int32_t master, const GlyphChangedFn& changed)
{
    for (size_t i = 0; i + 1 < string.size(); ++i) {
        CGlyph* glyph = font.GlyphAt(string[i]);
        if (glyph == nullptr)
            continue;
        glyph->SetKernValue(string[i + 1], 0, master, 0);
        if (changed)
            changed(string[i]);
    }
}

void ResetStringGlyphs(CFontObject& font, const GlyphIndices& string, int32_t master,
                       const GlyphChangedFn& changed)
{
    for (int32_t glyphIndex : string) {
        CGlyph* glyph = font.GlyphAt(glyphIndex);
        if (glyph == nullptr || glyph->KernPairCount() == 0)
            continue;
        glyph->ClearKerningMaster(master);
        if (changed)
            changed(glyphIndex);
    }
}

bool ResetFontKerning(CFontObject& font, int32_t choice, int32_t pairLimit, int32_t minimum, int32_t master)
{
    switch (choice) {
    case kResetLimitPairs:
        font.KeepStrongestKerning(pairLimit, master);
        return true;
    case kResetSmallPairs:
        font.ZeroSmallKerning(minimum, master);
        return true;
    case kResetWholeFont:
        font.RemoveKerning(master);
        return true;
    // The choices that need a string or a current pair end here, so the caller has to handle them
    // itself.
    default:
        return false;
    }
}

}  // namespace morvane
