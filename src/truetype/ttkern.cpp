/*
 * Reads, edits, sorts and writes kerning pairs held in subtables that are children of the table
 * object. Reading turns each stored subtable into a child, and Write sorts the format 0 children,
 * recomputes their lengths and search values, and splits those too large for one subtable. Lookups
 * go through a lazily built hash index of positions in the pair vector, so whatever reorders or
 * replaces the pairs must also invalidate that index.
 */
#include "truetype/ttkern.h"

#include <algorithm>

#include "truetype/ttfont.h"

namespace morvane {

namespace {

// Left fills the high 16 bits, so comparing keys as numbers orders pairs by left, then right: (1,
// 2) gives 0x00010002, below (2, 0) at 0x00020000. The cast comes before the shift because a
// promoted signed int could overflow for left values from 0x8000.
uint32_t PairKey(uint16_t left, uint16_t right) { return static_cast<uint32_t>(left) << 16 | right; }

}  // namespace

std::unique_ptr<TTObject> TTkernSubtable::Clone() const
{
    auto copy = std::make_unique<TTkernSubtable>();
    copy->CopyFrom(*this);
    copy->SetCloneParent(Parent());
    return copy;
}

// A source of another type, or the object itself, gets only the base class copy.
void TTkernSubtable::CopyFrom(const TTObject& source)
{
    TTObject::CopyFrom(source);
    const auto* s = dynamic_cast<const TTkernSubtable*>(&source);
    if (!s || s == this) return;
    version = s->version;
    length = s->length;
    pairs = s->pairs;
    coverage = s->coverage;
    searchRange = s->searchRange;
    entrySelector = s->entrySelector;
    rangeShift = s->rangeShift;
    // The old positions describe the replaced pairs, so the next FindPair must rebuild the index.
    index_.clear();
    indexed_ = false;
}

// The result points into the pairs vector: an AppendPair may reallocate it and SortPairs may move
// another pair there, so use it before either call.
KernPair* TTkernSubtable::FindPair(uint16_t left, uint16_t right)
{
    if (!indexed_) {
        index_.clear();
        index_.reserve(pairs.size());
        // emplace leaves an existing key alone, so of duplicate pairs the one at the lowest
        // position is found.
        for (size_t i = 0; i < pairs.size(); ++i) index_.emplace(PairKey(pairs[i].left, pairs[i].right), i);
        indexed_ = true;
    }
    const auto it = index_.find(PairKey(left, right));
    return it == index_.end() ? nullptr : &pairs[it->second];
}

void TTkernSubtable::AppendPair(const KernPair& pair)
{
    pairs.push_back(pair);
    // Before the first lookup there is nothing to maintain, since the later build scans every
    // pair. A duplicate key keeps its earlier position here too.
    if (indexed_) index_.emplace(PairKey(pair.left, pair.right), pairs.size() - 1);
}

void TTkernSubtable::SortPairs()
{
    // Stability keeps duplicates in their relative order, so FindPair still returns the same one
    // after sorting.
    std::stable_sort(pairs.begin(), pairs.end(), [](const KernPair& a, const KernPair& b) {
        return PairKey(a.left, a.right) < PairKey(b.left, b.right);
    });
    indexed_ = false;
}

// A format 0 subtable has a 6-byte header, 8 bytes of pair count and search values, and 6 bytes a
// pair: 3 pairs give 32. The result fits 16 bits up to kMaxKernPairsPerSubtable pairs (10920,
// giving 65534), which is why Write splits larger ones first.
uint16_t TTkernSubtable::ComputeLength()
{
    length = static_cast<uint16_t>(Format() == 0 ? 14 + 6 * pairs.size() : 6);
    return length;
}

void TTkernSubtable::ComputeSearchValues()
{
    if (Format() != 0) return;
    uint32_t range = 6, selector = 0;
    // Doubles the range once per halving, ending at 6 times the largest power of two not above the
    // pair count. For 10 pairs: range 48, selector 3, and a shift of 60 - 48 = 12.
    for (size_t n = pairs.size(); n / 2 >= 1; n /= 2) {
        range *= 2;
        ++selector;
    }
    searchRange = static_cast<uint16_t>(range);
    entrySelector = static_cast<uint16_t>(selector);
    rangeShift = static_cast<uint16_t>(6 * pairs.size() - range);
}

void TTkernSubtable::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "version", version, 16);
    WriteFieldText(s, "coverage", coverage, 16);
    if (Format() != 0) return;
    s << "pair[" << FormatNumber(static_cast<int64_t>(pairs.size()), 10, 0) << "] = {\n";
    for (size_t i = 0; i < pairs.size(); ++i) {
        s.Put(i % 10 == 0 ? '\n' : '\t');
        s << "{\nleft = " << FormatNumber(pairs[i].left, 10, 0) << "\nright = " << FormatNumber(pairs[i].right, 10, 0)
          << "\nvalue = " << FormatNumber(pairs[i].value, 10, 0) << "\n}";
    }
    s << "\n}\n";
}

kernTABLE::kernTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("kern"), font, length, checksum, offset)
{
}

void kernTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    if (const auto* k = dynamic_cast<const kernTABLE*>(&source); k && k != this) version = k->version;
}

void kernTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0;
}

int kernTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U16();
    const uint16_t nTables = c.U16();
    if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "the table ends in its header");
    for (uint16_t t = 0; t < nTables; ++t) {
        // The stored length counts from the subtable's first byte, so the skip below needs this
        // position.
        const size_t start = c.Offset();
        auto sub = std::make_unique<TTkernSubtable>();
        sub->version = c.U16();
        sub->length = c.U16();
        sub->coverage = c.U16();
        if (c.Failed()) return Fail(TT_ERR_SHORT_READ, "subtable " + std::to_string(t) + " runs past the table");
        SetState(TT_SOURCE_CALCULATED);
        if (sub->Format() == 0) {
            const uint16_t nPairs = c.U16();
            sub->searchRange = c.U16();
            sub->entrySelector = c.U16();
            sub->rangeShift = c.U16();
            // Checked before the resize, so a false count allocates nothing; size_t keeps 6 x
            // 65535 from being cut to 16 bits.
            if (c.Failed() || !c.Has(size_t{6} * nPairs))
                return Fail(TT_ERR_SHORT_READ, "the pairs of subtable " + std::to_string(t) + " run past the table");
            sub->pairs.resize(nPairs);
            for (KernPair& p : sub->pairs) {
                p.left = c.U16();
                p.right = c.U16();
                p.value = c.I16();
            }
        } else if (sub->length < 6 || !c.Seek(start + sub->length)) {
            // A length under 6 would put the cursor back inside the header just read. For other
            // formats the seek skips the body, leaving only the header fields in the child.
            return Fail(TT_ERR_SHORT_READ, "subtable " + std::to_string(t) + " runs past the table");
        }
        AddChild(std::move(sub));
    }
    return 1;
}

int kernTABLE::Write()
{
    if (!BeginWrite()) return 0;
    // Sorting precedes any splitting, so consecutive parts continue one ascending sequence.
    for (int i = 0; i < SubtableCount(); ++i)
        if (Subtable(i)->Format() == 0) Subtable(i)->SortPairs();
    BeBuilder& b = *Output();
    const size_t countAt = b.Size();
    // The subtable count is a placeholder, because splitting can raise it; it is patched at the
    // end, 2 bytes past the version.
    b.U16(version).U16(0);
    uint16_t written = 0;
    auto writeOne = [&](TTkernSubtable& sub) {
        b.U16(sub.version).U16(sub.ComputeLength()).U16(sub.coverage);
        if (sub.Format() == 0) {
            sub.ComputeSearchValues();
            b.U16(sub.NPairs()).U16(sub.searchRange).U16(sub.entrySelector).U16(sub.rangeShift);
            for (const KernPair& p : sub.pairs) b.U16(p.left).U16(p.right).I16(p.value);
        }
        ++written;
    };
    // A subtable too large for its 16-bit length goes out as several, each
    // sorted and with its own length and search values.
    for (int i = 0; i < SubtableCount(); ++i) {
        TTkernSubtable* sub = Subtable(i);
        if (sub->Format() != 0 || sub->pairs.size() <= kMaxKernPairsPerSubtable) {
            writeOne(*sub);
            continue;
        }
        // With 25000 pairs the parts hold 10920, 10920 and 3160. Each part is a temporary, so the
        // child itself stays whole in memory.
        for (size_t first = 0; first < sub->pairs.size(); first += kMaxKernPairsPerSubtable) {
            TTkernSubtable part;
            part.version = sub->version;
            part.coverage = sub->coverage;
            const size_t last = std::min(sub->pairs.size(), first + kMaxKernPairsPerSubtable);
            part.pairs.assign(sub->pairs.begin() + static_cast<std::ptrdiff_t>(first),
                              sub->pairs.begin() + static_cast<std::ptrdiff_t>(last));
            writeOne(part);
        }
    }
    b.PatchU16(countAt + 2, written);
    return 1;
}

// Changes the value in place if the given subtable has the pair; otherwise the pair is appended to
// subtable 0, whichever index was passed.
void kernTABLE::SetPair(int subtable, uint16_t left, uint16_t right, int16_t value)
{
    SetState(TT_SOURCE_CALCULATED);
    if (TTkernSubtable* sub = Subtable(subtable)) {
        if (KernPair* p = sub->FindPair(left, right)) {
            p->value = value;
            return;
        }
    }
    if (SubtableCount() == 0) AddChild(std::make_unique<TTkernSubtable>());
    TTkernSubtable* first = Subtable(0);
    // The high byte of this coverage is zero, so Format() gives 0 and the pairs are written.
    first->coverage = 1;
    first->FindPair(left, right);  // builds the index once
    first->AppendPair({left, right, value});
}

void kernTABLE::WriteFieldsText(IndentingTextStream& s) const { WriteFieldText(s, "version", version, 16); }

void kernTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "ver. %04x, %d subtables", static_cast<unsigned>(version), SubtableCount());
    for (int i = 0; i < SubtableCount(); ++i) {
        TTkernSubtable* sub = Subtable(i);
        std::fprintf(f, "\nsubtable %i: version %x, length %d, coverage %x", i, static_cast<unsigned>(sub->version),
                     static_cast<int>(sub->length), static_cast<unsigned>(sub->coverage));
        if (sub->Format() != 0) continue;
        // Refreshes the stored search values so that those printed match the current pairs; the
        // length printed above is the stored one.
        sub->ComputeSearchValues();
        std::fprintf(f, " format0, %d pairs (%d, %d, %d)\n", static_cast<int>(sub->NPairs()),
                     static_cast<int>(sub->searchRange), static_cast<int>(sub->entrySelector),
                     static_cast<int>(sub->rangeShift));
        for (size_t k = 0; k < sub->pairs.size(); ++k)
            std::fprintf(f, " [%02x:%02x]->%4.4d  %c", static_cast<unsigned>(sub->pairs[k].left),
                         static_cast<unsigned>(sub->pairs[k].right), static_cast<int>(sub->pairs[k].value),
                         (k + 1) % 5 == 0 ? '\n' : ' ');
    }
    std::fprintf(f, "\n");
}

}  // namespace morvane
