// Glyph records, head, hhea, hmtx, loca and maxp: on hand-made glyphs and
// fonts, on the installed fonts against fontTools and FreeType, and on
// malformed data.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttmaxp.h"
#include "tt_handmade.h"
#include "tt_helpers.h"

using namespace morvane;
using namespace morvane::tttest;

namespace {


// An empty vector gives "-" rather than nothing, so the field after "i:" in GlyphLine is never
// blank. Each byte becomes two lower-case digits, high half first: 0xFB is "fb".
std::string Hex(const std::vector<uint8_t>& b)
{
    static const char k[] = "0123456789abcdef";
    std::string s;
    for (uint8_t v : b) {
        s += k[v >> 4];
        s += k[v & 15];
    }
    return s.empty() ? "-" : s;
}

// The oracle's line for a glyph record, built from ours.
std::string GlyphLine(TTGLYPH& g, int i)
{
    std::ostringstream o;
    // An empty glyph reports 0 contours whatever its numberOfContours field holds, so its line
    // goes from the box straight to the instructions.
    const int nc = g.kind == TT_GLYPH_EMPTY ? 0 : g.numberOfContours;
    o << "g " << i << " " << nc << " " << g.xMin << " " << g.yMin << " " << g.xMax << " " << g.yMax;
    if (g.kind == TT_GLYPH_SIMPLE && nc > 0) {
        o << " e:";
        for (size_t k = 0; k < g.endPoints.size(); ++k) o << (k ? "," : "") << g.endPoints[k];
        o << " p:";
        // Only bit 0 of the flags, the on-curve bit, goes into the line. The other bits say how
        // the coordinates were packed, and two encoders may pack the same point differently.
        for (size_t k = 0; k < g.points.size(); ++k)
            o << (k ? ";" : "") << g.points[k].x << "," << g.points[k].y << "," << (g.points[k].flags & 1);
    } else if (g.kind == TT_GLYPH_COMPOSITE) {
        o << " c:";
        for (size_t k = 0; k < g.components.size(); ++k) {
            const TTComponent& c = g.components[k];
            // 16384 is 1.0 in 2.14 fixed point, so a component without any scale flag prints as
            // the identity matrix 16384,0,0,16384. The scale is always printed as four numbers,
            // which makes the three stored forms comparable.
            int t[4] = {16384, 0, 0, 16384};
            if (c.flags & WE_HAVE_A_SCALE) {
                t[0] = t[3] = c.scale;
            } else if (c.flags & (WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO)) {
                // One branch serves both forms, so the two off-diagonal fields have to be 0 when
                // the glyph stored only an x and a y scale; otherwise the line would not match the
                // oracle's.
                t[0] = c.xscale, t[1] = c.scale01, t[2] = c.scale10, t[3] = c.yscale;
            }
            // The mask leaves out the bits that describe the encoding, such as
            // ARG_1_AND_2_ARE_WORDS and the three scale bits. The scale is compared through t
            // instead, and the arguments by value.
            o << (k ? ";" : "") << c.glyphIndex << "," << (c.flags & 0x1E04) << "," << c.arg1 << "," << c.arg2 << ","
              << t[0] << "," << t[1] << "," << t[2] << "," << t[3];
        }
    }
    o << " i:" << Hex(g.instructions);
    return o.str();
}

// The points of a flattened outline split by contour, each point as x, y and the on-curve bit.
// SameOutline needs the split because a reversed contour can only be recognised on its own.
struct Contours {
    std::vector<std::vector<std::array<int, 3>>> list;
};

// Turns a line in the format of FlatLine back into contours. Both " e:" and " p:" must be present,
// in that order. With "e:2,4" and five points, the first contour gets points 0 to 2 and the second
// points 3 to 4.
Contours ParseFlat(const std::string& line)
{
    Contours c;
    const size_t e = line.find(" e:"), p = line.find(" p:");
    std::vector<int> ends;
    std::istringstream es(line.substr(e + 3, p - e - 3));
    for (std::string t; std::getline(es, t, ',');)
        if (!t.empty()) ends.push_back(std::stoi(t));
    std::vector<std::array<int, 3>> pts;
    std::istringstream ps(line.substr(p + 3));
    for (std::string t; std::getline(ps, t, ';');) {
        std::array<int, 3> a{};
        if (std::sscanf(t.c_str(), "%d,%d,%d", &a[0], &a[1], &a[2]) == 3) pts.push_back(a);
    }
    size_t s = 0;
    for (int end : ends) {
        // An end point outside the point list stops the split and keeps the contours found so far.
        // The iterator range below would otherwise run past the end of pts.
        if (end < 0 || static_cast<size_t>(end) >= pts.size()) break;
        c.list.emplace_back(pts.begin() + static_cast<std::ptrdiff_t>(s), pts.begin() + end + 1);
        // End points are inclusive, so the next contour starts one past this one: after an end of
        // 2, s is 3.
        s = static_cast<size_t>(end) + 1;
    }
    return c;
}

// Writes an outline in the same format as the oracle's "f" lines, so that both sides of a
// comparison go through ParseFlat.
std::string FlatLine(const TTOutline& out, int i)
{
    std::ostringstream o;
    o << "f " << i << " e:";
    for (size_t k = 0; k < out.ends.size(); ++k) o << (k ? "," : "") << out.ends[k];
    o << " p:";
    for (size_t k = 0; k < out.points.size(); ++k)
        o << (k ? ";" : "") << out.points[k].x << "," << out.points[k].y << "," << (out.points[k].flags & 1);
    return o.str();
}

// Contour by contour equal, a contour reversed allowed (a mirroring
// component reverses its contours); coordinates within tolerance.
bool SameOutline(const std::string& ours, const std::string& theirs, int tolerance)
{
    const Contours a = ParseFlat(ours), b = ParseFlat(theirs);
    if (a.list.size() != b.list.size()) return false;
    // The tolerance applies to x and y separately, while the on-curve bit has to agree exactly: a
    // point that changes from on-curve to off-curve is a different shape even at the same place.
    auto near = [tolerance](const std::array<int, 3>& p, const std::array<int, 3>& q) {
        return std::abs(p[0] - q[0]) <= tolerance && std::abs(p[1] - q[1]) <= tolerance && p[2] == q[2];
    };
    for (size_t k = 0; k < a.list.size(); ++k) {
        const auto& x = a.list[k];
        const auto& y = b.list[k];
        if (x.size() != y.size()) return false;
        // One direction must hold for the whole contour, so both are tracked through the loop. A
        // contour A B C matches A B C or C B A, but not the rotation B C A: the start point counts
        // too.
        bool forward = true, backward = true;
        for (size_t j = 0; j < x.size(); ++j) {
            forward = forward && near(x[j], y[j]);
            backward = backward && near(x[j], y[x.size() - 1 - j]);
        }
        if (!forward && !backward) return false;
    }
    return true;
}

// Every glyph in a full sweep; every eighth under the sanitizers.
int GlyphStep() { return FullSweep() ? 1 : 8; }

// ---- hand-made glyphs ----------------------------------------------------

std::vector<uint8_t> WriteGlyph(TTGLYPH& g)
{
    BeBuilder b;
    g.SetOutput(&b);
    EXPECT_EQ(g.Write(), 1);
    // The builder is a local, so the glyph has to let go of it before this function returns and
    // the pointer dangles. ReadGlyph detaches its cursor for the same reason.
    g.SetOutput(nullptr);
    return b.Release();
}

// A failed read is not checked here: the glyph comes back in any case, and the caller looks at its
// Error().
std::unique_ptr<TTGLYPH> ReadGlyph(const std::vector<uint8_t>& bytes)
{
    auto g = std::make_unique<TTGLYPH>();
    BeCursor c(bytes);
    g->SetInput(&c);
    g->Read();
    g->SetInput(nullptr);
    return g;
}

TEST(TTGlyphTest, FlagsAndCoordinatesAreCompressed)
{
    // Three points whose flag bytes come out equal and a fourth: the first
    // flag with the repeat bit, the count 2, the fourth flag.
    TTGLYPH g;
    // The deltas from point to point are (10,10) three times, counting from the origin, and then
    // (300,0). The first three therefore share one flag byte, and 300 is too large for a one-byte
    // delta.
    const TTPoint contour[] = {Pt(10, 10), Pt(20, 20), Pt(30, 30), Pt(330, 30)};
    ASSERT_EQ(g.AddContour(contour), 1);
    g.ComputeBounds();
    const std::vector<uint8_t> bytes = WriteGlyph(g);
    // header 10, end point 2, instruction length 2, then the flags.
    const uint8_t sameFlag = TT_ON_CURVE | TT_X_SHORT | TT_Y_SHORT | TT_X_SAME | TT_Y_SAME;
    ASSERT_GE(bytes.size(), 17u);
    EXPECT_EQ(bytes[14], sameFlag | TT_REPEAT);
    EXPECT_EQ(bytes[15], 2);
    EXPECT_EQ(bytes[16], TT_ON_CURVE | TT_Y_SAME);  // x: a word; y: the same
    // The record is padded to an even length, which the short loca format needs because it stores
    // offsets divided by two.
    EXPECT_EQ(bytes.size() % 2, 0u);
    auto back = ReadGlyph(bytes);
    ASSERT_EQ(back->Error(), 0);
    ASSERT_EQ(back->PointCount(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(back->points[static_cast<size_t>(k)].x, contour[k].x);
        EXPECT_EQ(back->points[static_cast<size_t>(k)].y, contour[k].y);
    }
    EXPECT_EQ(back->xMin, 10);
    EXPECT_EQ(back->xMax, 330);

    // x deltas: 100 one byte with x same; -100 one byte without; 300 a word.
    const std::tuple<int, std::vector<uint8_t>> xs[] = {
        {100, {TT_ON_CURVE | TT_X_SHORT | TT_X_SAME | TT_Y_SAME, 100}},
        {-100, {TT_ON_CURVE | TT_X_SHORT | TT_Y_SAME, 100}},
        {300, {TT_ON_CURVE | TT_Y_SAME, 0x01, 0x2C}}};
    // A glyph of one point has its flag at byte 14 and the x bytes right after it. With y at 0 no
    // y byte follows. 300 is 0x012C, high byte first, so it is stored as 0x01, 0x2C.
    for (const auto& [x, expect] : xs) {
        TTGLYPH one;
        const TTPoint p[] = {Pt(x, 0)};
        one.AddContour(p);
        const std::vector<uint8_t> b = WriteGlyph(one);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 14, b.begin() + 14 + static_cast<std::ptrdiff_t>(expect.size())),
                  expect)
            << x;
    }
}

// Set picks the flags from the values: the smallest scale form that holds them, and word arguments
// only when a byte is too small. The second half checks the bytes of a written component and reads
// them back.
TEST(TTGlyphTest, ComponentsWriteTheirArgumentsAndScales)
{
    TTComponent c;
    // 0x4000 is 1.0 in 2.14, so both scales are the identity and no scale flag is set. 3 and -5
    // fit signed bytes, which leaves ARGS_ARE_XY_VALUES as the only flag.
    c.Set(5, 3, -5, true, false, false, 0x4000, 0x4000, 0, 0);
    EXPECT_EQ(c.flags, ARGS_ARE_XY_VALUES);
    c.Set(5, 0, 0, true, false, false, 8192, 8192, 0, 0);
    EXPECT_EQ(c.flags & (WE_HAVE_A_SCALE | WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO), WE_HAVE_A_SCALE);
    EXPECT_EQ(c.scale, 8192);
    c.Set(5, 0, 0, true, false, false, 8192, 16384, 0, 0);
    EXPECT_EQ(c.flags & (WE_HAVE_A_SCALE | WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO), WE_HAVE_AN_X_AND_Y_SCALE);
    // A single non-zero off-diagonal value, here 1/16384, is enough to need the full two by two
    // matrix.
    c.Set(5, 0, 0, true, false, false, 8192, 16384, 1, 0);
    EXPECT_EQ(c.flags & (WE_HAVE_A_SCALE | WE_HAVE_AN_X_AND_Y_SCALE | WE_HAVE_A_TWO_BY_TWO), WE_HAVE_A_TWO_BY_TWO);
    // 200 is above 127, the largest signed byte, so the arguments become words although the second
    // one is 0. The sixth argument of Set is what turns on USE_MY_METRICS.
    c.Set(5, 200, 0, true, false, true, 0x4000, 0x4000, 0, 0);
    EXPECT_EQ(c.flags, ARGS_ARE_XY_VALUES | ARG_1_AND_2_ARE_WORDS | USE_MY_METRICS);

    TTGLYPH g;
    g.kind = TT_GLYPH_COMPOSITE;
    TTComponent a;
    a.Set(1, 3, -5, true, false, false, 0x4000, 0x4000, 0, 0);
    g.components = {a};
    const std::vector<uint8_t> bytes = WriteGlyph(g);
    // The component follows the 10-byte header with two bytes of flags and two of glyph index, so
    // its byte arguments are at 14 and 15. -5 is stored as 256 - 5 = 0xFB.
    EXPECT_EQ(bytes[10 + 4], 0x03);
    EXPECT_EQ(bytes[10 + 5], 0xFB);
    auto back = ReadGlyph(bytes);
    ASSERT_EQ(back->components.size(), 1u);
    EXPECT_EQ(back->components[0].arg1, 3);
    EXPECT_EQ(back->components[0].arg2, -5);
}

TEST(TTGlyphTest, CompositesFlattenAndCount)
{
    HandMadeFont b;
    b.Simple({Pt(0, 0), Pt(0, 100), Pt(100, 100), Pt(100, 0), Pt(50, 50), Pt(10, 0), Pt(20, 0), Pt(30, 0), Pt(40, 0),
              Pt(60, 0, false)});  // glyph 0: 10 points, 1 contour
    TTGLYPH* two = b.Simple({Pt(0, 0), Pt(0, 10), Pt(10, 10)});
    two->AddContour(std::vector<TTPoint>{Pt(1, 1), Pt(2, 2), Pt(3, 3), Pt(4, 4), Pt(5, 5), Pt(6, 6), Pt(7, 7),
                                         Pt(8, 8), Pt(9, 9)});  // glyph 1: 12 points, 2 contours
    b.Composite({Comp(0, 0, 0), Comp(1, 200, 0)});               // glyph 2
    b.Composite({Comp(2, 0, 0), Comp(1, 0, 300, -0x4000, 0x4000)});  // glyph 3: mirrored
    TTComponent match;
    // With the fourth argument false, the two arguments are point numbers instead of offsets:
    // point 2 of what has been placed so far and point 0 of the new component.
    match.Set(1, 2, 0, false, false, false, 0x4000, 0x4000, 0, 0);
    b.Composite({Comp(0, 0, 0), match});  // glyph 4: point 2 of the first to point 0 of glyph 1

    // Glyph 2 has the 10 points of glyph 0 and the 12 of glyph 1, with 1 + 2 contours. Glyph 3
    // adds glyph 1 once more: 22 + 12 = 34 points and 3 + 2 = 5 contours. Depth counts the levels
    // below a glyph, so a simple one has 0.
    EXPECT_EQ(b.glyf->CountPoints(2), 22);
    EXPECT_EQ(b.glyf->CountContours(2), 3);
    EXPECT_EQ(b.glyf->ComponentDepth(0), 0);
    EXPECT_EQ(b.glyf->ComponentDepth(2), 1);
    EXPECT_EQ(b.glyf->ComponentDepth(3), 2);
    EXPECT_EQ(b.glyf->CountPoints(3), 34);

    TTOutline out;
    ASSERT_EQ(b.glyf->Glyph(3)->GetOutline(out), 0);
    ASSERT_EQ(out.ends.size(), 5u);
    // The mirrored glyph 1 comes last, its contours reversed.
    EXPECT_EQ(out.points[22].x, -10);
    EXPECT_EQ(out.points[22].y, 310);
    EXPECT_EQ(out.points[24].x, 0);
    EXPECT_EQ(out.points[24].y, 300);
    // Matching point 2 (100, 100) with point 0 of glyph 1 (0, 0).
    ASSERT_EQ(b.glyf->Glyph(4)->GetOutline(out), 0);
    // The match moves glyph 1 by (100, 100). Its points follow the 10 of glyph 0, so its point 0
    // is at index 10.
    EXPECT_EQ(out.points[10].x, 100);
    EXPECT_EQ(out.points[10].y, 100);

    auto* maxp = b.font.GetTableAs<maxpTABLE>(TT_maxp);
    // Set below 2 on purpose, so that the check after the write shows the value being raised.
    maxp->maxZones = 1;
    const std::vector<uint8_t> bytes = b.Write();
    // maxPoints and maxContours cover simple glyphs only, here glyph 1 with 12 and 2. The
    // composite maxima come from glyph 3, as glyph 4 flattens to just 10 + 12 = 22 points.
    EXPECT_EQ(maxp->maxPoints, 12);
    EXPECT_EQ(maxp->maxContours, 2);
    EXPECT_EQ(maxp->maxCompositePoints, 34);
    EXPECT_EQ(maxp->maxCompositeContours, 5);
    EXPECT_EQ(maxp->maxComponentDepth, 2);
    EXPECT_EQ(maxp->maxComponentElements, 2);
    EXPECT_EQ(maxp->maxZones, 2);

    // Read back (on demand): the same outlines and counts.
    TTF back(kTTModeOnDemand);
    ASSERT_EQ(back.ReadFromBytes(bytes), 1) << back.Status().Message();
    auto* glyf = back.GetTableAs<glyfTABLE>(TT_glyf);
    ASSERT_EQ(glyf->GlyphCount(), 5);
    TTOutline again;
    ASSERT_EQ(glyf->Glyph(3)->GetOutline(again), 0);
    ASSERT_EQ(b.glyf->Glyph(3)->GetOutline(out), 0);
    ASSERT_EQ(again.points.size(), out.points.size());
    for (size_t k = 0; k < out.points.size(); ++k) {
        EXPECT_EQ(again.points[k].x, out.points[k].x);
        EXPECT_EQ(again.points[k].y, out.points[k].y);
    }
    // No advance was passed for this glyph, so 600 is the default that HandMadeFont gave it, and
    // it has to survive the trip through hmtx.
    EXPECT_EQ(glyf->Glyph(1)->advanceWidth, 600);
    EXPECT_EQ(back.GetTableAs<maxpTABLE>(TT_maxp)->maxCompositePoints, 34);
    // A simple-only font still has depth 1.
    HandMadeFont plain;
    plain.Simple({Pt(0, 0), Pt(5, 5)});
    plain.Write();
    EXPECT_EQ(plain.font.GetTableAs<maxpTABLE>(TT_maxp)->maxComponentDepth, 1);
    EXPECT_EQ(plain.font.GetTableAs<maxpTABLE>(TT_maxp)->maxComponentElements, 0);
}

TEST(TTGlyphTest, ScaledPointsAndHeaderDefaults)
{
    TTGLYPH g;
    g.AddContour(std::vector<TTPoint>{Pt(1024, 2048), Pt(50, 0)});
    g.ComputeBounds();
    // The bearing equals xMin, which is 50 after ComputeBounds, so the outline already sits where
    // its bearing puts it and the results show scaling alone: 1024 * 1000 / 2048 = 500 and 2048 *
    // 1000 / 2048 = 1000.
    g.leftSideBearing = 50;
    g.unitsPerEm = 2048;
    TTPoint out[2];
    ASSERT_EQ(g.GetScaledPoints(out, 2, 1000), 2);
    EXPECT_EQ(out[0].x, 500);
    EXPECT_EQ(out[0].y, 1000);
    // A buffer too small for every point gives 0 rather than a partial copy.
    EXPECT_EQ(g.GetScaledPoints(out, 1, 1000), 0);

    TTF font;
    auto* head = font.GetTableAs<headTABLE>(TT_head);
    // The em size has to be set before hhea is reset, because Reset derives its defaults from
    // head: 0.75, -0.17 and 0.03 of the em. At 2048 the last two are -348.16 and 61.44, and the
    // fraction is dropped.
    head->unitsPerEm = 1000;
    font.GetTable(TT_hhea)->Reset();
    const auto* hhea = font.GetTableAs<hheaTABLE>(TT_hhea);
    EXPECT_EQ(hhea->ascender, 750);
    EXPECT_EQ(hhea->descender, -170);
    EXPECT_EQ(hhea->lineGap, 30);
    head->unitsPerEm = 2048;
    font.GetTable(TT_hhea)->Reset();
    EXPECT_EQ(hhea->ascender, 1536);
    EXPECT_EQ(hhea->descender, -348);
    EXPECT_EQ(hhea->lineGap, 61);
    // 0 stands for no date and stays 0 both in head and as a time. Converted like other dates it
    // would be the start of 1904, a negative time.
    EXPECT_EQ(HeadDateToTime(0), 0);
    EXPECT_EQ(HeadDateToTime(TimeToHeadDate(kFixedTime)), kFixedTime);
    // Dates past 2040 keep all their bits.
    EXPECT_EQ(TimeToHeadDate(int64_t{1} << 32), (int64_t{1} << 32) + 2082844800);
}

TEST(TTHeadTest, WriteStampsDatesAndTheBoxOfTheGlyphsWithOutlines)
{
    HandMadeFont b;
    b.glyf->AddGlyph(std::make_unique<TTGLYPH>());  // an empty glyph, widest
    // Wider than the 600 of the other glyph, so advanceWidthMax would come out as 5000 if glyphs
    // without outlines were counted.
    b.glyf->Glyph(0)->advanceWidth = 5000;
    b.Simple({Pt(100, 200), Pt(300, 700)});
    b.Write();
    const auto* head = b.font.GetTableAs<headTABLE>(TT_head);
    EXPECT_EQ(head->modified, TimeToHeadDate(kFixedTime));
    EXPECT_EQ(head->created, head->modified);
    // A font above the baseline keeps yMin 200: the box starts from glyphs
    // with outlines, not from the origin.
    EXPECT_EQ(head->xMin, 100);
    EXPECT_EQ(head->yMin, 200);
    EXPECT_EQ(head->xMax, 300);
    EXPECT_EQ(head->yMax, 700);
    // An empty glyph does not raise advanceWidthMax.
    EXPECT_EQ(b.font.GetTableAs<hheaTABLE>(TT_hhea)->advanceWidthMax, 600);
}

TEST(TTHeadTest, HheaExtremesAreThoseOfTheWrittenMetrics)
{
    // Records made here with side bearings 100 and 50, boxes 100-300 and
    // 50-450 (not computed yet) and advances 500 and 600: the bearings are
    // written as given, and hhea has bearings from 50, right bearings from
    // 150 and the extent up to 450.
    HandMadeFont b;
    // A glyph without contours must stay out of the extremes: counted with a bearing of 0, it
    // would pull minLeftSideBearing down from 50 to 0.
    b.Empty()->advanceWidth = 300;
    for (const auto& [x0, x1, advance] : {std::array<int, 3>{100, 300, 500}, std::array<int, 3>{50, 450, 600}}) {
        auto g = std::make_unique<TTGLYPH>();
        g->AddContour(std::vector<TTPoint>{Pt(x0, 0), Pt(x1, 500), Pt(x0, 500)});
        g->advanceWidth = static_cast<uint16_t>(advance);
        g->leftSideBearing = static_cast<int16_t>(x0);
        b.glyf->AddGlyph(std::move(g));
    }
    TempDir dir;
    const std::string path = dir.File("extremes.ttf");
    ASSERT_TRUE(WriteFileSafely(path, b.Write()).Ok());
    TTF back;
    ASSERT_TRUE(back.OpenFile(path).Ok());
    const auto* hhea = back.GetTableAs<hheaTABLE>(TT_hhea);
    EXPECT_EQ(back.GetTableAs<glyfTABLE>(TT_glyf)->Glyph(1)->leftSideBearing, 100);
    EXPECT_EQ(back.GetTableAs<glyfTABLE>(TT_glyf)->Glyph(2)->leftSideBearing, 50);
    EXPECT_EQ(hhea->minLeftSideBearing, 50);
    // A right bearing is the advance less the left bearing and the box width. The two glyphs give
    // 500 - 100 - 200 = 200 and 600 - 50 - 400 = 150, so the smaller is 150. The extents, bearing
    // plus width, are 300 and 450.
    EXPECT_EQ(hhea->minRightSideBearing, 150);
    EXPECT_EQ(hhea->xMaxExtent, 450);

    // Without a glyph with contours all three are 0.
    HandMadeFont empty;
    empty.Empty()->advanceWidth = 300;
    const std::string emptyPath = dir.File("empty.ttf");
    ASSERT_TRUE(WriteFileSafely(emptyPath, empty.Write()).Ok());
    TTF emptyBack;
    ASSERT_TRUE(emptyBack.OpenFile(emptyPath).Ok());
    const auto* none = emptyBack.GetTableAs<hheaTABLE>(TT_hhea);
    EXPECT_EQ(none->minLeftSideBearing, 0);
    EXPECT_EQ(none->minRightSideBearing, 0);
    EXPECT_EQ(none->xMaxExtent, 0);

    // The skip comes after the checks against fixed numbers, so those run on a machine without
    // fontTools as well.
    if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed";
    const auto oracle = RunOracle("hhea", {path, emptyPath});
    for (const std::string& p : {path, emptyPath}) {
        ASSERT_EQ(oracle.at(p).size(), 2u) << p;
        // The oracle gives two lines for each font, and they have to agree in everything after
        // their first seven characters.
        EXPECT_EQ(oracle.at(p)[0].substr(7), oracle.at(p)[1].substr(7)) << p;
    }
}

// The short format stores offset / 2 in 16 bits and so reaches 65535 * 2 = 131070. The two point
// counts put the end of the glyph data on either side of that limit.
TEST(TTLocaTest, FormatSwitchesAboveTheShortRange)
{
    // One glyph of n points whose data ends at 131068 or 131072 bytes.
    for (const auto& [points, longFormat] : {std::pair{32700, false}, std::pair{32701, true}}) {
        HandMadeFont b;
        std::vector<TTPoint> contour;
        // Alternating between 0 and 1000 makes each delta after the first point a word in x and in
        // y, 4 bytes a point. For 32700 points that is 14 bytes up to the flags, 257 of flags and
        // 32699 * 4 = 130796 of coordinates: 131067, padded to 131068. One more point gives
        // 131072.
        for (int k = 0; k < points; ++k) contour.push_back(Pt(k % 2 ? 1000 : 0, k % 2 ? 1000 : 0));
        auto g = std::make_unique<TTGLYPH>();
        g->AddContour(contour);
        b.glyf->AddGlyph(std::move(g));
        std::vector<uint8_t> bytes = b.Write();
        const uint32_t end = static_cast<uint32_t>(b.glyf->Glyph(0)->length);
        EXPECT_EQ(end, longFormat ? 131072u : 131068u);
        EXPECT_EQ(b.font.GetTableAs<headTABLE>(TT_head)->indexToLocFormat, longFormat ? 1 : 0);
        TTF back;
        ASSERT_EQ(back.ReadFromBytes(bytes), 1) << back.Status().Message();
        EXPECT_EQ(back.GetTableAs<glyfTABLE>(TT_glyf)->Glyph(0)->PointCount(), points);
    }
}

// ---- malformed data --------------------------------------------------------

TEST(TTGlyphTest, MalformedGlyphsAndTablesGiveErrorCodes)
{
    HandMadeFont b;
    b.Simple({Pt(0, 0), Pt(10, 10), Pt(20, 0)});
    TTGLYPH* two = b.Simple({Pt(0, 0), Pt(5, 5)});
    two->AddContour(std::vector<TTPoint>{Pt(1, 1), Pt(2, 2)});
    // Glyph 2 uses glyph 0 and glyph 3 uses glyph 2, so changing one component index in glyph 2 is
    // enough to close a loop: to 2 for itself, to 3 for a cycle of two.
    b.Composite({Comp(0, 0, 0)});
    b.Composite({Comp(2, 0, 0)});
    const std::vector<uint8_t> good = b.Write();
    const size_t glyf = TableOffset(good, "glyf");
    const size_t loca = TableOffset(good, "loca");
    const size_t hhea = TableOffset(good, "hhea");
    const auto* g = b.glyf;
    // Glyph offsets are relative to the glyf table and are known only once the font has been
    // written, so Write has to come before these lines.
    const size_t g1 = glyf + static_cast<size_t>(g->Glyph(1)->offset);
    const size_t g2 = glyf + static_cast<size_t>(g->Glyph(2)->offset);
    const size_t g3 = glyf + static_cast<size_t>(g->Glyph(3)->offset);
    // The loca cases below patch 16-bit entries, where entry k is at loca + 2 * k and holds half
    // the offset. In the long format they would hit other entries.
    ASSERT_EQ(b.font.GetTableAs<headTABLE>(TT_head)->indexToLocFormat, 0);

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        int error;
    };
    // In a glyph record the box starts at byte 2, the end points of a simple glyph at byte 10, and
    // the index of a composite's first component is at byte 12. Glyph 1 has end points 1 and 3, so
    // a 1 at byte 12 repeats the first. Loca entry 4 is the end of the last glyph; 30000 there
    // means byte 60000.
    const Case cases[] = {
        {"a composite that uses itself", [&](auto& f) { Put16(f, g2 + 12, 2); }, TT_ERR_BAD_GLYPH},
        {"a cycle of two composites", [&](auto& f) { Put16(f, g2 + 12, 3); }, TT_ERR_BAD_GLYPH},
        {"a component index out of range", [&](auto& f) { Put16(f, g3 + 12, 77); }, TT_ERR_BAD_GLYPH},
        {"contour ends that do not increase", [&](auto& f) { Put16(f, g1 + 12, 1); }, TT_ERR_BAD_GLYPH},
        {"a last end point of 65535",
         [&](auto& f) {
             // The first end point stays valid, so the error can only come from the last one,
             // which would ask for 65536 points.
             Put16(f, g1 + 10, 1);
             Put16(f, g1 + 12, 65535);
         },
         TT_ERR_BAD_GLYPH},
        {"an inverted box", [&](auto& f) { Put16(f, g1 + 2, 30000); }, TT_ERR_BAD_GLYPH},
        {"a loca offset past glyf", [&](auto& f) { Put16(f, loca + 8, 30000); }, TT_ERR_BAD_DATA},
        {"decreasing loca offsets", [&](auto& f) { Put16(f, loca + 4, 1); }, TT_ERR_BAD_DATA},
        {"numberOfHMetrics 0", [&](auto& f) { Put16(f, hhea + 34, 0); }, TT_ERR_BAD_DATA},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy, so the changes do not add up.
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        int error = 0;
        std::string reason;
        for (int mode : {0, kTTModeOnDemand}) {
            TTF font(mode);
            font.SetFixedTime(kFixedTime);
            // Malformed glyphs show when read (resident) or used (on demand).
            font.ReadFromBytes(bytes);
            std::vector<uint8_t> out;
            // On-demand reading leaves a bad glyph unnoticed until something needs it, and writing
            // the font needs all of them. After a failed read the write is skipped, so the first
            // error is the one compared.
            if (font.Error() == 0) font.WriteToBytes(out);
            error = font.Error();
            reason = font.Status().Message();
            EXPECT_EQ(error, c.error) << c.what << " (mode " << mode << "): " << reason;
            EXPECT_FALSE(reason.empty()) << c.what;
        }
    }
    // The unchanged font reads and writes.
    TTF font;
    ASSERT_EQ(font.ReadFromBytes(good), 1);
}

// The glyphs a flattening asks for, counted: each is one piece of work.
struct CountingLookup {
    glyfTABLE* glyf;
    int calls = 0;
    // A static function with a void pointer, because GetOutline takes its lookup as a plain
    // function and a context. The context is the CountingLookup itself, which counts the call and
    // hands it on to the table.
    static TTGLYPH* Find(void* self, int index)
    {
        auto* me = static_cast<CountingLookup*>(self);
        ++me->calls;
        return me->glyf->Glyph(index);
    }
};

TEST(TTGlyphTest, SharedComponentsAreFlattenedOnceWithinABudget)
{
    // Trees whose glyphs refer fan times to the glyph below: flattened
    // reference by reference they take fan^depth steps (10^8, 4^20). Each
    // glyph is flattened once, so the glyphs asked for are the tree's.
    struct Case {
        const char* what;
        int depth, fan;
        std::vector<TTPoint> leaf;  // none: an empty glyph
        size_t points;              // of the top glyph; 0 and a reason when refused
        const char* reason;
    };
    const std::vector<TTPoint> triangle{Pt(0, 0), Pt(10, 0), Pt(0, 10)};
    const Case cases[] = {
        {"depth 8, fan 10, empty leaf", 8, 10, {}, 0, nullptr},
        {"depth 8, fan 10, one point", 8, 10, {Pt(5, 5)}, 0, "has more than 65535 points when flattened"},
        {"depth 20, fan 4, empty leaf", 20, 4, {}, 0, nullptr},
        {"depth 20, fan 4, triangle", 20, 4, triangle, 0, "has more than 65535 points when flattened"},
        {"depth 4, fan 4, triangle", 4, 4, triangle, 3 * 256, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = TreeFont(c.leaf, c.depth, c.fan);
        const int top = c.depth + 1;
        // The file stays tiny while its references multiply, so the size of the input puts no
        // bound on the work.
        EXPECT_LT(bytes.size(), 1500u);

        TTF font(kTTModeOnDemand);
        ASSERT_EQ(font.ReadFromBytes(bytes), 1) << font.Status().Message();
        CountingLookup lookup{font.GetTableAs<glyfTABLE>(TT_glyf)};
        TTGLYPH* glyph = lookup.glyf->Glyph(top);
        TTOutline out;
        const int error = glyph->GetOutline(out, CountingLookup::Find, &lookup);
        // The bound grows with the depth and not with the fan: a glyph asked for once must not be
        // looked up again for the other references to it.
        EXPECT_LE(lookup.calls, c.depth + 1);
        if (c.reason) {
            EXPECT_EQ(error, TT_ERR_BAD_GLYPH);
            EXPECT_NE(glyph->ErrorReason().find(c.reason), std::string::npos) << glyph->ErrorReason();
        } else {
            EXPECT_EQ(error, 0) << glyph->ErrorReason();
            EXPECT_EQ(out.points.size(), c.points);
        }
        // Writing the font again flattens every composite for its box; one
        // that cannot be flattened keeps the box it was read with.
        std::vector<uint8_t> again;
        EXPECT_EQ(font.WriteToBytes(again), 1) << font.Status().Message();
        EXPECT_EQ(again.size(), bytes.size());
    }

    // A chain of glyphs that each hold the one below, 60000 points each:
    // every outline fits, together they pass the budget.
    HandMadeFont chain;
    // 60000 points stay under the 65535 allowed for one outline, so only the total over the chain
    // can make the flattening fail.
    chain.Simple(std::vector<TTPoint>(60000, Pt(0, 0)));
    chain.Tree(20, 1);
    TTOutline out;
    TTGLYPH* top = chain.glyf->Glyph(20);
    EXPECT_EQ(top->GetOutline(out), TT_ERR_BAD_GLYPH);
    EXPECT_NE(top->ErrorReason().find("take more than 1048576 points to flatten"), std::string::npos)
        << top->ErrorReason();
    // Glyphs 0 to 16 at 60000 points each come to 1020000, under the budget of 1048576, while the
    // chain up to glyph 20 comes to 1260000. This call follows the refused one and still succeeds,
    // so the budget starts afresh for each flattening.
    EXPECT_EQ(chain.glyf->Glyph(16)->GetOutline(out), 0) << chain.glyf->Glyph(16)->ErrorReason();
    EXPECT_EQ(out.points.size(), 60000u);
}

TEST(TTHmtxTest, ShortMetricsRepeatTheLastAdvance)
{
    HandMadeFont b;
    // The advances 100, 200, 300 and 400 all differ, so a reader that took glyph 2 or 3 from a
    // long record of its own would not arrive at 200.
    for (int k = 0; k < 4; ++k) b.Simple({Pt(0, 0), Pt(10, 10)}, 100 * (k + 1));
    std::vector<uint8_t> bytes = b.Write();
    // Rewrite hhea and hmtx as two long metrics and two bearings.
    const size_t hhea = TableOffset(bytes, "hhea");
    const size_t hmtx = TableOffset(bytes, "hmtx");
    // Byte 34 of hhea is numberOfHMetrics. With 2 the table is read as two pairs of advance and
    // bearing, then one bearing for each of the other two glyphs, which makes the six numbers
    // below.
    Put16(bytes, hhea + 34, 2);
    const int records[] = {100, 0, 200, 0, 0, 0};
    for (int k = 0; k < 6; ++k) Put16(bytes, hmtx + 2 * static_cast<size_t>(k), records[k]);
    TTF font;
    ASSERT_EQ(font.ReadFromBytes(bytes), 1) << font.Status().Message();
    const auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
    EXPECT_EQ(glyf->Glyph(0)->advanceWidth, 100);
    EXPECT_EQ(glyf->Glyph(1)->advanceWidth, 200);
    EXPECT_EQ(glyf->Glyph(2)->advanceWidth, 200);
    EXPECT_EQ(glyf->Glyph(3)->advanceWidth, 200);
}

// A stored box that the points do not agree with is recomputed on a write;
// the side bearing moves with it, so that xMin - lsb (where a renderer puts
// the outline) stays what the file had.
TEST(TTHmtxTest, RecomputedBoxesMoveTheSideBearingWithThem)
{
    HandMadeFont b;
    b.Simple({Pt(20, 0), Pt(60, 10)}, 100);
    std::vector<uint8_t> bytes = b.Write();
    Put16(bytes, TableOffset(bytes, "glyf") + 2, 25);  // stored xMin 25, points from 20
    Put16(bytes, TableOffset(bytes, "hmtx") + 2, 30);  // lsb 30: the outline 5 units left of the origin
    for (int mode : {0, kTTModeOnDemand}) {
        SCOPED_TRACE(mode);
        TTF font(mode);
        ASSERT_EQ(font.ReadFromBytes(bytes), 1) << font.Status().Message();
        std::vector<uint8_t> out;
        ASSERT_EQ(font.WriteToBytes(out), 1) << font.Status().Message();
        TTF back;
        ASSERT_EQ(back.ReadFromBytes(out), 1) << back.Status().Message();
        const TTGLYPH* g = back.GetTableAs<glyfTABLE>(TT_glyf)->Glyph(0);
        // The file had 25 - 30 = -5. After the write xMin is 20, so the bearing has to become 25;
        // left at 30 it would shift the outline 5 units further left.
        EXPECT_EQ(g->xMin - g->leftSideBearing, -5);
    }
}

// ---- real fonts ------------------------------------------------------------

#define REQUIRE_FONTS_AND_FONTTOOLS(fonts)                                                        \
    if ((fonts).empty()) GTEST_SKIP() << "no fonts of fonts-dejavu-core, -liberation2, -freefont"; \
    if (!HaveFontTools()) GTEST_SKIP() << "python3-fonttools is not installed"

// Compares our glyph records (and flattened composites) of the font at path
// with the oracle's lines for it.
void CompareGlyphs(TTF& font, const std::vector<std::string>& lines, const std::string& what)
{
    auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
    ASSERT_NE(glyf, nullptr);
    int compared = 0, flattened = 0, exact = 0;
    for (const std::string& line : lines) {
        int i = -1;
        // The index follows the one-letter kind and a blank, at character 2. Lines without a
        // usable index are passed over, and the check on compared below catches the case where
        // nothing was left to compare.
        if (std::sscanf(line.c_str() + 2, "%d", &i) != 1 || i < 0 || i >= glyf->GlyphCount()) continue;
        TTGLYPH* g = glyf->Glyph(i);
        if (line[0] == 'g') {
            // Noted before Load, which changes the state of the glyph. Data loaded just for this
            // comparison is released again afterwards, while resident glyphs and those already in
            // use keep theirs.
            const bool onDemand = !g->resident && !g->loaded;
            ASSERT_EQ(g->Load(), 0) << what << " glyph " << i << ": " << g->ErrorReason();
            EXPECT_EQ(GlyphLine(*g, i), line) << what;
            if (onDemand) g->FreeData();
            ++compared;
        } else if (line[0] == 'f') {
            TTOutline out;
            ASSERT_EQ(g->GetOutline(out), 0) << what << " glyph " << i << ": " << g->ErrorReason();
            // fontTools scales components in floating point; ours shifts
            // each product, so a point of a scaled component (at any depth)
            // may land one unit off.
            const std::string ours = FlatLine(out, i);
            EXPECT_TRUE(SameOutline(ours, line, 1)) << what << "\nours:   " << ours << "\ntheirs: " << line;
            // The tolerance of one unit would also hide a small error present in every composite,
            // so exact matches are counted apart and at least nine in ten are required. A font
            // without composites passes, with 0 on both sides.
            if (SameOutline(ours, line, 0)) ++exact;
            ++flattened;
        }
    }
    EXPECT_GT(compared, 0) << what;
    // Most composites are not scaled at all.
    EXPECT_GE(exact * 10, flattened * 9) << what;
}

TEST(TTGlyfRealTest, GlyphsDecodeAsFontToolsDecodesThem)
{
    const std::vector<std::string> fonts = SampledFonts();
    // The macro has to stand in the test body itself: GTEST_SKIP returns from the function it is
    // in, so inside a helper the test would carry on.
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    const int step = GlyphStep();
    // The oracle is given the same step and prints only the sampled glyphs. CompareGlyphs follows
    // the indices in those lines, so it needs no step of its own.
    const auto oracle = RunOracle("glyphs " + std::to_string(step), fonts);
    for (size_t k = 0; k < fonts.size(); ++k) {
        // Resident and on-demand reading alternate over the fonts.
        TTF font(k % 2 ? kTTModeOnDemand : 0);
        ASSERT_TRUE(font.OpenFile(fonts[k]).Ok()) << fonts[k] << ": " << font.Status().Message();
        CompareGlyphs(font, oracle.at(fonts[k]), fonts[k]);
    }
}

// ftlint's lines for each glyph: index, image size, MD5 of the rendering.
std::map<int, std::string> LintLines(const std::string& path, int* status)
{
    std::map<int, std::string> lines;
    // Error output is merged into the same stream, so that complaints about a glyph are seen by
    // the loop below as well.
    std::istringstream in(RunCommand("/usr/bin/ftlint 12 " + Quote(path) + " 2>&1", status));
    for (std::string l; std::getline(in, l);) {
        int gid;
        char size[32], hash[64];
        float xa, ya;
        // The widths are one less than the buffers, leaving room for the terminating zero. The two
        // numbers in the middle are parsed only to reach the hash and are not part of the result.
        // Text that is neither a glyph line nor a known heading is gathered under -1, which no
        // glyph index can be.
        if (std::sscanf(l.c_str(), "%d %31s %f %f %63s", &gid, size, &xa, &ya, hash) == 5)
            lines[gid] = std::string(size) + " " + hash;
        else if (l.find("OK.") == std::string::npos && l.find(':') == std::string::npos && l.find("GID") == std::string::npos &&
                 l.find("----") == std::string::npos && !l.empty() && l.find_first_not_of(' ') != std::string::npos &&
                 l.find("DejaVu") == std::string::npos && l.find("Liberation") == std::string::npos &&
                 l.find("Free") == std::string::npos)
            lines[-1] += l + "\n";
    }
    return lines;
}

TEST(TTGlyfRealTest, RoundTripDecodesEqualAndRendersTheSame)
{
    const std::vector<std::string> fonts = SampledFonts(6);
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    const bool haveLint = HaveFile("/usr/bin/ftlint");
    TempDir dir;
    std::vector<std::string> written;
    for (size_t k = 0; k < fonts.size(); ++k) {
        TTF font(kTTModeOnDemand);
        font.SetFixedTime(kFixedTime);
        ASSERT_TRUE(font.OpenFile(fonts[k]).Ok()) << font.Status().Message();
        const std::string out = dir.File(std::to_string(k) + ".ttf");
        ASSERT_TRUE(font.SaveFile(out).Ok()) << fonts[k] << ": " << font.Status().Message();
        written.push_back(out);
        const auto* glyf = font.GetTableAs<glyfTABLE>(TT_glyf);
        // Read after SaveFile, so offsets and lengths are those of the written table. 0x1FFFF is
        // 131071, and the largest even offset up to it is 131070, the last one the short format
        // can hold.
        uint32_t end = 0;
        for (int i = 0; i < glyf->GlyphCount(); ++i)
            end = std::max(end, static_cast<uint32_t>(glyf->Glyph(i)->offset + glyf->Glyph(i)->length));
        EXPECT_EQ(font.GetTableAs<headTABLE>(TT_head)->indexToLocFormat, end > 0x1FFFF ? 1 : 0) << fonts[k];
    }
    std::vector<std::string> both = fonts;
    // One oracle run covers the originals and the written copies. Results are keyed by path, so
    // written[k] can be set against fonts[k].
    both.insert(both.end(), written.begin(), written.end());
    const int step = GlyphStep() * 3;
    const auto glyphs = RunOracle("glyphs " + std::to_string(step), both);
    const auto metrics = RunOracle("metrics", both);
    for (size_t k = 0; k < fonts.size(); ++k) {
        SCOPED_TRACE(fonts[k]);
        EXPECT_EQ(glyphs.at(written[k]), glyphs.at(fonts[k]));
        const auto& a = metrics.at(fonts[k]);
        const auto& b = metrics.at(written[k]);
        ASSERT_EQ(a.size(), b.size());
        // head, the fixed hhea values and every advance and side bearing are
        // kept; the hhea extremes are recomputed from the hmtx side bearings
        // (fontTools takes xMin instead), so they are not compared.
        for (size_t l = 0; l < a.size(); ++l)
            if (a[l].rfind("extremes", 0) != 0) {
                EXPECT_EQ(b[l], a[l]) << "metrics line " << l;
            }
        if (haveLint) {
            int sa = -1, sb = -1;
            const auto la = LintLines(fonts[k], &sa);
            const auto lb = LintLines(written[k], &sb);
            EXPECT_EQ(sb, 0);
            // The message is evaluated only when the check fails, that is when the key -1 exists;
            // at() would throw without it.
            EXPECT_EQ(lb.count(-1), 0u) << lb.at(-1);
            // Two empty maps would compare equal, so a good number of rendered glyphs is required
            // before the equality below means anything.
            EXPECT_GT(lb.size(), 100u);
            EXPECT_TRUE(la == lb) << "ftlint renders the written font differently";
        }
    }
}

TEST(TTGlyfRealTest, MaxpRecalculatedEqualsFontTools)
{
    const std::vector<std::string> fonts = SampledFonts(6);
    REQUIRE_FONTS_AND_FONTTOOLS(fonts);
    const auto oracle = RunOracle("maxp", fonts);
    for (const std::string& path : fonts) {
        TTF font(kTTModeOnDemand);
        ASSERT_TRUE(font.OpenFile(path).Ok());
        auto* maxp = font.GetTableAs<maxpTABLE>(TT_maxp);
        // Replaces the maxima read from the file with ones computed from the glyphs, so the
        // comparison is with the oracle's own recalculation and not with what the font happened to
        // store.
        maxp->Recalculate();
        ASSERT_EQ(maxp->Error(), 0) << maxp->ErrorReason();
        unsigned v[6];
        const std::string& line = oracle.at(path).at(0);
        // The order of the numbers is points, contours, composite points, composite contours,
        // component elements and then depth. All six must be parsed, or v would hold unset values.
        ASSERT_EQ(std::sscanf(line.c_str(), "recalc %u %u %u %u %u %u", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 6);
        EXPECT_EQ(maxp->maxPoints, v[0]) << path;
        EXPECT_EQ(maxp->maxContours, v[1]) << path;
        EXPECT_EQ(maxp->maxCompositePoints, v[2]) << path;
        EXPECT_EQ(maxp->maxCompositeContours, v[3]) << path;
        EXPECT_EQ(maxp->maxComponentElements, v[4]) << path;
        // A font without composites has depth 1 here, 0 in fontTools.
        EXPECT_EQ(maxp->maxComponentDepth, std::max(v[5], 1u)) << path;
    }
}

}  // namespace
