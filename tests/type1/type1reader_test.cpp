// The Type 1 file layer on real fonts (compared with fontTools and t1utils)
// and on hostile input: segments, eexec, charstring decryption, tokens and
// the value readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <map>
#include <sstream>

#include "type1/psnumber.h"
#include "type1/type1reader.h"
#include "type1_helpers.h"

namespace morvane {
namespace {

using namespace t1test;

std::string Hex(const std::vector<uint8_t>& bytes)
{
    // Lower case, high half first and no separators, because the result is compared as text with
    // the oracle's output: byte 0x0A gives "0a", and no bytes give an empty string.
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Subrs and charstrings of a font, decrypted, lead bytes included.
struct FontDump {
    // Stays 4 when the font does not name a lenIV.
    int32_t lenIV = 4;
    std::map<int32_t, std::string> subrs;
    std::map<std::string, std::string> glyphs;
};

// Walks a font program with the file layer alone, the way the font parser
// does: up to eexec, then lenIV, Subrs and CharStrings. False, with the
// reader's failure, unless the CharStrings dictionary was read to its end.
bool WalkFont(CType1Reader& r, FontDump& dump)
{
    std::string_view t;
    std::vector<uint8_t> block;
    while (r.GetToken(t)) {
        const int32_t id = CType1Reader::FindKeyword(t);
        if (id == T1K_EEXEC) {
            // From here on the tokens come from the decrypted part, so this has to happen before
            // the next token is asked for.
            if (!r.StartEexec()) return false;
        } else if (id == T1K_LENIV) {
            // The value is only recorded for comparison. DecryptCharString gets the block alone,
            // and the lead bytes that lenIV counts stay in the dump.
            if (!r.ReadInteger(dump.lenIV)) return false;
        } else if (id == T1K_SUBRS) {
            int32_t count = 0;
            if (!r.ReadInteger(count) || !r.SkipTo("array")) return false;
            for (int32_t i = 0; i < count; ++i) {
                int32_t number = 0, length = 0;
                // An entry reads "dup number length RD bytes". The token after the length is taken
                // whatever its name is, then exactly length bytes are read as a block, since
                // binary data must not be split into tokens. The sign is checked first because a
                // negative length cast to size_t would become huge.
                if (!r.SkipTo("dup") || !r.ReadInteger(number) || !r.ReadInteger(length) || length < 0 || !r.GetToken(t) ||
                    !r.ReadBlock(block, static_cast<size_t>(length)))
                    return false;
                CType1Reader::DecryptCharString(block);
                dump.subrs[number] = Hex(block);
                // Drops the one token that follows the bytes. If the font closes the entry with
                // two words, SkipTo("dup") passes the second on the next round.
                if (!r.GetToken(t)) return false;
            }
        } else if (id == T1K_CHARSTRINGS) {
            int32_t count = 0;
            if (!r.ReadInteger(count) || !r.SkipTo("begin")) return false;
            for (;;) {
                if (!r.GetToken(t)) return false;
                // The only successful way out. Running out of tokens, before or inside the
                // dictionary, ends in false.
                if (t == "end") return true;
                // Removes the leading slash and copies the name, because t is overwritten by the
                // next GetToken while the name is still needed as the key.
                const std::string name(t.substr(1));
                int32_t length = 0;
                if (!r.ReadInteger(length) || length < 0 || !r.GetToken(t) || !r.ReadBlock(block, static_cast<size_t>(length)))
                    return false;
                CType1Reader::DecryptCharString(block);
                dump.glyphs[name] = Hex(block);
                if (!r.GetToken(t)) return false;
            }
        } else if (id == T1K_CLOSEFILE) {
            // Leaves the encrypted part and carries on with the tokens that follow it.
            r.EndEexec();
        }
    }
    return false;
}

FontDump OracleDump(const std::string& path)
{
    bool ok = false;
    std::istringstream in(RunCommand("/usr/bin/python3 " + Quote(kOracle) + " charstrings " + Quote(path), ok));
    EXPECT_TRUE(ok) << "fontTools cannot read " << path;
    FontDump dump;
    std::string kind, key, hex;
    while (in >> kind >> key) {
        if (kind == "lenIV") {
            dump.lenIV = std::stoi(key);
            continue;
        }
        hex.clear();
        // An entry without bytes ends right after its key. Reading hex regardless would skip the
        // newline and take the kind of the next line as this entry's bytes, putting all later
        // entries out of step.
        if (in.peek() == ' ') in >> hex;
        if (kind == "S")
            dump.subrs[std::stoi(key)] = hex;
        else
            dump.glyphs[key] = hex;
    }
    return dump;
}

void ExpectSameDump(const FontDump& ours, const FontDump& theirs)
{
    EXPECT_EQ(ours.lenIV, theirs.lenIV);
    // Equal sizes together with the lookups below, which go through their keys only, prove that
    // both sides hold the same keys.
    EXPECT_EQ(ours.subrs.size(), theirs.subrs.size());
    EXPECT_EQ(ours.glyphs.size(), theirs.glyphs.size());
    // One budget of five messages is shared by Subrs and charstrings, so a font that is wrong
    // throughout doesn't flood the log. It goes up only on a difference.
    int32_t reported = 0;
    for (const auto& [n, hex] : theirs.subrs) {
        auto it = ours.subrs.find(n);
        if ((it == ours.subrs.end() || it->second != hex) && reported++ < 5) ADD_FAILURE() << "Subr " << n << " differs";
    }
    for (const auto& [name, hex] : theirs.glyphs) {
        auto it = ours.glyphs.find(name);
        if ((it == ours.glyphs.end() || it->second != hex) && reported++ < 5) ADD_FAILURE() << "charstring " << name << " differs";
    }
}

// The decrypted eexec part, read through our byte source, for as many bytes
// as fontTools' decryption gives.
void ExpectSameEexec(const std::string& path)
{
    bool ok = false;
    std::string theirs = RunCommand("/usr/bin/python3 " + Quote(kOracle) + " eexec " + Quote(path), ok);
    ASSERT_TRUE(ok);
    while (!theirs.empty() && theirs.back() == '\n') theirs.pop_back();
    // Counted in hexadecimal digits. Without this floor, an oracle that printed little or nothing
    // would let the comparison pass on almost no data.
    ASSERT_GT(theirs.size(), 1000u);
    CType1Reader r;
    ASSERT_TRUE(r.Open(path));
    std::string_view t;
    while (r.GetToken(t) && t != "eexec") {
    }
    // Must directly follow the eexec token, since the cipher begins there; another GetToken would
    // read encrypted bytes as text.
    ASSERT_TRUE(r.StartEexec()) << r.Failure().Message();
    std::vector<uint8_t> block;
    // Two digits stand for one byte, hence half the length of the text.
    ASSERT_TRUE(r.ReadBlock(block, theirs.size() / 2)) << r.Failure().Message();
    EXPECT_EQ(Hex(block), theirs);
}

// What t1disasm shows of the font program up to the Subrs, as tokens: the
// clear part, then the decrypted Private dictionary.
std::vector<std::string> TokensUpToSubrs(CType1Reader& r, bool decrypt)
{
    std::vector<std::string> tokens;
    std::string_view t;
    // Stops at the Subrs because t1disasm prints charstrings as readable text where the font holds
    // binary, so the token streams no longer correspond from there on.
    while (r.GetToken(t) && t != "/Subrs") {
        tokens.emplace_back(t);
        // t1disasm's output is already decrypted, so decrypt is false for it; only the font itself
        // has to be switched over at this token.
        if (t == "eexec" && decrypt) {
            EXPECT_TRUE(r.StartEexec());
        }
    }
    return tokens;
}

class RealFont : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!HaveFontTools() || !HaveT1Utils()) GTEST_SKIP() << "needs python3-fonttools and t1utils";
        // The parameter is a short name that selects a font and a conversion, not a path. A name
        // that matches none of the cases leaves path_ empty, and the test is skipped.
        const std::string which = GetParam();
        if (which == "lmr10" || which == "lmr10-pfa" || which == "lmr10-segments" || which == "lmr10-leniv0") path_ = kLmr10;
        if (which == "nimbus-t1") path_ = kNimbusSans;
        if (which == "freeeuro-pfa") path_ = FreeEuroPath();
        if (path_.empty() || !fs::exists(path_)) GTEST_SKIP() << "font for " << which << " is not installed";
        bool ok = false;
        if (which == "lmr10-pfa") {
            const std::string out = scratch_.File("lmr10.pfa");
            RunCommand("t1ascii " + Quote(path_) + " " + Quote(out), ok);
            path_ = out;
        } else if (which == "lmr10-segments") {
            // Rewrites the font with binary segments of at most 4096 bytes, so that tokens and
            // charstrings run across segment headers.
            const std::string out = scratch_.File("lmr10-4096.pfb");
            RunCommand("t1binary -l 4096 " + Quote(path_) + " " + Quote(out), ok);
            path_ = out;
        } else if (which == "lmr10-leniv0") {
            // Charstrings without lead bytes: t1asm encrypts with the lenIV
            // the Private dictionary names.
            const std::string out = scratch_.File("lmr10-leniv0.pfb");
            // sed inserts a separate line "/lenIV 0 def" in front of the line that defines RD; the
            // & puts the matched text back. The definition has to come before the charstrings for
            // t1asm to apply it.
            RunCommand("t1disasm " + Quote(path_) + " | sed 's|^/RD{string currentfile|/lenIV 0 def\\n&|' | t1asm -b > " + Quote(out), ok);
            path_ = out;
        } else {
            // Fonts used as installed run no command, so nothing else would set the flag that is
            // checked below.
            ok = true;
        }
        ASSERT_TRUE(ok) << "t1utils failed for " << which;
    }
    // A member rather than a local of SetUp, because path_ may name a converted file in this
    // folder that the test body has yet to open.
    ScratchFolder scratch_;
    std::string path_;
};

TEST_P(RealFont, CharStringsAndSubrsEqualFontTools)
{
    CType1Reader r;
    ASSERT_TRUE(r.Open(path_));
    FontDump ours;
    ASSERT_TRUE(WalkFont(r, ours)) << r.Failure().Message();
    const FontDump theirs = OracleDump(path_);
    ASSERT_GT(theirs.glyphs.size(), 0u);
    ExpectSameDump(ours, theirs);
    // Shows that the sed edit took effect. Had its pattern matched nothing, both sides would still
    // agree on an unchanged font and the test would prove nothing about lenIV 0.
    if (std::string(GetParam()) == "lmr10-leniv0") {
        EXPECT_EQ(ours.lenIV, 0);
    }
}

// The eexec part through each byte source: binary segments, hexadecimal
// text, binary cipher in a text file.
class RealFontEexec : public RealFont {};

TEST_P(RealFontEexec, EexecPartEqualsFontTools) { ExpectSameEexec(path_); }

TEST_P(RealFont, TokensEqualT1disasm)
{
    bool ok = false;
    const std::string text = RunCommand("t1disasm " + Quote(path_), ok);
    ASSERT_TRUE(ok);
    CType1Reader theirs;
    // The disassembled text is loaded from memory and split by the same tokenizer as the font, so
    // spacing and line ends don't matter in the comparison.
    ASSERT_TRUE(theirs.Load(Bytes(text)));
    CType1Reader ours;
    ASSERT_TRUE(ours.Open(path_));
    const auto expected = TokensUpToSubrs(theirs, false);
    ASSERT_GT(expected.size(), 50u);
    EXPECT_EQ(TokensUpToSubrs(ours, true), expected);
}

INSTANTIATE_TEST_SUITE_P(Fonts, RealFont,
                         ::testing::Values("lmr10", "lmr10-pfa", "lmr10-segments", "lmr10-leniv0", "nimbus-t1", "freeeuro-pfa"),
                         [](const auto& param) {
                             std::string s = param.param;
                             for (char& c : s)
                                 if (c == '-') c = '_';
                             return s;
                         });

// This suite has its own, shorter list: it is about the form in which the eexec part is stored,
// and the resegmented and lenIV 0 variants are not in it.
INSTANTIATE_TEST_SUITE_P(Fonts, RealFontEexec, ::testing::Values("lmr10", "lmr10-pfa", "nimbus-t1", "freeeuro-pfa"),
                         [](const auto& param) {
                             std::string s = param.param;
                             for (char& c : s)
                                 if (c == '-') c = '_';
                             return s;
                         });

TEST(Type1File, ResegmentedPfbReadsTheSameCharStrings)
{
    if (!HaveT1Utils() || !fs::exists(kLmr10)) GTEST_SKIP() << "needs t1utils and lmodern";
    ScratchFolder scratch;
    const std::string out = scratch.File("many.pfb");
    bool ok = false;
    RunCommand("t1binary -l 4096 " + Quote(kLmr10) + " " + Quote(out), ok);
    ASSERT_TRUE(ok);
    // Many binary segments: every 4096 bytes a new header.
    const std::vector<uint8_t> bytes = ReadFileBytes(out);
    int32_t binarySegments = 0;
    // Walks the PFB headers: marker 0x80, a type, then a length of four bytes. Type 3 marks the
    // end of the file and carries no length, so the walk stops before reading one.
    for (size_t at = 0; at + 6 <= bytes.size() && bytes[at] == 0x80 && bytes[at + 1] != 3;) {
        binarySegments += bytes[at + 1] == 2;
        // The length is stored low byte first: 00 10 00 00 is 4096, so the next header lies 4102
        // bytes on. The top byte is widened before the shift because 0x80 shifted by 24 doesn't
        // fit an int.
        at += 6 + (bytes[at + 2] | bytes[at + 3] << 8 | bytes[at + 4] << 16 | static_cast<size_t>(bytes[at + 5]) << 24);
    }
    // Confirms that the tool really split the font; with a single binary segment the comparison
    // below would test nothing new.
    EXPECT_GT(binarySegments, 20);

    FontDump original, resegmented;
    CType1Reader a, b;
    ASSERT_TRUE(a.Open(kLmr10));
    ASSERT_TRUE(b.Open(out));
    ASSERT_TRUE(WalkFont(a, original));
    ASSERT_TRUE(WalkFont(b, resegmented)) << b.Failure().Message();
    EXPECT_EQ(original.subrs, resegmented.subrs);
    EXPECT_EQ(original.glyphs, resegmented.glyphs);
    // A fixed count, so that two walks that both stop early can't pass by agreeing with each
    // other.
    EXPECT_EQ(original.glyphs.size(), 822u);
}

// --- Hostile files ----------------------------------------------------

std::vector<uint8_t> Segment(uint8_t type, std::string_view payload, int64_t declared = -1)
{
    // A negative declared length means the true payload size. Any other value goes into the header
    // as given, which lets a test announce 100000 bytes and supply 6.
    const uint32_t n = declared < 0 ? static_cast<uint32_t>(payload.size()) : static_cast<uint32_t>(declared);
    // Sized once for header and payload, then filled in place.
    std::vector<uint8_t> s(6 + payload.size());
    s[0] = 0x80;
    s[1] = type;
    // Low byte first, as PFB requires: 100000 is 0x186A0 and is written as A0 86 01 00.
    for (size_t k = 0; k < 4; ++k) s[2 + k] = static_cast<uint8_t>(n >> (8 * k));
    std::copy(payload.begin(), payload.end(), s.begin() + 6);
    return s;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Reads a whole file with the walker; it must fail with a reason.
void ExpectFailure(std::vector<uint8_t> bytes, int16_t status, const std::string& what)
{
    SCOPED_TRACE(what);
    CType1Reader r;
    FontDump dump;
    const IoStatus loaded = r.Load(std::move(bytes));
    // The walk starts only if loading succeeded, so the failure may come from either stage and is
    // read from the same reader afterwards.
    const bool read = loaded && WalkFont(r, dump);
    EXPECT_FALSE(read);
    EXPECT_FALSE(r.Failure().Message().empty());
    // Status 0 accepts any reason, for callers that can't predict where the reading will break.
    if (status != 0) {
        EXPECT_EQ(r.Failure().code, status) << r.Failure().Message();
    }
}

TEST(Type1File, HostileFilesFailWithAReason)
{
    const std::string longToken(600, '7');
    // Twenty levels of brackets around a single number. The walker never reads arrays, so this
    // text is given to ReadIntArray directly, below the table.
    const std::string nested = std::string(20, '[') + "1" + std::string(20, ']');
    const struct {
        std::vector<uint8_t> bytes;
        int16_t status;
        const char* what;
    } cases[] = {
        {{}, T1READ_BAD_FILE, "0 bytes"},
        {{0x80, 0x01}, T1READ_BAD_FILE, "a PFB header cut after its type"},
        {Join({Segment(1, "%!PS-AdobeFont-1.0: X\r/FontName /X def\rcurrentfile eexec\r"), Segment(2, "abcdef", 100000)}),
         T1READ_BAD_FILE, "a segment length past the end"},
        {Join({Segment(1, "%!PS-AdobeFont-1.0: X\r"), Segment(7, "zz")}), T1READ_BAD_FILE, "an unknown segment type"},
        {Join({Segment(1, "%!PS"), {0x41, 0x02, 0, 0, 0, 0}}), T1READ_BAD_FILE, "a segment without its marker"},
        {Bytes("%!PS-AdobeFont-1.0: X\r/Private 8 dict dup begin /lenIV " + longToken + " def"), T1READ_BAD_NUMBER,
         "a number of 600 digits"},
        {Bytes("%!PS\r/Subrs " + std::string(2000, 'x') + " array"), T1READ_TOO_LONG, "a token of 2000 characters"},
        {Bytes("%!PS\r/FontName /X def\rcurrentfile eexec\r0123 45zz"), T1READ_BAD_HEX, "a bad hexadecimal digit"},
        {Bytes("%!PS\r/FontName /X def\rcurrentfile eexec\r01"), T1READ_BAD_EEXEC, "eexec at the end of the file"},
        {Bytes("%!PS\r/lenIV 010 def /Subrs 1 array dup 0 4000 RD abc"), T1READ_TRUNCATED, "a Subr longer than the file"},
        {Bytes("%!PS\r/CharStrings 1 dict dup begin /A 5 RD ab"), T1READ_TRUNCATED, "a charstring cut short"},
        {Bytes("%!PS\r/CharStrings 1 dict dup begin /A 2 RD ab ND"), T1READ_TRUNCATED, "no end of the CharStrings"},
    };
    for (const auto& c : cases) ExpectFailure(c.bytes, c.status, c.what);

    CType1Reader r;
    ASSERT_TRUE(r.Load(Bytes(nested)));
    int32_t room[4];
    Type1ArrayShape shape;
    // There is room for the one number, so the refusal must come from the depth of nesting and not
    // from lack of space.
    EXPECT_FALSE(r.ReadIntArray(room, shape));
    EXPECT_EQ(r.Status(), T1READ_BAD_ARRAY);
    EXPECT_NE(r.Failure().Message().find("nested"), std::string::npos) << r.Failure().Message();
}

// A broken segment header is told in words the user reads in the message
// box: which segment, what is wrong with it, and where it begins, once.
TEST(Type1File, ABrokenSegmentHeaderNamesTheSegmentAndWhereItBegins)
{
    // Six header bytes and 22 of text, which is why each message places the second segment at byte
    // 28. Segments are counted from 1.
    const std::vector<uint8_t> first = Segment(1, "%!PS-AdobeFont-1.0: X\r");  // 28 bytes
    const struct {
        std::vector<uint8_t> bytes;
        IoOutcome outcome;
        const char* message;
    } cases[] = {
        {Join({first, Segment(9, "zz")}), IoOutcome::NotAFont, "segment 2 has the unknown type 9 (at byte 28)"},
        {Join({first, {0x41, 0x02, 0, 0, 0, 0}}), IoOutcome::NotAFont, "no PFB marker 0x80 begins segment 2 (at byte 28)"},
        {Join({first, Segment(2, "abcdef", 100000)}), IoOutcome::Truncated,
         "segment 2 declares 100000 bytes but only 6 follow (at byte 28)"},
        {Join({first, {0x80, 0x02, 0x10}}), IoOutcome::Truncated,
         "the file ends inside the header of segment 2 (at byte 28)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CType1Reader r;
        EXPECT_FALSE(r.Load(c.bytes));
        // A wrong marker or an unknown type means the file is not a font, while a length or header
        // that runs past the end means it was cut short.
        EXPECT_EQ(r.Failure().Outcome(), c.outcome);
        EXPECT_EQ(r.Failure().Message(), c.message);
    }
}

// Every cut of a real PFA, PFB and text-with-binary-eexec font fails (it
// never reads as a complete font), with a reason and no sanitizer report.
TEST(Type1File, TruncatedRealFontsFail)
{
    std::vector<std::string> paths = {kLmr10, kNimbusSans, FreeEuroPath()};
    // Absent fonts are collected and reported at the end, because skipping at the first one would
    // leave the installed ones untested.
    std::string missing;
    for (const std::string& path : paths) {
        if (path.empty() || !fs::exists(path)) {
            missing += " " + (path.empty() ? std::string("groff's freeeuro.pfa") : path);
            continue;
        }
        const std::vector<uint8_t> whole = ReadFileBytes(path);
        // Cuts before the trailer of zeros that follows the encrypted part.
        for (int32_t k = 1; k < 40 && whole.size() * k / 40 + 700 < whole.size(); ++k) {
            // Keeps the first k fortieths of the file. The loop condition leaves at least 700
            // bytes off the end: in a file of 20000 bytes, k = 38 keeps 19000 and is tried, while
            // k = 39 would keep 19500 and ends the loop.
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * k / 40));
            // The place of the cut decides what breaks first, so no particular status is asked
            // for.
            ExpectFailure(std::move(cut), 0, path + " cut at " + std::to_string(k) + "/40");
        }
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
}

// --- Tokens and values -------------------------------------------------

std::vector<std::string> AllTokens(std::string_view text)
{
    CType1Reader r;
    std::vector<std::string> tokens;
    // Text that will not load gives an empty list, the same as text without tokens.
    if (!r.Load(Bytes(text))) return tokens;
    std::string_view t;
    while (r.GetToken(t)) tokens.emplace_back(t);
    return tokens;
}

TEST(Type1Tokens, Splitting)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(AllTokens("/Encoding StandardEncoding def\r"), (V{"/Encoding", "StandardEncoding", "def"}));
    // A slash starts a new token even without a space before it, and brackets and braces are
    // tokens of their own. Inside a comment none of this applies: it stays one token up to the
    // line end.
    EXPECT_EQ(AllTokens("%comment with [brackets] and (parens)\n/a/b[1 2]{x}"),
              (V{"%comment with [brackets] and (parens)", "/a", "/b", "[", "1", "2", "]", "{", "x", "}"}));
    // The bytes 0x80 and 0xFF in front of the first name are dropped, and a tab or CR LF separates
    // tokens just as a space does.
    EXPECT_EQ(AllTokens("\x80\xff/FontName\t/X\r\ndef"), (V{"/FontName", "/X", "def"}));
    // GetToken treats parentheses as separate tokens; a string comes back whole only through
    // ReadString.
    EXPECT_EQ(AllTokens("/Notice(abc)readonly"), (V{"/Notice", "(", "abc", ")", "readonly"}));
    // A comment longer than a token may be is cut, not a failure.
    EXPECT_EQ(AllTokens("%" + std::string(3000, 'c') + "\rdef").back(), "def");
    EXPECT_TRUE(AllTokens("").empty());
}

TEST(Type1Tokens, Strings)
{
    // An octal escape takes at most three digits: \1011 is "A" followed by "1", \7x is byte 7
    // followed by "x", and \0101 is byte 8 followed by "1". The last expected literal is written
    // in two pieces so that C++ doesn't read the 1 as part of the hex escape.
    const struct {
        const char* source;
        std::string value;
    } cases[] = {
        {"(plain)", "plain"},
        {"(a (balanced) pair)", "a (balanced) pair"},
        {"(Copyright \\050c\\051 1997)", "Copyright (c) 1997"},
        {"(escaped \\) paren)", "escaped ) paren"},
        {"(back\\\\slash)", "back\\slash"},
        {"(caf\xe9 \xa9)", "caf\xe9 \xa9"},
        {"(line\\nbreak)", "line break"},
        {"(joined \\\r\nline)", "joined line"},
        {"(oct \\1011\\7x \\0101)", "oct A1\x07x \x08" "1"},
        {"(raw\rbreak)", "raw break"},
    };
    for (const auto& c : cases) {
        CType1Reader r;
        ASSERT_TRUE(r.Load(Bytes(std::string("/Notice ") + c.source + " readonly def")));
        std::string value;
        // Called with "/Notice" still unread, so ReadString has to find the opening parenthesis by
        // itself.
        ASSERT_TRUE(r.ReadString(value)) << c.source;
        std::string expected = c.value;
        // ReadString gives control characters back as spaces. The table keeps the decoded bytes
        // for clarity, and bytes 7 and 8 are turned into spaces here before the comparison.
        for (char& ch : expected)
            if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
        EXPECT_EQ(value, expected) << c.source;
        std::string_view t;
        // The reader must stand just behind the closing parenthesis. Ending at an inner or escaped
        // one would return a piece of the string here.
        ASSERT_TRUE(r.GetToken(t));
        EXPECT_EQ(t, "readonly");
    }
    CType1Reader r;
    ASSERT_TRUE(r.Load(Bytes("(never closed")));
    std::string value;
    EXPECT_FALSE(r.ReadString(value));
    EXPECT_FALSE(r.Failure().Message().empty());
}

TEST(Type1Tokens, Numbers)
{
    // Leading zeros don't mean octal, so 010 is 10. A radix number is a base up to 36, a # and
    // digits valid in that base; 16#FFFFFFFF fills 32 bits and reads as -1. Forms that C
    // conversions accept, such as 0x10, inf and nan, are refused.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"010", true, 10},      {"-020", true, -20},     {"0009", true, 9},      {"16#FF", true, 255},
        {"8#17", true, 15},     {"10#0009", true, 9},    {"16#000", true, 0},    {"2#101", true, 5},
        {"36#z", true, 35},     {"0.039625", true, 0.039625}, {"-.5", true, -0.5}, {"+3", true, 3},
        {"1e3", true, 1000},    {"1.5E-1", true, 0.15},  {"5.", true, 5},        {"16#FFFFFFFF", true, -1},
        {"8#9", false, 0},      {"37#1", false, 0},      {"#1", false, 0},       {"16#", false, 0},
        {"0x10", false, 0},     {"inf", false, 0},       {"nan", false, 0},      {"1e", false, 0},
        {".", false, 0},        {"-", false, 0},         {"1.2.3", false, 0},    {"abc", false, 0},
    };
    for (const auto& c : cases) {
        // A start value that no row expects, so a parser that reports success without writing a
        // result is caught.
        double v = -12345;
        EXPECT_EQ(ParsePsNumber(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    int32_t i = 0;
    EXPECT_TRUE(ParsePsInteger("902.77777", i));
    // Reals are accepted as integers and rounded to the nearest, and the half in -2.5 goes down to
    // -3.
    EXPECT_EQ(i, 903);
    EXPECT_TRUE(ParsePsInteger("-2.5", i));
    EXPECT_EQ(i, -3);
    // This is 2 to the power 32, too large for int32_t; it is refused and not wrapped around to 0.
    EXPECT_FALSE(ParsePsInteger("4294967296", i));
    EXPECT_FALSE(ParsePsInteger(std::string(600, '9'), i));
}

TEST(Type1Tokens, ValueReaders)
{
    CType1Reader r;
    // The values are read one after another from a single text, so the calls below must keep this
    // order, and each reader has to stop exactly behind its own value.
    ASSERT_TRUE(r.Load(Bytes("[-15 0 500 510] [[1 2][3 4][5 6]] {1 2.6 3} [1 2 3 4 5] 42 TRUE False maybe")));
    int32_t room[8] = {};
    Type1ArrayShape shape;
    ASSERT_TRUE(r.ReadIntArray(room, shape));
    EXPECT_EQ(shape.counts[0], 4);
    // A second count of 0 marks a flat array. For the nested one that follows, the counts are 3
    // rows of 2, stored row by row in one run.
    EXPECT_EQ(shape.counts[1], 0);
    EXPECT_EQ(room[0], -15);
    EXPECT_EQ(room[3], 510);
    ASSERT_TRUE(r.ReadIntArray(room, shape));
    EXPECT_EQ(shape.counts[0], 3);
    EXPECT_EQ(shape.counts[1], 2);
    EXPECT_EQ(std::vector<int32_t>(room, room + 6), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    double reals[2] = {};
    ASSERT_TRUE(r.ReadRealArray(reals, shape));
    // Braces work like brackets. All three elements are read, but only as many as the destination
    // holds are stored; the surplus is counted and not written.
    EXPECT_EQ(shape.read, 3u);
    EXPECT_EQ(shape.stored, 2u);
    EXPECT_DOUBLE_EQ(reals[1], 2.6);
    int32_t small[2] = {};
    ASSERT_TRUE(r.ReadIntArray(small, shape));
    // The elements that didn't fit are still consumed, otherwise the next ReadInteger would return
    // 3 instead of 42.
    EXPECT_EQ(shape.read, 5u);
    EXPECT_EQ(shape.stored, 2u);
    int32_t n = 0;
    ASSERT_TRUE(r.ReadInteger(n));
    EXPECT_EQ(n, 42);
    bool b = false;
    ASSERT_TRUE(r.ReadBoolean(b));
    EXPECT_TRUE(b);
    ASSERT_TRUE(r.ReadBoolean(b));
    EXPECT_FALSE(b);
    // "maybe" comes last in the text because it leaves the reader with a failure status; the
    // skipping tests below use a fresh reader.
    EXPECT_FALSE(r.ReadBoolean(b));
    EXPECT_EQ(r.Status(), T1READ_BAD_BOOLEAN);

    CType1Reader s;
    ASSERT_TRUE(s.Load(Bytes("[1 {2 [3]} 4] readonly def /x {a def} |- /y 1 def")));
    // Steps over the whole array, including the procedure and the array inside it, so SkipToDef
    // starts at "readonly".
    ASSERT_TRUE(s.SkipArray());
    ASSERT_TRUE(s.SkipToDef());
    s.SetDefineName("|-");
    // If the def inside the braces had ended the value, the next token would be the closing brace
    // and not "/y".
    ASSERT_TRUE(s.SkipToDef());  // the procedure name ends the value at any depth
    std::string_view t;
    ASSERT_TRUE(s.GetToken(t));
    EXPECT_EQ(t, "/y");
}

// A decimal comma in the process locale changes nothing: numbers never go
// through the C library's locale-dependent conversions.
TEST(Type1Tokens, NumbersIgnoreTheLocale)
{
    ScratchFolder scratch;
    const char* saved = std::setlocale(LC_ALL, nullptr);
    // Copied at once, since later setlocale calls may overwrite the string that the returned
    // pointer refers to.
    const std::string previous = saved ? saved : "C";
    bool active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (!active && HaveCommand("command -v localedef")) {
        // Build the locale into a scratch folder when the system has none.
        const std::string dir = scratch.File("locales");
        fs::create_directories(dir);
        std::system(("localedef -i de_DE -f UTF-8 " + Quote(dir + "/de_DE.UTF-8") + " >/dev/null 2>&1").c_str());
        // LOCPATH is set only around the one setlocale call that has to find the freshly built
        // locale, and is removed again so that nothing later searches the scratch folder.
        setenv("LOCPATH", dir.c_str(), 1);
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        unsetenv("LOCPATH");
    }
    if (!active) GTEST_SKIP() << "no de_DE.UTF-8 locale and no localedef";
    // With a decimal comma strtod stops at the point and returns 0. This proves the locale is
    // active; otherwise the checks below would pass without testing anything.
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.0) << "the locale is not in effect";

    CType1Reader r;
    ASSERT_TRUE(r.Load(Bytes("/BlueScale 0.039625 def /FontMatrix [0.001 0 0 0.001 0 0] /x 1e-3")));
    std::string_view t;
    ASSERT_TRUE(r.GetToken(t));
    double v = 0;
    ASSERT_TRUE(r.ReadReal(v));
    EXPECT_DOUBLE_EQ(v, 0.039625);
    // Passes "def" and "/FontMatrix", leaving the reader in front of the array.
    ASSERT_TRUE(r.GetToken(t) && r.GetToken(t));
    double matrix[6] = {};
    Type1ArrayShape shape;
    ASSERT_TRUE(r.ReadRealArray(matrix, shape));
    EXPECT_DOUBLE_EQ(matrix[0], 0.001);
    ASSERT_TRUE(r.GetToken(t));
    ASSERT_TRUE(r.ReadReal(v));
    EXPECT_DOUBLE_EQ(v, 0.001);
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::setlocale(LC_ALL, previous.c_str());
}

// --- Progress --------------------------------------------------------------

class ProgressRecorder : public ProgressCallback {
public:
    int32_t SetRange(int32_t low, int32_t high) override
    {
        ranges.emplace_back(low, high);
        return 0;
    }
    int32_t SetPosition(int32_t position) override
    {
        positions.push_back(position);
        // Cancels only on an exact match, so cancelAt has to be one of the reported positions,
        // such as 2048. The default of -1 equals none of them.
        return position == cancelAt ? kProgressCancel : 0;
    }
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::vector<int32_t> positions;
    int32_t cancelAt = -1;
};

std::string LongProgram()
{
    std::string text = "%!PS-AdobeFont-1.0: Long\r";
    // Stops at the first entry that reaches 5000 bytes. Entries are at most 16 bytes long at that
    // point, so the text stays below 5120 and 4096 is the last multiple of 1024 inside it.
    for (int32_t i = 0; text.size() < 5000; ++i) text += "/key" + std::to_string(i) + " " + std::to_string(i) + " def\r";
    return text;
}

TEST(Type1Progress, ReportsEvery1024BytesAndStopsOnCancel)
{
    const std::string text = LongProgram();
    {
        ProgressRecorder rec;
        CType1Reader r;
        ASSERT_TRUE(r.Load(Bytes(text)));
        r.SetProgress(&rec);
        std::string_view t;
        while (r.Good() && r.GetToken(t)) {
        }
        // The range is announced once for the whole file, from 0 to its size, and the positions
        // are then byte offsets within it.
        ASSERT_EQ(rec.ranges.size(), 1u);
        EXPECT_EQ(rec.ranges[0], std::make_pair(0, static_cast<int32_t>(text.size())));
        EXPECT_EQ(rec.positions, (std::vector<int32_t>{0, 1024, 2048, 3072, 4096}));
        EXPECT_EQ(r.Status(), T1READ_OK);
    }
    {
        ProgressRecorder rec;
        rec.cancelAt = 2048;
        CType1Reader r;
        ASSERT_TRUE(r.Load(Bytes(text)));
        r.SetProgress(&rec);
        std::string_view t;
        size_t stoppedAt = 0;
        while (r.Good() && r.GetToken(t)) stoppedAt = r.Offset();
        EXPECT_EQ(r.Status(), T1READ_CANCELLED);
        // The cancel must take effect close to the report at 2048; the 40 bytes leave room for the
        // token being read at that moment.
        EXPECT_LT(stoppedAt, 2048u + 40u);
        // No further position may be reported once the callback has asked to cancel.
        EXPECT_EQ(rec.positions.back(), 2048);
    }
}

}  // namespace
}  // namespace morvane
