/*
 * Checks a table that maps glyph names to codes: entries keep the order they were appended in,
 * duplicates and nameless ones included, a lookup gives the lowest matching index, and recording a
 * code overwrites the found entry or appends a new one. The first test runs fixed cases in
 * sequence, so its later indices depend on the earlier appends. The second drives the table and a
 * plain vector through the same random steps and compares them at the end.
 */
#include "model/glyphnames.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

TEST(GlyphNameTable, FindName)
{
    CGlyphNameTable t;
    EXPECT_EQ(t.FindName("A"), -1);
    EXPECT_EQ(t.FindName(nullptr), -1);
    EXPECT_EQ(t.Append("A", 65), 0);
    EXPECT_EQ(t.Append(nullptr, 1), 1);
    EXPECT_EQ(t.Append("", 2), 2);
    EXPECT_EQ(t.Append("A", 66), 3);
    // The line break at the end is not stored: the lookup of "B" and the stored name below both
    // see the bare letter.
    EXPECT_EQ(t.Append("B\r\n", 67), 4);
    EXPECT_EQ(t.FindName("A"), 0);  // the lower of two entries
    EXPECT_EQ(t.FindName("a"), -1);
    EXPECT_EQ(t.FindName(""), -1);  // entries without a name are skipped
    EXPECT_EQ(t.FindName("B"), 4);
    EXPECT_STREQ(t.EntryAt(4)->name.Get(), "B");
    EXPECT_TRUE(t.EntryAt(1)->name.IsNull());
    EXPECT_EQ(t.EntryAt(5), nullptr);
    EXPECT_EQ(t.EntryAt(-1), nullptr);

    EXPECT_EQ(t.Record("A", 0x41), 0);  // the found entry takes the code
    EXPECT_EQ(t.EntryAt(0)->code, 0x41);
    EXPECT_EQ(t.EntryAt(3)->code, 66);
    EXPECT_EQ(t.Record("C", 0x43), 5);
    EXPECT_EQ(t.Count(), 6);

    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.FindName("A"), -1);
}

// The name index against a plain search of the entries, over a mixed run of
// appends and records on a small set of names.
TEST(GlyphNameTable, IndexAgreesWithLinearSearch)
{
    // The fixed seed makes every run take the same steps, so a failure can be repeated.
    std::mt19937 random(1234);
    std::vector<std::string> pool;
    for (int i = 0; i < 40; ++i) pool.push_back(std::string(1, 'g').append(std::to_string(i)));
    CGlyphNameTable t;
    std::vector<std::pair<std::string, uint16_t>> model;
    auto linearFind = [&](const std::string& name) {
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i].first == name) return static_cast<int32_t>(i);
        return -1;
    };
    for (int step = 0; step < 3000; ++step) {
        const std::string& name = pool[random() % pool.size()];
        uint16_t code = static_cast<uint16_t>(random());
        // About a quarter of the steps append without looking first. This puts duplicates in both
        // lists, so the index has to keep pointing at the lowest one.
        if (random() % 4 == 0) {
            t.Append(name.c_str(), code);
            model.emplace_back(name, code);
        } else {
            int32_t i = linearFind(name);
            if (i < 0) model.emplace_back(name, code);
            else model[i].second = code;
            t.Record(name.c_str(), code);
        }
    }
    ASSERT_EQ(t.Count(), static_cast<int32_t>(model.size()));
    for (const std::string& name : pool) EXPECT_EQ(t.FindName(name.c_str()), linearFind(name)) << name;
    for (size_t i = 0; i < model.size(); ++i) EXPECT_EQ(t.EntryAt(static_cast<int32_t>(i))->code, model[i].second);
}

}  // namespace
}  // namespace morvane
