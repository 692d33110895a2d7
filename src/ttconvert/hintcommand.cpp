// The 23 kinds of hint command and what applying each does to the engine's
// working points.
#include "ttconvert/hintcommand.h"

#include <algorithm>

#include "model/rounding.h"
#include "ttconvert/hintengine.h"

namespace morvane {

namespace {

// Indexed by the kind number itself, so slot 0 is a filler for the number that is no kind. A new
// kind needs its entry here as well as a case in CreateHintCommand.
constexpr int32_t kOperandCounts[kHintKindLast + 1] = {0, 2, 2, 4, 4, 3, 3, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2, 3, 3, 4, 4, 4, 4};

// Takes 64 bits because callers widen before subtracting; the difference of two 32-bit coordinates
// can need 33 bits.
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

uint16_t TouchedFlag(HintAxis axis) { return axis == HintAxis::X ? TOUCHED_X : TOUCHED_Y; }

// Kinds not listed count as y, which covers both zone kinds. HINT_BAND_MAP is listed although it
// works in both directions; IsYDirection answers true for it too, and Axis() settles on y.
bool IsXKind(int32_t kind)
{
    switch (kind) {
    case HINT_LINK_X:
    case HINT_STEM_X:
    case HINT_ROUND_X:
    case HINT_BAND_EDGE_X:
    case HINT_BAND_CENTER_X:
    case HINT_INTERPOLATE_X:
    case HINT_BAND_MAP:
    case HINT_BAND_LINK_X:
    case HINT_NOP_X:
    case HINT_DELTA_X:
    case HINT_FINAL_DELTA_X:
        return true;
    default:
        return false;
    }
}

// Zones: kinds 1 and 2.
class CZoneCommand final : public CHintCommand {
public:
    void Apply(CHintEngine& engine) const override
    {
        HintPoint* p = engine.Working(operands[0]);
        const HintPair* zone = kind == HINT_TOP_ZONE ? engine.TopZone(operands[1]) : engine.BottomZone(operands[1]);
        // A point or zone the engine cannot supply makes the command do nothing, so the touched
        // flag also stays as it was.
        if (!p || !zone) return;
        // Overshoot of a pixel or more: the point keeps its own rounded
        // height; below that it sits on the zone's flat edge.
        p->y = zone->width != 0 ? RoundHintValue(p->y, ROUND_TO_GRID) : zone->position * 64;
        // The touched flag marks the point as placed in y, which keeps it apart from the untouched
        // points that are interpolated later.
        p->touched |= TOUCHED_Y;
    }
    bool UsesPoint(int32_t point) const override { return point == operands[0]; }
    bool OperandsValid(const CHintEngine& engine) const override
    {
        // Top and bottom zones are numbered separately, so the upper bound for operand 1 depends
        // on the kind.
        const int32_t zones = kind == HINT_TOP_ZONE ? engine.TopZoneCount() : engine.BottomZoneCount();
        return engine.HasPoint(operands[0]) && operands[1] >= 0 && operands[1] < zones;
    }
};

// Links: kinds 3 and 4. Operand 0 the reference point, 1 the moved point,
// 2 the stem, 3 the round type.
class CLinkCommand final : public CHintCommand {
public:
    // The distance comes from the reference outline but is laid off from the working position of
    // operand 0, so that point must already have been placed by an earlier command. With reference
    // coordinates 100 and 230 and no stem, the distance is 130; if the first point now works at
    // 128, the second goes to 258 before any rounding.
    void Apply(CHintEngine& engine) const override
    {
        const HintAxis axis = Axis();
        const HintPoint* r0 = engine.Reference(operands[0]);
        const HintPoint* r1 = engine.Reference(operands[1]);
        const HintPoint* from = engine.Working(operands[0]);
        HintPoint* moved = engine.Working(operands[1]);
        if (!r0 || !r1 || !from || !moved) return;
        const int32_t d = SaturateHintValue(static_cast<int64_t>(r1->Coord(axis)) - r0->Coord(axis));
        const int32_t f = FitStem(engine, axis, d);
        // FitStem returns a magnitude, so the sign of the measured distance is put back here. A
        // moved point that lies below its reference stays below it.
        moved->Coord(axis) = SaturateHintValue(static_cast<int64_t>(from->Coord(axis)) + (d < 0 ? -int64_t{f} : f));
        RoundPoint(*moved, axis, operands[3]);
        // RoundPoint leaves the flag alone for a negative round type, so it is set here as well:
        // the link has placed the point whether or not it was rounded.
        moved->touched |= TouchedFlag(axis);
    }
    void Check(const CHintEngine& engine) override
    {
        const HintAxis axis = Axis();
        // A one-pixel minimum passes through MatchStem unchanged, since that returns early for
        // negative operands. The test below can therefore still find it and drop it when the two
        // points nearly coincide, where forcing a full pixel would pull them apart.
        MatchStem(engine, axis);
        const HintPoint* r0 = engine.Reference(operands[0]);
        const HintPoint* r1 = engine.Reference(operands[1]);
        if (r0 && r1 && Abs64(static_cast<int64_t>(r1->Coord(axis)) - r0->Coord(axis)) <= 2 &&
            operands[2] == kMinimumPixelStem)
            operands[2] = kNoStem;
    }
    bool ReferencePoint(int32_t point) override
    {
        // This rewrites the command, so a call with a link is no mere query: the old reference
        // point is lost.
        operands[0] = point;
        return false;
    }
    bool UsesPoint(int32_t point) const override { return point == operands[1]; }
    bool OperandsValid(const CHintEngine& engine) const override
    {
        // Operand 2 has no lower bound here because kNoStem and kMinimumPixelStem are negative and
        // valid. The round type in operand 3 is not checked.
        return engine.HasPoint(operands[0]) && engine.HasPoint(operands[1]) &&
               operands[2] < engine.StemCount(Axis());
    }
};

// Stems: kinds 5 and 6. The point that rounding moves less keeps its
// rounded place; the other is set the fitted width away.
class CStemCommand final : public CHintCommand {
public:
    // Both points are first rounded on their own and the moves compared; the one that moved
    // further is then placed again from the other. For 100 and 230 rounded to 128 and 256 the
    // moves are 28 and 26, so the second point stays. Without a stem index the width 130 becomes
    // 128, and the first point ends at 256 - 128 = 128.
    void Apply(CHintEngine& engine) const override
    {
        const HintAxis axis = Axis();
        HintPoint* p = engine.Working(operands[0]);
        HintPoint* q = engine.Working(operands[1]);
        const HintPoint* r0 = engine.Reference(operands[0]);
        const HintPoint* r1 = engine.Reference(operands[1]);
        if (!p || !q || !r0 || !r1) return;
        const int32_t p0 = p->Coord(axis);
        p->Coord(axis) = RoundHintValue(p0, ROUND_TO_GRID);
        const int64_t dp = Abs64(static_cast<int64_t>(p->Coord(axis)) - p0);
        const int32_t q0 = q->Coord(axis);
        q->Coord(axis) = RoundHintValue(q0, ROUND_TO_GRID);
        const int64_t dq = Abs64(static_cast<int64_t>(q->Coord(axis)) - q0);

        const int32_t d = SaturateHintValue(static_cast<int64_t>(r1->Coord(axis)) - r0->Coord(axis));
        int64_t w = FitStem(engine, axis, d);
        // Without a stem index the width becomes whole pixels, at least one, so that both edges
        // end on the grid. A width of 90 gives (90 + 32) / 64 = 1 pixel, and a width of 20 gives
        // 0, raised to 1.
        if (operands[2] < 0) w = std::max<int64_t>(1, (w + 32) / 64) * 64;
        // The width now carries the sign of second minus first, so either branch below keeps the
        // points in their original order.
        if (d < 0) w = -w;
        // On equal moves the point with the lower coordinate keeps its place, and with equal
        // coordinates the second point does. The result then does not depend on the order of the
        // operands when the points differ.
        if (dp >= dq && (dp != dq || p0 >= q0))
            p->Coord(axis) = SaturateHintValue(q->Coord(axis) - w);
        else
            q->Coord(axis) = SaturateHintValue(p->Coord(axis) + w);
        p->touched |= TouchedFlag(axis);
        q->touched |= TouchedFlag(axis);
    }
    void Check(const CHintEngine& engine) override { MatchStem(engine, Axis()); }
    bool UsesPoint(int32_t point) const override { return point == operands[0] || point == operands[1]; }
    bool OperandsValid(const CHintEngine& engine) const override
    {
        return engine.HasPoint(operands[0]) && engine.HasPoint(operands[1]) &&
               operands[2] < engine.StemCount(Axis());
    }
};

// Rounding: kinds 7 and 8.
class CRoundCommand final : public CHintCommand {
public:
    void Apply(CHintEngine& engine) const override
    {
        HintPoint* p = engine.Working(operands[0]);
        if (!p) return;
        RoundPoint(*p, Axis(), operands[1]);
        // Set even when a negative round type left the coordinate alone, which lets the command
        // pin a point where it is.
        p->touched |= TouchedFlag(Axis());
    }
    bool UsesPoint(int32_t point) const override { return point == operands[0]; }
    bool OperandsValid(const CHintEngine& engine) const override { return engine.HasPoint(operands[0]); }
};

// Interpolation: kinds 13 and 14. Operand 0 the moved point, 1 and 2 the
// reference points.
class CInterpolateCommand final : public CHintCommand {
public:
    // The moved point is read from the working outline and its two neighbours from both outlines,
    // so both neighbours must have been placed before this runs. With references at 0 and 200 now
    // working at 0 and 256, a point at 50 goes to 64. A point outside the pair is extrapolated on
    // the same line: 300 goes to 384.
    void Apply(CHintEngine& engine) const override
    {
        const HintAxis axis = Axis();
        HintPoint* p = engine.Working(operands[0]);
        const HintPoint* wa = engine.Working(operands[1]);
        const HintPoint* wb = engine.Working(operands[2]);
        const HintPoint* ra = engine.Reference(operands[1]);
        const HintPoint* rb = engine.Reference(operands[2]);
        if (!p || !wa || !wb || !ra || !rb) return;
        const int64_t a = ra->Coord(axis), b = rb->Coord(axis), v = p->Coord(axis);
        // Equal reference coordinates would divide by zero in InterpolateHintValue. The point is
        // shifted along with one neighbour instead: with both references at 100, the first now at
        // 128, a point at 90 goes to 118.
        if (a == b)
            p->Coord(axis) = SaturateHintValue(v < a ? wa->Coord(axis) + (v - a) : wb->Coord(axis) + (v - b));
        else
            p->Coord(axis) = InterpolateHintValue(v, a, b, wa->Coord(axis), wb->Coord(axis));
        p->touched |= TouchedFlag(axis);
    }
    bool ReferencePoint(int32_t point) override { return point == operands[1] || point == operands[2]; }
    bool UsesPoint(int32_t point) const override { return point == operands[0]; }
    bool OperandsValid(const CHintEngine& engine) const override
    {
        return engine.HasPoint(operands[0]) && engine.HasPoint(operands[1]) && engine.HasPoint(operands[2]);
    }
};

// Band kinds 9-12 and 15-17 act on the fitted band list. The engine never
// fills that list, so they place nothing; operands are still checked so a
// stored program cannot name a point the glyph does not have.
class CBandCommand final : public CHintCommand {
public:
    void Apply(CHintEngine&) const override {}
    bool UsesPoint(int32_t point) const override
    {
        switch (kind) {
        case HINT_BAND_EDGE_X:
        case HINT_BAND_EDGE_Y:
        case HINT_BAND_MAP:
            return point == operands[0];
        default:
            return false;
        }
    }
    bool OperandsValid(const CHintEngine& engine) const override
    {
        // What operand 0 means depends on the kind: a point for the two edge kinds and the map,
        // otherwise a number that just has to be non-negative. For HINT_BAND_ALIGN_Y, operand 2 is
        // bounded by bottom and top zones together, and a negative value passes.
        switch (kind) {
        case HINT_BAND_EDGE_X:
        case HINT_BAND_EDGE_Y:
        case HINT_BAND_MAP:
            return engine.HasPoint(operands[0]) && operands[1] >= 0;
        case HINT_BAND_CENTER_X:
            return operands[0] >= 0;
        case HINT_BAND_ALIGN_Y:
            return operands[0] >= 0 && operands[2] < engine.BottomZoneCount() + engine.TopZoneCount();
        default:  // band links
            return operands[0] >= 0 && operands[1] >= 0;
        }
    }
};

// Keeps the base class answers for everything else, so it places no point and accepts whatever
// operands it carries.
class CNopCommand final : public CHintCommand {
public:
    void Apply(CHintEngine&) const override {}
};

// Deltas: kinds 20 and 21 (touching, applied before the untouched points are
// interpolated) and the final deltas 22 and 23. Operand 1 is the amount in
// eighths of a pixel, operands 2 and 3 the first and last ppem.
class CDeltaCommand final : public CHintCommand {
public:
    void Apply(CHintEngine& engine) const override
    {
        HintPoint* p = engine.Working(operands[0]);
        const int32_t ppem = engine.Ppem();
        // Both ends of the ppem range are included, and a range whose first size is above its last
        // never applies.
        if (!p || ppem < operands[2] || ppem > operands[3]) return;
        const HintAxis axis = Axis();
        // One step is 8 units of a 64th of a pixel, so an amount of 3 moves the point by 24.
        // Multiplying before dividing keeps this exact, and the 64-bit type keeps the product from
        // overflowing.
        p->Coord(axis) = SaturateHintValue(p->Coord(axis) + static_cast<int64_t>(operands[1]) * 64 / 8);
        if (kind == HINT_DELTA_X || kind == HINT_DELTA_Y) p->touched |= TouchedFlag(axis);
    }
    bool OperandsValid(const CHintEngine& engine) const override { return engine.HasPoint(operands[0]); }
};

}  // namespace

// The range test comes before the table access, so a negative number or one above 23 gives 0
// instead of reading outside the table.
int32_t HintOperandCount(int32_t kind) { return kind >= 1 && kind <= kHintKindLast ? kOperandCounts[kind] : 0; }

// Maps a to wa and b to wb and everything else along the same line, without clamping. The caller
// must make sure that a and b differ; CInterpolateCommand handles the equal case itself.
int32_t InterpolateHintValue(int64_t v, int64_t a, int64_t b, int64_t wa, int64_t wb)
{
    return RoundHalfDown(static_cast<double>(v - a) / static_cast<double>(b - a) * static_cast<double>(wb - wa) +
                         static_cast<double>(wa));
}

void CHintCommand::Check(const CHintEngine&) {}

void CHintCommand::MatchStemX(const CHintEngine& engine) { MatchStem(engine, HintAxis::X); }
void CHintCommand::MatchStemY(const CHintEngine& engine) { MatchStem(engine, HintAxis::Y); }

// Scales the reference distance by units per em over ppem before comparing it with the font's
// stem. At 2048 units per em and 16 ppem the factor is 128, so a distance of 80 is compared as
// 10240. A failed match overwrites the operand, so the stem is gone for later sizes too. The early
// return also avoids a division by a ppem of 0.
void CHintCommand::MatchStem(const CHintEngine& engine, HintAxis axis)
{
    const HintPoint* r0 = engine.Reference(operands[0]);
    const HintPoint* r1 = engine.Reference(operands[1]);
    if (!r0 || !r1 || engine.Ppem() <= 0 || operands[2] < 0) return;
    const double factor = static_cast<double>(engine.UnitsPerEm()) / engine.Ppem();
    const int32_t d = RoundHalfDown(factor * (static_cast<double>(r1->Coord(axis)) - r0->Coord(axis)));
    if (!HintStemMatches(d, engine.FontStem(axis, operands[2]))) operands[2] = kNoStem;
}

bool CHintCommand::ReferencePoint(int32_t) { return false; }
bool CHintCommand::UsesPoint(int32_t) const { return false; }
bool CHintCommand::IsXDirection() const { return IsXKind(kind); }
bool CHintCommand::IsYDirection() const { return kind == HINT_BAND_MAP || !IsXKind(kind); }
bool CHintCommand::OperandsValid(const CHintEngine&) const { return true; }

// With a stem index, the stem's whole-pixel width wins while the distance is within 132 units of
// it, otherwise the distance is rounded by itself. For a scaled stem of 2 pixels, 150 differs from
// 128 by 22 and gives 128, while 300 differs by 172 and gives 320.
int32_t CHintCommand::FitStem(const CHintEngine& engine, HintAxis axis, int32_t distance) const
{
    const int64_t a = Abs64(distance);
    // Rounds to whole pixels with a floor of one: 95 gives 64, 96 gives 128 and 10 gives 64. The
    // truncating division is sound because the argument is a magnitude.
    auto nearestPixel = [](int64_t v) { return std::max<int64_t>(64, (v + 32) / 64 * 64); };
    if (operands[2] >= 0) {
        const int64_t s = static_cast<int64_t>(engine.ScaledStem(axis, operands[2])) * 64;
        return SaturateHintValue(Abs64(a - s) <= 132 ? s : nearestPixel(a));
    }
    if (operands[2] == kMinimumPixelStem) return SaturateHintValue(nearestPixel(a));
    // With kNoStem the distance comes back unrounded. Links then rely on their round type, and
    // stems round the width themselves.
    return SaturateHintValue(a);
}

void CHintCommand::RoundPoint(HintPoint& point, HintAxis axis, int32_t roundType)
{
    // A negative round type means no rounding, and then the touched flag is not set here either.
    if (roundType < 0) return;
    point.Coord(axis) = RoundHintValue(point.Coord(axis), roundType);
    point.touched |= TouchedFlag(axis);
}

std::unique_ptr<CHintCommand> CreateHintCommand(int32_t kind)
{
    std::unique_ptr<CHintCommand> c;
    switch (kind) {
    case HINT_TOP_ZONE:
    case HINT_BOTTOM_ZONE:
        c = std::make_unique<CZoneCommand>();
        break;
    case HINT_LINK_X:
    case HINT_LINK_Y:
        c = std::make_unique<CLinkCommand>();
        break;
    case HINT_STEM_X:
    case HINT_STEM_Y:
        c = std::make_unique<CStemCommand>();
        break;
    case HINT_ROUND_X:
    case HINT_ROUND_Y:
        c = std::make_unique<CRoundCommand>();
        break;
    case HINT_INTERPOLATE_X:
    case HINT_INTERPOLATE_Y:
        c = std::make_unique<CInterpolateCommand>();
        break;
    case HINT_BAND_EDGE_X:
    case HINT_BAND_EDGE_Y:
    case HINT_BAND_CENTER_X:
    case HINT_BAND_ALIGN_Y:
    case HINT_BAND_MAP:
    case HINT_BAND_LINK_X:
    case HINT_BAND_LINK_Y:
        c = std::make_unique<CBandCommand>();
        break;
    case HINT_NOP_X:
    case HINT_NOP_Y:
        c = std::make_unique<CNopCommand>();
        break;
    case HINT_DELTA_X:
    case HINT_DELTA_Y:
    case HINT_FINAL_DELTA_X:
    case HINT_FINAL_DELTA_Y:
        c = std::make_unique<CDeltaCommand>();
        break;
    default:
        return nullptr;
    }
    // The kind is set last because one class serves several kinds and reads its axis and behaviour
    // from it; until then the command has kind 0. The cast loses nothing, as the switch let
    // through just 1 to 23.
    c->SetKind(static_cast<uint16_t>(kind), HintOperandCount(kind));
    return c;
}

}  // namespace morvane
