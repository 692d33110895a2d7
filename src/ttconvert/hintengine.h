#pragma once
// CHintEngine: the TrueType hinting engine of the export. It holds a 26.6
// fixed-point copy of one glyph's points at one size in pixels per em, the
// font's alignment zones and standard stems scaled to that size, and an
// ordered list of hint commands. The autohinter or the glyph's stored hint
// program fills the list; the engine orders it and, when asked to grid-fit,
// applies it to the points and interpolates the untouched ones; the hint
// compiler reads the ordered list with the zones and stems.
//
// Point i is node i of the bound glyph (the quadratic one-master copy whose
// nodes are the TrueType points); the origin and advance phantom points follow.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/status.h"
#include "model/dynarray.h"
#include "model/types.h"
#include "ttconvert/hintcommand.h"

namespace morvane {

class CFontObject;
class CGlyph;

enum : uint16_t {
    POINT_ON_CURVE = 0x01,
    POINT_OFF_CURVE = 0x02,
    POINT_CONTOUR_START = 0x10,
};
enum : uint16_t {
    TOUCHED_X = 0x01,
    TOUCHED_Y = 0x02,
};

enum : int32_t {
    ROUND_TO_GRID = 0,
    ROUND_DOWN_TO_GRID = 1,
    ROUND_UP_TO_GRID = 2,
    ROUND_TO_HALF_GRID = 3,
};

struct HintPoint {
    int32_t x = 0;  // 26.6
    int32_t y = 0;
    uint16_t flags = 0;
    uint16_t touched = 0;

    int32_t& Coord(HintAxis axis) { return axis == HintAxis::X ? x : y; }
    int32_t Coord(HintAxis axis) const { return axis == HintAxis::X ? x : y; }
};

// One band of a stored hint program: centre and width in font units x 64.
// Plain data, kept as rows of the engine's band lists.
struct CHintRecord {
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t width = 0;
    // The stored kind byte in the low byte; 0x10 in the high byte once the
    // band is fitted in x, 0x20 once fitted in y.
    uint16_t kind = 0;
    int32_t extra = -1;
};

// A 64-bit intermediate held in the int32 range.
inline int32_t SaturateHintValue(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// Rounding of a 26.6 value by a round type: 0 (and any type above 3) to the
// grid, 1 down, 2 up, 3 to the half grid, symmetric about zero; a negative
// type leaves the value. Saturates at the int32 range.
int32_t RoundHintValue(int32_t v, int32_t roundType);
// ceil((v - a) / (b - a) x (wb - wa) + wa - 0.5) for a != b: v placed
// between (or beyond) wa and wb as it lies relative to a and b.
int32_t InterpolateHintValue(int64_t v, int64_t a, int64_t b, int64_t wa, int64_t wb);
// A 26.6 value in whole pixels, ceil(v / 64 - 0.5).
int32_t HintValueToPixels(int32_t v);
// A font-unit value at a size in 26.6: ceil(v x 64 x ppem / upm - 0.5).
int32_t ScaleToHintValue(int32_t v, int32_t ppem, int32_t unitsPerEm);
// Whether a measured distance (26.6 font units) fits a stem (font units):
// b / 2 <= |a| <= 2 b with b = stem x 64, and a not 0.
bool HintStemMatches(int64_t distance, int64_t stem);

class CHintEngine {
public:
    CHintEngine();
    ~CHintEngine();
    CHintEngine(const CHintEngine&) = delete;
    CHintEngine& operator=(const CHintEngine&) = delete;

    // --- Binding and scaling -----------------------------------------------------
    void Bind(const CFontObject* font, const CGlyph* glyph);
    // Binds the font (master 0's zones and stems; units per em) and clears
    // the glyph binding. Without a font: units per em 1000, the zone and
    // stem lists stay as they were.
    void SetFont(const CFontObject* font);
    // Multiplies the font-unit zones and stems by factor (to the units of a
    // file written at another units per em), each rounded as ceil(v - 0.5);
    // SetFont restores them.
    void ScaleFontValues(double factor);
    // Binds the glyph and reloads the points in font units x 64.
    void SetGlyph(const CGlyph* glyph);
    void ResetPoints();
    // A negative ppem keeps the current one. Reloads and scales the points
    // and rescales zones and stems from their font-unit copies (nothing but
    // the ppem is kept when units per em is 0).
    void SetPpem(int32_t ppem);

    // --- Queries of the autohinter (font units) -----------------------------------
    // Bottom zone i, or bottom zone count + j for top zone j; -1 when none.
    int32_t FindZoneAt(int32_t y) const;
    // The index of the stem nearest to |dx| (V stems, vertical set) or |dy|
    // (H stems) when the distance fits it; else -1.
    int32_t FindStem(bool vertical, double dx, double dy) const;
    // FindStem on the unhinted distance from reference point a to b.
    int32_t FindStemBetween(bool vertical, int32_t a, int32_t b) const;

    // --- Autohinting (ttautohint.cpp) ---------------------------------------------------
    // Replaces the command list with zone, stem, link and round commands made
    // from the glyph's hints and links (hints on nodes taken as links). The
    // glyph must be the one bound, at the current ppem. Nothing at all for a
    // glyph without a hint set.
    void AutohintGlyph(const CGlyph* glyph);
    // Steps between two nodes of the bound glyph: 0 for one node; within one
    // contour the index difference (1 across the closing segment from the
    // move node to the last node); in different contours at least 2.
    // contourEndA/B are the nodes' contour ends, or -1 to look them up.
    int32_t NodeDistance(const CGlyph& glyph, int32_t a, int32_t b, int32_t contourEndA = -1,
                         int32_t contourEndB = -1) const;

    // --- Commands --------------------------------------------------------------------
    static std::unique_ptr<CHintCommand> CreateCommand(int32_t kind) { return CreateHintCommand(kind); }
    // The list takes the command (a null one is ignored).
    void AddCommand(std::unique_ptr<CHintCommand> command);
    int32_t CommandCount() const { return static_cast<int32_t>(commands_.size()); }
    CHintCommand* CommandAt(int32_t i) const
    {
        return i >= 0 && i < CommandCount() ? commands_[static_cast<size_t>(i)].get() : nullptr;
    }

    // Clears the commands and bands, then reads the glyph's stored hint
    // program. Commands whose operands name points, zones or stems the engine
    // does not have, unknown kind bytes and a command cut short by the end of
    // the bytes are refused; the status says what was refused first (the
    // valid commands are kept).
    IoStatus LoadGlyphCommands(const CGlyph* glyph);
    // Sorts the command list by kind and orders the point commands of each
    // axis after the commands placing the points they measure from. Returns
    // 0, or ERR_BITMAP_NO_MEMORY (list left in its sorted order) when the
    // work arrays cannot be allocated.
    int32_t ExecuteCommands();
    // Optionally orders, then scales at the ppem (negative: the current one),
    // applies the commands, interpolates the untouched points and applies the
    // final deltas. Returns 0 or ERR_BITMAP_NO_MEMORY.
    int32_t GridFit(int32_t ppem, bool reorder);
    // Merges duplicate deltas and drops invalid kinds.
    void RebuildCommandList();
    // Index of a delta command the given one can be merged into, or -1.
    int32_t FindCommand(int32_t kind, int32_t point, int32_t amount, int32_t first, int32_t last) const;
    // 1 when a command places a phantom point or moves one in x by a delta.
    int32_t TouchesPhantomPoints() const;
    void ClearCommands();

    // --- State -------------------------------------------------------------------------
    int32_t PointCount() const { return working_.Count(); }
    HintPoint* Working(int32_t i) { return working_.Row(i); }
    const HintPoint* Working(int32_t i) const { return working_.Row(i); }
    const HintPoint* Reference(int32_t i) const { return reference_.Row(i); }
    bool HasPoint(int32_t i) const { return i >= 0 && i < working_.Count(); }

    // Zones at the current ppem in whole pixels (position, height).
    int32_t TopZoneCount() const { return topZones_.Count(); }
    int32_t BottomZoneCount() const { return bottomZones_.Count(); }
    const HintPair* TopZone(int32_t i) const { return topZones_.Row(i); }
    const HintPair* BottomZone(int32_t i) const { return bottomZones_.Row(i); }
    const HintPair* FontTopZone(int32_t i) const { return fontTopZones_.Row(i); }
    const HintPair* FontBottomZone(int32_t i) const { return fontBottomZones_.Row(i); }
    // Stems at the current ppem in whole pixels, and in font units.
    int32_t StemCount(HintAxis axis) const { return Stems(axis).Count(); }
    int32_t HStemCount() const { return hStems_.Count(); }
    int32_t VStemCount() const { return vStems_.Count(); }
    // The scaled stem (whole pixels) of the axis: V stems for x distances,
    // H stems for y; 0 outside the list.
    int32_t ScaledStem(HintAxis axis, int32_t i) const;
    int32_t FontStem(HintAxis axis, int32_t i) const;

    int32_t StoredBandCount() const { return storedBands_.Count(); }
    const CHintRecord* StoredBand(int32_t i) const { return storedBands_.Row(i); }
    int32_t FittedBandCount() const { return fittedBands_.Count(); }

    int32_t UnitsPerEm() const { return unitsPerEm_; }
    int32_t Ppem() const { return ppem_; }
    const CFontObject* Font() const { return font_; }
    const CGlyph* Glyph() const { return glyph_; }

private:
    const CDynArray<int32_t>& Stems(HintAxis axis) const { return axis == HintAxis::X ? vStems_ : hStems_; }
    void ScaleZones(CDynArray<HintPair>& zones, const CDynArray<HintPair>& fontZones) const;
    void ScaleStems(CDynArray<int32_t>& stems, const CDynArray<int32_t>& fontStems, bool horizontal) const;
    void ApplyAll(bool finalDeltas);
    void InterpolateUntouched(HintAxis axis);

    CDynArray<HintPoint> working_;
    CDynArray<HintPoint> reference_;
    CDynArray<CHintRecord> fittedBands_;
    CDynArray<CHintRecord> storedBands_;
    CDynArray<HintPair> topZones_;
    CDynArray<HintPair> bottomZones_;
    CDynArray<HintPair> fontTopZones_;
    CDynArray<HintPair> fontBottomZones_;
    CDynArray<int32_t> hStems_;
    CDynArray<int32_t> vStems_;
    CDynArray<int32_t> fontHStems_;
    CDynArray<int32_t> fontVStems_;
    const CGlyph* glyph_ = nullptr;
    const CFontObject* font_ = nullptr;
    std::vector<std::unique_ptr<CHintCommand>> commands_;
    int32_t unitsPerEm_ = 1000;
    int32_t ppem_ = 0;

    friend class CHintCommand;
};

}  // namespace morvane
