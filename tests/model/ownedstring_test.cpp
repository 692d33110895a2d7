/*
 * Tests copying text without its trailing control characters, where an empty result becomes null,
 * and assigning it to an owning field.
 */
#include "model/ownedstring.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

TEST(OwnedString, DupTrimmed)
{
    struct Case {
        const char* in;
        const char* out;  // null: nothing
    } cases[] = {
        {"Name\r\n", "Name"},
        {"\r\n", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
        {"  spaced  ", "  spaced  "},
        {"\tlead\x1f", "\tlead"},
        {"Copyright \xA9", "Copyright \xA9"},
    };
    for (const auto& c : cases) {
        // Only the end is trimmed: spaces and a leading tab stay. Byte A9, negative where char is
        // signed, must not count as a control character.
        OwnedString s = DupTrimmed(c.in);
        if (!c.out) {
            EXPECT_TRUE(s.IsNull()) << (c.in ? c.in : "(null)");
            EXPECT_STREQ(s.Text(), "");
        } else {
            EXPECT_STREQ(s.Get(), c.out);
        }
    }
}

TEST(OwnedString, AssignAndFree)
{
    OwnedString field;
    EXPECT_STREQ(AssignString(field, "Alpha\n"), "Alpha");
    // The source is the field's own buffer, so it has to be copied before the old text goes.
    EXPECT_STREQ(AssignString(field, field.Get()), "Alpha");  // its own text
    OwnedString copy = field;
    EXPECT_NE(copy.Get(), field.Get());
    EXPECT_EQ(AssignString(field, nullptr), nullptr);
    EXPECT_TRUE(field.IsNull());
    EXPECT_STREQ(copy.Get(), "Alpha");
    FreeString(copy);
    EXPECT_TRUE(copy.IsNull());
    FreeString(copy);
}

}  // namespace
}  // namespace morvane
