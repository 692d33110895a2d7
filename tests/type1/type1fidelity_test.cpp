// Fonts assembled by t1asm from text written in the test, opened, saved and
// compared with outside tools: the saved Private values as t1disasm shows
// them, and the glyphs as FreeType renders them.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "model/font.h"
#include "model/glyph.h"
#include "model/outline.h"
#include "type1/type1_helpers.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"

namespace morvane {
namespace {

using namespace t1test;

// Each test puts a small font through the same chain: FontText writes the source text, Assemble
// makes it a PFB, Open reads that into a CFontObject with CType1Reader, and Save writes the model
// back with CType1Writer. What comes out is judged as text through Disassemble and PrivateValue,
// as pixels through Render, or byte for byte. The helpers record failures without stopping the
// test, so a later expectation may be reporting an earlier step's trouble. The files live in the
// test's ScratchFolder, which has to outlast every step that reads them. Without t1utils the tests
// are skipped.
const std::string kRender = MORVANE_TEST_DATA "/../type1/ftrender.py";

// Asks the same interpreter that Render starts, so a freetype module installed for another Python
// does not count.
bool HaveFreeType() { return HaveCommand("/usr/bin/python3 -c 'import freetype'"); }

// A font program in t1disasm's syntax: the Private lines and the charstrings
// ("/name {" ... "} ND") given.
std::string FontText(const std::string& privateLines, const std::map<std::string, std::string>& glyphs)
{
    // The Private lines go in between /password and /Subrs, so each has to end with its own
    // newline; an empty string is fine. The CharStrings size is one more than the map's, because
    // .notdef is written here and callers leave it out: three glyphs give "/CharStrings 4 dict".
    std::string s =
        "%!PS-AdobeFont-1.0: Fidelity 001.000\n"
        "11 dict begin\n/FontInfo 8 dict dup begin\n/version (001.000) readonly def\n"
        "/FullName (Fidelity) readonly def\n/FamilyName (Fidelity) readonly def\n/Weight (Regular) readonly def\n"
        "/ItalicAngle 0 def\n/isFixedPitch false def\nend readonly def\n/FontName /Fidelity def\n"
        "/Encoding StandardEncoding def\n/PaintType 0 def\n/FontType 1 def\n"
        "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/FontBBox {0 -20 600 700} readonly def\n"
        "currentdict end\ncurrentfile eexec\ndup /Private 16 dict dup begin\n"
        "/RD{string currentfile exch readstring pop}executeonly def\n/ND{noaccess def}executeonly def\n"
        "/NP{noaccess put}executeonly def\n/MinFeature{16 16}ND\n/password 5839 def\n" +
        privateLines +
        "/Subrs 1 array\ndup 0 {\n\treturn\n\t} NP\nND\n2 index /CharStrings " + std::to_string(glyphs.size() + 1) +
        " dict dup begin\n/.notdef {\n\t0 500 hsbw\n\tendchar\n\t} ND\n";
    // The map hands the glyphs over in byte order of their names, whatever order a test lists them
    // in, so capitals come before small letters. A body carries no tab before its first operator
    // and no newline after its last, as both are added here.
    for (const auto& [name, body] : glyphs) s += "/" + name + " {\n\t" + body + "\n\t} ND\n";
    // The two ends close CharStrings and Private, and the two puts store them in the font. The
    // closefile ends the encrypted part, so cleartomark is read as clear text.
    s += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n"
         "cleartomark\n";
    return s;
}

// Assembles the text into a PFB with t1asm.
std::string Assemble(const ScratchFolder& dir, const std::string& name, const std::string& text)
{
    // The name picks the files, so a second call with the same name in the same folder overwrites
    // the first font.
    const std::string source = dir.File(name + ".txt"), pfb = dir.File(name + ".pfb");
    // The stream is a temporary, closed and flushed at the end of this statement. A named stream
    // would still be open when t1asm starts, which could then read a file with its end missing.
    std::ofstream(source, std::ios::binary) << text;
    bool ok = false;
    RunCommand("t1asm -b " + Quote(source) + " " + Quote(pfb), ok);
    // The fatal ASSERT macros only work in functions returning void, so a refusal is recorded here
    // and the path is returned all the same.
    EXPECT_TRUE(ok) << "t1asm refuses " << source;
    return pfb;
}

// The reader stays beside the font it filled because it holds what the read found out:
// UnkeptValues, FailedGlyphs and its message are asked for long after ReadFont has returned.
struct Opened {
    std::unique_ptr<CFontObject> font = std::make_unique<CFontObject>();
    CType1Reader reader;
};

// Returns an object even when the read failed, so callers need no null check, but the font may
// then be only partly filled.
std::unique_ptr<Opened> Open(const std::string& file)
{
    auto o = std::make_unique<Opened>();
    EXPECT_TRUE(o->reader.Open(file)) << o->reader.Failure().Message();
    EXPECT_EQ(o->reader.ReadFont(*o->font, nullptr), 1) << file << ": " << o->reader.Failure().Message();
    return o;
}

// Returns the path it was given, so that a call can stand inside Disassemble or be kept as the
// next file to open.
std::string Save(CFontObject& font, const std::string& file, std::string* warning = nullptr)
{
    CType1Writer writer(file, false);
    // A constant creation date keeps the clock out of the file. Two saves of equal fonts can then
    // be compared byte by byte.
    writer.SetCreationDate("Thu Dec 17 12:00:00 2026");
    EXPECT_EQ(writer.WriteFont(font, nullptr), 1) << writer.Failure().Message();
    // The warning is about what was written, so it is fetched after WriteFont, and only for a
    // caller that wants it.
    if (warning) *warning = writer.WrittenEmptyWarning();
    return file;
}

// The numbers of a Private entry as t1disasm shows it ("/StdHW [40] def"),
// or "none" when the entry is absent.
std::string PrivateValue(const std::string& disassembly, const std::string& key)
{
    // The key has to begin a line and be followed directly by its bracket, so a longer key that
    // starts the same way does not match. The key goes into the pattern unescaped, which suits
    // plain names with a slash. The first group is the line start, so the numbers are in the
    // second.
    const std::regex line("(^|\\n)" + key + "\\s*\\[([^\\]]*)\\]");
    std::smatch m;
    if (!std::regex_search(disassembly, m, line)) return "none";
    std::istringstream in(m[2].str());
    // The values stay text and are joined by single spaces, so spacing inside the brackets does
    // not matter but the way a number is written does: "40" and "40.0" differ. An empty array
    // gives an empty string, not "none".
    std::string out, number;
    while (in >> number) out += (out.empty() ? "" : " ") + number;
    return out;
}

std::string Disassemble(const std::string& file)
{
    bool ok = false;
    const std::string text = RunCommand("t1disasm " + Quote(file), ok);
    EXPECT_TRUE(ok) << "t1disasm refuses " << file;
    return text;
}

// Per glyph name, FreeType's bitmap line of the file.
std::map<std::string, std::string> Render(const std::string& file, const std::vector<std::string>& names, int pixels)
{
    // The glyph names go onto the command line unquoted, which is enough for plain names such as
    // those used here.
    std::string command = "/usr/bin/python3 " + Quote(kRender) + " " + Quote(file) + " " + std::to_string(pixels);
    for (const std::string& n : names) command += " " + n;
    bool ok = false;
    std::istringstream out(RunCommand(command, ok));
    EXPECT_TRUE(ok) << command;
    std::map<std::string, std::string> lines;
    // An output line is a kind, a glyph name and the rest. The name becomes the key, and the kind
    // is put back before the rest, which still has its leading space. A glyph without a line is
    // simply absent from the map.
    std::string kind, name, rest;
    while (out >> kind >> name && std::getline(out, rest)) lines[name] = kind + rest;
    return lines;
}

TEST(Type1Fidelity, PrivateValuesSavedAsRead)
{
    if (!HaveT1Utils()) GTEST_SKIP() << "t1utils is not installed";
    ScratchFolder dir;
    // The same glyph serves all the cases, since only the Private lines differ. Its three lines
    // and a closepath make a square of 100 units.
    const std::string square = "0 500 hsbw\n\t0 0 rmoveto\n\t100 0 rlineto\n\t0 100 rlineto\n\t-100 0 rlineto\n\tclosepath\n\tendchar";
    // The expected values cover what must not appear as well. Snap stems alone must not produce a
    // StdHW, and a StdHW alone must not produce a StemSnapH. Zones are reordered only when the
    // first pair is not the lowest: 500 510 -15 0 700 715 is saved as -15 0 500 510 700 715, while
    // -15 0 700 715 500 510 keeps its order.
    const struct {
        const char* what;
        std::string privateLines;
        std::map<std::string, std::string> expected;  // key: values as read back, or "none"
    } cases[] = {
        {"StdHW among the snap stems",
         "/BlueValues [-10 0 512 530 512 516] def\n/StdHW [40] def\n/StdVW [100] def\n/StemSnapH [20 40] def\n"
         "/StemSnapV [16 100] def\n",
         {{"/StdHW", "40"}, {"/StdVW", "100"}, {"/StemSnapH", "20 40"}, {"/StemSnapV", "16 100"},
          {"/BlueValues", "-10 0 512 530 512 516"}}},
        {"no StdHW or StdVW",
         "/BlueValues [-15 0 700 715 500 510] def\n/OtherBlues [-250 -240 -120 -110] def\n/StemSnapH [20 40] def\n"
         "/StemSnapV [30] def\n",
         {{"/StdHW", "none"}, {"/StdVW", "none"}, {"/StemSnapH", "20 40"}, {"/StemSnapV", "30"},
          {"/BlueValues", "-15 0 700 715 500 510"}, {"/OtherBlues", "-250 -240 -120 -110"}}},
        {"a baseline zone that is not first",
         "/BlueValues [500 510 -15 0 700 715] def\n/StdHW [33] def\n",
         {{"/StdHW", "33"}, {"/StemSnapH", "none"}, {"/BlueValues", "-15 0 500 510 700 715"}}},
        {"standard stems only",
         "/StdHW [33] def\n/StdVW [77] def\n",
         {{"/StdHW", "33"}, {"/StdVW", "77"}, {"/StemSnapH", "none"}, {"/StemSnapV", "none"}, {"/BlueValues", "none"}}},
        {"no stems at all", "", {{"/StdHW", "none"}, {"/StdVW", "none"}, {"/StemSnapH", "none"}, {"/StemSnapV", "none"}}},
    };
    // Numbers the cases so that each has its own files, p0.pfb, p0-saved.pfb and p0-twice.pfb for
    // the first.
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "p" + std::to_string(n++);
        const std::string source = Assemble(dir, name, FontText(c.privateLines, {{"A", square}}));
        auto opened = Open(source);
        const std::string saved = Save(*opened->font, dir.File(name + "-saved.pfb"));
        const std::string text = Disassemble(saved);
        for (const auto& [key, values] : c.expected) EXPECT_EQ(PrivateValue(text, key), values) << c.what << ": " << key;
        // Read again and saved again: the same values.
        auto again = Open(saved);
        // The second round starts from the writer's own output, so a value that changes a little
        // with every save shows up here even if the first save was right.
        const std::string twice = Disassemble(Save(*again->font, dir.File(name + "-twice.pfb")));
        for (const auto& [key, values] : c.expected) EXPECT_EQ(PrivateValue(twice, key), values) << c.what << ": " << key;
    }
}

TEST(Type1Fidelity, UnkeptPrivateValuesAreReported)
{
    if (!HaveT1Utils()) GTEST_SKIP() << "t1utils is not installed";
    ScratchFolder dir;
    const std::string source = Assemble(dir, "lg",
                                        FontText("/LanguageGroup 1 def\n/ExpansionFactor 0.1 def\n/StdHW [40] def\n",
                                                 {{"A", "0 500 hsbw\n\tendchar"}}));
    auto opened = Open(source);
    // The list is compared whole, in the order the font gives the entries. FontText's /password
    // and /MinFeature are in the same dictionary and must not be reported, nor must StdHW, which
    // the model does keep.
    EXPECT_EQ(opened->reader.UnkeptValues(), (std::vector<std::string>{"LanguageGroup 1", "ExpansionFactor 0.1"}));
    EXPECT_EQ(opened->font->masterParams.masters[0].stdHW, 40);
}

TEST(Type1Fidelity, ContoursWithoutMovetoRenderAsBefore)
{
    if (!HaveT1Utils()) GTEST_SKIP() << "t1utils is not installed";
    ScratchFolder dir;
    const std::map<std::string, std::string> glyphs = {
        // A rectangle, one closepath and no second moveto before the next
        // contour: FreeType and Ghostscript begin that one where the first
        // began (fontTools where the drawing ended).
        {"A", "50 600 hsbw\n\t0 0 rmoveto\n\t400 0 rlineto\n\t0 300 rlineto\n\t-400 0 rlineto\n\tclosepath\n"
              "\t0 300 rlineto\n\t300 0 rlineto\n\t0 -200 rlineto\n\tclosepath\n\tendchar"},
        // A path that begins with a lineto: FreeType and Ghostscript start
        // it at the origin, not at the side bearing (80, 0).
        {"B", "80 600 hsbw\n\t400 0 rlineto\n\t0 500 rlineto\n\t-200 100 rlineto\n\tclosepath\n\tendchar"},
        // A curve after closepath.
        {"C", "20 600 hsbw\n\t0 0 rmoveto\n\t500 0 rlineto\n\t0 200 rlineto\n\tclosepath\n"
              "\t0 100 200 200 0 200 rrcurveto\n\t-200 -100 rlineto\n\tclosepath\n\tendchar"},
    };
    const std::string source = Assemble(dir, "contours", FontText("/StdHW [40] def\n", glyphs));
    auto opened = Open(source);
    const CFontObject& font = *opened->font;

    const CGlyph* a = font.FindGlyph("A");
    ASSERT_TRUE(a);
    std::vector<int32_t> moves;
    for (int32_t i = 0; i < a->NodeCount(); ++i)
        if (a->NodeAt(i)->IsMove()) moves.push_back(i);
    // The source has a single rmoveto, so the second move is one the reader supplied when drawing
    // went on after closepath.
    ASSERT_EQ(moves.size(), 2u);
    // The second contour starts where the first one began; its first line
    // goes from where the first one's drawing ended.
    EXPECT_EQ(a->NodeAt(moves[1])->Points()[0], ShortPoint(50, 0));
    EXPECT_EQ(a->NodeAt(moves[1] + 1)->Points()[0], ShortPoint(50, 600));

    const CGlyph* b = font.FindGlyph("B");
    ASSERT_TRUE(b);
    // Three lines and the starting move that the charstring does not have.
    ASSERT_EQ(b->NodeCount(), 4);
    EXPECT_TRUE(b->NodeAt(0)->IsMove());
    EXPECT_EQ(b->NodeAt(0)->Points()[0], ShortPoint(0, 0));
    // Only the start is at the origin. The first line is still measured from the side bearing: 80
    // + 400 = 480.
    EXPECT_EQ(b->NodeAt(1)->Points()[0], ShortPoint(480, 0));

    const CGlyph* c = font.FindGlyph("C");
    ASSERT_TRUE(c);
    int32_t cMoves = 0;
    for (int32_t i = 0; i < c->NodeCount(); ++i) cMoves += c->NodeAt(i)->IsMove() ? 1 : 0;
    EXPECT_EQ(cMoves, 2);

    // The skip comes after the node checks, so those run on machines without the FreeType module
    // too.
    if (!HaveFreeType()) GTEST_SKIP() << "python3-freetype is not installed";
    const std::string saved = Save(*opened->font, dir.File("contours-saved.pfb"));
    const std::vector<std::string> names = {"A", "B", "C"};
    // A small difference in shape can vanish in the pixels of one size and still show at another.
    for (int pixels : {48, 100}) {
        const auto original = Render(source, names, pixels);
        const auto again = Render(saved, names, pixels);
        for (const std::string& n : names) {
            // Looking up a missing name with at() would throw, so its presence is settled first.
            ASSERT_EQ(original.count(n), 1u) << n;
            // Without this check, a glyph that FreeType refuses in both files alike could pass as
            // rendered the same.
            EXPECT_EQ(original.at(n).substr(0, 1), "G") << n << ": " << original.at(n);
            // Compared inside EXPECT_TRUE so that a failure prints the first 20 characters of each
            // line instead of two whole bitmaps.
            EXPECT_TRUE(again.at(n) == original.at(n)) << n << " at " << pixels << " pixels: " << again.at(n).substr(0, 20)
                                                       << " against " << original.at(n).substr(0, 20);
        }
    }
}

TEST(Type1Fidelity, GlyphsThatFailedToReadAreMarkedAndNamedOnSave)
{
    if (!HaveT1Utils()) GTEST_SKIP() << "t1utils is not installed";
    ScratchFolder dir;
    // Aacute is built on A and acute; Aring's seac names Aacute, itself
    // built with seac, which FreeType refuses as well.
    const std::map<std::string, std::string> glyphs = {
        {"A", "0 600 hsbw\n\t0 0 rmoveto\n\t300 0 rlineto\n\t0 500 rlineto\n\tclosepath\n\tendchar"},
        {"acute", "0 300 hsbw\n\t100 600 rmoveto\n\t50 50 rlineto\n\t10 0 rlineto\n\tclosepath\n\tendchar"},
        {"Aacute", "0 600 hsbw\n\t0 100 0 65 194 seac"},
        {"ring", "0 300 hsbw\n\t100 600 rmoveto\n\t50 50 rlineto\n\t10 -50 rlineto\n\tclosepath\n\tendchar"},
        {"Aring", "0 600 hsbw\n\t0 100 0 193 202 seac"},  // 193: grave in StandardEncoding, not there
    };
    const std::string source = Assemble(dir, "seac", FontText("", glyphs));
    auto opened = Open(source);
    // Code 202 finds ring, but nothing is named grave for code 193, so Aring is the one failure.
    // The read as a whole still succeeds, as Open has checked.
    ASSERT_EQ(opened->reader.FailedGlyphs().size(), 1u) << opened->reader.FailedGlyphsMessage();
    const CGlyph* aring = opened->font->FindGlyph("Aring");
    ASSERT_TRUE(aring);
    // Status holds several flags in one word, so the failure bit is masked out before the
    // comparison.
    EXPECT_NE(aring->Status() & GLYPH_READ_FAILED, 0u);
    EXPECT_EQ(opened->font->FindGlyph("Aacute")->Status() & GLYPH_READ_FAILED, 0u);

    std::string warning;
    Save(*opened->font, dir.File("seac-saved.pfb"), &warning);
    // The quotes are part of the search, so the name cannot be found inside a longer one.
    EXPECT_NE(warning.find("'Aring'"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("'Aacute'"), std::string::npos) << warning;
}

// A font the program wrote, opened and saved again, gives the same bytes:
// fonts without a /version (one with a /Version of its own, as Math
// Design's have) and glyphs with hstem3 and vstem3 hints, two of whose
// stems start at the same place (as Poltawski's Antykwa has them).
TEST(Type1Fidelity, ASavedFontSavedAgainGivesTheSameBytes)
{
    if (!HaveT1Utils()) GTEST_SKIP() << "t1utils is not installed";
    ScratchFolder dir;
    // Begins with a newline because it is appended straight to a hint line.
    const std::string box = "\n\t0 0 rmoveto\n\t100 0 rlineto\n\t0 100 rlineto\n\t-100 0 rlineto\n\tclosepath\n\tendchar";
    const std::map<std::string, std::string> glyphs = {
        {"E", "0 600 hsbw\n\t0 120 290 120 580 120 hstem3" + box},
        {"equal", "0 600 hsbw\n\t0 32 -12 44 -12 32 hstem3\n\t40 30 260 30 150 30 vstem3" + box},
        {"m", "0 700 hsbw\n\t0 40 300 40 600 40 vstem3\n\t0 20 hstem" + box},
    };
    // In the glyph equal, two of the hstem3 stems run from -12 to 32 and from -12 to 20. Their
    // starts tie, so an order based on the start alone would not settle which one is written
    // first.
    const std::string text = FontText("/BlueValues [-10 0 500 510] def\n", glyphs);
    const std::string noVersion = std::regex_replace(text, std::regex("/version \\(001.000\\) readonly def\n"), "");
    // Replaces only the key and its value, so "readonly def" stays and the line is still a
    // complete entry.
    const std::string ownKey = std::regex_replace(text, std::regex("/version \\(001.000\\)"), "/Version (2.0)");
    const struct {
        const char* what;
        std::string text;
    } cases[] = {{"a version", text}, {"no version", noVersion}, {"a /Version key", ownKey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Assemble(dir, "again", c.text);
        // The object Open returns is a temporary that lives until the end of the statement, so the
        // font is still there while Save writes it.
        const std::string first = Save(*Open(source)->font, dir.File("first.pfb"));
        // The comparison is between two files of our own writer, since t1asm may lay out the
        // source font differently.
        const std::string second = Save(*Open(first)->font, dir.File("second.pfb"));
        const std::vector<uint8_t> a = ReadFileBytes(first), b = ReadFileBytes(second);
        // ReadFileBytes gives an empty vector for a file it cannot open, and two empty vectors
        // would be equal.
        ASSERT_GT(a.size(), 500u);
        const std::string saved = Disassemble(first);
        EXPECT_TRUE(a == b) << saved.substr(0, 300) << "\n---\n" << Disassemble(second).substr(0, 300);
        // Both saves could lose the hints in the same way and still match, so the first one is
        // searched for them.
        EXPECT_NE(saved.find("hstem3"), std::string::npos);
        EXPECT_NE(saved.find("vstem3"), std::string::npos);
    }
}

}  // namespace
}  // namespace morvane
