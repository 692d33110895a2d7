// Metrics file helpers: name abbreviation, break truncation, Fixed numbers,
// companion file search.

#include "metrics/helpers.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "base/safesave.h"
#include "model/encoding.h"
#include "model/font.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// Digits count as capitals, so that AbbreviateFontName treats a number in a name as the start of a
// word.
bool IsCapital(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Changes A to Z only, independent of the locale; other bytes have to match exactly in
// EqualNoCase.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

}  // namespace

bool CodesAreWindowsAnsi(int32_t windowsCharSet, const CEncodingVector& fontCodes)
{
    if (windowsCharSet != 0) return false;
    int32_t letters = 0;
    for (int32_t c = 0; c < 26; ++c) {
        const char upper[2] = {static_cast<char>('A' + c), 0};
        const char lower[2] = {static_cast<char>('a' + c), 0};
        const char* u = fontCodes.NameAt('A' + c);
        const char* l = fontCodes.NameAt('a' + c);
        letters += (u && std::strcmp(u, upper) == 0) + (l && std::strcmp(l, lower) == 0);
    }
    // Half of the 52 letter codes is enough, so a font with only the capitals, or only the small
    // letters, in their places passes.
    return letters >= 26;
}

const char* AnsiStandIn(const char* name)
{
    if (!name) return nullptr;
    if (std::strcmp(name, "uni00A0") == 0) return "space";
    if (std::strcmp(name, "uni00AD") == 0) return "hyphen";
    return nullptr;
}

// Kind 0 copies the file's own codes, and without them gives false with out untouched. Kinds 1 and
// 2 both load the Windows ANSI encoding; any other kind is itself the id to load.
bool LoadMetricsFileCodes(int32_t encodingKind, const CEncodingVector* own, CEncodingVector& out)
{
    if (encodingKind == 0) {
        if (own) out.CopyFrom(own);
        return own != nullptr;
    }
    const int32_t id = encodingKind == 1 || encodingKind == 2 ? kWindowsAnsiEncoding : encodingKind;
    return g_EncodingFiles.LoadById(out, id, true) != 0;
}

// Shortens in stages and stops at the first that fits: the text as it is, then without spaces,
// control characters and non-ASCII bytes, then the first word with the starts of the later ones.
// "Helvetica Bold Italic" with a maximum of 12 becomes "HelveticaBoldItalic", then "Helvetica" +
// "Bo" + "I".
std::string AbbreviateFontName(const char* name, int32_t maximum)
{
    if (!name || maximum < 1) return {};
    const size_t avail0 = static_cast<size_t>(maximum);
    std::string text(name, strnlen(name, 255));
    if (text.size() <= avail0) return text;

    std::string kept;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u > 32 && u < 128) kept.push_back(c);
    }
    if (kept.size() <= avail0) return kept;

    // A Multiple Master name keeps its "M" or "MM" at the end.
    size_t avail = avail0;
    std::string tail;
    // The test avail > 1 leaves at least one character for the name itself.
    for (int i = 0; i < 2 && !kept.empty() && kept.back() == 'M' && avail > 1; ++i) {
        kept.pop_back();
        tail.push_back('M');
        --avail;
    }

    size_t capitals = 0;
    size_t first = 0;
    // Starts at 1 because the first character belongs to the prefix anyway; this lets first == 0
    // mean that no capital was found.
    for (size_t i = 1; i < kept.size(); ++i) {
        if (!IsCapital(kept[i])) continue;
        if (!first) first = i;
        ++capitals;
    }
    // At most avail - 1 capitals are planned for, so the prefix has at least one character.
    const size_t k = std::min(capitals, avail - 1);
    size_t prefix = avail - k;
    // Ending the prefix at the first capital avoids taking letters of the second word. In the
    // example it drops from 10 to 9, which leaves one spare place for the "o" of "Bold".
    if (first != 0 && first <= prefix) prefix = first;
    std::string out = kept.substr(0, std::min(prefix, kept.size()));

    size_t spare = avail > prefix + k ? avail - prefix - k : 0;
    size_t per = 0, firstShare = 0;
    if (spare != 0 && k != 0) {
        per = std::max<size_t>(1, spare / k);
        firstShare = spare > k * per ? spare - k * per : 1;
        firstShare = std::max<size_t>(1, firstShare);
    }
    bool firstCapital = true;
    for (size_t i = prefix; i < kept.size();) {
        if (!IsCapital(kept[i])) {
            ++i;
            continue;
        }
        if (out.size() < avail) out.push_back(kept[i]);
        ++i;
        if (spare > 0 && k != 0) {
            size_t share = firstCapital ? firstShare : per;
            share = std::min(share, spare);
            spare -= share;
            for (size_t n = 0; n < share && i < kept.size(); ++n, ++i)
                if (out.size() < avail) out.push_back(kept[i]);
        }
        firstCapital = false;
    }
    if (out.size() < avail && out.size() < kept.size())
        out += kept.substr(out.size(), avail - out.size());
    // The places for the tail were taken off avail above, so the sum stays within the maximum.
    return out + tail;
}

// A text shorter than the length is returned whole. One that reaches it is cut before its last
// space or period, whichever is later: "Times New Roman" with 12 is first "Times New Ro", then
// "Times New". With no break it keeps all 12 characters.
std::string TruncateNameAtBreak(const char* text, int32_t length)
{
    if (!text || length <= 0) return {};
    const size_t n = static_cast<size_t>(std::min(length, 255));
    std::string out(text, strnlen(text, n));
    if (out.size() >= n) {
        const size_t space = out.rfind(' ');
        const size_t period = out.rfind('.');
        size_t cut = std::string::npos;
        if (space != std::string::npos) cut = space;
        if (period != std::string::npos && (cut == std::string::npos || period > cut)) cut = period;
        if (cut != std::string::npos) out.resize(cut);
    }
    return out;
}

// Fixed has 16 fraction bits: 1.5 becomes 98304.
int32_t DoubleToFixed(double value) { return RoundHalfDown(value * 65536.0); }

// The exact path wins; only when it does not exist is its folder searched for a name that differs
// in ASCII case. An empty path means nothing was found or the folder could not be read.
std::filesystem::path FindFileAnyCase(const std::filesystem::path& path)
{
    std::error_code ec;
    if (path.empty()) return {};
    if (std::filesystem::exists(path, ec)) return path;
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string wanted = path.filename().string();
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A path given without a folder comes back without one, not with the "." used for the
        // search.
        if (EqualNoCase(name, wanted)) return path.has_parent_path() ? it->path() : it->path().filename();
    }
    return {};
}

IoStatus ReadMetricsFileBytes(const char* path, std::vector<uint8_t>& out)
{
    const IoStatus s = ReadWholeFile(path ? path : "", out);
    // Outcome, reason and offset of the failed read are kept; only the code becomes 4, as for a
    // failed write.
    return s ? s : IoStatus::Failure(s.Outcome(), s.reason, s.offset, 4);
}

IoStatus WriteMetricsFileBytes(const char* path, std::span<const uint8_t> bytes)
{
    IoStatus s = WriteFileSafely(path ? path : "", bytes);
    if (!s) s.code = 4;
    return s;
}

IoStatus WriteMetricsFileText(const char* path, std::string_view text)
{
    return WriteMetricsFileBytes(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// A folder of that name gives 0, and a file whose name differs only in case gives 1.
int FileExists(const char* path)
{
    if (!path || !*path) return 0;
    const std::filesystem::path found = FindFileAnyCase(path);
    std::error_code ec;
    return !found.empty() && std::filesystem::is_regular_file(found, ec) ? 1 : 0;
}

}  // namespace morvane
