// The one-master instance of a Multiple Master font, and its weight word.

#include <cctype>

#include "model/font.h"

namespace morvane {

namespace {

// Ignores case and stops at the first mismatch, so a word shorter than three letters ends the loop
// at its terminator and nothing past it is read. "All" matches; "allx" fails on the final
// terminator test.
bool IsWordAll(const char* word)
{
    static const char kAll[] = "all";
    for (int i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != kAll[i]) return false;
    return word[3] == '\0';
}

}  // namespace

// A set weight word is returned unchanged unless it is "all", which depends on the weights: the
// force-bold test on the blended design picks "bold" or "normal".
std::string CFontObject::InstanceWeightName(const WeightVector& weights) const
{
    const char* word = fontInfo.weightWord.Get();
    if (!word) return "normal";
    if (!IsWordAll(word)) return word;
    return masterParams.IsForceBold(weights) ? "bold" : "normal";
}

void CFontObject::CreateInstance(std::unique_ptr<CFontObject>& target, const WeightVector& weights,
                                 int withGlyphs) const
{
    if (!target) target = std::make_unique<CFontObject>(0);
    CFontObject& out = *target;

    out.fontInfo.Assign(fontInfo);
    out.fontInfo.defaultWeights.SetSingleMaster(0);
    // The instance has one master, so its default blend holds one weight.
    out.fontInfo.defaultWeights.count = 1;
    // Must follow the Assign above, which would otherwise put the source's own word back.
    AssignString(out.fontInfo.weightWord, InstanceWeightName(weights).c_str());

    if (encoding) {
        out.encoding = std::make_unique<CEncodingVector>();
        out.encoding->CopyFrom(encoding.get());
    }
    if (ownEncoding) {
        out.ownEncoding = std::make_unique<CEncodingVector>();
        out.ownEncoding->CopyFrom(ownEncoding.get());
    }
    out.encodingKind = encodingKind;

    masterParams.Blend(out.masterParams.masters[0], weights);

    if (!withGlyphs) return;
    out.CopySlotsFrom(*this);
    const int32_t count = glyphs.Count();
    out.glyphs.Resize(count);
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* g = glyphs.At(i);
        // Empty slots stay null, so glyph indices mean the same in both fonts. Master -1 asks for
        // the blend by weights.
        out.glyphs.Set(i, g ? CGlyph::ConstructInstance(g, -1, &weights) : nullptr);
    }
}

}  // namespace morvane
