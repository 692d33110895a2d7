// The font program of a Type 1 file: keyword dispatch, FontInfo, Private
// (per master for a Multiple Master font), the design space, the encoding,
// Subrs and CharStrings, and the values derived after the parse.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/transform.h"
#include "model/encoding.h"
#include "model/font.h"
#include "model/fontinfo.h"
#include "model/glyph.h"
#include "model/rounding.h"
#include "type1/psnumber.h"
#include "type1/standardencoding.h"
#include "type1/type1reader.h"

namespace morvane {

namespace {

// The lengths are compared first, so the loop can index both texts with one counter, and a keyword
// never matches a longer word that merely begins with it.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (type1keywords_detail::LowerAscii(a[i]) != type1keywords_detail::LowerAscii(b[i])) return false;
    return true;
}

// Turns the code kept with a failed glyph into the words FailedGlyphsMessage prints. Codes come
// from two places: the interpreter's Error() for a charstring that did not run, and 0 from
// BuildSeacComponents, which is why 0 has a text here although it is CS_OK in the interpreter.
const char* CharStringErrorText(int32_t error)
{
    switch (error) {
    case CS_ERR_STACK_OVERFLOW: return "stack overflow";
    case CS_ERR_STACK_UNDERFLOW: return "stack underflow";
    case CS_ERR_BAD_SUBR: return "call of a missing Subr";
    case CS_ERR_DIVIDE_BY_ZERO: return "division by zero";
    case CS_ERR_BAD_OPERATOR: return "unknown operator";
    case CS_ERR_BLEND_COUNT: return "blend of the wrong size";
    case CS_ERR_SUBR_DEPTH: return "Subrs nested deeper than 10";
    case CS_ERR_COORD_RANGE: return "coordinate outside 16 bits";
    case CS_ERR_TOO_MUCH_WORK: return "far more work than the charstring's length (Subrs calling each other, or hints)";
    case CS_ERR_TOO_MANY_NODES: return "far more nodes than the charstring's length";
    case CS_ERR_NO_MEMORY: return "out of memory for the outline";
    case 0: return "seac with a missing, accented or own base or accent";
    default: return "error";
    }
}

void SortAscending(int32_t* values, int32_t count) { std::sort(values, values + count); }

// Zones are pairs, kept as the font gives them. Readers of the zones take
// the first pair as the lowest (the baseline zone of BlueValues); only when
// it is not are the pairs ordered by their bottom edges, each pair kept
// whole. A value without a partner stays last.
void SortZonePairs(int32_t* values, int32_t count)
{
    // The pairs are worked on as a copy and written back only when the order changes. With 450 460
    // -10 0 the lowest pair is the second, so the result is -10 0 450 460. With -10 0 700 710 450
    // 460 the first pair is already the lowest, and the later ones stay as they are.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i + 1 < count; i += 2) pairs.emplace_back(values[i], values[i + 1]);
    const auto lower = [](const auto& a, const auto& b) { return a.first < b.first; };
    // min_element gives the first of equal minima, so a tie with the first pair also counts as
    // being in order. The empty test covers a count of 0 or 1, where no pair exists.
    if (pairs.empty() || std::min_element(pairs.begin(), pairs.end(), lower) == pairs.begin()) return;
    std::stable_sort(pairs.begin(), pairs.end(), lower);
    for (size_t k = 0; k < pairs.size(); ++k) {
        values[2 * k] = pairs[k].first;
        values[2 * k + 1] = pairs[k].second;
    }
}

// Two 16-bit numbers "major.minor" from the first digit of a version text.
void ParseVersionNumbers(const std::string& text, CFontInfoData& info)
{
    // "Version 001.007" gives major 1 and minor 7. A text without digits changes neither field,
    // and one without a point and a digit after the major number leaves versionMinor as it was.
    size_t i = 0;
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    // Reads the digits at i and moves i past them. The output is written only when at least one
    // digit was found, so a missing number does not turn into 0.
    auto number = [&](uint16_t& out) {
        uint32_t v = 0;
        bool any = false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // The value is held at 65535 after each digit, which keeps the next multiplication far
            // inside 32 bits: 70000 ends as 65535, and so does a run of digits of any length.
            v = std::min<uint32_t>(v * 10 + static_cast<uint32_t>(text[i] - '0'), 0xFFFF);
            ++i;
            any = true;
        }
        if (any) out = static_cast<uint16_t>(v);
        return any;
    };
    if (!number(info.versionMajor)) return;
    if (i < text.size() && text[i] == '.') {
        ++i;
        number(info.versionMinor);
    }
}

}  // namespace

// Builds one line for the user from failedGlyphs_, such as "1 glyph could not be read: 'Q'
// (unknown operator)". Ten names at most are listed; with twelve failures the count says 12 and
// the list ends in ", ...". Empty when nothing failed.
std::string CType1Reader::FailedGlyphsMessage() const
{
    if (failedGlyphs_.empty()) return {};
    std::string s = std::to_string(failedGlyphs_.size()) + (failedGlyphs_.size() == 1 ? " glyph" : " glyphs") +
                    " could not be read:";
    for (size_t i = 0; i < failedGlyphs_.size() && i < 10; ++i)
        s += (i ? ", '" : " '") + failedGlyphs_[i].name + "' (" + CharStringErrorText(failedGlyphs_[i].error) + ")";
    if (failedGlyphs_.size() > 10) s += ", ...";
    return s;
}

// Reads tokens to the end of the program and hands each keyword outside braces to ReadValue.
// Returns 1 only when ReadCharStrings has set T1READ_DONE; otherwise 0, with the font holding
// whatever was read before the stop.
int32_t CType1Reader::ReadFont(CFontObject& font, ProgressCallback* progress)
{
    SetProgress(progress);
    font.fontInfo.panose[0] = 2;
    // Everything one font leaves in the reader is reset, so a second call does not inherit
    // masters, Subrs or seac records. One master and a lenIV of 4 hold until the font states
    // something else.
    masters_ = 1;
    lenIV_ = 4;
    paraTypeSeac_ = inPrivate_ = inBlend_ = sawCharStrings_ = false;
    subrs_.Clear();
    seacs_.clear();
    failedGlyphs_.clear();
    unkeptValues_.clear();
    // A font without StdHW or StdVW has none (0), not the model's default.
    for (MasterParams& mp : font.masterParams.masters) mp.stdHW = mp.stdVW = 0;

    int32_t depth = 0;
    std::string_view t;
    while (Good()) {
        if (!GetToken(t)) break;
        // The value readers below move on to other tokens: keep what the
        // loop needs of this one.
        const char first = t[0];
        const bool clearToMark = EqualNoCase(t, "cleartomark");
        // The depth rises before the keyword test and falls after it, so neither brace nor
        // anything between them is looked up. A word such as def inside a procedure body is
        // therefore not taken for a declaration of the font.
        if (first == '{') ++depth;
        if (first != '%' && depth == 0) {
            const int32_t id = FindKeyword(t);
            if (id != T1K_NONE) ReadValue(font, id);
            // This status leaves at once, without FinishFont: the design space and derived values
            // are not completed for a font that is refused. Other failures end the loop through
            // Good() and are still finished below.
            if (status_ == T1READ_INTERMEDIATE_MASTER) return 0;
        }
        // The test for a positive depth keeps a stray closing brace from making the depth
        // negative, after which no keyword would be recognised again.
        if (first == '}' && depth > 0) --depth;
        if (status_ == T1READ_DONE) break;
        if (depth == 0 && clearToMark) break;
    }
    // Only a status that is still T1READ_OK gets this failure, so an error already recorded by a
    // reader keeps its own message.
    if (status_ == T1READ_OK && !sawCharStrings_) {
        // The program ended without a CharStrings dictionary (a CID-keyed or
        // derived font).
        failure_ = IoStatus::Failure(IoOutcome::Truncated, "the font has no CharStrings dictionary",
                                     static_cast<int64_t>(pos_), T1READ_TRUNCATED);
    }
    // Called before the result is checked, so a font that broke off part way still gets labels,
    // sorted zones and components for the glyphs it has.
    FinishFont(font);
    if (status_ != T1READ_DONE) return 0;
    failure_ = IoStatus::Success();
    return 1;
}

// Reads the value of one keyword met at brace depth 0, and passes over what
// follows it up to its "def".
void CType1Reader::ReadValue(CFontObject& font, int32_t id)
{
    CFontInfoData& info = font.fontInfo;
    MasterParams* mp = font.masterParams.masters;
    // Values are read as one per master only inside the Blend dictionary of Private and once the
    // design positions have given more than one master. The same keyword elsewhere is read in its
    // ordinary form and goes to master 0.
    const bool multi = inBlend_ && masters_ > 1;
    std::string text;
    int32_t n = 0;
    double real = 0;
    bool flag = false;
    bool toDef = true;      // skip to "def" afterwards
    bool defProc = false;   // ... or to the define procedure as well

    // Reads a zone or snap list and deals it out to the masters. For two masters, [[-15 -12] [0
    // 0]] arrives as -15 -12 0 0 with read 2: master 0 takes positions 0 and 2 (-15, 0), master 1
    // takes 1 and 3 (-12, 0). If the array cannot be read, count and the fields keep their old
    // values.
    auto zones = [&](int32_t room, int32_t& count, int32_t* (*field)(MasterParams&)) {
        std::vector<int32_t> values(static_cast<size_t>(room * kMaxMasters));
        int32_t read = 0;
        if (!ReadMasterInts(values, room, read)) return;
        count = read;
        const int32_t groupMasters = multi ? masters_ : 1;
        for (int32_t m = 0; m < (multi ? masters_ : 1); ++m) {
            int32_t* out = field(mp[m]);
            for (int32_t i = 0; i < read; ++i) out[i] = values[static_cast<size_t>(i * groupMasters + m)];
        }
    };

    switch (id) {
    case T1K_PRIVATE:
        inPrivate_ = true;
        SkipTo("begin");
        return;
    case T1K_FONTINFO:
        // Leaving Private also ends the blended form; otherwise a later array would be expected to
        // hold a value per master.
        inPrivate_ = inBlend_ = false;
        SkipTo("begin");
        return;
    case T1K_CHARSTRINGS:
        sawCharStrings_ = true;
        ReadCharStrings(font);
        return;
    case T1K_SUBRS:
        ReadSubrs();
        return;
    case T1K_EEXEC:
        // The general message is used only if StartEexec failed without reporting a cause itself.
        if (!StartEexec() && status_ == T1READ_OK && failure_.Ok()) Fail(T1READ_BAD_EEXEC, "the encrypted part cannot be read");
        return;
    case T1K_CLOSEFILE:
        EndEexec();
        return;
    case T1K_OTHERSUBRS:
        // The array holds PostScript procedures, not font values, so it is passed over whole. The
        // interpreter is given only the Subrs.
        SkipArray();
        return;
    case T1K_ENCODING: {
        std::string_view first;
        if (!GetToken(first)) return;
        // Held as a string of its own, so that reading the second token cannot disturb it.
        const std::string name(first);
        std::string_view second;
        if (!GetToken(second)) return;
        // The second token tells the forms apart: "/Encoding StandardEncoding def" names an
        // encoding, while "/Encoding 256 array" starts a list of entries. In both the closing def
        // is consumed here or in ReadEncodingArray, hence the return: skipping to a further def
        // would swallow the next declaration.
        if (EqualNoCase(second, "def"))
            font.SetEncodingByName(name.c_str());
        else
            ReadEncodingArray(font);
        return;
    }
    case T1K_FONTMATRIX: {
        double matrix[6] = {};
        Type1ArrayShape shape;
        if (!ReadRealArray(matrix, shape)) break;
        std::copy(matrix, matrix + 6, mp[0].fontMatrix);
        // The units per em from the matrix, when it gives a usable size.
        const double d = matrix[3];
        // The vertical scale decides the size: 0.001 gives 1000 units per em. A zero or negative
        // scale, or a result outside 16 to 16384, leaves unitsPerEm unchanged, and the test also
        // avoids dividing by zero.
        if (d > 0) {
            const double upm = 1.0 / d;
            if (upm >= 16 && upm <= 16384) info.unitsPerEm = static_cast<uint16_t>(RoundHalfDown(upm));
        }
        break;
    }
    case T1K_BLUEVALUES:
        zones(kMaxBlueValues, info.blueValuesCount, [](MasterParams& p) { return p.blueValues; });
        defProc = true;
        break;
    case T1K_OTHERBLUES:
        zones(kMaxOtherBlues, info.otherBluesCount, [](MasterParams& p) { return p.otherBlues; });
        defProc = true;
        break;
    case T1K_FAMILYBLUES:
        zones(kMaxFamilyBlues, info.familyBluesCount, [](MasterParams& p) { return p.familyBlues; });
        defProc = true;
        break;
    case T1K_FAMILYOTHERBLUES:
        zones(kMaxFamilyOtherBlues, info.familyOtherBluesCount, [](MasterParams& p) { return p.familyOtherBlues; });
        defProc = true;
        break;
    case T1K_STEMSNAPH:
        zones(kMaxStemSnap, info.stemSnapHCount, [](MasterParams& p) { return p.stemSnapH; });
        defProc = true;
        break;
    case T1K_STEMSNAPV:
        zones(kMaxStemSnap, info.stemSnapVCount, [](MasterParams& p) { return p.stemSnapV; });
        defProc = true;
        break;
    case T1K_BLUESCALE:
    case T1K_BLUESHIFT:
    case T1K_BLUEFUZZ:
    case T1K_STDHW:
    case T1K_STDVW: {
        defProc = true;
        double values[kMaxMasters] = {};
        // StdHW and StdVW are written as an array of one number, such as [31], where the other
        // three are plain numbers. In the blended form all five are arrays with a value per master
        // and go through ReadMasterReals.
        const bool array = id == T1K_STDHW || id == T1K_STDVW;
        if (multi) {
            if (!ReadMasterReals(values)) break;
        } else if (array) {
            Type1ArrayShape shape;
            if (!ReadRealArray(std::span<double>(values, 1), shape)) break;
        } else if (!ReadReal(values[0])) {
            break;
        }
        const int32_t count = multi ? masters_ : 1;
        // A BlueScale in the ordinary form is copied to every master slot, even those beyond
        // masters_; the other four then set master 0 only. A blended value fills exactly masters_
        // slots.
        for (int32_t m = 0; m < (id == T1K_BLUESCALE && !multi ? kMaxMasters : count); ++m) {
            const double v = multi ? values[m] : values[0];
            switch (id) {
            case T1K_BLUESCALE: mp[m].blueScale = v; break;
            case T1K_BLUESHIFT: mp[m].blueShift = RoundHalfDown(v); break;
            case T1K_BLUEFUZZ: mp[m].blueFuzz = RoundHalfDown(v); break;
            case T1K_STDHW: mp[m].stdHW = RoundHalfDown(v); break;
            default: mp[m].stdVW = RoundHalfDown(v); break;
            }
        }
        break;
    }
    case T1K_FORCEBOLD:
        defProc = true;
        if (multi) {
            std::string_view t;
            // Blended booleans stand in brackets, for example [false true] for two masters, so the
            // reader first moves past the opening one. Running out of tokens or meeting something
            // that is no boolean ends the entry, with the masters before it already set.
            do {
                if (!GetToken(t)) return;
            } while (t != "[");
            for (int32_t m = 0; m < masters_; ++m) {
                if (!ReadBoolean(flag)) return;
                mp[m].forceBold = flag ? 1 : 0;
            }
        } else if (ReadBoolean(flag)) {
            mp[0].forceBold = flag ? 1 : 0;
        }
        break;
    case T1K_FORCEBOLDTHRESHOLD:
        defProc = true;
        if (ReadReal(real)) font.masterParams.forceBoldThreshold = real;
        break;
    case T1K_LENIV:
        defProc = true;
        // Must be known before Subrs and CharStrings are reached: both decide by it whether to
        // decrypt, and ReadCharStrings hands it to the interpreter as the number of lead bytes to
        // skip.
        if (ReadInteger(n)) lenIV_ = n;
        break;
    case T1K_UNIQUEID:
        if (ReadInteger(n)) info.uniqueId = n;
        break;
    case T1K_VERSION:
        if (ReadString(text)) {
            AssignString(info.versionText, text.c_str());
            ParseVersionNumbers(text, info);
        }
        break;
    case T1K_ITALICANGLE:
        if (ReadReal(real)) info.italicAngle = real;
        break;
    case T1K_NOTICE:
        // /Notice is the text Font Info shows as Copyright, and /Copyright
        // the one it shows as Notice.
        if (ReadString(text)) {
            AssignString(info.copyright, text.c_str());
            ExtractNoticeInfo(nullptr, info);
        }
        break;
    case T1K_COPYRIGHT:
        if (ReadString(text)) AssignString(info.notice, text.c_str());
        break;
    case T1K_FULLNAME:
        if (ReadString(text)) AssignString(info.fullName, text.c_str());
        break;
    case T1K_FAMILYNAME:
        if (ReadString(text)) {
            AssignString(info.familyName, text.c_str());
            AssignString(info.menuName, text.c_str());
        }
        break;
    case T1K_WEIGHT:
        if (ReadString(text)) {
            AssignString(info.weightWord, text.c_str());
            info.weightIndex = WeightIndexFromName(info.weightWord.Get());
        }
        break;
    case T1K_ISFIXEDPITCH:
        if (ReadBoolean(flag)) {
            info.fixedPitch = flag ? 1 : 0;
            // Fixed pitch also sets the PANOSE proportion digit to 9, monospaced. A false value
            // leaves the digit alone.
            if (flag) info.panose[3] = 9;
        }
        break;
    case T1K_UNDERLINEPOSITION:
        // Clamped before it is narrowed to 16 bits, so 40000 is kept as 32767 and does not wrap to
        // a negative number.
        if (ReadInteger(n)) info.underlinePosition = Low16(std::clamp(n, -32768, 32767));
        break;
    case T1K_UNDERLINETHICKNESS:
        if (ReadInteger(n)) info.underlineThickness = Low16(std::clamp(n, -32768, 32767));
        break;
    case T1K_FONTNAME: {
        std::string_view t;
        // The value must be a literal name, and it is stored without its slash. A lone slash or
        // any other token leaves fontName as it was.
        if (GetToken(t) && t.size() > 1 && t[0] == '/') AssignString(info.fontName, std::string(t.substr(1)).c_str());
        break;
    }
    case T1K_PARATYPESEAC:
        if (ReadBoolean(flag)) paraTypeSeac_ = flag;
        break;
    case T1K_WEIGHTVECTOR: {
        double w[kMaxMasters] = {};
        Type1ArrayShape shape;
        if (ReadRealArray(w, shape)) {
            // Uses the master count known so far, so the design positions must come first; reading
            // them also replaces defaultWeights. Weights past the last master are cleared to 0.
            info.defaultWeights.count = masters_;
            for (int32_t m = 0; m < kMaxMasters; ++m) info.defaultWeights.weights[m] = m < masters_ ? w[m] : 0.0;
        }
        break;
    }
    case T1K_BLENDDESIGNPOSITIONS: {
        double values[kMaxMasters * kMaxAxes] = {};
        Type1ArrayShape shape;
        if (!ReadRealArray(values, shape)) break;
        // For two axes and four masters, [[0 0] [1000 0] [0 1000] [1000 1000]] gives counts 4 and
        // 2 with 8 values read. Comparing the values read with groups times axes rejects groups of
        // unequal length, and the ranges keep the indexes below inside the design space.
        const int32_t groups = shape.counts[0];
        const int32_t axes = shape.counts[1];
        if (groups < 2 || groups > kMaxMasters || axes < 1 || axes > kMaxAxes ||
            shape.read != static_cast<size_t>(groups * axes)) {
            Fail(T1READ_BAD_BLEND_ARRAY, "the Multiple Master design positions are not one group of coordinates per master");
            return;
        }
        for (int32_t i = 0; i < groups * axes; ++i) {
            if (values[i] != std::floor(values[i])) {
                Fail(T1READ_INTERMEDIATE_MASTER, "a Multiple Master design position is not a whole number");
                return;
            }
        }
        // From here on every blended value is read for this many masters, so the positions have to
        // precede the Private dictionary. The field is set only after all checks have passed.
        masters_ = groups;
        font.designSpace.masterCount = groups;
        font.designSpace.axisCount = axes;
        info.defaultWeights = WeightVector::ConstructWithCount(groups);
        for (int32_t m = 0; m < groups; ++m)
            for (int32_t a = 0; a < axes; ++a) font.designSpace.masters[m].coordinates[a] = values[m * axes + a];
        break;
    }
    case T1K_BLENDDESIGNMAP: {
        std::string_view t;
        // The outer bracket is taken here, so that each ReadRealArray call below reads the list of
        // one axis. The number of lists comes from axisCount, which is why the design positions
        // must have been read before.
        if (!GetToken(t)) return;
        if (t != "[") {
            Fail(T1READ_NOT_AN_ARRAY, "/BlendDesignMap is not an array");
            return;
        }
        if (font.designSpace.axisCount < 1) {
            Fail(T1READ_NO_AXES, "/BlendDesignMap comes before /BlendDesignPositions");
            return;
        }
        for (int32_t a = 0; a < font.designSpace.axisCount; ++a) {
            double values[kMaxMapPoints * 2] = {};
            Type1ArrayShape shape;
            if (!ReadRealArray(values, shape)) {
                if (Good()) Fail(T1READ_BAD_DESIGN_MAP, "a /BlendDesignMap entry is not a list of pairs");
                return;
            }
            if (shape.counts[1] != 2 || shape.read != static_cast<size_t>(shape.counts[0]) * 2) {
                Fail(T1READ_BAD_DESIGN_MAP, "a /BlendDesignMap entry is not a list of pairs");
                return;
            }
            // A list [[1 0] [999 1]] has counts 2 and 2 with 4 values read, and becomes two
            // points: design 1 at normalized 0 and design 999 at normalized 1.
            const int32_t points = std::min<int32_t>(shape.counts[0], kMaxMapPoints);
            font.designSpace.mapPointCounts[a] = points;
            for (int32_t p = 0; p < points; ++p) {
                font.designSpace.designMaps[a][p].design = values[2 * p];
                font.designSpace.designMaps[a][p].normalized = values[2 * p + 1];
            }
        }
        break;
    }
    case T1K_BLENDAXISTYPES: {
        std::string_view t;
        if (!GetToken(t)) return;
        if (t != "[") {
            Fail(T1READ_NOT_AN_ARRAY, "/BlendAxisTypes is not an array");
            return;
        }
        int32_t axis = 0;
        while (GetToken(t) && t != "]") {
            // Tokens that are not names, and names past the last axis the model can hold, are
            // passed over while the loop still runs to the closing bracket.
            if (t[0] != '/' || axis >= kMaxAxes) continue;
            const std::string name(t.substr(1));
            auto& slot = font.designSpace.axes[axis];
            slot = std::make_unique<CDesignAxis>(name.c_str());
            if (EqualNoCase(name, "width")) AssignString(info.widthWord, WidthName(0));
            if (EqualNoCase(name, "weight")) AssignString(info.weightWord, WeightName(kWeightIndexAll));
            ++axis;
        }
        break;
    }
    case T1K_BLEND:
        // Inside Private the Blend dictionary holds the per-master values, so its entries are let
        // through to the main loop. Elsewhere it is passed over as a whole, since its own mention
        // of Private would otherwise switch inPrivate_ on too early.
        if (inPrivate_) {
            inBlend_ = true;
            SkipTo("begin");
        } else {
            SkipTo("begin") && SkipTo("end") && SkipTo("def");
        }
        return;
    case T1K_ND:
    case T1K_BARDASH:
        // The font's own name for its define procedure, ND or |-, is noted without the slash so
        // that SkipToDef can stop at it. Private entries often end in that name and contain no
        // def.
        SetDefineName(Type1KeywordText(id).substr(1));
        break;
    case T1K_LANGUAGEGROUP:
    case T1K_EXPANSIONFACTOR: {
        // The model has no place for these: they are listed for the caller.
        std::string_view v;
        if (!GetToken(v)) return;
        const std::string value(v);
        // Here the entry has no value and the token just read already ends it. Skipping further
        // would run over the declaration that follows.
        if (EqualNoCase(value, "def") || value == DefineName()) return;
        unkeptValues_.push_back(std::string(Type1KeywordText(id).substr(1)) + " " + value);
        SkipToDef();
        return;
    }
    case T1K_RNDSTEMUP:
    case T1K_MINFEATURE:
    case T1K_PASSWORD:
    case T1K_ERODE:
        SkipToDef();
        return;
    // These need no value, but their bodies or arrays still have to be passed over, so they break
    // to the skip below and do not return.
    case T1K_RD:
    case T1K_NP:
    case T1K_DASHBAR:
    case T1K_BAR:
    case T1K_FONTBBOX:
    case T1K_PAINTTYPE:
        break;
    default:
        return;  // no action
    }
    if (!Good() || !toDef) return;
    // Entries of Private may end in def or in the font's define procedure, while the others end in
    // def. Waiting for def alone after a Private value closed by ND would lose the entries up to
    // the next def.
    if (defProc)
        SkipToDef();
    else
        SkipTo("def");
}

// An integer array in the ordinary form (one value per entry, into master
// 0) or, with the Blend flag, one group of a value per master per entry.
// values receives entry i of master m at i * (masters or 1) + m; count the
// number of entries kept (at most room).
bool CType1Reader::ReadMasterInts(std::span<int32_t> values, int32_t room, int32_t& count)
{
    Type1ArrayShape shape;
    const bool multi = inBlend_ && masters_ > 1;
    if (!ReadIntArray(values, shape)) return false;
    if (!multi) {
        count = static_cast<int32_t>(std::min<size_t>(shape.read, static_cast<size_t>(room)));
        return true;
    }
    const int32_t groupSize = shape.counts[1];
    // With two masters a flat [-15 0] becomes -15 -15 0 0. The spreading works from a copy,
    // because writing entry 0 for master 1 overwrites the place where entry 1 was read.
    if (groupSize == 0) {
        // A flat array in the blended form: the same values in every master.
        const int32_t entries = static_cast<int32_t>(std::min<size_t>(shape.read, static_cast<size_t>(room)));
        std::vector<int32_t> flat(values.begin(), values.begin() + entries);
        for (int32_t i = 0; i < entries; ++i)
            for (int32_t m = 0; m < masters_; ++m) values[static_cast<size_t>(i * masters_ + m)] = flat[static_cast<size_t>(i)];
        count = entries;
        return true;
    }
    // Each group must have exactly one value per master, with no deeper nesting, and the values
    // read must fill all groups. Otherwise the stride used by the caller would pick values of the
    // wrong master.
    if (groupSize != masters_ || shape.counts[2] != 0 || shape.read != static_cast<size_t>(shape.counts[0]) * masters_) {
        Fail(T1READ_BAD_BLEND_ARRAY, "a Multiple Master value does not hold one value per master");
        return false;
    }
    count = std::min<int32_t>(shape.counts[0], room);
    return true;
}

// One real per master: written flat or as one group.
bool CType1Reader::ReadMasterReals(std::span<double> out)
{
    Type1ArrayShape shape;
    if (!ReadRealArray(out, shape)) return false;
    // For two masters, [30 40] has counts 2 and 0, and [[30 40]] has counts 1 and 2; both leave 30
    // and 40 in out. The check on the values read rejects an array that is short or was cut off.
    const bool oneGroup = shape.counts[0] == 1 && shape.counts[1] == masters_ && shape.counts[2] == 0;
    const bool flat = shape.counts[1] == 0 && shape.counts[0] == masters_;
    if ((!oneGroup && !flat) || shape.read != static_cast<size_t>(masters_)) {
        Fail(T1READ_BAD_BLEND_ARRAY, "a Multiple Master value does not hold one value per master");
        return false;
    }
    return true;
}

// Fills the encoding from "dup code /name put" entries up to the closing def, which it consumes.
// On failure the entries read so far remain in font.encoding, while ownEncoding and the
// placeholders are not touched.
bool CType1Reader::ReadEncodingArray(CFontObject& font)
{
    if (!font.encoding) font.encoding = std::make_unique<CEncodingVector>();
    font.encoding->Clear();
    std::string_view t;
    // Moves to the next dup or def. Whatever stands between, such as put or the loop that fills
    // the array with .notdef, is passed over.
    auto nextEntry = [&]() {
        do {
            if (!GetToken(t)) return false;
        } while (!EqualNoCase(t, "dup") && !EqualNoCase(t, "def") && Good());
        return Good();
    };
    if (!nextEntry()) return false;
    while (EqualNoCase(t, "dup")) {
        int32_t code = 0;
        if (!ReadInteger(code) || !GetToken(t)) return false;
        if (code < 0 || code > 255 || code >= font.slotCount) {
            Fail(T1READ_BAD_ENCODING_CODE, "an encoding entry has the code " + std::to_string(code) + ", outside 0 to 255");
            return false;
        }
        // A name may stand at several codes; ".notdef" leaves the code empty.
        if (t.size() > 1 && t[0] == '/' && t.substr(1) != ".notdef")
            font.encoding->SetNameAt(code, std::string(t.substr(1)).c_str());
        if (!nextEntry()) return false;
    }
    // The copy is taken before the placeholders are filled in, so ownEncoding holds only names the
    // font itself gives.
    if (!font.ownEncoding) font.ownEncoding = std::make_unique<CEncodingVector>();
    font.ownEncoding->CopyFrom(font.encoding.get());
    font.encoding->FillPlaceholders();
    font.encodingKind = 0;
    return true;
}

// Reads "dup number length RD bytes NP" entries. A Subr is stored under its stated number, not its
// position, so the entries may come in any order.
bool CType1Reader::ReadSubrs()
{
    subrs_.Clear();
    int32_t n = 0;
    if (!ReadInteger(n)) return false;
    // Each entry takes more than a byte of the file.
    if (n < 0 || static_cast<size_t>(n) > data_.size()) {
        Fail(T1READ_BAD_NUMBER, "the font declares " + std::to_string(n) + " Subrs");
        return false;
    }
    if (!SkipTo("array")) return false;
    std::string_view t;
    std::vector<uint8_t> block;
    for (int32_t i = 0; i < n; ++i) {
        int32_t number = 0, length = 0;
        if (!SkipTo("dup") || !ReadInteger(number) || !ReadInteger(length)) return false;
        if (length < 0) {
            Fail(T1READ_BAD_NUMBER, "Subr " + std::to_string(number) + " has the length " + std::to_string(length));
            return false;
        }
        // The token read here is the RD procedure's name; the binary bytes follow it and must be
        // taken by length, since they could look like any token.
        if (!GetToken(t) || !ReadBlock(block, static_cast<size_t>(length))) return false;
        // A negative lenIV means the charstrings are stored unencrypted, so their bytes are used
        // as they are.
        if (lenIV_ >= 0) DecryptCharString(block);
        if (!subrs_.Set(number, block)) {
            Fail(T1READ_BAD_NUMBER, "a Subr has the number " + std::to_string(number));
            return false;
        }
        if (!GetToken(t)) return false;
    }
    return Good();
}

// Runs each charstring as it is met, so masters_, lenIV_ and the Subrs must already be known. One
// bad charstring costs only its glyph; a damaged dictionary ends the reading.
bool CType1Reader::ReadCharStrings(CFontObject& font)
{
    font.glyphs.Resize(0);
    int32_t n = 0;
    if (!ReadInteger(n)) return false;
    if (n < 0 || static_cast<size_t>(n) > data_.size()) {
        Fail(T1READ_BAD_NUMBER, "the font declares " + std::to_string(n) + " glyphs");
        return false;
    }
    if (!SkipTo("begin")) return false;
    // The reserve is capped at 65536, since the declared count may be far larger than the number
    // of glyphs that follow.
    font.glyphs.Reserve(std::min(n, 65536));

    CCharStringInterpreter interpreter;
    // One interpreter serves the whole dictionary, because its font-wide work allowances have to
    // run down across all glyphs. Calling SetFont for each glyph would refill them.
    interpreter.SetFont(masters_, lenIV_, &subrs_);
    std::string_view t;
    std::vector<uint8_t> block;
    const int32_t master0 = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!GetToken(t)) return false;
        // A dictionary may hold fewer glyphs than it declares; its end then counts as a normal
        // finish.
        if (EqualNoCase(t, "end")) break;
        const std::string name(t.size() > 1 && t[0] == '/' ? t.substr(1) : t);
        int32_t length = 0;
        if (!ReadInteger(length)) return false;
        if (length < 0) {
            Fail(T1READ_BAD_NUMBER, "the charstring of '" + name + "' has the length " + std::to_string(length));
            return false;
        }
        if (!GetToken(t) || !ReadBlock(block, static_cast<size_t>(length))) return false;
        if (lenIV_ >= 0) DecryptCharString(block);
        std::unique_ptr<CGlyph> glyph = interpreter.Run(block);
        if (glyph) {
            glyph->SetName(name.c_str());
            DetectSmoothNodes(*glyph, &master0);
            glyph->UpdateHintStatus();
            const int32_t index = font.glyphs.Append(std::move(glyph));
            if (interpreter.Seac().used) {
                // Records are stored by glyph index, and the list grows only when a seac glyph
                // turns up. The gaps hold records with used false, and the list may be shorter
                // than the glyph array.
                if (seacs_.size() <= static_cast<size_t>(index)) seacs_.resize(static_cast<size_t>(index) + 1);
                seacs_[static_cast<size_t>(index)] = interpreter.Seac();
            }
        } else {
            // A failed glyph is not appended, so the glyphs after it take lower indexes than their
            // position in the file.
            failedGlyphs_.push_back({name, interpreter.Error()});
        }
        if (!GetToken(t)) return false;
        if (status_ != T1READ_OK) return false;
    }
    if (!Good()) return false;
    // This status is what stops the main loop and makes ReadFont report success.
    status_ = T1READ_DONE;
    return true;
}

// Runs after all glyphs are read, because an accented glyph may come before its base or accent in
// the file and component indexes need the finished glyph array.
void CType1Reader::BuildSeacComponents(CFontObject& font)
{
    const int32_t count = font.glyphs.Count();
    auto isSeac = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < seacs_.size() && seacs_[static_cast<size_t>(i)].used; };
    // Finds the glyph for a seac code, or -1. Normally the code goes through StandardEncoding,
    // whatever encoding the font uses: 65 is A and 194 is acute. With the ParaType flag set, the
    // code is itself the glyph index.
    auto indexOf = [&](int32_t code) -> int32_t {
        if (paraTypeSeac_) return code >= 0 && code < count && font.GlyphAt(code) ? code : -1;
        const std::string_view name = StandardEncodingName(code);
        if (name.empty()) return -1;
        int32_t index = -1;
        font.FindGlyphIndex(std::string(name).c_str(), index);
        return index;
    };
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < seacs_.size(); ++i) {
        const SeacRecord& r = seacs_[static_cast<size_t>(i)];
        CGlyph* glyph = font.GlyphAt(i);
        if (!r.used || !glyph) continue;
        const int32_t base = indexOf(r.baseCode);
        const int32_t accent = indexOf(r.accentCode);
        // A seac glyph is built from two plain glyphs: never from itself or
        // from another seac glyph, so components cannot form a cycle.
        if (base < 0 || accent < 0 || base == i || accent == i || isSeac(base) || isSeac(accent)) {
            // The glyph stays in the array, marked as failed and without components, so the
            // indexes of all others remain valid. The 0 selects the seac text in
            // CharStringErrorText.
            failedGlyphs_.push_back({glyph->Name() ? glyph->Name() : "", 0});
            glyph->SetStatus(glyph->Status() | GLYPH_READ_FAILED);
            continue;
        }
        ComponentArray& components = glyph->EnsureComponents();
        CGlyphComponent c;
        c.glyphIndex = base;
        components.Append(&c, 1);
        CGlyphComponent a;
        a.glyphIndex = accent;
        for (int32_t m = 0; m < masters_; ++m) {
            int16_t x = 0, y = 0;
            // The accent's own side bearing is taken out and that of the seac glyph put in: adx
            // 120, sbx 50 and asb 40 give 130. Subtracting 0.5 before ceil rounds halves down, so
            // 130.5 also gives 130. An offset outside 16 bits stays 0.
            const double dx = std::ceil(r.adx[m] + r.sbx[m] - r.asb[m] - 0.5);
            const double dy = std::ceil(r.ady[m] - 0.5);
            if (dx >= -32768 && dx <= 32767) x = static_cast<int16_t>(dx);
            if (dy >= -32768 && dy <= 32767) y = static_cast<int16_t>(dy);
            a.offsets[m] = ShortPoint(x, y);
        }
        components.Append(&a, 1);
    }
}

// Derives what depends on the whole parse. Component building comes after the master count is
// settled, and the zone and stem lists are put in order here because their values arrive one
// keyword at a time.
void CType1Reader::FinishFont(CFontObject& font)
{
    CFontInfoData& info = font.fontInfo;
    CDesignSpace& space = font.designSpace;
    space.masterCount = masters_;
    if (masters_ == 1) {
        std::strncpy(space.masters[0].label, "Untitled", sizeof space.masters[0].label - 1);
        space.masters[0].number = 1;
    } else {
        for (int32_t m = 0; m < masters_; ++m) {
            space.BuildMasterLabel(m);
            space.masters[m].number = m + 1;
        }
    }
    font.ttParams.unitsPerEm = info.unitsPerEm;
    info.UpdateStyleFlags();

    MasterParams* mp = font.masterParams.masters;
    const int32_t upm = info.unitsPerEm;
    // StdHW and StdVW belong among the snap stems; a full list stays as it
    // is, and a font without them has none to add.
    auto stems = [&](int32_t& count, int32_t* (*list)(MasterParams&), int32_t MasterParams::*std, StemThresholdTable& table) {
        count = std::clamp(count, 0, kMaxStemSnap);
        bool stated = false;
        // A standard width in any one master is enough, since the count of snap stems is shared
        // and every master's list must have the same length.
        for (int32_t m = 0; m < masters_; ++m) stated = stated || mp[m].*std != 0;
        if (stated && count == 0) {
            for (int32_t m = 0; m < masters_; ++m) list(mp[m])[0] = mp[m].*std;
            count = 1;
        } else if (stated) {
            bool missing = false;
            // If one master lacks its standard width, all lists grow. With StdHW 30 and 50 and
            // lists 30 45 and 40 60, the second lacks 50, so the results are 30 30 45 and, after
            // sorting, 40 50 60.
            for (int32_t m = 0; m < masters_; ++m) {
                const int32_t* l = list(mp[m]);
                if (std::find(l, l + count, mp[m].*std) == l + count) missing = true;
            }
            if (missing && count < kMaxStemSnap) {
                for (int32_t m = 0; m < masters_; ++m) {
                    int32_t* l = list(mp[m]);
                    // Shifts the list up by one to free its first place. The ranges overlap, so
                    // the copy runs from the end; the test on count above guarantees room for the
                    // last value.
                    std::copy_backward(l, l + count, l + count + 1);
                    l[0] = mp[m].*std;
                }
                ++count;
            }
        }
        for (int32_t m = 0; m < masters_; ++m) SortAscending(list(mp[m]), count);
        // The thresholds are computed from master 0 and after sorting, so entry j of the table
        // belongs to entry j of that master's final list.
        for (int32_t j = 0; j < count; ++j) table.At(j)->Compute(list(mp[0])[j], upm);
    };
    stems(info.stemSnapHCount, [](MasterParams& p) { return p.stemSnapH; }, &MasterParams::stdHW, font.ttParams.hStems);
    stems(info.stemSnapVCount, [](MasterParams& p) { return p.stemSnapV; }, &MasterParams::stdVW, font.ttParams.vStems);

    // The counts are used as loop bounds over fixed arrays, so they are brought into range before
    // the sorting.
    info.blueValuesCount = std::clamp(info.blueValuesCount, 0, kMaxBlueValues);
    info.otherBluesCount = std::clamp(info.otherBluesCount, 0, kMaxOtherBlues);
    info.familyBluesCount = std::clamp(info.familyBluesCount, 0, kMaxFamilyBlues);
    info.familyOtherBluesCount = std::clamp(info.familyOtherBluesCount, 0, kMaxFamilyOtherBlues);
    for (int32_t m = 0; m < masters_; ++m) {
        SortZonePairs(mp[m].familyBlues, info.familyBluesCount);
        SortZonePairs(mp[m].familyOtherBlues, info.familyOtherBluesCount);
        SortZonePairs(mp[m].blueValues, info.blueValuesCount);
        SortZonePairs(mp[m].otherBlues, info.otherBluesCount);
    }
    font.instanceWeights.Assign(&info.defaultWeights);
    BuildSeacComponents(font);
    if (!path_.empty()) AssignString(font.documentPath, path_.c_str());
}

}  // namespace morvane
