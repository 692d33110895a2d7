/*
 * Checks guide lines kept per axis, with one position and slant for each master. The tests cover
 * where a slanted guide lies at a given coordinate, the byte form and its refusal when damaged,
 * copying and blending masters into an instance, and finding the guide near a point. Axis 1 holds
 * horizontal guides, which are hit by y, and axis 2 vertical ones, which are hit by x.
 */
#include "model/guideset.h"

#include <gtest/gtest.h>

#include "model/mastercontext.h"
#include "outline_helpers.h"
#include "model/viewflags.h"

namespace morvane {
namespace {

using testing::ExactStream;
using testing::StreamBytes;

// Packs a point into the single number that the hit tests take.
uint32_t P(int16_t x, int16_t y) { return ShortPoint(x, y).Packed(); }

TEST(GuideSet, PositionAlongAGuide)
{
    struct Case {
        // The second value is a slant in ten-thousandths: {100, 5000} at 300 lies at 100 + 300 *
        // 5000 / 10000 = 250, and {0, 2000} at 1234 gives 246.8, which rounds to 247.
        HintPair guide;
        int32_t coordinate;
        int32_t position;
    } cases[] = {
        {{100, 0}, 12345, 100},
        {{100, 5000}, 300, 250},
        {{100, -5000}, 300, -50},
        {{0, 2000}, 1234, 247},
        {{0, 5000}, 1, 0},    // 0.5 rounds down
        {{0, 5000}, -1, -1},  // -0.5 rounds down too
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuidePositionAt(c.guide, c.coordinate), c.position) << c.guide.position << "/" << c.guide.width << " at " << c.coordinate;
}

TEST(GuideSet, Blob)
{
    CGuideSet g(1);
    g.Guides(1).AppendValue(HintPair(700, 0));
    CByteStream s;
    s.SetGrowable(true);
    g.Write(s);
    // One horizontal guide (0x8C), position 700 as 0xF9 0x50, which is 2 * 256 + 80 + 108, slant
    // 0, then a count of 0 for the vertical axis.
    EXPECT_EQ(StreamBytes(s), (std::vector<uint8_t>{0x8C, 0xF9, 0x50, 0x8B, 0x8B}));

    // Two masters, both axes: round trip.
    CGuideSet two(2);
    // A row holds one pair for each master, so Append with a count of 1 reads two pairs here.
    const HintPair h[2] = {{700, 0}, {720, -3}};
    const HintPair v1[2] = {{-50, 1200}, {-60, 1300}};
    const HintPair v2[2] = {{32767, -32768}, {0, 0}};
    two.Guides(1).Append(h, 1);
    two.Guides(2).Append(v1, 1);
    two.Guides(2).Append(v2, 1);
    CByteStream t;
    t.SetGrowable(true);
    two.Write(t);
    const auto bytes = StreamBytes(t);
    CGuideSet back(2);
    back.Guides(1).AppendValue(HintPair(1, 1));  // replaced by what is read
    ExactStream in(bytes);
    ASSERT_EQ(back.Read(in.stream), 1);
    ASSERT_EQ(back.Guides(1).Count(), 1);
    ASSERT_EQ(back.Guides(2).Count(), 2);
    EXPECT_EQ(back.Guides(2).Get(1, 0), HintPair(32767, -32768));
    CByteStream again;
    again.SetGrowable(true);
    back.Write(again);
    EXPECT_EQ(StreamBytes(again), bytes);

    // Cut short anywhere, or a count the data cannot hold: refused, empty.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ExactStream cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
        EXPECT_EQ(back.Read(cut.stream), 0) << n;
        EXPECT_EQ(back.Guides(1).Count() + back.Guides(2).Count(), 0) << n;
    }
    // A negative count and one far beyond the bytes that follow.
    for (auto bad : {testing::Numbers({-1, 0}), testing::Numbers({100000000, 0})}) {
        ExactStream in2(bad);
        EXPECT_EQ(back.Read(in2.stream), 0);
    }
}

TEST(GuideSet, AssignAndInstances)
{
    CGuideSet g(2);
    const HintPair row[2] = {{100, 1000}, {201, 3001}};
    g.Guides(1).Append(row, 1);
    g.Guides(2).Append(row, 1);

    CGuideSet copy(1);
    copy.Assign(&g);
    EXPECT_EQ(copy.MasterCount(), 2);
    EXPECT_EQ(copy.Guides(2).Get(0, 1), HintPair(201, 3001));
    // Assigning null empties both axes but keeps the two masters taken from the earlier copy.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.MasterCount(), 2);
    EXPECT_EQ(copy.Guides(1).Count(), 0);
    EXPECT_EQ(copy.Guides(2).Count(), 0);

    CGuideSet inst;
    // A master index of 0 or more picks that master's values; -1 below asks for a blend by the
    // weights.
    inst.ConstructInstance(g, 1, nullptr);
    EXPECT_EQ(inst.MasterCount(), 1);
    EXPECT_EQ(inst.Guides(1).Get(0), HintPair(201, 3001));
    WeightVector w = WeightVector::ConstructWithCount(2);
    w.weights[0] = w.weights[1] = 0.5;
    inst.ConstructInstance(g, -1, &w);
    EXPECT_EQ(inst.Guides(2).Get(0), HintPair(150, 2000));  // 150.5 -> 150, 2000.5 -> 2000
    inst.ConstructInstance(g, -1, nullptr);  // nothing to blend with: no guides
    EXPECT_EQ(inst.Guides(1).Count(), 0);
    EXPECT_EQ(inst.Guides(2).Count(), 0);
}

TEST(GuideSet, HitTest)
{
    CGuideSet g(2);
    const HintPair flat[2] = {{300, 0}, {400, 0}};
    const HintPair slanted[2] = {{100, 2000}, {100, 2000}};  // x = 100 + 0.2 y
    g.Guides(1).Append(flat, 1);
    g.Guides(2).Append(slanted, 1);

    CMasterContext c;
    int32_t value = 0;
    EXPECT_EQ(g.HitTest(c, 2, P(50, 300), 1, &value), -1);  // guides not shown
    c.viewFlags = VIEW_GUIDES;
    // The second argument is the reach: 301 is within 2 of the guide at 300, while 304 further
    // down is not.
    EXPECT_EQ(g.HitTest(c, 2, P(50, 301), 1, &value), 0);
    EXPECT_EQ(value, 300);
    EXPECT_EQ(g.HitTest(c, 2, P(50, 304), 1), -1);
    EXPECT_EQ(g.HitTest(c, 2, P(200, 500), 2, &value), 0);  // 100 + 100 at y 500
    EXPECT_EQ(value, 200);
    EXPECT_EQ(g.HitTest(c, 2, P(100, 500), 2), -1);

    // Through a view mapping: the point goes back to font units for the
    // position along the guide; the distance is measured in the view.
    CViewMapping m;
    m.scaleX = m.scaleY = 0.5;
    c.mapping = &m;
    // View y 250 is 500 in font units, where the guide lies at x 200. That is 100 in the view,
    // right at the point, yet the reported value stays in font units.
    EXPECT_EQ(g.HitTest(c, 1, P(100, 250), 2, &value), 0);  // y 500 in font units
    EXPECT_EQ(value, 200);

    // A blended context blends the guide; one naming a missing master refuses.
    c.mapping = nullptr;
    WeightVector w = WeightVector::ConstructWithCount(2);
    w.weights[0] = w.weights[1] = 0.5;
    c.masterIndex = -1;
    c.weights = &w;
    // With a reach of 0 only the exact blend hits: (300 + 400) / 2 = 350.
    EXPECT_EQ(g.HitTest(c, 0, P(0, 350), 1, &value), 0);
    EXPECT_EQ(value, 350);
    c.weights = nullptr;
    // The reach of 100 would take in the guide of either master, so a miss can only come from the
    // context, here a blend without weights and below an index past the last master.
    EXPECT_EQ(g.HitTest(c, 100, P(0, 350), 1), -1);
    c.masterIndex = 2;
    EXPECT_EQ(g.HitTest(c, 100, P(0, 350), 1), -1);
}

}  // namespace
}  // namespace morvane
