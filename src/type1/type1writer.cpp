/*
 * Turns a font into a Type 1 font program in memory and then saves it to a path. WriteFont calls
 * BuildFont, which begins with PrepareFontData because the later steps read the masters_,
 * weights_, params_ and stem lists it sets. The clear-text dictionary is printed next, then each
 * glyph is encoded through a CharStringEncoder, and glyphs with hint replacement append their
 * groups to subrs_. The private part is assembled only after that, since it prints subrs_ ahead of
 * the charstrings; it is encrypted as a whole and packed into file_ in segmented or hexadecimal
 * form. A step that fails records the reason in failure_, and the two entry points return 0.
 */
#include "type1/type1writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>

#include "base/safesave.h"
#include "geometry/bounds.h"
#include "geometry/nodeedit.h"
#include "geometry/outputprep.h"
#include "model/font.h"
#include "model/glyph.h"
#include "model/outline.h"
#include "model/rounding.h"
#include "type1/cipher.h"
#include "type1/keywords.h"
#include "type1/psnumber.h"
#include "type1/type1reader.h"
#include "type1/standardencoding.h"

namespace morvane {

namespace {

// Charstring operators of one byte. Operands come first and the operator last, so the encoder
// calls below put their numbers before the code.
enum : uint8_t {
    CS_HSTEM = 1, CS_VSTEM = 3, CS_VMOVETO = 4, CS_RLINETO = 5, CS_HLINETO = 6, CS_VLINETO = 7, CS_RRCURVETO = 8,
    CS_CLOSEPATH = 9, CS_CALLSUBR = 10, CS_RETURN = 11, CS_HSBW = 13, CS_ENDCHAR = 14, CS_RMOVETO = 21, CS_HMOVETO = 22,
    CS_VHCURVETO = 30, CS_HVCURVETO = 31,
};
// Second bytes of the two-byte operators. Their values overlap the one-byte codes (1 is hstem
// above and vstem3 here), so they must go through PutEscape and never PutByte.
enum : uint8_t { CS_VSTEM3 = 1, CS_HSTEM3 = 2, CS_SEAC = 6 };

constexpr char kCR = '\r';

// The standard hint-replacement OtherSubrs that Type 1 fonts carry, printed
// with the comment lines that go above them.
constexpr const char* kOtherSubrsLines[] = {
    "% Copyright (c) 1987-1990 Adobe Systems Incorporated",
    "% All Rights Reserved.",
    "% This code to be used for hint replacement only",
    "/OtherSubrs",
    "[ { } { } { }",
    "{",
    "systemdict /internaldict known not",
    "{ pop 3 }",
    "{ 1183615869 systemdict /internaldict get exec",
    "dup /startlock known",
    "{ /startlock get exec }",
    "{ dup /strtlck known",
    "{ /strtlck get exec }",
    "{ pop 3 }",
    "ifelse }",
    "ifelse }",
    "ifelse",
    "} executeonly",
    "] noaccess def",
};

// Unwinds the operand stack that the private part builds up. The two "end" lines leave the
// CharStrings and Private dictionaries, "readonly put" stores CharStrings in the font dictionary
// and "put" stores Private there. The font dictionary that remains goes to definefont. The mark
// left on the stack is what "cleartomark" at the end of the file removes.
constexpr const char* kTrailerLines[] = {
    "end", "end", "readonly put", "put", "dup /FontName get exch definefont pop", "mark currentfile closefile",
};

void AppendInt(std::string& out, int64_t v)
{
    // The longest int64_t text is 20 characters, so the conversion cannot run out of room.
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

// A real with the given decimals when that text reads back as the same
// value; otherwise the shortest text that does. Whole values as integers.
void AppendReal(std::string& out, double v, int decimals)
{
    // The size limit keeps the cast within the range of int64_t. A NaN is not equal to itself and
    // so fails this test.
    if (v == std::floor(v) && std::fabs(v) < 1e9) {
        AppendInt(out, static_cast<int64_t>(v));
        return;
    }
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    double back = 0;
    // With 5 decimals 0.0396251 would print as 0.03963, which reads back as another value, so the
    // shortest exact text replaces it. Comparing the parsed number, not the text, is what keeps a
    // save and reload from drifting.
    if (!ParsePsNumber(std::string_view(buffer, static_cast<size_t>(r.ptr - buffer)), back) || back != v)
        r = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, r.ptr);
}

// A PostScript string literal: backslashes escaped, parentheses written as
// they are when they pair up (readers that take the text literally then
// still find its end) and escaped otherwise, control bytes and bytes of 0x7F
// and above as octal escapes.
void AppendString(std::string& out, const char* text)
{
    const std::string_view t = text ? text : "";
    // Pairing needs a pass of its own, because whether an opening parenthesis has a partner is
    // known only further on. In "(a(b)" the closing one pairs with the second opening one, so the
    // first stays unpaired and the output is (\(a(b)). In "a)(b" neither is paired and both are
    // escaped.
    std::vector<bool> paired(t.size(), false);
    std::vector<size_t> open;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '(') {
            open.push_back(i);
        } else if (t[i] == ')' && !open.empty()) {
            paired[open.back()] = paired[i] = true;
            open.pop_back();
        }
    }
    out += '(';
    for (size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        if (c == '\\' || ((c == '(' || c == ')') && !paired[i])) {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Three digits are written even for small values, so that a digit following in the
            // text is not taken as part of the escape. Byte 0xE9 becomes \351.
            out += '\\';
            out += static_cast<char>('0' + (c >> 6));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        } else {
            out += static_cast<char>(c);
        }
    }
    out += ')';
}

void AppendReadonlyString(std::string& out, const char* key, const char* text)
{
    out += key;
    out += ' ';
    AppendString(out, text);
    out += " readonly def";
    out += kCR;
}

void AppendIntArray(std::string& out, const int32_t* values, int32_t count, int32_t low, int32_t high)
{
    // The brackets are written even for a count of 0, so callers that want no entry at all for an
    // empty list test for that first. Values outside low to high are moved to the nearer limit,
    // not dropped.
    out += "[ ";
    for (int32_t i = 0; i < count; ++i) {
        AppendInt(out, std::clamp(values[i], low, high));
        out += ' ';
    }
    out += ']';
}

// Treats a missing string and an empty one alike, so callers choose their fallback with one test.
// The pointer belongs to s and is valid only as long as s is unchanged.
const char* NonEmpty(const OwnedString& s) { return s && *s.Get() ? s.Get() : nullptr; }

}  // namespace

// --- CharStringEncoder ----------------------------------------------------

void CharStringEncoder::PutNumber(int32_t v)
{
    // The first byte tells a reader how long the number is: up to 246 it is the whole number, 247
    // to 250 start a positive and 251 to 254 a negative two-byte one, and 255 is followed by four
    // bytes. The shortest form is chosen, so 0 is the single byte 139.
    if (v >= -107 && v <= 107) {
        bytes_.push_back(static_cast<uint8_t>(v + 139));
    } else if (v >= 108 && v <= 1131) {
        // 500 gives 500 - 108 = 392, which is 1 * 256 + 136, so the bytes are 248 and 136. For
        // -500 the same arithmetic on the magnitude gives 252 and 136.
        bytes_.push_back(static_cast<uint8_t>(((v - 108) >> 8) + 247));
        bytes_.push_back(static_cast<uint8_t>((v - 108) & 0xFF));
    } else if (v <= -108 && v >= -1131) {
        bytes_.push_back(static_cast<uint8_t>(((-v - 108) >> 8) + 251));
        bytes_.push_back(static_cast<uint8_t>((-v - 108) & 0xFF));
    } else {
        // The unsigned copy gives the two's complement bits, which are then written high byte
        // first.
        const auto u = static_cast<uint32_t>(v);
        bytes_.insert(bytes_.end(), {255, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16),
                                     static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)});
    }
}

std::vector<uint8_t> CharStringEncoder::TakeEncrypted()
{
    // Empties the encoder, so one that is used again needs its lead bytes put again. They must
    // come first in each charstring, because a reader throws away the leading bytes after
    // decryption.
    std::vector<uint8_t> out = std::move(bytes_);
    bytes_.clear();
    uint16_t key = kType1CharStringKey;
    Type1Encrypt(out, key);
    return out;
}

// Three stems whose middle stem is centred between two outer stems of the
// same width (for horizontal stems the same magnitude); sorts them, by
// position and then width, so that stems read back from a written hstem3
// or vstem3 in any order come out in the same order.
bool CharStringEncoder::IsStem3(std::vector<HintPair>& s, bool vertical)
{
    if (s.size() != 3) return false;
    // The order of s changes even when the answer turns out to be false, as long as there are
    // three stems.
    std::sort(s.begin(), s.end(), [](const HintPair& a, const HintPair& b) {
        return a.position != b.position ? a.position < b.position : a.width < b.width;
    });
    const int32_t p0 = s[0].position, w0 = s[0].width, p1 = s[1].position, w1 = s[1].width, p2 = s[2].position, w2 = s[2].width;
    if (vertical ? w0 != w2 : std::abs(w0) != std::abs(w2)) return false;
    // Compares centres without halving: four times the middle stem's centre must equal twice the
    // sum of the outer centres, so no rounding creeps in. Stems 100/50, 300/60 and 510/50
    // (position/width) give 2 * (600 + 60 - 100 - 510) - 50 = 50, which equals w2; the centres are
    // 125, 330 and 535.
    return 2 * (2 * p1 + w1 - p0 - p2) - w0 == w2;
}

void CharStringEncoder::PutHintBlock(const std::vector<HintPair>& h, const std::vector<HintPair>& v, int32_t sidebearing)
{
    // IsStem3 may reorder its argument, so it gets copies; stems that don't form a triple are
    // written from h and v in the order the caller gave them.
    std::vector<HintPair> h3 = h, v3 = v;
    if (IsStem3(h3, false)) {
        for (const HintPair& p : h3) PutNumber(p.position), PutNumber(p.width);
        PutEscape(CS_HSTEM3);
    } else {
        for (const HintPair& p : h) PutNumber(p.position), PutNumber(p.width), PutByte(CS_HSTEM);
    }
    if (IsStem3(v3, true)) {
        // Vertical stems are counted from the left sidebearing point, not from x = 0, so a stem at
        // x = 80 in a glyph with sidebearing 50 is written as 30. Horizontal stems need no shift
        // because hsbw puts that point at y = 0. The sidebearing passed in must therefore be the
        // one written with hsbw.
        for (const HintPair& p : v3) PutNumber(p.position - sidebearing), PutNumber(p.width);
        PutEscape(CS_VSTEM3);
    } else {
        for (const HintPair& p : v) PutNumber(p.position - sidebearing), PutNumber(p.width), PutByte(CS_VSTEM);
    }
}

// --- CType1Writer -------------------------------------------------------------

CType1Writer::CType1Writer(std::string path, bool textForm) : path_(std::move(path)), textForm_(textForm) {}

// The caller owns the result and can change it without touching the font. It depends on masters_
// and weights_, so PrepareFontData must have run. With several masters the result holds one
// master, which is why the encoding code reads only master 0.
std::unique_ptr<CGlyph> CType1Writer::InstanceCopy(const CGlyph& glyph) const
{
    if (masters_ <= 1) return CGlyph::ConstructCopy(&glyph);
    std::unique_ptr<CGlyph> copy = CGlyph::ConstructInstance(&glyph, -1, &weights_);
    // The instance keeps the node numbering, so the replacement table holds.
    if (glyph.Hints() && copy->Hints() && glyph.Hints()->Replacement().Count() > 0)
        copy->Hints()->Replacement().Assign(glyph.Hints()->Replacement());
    return copy;
}

// Gives the x that serves as the sidebearing of a glyph. A missing glyph gives 0, and so does one
// without extent, whose box comes back with xMin above xMax.
int32_t CType1Writer::InstanceXMin(const CFontObject& font, int32_t glyphIndex) const
{
    const CGlyph* g = font.GlyphAt(glyphIndex);
    if (!g) return 0;
    ShortBox box;
    if (masters_ <= 1) {
        GetMasterBounds(*g, 0, box, font.glyphs.List());
    } else {
        std::unique_ptr<CGlyph> one = CGlyph::ConstructInstance(g, -1, &weights_);
        GetMasterBounds(*one, 0, box, font.glyphs.List());
    }
    return box.xMin <= box.xMax ? box.xMin : 0;
}

// Two components at scale 1, a base at offset (0, 0) and both names in
// StandardEncoding, no outline of its own: the glyph can be written as seac.
bool CType1Writer::QualifiesForSeac(const CFontObject& font, const CGlyph& copy, int32_t& baseCode, int32_t& accentCode) const
{
    // Row order matters: the first component is taken as the base and the second as the accent,
    // with no attempt to swap them.
    if (copy.ComponentCount() != 2 || copy.NodeCount() > 0) return false;
    const CGlyphComponent& base = *copy.Components()->Row(0);
    const CGlyphComponent& accent = *copy.Components()->Row(1);
    for (const CGlyphComponent* c : {&base, &accent})
        if (c->scales[0].x != 1.0 || c->scales[0].y != 1.0) return false;
    if (base.offsets[0].x != 0 || base.offsets[0].y != 0) return false;
    const CGlyph* b = font.GlyphAt(base.glyphIndex);
    const CGlyph* a = font.GlyphAt(accent.glyphIndex);
    // The parts must be plain outlines themselves, because the glyphs a seac names may not be
    // built with seac again.
    if (!b || !a || !b->Name() || !a->Name() || b->ComponentCount() > 0 || a->ComponentCount() > 0) return false;
    // A name outside StandardEncoding gives a negative code. An "A" with an "acute" gives 65 and
    // 194. The two codes mean something only when the method returns true.
    baseCode = StandardEncodingCode(b->Name());
    accentCode = StandardEncodingCode(a->Name());
    return baseCode >= 0 && accentCode >= 0;
}

void CType1Writer::PrepareFontData(CFontObject& font)
{
    // Comes before params_ is taken, since the FontBBox entry is later printed from params_.
    ComputeFontBBox(font, -1);
    masters_ = std::clamp(font.designSpace.masterCount, 1, static_cast<int32_t>(kMaxMasters));
    if (masters_ > 1) {
        weights_.Assign(&font.fontInfo.defaultWeights);
        // Keeps the number of weights equal to masters_, which may have been clamped below what
        // the font states.
        weights_.count = masters_;
        font.masterParams.Blend(params_, weights_);
    } else {
        weights_ = WeightVector::ConstructWithCount(1);
        params_ = font.masterParams.masters[0];
    }
    // The standard stems that are usable in every master: not 0 and
    // ascending.
    auto pack = [&](int32_t count, int32_t* (*list)(MasterParams&), std::vector<int32_t>& kept) {
        kept.clear();
        count = std::clamp(count, 0, kMaxStemSnap);
        for (int32_t i = 0; i < count; ++i) {
            bool usable = true;
            for (int32_t m = 0; m < masters_; ++m) {
                const int32_t* l = list(font.masterParams.masters[m]);
                // One failing master drops the stem for all of them, because the kept value is a
                // blend across masters. With 80 90 in one master and 100 100 in the other, the
                // second entry fails in the latter and only the first blended value is kept.
                if (l[i] == 0 || (i > 0 && l[i] <= l[i - 1])) usable = false;
            }
            if (usable) kept.push_back(list(params_)[i]);
        }
    };
    pack(font.fontInfo.stemSnapHCount, [](MasterParams& p) { return p.stemSnapH; }, stemsH_);
    pack(font.fontInfo.stemSnapVCount, [](MasterParams& p) { return p.stemSnapV; }, stemsV_);
}

void CType1Writer::WriteFontDictionary(CFontObject& font, std::string& out)
{
    const CFontInfoData& info = font.fontInfo;
    std::string fontName = NonEmpty(info.fontName) ? info.fontName.Get() : "Untitled";
    std::string fullName = NonEmpty(info.fullName) ? info.fullName.Get() : fontName;
    if (masters_ > 1) {
        // The separator differs because the font name is printed as a PostScript name, which a
        // space would end, while the full name is printed as a string.
        fontName = font.designSpace.InstanceName(fontName.c_str(), weights_, "_");
        fullName = font.designSpace.InstanceName(fullName.c_str(), weights_, " ");
    }
    // The header line names the version the FontInfo gives.
    const char* version = NonEmpty(info.versionText) ? info.versionText.Get() : "001.001";
    out += "%!PS-AdobeFont-1.0: " + fontName + " " + version + kCR;
    out += "%%CreationDate: " + creationDate_ + kCR;
    out += "%%VMusage: 120000 150000";
    out += kCR;
    // The number is the dictionary's capacity, which cannot grow in Level 1 interpreters. At most
    // eight entries are defined in this method, Private and CharStrings are added by the encrypted
    // part, and definefont adds FID, which makes eleven. A new entry needs a larger number.
    out += "11 dict begin";
    out += kCR;
    out += "/FontInfo 14 dict dup begin";
    out += kCR;
    AppendReadonlyString(out, "/version", version);
    // The Font Info Notice is the /Copyright entry and its Copyright the
    // /Notice entry.
    if (NonEmpty(info.notice)) AppendReadonlyString(out, "/Copyright", info.notice.Get());
    if (NonEmpty(info.copyright)) AppendReadonlyString(out, "/Notice", info.copyright.Get());
    AppendReadonlyString(out, "/FullName", fullName.c_str());
    AppendReadonlyString(out, "/FamilyName", NonEmpty(info.familyName) ? info.familyName.Get() : "Untitled");
    out += "/ItalicAngle ";
    AppendReal(out, info.italicAngle, 2);
    out += " def";
    out += kCR;
    out += std::string("/isFixedPitch ") + (info.fixedPitch ? "true" : "false") + " def" + kCR;
    out += "/UnderlinePosition ";
    AppendInt(out, std::clamp<int32_t>(info.underlinePosition, -2000, 2000));
    out += " def";
    out += kCR;
    out += "/UnderlineThickness ";
    AppendInt(out, std::clamp<int32_t>(info.underlineThickness, -2000, 2000));
    out += " def";
    out += kCR;
    const char* weight = NonEmpty(info.weightWord);
    std::string weightText = weight ? weight : "";
    std::string lower = weightText;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A missing weight word, or "all" in any letter case, names no weight, so the blended
    // force-bold setting decides between Bold and Roman.
    if (weightText.empty() || lower == "all") weightText = font.masterParams.IsForceBold(weights_) ? "Bold" : "Roman";
    AppendReadonlyString(out, "/Weight", weightText.c_str());
    out += "end readonly def";
    out += kCR;
    out += "/FontName /" + fontName + " def" + kCR;
    WriteEncoding(font, out);
    out += "/PaintType 0 def";
    out += kCR;
    out += "/FontType 1 def";
    out += kCR;
    // The matrix reads back as the same units per em.
    const double scale = 1.0 / std::max<int32_t>(info.unitsPerEm, 1);
    std::string s;
    // Five decimals are not enough for every size: at 2048 units per em they give 0.00049, which
    // would read back as 2041 units. AppendReal then falls back to the exact text.
    AppendReal(s, scale, 5);
    double back = 0;
    if (!ParsePsNumber(s, back) || RoundHalfDown(1.0 / back) != info.unitsPerEm) {
        s.clear();
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, scale);
        s.assign(buffer, r.ptr);
    }
    out += "/FontMatrix [ " + s + " 0 0 " + s + " 0 0 ] readonly def" + kCR;
    // WritePrivateDictionary repeats this entry under the same test. The two numbers have to
    // agree, so change both places together.
    if (info.uniqueId > 0) {
        out += "/UniqueID ";
        AppendInt(out, info.uniqueId);
        out += " def";
        out += kCR;
    }
    ShortBox box = params_.fontBBox;
    // An inverted box means that nothing has extent, and it is printed as four zeros.
    if (box.xMin > box.xMax) box = ShortBox{0, 0, 0, 0};
    out += "/FontBBox { ";
    for (int32_t v : {box.xMin, box.yMin, box.xMax, box.yMax}) AppendInt(out, v), out += ' ';
    out += "} readonly def";
    out += kCR;
    // Leaves the finished dictionary on the operand stack, where "dup /Private" at the start of
    // the encrypted part and the definefont line at its end expect it.
    out += "currentdict end";
    out += kCR;
    out += "currentfile eexec";
    out += kCR;
}

void CType1Writer::WriteEncoding(const CFontObject& font, std::string& out)
{
    out += "/Encoding 256 array";
    out += kCR;
    // Presets each code to .notdef, so the loop below writes a line only for codes whose glyph
    // exists in the font.
    out += "0 1 255 {1 index exch /.notdef put } for";
    out += kCR;
    for (int32_t code = 0; code < 256; ++code) {
        const char* name = font.encoding ? font.encoding->NameAt(code) : nullptr;
        // The standard name is only a fallback for codes without an entry in the font's own table.
        // A code whose own entry names an absent glyph does not get the standard one instead; it
        // stays .notdef.
        if (!name && font.encodingKind == 1) {
            const std::string_view standard = StandardEncodingName(code);
            if (!standard.empty()) {
                const std::string n(standard);
                int32_t index = -1;
                if (font.FindGlyphIndex(n.c_str(), index)) out += "dup " + std::to_string(code) + " /" + n + " put" + kCR;
            }
            continue;
        }
        int32_t index = -1;
        if (!name || !font.FindGlyphIndex(name, index)) continue;
        out += "dup ";
        AppendInt(out, code);
        out += " /";
        out += name;
        out += " put";
        out += kCR;
    }
    out += "readonly def";
    out += kCR;
}

void CType1Writer::WritePrivateDictionary(const CFontObject& font, std::string& out)
{
    const CFontInfoData& info = font.fontInfo;
    const MasterParams& p = params_;
    // RD, ND and NP are used by name in BuildFont around the binary charstrings. RD reads exactly
    // as many bytes as the number before it says, starting after a single space.
    for (const char* line : {"dup /Private 18 dict dup begin", "/RD { string currentfile exch readstring pop } executeonly def",
                             "/ND { noaccess def } executeonly def", "/NP { noaccess put } executeonly def"}) {
        out += line;
        out += kCR;
    }
    // Counts are clamped to the array sizes, so a font that states too many zones cannot cause a
    // read past the arrays.
    const struct {
        const char* key;
        const int32_t* values;
        int32_t count;
    } zones[] = {
        {"/BlueValues", p.blueValues, std::clamp(info.blueValuesCount, 0, kMaxBlueValues)},
        {"/OtherBlues", p.otherBlues, std::clamp(info.otherBluesCount, 0, kMaxOtherBlues)},
        {"/FamilyBlues", p.familyBlues, std::clamp(info.familyBluesCount, 0, kMaxFamilyBlues)},
        {"/FamilyOtherBlues", p.familyOtherBlues, std::clamp(info.familyOtherBluesCount, 0, kMaxFamilyOtherBlues)},
    };
    for (const auto& z : zones) {
        if (z.count <= 0) continue;
        out += z.key;
        out += ' ';
        AppendIntArray(out, z.values, z.count, -4000, 4000);
        out += " ND";
        out += kCR;
    }
    out += "/BlueScale ";
    AppendReal(out, p.blueScale, 5);
    out += " def";
    out += kCR;
    out += "/BlueShift ";
    AppendInt(out, std::clamp(p.blueShift, 0, 100));
    out += " def";
    out += kCR;
    out += "/BlueFuzz ";
    AppendInt(out, std::clamp(p.blueFuzz, 0, 100));
    out += " def";
    out += kCR;
    out += "/MinFeature { 16 16 } ND";
    out += kCR;
    // The font's own StdHW and StdVW; a stem list that holds only that
    // value says nothing more and is left out.
    const int32_t stdHW = StatedStandardStem(p.stdHW, stemsH_.data(), static_cast<int32_t>(stemsH_.size()));
    const int32_t stdVW = StatedStandardStem(p.stdVW, stemsV_.data(), static_cast<int32_t>(stemsV_.size()));
    if (stdHW > 0) out += "/StdHW [ " + std::to_string(std::clamp(stdHW, 0, 1000)) + " ] ND" + kCR;
    if (stdVW > 0) out += "/StdVW [ " + std::to_string(std::clamp(stdVW, 0, 1000)) + " ] ND" + kCR;
    out += std::string("/ForceBold ") + (p.forceBold ? "true" : "false") + " def" + kCR;
    out += "/password 5839 def";
    out += kCR;
    if (info.uniqueId > 0) out += "/UniqueID " + std::to_string(info.uniqueId) + " def" + kCR;
    for (const auto& [key, stems, stated] : {std::tuple{"/StemSnapH ", &stemsH_, stdHW}, std::tuple{"/StemSnapV ", &stemsV_, stdVW}}) {
        // If stdVW is 88 and 88 is the only vertical stem, no StemSnapV is written; with 88 and 96
        // both values are. When no standard width is stated the value compared is 0, so a single
        // stem of 88 is still written.
        if (stems->empty() || (stems->size() == 1 && (*stems)[0] == stated)) continue;
        out += key;
        AppendIntArray(out, stems->data(), static_cast<int32_t>(stems->size()), -4000, 4000);
        out += " ND";
        out += kCR;
    }
}

void CType1Writer::AddStandardSubrs()
{
    // Bodies before lead bytes and encryption, with numbers already in PutNumber's form (142 is
    // 3). Position is meaning here: EncodeGlyph calls Subr 4 by number, with the number of a hint
    // group on the stack. Subr 4 hands that number to OtherSubr 3 and calls whichever Subr comes
    // back. An interpreter without hint replacement gives back 3, and Subr 3 only returns, so the
    // old hints stay.
    static const std::vector<uint8_t> kStandard[] = {
        {142, 139, 12, 16, 12, 17, 12, 17, 12, 33, 11},  // 3 0 callothersubr pop pop setcurrentpoint return
        {139, 140, 12, 16, 11},                          // 0 1 callothersubr return
        {139, 141, 12, 16, 11},                          // 0 2 callothersubr return
        {11},                                            // return
        {140, 142, 12, 16, 12, 17, 10, 11},              // 1 3 callothersubr pop callsubr return
    };
    // Starting from an empty list puts these five at 0 to 4 on each build, and the first hint
    // group of the font becomes Subr 5.
    subrs_.clear();
    for (const auto& body : kStandard) {
        CharStringEncoder e;
        e.PutLeadBytes();
        e.PutBytes(body);
        subrs_.push_back(e.TakeEncrypted());
    }
}

// The glyph's charstring; hint-replacement groups go to the Subrs.
std::vector<uint8_t> CType1Writer::EncodeGlyph(const CFontObject& font, int32_t index)
{
    // The index must belong to an existing glyph; BuildFont skips the others before calling.
    const CGlyph& glyph = *font.GlyphAt(index);
    std::unique_ptr<CGlyph> copy = InstanceCopy(glyph);
    int32_t baseCode = -1, accentCode = -1;
    const bool seac = QualifiesForSeac(font, *copy, baseCode, accentCode);
    if (!seac && copy->ComponentCount() > 0) {
        // Every component becomes outline, in all masters before the
        // instance is taken (the font's glyphs have all of them).
        std::unique_ptr<CGlyph> whole = CGlyph::ConstructCopy(&glyph);
        std::string why;
        // The node budget is shared by all glyphs of one build, so many nested composites together
        // can use it up. The empty result is not an error sign in itself; the caller has to look
        // at failure_.
        if (whole->DecomposeAll(font.glyphs.List(), decomposeNodesLeft_, &why) < 0) {
            failure_ = IoStatus::Failure(IoOutcome::TooMany, DecompositionRefusal(glyph, why));
            return {};
        }
        copy = masters_ <= 1 ? std::move(whole) : InstanceCopy(*whole);
    }
    // Type 1 charstrings have only cubic curves. The conversion works on the copy, so the font
    // keeps its quadratic nodes.
    if (copy->HasQuadraticNodes()) {
        ConvertToCubic(*copy);
        copy->ResetDerivedData();
    }
    const int32_t width = copy->Advance(0).x;
    CharStringEncoder e;
    e.PutLeadBytes();
    if (copy->NodeCount() == 0) {
        if (seac) {
            const CGlyphComponent& accent = *copy->Components()->Row(1);
            // The composite takes the sidebearing of its base, so that the base lands in its own
            // place.
            const int32_t baseXMin = InstanceXMin(font, copy->Components()->Row(0)->glyphIndex);
            const int32_t asb = InstanceXMin(font, accent.glyphIndex);
            e.PutNumber(baseXMin), e.PutNumber(width), e.PutByte(CS_HSBW);
            // The accent's shift is given between sidebearing points, not origins. With an offset
            // of 120, an accent xMin of 30 and a base xMin of 15, the number is 120 + 30 - 15 =
            // 135. A reader gets the offset back as 15 + 135 - 30.
            e.PutNumber(asb), e.PutNumber(accent.offsets[0].x + asb - baseXMin), e.PutNumber(accent.offsets[0].y);
            e.PutNumber(baseCode), e.PutNumber(accentCode), e.PutEscape(CS_SEAC);
        } else {
            // A blank glyph, such as a space, still needs its width and an end.
            e.PutNumber(0), e.PutNumber(width), e.PutByte(CS_HSBW), e.PutByte(CS_ENDCHAR);
        }
        return e.TakeEncrypted();
    }

    ShortBox box;
    GetMasterBounds(*copy, 0, box);
    const int32_t sbx = box.xMin <= box.xMax ? box.xMin : 0;
    e.PutNumber(sbx), e.PutNumber(width), e.PutByte(CS_HSBW);

    // Hints: the block in force at the start, and one Subr per replacement
    // group with the node number it takes over at.
    std::vector<int32_t> groupSubrs, groupStarts;
    if (const CHintSet* hints = copy->Hints()) {
        CDynArray<CollectedHintRow> hRows, vRows;
        hints->CollectHints(copy.get(), hRows, vRows);
        // Row numbers come from the replacement table and may point outside the collected hints;
        // such an entry is passed over.
        auto row = [](const CDynArray<CollectedHintRow>& rows, int32_t i, std::vector<HintPair>& into) {
            if (i >= 0 && i < rows.Count()) into.push_back(rows.Row(i)->pairs[0]);
        };
        const CDynArray<HintReplacementEntry>& table = hints->Replacement();
        if (table.Count() == 0) {
            std::vector<HintPair> h, v;
            for (int32_t i = 0; i < hRows.Count(); ++i) row(hRows, i, h);
            for (int32_t i = 0; i < vRows.Count(); ++i) row(vRows, i, v);
            e.PutHintBlock(h, v, sbx);
        } else {
            std::vector<HintPair> h, v;
            bool initial = true;
            int32_t start = 0;
            // Closes the block gathered so far. Stems listed before the first group entry go
            // straight into the glyph, and later blocks each become a Subr. With the entries H0
            // V0, group at 5, H1, group at 9, V1, the glyph starts with H0 and V0, one Subr holds
            // H1 for node 5 and the next holds V1 for node 9.
            auto flush = [&]() {
                if (initial) {
                    e.PutHintBlock(h, v, sbx);
                } else {
                    CharStringEncoder group;
                    group.PutLeadBytes();
                    group.PutHintBlock(h, v, sbx);
                    group.PutByte(CS_RETURN);
                    groupSubrs.push_back(static_cast<int32_t>(subrs_.size()));
                    groupStarts.push_back(start);
                    subrs_.push_back(group.TakeEncrypted());
                }
                h.clear();
                v.clear();
            };
            for (int32_t i = 0; i < table.Count(); ++i) {
                const HintReplacementEntry& entry = *table.Row(i);
                if (entry.kind == HINT_REPL_GROUP) {
                    // Must run before start is overwritten, because the block being closed still
                    // belongs to the previous start.
                    flush();
                    initial = false;
                    start = entry.value;
                } else if (entry.kind == HINT_REPL_H) {
                    row(hRows, entry.value, h);
                } else if (entry.kind == HINT_REPL_V) {
                    row(vRows, entry.value, v);
                }
            }
            // No group entry follows the last block, so it is closed here.
            flush();
        }
    }

    size_t nextGroup = 0;
    // Writes the call for a group that takes over at this node, for example "5 4 callsubr" for
    // Subr 5. It has to precede the node's drawing operator, so that the new hints already apply
    // to that segment. A group whose start was passed without an exact match is skipped without a
    // call, which happens when it names a node of a type that isn't drawn.
    auto replace = [&](int32_t node) {
        while (nextGroup < groupStarts.size() && groupStarts[nextGroup] <= node) {
            if (groupStarts[nextGroup] == node) e.PutNumber(groupSubrs[nextGroup]), e.PutNumber(4), e.PutByte(CS_CALLSUBR);
            ++nextGroup;
        }
    };
    // Operands are relative, and hsbw leaves the current point at (sbx, 0), so the tracking starts
    // there.
    int32_t x = sbx, y = 0;
    int32_t lastMove = -1;
    const int32_t n = copy->NodeCount();
    const OutlineNode* node = nullptr;
    for (int32_t i = 0; i < n; ++i) {
        node = i == 0 ? copy->NodeAt(0) : node->Next(1);
        const ShortPoint p = node->Points()[0];
        const int32_t dx = p.x - x, dy = p.y - y;
        switch (node->Type()) {
        case NODE_MOVE:
            // Every contour of two nodes or more is closed.
            if (lastMove >= 0 && i - lastMove > 1) e.PutByte(CS_CLOSEPATH);
            // A closepath in Type 1 leaves the current point where it was, so the deltas taken
            // from the last node still hold after one.
            replace(i);
            // Testing dx first means that a move over no distance is written as "0 vmoveto". It
            // cannot be dropped, because each contour has to begin with a move.
            if (dx == 0)
                e.PutNumber(dy), e.PutByte(CS_VMOVETO);
            else if (dy == 0)
                e.PutNumber(dx), e.PutByte(CS_HMOVETO);
            else
                e.PutNumber(dx), e.PutNumber(dy), e.PutByte(CS_RMOVETO);
            lastMove = i;
            break;
        case NODE_LINE:
            replace(i);
            if (dx == 0)
                e.PutNumber(dy), e.PutByte(CS_VLINETO);
            else if (dy == 0)
                e.PutNumber(dx), e.PutByte(CS_HLINETO);
            else
                e.PutNumber(dx), e.PutNumber(dy), e.PutByte(CS_RLINETO);
            break;
        case NODE_CURVE: {
            replace(i);
            const ShortPoint c1 = node->Points()[1], c2 = node->Points()[2];
            // The short forms drop the two deltas known to be 0. From (0, 0) with controls (0, 50)
            // and (30, 80) to (60, 80), the curve starts vertically and ends horizontally and is
            // written as 50 30 30 30 vhcurveto.
            if (c1.x == x && c2.y == p.y) {
                e.PutNumber(c1.y - y), e.PutNumber(c2.x - c1.x), e.PutNumber(c2.y - c1.y), e.PutNumber(p.x - c2.x);
                e.PutByte(CS_VHCURVETO);
            } else if (c1.y == y && c2.x == p.x) {
                e.PutNumber(c1.x - x), e.PutNumber(c2.x - c1.x), e.PutNumber(c2.y - c1.y), e.PutNumber(p.y - c2.y);
                e.PutByte(CS_HVCURVETO);
            } else {
                e.PutNumber(c1.x - x), e.PutNumber(c1.y - y), e.PutNumber(c2.x - c1.x), e.PutNumber(c2.y - c1.y);
                e.PutNumber(p.x - c2.x), e.PutNumber(p.y - c2.y);
                e.PutByte(CS_RRCURVETO);
            }
            break;
        }
        // Skipping the update of x and y matters: nothing was written for this node, so the next
        // delta has to span from the last point that was.
        default:
            continue;
        }
        x = p.x;
        y = p.y;
    }
    replace(n);  // a group that takes over after the last node
    if (lastMove >= 0 && n - lastMove > 1) e.PutByte(CS_CLOSEPATH);
    e.PutByte(CS_ENDCHAR);
    return e.TakeEncrypted();
}

std::string CType1Writer::WrittenEmptyWarning() const
{
    if (writtenEmpty_.empty()) return {};
    std::string s = std::to_string(writtenEmpty_.size()) +
                    (writtenEmpty_.size() == 1 ? " glyph that could not be read was" : " glyphs that could not be read were") +
                    " written empty:";
    // Names at most ten glyphs and marks the rest with dots, while the count in front covers them
    // all.
    for (size_t i = 0; i < writtenEmpty_.size() && i < 10; ++i) s += (i ? ", '" : " '") + writtenEmpty_[i] + "'";
    if (writtenEmpty_.size() > 10) s += ", ...";
    return s;
}

int32_t CType1Writer::WriteFont(CFontObject& font, ProgressCallback* progress)
{
    // The complete font is in file_ before the path is touched, so a cancel or an encoding failure
    // writes nothing.
    if (!BuildFont(font, progress)) return 0;
    IoStatus saved = WriteFileSafely(path_, file_);
    if (!saved) {
        failure_ = saved;
        return 0;
    }
    return 1;
}

int32_t CType1Writer::BuildFont(CFontObject& font, ProgressCallback* progress)
{
    // Results of an earlier run are reset, so the same writer can build again. The creation date
    // is the exception and stays once set.
    failure_ = IoStatus::Success();
    file_.clear();
    decomposeNodesLeft_ = kFontNodeBudget;
    PrepareFontData(font);
    const int32_t count = font.GlyphCount();
    writtenEmpty_.clear();
    for (int32_t i = 0; i < count; ++i) {
        const CGlyph* g = font.GlyphAt(i);
        // Only glyphs that failed to read and hold nothing at all are noted; they are still
        // encoded below, as blank glyphs.
        if (g && (g->Status() & GLYPH_READ_FAILED) && g->NodeCount() == 0 && g->ComponentCount() == 0)
            writtenEmpty_.push_back(g->Name() ? g->Name() : "");
    }
    // A cancel carries the reader's code for it: one code for the Type 1
    // files both ways.
    if (ProgressRange(progress, 0, count) != 0) {
        failure_ = IoStatus::Cancelled(T1READ_CANCELLED);
        return 0;
    }
    // A date that is already present is kept, which lets repeated builds give the same text.
    if (creationDate_.empty()) {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y", &utc);  // asctime's form
        creationDate_ = buffer;
    }

    std::string clear;
    WriteFontDictionary(font, clear);

    // The glyphs first: they add the hint-replacement Subrs.
    AddStandardSubrs();
    // Collected apart from the private part because the Subrs have to stand before the charstrings
    // in the output, and because the dictionary size printed ahead of them is known only once all
    // have been counted.
    std::string charStrings;
    int32_t written = 0;
    int32_t notdef = -1;
    font.FindGlyphIndex(".notdef", notdef);
    // The length covers the encrypted bytes with their lead bytes. The space after RD is the one
    // separator it skips, so a second one would shift the data.
    auto putCharString = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        charStrings += "/" + name + " ";
        AppendInt(charStrings, static_cast<int64_t>(bytes.size()));
        charStrings += " RD ";
        charStrings.append(bytes.begin(), bytes.end());
        charStrings += " ND";
        charStrings += kCR;
        ++written;
    };
    if (notdef < 0) {
        // Every Type 1 font needs a .notdef glyph.
        CharStringEncoder e;
        e.PutLeadBytes();
        e.PutNumber(0), e.PutNumber(0), e.PutByte(CS_HSBW), e.PutByte(CS_ENDCHAR);
        putCharString(".notdef", e.TakeEncrypted());
    }
    for (int32_t i = 0; i < count; ++i) {
        // Any answer but 0 cancels the build; asking at every tenth glyph keeps the calls few.
        if (i % 10 == 0 && ProgressPosition(progress, i) != 0) {
            failure_ = IoStatus::Cancelled(T1READ_CANCELLED);
            return 0;
        }
        const CGlyph* g = font.GlyphAt(i);
        if (!g) continue;
        // A glyph without a name gets one from its index, such as glyph12, since a charstring can
        // only be stored under a name.
        const std::string name = g->Name() && *g->Name() ? g->Name() : "glyph" + std::to_string(i);
        const std::vector<uint8_t> charString = EncodeGlyph(font, i);
        // Tested before the charstring is stored, because a refused decomposition returns an empty
        // one.
        if (!failure_) return 0;
        putCharString(name, charString);
    }

    // The eexec operator throws away the first four bytes after decryption, and these fill that
    // place.
    std::string plain = "1234";
    plain.reserve(charStrings.size() + 16384);
    WritePrivateDictionary(font, plain);
    for (const char* line : kOtherSubrsLines) plain += std::string(line) + kCR;
    plain += "/Subrs " + std::to_string(subrs_.size()) + " array" + kCR;
    // The number printed is the position in subrs_, the same one the glyphs used in their calls,
    // so the list must not be reordered or thinned out between encoding and here.
    for (size_t i = 0; i < subrs_.size(); ++i) {
        plain += "dup " + std::to_string(i) + " " + std::to_string(subrs_[i].size()) + " RD ";
        plain.append(subrs_[i].begin(), subrs_[i].end());
        plain += " NP";
        plain += kCR;
    }
    plain += "ND";
    plain += kCR;
    // "2 index" reaches past the Private dictionary and its key to the font dictionary. The count
    // includes a .notdef that was added above.
    plain += "2 index /CharStrings " + std::to_string(written) + " dict dup begin" + kCR;
    plain += charStrings;
    for (const char* line : kTrailerLines) plain += std::string(line) + kCR;

    // Encryption happens in place, so plain no longer holds readable text from here on.
    std::span<uint8_t> encrypted(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    uint16_t key = kType1EexecKey;
    Type1Encrypt(encrypted, key);

    std::string trailer;
    // These 512 zeros follow the encrypted part so that an interpreter reading ahead while
    // decrypting consumes padding and not what comes after.
    for (int32_t i = 0; i < 8; ++i) trailer += std::string(64, '0') + kCR;
    trailer += "cleartomark";
    trailer += kCR;

    // Each segment starts with 0x80, a type (1 for text, 2 for binary) and the size in four bytes,
    // low byte first. A size of 1000 is written as E8 03 00 00.
    auto segment = [&](uint8_t type, const void* data, size_t size) {
        file_.insert(file_.end(), {0x80, type, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                   static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)});
        const auto* p = static_cast<const uint8_t*>(data);
        file_.insert(file_.end(), p, p + size);
    };
    file_.reserve(clear.size() + encrypted.size() * (textForm_ ? 2 : 1) + encrypted.size() / 36 + trailer.size() + 32);
    if (textForm_) {
        file_.assign(clear.begin(), clear.end());
        static const char* digits = "0123456789abcdef";
        for (size_t i = 0; i < encrypted.size(); ++i) {
            file_.push_back(static_cast<uint8_t>(digits[encrypted[i] >> 4]));
            file_.push_back(static_cast<uint8_t>(digits[encrypted[i] & 15]));
            // Breaks the line after 36 bytes, or 72 digits, and after the last byte. 40 bytes give
            // one full line and one of 8 digits, and a size divisible by 36 gets no extra empty
            // line.
            if (i % 36 == 35 || i + 1 == encrypted.size()) file_.push_back(kCR);
        }
        file_.insert(file_.end(), trailer.begin(), trailer.end());
    } else {
        segment(1, clear.data(), clear.size());
        segment(2, encrypted.data(), encrypted.size());
        segment(1, trailer.data(), trailer.size());
        // The end marker has no size field.
        file_.insert(file_.end(), {0x80, 0x03});
    }
    // The answer is ignored because the font is already complete.
    ProgressPosition(progress, count);
    return 1;
}

}  // namespace morvane
