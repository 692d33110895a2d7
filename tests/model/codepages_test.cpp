/*
 * Compares the built-in code page maps with a text file of expected values and with a table of
 * chosen entries. The file test walks the lines, looks up a map by index, and checks its range bit
 * and 256 Unicode values. Further tests cover lookups out of range, the cleared state of
 * user-defined entries, and whether the generator still agrees with the committed tables.
 */
#include "model/codepages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace morvane {
namespace {

// tests/data/codepages.txt is the generator's text form of the maps: a line
// per map with its index, its range bit and the 256 Unicode values.
TEST(CodePageMaps, EqualTheGeneratorsOutput)
{
    std::ifstream in(MORVANE_TEST_DATA "/codepages.txt");
    ASSERT_TRUE(in) << "tests/data/codepages.txt";
    std::string line;
    int maps = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int index;
        // The index is decimal; the manipulator after it makes the range bit and the Unicode
        // values read as hexadecimal.
        fields >> index >> std::hex;
        const CodePageMap* map = GetCodePageMap(index);
        ASSERT_NE(map, nullptr) << index;
        unsigned bit;
        fields >> bit;
        EXPECT_EQ(map->rangeBit, bit) << "map " << index;
        for (int code = 0; code < 256; ++code) {
            unsigned u = 0;
            // A line with fewer than 256 values stops the test here, so a short row cannot pass as
            // zeros.
            ASSERT_TRUE(fields >> u) << "map " << index << " code " << code;
            EXPECT_EQ(map->unicode[code], u) << "map " << index << " code " << code;
        }
        ++maps;
    }
    // Lines are matched one by one, so only this count reveals a map that the file leaves out.
    EXPECT_EQ(maps, kCodePageMapCount);
}

TEST(CodePageMaps, Values)
{
    EXPECT_EQ(GetCodePageMap(kCodePageMapCount), nullptr);
    EXPECT_EQ(GetCodePageMap(-1), nullptr);
    // Index and range bit are separate numbers: map 9 has bit 29, and maps 10, 13 and 27 have
    // none. Some codes map to themselves, such as 0x81 in map 0, and others to the private use
    // area, such as 0xDF to 0xF893 in map 5. Map 27 adds 0xF000 to the code, so 0x41 gives 0xF041.
    struct Case {
        int index;
        uint16_t bit;
        int code;
        uint16_t unicode;
    } cases[] = {
        {0, 0, 0x41, 0x0041},   {0, 0, 0x80, 0x20AC},   {0, 0, 0x8E, 0x017D},   {0, 0, 0x9E, 0x017E},   {0, 0, 0x81, 0x0081},
        {0, 0, 0x9F, 0x0178},   {2, 2, 0x88, 0x20AC},   {1, 1, 0x80, 0x20AC},   {8, 8, 0x80, 0x20AC},   {2, 2, 0x80, 0x0402},   {3, 3, 0xD2, 0xF8FA},
        {5, 5, 0xA4, 0x00A4},   {5, 5, 0xDF, 0xF893},   {6, 6, 0x8A, 0x008A},   {6, 6, 0xFF, 0xF899},
        {9, 29, 0xDB, 0x00A4},  {9, 29, 0xBD, 0x2126},  {9, 29, 0x80, 0x00C4},  {10, kNoRangeBit, 0xC1, 0x0430},
        {12, 63, 0x01, 0x0001}, {13, kNoRangeBit, 0xC1, 0x0041}, {19, 56, 0xE7, 0xF8BC}, {25, 48, 0x87, 0x0087},
        {27, kNoRangeBit, 0x41, 0xF041}, {27, kNoRangeBit, 0x00, 0xF000},
    };
    for (const Case& c : cases) {
        const CodePageMap* map = GetCodePageMap(c.index);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->rangeBit, c.bit) << c.index;
        EXPECT_EQ(map->unicode[c.code], c.unicode) << c.index << " " << c.code;
    }
}

TEST(CodePageMaps, UserDefinitionsStayEmpty)
{
    EXPECT_EQ(GetCodePageEntryCount(), 0);
    EXPECT_EQ(GetSymbolCodePageIndex(), 0);
    EXPECT_EQ(GetMacRomanCodePageIndex(), 0);
    CodePageEntry e;
    e.Clear();
    EXPECT_STREQ(e.name, "");
    // Cleared slots hold 0xFFFF, which is not a Unicode character, so they differ from a code
    // mapped to 0.
    EXPECT_EQ(e.unicode[0], 0xFFFF);
    EXPECT_EQ(e.unicode[255], 0xFFFF);
    EXPECT_EQ(e.id, -1);
    CodePageNameEntry n;
    n.Clear();
    EXPECT_STREQ(n.name, "");
    EXPECT_EQ(n.first, -1);
    EXPECT_EQ(n.second, -1);
}

// The committed tables are what the generator makes from Python's codecs.
TEST(CodePageMaps, GeneratorOutputIsCommitted)
{
    // Probes for the interpreter first, since a machine without it would otherwise report stale
    // tables. The skip leaves the test before the check runs.
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs python3";
    EXPECT_EQ(std::system("python3 " MORVANE_TEST_DATA "/../../tools/gen_codepages.py --check"), 0);
}

}  // namespace
}  // namespace morvane
