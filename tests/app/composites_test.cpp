// Composites through every save: each component written (counted in the
// saved file by t1disasm, fontTools and Ghostscript) or the save refused
// naming the glyph with the old file kept; cycles refused on open; and a
// TrueType font gives the same file straight or through the native document.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "app/app_helpers.h"
#include "app/document.h"
#include "editor/commands/glypheps.h"
#include "model/font_helpers.h"
#include "model/glyph.h"
#include "model/glyph_helpers.h"

namespace morvane {
namespace {

using test::MessageRecorder;
using test::Quote;
using test::ScratchFolder;

// The tests build documents in memory, save them through the document's own save calls, then run
// outside programs on the files and compare what those print with expected values. For the crafted
// composites, each kind is built, saved as .gsd and reopened, and its contour count decides the
// path: a positive count must match in PFB, TTF and EPS, otherwise open and export must fail. The
// contour counters return -1 when they get no answer, so a broken tool cannot pass for a positive
// count. The Liberation Serif test compares two TTF saves, one made before and one after a trip
// through .gsd.
class Composites : public testing::ShippedEncodings {};

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// What a command prints; empty when it fails.
std::string CommandOutput(const std::string& command)
{
    std::string out;
    // The command goes through a shell, so callers must quote paths; stderr is dropped to keep
    // warnings out of the text that gets parsed.
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    std::array<char, 65536> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    // A non-zero exit discards even partial output, which lets callers treat an empty string as
    // failure. A script run through here must therefore exit with 0 for its findings to be seen.
    return pclose(pipe) == 0 ? out : std::string();
}

bool Have(const std::string& command) { return test::RunCommand(command); }

// Contours of a glyph as the tools read them: t1disasm's charstring
// (each contour starts with a moveto), fontTools' flattened glyph, and the
// subpaths Ghostscript builds from the EPS file.
int64_t Type1Contours(const std::string& pfb, const std::string& glyph)
{
    const std::string text = CommandOutput("t1disasm " + Quote(pfb));
    // The slash and the " {" pin the whole name: looking for c1 does not stop at c10. Empty output
    // from a failed t1disasm also ends in the -1 below.
    const size_t start = text.find("/" + glyph + " {");
    if (start == std::string::npos) return -1;
    // The search begins at the glyph's own start, since glyphs listed earlier have their own
    // endchar.
    const size_t end = text.find("endchar", start);
    const std::string body = text.substr(start, end - start);
    int64_t n = 0;
    // Matches rmoveto, hmoveto and vmoveto as whole words. Only the text of this charstring is
    // scanned; subroutines it calls are not followed.
    static const std::regex moveto("\\b[rhv]moveto\\b");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), moveto); it != std::sregex_iterator(); ++it) ++n;
    return n;
}

int64_t TrueTypeContours(const std::string& ttf, const std::string& glyph)
{
    // Element 1 of getCoordinates holds the end point index of each contour, with components
    // already resolved, so its length is the contour count. The script uses single quotes inside
    // because the shell argument is in double quotes.
    const std::string out = CommandOutput(std::string(kPython) +
                                          " -c \"import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                                          "g = f['glyf']; print(len(g[sys.argv[2]].getCoordinates(g)[1]))\" " +
                                          Quote(ttf) + " " + Quote(glyph));
    return out.empty() ? -1 : std::stoll(out);
}

int64_t EpsContours(const std::string& eps)
{
    // fill is redefined before the file runs: it walks the current path, adds 1 to mvN for each
    // moveto, and drops the operands of the others (2 for lineto, 6 for curveto, none for
    // closepath). The newpath stops one fill's subpaths from being counted again by the next, and
    // the total is printed after the file.
    const std::string out = CommandOutput(
        "gs -q -dNODISPLAY -dBATCH -dNOPAUSE -c '/mvN 0 def /fill { {pop pop userdict /mvN 2 copy get 1 add put} "
        "{pop pop} {6 {pop} repeat} {} pathforall newpath } def' -f " +
        Quote(eps) + " -c 'mvN =='");
    return out.empty() ? -1 : std::stoll(out);
}

// The crafted glyphs of kind k in a new document: c0 the square, the last
// the composite to write. Returns its name.
std::string FillCrafted(CFontDocument& document, size_t k)
{
    CDocumentFont& font = *document.Font();
    const testing::CraftedComposite& kind = testing::CraftedComposites()[k];
    int32_t first = -1;
    // All glyphs are added before any is built, so the builder can look up each one. Their indexes
    // must be consecutive, because the builder gets the first index and a lookup by offset: with
    // first at 5, offset 2 is glyph 7.
    for (int32_t i = 0; i < kind.glyphs; ++i) {
        const int32_t index = font.AddNewGlyph(("c" + std::to_string(i)).c_str());
        if (i == 0) first = index;
        EXPECT_EQ(index, first + i);
    }
    testing::BuildCraftedComposite(k, first, [&](int32_t i) -> CGlyph& { return *font.GlyphAt(first + i); });
    return "c" + std::to_string(kind.glyphs - 1);
}

TEST_F(Composites, EveryComponentIsWrittenOrTheSaveIsRefusedNamingTheGlyphAndCyclesAreRefusedOnOpen)
{
    if (!Have("t1disasm --version") || !Have(std::string(kPython) + " -c 'import fontTools'") || !Have("gs --version"))
        GTEST_SKIP() << "needs t1utils, python3-fonttools and ghostscript";
    ScratchFolder scratch;
    MessageRecorder ui;
    const std::string old = "the previous file\n";
    for (size_t k = 0; k < testing::CraftedComposites().size(); ++k) {
        const testing::CraftedComposite& kind = testing::CraftedComposites()[k];
        SCOPED_TRACE(kind.what);
        CFontDocument crafted;
        crafted.OnNewDocument();
        const std::string top = FillCrafted(crafted, k);
        const std::string gsd = scratch.File("crafted" + std::to_string(k) + ".gsd");
        // This save must succeed for cyclic kinds too, since the file it writes is the one the
        // open below has to refuse.
        ASSERT_TRUE(crafted.OnSaveDocument(gsd)) << crafted.LastFailure();

        CFontDocument opened;
        opened.OnNewDocument();
        // The result is kept rather than asserted because the right answer depends on the kind.
        const bool opens = opened.OnOpenDocument(gsd);
        const std::string pfb = scratch.File("out" + std::to_string(k) + ".pfb");
        const std::string ttf = scratch.File("out" + std::to_string(k) + ".ttf");
        const std::string eps = scratch.File("out" + std::to_string(k) + ".eps");
        if (kind.contours > 0) {
            ASSERT_TRUE(opens) << opened.LastFailure();
            // Exports come from the reopened document, so a component lost in the .gsd trip would
            // also change the counts.
            ASSERT_TRUE(opened.OnSaveDocument(pfb)) << opened.LastFailure();
            ASSERT_TRUE(opened.OnSaveDocument(ttf)) << opened.LastFailure();
            const CDocumentFont& font = *opened.Font();
            ASSERT_TRUE(ExportGlyphAsEps(*font.FindGlyph(top.c_str()), font.glyphs.List(), eps));
            EXPECT_EQ(Type1Contours(pfb, top), kind.contours);
            EXPECT_EQ(TrueTypeContours(ttf, top), kind.contours);
            EXPECT_EQ(EpsContours(eps), kind.contours);
            continue;
        }
        // A glyph made of itself: refused on open, and by every save of a
        // font that holds one, the old files kept.
        EXPECT_FALSE(opens);
        // The name is fixed, so each cyclic kind must be one whose reported glyph is c1.
        EXPECT_NE(opened.LastFailure().find("'c1'"), std::string::npos) << opened.LastFailure();
        EXPECT_NE(opened.LastFailure().find("lead back to itself"), std::string::npos) << opened.LastFailure();
        // Known text is put at all three paths first, so the final loop can tell an untouched file
        // from one truncated or replaced.
        for (const std::string& path : {pfb, ttf, eps}) test::WriteText(path, old);
        // The exports use the in-memory document, which still holds the cycle; the reopened one
        // failed to load.
        EXPECT_FALSE(crafted.OnSaveDocument(pfb));
        EXPECT_NE(crafted.LastFailure().find("glyph 'c1'"), std::string::npos) << crafted.LastFailure();
        EXPECT_FALSE(crafted.OnSaveDocument(ttf));
        EXPECT_NE(crafted.LastFailure().find("glyph 'c1'"), std::string::npos) << crafted.LastFailure();
        const CDocumentFont& font = *crafted.Font();
        const IoStatus written = ExportGlyphAsEps(*font.FindGlyph("c1"), font.glyphs.List(), eps);
        EXPECT_FALSE(written);
        EXPECT_NE(written.Message().find("glyph 'c1'"), std::string::npos) << written.Message();
        EXPECT_NE(written.Message().find("lead back to glyph"), std::string::npos) << written.Message();
        for (const std::string& path : {pfb, ttf, eps}) EXPECT_EQ(test::ReadText(path), old) << path;
    }
}

// Compares two TrueType files glyph by glyph: "same" when the glyph order,
// every glyf record and every hmtx entry are equal, else the differences.
constexpr const char* kCompareGlyphs = R"(
import sys
from fontTools.ttLib import TTFont
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
if a.getGlyphOrder() != b.getGlyphOrder():
    print('glyph order differs'); sys.exit(0)
ga, gb = a['glyf'], b['glyf']
diff = []
for name in a.getGlyphOrder():
    if ga[name].compile(ga) != gb[name].compile(gb): diff.append('glyf ' + name)
    if a['hmtx'][name] != b['hmtx'][name]: diff.append('hmtx %s %s %s' % (name, a['hmtx'][name], b['hmtx'][name]))
print('same' if not diff else '%d: %s' % (len(diff), ' '.join(diff[:20])))
)";

TEST_F(Composites, ATrueTypeFontGivesTheSameGlyphsAndMetricsStraightOrThroughTheNativeDocument)
{
    if (!std::filesystem::exists(kLiberationSerif)) GTEST_SKIP() << "needs fonts-liberation2";
    if (!Have(std::string(kPython) + " -c 'import fontTools'")) GTEST_SKIP() << "needs python3-fonttools";
    ScratchFolder scratch;
    MessageRecorder ui;
    CFontDocument document;
    document.OnNewDocument();
    ASSERT_TRUE(document.OnOpenDocument(kLiberationSerif)) << document.LastFailure();
    const std::string direct = scratch.File("direct.ttf"), gsd = scratch.File("serif.gsd"), road = scratch.File("road.ttf");
    // The reference is this program's own direct save, not the installed font, so differences
    // point to the native document and not to the TrueType writer.
    ASSERT_TRUE(document.OnSaveDocument(direct)) << document.LastFailure();
    ASSERT_TRUE(document.OnSaveDocument(gsd)) << document.LastFailure();
    CFontDocument reopened;
    reopened.OnNewDocument();
    ASSERT_TRUE(reopened.OnOpenDocument(gsd)) << reopened.LastFailure();
    ASSERT_TRUE(reopened.OnSaveDocument(road)) << reopened.LastFailure();
    test::WriteText(scratch.File("compare.py"), kCompareGlyphs);
    // The script exits normally even when glyphs differ, so a failure shows the count and up to 20
    // differences; a crashed script gives an empty string and fails as well.
    EXPECT_EQ(CommandOutput(std::string(kPython) + " " + Quote(scratch.File("compare.py")) + " " + Quote(direct) + " " +
                            Quote(road)),
              "same\n");
}

}  // namespace
}  // namespace morvane
