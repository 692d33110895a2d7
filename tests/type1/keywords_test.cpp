// The Type 1 keyword table: lookups by text, text by id, and the order of
// the index.
#include <gtest/gtest.h>

#include <algorithm>
#include <algorithm>
#include <set>
#include <vector>
#include <string>

#include "type1/keywords.h"

namespace morvane {
namespace {

// Looked up while the program's static objects are still being built: the
// table needs no start-up step, so this cannot miss or corrupt it.
const int32_t g_earlyLookup = FindType1Keyword("/CharStrings");

TEST(Type1Keywords, LookupBeforeAnyOtherCall)
{
    EXPECT_EQ(g_earlyLookup, T1K_CHARSTRINGS);
}

TEST(Type1Keywords, LookupCases)
{
    const struct {
        std::string name;
        int32_t id;
    } cases[] = {
        {"eexec", 47},
        {"/FontInfo", 2},
        {"/|", 33},
        {"/|-", 32},
        {"/-|", 31},
        {"/ParaTypeSeac", 88},
        {"closefile", 87},
        {"/Private", 1},
        {"/FontInfO", 0},
        {"/Fontinfo", 0},
        {"FontInfo", 0},
        {"/private", 0},
        {"EEXEC", 0},
        {"", 0},
        {"/CharStringsCharStrings", 0},             // 23 characters
        {std::string(24, 'a'), 0},
        {std::string(25, 'a'), 0},
        {std::string(600, '/'), 0},
        {"/ND", 29},
        {"/BlendDesignPositions", 49},  // the longest, 21 characters
    };
    for (const auto& c : cases) EXPECT_EQ(FindType1Keyword(c.name), c.id) << "'" << c.name << "'";
}

TEST(Type1Keywords, EveryIdRoundTripsThroughItsText)
{
    std::set<std::string_view> seen;
    for (int32_t id = 1; id <= kType1KeywordCount; ++id) {
        const std::string_view text = Type1KeywordText(id);
        ASSERT_FALSE(text.empty()) << id;
        EXPECT_TRUE(seen.insert(text).second) << text;
        EXPECT_EQ(FindType1Keyword(text), id) << text;
        EXPECT_EQ(Type1KeywordAtSortedPosition(Type1KeywordSortedPosition(id)), id);
    }
    EXPECT_TRUE(Type1KeywordText(0).empty());
    EXPECT_TRUE(Type1KeywordText(89).empty());
    EXPECT_EQ(Type1KeywordText(T1K_DASHBAR), "/-|");
    EXPECT_EQ(Type1KeywordText(T1K_COPYRIGHT), "/Copyright");
}

// By length first, then by text without regard to case: the nine names of
// three characters stand together, in this order, after every shorter name.
TEST(Type1Keywords, IndexOrder)
{
    std::vector<std::string> sorted;
    for (int32_t p = 0; p < kType1KeywordCount; ++p) sorted.emplace_back(Type1KeywordText(Type1KeywordAtSortedPosition(p)));
    EXPECT_EQ(sorted.front(), "/|");
    auto first3 = std::find_if(sorted.begin(), sorted.end(), [](const std::string& s) { return s.size() == 3; });
    ASSERT_NE(first3, sorted.end());
    const std::vector<std::string> three(first3, first3 + 9);
    EXPECT_EQ(three, (std::vector<std::string>{"/-|", "/ND", "/NP", "/RD", "/|-", "def", "dup", "end", "put"}));
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].size(), sorted[i].size());
}

}  // namespace
}  // namespace morvane
