#pragma once
// Hint commands: one instruction of the engine's hinting language each. A
// command places one point (or two, or a band) in one axis by a fixed rule:
// align to a zone, keep a stem width, keep a distance to a reference point,
// round, interpolate, or move by a small delta in a range of sizes. The
// engine owns, orders and applies them; the hint compiler turns each one into
// TrueType instructions with the same meaning.

#include <cstdint>
#include <memory>

namespace morvane {

class CHintEngine;
struct HintPoint;

enum HintKind : uint16_t {
    HINT_TOP_ZONE = 1,
    HINT_BOTTOM_ZONE = 2,
    HINT_LINK_X = 3,
    HINT_LINK_Y = 4,
    HINT_STEM_X = 5,
    HINT_STEM_Y = 6,
    HINT_ROUND_X = 7,
    HINT_ROUND_Y = 8,
    HINT_BAND_EDGE_X = 9,
    HINT_BAND_EDGE_Y = 10,
    HINT_BAND_CENTER_X = 11,
    HINT_BAND_ALIGN_Y = 12,
    HINT_INTERPOLATE_X = 13,
    HINT_INTERPOLATE_Y = 14,
    HINT_BAND_MAP = 15,
    HINT_BAND_LINK_X = 16,
    HINT_BAND_LINK_Y = 17,
    HINT_NOP_X = 18,
    HINT_NOP_Y = 19,
    HINT_DELTA_X = 20,
    HINT_DELTA_Y = 21,
    HINT_FINAL_DELTA_X = 22,
    HINT_FINAL_DELTA_Y = 23,
};
constexpr int32_t kHintKindLast = 23;

// Stem operand values beside a stem index.
constexpr int32_t kNoStem = -1;
constexpr int32_t kMinimumPixelStem = -2;  // link kinds: at least one pixel

// Operands of a kind (2, 3 or 4); 0 for a number that is no kind.
int32_t HintOperandCount(int32_t kind);

enum class HintAxis : uint8_t { X, Y };

class CHintCommand {
public:
    virtual ~CHintCommand() = default;

    void SetKind(uint16_t newKind, int32_t count)
    {
        kind = newKind;
        operandCount = count;
    }
    // Moves the engine's working points (and their touched flags).
    virtual void Apply(CHintEngine& engine) const = 0;
    // Kinds 3 to 6: drops a stem operand the measured distance does not fit
    // (and, for links, a one-pixel minimum on a distance of two units or less).
    virtual void Check(const CHintEngine& engine);
    // Stem check of operand 2 against the x (y) distance of operands 0 and 1.
    void MatchStemX(const CHintEngine& engine);
    void MatchStemY(const CHintEngine& engine);
    // Links set operand 0 to the point and answer false; interpolations
    // answer whether the point is one of their references; others false.
    virtual bool ReferencePoint(int32_t point);
    // Whether the command places the point.
    virtual bool UsesPoint(int32_t point) const;
    virtual bool IsXDirection() const;
    virtual bool IsYDirection() const;
    // Whether every point, zone and stem operand names one the engine has
    // (band operands are checked by the band kinds themselves).
    virtual bool OperandsValid(const CHintEngine& engine) const;

    uint16_t kind = 0;
    int32_t operandCount = 0;
    int32_t operands[4] = {};
    int32_t sortPosition = 0;

protected:
    HintAxis Axis() const { return IsXDirection() && kind != HINT_BAND_MAP ? HintAxis::X : HintAxis::Y; }
    // The distance fitted to stem operand 2 (V stems in x, H stems in y);
    // never negative.
    int32_t FitStem(const CHintEngine& engine, HintAxis axis, int32_t distance) const;
    void MatchStem(const CHintEngine& engine, HintAxis axis);
    static void RoundPoint(HintPoint& point, HintAxis axis, int32_t roundType);
};

// A new command of the kind with its kind and operand count set and operands
// 0; null for a number that is no kind.
std::unique_ptr<CHintCommand> CreateHintCommand(int32_t kind);

}  // namespace morvane
