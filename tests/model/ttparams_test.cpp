/*
 * Tests CTrueTypeParams, its defaults, its copying and the two byte forms it is stored in. The
 * settings blob is a run of tag characters, each followed by its values, and ends with '2'. The
 * stem tables are a row count and rows for H, then the same for V. Small helpers write to a
 * growable stream or read from a fixed block, and Filled supplies an object to send through them.
 * Faults end differently in the two forms: a failed settings read keeps the fields read before the
 * fault, a failed stem read leaves both tables as they were.
 */
#include "model/ttparams.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "model/bytestream.h"
#include "model/rounding.h"

namespace morvane {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Settings(const CTrueTypeParams& p)
{
    CByteStream s;
    s.SetGrowable(true);
    EXPECT_EQ(p.WriteSettings(s), 1);
    // Takes the bytes up to the write position only, so unused room in the growable stream does
    // not count.
    return Bytes(s.Data(), s.Data() + s.Tell());
}

Bytes StemTables(const CTrueTypeParams& p)
{
    CByteStream s;
    s.SetGrowable(true);
    EXPECT_EQ(p.WriteStemTables(s), 1);
    return Bytes(s.Data(), s.Data() + s.Tell());
}

int ReadSettingsFrom(CTrueTypeParams& p, const Bytes& b)
{
    CByteStream s;
    s.AttachReadOnly(b.data(), static_cast<int32_t>(b.size()));
    return p.ReadSettings(s);
}

// The read call is passed in, so the long and short stem forms share one way of attaching the
// bytes.
template <typename Reader>
int ReadFrom(const Bytes& b, Reader read)
{
    CByteStream s;
    s.AttachReadOnly(b.data(), static_cast<int32_t>(b.size()));
    return read(s);
}

StemPpemThresholds Row(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    StemPpemThresholds t;
    t.ppem[0] = a;
    t.ppem[1] = b;
    t.ppem[2] = c;
    t.ppem[3] = d;
    return t;
}

// Copies the table into a vector, so one EXPECT_EQ compares the row count and the rows.
std::vector<StemPpemThresholds> Rows(const StemThresholdTable& t)
{
    std::vector<StemPpemThresholds> out;
    for (int32_t i = 0; i < t.Count(); ++i) out.push_back(t.Get(i));
    return out;
}

// Every value away from its default, with blocks and stem rows.
CTrueTypeParams Filled()
{
    // A stored field added later needs a value here that differs from its default, or the round
    // trips cannot notice that it was lost.
    CTrueTypeParams p;
    p.maxZones = 2;
    p.maxTwilightPoints = 16;
    p.maxStorage = 47;
    p.maxFunctionDefs = 90;
    p.maxInstructionDefs = 1;
    p.maxStackElements = 1500;
    p.headFlags = 0x1F;
    p.unitsPerEm = 1000;
    p.macStyle = 3;
    p.lineGap = 90;
    p.lowestRecPpem = 9;
    p.fontDirectionHint = -2;
    p.createdFirst = 0x12345678;
    p.createdSecond = -559038737;
    p.weightClass = 700;
    p.widthClass = 3;
    p.fsType = 8;
    p.subscriptXSize = 650;
    p.subscriptYSize = 600;
    p.subscriptXOffset = -5;
    p.subscriptYOffset = 75;
    p.superscriptXSize = 651;
    p.superscriptYSize = 601;
    p.superscriptXOffset = 6;
    p.superscriptYOffset = 477;
    p.strikeoutSize = 50;
    p.strikeoutPosition = 250;
    p.familyClass = 0x0805;
    // The top bit is set, which makes this negative as int32_t, so a store that drops the sign or
    // the upper bits would show.
    p.codePageRange1 = static_cast<int32_t>(0x80000001u);
    p.codePageRange2 = 0x40;
    for (int i = 0; i < 10; ++i) p.panose[i] = static_cast<uint8_t>(i + 1);
    p.typoAscender = 750;
    p.typoDescender = -250;
    p.typoLineGap = 200;
    p.selection = 0x21;
    p.ascender = 900;
    p.descender = 300;
    p.prep = {0xB0, 0x01};
    p.fpgm = {0x2C, 0x2D};
    p.cvt = {0x00, 0x10, 0xFF, 0xF0};
    p.gaspRanges = {{8, 2}, {0xFFFF, 3}};
    const uint8_t sizes[] = {12, 16, 200};
    p.SetHdmxSizes(sizes, 3);
    p.hStems.SetRows(std::vector<StemPpemThresholds>{Row(15, 25, 35, 45), Row(1, 2, 3, 4)}.data(), 2);
    p.vStems.SetRows(std::vector<StemPpemThresholds>{Row(39, 64, 90, 116)}.data(), 1);
    return p;
}

TEST(StemPpemThresholds, ComputeAndFillMissing)
{
    static const struct {
        int32_t width, upm;
        uint16_t expected[4];
    } kCases[] = {
        {100, 1000, {15, 25, 35, 45}},
        {80, 2048, {39, 64, 90, 116}},
        {0, 1000, {0, 0, 0, 0}},
        {50, 1000, {30, 50, 70, 90}},
        {3, 65535, {32768, 54613, 65535, 65535}},  // kept within 16 bits
        {-80, 2048, {0, 0, 0, 0}},
    };
    for (const auto& c : kCases) {
        StemPpemThresholds t;
        // The four values are 1.5, 2.5, 3.5 and 4.5 times upm / width, rounded up and held to
        // 65535. For 80 and 2048 the quotient is 25.6, giving 38.4, 64, 89.6 and 115.2, kept as
        // 39, 64, 90 and 116. A width of zero or less gives four zeros.
        t.Compute(c.width, c.upm);
        EXPECT_EQ(t, Row(c.expected[0], c.expected[1], c.expected[2], c.expected[3])) << c.width << "/" << c.upm;
    }

    StemPpemThresholds t = Row(0, 30, 0, 50);
    // Only entries that are 0 are computed. The 30 and 50 stay, although Compute would give 25 and
    // 45 for this width.
    t.FillMissing(100, 1000);
    EXPECT_EQ(t, Row(15, 30, 35, 50));
}

TEST(TrueTypeParams, Defaults)
{
    CTrueTypeParams p;
    // Fractions of 2048 units, truncated toward zero.
    EXPECT_EQ(p.typoAscender, TruncToInt(2048 * 0.75));
    // The product is -348.16, so truncation gives -348 where rounding down would give -349.
    EXPECT_EQ(p.typoDescender, TruncToInt(2048 * -0.17));
    EXPECT_EQ(p.typoLineGap, TruncToInt(2048 * 0.03));
    EXPECT_EQ(p.ascender, TruncToInt(2048 * 0.85));
    EXPECT_EQ(p.descender, TruncToInt(2048 * 0.4));
    EXPECT_EQ(p.typoDescender, -348);
    EXPECT_EQ(p.unitsPerEm, 2048);
    EXPECT_EQ(p.lineGap, 18);
    EXPECT_EQ(p.HdmxSizeCount(), 16);
    EXPECT_EQ(p.hdmxSizes, (Bytes{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}));
    EXPECT_EQ(p.hStems.Count(), 0);
    EXPECT_TRUE(p.prep.empty() && p.gaspRanges.empty());
}

TEST(TrueTypeParams, DefaultSettingsBlobBytes)
{
    // A small number is one byte, value plus 139, so 0x8B is 0. Larger ones take two bytes: 0xF8
    // 0x24 is 256 + 36 + 108 = 400 and 0xFB 0xF0 is -(240 + 108) = -348. Beyond that range, 0xFF
    // leads four bytes, high byte first, as for 2048 and 1740.
    const Bytes expected = {
        '3', 0x8B, '4', 0x8B, '5', 0x8B, '6', 0x8B, '7', 0x8B, '8', 0x8B,  // maxp
        '9', 0x8B, ':', 0xFF, 0x00, 0x00, 0x08, 0x00, ';', 0x8B,           // head flags, 2048, mac style
        '<', 0x8B, 'V', 0x8B, 'W', 0x8B, '=', 0x8B,                        // ppem, created, direction
        '>', 0xF8, 0x24, '?', 0x90, '@', 0x8B,                             // 400, 5, fsType
        'A', 0xF7, 0x60, 'B', 0xF7, 0x60, 'C', 0x8B, 'D', 0xF7, 0xB2,      // 204 204 0 286
        'E', 0xF7, 0x60, 'F', 0xF7, 0x60, 'G', 0x8B, 'H', 0xF7, 0xB2,      // 204 204 0 286
        'I', 0xF1, 'J', 0xF8, 0x94, 'K', 0x8B,                             // 102 512 0
        'L', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                 // PANOSE
        'M', 0xFF, 0x00, 0x00, 0x06, 0x00, 'N', 0xFB, 0xF0, 'O', 0xC8,     // 1536 -348 61
        'P', 0x8B, 'Q', 0xFF, 0x00, 0x00, 0x06, 0xCC, 'R', 0xF9, 0xC7,     // 0 1740 819
        'S', 0x9B, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
        'T', 0x8B, 0x8B, '2',
    };
    CTrueTypeParams p;
    EXPECT_EQ(Settings(p), expected);

    // Reading into a filled object shows that each stored field is overwritten, with the size list
    // going from 3 entries back to 16.
    CTrueTypeParams q = Filled();
    EXPECT_EQ(ReadSettingsFrom(q, expected), 1);
    EXPECT_EQ(Settings(q), expected);
}

TEST(TrueTypeParams, SettingsRoundTrip)
{
    const CTrueTypeParams p = Filled();
    const Bytes blob = Settings(p);
    CTrueTypeParams q;
    ASSERT_EQ(ReadSettingsFrom(q, blob), 1);
    EXPECT_EQ(Settings(q), blob);
    EXPECT_EQ(q.createdFirst, p.createdFirst);
    EXPECT_EQ(q.createdSecond, p.createdSecond);
    EXPECT_EQ(q.codePageRange1, p.codePageRange1);
    EXPECT_EQ(q.hdmxSizes, (Bytes{12, 16, 200}));
    EXPECT_EQ(q.panose[9], 10);
    // Blocks, gasp ranges, line gap and stems are not part of this blob.
    EXPECT_TRUE(q.prep.empty());
    EXPECT_EQ(q.lineGap, 18);

    // 16-bit fields keep the low 16 bits of what is stored.
    Bytes wide = {'>', 0xFF, 0x00, 0x01, 0x11, 0x70, '2'};
    CTrueTypeParams r;
    EXPECT_EQ(ReadSettingsFrom(r, wide), 1);
    // The stored number is 0x00011170, or 70000, and 70000 - 65536 = 4464 is 0x1170.
    EXPECT_EQ(r.weightClass, 0x1170);
}

TEST(TrueTypeParams, SettingsFaults)
{
    const CTrueTypeParams filled = Filled();
    const Bytes blob = Settings(filled);
    // A tag that is not known, after '?': the read fails; what came before
    // is restored and the rest keeps its defaults.
    CByteStream w;
    w.SetGrowable(true);
    for (auto [tag, value] : {std::pair<char, int32_t>{'W', -559038737}, {'>', 700}, {'?', 3}, {'Z', 1},
                              {'@', 8}, {'M', 750}}) {
        w.PutByte(static_cast<uint8_t>(tag));
        w.PutNumber(value);
    }
    w.PutByte('2');
    CTrueTypeParams p;
    // The blob gives no length for a tag's values, so the reader cannot step over 'Z'. The '@' and
    // 'M' behind it are not reached: fsType stays 0 and typoAscender 1536.
    EXPECT_EQ(ReadSettingsFrom(p, Bytes(w.Data(), w.Data() + w.Tell())), 0);
    EXPECT_EQ(p.createdSecond, -559038737);
    EXPECT_EQ(p.weightClass, 700);
    EXPECT_EQ(p.widthClass, 3);
    EXPECT_EQ(p.fsType, 0);
    EXPECT_EQ(p.typoAscender, 1536);
    EXPECT_EQ(p.HdmxSizeCount(), 16);

    // 'S' with count 0 leaves an empty size list.
    CTrueTypeParams e;
    EXPECT_EQ(ReadSettingsFrom(e, Bytes{'S', 0x8B, '2'}), 1);
    EXPECT_TRUE(e.hdmxSizes.empty());
    EXPECT_EQ(e.HdmxSizeCount(), 0);

    // Counts beyond the list or the data, and blobs cut anywhere, fail.
    static const Bytes kBad[] = {
        {'S', 0xF8, 0x94, '2'},                     // 512 sizes
        {'S', 0x8E, 9, 10},                         // 3 sizes, 2 bytes
        {'S', 0x7F, '2'},                           // -12 sizes
        {'L', 1, 2, 3},                             // PANOSE cut short
        {'T', 0x8B},                                // one code page range
        {'M', 0xFF, 0x00},                          // number cut short
        {'3', 0x8B},                                // no end tag
        {},                                         // nothing at all
        {0x00, '2'},                                // tag 0
    };
    for (const Bytes& bad : kBad) {
        CTrueTypeParams q;
        EXPECT_EQ(ReadSettingsFrom(q, bad), 0) << bad.size();
        // Even where the count itself could be read, a refused 'S' leaves the default list whole.
        EXPECT_EQ(q.HdmxSizeCount(), 16);
    }
    // The end tag is the last byte of the blob, so each shorter piece lacks it.
    for (size_t n = 0; n < blob.size(); ++n) {
        CTrueTypeParams q;
        EXPECT_EQ(ReadSettingsFrom(q, Bytes(blob.begin(), blob.begin() + n)), 0) << n;
    }

    // A fixed stream too small for the blob says so.
    CByteStream small(40);
    EXPECT_EQ(filled.WriteSettings(small), 0);
}

TEST(TrueTypeParams, StemTables)
{
    const CTrueTypeParams p = Filled();
    const Bytes blob = StemTables(p);
    // Two H rows, 15 25 35 45 and 1 2 3 4, then one V row, 39 64 90 116. The last value is too
    // large for one byte and is stored as 0xF7 0x08, 8 + 108.
    EXPECT_EQ(blob, (Bytes{0x8D, 0x9A, 0xA4, 0xAE, 0xB8, 0x8C, 0x8D, 0x8E, 0x8F, 0x8C, 0xB2, 0xCB, 0xE5, 0xF7, 0x08}));

    // Reading replaces the tables, shrinking or growing them.
    CTrueTypeParams q;
    q.hStems.SetRows(std::vector<StemPpemThresholds>(5, Row(9, 9, 9, 9)).data(), 5);
    ASSERT_EQ(ReadFrom(blob, [&](CByteStream& s) { return q.ReadStemTables(s); }), 1);
    EXPECT_EQ(Rows(q.hStems), Rows(p.hStems));
    EXPECT_EQ(Rows(q.vStems), Rows(p.vStems));

    // The older form: two values per entry, the other two 0.
    const Bytes old = {0x8D, 0x9A, 0xA4, 0xB2, 0xCB, 0x8C, 0x92, 0x93};
    CTrueTypeParams r;
    // Two H pairs, 15 25 and 39 64, then one V pair, 7 8. Nothing in the bytes marks the short
    // form, so the caller has to know which reader to use.
    ASSERT_EQ(ReadFrom(old, [&](CByteStream& s) { return r.ReadStemTablesShort(s); }), 1);
    EXPECT_EQ(Rows(r.hStems), (std::vector<StemPpemThresholds>{Row(15, 25, 0, 0), Row(39, 64, 0, 0)}));
    EXPECT_EQ(Rows(r.vStems), (std::vector<StemPpemThresholds>{Row(7, 8, 0, 0)}));

    CTrueTypeParams empty;
    EXPECT_EQ(StemTables(empty), (Bytes{0x8B, 0x8B}));
}

TEST(TrueTypeParams, StemTableFaultsLeaveTablesAlone)
{
    const CTrueTypeParams p = Filled();
    const Bytes blob = StemTables(p);
    static const Bytes kBad[] = {
        {0x7F},                              // -12 entries
        {0xFF, 0x7F, 0xFF, 0xFF, 0xFF},      // 2^31 - 1 entries
        {0x90, 0x8B, 0x8B, 0x8B, 0x8B},      // 5 entries, room for one
        {0x8B},                              // no V count
    };
    auto check = [&](const Bytes& bad, bool shortForm) {
        // A fresh object for each case. With the lone 0x8B the H count is a valid 0 and only the V
        // count is absent, yet H must keep its rows, so neither table may be replaced before both
        // have been read.
        CTrueTypeParams q = Filled();
        int r = ReadFrom(bad, [&](CByteStream& s) { return shortForm ? q.ReadStemTablesShort(s) : q.ReadStemTables(s); });
        EXPECT_EQ(r, 0) << bad.size();
        EXPECT_EQ(Rows(q.hStems), Rows(p.hStems));
        EXPECT_EQ(Rows(q.vStems), Rows(p.vStems));
    };
    for (const Bytes& bad : kBad) {
        check(bad, false);
        check(bad, true);
    }
    // Long form only, because a cut blob can be a valid short one: its first 8 bytes read as the
    // pairs 15 25 and 35 45, then a count of 1 and the pair 2 3.
    for (size_t n = 0; n < blob.size(); ++n) check(Bytes(blob.begin(), blob.begin() + n), false);

    CByteStream small(10);
    // The blob takes 15 bytes and this stream has room for 10.
    EXPECT_EQ(p.WriteStemTables(small), 0);
}

TEST(TrueTypeParams, AssignCopiesEverythingDeeply)
{
    CTrueTypeParams source = Filled();
    CTrueTypeParams copy;
    copy.Assign(source);
    EXPECT_EQ(Settings(copy), Settings(source));
    EXPECT_EQ(StemTables(copy), StemTables(source));
    EXPECT_EQ(copy.typoAscender, 750);
    EXPECT_EQ(copy.createdFirst, 0x12345678);
    EXPECT_EQ(copy.createdSecond, -559038737);
    EXPECT_EQ(copy.gaspRanges, source.gaspRanges);
    EXPECT_EQ(copy.prep, source.prep);
    EXPECT_EQ(copy.fpgm, source.fpgm);
    EXPECT_EQ(copy.cvt, source.cvt);
    EXPECT_EQ(copy.lineGap, 90);

    const Bytes copied = StemTables(copy);
    // Changes one row and one byte of the source and then frees its blocks; storage shared with
    // the copy would show in the checks that follow.
    source.hStems.Get(0).ppem[0] = 99;
    source.prep[0] = 0;
    source.FreeBuffers();
    EXPECT_EQ(StemTables(copy), copied);
    EXPECT_EQ(copy.prep, (Bytes{0xB0, 0x01}));
    EXPECT_TRUE(source.prep.empty() && source.cvt.empty() && source.gaspRanges.empty() && source.hdmxSizes.empty());

    // Back to defaults: the blocks go, the tables are empty.
    copy.SetDefaults();
    // Matches a newly made object. The blocks, the stem tables and the line gap are checked
    // separately, since the settings blob does not hold them.
    EXPECT_EQ(Settings(copy), Settings(CTrueTypeParams()));
    EXPECT_EQ(copy.hStems.Count(), 0);
    EXPECT_EQ(copy.vStems.Count(), 0);
    EXPECT_TRUE(copy.prep.empty() && copy.gaspRanges.empty());
    EXPECT_EQ(copy.lineGap, 18);
}

TEST(TrueTypeParams, HdmxSizeListHoldsAtMost255)
{
    CTrueTypeParams p;
    std::vector<uint8_t> sizes(300, 7);
    // The list is cut to 255 entries rather than refused.
    p.SetHdmxSizes(sizes.data(), 300);
    EXPECT_EQ(p.hdmxSizes.size(), 255u);
    p.hdmxSizes.assign(300, 8);  // set directly past the limit: written as 255
    // hdmxSizes is public and can be filled past the limit that SetHdmxSizes keeps, so the writer
    // has to apply it again. Otherwise the count written would be one the reader refuses, as it
    // does with 512 above.
    const Bytes blob = Settings(p);
    CTrueTypeParams q;
    ASSERT_EQ(ReadSettingsFrom(q, blob), 1);
    EXPECT_EQ(q.hdmxSizes, Bytes(255, 8));
}

}  // namespace
}  // namespace morvane
