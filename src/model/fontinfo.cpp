#include "model/fontinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace morvane {

// A word's position is its weight index, and g_WeightClasses runs parallel, so an entry moved here
// must move there too. The order also carries the bold split: UpdateStyleFlags treats index 10,
// "demi", and up as bold, except for "all" at the end.
const char* const g_WeightNames[kWeightWordCount] = {
    "ultralight", "thin",     "extralight", "light",     "book",  "regular",    "plain",      "normal",
    "roman",      "medium",   "demi",       "demibold",  "semibold", "bold",    "extrabold",  "heavy",
    "heavyface",  "black",    "ultra",      "ultrablack", "fat",   "extrablack", "obese",      "all",
};

const uint16_t g_WeightClasses[kWeightWordCount] = {
    100, 100, 200, 300, 400, 400, 400, 400, 400, 500, 600, 600,
    600, 700, 800, 900, 900, 900, 900, 900, 1000, 1000, 1000, 400,
};

// Entries 1 to 9 stand at their OS/2 width class, which lets a class serve directly as an index.
// They must stay lower case, because WidthIndexFromName compares them with lowered text.
const char* const g_WidthNames[kWidthWordCount] = {
    "all",      "ultra-condensed", "extra-condensed", "condensed",      "semi-condensed",
    "medium",   "semi-expanded",   "expanded",        "extra-expanded", "ultra-expanded",
};

namespace {

// Texts are looked at up to this many characters.
constexpr size_t kMaxScanned = 511;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(const std::string& s)
{
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

std::string ScannedPart(const char* text) { return std::string(text, strnlen(text, kMaxScanned)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Letters, digits and the hyphen make up the words of a width text.
bool IsWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '-'; }

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    // The loop ends when either text ends, so the two are equal only if both stand at their
    // terminator; "demi" against "demibold" fails here.
    return *a == *b;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // Only the text is lowered, so the prefix must be given in lower case.
    for (; *prefix; ++text, ++prefix)
        if (!*text || LowerAscii(*text) != *prefix) return false;
    return true;
}

size_t FindNoCase(const std::string& text, const char* what)
{
    // The search word must be lower case. Lowering keeps the length, so the position found is also
    // valid in the original text.
    return LowerCopy(text).find(what);
}

// True when word stands in text with no word character on either side.
bool ContainsWord(const std::string& text, const char* word)
{
    const size_t n = std::strlen(word);
    // A rejected hit does not end the search. In "extra-condensed condensed", the "condensed" at 6
    // follows a hyphen and is refused, and the one at 16 is accepted.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        bool before = at == 0 || !IsWordChar(text[at - 1]);
        bool after = at + n >= text.size() || !IsWordChar(text[at + n]);
        if (before && after) return true;
    }
    return false;
}

}  // namespace

// --- CFontInfoData ------------------------------------------------------------

CFontInfoData::CFontInfoData()
{
    AssignString(widthWord, "medium");
    AssignString(metricsText, " 9U");
}

void CFontInfoData::Assign(const CFontInfoData& other)
{
    if (&other != this) *this = other;
}

void CFontInfoData::UpdateStyleFlags()
{
    // The flags are rebuilt from nothing, so weightIndex and italicAngle must be current before
    // the call. An index of -1, the answer for an unknown weight word, counts as regular; index 13
    // with an angle of -12 gives 0x21.
    styleFlags = (weightIndex < 10 || weightIndex == kWeightIndexAll) ? STYLE_REGULAR : STYLE_BOLD;
    if (italicAngle != 0.0) styleFlags |= STYLE_ITALIC;
}

std::string CFontInfoData::DisplayVersion() const
{
    if (versionText) return versionText.Get();
    // Two 16-bit numbers take at most five digits each, so with the dot and the terminator 12
    // bytes are enough. Versions 1 and 5 print as "001.005".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.3u.%.3u", static_cast<unsigned>(versionMajor),
                  static_cast<unsigned>(versionMinor));
    return buf;
}

// --- Naming rules -------------------------------------------------------------

const char* WeightName(int32_t index)
{
    return index >= 0 && index < kWeightWordCount ? g_WeightNames[index] : nullptr;
}

const char* WidthName(int32_t index) { return index >= 0 && index < kWidthWordCount ? g_WidthNames[index] : nullptr; }

uint16_t WeightClassOfIndex(int32_t index)
{
    return index >= 0 && index < kWeightWordCount ? g_WeightClasses[index] : 400;
}

int32_t WeightIndexFromName(const char* text)
{
    if (!text) return -1;
    // This is a bare prefix test with no check for the end of the word, unlike the one in
    // WidthIndexFromName.
    if (StartsWithNoCase(text, "all") || StartsWithNoCase(text, "any")) return kWeightIndexAll;
    for (int32_t i = 0; i < kWeightWordCount; ++i)
        if (EqualNoCase(text, g_WeightNames[i])) return i;
    return -1;
}

int32_t WidthIndexFromName(const char* text)
{
    if (!text) return kWidthIndexMedium;
    const std::string lower = LowerCopy(ScannedPart(text));
    // The size test comes first so that lower[3] is read only when a fourth character exists. The
    // answer, 23, lies outside g_WidthNames, so WidthName returns null for it.
    if ((lower.compare(0, 3, "all") == 0 || lower.compare(0, 3, "any") == 0) &&
        (lower.size() == 3 || !IsWordChar(lower[3])))
        return kWidthIndexAll;
    for (int32_t i = 0; i < kWidthWordCount; ++i)
        if (lower == g_WidthNames[i]) return i;
    // "all" inside a text is no width (and 0 is no OS/2 width class): only the
    // leading word above stands for it.
    for (int32_t i = 1; i < kWidthWordCount; ++i)
        if (ContainsWord(lower, g_WidthNames[i])) return i;
    return kWidthIndexMedium;
}

// --- Copyright notice -----------------------------------------------------------

const char* ExtractNoticeInfo(const char* fallback, CFontInfoData& info)
{
    if (!info.copyright) return fallback;
    std::string text = ScannedPart(info.copyright.Get());

    // Cutting here first keeps numbers and names that follow the phrase out of both the year and
    // the holder.
    size_t cut = FindNoCase(text, "all rights reserved");
    if (cut != std::string::npos) text.resize(cut);

    // The creation year is the last number; every run of digits and commas
    // is blanked out as it is read.
    uint32_t year = 0;
    for (size_t i = 0; i < text.size();) {
        if (!IsDigit(text[i])) {
            ++i;
            continue;
        }
        uint32_t v = 0;
        for (size_t j = i; j < text.size() && IsDigit(text[j]); ++j) v = v * 10u + static_cast<uint32_t>(text[j] - '0');
        year = v;
        while (i < text.size() && (IsDigit(text[i]) || text[i] == ',')) text[i++] = ' ';
    }
    // A text without digits stores 0, the value for an unknown year.
    info.creationYear = static_cast<uint16_t>(year);

    // The holder follows the copyright mark, up to a second one.
    std::string rest = text;
    size_t mark = FindNoCase(text, "(c)");
    if (mark != std::string::npos) {
        rest = text.substr(mark + 3);
        size_t second = FindNoCase(rest, "(c)");
        if (second != std::string::npos) rest.resize(second);
    } else if ((mark = text.find('\xA9')) != std::string::npos) {
        rest = text.substr(mark + 1);
        size_t second = rest.find('\xA9');
        if (second != std::string::npos) rest.resize(second);
    }
    size_t word = rest.find("Copyright");
    if (word != std::string::npos) rest.erase(0, word + 9);

    std::string holder;
    // Blanks, punctuation and other characters below 'A' before the name are skipped. The unsigned
    // comparison lets accented letters, which are bytes above 127, start a name.
    size_t i = 0;
    while (i < rest.size() && static_cast<unsigned char>(rest[i]) < 'A') ++i;
    for (; i < rest.size(); ++i) {
        // Blanking out the years leaves runs of spaces, which shrink to one here.
        if (rest[i] == ' ' && !holder.empty() && holder.back() == ' ') continue;
        holder.push_back(rest[i]);
    }
    while (!holder.empty() && (holder.back() == ' ' || holder.back() == '.')) holder.pop_back();

    static const char* const kEndings[] = {"intl.", "corp.", "plc.", "ltd.", "inc.", "int."};
    const std::string lower = LowerCopy(holder);
    // The order of the list decides, not the position in the text: the first ending in kEndings
    // that occurs anywhere ends the holder just after its dot.
    for (const char* ending : kEndings) {
        size_t at = lower.find(ending);
        if (at != std::string::npos) {
            holder.resize(at + std::strlen(ending));
            break;
        }
    }

    // Both results overwrite the old fields even when nothing was found. The returned pointer
    // comes from info.createdBy, so it should not be kept past a change to that field.
    AssignString(info.createdBy, holder.c_str());
    return info.createdBy.Get();
}

namespace {

// The 16.16 fraction of a decimal fraction given by its digits.
uint32_t FixedFraction(const std::string& digits)
{
    double fraction = 0.0, place = 0.1;
    for (char c : digits) {
        fraction += (c - '0') * place;
        place /= 10.0;
    }
    // Rounding can reach 65536, as for "999999", and the cap stops that from spilling into the
    // whole part. "37" gives 24248.
    return std::min<uint32_t>(static_cast<uint32_t>(std::lround(fraction * 65536.0)), 0xFFFF);
}

// The digits after the dot of the version text, when its two numbers are the
// font's; empty otherwise.
std::string VersionTextDigits(const CFontInfoData& info)
{
    const char* text = info.versionText.Get();
    if (text == nullptr)
        return {};
    const char* p = text;
    while (*p != '\0' && (*p < '0' || *p > '9'))
        ++p;
    uint32_t major = 0;
    const char* start = p;
    // Six digits at most keep the sum far from overflow. A seventh digit then stands where the dot
    // is expected, and the text is refused.
    while (*p >= '0' && *p <= '9' && p - start < 6)
        major = major * 10 + static_cast<uint32_t>(*p++ - '0');
    if (p == start || *p != '.' || major != info.versionMajor)
        return {};
    std::string digits;
    uint32_t minor = 0;
    for (++p; *p >= '0' && *p <= '9' && digits.size() < 6; ++p) {
        digits += *p;
        minor = minor * 10 + static_cast<uint32_t>(*p - '0');
    }
    // The digits are returned as text because the number alone loses leading zeros: "002" and "2"
    // are both 2 but mean different fractions.
    return !digits.empty() && minor == info.versionMinor ? digits : std::string();
}

}  // namespace

uint32_t FixedVersionOf(const CFontInfoData& info)
{
    std::string digits = VersionTextDigits(info);
    if (digits.empty())
        digits = std::to_string(info.versionMinor);
    // Version 2 with revision 37 gives 2 << 16 | 24248, or 0x00025EB8.
    return static_cast<uint32_t>(info.versionMajor) << 16 | FixedFraction(digits);
}

void SetVersionFromFixed(CFontInfoData& info, uint32_t fixed)
{
    const uint32_t fraction = fixed & 0xFFFF;
    // Five places always find the fraction again; a revision number above
    // 65535 does not fit, and the nearest four places, short of a whole
    // one, serve then.
    auto digitsAt = [&](int places) {
        const auto value = static_cast<uint32_t>(std::lround(fraction / 65536.0 * std::pow(10.0, places)));
        std::string text = std::to_string(value);
        // Restores leading zeros that the number lost: 0.002 at three places is the value 2 and
        // must become "002".
        if (text.size() < static_cast<size_t>(places))
            text.insert(0, static_cast<size_t>(places) - text.size(), '0');
        return text;
    };
    std::string digits = fraction == 0 ? "0" : digitsAt(4);
    // A fraction near one rounds up to 10000 at four places, which would read as a tenth, so it is
    // held at "9999".
    if (digits.size() > 4)
        digits = "9999";
    for (int places = 1; fraction != 0 && places <= 5; ++places) {
        std::string text = digitsAt(places);
        // The length test refuses a value that rounded up to a whole one, such as "10" at one
        // place. The limit of 0xFFFF is there because versionMinor has 16 bits. For 24248, "4"
        // gives 26214 and fails, then "37" matches.
        if (text.size() == static_cast<size_t>(places) && FixedFraction(text) == fraction && std::stoul(text) <= 0xFFFF) {
            digits = text;
            break;
        }
    }
    info.versionMajor = static_cast<uint16_t>(fixed >> 16);
    info.versionMinor = static_cast<uint16_t>(std::min<unsigned long>(std::stoul(digits), 0xFFFF));
    // FixedVersionOf reads its digits from this text, so it must agree with the two numbers just
    // set.
    AssignString(info.versionText, (std::to_string(info.versionMajor) + "." + digits).c_str());
}

}  // namespace morvane
