#pragma once
// The font chart options: the size of the chart's cell images, their
// captions and the template character of empty cells, kept in the profile
// beside the program options. The application object holds the one record;
// the Preferences sheet edits it.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

class IProfile;
struct CGdiFont;

// A font by its logical description, as the chart options keep it. Text is
// bytes in the Windows ANSI code page.
struct LOGFONT {
    static constexpr int kFaceSize = 32;  // terminator included: 31 characters

    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char lfFaceName[kFaceSize] = {};

    friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

constexpr uint8_t PROOF_QUALITY = 2;

// Every field zero except the quality, PROOF_QUALITY; an empty face name.
void InitLogFont(LOGFONT& font);
// Copies at most 31 characters of the face into the font.
void SetFaceName(LOGFONT& font, std::string_view face);
// The font for drawing with the platform layer.
CGdiFont GdiFontFromLogFont(const LOGFONT& font);

// Caption modes of the chart cells.
enum : int32_t {
    CAPTION_NAME = 0,
    CAPTION_DECIMAL = 1,
    CAPTION_HEX = 2,
    CAPTION_OCTAL = 3,
    CAPTION_ANSI = 4,
};

class CFontChartOptions {
public:
    // Both fonts cleared with InitLogFont; the other values at their
    // defaults.
    CFontChartOptions();

    // Reads the six keys from the section: the sample size and the caption
    // mode clamped to 0..4, each font its default face and height overwritten
    // by the stored font string.
    void Load(IProfile& profile, std::string_view section);
    // Writes the six keys.
    void Save(IProfile& profile, std::string_view section) const;

    // Reads a font string ("face, height, weight, italic, underline,
    // strike-out, character set") into the font: an empty or missing value,
    // or one without a face before its first comma, leaves the font as it
    // is; the numbers are taken up to the first that does not parse; a
    // character set of 0 leaves the font's own.
    static void ReadFontSetting(IProfile& profile, std::string_view section, std::string_view key, LOGFONT& font);
    static void WriteFontSetting(IProfile& profile, std::string_view section, std::string_view key,
                                 const LOGFONT& font);
    // The font string of a font, and the reading of one.
    static std::string FormatFontString(const LOGFONT& font);
    static void ParseFontString(std::string_view text, LOGFONT& font);

    // The sheet page that was active when Preferences last closed with OK;
    // kept only while the program runs.
    int32_t lastPage = 0;
    // The chart's cell image size: 0..4 for 16, 24, 32, 48 and 64 pixels.
    int32_t sampleSize = 1;
    int32_t showCaptions = 1;
    LOGFONT captionFont;
    int32_t captionMode = CAPTION_NAME;  // CAPTION_...
    int32_t showTemplate = 1;
    LOGFONT templateFont;
};

// The profile keys of the chart options.
inline constexpr const char* kChartSampleSizeKey = "FontChart_SampleSize";
inline constexpr const char* kChartShowCaptionKey = "FontChart_ShowCaption";
inline constexpr const char* kChartCaptionFontKey = "FontChart_CaptionFont";
inline constexpr const char* kChartCaptionTextKey = "FontChart_CaptionText";
inline constexpr const char* kChartShowTemplateKey = "FontChart_ShowTemplate";
inline constexpr const char* kChartTemplateFontKey = "FontChart_TemplateFont";

}  // namespace morvane
