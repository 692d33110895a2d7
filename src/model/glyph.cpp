/*
 * Builds, copies, places and clears glyphs, and answers questions about their hints and content.
 * ConstructCopy goes through AssignGlyph to duplicate a glyph with its masters, while
 * ConstructInstance reduces one to a single master, taken or blended, and leaves the outline to
 * ConstructFromMaster. CGlyphComponent::BuildGlyph copies a referenced glyph and has Place move
 * the copy's points and hint edges with the same rounding. Some members must change together:
 * kernKeys_ with kernValues_ and kernIndex_, code_ with codeArray_, and nameBuffer_ with
 * inlineName_ and heapName_. After an outline change, ResetDerivedData drops the kept TrueType
 * data and the replacement table before UpdateHintStatus sets the status bits again.
 */
#include "model/glyph.h"

#include <algorithm>
#include <cstring>

#include "model/errors.h"
#include "model/mastercontext.h"
#include "model/rounding.h"

namespace morvane {

namespace {

// offset + ceil(v * scale - 0.5), kept to 16 bits.
int16_t PlaceCoordinate(int16_t offset, double scale, int32_t v)
{
    // Halves go down: v = 3 at scale 0.5 gives ceil(1.0) = 1, and v = -3 gives ceil(-2.0) = -2.
    // The sum is formed in 64 bits and then wraps instead of saturating, so a result of 32768 is
    // stored as -32768.
    const int64_t placed = static_cast<int64_t>(offset) + RoundHalfDown(static_cast<double>(v) * scale);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(placed)));
}

// Hint rows of one axis placed by the component: per master the band's two
// edges are scaled and moved on their own.
void PlaceHintRows(CDynArray<HintPair>& rows, int32_t masters, const CGlyphComponent& c, bool horizontal)
{
    // The rows may have fewer columns than the glyph has masters, so the smaller count bounds the
    // access to row.
    const int32_t m = std::min(masters, rows.Columns());
    for (int32_t r = 0; r < rows.Count(); ++r) {
        HintPair* row = rows.Row(r);
        for (int32_t k = 0; k < m && k < kMaxMasters; ++k) {
            const int16_t offset = horizontal ? c.offsets[k].y : c.offsets[k].x;
            const double scale = horizontal ? c.scales[k].y : c.scales[k].x;
            const int32_t p = row[k].position;
            const int32_t second = p + row[k].width;
            const int16_t p2 = PlaceCoordinate(offset, scale, p);
            const int16_t e2 = PlaceCoordinate(offset, scale, second);
            // The width is the distance between the two rounded edges, so both edges land where
            // outline points at the same coordinates land. With offset 0 and scale 0.5, position 1
            // and width 1 have edges 1 and 2, which become 0 and 1, a width of 1; scaling the
            // width alone would round 0.5 down to 0.
            row[k] = HintPair(p2, Low16(static_cast<int32_t>(e2) - p2));
        }
    }
}

}  // namespace

// Changes the glyph it is given, so a glyph of the font has to be copied first, as BuildGlyph
// does. Each master k uses its own offsets[k] and scales[k], so the glyph's master count must not
// pass kMaxMasters.
void CGlyphComponent::Place(CGlyph& g) const
{
    const CGlyphComponent& c = *this;
    const int32_t masters = g.MasterCount();
    OutlineNode* node = g.NodeAt(0);
    // Nodes vary in size with their point count and the master count, so the walk steps with Next
    // and must pass the glyph's own master count.
    for (int32_t i = 0; i < g.NodeCount(); ++i, node = node->Next(masters)) {
        for (int32_t j = 0; j < node->PointCount(); ++j) {
            for (int32_t k = 0; k < masters; ++k) {
                ShortPoint& p = node->Point(j, k, masters);
                p = ShortPoint(PlaceCoordinate(c.offsets[k].x, c.scales[k].x, p.x),
                               PlaceCoordinate(c.offsets[k].y, c.scales[k].y, p.y));
            }
        }
    }
    // A horizontal hint is a band in y and takes the y offset and scale; a vertical one takes
    // those of x.
    if (CHintSet* hints = g.Hints()) {
        PlaceHintRows(hints->Hints(HINT_AXIS_H), hints->MasterCount(), c, true);
        PlaceHintRows(hints->Hints(HINT_AXIS_V), hints->MasterCount(), c, false);
    }
}

namespace {

// Whether the context names a master the data has, or a blend it can make.
bool UsableMaster(int32_t master, const WeightVector* weights, int32_t masters)
{
    return (master >= 0 && master < masters) || (master == -1 && weights != nullptr);
}

}  // namespace

WeightVector WeightsForMasters(const WeightVector& weights, int32_t masters)
{
    WeightVector limited = weights;
    // The count is only ever lowered, and the weights that remain are not rescaled to make up for
    // those cut off.
    if (limited.count > masters) limited.count = masters;
    return limited;
}

void ConstructFromMaster(COutline& target, const COutline& source, int32_t master, const WeightVector* weights)
{
    // Init below empties the target, which would destroy the source if both were the same outline.
    if (&target == &source) return;
    target.Init(1);
    const int32_t masters = source.MasterCount();
    const bool blend = master == -1 && weights != nullptr;
    const bool take = master >= 0 && master < masters;
    const WeightVector limited = blend ? WeightsForMasters(*weights, masters) : WeightVector();
    // Room for one node with a single master: two bytes of header and four for each of up to
    // kMaxNodePoints points.
    alignas(4) uint8_t bytes[2 + kMaxNodePoints * 4];
    OutlineNode* out = reinterpret_cast<OutlineNode*>(bytes);
    const OutlineNode* node = source.NodeAt(0);
    for (int32_t i = 0; i < source.NodeCount(); ++i, node = node->Next(masters)) {
        // Cleared for every node, so that a node with few points does not carry the points of a
        // longer one before it.
        std::memset(bytes, 0, sizeof bytes);
        out->header = node->header;
        for (int32_t j = 0; j < node->PointCount(); ++j) {
            ShortPoint p;
            if (take) {
                p = node->Point(j, master, masters);
            } else if (blend) {
                // BlendPoint gets the address of the point's first master and reads the other
                // masters' values from there, which is why the weights are limited to the masters
                // the source has.
                limited.BlendPoint(p, &node->Point(j, 0, masters));
            }
            out->Point(j, 0, 1) = p;
        }
        // A failed append throws and leaves the target with the nodes added so far.
        if (!target.AppendNode(out)) ThrowGeomError(GEOM_ERR_NO_MEMORY);
    }
}

// --- Components -------------------------------------------------------------------

std::unique_ptr<CGlyph> CGlyphComponent::BuildGlyph(const GlyphList& glyphs) const
{
    const CGlyph* source = glyphs.At(glyphIndex);
    if (!source) return nullptr;
    // The glyph in the list stays as it is; Place works on this copy, which the caller owns.
    std::unique_ptr<CGlyph> g = CGlyph::ConstructCopy(source);
    Place(*g);
    return g;
}

// --- Kept TrueType data -------------------------------------------------------------

void CGlyphTTData::Reset()
{
    advanceWidth = 0;
    leftSideBearing = 0;
    advanceHeight = 0;
    topSideBearing = 0;
    glyphByte = 1;
    contourCount = 0;
    FreeArrays();
}

void CGlyphTTData::FreeArrays()
{
    contourEnds = {};
    points = {};
    instructions = {};
    deviceWidths = {};
    components = {};
}

bool CGlyphTTData::ComponentsUnchanged(const CGlyph& glyph) const
{
    // Without kept records the answer is false, even for a glyph that has no components either.
    // The comparison is exact and in order, so swapping two different components counts as a
    // change; masters above 0 are not looked at.
    if (components.empty() || glyph.ComponentCount() != static_cast<int32_t>(components.size())) return false;
    for (int32_t k = 0; k < glyph.ComponentCount(); ++k) {
        const CGlyphComponent& now = glyph.Components()->Get(k);
        const CKeptComponent& kept = components[static_cast<size_t>(k)];
        if (now.glyphIndex != kept.glyphIndex || now.offsets[0] != kept.offset || now.scales[0] != kept.scales)
            return false;
    }
    return true;
}

void CGlyphTTData::CopyFrom(const CGlyphTTData& other)
{
    if (&other != this) *this = other;
}

// --- Construction, copy, clear ---------------------------------------------------------

CGlyph::CGlyph(int32_t masters) : COutline(masters) { InitMembers(masters); }

CGlyph::~CGlyph() = default;

// Leaves kernKeys_, the background and the reference weights alone. A caller that resets a glyph
// with kerning must empty kernKeys_ itself, as Clear does, or keys would remain without value
// rows.
void CGlyph::InitMembers(int32_t masters)
{
    Init(masters);
    hints_.reset();
    guides_.reset();
    components_.reset();
    chartImage_ = {};
    chartWidth_ = chartHeight_ = 0;
    reference_.reset();
    referenceAdvance_ = 0;
    ttData_.reset();
    hintCommands_.reset();
    kernValues_.reset();
    kernIndex_.Drop();
    heapName_ = OwnedString();
    inlineName_ = false;
    status_ = GLYPH_STATUS_INITIAL;
    std::fill(std::begin(advances_), std::end(advances_), ShortPoint());
    ClearCodes();
}

std::unique_ptr<CGlyph> CGlyph::ConstructCopy(const CGlyph* other)
{
    auto g = std::make_unique<CGlyph>(1);
    if (other) g->AssignGlyph(other);
    return g;
}

// Status bits, background, chart image, kept TrueType data and hint commands are not carried over:
// the new glyph keeps its initial status and has none of the others.
std::unique_ptr<CGlyph> CGlyph::ConstructInstance(const CGlyph* other, int32_t master, const WeightVector* weights)
{
    auto g = std::make_unique<CGlyph>(1);
    if (!other) return g;
    ConstructFromMaster(*g, *other, master, weights);
    if (other->hints_) {
        g->hints_ = std::make_unique<CHintSet>(1);
        g->hints_->ConstructInstance(*other->hints_, master, weights);
    }
    if (other->guides_) {
        g->guides_ = std::make_unique<CGuideSet>(1);
        g->guides_->ConstructInstance(*other->guides_, master, weights);
    }
    if (other->reference_) {
        g->reference_ = std::make_unique<COutline>(1);
        // The reference outline is copied whole; neither the master nor the weights are applied to
        // it.
        g->reference_->CopyNodes(*other->reference_);
    }

    // Components, kerning and the advance need a master to take or a blend
    // to make; without one they are left out (the tables stay consistent).
    const int32_t masters = other->MasterCount();
    if (UsableMaster(master, weights, masters)) {
        const bool blend = master == -1;
        const WeightVector w = blend ? WeightsForMasters(*weights, masters) : WeightVector();
        if (other->ComponentCount() > 0) {
            g->components_ = std::make_unique<ComponentArray>(1, CGlyphComponent::kStoredSize);
            for (int32_t i = 0; i < other->components_->Count(); ++i) {
                const CGlyphComponent& from = other->components_->Get(i);
                // Only entry 0 is filled; the entries of the other masters keep the defaults,
                // offset (0, 0) and scale 1.
                CGlyphComponent c;
                c.glyphIndex = from.glyphIndex;
                if (blend) {
                    w.BlendPoint(c.offsets[0], from.offsets);
                    // The scales lie in memory as x, y, x, y and so on, so the step from one
                    // master's x to the next is a whole ScalePair. Starting at scales[0].x, it
                    // reads scales[1].x next and skips the y between them.
                    c.scales[0].x = w.BlendDouble(&from.scales[0].x, sizeof(ScalePair));
                    c.scales[0].y = w.BlendDouble(&from.scales[0].y, sizeof(ScalePair));
                } else {
                    c.offsets[0] = from.offsets[master];
                    c.scales[0] = from.scales[master];
                }
                g->components_->AppendValue(c);
            }
        }
        if (other->kernValues_) {
            g->kernValues_ = std::make_unique<CDynArray<int16_t>>(1, 2);
            g->kernKeys_.Assign(other->kernKeys_);
            const CDynArray<int16_t>& values = *other->kernValues_;
            // The value table can have fewer columns than the glyph has masters, so the weights
            // are limited to its own column count.
            const WeightVector wv = blend ? WeightsForMasters(*weights, values.Columns()) : WeightVector();
            // One value is appended per key even when the source has no row or no column for the
            // master; it is then 0. Leaving it out would shift later values onto the wrong keys.
            for (int32_t i = 0; i < g->kernKeys_.Count(); ++i) {
                const int16_t* row = values.Row(i);
                int32_t v = 0;
                if (row && blend)
                    v = wv.BlendShort(row, sizeof(int16_t));
                else if (row && master < values.Columns())
                    v = row[master];
                g->kernValues_->AppendValue(Low16(v));
            }
        }
        // Without a usable master this is not reached, and the advance stays at the (0, 0) that
        // construction gave it.
        if (blend)
            w.BlendPoint(g->advances_[0], other->advances_);
        else
            g->advances_[0] = other->advances_[master];
    }
    g->SetName(other->Name());
    // An instance stands for the same characters as its source.
    g->CopyCodesFrom(other);
    return g;
}

void CGlyph::AssignGlyph(const CGlyph* other)
{
    if (!other || other == this) return;
    // The nodes come first because the hint set, guide set and kerning table created below are
    // sized by MasterCount(), which belongs to the outline.
    CopyNodes(*other);
    // CopyNodes reports lack of memory through Error(). Throwing here leaves the name, advances,
    // hints and other members below as they were.
    if (Error() == OUTLINE_ERR_NO_MEMORY) ThrowGeomError(GEOM_ERR_NO_MEMORY);
    SetName(other->Name());
    std::copy(std::begin(other->advances_), std::end(other->advances_), std::begin(advances_));

    if (other->hints_)
        EnsureHints().Assign(other->hints_.get());
    else
        hints_.reset();
    chartImage_ = other->chartImage_;
    chartWidth_ = other->chartWidth_;
    chartHeight_ = other->chartHeight_;
    if (other->guides_)
        EnsureGuides().Assign(other->guides_.get());
    else
        guides_.reset();
    if (other->components_)
        EnsureComponents().Assign(*other->components_);
    else
        components_.reset();

    // Arrays take the other's column count when it differs (CDynArray::Assign).
    kernIndex_.Drop();
    // The index dropped just above described the old keys. Keys and values are replaced together,
    // because row i of kernValues_ belongs to key i.
    kernKeys_.Assign(other->kernKeys_);
    if (other->kernValues_) {
        if (!kernValues_) kernValues_ = std::make_unique<CDynArray<int16_t>>(MasterCount(), 2);
        kernValues_->Assign(*other->kernValues_);
    } else {
        kernValues_.reset();
    }

    // The background goes with the copy both ways: a source without one
    // leaves the target without one.
    if (other->HasBackground()) {
        other->background_.CopyTo(background_);
        backgroundRect_ = other->backgroundRect_;
    } else {
        background_.Free();
        backgroundRect_.SetEmpty();
    }

    // This removes the hint commands as well as the TrueType data, so a source without either
    // leaves none here and no else branch is needed below.
    DeleteTrueTypeData();
    if (other->ttData_) {
        ttData_ = std::make_unique<CGlyphTTData>();
        ttData_->CopyFrom(*other->ttData_);
    }
    if (other->hintCommands_) hintCommands_ = *other->hintCommands_;

    if (other->reference_) {
        if (!reference_) reference_ = std::make_unique<COutline>(1);
        reference_->CopyNodes(*other->reference_);
        referenceWeights_ = other->referenceWeights_;
        referenceAdvance_ = other->referenceAdvance_;
    } else {
        reference_.reset();
    }
    // The status is taken over as it stands, not worked out again; the overlap and replacement
    // bits fit because the hints were copied too.
    status_ = other->status_;
    CopyCodesFrom(other);
}

void CGlyph::Clear()
{
    hints_.reset();
    guides_.reset();
    components_.reset();
    kernValues_.reset();
    // InitMembers drops the kerning values and the index but not the keys, so they are emptied
    // here.
    kernKeys_.Init();
    kernIndex_.Drop();
    DeleteReferenceOutline();
    COutline::Clear();
    DeleteTrueTypeData();
    DropChartImage();
    // Runs last and brings back one master, zero advances, no name, no codes and the initial
    // status.
    InitMembers(1);
}

// --- Name and codes ----------------------------------------------------------------

const char* CGlyph::Name() const { return inlineName_ ? nameBuffer_ : heapName_.Get(); }

void CGlyph::SetName(const char* text)
{
    // The text may be this glyph's own name: it is copied before the old
    // name goes.
    if (!text || !*text) {
        heapName_ = OwnedString();
        inlineName_ = false;
        return;
    }
    const size_t n = std::strlen(text);
    // The terminator needs a place too: 15 characters fit the 16 bytes, and 16 go to the heap.
    if (n < kGlyphNameBufferSize) {
        // The text may point into nameBuffer_, and memcpy must not be given overlapping ranges, so
        // it passes through a local buffer.
        char copy[kGlyphNameBufferSize];
        std::memcpy(copy, text, n + 1);
        heapName_ = OwnedString();
        std::memcpy(nameBuffer_, copy, n + 1);
        inlineName_ = true;
        return;
    }
    // The choice of heap or buffer uses the length before trimming: 14 letters with two trailing
    // line feeds count as 16 and stay on the heap, though only 14 characters remain.
    OwnedString trimmed = DupTrimmed(text);
    heapName_ = std::move(trimmed);
    inlineName_ = false;
}

int32_t CGlyph::CodeCount() const
{
    // code_ has two roles. With codeArray_ it is the number of codes held there; without, it is
    // the single code itself, and 0 means none.
    if (codeArray_) return code_;
    return code_ != 0 ? 1 : 0;
}

uint16_t CGlyph::CodeAt(int32_t i) const
{
    if (codeArray_) return i >= 0 && i < code_ ? codeArray_[i] : 0xFFFF;
    return code_ != 0 ? code_ : 0xFFFF;
}

int32_t CGlyph::FindCode(uint16_t code) const
{
    if (codeArray_) {
        for (int32_t i = 0; i < code_; ++i)
            if (codeArray_[i] == code) return i;
        return -1;
    }
    // Without the array, code 0 cannot be told from "no code", so it is never found here; a glyph
    // that holds code 0 holds it in the array.
    return code != 0 && code_ == code ? 0 : -1;
}

int32_t CGlyph::AddCode(uint16_t code)
{
    if (FindCode(code) >= 0) return 0;
    if (!codeArray_) {
        // A first code other than 0 is kept inline. Code 0 goes on to the array even when it is
        // the first: the array becomes {0} and code_ becomes 1.
        if (code_ == 0 && code != 0) {
            code_ = code;
            return 1;
        }
        // Allocated at its full size at once, so it never has to grow.
        codeArray_ = std::make_unique<uint16_t[]>(kMaxGlyphCodes);
        // The inline code must be saved before code_ turns into a count. Adding 0x61 to a glyph
        // with 0x41 gives the array {0x41, 0x61} and code_ = 2.
        const uint16_t inlineCode = code_;
        code_ = 0;
        if (inlineCode != 0) codeArray_[code_++] = inlineCode;
    }
    if (code_ >= kMaxGlyphCodes) return 0;
    codeArray_[code_++] = code;
    return 1;
}

int32_t CGlyph::RemoveCodeAt(int32_t i)
{
    if (!codeArray_) {
        // A single inline code is removed whatever i is, just as CodeAt answers it for any i.
        if (code_ == 0) return 0;
        code_ = 0;
        return 1;
    }
    if (i < 0 || i >= code_) return 0;
    // With two codes, i is 0 or 1 and 1 - i is the one that stays. It moves back inline unless it
    // is 0, which inline would mean no code; then the array is kept with one entry.
    if (code_ == 2 && codeArray_[1 - i] != 0) {
        // The remaining code has to be read before the array is released.
        code_ = codeArray_[1 - i];
        codeArray_.reset();
        return 1;
    }
    // Closes the gap so the order of the codes is kept; for the last code nothing is moved.
    std::memmove(&codeArray_[i], &codeArray_[i + 1], sizeof(uint16_t) * static_cast<size_t>(code_ - i - 1));
    --code_;
    return 1;
}

void CGlyph::CopyCodesFrom(const CGlyph* other)
{
    if (!other || other == this) return;
    if (other->codeArray_) {
        if (!codeArray_) codeArray_ = std::make_unique<uint16_t[]>(kMaxGlyphCodes);
        std::copy(other->codeArray_.get(), other->codeArray_.get() + kMaxGlyphCodes, codeArray_.get());
    } else {
        codeArray_.reset();
    }
    // Valid in both roles, count or single code, because the array was matched to the source just
    // before.
    code_ = other->code_;
}

void CGlyph::ClearCodes()
{
    code_ = 0;
    codeArray_.reset();
}

// --- Advances ------------------------------------------------------------------

ShortPoint CGlyph::Advance(int32_t master) const
{
    return master >= 0 && master < MasterCount() ? advances_[master] : ShortPoint();
}

void CGlyph::SetAdvance(int32_t master, ShortPoint advance)
{
    if (master >= 0 && master < MasterCount()) advances_[master] = advance;
}

void CGlyph::ResizeAdvances(int32_t masters)
{
    // Two or more masters start from a zeroed array.
    if (masters > 1) std::fill(std::begin(advances_), std::end(advances_), ShortPoint());
}

// --- Members created on demand ----------------------------------------------------

CHintSet& CGlyph::EnsureHints()
{
    // The master count matters only on creation; a set that exists is returned as it is and not
    // resized.
    if (!hints_) hints_ = std::make_unique<CHintSet>(MasterCount());
    return *hints_;
}

CGuideSet& CGlyph::EnsureGuides()
{
    if (!guides_) guides_ = std::make_unique<CGuideSet>(MasterCount());
    return *guides_;
}

ComponentArray& CGlyph::EnsureComponents()
{
    // One column is enough for any master count, since each CGlyphComponent holds the offsets and
    // scales of every master itself.
    if (!components_) components_ = std::make_unique<ComponentArray>(1, CGlyphComponent::kStoredSize);
    return *components_;
}

CGlyphTTData& CGlyph::EnsureTTData()
{
    if (!ttData_) ttData_ = std::make_unique<CGlyphTTData>();
    return *ttData_;
}

void CGlyph::SetHintCommands(const uint8_t* bytes, int32_t length)
{
    if (length < 0) length = 0;
    // The old program is destroyed before the new one is built, so bytes must not point into it. A
    // length of 0 stores an empty program: HintCommands() is then not null, yet HasContent does
    // not count it.
    hintCommands_.emplace(bytes, bytes + length);
}

void CGlyph::DeleteTrueTypeData()
{
    DeleteTTData();
    DeleteHintCommands();
}

bool CGlyph::HasBackground() const
{
    return background_.Width() > 0 && background_.Height() > 0 && background_.Data() != nullptr;
}

void CGlyph::SetChartImage(std::vector<uint8_t> image, int16_t width, int16_t height)
{
    chartImage_ = std::move(image);
    chartWidth_ = width;
    chartHeight_ = height;
}

void CGlyph::DropChartImage()
{
    chartImage_ = {};
    chartWidth_ = chartHeight_ = 0;
}

// --- Status and derived data ------------------------------------------------------

int32_t CGlyph::UpdateHintStatus()
{
    // Both bits are cleared first, so a glyph without hints ends with neither. Overlap is reported
    // before the table is looked at, so this method never leaves both bits set.
    status_ &= ~static_cast<uint32_t>(GLYPH_HINTS_OVERLAP | GLYPH_HAS_REPLACEMENT);
    if (!hints_) return 0;
    if (HasOverlappingHints()) {
        status_ |= GLYPH_HINTS_OVERLAP;
        return 1;
    }
    if (hints_->Replacement().Count() > 0) status_ |= GLYPH_HAS_REPLACEMENT;
    return 0;
}

int32_t CGlyph::HintOverlapsAny(const CollectedHintRow& hint, const CollectedHintRow* rows, int32_t count,
                                int32_t masters)
{
    // A collected row has room for kMaxMasters pairs, and a larger count would read past them.
    masters = std::clamp(masters, 0, static_cast<int32_t>(kMaxMasters));
    for (int32_t r = 0; r < count; ++r) {
        for (int32_t k = 0; k < masters; ++k) {
            const HintPair& a = rows[r].pairs[k];
            const HintPair& b = hint.pairs[k];
            // An overlap in a single master is enough, even when the bands are apart in all the
            // others.
            if (RangesOverlap(a.position, a.position + a.width, b.position, b.position + b.width)) return 1;
        }
    }
    return 0;
}

int32_t CGlyph::HasOverlappingHints() const
{
    if (!hints_ || !HasContent(GLYPH_HAS_H_HINTS | GLYPH_HAS_V_HINTS | GLYPH_HAS_H_LINKS | GLYPH_HAS_V_LINKS)) return 0;
    CDynArray<CollectedHintRow> horizontal, vertical;
    hints_->CollectHints(this, horizontal, vertical);
    const int32_t masters = hints_->MasterCount();

    // Per axis, the rows accepted into the current group.
    std::vector<CollectedHintRow> accepted[2];
    // Tests a row against those already accepted for its axis and adds it only when it is clear of
    // them. Each new row meets all earlier ones, so no pair of rows is missed, and horizontal rows
    // are never compared with vertical ones.
    auto conflicts = [&](int32_t a, const CollectedHintRow& row) {
        std::vector<CollectedHintRow>& list = accepted[a];
        if (HintOverlapsAny(row, list.data(), static_cast<int32_t>(list.size()), masters)) return true;
        list.push_back(row);
        return false;
    };

    const CDynArray<HintReplacementEntry>& table = hints_->Replacement();
    // Without a replacement table all hints of an axis form one group, so any two of them that
    // overlap count.
    if (table.Count() == 0) {
        for (int32_t r = 0; r < horizontal.Count(); ++r)
            if (conflicts(0, horizontal.Get(r))) return 1;
        for (int32_t r = 0; r < vertical.Count(); ++r)
            if (conflicts(1, vertical.Get(r))) return 1;
        return 0;
    }
    for (int32_t i = 0; i < table.Count(); ++i) {
        const HintReplacementEntry& e = table.Get(i);
        // Starts a new group by forgetting the accepted rows of both axes. Bands 100 to 120 and
        // 110 to 130 overlap when named in the same group, but not with a group entry between
        // them.
        if (e.kind == HINT_REPL_GROUP) {
            accepted[0].clear();
            accepted[1].clear();
            continue;
        }
        if (e.kind != HINT_REPL_H && e.kind != HINT_REPL_V) continue;
        // An entry that names no collected row is skipped.
        const CollectedHintRow* row = (e.kind == HINT_REPL_H ? horizontal : vertical).Row(e.value);
        if (row && conflicts(e.kind == HINT_REPL_H ? 0 : 1, *row)) return 1;
    }
    return 0;
}

void CGlyph::ResetDerivedData()
{
    DeleteTrueTypeData();
    // Comes before the status update, so GLYPH_HAS_REPLACEMENT ends up clear and the overlap check
    // treats the hints of each axis as one group.
    if (hints_) hints_->ClearReplacement();
    UpdateHintStatus();
}

int32_t CGlyph::HasContent(uint32_t flags) const
{
    // The link and component arrays may not exist; a null pointer counts as no rows.
    auto hasRows = [](const auto* array) { return array && array->Count() > 0; };
    if ((flags & GLYPH_HAS_NODES) && NodeCount() > 0) return 1;
    if (hints_) {
        if ((flags & GLYPH_HAS_H_HINTS) && hints_->Hints(HINT_AXIS_H).Count() > 0) return 1;
        if ((flags & GLYPH_HAS_V_HINTS) && hints_->Hints(HINT_AXIS_V).Count() > 0) return 1;
        if ((flags & GLYPH_HAS_H_LINKS) && hasRows(hints_->Links(HINT_AXIS_H))) return 1;
        if ((flags & GLYPH_HAS_V_LINKS) && hasRows(hints_->Links(HINT_AXIS_V))) return 1;
    }
    if (guides_) {
        if ((flags & GLYPH_HAS_H_GUIDES) && guides_->Guides(1).Count() > 0) return 1;
        if ((flags & GLYPH_HAS_V_GUIDES) && guides_->Guides(2).Count() > 0) return 1;
    }
    if ((flags & GLYPH_HAS_COMPONENTS) && hasRows(components_.get())) return 1;
    if ((flags & GLYPH_HAS_BACKGROUND) && HasBackground()) return 1;
    // The reference outline counts as soon as it exists, even without nodes, and so does the
    // TrueType data below.
    if ((flags & GLYPH_HAS_REFERENCE) && reference_) return 1;
    if ((flags & GLYPH_HAS_HINT_COMMANDS) && hintCommands_ && !hintCommands_->empty()) return 1;
    if ((flags & GLYPH_HAS_TT_DATA) && ttData_) return 1;
    return 0;
}

void CGlyph::CollectNodePoints(const CMasterContext& context, CDynArray<ShortPoint>& points) const
{
    const int32_t masters = MasterCount();
    const int32_t columns = points.Columns();
    const bool take = context.masterIndex >= 0 && context.masterIndex < masters;
    const bool blend = context.masterIndex == -1 && context.weights;
    const WeightVector w = blend ? WeightsForMasters(*context.weights, masters) : WeightVector();
    points.SetCount(0);
    points.Reserve(NodeCount() + 1);
    const OutlineNode* node = NodeAt(0);
    for (int32_t i = 0; i < NodeCount(); ++i, node = node->Next(masters)) {
        ShortPoint* row = points.At(i);
        // Every column is written. A node with one point in an array of three columns gives that
        // point and two of (0, 0), and a context with no usable master gives rows of zeros, so the
        // row count still matches the nodes.
        for (int32_t j = 0; j < columns; ++j) {
            ShortPoint p;
            if (j < node->PointCount()) {
                if (take)
                    p = node->Point(j, context.masterIndex, masters);
                else if (blend)
                    w.BlendPoint(p, &node->Point(j, 0, masters));
            }
            row[j] = p;
        }
    }
    points.Compact(true);
}

}  // namespace morvane
