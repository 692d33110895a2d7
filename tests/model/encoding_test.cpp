/*
 * Checks how encoding files, a header line with an id and a name followed by pairs of glyph name
 * and code, are parsed, listed and loaded into vectors of 256 names. The plain tests hand text
 * straight to the header parser or a vector. Those on the scratch folder write files, point the
 * program folder at them, scan, and load by id through the list g_EncodingFiles. That list and
 * g_ProgramFolder are shared by the whole process, so the fixture resets them after each test. A
 * scan or AddFile has to come before LoadById can find an id.
 */
#include "model/encoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "model/programfolder.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

const std::string kPrefix = kEncodingHeaderPrefix;
// Two levels above the test data folder, used as the root for "data" and "tools". lexically_normal
// folds the ".." parts by text alone, without asking the disk.
const fs::path kRepo = fs::path(MORVANE_TEST_DATA "/../..").lexically_normal();

// A scratch folder, removed with the test; the globals go back to their
// start-up state.
class EncodingFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<int> serial{0};
        // The process id keeps test programs running side by side apart, and the serial number
        // does the same for tests within one process, so no test finds another's files.
        dir_ = fs::temp_directory_path() /
               ("morvane-enc-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(dir_);
        g_EncodingFiles.Clear();
    }
    void TearDown() override
    {
        g_EncodingFiles.Clear();
        g_ProgramFolder.clear();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing, so
        // trouble in cleaning up does not fail a test that passed.
        fs::remove_all(dir_, ec);
    }
    std::string Write(const std::string& fileName, const std::string& bytes)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file. The bytes are therefore written before the path goes to a caller that opens
        // it.
        std::ofstream(dir_ / fileName, std::ios::binary) << bytes;
        return (dir_ / fileName).string();
    }
    fs::path dir_;
};

std::string Placeholder(int code)
{
    // The std::string returned is built before buffer goes out of scope, so the caller holds its
    // own copy of the text.
    char buffer[kPlaceholderNameSize];
    return FormatPlaceholderGlyphName(buffer, code);
}

TEST(EncodingHeader, Rules)
{
    // For a line that is not valid only the return value is compared. An id that is no number
    // ("x") or does not fit ("99999999999") becomes 0 and the header still counts, whereas a
    // missing ';' rejects it. In "  -5abc;Name  \r\n" the id ends at the 'a', giving -5, and the
    // name loses its line end but keeps its trailing blanks.
    struct Case {
        std::string line;
        int valid;
        int32_t id;
        const char* name;  // null: no name
    } cases[] = {
        {kPrefix + "7;Sample", 1, 7, "Sample"},
        {kPrefix + "12;   My Encoding", 1, 12, "My Encoding"},
        {kPrefix + "12 My Encoding", 0, 0, nullptr},
        {kPrefix + "x;Name", 1, 0, "Name"},
        {kPrefix + "  -5abc;Name  \r\n", 1, -5, "Name  "},
        {kPrefix + "+8;\tWin\r", 1, 8, "Win"},
        {kPrefix + "99999999999;Big", 1, 0, "Big"},
        {kPrefix + "4;", 1, 4, nullptr},
        {kPrefix + "3;\xC9preuve", 1, 3, "\xC9preuve"},  // bytes from 128 on are the name's
        {kPrefix + "8;Na" + std::string(1, '\0') + "me", 1, 8, "Na"},
        {"%%VANTILE ENCODING:7;Sample", 0, 0, nullptr},
        {"%%vantile encoding: 7;Sample", 0, 0, nullptr},
        {" " + kPrefix + "7;Sample", 0, 0, nullptr},
        {"", 0, 0, nullptr},
        // Only 253 characters are examined: a ';' beyond them is not seen,
        // and a long name is cut there.
        {kPrefix + "6" + std::string(240, ' ') + ";X", 0, 0, nullptr},
        {kPrefix + "5;" + std::string(300, 'N'), 1, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        // A value that no row expects, so the 0 wanted for "x;Name" must have been written by the
        // parser and cannot be left over.
        int32_t id = -99;
        OwnedString name;
        ASSERT_EQ(ParseEncodingHeader(c.line, id, name), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(id, c.id);
        // The row of 300 N's has a null name in the table, so it must be caught before the null
        // test below. The 22 characters taken off are the prefix and "5;", which leaves 253 - 22 =
        // 231 N's.
        if (c.line.size() > 300)
            EXPECT_EQ(std::string(name.Text()), std::string(kEncodingHeaderMaxChars - 22, 'N'));
        else if (c.name)
            EXPECT_STREQ(name.Get(), c.name);
        else
            EXPECT_TRUE(name.IsNull());
    }
}

// For a code the last name wins, but for a name the first code wins: "A 65 B 65" ends with B,
// while "A 65 A 66" leaves 66 its placeholder. Placeholders are names under this rule too, so
// ".0066 70" finds .0066 taken by 66. A code out of range drops just its own pair, but one that
// cannot be read ends the reading: "A 65 B x C 67" does not get to C.
TEST(EncodingVector, PairRules)
{
    const std::string longName(256, 'n'), longestName(255, 'm');
    struct Case {
        const char* what;
        std::string pairs;
        // Codes to look up after the load, with the name wanted at each; other codes go unchecked.
        // The hexadecimal row looks at 66 because that is the value of 0x42.
        std::vector<std::pair<int, std::string>> expect;
    } cases[] = {
        {"later name for a code replaces", "A 65 B 65", {{65, "B"}}},
        {"a name names one code", "A 65 A 66", {{65, "A"}, {66, ".0066"}}},
        {"placeholder names count", ".0066 70", {{66, ".0066"}, {70, ".0070"}}},
        {"codes outside 0..255", "space 300 exclam 33 space -1 A 65", {{32, ".0032"}, {33, "exclam"}, {65, "A"}}},
        {"huge code", "A 99999999999999999999 B 66", {{66, "B"}}},
        {"any white space", "  A\t65\n\n B\r\n66\r\n\vC\f67", {{65, "A"}, {66, "B"}, {67, "C"}}},
        {"name without code ends", "A 65 B", {{65, "A"}, {66, ".0066"}}},
        {"unreadable code ends", "A 65 B x C 67", {{65, "A"}, {67, ".0067"}}},
        {"hexadecimal is not read", "A 0x42 C 67", {{66, ".0066"}, {67, ".0067"}}},
        {"sign and leading zeros", "A 065 B +066 C -0", {{65, "A"}, {66, "B"}, {0, "C"}}},
        {"trailing control bytes trimmed", "A\x01 65 A\x02 66", {{65, "A"}, {66, ".0066"}}},
        {"empty name ignored", "\x01 65 B 66", {{65, ".0065"}, {66, "B"}}},
        {"256-character name ignored", longName + " 65 B 66", {{65, ".0065"}, {66, "B"}}},
        {"255-character name kept", longestName + " 65", {{65, longestName}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEncodingVector v;
        v.LoadText(kPrefix + "1;Test\n" + c.pairs);
        for (const auto& [code, name] : c.expect) EXPECT_EQ(std::string(v.NameAt(code)), name) << code;
    }
}

TEST(EncodingVector, HeaderLineIsNotReadAsPairs)
{
    CEncodingVector v;
    // The header line is longer than the 253 characters examined for id and name. Pairs must start
    // after the line end and not after that limit, or "Z 90" would be taken as one.
    v.LoadText(kPrefix + "1;" + std::string(260, 'x') + " Z 90\r\nA 65");
    EXPECT_STREQ(v.NameAt(90), ".0090");
    EXPECT_STREQ(v.NameAt(65), "A");

    // With no line end the whole text is header, and no pairs are left to read.
    v.LoadText(kPrefix + "1;no line end Z 90");
    EXPECT_STREQ(v.NameAt(90), ".0090");
}

TEST(EncodingVector, EmptyGivesPlaceholders)
{
    CEncodingVector v;
    // A new vector holds null pointers, not placeholders. It takes a load, even one without pairs,
    // to fill all 256 entries.
    for (int code = 0; code < 256; ++code) EXPECT_EQ(v.NameAt(code), nullptr);
    v.LoadText(kPrefix + "1;Empty\r\n");
    for (int code = 0; code < 256; ++code) EXPECT_EQ(std::string(v.NameAt(code)), Placeholder(code));
    EXPECT_STREQ(v.NameAt(0), ".0000");
    EXPECT_STREQ(v.NameAt(255), ".0255");
    EXPECT_EQ(v.NameAt(256), nullptr);
    EXPECT_EQ(v.NameAt(-1), nullptr);
}

TEST(EncodingVector, PlaceholderFormat)
{
    EXPECT_EQ(Placeholder(65), ".0065");
    EXPECT_EQ(Placeholder(12345), ".12345");
    // The sign counts towards the four places, so -1 gives "-001" after the dot. INT32_MIN takes
    // 12 characters with its dot, so the buffer needs room for 13 with the closing null.
    EXPECT_EQ(Placeholder(-1), ".-001");
    EXPECT_EQ(Placeholder(INT32_MIN), ".-2147483648");
}

TEST(EncodingVector, FindNameCopyAndSet)
{
    CEncodingVector v;
    v.LoadText(kPrefix + "1;T\nA 65");
    v.SetNameAt(70, "A");  // a stored duplicate: FindName still gives the lowest other code
    int32_t code = -1;
    // code works both ways: on entry it is the code to leave out, on return the lowest other code
    // with that name, or -1. Starting from -1 leaves out none and finds 65; starting from 65 finds
    // 70.
    EXPECT_EQ(v.FindName("A", code), 1);
    EXPECT_EQ(code, 65);
    code = 65;
    EXPECT_EQ(v.FindName("A", code), 1);
    EXPECT_EQ(code, 70);
    code = 65;
    // Null takes the name away again, so 65, the code left out of the search, is the only one
    // still holding "A".
    v.SetNameAt(70, nullptr);
    EXPECT_EQ(v.FindName("A", code), 0);
    EXPECT_EQ(code, -1);
    code = 3;
    EXPECT_EQ(v.FindName(nullptr, code), 0);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(v.Contains("a"), 0);  // case counts
    EXPECT_EQ(v.Contains(".0066"), 1);
    EXPECT_EQ(v.SetNameAt(256, "X"), nullptr);

    CEncodingVector copy;
    copy.SetNameAt(1, "old");
    // A null source must leave the target alone: the old name stays, and the null at 2 shows that
    // no placeholders were filled in.
    EXPECT_EQ(copy.CopyFrom(nullptr), 0);
    EXPECT_STREQ(copy.NameAt(1), "old");
    EXPECT_EQ(copy.NameAt(2), nullptr);
    EXPECT_EQ(copy.CopyFrom(&v), 1);
    EXPECT_STREQ(copy.NameAt(65), "A");
    EXPECT_STREQ(copy.NameAt(70), ".0070");  // placeholders where the source has none
    EXPECT_STREQ(copy.NameAt(1), ".0001");
    // This compares pointers, not text. The copy must have strings of its own, or a later change
    // to v could reach into it.
    EXPECT_NE(copy.NameAt(65), v.NameAt(65));
    // Copying a vector onto itself must not empty it before its names are read.
    EXPECT_EQ(copy.CopyFrom(&copy), 1);
    EXPECT_STREQ(copy.NameAt(65), "A");
}

TEST_F(EncodingFolder, ListIsSortedByNameAndIgnoresCase)
{
    // Four of these seven entries belong in the list: bad.enc lacks the prefix, other.txt the
    // extension, and folder.enc is no file. C.ENC and noname.Enc show that the case of the
    // extension does not matter.
    Write("b.enc", kPrefix + "2;Beta\nB 66\n");
    Write("a.enc", kPrefix + "1;Alpha\nA 65\n");
    Write("C.ENC", kPrefix + "3;Gamma\n");
    Write("bad.enc", "ENCODING 4;Bad\n");
    Write("noname.Enc", kPrefix + "5;\n");
    Write("other.txt", kPrefix + "6;Other\n");
    fs::create_directories(dir_ / "folder.enc");
    SetProgramFolder(dir_.string());

    EXPECT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);
    // The null stands for the file whose header has an id but no name; it is listed after the
    // named ones.
    const char* expected[] = {"Alpha", "Beta", "Gamma", nullptr};
    ASSERT_EQ(g_EncodingFiles.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const CEncodingFileEntry* e = g_EncodingFiles.EntryAt(i);
        if (expected[i]) EXPECT_STREQ(e->name.Get(), expected[i]);
        else EXPECT_TRUE(e->name.IsNull());
    }
    EXPECT_EQ(g_EncodingFiles.EntryAt(0)->id, 1);
    EXPECT_EQ(std::string(g_EncodingFiles.EntryAt(0)->path.Get()), (dir_ / "a.enc").string());
    EXPECT_EQ(g_EncodingFiles.EntryAt(4), nullptr);

    CEncodingVector v;
    EXPECT_EQ(g_EncodingFiles.LoadById(v, 2, false), 1);
    EXPECT_STREQ(v.NameAt(66), "B");
}

// What bears an encoding file's name but is no file is passed over at once
// (a named pipe would hold the start for ever) and named with the reason;
// the encoding files beside it are listed as ever.
TEST_F(EncodingFolder, WhatIsNotAFileIsPassedOverAndNamed)
{
    Write("a.enc", kPrefix + "1;Alpha\nA 65\n");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.enc").c_str(), 0600), 0);
    fs::create_directories(dir_ / "folder.enc");
    // The link counts as what it points to. /dev/zero has no end, so a reader waiting for one
    // would not return.
    fs::create_symlink("/dev/zero", dir_ / "zero.enc");
    SetProgramFolder(dir_.string());
    EXPECT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);
    ASSERT_EQ(g_EncodingFiles.Count(), 1);
    EXPECT_STREQ(g_EncodingFiles.EntryAt(0)->name.Get(), "Alpha");
    const struct {
        const char* name;
        const char* reason;
    } passed[] = {{"folder.enc", "folder"}, {"pipe.enc", "named pipe"}, {"zero.enc", "device"}};
    ASSERT_EQ(g_EncodingFiles.PassedOver().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const std::string& note = g_EncodingFiles.PassedOver()[i];
        // rfind from position 0 can match only at the front, so the note has to begin with the
        // full path and ": ".
        EXPECT_EQ(note.rfind((dir_ / passed[i].name).string() + ": ", 0), 0u) << note;
        EXPECT_NE(note.find(passed[i].reason), std::string::npos) << note;
    }
    // Loading through a name that became a pipe gives placeholders, at once.
    CEncodingVector v;
    EXPECT_EQ(v.LoadFile((dir_ / "pipe.enc").c_str()), 0);
    EXPECT_STREQ(v.NameAt(65), ".0065");
}

TEST_F(EncodingFolder, FolderWithoutEncodingFiles)
{
    SetProgramFolder(dir_.string());
    EXPECT_EQ(g_EncodingFiles.ScanProgramFolder(), 0);
    Write("bad.enc", "no header\n");
    EXPECT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);  // a file matched, none was valid
    EXPECT_EQ(g_EncodingFiles.Count(), 0);
    SetProgramFolder((dir_ / "missing").string());
    EXPECT_EQ(g_EncodingFiles.ScanProgramFolder(), 0);
}

TEST_F(EncodingFolder, AddFile)
{
    EXPECT_EQ(g_EncodingFiles.AddFile(nullptr), 0);
    EXPECT_EQ(g_EncodingFiles.AddFile((dir_ / "missing.enc").c_str()), 0);
    EXPECT_EQ(g_EncodingFiles.AddFile(Write("x.enc", kPrefix + "12 no semicolon\n").c_str()), 0);
    EXPECT_EQ(g_EncodingFiles.Count(), 0);
    EXPECT_EQ(g_EncodingFiles.AddFile(Write("y.enc", kPrefix + "12;   My Encoding\r\n").c_str()), 1);
    ASSERT_EQ(g_EncodingFiles.Count(), 1);
    EXPECT_EQ(g_EncodingFiles.EntryAt(0)->id, 12);
    EXPECT_STREQ(g_EncodingFiles.EntryAt(0)->name.Get(), "My Encoding");

    CEncodingFileEntry entry;
    EXPECT_EQ(entry.ReadHeader(Write("z.enc", kPrefix + "9;Z\n").c_str()), 1);
    // The entry still holds what it read from z.enc. A failed read must clear that, or the old
    // name would pass for the missing file's.
    EXPECT_EQ(entry.ReadHeader((dir_ / "gone.enc").c_str()), 0);
    EXPECT_TRUE(entry.name.IsNull());
    EXPECT_TRUE(entry.path.IsNull());
}

TEST_F(EncodingFolder, LoadFailuresAreReported)
{
    CEncodingVector v;
    // Planted so that the reset shows: a load that fails replaces earlier names with placeholders.
    v.SetNameAt(65, "kept");
    EXPECT_EQ(v.LoadFile((dir_ / "missing.enc").c_str()), 0);
    EXPECT_STREQ(v.NameAt(65), ".0065");
    EXPECT_EQ(v.LoadFile(dir_.c_str()), 0);  // a folder cannot be read as a file
    EXPECT_EQ(v.LoadFile(nullptr), 0);

    // A listed file that has gone since the list was made.
    std::string path = Write("gone.enc", kPrefix + "4;Gone\nA 65\n");
    ASSERT_EQ(g_EncodingFiles.AddFile(path.c_str()), 1);
    // The list still has id 4, so LoadById finds the entry and fails on the file itself. That
    // resets the vector even without the fallback, unlike the unknown id below.
    fs::remove(path);
    v.SetNameAt(65, "kept");
    EXPECT_EQ(g_EncodingFiles.LoadById(v, 4, false), 0);
    EXPECT_STREQ(v.NameAt(65), ".0065");

    // An id no file has: with the fallback, placeholders only; without it,
    // the vector stays as it was.
    v.SetNameAt(65, "kept");
    EXPECT_EQ(g_EncodingFiles.LoadById(v, 99, false), 0);
    EXPECT_STREQ(v.NameAt(65), "kept");
    EXPECT_EQ(g_EncodingFiles.LoadById(v, 99, true), 0);
    EXPECT_STREQ(v.NameAt(65), ".0065");
}

TEST_F(EncodingFolder, FirstFileInListOrderWinsForAnId)
{
    // The header names run against the file names: Eta sorts before Zeta, so 2.enc answers for id
    // 5. The placeholder at 90 shows that nothing of 1.enc was mixed in.
    Write("1.enc", kPrefix + "5;Zeta\nZ 90\n");
    Write("2.enc", kPrefix + "5;Eta\nE 69\n");
    SetProgramFolder(dir_.string());
    ASSERT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);
    CEncodingVector v;
    EXPECT_EQ(g_EncodingFiles.LoadById(v, 5, true), 1);
    EXPECT_STREQ(v.NameAt(69), "E");
    EXPECT_STREQ(v.NameAt(90), ".0090");
}

TEST_F(EncodingFolder, ShippedEncodingFiles)
{
    SetProgramFolder((kRepo / "data").string());
    ASSERT_EQ(g_EncodingFiles.ScanProgramFolder(), 1);
    struct Case {
        int32_t id;
        const char* name;
        // Placeholders mark codes the file leaves open, written in decimal: 0x80 is 128, hence
        // ".0128".
        std::vector<std::pair<int, const char*>> glyphs;
    } cases[] = {
        {1, "Standard", {{65, "A"}, {32, "space"}, {39, "quoteright"}, {0xE1, "AE"}, {0xC1, "grave"}, {0x80, ".0128"}}},
        {2, "Adobe Standard", {{65, "A"}, {0xC8, "dieresis"}, {0xFB, "germandbls"}}},
        {3, "ISO Latin 1", {{65, "A"}, {45, "minus"}, {0xAD, "hyphen"}, {0xA8, "dieresis"}, {0x98, ".0152"},
                            {0x90, "dotlessi"}, {0xFF, "ydieresis"}, {0xA0, ".0160"}}},
        {7, "Symbol", {{65, "Alpha"}, {97, "alpha"}, {0xA0, "Euro"}, {0xF0, ".0240"}}},
        {8, "Windows ANSI", {{65, "A"}, {0x80, "Euro"}, {0x8E, "Zcaron"}, {0x81, ".0129"}, {0xA0, "uni00A0"},
                             {0xB2, "twosuperior"}, {0xFF, "ydieresis"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEncodingFileEntry* entry = nullptr;
        for (int i = 0; i < g_EncodingFiles.Count(); ++i)
            if (g_EncodingFiles.EntryAt(i)->id == c.id) entry = g_EncodingFiles.EntryAt(i);
        // Ends the test if the id is not listed, since entry is dereferenced next.
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name.Get(), c.name);
        CEncodingVector v;
        ASSERT_EQ(g_EncodingFiles.LoadById(v, c.id, false), 1);
        for (const auto& [code, glyph] : c.glyphs) EXPECT_STREQ(v.NameAt(code), glyph) << code;
    }
}

// The shipped files are what the generator writes from fontTools and
// Ghostscript, and it checks each against a second source.
TEST(EncodingGenerator, ShippedFilesMatchTheirSources)
{
    // Each command succeeds only if its source is installed; a pattern without a match reaches ls
    // unchanged and makes it fail. A missing source skips the test, so it does not count as a
    // difference.
    if (std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") != 0 ||
        std::system("ls /usr/share/ghostscript/*/Resource/Init/gs_std_e.ps >/dev/null 2>&1") != 0 ||
        !fs::exists("/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.afm"))
        GTEST_SKIP() << "needs python3-fonttools, libgs10-common and fonts-urw-base35";
    std::string command = "/usr/bin/python3 " + (kRepo / "tools" / "gen_encodings.py").string() + " --check";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace morvane
