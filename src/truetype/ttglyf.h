#pragma once
// The glyf table and its glyph records: simple glyphs (contour end points,
// points with their flags, instructions) and composite glyphs (components
// with offsets or matched points and scales), read and written in the glyf
// format, loaded on demand, flattened into one outline.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/ttpoint.h"
#include "truetype/ttglyphname.h"
#include "truetype/ttobject.h"

namespace morvane {

// Point flag bits (the low byte of TTPoint::flags).
constexpr uint32_t TT_ON_CURVE = 0x01;
constexpr uint32_t TT_X_SHORT = 0x02;
constexpr uint32_t TT_Y_SHORT = 0x04;
constexpr uint32_t TT_REPEAT = 0x08;
constexpr uint32_t TT_X_SAME = 0x10;
constexpr uint32_t TT_Y_SAME = 0x20;
constexpr uint32_t TT_OVERLAP_SIMPLE = 0x40;

// Component flag bits.
constexpr uint16_t ARG_1_AND_2_ARE_WORDS = 0x0001;
constexpr uint16_t ARGS_ARE_XY_VALUES = 0x0002;
constexpr uint16_t ROUND_XY_TO_GRID = 0x0004;
constexpr uint16_t WE_HAVE_A_SCALE = 0x0008;
constexpr uint16_t MORE_COMPONENTS = 0x0020;
constexpr uint16_t WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
constexpr uint16_t WE_HAVE_A_TWO_BY_TWO = 0x0080;
constexpr uint16_t WE_HAVE_INSTRUCTIONS = 0x0100;
constexpr uint16_t USE_MY_METRICS = 0x0200;
constexpr uint16_t OVERLAP_COMPOUND = 0x0400;
constexpr uint16_t SCALED_COMPONENT_OFFSET = 0x0800;
constexpr uint16_t UNSCALED_COMPONENT_OFFSET = 0x1000;

// Glyph kinds.
enum TTGlyphKind : int { TT_GLYPH_EMPTY = 0, TT_GLYPH_SIMPLE = 1, TT_GLYPH_COMPOSITE = 2 };

// Composites nest at most this deep; deeper (or cyclic) ones are malformed.
constexpr int kMaxComponentDepth = 32;

// The most points flattening one glyph places, the outline of every glyph
// it reaches (each flattened once) counted; a composite that takes more is
// malformed. Real composites take a few hundred.
constexpr uint64_t kMaxFlattenPoints = uint64_t{1} << 20;

struct TTComponent {
    uint16_t flags = 0;
    uint16_t glyphIndex = 0;
    int16_t arg1 = 0;
    int16_t arg2 = 0;
    int16_t scale = 0;
    int16_t xscale = 0x4000;
    int16_t scale01 = 0;
    int16_t scale10 = 0;
    int16_t yscale = 0x4000;

    TTComponent& Init()
    {
        *this = TTComponent();
        return *this;
    }
    // Fills the component and derives its flags from the values.
    void Set(uint16_t glyph, int16_t a1, int16_t a2, bool xyValues, bool roundToGrid, bool useMyMetrics,
             int16_t xs, int16_t ys, int16_t s01, int16_t s10);
};

// The offset that places a component: its x and y values, or the distance
// from its matching point (child, after its transform) to the matched point
// among the points placed before it. False where either point is missing
// (the offset is then 0).
bool ComponentOffset(const TTComponent& component, std::span<const TTPoint> placed, std::span<const TTPoint> child,
                     int32_t& dx, int32_t& dy);

// A glyph as one list of points and contour ends, composites flattened.
struct TTOutline {
    std::vector<TTPoint> points;
    std::vector<uint16_t> ends;
};

class glyfTABLE;
struct TTFlattenWork;

class TTGLYPH : public TTStreamed {
public:
    TTGLYPH();
    const char* GetTypeName() const override { return "type_TTGLYPH"; }
    std::unique_ptr<TTObject> Clone() const override;
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    // Reads the glyph from the input's position (its whole record).
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    // Makes the data present (0 when there is nothing to do, else the
    // glyph's error code).
    int Load();
    void FreeData();
    // Appends a contour of points.
    int AddContour(std::span<const TTPoint> contour);
    // Appends a component (a composite glyph's next part).
    void AppendComponent(const TTComponent& component) { components.push_back(component); }
    void ComputeBounds();
    // ComputeBounds, with the left side bearing moved as far as xMin moves:
    // a renderer places the outline by xMin - leftSideBearing, which stays.
    // A record whose box was never read or computed keeps the bearing it
    // was given.
    void UpdateBounds();
    // The outline with composites flattened; the glyph's error code (a
    // malformed composite or component gives TT_ERR_BAD_GLYPH).
    int GetOutline(TTOutline& out);
    // The same with each component the glyph lookup(context, index) gives
    // (null when there is none) in place of the table's record, and the
    // table left alone: threads that read glyphs at the same time each load
    // copies of the records.
    using ComponentLookup = TTGLYPH* (*)(void* context, int index);
    int GetOutline(TTOutline& out, ComponentLookup lookup, void* context);
    // The points scaled to the given units per em (the one the import
    // builds) with the leftmost point at the left side bearing; the count,
    // or 0 when the glyph is not simple, its units per em is 0 or capacity
    // is too small.
    int GetScaledPoints(TTPoint* out, int capacity, uint16_t scaledUnitsPerEm);
    void ComputePointFlags();

    glyfTABLE* Table() const;

    int resident = 1;
    int loaded = 0;
    int kind = TT_GLYPH_EMPTY;
    // Where the glyph was last written in the glyf table (loca writes these).
    int32_t offset = 0;
    int32_t length = 0;
    // Where its data lies in the glyf table as read (loca reads these; an
    // on-demand glyph loads from here whatever was written since).
    int32_t sourceOffset = 0;
    int32_t sourceLength = 0;
    uint16_t glyphIndex = 0;
    TTGlyphName name;
    uint16_t unitsPerEm = 2048;
    uint16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
    uint16_t advanceHeight = 0;
    int16_t topSideBearing = 0;
    uint8_t yPels = 1;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // The box was read, computed or given, not the one a new record starts with.
    bool boxKnown = false;
    int16_t numberOfContours = 0;
    std::vector<uint16_t> endPoints;
    std::vector<TTPoint> points;
    std::vector<uint8_t> instructions;
    std::vector<TTComponent> components;

    // The point count and instruction length, also while the data of a
    // glyph on demand is released (kept from its last load).
    int PointCount() const { return loaded || resident ? static_cast<int>(points.size()) : releasedPoints_; }
    int InstructionLength() const
    {
        return loaded || resident ? static_cast<int>(instructions.size()) : releasedInstructions_;
    }
    // Whether the counts and components are known without loading.
    bool CountsKnown() const { return loaded || resident || countsKnown_; }

private:
    // Records a failure of this glyph: "glyph N" and what.
    int FailGlyph(int code, const std::string& what);
    int ReadSimple(BeCursor& c);
    int ReadComposite(BeCursor& c);
    void WriteSimple(BeBuilder& b);
    void WriteComposite(BeBuilder& b);
    // Appends the glyph flattened; height is set to the levels of
    // composites it holds, itself included.
    int Flatten(TTOutline& out, int depth, int& height, TTFlattenWork& work);

    int releasedPoints_ = 0;
    int releasedInstructions_ = 0;
    bool countsKnown_ = false;
};

// Composite statistics of one glyph (its components counted recursively).
struct TTCompositeCounts {
    uint32_t contours = 0;
    uint32_t points = 0;
    uint32_t instructionBytes = 0;
    uint16_t depth = 0;
};

class glyfTABLE : public TTF_TABLE {
public:
    glyfTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_glyfTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    int Read() override;
    int Write() override;
    void WriteFieldsText(IndentingTextStream&) const override {}
    void Dump(std::FILE* f) const override;

    TTGLYPH* AddGlyph(std::unique_ptr<TTGLYPH> glyph);
    void ReleaseGlyph(TTGLYPH* glyph) { glyph->FreeData(); }
    int GlyphCount() const { return ChildCount(); }
    TTGLYPH* Glyph(int i) const;
    // Replaces the glyphs by count new empty ones.
    void MakeGlyphs(int count);

    // 16-bit composite counts of glyph i (a glyph that is not composite
    // answers for itself); 0 for a malformed composite.
    uint16_t CountContours(int i);
    uint16_t CountPoints(int i);
    uint16_t CountInstructionBytes(int i);
    uint16_t ComponentDepth(int i);
    // The counts of every glyph in one pass (each glyph visited once);
    // false (and the table's TT_ERR_BAD_GLYPH) when a composite is cyclic,
    // too deep or names a glyph that is not there.
    bool ComputeCompositeCounts(std::vector<TTCompositeCounts>& out);
    // The counts of glyph i alone (the glyphs it reaches visited once).
    bool CompositeCountsOf(int i, TTCompositeCounts& out);

    // The bytes of glyph data at [offset, offset + length) of the table as
    // read; a failed cursor when they are not inside it.
    BeCursor GlyphData(int32_t offset, int32_t length) const;

private:
    bool CountsOf(int i, std::vector<TTCompositeCounts>& memo, std::vector<uint8_t>& state, int depth);
};

}  // namespace morvane
