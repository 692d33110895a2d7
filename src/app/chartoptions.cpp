/*
 * Keeps the chart's display options in a profile section and turns fonts into one-line strings and
 * back. Load fills a font with its defaults first and then lets the stored string overwrite them,
 * so a missing or half-readable string leaves the defaults standing where it says nothing. Save
 * writes the same keys through FormatFontString, whose order of numbers ParseFontString follows.
 * The two scanners share a position that moves on only when they succeed.
 */
#include "app/chartoptions.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/profile.h"
#include "platform/gdi.h"

namespace morvane {

void InitLogFont(LOGFONT& font)
{
    font = LOGFONT();
    font.lfQuality = PROOF_QUALITY;
}

void SetFaceName(LOGFONT& font, std::string_view face)
{
    // The cut at 31 bytes after zeroing the whole buffer leaves a terminator in place. It also
    // clears the tail of a longer old name, which would otherwise make two equal fonts compare as
    // different.
    const size_t n = std::min(face.size(), static_cast<size_t>(LOGFONT::kFaceSize - 1));
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    std::memcpy(font.lfFaceName, face.data(), n);
}

CGdiFont GdiFontFromLogFont(const LOGFONT& font)
{
    CGdiFont out;
    out.height = font.lfHeight;
    out.width = font.lfWidth;
    out.weight = font.lfWeight;
    out.italic = font.lfItalic != 0;
    out.underline = font.lfUnderline != 0;
    out.strikeOut = font.lfStrikeOut != 0;
    out.charSet = font.lfCharSet;
    // The length is bounded by the array, so a name that fills all 32 bytes is taken whole and not
    // read past its end.
    out.faceName.assign(font.lfFaceName, strnlen(font.lfFaceName, sizeof(font.lfFaceName)));
    return out;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// One decimal number as the numbers of a font string are read: blanks, an
// optional sign, at least one digit. Values beyond 32 bits saturate.
bool ScanInt(std::string_view text, size_t& pos, int32_t& out)
{
    size_t i = pos;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9')
        return false;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap after each digit keeps the next multiplication well inside 64 bits, however many
        // digits follow. It lies one above the largest 32-bit value so that -2147483648 still
        // comes out exactly, while +2147483648 is clamped to 2147483647 below.
        value = std::min<int64_t>(value, int64_t{std::numeric_limits<int32_t>::max()} + 1);
    }
    if (negative)
        value = -value;
    out = static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    pos = i;
    return true;
}

// The next ", " between two numbers: a comma right after the number, then
// any blanks.
bool ScanSeparator(std::string_view text, size_t& pos)
{
    // A blank before the comma ends the reading: of "-8 , 400" the height is taken and nothing
    // more.
    if (pos >= text.size() || text[pos] != ',')
        return false;
    ++pos;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return true;
}

int32_t Clamp04(int32_t v) { return std::clamp(v, 0, 4); }

}  // namespace

std::string CFontChartOptions::FormatFontString(const LOGFONT& font)
{
    std::string s(font.lfFaceName, strnlen(font.lfFaceName, sizeof(font.lfFaceName)));
    // Arial at height -22 with the other numbers zero gives "Arial, -22, 0, 0, 0, 0, 0". Fields
    // outside this list, such as lfWidth, are not stored, and after Load they hold what
    // InitLogFont gave them.
    const int32_t numbers[] = {font.lfHeight, font.lfWeight,      font.lfItalic, font.lfUnderline,
                               font.lfStrikeOut, font.lfCharSet};
    for (int32_t n : numbers) {
        s += ", ";
        s += std::to_string(n);
    }
    return s;
}

void CFontChartOptions::ParseFontString(std::string_view text, LOGFONT& font)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    text.remove_prefix(start);
    if (text.empty())
        return;
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || comma == 0)
        return;
    // The face is stored before a number is looked at, so "Arial, x" still changes the face, while
    // "Arial" without a comma changes nothing.
    SetFaceName(font, text.substr(0, comma));
    std::string_view rest = text.substr(comma + 1);
    if (rest.empty())
        return;
    size_t pos = 0;
    int32_t value = 0;
    // Values are stored as they are read: "Arial, -12, 700, x" sets height and weight and leaves
    // the remaining fields as the caller had them.
    for (int field = 0; field < 6; ++field) {
        if (field > 0 && !ScanSeparator(rest, pos))
            return;
        if (!ScanInt(rest, pos, value))
            return;
        switch (field) {
        case 0:
            font.lfHeight = value;
            break;
        case 1:
            font.lfWeight = value;
            break;
        case 2:
            font.lfItalic = static_cast<uint8_t>(value);
            break;
        case 3:
            font.lfUnderline = static_cast<uint8_t>(value);
            break;
        case 4:
            font.lfStrikeOut = static_cast<uint8_t>(value);
            break;
        default:
            // A font read at start-up keeps character set 0 unless one is named.
            if (value != 0)
                font.lfCharSet = static_cast<uint8_t>(value);
            break;
        }
    }
}

void CFontChartOptions::ReadFontSetting(IProfile& profile, std::string_view section, std::string_view key,
                                        LOGFONT& font)
{
    ParseFontString(profile.GetString(section, key, ""), font);
}

void CFontChartOptions::WriteFontSetting(IProfile& profile, std::string_view section, std::string_view key,
                                         const LOGFONT& font)
{
    profile.WriteString(section, key, FormatFontString(font));
}

CFontChartOptions::CFontChartOptions()
{
    InitLogFont(captionFont);
    InitLogFont(templateFont);
}

void CFontChartOptions::Load(IProfile& profile, std::string_view section)
{
    sampleSize = Clamp04(profile.GetInt(section, kChartSampleSizeKey, 1));
    showCaptions = profile.GetInt(section, kChartShowCaptionKey, 1);
    // The reset and the defaults must come before ReadFontSetting, which overwrites just what it
    // finds; after it they would wipe the stored font. The reset also drops what an earlier Load
    // left behind.
    InitLogFont(captionFont);
    captionFont.lfHeight = -8;
    SetFaceName(captionFont, "Small Fonts");
    ReadFontSetting(profile, section, kChartCaptionFontKey, captionFont);
    captionMode = Clamp04(profile.GetInt(section, kChartCaptionTextKey, CAPTION_NAME));
    InitLogFont(templateFont);
    templateFont.lfHeight = -22;
    SetFaceName(templateFont, "Arial");
    showTemplate = profile.GetInt(section, kChartShowTemplateKey, 1);
    ReadFontSetting(profile, section, kChartTemplateFontKey, templateFont);
}

void CFontChartOptions::Save(IProfile& profile, std::string_view section) const
{
    profile.WriteInt(section, kChartSampleSizeKey, sampleSize);
    profile.WriteInt(section, kChartShowCaptionKey, showCaptions);
    WriteFontSetting(profile, section, kChartCaptionFontKey, captionFont);
    profile.WriteInt(section, kChartCaptionTextKey, captionMode);
    profile.WriteInt(section, kChartShowTemplateKey, showTemplate);
    WriteFontSetting(profile, section, kChartTemplateFontKey, templateFont);
}

}  // namespace morvane
