/*
 * Checks that Init overwrites earlier values with flags 255 and 0x7FFF in both coordinates, and
 * returns the point itself.
 */
#include "model/ttpoint.h"

#include <gtest/gtest.h>

namespace morvane {
namespace {

TEST(TTPoint, InitMarksEveryFieldUnset)
{
    TTPoint p;
    p.flags = 1;
    p.x = 5;
    p.y = -5;
    EXPECT_EQ(&p.Init(), &p);
    EXPECT_EQ(p.flags, 255u);
    EXPECT_EQ(p.x, 0x7FFF);
    EXPECT_EQ(p.y, 0x7FFF);
    p.flags = 0x01;
    EXPECT_TRUE(p.OnCurve());
}

}  // namespace
}  // namespace morvane
