// INF files: the names and a few font-wide values that Windows font
// installers read beside a Type 1 font (WriteInf).

#include "metrics/inf.h"

#include <filesystem>
#include <string>

#include "base/safesave.h"
#include "metrics/afm.h"
#include "metrics/helpers.h"
#include "metrics/textnumbers.h"
#include "model/metricsinfo.h"

namespace morvane {

// Builds the whole INF in memory, one CR-LF line per key, so WriteInf and WriteAfmAndInf give the
// same content. A name the font lacks leaves its line out, whereas the numeric lines are written
// in every case.
std::string InfText(const CMetricsInfo& info, int32_t flags)
{
    const CFontInfoData& fi = info.fontInfo;
    CrLfText out;
    auto paren = [&out](const char* key, const char* value) { (out << key << " (" << value << ")").End(); };
    if (fi.fontName) paren("FontName", fi.fontName.Get());
    if (fi.fullName) paren("FullName", fi.fullName.Get());
    if (fi.fontName) paren("ApplName", fi.fontName.Get());
    if (fi.familyName) paren("FamilyName", fi.familyName.Get());
    if (fi.versionText) paren("Version", fi.versionText.Get());
    (out << "isFixedPitch " << (fi.fixedPitch ? "true" : "false")).End();
    out << "CharacterSet (custom)";
    out.End();
    // One answer decides both the Encoding and the Pi line, so the two cannot disagree.
    if (AfmEncodingIsStandard(info, flags)) {
        out << "Encoding (StandardEncoding)";
        out.End();
        out << "Pi false";
        out.End();
    } else {
        out << "Encoding (SpecificEncoding)";
        out.End();
        out << "Pi true";
        out.End();
    }
    (out << "ItalicAngle " << (fi.italicAngle == 0.0 ? std::string("0") : FormatGeneral(fi.italicAngle, 2))).End();
    (out << "CapHeight " << info.params.capHeight).End();
    (out << "UnderlinePosition " << fi.underlinePosition).End();
    (out << "UnderlineThickness " << fi.underlineThickness).End();
    (out << "StemWidth " << info.params.stdVW).End();
    (out << "Serif " << (fi.panose[1] >= 2 && fi.panose[1] <= 10 ? "true" : "false")).End();

    // The fallback ends in a literal, so AbbreviateFontName gets a text even for a font without
    // names.
    const char* source = fi.menuName ? fi.menuName.Get()
                         : fi.familyName ? fi.familyName.Get()
                         : fi.fontName   ? fi.fontName.Get()
                                         : "Untitled";
    const std::string menu = AbbreviateFontName(source, 30);
    paren("MSMenuName", menu.c_str());
    paren("VPMenuName", menu.c_str());
    paren("WORDMenuName", menu.c_str());
    // A missing weight word counts as not bold. Weight index 11 with angle -12 gives "T", index 11
    // upright gives "B", and no weight word with angle 0 gives "N".
    const bool bold = fi.weightWord && WeightIndexFromName(fi.weightWord.Get()) > 10;
    const bool italic = fi.italicAngle != 0.0;
    paren("VPStyle", bold ? (italic ? "T" : "B") : (italic ? "I" : "N"));
    return out.Release();
}

IoStatus WriteInf(const CMetricsInfo& info, const char* path, int32_t flags)
{
    return WriteMetricsFileText(path, InfText(info, flags));
}

std::string InfPathBeside(const std::string& afmPath)
{
    // Only the last extension is replaced: "Gran.v2.afm" gives "Gran.v2.inf".
    return std::filesystem::path(SaveTargetPath(afmPath)).replace_extension(".inf").string();
}

IoStatus WriteAfmAndInf(const CMetricsInfo& info, const std::string& afmPath, int32_t flags)
{
    // Both texts must live until WriteFilesSafely returns, because the spans made by bytes only
    // point into them.
    const std::string afm = AfmText(info, flags);
    const std::string inf = InfText(info, flags);
    auto bytes = [](const std::string& text) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    const SafeSaveFile files[] = {{afmPath, bytes(afm)}, {InfPathBeside(afmPath), bytes(inf)}};
    IoStatus s = WriteFilesSafely(files);
    // The code alone is replaced; the outcome, reason and file name of the failed save stay for
    // the caller.
    if (!s) s.code = 4;
    return s;
}

}  // namespace morvane
