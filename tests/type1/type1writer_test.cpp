// Type 1 writing: real fonts saved as PFB and PFA read back the same (our
// reader, fontTools, t1disasm) and render the same in Ghostscript; the
// file layout; strings, matrix, seac, very large glyphs and failed saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <fstream>
#include <sstream>

#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"
#include "type1_helpers.h"

namespace morvane {
namespace {

using namespace t1test;

// Failed checks here are recorded without stopping the test, so the caller gets a font even when
// the file could not be opened or read, perhaps an empty one. Glyphs that failed are checked apart
// from the return value of ReadFont.
std::unique_ptr<CFontObject> Read(const std::string& path)
{
    CType1Reader reader;
    auto font = std::make_unique<CFontObject>();
    EXPECT_TRUE(reader.Open(path)) << reader.Failure().Message();
    EXPECT_EQ(reader.ReadFont(*font, nullptr), 1) << path << ": " << reader.Failure().Message();
    EXPECT_TRUE(reader.FailedGlyphs().empty()) << reader.FailedGlyphsMessage();
    return font;
}

// The creation date is fixed so that the text of the saved file does not depend on the clock. The
// bytes come from the writer, not from reading the path again; tests that need the file on disk
// pass the path to Read. A failed save is recorded but does not stop the caller.
std::vector<uint8_t> Save(CFontObject& font, const std::string& path, bool pfa)
{
    CType1Writer writer(path, pfa);
    writer.SetCreationDate("Thu Dec 17 00:00:00 2026");
    EXPECT_EQ(writer.WriteFont(font, nullptr), 1) << writer.Failure().Message();
    return writer.FileBytes();
}

// A glyph as lines: advance, nodes, components, and each hint group as a
// sorted list of bands (the hints of a group may come back in another order
// when three of them are written as hstem3 or vstem3).
std::vector<std::string> GlyphLines(const CFontObject& font, const CGlyph& g)
{
    std::vector<std::string> lines;
    // Only master 0 is compared, here and in the component offsets below.
    lines.push_back("W " + std::to_string(g.Advance(0).x));
    for (int32_t i = 0; i < g.NodeCount(); ++i) {
        const OutlineNode* n = g.NodeAt(i);
        std::string l = std::to_string(n->Type());
        for (int32_t j = 0; j < n->PointCount(); ++j) l += " " + std::to_string(n->Points()[j].x) + "," + std::to_string(n->Points()[j].y);
        lines.push_back(l);
    }
    for (int32_t c = 0; c < g.ComponentCount(); ++c) {
        const CGlyphComponent& comp = *g.Components()->Row(c);
        // The component is listed by glyph name, not by index: a save can add a .notdef, so the
        // same glyph may have another index in the font read back.
        lines.push_back(std::string("K ") + font.GlyphAt(comp.glyphIndex)->Name() + " " + std::to_string(comp.offsets[0].x) + "," +
                        std::to_string(comp.offsets[0].y));
    }
    const CHintSet* hints = g.Hints();
    // A glyph without a hint set ends here with no heading, while an empty hint set still adds the
    // line "hints". The two therefore compare as different.
    if (!hints) return lines;
    // Writes a hint as its lower and upper edge, so that the direction of the width does not
    // matter: position 20 with width -20 and position 0 with width 20 both give "0 20". The casts
    // bring the sum back to int16_t, since std::min and std::max need two arguments of one type.
    auto band = [&](int32_t axis, int32_t i) {
        const HintPair p = hints->Hints(axis).Row(i)[0];
        return std::string(axis == HINT_AXIS_H ? "H " : "V ") + std::to_string(std::min(p.position, static_cast<int16_t>(p.position + p.width))) +
               " " + std::to_string(std::max(p.position, static_cast<int16_t>(p.position + p.width)));
    };
    std::vector<std::string> group;
    // Closes one group: the heading goes out first, then its bands, sorted and without repeats.
    // The sort must come first because std::unique only drops neighbours. Clearing the group keeps
    // its bands out of the next one, so order is ignored within a group but still counts between
    // groups.
    auto flush = [&](const std::string& head) {
        std::sort(group.begin(), group.end());
        group.erase(std::unique(group.begin(), group.end()), group.end());
        lines.push_back(head);
        lines.insert(lines.end(), group.begin(), group.end());
        group.clear();
    };
    const auto& table = hints->Replacement();
    // Without replacement entries all hints form a single group, horizontal and vertical together.
    if (table.Count() == 0) {
        for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V})
            for (int32_t i = 0; i < hints->Hints(axis).Count(); ++i) group.push_back(band(axis, i));
        flush("hints");
        return lines;
    }
    // The heading belongs to the group being collected, so it is written only when the next group
    // starts. The entries H 0, GROUP 4, V 1 give "initial", the band of horizontal hint 0, "R 4",
    // then the band of vertical hint 1.
    std::string head = "initial";
    for (int32_t i = 0; i < table.Count(); ++i) {
        const HintReplacementEntry& e = *table.Row(i);
        if (e.kind == HINT_REPL_GROUP) {
            flush(head);
            head = "R " + std::to_string(e.value);
        } else {
            // For a hint entry the value is a row in the hint table of its axis. Listing the band
            // instead of the row keeps the comparison free of how the hints are numbered.
            group.push_back(band(e.kind == HINT_REPL_H ? HINT_AXIS_H : HINT_AXIS_V, e.value));
        }
    }
    // No group entry follows the last group, so it has to be written here or its hints would drop
    // out of the comparison.
    flush(head);
    return lines;
}

// Goes through the glyphs of the first font and finds each by name in the second, so glyph order
// is not compared. A glyph that only the second font has goes unnoticed; this lets the writer add
// a .notdef, and a caller that cares must compare the counts itself.
void ExpectSameGlyphs(const CFontObject& a, const CFontObject& b)
{
    int32_t differing = 0;
    for (int32_t i = 0; i < a.GlyphCount(); ++i) {
        const CGlyph* g = a.GlyphAt(i);
        const CGlyph* h = b.FindGlyph(g->Name());
        if (!h) {
            ADD_FAILURE() << "glyph " << g->Name() << " is missing after the save";
            continue;
        }
        const auto la = GlyphLines(a, *g), lb = GlyphLines(b, *h);
        // The counter goes up for each differing glyph, but only the first three are printed in
        // full. With five differing glyphs the log has three dumps and the last check reports 5.
        // Missing glyphs are not in this count, as each has already failed by itself.
        if (la != lb && differing++ < 3) {
            std::string sa, sb;
            for (const auto& l : la) sa += l + "\n";
            for (const auto& l : lb) sb += l + "\n";
            ADD_FAILURE() << "glyph " << g->Name() << "\nbefore:\n" << sa << "after:\n" << sb;
        }
    }
    EXPECT_EQ(differing, 0);
}

// Renders every glyph of a font file with Ghostscript into a PBM image (one
// cell per glyph, in the order given) and returns the image bytes.
std::string Render(const std::string& fontFile, const std::string& fontName, const std::vector<std::string>& names,
                   const std::string& out)
{
    // The font is loaded from the file and then looked up by name, so fontName must be the name
    // defined inside that file. The array opened here collects the glyph names for the loop that
    // follows.
    std::string ps = "(" + fontFile + ") (r) file .loadfont\n/" + fontName + " findfont 100 scalefont setfont\n/i 0 def\n[";
    for (const auto& n : names) ps += " /" + n;
    // Lays out 20 cells to a row, 120 units apart, going down from y 5500. Glyph 45 is in column 5
    // of row 2, at x 5 * 120 + 20 = 620 and y 5500 - 2 * 120 = 5260. The name that forall pushes
    // stays below the coordinates until moveto has used them, then glyphshow takes it.
    ps += " ] { i 20 mod 120 mul 20 add  5500 i 20 idiv 120 mul sub moveto glyphshow /i i 1 add def } forall showpage\n";
    const std::string script = out + ".ps";
    {
        // The inner block closes the stream, so the whole script is on disk before Ghostscript
        // opens it.
        std::ofstream f(script);
        f << ps;
    }
    bool ok = false;
    // At 72 dpi one PostScript unit is one pixel, so the page of 2420 by 5600 pixels matches the
    // cells: 20 columns of 120 plus the margin of 20. NOSAFER lets the script open the font file
    // by its path.
    RunCommand("gs -q -dNOSAFER -dBATCH -dNOPAUSE -sDEVICE=pbmraw -r72 -g2420x5600 -sOutputFile=" + Quote(out) + " " + Quote(script) +
                   " 2>&1",
               ok);
    EXPECT_TRUE(ok) << "Ghostscript failed on " << fontFile;
    const std::vector<uint8_t> bytes = ReadFileBytes(out);
    return std::string(bytes.begin(), bytes.end());
}

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, SavedFontsReadBackAndRenderTheSame)
{
    const std::string path = GetParam();
    if (!fs::exists(path)) GTEST_SKIP() << path << " is not installed";
    ScratchFolder scratch;
    std::unique_ptr<CFontObject> font = Read(path);
    const std::string pfb = scratch.File("saved.pfb"), pfa = scratch.File("saved.pfa");
    Save(*font, pfb, false);
    Save(*font, pfa, true);
    for (const std::string& saved : {pfb, pfa}) {
        SCOPED_TRACE(saved);
        std::unique_ptr<CFontObject> back = Read(saved);
        // The saved font must have a .notdef, so one glyph more is expected when the source has
        // none. This count also catches extra glyphs, which ExpectSameGlyphs does not see.
        EXPECT_EQ(back->GlyphCount(), font->GlyphCount() + (font->FindGlyph(".notdef") ? 0 : 1));
        ExpectSameGlyphs(*font, *back);
        EXPECT_EQ(back->fontInfo.unitsPerEm, font->fontInfo.unitsPerEm);
        EXPECT_EQ(back->fontInfo.blueValuesCount, font->fontInfo.blueValuesCount);
        EXPECT_STREQ(back->fontInfo.copyright.Get(), font->fontInfo.copyright.Get());
    }
    bool ok = false;
    // Tools that are not installed are gathered here and reported at the end. Skipping at once
    // would leave out the checks that the other tools can still do.
    std::string missing;
    if (HaveT1Utils()) {
        RunCommand("t1disasm " + Quote(pfb) + " > /dev/null", ok);
        EXPECT_TRUE(ok) << "t1disasm refuses the saved PFB";
    } else {
        missing += " t1utils";
    }
    if (HaveFontTools()) {
        RunCommand("/usr/bin/python3 " + Quote(kOracle) + " glyphs " + Quote(pfa) + " > /dev/null", ok);
        EXPECT_TRUE(ok) << "fontTools refuses the saved PFA";
    } else {
        missing += " python3-fonttools";
    }
    if (!HaveCommand("command -v gs")) {
        missing += " ghostscript";
    } else {
        std::vector<std::string> names;
        // Both renderings use this one list, so a glyph falls in the same cell of both pages even
        // if the saved font stores its glyphs in another order.
        for (int32_t i = 0; i < font->GlyphCount(); ++i) names.emplace_back(font->GlyphAt(i)->Name());
        // One page holds 900 glyphs: all of these fonts.
        ASSERT_LE(names.size(), 900u);
        const std::string fontName = font->fontInfo.fontName.Get();
        // The same font name is used for both files, which works only because the save keeps the
        // name. Each call starts its own Ghostscript, so the two fonts cannot be mixed up.
        const std::string before = Render(path, fontName, names, scratch.File("before.pbm"));
        const std::string after = Render(pfb, fontName, names, scratch.File("after.pbm"));
        // This must stop the test, because the count below starts 20 bytes into the image and
        // would begin past the end of an empty one.
        ASSERT_GT(before.size(), 1000u);
        // The page shows the glyphs: a good share of its bytes hold ink.
        EXPECT_GT(std::count_if(before.begin() + 20, before.end(), [](char c) { return c != 0; }), 10000);
        // Comparing inside EXPECT_TRUE keeps the two images, about 1.7 million bytes each, out of
        // the failure message.
        EXPECT_TRUE(before == after) << "Ghostscript renders the saved font differently";
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing << "; their checks were left out";
}

INSTANTIATE_TEST_SUITE_P(Fonts, RoundTrip,
                         ::testing::Values("/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb",
                                           "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1",
                                           "/usr/share/fonts/X11/Type1/c0648bt_.pfb"),
                         [](const auto& param) {
                             // GoogleTest accepts only letters, digits and underscores in the name
                             // of a parameter case, so "NimbusSans-Regular" becomes
                             // "NimbusSans_Regular".
                             std::string s = fs::path(param.param).stem().string();
                             for (char& c : s)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return s;
                         });

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// A small font of the model: a square "A", an accent, "Aacute" as two
// components, and whatever a test adds.
std::unique_ptr<CFontObject> SmallFont()
{
    auto font = std::make_unique<CFontObject>();
    AssignString(font->fontInfo.fontName, "Small");
    // Adds a glyph whose outline is one move followed by lines, and returns its index in the font.
    // An empty point list gives a glyph without nodes, which is how the composite starts.
    auto add = [&](const char* name, std::initializer_list<std::pair<int16_t, int16_t>> points, int16_t width) {
        auto g = std::make_unique<CGlyph>(1);
        g->SetName(name);
        NodeBuffer b;
        bool first = true;
        for (auto [x, y] : points) {
            OutlineNode* n = b.Set(first ? NODE_MOVE : NODE_LINE, 1);
            n->Points()[0] = ShortPoint(x, y);
            g->AppendNode(n);
            first = false;
        }
        g->SetAdvance(0, ShortPoint(width, 0));
        return font->glyphs.Append(std::move(g));
    };
    // The indices are 0 for "A", 1 for "acute" and 2 for "Aacute". Tests reach the composite by
    // index 2, so a new glyph must go after these three.
    const int32_t a = add("A", {{50, 0}, {550, 0}, {550, 600}, {50, 600}}, 600);
    const int32_t acute = add("acute", {{20, 650}, {120, 750}, {140, 730}}, 300);
    const int32_t composite = add("Aacute", {}, 600);
    CGlyphComponent base, accent;
    base.glyphIndex = a;
    accent.glyphIndex = acute;
    accent.offsets[0] = ShortPoint(200, 40);
    // The base has to be row 0 and the accent row 1: tests read the components by row.
    font->GlyphAt(composite)->EnsureComponents().Append(&base, 1);
    font->GlyphAt(composite)->EnsureComponents().Append(&accent, 1);
    return font;
}

// One segment of a PFB file: type 1 is text, 2 is binary and 3 is the end mark. The length leaves
// out the six header bytes.
struct Segment {
    uint8_t type;
    size_t length;
};

// Walks the PFB from header to header without looking at the data between them. It stops at the
// end mark or at a byte that is not the 0x80 marker.
std::vector<Segment> Segments(const std::vector<uint8_t>& file)
{
    std::vector<Segment> s;
    size_t at = 0;
    while (at + 2 <= file.size() && file[at] == 0x80) {
        // The end mark is two bytes with no length field, so it is handled before the length is
        // read.
        if (file[at + 1] == 3) {
            s.push_back({3, 0});
            at += 2;
            break;
        }
        // The length is stored with its lowest byte first: 14 02 00 00 in hex is 2 * 256 + 20 =
        // 532.
        const size_t n = file[at + 2] | file[at + 3] << 8 | file[at + 4] << 16 | static_cast<size_t>(file[at + 5]) << 24;
        s.push_back({file[at + 1], n});
        at += 6 + n;
    }
    // Fails when bytes follow the end mark, when a segment claims more than the file holds, or
    // when the walk met something other than a segment.
    EXPECT_EQ(at, file.size());
    return s;
}

TEST(Type1Writer, FileLayout)
{
    ScratchFolder scratch;
    std::unique_ptr<CFontObject> font = SmallFont();
    const std::vector<uint8_t> pfb = Save(*font, scratch.File("small.pfb"), false);
    const std::vector<Segment> segments = Segments(pfb);
    ASSERT_EQ(segments.size(), 4u);
    EXPECT_EQ(segments[0].type, 1);
    EXPECT_EQ(segments[1].type, 2);
    EXPECT_EQ(segments[2].type, 1);
    // The trailer is 512 zeros in eight lines of 64 with a line end each, then "cleartomark" with
    // its line end: 8 * 65 + 12 = 532 bytes.
    EXPECT_EQ(segments[2].length, 8u * 65 + 12);
    EXPECT_EQ(segments[3].type, 3);
    // The text begins after the six bytes of the first segment header.
    const std::string clear(pfb.begin() + 6, pfb.begin() + 6 + static_cast<std::ptrdiff_t>(segments[0].length));
    // The header line names the version the FontInfo has (the default one
    // for a font without a version).
    EXPECT_EQ(clear.rfind("%!PS-AdobeFont-1.0: Small 001.001\r", 0), 0u) << clear.substr(0, 40);
    EXPECT_NE(clear.find("/version (001.001) readonly def\r"), std::string::npos);
    EXPECT_NE(clear.find("/FontMatrix [ 0.00100 0 0 0.00100 0 0 ] readonly def\r"), std::string::npos);
    // SmallFont sets only the font name, so the full name is expected to follow it and the weight
    // to get a default.
    EXPECT_NE(clear.find("/FullName (Small) readonly def\r"), std::string::npos);
    EXPECT_NE(clear.find("/Weight (Roman) readonly def\r"), std::string::npos);

    const std::vector<uint8_t> pfa = Save(*font, scratch.File("small.pfa"), true);
    std::string text(pfa.begin(), pfa.end());
    // 18 is the length of the text searched for, its carriage return included, so this is the
    // first hex digit. The encrypted part runs up to the first 64 zeros, which open the trailer.
    const size_t start = text.find("currentfile eexec\r") + 18;
    const size_t end = text.find(std::string(64, '0'));
    ASSERT_LT(start, end);
    std::istringstream lines(text.substr(start, end - start));
    std::string line;
    size_t count = 0, hexDigits = 0;
    std::vector<std::string> all;
    while (std::getline(lines, line, '\r')) all.push_back(line);
    for (size_t i = 0; i < all.size(); ++i) {
        for (char c : all[i]) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(c)));
        // Only the last line may be shorter than 72 digits.
        if (i + 1 < all.size()) {
            EXPECT_EQ(all[i].size(), 72u);
        }
        hexDigits += all[i].size();
        ++count;
    }
    EXPECT_GT(count, 5u);
    // Two hex digits make one byte, so half the digits must equal the length of the binary segment
    // in the PFB.
    EXPECT_EQ(hexDigits / 2, segments[1].length);  // the same encrypted part
    // The saved font has a .notdef, and reads back.
    CType1Reader reader;
    CFontObject back;
    ASSERT_TRUE(reader.Load(pfa));
    ASSERT_EQ(reader.ReadFont(back, nullptr), 1) << reader.Failure().Message();
    EXPECT_NE(back.FindGlyph(".notdef"), nullptr);
}

TEST(Type1Writer, MatrixNoticeAndSeac)
{
    ScratchFolder scratch;
    std::unique_ptr<CFontObject> font = SmallFont();
    font->fontInfo.unitsPerEm = 2048;
    // Parentheses and the backslash have a meaning inside PostScript strings, and 0xa9 lies
    // outside ASCII; all must come back unchanged. The space after \xa9 also ends the hex escape
    // in the C++ literal.
    const std::string notice = "Copyright (c) \\ 2026 \xa9 Small";
    AssignString(font->fontInfo.copyright, notice.c_str());
    // A composite whose base is offset cannot be seac: it is decomposed.
    auto shifted = std::make_unique<CGlyph>(1);
    shifted->SetName("Agrave");
    // Copies the two component rows of "Aacute", so that the new glyph differs from it only in the
    // offset of the base.
    CGlyphComponent base = *font->GlyphAt(2)->Components()->Row(0), accent = *font->GlyphAt(2)->Components()->Row(1);
    base.offsets[0] = ShortPoint(10, 0);
    shifted->EnsureComponents().Append(&base, 1);
    shifted->EnsureComponents().Append(&accent, 1);
    shifted->SetAdvance(0, ShortPoint(600, 0));
    font->glyphs.Append(std::move(shifted));

    const std::string path = scratch.File("small.pfb");
    Save(*font, path, false);
    std::unique_ptr<CFontObject> back = Read(path);
    EXPECT_EQ(back->fontInfo.unitsPerEm, 2048);
    EXPECT_EQ(std::string(back->fontInfo.copyright.Get()), notice);
    const CGlyph* aacute = back->FindGlyph("Aacute");
    ASSERT_TRUE(aacute);
    ASSERT_EQ(aacute->ComponentCount(), 2);
    EXPECT_EQ(aacute->Components()->Row(1)->offsets[0], ShortPoint(200, 40));
    const CGlyph* agrave = back->FindGlyph("Agrave");
    ASSERT_TRUE(agrave);
    EXPECT_EQ(agrave->ComponentCount(), 0);
    // Four nodes of "A" and three of "acute". The first point of "A", (50, 0), has moved by the
    // base offset (10, 0) to (60, 0).
    ASSERT_EQ(agrave->NodeCount(), 7);
    EXPECT_EQ(agrave->NodeAt(0)->Points()[0], ShortPoint(60, 0));

    std::string missing;
    if (!HaveFontTools()) {
        missing += " python3-fonttools";
    } else {
        bool ok = false;
        const std::string out = RunCommand("/usr/bin/python3 " + Quote(kOracle) + " font " + Quote(path), ok);
        ASSERT_TRUE(ok);
        std::string hex;
        // The notice is compared in hex, as the script prints it. The loop variable is unsigned
        // because 0xa9 in a signed char would be negative, and the shift would then give a
        // negative index into the digits.
        for (unsigned char c : notice) {
            static const char* d = "0123456789abcdef";
            hex += d[c >> 4];
            hex += d[c & 15];
        }
        EXPECT_NE(out.find("Notice " + hex + "\n"), std::string::npos) << out;
        // This is 1 / 2048 written out in full; a matrix rounded to five decimals would not give
        // back 2048 units.
        EXPECT_NE(out.find("FontMatrix 0.00048828125 0 0 0.00048828125 0 0"), std::string::npos) << out;
    }
    if (HaveT1Utils()) {
        bool ok = false;
        const std::string text = RunCommand("t1disasm " + Quote(path), ok);
        ASSERT_TRUE(ok);
        // seac names its parts by StandardEncoding code: 65 is "A" and 194 is "acute".
        EXPECT_NE(text.find("65 194 seac"), std::string::npos);
    } else {
        missing += " t1utils";
    }
    if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing << "; their checks were left out";
}

TEST(Type1Writer, LargeGlyphs)
{
    ScratchFolder scratch;
    std::unique_ptr<CFontObject> font = SmallFont();
    // 1,100 hints of each direction and a charstring of more than 30,000
    // bytes.
    auto big = std::make_unique<CGlyph>(1);
    big->SetName("big");
    NodeBuffer b;
    // Every fourth node is a move, which makes 1500 contours of four nodes. The remainders keep x
    // within -1000 to 999 and y within -700 to 799 while consecutive points stay far apart: node
    // 100 is at (700, -600).
    for (int32_t i = 0; i < 6000; ++i) {
        OutlineNode* n = b.Set(i % 4 == 0 ? NODE_MOVE : NODE_LINE, 1);
        n->Points()[0] = ShortPoint(static_cast<int16_t>((i * 37) % 2000 - 1000), static_cast<int16_t>((i * 91) % 1500 - 700));
        big->AppendNode(n);
    }
    for (int32_t i = 0; i < 1100; ++i) {
        // The bands are two units wide and start three units apart, from -1800 to 1497, so no two
        // touch or coincide. Repeats would be lost in GlyphLines, which drops equal bands.
        const HintPair h(static_cast<int16_t>(i * 3 - 1800), 2);
        big->EnsureHints().Hints(HINT_AXIS_H).Append(&h, 1);
        big->EnsureHints().Hints(HINT_AXIS_V).Append(&h, 1);
    }
    big->SetAdvance(0, ShortPoint(1000, 0));
    font->glyphs.Append(std::move(big));
    const std::string path = scratch.File("big.pfb");
    CType1Writer writer(path, false);
    ASSERT_EQ(writer.WriteFont(*font, nullptr), 1) << writer.Failure().Message();
    {
        // Finds the stored size of the charstring, the number right after the name "/big". That
        // name lies in the encrypted part, so the reader must be switched over at "eexec" or the
        // search would never meet it.
        CType1Reader walk;
        ASSERT_TRUE(walk.Load(writer.FileBytes()));
        std::string_view t;
        int32_t length = 0;
        while (walk.GetToken(t) && t != "/big")
            if (t == "eexec") walk.StartEexec();
        ASSERT_TRUE(walk.ReadInteger(length));
        EXPECT_GT(length, 30000);
    }
    std::unique_ptr<CFontObject> back = Read(path);
    const CGlyph* g = back->FindGlyph("big");
    ASSERT_TRUE(g);
    EXPECT_EQ(GlyphLines(*back, *g), GlyphLines(*font, *font->FindGlyph("big")));
    // GlyphLines compares bands without repeats, so the number of hints is checked separately.
    EXPECT_EQ(g->Hints()->Hints(HINT_AXIS_H).Count(), 1100);
}

TEST(Type1Writer, DecompositionPastTheNodeBudgetIsRefused)
{
    // "c0" refers 2100 times to a glyph of 1000 nodes: made outline it would
    // take 2.1 million nodes, copied twice. The save is refused before they
    // are made and the previous file stays.
    ScratchFolder scratch;
    const std::string path = scratch.File("bomb.pfb");
    {
        std::ofstream f(path);
        f << "previous";
    }
    std::unique_ptr<CFontObject> bomb = testing::DecompositionBomb(2, 2100, 1000);
    CType1Writer writer(path, false);
    EXPECT_EQ(writer.WriteFont(*bomb, nullptr), 0);
    EXPECT_NE(writer.Failure().Message().find("glyph 'c0'"), std::string::npos) << writer.Failure().Message();
    // The message must name both the glyph and the limit it exceeded.
    EXPECT_NE(writer.Failure().Message().find(std::to_string(kFontNodeBudget)), std::string::npos);
    const std::vector<uint8_t> kept = ReadFileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");

    // A few references are written as outline and read back so.
    std::unique_ptr<CFontObject> font = testing::DecompositionBomb(2, 3, 1000);
    Save(*font, path, false);
    std::unique_ptr<CFontObject> back = Read(path);
    const CGlyph* c1 = back->FindGlyph("c1");
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->ComponentCount(), 0);
    EXPECT_EQ(c1->NodeCount(), 3 * 1000 + 2);
}

// Lets the save run until it reports position 10 or beyond, then asks it to stop.
class CancelAtTen : public ProgressCallback {
public:
    int32_t SetRange(int32_t, int32_t) override { return 0; }
    int32_t SetPosition(int32_t position) override { return position >= 10 ? kProgressCancel : 0; }
};

TEST(Type1Writer, FailedSavesKeepThePreviousFile)
{
    ScratchFolder scratch;
    std::unique_ptr<CFontObject> font = SmallFont();
    // With the three glyphs of SmallFont this makes 33. The test needs a save long enough to
    // report position 10, or it would finish without being cancelled.
    for (int32_t i = 0; i < 30; ++i) {
        auto g = std::make_unique<CGlyph>(1);
        g->SetName(("g" + std::to_string(i)).c_str());
        font->glyphs.Append(std::move(g));
    }
    const std::string path = scratch.File("keep.pfb");
    {
        std::ofstream f(path);
        f << "previous";
    }
    CType1Writer cancelled(path, false);
    CancelAtTen cancel;
    EXPECT_EQ(cancelled.WriteFont(*font, &cancel), 0);
    EXPECT_FALSE(cancelled.Failure().Message().empty());
    const std::vector<uint8_t> kept = ReadFileBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "previous");

    // A folder that cannot be written.
    const std::string locked = scratch.File("locked");
    fs::create_directories(locked);
    {
        std::ofstream f(locked + "/font.pfb");
        f << "previous";
    }
    // The folder can still be entered and its file read, but no entry can be created, renamed or
    // removed in it. The file itself stays writable, so the expected refusal rests on the writer
    // not simply overwriting it in place.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not held back by permission bits, so the save would succeed there and the check is
    // left out.
    if (geteuid() != 0) {
        CType1Writer denied(locked + "/font.pfb", false);
        EXPECT_EQ(denied.WriteFont(*font, nullptr), 0);
        EXPECT_FALSE(denied.Failure().Message().empty());
        const std::vector<uint8_t> still = ReadFileBytes(locked + "/font.pfb");
        EXPECT_EQ(std::string(still.begin(), still.end()), "previous");
    }
    // Write permission is given back so that the folder's contents can be deleted afterwards.
    fs::permissions(locked, fs::perms::owner_all);
    // The parent folders do not exist. The save must fail with a message and not create them.
    CType1Writer missing(scratch.File("no/such/folder/font.pfb"), false);
    EXPECT_EQ(missing.WriteFont(*font, nullptr), 0);
    EXPECT_FALSE(missing.Failure().Message().empty());
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// A Multiple Master font is written as its instance at the default weights.
TEST(Type1Writer, MultipleMasterFontSavesItsDefaultInstance)
{
    // The skip comes first because the source font itself is assembled with t1asm; without it
    // there is nothing to test.
    if (!HaveT1Utils()) GTEST_SKIP() << "needs t1utils";
    ScratchFolder scratch;
    const std::string source = scratch.File("testmm.pfb");
    bool ok = false;
    RunCommand("t1asm -b " + Quote(MORVANE_TEST_DATA "/type1/testmm.txt") + " " + Quote(source), ok);
    ASSERT_TRUE(ok);
    std::unique_ptr<CFontObject> font = Read(source);
    // With a single master in the source, the checks below would say nothing about making an
    // instance.
    ASSERT_EQ(font->designSpace.masterCount, 2);
    const std::string saved = scratch.File("instance.pfb");
    Save(*font, saved, false);
    std::unique_ptr<CFontObject> back = Read(saved);
    EXPECT_EQ(back->designSpace.masterCount, 1);
    // Only the start of the instance name is fixed here; what follows the underscore is left open.
    EXPECT_NE(std::string(back->fontInfo.fontName.Get()).find("TestMM_"), std::string::npos) << back->fontInfo.fontName.Get();
    const CGlyph* a = back->FindGlyph("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Advance(0).x, 550);
    ASSERT_EQ(a->NodeCount(), 4);
    EXPECT_EQ(a->NodeAt(0)->Points()[0], ShortPoint(90, 0));
    EXPECT_EQ(a->NodeAt(2)->Points()[0], ShortPoint(460, 350));
    // The saved font has one master, so its parameters are in entry 0. The four blue values
    // checked form two zones, -18 to 0 and 510 to 520.
    const MasterParams& mp = back->masterParams.masters[0];
    EXPECT_EQ(std::vector<int32_t>(mp.blueValues, mp.blueValues + 4), (std::vector<int32_t>{-18, 0, 510, 520}));
    EXPECT_EQ(mp.stdHW, 40);
}

}  // namespace
}  // namespace morvane
