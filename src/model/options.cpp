/*
 * Loads and saves the program options through a profile of keyed values. One list pairs each key
 * with its field, and a loader or a saver object is passed over it, so both directions agree on
 * keys and formats. Integers are stored as such, ratios as text with two decimals, and the
 * tracer's curve fit as a scaled integer. While loading, a field's current value serves as its
 * default, so a missing key does not reset an option.
 */
#include "model/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "model/profile.h"

namespace morvane {

CProgramOptions g_Options;

namespace {

// Text of a ratio: two decimals, never through the C locale.
std::string FormatRatio(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 2);
    // A very large value has more digits in fixed notation than the buffer holds; it is written as
    // 0.00.
    if (result.ec != std::errc())
        return "0.00";
    return std::string(buffer, result.ptr);
}

// The decimal number at the start of a text; false when there is none.
bool ParseRatio(const std::string& text, double& out)
{
    const char* p = text.data();
    const char* end = p + text.size();
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by
    // hand.
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    double value = 0.0;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    // from_chars also reads words such as inf and nan, which the finite test rejects. Text after
    // the number is ignored, so 1.5x gives 1.5, and out is written only on success.
    if (result.ec != std::errc() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// TracerCurveFit is stored as the value times 10000, truncated toward zero.
int32_t CurveFitToStored(double value)
{
    double scaled = value * 10000.0;
    // Converting a double outside the int32_t range is undefined, so both ends are cut off first.
    // The comparisons are negated so that NaN, which fails every comparison, ends here as
    // INT32_MIN. In the normal case 1.23456 becomes 12345.
    if (!(scaled > -2147483648.0))
        return INT32_MIN;
    if (!(scaled < 2147483647.0))
        return INT32_MAX;
    return static_cast<int32_t>(scaled);
}

// The visitor that fills the fields. Its methods have the same names as those of OptionsSaver,
// because VisitStoredOptions calls either one through a template parameter.
class OptionsLoader {
public:
    explicit OptionsLoader(IProfile& profile) : m_profile(profile) {}

    template <class T>
    void Int(const char* key, T& field)
    {
        // The field goes in as the default and the result is cast back to the field's own type,
        // which may be narrower than the 32-bit value in the profile.
        field = static_cast<T>(m_profile.GetInt(kOptionsSection, key, static_cast<int32_t>(field)));
    }
    void Ratio(const char* key, double& field)
    {
        // The empty default marks a missing key. For that, and for text that does not start with a
        // number, the field keeps its value.
        std::string text = m_profile.GetString(kOptionsSection, key, "");
        double value = 0.0;
        if (!text.empty() && ParseRatio(text, value))
            field = value;
    }
    void CurveFit(const char* key, double& field)
    {
        // The default passes through the same scaling as a stored value, so even without the key
        // the field comes back in steps of 0.0001: 1.23456 becomes 1.2345.
        uint32_t stored = static_cast<uint32_t>(m_profile.GetInt(kOptionsSection, key, CurveFitToStored(field)));
        field = static_cast<double>(stored) * 0.0001;
    }
    void FontName(const char* key, char (&field)[CProgramOptions::kFontNameSize])
    {
        std::string text = m_profile.GetString(kOptionsSection, key, field);
        // A longer name is cut to leave room for the terminator. The text is a string of its own,
        // so copying it over the field that served as the default is no overlap.
        size_t n = std::min<size_t>(text.size(), CProgramOptions::kFontNameSize - 1);
        std::memcpy(field, text.data(), n);
        field[n] = '\0';
    }

private:
    IProfile& m_profile;
};

// The writing counterpart of OptionsLoader. It takes its fields by const reference, since Save
// visits a const object.
class OptionsSaver {
public:
    explicit OptionsSaver(IProfile& profile) : m_profile(profile) {}

    template <class T>
    void Int(const char* key, const T& field)
    {
        m_profile.WriteInt(kOptionsSection, key, static_cast<int32_t>(field));
    }
    void Ratio(const char* key, const double& field) { m_profile.WriteString(kOptionsSection, key, FormatRatio(field)); }
    void CurveFit(const char* key, const double& field)
    {
        m_profile.WriteInt(kOptionsSection, key, CurveFitToStored(field));
    }
    void FontName(const char* key, const char (&field)[CProgramOptions::kFontNameSize])
    {
        // strnlen stops at the end of the array, so a name that fills it without a terminator is
        // not read past.
        m_profile.WriteString(kOptionsSection, key, std::string_view(field, strnlen(field, sizeof(field))));
    }

private:
    IProfile& m_profile;
};

// The stored keys in the order Save writes them; Load reads the same list.
template <class V, class O>
void VisitStoredOptions(V& v, O& o)
{
    // O is the const or the plain options type, depending on the caller. A new option needs one
    // line here to be both saved and loaded. The key strings must stay as they are, because values
    // in existing profiles are found by them.
    v.Int("UnicodeRangePercent", o.unicodeRangePercent);
    v.Int("AutoAlignVector", o.autoAlignVector);
    v.Int("HideAllLayers", o.hideAllLayers);
    v.Int("TrackingMode", o.trackingMode);
    v.Int("TrackingDistance", o.trackingDistance);
    v.Int("FitAscender", o.fitAscender);
    v.Int("FitDescender", o.fitDescender);
    v.Int("EraseSize", o.eraseSize);
    v.Int("ClosepathArrowLen", o.closepathArrowLen);
    v.Int("DefaultGlyph", o.defaultGlyph);
    v.Int("AutoMetricsLeft", o.autoMetricsLeft);
    v.Int("AutoMetricsRight", o.autoMetricsRight);
    v.Int("AutoMetricsClose", o.autoMetricsClose);
    v.Int("AutohintingMinHLen", o.autohintingMinHLen);
    v.Int("AutohintingMinVLen", o.autohintingMinVLen);
    v.Int("AutohintingMinHWidth", o.autohintingMinHWidth);
    v.Int("AutohintingMinVWidth", o.autohintingMinVWidth);
    v.Int("AutohintingMaxHWidth", o.autohintingMaxHWidth);
    v.Int("AutohintingMaxVWidth", o.autohintingMaxVWidth);
    v.Int("AutohintingRemoveHints", o.autohintingRemoveHints);
    // Only two decimals survive a save, so a ratio of 0.333 comes back as 0.33.
    v.Ratio("AutohintingHRatio", o.autohintingHRatio);
    v.Ratio("AutohintingVRatio", o.autohintingVRatio);
    v.Int("OverlapMode", o.overlapMode);
    v.Int("SnapStyle", o.snapStyle);
    v.Int("PaintStyle", o.paintStyle);
    v.Int("EditGridX", o.editGridX);
    v.Int("EditGridY", o.editGridY);
    v.Int("DuplicateX", o.duplicateX);
    v.Int("DuplicateY", o.duplicateY);
    v.Int("AutoRemoveHints", o.autoRemoveHints);
    v.Int("PaintAutoTransform", o.paintAutoTransform);
    v.Int("FontAudit", o.fontAudit);
    v.Int("TTIAutohint", o.ttiAutohint);
    v.Int("TTIDecompose", o.ttiDecompose);
    v.Int("TTIKeepHints", o.ttiKeepHints);
    v.Int("TTIConvert", o.ttiConvert);
    v.Int("TTEExportUnicode", o.tteExportUnicode);
    v.Int("TTEHint", o.tteHint);
    v.Int("TTEAutohint", o.tteAutohint);
    v.Int("TTEKeep", o.tteKeep);
    v.Int("TTEVisual", o.tteVisual);
    v.Int("TTEheadBBoxSavings", o.tteHeadBBoxSavings);
    v.Int("T1Terminal", o.t1Terminal);
    v.Int("T1Encoding", o.t1Encoding);
    v.Int("T1Decompose", o.t1Decompose);
    v.Int("T1PFM", o.t1Pfm);
    v.Int("T1AFM", o.t1Afm);
    v.Int("T1Autohint", o.t1Autohint);
    v.Int("T1Unicode", o.t1Unicode);
    v.Int("CodepagesCount", o.codepagesCount);
    v.Int("ChartUseTemplate", o.chartUseTemplate);
    v.Int("ChartDoubleClick", o.chartDoubleClick);
    v.Int("ChartDragDrop", o.chartDragDrop);
    v.Int("ChartAutoHide", o.chartAutoHide);
    v.Int("ChartPreviewMarks", o.chartPreviewMarks);
    v.Int("ChartSampleSize", o.chartSampleSize);
    v.Int("ChartStyle", o.chartStyle);
    v.Int("ChartCaptionFontSize", o.chartCaptionFontSize);
    v.Int("ChartTemplateFontSize", o.chartTemplateFontSize);
    v.Int("ChartCaptionFontCharSet", o.chartCaptionFontCharSet);
    v.Int("ChartTemplateFontCharSet", o.chartTemplateFontCharSet);
    v.Int("ChartAutoUnicode", o.chartAutoUnicode);
    v.FontName("ChartCaptionFontName", o.chartCaptionFontName);
    v.FontName("ChartTemplateFontName", o.chartTemplateFontName);
    v.Int("TracerCurves", o.tracerCurves);
    v.Int("TracerExtremePoints", o.tracerExtremePoints);
    v.Int("TracerTolerance", o.tracerTolerance);
    v.Int("TracerStraightenAngle", o.tracerStraightenAngle);
    v.Int("TracerPresetMode", o.tracerPresetMode);
    // Stored as an integer with four decimals' worth of precision, unlike the ratios above, which
    // are stored as text.
    v.CurveFit("TracerCurveFit", o.tracerCurveFit);
}

}  // namespace

void CProgramOptions::Load(IProfile& profile)
{
    OptionsLoader loader(profile);
    VisitStoredOptions(loader, *this);
    // These two keys are outside the shared list: they are read here, and Save does not write
    // them.
    loader.Int("HDMX_Start", hdmxStart);
    loader.Int("HDMX_Finish", hdmxFinish);
}

void CProgramOptions::Save(IProfile& profile) const
{
    OptionsSaver saver(profile);
    VisitStoredOptions(saver, *this);
}

}  // namespace morvane
