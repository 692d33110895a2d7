#pragma once
// CGlyph: one glyph of the font. It is its own outline (the nodes of every
// master) and owns everything else a glyph carries: name, Unicode codes,
// per-master advances, hints and links, guides, component references, kerning
// pairs, the background image, a reference outline, the chart's cached image
// and the TrueType data kept from an import.
//
// Glyphs refer to other glyphs by glyph index (component references and
// kerning keys). Operations that have to look such an index up are handed
// the font's glyph array as a GlyphList.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/bitmap.h"
#include "model/designspace.h"
#include "model/dynarray.h"
#include "model/guideset.h"
#include "model/keyindex.h"
#include "model/hintset.h"
#include "model/outline.h"
#include "model/ownedstring.h"
#include "model/types.h"
#include "model/ttpoint.h"

namespace morvane {

class CByteStream;
class CGlyph;
struct CMasterContext;
struct DecomposeWalk;

// Status word bits.
enum : uint32_t {
    GLYPH_STATUS_LOW_MASK = 0x0000FFFF,  // TrueType flags kept from an import
    GLYPH_HINTS_OVERLAP = 0x10000000,    // the last hint check found overlapping hints
    GLYPH_HAS_REPLACEMENT = 0x20000000,  // the replacement table was not empty at the last check
    GLYPH_READ_FAILED = 0x08000000,      // its outline could not be read from the font file: it holds none
    GLYPH_STATUS_INITIAL = 0xC0000004,
};

// What CGlyph::HasContent asks about.
enum : uint32_t {
    GLYPH_HAS_NODES = 0x0001,
    GLYPH_HAS_H_HINTS = 0x0002,
    GLYPH_HAS_V_HINTS = 0x0004,
    GLYPH_HAS_H_GUIDES = 0x0008,
    GLYPH_HAS_V_GUIDES = 0x0010,
    GLYPH_HAS_COMPONENTS = 0x0020,
    GLYPH_HAS_BACKGROUND = 0x0040,
    GLYPH_HAS_REFERENCE = 0x0080,
    GLYPH_HAS_H_LINKS = 0x0100,
    GLYPH_HAS_V_LINKS = 0x0200,
    GLYPH_HAS_HINT_COMMANDS = 0x1000,
    GLYPH_HAS_TT_DATA = 0x2000,
};

// Flags of CGlyph::RemoveGlyphRangeReferences.
enum : int32_t {
    GLYPH_REFS_KEEP_INDICES = 0x1,  // indices above the range keep their numbers
    GLYPH_REFS_DECOMPOSE = 0x2,     // components into the range become outline
};

// Hover kinds of the glyph window.
enum : int32_t {
    HOVER_NONE = 0,
    HOVER_NODE = 1,
    HOVER_H_GUIDE = 2,
    HOVER_V_GUIDE = 3,
    HOVER_H_HINT = 4,
    HOVER_V_HINT = 5,
    HOVER_H_LINK = 12,
    HOVER_V_LINK = 13,
};

constexpr int32_t kGlyphNameBufferSize = 16;  // names of up to 15 characters stay inline
constexpr int32_t kMaxGlyphCodes = 64;

// The most nodes one font may take where a file multiplies them: the glyphs
// of a TrueType import (outline nodes and kept TrueType points) and what the
// decomposition of components makes while a font is written. About three
// times what the largest installed font takes (FreeSerif: 1.3 million, its
// points counted once in the outline and once in the kept data), and small
// enough that a file that reaches it is refused within a second.
constexpr int64_t kFontNodeBudget = 4'000'000;

// Why writing a font stops at glyph: its components cannot all be made
// outline, for the reason why (CGlyph::DecomposeAll).
std::string DecompositionRefusal(const CGlyph& glyph, const std::string& why);

// The font's glyph array as the glyph operations read it: entry i is glyph i,
// or null for an empty entry. A default list is "no list".
class GlyphList {
public:
    GlyphList() = default;
    GlyphList(CGlyph* const* glyphs, int32_t count) : glyphs_(glyphs), count_(glyphs && count > 0 ? count : 0) {}
    explicit GlyphList(const std::vector<CGlyph*>& glyphs)
        : GlyphList(glyphs.data(), static_cast<int32_t>(glyphs.size()))
    {
    }
    explicit GlyphList(const CDynArray<CGlyph*>& glyphs) : GlyphList(glyphs.Data(), glyphs.Count()) {}

    bool IsNull() const { return glyphs_ == nullptr; }
    int32_t Count() const { return count_; }
    // Glyph i, or null outside the array and for an empty entry.
    const CGlyph* At(int32_t i) const { return i >= 0 && i < count_ ? glyphs_[i] : nullptr; }

private:
    CGlyph* const* glyphs_ = nullptr;
    int32_t count_ = 0;
};

// The first glyph of the list whose components lead back to itself (through
// any number of other glyphs), or -1 when there is none.
int32_t FindComponentCycle(const GlyphList& glyphs);
// Whether the components of glyph, standing at entry index of the list in
// place of what is there, lead back to that entry.
bool ComponentsLeadTo(const GlyphList& glyphs, const CGlyph& glyph, int32_t index);

struct ScalePair {
    double x = 1.0;
    double y = 1.0;
    friend constexpr bool operator==(const ScalePair&, const ScalePair&) = default;
};

// A component reference: the referenced glyph's points, per master scaled
// first and then moved by the offset.
struct CGlyphComponent {
    ShortPoint offsets[kMaxMasters];
    ScalePair scales[kMaxMasters];
    int32_t glyphIndex = -1;

    // The size of the record in the 32-bit layout (sets the array's growth step).
    static constexpr int32_t kStoredSize = kMaxMasters * 4 + kMaxMasters * 16 + 4;

    // A copy of the referenced glyph placed by this component in every master
    // (points and hints; links, guides, advances and the copy's own
    // components stay). Null for an index outside the list or an empty entry.
    std::unique_ptr<CGlyph> BuildGlyph(const GlyphList& glyphs) const;
    // Places a glyph's points and hints as BuildGlyph does, in place.
    void Place(CGlyph& glyph) const;

    // The component block for the given master count (1..16).
    void Write(int32_t masters, CByteStream& stream) const;
    // Returns 1, or 0 (the component unchanged) for a master count outside
    // 1..16 or a block cut short.
    int32_t Read(int32_t masters, CByteStream& stream);
};

using ComponentArray = CDynArray<CGlyphComponent>;

// The data a glyph keeps from a TrueType import.
// A composite's component record as the file had it, beside the component
// the import made of it (master 0): while the glyph's component still equals
// that one, the export writes the record back as it was. For a composite the
// import made simple, the glyph it names by index and name instead.
struct CKeptComponent {
    uint16_t flags = 0;
    int16_t arg1 = 0, arg2 = 0;
    int16_t scale = 0, xscale = 0x4000, scale01 = 0, scale10 = 0, yscale = 0x4000;
    int32_t glyphIndex = -1;
    ShortPoint offset;
    ScalePair scales;
    std::string glyphName;
};

struct CGlyphTTData {
    uint16_t advanceWidth = 0;
    int16_t leftSideBearing = 0;
    uint16_t advanceHeight = 0;
    int16_t topSideBearing = 0;
    uint8_t glyphByte = 1;
    ShortBox box;
    // A composite glyph has a negative contour count and no contour ends;
    // otherwise contourEnds holds contourCount entries.
    int16_t contourCount = 0;
    std::vector<uint16_t> contourEnds;
    std::vector<TTPoint> points;
    std::vector<uint8_t> instructions;
    std::vector<uint8_t> deviceWidths;  // at most 255
    // A composite's records, in order (the native document keeps them in a
    // record of their own beside the glyph record); with contourCount 0 or
    // more, the composite was made simple.
    std::vector<CKeptComponent> components;

    // Whether the glyph's components (master 0) are still those the kept
    // records were read as.
    bool ComponentsUnchanged(const CGlyph& glyph) const;

    // Metric values and arrays back to their initial state; the box stays.
    void Reset();
    void FreeArrays();
    void CopyFrom(const CGlyphTTData& other);

    // The TrueType block. Read returns 1, or 0 for a block that is cut short,
    // gives an impossible count, repeats a part or ends with anything but '('.
    void Write(CByteStream& stream) const;
    int32_t Read(CByteStream& stream);
};

// The weights limited to the first masters entries, for blending rows that
// hold that many values (weights of masters a row lacks do not count).
WeightVector WeightsForMasters(const WeightVector& weights, int32_t masters);

// Makes target a one-master outline holding every node of source with its
// full header; each point is source's point at the master or, for master -1
// with weights, the blend. Otherwise every point is (0, 0).
void ConstructFromMaster(COutline& target, const COutline& source, int32_t master, const WeightVector* weights);

class CGlyph : public COutline {
public:
    explicit CGlyph(int32_t masters = 1);
    ~CGlyph() override;

    CGlyph(const CGlyph&) = delete;
    CGlyph& operator=(const CGlyph&) = delete;

    // A full copy of other (an empty one-master glyph for null).
    static std::unique_ptr<CGlyph> ConstructCopy(const CGlyph* other);
    // A one-master glyph that is other at one master, or the blend by the
    // weights for master -1.
    static std::unique_ptr<CGlyph> ConstructInstance(const CGlyph* other, int32_t master, const WeightVector* weights);

    // Makes this glyph a full copy of other; nothing for null or itself.
    virtual void AssignGlyph(const CGlyph* other);
    // Back to an empty one-master glyph. The background image, its rectangle
    // and the reference weights stay.
    void Clear();

    // --- Name and codes -------------------------------------------------------
    // The name, or null.
    const char* Name() const;
    // Up to 15 characters are kept as they are; a longer text is kept
    // without its trailing control characters. Null or empty text (or a long
    // one made only of control characters) leaves no name.
    void SetName(const char* text);
    bool HasHeapName() const { return static_cast<bool>(heapName_); }

    int32_t CodeCount() const;
    // Code i; 0xFFFF when there is none. A glyph with one code answers it
    // for any i.
    uint16_t CodeAt(int32_t i) const;
    int32_t FindCode(uint16_t code) const;
    // 1 when added; 0 when present already or when 64 codes are held.
    int32_t AddCode(uint16_t code);
    int32_t RemoveCodeAt(int32_t i);
    void CopyCodesFrom(const CGlyph* other);
    void ClearCodes();
    bool HasCodeArray() const { return codeArray_ != nullptr; }

    // --- Advances -------------------------------------------------------------
    // x is the advance width, y a vertical metric value. (0, 0) for a master
    // the glyph does not have; setting one is ignored.
    ShortPoint Advance(int32_t master) const;
    void SetAdvance(int32_t master, ShortPoint advance);
    // The stored advance of a master below kMaxMasters, to be changed in place.
    ShortPoint& AdvanceAt(int32_t master) { return advances_[master]; }
    void WriteAdvances(CByteStream& stream) const;
    // Returns 1, or 0 (advances unchanged) for a block cut short.
    int32_t ReadAdvances(CByteStream& stream);

    // --- Hints, guides, components ---------------------------------------------
    CHintSet* Hints() { return hints_.get(); }
    const CHintSet* Hints() const { return hints_.get(); }
    // The hint set, created for the glyph's master count when missing.
    CHintSet& EnsureHints();
    void DeleteHints() { hints_.reset(); }

    CGuideSet* Guides() { return guides_.get(); }
    const CGuideSet* Guides() const { return guides_.get(); }
    CGuideSet& EnsureGuides();
    void DeleteGuides() { guides_.reset(); }

    ComponentArray* Components() { return components_.get(); }
    const ComponentArray* Components() const { return components_.get(); }
    int32_t ComponentCount() const { return components_ ? components_->Count() : 0; }
    ComponentArray& EnsureComponents();
    void DeleteComponents() { components_.reset(); }

    // --- Background, reference outline, chart image -----------------------------
    CMonoBitmap& Background() { return background_; }
    const CMonoBitmap& Background() const { return background_; }
    ShortBox& BackgroundRect() { return backgroundRect_; }
    const ShortBox& BackgroundRect() const { return backgroundRect_; }
    bool HasBackground() const;
    // The background block: rectangle, then the packed image. Write returns
    // 0 (writing nothing) without an image.
    int32_t WriteBackground(CByteStream& stream) const;
    // Returns 1, or 0 (the background unchanged) for a block cut short, a
    // negative size, packed data longer than the bytes left or an image the
    // packed data cannot fill.
    int32_t ReadBackground(CByteStream& stream);

    COutline* ReferenceOutline() { return reference_.get(); }
    const COutline* ReferenceOutline() const { return reference_.get(); }
    void SetReferenceOutline(std::unique_ptr<COutline> outline) { reference_ = std::move(outline); }
    void DeleteReferenceOutline() { reference_.reset(); }
    WeightVector& ReferenceWeights() { return referenceWeights_; }
    const WeightVector& ReferenceWeights() const { return referenceWeights_; }
    int32_t ReferenceAdvance() const { return referenceAdvance_; }
    void SetReferenceAdvance(int32_t advance) { referenceAdvance_ = advance; }

    const std::vector<uint8_t>& ChartImage() const { return chartImage_; }
    int16_t ChartImageWidth() const { return chartWidth_; }
    int16_t ChartImageHeight() const { return chartHeight_; }
    void SetChartImage(std::vector<uint8_t> image, int16_t width, int16_t height);
    void DropChartImage();

    // --- Kept TrueType data ---------------------------------------------------
    CGlyphTTData* TTData() { return ttData_.get(); }
    const CGlyphTTData* TTData() const { return ttData_.get(); }
    CGlyphTTData& EnsureTTData();
    // The stored hinting program, or null.
    const std::vector<uint8_t>* HintCommands() const { return hintCommands_ ? &*hintCommands_ : nullptr; }
    void SetHintCommands(const uint8_t* bytes, int32_t length);
    void DeleteTTData() { ttData_.reset(); }
    void DeleteHintCommands() { hintCommands_.reset(); }
    void DeleteTrueTypeData();

    // --- Status and derived data ----------------------------------------------
    uint32_t Status() const { return status_; }
    void SetStatus(uint32_t status) { status_ = status; }
    // Recomputes GLYPH_HINTS_OVERLAP and GLYPH_HAS_REPLACEMENT; returns 1 when
    // the hints overlap.
    int32_t UpdateHintStatus();
    // 1 when some master of a collected row overlaps the hint row (the
    // first masters pairs of each).
    static int32_t HintOverlapsAny(const CollectedHintRow& hint, const CollectedHintRow* rows, int32_t count,
                                   int32_t masters);
    int32_t HasOverlappingHints() const;
    // After an outline change.
    void ResetDerivedData();
    int32_t HasContent(uint32_t flags) const;
    // One row per node: the node's points (as many as the array has columns)
    // for the context's master, or blended for master -1; design units.
    void CollectNodePoints(const CMasterContext& context, CDynArray<ShortPoint>& points) const;

    // --- Kerning pairs (this glyph is the left glyph) ------------------------------
    const CDynArray<int32_t>& KernKeys() const { return kernKeys_; }
    // One row per pair, one column per master; null until the first pair.
    const CDynArray<int16_t>* KernValues() const { return kernValues_.get(); }
    CDynArray<int16_t>* KernValues() { return kernValues_.get(); }
    int32_t KernPairCount() const { return kernKeys_.Count(); }
    int32_t FindKernPair(int32_t key) const;
    // Sets one master's value (or every master's for a new pair with
    // allMasters); a value of 0 removes the pair when allMasters is set or
    // no other master holds a value.
    void SetKernValue(int32_t key, int32_t value, int32_t master, int32_t allMasters);
    // The pair's value for the context (blended for master -1), mapped by the
    // context's x mapping; 0 when there is no pair.
    int32_t KernValue(const CMasterContext& context, int32_t key) const;
    // The value of pair i in one master (0 outside the tables).
    int16_t KernValueAt(int32_t pair, int32_t master) const;
    // Appends a pair as readers meet it: values holds one value per master.
    void AppendKernPair(int32_t key, const int16_t* values);
    void ClearKerning();
    void ClearKerningMaster(int32_t master);
    void SwapGlyphReferences(int32_t a, int32_t b);
    // Adjusts kerning keys and component references after glyphs
    // first..last of the font were removed (see the flags). With a list, a
    // reference outside the list (dangling) is dropped too. Returns 1 when a
    // reference into first..last was removed.
    int32_t RemoveGlyphRangeReferences(int32_t first, int32_t last, const GlyphList& glyphs, int32_t flags);
    // Drops kerning pairs and components that name no glyph index below
    // glyphCount (or a negative one); returns the number dropped.
    int32_t RemoveDanglingReferences(int32_t glyphCount);

    // --- Glyph record ------------------------------------------------------------
    // The whole glyph as a record. Returns 0 (writing nothing) when a fixed
    // stream has no room for it or the outline cannot be stored.
    int32_t WriteRecord(CByteStream& stream) const;
    // Returns 0 and leaves the glyph unchanged for a wrong lead-in. Otherwise
    // the glyph is cleared and rebuilt; the result is 1 when the record ended
    // with its end byte, else 0 (the glyph keeps the sections read whole).
    int32_t ReadRecord(CByteStream& stream);

    // --- Components into outline ----------------------------------------------------
    // Replaces component i by the outline (and hints) of the glyph it names.
    // Returns 1 when done; 0 (the component stays) when it cannot be resolved.
    int32_t DecomposeComponent(int32_t component, const GlyphList& glyphs);
    // Replaces every component that can be resolved by its outline; the
    // others stay. Returns the number decomposed. A decomposition makes at
    // most kFontNodeBudget nodes (every copy counted, and every component
    // at least one): one that would make more leaves the glyph as it was.
    int32_t DecomposeAll(const GlyphList& glyphs);
    // Every component made outline, the nodes made taken from nodesLeft.
    // -1, with the glyph as it was and nodesLeft unchanged, when they would
    // pass it or when a component cannot be resolved: it names no glyph, a
    // glyph of another master count, leads back to a glyph it is part of,
    // or nests too deep. why then says which.
    int32_t DecomposeAll(const GlyphList& glyphs, int64_t& nodesLeft, std::string* why = nullptr);

private:
    void InitMembers(int32_t masters);
    void ResizeAdvances(int32_t masters);
    void RemovePairRow(int32_t pair);
    // FindKernPair through kernIndex_.
    int32_t FindKernPairForEdit(int32_t key);
    // A master whose kerning value column exists.
    bool HasKernColumn(int32_t master) const;
    // Component i resolved into a placed copy of its glyph with its own
    // components decomposed; null when any part of it cannot be resolved.
    std::unique_ptr<CGlyph> ResolveComponent(int32_t component, const GlyphList& glyphs, DecomposeWalk& walk) const;
    void AppendDecomposed(const CGlyph& placed);
    int32_t DecomposeAllIn(const GlyphList& glyphs, DecomposeWalk& walk);

    char nameBuffer_[kGlyphNameBufferSize] = {};
    bool inlineName_ = false;
    OwnedString heapName_;
    uint16_t code_ = 0;
    std::unique_ptr<uint16_t[]> codeArray_;
    ShortPoint advances_[kMaxMasters];
    std::unique_ptr<CHintSet> hints_;
    std::unique_ptr<CGuideSet> guides_;
    std::unique_ptr<ComponentArray> components_;
    CMonoBitmap background_;
    ShortBox backgroundRect_;
    WeightVector referenceWeights_;
    std::unique_ptr<COutline> reference_;
    int32_t referenceAdvance_ = 0;
    std::vector<uint8_t> chartImage_;
    int16_t chartWidth_ = 0;
    int16_t chartHeight_ = 0;
    std::unique_ptr<CGlyphTTData> ttData_;
    std::optional<std::vector<uint8_t>> hintCommands_;
    uint32_t status_ = GLYPH_STATUS_INITIAL;
    CDynArray<int32_t> kernKeys_{1, 4};
    std::unique_ptr<CDynArray<int16_t>> kernValues_;
    // For SetKernValue; dropped whenever keys go, move or change.
    CFirstRowIndex kernIndex_;
};

}  // namespace morvane
