// Short names, break truncation, Fixed numbers and the companion search.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "metrics/helpers.h"
#include "metrics/textnumbers.h"

namespace morvane {
namespace {

struct AbbreviationCase {
    const char* name;
    int32_t maximum;
    const char* expected;
};

TEST(AbbreviateFontName, WorkedExamples)
{
    // Expected texts show the shortening at work: at 7, "Granola Sans Bold Italic" keeps "Gran"
    // and takes one initial from each later word, "Orbital 55 Roman" keeps its digits whole, and
    // "GranolaMM" gives up letters before its closing "MM".
    const AbbreviationCase cases[] = {
        {"Granola Sans Bold Italic", 7, "GranSBI"},
        {"GranolaMM", 7, "GranoMM"},
        {"Orbital 55 Roman", 7, "Orbi55R"},
        {"ABCDEFGHIJKLMNOP", 7, "ABCDEFG"},
        {"Abcdefghij Klmnopqrstuvwxyz Abcdefghij", 30, "AbcdefghijKlAbcdefghijwxyzAbcd"},
        // A name that fits stays as it is, blanks included.
        {"Gran Sans", 30, "Gran Sans"},
        {"Ab Cd", 5, "Ab Cd"},
        // A longer one loses its blanks first, and may fit then.
        {"Ab Cd Ef", 6, "AbCdEf"},
        {"", 7, ""},
    };
    for (const auto& c : cases) {
        const std::string got = AbbreviateFontName(c.name, c.maximum);
        EXPECT_EQ(got, c.expected) << c.name << " / " << c.maximum;
        EXPECT_LE(got.size(), static_cast<size_t>(c.maximum));
    }
}

TEST(AbbreviateFontName, NeverLongerThanTheMaximum)
{
    const char* names[] = {"Granola Sans Extra Bold Condensed Italic MM", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789MM",
                           "a b c d e f g h i j k l m n o p q r s t u v w x y z", "M M M M M M M M M M",
                           "\xC9l\xE9gante Grotesk Demi Bold Oblique"};
    // Tries each name at five maxima, down to 3, where a name of ten words has more initials than
    // room. The last name holds bytes above 127, which are negative where char is signed.
    for (const char* n : names)
        for (int32_t max : {3, 4, 7, 8, 30})
            EXPECT_LE(AbbreviateFontName(n, max).size(), static_cast<size_t>(max)) << n << " / " << max;
}

TEST(TruncateNameAtBreak, CutsAtTheLastBreak)
{
    // Exactly eight characters long at a maximum of 8, and still cut at its blank; "Short", with
    // five, stays whole.
    EXPECT_EQ(TruncateNameAtBreak("Abc Defg", 8), "Abc");
    EXPECT_EQ(TruncateNameAtBreak("Abcdefghij", 8), "Abcdefgh");
    EXPECT_EQ(TruncateNameAtBreak("Abc. Def", 7), "Abc.");
    // The character at the break is dropped. Here that is the second period, while "Abc. Def"
    // breaks at its blank and so keeps the period before it.
    EXPECT_EQ(TruncateNameAtBreak("Ab. Cd.Efgh", 9), "Ab. Cd");
    EXPECT_EQ(TruncateNameAtBreak("Short", 8), "Short");
    EXPECT_EQ(TruncateNameAtBreak(nullptr, 8), "");
}

TEST(DoubleToFixed, Values)
{
    EXPECT_EQ(DoubleToFixed(1.0), 65536);
    EXPECT_EQ(DoubleToFixed(0.5), 32768);
    // 0.001 * 65536 is 65.536, so 66 shows rounding where truncation would give 65.
    EXPECT_EQ(DoubleToFixed(0.001), 66);
    EXPECT_EQ(DoubleToFixed(-0.25), -16384);
    // -32768 * 65536 is exactly -2^31, the lowest value an int32_t holds.
    EXPECT_EQ(DoubleToFixed(-32768.0), INT32_MIN);
    EXPECT_EQ(DoubleToFixed(250.0), 250 * 65536);
}

TEST(FindFileAnyCase, FindsTheCompanionWhateverItsCase)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("morvane-any-case-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Alpha.AFM") << "x";
    EXPECT_EQ(FindFileAnyCase(dir / "Alpha.afm"), dir / "Alpha.AFM");
    EXPECT_EQ(FindFileAnyCase(dir / "alpha.afm"), dir / "Alpha.AFM");
    EXPECT_EQ(FileExists((dir / "ALPHA.afm").c_str()), 1);
    // An empty path is the answer for "not found"; a different extension is no match.
    EXPECT_TRUE(FindFileAnyCase(dir / "Alpha.pfm").empty());
    EXPECT_EQ(FileExists((dir / "Beta.afm").c_str()), 0);
    EXPECT_EQ(FileExists(nullptr), 0);
    std::filesystem::remove_all(dir);
}

TEST(TextNumbers, DecimalOnly)
{
    double v = 0;
    EXPECT_TRUE(ParseDecimal("902.77777", v));
    EXPECT_DOUBLE_EQ(v, 902.77777);
    EXPECT_TRUE(ParseDecimal("-010", v));
    EXPECT_EQ(v, -10.0);  // decimal, not octal
    // The whole text has to be a plain decimal number. strtod would take "0x10", "inf" and "nan",
    // and would stop quietly at the tail of "12a" or "1,5".
    for (const char* bad : {"", "abc", "0x10", "inf", "nan", "1,5", "12a", "-"}) EXPECT_FALSE(ParseDecimal(bad, v)) << bad;
    int32_t r = 0;
    EXPECT_TRUE(ParseRounded("2.5", -100, 100, r));
    // Halves go down, towards minus infinity: 2.5 gives 2 and -2.5 gives -3.
    EXPECT_EQ(r, 2);
    EXPECT_TRUE(ParseRounded("-2.5", -100, 100, r));
    EXPECT_EQ(r, -3);
    // A value outside the range is refused, not clamped to 32767.
    EXPECT_FALSE(ParseRounded("40000", -32768, 32767, r));
    EXPECT_EQ(FormatFixedPoint(-12.0, 2), "-12.00");
    EXPECT_EQ(FormatFixedPoint(-9.505, 2), "-9.51");
    // FormatGeneral drops the trailing zeros that FormatFixedPoint keeps.
    EXPECT_EQ(FormatGeneral(-12.0, 2), "-12");
    EXPECT_EQ(FormatGeneral(-9.5, 2), "-9.5");
}

}  // namespace
}  // namespace morvane
