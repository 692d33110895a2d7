#pragma once
// CFontObject: the font in memory. It owns the font-wide records (font
// information, TrueType parameters, per-master parameters, design space),
// every glyph, the current encoding and the table that places glyphs in the
// cells of the font chart, the slots.
//
// Two numberings run side by side. The glyph index is a glyph's position in
// the glyph array; it is what component references and kerning keys store,
// and it changes only when glyphs are inserted, deleted or swapped. The slot
// is a cell of the font chart: slots 0..255 are the codes of the current
// encoding vector (slot s shows the glyph carrying the vector's name for code
// s), slots from 256 on list the glyphs the encoding does not name. The slot
// table maps a slot to a glyph index (0xFFFF: empty); the last slot is the
// highest slot in use. Entries beyond the last slot are always empty.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/status.h"
#include "model/designspace.h"
#include "model/dynarray.h"
#include "model/encoding.h"
#include "model/fontinfo.h"
#include "model/glyph.h"
#include "model/guideset.h"
#include "model/masterparams.h"
#include "model/ownedstring.h"
#include "model/pseudorandom.h"
#include "model/ttparams.h"
#include "model/undoring.h"

namespace morvane {

constexpr int32_t kEncodedSlots = 256;
constexpr uint16_t kEmptySlot = 0xFFFF;
constexpr int32_t kMaxPredefinedInstances = 20;
constexpr int32_t kGeneratedNamePatternSize = 16;
// Size of a buffer for a generated glyph name ("VT" and any 32-bit number).
constexpr int32_t kGeneratedNameSize = 32;
// MakeUniqueGlyphName tries this many numbers in turn, then this many random
// ones, then goes on in turn until a free name turns up (which it must, as
// the font has only so many glyphs).
constexpr int32_t kSequentialNameTries = 18;
constexpr int32_t kRandomNameTries = 64;
// Glyph indices from this on cannot be held by the 16-bit slot table.
constexpr int32_t kMaxSlottedGlyphs = 0xFFFF;
// The highest slot a glyph can be moved to.
constexpr int32_t kMaxSlot = kEncodedSlots + kMaxSlottedGlyphs;

// Flags of MoveGlyphToSlot, SetGlyphName and InsertGlyph.
enum : int32_t {
    GLYPH_MOVE_RENAME = 0x1,       // the moved glyph takes the name of its new slot
    GLYPH_MOVE_REMOVE_SOURCE = 0x2,  // an unencoded source slot is taken out, not left empty
    GLYPH_MOVE_REPLACE = 0x8,      // a glyph already in the target slot is deleted
};

// The font's glyph array: entry i is the glyph with glyph index i, or null
// for an empty entry. The array owns its glyphs. It also finds glyphs by
// name through an index that it keeps in step with its own operations; code
// that renames a glyph held in the array other than through Rename (or the
// font's operations) calls NamesChanged() afterwards.
class CGlyphArray {
public:
    CGlyphArray();
    ~CGlyphArray();
    CGlyphArray(const CGlyphArray&) = delete;
    CGlyphArray& operator=(const CGlyphArray&) = delete;

    int32_t Count() const { return entries_.Count(); }
    int32_t Capacity() const { return entries_.Capacity(); }
    int32_t GrowBy() const { return entries_.GrowBy(); }
    // Glyph i; null outside 0..Count() - 1 and for an empty entry.
    CGlyph* At(int32_t i) const;
    // The array as the glyph operations read it.
    GlyphList List() const { return GlyphList(entries_); }
    const CDynArray<CGlyph*>& Entries() const { return entries_; }

    // Puts the glyph (or nothing) at index i, growing the array with empty
    // entries as needed; hands back the glyph that was there.
    std::unique_ptr<CGlyph> Set(int32_t i, std::unique_ptr<CGlyph> glyph);
    // Appends the glyph (or an empty entry); returns its index.
    int32_t Append(std::unique_ptr<CGlyph> glyph);
    // Takes glyph i out of the array, leaving its entry empty.
    std::unique_ptr<CGlyph> Take(int32_t i);
    void Swap(int32_t a, int32_t b);
    // Removes entries first..last (their glyphs deleted); later entries move
    // down. Storage is given back in whole growth steps.
    void Erase(int32_t first, int32_t last);
    // Makes room for n more entries (the count does not change).
    void Reserve(int32_t n);
    // n entries: glyphs beyond n are deleted, new entries are empty.
    void Resize(int32_t n);
    // Drops empty entries from the end, then gives back storage in whole
    // growth steps (all of it when nothing is left).
    void DropTrailingEmpty();
    // Deletes every glyph; no entries.
    void Clear();

    // Renames glyph i (nothing for an empty entry).
    void Rename(int32_t i, const char* name);
    // The lowest index whose glyph's name is name (byte-wise), or -1; null
    // and empty names find nothing.
    int32_t FindName(const char* name) const;
    // After glyphs held here were renamed directly.
    void NamesChanged() { indexValid_ = false; }

private:
    struct NameSlot {
        int32_t lowest = 0;
        int32_t holders = 0;
    };
    void IndexAdd(int32_t i, const CGlyph* glyph);
    void IndexRemove(int32_t i, const CGlyph* glyph);
    void RebuildIndex() const;
    int32_t LinearFind(const char* name) const;

    CDynArray<CGlyph*> entries_;
    mutable std::unordered_map<std::string, NameSlot> index_;
    mutable bool indexValid_ = true;
};

class CMetricsInfo;

class CFontObject {
public:
    // With createVector set, the current encoding vector is created and
    // loaded with encoding id 1 from g_EncodingFiles.
    explicit CFontObject(int createVector = 0);
    // Deletes every glyph without notification.
    virtual ~CFontObject();
    CFontObject(const CFontObject&) = delete;
    CFontObject& operator=(const CFontObject&) = delete;

    // --- Hooks for the document's font ---------------------------------------------
    // Just before the glyph at glyphIndex is destroyed by a deletion or a
    // replacement.
    virtual void OnGlyphRemoved(int32_t glyphIndex);
    // After a glyph's index changed; newIndex is -1 for a deleted glyph.
    virtual void OnGlyphMoved(int32_t oldIndex, int32_t newIndex);

    // --- Encoding ------------------------------------------------------------------
    // 0 when kind is the current kind; else applies it and returns 1. The
    // slot table is not touched (callers run RebuildSlots).
    int SetEncodingKind(int32_t kind);
    // The encoding a Type 1 font names: "StandardEncoding", "SymbolEncoding"
    // and "ISOLatin1Encoding" (any case) give kinds 1, 7 and 3; anything else
    // leaves kind 1 and the vector as it is.
    void SetEncodingByName(const char* postScriptName);
    // Lays out the slot table from the current vector and the glyph names.
    void RebuildSlots();
    // Makes this font's slot table, last slot and slots-built flag copies of
    // the source's.
    void CopySlotsFrom(const CFontObject& source);

    // --- Lookup --------------------------------------------------------------------
    int32_t GlyphCount() const { return glyphs.Count(); }
    int32_t MasterCount() const { return designSpace.masterCount; }
    CGlyph* GlyphAt(int32_t glyphIndex) const { return glyphs.At(glyphIndex); }
    // The glyph index in the slot; -1 when the slots are not built, for a
    // negative slot, one beyond the table and an empty one.
    int32_t GlyphIndexAtSlot(int32_t slot) const;
    // Null beyond the last slot, for an empty slot or an index naming no glyph.
    CGlyph* GlyphAtSlot(int32_t slot) const;
    // The lowest slot 0..last holding the index; -1 when none.
    int32_t SlotOfGlyph(int32_t glyphIndex) const;
    // 1 and the lowest glyph index whose name is name (byte-wise); else 0
    // and -1. Unnamed glyphs never match.
    int FindGlyphIndex(const char* name, int32_t& index) const;
    CGlyph* FindGlyph(const char* name) const;
    // The glyph carrying the vector's name for code 0..255; -1 otherwise.
    int32_t GlyphIndexByVectorName(int32_t code, const CEncodingVector* vector) const;
    // The slot itself for 0..255, else 0xFFFF.
    uint16_t CharCodeOfSlot(int32_t slot) const;
    // The slot's glyph's name; for an empty slot the vector's name for that
    // code (null from 256 on); null without a vector.
    const char* SlotName(int32_t slot) const;
    // -1 gives 0..master count - 1; any other value that master alone.
    void MasterRange(int32_t master, int32_t& first, int32_t& last) const;
    // The full name, else the font name, else null.
    const char* DisplayName() const;

    bool SlotsBuilt() const { return slotsBuilt_ != 0; }
    int32_t LastSlot() const { return lastSlot_; }
    // The raw slot-table entry (0xFFFF for an empty slot or one beyond the
    // table).
    uint16_t SlotEntry(int32_t slot) const;
    int32_t SlotTableCount() const { return slotTable_.Count(); }

    // --- Font-wide measures --------------------------------------------------------
    // Per master of MasterRange(master): the average advance width, and the
    // maximum advance: the widest glyph's (0 without glyphs).
    void ComputeAverageWidth(int32_t master);
    // Drops every glyph's cached chart image.
    void FreeGlyphImages();

    // --- Kerning over every glyph and chart stepping (fontutil.cpp) ----------------
    // Values of master whose magnitude is below threshold become 0 (a pair no
    // master then holds goes).
    void ZeroSmallKerning(int32_t threshold, int32_t master);
    void ClearAllKerning();
    void RemoveKerning(int32_t master);
    // 1 when some pair holds a non-zero value in some master.
    int HasKerning() const;
    // Pairs whose value of master is not 0.
    int32_t CountKerningPairs(int32_t master) const;
    // Keeps the keep strongest non-zero values of master; the others become 0.
    void KeepStrongestKerning(int32_t keep, int32_t master);
    // Mean advance of the glyphs in slots 65..90 (A..Z); 0 when none.
    int32_t AverageCapitalWidth(int32_t master) const;
    // The glyph before or after glyphIndex in chart order, or -1; flag 1
    // skips empty slots. slot (when given) gets the slot reached, or the
    // glyph index reached for a glyph without slot; -1 past either end.
    int32_t PreviousGlyph(int32_t glyphIndex, int32_t flags, int32_t* slot) const;
    int32_t NextGlyph(int32_t glyphIndex, int32_t flags, int32_t* slot) const;

    // --- Adding glyphs -------------------------------------------------------------
    // A new empty glyph with the name and half the em as advance in every
    // master, added with AddGlyph(glyph, 0).
    int32_t AddNewGlyph(const char* name);
    // Places the glyph in a slot (or appends it while the slots are not
    // built). Returns its glyph index, or -1 for a null glyph.
    int32_t AddGlyph(std::unique_ptr<CGlyph> glyph, int32_t flags);
    // Puts a new glyph into the slot (the index argument is -1: the glyph is
    // appended to the glyph array); flag 8 replaces the glyph already there,
    // whose users keep it as outline. Returns the glyph index; -1 for a null
    // glyph, or when the slot table could not hold another glyph index.
    // While the slots are not built the glyph is just appended.
    int32_t InsertGlyph(int32_t slot, std::unique_ptr<CGlyph> glyph, int32_t flags, int32_t index);

    // --- Deleting glyphs -----------------------------------------------------------
    // Deletes glyph entries first..last (OnGlyphRemoved before each): kerning
    // pairs keyed to them go, later keys are lowered, components using them
    // become outline. The slot table is not touched.
    void DeleteGlyphs(int32_t first, int32_t last);
    // Deletes the glyphs shown in the slots, then reports every renumbered
    // glyph (OnGlyphMoved, -1 for the deleted ones). Flags are not consulted.
    void DeleteSlotRange(int32_t firstSlot, int32_t lastSlot, int32_t flags);
    // The same without beginning or ending the index remap table (which,
    // when begun by the caller, tells where each glyph ends up).
    void DeleteSlots(int32_t firstSlot, int32_t lastSlot, int32_t flags);
    void DeleteGlyphAtSlot(int32_t slot, int32_t flags);
    // Removes a deleted glyph index from the slot table and lowers the
    // larger ones; unencoded slots close up.
    void UnlinkGlyphFromSlots(int32_t glyphIndex);
    // Empties an encoded slot, or takes an unencoded slot 256..last out.
    void ClearSlot(int32_t slot);

    // --- Moving and renaming -------------------------------------------------------
    // Exchanges glyph indices a and b everywhere (references, slots); the
    // hooks see the moves through a free index.
    void SwapGlyphs(int32_t a, int32_t b);
    // 1 on success; 0, changing nothing, for a negative slot or one beyond
    // kMaxSlot, a font without encoding vector, or two empty slots.
    int MoveGlyphToSlot(int32_t fromSlot, int32_t toSlot, int32_t flags);
    // Renames a glyph: to an encoded name or one another glyph carries by
    // moving into that slot (flags as MoveGlyphToSlot, bit 1 added), else in
    // place. 1, or 0 when refused.
    int SetGlyphName(int32_t glyphIndex, const char* name, int32_t flags);
    // 0 for a null name, a name some glyph carries, or no glyph; else the
    // glyph takes the name and the slot that goes with it. Flags are not
    // consulted.
    int RenameGlyphInPlace(int32_t glyphIndex, const char* name, int32_t flags);

    // --- Index remap table ---------------------------------------------------------
    void BeginIndexRemap();
    void EndIndexRemap();
    void ResetIndexRemap();
    int32_t RemappedIndex(int32_t oldIndex) const;
    void RemapRemoveIndex(int32_t oldIndex);
    int32_t RemapCount() const { return static_cast<int32_t>(remap_.size()); }

    // --- Generated names -----------------------------------------------------------
    // The generated-name pattern printed with number; a negative number is
    // replaced by a random one in 0..4096.
    void FormatGeneratedName(int32_t number, char (&buffer)[kGeneratedNameSize]);
    // A generated name that no glyph carries, trying number, number + 1, ...;
    // returns the number after the last one tried.
    int32_t MakeUniqueGlyphName(int32_t number, char (&buffer)[kGeneratedNameSize]);
    // Seeds the generator of random name numbers.
    void SeedNameGenerator(uint32_t seed) { random_.Seed(seed); }

    // --- Instances and the metrics snapshot (instance.cpp, metricsinfo.cpp) ----------
    // Builds the one-master instance of this font at the weights into target
    // (a new CFontObject without encoding vector when null): font info (its
    // default weights master 0 alone, its weight word InstanceWeightName),
    // encoding vectors and kind, master 0 the blend of the master parameters;
    // with withGlyphs also the slots and every glyph blended, at the same
    // glyph indices. This font is not changed.
    void CreateInstance(std::unique_ptr<CFontObject>& target, const WeightVector& weights, int withGlyphs) const;
    // The weight word of the instance at the weights: "normal" without a
    // weight word; a word other than "all" (any case) as it stands; for
    // "all", "bold" when the weights make the instance ForceBold, else "normal".
    std::string InstanceWeightName(const WeightVector& weights) const;
    // Moves the "width" axis of the weights so that the glyph's blended
    // advance comes as near as the axis allows to the width of the snapshot's
    // entry; an entry index naming no entry puts the axis at its first
    // design-map point. Nothing without a "width" axis.
    void FitWidthAxis(WeightVector& weights, const CGlyph& glyph, const CMetricsInfo& info, int32_t entry) const;
    // Per master of MasterRange(master), into params: the average advance
    // width, and the maximum advance raised to the widest glyph.
    void MeasureAverageWidth(int32_t master, MasterParamsSet& params) const;

    // --- Records ---------------------------------------------------------------------
    CFontInfoData fontInfo;
    CTrueTypeParams ttParams;
    MasterParamsSet masterParams;
    // Its master count is the font's; two or more make a Multiple Master font.
    CDesignSpace designSpace;
    CGlyphArray glyphs;
    // The glyph names of the 256 encoded slots, or null.
    std::unique_ptr<CEncodingVector> encoding;
    // The font's own encoding, kept while an encoding file is shown.
    std::unique_ptr<CEncodingVector> ownEncoding;
    // Guides shared by every glyph of the font, or null.
    std::unique_ptr<CGuideSet> fontGuides;
    // 0: the font's own encoding; else the id of an encoding file.
    int32_t encodingKind = 1;
    int32_t slotCount = kEncodedSlots;
    int32_t predefinedInstanceCount = 0;
    double predefinedInstances[kMaxPredefinedInstances][kMaxAxes] = {};
    CGlyphUndoRing undoRing;
    OwnedString documentPath;
    // The blend the preview and metrics windows show.
    WeightVector instanceWeights;
    char namePattern[kGeneratedNamePatternSize] = "VT%u";
    // The code-page map the TrueType import recorded for the font.
    int32_t codePageIndex = 0;

private:
    // Slot s := v, growing the table as needed.
    void SetSlot(int32_t slot, uint16_t value);
    // Raises the last slot, emptying the slots it takes in.
    void GrowLastSlot(int32_t newLast);
    // Lowers the last slot, emptying the slots it gives up.
    void ShrinkLastSlot(int32_t newLast);
    // The undo ring and the hooks hear of removed and moved glyphs.
    void NotifyRemoved(int32_t glyphIndex);
    void NotifyMoved(int32_t oldIndex, int32_t newIndex);
    // NotifyMoved for every entry of the remap table that changed.
    void NotifyRemapped();
    void RemoveGlyphReferences(int32_t first, int32_t last, int32_t flags);
    bool RemoveReferencesForDeletion(const std::vector<int32_t>& sortedIndices);
    // Glyph entries first..last go (hooks first), references untouched.
    void RemoveGlyphEntries(int32_t first, int32_t last);
    void ClearSourceSlot(int32_t from, int32_t flags);
    void FormatNumber(uint32_t number, char (&buffer)[kGeneratedNameSize]) const;
    bool NameTaken(const char* name) const { return glyphs.FindName(name) >= 0; }

    int32_t lastSlot_ = -1;
    int32_t slotsBuilt_ = 0;
    CDynArray<uint16_t> slotTable_;
    std::vector<int32_t> remap_;
    CPseudoRandom random_;
};

// Loads the vector of an encoding kind into target: kind 0 copies own (0
// when own is null, target unchanged); any other kind loads that encoding
// file, or encoding 1 with fallback when there is none. Returns the result of
// the last load.
int LoadEncodingForKind(int32_t kind, CEncodingVector* target, const CEncodingVector* own);

// The names whose weights make up the weighted average width.
struct LetterFrequency {
    const char* name;
    int32_t weight;
};
extern const LetterFrequency g_LetterFrequencies[27];

}  // namespace morvane
