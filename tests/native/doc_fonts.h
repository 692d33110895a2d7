/*
 * Builds a font in memory with distinct values in its design space, font info, per-master
 * parameters, TrueType tables, encodings, guides, glyphs and kerning, and turns a font into
 * document bytes. MakeRichFont sets counts beside the arrays they describe, so the two must be
 * changed together. Its glyph list begins with the rich glyph and goes on with plain ones, which
 * give the rich glyph's references something to point at. DocumentBytes then runs the writer on a
 * font without touching the disk.
 */
#pragma once
// Fonts for the native document tests and the fuzz seeds.
#include <cstring>
#include <memory>
#include <vector>

#include "model/font.h"
#include "model/glyph_helpers.h"
#include "native/docwriter.h"

namespace morvane::testing {

// A glyph of the font: a square, a name, an advance per master.
inline std::unique_ptr<CGlyph> PlainGlyph(int32_t masters, const char* name, int16_t advance = 500)
{
    auto g = std::make_unique<CGlyph>(masters);
    g->SetName(name);
    AddSquare(*g, 10, 0);
    // Advances differ by 10 from master to master, so mixed-up masters show: 401 gives 401 for
    // master 0 and 411 for master 1.
    for (int32_t k = 0; k < masters; ++k) g->SetAdvance(k, ShortPoint(static_cast<int16_t>(advance + 10 * k), 0));
    return g;
}

// A two-master font with something in every record the document has.
inline std::unique_ptr<CFontObject> MakeRichFont()
{
    auto font = std::make_unique<CFontObject>(0);
    CDesignSpace& space = font->designSpace;
    space.masterCount = 2;
    space.axisCount = 2;
    space.axes[0] = std::make_unique<CDesignAxis>("Weight");
    space.axes[1] = std::make_unique<CDesignAxis>("Width");
    // The counts tell how many entries of each design map are in use: three for axis 0 and two for
    // axis 1. Filling another entry needs a higher count.
    space.mapPointCounts[0] = 3;
    space.mapPointCounts[1] = 2;
    space.designMaps[0][0] = {200, 0};
    space.designMaps[0][1] = {400, 0.3};
    space.designMaps[0][2] = {900, 1};
    space.designMaps[1][0] = {50, 0};
    space.designMaps[1][1] = {150, 1};
    std::strcpy(space.masters[0].label, "Light");
    std::strcpy(space.masters[1].label, "Black Condensed");
    space.masters[1].number = 1;
    space.masters[1].coordinates[0] = 1.0;
    space.masters[1].coordinates[1] = 0.25;
    font->predefinedInstanceCount = 3;
    // The three instances lie at 300, 400 and 500 on the first axis and share 75.5 on the second,
    // a value with a fraction.
    for (int32_t i = 0; i < 3; ++i) {
        font->predefinedInstances[i][0] = 300 + 100 * i;
        font->predefinedInstances[i][1] = 75.5;
    }

    CFontInfoData& info = font->fontInfo;
    info.defaultWeights.count = 2;
    info.defaultWeights.weights[0] = 0.25;
    info.defaultWeights.weights[1] = 0.75;
    int n = 0;
    // Numbering the texts from 1 to 18 makes each one unique, so two exchanged fields would be
    // noticed.
    for (OwnedString* s : {&info.fontName, &info.versionText, &info.notice, &info.fullName, &info.familyName,
                           &info.menuName, &info.styleName, &info.weightWord, &info.widthWord, &info.copyright,
                           &info.createdBy, &info.trademark, &info.designer, &info.designerUrl, &info.vendorUrl,
                           &info.ttVersionRecord, &info.ttUniqueIdRecord, &info.metricsText}) {
        // The byte 0xA9 lies outside ASCII, so the texts also exercise 8-bit characters. The space
        // after it ends the hex escape.
        const std::string text = "Text " + std::to_string(++n) + " \xA9 Morvane";
        AssignString(*s, text.c_str());
    }
    info.uniqueId = 4001234;
    info.xuid[0] = 6;
    // A negative number among the ids exercises the sign.
    info.xuid[1] = -7;
    info.xuid[2] = 8;
    info.xuidCount = 3;
    info.versionMajor = 2;
    info.versionMinor = 5;
    info.italicAngle = -12.5;
    info.underlinePosition = -120;
    info.underlineThickness = 60;
    info.fixedPitch = 1;
    info.charsetKind = 1;
    for (int i = 0; i < 10; ++i) info.panose[i] = static_cast<uint8_t>(i + 2);
    // Copies four characters without a terminating zero.
    std::memcpy(info.vendorCode, "MRVN", 4);
    info.styleFlags = 0x21;
    info.creationYear = 2024;
    info.unitsPerEm = 2048;
    // These counts hold for both masters. The loop over the masters below has to fill as many
    // values: four blues, two other blues, two horizontal and three vertical stem snaps.
    info.blueValuesCount = 4;
    info.otherBluesCount = 2;
    info.familyBluesCount = 2;
    info.familyOtherBluesCount = 2;
    info.stemSnapHCount = 2;
    info.stemSnapVCount = 3;
    info.metricsValueA = 7;
    info.windowsFamily = 2;

    for (int32_t m = 0; m < 2; ++m) {
        MasterParams& p = font->masterParams.masters[m];
        // Some values depend on the master so that the two sets differ: the last blue is 512 or
        // 513, the first horizontal snap 60 or 61, and forceBold 0 or 1.
        const int32_t blues[4] = {-12, 0, 500, 512 + m};
        std::copy(blues, blues + 4, p.blueValues);
        p.otherBlues[0] = -210;
        p.otherBlues[1] = -200;
        p.stemSnapH[0] = 60 + m;
        p.stemSnapH[1] = 80;
        p.stemSnapV[0] = 70;
        p.stemSnapV[1] = 90 + m;
        p.stemSnapV[2] = 120;
        p.fontBBox = ShortBox{-50, -250, 1000, 900};
        p.blueScale = 0.05;
        p.forceBold = m;
    }
    font->masterParams.forceBoldThreshold = 0.5;

    CTrueTypeParams& tt = font->ttParams;
    tt.cvt = {0, 1, 2, 3};
    tt.prep = {0xB0, 0x01};
    tt.fpgm = {0x40, 0x02, 0x01, 0x02};
    tt.gaspRanges = {{8, 2}, {65535, 3}};
    tt.lineGap = 42;
    tt.maxZones = 2;
    StemPpemThresholds rows[3];
    // The rows are computed for 70, 90 and 110 with the font's 2048 units per em. The vertical
    // stems take all three and the horizontal ones the first two, so the two tables have different
    // lengths.
    for (int32_t i = 0; i < 3; ++i) rows[i].Compute(70 + 20 * i, 2048);
    tt.vStems.SetRows(rows, 3);
    tt.hStems.SetRows(rows, 2);

    font->encodingKind = 3;
    font->encoding = std::make_unique<CEncodingVector>();
    font->encoding->SetNameAt(65, "A");
    font->encoding->SetNameAt(66, "B");
    font->encoding->SetNameAt(0xC1, "Aacute.alternate");
    font->ownEncoding = std::make_unique<CEncodingVector>();
    font->ownEncoding->SetNameAt(65, "A");
    font->ownEncoding->SetNameAt(97, "a");

    font->fontGuides = std::make_unique<CGuideSet>(2);
    // A guide has one pair per master, so these two pairs make a single guide: 700 in master 0,
    // 720 with 100 in master 1.
    const HintPair guide[2] = {{700, 0}, {720, 100}};
    font->fontGuides->Guides(1).Append(guide, 1);
    font->fontGuides->Guides(2).Append(guide, 1);

    // Glyph 0 is the rich glyph (it refers to glyphs 3, 7, 8 and 12); entry
    // 5 is empty.
    font->glyphs.Append(MakeRichGlyph());
    // Running to 13 gives 14 entries, enough for the rich glyph's reference to glyph 12.
    for (int32_t i = 1; i < 14; ++i) {
        if (i == 5) {
            font->glyphs.Append(nullptr);
            continue;
        }
        const std::string name = "g" + std::to_string(i);
        auto g = PlainGlyph(2, name.c_str(), static_cast<int16_t>(400 + i));
        g->AddCode(static_cast<uint16_t>(0x100 + i));
        // Glyphs 3, 6, 9 and 12 get status 0, which is written without a status record; the others
        // get their index in the upper half, such as 0x40000 for glyph 4.
        g->SetStatus(i % 3 == 0 ? 0 : 0x10000 * i);
        font->glyphs.Append(std::move(g));
    }
    // The third argument selects the master, so the pairs with glyphs 2 and 3 are set in different
    // masters.
    font->GlyphAt(1)->SetKernValue(2, -30, 0, 1);
    font->GlyphAt(1)->SetKernValue(3, 15, 1, 0);
    font->GlyphAt(2)->SetKernValue(1, -80, 0, 0);
    return font;
}

// The bytes a writer puts out for the font (written in memory).
inline std::vector<uint8_t> DocumentBytes(CFontObject& font, uint16_t flags = 7)
{
    std::vector<uint8_t> bytes;
    CFontDocWriter writer(&bytes);
    writer.flags = flags;
    // A failed write gives an empty vector, so callers can tell it from a document by its size.
    if (!writer.Write(font)) bytes.clear();
    return bytes;
}

}  // namespace morvane::testing
