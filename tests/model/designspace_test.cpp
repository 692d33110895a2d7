/*
 * Checks the mapping between design coordinates and master weights, and the weight vector that
 * does the blending. A design value is normalised through its axis map, the normalised values
 * become one weight per master, and DesignFromWeights runs the path backwards. Instance names and
 * master labels are derived from the same data. The weight vector tests cover blending, rounding
 * and the stored form, whose numbers go through CByteStream.
 */
#include "model/designspace.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/bytestream.h"
#include "model/types.h"

namespace morvane {
namespace {

// Copies without a bounds check, so the points must fit in the axis's fixed map. The count is what
// makes them valid.
void SetMap(CDesignSpace& ds, int axis, std::vector<DesignMapPoint> points)
{
    ds.mapPointCounts[axis] = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i) ds.designMaps[axis][i] = points[i];
}

CDesignSpace TwoAxesFourMasters()
{
    CDesignSpace ds;
    ds.axisCount = 2;
    ds.axes[0] = std::make_unique<CDesignAxis>("Weight");
    ds.axes[1] = std::make_unique<CDesignAxis>("Width");
    SetMap(ds, 0, {{200, 0}, {900, 1}});
    SetMap(ds, 1, {{300, 0}, {700, 1}});
    ds.masterCount = 4;
    // Bit 0 of the master index gives the first axis and bit 1 the second, so master 1 is (1, 0)
    // and master 2 is (0, 1). The weights expected below depend on this order.
    double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int m = 0; m < 4; ++m) {
        ds.masters[m].coordinates[0] = corners[m][0];
        ds.masters[m].coordinates[1] = corners[m][1];
    }
    return ds;
}

TEST(DesignSpace, NormalizeAndDenormalize)
{
    CDesignSpace ds;
    ds.axisCount = 2;
    SetMap(ds, 0, {{200, 0}, {900, 1}});
    // The middle point gives the map two slopes: 300 is halfway from 200 to 400 and gives 0.15,
    // while 650 is halfway from 400 to 900 and gives 0.3 + 0.35 = 0.65.
    SetMap(ds, 1, {{200, 0}, {400, 0.3}, {900, 1}});
    struct Case {
        int axis;
        double in, out;
    } normalize[] = {{0, 100, 0}, {0, 200, 0}, {0, 550, 0.5}, {0, 900, 1}, {0, 1000, 1}, {1, 300, 0.15}, {1, 650, 0.65}};
    for (auto c : normalize) EXPECT_NEAR(ds.NormalizeCoordinate(c.axis, c.in), c.out, 1e-12) << c.in;
    // Normalising clamps to the map's ends, but the way back extends the line: 1.2 gives 200 + 1.2
    // * 700 = 1040, and -0.1 gives 130.
    struct Case denormalize[] = {{0, 0.5, 550}, {0, 1.2, 1040}, {0, -0.1, 130}, {1, 0.65, 650}};
    for (auto c : denormalize) EXPECT_NEAR(ds.DenormalizeCoordinate(c.axis, c.in), c.out, 1e-9) << c.in;

    // Axes without a usable map give defined answers.
    EXPECT_EQ(ds.NormalizeCoordinate(2, 500), 0.0);
    EXPECT_EQ(ds.DenormalizeCoordinate(3, 0.5), 0.0);
    // Both points share one design value, so the slope would divide by zero. The upper end is the
    // defined answer.
    SetMap(ds, 2, {{300, 0}, {300, 1}});
    EXPECT_EQ(ds.NormalizeCoordinate(2, 300), 1.0);
}

TEST(DesignSpace, WeightsFromDesignAndBack)
{
    CDesignSpace ds = TwoAxesFourMasters();
    const double design[2] = {375, 500};  // normalised (0.25, 0.5)
    WeightVector w;
    ds.WeightsFromDesign(design, w);
    EXPECT_EQ(w.count, 4);
    // A weight is the product over the axes of n where the master sits at 1 and 1 - n where it
    // sits at 0. Master 0 gets 0.75 * 0.5 = 0.375 and master 1 gets 0.25 * 0.5 = 0.125.
    const double expected[] = {0.375, 0.125, 0.375, 0.125};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w.weights[i], expected[i], 1e-12);

    // Four values are needed even with two axes, as the unused ones are set to 0. The first axis
    // sums the masters at its far end, 0.125 + 0.125 = 0.25, and maps back to 375.
    double back[4];
    ds.DesignFromWeights(w, back);
    EXPECT_NEAR(back[0], 375, 1e-9);
    EXPECT_NEAR(back[1], 500, 1e-9);
    EXPECT_EQ(back[2], 0);

    CDesignSpace one;
    one.axisCount = 1;
    one.axes[0] = std::make_unique<CDesignAxis>("Weight");
    SetMap(one, 0, {{200, 0}, {900, 1}});
    one.masterCount = 2;
    one.masters[1].coordinates[0] = 1;
    const double mid[1] = {550};
    one.WeightsFromDesign(mid, w);
    // The same vector held four weights before; WeightsFromDesign also resets the count.
    EXPECT_EQ(w.count, 2);
    EXPECT_DOUBLE_EQ(w.weights[0], 0.5);
    EXPECT_DOUBLE_EQ(w.weights[1], 0.5);
}

TEST(DesignSpace, NamesAndLabels)
{
    CDesignSpace ds = TwoAxesFourMasters();
    SetMap(ds, 0, {{200, 0}, {900, 1}});
    SetMap(ds, 1, {{400, 0}, {800, 1}});
    const double design[2] = {435, 600};
    WeightVector w;
    ds.WeightsFromDesign(design, w);
    // The family name is joined with an underscore whatever the separator; the separator goes
    // between the later parts. The values are worked back from the weights and come out as whole
    // numbers again.
    EXPECT_EQ(ds.InstanceName("Sans", w, " "), "Sans_435 wt 600 wd");
    EXPECT_EQ(ds.InstanceName("Sans", w, "_"), "Sans_435_wt_600_wd");
    EXPECT_EQ(ds.InstanceName(nullptr, w, "_"), "435_wt_600_wd");

    CDesignSpace single;
    // Without axes the name is the family alone, and the four weights still in w play no part.
    EXPECT_EQ(single.InstanceName("Sans", w, " "), "Sans");
    EXPECT_EQ(single.InstanceName(nullptr, w, " "), "");
    EXPECT_STREQ(single.masters[0].label, "Untitled");
    EXPECT_EQ(single.masters[0].number, 1);

    ds.BuildMasterLabel(1);
    EXPECT_STREQ(ds.masters[1].label, "Wt1 Wd0 ");
    EXPECT_EQ(ds.AxisIndex("WIDTH"), 1);
    EXPECT_EQ(ds.AxisIndex("serif"), -1);

    const double at[4] = {1, 1, 0, 0};
    // Jumps to one below the limit of 16, so the first AddMaster fills the last slot and the
    // second is refused. The new master is numbered from 1 and labelled from its coordinates.
    ds.masterCount = 15;
    EXPECT_TRUE(ds.AddMaster(at));
    EXPECT_EQ(ds.masterCount, 16);
    EXPECT_EQ(ds.masters[15].number, 16);
    EXPECT_STREQ(ds.masters[15].label, "Wt1 Wd1 ");
    EXPECT_FALSE(ds.AddMaster(at));

    char type[6];
    struct {
        const char* name;
        const char* type;
    } abbreviations[] = {{"OpticalSize", "Op"}, {"WEIGHT", "Wt"}, {"width", "Wd"}, {"Serif", "Sr"}, {"contrast", "co"}, {"X", "X"}};
    // Known axis names match in either case and have fixed short forms. Others keep their first
    // two characters as written, or one if there is no more.
    for (auto a : abbreviations) {
        AxisTypeAbbreviation(type, a.name);
        EXPECT_STREQ(type, a.type) << a.name;
    }

    CDesignSpace copy = ds;
    // The copy owns axis objects of its own, so changing or destroying one design space leaves the
    // other intact.
    EXPECT_NE(copy.axes[0].get(), ds.axes[0].get());
    EXPECT_STREQ(copy.axes[1]->name, "Width");
}

TEST(WeightVector, Blends)
{
    WeightVector w = WeightVector::ConstructWithCount(2);
    w.weights[0] = w.weights[1] = 0.5;
    int16_t pos[] = {3, 4}, neg[] = {-3, -4};
    // Blends round down, not towards zero: 3.5 gives 3 and -3.5 gives -4. The second argument is
    // the distance in bytes between one master's value and the next.
    EXPECT_EQ(w.BlendShort(pos, 2), 3);
    EXPECT_EQ(w.BlendShort(neg, 2), -4);
    int32_t ints[] = {5, 0};
    EXPECT_EQ(w.BlendInt(ints, 4), 2);
    double doubles[] = {1.0, 2.0};
    EXPECT_DOUBLE_EQ(w.BlendDouble(doubles, 8), 1.5);

    ShortPoint pts[] = {{10, 20}, {20, 41}};
    ShortPoint out;
    w.BlendPoint(out, pts);
    EXPECT_EQ(out, ShortPoint(15, 30));

    // Values of one master lie a node's stride apart.
    int16_t strided[] = {100, 7, 7, 200, 7, 7};
    // Six bytes are three shorts, so the blend picks 100 and 200 and steps over the sevens.
    EXPECT_EQ(w.BlendShort(strided, 6), 150);

    WeightVector none = WeightVector::ConstructWithCount(0);
    EXPECT_EQ(none.BlendShort(pos, 2), 0);
    EXPECT_EQ(none.BlendDouble(doubles, 8), 0.0);
}

TEST(WeightVector, PureMastersAndEqualWeights)
{
    WeightVector w = WeightVector::ConstructWithCount(2);
    // A newly made vector already has its full weight on one master.
    EXPECT_EQ(w.IsPureMaster(), 1);
    w.weights[0] = w.weights[1] = 0.5;
    EXPECT_EQ(w.IsPureMaster(), 0);
    // Weights outside 0 to 1 count as pure as well, so a result of 1 does not mean the weights are
    // exactly 0 and 1.
    w.weights[0] = 1.2;
    w.weights[1] = -0.2;
    EXPECT_EQ(w.IsPureMaster(), 1);

    WeightVector three = WeightVector::ConstructWithCount(3);
    three.SetEqual();
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(three.weights[i], 1.0 / 3);
    EXPECT_EQ(three.SetSingleMaster(2), 2);
    EXPECT_EQ(three.weights[0], 0.0);
    EXPECT_EQ(three.weights[2], 1.0);
    EXPECT_EQ(three.count, 3);
}

std::vector<uint8_t> Stored(const WeightVector& w)
{
    CByteStream s;
    s.SetGrowable(true);
    w.Write(s);
    return std::vector<uint8_t>(s.Data(), s.Data() + s.Tell());
}

WeightVector ReadBack(const std::vector<uint8_t>& bytes)
{
    CByteStream in;
    in.AttachReadOnly(bytes.data(), static_cast<int32_t>(bytes.size()));
    WeightVector w;
    EXPECT_EQ(w.Read(in), 1);
    return w;
}

TEST(WeightVector, StoredForm)
{
    WeightVector w = WeightVector::ConstructWithCount(2);
    // The count comes first, then the weights in units of 1e-8. 0x8D is 2, the five-byte number
    // 0x05F5E100 is 100000000 for a weight of 1, and 0x8B is 0.
    EXPECT_EQ(Stored(w), (std::vector<uint8_t>{0x8D, 0xFF, 0x05, 0xF5, 0xE1, 0x00, 0x8B}));

    WeightVector q = WeightVector::ConstructWithCount(3);
    q.weights[0] = 0.5;
    q.weights[1] = q.weights[2] = 0.25;
    WeightVector back = ReadBack(Stored(q));
    EXPECT_EQ(back.count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(back.weights[i], q.weights[i]);

    WeightVector odd = WeightVector::ConstructWithCount(1);
    odd.weights[0] = 0.123456789;
    // Digits past the eighth decimal are cut off towards zero for both signs, not rounded.
    EXPECT_DOUBLE_EQ(ReadBack(Stored(odd)).weights[0], 0.12345678);
    odd.weights[0] = -0.123456789;
    EXPECT_DOUBLE_EQ(ReadBack(Stored(odd)).weights[0], -0.12345678);
}

TEST(WeightVector, StoredFormIsStableAcrossSaves)
{
    // A value read back writes back unchanged, so that opening and saving a
    // document does not drift.
    std::mt19937 rng(99);
    for (int trial = 0; trial < 20000; ++trial) {
        WeightVector w = WeightVector::ConstructWithCount(16);
        // Gives whole multiples of 1e-8 from -1 to 2. Such a product may land just under the whole
        // number when scaled back up, and cutting that off would lose a unit at each save.
        for (int i = 0; i < 16; ++i) w.weights[i] = (static_cast<int32_t>(rng() % 300000001) - 100000000) * 1e-8;
        std::vector<uint8_t> first = Stored(ReadBack(Stored(w)));
        ASSERT_EQ(Stored(ReadBack(first)), first);
        ASSERT_EQ(first, Stored(w));
    }
}

TEST(WeightVector, HostileStoredForms)
{
    WeightVector w = WeightVector::ConstructWithCount(2);
    w.weights[1] = 0.0;
    // Read must take the whole vector or change nothing. In the fourth case the first stored
    // weight, 0, is readable, yet w must keep its 1.
    struct Case {
        std::vector<uint8_t> bytes;
    } bad[] = {
        {{}},
        {{0x8B + 17}},            // 17 weights
        {{0xFF, 0x7F, 0, 0, 0}},  // an enormous count
        {{0x8D, 0x8B}},           // one of two weights
        {{0x8D, 0x8B, 0xFF, 1}},  // the second cut short
    };
    for (const auto& c : bad) {
        CByteStream in;
        in.AttachReadOnly(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        WeightVector before = w;
        EXPECT_EQ(w.Read(in), 0);
        EXPECT_EQ(w.count, before.count);
        EXPECT_EQ(w.weights[0], before.weights[0]);
    }
    // Sixteen is the largest count accepted, next to the refused 17 above.
    std::vector<uint8_t> sixteen = {0x8B + 16};
    for (int i = 0; i < 16; ++i) sixteen.push_back(0x8B);
    EXPECT_EQ(ReadBack(sixteen).count, 16);
}

}  // namespace
}  // namespace morvane
