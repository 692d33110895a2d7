// The Font Info sheet: its rule tables as functions over a font, and the
// sheet itself run through the scripted modal seam.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/fontinfo.h"
#include "app/fontinforules.h"
#include "app/document.h"
#include "app/truetyperoad.h"
#include "app/msgbox.h"
#include "model/font.h"
#include "model/font_helpers.h"
#include "model/glyph_helpers.h"
#include "platform/modal.h"
#include "type1/type1_helpers.h"
#include "type1/type1reader.h"
#include "type1/type1writer.h"
#include "app/sheet_helpers.h"
#include "shell/settings_helpers.h"

namespace morvane {
namespace {

using testing::ClickOk;
using testing::Control;
using testing::ExpectMessage;
using testing::ShownText;

using testing::AddSquare;

// Every value the sheet can write, as one text, to tell "untouched" apart.
std::string Snapshot(const CFontObject& font)
{
    // A null string is written as "<null>" and an empty one as nothing, so a store that turned an
    // unset name into an empty one would show up as a change. The numbers are joined with
    // separators so that neighbouring values cannot run together and hide a difference.
    const CFontInfoData& i = font.fontInfo;
    std::ostringstream s;
    for (const OwnedString* t : {&i.familyName, &i.fontName, &i.fullName, &i.menuName, &i.styleName, &i.weightWord,
                                 &i.widthWord, &i.notice, &i.copyright, &i.createdBy, &i.versionText,
                                 &i.ttVersionRecord, &i.ttUniqueIdRecord})
        s << (t->Get() ? t->Get() : "<null>") << '|';
    s << i.versionMajor << ' ' << i.versionMinor << ' ' << i.uniqueId << ' ' << i.xuidCount << ' ';
    for (int32_t x : i.xuid)
        s << x << ',';
    // The vendor code is a fixed field of four bytes with no terminator, so it is copied by
    // length. Zero bytes inside it go into the text as well and take part in the comparison.
    s << std::string(i.vendorCode, 4) << ' ' << i.styleFlags << ' ' << i.creationYear << ' ' << i.fixedPitch << ' '
      << i.italicAngle << ' ' << i.charsetKind << ' ';
    for (uint8_t p : i.panose)
        s << int(p) << ',';
    const CTrueTypeParams& t = font.ttParams;
    s << t.ascender << ' ' << t.descender << ' ' << t.lineGap << ' ' << t.typoAscender << ' ' << t.typoDescender << ' '
      << t.typoLineGap << ' ';
    // Master 0 is the one that StoreNames and StoreVMetrics are checked against in these tests, so
    // its metrics and ForceBold stand for the master parameters here.
    const MasterParams& m = font.masterParams.masters[0];
    s << m.ascender << ' ' << m.descender << ' ' << m.xHeight << ' ' << m.capHeight << ' ' << m.forceBold;
    return s.str();
}

std::string Str(const OwnedString& s) { return s.Text(); }

// A font with names that the sheet's rules would rewrite if it stored them
// unasked: blanks in the font name, style flags that disagree with the
// weight, a TrueType em of 2048 against 1000.
void GiveNames(CFontObject& font)
{
    CFontInfoData& i = font.fontInfo;
    AssignString(i.familyName, "Granola");
    AssignString(i.fontName, "Granola Sans Bold");
    AssignString(i.fullName, "Granola Sans Bold");
    AssignString(i.weightWord, "Bold");
    AssignString(i.styleName, "Bold");
    // Storing the names page with "Bold" and a slanted angle would give 0x21, that is 0x20 for the
    // weight and 0x01 for italic. The 0 makes an unasked store visible.
    i.styleFlags = 0;
    // A nonzero angle loads as a checked italic box. The value differs from the -12 that
    // StoreNames gives an upright font made italic, so a replaced angle can be told from a kept
    // one.
    i.italicAngle = -9.5;
    i.creationYear = 1997;
    i.panose[0] = 2;
}

// --- Rule tables --------------------------------------------------------------------------

TEST(FontInfoRules, StyleFlagsFollowWeightAndItalic)
{
    // One row holds the weight and italic box as the user leaves them, the number of masters, and
    // what StoreNames should then leave in the font. In storedWeight, "<null>" stands for a weight
    // word that is not set.
    struct Case {
        const char* weight;
        int italic;
        int32_t masters;
        const char* storedWeight;
        uint16_t flags;
        int32_t forceBold;
    };
    // The flags are 0x20 for a bold weight or 0x40 for the others, plus 0x01 for italic. "Black"
    // and "Heavy" count as bold and "Semi-bold" does not. Both "Any (Multiple Master)" and "all"
    // are stored as "All", and an empty weight clears the word.
    const Case cases[] = {
        {"Bold", 0, 1, "Bold", 0x20, 1},
        {"Semi-bold", 0, 1, "Semi-bold", 0x40, 0},
        {"Black", 1, 1, "Black", 0x21, 1},
        {"Regular", 1, 1, "Regular", 0x41, 0},
        {"Any (Multiple Master)", 0, 1, "All", 0x40, 0},
        {"all", 0, 1, "All", 0x40, 0},
        {"", 0, 1, "<null>", 0x40, 0},
        // Several masters: ForceBold is the masters' own business.
        {"Heavy", 0, 2, "Heavy", 0x20, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        CFontObject font;
        font.designSpace.masterCount = c.masters;
        // 7 is neither of the values StoreNames writes. With one master it must become 1 or 0, and
        // with two masters it must still be 7 afterwards.
        font.masterParams.masters[0].forceBold = 7;
        FontNamesFields f;
        // StoreNames writes the whole record, so the fields are loaded from the font first and
        // just the two under test are changed. Without the load, the other fields would carry the
        // record's defaults into the font.
        LoadNames(font, f);
        f.weight = c.weight;
        f.italic = c.italic;
        StoreNames(f, font);
        // The stored word may be null, and building or comparing a std::string with a null pointer
        // is undefined, so null is turned into text first.
        EXPECT_EQ(font.fontInfo.weightWord.Get() ? font.fontInfo.weightWord.Get() : "<null>", std::string(c.storedWeight));
        EXPECT_EQ(font.fontInfo.styleFlags, c.flags);
        EXPECT_EQ(font.masterParams.masters[0].forceBold, c.forceBold);
    }
}

TEST(FontInfoRules, ItalicBoxSetsAndClearsTheAngle)
{
    struct Case {
        double before;
        int box;
        double after;
    };
    // The four pairs of old angle and new box cover each transition. Checking the box on an
    // upright font gives -12, checking it on a font at -8 keeps the -8, and clearing it gives 0
    // whatever the angle was.
    for (Case c : {Case{0.0, 1, -12.0}, Case{-8.0, 1, -8.0}, Case{-8.0, 0, 0.0}, Case{0.0, 0, 0.0}}) {
        CFontObject font;
        font.fontInfo.italicAngle = c.before;
        FontNamesFields f;
        LoadNames(font, f);
        EXPECT_EQ(f.italic, c.before != 0.0 ? 1 : 0);
        f.italic = c.box;
        StoreNames(f, font);
        EXPECT_EQ(font.fontInfo.italicAngle, c.after);
        // The box shows what was stored the next time.
        LoadNames(font, f);
        EXPECT_EQ(f.italic, c.box);
    }
}

TEST(FontInfoRules, MonospacedSetsThePanoseProportion)
{
    // Each tuple is the PANOSE family kind, the monospaced box and the expected proportion digit.
    // Kinds 2 and 4 get 9, kinds 3 and 5 get 3, and kind 1 keeps what it had. With the box off,
    // kind 2 keeps its digit too.
    for (auto [kind, mono, proportion] : {std::tuple{2, 1, 9}, {4, 1, 9}, {3, 1, 3}, {5, 1, 3}, {1, 1, 6}, {2, 0, 6}}) {
        CFontObject font;
        font.fontInfo.panose[0] = static_cast<uint8_t>(kind);
        // The 6 is a starting value that monospacing does not write for these kinds, so finding it
        // afterwards means the digit was left alone.
        font.fontInfo.panose[3] = 6;
        FontNamesFields f;
        LoadNames(font, f);
        f.monospaced = mono;
        f.symbol = 1;
        StoreNames(f, font);
        EXPECT_EQ(font.fontInfo.panose[3], proportion) << kind;
        EXPECT_EQ(font.fontInfo.fixedPitch, mono);
        EXPECT_EQ(font.fontInfo.charsetKind, 1);
    }
}

TEST(FontInfoRules, StyleNameAndNamesRecords)
{
    struct Style {
        const char* width;
        const char* weight;
        int italic;
        const char* style;
    };
    // The parts are joined in the order width, weight, italic, with a single blank between those
    // present. Normal widths and weights and the "Any" entries add nothing, which is why "medium"
    // with "normal" and the italic box yields just "Italic". "Wide" adds nothing either, while
    // "Ultra-expanded" does.
    for (const Style& c : {Style{"Condensed", "Bold", 1, "Condensed Bold Italic"},
                           Style{"Medium (normal)", "Regular", 0, ""},
                           Style{"medium", "normal", 1, "Italic"},
                           Style{"Any (Multiple Master)", "Any (Multiple Master)", 0, ""},
                           Style{"Ultra-expanded", "Semi", 0, "Ultra-expanded Semi"},
                           Style{"Wide", "Light", 0, "Light"},
                           Style{"", "", 0, ""}}) {
        FontNamesFields f;
        f.width = c.width;
        f.weight = c.weight;
        f.italic = c.italic;
        EXPECT_EQ(ComposeStyleName(f), c.style) << c.width << " / " << c.weight;
    }

    struct Names {
        const char* family;
        const char* fontName;
        const char* style;
        int32_t masters;
        const char* outFamily;
        const char* outFont;
        const char* outFull;
        const char* outMenu;
    };
    // An empty family is taken from the font name up to the first "-" or "_", so "My_Font" gives
    // "My", and with no font name it becomes "Untitled". The style follows after a hyphen in the
    // font name, with blanks removed, and after a blank in the full name. "Regular" adds no
    // suffix. With a family given, the old font name "x" has no influence.
    const Names cases[] = {
        {"", "MyFont-Bold", "Bold", 1, "MyFont", "MyFont-Bold", "MyFont Bold", "MyFont-Bold"},
        {"", "MyFont-Bold", "Regular", 1, "MyFont", "MyFont", "MyFont", "MyFont"},
        {"", "My_Font", "", 1, "My", "My", "My", "My"},
        {"", "", "", 1, "Untitled", "Untitled", "Untitled", "Untitled"},
        {"Granola Sans", "x", "Extra Bold", 1, "Granola Sans", "GranolaSans-ExtraBold", "Granola Sans Extra Bold",
         "GranolaSans-ExtraBold"},
        {"Granola", "x", "Bold", 2, "Granola", "Granola-Bold", "Granola Bold", "GranlBd"},
    };
    for (const Names& c : cases) {
        SCOPED_TRACE(c.fontName);
        FontNamesFields f;
        f.familyName = c.family;
        f.fontName = c.fontName;
        f.styleName = c.style;
        BuildNamesRecords(f, c.masters);
        EXPECT_EQ(f.familyName, c.outFamily);
        EXPECT_EQ(f.fontName, c.outFont);
        EXPECT_EQ(f.fullName, c.outFull);
        // The menu name may have 30 characters with one master and 7 with several. The shortened
        // text for several masters is checked for its length, the single master's text also for
        // its exact wording.
        EXPECT_LE(f.menuName.size(), c.masters == 1 ? 30u : 7u);
        if (c.masters == 1) {
            EXPECT_EQ(f.menuName, c.outMenu);
        }
    }
    // An empty style name is composed from the boxes first.
    FontNamesFields f;
    // The family is empty here and "Sample" has no separator, so the whole word becomes the
    // family. The style "Bold Italic" then loses its blank in the font name but keeps it in the
    // full name.
    f.fontName = "Sample";
    f.weight = "Bold";
    f.italic = 1;
    BuildNamesRecords(f, 1);
    EXPECT_EQ(f.styleName, "Bold Italic");
    EXPECT_EQ(f.fontName, "Sample-BoldItalic");
    EXPECT_EQ(f.fullName, "Sample Bold Italic");
}

TEST(FontInfoRules, StripBlanksKeepsPrintableAscii)
{
    // The blank, the tab, 0x01 and the two bytes above 0x7F are dropped, and 0x7F itself stays.
    // The high bytes matter because they are negative where char is signed, so a plain comparison
    // with the blank would treat them differently from an unsigned one.
    std::string s = "A b\tc\x01\x7F\x80\xE9-Z ";
    StripBlanks(s);
    EXPECT_EQ(s, "Abc\x7F-Z");
}

TEST(FontInfoRules, VersionAndIdentification)
{
    // Both parts are padded with zeros to at least three digits. Longer numbers are not cut, so
    // 1234 stays whole.
    EXPECT_EQ(VersionLabel(1, 0), "001.000");
    EXPECT_EQ(VersionLabel(12, 345), "012.345");
    EXPECT_EQ(VersionLabel(1234, 5), "1234.005");

    CFontObject font;
    font.fontInfo.creationYear = 1997;
    // The record starts with the creation year and uses the version numbers without padding. The
    // words "initial release" follow for 1.0 and not for 2.15 or 1.1.
    EXPECT_EQ(TrueTypeVersionRecord(font, 1, 0), "1997; 1.0, initial release");
    EXPECT_EQ(TrueTypeVersionRecord(font, 2, 15), "1997; 2.15");
    font.fontInfo.creationYear = 0;
    // With no creation year in the font, the version record falls back to the current year. The
    // unique ID record below does not: it leaves the place of the year empty.
    EXPECT_EQ(TrueTypeVersionRecord(font, 1, 1), std::to_string(CurrentYear()) + "; 1.1");

    // The unique ID record.
    EXPECT_EQ(TrueTypeUniqueIdRecord(font, ""), "");
    // With neither maker nor names in the font, the vendor text is used as typed, its trailing
    // blank included, and the empty name and year leave only their separators.
    EXPECT_EQ(TrueTypeUniqueIdRecord(font, "URW "), "URW : ");
    AssignString(font.fontInfo.fontName, "Granola-Bold");
    // The font name stands in while the full name is unset. The next check, with both set, shows
    // that the full name is preferred.
    EXPECT_EQ(TrueTypeUniqueIdRecord(font, "URW"), "URW: Granola-Bold: ");
    AssignString(font.fontInfo.fullName, "Granola Bold");
    AssignString(font.fontInfo.createdBy, "Jane Roe");
    font.fontInfo.creationYear = 1997;
    // A maker's name takes the place of the vendor text and has its blanks removed, while the full
    // name keeps its own. The year is now set, so it closes the record.
    EXPECT_EQ(TrueTypeUniqueIdRecord(font, "URW"), "JaneRoe: Granola Bold: 1997");

    EXPECT_EQ(CopyrightRecord("Jane Roe", 1997), "Copyright (c) Jane Roe, 1997. All rights reserved.");

    struct Xuid {
        const char* text;
        std::vector<int32_t> values;
    };
    // Blanks, commas and semicolons separate the values, alone or in runs. Text that does not
    // start with a digit counts as 0, and "7y" is read as 7. Values of 4294967295 and beyond come
    // out as -1, the same 32 bits read as a signed number.
    for (const Xuid& c : {Xuid{"1, 2;3 4", {1, 2, 3, 4}}, Xuid{"", {}}, Xuid{" ,; ", {}},
                          Xuid{"x 5 7y", {0, 5, 7}}, Xuid{"4294967295 99999999999 -1", {-1, -1, -1}}}) {
        int32_t xuid[20] = {};
        const int32_t n = ParseXuid(c.text, xuid);
        EXPECT_EQ(std::vector<int32_t>(xuid, xuid + n), c.values) << c.text;
    }
    std::string many;
    // 25 numbers are offered to an array of 20. ParseXuid has to stop at the array's size, so the
    // count is 20 and the last element holds the twentieth number.
    for (int i = 1; i <= 25; ++i)
        many += std::to_string(i) + " ";
    int32_t xuid[20] = {};
    ASSERT_EQ(ParseXuid(many, xuid), 20);
    EXPECT_EQ(xuid[19], 20);
    EXPECT_EQ(FormatXuid(xuid, 3), "1 2 3");

    struct Vendor {
        const char* text;
        const char bytes[4];
    };
    for (const Vendor& c : {Vendor{"AB", {'A', 'B', 0, 0}}, Vendor{"ABCDE", {'A', 'B', 'C', 'D'}},
                            Vendor{"HP  ", {'H', 'P', ' ', ' '}}, Vendor{"", {0, 0, 0, 0}}}) {
        // The target starts out filled with "x", so a short text like "AB" passes only if
        // StoreVendor also clears the bytes after it.
        char vendor[4] = {'x', 'x', 'x', 'x'};
        StoreVendor(c.text, vendor);
        // The bytes are compared by length because a full code such as "ABCD" has no terminator
        // and a short one has zeros inside the field.
        EXPECT_EQ(std::memcmp(vendor, c.bytes, 4), 0) << c.text;
    }
    const char four[4] = {'A', 'B', 0, 0};
    // Reading stops at the first zero byte or after four bytes, whichever comes first. Trailing
    // blanks belong to the code and are kept, as in "URW ".
    EXPECT_EQ(VendorText(four), "AB");
    const char full[4] = {'U', 'R', 'W', ' '};
    EXPECT_EQ(VendorText(full), "URW ");
}

TEST(FontInfoRules, VerticalMetricsLoadAndStore)
{
    CFontObject font;
    font.fontInfo.unitsPerEm = 1000;
    font.ttParams.unitsPerEm = 2048;
    font.ttParams.ascender = 1901;
    // The TrueType descender is held as a positive depth, while the field on the page is signed,
    // so 483 loads as -236. The typographic descender is signed in both places.
    font.ttParams.descender = 483;
    font.ttParams.lineGap = 67;
    font.ttParams.typoAscender = 1556;
    font.ttParams.typoDescender = -492;
    font.ttParams.typoLineGap = 410;
    FontVMetricsFields f;
    // For example, 1901 * 1000 / 2048 is 928.2 and loads as 928, and 67 gives 32.7 and loads as
    // 33. The final 0 in the expected record is the custom flag, so a fresh load starts out
    // automatic.
    LoadVMetrics(font, f);
    // R(x * 1000 / 2048), halves downward.
    EXPECT_EQ(f, (FontVMetricsFields{928, -236, 33, 760, -240, 200, 700, 500, 0}));

    // Automatic: only master 0's ascender and descender, from the typo fields.
    const CTrueTypeParams before = font.ttParams;
    // The cap height is edited while the page is still automatic, to show that the edit is not
    // stored. It stays in the fields and reaches the font at the later store, once custom is set.
    f.capHeight = 1;
    StoreVMetrics(f, font);
    EXPECT_EQ(font.masterParams.masters[0].ascender, 760);
    EXPECT_EQ(font.masterParams.masters[0].descender, -240);
    EXPECT_EQ(font.masterParams.masters[0].capHeight, 700);
    EXPECT_EQ(font.ttParams.ascender, before.ascender);
    EXPECT_EQ(font.ttParams.typoAscender, before.typoAscender);

    // Custom: back into TrueType units.
    f.custom = 1;
    f.ascender = 900;
    f.descender = -300;
    StoreVMetrics(f, font);
    EXPECT_EQ(font.ttParams.ascender, 1843);   // R(900 * 2.048)
    EXPECT_EQ(font.ttParams.descender, 614);   // a positive depth
    // The field still holds the rounded 760, and 760 * 2.048 is 1556.5, stored as 1556. The value
    // therefore survives the trip through font units without drifting.
    EXPECT_EQ(font.ttParams.typoAscender, 1556);
    EXPECT_EQ(font.masterParams.masters[0].capHeight, 1);
    // Out-of-range values are held at the field's limits.
    f.descender = 40000;
    // A descender above the baseline would be a negative depth, and so it ends at 0, just like the
    // negative ascender.
    f.ascender = -5;
    StoreVMetrics(f, font);
    EXPECT_EQ(font.ttParams.descender, 0);
    EXPECT_EQ(font.ttParams.ascender, 0);

    // A TrueType em of 0 (or a font em of 0) divides nothing by zero.
    for (auto [fontEm, ttEm] : {std::pair<uint16_t, uint16_t>{1000, 0}, {0, 2048}}) {
        font.fontInfo.unitsPerEm = fontEm;
        font.ttParams.unitsPerEm = ttEm;
        // If either em is 0 the factor is 1, so the values pass between font and fields without
        // scaling and a stored value equals the field it came from.
        EXPECT_EQ(UnitsFactor(font), 1.0);
        LoadVMetrics(font, f);
        f.custom = 1;
        StoreVMetrics(f, font);
        EXPECT_EQ(font.ttParams.typoAscender, f.typoAscender);
    }
}

// The fixture shared by the tests that measure glyphs through their slots, where glyph names have
// to be matched to character codes.
class FontInfoFont : public testing::ShippedEncodings {};

TEST_F(FontInfoFont, RecalculateMeasuresTheEncodedGlyphs)
{
    CFontObject font(1);
    FontVMetricsFields f;
    LoadVMetrics(font, f);
    // A copy of the loaded fields, to prove that the failed measurement leaves the record alone
    // and, further down, that the cap height is not measured.
    const FontVMetricsFields loaded = f;
    // Without slots nothing is measured and the fields stay.
    EXPECT_FALSE(RecalculateVMetrics(font, f));
    EXPECT_EQ(f, loaded);

    // "d" from 0 to 720, "p" down to -200, "exclam" (slot 33) up to 750; a
    // glyph below slot 32 and an unencoded one are not measured.
    auto square = [](const char* name, int16_t bottom, int16_t top) {
        auto g = testing::Named(name);
        // The last argument is the side of the square, so the glyph reaches from bottom to bottom
        // plus side, which is top. The subtraction is done in int and has to be narrowed again.
        AddSquare(*g, 0, bottom, static_cast<int16_t>(top - bottom));
        return g;
    };
    font.glyphs.Append(square("d", 0, 720));
    font.glyphs.Append(square("p", -200, 500));
    font.glyphs.Append(square("exclam", 0, 750));
    // This glyph reaches further both up and down than the others, so counting it by mistake would
    // change both the ascender and the descender.
    font.glyphs.Append(square("unencodedthing", -900, 900));
    font.glyphs.Append(testing::Named("space"));
    font.RebuildSlots();
    // Confirms that the encoding has put "d" in its slot before anything is measured. Otherwise a
    // failure below could come from the slots and not from the measuring.
    ASSERT_EQ(font.GlyphIndexAtSlot('d'), 0);

    // Values that no glyph here has, so that a result copied from the master instead of measured
    // would be noticed, as would a measurement written straight into the font.
    font.masterParams.masters[0].ascender = 111;
    font.masterParams.masters[0].descender = -22;
    ASSERT_TRUE(RecalculateVMetrics(font, f));
    EXPECT_EQ(f.ascender, 750);
    EXPECT_EQ(f.descender, -200);
    // Gaps from the full height 750 + 200.
    EXPECT_EQ(f.lineGap, 36);       // R(950 * 0.038) = R(36.1)
    EXPECT_EQ(f.typoLineGap, 71);   // R(950 * 0.075) = R(71.25)
    // The typographic values are the font's measured ones; the font keeps
    // its own until OK.
    EXPECT_EQ(f.typoAscender, 720);
    // The typographic ascender is 720, the top of "d", and not the 750 of "exclam", which sets the
    // plain ascender. Both descenders come from the "p" at -200.
    EXPECT_EQ(f.typoDescender, -200);
    EXPECT_EQ(font.masterParams.masters[0].ascender, 111);
    EXPECT_EQ(font.masterParams.masters[0].descender, -22);
    // Recalculating switches the page to custom. In automatic mode a later store would drop the
    // measured ascender, descender and gaps.
    EXPECT_EQ(f.custom, 1);
    EXPECT_EQ(f.capHeight, loaded.capHeight);
}

// --- The sheet ----------------------------------------------------------------------------

class FontInfoSheetTest : public ::testing::Test {
protected:
    void SetUp() override { GiveNames(font); }
    int Run()
    {
        // The two callbacks stand in for the application: the first is told when the display name
        // changed, the second when the font did. They just count, so a test can also see that a
        // call was made once and not twice.
        return RunFontInfo(&font, FontInfoHost{[this] { ++nameChanges; }, [this] { ++fontChanges; }});
    }
    // Replaces the user. Each function pushed to its dialogs is given the sheet when it runs and
    // its return value ends it, so the script has to be queued before Run is called.
    CScriptedModalUi ui;
    CFontObject font;
    int nameChanges = 0;
    int fontChanges = 0;
};

TEST_F(FontInfoSheetTest, OkWithoutChangesTouchesNothing)
{
    const std::string before = Snapshot(font);
    std::string caption;
    ui.dialogs.push_back([&](QDialog& d) {
        caption = d.windowTitle().toStdString();
        auto& sheet = static_cast<CFontInfo&>(d);
        // Visiting the pages makes each of them load its fields, so the unchanged snapshot shows
        // that loading and confirming alone do not rewrite the font.
        for (int page = 0; page < 4; ++page)
            EXPECT_TRUE(sheet.SetActivePage(page));
        return ClickOk(d);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(caption, "Font Info");
    EXPECT_EQ(Snapshot(font), before);
    EXPECT_EQ(nameChanges, 0);
    EXPECT_EQ(fontChanges, 0);
}

TEST_F(FontInfoSheetTest, ANameChangeRefreshesTheTitlesAndCancelKeepsNothing)
{
    const std::string before = Snapshot(font);
    ui.dialogs.push_back([&](QDialog& d) {
        Control<QLineEdit>(d, "fullName")->setText("Granola Black");
        d.reject();
        return d.result();
    });
    EXPECT_EQ(Run(), IDCANCEL);
    // The full name was edited before the cancel, so an equal snapshot means that edits stay in
    // the controls until OK.
    EXPECT_EQ(Snapshot(font), before);
    EXPECT_EQ(nameChanges + fontChanges, 0);

    // A change that leaves the display name alone marks only the font.
    ui.dialogs.push_back([&](QDialog& d) {
        Control<QLineEdit>(d, "familyName")->setText("Granola Two");
        return ClickOk(d);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(Str(font.fontInfo.familyName), "Granola Two");
    EXPECT_EQ(nameChanges, 0);
    EXPECT_EQ(fontChanges, 1);

    ui.dialogs.push_back([&](QDialog& d) {
        Control<QLineEdit>(d, "fullName")->setText("Granola Black");
        return ClickOk(d);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(Str(font.fontInfo.fullName), "Granola Black");
    // The full name is what this font displays, so both callbacks fire. The counters run on
    // through the whole test: 2 font changes are one from each of the two runs closed with OK.
    EXPECT_EQ(nameChanges, 1);
    EXPECT_EQ(fontChanges, 2);
}

TEST_F(FontInfoSheetTest, ButtonsComposeTheNames)
{
    ui.dialogs.push_back([&](QDialog& d) {
        Control<QLineEdit>(d, "familyName")->setText("");
        Control<QLineEdit>(d, "fontName")->setText("MyFont-Bold");
        Control<QLineEdit>(d, "styleName")->setText("Bold");
        // The button works on the text in the controls and not on the font, so the three edits
        // above have to come first.
        Control<QPushButton>(d, "buildNames")->click();
        EXPECT_EQ(Control<QLineEdit>(d, "familyName")->text().toStdString(), "MyFont");
        EXPECT_EQ(Control<QLineEdit>(d, "fontName")->text().toStdString(), "MyFont-Bold");
        EXPECT_EQ(Control<QLineEdit>(d, "fullName")->text().toStdString(), "MyFont Bold");
        EXPECT_EQ(Control<QLineEdit>(d, "menuName")->text().toStdString(), "MyFont-Bold");
        // Unchecking italic makes the font upright.
        Control<QCheckBox>(d, "italic")->setChecked(false);
        Control<QComboBox>(d, "width")->setEditText("Condensed");
        // The style is composed anew from the boxes, and the "Bold" already in the field does not
        // stop that. The weight comes from the font, the width was just typed and italic is off,
        // which gives "Condensed Bold".
        Control<QPushButton>(d, "buildStyleName")->click();
        EXPECT_EQ(Control<QLineEdit>(d, "styleName")->text().toStdString(), "Condensed Bold");
        return ClickOk(d);
    });
    EXPECT_EQ(Run(), IDOK);
    // Composing the style name again does not touch the font name, which keeps the suffix from the
    // earlier click.
    EXPECT_EQ(Str(font.fontInfo.fontName), "MyFont-Bold");
    EXPECT_EQ(Str(font.fontInfo.styleName), "Condensed Bold");
    EXPECT_EQ(Str(font.fontInfo.widthWord), "Condensed");
    EXPECT_EQ(font.fontInfo.italicAngle, 0.0);
    EXPECT_EQ(font.fontInfo.styleFlags, 0x20);
    EXPECT_EQ(nameChanges, 1);
}

TEST_F(FontInfoSheetTest, VersionPage)
{
    // No version text is stored in this font, so the label is composed from the numbers and shows
    // "003.000".
    font.fontInfo.versionMajor = 3;
    std::string label, tooLong;
    ui.dialogs.push_back([&](QDialog& d) {
        static_cast<CFontInfo&>(d).SetActivePage(2);
        EXPECT_EQ(Control<QLabel>(d, "versionRecord")->text().toStdString(), "003.000");
        Control<QLineEdit>(d, "version")->setText("1");
        Control<QLineEdit>(d, "revision")->setText("0");
        // The label is read right after typing, without leaving the page, so it has to follow the
        // two edits at once.
        label = Control<QLabel>(d, "versionRecord")->text().toStdString();
        Control<QPushButton>(d, "recalcTtVersion")->click();
        Control<QLineEdit>(d, "xuid")->setText("1, 2;3 4");
        // A vendor text of 7 characters is refused.
        Control<QComboBox>(d, "vendor")->setEditText("ABCDEFG");
        // The answer to the message box has to be queued before the click, because the box opens
        // and closes inside it. The text shown ends up in tooLong.
        ExpectMessage(ui, tooLong);
        // The button is pressed directly here, because the sheet is expected to refuse and stay
        // open. ClickOk ends the script further down, when the entry is acceptable.
        d.findChild<QPushButton*>("IDOK")->click();
        EXPECT_NE(d.result(), QDialog::Accepted);
        Control<QComboBox>(d, "vendor")->setEditText("AB");
        return ClickOk(d);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(label, "001.000");
    EXPECT_EQ(tooLong, "Please enter no more than 6 characters.");
    EXPECT_EQ(Str(font.fontInfo.versionText), "001.000");
    EXPECT_EQ(Str(font.fontInfo.ttVersionRecord), "1997; 1.0, initial release");
    EXPECT_EQ(font.fontInfo.xuidCount, 4);
    // Five values are read though the count is 4, to see that the place after the last number is
    // still 0.
    EXPECT_EQ(std::vector<int32_t>(font.fontInfo.xuid, font.fontInfo.xuid + 5), (std::vector<int32_t>{1, 2, 3, 4, 0}));
    EXPECT_EQ(std::memcmp(font.fontInfo.vendorCode, "AB\0\0", 4), 0);
}

TEST_F(FontInfoSheetTest, VerticalMetricsPageStoresOnlyWhenEdited)
{
    font.ttParams.unitsPerEm = 0;  // a damaged TrueType em
    const std::string before = Snapshot(font);
    ui.dialogs.push_back([&](QDialog& d) {
        static_cast<CFontInfo&>(d).SetActivePage(3);
        EXPECT_TRUE(Control<QRadioButton>(d, "vmetricsAutomatic")->isChecked());
        return ClickOk(d);
    });
    EXPECT_EQ(Run(), IDOK);
    // A store in automatic mode writes master 0's ascender and descender, so an unchanged snapshot
    // means a page without edits is not stored at all.
    EXPECT_EQ(Snapshot(font), before);

    ui.dialogs.push_back([&](QDialog& d) {
        static_cast<CFontInfo&>(d).SetActivePage(3);
        // Custom has to be chosen for the ascender and cap height to be stored. Automatic would
        // pass on just the typographic ascender and descender.
        Control<QRadioButton>(d, "vmetricsCustom")->setChecked(true);
        Control<QLineEdit>(d, "ascender")->setText("880");
        Control<QLineEdit>(d, "typoAscender")->setText("777");
        Control<QLineEdit>(d, "capHeight")->setText("650");
        return ClickOk(d);
    });
    EXPECT_EQ(Run(), IDOK);
    // With a TrueType em of 0 the factor is 1, so 880 is stored as typed.
    EXPECT_EQ(font.ttParams.ascender, 880);
    EXPECT_EQ(font.ttParams.typoAscender, 777);
    // Master 0 takes its ascender from the typographic field, 777, and not from the 880 in the
    // ascender field.
    EXPECT_EQ(font.masterParams.masters[0].ascender, 777);
    EXPECT_EQ(font.masterParams.masters[0].capHeight, 650);
    EXPECT_EQ(fontChanges, 1);
    EXPECT_EQ(nameChanges, 0);
}

// Each page is its table: each row's control is found in the sheet by the
// row's name and carries the row's tip, every value row shows the font's
// value, and a value the page refuses is refused with the standard message,
// the sheet kept on the page and the font left as it was.
TEST_F(FontInfoSheetTest, EachPageIsItsSettingsTable)
{
    AssignString(font.fontInfo.createdBy, "Ann Smith");
    AssignString(font.fontInfo.notice, "Line one\r\nLine two");
    // The stored text differs from the "001.005" that the numbers would give, so the label row
    // shows that an existing text is displayed as it is.
    AssignString(font.fontInfo.versionText, "1.5 beta");
    font.fontInfo.versionMajor = 1;
    font.fontInfo.versionMinor = 5;
    font.fontInfo.uniqueId = 4711;
    font.fontInfo.xuidCount = 2;
    font.fontInfo.xuid[0] = 6;
    font.fontInfo.xuid[1] = 7;
    std::memcpy(font.fontInfo.vendorCode, "URW ", 4);
    const std::string before = Snapshot(font);

    // The expected texts come from the same load functions that have their own tests above. What
    // is checked here is the way from a field to its control.
    FontNamesFields n;
    LoadNames(font, n);
    FontCopyrightFields c;
    LoadCopyright(font, c);
    FontVersionFields v;
    LoadVersion(font, v);
    FontVMetricsFields m;
    LoadVMetrics(font, m);
    using Shows = std::vector<std::pair<const char*, std::string>>;
    auto number = [](auto value) { return std::to_string(value); };
    struct Case {
        int page;
        size_t rows;
        Shows shown;
        const char* refused;
        const char* typed;
        const char* refusal;
    };
    // The row count can exceed the values listed, since push buttons are rows without a value. A
    // radio group is one row, though each of its buttons is looked up by name. The refused entries
    // lie just past a limit, such as 31 characters against 30 or 65536 against 65535, or put a
    // letter after digits.
    const Case cases[] = {
        {0, 12,
         Shows{{"familyName", n.familyName}, {"weight", n.weight}, {"italic", number(n.italic)},
               {"width", n.width}, {"styleName", n.styleName}, {"fontName", n.fontName},
               {"fullName", n.fullName}, {"menuName", n.menuName}, {"monospaced", number(n.monospaced)},
               {"symbol", number(n.symbol)}},
         "menuName", "A menu name of thirty-one chars", "Please enter no more than 30 characters."},
        {1, 5,
         Shows{{"createdBy", "Ann Smith"}, {"year", "1997"}, {"copyright", c.copyright},
               {"notice", "Line one\nLine two"}},
         "year", "65536", "Please enter an integer between 0 and 65535."},
        {2, 10,
         Shows{{"version", "1"}, {"revision", "5"}, {"versionRecord", "1.5 beta"},
               {"ttVersionRecord", v.ttVersionRecord}, {"ttUniqueIdRecord", v.ttUniqueIdRecord},
               {"type1UniqueId", "4711"}, {"xuid", "6 7"}, {"vendor", "URW "}},
         "type1UniqueId", "47x", "Please enter an integer."},
        {3, 10,
         Shows{{"vmetricsAutomatic", "1"}, {"vmetricsCustom", "0"}, {"ascender", number(m.ascender)},
               {"descender", number(m.descender)}, {"lineGap", number(m.lineGap)},
               {"typoAscender", number(m.typoAscender)}, {"typoDescender", number(m.typoDescender)},
               {"typoLineGap", number(m.typoLineGap)}, {"capHeight", number(m.capHeight)},
               {"xHeight", number(m.xHeight)}},
         "typoLineGap", "12x", "Please enter an integer."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.page);
        std::string refusal;
        // Starts at a value no page has, so the check after the run also fails if the script was
        // never called.
        int activeAfter = -1;
        ui.dialogs.push_back([&](QDialog& d) {
            auto& sheet = static_cast<CFontInfo&>(d);
            EXPECT_TRUE(sheet.SetActivePage(k.page));
            const auto& page = static_cast<const CFontInfoPage&>(*sheet.GetPage(k.page));
            const CSettingsForm& form = page.Form();
            EXPECT_EQ(form.RowCount(), k.rows);
            for (size_t row = 0; row < form.RowCount(); ++row) {
                const SettingShape& shape = form.Shape(row);
                // A radio row is found through the name of its first button, while other rows
                // carry a name of their own.
                const std::string name = shape.kind == SettingKind::Radio ? shape.itemNames.front() : shape.name;
                QWidget* control = Control<QWidget>(d, name.c_str());
                EXPECT_EQ(control, form.Control(row)) << name;
                EXPECT_EQ(control, page.Control(name)) << name;
                // The expectations above do not stop the test, so a control that was not found is
                // skipped here and the remaining rows are still checked.
                if (control != nullptr) {
                    EXPECT_FALSE(control->toolTip().isEmpty()) << name;
                }
            }
            for (const auto& [name, value] : k.shown)
                EXPECT_EQ(ShownText(Control<QWidget>(d, name)), value) << name;
            Control<QLineEdit>(d, k.refused)->setText(k.typed);
            ExpectMessage(ui, refusal);
            d.findChild<QPushButton*>("IDOK")->click();
            EXPECT_NE(d.result(), QDialog::Accepted);
            activeAfter = sheet.GetActiveIndex();
            // The refusal has left the sheet open, so the script closes it as cancelled. Nothing
            // is stored, which lets the four cases share one font.
            return static_cast<int>(IDCANCEL);
        });
        EXPECT_EQ(Run(), IDCANCEL);
        EXPECT_EQ(refusal, k.refusal);
        EXPECT_EQ(activeAfter, k.page);
    }
    EXPECT_EQ(Snapshot(font), before);
    EXPECT_EQ(fontChanges, 0);
}

// The copyright is built from the maker and the year; the notices keep
// their lines apart with carriage return and line feed in the font.
TEST_F(FontInfoSheetTest, CopyrightPageBuildsTheRecordAndKeepsLineBreaks)
{
    ui.dialogs.push_back([&](QDialog& d) {
        static_cast<CFontInfo&>(d).SetActivePage(1);
        Control<QLineEdit>(d, "createdBy")->setText("Ann Smith");
        Control<QLineEdit>(d, "year")->setText("2001");
        Control<QPushButton>(d, "buildCopyright")->click();
        EXPECT_EQ(Control<QPlainTextEdit>(d, "copyright")->toPlainText().toStdString(),
                  "Copyright (c) Ann Smith, 2001. All rights reserved.");
        // The edit control separates lines with a line feed alone. Storing turns it into carriage
        // return and line feed, and loading turns it back.
        Control<QPlainTextEdit>(d, "notice")->setPlainText("First line\nSecond line");
        return ClickOk(d);
    });
    EXPECT_EQ(Run(), IDOK);
    EXPECT_EQ(Str(font.fontInfo.createdBy), "Ann Smith");
    EXPECT_EQ(font.fontInfo.creationYear, 2001);
    EXPECT_EQ(Str(font.fontInfo.copyright), "Copyright (c) Ann Smith, 2001. All rights reserved.");
    EXPECT_EQ(Str(font.fontInfo.notice), "First line\r\nSecond line");
    EXPECT_EQ(fontChanges, 1);
    EXPECT_EQ(nameChanges, 0);
}

TEST(FontInfoSheet, WithoutAFontNothingRuns)
{
    CScriptedModalUi ui;
    EXPECT_EQ(RunFontInfo(nullptr), IDCANCEL);
    // The call has to return before any sheet is opened, as no script is queued that could close
    // one.
    EXPECT_EQ(ui.dialogsRun, 0);
    // A sheet made without a font loads and stores nothing.
    CFontInfo sheet(nullptr, "Font Info", nullptr, 3);
    ui.dialogs.push_back([](QDialog& d) {
        EXPECT_FALSE(Control<QPushButton>(d, "recalculate")->isEnabled());
        EXPECT_FALSE(Control<QLineEdit>(d, "ascender")->isEnabled());
        return ClickOk(d);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // OK still closes the sheet normally, so the result alone does not tell whether anything was
    // stored. StoredChanges does.
    EXPECT_FALSE(sheet.StoredChanges());
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// Recalculate on a real Type 1 font against FreeType's exact boxes of the
// same glyphs (composites drawn whole).
TEST_F(FontInfoFont, RecalculateAgreesWithFreeTypeOnARealFont)
{
    namespace fs = std::filesystem;
    const std::string path = t1test::kNimbusSans;
    if (!fs::exists(path))
        GTEST_SKIP() << path << " is not installed";
    if (!t1test::HaveCommand("/usr/bin/python3 -c 'import freetype'"))
        GTEST_SKIP() << "python3-freetype is not installed";
    CFontObject font(1);
    CType1Reader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Failure().Message();
    ASSERT_EQ(reader.ReadFont(font, nullptr), 1) << reader.Failure().Message();
    // Recalculation goes through the slots and measures nothing without them, so they are built
    // here unless reading the font has already done it.
    if (!font.SlotsBuilt())
        font.RebuildSlots();

    std::string names;
    // FreeType is given the same glyphs that the recalculation looks at: the encoded ones from
    // slot 32 up. Unencoded glyphs could be taller and would make the two results differ.
    for (int32_t slot = 32; slot <= std::min(font.LastSlot(), 255); ++slot) {
        if (const CGlyph* g = font.GlyphAtSlot(slot); g != nullptr && g->Name() != nullptr)
            names += std::string(g->Name()) + "\n";
    }
    ASSERT_FALSE(names.empty());
    const fs::path list = fs::temp_directory_path() / ("morvane-vmetrics-" + std::to_string(::getpid()) + ".txt");
    {
        // The inner block closes the stream, so the names are written out before Python opens the
        // list.
        std::ofstream out(list);
        out << names;
    }
    // The glyphs are loaded unscaled to stay in font units. Both maxima start at 0, and the depth
    // is collected as a positive number. The script uses no single quotes, because the shell
    // command wraps it in them.
    const std::string script =
        "import freetype,sys\n"
        "f=freetype.Face(sys.argv[1]);a=0;d=0\n"
        "for n in open(sys.argv[2]).read().split():\n"
        "  f.load_glyph(f.get_name_index(n.encode()),freetype.FT_LOAD_NO_SCALE)\n"
        "  if f.glyph.outline.n_points==0: continue\n"
        "  b=f.glyph.outline.get_bbox();a=max(a,b.yMax);d=max(d,-b.yMin)\n"
        "print(a,d)\n";
    bool ok = false;
    const std::string answer =
        t1test::RunCommand("/usr/bin/python3 -c '" + script + "' '" + path + "' '" + list.string() + "'", ok);
    // The list is removed before the result is checked, since a failed assertion leaves the test
    // at once.
    fs::remove(list);
    ASSERT_TRUE(ok) << answer;
    int a = 0, d = 0;
    std::istringstream(answer) >> a >> d;
    ASSERT_GT(a, 0);

    FontVMetricsFields f;
    LoadVMetrics(font, f);
    ASSERT_TRUE(RecalculateVMetrics(font, f));
    EXPECT_NEAR(f.ascender, a, 1);
    EXPECT_NEAR(f.descender, -d, 1);
    // Rounds to the nearest unit with halves going down, so 36.1 gives 36 and 36.5 would too. It
    // starts from the measured fields and not from FreeType's numbers, so the tolerance of one
    // unit above does not enter into it.
    EXPECT_EQ(f.lineGap, static_cast<int32_t>(std::ceil((f.ascender - f.descender) * 0.038 - 0.5)));
}


// A TrueType font's 16.16 revision is its version: DejaVu Sans 2.37 shows
// version 2 and revision 37 (fontTools reads the same head as 2.37), and a
// Type 1 font written from it carries 2.37.
TEST(FontInfoSheet, ATrueTypeFontShowsItsVersionAndTheType1ExportCarriesIt)
{
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed";
    std::unique_ptr<CDocumentFont> font;
    const IoStatus status = ImportTrueTypeFont(path, font, nullptr);
    // An importer missing from the build skips the test, while another import error makes it fail
    // at the next check.
    if (status.reason.find("not available") != std::string::npos)
        GTEST_SKIP() << "the TrueType importer is not in this build";
    ASSERT_TRUE(status.Ok()) << status.Message();
    std::string expected = "2.37";
    if (t1test::HaveCommand("/usr/bin/python3 -c 'import fontTools'")) {
        // 2.37 has no exact 16.16 form, so the number is rounded to two decimals before it is
        // compared as text. The script holds single quotes and is therefore wrapped in double
        // ones.
        const std::string command = "/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
                                    "print('%.2f' % TTFont(sys.argv[1])['head'].fontRevision)\" " + std::string(path);
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char line[64] = {};
        ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
        pclose(pipe);
        // The line ends with a line feed, which has to go before it can be compared with the texts
        // in the sheet.
        expected = std::string(line).substr(0, std::string(line).find('\n'));
    }
    std::string version, revision, label;
    CScriptedModalUi ui;
    ui.dialogs.push_back([&](QDialog& d) {
        static_cast<CFontInfo&>(d).SetActivePage(2);
        version = Control<QLineEdit>(d, "version")->text().toStdString();
        revision = Control<QLineEdit>(d, "revision")->text().toStdString();
        label = Control<QLabel>(d, "versionRecord")->text().toStdString();
        // Cancelling leaves the font as imported, so the export below shows what the import stored
        // and not something the sheet wrote.
        return IDCANCEL;
    });
    RunFontInfo(font.get(), FontInfoHost{[] {}, [] {}});
    EXPECT_EQ(version + "." + revision, expected);
    // The label reads "2.37" and not the padded "002.037" that VersionLabel would give, so it is
    // the font's own version text.
    EXPECT_EQ(label, expected);

    const std::string pfa = (std::filesystem::temp_directory_path() /
                             ("morvane-version-" + std::to_string(::getpid()) + ".pfa")).string();
    CType1Writer writer(pfa, true);
    ASSERT_EQ(writer.WriteFont(*font, nullptr), 1) << writer.Failure().Message();
    std::ifstream in(pfa, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(pfa);
    // The version has to appear in two places of the written font: in the version entry, and in
    // the header line, where a find result of 0 means the file begins with it.
    EXPECT_NE(text.find("/version (" + expected + ") readonly def"), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find("%!PS-AdobeFont-1.0: DejaVuSans " + expected), 0u) << text.substr(0, 80);
}

}  // namespace
}  // namespace morvane
