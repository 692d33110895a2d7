// INF files: the golden text of a one-master font and the rules of its lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <set>
#include <thread>

#include "metrics/inf.h"
#include "metrics/metrics_test_helpers.h"

namespace morvane {
namespace {

TEST(InfWrite, GoldenText)
{
    CMetricsInfo info;
    CFontInfoData& fi = info.fontInfo;
    AssignString(fi.fontName, "Granola-BoldItalic");
    AssignString(fi.fullName, "Granola Bold Italic");
    AssignString(fi.familyName, "Granola");
    // 34 characters with its blanks and 30 without, so the three menu name lines expect it with
    // the blanks gone and no letter lost.
    AssignString(fi.menuName, "Granola Sans Bold Italic Condensed");
    AssignString(fi.versionText, "001.003");
    AssignString(fi.weightWord, "Bold");
    fi.italicAngle = -9.5;
    fi.underlinePosition = -110;
    fi.underlineThickness = 55;
    // Decides the Serif line: 2 gives "Serif true" here, and 11 gives "Serif false" in
    // WithoutNames.
    fi.panose[1] = 2;
    info.params.capHeight = 690;
    info.params.stdVW = 88;
    // 1 gives "StandardEncoding" with "Pi false"; WithoutNames sets 0 and expects
    // "SpecificEncoding" with "Pi true".
    info.encodingKind = 1;
    // Checked by hand against the line table: names, the standard-encoding
    // pair of lines, the two-digit angle, the abbreviated menu name.
    const std::string expected =
        "FontName (Granola-BoldItalic)\r\n"
        "FullName (Granola Bold Italic)\r\n"
        "ApplName (Granola-BoldItalic)\r\n"
        "FamilyName (Granola)\r\n"
        "Version (001.003)\r\n"
        "isFixedPitch false\r\n"
        "CharacterSet (custom)\r\n"
        "Encoding (StandardEncoding)\r\n"
        "Pi false\r\n"
        "ItalicAngle -9.5\r\n"
        "CapHeight 690\r\n"
        "UnderlinePosition -110\r\n"
        "UnderlineThickness 55\r\n"
        "StemWidth 88\r\n"
        "Serif true\r\n"
        "MSMenuName (GranolaSansBoldItalicCondensed)\r\n"
        "VPMenuName (GranolaSansBoldItalicCondensed)\r\n"
        "WORDMenuName (GranolaSansBoldItalicCondensed)\r\n"
        "VPStyle (T)\r\n";
    // The text is compared before anything is written, so a failure here lies in the lines
    // themselves and one further down in the writing.
    EXPECT_EQ(InfText(info, 0), expected);
    testing::TempFolder dir;
    const auto path = dir / "Granola.inf";
    ASSERT_TRUE(testing::Succeeded(WriteInf(info, path.c_str(), 0)));
    EXPECT_EQ(testing::ReadText(path), expected);
}

TEST(InfWrite, WithoutNames)
{
    // Nothing but the encoding kind and one panose digit is set. Lines for missing names are left
    // out altogether, while the menu names fall back to "Untitled" and the stem width to 50.
    CMetricsInfo info;
    info.encodingKind = 0;
    info.fontInfo.panose[1] = 11;
    const std::string text = InfText(info, 0);
    EXPECT_EQ(text.find("FontName"), std::string::npos);
    EXPECT_EQ(text.find("ApplName"), std::string::npos);
    EXPECT_EQ(text.find("FamilyName"), std::string::npos);
    // "isFixedPitch false" and its line end make 20 characters, so this proves that no line comes
    // before it.
    EXPECT_EQ(text.substr(0, 20), "isFixedPitch false\r\n");
    EXPECT_NE(text.find("Encoding (SpecificEncoding)\r\nPi true\r\nItalicAngle 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("StemWidth 50\r\nSerif false\r\nMSMenuName (Untitled)\r\nVPMenuName (Untitled)\r\n"
                        "WORDMenuName (Untitled)\r\nVPStyle (N)\r\n"),
              std::string::npos)
        << text;
}

TEST(InfWrite, StyleLetterAndAngle)
{
    struct Case {
        const char* weight;
        double angle;
        const char* style;
        const char* angleText;
    };
    const Case cases[] = {
        {"Bold", -12.0, "T", "-12"},   {"Demi", 0.0, "N", "0"},     {"Granular", -9.5, "I", "-9.5"},
        {"Black", 0.0, "B", "0"},      {nullptr, -15.25, "I", "-15"}, {"Semibold", 11.0, "T", "11"},
    };
    for (const Case& c : cases) {
        CMetricsInfo info;
        // A null weight leaves the word unset, which has to count as not bold.
        if (c.weight) AssignString(info.fontInfo.weightWord, c.weight);
        info.fontInfo.italicAngle = c.angle;
        const std::string text = InfText(info, 0);
        EXPECT_NE(text.find(std::string("VPStyle (") + c.style + ")"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("ItalicAngle ") + c.angleText + "\r\n"), std::string::npos) << text;
    }
}

// --- The AFM and its INF saved as one ---------------------------------------------------------

TEST(AfmAndInf, InfPathBesideTheFileTheAfmLandsIn)
{
    EXPECT_EQ(InfPathBeside("/f/name.afm"), "/f/name.inf");
    // Only the last extension is replaced, whatever its case, and a dot in a folder's name, as in
    // "/f.d/name", does not start one.
    EXPECT_EQ(InfPathBeside("/f/name.v2.AFM"), "/f/name.v2.inf");
    EXPECT_EQ(InfPathBeside("/f/name"), "/f/name.inf");
    EXPECT_EQ(InfPathBeside("/f.d/name"), "/f.d/name.inf");
    testing::TempFolder dir;
    std::filesystem::create_directories(dir / "real");
    // The link's target is never created: the path has to be resolved even when the AFM is about
    // to be saved for the first time.
    std::filesystem::create_symlink(dir / "real" / "font.afm", dir / "link.afm");
    EXPECT_EQ(InfPathBeside((dir / "link.afm").string()), (dir / "real" / "font.inf").string());
}

// A snapshot whose AFM and INF both carry its name.
void Named(CMetricsInfo& info, const std::string& name)
{
    AssignString(info.fontInfo.fontName, name.c_str());
    AssignString(info.fontInfo.fullName, name.c_str());
}

// The name in the AFM's FontName line, or "" (the INF's FontName line, for
// an INF), or the whole text when it has no such line.
std::string SavedName(const std::filesystem::path& p)
{
    const std::string text = testing::ReadText(p);
    // The INF form is tried first because "FontName " matches an INF line too and would return
    // "(Old" with its parenthesis. From "FontName (Old)" the name starts at 10 and ends at the
    // parenthesis at 13; an AFM name ends at the carriage return.
    for (const char* key : {"FontName (", "FontName "}) {
        const size_t at = text.find(key);
        if (at == std::string::npos) continue;
        const size_t from = at + std::string(key).size();
        return text.substr(from, text.find_first_of(")\r", from) - from);
    }
    return text;
}

TEST(AfmAndInf, BothNewOrBothOldBesideTheRealFile)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        // Also serves as the extension of the file that the failure has to name.
        const char* readOnly;  // "afm", "inf" or ""
        bool throughLink;      // saved through a link to the file in another folder
        bool saved;
    };
    const Case cases[] = {
        {"read-only INF", "inf", false, false},
        {"read-only AFM", "afm", false, false},
        {"link to another folder", "", true, true},
        {"read-only INF through a link", "inf", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempFolder dir;
        fs::create_directories(dir / "real");
        const fs::path afm = dir / "real" / "font.afm", inf = dir / "real" / "font.inf";
        testing::WriteText(afm, "FontName Old\r\n");
        testing::WriteText(inf, "FontName (Old)\r\n");
        // Write permission is taken from the file alone. The folder stays writable, so on POSIX a
        // rename over the file would still succeed; the save has to notice the read-only file
        // itself.
        if (std::string(c.readOnly) == "afm") fs::permissions(afm, fs::perms::owner_read);
        if (std::string(c.readOnly) == "inf") fs::permissions(inf, fs::perms::owner_read);
        fs::path saveAs = afm;
        if (c.throughLink) {
            saveAs = dir / "link.afm";
            // A relative target is resolved from the folder that holds the link, not from the
            // working directory.
            fs::create_symlink(fs::path("real") / "font.afm", saveAs);
        }
        CMetricsInfo info;
        Named(info, "New");
        const IoStatus s = WriteAfmAndInf(info, saveAs.string(), 0);
        EXPECT_EQ(s.Ok(), c.saved) << s.Message();
        const std::string expected = c.saved ? "New" : "Old";
        // Both files are held to the same name, so a save that stopped halfway shows up as one
        // "New" and one "Old".
        EXPECT_EQ(SavedName(afm), expected);
        EXPECT_EQ(SavedName(inf), expected);
        if (!c.saved) {
            EXPECT_EQ(s.Outcome(), IoOutcome::ReadOnly);
            EXPECT_NE(s.where.find(std::string("font.") + c.readOnly), std::string::npos) << s.where;
        }
        // Nothing beside the link, the link kept, no temporary file left.
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.Path())) names.insert(e.path().filename().string());
        const std::set<std::string> top =
            c.throughLink ? std::set<std::string>{"link.afm", "real"} : std::set<std::string>{"real"};
        EXPECT_EQ(names, top);
        // is_symlink looks at the link itself. A save that renamed its new file onto the link
        // would leave a regular file here.
        EXPECT_EQ(fs::is_symlink(saveAs), c.throughLink);
        names.clear();
        for (const auto& e : fs::directory_iterator(dir / "real")) names.insert(e.path().filename().string());
        // A temporary file left beside the real files, after a failed save as well, would appear
        // as an extra name.
        EXPECT_EQ(names, (std::set<std::string>{"font.afm", "font.inf"}));
    }
}

TEST(AfmAndInf, TwoSavesAtOnceLeaveOneSavesPair)
{
    testing::TempFolder dir;
    const std::string afm = (dir / "font.afm").string();
    CMetricsInfo a, b;
    Named(a, "First");
    Named(b, "Second");
    // One round may happen to run the two saves one after the other; repeating makes an overlap
    // likely. Later rounds also save over the pair left by the round before.
    for (int round = 0; round < 60; ++round) {
        IoStatus sa, sb;
        // Holds both threads until the second arrives, so the saves start together. A latch cannot
        // be reset, hence a new one for each round.
        std::latch start(2);
        std::thread one([&] { start.arrive_and_wait(), sa = WriteAfmAndInf(a, afm, 0); });
        std::thread two([&] { start.arrive_and_wait(), sb = WriteAfmAndInf(b, afm, 0); });
        // Both joins come before the first ASSERT, which returns from the test on failure:
        // destroying a thread that is still joinable ends the process. They also make it valid to
        // read sa and sb here.
        one.join();
        two.join();
        ASSERT_TRUE(sa.Ok()) << sa.Message();
        ASSERT_TRUE(sb.Ok()) << sb.Message();
        const std::string name = SavedName(afm);
        ASSERT_TRUE(name == "First" || name == "Second") << name;
        // Either save may win, but the INF has to come from the same one as the AFM.
        ASSERT_EQ(SavedName(dir / "font.inf"), name) << "round " << round;
    }
}

}  // namespace
}  // namespace morvane
