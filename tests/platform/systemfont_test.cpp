// Outlines of installed fonts: DejaVu Sans through fontconfig and FreeType
// against FreeType's own unhinted outline (freetype-py), the records' shape,
// the code page, and the face fontconfig falls back to.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/systemfont.h"

namespace morvane {
namespace {

// Compares the glyph outlines of installed fonts with FreeType's own, which a Python script prints
// as words. That output is parsed into contours, the records are turned into the same point lists
// in 1/64 units, and the two are matched as rings, since their starting points may differ. Further
// tests cover cell height and em, the choice of face, refused heights, the fallback and the code
// page. Tests that need the font, the script or fc-match are skipped when it is missing.
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string RunCommand(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // If the pipe cannot be opened the output is empty and the status keeps the caller's value, so
    // a caller that starts it at 0 has to look at the output too.
    if (pipe == nullptr)
        return out;
    std::array<char, 4096> buffer;
    size_t n;
    // Reads to the end before closing; a command whose pipe is closed early could be stopped while
    // still writing.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        out.append(buffer.data(), n);
    const int rc = pclose(pipe);
    if (status != nullptr)
        *status = rc;
    return out;
}

std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

struct OnOffPoint {
    int64_t x = 0, y = 0;  // 1/64 units
    int tag = 1;           // 1 on-curve, 0 quadratic control, 2 cubic control
    // The tag takes part in the comparison: a control point and an on-curve point at the same
    // place are not equal.
    bool operator==(const OnOffPoint&) const = default;
};
using Contour = std::vector<OnOffPoint>;

struct OracleGlyph {
    int64_t advance = 0;
    std::vector<Contour> contours;
};

struct Oracle {
    // Set only when the output reached its end mark and the command exited with 0; otherwise the
    // message says why.
    bool ran = false;
    std::string message;
    int64_t em = 0;
    std::map<uint32_t, OracleGlyph> glyphs;
};

Oracle RunOracle(const std::string& font, int32_t cellHeight, const std::vector<uint32_t>& codes)
{
    Oracle oracle;
    std::string command = Python() + " '" MORVANE_TEST_DATA "/platform/freetype_outline.py' '" + font + "' " +
                          std::to_string(cellHeight);
    for (uint32_t c : codes)
        command += " " + std::to_string(c);
    int status = 0;
    // Error output is joined to the normal output, so a Python error ends up in the message of the
    // skipped test.
    const std::string out = RunCommand(command + " 2>&1", &status);
    // The script reports a missing requirement by a first word; the text is passed on and the
    // result stays marked as not run.
    if (out.rfind("missing", 0) == 0) {
        oracle.message = out;
        return oracle;
    }
    std::istringstream in(out);
    std::string word;
    OracleGlyph* glyph = nullptr;
    // The output is read word by word: "em" and a size, "char" with a code, a label and an
    // advance, "contour", then x, y and tag for each point, and "end" last.
    while (in >> word) {
        if (word == "em") {
            in >> oracle.em;
        } else if (word == "char") {
            uint32_t code = 0;
            std::string advanceWord;
            in >> code >> advanceWord;
            // The pointer stays good while later glyphs are added, because a map does not move its
            // entries.
            glyph = &oracle.glyphs[code];
            in >> glyph->advance;
        } else if (word == "contour" && glyph != nullptr) {
            glyph->contours.emplace_back();
        } else if (word == "end") {
            // The end mark alone is not enough: a script that printed it and then failed is still
            // refused.
            oracle.ran = status == 0;
        } else if (glyph != nullptr && !glyph->contours.empty()) {
            OnOffPoint p;
            // A word that matches no keyword is the x of a point, and its y and tag follow. Points
            // belong to the contour opened last.
            p.x = std::stoll(word);
            in >> p.y >> p.tag;
            glyph->contours.back().push_back(p);
        }
    }
    if (!oracle.ran)
        oracle.message = "the FreeType oracle failed: " + out;
    return oracle;
}

// A polygon's points as they go round: the start, then each record's
// points, controls marked as such; a spline closing on the start does not
// repeat it.
Contour PolygonPoints(const OutlinePolygon& polygon)
{
    Contour points;
    auto add = [&](FixedPoint p, int tag) {
        // 16.16 back to 1/64: the records hold 1/64 values exactly.
        EXPECT_EQ(p.x % 1024, 0);
        EXPECT_EQ(p.y % 1024, 0);
        // One unit is 65536 in 16.16 and 64 in 1/64 steps, so the divisor is 1024: 98304, which is
        // 1.5, becomes 96. The checks above make sure that the division loses nothing.
        points.push_back(OnOffPoint{p.x / 1024, p.y / 1024, tag});
    };
    add(polygon.start, 1);
    for (const OutlineCurve& curve : polygon.curves) {
        for (size_t i = 0; i < curve.points.size(); ++i) {
            // In a spline record only the last point lies on the curve; the ones before it are
            // controls. In a line record each point lies on the curve and keeps tag 1.
            const bool last = i + 1 == curve.points.size();
            int tag = 1;
            if (curve.type == TT_PRIM_QSPLINE && !last)
                tag = 0;
            else if (curve.type == TT_PRIM_CSPLINE && !last)
                tag = 2;
            add(curve.points[i], tag);
        }
    }
    // The tag is compared too, so only an on-curve point equal to the start is dropped. A contour
    // of a single point is kept.
    if (points.size() > 1 && points.back() == points.front())
        points.pop_back();
    return points;
}

// Whether b is a (cyclic) rotation of a.
bool SameRing(const Contour& a, const Contour& b)
{
    if (a.size() != b.size())
        return false;
    // Tries each point of a as the start: for P Q R against Q R P, shift 1 matches. The direction
    // is not reversed, so a contour that runs the other way round does not match.
    for (size_t shift = 0; shift < a.size(); ++shift) {
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i)
            same = a[(i + shift) % a.size()] == b[i];
        if (same)
            return true;
    }
    // Reached without a match. Two empty rings have no shift to try, yet count as the same.
    return a.empty();
}

std::string Describe(const Contour& c)
{
    std::ostringstream out;
    for (const OnOffPoint& p : c)
        out << "(" << p.x << "," << p.y << (p.tag == 1 ? "" : p.tag == 0 ? " q" : " c") << ") ";
    return out.str();
}

CGdiFont Request(const std::string& face, int32_t height, int32_t weight = 400, bool italic = false)
{
    CGdiFont font;
    font.faceName = face;
    font.height = height;
    font.weight = weight;
    font.italic = italic;
    return font;
}

TEST(SystemFont, OutlinesEqualFreeTypesUnhintedOutlinesPointForPoint)
{
    if (!std::filesystem::exists(kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    IoStatus status;
    std::unique_ptr<CSystemFont> font = CSystemFont::Create(Request("DejaVu Sans", 1000), status);
    ASSERT_TRUE(font) << status.Message();
    EXPECT_EQ(font->FaceName(), "DejaVu Sans");
    EXPECT_FALSE(font->Substituted());
    // Canonical paths resolve links, so the same file reached by another path still compares
    // equal.
    ASSERT_EQ(std::filesystem::canonical(font->FilePath()), std::filesystem::canonical(kDejaVuSans));

    // "A" (lines only), "O" and "e" (quadratic runs), and two bytes whose
    // Windows ANSI meaning differs from Latin-1's codes: 0x80 is the euro
    // sign, 0xE9 e acute.
    struct Case {
        uint8_t ansi;
        uint32_t unicode;
    };
    const Case cases[] = {{'A', 0x41}, {'O', 0x4F}, {'e', 0x65}, {0x80, 0x20AC}, {0xE9, 0xE9}};
    std::vector<uint32_t> codes;
    for (const Case& c : cases)
        codes.push_back(c.unicode);
    // The script gets the same file and cell height as the font under test, and Unicode codes,
    // where the font takes ANSI bytes.
    const Oracle oracle = RunOracle(kDejaVuSans, 1000, codes);
    if (!oracle.ran)
        GTEST_SKIP() << oracle.message;
    EXPECT_EQ(font->EmSize26_6(), oracle.em) << "the cell height maps to another em";

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{c.ansi});
        SystemGlyphOutline outline;
        ASSERT_TRUE(font->GetGlyphOutline(c.ansi, outline));
        EXPECT_EQ(outline.unicode, c.unicode);
        EXPECT_NE(outline.glyphIndex, 0u);
        const OracleGlyph& expected = oracle.glyphs.at(c.unicode);
        EXPECT_EQ(outline.advance26_6, expected.advance);
        // Adding half of 64 before dividing rounds to the nearest whole unit: 100 / 64 is about
        // 1.56 and gives 132 / 64 = 2.
        EXPECT_EQ(outline.advance, (expected.advance + 32) / 64);
        // Stops the test on a different count, because the loop below uses one index for both
        // lists. The contours must also come in the same order.
        ASSERT_EQ(outline.polygons.size(), expected.contours.size());
        bool anySpline = false;
        for (size_t i = 0; i < expected.contours.size(); ++i) {
            const OutlinePolygon& polygon = outline.polygons[i];
            EXPECT_EQ(polygon.type, TT_POLYGON_TYPE);
            const Contour ours = PolygonPoints(polygon);
            EXPECT_TRUE(SameRing(expected.contours[i], ours))
                << "contour " << i << "\n ours:     " << Describe(ours) << "\n FreeType: "
                << Describe(expected.contours[i]);
            for (const OutlineCurve& curve : polygon.curves) {
                ASSERT_FALSE(curve.points.empty());
                anySpline |= curve.type == TT_PRIM_QSPLINE;
            }
        }
        // "A" consists of straight lines; the other four glyphs must contain a quadratic spline,
        // so a curve flattened into lines would be noticed.
        EXPECT_EQ(anySpline, c.ansi != 'A');
    }
}

TEST(SystemFont, CellHeightAndBlankGlyphs)
{
    if (!std::filesystem::exists(kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    IoStatus status;
    // DejaVu Sans: 2048 units per em, Windows ascent 1901 and descent 483,
    // so a cell of 2384 design units holds the em of 2048.
    std::unique_ptr<CSystemFont> font = CSystemFont::Create(Request("DejaVu Sans", 2384), status);
    ASSERT_TRUE(font) << status.Message();
    // 2384 * 2048 / 2384 = 2048 units, held in 26.6 form and so multiplied by 64.
    EXPECT_EQ(font->EmSize26_6(), 2048 * 64);
    // A negative height is the em itself.
    std::unique_ptr<CSystemFont> em = CSystemFont::Create(Request("DejaVu Sans", -300), status);
    ASSERT_TRUE(em) << status.Message();
    // No scaling by ascent and descent here: -300 gives an em of 300.
    EXPECT_EQ(em->EmSize26_6(), 300 * 64);

    // A space has an advance and no polygons.
    SystemGlyphOutline space;
    ASSERT_TRUE(font->GetGlyphOutline(' ', space));
    EXPECT_TRUE(space.polygons.empty());
    EXPECT_EQ(space.advance, 651);  // DejaVu Sans' space is 651 units wide
    // At the em of 2048 units the points are the font's own units: the
    // top of "A"'s apex lies at 1493, its foot on the baseline.
    SystemGlyphOutline a;
    ASSERT_TRUE(font->GetGlyphOutline('A', a));
    int32_t top = INT32_MIN, bottom = INT32_MAX;
    for (const OutlinePolygon& p : a.polygons)
        for (const OutlineCurve& c : p.curves)
            for (FixedPoint q : c.points) {
                // The shift drops the 16 fraction bits and leaves whole font units. The extremes
                // start at the opposite ends of the range, so the first point replaces both.
                top = std::max(top, q.y >> 16);
                bottom = std::min(bottom, q.y >> 16);
            }
    EXPECT_EQ(top, 1493);
    EXPECT_EQ(bottom, 0);
}

TEST(SystemFont, WeightAndItalicChooseTheFace)
{
    if (!std::filesystem::exists(kDejaVuSans))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    struct Case {
        int32_t weight;
        bool italic;
        const char* file;
    };
    // A weight of 0 gives the regular face, as 400 does. Weight and slant are chosen
    // independently, so 700 with italic needs the file that has both.
    const Case cases[] = {
        {0, false, "DejaVuSans.ttf"},
        {400, false, "DejaVuSans.ttf"},
        {700, false, "DejaVuSans-Bold.ttf"},
        {400, true, "DejaVuSans-Oblique.ttf"},
        {700, true, "DejaVuSans-BoldOblique.ttf"},
    };
    for (const Case& c : cases) {
        IoStatus status;
        std::unique_ptr<CSystemFont> font = CSystemFont::Create(Request("DejaVu Sans", 300, c.weight, c.italic), status);
        ASSERT_TRUE(font) << status.Message();
        EXPECT_EQ(std::filesystem::path(font->FilePath()).filename(), c.file) << c.weight << " " << c.italic;
        EXPECT_FALSE(font->Substituted());
    }
}

TEST(SystemFont, RefusesHeightsOutsideTheRange)
{
    // Zero names no size, and 16385 is refused with either sign. INT32_MIN has no positive
    // counterpart in 32 bits, so a range check that simply negates the height would overflow.
    for (int32_t height : {0, 16385, -16385, INT32_MIN, INT32_MAX}) {
        IoStatus status;
        EXPECT_FALSE(CSystemFont::Create(Request("DejaVu Sans", height), status)) << height;
        EXPECT_FALSE(status.Ok());
        // The reason has to name the height, so that this refusal is not mistaken for a font that
        // could not be found.
        EXPECT_NE(status.reason.find("height"), std::string::npos) << status.reason;
    }
}

TEST(SystemFont, AFaceThatIsNotInstalledFallsBackAsFontconfigChooses)
{
    int rc = 0;
    // fontconfig's own choice for the same request, from its command-line tool.
    const std::string chosen =
        RunCommand("fc-match -f '%{family[0]}\\n%{file}\\n' 'Morvane No Such Face:weight=80:slant=0:outline=True:"
            "scalable=True' 2>/dev/null",
            &rc);
    // Without the tool there is no independent answer to compare with.
    if (rc != 0 || chosen.empty())
        GTEST_SKIP() << "fc-match is not available";
    // The format prints the family on the first line and the file on the second. Reading whole
    // lines keeps names and paths that contain blanks.
    std::istringstream lines(chosen);
    std::string family, file;
    std::getline(lines, family);
    std::getline(lines, file);

    IoStatus status;
    std::unique_ptr<CSystemFont> font = CSystemFont::Create(Request("Morvane No Such Face", 1000), status);
    ASSERT_TRUE(font) << status.Message();
    // A missing face is not an error: the font is created, marked as substituted, and reports the
    // name of the face really used.
    EXPECT_TRUE(font->Substituted());
    EXPECT_FALSE(font->FaceName().empty());
    EXPECT_NE(font->FaceName(), "Morvane No Such Face");
    EXPECT_EQ(font->FilePath(), file);
    EXPECT_EQ(font->FaceName(), family);
    SystemGlyphOutline outline;
    ASSERT_TRUE(font->GetGlyphOutline('A', outline));
    // The replacement must be usable, so "A" has to yield contours and a positive width.
    EXPECT_FALSE(outline.polygons.empty());
    EXPECT_GT(outline.advance, 0);
}

TEST(SystemFont, WindowsAnsiBytesMapToUnicode)
{
    // Plain ASCII and E9 keep their value, while 80 and 9F lie in the stretch where the Windows
    // code page differs from Latin-1.
    EXPECT_EQ(AnsiCharacterToUnicode('A'), 0x41u);
    EXPECT_EQ(AnsiCharacterToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(AnsiCharacterToUnicode(0x9F), 0x178u);
    EXPECT_EQ(AnsiCharacterToUnicode(0xE9), 0xE9u);
    // Left undefined by the code page: the byte's own value.
    EXPECT_EQ(AnsiCharacterToUnicode(0x81), 0x81u);
}

}  // namespace
}  // namespace morvane
