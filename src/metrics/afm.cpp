// Adobe Font Metrics files: ReadAfm and WriteAfm.
//
// The reader follows the stream of blank-delimited words at the top level
// (a value may stand on the line after its keyword), and reads the character
// and kerning sections line by line, each line whole however long. Numbers
// are decimal, read as reals and rounded. A width, box or kerning value that
// does not read fails the whole file with its line; a font-wide value that
// does not read is passed over and listed in the snapshot's skipped values.

#include "metrics/afm.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "metrics/helpers.h"
#include "metrics/textnumbers.h"
#include "model/metricsinfo.h"

namespace morvane {

// Fills a metrics snapshot from AFM text and formats a snapshot back into such text. For reading,
// ReadAfmText hands the bytes to AfmReader, whose Run loop takes words from AfmScanner, looks them
// up in this table and either stores a value or enters the character or kerning section. Kerning
// lines are resolved by name against the entries read so far, so the character section has to come
// before the pairs. A value that fails the file travels as a thrown AfmError and becomes a status
// in ReadAfmText. AfmText goes the other way and counts the lines of a section before writing
// them, because the count stands on the section's first line.
const char* const g_AfmKeywords[kAfmKeywordCount] = {
    "false", "true", "Comment", "Version", "Notice", "FontBBox", "StartFontMetrics", "FontName", "FullName",
    "FamilyName", "Weight", "ItalicAngle", "IsFixedPitch", "UnderlinePosition", "UnderlineThickness", "CapHeight",
    "XHeight", "Descender", "Ascender", "StartCharMetrics", "C", "WX", "N", "B", "EndCharMetrics", "StartKernData",
    "StartKernPairs", "KPX", "EndKernPairs", "EndKernData", "StartComposites", "CC", "PCC", "EndComposites",
    "EndFontMetrics", "EncodingScheme", ";", "StartTrackKern", "TrackKern", "EndTrackKern", "StandardEncoding",
    "AdobeStandardEncoding", "FontSpecific", "Copyright", "UniqueID", "CreationDate", "Panose", "MetricsSets",
    "Characters", "CharacterSet", "IsBaseFont", "IsCIDFont", "StartDirection", "EndDirection",
};

namespace {

// The values are positions in g_AfmKeywords, which is what AfmKeywordIndex returns, so table and
// enum have to change together. Inserting a word in the middle of the table would shift every
// constant behind it. Words without a constant, such as StartKernData at 25, reach the default
// branch of Run.
enum AfmKeyword : int {
    kTrue = 1,
    kComment = 2,
    kVersion = 3,
    kNotice = 4,
    kFontBBox = 5,
    kFontName = 7,
    kFullName = 8,
    kFamilyName = 9,
    kWeight = 10,
    kItalicAngle = 11,
    kIsFixedPitch = 12,
    kUnderlinePosition = 13,
    kUnderlineThickness = 14,
    kCapHeight = 15,
    kXHeight = 16,
    kDescender = 17,
    kAscender = 18,
    kStartCharMetrics = 19,
    kC = 20,
    kWX = 21,
    kN = 22,
    kB = 23,
    kEndCharMetrics = 24,
    kStartKernPairs = 26,
    kKPX = 27,
    kEncodingScheme = 35,
    kStandardEncoding = 40,
    kAdobeStandardEncoding = 41,
    kFontSpecific = 42,
    kCopyright = 43,
    kUniqueID = 44,
};

// Works on A to Z alone, independent of the locale, so bytes above 127 compare as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The cast matters where char is signed: without it bytes from 128 up would be negative, count as
// blanks and split accented words. Control characters and line ends do count as blanks.
bool IsSpace(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The failure that ends reading: what and where.
struct AfmError {
    std::string reason;
    // Byte position in the text, passed on in the status.
    size_t offset;
    IoOutcome outcome;
};

// A cursor over text it does not own: the views it returns point into the caller's buffer and last
// as long as that does. Word and line reading share one position, which lets Run hand over to a
// section in the middle of the text and carry on behind it.
class AfmScanner {
public:
    explicit AfmScanner(std::string_view text) : s_(text) {}

    size_t Offset() const { return pos_; }

    // The next word; blanks, tabs and line ends separate words.
    bool Word(std::string_view& w)
    {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
        // Only blanks were left; w keeps its old value, so callers must test the result before
        // using it.
        if (pos_ >= s_.size()) return false;
        const size_t start = pos_;
        while (pos_ < s_.size() && !IsSpace(s_[pos_])) ++pos_;
        w = s_.substr(start, pos_ - start);
        return true;
    }

    // The rest of the current line without its leading blanks, verbatim;
    // the line end is consumed.
    std::string_view RestOfLine()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
        // Only spaces and tabs were skipped, so a keyword with nothing behind it gives an empty
        // view here instead of taking in the next line.
        const size_t start = pos_;
        while (pos_ < s_.size() && !IsLineEnd(s_[pos_])) ++pos_;
        const std::string_view line = s_.substr(start, pos_ - start);
        ConsumeLineEnd();
        return line;
    }

    // Word stops on the character after the word, so for a keyword that ends its line this
    // consumes just the line end, and the following line stays unread.
    void SkipLine()
    {
        while (pos_ < s_.size() && !IsLineEnd(s_[pos_])) ++pos_;
        ConsumeLineEnd();
    }

    // The next line that holds something other than blanks and control
    // characters, from its first such character; false at the end.
    bool Line(std::string_view& line)
    {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
        if (pos_ >= s_.size()) return false;
        // Kept for error positions: by the time a token of the line is checked, the cursor already
        // stands on the next line.
        lineStart_ = pos_;
        while (pos_ < s_.size() && !IsLineEnd(s_[pos_])) ++pos_;
        line = s_.substr(lineStart_, pos_ - lineStart_);
        ConsumeLineEnd();
        return true;
    }
    size_t LineStart() const { return lineStart_; }

    // Callers such as Optional and LineNumber rely on this not returning, since they have no value
    // to go on with.
    [[noreturn]] static void Throw(std::string reason, size_t offset, IoOutcome outcome = IoOutcome::BadValue)
    {
        throw AfmError{std::move(reason), offset, outcome};
    }

private:
    // Takes CR, LF or the pair CR LF as one line end, and nothing at the end of the text. The
    // order of the two tests is what makes the pair count once.
    void ConsumeLineEnd()
    {
        if (pos_ < s_.size() && s_[pos_] == '\r') ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '\n') ++pos_;
    }

    std::string_view s_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
};

// The tokens of a section line: blanks and semicolons separate.
void SplitTokens(std::string_view line, std::vector<std::string_view>& out)
{
    // The sections pass the same vector for each line, so the previous line's tokens have to go
    // first.
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (IsSpace(line[i]) || line[i] == ';')) ++i;
        const size_t start = i;
        while (i < line.size() && !IsSpace(line[i]) && line[i] != ';') ++i;
        // The last run is empty when a line ends in blanks or semicolons. "C 65 ; WX 600 ;" gives
        // the four tokens C, 65, WX and 600.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
}

// Cuts the token at 40 bytes, so a long run without blanks does not swell the message.
std::string Quoted(std::string_view s)
{
    std::string q = "'";
    q.append(s.substr(0, 40));
    if (s.size() > 40) q += "...";
    return q + "'";
}

// Fills the snapshot in place while reading. After a thrown error the snapshot therefore keeps
// what was stored before the bad line.
class AfmReader {
public:
    AfmReader(CMetricsInfo& info, std::string_view text) : info_(info), scan_(text) {}

    // Each branch has to leave the cursor behind the value it read. Surplus words after a value
    // come round as the next word and, not being keywords, drop the rest of their line.
    void Run()
    {
        std::string_view w;
        while (scan_.Word(w)) {
            const int kw = w.size() <= kAfmMaxName ? AfmKeywordIndex(w) : -1;
            switch (kw) {
            case kComment: Comment(); break;
            case kVersion: AssignString(info_.fontInfo.versionText, Text(scan_.RestOfLine()).c_str()); break;
            case kNotice: AssignString(info_.fontInfo.copyright, Text(scan_.RestOfLine()).c_str()); break;
            case kFontName: AssignString(info_.fontInfo.fontName, Text(scan_.RestOfLine()).c_str()); break;
            case kFullName: AssignString(info_.fontInfo.fullName, Text(scan_.RestOfLine()).c_str()); break;
            case kFamilyName: {
                const std::string t = Text(scan_.RestOfLine());
                AssignString(info_.fontInfo.familyName, t.c_str());
                // The keyword table has no word for a menu name, so the family name fills both.
                AssignString(info_.fontInfo.menuName, t.c_str());
                break;
            }
            case kWeight: AssignString(info_.fontInfo.weightWord, Text(scan_.RestOfLine()).c_str()); break;
            case kFontBBox: {
                int32_t v[4] = {};
                bool all = true;
                // The call stands left of && so that all four numbers are consumed even after a
                // bad one. The box is stored only when the four have read; otherwise the old one
                // stays.
                for (int32_t& x : v) all = Optional("FontBBox", -32768, 32767, x) && all;
                if (all) info_.params.fontBBox = ShortBox{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]),
                                                          static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3])};
                break;
            }
            case kItalicAngle: {
                std::string_view t;
                double v = 0.0;
                // The text ending right after the keyword ends reading without an error here,
                // whereas Optional throws.
                if (!scan_.Word(t)) return;
                if (ParseDecimal(t, v) && v >= -360.0 && v <= 360.0)
                    info_.fontInfo.italicAngle = v;
                else
                    Skipped("ItalicAngle", t);
                break;
            }
            case kIsFixedPitch: {
                std::string_view t;
                if (!scan_.Word(t)) return;
                // Anything but "true", in whatever case, counts as false.
                info_.fontInfo.fixedPitch = AfmKeywordIndex(t) == kTrue ? 1 : 0;
                // A false word leaves the Panose digit as it was.
                if (info_.fontInfo.fixedPitch) info_.fontInfo.panose[3] = 9;
                break;
            }
            case kUnderlinePosition:
            case kUnderlineThickness: {
                int32_t v = 0;
                if (!Optional(g_AfmKeywords[kw], -32768, 32767, v)) break;
                (kw == kUnderlinePosition ? info_.fontInfo.underlinePosition : info_.fontInfo.underlineThickness) =
                    static_cast<int16_t>(v);
                info_.carried |= METRICS_HAS_UNDERLINE;
                break;
            }
            case kCapHeight:
            case kXHeight:
            case kDescender:
            case kAscender: VerticalValue(kw); break;
            case kStartCharMetrics:
                // The count behind the keyword is dropped with its line: the section runs to its
                // end marker, so the stated number need not match.
                scan_.SkipLine();
                CharSection();
                break;
            case kStartKernPairs:
                scan_.SkipLine();
                PairSection();
                break;
            case kEncodingScheme: {
                std::string_view t;
                if (!scan_.Word(t)) return;
                const int e = AfmKeywordIndex(t);
                // The kinds set here bring the same word back on writing: encoding kind 1 with
                // charset kind 0 passes AfmEncodingIsStandard for flags 0, and charset kind 4
                // fails it. A scheme that is neither changes no kind and sets no flag.
                if (e == kStandardEncoding || e == kAdobeStandardEncoding) {
                    info_.encodingKind = 1;
                    info_.fontInfo.charsetKind = 0;
                    info_.carried |= METRICS_HAS_CHARSET;
                } else if (e == kFontSpecific) {
                    info_.encodingKind = 0;
                    info_.fontInfo.charsetKind = 4;
                    info_.carried |= METRICS_HAS_CHARSET;
                }
                break;
            }
            // Words outside the vocabulary and keywords without a branch land here. Composite and
            // track kerning sections pass through line by line this way.
            default: scan_.SkipLine(); break;
            }
        }
    }

private:
    static std::string Text(std::string_view s) { return std::string(s); }


    // A font-wide value that does not read is passed over and listed: the
    // rest of the file still holds good widths and pairs.
    void Skipped(const char* what, std::string_view token)
    {
        // The cursor stands right behind the token, so taking off its length gives where it
        // starts: a 3-byte token read up to offset 120 is reported at 117.
        info_.skipped.push_back(IoStatus::Failure(IoOutcome::BadValue,
                                                  Quoted(token) + " is not a valid " + what + " value, passed over",
                                                  static_cast<int64_t>(scan_.Offset() - token.size())));
    }
    // CapHeight, XHeight, Descender or Ascender: a 32-bit master value.
    void VerticalValue(int kw)
    {
        MasterParams& p = info_.params;
        // The reference members let the loop pass the matching field itself to Optional, which
        // then writes straight into the snapshot and sets the flag that belongs to it.
        const struct {
            int keyword;
            int32_t& value;
            uint32_t carried;
        } values[] = {{kCapHeight, p.capHeight, METRICS_HAS_CAP_HEIGHT},
                      {kXHeight, p.xHeight, METRICS_HAS_X_HEIGHT},
                      {kDescender, p.descender, METRICS_HAS_DESCENDER},
                      {kAscender, p.ascender, METRICS_HAS_ASCENDER}};
        for (const auto& v : values)
            if (v.keyword == kw) Optional(g_AfmKeywords[kw], INT32_MIN, INT32_MAX, v.value, v.carried);
    }

    // Reads one word as a rounded number within lo to hi. The target and the carried flag change
    // only when it reads, so after a bad value the snapshot still says the file did not state it.
    // The text ending before the value throws Truncated instead of being passed over.
    bool Optional(const char* what, int64_t lo, int64_t hi, int32_t& out, uint32_t carried = 0)
    {
        std::string_view t;
        if (!scan_.Word(t))
            AfmScanner::Throw(std::string("the file ends before the ") + what + " value", scan_.Offset(),
                              IoOutcome::Truncated);
        int32_t v = 0;
        if (!ParseRounded(t, lo, hi, v)) {
            Skipped(what, t);
            return false;
        }
        out = v;
        info_.carried |= carried;
        return true;
    }

    void Comment()
    {
        std::string_view w;
        if (!scan_.Word(w)) return;
        const int kw = w.size() <= kAfmMaxName ? AfmKeywordIndex(w) : -1;
        if (kw == kCopyright)
            AssignString(info_.fontInfo.notice, Text(scan_.RestOfLine()).c_str());
        else if (kw == kUniqueID)
            Optional("UniqueID", INT32_MIN, INT32_MAX, info_.fontInfo.uniqueId);
        else
            scan_.SkipLine();
    }

    // The strict counterpart of Optional for the two sections: a token that does not read, or lies
    // outside lo to hi, throws and ends the whole read. The position given is the start of the
    // line.
    int32_t LineNumber(std::string_view token, const char* what, int64_t lo, int64_t hi)
    {
        int32_t v = 0;
        if (!ParseRounded(token, lo, hi, v))
            AfmScanner::Throw(Quoted(token) + " is not a valid " + what + " value", scan_.LineStart());
        return v;
    }

    // Passes a name of up to 255 bytes through unchanged; 256 throws. The result still points into
    // the text, so callers copy it.
    std::string_view Name(std::string_view token)
    {
        if (token.size() > kAfmMaxName)
            AfmScanner::Throw("a glyph name is longer than 255 characters", scan_.LineStart(), IoOutcome::TooMany);
        return token;
    }

    // A line that reads makes one entry, in file order, even when it holds no name. The entry's
    // index is what kerning keys refer to later, so entries must not be reordered or dropped while
    // pairs are read.
    void CharSection()
    {
        std::string_view line;
        std::vector<std::string_view> t;
        while (scan_.Line(line)) {
            SplitTokens(line, t);
            // A line of nothing but semicolons leaves no tokens and ends the section like the end
            // marker.
            if (t.empty() || EqualNoCase(t[0], "EndCharMetrics")) return;
            CGlyphMetrics e;
            e.Reset();
            e.box.SetEmpty();
            // Stands for a glyph without a code, the same number AfmText writes, and fails the 0
            // to 255 test below.
            int32_t code = -1;
            std::string name;
            for (size_t i = 0; i < t.size(); ++i) {
                // The keys looked for have at most two letters, so longer tokens skip the table
                // search. A glyph name is consumed together with its N, so a glyph called "B" or
                // "C" is not taken for a key.
                const int kw = t[i].size() <= 2 ? AfmKeywordIndex(t[i]) : -1;
                if (kw == kC && i + 1 < t.size()) {
                    code = LineNumber(t[++i], "character code", INT32_MIN, INT32_MAX);
                } else if (kw == kWX && i + 1 < t.size()) {
                    e.width = static_cast<int16_t>(LineNumber(t[++i], "WX", -32768, 32767));
                } else if (kw == kN && i + 1 < t.size()) {
                    name = std::string(Name(t[++i]));
                } else if (kw < 0 && EqualNoCase(t[i], "L")) {
                    // A ligature: successor and ligature names, not keys.
                    i = std::min(i + 2, t.size() - 1);
                } else if (kw == kB) {
                    // The order of the numbers in the line. A line that ends early leaves the
                    // remaining sides as SetEmpty made them.
                    int16_t* box[4] = {&e.box.xMin, &e.box.yMin, &e.box.xMax, &e.box.yMax};
                    for (int k = 0; k < 4 && i + 1 < t.size(); ++k)
                        *box[k] = static_cast<int16_t>(LineNumber(t[++i], "B", -32768, 32767));
                }
            }
            if (!name.empty()) e.name = DupTrimmed(name.c_str());
            info_.glyphs.push_back(std::move(e));
            // Codes outside 0 to 255 have no place in the vector; such a glyph keeps its entry but
            // gets no code.
            if (code >= 0 && code <= 255 && !name.empty()) info_.encoding.SetNameAt(code, name.c_str());
        }
    }

    // A KPX line splits into the keyword, left name, right name and value. The pair is stored on
    // the left glyph's entry under the index of the right one. A name without an entry drops the
    // pair, which is why the character section has to be read first.
    void PairSection()
    {
        std::string_view line;
        std::vector<std::string_view> t;
        // FindGlyphByName takes a C string and the tokens have no terminator, so the names are
        // copied. Outside the loop the strings can reuse their storage from line to line.
        std::string left, right;
        while (scan_.Line(line)) {
            SplitTokens(line, t);
            if (t.empty()) return;
            if (!EqualNoCase(t[0], "KPX")) {
                // Vertical and two-axis pairs are passed over; anything
                // else ends the section.
                if (EqualNoCase(t[0], "KPY") || EqualNoCase(t[0], "KP") || EqualNoCase(t[0], "KPH")) continue;
                return;
            }
            if (t.size() < 4) continue;
            // Checked before the names are looked up, so a bad number fails the file even when
            // neither glyph has an entry.
            const int32_t value = LineNumber(t[3], "KPX", INT32_MIN, INT32_MAX);
            left.assign(Name(t[1]));
            right.assign(Name(t[2]));
            int32_t l = -1, r = -1;
            if (!info_.FindGlyphByName(left.c_str(), l) || !info_.FindGlyphByName(right.c_str(), r)) continue;
            info_.glyphs[static_cast<size_t>(l)].SetKernValue(r, value);
        }
    }

    CMetricsInfo& info_;
    AfmScanner scan_;
};

// The lowest code naming each name of the vector.
std::unordered_map<std::string, int32_t> LowestCodes(const CEncodingVector& vector)
{
    std::unordered_map<std::string, int32_t> codes;
    // The codes go upwards and emplace leaves an existing name alone: a glyph at 32 and 160 stays
    // at 32.
    for (int32_t c = 0; c < CEncodingVector::kCodes; ++c)
        if (const char* n = vector.NameAt(c)) codes.emplace(n, c);
    return codes;
}

bool IsNotdef(const char* name) { return name && std::strcmp(name, ".notdef") == 0; }

}  // namespace

int AfmKeywordIndex(std::string_view word)
{
    for (int i = 0; i < kAfmKeywordCount; ++i)
        if (EqualNoCase(word, g_AfmKeywords[i])) return i;
    return -1;
}

// --- Reading -----------------------------------------------------------------------------

IoStatus ReadAfmText(CMetricsInfo& info, std::span<const uint8_t> text)
{
    info.fontInfo.panose[0] = 2;
    // The flags and the list describe this read alone, so those of an earlier one go. The glyph
    // entries are not cleared here, and CharSection appends to them.
    info.carried = 0;
    info.skipped.clear();
    try {
        AfmReader reader(info, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        reader.Run();
    } catch (const AfmError& e) {
        // Only AfmError stops here; other exceptions, such as a failed allocation, pass on to the
        // caller.
        return IoStatus::Failure(e.outcome, e.reason, static_cast<int64_t>(e.offset), 4);
    }
    return IoStatus::Success();
}

IoStatus ReadAfm(CMetricsInfo& info, const char* path)
{
    // ReadAfmText sets the same digit but is not reached when the file cannot be read, so here it
    // is set on that path too.
    info.fontInfo.panose[0] = 2;
    std::vector<uint8_t> bytes;
    const IoStatus s = ReadMetricsFileBytes(path, bytes);
    return s ? ReadAfmText(info, bytes) : s;
}

// --- Writing -----------------------------------------------------------------------------

bool AfmEncodingIsStandard(const CMetricsInfo& info, int32_t flags)
{
    // Stands before the flags, so even flags 1, which otherwise forces the standard encoding,
    // gives way to these charset kinds.
    if (info.fontInfo.charsetKind == 2 || info.fontInfo.charsetKind == 4) return false;
    switch (flags & 3) {
    case 1: return true;
    case 0:
    case 2: return info.encodingKind == 1 || info.encodingKind == 2;
    default: return false;
    }
}

// Builds the complete text in memory, so WriteAfm touches the file only once formatting is done.
std::string AfmText(const CMetricsInfo& info, int32_t flags)
{
    const CFontInfoData& fi = info.fontInfo;
    CrLfText out;
    out << "StartFontMetrics" << " 2.0";
    out.End();
    if (fi.notice) (out << "Comment Copyright " << fi.notice.Get()).End();
    if (fi.uniqueId >= 1) (out << "Comment UniqueID " << fi.uniqueId).End();
    out << "Comment Panose";
    // A uint8_t is normally a character type; the cast asks for the digit to be written as a
    // number.
    for (uint8_t b : fi.panose) out << " " << static_cast<int32_t>(b);
    out.End();
    const std::pair<const char*, const OwnedString*> names[] = {
        {"FullName", &fi.fullName}, {"FontName", &fi.fontName}, {"FamilyName", &fi.familyName},
        {"Weight", &fi.weightWord}, {"Notice", &fi.copyright},
    };
    // The table's order is the order of the lines, and a string that is not set gets no line.
    for (const auto& [key, value] : names)
        if (*value) (out << key << " " << value->Get()).End();
    if (fi.versionText) (out << "Version " << fi.versionText.Get()).End();
    (out << "IsFixedPitch " << (fi.fixedPitch ? "true" : "false")).End();
    (out << "ItalicAngle " << FormatFixedPoint(fi.italicAngle, 2)).End();
    const ShortBox& b = info.params.fontBBox;
    (out << "FontBBox " << b.xMin << " " << b.yMin << " " << b.xMax << " " << b.yMax).End();
    (out << "Ascender " << info.params.ascender).End();
    (out << "Descender " << info.params.descender).End();
    (out << "XHeight " << info.params.xHeight).End();
    (out << "CapHeight " << info.params.capHeight).End();
    (out << "UnderlinePosition " << fi.underlinePosition).End();
    (out << "UnderlineThickness " << fi.underlineThickness).End();
    const MasterParams& mp = info.params;
    // The snap counts are held to 0 to kMaxStemSnap before the helper sees them. A result of 0 or
    // less gets no line. StdHW and StdVW are not in the keyword table, so ReadAfmText skips them.
    const int32_t stdHW = StatedStandardStem(mp.stdHW, mp.stemSnapH, std::clamp(fi.stemSnapHCount, 0, kMaxStemSnap));
    const int32_t stdVW = StatedStandardStem(mp.stdVW, mp.stemSnapV, std::clamp(fi.stemSnapVCount, 0, kMaxStemSnap));
    if (stdHW > 0) (out << "StdHW " << stdHW).End();
    if (stdVW > 0) (out << "StdVW " << stdVW).End();
    (out << "EncodingScheme " << (AfmEncodingIsStandard(info, flags) ? "AdobeStandardEncoding" : "FontSpecific")).End();

    const auto codes = LowestCodes(info.encoding);
    // Decides which entries get lines: unnamed ones and .notdef do not. The count, the character
    // lines and both kerning passes share this test, which keeps the stated numbers equal to the
    // lines that follow.
    auto written = [](const CGlyphMetrics& e) { return e.name && !IsNotdef(e.name.Get()); };
    int32_t lines = 0;
    for (const CGlyphMetrics& e : info.glyphs) lines += written(e) ? 1 : 0;
    (out << "StartCharMetrics " << lines).End();
    bool anyPairs = false;
    for (const CGlyphMetrics& e : info.glyphs) {
        if (!written(e)) continue;
        // Looks at the raw pair count, before zero pairs are filtered, so a font with nothing but
        // zero pairs still gets a kerning section, with a count of 0.
        anyPairs = anyPairs || e.kerning.Count() > 0;
        const auto it = codes.find(e.name.Get());
        // A glyph has one line even when several codes name it, and shows the lowest of them; one
        // without a code shows -1.
        const int32_t code = it == codes.end() ? -1 : it->second;
        out << "C " << code << " ; WX " << e.width << " ; N " << e.name.Get() << " ; B " << e.box.xMin << " "
            << e.box.yMin << " " << e.box.xMax << " " << e.box.yMax << " ;";
        out.End();
    }
    out << "EndCharMetrics";
    out.End();

    if (anyPairs) {
        // Leaves out zero values and right glyphs that have no entry or no name. Counting and
        // writing must both use it, and the KPX line below depends on it when it dereferences the
        // right entry.
        auto kept = [&info](const MetricsKernPair& p) {
            const CGlyphMetrics* right = info.Entry(p.rightKey);
            return p.value != 0 && right && right->name;
        };
        int32_t pairs = 0;
        for (const CGlyphMetrics& e : info.glyphs) {
            if (!written(e)) continue;
            for (int32_t k = 0; k < e.kerning.Count(); ++k) pairs += kept(e.kerning.Get(k)) ? 1 : 0;
        }
        out << "StartKernData";
        out.End();
        (out << "StartKernPairs " << pairs).End();
        for (const CGlyphMetrics& e : info.glyphs) {
            if (!written(e) || e.kerning.Count() == 0) continue;
            for (int32_t k = 0; k < e.kerning.Count(); ++k) {
                const MetricsKernPair& p = e.kerning.Get(k);
                if (!kept(p)) continue;
                (out << "KPX " << e.name.Get() << " " << info.Entry(p.rightKey)->name.Get() << " " << p.value).End();
            }
            // A blank line closes a left glyph's group. On reading, Line skips it, so it does not
            // end the section.
            out.End();
        }
        out << "EndKernPairs";
        out.End();
        out << "EndKernData";
        out.End();
    }
    out << "EndFontMetrics";
    out.End();
    return out.Release();
}

IoStatus WriteAfm(const CMetricsInfo& info, const char* path, int32_t flags)
{
    return WriteMetricsFileText(path, AfmText(info, flags));
}

}  // namespace morvane
