#include "model/numeric.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/types.h"
#include "model/viewflags.h"

namespace morvane {
namespace {

TEST(Numeric, QuadraticRoots)
{
    double r[2];
    EXPECT_EQ(QuadraticRoots(r, 0, 0, 5), 0);
    EXPECT_EQ(QuadraticRoots(r, 0, 2, -1), 1);
    EXPECT_EQ(r[0], 0.5);
    EXPECT_EQ(QuadraticRoots(r, -0.0, 2, -1), 1);
    EXPECT_EQ(QuadraticRoots(r, 1, -3, 2), 2);
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(r[1], 2.0);
    EXPECT_EQ(QuadraticRoots(r, 1, 0, 1), 0);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(QuadraticRoots(r, 1, std::nan(""), 1), 0);
}

TEST(Numeric, QuadraticRootsInUnitRange)
{
    struct Case {
        double a, b, c;
        int n;
        double r0, r1;  // expected roots (r1 only when n is 2)
    } cases[] = {
        {1, -1, 0, 2, 0, 1},        // t^2 - t: both ends count as inside
        {1, -3, 2, 1, 1, 0},        // 1 and 2: only 1 is kept
        {1, 0, 1, 0, 0, 0},         // no real roots
        {1, -1, 0.25, 1, 0.5, 0},   // a double root counts once
        {1, 0.5, -0.5, 1, 0.5, 0},  // -1 and 0.5: the second takes the first's place
        {1, 3, 2, 0, 0, 0},         // -2 and -1
        {0, 2, -1, 1, 0.5, 0},
        {0, 1, 1, 0, 0, 0},  // -1
    };
    for (auto c : cases) {
        double r[2];
        int n = QuadraticRootsInUnitRange(r, c.a, c.b, c.c);
        EXPECT_EQ(n, c.n) << c.a << " " << c.b << " " << c.c;
        if (n >= 1) {
            EXPECT_DOUBLE_EQ(r[0], c.r0);
        }
        if (n == 2) {
            EXPECT_DOUBLE_EQ(r[1], c.r1);
        }
    }
}

TEST(ValueTypes, Defaults)
{
    EXPECT_EQ(ShortPoint(), ShortPoint(0, 0));
    EXPECT_EQ(IntPoint(), IntPoint(0, 0));
    EXPECT_EQ(HintPair(), HintPair(0, 21));
    EXPECT_EQ(IntPoint(3, 4).SquaredLength(), 25u);
    // Beyond 46340 a 32-bit square would wrap.
    EXPECT_EQ(IntPoint(50000, -50000).SquaredLength(), 5000000000u);
    EXPECT_EQ(IntPoint(INT32_MIN, INT32_MIN).SquaredLength(), uint64_t{1} << 63);
    EXPECT_EQ(VIEW_DEFAULT, 0xC0051u);
}

}  // namespace
}  // namespace morvane
