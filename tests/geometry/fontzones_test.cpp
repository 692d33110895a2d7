/*
 * Checks how a master's blue values become alignment zones, each a position with a signed height,
 * and how counts and master indexes out of range are brought back into range.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geometry/autohint.h"
#include "geometry/fontzones.h"
#include "model/font.h"

namespace morvane {
namespace {

struct ZoneCase {
    std::vector<int32_t> blues;
    std::vector<int32_t> others;
    std::vector<AlignmentZone> expected;
};

std::vector<AlignmentZone> ZonesOf(const CFontObject& font, int32_t master)
{
    AlignmentZone zones[kMaxFontZones];
    int32_t count = -1;
    GetAlignmentZones(font, zones, count, master);
    return {zones, zones + count};
}

TEST(FontZones, FromBlueValuesAndOtherBlues)
{
    // The first blue pair is a bottom zone: -12, 0 gives -12 with height 12. Later blue pairs are
    // top zones measured downwards: 500, 512 gives 512 with height -12. Pairs of other blues are
    // bottom zones and come last.
    const ZoneCase cases[] = {
        {{-12, 0, 500, 512, 700, 712}, {-210, -200}, {{-12, 12}, {512, -12}, {712, -12}, {-210, 10}}},
        {{}, {-210, -200, -300, -290}, {{-210, 10}, {-300, 10}}},
        {{-12, 0}, {}, {{-12, 12}}},
        {{}, {}, {}},
    };
    for (const ZoneCase& c : cases) {
        CFontObject font;
        font.fontInfo.blueValuesCount = static_cast<int32_t>(c.blues.size());
        font.fontInfo.otherBluesCount = static_cast<int32_t>(c.others.size());
        for (size_t i = 0; i < c.blues.size(); ++i) font.masterParams.masters[0].blueValues[i] = c.blues[i];
        for (size_t i = 0; i < c.others.size(); ++i) font.masterParams.masters[0].otherBlues[i] = c.others[i];
        EXPECT_EQ(ZonesOf(font, 0), c.expected);
    }
}

TEST(FontZones, HostileCountsAndMasters)
{
    CFontObject font;
    // Counts a stored file may carry beyond the arrays are held to them.
    font.fontInfo.blueValuesCount = 1000;
    font.fontInfo.otherBluesCount = 1000;
    font.designSpace.masterCount = 2;
    font.masterParams.masters[1].blueValues[0] = -20;
    font.masterParams.masters[1].blueValues[1] = 0;
    std::vector<AlignmentZone> zones = ZonesOf(font, 1);
    // Stops the test here if the size is wrong, since zones[0] is read next.
    ASSERT_EQ(zones.size(), static_cast<size_t>(kMaxFontZones));
    EXPECT_EQ(zones[0], (AlignmentZone{-20, 20}));
    // A master beyond the font's is its last.
    EXPECT_EQ(ZonesOf(font, 9), zones);
    // A negative master reads master 0, whose blue values were left at zero; master 1 would give
    // -20 with height 20.
    EXPECT_EQ(ZonesOf(font, -3).front(), (AlignmentZone{0, 0}));
}

}  // namespace
}  // namespace morvane
