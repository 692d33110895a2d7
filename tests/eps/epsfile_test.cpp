/*
 * Checks both directions of the EPS conversion: outlines to EPS text and EPS text back to
 * outlines. Most checks go through Write and Read, which pass strings, and compare the result as
 * the short text NodeText makes of an outline; the last test uses real files in a temporary
 * folder. The reader stores coordinates in tenths of the file's unit, so whatever is written and
 * read back is expected at ten times its size. Failures are checked by a piece of the reason left
 * in IoStatus, so that wording belongs to what is tested.
 */
#include "eps/epsfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/safesave.h"
#include "eps/eps_helpers.h"
#include "geometry/outline_fixture.h"
#include "geometry/sinks.h"

namespace morvane {
namespace {

using testing::Append;
using testing::Build;
using testing::Curve;
using testing::Line;
using testing::Move;
using testing::N;
using testing::NodeText;
using testing::Off;
using testing::TextBytes;

// A node with a connection mark.
N Smooth(N n)
{
    n.header |= NODE_SMOOTH;
    return n;
}

std::string Write(const COutline& outline, int32_t master = 0)
{
    std::string text;
    IoStatus status;
    // EXPECT and not ASSERT, since a fatal googletest assertion can only stand in a function
    // returning void. After a failed write the caller still gets the string and goes on.
    EXPECT_EQ(WriteEpsStream(text, &outline, master, &status), 1) << status.Message();
    return text;
}

// Gives null when the text is refused, so callers test the pointer before they pass it to
// NodeText. A status is only needed where the reason matters.
std::unique_ptr<COutline> Read(std::string_view text, IoStatus* status = nullptr, int32_t masters = 1)
{
    return ReadEpsStream(TextBytes(text), masters, status);
}

TEST(EpsWriter, WritesTheFixedLayout)
{
    COutline outline;
    // The smooth mark picks the letter: smooth segments are written as l and c, sharp ones as L
    // and C. Both contours hold one of each kind, so a swapped pair shows up in the text.
    Build(outline, {Move(10, -20), Smooth(Line(300, -20)), Curve({300, 100}, {200, 400}, {10, 400}), Move(50, 50),
                    Line(60, 50), Smooth(Curve({61, 52}, {62, 53}, {55, 60}))});
    // The whole text is compared, the constant creation date included, so any change of the layout
    // has to be made here too. The bounding box covers both contours: x 10 to 300 and y -20 to
    // 400.
    EXPECT_EQ(Write(outline),
              "%!PS-Adobe-3.0\n"
              "%%Creator: Vantile\n"
              "%%Title:\n"
              "%%CreationDate: Fri Jun 23 18:43:07 1995\n"
              "%%BoundingBox: 10 -20 300 400\n"
              "%%EndComments\n"
              "%%BeginProlog\n"
              "/Vantile 24 dict def Vantile begin\n"
              "/Version 0 def\n"
              "/bd {bind def} def\n"
              "/n {newpath} bd\n"
              "/c {curveto} bd\n"
              "/C {curveto} bd\n"
              "/L {lineto} bd\n"
              "/l {lineto} bd\n"
              "/m {moveto} bd\n"
              "/f {closepath} bd\n"
              "/*u { } bd\n"
              "/*U { fill} bd\n"
              "/A {pop} bd\n"
              "/O {pop} bd\n"
              "/D {pop} bd\n"
              "/g {setgray} bd\n"
              "end\n"
              "%%EndProlog\n"
              "%%BeginSetup\n"
              "Vantile begin\n"
              "n\n"
              "%%EndSetup\n"
              "0 A  *u 0 O 0 g\n"
              "0 D\n"
              "10 -20 m\n"
              "300 -20 l\n"
              "300 100 200 400 10 400 C\n"
              "f\n"
              "1 D\n"
              "50 50 m\n"
              "60 50 L\n"
              "61 52 62 53 55 60 c\n"
              "f\n"
              "*U\n"
              "%%PageTrailer\n"
              "showpage\n"
              "%%Trailer\n"
              "end\n"
              "%%EOF\n");
}

TEST(EpsWriter, OneContourHasNoSeparator)
{
    COutline outline;
    Build(outline, {Move(0, 0), Line(10, 0), Line(0, 10)});
    const std::string text = Write(outline);
    EXPECT_EQ(text.find("1 D"), std::string::npos);
    EXPECT_NE(text.find("0 0 m\n10 0 L\n0 10 L\nf\n*U\n"), std::string::npos);
}

TEST(EpsWriter, WritesTheAskedMaster)
{
    // Each node carries one point per master. Master 1 runs from (3, 4) to (-7, 8), which makes
    // the box -7 4 3 8; master 0 has other numbers throughout, so taking the wrong master fails
    // both searches.
    COutline outline(2);
    NodeBuffer b;
    OutlineNode* n = b.Set(NODE_MOVE, 2);
    n->Point(0, 0, 2) = ShortPoint(1, 2);
    n->Point(0, 1, 2) = ShortPoint(3, 4);
    outline.AppendNode(n);
    n = b.Set(NODE_LINE, 2);
    n->Point(0, 0, 2) = ShortPoint(5, 6);
    n->Point(0, 1, 2) = ShortPoint(-7, 8);
    outline.AppendNode(n);
    const std::string second = Write(outline, 1);
    EXPECT_NE(second.find("%%BoundingBox: -7 4 3 8\n"), std::string::npos);
    EXPECT_NE(second.find("3 4 m\n-7 8 L\nf\n"), std::string::npos);
}

TEST(EpsWriter, RefusesWhatItCannotWrite)
{
    // With two masters the valid indexes are 0 and 1, so 2 is the first one past the end.
    // lineFirst does contain a move, but as its second node, which is not enough.
    COutline empty, lineFirst, twoMasters(2);
    Build(lineFirst, {Line(1, 1), Move(0, 0), Line(5, 5)});
    Build(twoMasters, {Move(0, 0), Line(5, 5)});
    struct Case {
        const COutline* outline;
        int32_t master;
        const char* reason;
    } cases[] = {
        {nullptr, 0, "no outline"},
        {&empty, 0, "no outline"},
        {&lineFirst, 0, "does not start with a move"},
        {&twoMasters, 2, "no master 2"},
        {&twoMasters, -1, "no master -1"},
    };
    for (const Case& c : cases) {
        // The string starts out filled so that a refused write can be seen to leave it alone,
        // neither cleared nor partly written.
        std::string text = "kept";
        IoStatus status;
        EXPECT_EQ(WriteEpsStream(text, c.outline, c.master, &status), 0) << c.reason;
        EXPECT_EQ(text, "kept");
        EXPECT_NE(status.reason.find(c.reason), std::string::npos) << status.reason;
    }
}

TEST(EpsWriter, QuadraticRunsBecomeCubicCurves)
{
    COutline quad;
    Build(quad, {Move(0, 0), Line(100, 0), Off(100, 100), Line(0, 100)});
    COutline cubic;
    RebuildOutline(quad, 0, OutlineFilter::kCubic, cubic);
    // Makes sure the conversion really produced curves; otherwise the comparison below could match
    // without any cubic segment in it.
    ASSERT_TRUE(cubic.HasCurveNodes());
    const std::unique_ptr<COutline> back = Read(Write(quad));
    ASSERT_TRUE(back);
    // The factor 10 scales the expected nodes to the reader's tenths: an end point (0, 100) is
    // expected as (0, 1000).
    EXPECT_EQ(NodeText(*back), NodeText(cubic, 0, 10));
}

// Writing and reading back gives the same nodes, ten times larger, with the
// same smooth marks; quadratic glyphs come back as their cubic conversion.
TEST(EpsRoundTrip, RealGlyphsComeBackTenTimesLarger)
{
    const auto& glyphs = testing::FixtureGlyphs();
    ASSERT_FALSE(glyphs.empty());
    int32_t read = 0;
    for (const testing::FixtureGlyph& g : glyphs) {
        COutline source;
        source.CopyNodes(*g.outline);
        // Mark every other node smooth, so both spellings of each operator occur.
        OutlineNode* node = source.NodeAt(0);
        // Next(1) steps by the size of a node with one master, so the pointer keeps pace with i
        // only for outlines with a single master. Moves and quadratic off-curve points count in i
        // but are left unmarked.
        for (int32_t i = 0; i < source.NodeCount(); ++i, node = node->Next(1))
            if (i % 2 && !node->IsMove() && node->Type() != NODE_QOFFCURVE) node->header |= NODE_SMOOTH;
        // Built after the marking, so the expected nodes start from the same smooth marks as the
        // ones written.
        COutline expected;
        if (source.HasQuadraticNodes()) RebuildOutline(source, 0, OutlineFilter::kCubic, expected);
        else expected.CopyNodes(source);

        IoStatus status;
        const std::unique_ptr<COutline> back = Read(Write(source), &status);
        ASSERT_TRUE(back) << g.font << " " << g.name << ": " << status.Message();
        EXPECT_EQ(NodeText(*back), NodeText(expected, 0, 10)) << g.font << " " << g.name;
        ++read;
    }
    // Guards against a fixture that has shrunk to a few glyphs, with which the loop would still
    // pass.
    EXPECT_GT(read, 300);
}

// The shortest header the good cases need: the Adobe signature and the end of the prolog. Cases
// about the header itself spell out their own text.
const char kHeader[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%EndProlog\n";

// A null nodes marks a case that must fail, and reason must then be set, because the test hands it
// to a string search.
struct ReadCase {
    const char* name;
    std::string text;
    const char* nodes;   // expected nodes, or null for a failure
    const char* reason;  // part of the failure's reason
};

std::string Body(const std::string& body) { return kHeader + body; }

// "first first+1 ... last ".
std::string Numbers(int first, int last)
{
    std::string s;
    for (int i = first; i <= last; ++i) s.append(std::to_string(i)).push_back(' ');
    return s;
}

const ReadCase kReadCases[] = {
    {"painted path", Body("10 20 m 30 40 l f\n"), "M(100,200) l(300,400)", nullptr},
    {"each paint operator", Body("0 0 m F 1 1 m s 2 2 m S 3 3 m b 4 4 m B\n"),
     "M(0,0) M(10,10) M(20,20) M(30,30) M(40,40)", nullptr},
    {"capital operators are sharp", Body("0 0 m 1 2 L 1 2 3 4 5 6 C f"), "M(0,0) L(10,20) C(10,20)(30,40)(50,60)",
     nullptr},
    {"v takes the current point as first control", Body("5 5 m 10 10 20 20 v f"),
     "M(50,50) c(50,50)(100,100)(200,200)", nullptr},
    {"y takes the end point as second control", Body("5 5 m 10 10 20 20 Y f"), "M(50,50) C(100,100)(200,200)(200,200)",
     nullptr},
    {"scale and rounding", Body("100.04 100.05 m 100.06 -0.05 L f"), "M(1000,1000) L(1001,-1)", nullptr},
    {"largest coordinates", Body("3276.75 -3276.8 m f"), "M(32767,-32768)", nullptr},
    {"unpainted marks may lie far out", Body("1 1 m f\n337.6667 -3924 m\n(N) *\n"), "M(10,10)", nullptr},
    {"radix numbers", Body("8#12 16#a m f"), "M(100,100)", nullptr},
    {"names act as operators", Body("1 2 /m f"), "M(10,20)", nullptr},
    {"numbers below the used ones stay", Body("1 2 3 4 m l f"), "M(30,40) l(10,20)", nullptr},
    {"star drops the path", Body("0 0 m 1 1 l * 5 5 m 6 6 l f"), "M(50,50) l(60,60)", nullptr},
    {"setup is skipped", Body("%%BeginSetup\n9 9 m f\n%%EndSetup\n1 1 m f"), "M(10,10)", nullptr},
    {"trailer ends the drawing", Body("1 1 m f\n%%Trailer\n2 2 m f"), "M(10,10)", nullptr},
    {"strings and brackets are ignored", Body("1 (x) [ 2 ] { } <41> m f"), "M(10,20)", nullptr},
    {"header after another percent sign", "%%!PS-Adobe-3.0\n%%EndProlog\n1 1 m f", "M(10,10)", nullptr},
    {"stack keeps 100 numbers", Body(Numbers(1, 102) + "m f"),
     "M(990,1000)", nullptr},

    {"nothing painted", Body("10 20 m 30 40 l\n"), nullptr, "no filled or stroked path"},
    {"too few numbers", Body("1 2 m 3 l f"), nullptr, "l needs 2 numbers"},
    {"a word clears the numbers", Body("1 2 foo m f"), nullptr, "m needs 2"},
    {"an unknown letter clears the numbers", Body("1 2 n m f"), nullptr, "m needs 2"},
    {"coordinate too large", Body("3276.76 0 m f"), nullptr, "too large"},
    {"coordinate too small", Body("0 -4000 m f"), nullptr, "too large"},
    {"coordinate too large in a curve", Body("0 0 m 1 1 2 2 5000 3 c 4 4 l f"), nullptr, "coordinate 5000 is"},
    {"segment before any move", Body("1 1 l f"), nullptr, "before the path's first move"},
    {"unreadable token", Body("1 1 m f 1e999 2 2 m f"), nullptr, "unreadable"},
    {"setup without end", Body("%%BeginSetup\n1 1 m f"), nullptr, "%%EndSetup"},
    {"long operator names", Body("0 0 moveto 10 0 lineto 5 5 1 1 2 2 curveto fill"), nullptr, "moveto"},
    {"only a closing parenthesis", Body(")"), nullptr, "no filled or stroked path"},
    {"a 512-character token", Body(std::string(512, 'x') + " 1 1 m"), nullptr, "no filled or stroked path"},
    {"empty file", "", nullptr, "no \"%!PS\""},
    {"not an Adobe header", "%!PS\n%%EndProlog\n1 1 m f", nullptr, "%!PS-Adobe-"},
    {"no end of prolog", "%!PS-Adobe-3.0\n1 1 m f", nullptr, "no \"%%EndProlog\""},
    {"prolog that cannot be read", "%!PS-Adobe-3.0\n(a\n%%EndProlog\n1 1 m f", nullptr, "cannot be read on"},
};

class EpsReadTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(EpsReadTable, Reads)
{
    const ReadCase& c = GetParam();
    IoStatus status;
    const std::unique_ptr<COutline> outline = Read(c.text, &status);
    if (c.nodes) {
        ASSERT_TRUE(outline) << status.Message();
        EXPECT_TRUE(status.Ok());
        EXPECT_EQ(NodeText(*outline), c.nodes);
    } else {
        EXPECT_FALSE(outline);
        EXPECT_FALSE(status.Ok());
        // Only a part of the message is compared, so the wording around it may change.
        EXPECT_NE(status.reason.find(c.reason), std::string::npos) << status.reason;
    }
}

// Googletest allows only letters, digits and underscores in these names, so "a 512-character
// token" becomes a_512_character_token. Names must stay distinct after that replacement. The cast
// is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, EpsReadTable, ::testing::ValuesIn(kReadCases), [](const auto& p) {
    std::string n;
    for (char ch : std::string(p.param.name)) n.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
    return n;
});

TEST(EpsReader, OnlyMasterZeroGetsCoordinates)
{
    const std::unique_ptr<COutline> outline = Read(Body("1 2 m 3 4 5 6 7 8 c f"), nullptr, 3);
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->MasterCount(), 3);
    EXPECT_EQ(NodeText(*outline, 0), "M(10,20) c(30,40)(50,60)(70,80)");
    EXPECT_EQ(NodeText(*outline, 1), "M(0,0) c(0,0)(0,0)(0,0)");
    EXPECT_EQ(NodeText(*outline, 2), "M(0,0) c(0,0)(0,0)(0,0)");
    // Master counts of 0 and 17 are refused although the drawing itself is readable.
    for (int32_t masters : {0, 17}) EXPECT_FALSE(Read(Body("1 2 m f"), nullptr, masters));
}

std::string TempPath(const char* name)
{
    // The process id keeps test programs that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("morvane_eps_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

TEST(EpsFile, WritesThroughASafeSaveAndReadsBack)
{
    COutline outline;
    Build(outline, {Move(0, 0), Line(100, 0), Smooth(Line(50, 80))});
    const std::string path = TempPath("glyph.eps");
    ASSERT_TRUE(WriteEpsFile(path, &outline, 0).Ok());
    IoStatus status;
    const std::unique_ptr<COutline> back = ReadEpsFile(path, 1, &status);
    ASSERT_TRUE(back) << status.Message();
    EXPECT_EQ(NodeText(*back), "M(0,0) L(1000,0) l(500,800)");

    // A failed export says why and leaves the previous file as it was.
    COutline empty;
    // Writes to the same path as the good export above, so the read that follows shows the earlier
    // file is still there and readable.
    const IoStatus failed = WriteEpsFile(path, &empty, 0);
    EXPECT_FALSE(failed.Ok());
    EXPECT_NE(failed.reason.find("no outline"), std::string::npos);
    ASSERT_TRUE(ReadEpsFile(path, 1));
    // TempPath creates only its own folder, not the folders inside the name, so this write has no
    // directory to go to.
    EXPECT_FALSE(WriteEpsFile(TempPath("missing/folder/glyph.eps"), &outline, 0).Ok());

    IoStatus missing;
    EXPECT_FALSE(ReadEpsFile(TempPath("no such file.eps"), 1, &missing));
    EXPECT_FALSE(missing.Ok());
    // Comes last because every TempPath call creates the folder again.
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace
}  // namespace morvane
