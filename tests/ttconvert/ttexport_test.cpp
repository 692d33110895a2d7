// TrueType export of fonts built in memory, read back through the TrueType
// table layer: glyph order, records and composites, scaling and kept data,
// names, post, OS/2, cmap roads, kerning, hinting switches, cancel and
// failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/safesave.h"
#include "metrics/applymetrics.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "model/options.h"
#include "truetype/ttcmap.h"
#include "truetype/ttdevice.h"
#include "truetype/ttfont.h"
#include "truetype/ttglyf.h"
#include "truetype/tthead.h"
#include "truetype/ttkern.h"
#include "truetype/ttmaxp.h"
#include "truetype/ttname.h"
#include "truetype/ttos2.h"
#include "truetype/ttpost.h"
#include "ttconvert/fixture_font.h"
#include "ttconvert/ttexport.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

void AddNode(CGlyph& g, uint16_t header, std::initializer_list<ShortPoint> points)
{
    NodeBuffer b;
    OutlineNode* node = b.Set(header, 1);
    int32_t i = 0;
    for (ShortPoint p : points) node->Points()[i++] = p;
    g.AppendNode(node);
}

// A rectangle contour.
void AddBox(CGlyph& g, int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    AddNode(g, NODE_MOVE, {{x0, y0}});
    AddNode(g, NODE_LINE, {{x0, y1}});
    AddNode(g, NODE_LINE, {{x1, y1}});
    AddNode(g, NODE_LINE, {{x1, y0}});
}

// A cubic circle.
void AddCircle(CGlyph& g)
{
    AddNode(g, NODE_MOVE, {{250, 0}});
    AddNode(g, NODE_CURVE, {{500, 250}, {388, 0}, {500, 112}});
    AddNode(g, NODE_CURVE, {{250, 500}, {500, 388}, {388, 500}});
    AddNode(g, NODE_CURVE, {{0, 250}, {112, 500}, {0, 388}});
    AddNode(g, NODE_CURVE, {{250, 0}, {0, 112}, {112, 0}});
}

std::unique_ptr<CGlyph> Glyph(const char* name, int16_t advance, uint16_t code = 0xFFFF)
{
    auto g = std::make_unique<CGlyph>(1);
    g->SetName(name);
    g->SetAdvance(0, ShortPoint(advance, 0));
    if (code != 0xFFFF) g->AddCode(code);
    return g;
}

CGlyphComponent Component(int32_t glyph, int16_t dx, int16_t dy, double sx = 1.0, double sy = 1.0)
{
    CGlyphComponent c;
    c.glyphIndex = glyph;
    c.offsets[0] = ShortPoint(dx, dy);
    c.scales[0] = ScalePair{sx, sy};
    return c;
}

// .notdef, space, A (a box), O (a cubic circle), a composite of O mirrored,
// and a glyph with both outline and a component.
std::unique_ptr<CFontObject> SmallFont()
{
    auto font = std::make_unique<CFontObject>();
    font->fontInfo.unitsPerEm = 1000;
    auto notdef = Glyph(".notdef", 500);
    AddBox(*notdef, 50, 0, 450, 700);
    font->glyphs.Append(std::move(notdef));
    font->glyphs.Append(Glyph("space", 250, 0x20));
    auto a = Glyph("A", 600, 0x41);
    AddBox(*a, 100, 0, 500, 700);
    font->glyphs.Append(std::move(a));
    auto o = Glyph("O", 520, 0x4F);
    AddCircle(*o);
    font->glyphs.Append(std::move(o));
    auto mirrored = Glyph("O.mirror", 520, 0x50);
    mirrored->EnsureComponents().AppendValue(Component(3, -3, 1, -1.0, 1.0));
    font->glyphs.Append(std::move(mirrored));
    auto mixed = Glyph("Abar", 600, 0x51);
    AddBox(*mixed, 0, 300, 600, 350);
    mixed->EnsureComponents().AppendValue(Component(2, 0, 0));
    font->glyphs.Append(std::move(mixed));
    return font;
}

struct ReadBack {
    TTF ttf;
    explicit ReadBack(std::vector<uint8_t> bytes) { EXPECT_EQ(ttf.ReadFromBytes(std::move(bytes)), 1) << ttf.Status().Message(); }
    glyfTABLE& glyf() { return *ttf.GetTableAs<glyfTABLE>(TT_glyf); }
    TTGLYPH& glyph(int i)
    {
        TTGLYPH* g = glyf().Glyph(i);
        g->Load();
        return *g;
    }
    const char* Name(int id, int platform = 3)
    {
        return ttf.GetTableAs<nameTABLE>(TT_name)->FindText(-1, id, platform);
    }
    uint16_t Map(uint32_t code, int platform = 3, int encoding = 1)
    {
        TTcmapSubtable* s = ttf.GetTableAs<cmapTABLE>(TT_cmap)->FindSubtable(platform, encoding);
        return s ? s->MapCode(code) : 0xFFFF;
    }
};

std::vector<uint8_t> Export(const CFontObject& font, uint32_t flags, CTrueTypeExporter* exporter = nullptr,
                            const std::vector<int32_t>* list = nullptr)
{
    CTrueTypeExporter own("unused.ttf");
    CTrueTypeExporter& e = exporter ? *exporter : own;
    e.SetFixedTime(1700000000);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(e.ExportToBytes(font, nullptr, flags, bytes, nullptr, list), TTE_OK) << e.Status().Message();
    return bytes;
}

TEST(TTExport, OptionsGiveTheFlags)
{
    CProgramOptions o;
    EXPECT_EQ(TrueTypeExportFlags(o), TTE_HINT | TTE_AUTOHINT | TTE_KEEP | TTE_STORED);
    o.tteKeep = 0;
    o.tteVisual = 0;
    EXPECT_EQ(TrueTypeExportFlags(o), TTE_HINT | TTE_AUTOHINT);
    EXPECT_EQ(o.unicodeRangePercent, 5);
}

TEST(TTExport, ContoursTurnTheTrueTypeWay)
{
    const auto square = [](int16_t x0, int16_t y0, int16_t x1, int16_t y1, bool clockwise) {
        std::vector<TTPoint> p = {TTPoint{1, x0, y0}, TTPoint{1, x1, y0}, TTPoint{1, x1, y1}, TTPoint{1, x0, y1}};
        if (clockwise) std::reverse(p.begin() + 1, p.end());
        return p;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<TTPoint>> contours;
        std::vector<bool> turned;
    };
    const Case cases[] = {
        // Drawn the PostScript way: both turn.
        {"outer and hole", {square(0, 0, 500, 500, false), square(100, 100, 400, 400, true)}, {true, true}},
        // Already the TrueType way: nothing turns.
        {"turned already", {square(0, 0, 500, 500, true), square(100, 100, 400, 400, false)}, {false, false}},
        // Two crossing outer contours, one drawn each way: the
        // counter-clockwise one turns.
        {"crossing", {square(0, 0, 300, 300, false), square(200, 200, 500, 500, true)}, {true, false}},
        // An island inside the hole is outer again.
        {"island",
         {square(0, 0, 900, 900, false), square(100, 100, 800, 800, true), square(300, 300, 600, 600, false)},
         {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTGLYPH record;
        for (const auto& contour : c.contours) record.AddContour(contour);
        const std::vector<TTPoint> before = record.points;
        const std::vector<int32_t> map = TurnContours(record);
        ASSERT_EQ(map.size(), before.size());
        for (size_t k = 0; k < c.contours.size(); ++k) {
            const int32_t first = static_cast<int32_t>(4 * k);
            // The first point stays; a turned contour runs backwards from it.
            EXPECT_EQ(map[static_cast<size_t>(first)], first);
            EXPECT_EQ(map[static_cast<size_t>(first + 1)], c.turned[k] ? first + 3 : first + 1);
        }
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(record.points[static_cast<size_t>(map[i])].x, before[i].x) << i;
            EXPECT_EQ(record.points[static_cast<size_t>(map[i])].y, before[i].y) << i;
        }
    }
}

TEST(TTExport, GlyphRecordsCompositesAndOrder)
{
    auto font = SmallFont();
    CTrueTypeExporter e("unused.ttf");
    ReadBack r(Export(*font, 0, &e));
    EXPECT_DOUBLE_EQ(e.Scale(), 1.0);
    EXPECT_EQ(r.ttf.GetTableAs<headTABLE>(TT_head)->unitsPerEm, 1000);
    ASSERT_EQ(r.glyf().GlyphCount(), 6);
    EXPECT_EQ(e.GlyphOrder(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_STREQ(r.glyph(2).name.GetName(), "A");
    EXPECT_EQ(r.glyph(2).advanceWidth, 600);
    EXPECT_EQ(r.glyph(2).leftSideBearing, 100);
    EXPECT_EQ(r.glyph(1).kind, TT_GLYPH_EMPTY);
    EXPECT_EQ(r.glyph(1).advanceWidth, 250);

    // The cubic circle comes out quadratic, on its extremes.
    TTGLYPH& o = r.glyph(3);
    ASSERT_EQ(o.kind, TT_GLYPH_SIMPLE);
    EXPECT_EQ(o.numberOfContours, 1);
    EXPECT_GT(o.points.size(), 4u);
    EXPECT_EQ(o.xMin, 0);
    EXPECT_EQ(o.xMax, 500);
    EXPECT_EQ(o.yMax, 500);

    // The mirrored composite keeps its component with an exact -1 scale and
    // its offsets.
    TTGLYPH& m = r.glyph(4);
    ASSERT_EQ(m.kind, TT_GLYPH_COMPOSITE);
    ASSERT_EQ(m.components.size(), 1u);
    EXPECT_EQ(m.components[0].glyphIndex, 3);
    EXPECT_EQ(m.components[0].xscale, -16384);
    EXPECT_EQ(m.components[0].yscale, 16384);
    EXPECT_EQ(m.components[0].arg1, -3);
    EXPECT_EQ(m.components[0].arg2, 1);
    EXPECT_EQ(m.xMin, -503);
    EXPECT_EQ(m.xMax, -3);

    // Outline and a component together: all outline.
    TTGLYPH& mixed = r.glyph(5);
    EXPECT_EQ(mixed.kind, TT_GLYPH_SIMPLE);
    EXPECT_EQ(mixed.numberOfContours, 2);

    // Slots not built: the glyphs map from the space up, Macintosh codes
    // from 0; code 127 maps to nothing.
    EXPECT_EQ(r.Map(0x22), 2);
    EXPECT_EQ(r.Map(2, 1, 0), 2);
    EXPECT_EQ(r.Map(127, 1, 0), 0);
    EXPECT_TRUE(r.ttf.GetTable(TT_fpgm) == nullptr);
    EXPECT_EQ(r.glyph(2).instructions.size(), 0u);
}

TEST(TTExport, CompositeValuesRoundHalfAwayFromZero)
{
    auto font = SmallFont();
    font->ttParams.unitsPerEm = 2000;  // kept units per em, used only under keep
    auto g = Glyph("half", 500);
    g->EnsureComponents().AppendValue(Component(2, -3, 5, -0.5, 0.75));
    font->glyphs.Append(std::move(g));
    // A component beyond what F2Dot14 holds is decomposed.
    auto big = Glyph("big", 500);
    big->EnsureComponents().AppendValue(Component(2, 0, 0, 2.0, 2.0));
    font->glyphs.Append(std::move(big));
    // Three glyphs without components (those of the refusals below).
    for (const char* name : {"dangling", "loopA", "loopB"}) font->glyphs.Append(Glyph(name, 500));
    // A chain deeper than a file allows: the glyphs beyond are not written
    // as composites.
    for (int i = 0; i < 40; ++i) {
        auto link = Glyph(("chain" + std::to_string(i)).c_str(), 500);
        link->EnsureComponents().AppendValue(Component(i == 0 ? 2 : 10 + i, 0, 0));
        font->glyphs.Append(std::move(link));
    }
    ReadBack r(Export(*font, 0));
    EXPECT_NE(r.glyph(9).kind, TT_GLYPH_COMPOSITE);
    EXPECT_NE(r.glyph(10).kind, TT_GLYPH_COMPOSITE);
    EXPECT_EQ(r.glyph(11).kind, TT_GLYPH_COMPOSITE);
    EXPECT_EQ(r.glyph(41).kind, TT_GLYPH_COMPOSITE);  // 32 deep
    EXPECT_NE(r.glyph(42).kind, TT_GLYPH_COMPOSITE);
    EXPECT_LE(r.ttf.GetTableAs<maxpTABLE>(TT_maxp)->maxComponentDepth, kMaxComponentDepth);
    TTGLYPH& h = r.glyph(6);
    ASSERT_EQ(h.components.size(), 1u);
    EXPECT_EQ(h.components[0].xscale, -8192);
    EXPECT_EQ(h.components[0].yscale, 12288);
    EXPECT_EQ(h.components[0].arg1, -3);
    EXPECT_EQ(r.glyph(7).kind, TT_GLYPH_SIMPLE);
    EXPECT_EQ(r.glyph(7).xMax, 1000);
    EXPECT_EQ(r.glyph(8).kind, TT_GLYPH_EMPTY);

    // A component naming no glyph, and components that lead back to their
    // own glyph, can neither be written as components nor made outline:
    // the export is refused, naming the glyph.
    struct Case {
        const char* glyph;
        std::vector<std::pair<int32_t, int32_t>> components;  // (glyph, component)
        const char* reason;
    };
    const Case cases[] = {
        {"dangling", {{8, 99}}, "names glyph 99, which does not exist"},
        {"loopA", {{9, 10}, {10, 9}, {10, 2}}, "lead back to glyph"},
        {"loopB", {{10, 2}, {10, 10}}, "lead back to glyph 'loopB'"},
    };
    for (const Case& c : cases) {
        for (auto [glyph, component] : c.components)
            font->GlyphAt(glyph)->EnsureComponents().AppendValue(Component(component, 0, 0));
        CTrueTypeExporter e("unused.ttf");
        std::vector<uint8_t> bytes;
        EXPECT_EQ(e.ExportToBytes(*font, nullptr, 0, bytes), TTE_NOT_WRITTEN) << c.glyph;
        EXPECT_TRUE(bytes.empty());
        const std::string why = e.Status().Message();
        EXPECT_NE(why.find(std::string("glyph '") + c.glyph + "'"), std::string::npos) << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        for (int32_t index : {8, 9, 10}) font->GlyphAt(index)->DeleteComponents();
    }
}

TEST(TTExport, KeepScalesNewOutlinesAndCopiesKeptGlyphs)
{
    auto font = SmallFont();
    font->ttParams.unitsPerEm = 2048;
    // The kept glyph: a triangle with a program, at 2048 units.
    CGlyphTTData& tt = font->GlyphAt(2)->EnsureTTData();
    tt.contourCount = 1;
    tt.contourEnds = {2};
    tt.points = {TTPoint{1, 0, 0}, TTPoint{1, 1000, 2000}, TTPoint{1, 2000, 0}};
    tt.instructions = {0xB0, 0x01, 0x1D};  // PUSHB 1, MDAP... any bytes
    tt.advanceWidth = 2100;
    tt.glyphByte = 9;
    // The import's advance of it (2100 / 2.048 = 1025.4): unchanged, so the
    // kept one is written.
    font->GlyphAt(2)->SetAdvance(0, ShortPoint(1025, 0));
    font->ttParams.fpgm = {0xB0, 0x00, 0x2C, 0x2D};
    font->ttParams.maxFunctionDefs = 1;

    CTrueTypeExporter e("unused.ttf");
    ReadBack r(Export(*font, TTE_HINT | TTE_KEEP, &e));
    EXPECT_EQ(r.ttf.GetTableAs<headTABLE>(TT_head)->unitsPerEm, 2048);
    EXPECT_DOUBLE_EQ(e.Scale(), 2.048);
    TTGLYPH& kept = r.glyph(2);
    EXPECT_EQ(kept.points.size(), 3u);
    EXPECT_EQ(kept.advanceWidth, 2100);
    EXPECT_EQ(kept.instructions, tt.instructions);
    EXPECT_EQ(kept.xMax, 2000);
    // A new outline is scaled, its advance too.
    EXPECT_EQ(r.glyph(0).advanceWidth, 1024);
    EXPECT_EQ(r.glyph(0).xMax, 922);  // 450 x 2.048 = 921.6
    EXPECT_EQ(r.glyph(0).instructions.size(), 0u);
    ASSERT_NE(r.ttf.GetTable(TT_fpgm), nullptr);
    EXPECT_EQ(r.ttf.GetTable(TT_fpgm)->Data(), font->ttParams.fpgm);
    // The kept LTSH value above 1 says instructions change advances.
    EXPECT_TRUE(r.ttf.GetTableAs<headTABLE>(TT_head)->flags & 0x10);
    EXPECT_FALSE(r.ttf.GetTableAs<headTABLE>(TT_head)->flags & 0x08);

    // Without keep the kept data is not used.
    CTrueTypeExporter plain("unused.ttf");
    ReadBack p(Export(*font, TTE_HINT, &plain));
    EXPECT_EQ(p.ttf.GetTableAs<headTABLE>(TT_head)->unitsPerEm, 1000);
    EXPECT_EQ(p.glyph(2).points.size(), 4u);
    EXPECT_EQ(p.ttf.GetTableAs<headTABLE>(TT_head)->flags & 0x09, 0x09);
}

TEST(TTExport, AutohintedGlyphsGetPrograms)
{
    auto font = SmallFont();
    MasterParams& m = font->masterParams.masters[0];
    const int32_t blues[] = {-10, 0, 690, 710};
    std::copy(std::begin(blues), std::end(blues), m.blueValues);
    font->fontInfo.blueValuesCount = 4;
    m.stemSnapV[0] = 80;
    font->fontInfo.stemSnapVCount = 1;
    auto h = Glyph("H", 600, 0x48);
    AddBox(*h, 50, 0, 130, 700);
    AddBox(*h, 470, 0, 550, 700);
    AddBox(*h, 130, 320, 470, 380);
    font->glyphs.Append(std::move(h));

    CTrueTypeExporter e("unused.ttf");
    ReadBack r(Export(*font, TTE_HINT | TTE_AUTOHINT | TTE_KEEP | TTE_STORED, &e));
    EXPECT_GT(r.glyph(6).instructions.size(), 0u);
    EXPECT_NE(r.ttf.GetTable(TT_fpgm), nullptr);
    EXPECT_NE(r.ttf.GetTable(TT_prep), nullptr);
    EXPECT_NE(r.ttf.GetTable(TT_cvt), nullptr);
    EXPECT_GE(r.ttf.GetTableAs<maxpTABLE>(TT_maxp)->maxFunctionDefs, 10);
    EXPECT_TRUE(r.ttf.GetTableAs<headTABLE>(TT_head)->flags & 0x10);
    // Composites get no program.
    EXPECT_EQ(r.glyph(4).instructions.size(), 0u);
    // The device widths: linear where no program moves the advance.
    ASSERT_EQ(e.DeviceWidths().sizes.size(), 16u);
    EXPECT_EQ(e.DeviceWidths().widths[3][2], 7);  // 600 units at 12 ppem: 7.2 pixels
    auto* hdmx = r.ttf.GetTableAs<hdmxTABLE>(TT_hdmx);
    ASSERT_NE(hdmx, nullptr);
    ASSERT_EQ(hdmx->NumRecords(), 16);
    EXPECT_EQ(hdmx->records[3].pixelSize, 12);
    EXPECT_EQ(hdmx->records[3].widths[2], 7);
    ASSERT_NE(r.ttf.GetTable(TT_LTSH), nullptr);
    EXPECT_EQ(r.glyph(6).yPels, 25);
    EXPECT_EQ(r.glyph(1).yPels, 1);

    // Hinting off: no programs at all.
    ReadBack off(Export(*font, TTE_AUTOHINT));
    EXPECT_EQ(off.glyph(6).instructions.size(), 0u);
    EXPECT_EQ(off.ttf.GetTable(TT_fpgm), nullptr);
    EXPECT_EQ(off.ttf.GetTable(TT_hdmx), nullptr);
    EXPECT_EQ(off.ttf.GetTable(TT_LTSH), nullptr);
    EXPECT_FALSE(off.ttf.GetTableAs<headTABLE>(TT_head)->flags & 0x10);
}

TEST(TTExport, NamesPostAndOS2)
{
    struct Case {
        const char* family;
        const char* style;
        const char* fontName;
        const char* id4;
        const char* id6;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "UntitledRegular", "Untitled"},
        {"My Font", "Bold Condensed", nullptr, "My FontBold Condensed", "MyFont"},
        {"My Font", nullptr, "MyFont-Named", "My FontRegular", "MyFont-Named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id4);
        auto font = SmallFont();
        if (c.family) AssignString(font->fontInfo.familyName, c.family);
        if (c.style) AssignString(font->fontInfo.styleName, c.style);
        if (c.fontName) AssignString(font->fontInfo.fontName, c.fontName);
        AssignString(font->fontInfo.copyright, "\xA9 2026 Someone");
        font->fontInfo.italicAngle = -12.5;
        ReadBack r(Export(*font, 0));
        EXPECT_STREQ(r.Name(1), c.family ? c.family : "Untitled");
        EXPECT_STREQ(r.Name(2), c.style ? c.style : "Regular");
        EXPECT_STREQ(r.Name(3), "VANTILE30:TTEXPORT");
        EXPECT_STREQ(r.Name(4), c.id4);
        EXPECT_STREQ(r.Name(6), c.id6);
        EXPECT_STREQ(r.Name(6, 1), c.id6);
        // The copyright sign is a character, not a Macintosh byte.
        auto* names = r.ttf.GetTableAs<nameTABLE>(TT_name);
        ASSERT_NE(names->FindRecord(3, 1, 0x409, 0), nullptr);
        EXPECT_EQ(names->FindRecord(3, 1, 0x409, 0)->GetUnicode()[0], u'\u00A9');
        // Rounded, not cut to whole degrees.
        EXPECT_EQ(r.ttf.GetTableAs<postTABLE>(TT_post)->ItalicAngle, -819200);
        auto* os2 = r.ttf.GetTableAs<OS2TABLE>(TT_OS2);
        EXPECT_GE(os2->version, 1);
        EXPECT_TRUE(os2->IsCodePageBitSet(0));
        EXPECT_EQ(os2->usWidthClass, c.style ? 3 : 5);
        // Sub- and superscript defaults scaled from 2048 units.
        EXPECT_EQ(os2->ySubscriptXSize, 100);  // 204 x 1000 / 2048 = 99.6
    }
}

TEST(TTExport, NullNameAloneIsRenamed)
{
    auto font = SmallFont();
    font->glyphs.Append(Glyph("null", 0));
    font->glyphs.Append(Glyph("null.sc", 300));
    ReadBack r(Export(*font, 0));
    EXPECT_STREQ(r.glyph(6).name.GetName(), ".null");
    EXPECT_STREQ(r.glyph(7).name.GetName(), "null.sc");
}

TEST(TTExport, SymbolFontCodes)
{
    auto font = std::make_unique<CFontObject>();
    font->fontInfo.unitsPerEm = 1000;
    font->fontInfo.charsetKind = 1;
    font->encoding = std::make_unique<CEncodingVector>();
    font->encodingKind = 0;
    font->glyphs.Append(Glyph(".notdef", 500));
    for (int k = 0x20; k <= 0x7E; ++k) {
        const std::string name = "g" + std::to_string(k);
        font->encoding->SetNameAt(k, name.c_str());
        auto g = Glyph(name.c_str(), 500);
        AddBox(*g, 0, 0, 100, 100);
        font->glyphs.Append(std::move(g));
    }
    auto extra = Glyph("extra", 500);
    AddBox(*extra, 0, 0, 100, 100);
    font->glyphs.Append(std::move(extra));
    font->RebuildSlots();
    ASSERT_TRUE(font->SlotsBuilt());
    ASSERT_GE(font->LastSlot(), 256);
    ReadBack r(Export(*font, 0));
    EXPECT_EQ(r.Map(0xF041, 3, 0), r.Map(0x41, 1, 0));
    EXPECT_NE(r.Map(0xF041, 3, 0), 0);
    // The unencoded glyph without a code of its own gets none.
    for (uint32_t c = 0; c <= 0xFFFF; ++c) EXPECT_NE(r.Map(c, 3, 0), r.glyf().GlyphCount() - 1) << c;
    EXPECT_TRUE(r.ttf.GetTableAs<OS2TABLE>(TT_OS2)->IsCodePageBitSet(31));
    EXPECT_EQ(r.ttf.GetTableAs<cmapTABLE>(TT_cmap)->FindSubtable(3, 1), nullptr);
}

TEST(TTExport, CodeOrderAndWindowsCodes)
{
    auto font = SmallFont();
    auto euro = Glyph("Euro", 500, 0x20AC);
    AddBox(*euro, 0, 0, 400, 600);
    font->glyphs.Append(std::move(euro));
    auto adieresis = Glyph("Adieresis", 600, 0xC4);
    AddBox(*adieresis, 0, 0, 400, 800);
    font->glyphs.Append(std::move(adieresis));
    ReadBack r(Export(*font, TTE_CODE_ORDER));
    EXPECT_EQ(r.Map(0x41), r.Map(0x41, 1, 0));
    EXPECT_STREQ(r.glyph(r.Map(0x20AC)).name.GetName(), "Euro");
    EXPECT_EQ(r.Map(0x80, 1, 0), r.Map(0xC4));  // Macintosh Roman 0x80 is Adieresis
    EXPECT_NE(r.Map(0xC4), 0);

    // By slots, Windows code 0x80 is the euro sign.
    auto slotted = SmallFont();
    slotted->encoding = std::make_unique<CEncodingVector>();
    slotted->encodingKind = 0;
    slotted->encoding->SetNameAt(0x80, "A");
    slotted->encoding->SetNameAt(0x41, "O");
    slotted->RebuildSlots();
    ReadBack s(Export(*slotted, 0));
    EXPECT_STREQ(s.glyph(s.Map(0x20AC)).name.GetName(), "A");
    // A glyph's own code wins over the code of the slot it is in.
    EXPECT_STREQ(s.glyph(s.Map(0x41)).name.GetName(), "A");
    EXPECT_STREQ(s.glyph(s.Map(0x4F)).name.GetName(), "O");
    EXPECT_EQ(s.Map(0x80, 1, 0), s.Map(0x20AC));
}

// Glyphs that share a name in the slots, private-use codes of the font's own
// and glyphs without codes: each code reaches the glyph that has it, and no
// code is made up.
TEST(TTExport, OwnCodesWinAndNoCodesAreMadeUp)
{
    for (uint32_t flags : {0u, static_cast<uint32_t>(TTE_CODE_ORDER)}) {
        SCOPED_TRACE(flags);
        auto font = SmallFont();
        font->encoding = std::make_unique<CEncodingVector>();
        font->encodingKind = 0;
        // Told apart by their advances.
        font->glyphs.Append(Glyph("periodcentered", 301, 0x387));
        font->glyphs.Append(Glyph("periodcentered", 302, 0xB7));
        font->glyphs.Append(Glyph("space", 251, 0xA0));
        font->glyphs.Append(Glyph("ornament", 501, 0xE000));
        font->glyphs.Append(Glyph("alternate", 502));
        font->encoding->SetNameAt(0x20, "space");
        font->encoding->SetNameAt(0xB7, "periodcentered");
        font->RebuildSlots();
        ReadBack r(Export(*font, flags));
        auto advanceAt = [&](uint32_t code) { return r.Map(code) ? r.glyph(r.Map(code)).advanceWidth : 0; };
        EXPECT_EQ(advanceAt(0x20), 250);
        EXPECT_EQ(advanceAt(0xB7), 302);
        EXPECT_EQ(advanceAt(0x387), 301);
        EXPECT_EQ(advanceAt(0xA0), 251);
        EXPECT_EQ(advanceAt(0xE000), 501);
        int mapped = 0;
        for (uint32_t c = 0; c <= 0xFFFF; ++c) {
            if (r.Map(c)) ++mapped;
            EXPECT_NE(advanceAt(c), 502) << c;
        }
        // space, A, O, O.mirror, Abar, the four codes added, and the bullet
        // operator that the middle dot answers for when the font is slotted.
        EXPECT_EQ(mapped, flags ? 9 : 10);
    }
}

TEST(TTExport, KerningPairsBetweenExportedGlyphs)
{
    auto font = SmallFont();
    font->GlyphAt(2)->SetKernValue(3, -40, 0, 1);
    font->GlyphAt(2)->SetKernValue(77, -20, 0, 1);  // no such glyph
    font->GlyphAt(3)->SetKernValue(2, KERN_VALUE_AUTOKERN, 0, 1);
    ReadBack r(Export(*font, 0));
    auto* kern = r.ttf.GetTableAs<kernTABLE>(TT_kern);
    ASSERT_NE(kern, nullptr);
    ASSERT_EQ(kern->SubtableCount(), 1);
    ASSERT_EQ(kern->Subtable(0)->pairs.size(), 1u);
    EXPECT_EQ(kern->Subtable(0)->pairs[0].left, 2);
    EXPECT_EQ(kern->Subtable(0)->pairs[0].right, 3);
    EXPECT_EQ(kern->Subtable(0)->pairs[0].value, -40);
}

TEST(TTExport, ManyKerningPairsGoIntoSeveralSubtables)
{
    auto font = std::make_unique<CFontObject>();
    font->fontInfo.unitsPerEm = 1000;
    for (int i = 0; i < 120; ++i) font->glyphs.Append(Glyph(("k" + std::to_string(i)).c_str(), 500));
    int32_t pairs = 0;
    for (int a = 0; a < 120; ++a)
        for (int b = 0; b < 100; ++b, ++pairs) font->GlyphAt(a)->SetKernValue(b, -1 - (a + b) % 50, 0, 1);
    ReadBack r(Export(*font, 0));
    auto* kern = r.ttf.GetTableAs<kernTABLE>(TT_kern);
    ASSERT_NE(kern, nullptr);
    EXPECT_GE(kern->SubtableCount(), 2);
    size_t total = 0;
    for (int i = 0; i < kern->SubtableCount(); ++i) total += kern->Subtable(i)->pairs.size();
    EXPECT_EQ(total, static_cast<size_t>(pairs));
}

class CancelAt : public ProgressCallback {
public:
    explicit CancelAt(int32_t at) : at_(at) {}
    int32_t SetRange(int32_t, int32_t high) override
    {
        high_ = high;
        return 0;
    }
    int32_t SetPosition(int32_t position) override { return position >= at_ ? kProgressCancel : 0; }
    int32_t high_ = -1;

private:
    int32_t at_;
};

class ThrowAt : public ProgressCallback {
public:
    int32_t SetRange(int32_t, int32_t) override { return 0; }
    int32_t SetPosition(int32_t position) override
    {
        if (position >= 5) throw std::bad_alloc();
        return 0;
    }
};

TEST(TTExport, CancelAndFailuresLeaveThePreviousFile)
{
    auto font = SmallFont();
    for (int i = 0; i < 10; ++i) font->glyphs.Append(Glyph(("x" + std::to_string(i)).c_str(), 300));
    testing::ScratchDir dir("ttexport");
    const std::string path = (dir.path / "font.ttf").string();
    const std::vector<uint8_t> previous = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteFileSafely(path, previous).Ok());
    auto contents = [&] {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(path, bytes).Ok());
        return bytes;
    };

    CancelAt cancel(5);
    CTrueTypeExporter e(path);
    EXPECT_EQ(e.Export(*font, &cancel, 0), TTE_CANCELLED);
    EXPECT_EQ(cancel.high_, 16);
    EXPECT_EQ(contents(), previous);

    // Running out of memory is a failure with a reason, not a crash.
    ThrowAt oom;
    CTrueTypeExporter o(path);
    EXPECT_EQ(o.Export(*font, &oom, 0), TTE_NOT_WRITTEN);
    EXPECT_EQ(o.Status().reason, "out of memory");
    EXPECT_EQ(contents(), previous);

    // A target that cannot be written.
    CTrueTypeExporter bad((dir.path / "missing" / "font.ttf").string());
    EXPECT_EQ(bad.Export(*font, nullptr, 0), TTE_NOT_WRITTEN);
    EXPECT_FALSE(bad.Status().reason.empty());

    CTrueTypeExporter ok(path);
    EXPECT_EQ(ok.Export(*font, nullptr, 0), TTE_OK);
    TTF back;
    ASSERT_TRUE(back.OpenFile(path).Ok());
    EXPECT_EQ(back.GetTableAs<glyfTABLE>(TT_glyf)->GlyphCount(), 16);
}

TEST(TTExport, MoreGlyphsThanAFileHoldsIsRefused)
{
    CFontObject font;
    font.glyphs.Reserve(0xFFFF);
    for (int32_t i = 0; i < 0xFFFF; ++i) font.glyphs.Append(std::make_unique<CGlyph>(1));
    CTrueTypeExporter e("unused.ttf");
    std::vector<uint8_t> bytes;
    // The made-up .notdef makes 65536.
    EXPECT_EQ(e.ExportToBytes(font, nullptr, TTE_PLAIN, bytes), TTE_NOT_WRITTEN);
    EXPECT_NE(e.Status().reason.find("65535"), std::string::npos);
    EXPECT_TRUE(bytes.empty());
}

TEST(TTExport, ACompositeThatTakesAComponentsMetricsIsAsWideAsThatGlyphIsWritten)
{
    // A (glyph 2) is 600 wide now; the composites were read when it was 555.
    auto font = SmallFont();
    font->ttParams.unitsPerEm = 1000;
    const auto composite = [&](const char* name, int32_t component, uint16_t flags) {
        auto g = Glyph(name, 555);
        g->EnsureComponents().AppendValue(Component(component, 0, 0));
        CGlyphTTData& tt = g->EnsureTTData();
        tt.contourCount = -1;
        tt.advanceWidth = 555;
        tt.instructions = {0xB0, 0x00};
        tt.components.push_back({flags, 0, 0, 0, 0x4000, 0, 0, 0x4000, component, ShortPoint(), ScalePair{}, ""});
        font->glyphs.Append(std::move(g));
    };
    const uint16_t xy = ARGS_ARE_XY_VALUES | ROUND_XY_TO_GRID;
    composite("Aring", 2, xy | USE_MY_METRICS);          // 6
    composite("Aring.alt", 6, xy | USE_MY_METRICS);      // 7: through Aring
    composite("Aacute", 2, xy);                          // 8: its own advance
    composite("Agrave", 2, xy | USE_MY_METRICS);         // 9: widened by the designer
    font->GlyphAt(9)->SetAdvance(0, ShortPoint(700, 0));
    ReadBack r(Export(*font, TTE_HINT | TTE_KEEP));
    for (int32_t g : {6, 7, 8, 9}) ASSERT_EQ(r.glyph(g).kind, TT_GLYPH_COMPOSITE) << g;
    EXPECT_EQ(r.glyph(2).advanceWidth, 600);
    EXPECT_EQ(r.glyph(6).advanceWidth, 600);
    EXPECT_TRUE(r.glyph(6).components[0].flags & USE_MY_METRICS);
    EXPECT_EQ(r.glyph(7).advanceWidth, 600);
    EXPECT_EQ(r.glyph(8).advanceWidth, 555);
    // The advance the designer gave stays, and the flag that would take it
    // back goes.
    EXPECT_EQ(r.glyph(9).advanceWidth, 700);
    EXPECT_FALSE(r.glyph(9).components[0].flags & USE_MY_METRICS);
}

TEST(TTExport, DecompositionPastTheNodeBudgetIsRefused)
{
    // "c0" refers 2100 times to a glyph of 1000 nodes: made outline it would
    // take 2.1 million nodes, copied twice. It is refused before they are
    // made; a few references are written as outline.
    for (const auto& [references, refused] : {std::pair{2100, true}, std::pair{3, false}}) {
        std::unique_ptr<CFontObject> font = testing::DecompositionBomb(1, references, 1000);
        CTrueTypeExporter e("unused.ttf");
        std::vector<uint8_t> bytes;
        const int32_t result = e.ExportToBytes(*font, nullptr, 0, bytes);
        if (refused) {
            EXPECT_EQ(result, TTE_NOT_WRITTEN);
            EXPECT_NE(e.Status().reason.find("glyph 'c0'"), std::string::npos) << e.Status().reason;
            EXPECT_NE(e.Status().reason.find(std::to_string(kFontNodeBudget)), std::string::npos);
            EXPECT_TRUE(bytes.empty());
        } else {
            ASSERT_EQ(result, TTE_OK) << e.Status().Message();
            ReadBack r(std::move(bytes));
            EXPECT_EQ(r.ttf.GetTableAs<glyfTABLE>(TT_glyf)->Glyph(1)->PointCount(), 3 * 1000 + 2);
        }
    }
}

TEST(TTExport, PlainModeAndGlyphList)
{
    auto font = SmallFont();
    font->GlyphAt(2)->SetKernValue(3, -40, 0, 1);
    CTrueTypeExporter e("unused.ttf");
    ReadBack r(Export(*font, TTE_PLAIN, &e));
    EXPECT_EQ(r.glyf().GlyphCount(), 7);
    EXPECT_EQ(e.GlyphOrder()[0], -1);
    EXPECT_STREQ(r.glyph(0).name.GetName(), ".notdef");
    EXPECT_EQ(r.glyph(0).advanceWidth, 500);
    EXPECT_EQ(r.Map(0x3F), 1);
    EXPECT_EQ(r.ttf.GetTable(TT_kern), nullptr);
    EXPECT_EQ(r.Name(0), std::string());

    // A list: a component whose glyph is left out becomes outline.
    const std::vector<int32_t> list = {0, 4, 2};
    CTrueTypeExporter l("unused.ttf");
    ReadBack lr(Export(*font, 0, &l, &list));
    ASSERT_EQ(lr.glyf().GlyphCount(), 3);
    EXPECT_EQ(lr.glyph(1).kind, TT_GLYPH_SIMPLE);
    EXPECT_EQ(lr.glyph(1).xMin, -503);
}

}  // namespace
}  // namespace morvane
