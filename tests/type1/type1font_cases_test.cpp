// Type 1 font reading: font values against fontTools over a sample of the
// installed fonts, the Multiple Master fixture, the charstring interpreter's
// limits, encodings, hostile fonts and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

#include "model/font.h"
#include "model/glyph.h"
#include "model/rounding.h"
#include "type1/cipher.h"
#include "type1/type1charstring.h"
#include "type1/type1reader.h"
#include "type1_helpers.h"

namespace morvane {
namespace {

using namespace t1test;

// --- Font values against fontTools ---------------------------------------

// A few fonts of every package the tests install; the whole corpus was
// swept once by hand (see the notes).
std::vector<std::string> SampleFonts()
{
    // The list names more than a machine may have. Files that are not there are dropped before it
    // is returned, and the caller checks that enough are left.
    std::vector<std::string> paths = {
        kLmr10,
        "/usr/share/texmf/fonts/type1/public/lm/lmbx12.pfb",
        "/usr/share/texmf/fonts/type1/public/lm/lmtt10.pfb",
        "/usr/share/texmf/fonts/type1/public/tex-gyre/qagb.pfb",
        "/usr/share/texmf/fonts/type1/public/tex-gyre/qcrri.pfb",
        kNimbusSans,
        "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1",
        "/usr/share/fonts/type1/urw-base35/D050000L.t1",
        "/usr/share/fonts/X11/Type1/c0583bt_.pfb",
        "/usr/share/fonts/X11/Type1/c0649bt_.pfb",
    };
    // Empty when groff's font is not installed; its neighbour zapfdr.pfa is looked for only when
    // it is.
    const std::string euro = FreeEuroPath();
    if (!euro.empty()) {
        paths.push_back(euro);
        paths.push_back(fs::path(euro).replace_filename("zapfdr.pfa").string());  // a derived font: no CharStrings
    }
    paths.erase(std::remove_if(paths.begin(), paths.end(), [](const std::string& p) { return !fs::exists(p); }), paths.end());
    return paths;
}

// Reads what is left of a line after its key, so the key has to be taken off the stream first. A
// key with nothing behind it gives an empty list.
std::vector<double> Numbers(std::istringstream& in)
{
    std::vector<double> v;
    for (std::string s; in >> s;) {
        // The script is Python and prints truth values as words, while the model keeps them as 0
        // and 1.
        if (s == "True") s = "1";
        if (s == "False") s = "0";
        double d = 0;
        // Unlike the stream operators, from_chars does not depend on the locale. A word that is
        // not a number leaves d at 0 and is still added, so the values behind it keep their
        // places.
        std::from_chars(s.data(), s.data() + s.size(), d);
        v.push_back(d);
    }
    return v;
}

// Makes a vector of the used part of a fixed array, so that EXPECT_EQ can compare and print it.
// The count must not be larger than the array.
std::vector<int32_t> Ints(const int32_t* values, int32_t count) { return std::vector<int32_t>(values, values + count); }

// Rounds before sorting, with the rounding from the model's own header, because fontTools may give
// fractions where the model keeps whole numbers.
std::vector<int32_t> Sorted(std::vector<double> v)
{
    std::vector<int32_t> r;
    for (double d : v) r.push_back(RoundHalfDown(d));
    std::sort(r.begin(), r.end());
    return r;
}

// Zones: pairs as the font has them, ordered by their bottom edges only
// when the first pair is not the lowest.
std::vector<int32_t> PairsSorted(std::vector<double> v)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    // Written as i + 1 < size so that an empty list does not wrap around below zero. An odd last
    // value has no partner and is left out.
    for (size_t i = 0; i + 1 < v.size(); i += 2) pairs.emplace_back(RoundHalfDown(v[i]), RoundHalfDown(v[i + 1]));
    const auto lower = [](const auto& a, const auto& b) { return a.first < b.first; };
    // min_element returns the first of equal elements, so a first pair that ties for lowest counts
    // as being in place: 500 510 500 505 is left alone. When a sort is needed it is stable, so
    // pairs with the same bottom edge keep the font's order.
    if (!pairs.empty() && std::min_element(pairs.begin(), pairs.end(), lower) != pairs.begin())
        std::stable_sort(pairs.begin(), pairs.end(), lower);
    std::vector<int32_t> r;
    for (const auto& [a, b] : pairs) r.insert(r.end(), {a, b});
    return r;
}

// Returns void so that the ASSERT macros can be used. They leave only this function, and the
// caller goes on to the next font.
void CompareFont(const std::string& path, const std::map<std::string, std::vector<double>>& theirs, int32_t count)
{
    SCOPED_TRACE(path);
    CType1Reader reader;
    CFontObject font;
    ASSERT_TRUE(reader.Open(path));
    ASSERT_EQ(reader.ReadFont(font, nullptr), 1) << reader.Failure().Message();
    EXPECT_TRUE(reader.FailedGlyphs().empty()) << reader.FailedGlyphsMessage();
    EXPECT_EQ(font.GlyphCount(), count);
    // The zone and stem values belong to a master, while the number of them in use is kept once in
    // the font info, so both are needed to read a list.
    const MasterParams& mp = font.masterParams.masters[0];
    const CFontInfoData& info = font.fontInfo;
    auto has = [&](const char* key) { return theirs.count(key) != 0; };
    // Throws for a key fontTools did not give, so callers ask has first.
    auto get = [&](const char* key) { return theirs.at(key); };
    auto first = [&](const char* key) { return RoundHalfDown(get(key)[0]); };
    // Whole values as the model keeps them, beside fontTools' value.
    const std::vector<std::pair<const char*, std::pair<std::vector<int32_t>, std::vector<int32_t>>>> ints = {
        {"BlueValues", {Ints(mp.blueValues, info.blueValuesCount), has("BlueValues") ? PairsSorted(get("BlueValues")) : std::vector<int32_t>{}}},
        {"OtherBlues", {Ints(mp.otherBlues, info.otherBluesCount), has("OtherBlues") ? PairsSorted(get("OtherBlues")) : std::vector<int32_t>{}}},
        {"FamilyBlues", {Ints(mp.familyBlues, info.familyBluesCount), has("FamilyBlues") ? PairsSorted(get("FamilyBlues")) : std::vector<int32_t>{}}},
        {"FamilyOtherBlues",
         {Ints(mp.familyOtherBlues, info.familyOtherBluesCount), has("FamilyOtherBlues") ? PairsSorted(get("FamilyOtherBlues")) : std::vector<int32_t>{}}},
        {"StdHW", {{mp.stdHW}, {has("StdHW") ? first("StdHW") : 0}}},
        {"StdVW", {{mp.stdVW}, {has("StdVW") ? first("StdVW") : 0}}},
        {"BlueShift", {{mp.blueShift}, {has("BlueShift") ? first("BlueShift") : 0}}},
        {"BlueFuzz", {{mp.blueFuzz}, {has("BlueFuzz") ? first("BlueFuzz") : 0}}},
        {"ForceBold", {{mp.forceBold}, {has("ForceBold") ? first("ForceBold") : 0}}},
        {"UniqueID", {{info.uniqueId}, {has("UniqueID") ? first("UniqueID") : 0}}},
        {"isFixedPitch", {{info.fixedPitch}, {has("isFixedPitch") ? first("isFixedPitch") : 0}}},
        {"UnderlinePosition", {{info.underlinePosition}, {has("UnderlinePosition") ? first("UnderlinePosition") : 0}}},
        {"UnderlineThickness", {{info.underlineThickness}, {has("UnderlineThickness") ? first("UnderlineThickness") : 0}}},
    };
    for (const auto& [key, pair] : ints) {
        // Entries that fontTools does not report are not compared at all, because the model may
        // hold a default for them. The zeros and empty lists in the table above are only
        // placeholders.
        if (has(key)) {
            EXPECT_EQ(pair.first, pair.second) << key;
        }
    }
    // The snap stems hold the standard stem as well, when the font has one.
    for (const char* key : {"StemSnapH", "StemSnapV"}) {
        // Character 8 is the last letter of the key and tells the horizontal list from the
        // vertical one.
        const bool h = key[8] == 'H';
        std::vector<double> expected = has(key) ? get(key) : std::vector<double>{};
        const double stdStem = h ? mp.stdHW : mp.stdVW;
        // A stem of 0 means that the font gives none. Otherwise it joins the list unless it is
        // there already or the list has its full 12 entries: snap stems 20 40 with a standard stem
        // of 33 are expected as 20 33 40.
        if (stdStem != 0 && std::find(expected.begin(), expected.end(), stdStem) == expected.end() && expected.size() < 12)
            expected.push_back(stdStem);
        const std::vector<int32_t> ours = h ? Ints(mp.stemSnapH, info.stemSnapHCount) : Ints(mp.stemSnapV, info.stemSnapVCount);
        // Only the expected list is sorted, so the model has to hold its stems in ascending order
        // by itself.
        const std::vector<int32_t> want = Sorted(expected);
        // The URW fonts give a full list of 12 stems and, through a test of
        // the interpreter's StemSnapLength, a short one for rasterizers that
        // hold fewer; fontTools takes the short one, the model keeps all 12.
        const bool fullList = ours.size() == 12 && std::includes(ours.begin(), ours.end(), want.begin(), want.end());
        if (!fullList) {
            EXPECT_EQ(ours, want) << key;
        }
    }
    // When fontTools has no value the model's own is used, and the comparison then passes whatever
    // it is.
    const double blueScale = has("BlueScale") ? get("BlueScale")[0] : mp.blueScale;
    EXPECT_DOUBLE_EQ(mp.blueScale, blueScale);
    const double angle = has("ItalicAngle") ? get("ItalicAngle")[0] : info.italicAngle;
    EXPECT_DOUBLE_EQ(info.italicAngle, angle);
    const std::vector<double> matrix = has("FontMatrix") ? get("FontMatrix") : std::vector<double>{0.001, 0, 0, 0.001};
    // Units per em are the inverse of the vertical scale. The quotient is rounded because a matrix
    // is often written with few digits: 1 / 0.000488281 is about 2048.001, which is kept as 2048.
    EXPECT_EQ(info.unitsPerEm, RoundHalfDown(1.0 / matrix[3]));
    EXPECT_DOUBLE_EQ(mp.fontMatrix[0], matrix[0]);
}

TEST(Type1FontValues, SampleEqualsFontTools)
{
    if (!HaveFontTools()) GTEST_SKIP() << "needs python3-fonttools";
    const std::vector<std::string> paths = SampleFonts();
    // Keeps the test from passing on a machine that has hardly any of the fonts.
    ASSERT_GT(paths.size(), 5u);
    // One run of the script serves all the fonts, which saves starting Python for each of them.
    std::string command = "/usr/bin/python3 " + Quote(kOracle) + " font";
    for (const auto& p : paths) command += " " + Quote(p);
    bool ok = false;
    std::istringstream in(RunCommand(command, ok));
    ASSERT_TRUE(ok);
    // An F line starts a font and an X line names one that fontTools refused. The lines after F
    // give that font's glyph count and values, so they are gathered here until the next F or X, or
    // the end of the output, shows that the font is complete.
    std::string line, path;
    std::map<std::string, std::vector<double>> values;
    int32_t count = -1, compared = 0, refused = 0;
    auto finish = [&]() {
        // An empty path means that no font is waiting, as before the first F line and after an X
        // line.
        if (!path.empty()) CompareFont(path, values, count), ++compared;
        path.clear();
        values.clear();
    };
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "F") {
            finish();
            l >> path;
        } else if (key == "X") {
            // The font before the refused one is still waiting and has to be compared first. This
            // also clears the path, so nothing is compared for the refused font itself.
            finish();
            // A font fontTools refuses is refused here too, with a reason.
            std::string refusedPath;
            l >> refusedPath;
            CType1Reader reader;
            CFontObject font;
            // The refusal may come from either step, and ReadFont is not tried when Open has
            // already failed.
            const bool opened = reader.Open(refusedPath) && reader.ReadFont(font, nullptr) == 1;
            EXPECT_FALSE(opened) << refusedPath;
            EXPECT_FALSE(reader.Failure().Message().empty());
            ++refused;
        } else if (key == "count") {
            l >> count;
        } else if (key == "FontName") {
        } else {
            // FontName is passed over above because its value is text, which Numbers would turn
            // into a 0.
            values[key] = Numbers(l);
        }
    }
    // No further line follows the last font, so it is compared here.
    finish();
    // The fixed list holds ten fonts and freeeuro may add one, so next to nothing of the sample
    // can be absent.
    EXPECT_GE(compared, 10);
    if (!FreeEuroPath().empty()) {
        // zapfdr.pfa lies beside freeeuro.pfa and has no CharStrings, so at least one refusal is
        // expected where groff's fonts are installed.
        EXPECT_GE(refused, 1);
    }
}

// --- Multiple Master fixture ---------------------------------------------

TEST(Type1MultipleMaster, FixtureOpensWithMastersAxesAndBlendedValues)
{
    if (!HaveT1Utils()) GTEST_SKIP() << "needs t1utils";
    ScratchFolder scratch;
    const std::string pfb = scratch.File("testmm.pfb");
    bool ok = false;
    RunCommand("t1asm -b " + Quote(MORVANE_TEST_DATA "/type1/testmm.txt") + " " + Quote(pfb), ok);
    ASSERT_TRUE(ok);
    CType1Reader reader;
    CFontObject font;
    ASSERT_TRUE(reader.Open(pfb));
    ASSERT_EQ(reader.ReadFont(font, nullptr), 1) << reader.Failure().Message();
    EXPECT_TRUE(reader.FailedGlyphs().empty()) << reader.FailedGlyphsMessage();

    EXPECT_EQ(font.designSpace.masterCount, 2);
    EXPECT_EQ(font.designSpace.axisCount, 1);
    ASSERT_TRUE(font.designSpace.axes[0]);
    EXPECT_STREQ(font.designSpace.axes[0]->name, "Weight");
    EXPECT_EQ(font.designSpace.masters[1].coordinates[0], 1.0);
    EXPECT_EQ(font.designSpace.mapPointCounts[0], 2);
    // The first index is the axis and the second the point of its map, so this is the upper end of
    // Weight.
    EXPECT_EQ(font.designSpace.designMaps[0][1].design, 800);
    EXPECT_STREQ(font.fontInfo.weightWord.Get(), "all");
    EXPECT_EQ(font.fontInfo.defaultWeights.count, 2);
    EXPECT_DOUBLE_EQ(font.instanceWeights.weights[1], 0.5);

    // Each master has its own values, but blueValuesCount is shared: both masters have four zone
    // values.
    const MasterParams* mp = font.masterParams.masters;
    EXPECT_EQ(font.fontInfo.blueValuesCount, 4);
    EXPECT_EQ(Ints(mp[0].blueValues, 4), (std::vector<int32_t>{-15, 0, 500, 510}));
    EXPECT_EQ(Ints(mp[1].blueValues, 4), (std::vector<int32_t>{-20, 0, 520, 530}));
    EXPECT_EQ(mp[0].stdHW, 30);
    EXPECT_EQ(mp[1].stdHW, 50);
    EXPECT_EQ(mp[1].stdVW, 120);
    EXPECT_DOUBLE_EQ(mp[1].blueScale, 0.05);
    EXPECT_EQ(mp[0].forceBold, 0);
    EXPECT_EQ(mp[1].forceBold, 1);

    const CGlyph* a = font.FindGlyph("a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->MasterCount(), 2);
    EXPECT_EQ(a->Advance(0).x, 500);
    EXPECT_EQ(a->Advance(1).x, 600);
    ASSERT_NE(a->Hints(), nullptr);
    // The row is the hint and the index within it the master, so this and the next line look at
    // the second master's hints.
    EXPECT_EQ(a->Hints()->Hints(HINT_AXIS_H).Row(0)[1], HintPair(0, 400));
    EXPECT_EQ(a->Hints()->Hints(HINT_AXIS_V).Row(0)[1], HintPair(80, 50));

    // The outline blended at two weight vectors.
    const struct {
        // The first instance is the first master itself. The second mixes in three quarters of the
        // other: 0.25 * 100 + 0.75 * 80 = 85, 0.25 * 400 + 0.75 * 520 = 490 and 0.25 * 300 + 0.75
        // * 400 = 375.
        double w0, w1;
        int16_t x0, x1, y1;
    } instances[] = {{1.0, 0.0, 100, 400, 300}, {0.25, 0.75, 85, 490, 375}};
    for (const auto& inst : instances) {
        WeightVector w = WeightVector::ConstructWithCount(2);
        w.weights[0] = inst.w0;
        w.weights[1] = inst.w1;
        // Makes a separate glyph with a single outline, so the master glyph can be used again for
        // the next weights.
        std::unique_ptr<CGlyph> one = CGlyph::ConstructInstance(a, -1, &w);
        ASSERT_EQ(one->NodeCount(), 4);
        const auto p = [&](int32_t n) { return one->NodeAt(n)->Points()[0]; };
        // The corners go round from bottom left to bottom right, top right and top left.
        EXPECT_EQ(p(0), ShortPoint(inst.x0, 0));
        EXPECT_EQ(p(1), ShortPoint(inst.x1, 0));
        EXPECT_EQ(p(2), ShortPoint(inst.x1, inst.y1));
        EXPECT_EQ(p(3), ShortPoint(inst.x0, inst.y1));
    }
}

// --- The charstring interpreter ------------------------------------------

// Charstring bytes without lead bytes (lenIV 0).
struct CS {
    // The methods return the object itself, so a charstring is written as one chain in the order
    // the interpreter reads it. Nothing checks operands or operators, which is what lets the tests
    // write broken ones.
    std::vector<uint8_t> b;
    CS& N(int32_t v)
    {
        // Picks the shortest form the Type 1 format has for the number. From -107 to 107 that is
        // one byte, so 0 becomes 139.
        if (v >= -107 && v <= 107) {
            b.push_back(static_cast<uint8_t>(v + 139));
        } else if (v >= 108 && v <= 1131) {
            // Two bytes, the first of them 247 to 250. For 500 the remainder is 392, which gives
            // 248 and 136, and reads back as 1 * 256 + 136 + 108.
            b.push_back(static_cast<uint8_t>(((v - 108) >> 8) + 247));
            b.push_back(static_cast<uint8_t>((v - 108) & 0xFF));
        } else if (v <= -108 && v >= -1131) {
            // The mirror image for negative numbers, with 251 to 254 in front: -250 leaves 142 and
            // becomes 251, 142.
            b.push_back(static_cast<uint8_t>(((-v - 108) >> 8) + 251));
            b.push_back(static_cast<uint8_t>((-v - 108) & 0xFF));
        } else {
            // Everything else takes five bytes, 255 and then the value with its high byte first:
            // 8125 becomes 255, 0, 0, 31, 189. Shifting the unsigned copy gives the two's
            // complement bytes of a negative number.
            const auto u = static_cast<uint32_t>(v);
            b.insert(b.end(), {255, static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
                               static_cast<uint8_t>(u)});
        }
        return *this;
    }
    CS& Op(uint8_t op)
    {
        b.push_back(op);
        return *this;
    }
    CS& Esc(uint8_t op)
    {
        // Two-byte operators begin with 12, which tells the interpreter to look the next byte up
        // in the second set.
        b.insert(b.end(), {12, op});
        return *this;
    }
};

// These are for Op and the ones below for Esc. The two sets overlap in their numbers, so a name
// given to the wrong method makes a different operator: HSTEM3 through Op is a plain 2, which is
// the bad operator tested below.
enum : uint8_t { HSTEM = 1, RLINETO = 5, CLOSEPATH = 9, CALLSUBR = 10, RETURN = 11, HSBW = 13, ENDCHAR = 14, RMOVETO = 21 };
enum : uint8_t { HSTEM3 = 2, SEAC = 6, DIV = 12, CALLOTHERSUBR = 16, POP = 17, SETCURRENTPOINT = 33 };

// A failed run leaves the glyph null and the reason in error.
struct CsResult {
    std::unique_ptr<CGlyph> glyph;
    int32_t error = 0;
};

// Uses a new interpreter for each charstring, because the work done is counted for a whole font
// and would otherwise carry over from one call to the next. The Subrs belong to the caller and
// have to outlive the call.
CsResult Interpret(const CS& cs, const Type1Subrs* subrs = nullptr)
{
    CCharStringInterpreter in;
    in.SetFont(1, 0, subrs);
    CsResult r;
    r.glyph = in.Run(cs.b);
    r.error = in.Error();
    return r;
}

TEST(Type1CharStrings, Outlines)
{
    CsResult r = Interpret(CS().N(20).N(500).Op(HSBW).N(10).N(0).Op(RMOVETO).N(100).N(0).Op(RLINETO).N(0).N(100).Op(RLINETO).Op(CLOSEPATH).Op(ENDCHAR));
    ASSERT_TRUE(r.glyph);
    // The starting move and two lines; closepath adds no node.
    ASSERT_EQ(r.glyph->NodeCount(), 3);
    EXPECT_EQ(r.glyph->NodeAt(0)->Type(), NODE_MOVE);
    // The side bearing of 20 plus the move of 10.
    EXPECT_EQ(r.glyph->NodeAt(0)->Points()[0], ShortPoint(30, 0));
    EXPECT_EQ(r.glyph->NodeAt(2)->Points()[0], ShortPoint(130, 100));
    EXPECT_EQ(r.glyph->Advance(0).x, 500);

    // Real arithmetic: 32 + 8125/9 = 902.78 is stored as 903.
    r = Interpret(CS().N(32).N(8125).N(9).Esc(DIV).Op(HSBW).Op(ENDCHAR));
    ASSERT_TRUE(r.glyph);
    // div puts the quotient in place of its two operands, so hsbw finds 32 and 902.78.
    // Whole-number division would give 902.
    EXPECT_EQ(r.glyph->Advance(0).x, 903);

    // Flex: seven moves with othersubr 2 make two curves and no move node.
    CS flex;
    // Othersubr 1 opens the flex. From here until othersubr 0 the moves are collected as points.
    flex.N(0).N(500).Op(HSBW).N(0).N(0).Op(RMOVETO).N(0).N(1).Esc(CALLOTHERSUBR);
    // The first move goes to the reference point (50, 0) and the second is measured from there.
    // The points after it are (0, 0), (20, 30) and (50, 30) for the first curve, then (80, 30),
    // (100, 0) and (100, 0) for the second.
    const int32_t moves[7][2] = {{50, 0}, {-50, 0}, {20, 30}, {30, 0}, {30, 0}, {20, -30}, {0, 0}};
    for (const auto& m : moves) flex.N(m[0]).N(m[1]).Op(RMOVETO).N(0).N(2).Esc(CALLOTHERSUBR);
    // Othersubr 0 takes three values, the flex height 50 and the end point (100, 0). The two pops
    // bring the end point back for setcurrentpoint.
    flex.N(50).N(100).N(0).N(3).N(0).Esc(CALLOTHERSUBR).Esc(POP).Esc(POP).Esc(SETCURRENTPOINT).Op(ENDCHAR);
    r = Interpret(flex);
    ASSERT_TRUE(r.glyph) << r.error;
    ASSERT_EQ(r.glyph->NodeCount(), 3);  // the starting move and two curves
    EXPECT_EQ(r.glyph->NodeAt(1)->Type(), NODE_CURVE);
    // A curve's first point is its end point, here the place where the two curves meet.
    EXPECT_EQ(r.glyph->NodeAt(1)->Points()[0], ShortPoint(50, 30));
    EXPECT_EQ(r.glyph->NodeAt(2)->Points()[0], ShortPoint(100, 0));

    // The same hint twice, once from its other edge: one hint.
    r = Interpret(CS().N(0).N(500).Op(HSBW).N(100).N(50).Op(HSTEM).N(150).N(-50).Op(HSTEM).Op(ENDCHAR));
    ASSERT_TRUE(r.glyph && r.glyph->Hints());
    // Both run from 100 to 150, as 150 with a height of -50 covers the same stretch.
    EXPECT_EQ(r.glyph->Hints()->Hints(HINT_AXIS_H).Count(), 1);
}

TEST(Type1CharStrings, HostileCharStringsFail)
{
    Type1Subrs subrs;
    subrs.Set(0, CS().N(0).Op(CALLSUBR).b);  // calls itself
    // A chain in which Subr 1 calls 2 and so on to 12, which only returns. Entering at 3 nests ten
    // calls, 3 to 12, and passes; entering at 1 reaches the eleventh call and fails.
    for (int32_t i = 1; i <= 11; ++i) subrs.Set(i, CS().N(i + 1).Op(CALLSUBR).Op(RETURN).b);
    subrs.Set(12, CS().Op(RETURN).b);
    subrs.Set(20, CS().Op(ENDCHAR).b);
    CS pushes;
    // One number more than the 24 entries of the Type 1 operand stack.
    for (int32_t i = 0; i < 25; ++i) pushes.N(i);
    // None of these charstrings has an endchar, since each is expected to fail before it would get
    // there. In the last one the point moves to 30000 and then to 60000, while 16 bits end at
    // 32767.
    const struct {
        CS cs;
        int32_t error;
        const char* what;
    } cases[] = {
        {pushes, CS_ERR_STACK_OVERFLOW, "25 pushes"},
        {CS().N(0).N(500).Op(HSBW).Op(2), CS_ERR_BAD_OPERATOR, "operator 2"},
        {CS().N(0).N(500).Op(HSBW).N(0).Op(CALLSUBR), CS_ERR_SUBR_DEPTH, "a Subr that calls itself"},
        {CS().N(0).N(500).Op(HSBW).N(1).Op(CALLSUBR), CS_ERR_SUBR_DEPTH, "11-deep callsubr"},
        {CS().N(0).N(500).Op(HSBW).N(99).Op(CALLSUBR), CS_ERR_BAD_SUBR, "a missing Subr"},
        {CS().N(1).N(0).Esc(DIV), CS_ERR_DIVIDE_BY_ZERO, "div by 0"},
        {CS().N(1).N(2).N(3).Esc(HSTEM3), CS_ERR_STACK_UNDERFLOW, "hstem3 with three values"},
        {CS().Op(RLINETO), CS_ERR_STACK_UNDERFLOW, "rlineto on an empty stack"},
        {CS().N(0).N(500).Op(HSBW).N(30000).N(0).Op(RMOVETO).N(30000).N(0).Op(RLINETO), CS_ERR_COORD_RANGE,
         "a coordinate past 16 bits"},
    };
    for (const auto& c : cases) {
        const CsResult r = Interpret(c.cs, &subrs);
        EXPECT_FALSE(r.glyph) << c.what;
        // The exact code matters: a charstring that is refused for another reason would not show
        // that its own limit works.
        EXPECT_EQ(r.error, c.error) << c.what;
    }
    // Ten levels are allowed.
    EXPECT_TRUE(Interpret(CS().N(0).N(500).Op(HSBW).N(3).Op(CALLSUBR).Op(ENDCHAR), &subrs).glyph);
    // endchar in a Subr ends the whole charstring.
    const CsResult r = Interpret(CS().N(0).N(500).Op(HSBW).N(20).Op(CALLSUBR).N(10).N(10).Op(RMOVETO).N(5).N(5).Op(RLINETO), &subrs);
    ASSERT_TRUE(r.glyph);
    // The move and the line stand after the call that ended the charstring, so they leave no
    // nodes.
    EXPECT_EQ(r.glyph->NodeCount(), 0);
}

// Subrs 1..depth, each calling the one below fan times; Subr 0 is the leaf.
Type1Subrs SubrTree(int32_t depth, int32_t fan, const CS& leaf)
{
    Type1Subrs subrs;
    subrs.Set(0, leaf.b);
    // Each level multiplies the calls by fan, so the leaf runs fan to the power of depth times
    // while a Subr stays at a few bytes per call. Nine levels and the leaf make ten nested calls,
    // just within the depth limit, so such a tree is stopped by its work and not by its depth.
    for (int32_t level = 1; level <= depth; ++level) {
        CS call;
        for (int32_t k = 0; k < fan; ++k) call.N(level - 1).Op(CALLSUBR);
        subrs.Set(level, call.Op(RETURN).b);
    }
    return subrs;
}

TEST(Type1CharStrings, SubrTreesStopAtTheWorkBudget)
{
    // Each case is a few hundred bytes: 10^9 steps (minutes of work), or
    // 4^9 = 262,144 contours (gigabytes at sixteen masters).
    const struct {
        // The case owns its Subrs, because the interpreter is given only a pointer to them.
        Type1Subrs subrs;
        int32_t top;
        int32_t error;
        const char* what;
    } cases[] = {
        {SubrTree(9, 10, CS().N(0).N(0).Esc(SETCURRENTPOINT).Op(RETURN)), 9, CS_ERR_TOO_MUCH_WORK, "a tree of 10^9 steps"},
        {SubrTree(9, 4, CS().N(1).N(1).Op(RMOVETO).N(5).N(0).Op(RLINETO).N(-6).N(-1).Op(RLINETO).Op(RETURN)), 9,
         CS_ERR_TOO_MANY_NODES, "a tree of 262,144 contours"},
    };
    for (const auto& c : cases) {
        CCharStringInterpreter in;
        in.SetFont(1, 0, &c.subrs);
        const CS cs = CS().N(0).N(500).Op(HSBW).N(c.top).Op(CALLSUBR).Op(ENDCHAR);
        EXPECT_FALSE(in.Run(cs.b)) << c.what;
        // The leaf of the first tree only sets the current point and makes no nodes, so it runs
        // into the step limit. The second draws at every leaf and reaches the node limit sooner.
        EXPECT_EQ(in.Error(), c.error) << c.what;
        // The work stops at the budget: a small charstring is allowed its
        // own length several times over plus the per-glyph allowance.
        const int64_t length = static_cast<int64_t>(cs.b.size());
        // Holds the budget itself to the formula, so that a huge budget cannot make the next two
        // checks meaningless.
        EXPECT_LE(in.Budget().steps, CCharStringInterpreter::kStepsPerByte * length + CCharStringInterpreter::kStepAllowance);
        // One more than the budget is accepted, for the step that crosses the limit and is counted
        // before the run stops.
        EXPECT_LE(in.Work().steps, in.Budget().steps + 1) << c.what;
        EXPECT_LE(in.Work().nodes, in.Budget().nodes + 1) << c.what;
    }

    // Thousands of different hints, each compared with all before it.
    CS hints;
    hints.N(0).N(500).Op(HSBW);
    // The starts run from -10000 to 9999, so no two hints are the same. Comparing each with all
    // before it comes to about 200 million comparisons from only three steps per hint, so the
    // comparisons have to count as work too.
    for (int32_t i = 0; i < 20000; ++i) hints.N(i - 10000).N(20).Op(HSTEM);
    CCharStringInterpreter stems;
    stems.SetFont(1, 0, nullptr);
    EXPECT_FALSE(stems.Run(hints.b));
    EXPECT_EQ(stems.Error(), CS_ERR_TOO_MUCH_WORK);

    // Glyph after glyph calling a smaller tree each succeed until the font's
    // allowance is spent; then they fail, and the whole font's work stays
    // within the font's allowance.
    const Type1Subrs tree = SubrTree(4, 8, CS().Op(RETURN));  // 4,681 calls: about 14,000 steps
    // One interpreter serves all the glyphs, and SetFont is not called between them, because the
    // font's allowance is meant to run down from glyph to glyph.
    CCharStringInterpreter in;
    in.SetFont(1, 0, &tree);
    const CS cs = CS().N(0).N(500).Op(HSBW).N(4).Op(CALLSUBR).Op(ENDCHAR);
    int64_t steps = 0;
    int32_t read = 0, failed = 0;
    for (int32_t glyph = 0; glyph < 1000; ++glyph) {
        if (in.Run(cs.b))
            ++read;
        else if (in.Error() == CS_ERR_TOO_MUCH_WORK)
            ++failed;
        // Work covers the last run alone, so the font's total is added up here.
        steps += in.Work().steps;
    }
    // With the next check this allows 251 to 349 successful glyphs, which at about 14,000 steps
    // each is some 3.5 to 4.9 million steps before the font's allowance runs out.
    EXPECT_GT(read, 250);
    EXPECT_GT(failed, 650);
    EXPECT_EQ(read + failed, 1000);
    // The margin over the font's allowance is one glyph's allowance, plus for each of the 1000
    // runs the steps its own bytes pay for and the one that crosses the limit.
    EXPECT_LE(steps, CCharStringInterpreter::kFontStepAllowance + CCharStringInterpreter::kStepAllowance +
                         1000 * (CCharStringInterpreter::kStepsPerByte * static_cast<int64_t>(cs.b.size()) + 1));
    // A new font starts afresh.
    in.SetFont(1, 0, &tree);
    EXPECT_TRUE(in.Run(cs.b));
}

TEST(Type1CharStrings, TwoHundredThousandContoursReadInLinearWork)
{
    // Written out in the charstring itself (1.8 MB): every step is paid for
    // by its bytes, so the glyph reads whole, one step per number and
    // operator and one node per move, line and curve.
    constexpr int32_t contours = 200000;
    CS cs;
    cs.N(0).N(500).Op(HSBW);
    // The three moves of a contour add up to zero, 1 + 5 - 6 across and 1 + 0 - 1 up. The point
    // therefore ends where it began, and 200,000 contours never come near the limit of the
    // coordinates.
    for (int32_t i = 0; i < contours; ++i) cs.N(1).N(1).Op(RMOVETO).N(5).N(0).Op(RLINETO).N(-6).N(-1).Op(RLINETO);
    // A move after a move replaces it, and a last move that starts nothing goes.
    cs.N(3).N(3).Op(RMOVETO).N(-3).N(-3).Op(RMOVETO).N(1).N(1).Op(RLINETO).N(7).N(7).Op(RMOVETO).Op(ENDCHAR);
    CCharStringInterpreter in;
    in.SetFont(1, 0, nullptr);
    const std::unique_ptr<CGlyph> g = in.Run(cs.b);
    ASSERT_TRUE(g) << in.Error();
    // Three nodes per contour, then one move and one line from the tail.
    ASSERT_EQ(g->NodeCount(), 3 * contours + 2);
    // The replaced move and the dropped one do not remain in the count, so it agrees with the
    // nodes in the glyph.
    EXPECT_EQ(in.Work().nodes, 3 * contours + 2);
    // hsbw with its numbers takes 3 steps and a contour 9. The tail has four operators with two
    // numbers each and an endchar, which makes 13.
    EXPECT_EQ(in.Work().steps, 3 + 9 * int64_t{contours} + 13);
    g->BuildIndex();
    // The last contour's three nodes, from its move to (1, 1) back to (0, 0).
    EXPECT_EQ(g->NodeAt(3 * contours - 3)->Type(), NODE_MOVE);
    EXPECT_EQ(g->NodeAt(3 * contours - 3)->Points()[0], ShortPoint(1, 1));
    EXPECT_EQ(g->NodeAt(3 * contours - 1)->Points()[0], ShortPoint(0, 0));
    EXPECT_EQ(g->NodeAt(3 * contours)->Type(), NODE_MOVE);
    // The moves 3 3 and -3 -3 cancel out, and both still count towards the position although a
    // single node is left.
    EXPECT_EQ(g->NodeAt(3 * contours)->Points()[0], ShortPoint(0, 0));
    EXPECT_EQ(g->NodeAt(3 * contours + 1)->Points()[0], ShortPoint(1, 1));
    // However large the glyph has become, no more than one growth step of its memory may be
    // unused.
    EXPECT_LE(g->Capacity() - g->Used(), g->GrowthStep());

    // A hint replacement after a move counts the move that is still to come.
    const CS replaced = CS().N(0).N(500).Op(HSBW).N(10).N(20).Op(HSTEM).N(0).N(0).Op(RMOVETO).N(4).N(1).N(3).Esc(CALLOTHERSUBR)
                            .Esc(POP).Op(CALLSUBR).N(5).N(5).Op(RLINETO).Op(ENDCHAR);
    Type1Subrs subrs;
    // The charstring passes 4 through othersubr 3 and gets it back with pop, so callsubr runs this
    // Subr and its hint starts a new group.
    subrs.Set(4, CS().N(30).N(20).Op(HSTEM).Op(RETURN).b);
    in.SetFont(1, 0, &subrs);
    const std::unique_ptr<CGlyph> r = in.Run(replaced.b);
    ASSERT_TRUE(r && r->Hints()) << in.Error();
    const auto& table = r->Hints()->Replacement();
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Row(1)->kind, HINT_REPL_GROUP);
    // One node, the move, comes before the new hints. Without counting it the value would be 0 and
    // they would already apply at the move.
    EXPECT_EQ(table.Row(1)->value, 1);
}

// --- Whole fonts built in the test ---------------------------------------

// A clear-text font program (no eexec) with the given Private additions
// and CharStrings entries ("/name <charstring bytes>").
std::vector<uint8_t> TextFont(const std::string& fontDict, const std::vector<std::pair<std::string, CS>>& glyphs,
                              const std::string& charStringsHeader = "")
{
    // lenIV is 0 because the CS bytes have no lead bytes. Lines end in a carriage return, and
    // fontDict has to end its own lines, as Private follows it directly.
    std::string s = "%!PS-AdobeFont-1.0: Test\r/FontName /Test def\r" + fontDict +
                    "/Private 8 dict dup begin\r/RD{string currentfile exch readstring pop}executeonly def\r"
                    "/ND{noaccess def}executeonly def\r/lenIV 0 def\r/Subrs 0 array\r";
    // A test can pass a header of its own to state a glyph count that does not match the entries.
    s += charStringsHeader.empty() ? "/CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\r" : charStringsHeader;
    for (const auto& [name, cs] : glyphs) {
        // A copy, because the encryption changes the bytes in place and the caller's charstring
        // may be used in another font.
        std::vector<uint8_t> bytes = cs.b;
        // Set anew for each glyph, since every charstring is encrypted on its own and starts from
        // the same key.
        uint16_t key = kType1CharStringKey;
        Type1Encrypt(bytes, key);
        // A single space follows RD, and after it exactly the stated number of bytes is read. The
        // encrypted bytes may therefore look like spaces, line ends or names.
        s += "/" + name + " " + std::to_string(bytes.size()) + " RD ";
        s.append(bytes.begin(), bytes.end());
        s += " ND\r";
    }
    s += "end\rend\r";
    return Bytes(s);
}

TEST(Type1Fonts, SeacBuildsComponentsAndRefusesItself)
{
    const CS square = CS().N(20).N(600).Op(HSBW).N(0).N(0).Op(RMOVETO).N(100).N(0).Op(RLINETO).N(0).N(100).Op(RLINETO).Op(ENDCHAR);
    const CS acute = CS().N(30).N(300).Op(HSBW).N(0).N(500).Op(RMOVETO).N(50).N(50).Op(RLINETO).N(10).N(0).Op(RLINETO).Op(ENDCHAR);
    // Aacute: asb 40, adx 100, ady 180, A (65) and acute (194).
    const CS aacute = CS().N(25).N(650).Op(HSBW).N(40).N(100).N(180).N(65).N(194).Esc(SEAC);
    // Names code 65, its own letter A, as the base.
    const CS self = CS().N(0).N(600).Op(HSBW).N(0).N(0).N(0).N(65).N(194).Esc(SEAC);
    CType1Reader reader;
    CFontObject font;
    ASSERT_TRUE(reader.Load(TextFont("", {{"A", square}, {"acute", acute}, {"Aacute", aacute}})));
    ASSERT_EQ(reader.ReadFont(font, nullptr), 1) << reader.Failure().Message();
    const CGlyph* g = font.FindGlyph("Aacute");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->ComponentCount(), 2);
    // Components refer to glyphs by their position in the font, and A and acute are the first two
    // entries.
    EXPECT_EQ(g->Components()->Row(0)->glyphIndex, 0);
    EXPECT_EQ(g->Components()->Row(1)->glyphIndex, 1);
    // adx + sbx of the seac glyph - asb = 100 + 25 - 40.
    EXPECT_EQ(g->Components()->Row(1)->offsets[0], ShortPoint(85, 180));
    // The width comes from the hsbw of the seac glyph, not from the 600 of its base.
    EXPECT_EQ(g->Advance(0).x, 650);

    // A seac naming itself (A built from A) is refused and reported.
    CType1Reader again;
    CFontObject other;
    ASSERT_TRUE(again.Load(TextFont("", {{"A", self}, {"acute", acute}})));
    // A glyph that fails does not fail the font: the read succeeds, the glyph stays without
    // components and is named in the report.
    ASSERT_EQ(again.ReadFont(other, nullptr), 1);
    EXPECT_EQ(other.FindGlyph("A")->ComponentCount(), 0);
    ASSERT_EQ(again.FailedGlyphs().size(), 1u);
    EXPECT_NE(again.FailedGlyphsMessage().find("'A'"), std::string::npos) << again.FailedGlyphsMessage();
}

TEST(Type1Fonts, EncodingKeepsANameAtTwoCodes)
{
    const CS empty = CS().N(0).N(500).Op(HSBW).Op(ENDCHAR);
    CType1Reader reader;
    CFontObject font;
    // The loop first fills all the codes with .notdef. Code 66 is then given .notdef once more by
    // name, beside the two codes for A.
    ASSERT_TRUE(reader.Load(TextFont("/Encoding 256 array\r0 1 255 {1 index exch /.notdef put} for\r"
                                     "dup 65 /A put\rdup 97 /A put\rdup 66 /.notdef put\rreadonly def\r",
                                     {{"A", empty}})));
    ASSERT_EQ(reader.ReadFont(font, nullptr), 1) << reader.Failure().Message();
    EXPECT_EQ(font.encodingKind, 0);
    ASSERT_TRUE(font.ownEncoding);
    EXPECT_STREQ(font.ownEncoding->NameAt(65), "A");
    EXPECT_STREQ(font.ownEncoding->NameAt(97), "A");
    // An unused code gets a name made from its number in four digits, so that it can be told from
    // other unused codes.
    EXPECT_STREQ(font.ownEncoding->NameAt(66), ".0066");
    EXPECT_STREQ(font.encoding->NameAt(66), ".0066");

    CType1Reader bad;
    CFontObject other;
    ASSERT_TRUE(bad.Load(TextFont("/Encoding 256 array\rdup 300 /A put\rreadonly def\r", {{"A", empty}})));
    // Codes end at 255. One outside the array makes the whole font fail, unlike a single bad
    // glyph.
    EXPECT_EQ(bad.ReadFont(other, nullptr), 0);
    EXPECT_EQ(bad.Status(), T1READ_BAD_ENCODING_CODE);
}

TEST(Type1Fonts, HostileFontsFail)
{
    const CS empty = CS().N(0).N(500).Op(HSBW).Op(ENDCHAR);
    const struct {
        std::vector<uint8_t> bytes;
        const char* what;
    } cases[] = {
        {TextFont("", {{"A", empty}}, "/CharStrings 2000000000 dict dup begin\r"), "a huge glyph count"},
        {TextFont("", {{"A", empty}}, "/CharStrings -4 dict dup begin\r"), "a negative glyph count"},
        {Bytes("%!PS\r/Private 1 dict dup begin /lenIV 0 def /Subrs 1 array dup 0 -5 RD xx NP\r"), "a negative Subr length"},
        {Bytes("%!PS\r/Private 1 dict dup begin /Subrs 99999999 array\r"), "a huge Subrs count"},
        {Bytes("%!PS\r/CharStrings 1 dict dup begin /A -5 RD \r"), "a negative charstring length"},
        {Bytes("%!PS\r/FontMatrix [0 0 0 1e-300 0 0] def\r/FontName /X def\r"), "no CharStrings at all"},
        {Bytes("%!PS\r/BlendDesignPositions [[0][0.5][1]] def\r"), "an intermediate master"},
        {Bytes("%!PS\r/BlendDesignMap [[[0 0][1 1]]] def\r"), "a design map before the positions"},
    };
    for (const auto& c : cases) {
        CType1Reader reader;
        CFontObject font;
        // Loading has to succeed, so that the refusal is known to come from ReadFont.
        ASSERT_TRUE(reader.Load(c.bytes)) << c.what;
        EXPECT_EQ(reader.ReadFont(font, nullptr), 0) << c.what;
        EXPECT_FALSE(reader.Failure().Message().empty()) << c.what;
        // A refused font must leave the default units behind. With the 1e-300 matrix the inverse
        // would be 1e300, far more than an integer holds.
        EXPECT_EQ(font.fontInfo.unitsPerEm, 1000) << c.what;
    }
}

TEST(Type1Fonts, TruncatedFontsFail)
{
    std::string missing;
    for (const std::string& path : {kLmr10, kNimbusSans}) {
        if (!fs::exists(path)) {
            // A font that is not installed is noted and passed over, so the other one is still
            // tested before the skip is reported.
            missing += " " + path;
            continue;
        }
        const std::vector<uint8_t> whole = ReadFileBytes(path);
        // Stops at fifteen sixteenths, since sixteen would be the complete font, which does read.
        for (int32_t k = 1; k < 16; ++k) {
            // Multiplies before dividing, so that the cut falls at the right fraction and not at a
            // multiple of a rounded sixteenth.
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * k / 16));
            CType1Reader reader;
            CFontObject font;
            const bool loaded = static_cast<bool>(reader.Load(std::move(cut)));
            // The cut may be noticed while loading or only while reading, so either counts as the
            // failure.
            EXPECT_FALSE(loaded && reader.ReadFont(font, nullptr) == 1) << path << " cut at " << k << "/16";
            EXPECT_FALSE(reader.Failure().Message().empty());
        }
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing;
}

class CancelAt : public ProgressCallback {
public:
    int32_t SetRange(int32_t, int32_t) override { return 0; }
    // Lets the read go on until the reported position reaches 20480, so the cancel comes in the
    // middle of the work and not at its first report.
    int32_t SetPosition(int32_t position) override { return position >= 20480 ? kProgressCancel : 0; }
};

TEST(Type1Fonts, CancelStopsTheRead)
{
    if (!fs::exists(kLmr10)) GTEST_SKIP() << "needs lmodern";
    CType1Reader reader;
    CFontObject font;
    CancelAt cancel;
    ASSERT_TRUE(reader.Open(kLmr10));
    // A cancelled read returns 0 just as a failed one does, and only the status tells them apart.
    EXPECT_EQ(reader.ReadFont(font, &cancel), 0);
    EXPECT_EQ(reader.Status(), T1READ_CANCELLED);
    // The glyph count shows that the read really ended early and did not merely report the cancel
    // after finishing.
    EXPECT_LT(font.GlyphCount(), 822);
}

}  // namespace
}  // namespace morvane
