#pragma once
// The program options record: the persistent settings of the program, read
// and written directly by their users. Most fields live in the profile
// section "Options" under the key named beside them; the fields without a key
// hold settings of the glyph tools while the program runs and are never
// stored.

#include <cmath>
#include <cstdint>
#include <tuple>
#include <type_traits>

namespace morvane {

class IProfile;

struct CProgramOptions {
    // Capacity of the two font-name fields, terminator included: at most 79
    // characters are kept.
    static constexpr int kFontNameSize = 80;

    int32_t runtimeValue1 = 0;
    int32_t runtimeValue2 = 0;
    // Set where dialogs must not be rescaled to their font; never on this
    // system.
    int32_t windows4 = 0;
    // "SnapStyle": the initial view-flags word of a new edit canvas.
    int32_t snapStyle = 0x150051;
    // "PaintStyle": the paint style of the edit canvas.
    int32_t paintStyle = 15;
    // "EditGridX", "EditGridY": the edit grid steps in font units.
    int16_t editGridX = 100;
    int16_t editGridY = 100;
    // "HideAllLayers": 0 shows every master of the glyph in the canvas.
    int32_t hideAllLayers = 0;
    int32_t autoAlignVector = 0;  // "AutoAlignVector"
    // "FitAscender", "FitDescender": per 1000 units of the em, the vertical
    // extent that a glyph's display extent fits into the view at a given zoom.
    int32_t fitAscender = 900;
    int32_t fitDescender = -200;
    int32_t eraseSize = 5;          // "EraseSize": the Eraser tool
    int32_t closepathArrowLen = 8;  // "ClosepathArrowLen": arrow where a contour closes
    int32_t defaultGlyph = 65;      // "DefaultGlyph": code shown when a font is given
    uint16_t trackingMode = 0;      // "TrackingMode": the line-drag tools
    // "TrackingDistance": per 1000 units of the em, the largest move of a hint
    // or guide line at which the nodes lying on it follow the line.
    int32_t trackingDistance = 50;
    int32_t autoMetricsLeft = 30;   // "AutoMetricsLeft"
    int32_t autoMetricsRight = 30;  // "AutoMetricsRight"
    int32_t autoMetricsClose = 10;  // "AutoMetricsClose"
    // The autohinter's thresholds, per 1000 units of the em.
    int32_t autohintingMinHLen = 70;     // "AutohintingMinHLen"
    int32_t autohintingMinVLen = 70;     // "AutohintingMinVLen"
    int32_t autohintingMinHWidth = 20;   // "AutohintingMinHWidth"
    int32_t autohintingMinVWidth = 20;   // "AutohintingMinVWidth"
    int32_t autohintingMaxHWidth = 200;  // "AutohintingMaxHWidth"
    int32_t autohintingMaxVWidth = 200;  // "AutohintingMaxVWidth"
    double autohintingHRatio = 2.0;      // "AutohintingHRatio", stored as text
    double autohintingVRatio = 2.0;      // "AutohintingVRatio", stored as text
    int32_t autohintingRemoveHints = 0;  // "AutohintingRemoveHints"
    // "OverlapMode": the flags of Remove Overlap: 1 the even-odd rule,
    // 2 normalised contour directions.
    uint16_t overlapMode = 2;

    // The Contour tool's pen settings.
    int32_t contourNibShape = 2;   // 1 broad, 2 round
    int32_t contourMergeMode = 3;  // 1 union, 2 subtract, 3 add, 4 by start point
    int32_t contourPenKind = 3;
    int32_t contourNibWidth = 40;
    double contourNibSine = 3.0 / std::sqrt(13.0);    // the nib direction (3, 2) normalised
    double contourNibCosine = 2.0 / std::sqrt(13.0);
    int32_t contourJoinStyle = 1;  // 1 round, 2 mitre, 3 wide mitre
    int32_t contourCapStyle = 3;   // bit 1 round start, bit 2 round end
    int32_t contourPathMode = 0;   // the Bezier pen fills (0) or strokes (1) its path
    int32_t textHeight = 300;      // the text pen's character height in design units

    int32_t paintAutoTransform = 0;  // "PaintAutoTransform": the drawing pens
    int32_t autoRemoveHints = 1;     // "AutoRemoveHints": the line-drag tools
    // The slopes a guide tool last gave a horizontal and a vertical guide.
    int32_t horizontalGuideSlope = 0;
    int32_t verticalGuideSlope = 0;
    int32_t runtimeValue3 = 1;
    int16_t duplicateX = 100;  // "DuplicateX"
    int16_t duplicateY = 100;  // "DuplicateY"

    // The font chart.
    int32_t chartUseTemplate = 1;   // "ChartUseTemplate"
    int32_t chartDoubleClick = 1;   // "ChartDoubleClick"
    int32_t chartDragDrop = 1;      // "ChartDragDrop"
    int32_t chartAutoHide = 1;      // "ChartAutoHide"
    int32_t chartPreviewMarks = 1;  // "ChartPreviewMarks"
    int32_t chartSampleSize = 2;    // "ChartSampleSize"
    int32_t chartStyle = 115;       // "ChartStyle"
    char chartCaptionFontName[kFontNameSize] = "MS Sans Serif";  // "ChartCaptionFontName"
    int32_t chartCaptionFontSize = 80;                           // "ChartCaptionFontSize"
    char chartTemplateFontName[kFontNameSize] = "Arial";         // "ChartTemplateFontName"
    int32_t chartTemplateFontSize = 180;                         // "ChartTemplateFontSize"
    int32_t chartAutoUnicode = 1;                                // "ChartAutoUnicode"
    uint8_t chartCaptionFontCharSet = 0;                         // "ChartCaptionFontCharSet"
    uint8_t chartTemplateFontCharSet = 0;                        // "ChartTemplateFontCharSet"

    int32_t fontAudit = -1;  // "FontAudit"
    // TrueType import.
    int32_t ttiAutohint = 0;   // "TTIAutohint"
    int32_t ttiDecompose = 0;  // "TTIDecompose"
    int32_t ttiKeepHints = 1;  // "TTIKeepHints"
    int32_t ttiConvert = 1;    // "TTIConvert"
    int32_t runtimeValue4 = 0;  // read by the TrueType export
    int32_t codepagesCount = 0;  // "CodepagesCount"
    // TrueType export.
    uint16_t tteExportUnicode = 1;   // "TTEExportUnicode"
    int32_t tteHint = 1;             // "TTEHint"
    int32_t tteAutohint = 1;         // "TTEAutohint"
    int32_t tteKeep = 1;             // "TTEKeep"
    int32_t tteVisual = 1;           // "TTEVisual"
    int32_t tteHeadBBoxSavings = 64; // "TTEheadBBoxSavings"
    // Type 1 export settings, kept in the profile.
    int32_t t1Encoding = 2;   // "T1Encoding"
    int32_t t1Terminal = 0;   // "T1Terminal"
    int32_t t1Decompose = 0;  // "T1Decompose"
    int32_t t1Pfm = 1;        // "T1PFM"
    int32_t t1Afm = 1;        // "T1AFM"
    int32_t t1Autohint = 1;   // "T1Autohint"
    int32_t t1Unicode = 1;    // "T1Unicode"
    // Tracer settings, kept in the profile.
    int32_t tracerCurves = 1;           // "TracerCurves"
    int32_t tracerExtremePoints = 1;    // "TracerExtremePoints"
    int32_t tracerTolerance = 2;        // "TracerTolerance"
    int32_t tracerStraightenAngle = 3;  // "TracerStraightenAngle"
    double tracerCurveFit = 10.0;       // "TracerCurveFit", stored times 10000
    int32_t tracerPresetMode = 2;       // "TracerPresetMode"
    int32_t unicodeRangePercent = 5;    // "UnicodeRangePercent": the TrueType export
    int32_t hdmxStart = 9;              // "HDMX_Start", read only
    int32_t hdmxFinish = 25;            // "HDMX_Finish", read only

    // Every field back to its default.
    void Reset() { *this = CProgramOptions(); }

    // Reads every stored key and the two read-only keys from the section
    // "Options"; a missing key keeps the field's current value.
    void Load(IProfile& profile);
    // Writes the stored keys (not the read-only ones).
    void Save(IProfile& profile) const;
};

// One setting of a group that a tool or engine keeps in a struct of its own
// (S): the struct's field and the options field it comes from.
template <class S, class T, class O>
struct OptionLink {
    T S::*setting;
    O CProgramOptions::*option;
};
// Spelled out: not every compiler deduces an aggregate's arguments.
template <class S, class T, class O>
OptionLink(T S::*, O CProgramOptions::*) -> OptionLink<S, T, O>;

// A group of settings described once: the links of its fields, walked both
// to read the group from the options and to store it back.
template <class S, class... Links>
class COptionGroup {
public:
    constexpr explicit COptionGroup(Links... links) : m_links(links...) {}

    // The group's fields of settings from the options; its other fields as
    // they were.
    S Read(const CProgramOptions& options, S settings = {}) const
    {
        ReadInto(options, settings);
        return settings;
    }
    // The same into settings in place (a dialog that holds its settings as
    // members).
    void ReadInto(const CProgramOptions& options, S& settings) const
    {
        std::apply([&](const auto&... link) { (Copy(options.*link.option, settings.*link.setting), ...); }, m_links);
    }
    // The group's fields of settings into the options; the other options as
    // they were.
    void Store(const S& settings, CProgramOptions& options) const
    {
        std::apply([&](const auto&... link) { (Copy(settings.*link.setting, options.*link.option), ...); }, m_links);
    }

private:
    // A negative value read into an unsigned field is 0, not a wrapped one.
    template <class From, class To>
    static void Copy(const From& from, To& to)
    {
        if constexpr (std::is_integral_v<From> && std::is_signed_v<From> && std::is_unsigned_v<To>)
            to = from < 0 ? To{0} : static_cast<To>(from);
        else
            to = static_cast<To>(from);
    }

    std::tuple<Links...> m_links;
};

template <class S, class... T, class... O>
constexpr auto MakeOptionGroup(OptionLink<S, T, O>... links)
{
    return COptionGroup<S, OptionLink<S, T, O>...>(links...);
}

// The profile section of the options.
inline constexpr const char* kOptionsSection = "Options";

// The one options record.
extern CProgramOptions g_Options;

}  // namespace morvane
