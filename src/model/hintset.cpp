/*
 * Keeps a glyph's hints in two forms per axis: rows of position and width for every master, and
 * links that name two outline nodes and take their values from them. HintLink converts between the
 * forms, and CHintSet uses it to edit, merge, draw together and hit test both. A replacement table
 * refers to hints and links by their index in a collected list, hints first and links after, so
 * edits that move rows must renumber or clear it. Around an outline edit, SaveLinks turns links
 * into hints and RestoreLinks finds nodes for them again, and the two calls must be paired. The
 * stored form keeps hints with the table in one blob and links in another.
 */
#include "model/hintset.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "model/bytestream.h"
#include "model/guideset.h"
#include "model/outline.h"
#include "model/rounding.h"
#include "model/viewflags.h"

namespace morvane {

namespace {

// The coordinate of a point that hints of the axis compare with.
int32_t AxisCoordinate(const ShortPoint& p, int32_t axis) { return axis == HINT_AXIS_H ? p.y : p.x; }

// Node indices and table values come from files: shifting them saturates
// (an index that large names no node either way) rather than overflowing.
int32_t AddSaturated(int32_t a, int64_t b)
{
    // The sum is formed in 64 bits because b is, so it cannot overflow before the clamp.
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// A negative second index is a code for a ghost hint, not a node: -2 selects the low width and any
// other value passed here the high one.
int16_t GhostWidth(int32_t second) { return second == -2 ? kGhostWidthLow : kGhostWidthHigh; }

// Two pairs cover the same band when they are equal or when one is the other reversed: 100 with
// width 50 and 150 with width -50 both span 100 to 150.
bool SameBand(const HintPair& a, const HintPair& b)
{
    if (a == b) return true;
    return static_cast<int32_t>(a.position) + a.width == b.position && static_cast<int32_t>(b.width) == -a.width;
}

// Runs a hit test over n candidates. pairAt(i, pair) gives 1 with the pair
// of candidate i, 0 to skip it, -1 to give up.
template <typename PairAt>
int32_t HitPairs(const CMasterContext& context, int32_t count, int32_t tolerance, uint32_t viewPoint, int32_t axis,
                 int32_t* edge, int32_t* value, PairAt pairAt)
{
    // With hints hidden nothing can be hit, so no candidate is even computed.
    if (!(context.viewFlags & VIEW_HINTS)) return -1;
    for (int32_t i = 0; i < count; ++i) {
        HintPair pair;
        const int32_t got = pairAt(i, pair);
        // Giving up ends the whole search, unlike a skip, because a context that cannot be applied
        // to one row will not suit the others either.
        if (got < 0) return -1;
        if (got == 0) continue;
        const int32_t e = context.HitHintEdge(pair, viewPoint, axis, tolerance);
        if (e < 0) continue;
        if (edge) *edge = e;
        // Edge 0 is the hint's position and any other edge its far side, position plus width. The
        // sum is formed in 32 bits, since two 16-bit values can exceed their own range.
        if (value) *value = e == 0 ? pair.position : static_cast<int32_t>(pair.position) + pair.width;
        return i;
    }
    return -1;
}

bool ReadLinkArray(CByteStream& stream, std::unique_ptr<CDynArray<HintLink>>& links)
{
    int32_t n;
    // A link takes at least two bytes, one per index, so a count larger than half the remaining
    // data is refused before memory is reserved for it.
    if (!stream.TryGetNumber(n) || n < 0 || static_cast<int64_t>(n) * 2 > stream.Remaining()) return false;
    if (n == 0) {
        // An empty list is held as a null pointer. WriteLinkArray writes null as count 0, so the
        // two agree on a round trip.
        links.reset();
        return true;
    }
    // Links are read into a new array and moved over at the end, so data cut short leaves the
    // caller's array as it was.
    auto read = std::make_unique<CDynArray<HintLink>>();
    read->Reserve(n);
    read->SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
        HintLink& link = read->Get(i);
        if (!stream.TryGetNumber(link.first) || !stream.TryGetNumber(link.second)) return false;
    }
    links = std::move(read);
    return true;
}

void WriteLinkArray(CByteStream& stream, const CDynArray<HintLink>* links)
{
    const int32_t n = links ? links->Count() : 0;
    stream.PutNumber(n);
    for (int32_t i = 0; i < n; ++i) {
        stream.PutNumber(links->Get(i).first);
        stream.PutNumber(links->Get(i).second);
    }
}

}  // namespace

// --- Free helpers -------------------------------------------------------------

int32_t NodeOnHintEdge(const OutlineNode* node, const int32_t* coordinates, int32_t axis, int32_t masters)
{
    // Quadratic off-curve nodes never count as lying on an edge. For the others only the node's
    // first point is compared, and it must match in every master.
    if (!node || node->Type() == NODE_QOFFCURVE || node->PointCount() < 1) return 0;
    for (int32_t k = 0; k < masters; ++k)
        if (AxisCoordinate(node->Point(0, k, masters), axis) != coordinates[k]) return 0;
    return 1;
}

// The ends of a range may come in either order, as they do for a hint with negative width. Ranges
// that merely touch do not overlap: 0 to 10 and 10 to 20 give 0.
int32_t RangesOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    const int32_t aMin = std::min(a0, a1), aMax = std::max(a0, a1);
    const int32_t bMin = std::min(b0, b1), bMax = std::max(b0, b1);
    if (aMin >= bMin) return aMin < bMax ? 1 : 0;
    return bMin < aMax ? 1 : 0;
}

// --- HintLink ---------------------------------------------------------------

void HintLink::Reverse() { std::swap(first, second); }

// Inserting 2 nodes at 5 turns link 3, 7 into 3, 9. The tests against zero keep the ghost codes -1
// and -2 from being shifted as if they were nodes.
void HintLink::ShiftForInsert(int32_t position, int32_t count)
{
    if (first >= 0 && first >= position) first = AddSaturated(first, count);
    if (second >= 0 && second >= position) second = AddSaturated(second, count);
}

// Returns 1, with the link unchanged, when a node it names is among those deleted, so the caller
// has to drop the link. Otherwise the indices past the gap move down: deleting 2 nodes at 4 turns
// link 2, 8 into 2, 6.
int32_t HintLink::FixForDelete(int32_t position, int32_t count)
{
    auto deleted = [&](int32_t i) { return i >= position && static_cast<int64_t>(i) < static_cast<int64_t>(position) + count; };
    if (deleted(first) || deleted(second)) return 1;
    if (first > position) first = AddSaturated(first, -static_cast<int64_t>(count));
    if (second > position) second = AddSaturated(second, -static_cast<int64_t>(count));
    return 0;
}

// Writes one pair per master of the glyph, so row must have room for that many. All checks come
// before the first write, so a return of 0 leaves row untouched, which CollectHints depends on.
// Nodes at y 0 and 50 give position 0 and width 50 on the horizontal axis.
int32_t HintLink::ToHintRow(const COutline& glyph, HintPair* row, int32_t axis) const
{
    const int32_t count = glyph.NodeCount();
    if (axis != HINT_AXIS_H && axis != HINT_AXIS_V) return 0;
    // A negative second index passes on purpose, as it marks a ghost hint that has just one node.
    if (first < 0 || first >= count || second >= count) return 0;
    const int32_t masters = glyph.MasterCount();
    const OutlineNode* a = glyph.NodeAt(first);
    const OutlineNode* b = second >= 0 ? glyph.NodeAt(second) : nullptr;
    if (!a || a->PointCount() < 1 || (b && b->PointCount() < 1)) return 0;
    for (int32_t k = 0; k < masters; ++k) {
        const int32_t position = AxisCoordinate(a->Point(0, k, masters), axis);
        const int32_t width = b ? AxisCoordinate(b->Point(0, k, masters), axis) - position : GhostWidth(second);
        row[k] = HintPair(Low16(position), Low16(width));
    }
    return 1;
}

int32_t HintLink::ToHintAtPoints(const CDynArray<ShortPoint>& points, HintPair& out, int32_t axis) const
{
    // Works on a plain list of points indexed like the nodes, one position each, so it yields a
    // single pair and needs no master count. Here only -1 and -2 are accepted as ghost codes.
    if (first < 0 || (second < 0 && second != -1 && second != -2)) return 0;
    // Rows are only read here: a stale index must not grow the caller's list.
    const ShortPoint* a = points.Row(first);
    if (!a) return 0;
    const int32_t position = AxisCoordinate(*a, axis);
    int32_t width;
    if (second < 0) {
        width = GhostWidth(second);
    } else {
        const ShortPoint* b = points.Row(second);
        if (!b) return 0;
        width = AxisCoordinate(*b, axis) - position;
    }
    out = HintPair(Low16(position), Low16(width));
    return 1;
}

// Searches for the nodes this hint could have come from, the reverse of ToHintRow. The row must
// hold a pair for every master of the glyph, which callers check first. The link is changed only
// when 1 is returned.
int32_t HintLink::FindNodesForHint(const COutline& glyph, const HintPair* row, int32_t axis)
{
    const int32_t masters = glyph.MasterCount();
    const int32_t count = glyph.NodeCount();
    int32_t edgeA[kMaxMasters], edgeB[kMaxMasters];
    bool ghostLow = true, ghostHigh = true;
    for (int32_t k = 0; k < masters; ++k) {
        edgeA[k] = row[k].position;
        edgeB[k] = static_cast<int32_t>(row[k].position) + row[k].width;
        // The width must be a ghost width of the same sign in every master. One master with
        // another width makes it an ordinary hint that needs a node on both edges.
        ghostLow = ghostLow && (row[k].width == -20 || row[k].width == -21);
        ghostHigh = ghostHigh && (row[k].width == 20 || row[k].width == 21);
    }
    const bool ghost = ghostLow || ghostHigh;
    const bool negative = row[0].width < 0;

    // The last match wins. It is just a starting point for ordinary hints, since the search below
    // may replace it, but it is the final choice for a ghost.
    auto lastOn = [&](const int32_t* edge) {
        int32_t found = -1;
        const OutlineNode* p = glyph.NodeAt(0);
        for (int32_t i = 0; i < count; ++i, p = p->Next(masters))
            if (NodeOnHintEdge(p, edge, axis, masters)) found = i;
        return found;
    };
    // Squared distance summed over all masters. The root is not needed, because distances are only
    // compared with each other.
    auto distance = [&](const OutlineNode* p, const OutlineNode* q) {
        double d = 0.0;
        for (int32_t k = 0; k < masters; ++k) {
            const ShortPoint& a = p->Point(0, k, masters);
            const ShortPoint& b = q->Point(0, k, masters);
            const double dx = Low16(a.x - b.x), dy = Low16(a.y - b.y);
            d += dx * dx + dy * dy;
        }
        return d;
    };

    int32_t a = lastOn(edgeA);
    if (a < 0) {
        // Without a node on the first edge, only a horizontal ghost hint can still be matched,
        // through its other edge.
        if (axis != HINT_AXIS_H || !ghost) return 0;
        const int32_t b = lastOn(edgeB);
        if (b < 0) return 0;
        first = b;
        // The node lies on the far edge, so the hint is read reversed and the code is the opposite
        // of the one chosen at the end. Position 120 with width -20 and a node at 100 equals
        // position 100 with width 20, hence -1, the high ghost.
        second = negative ? -1 : -2;
        return 1;
    }

    // The node on an edge strictly nearer to node `to` than every distance
    // seen so far (best), or `current` when there is none.
    double best = 1e16;
    // The variable best is shared by both calls below and is not reset between them, so the second
    // call changes the first node only if that makes the pair strictly closer.
    auto nearestOn = [&](const int32_t* edge, const OutlineNode* to, int32_t current) {
        const OutlineNode* p = glyph.NodeAt(0);
        for (int32_t i = 0; i < count; ++i, p = p->Next(masters)) {
            if (!NodeOnHintEdge(p, edge, axis, masters)) continue;
            const double d = distance(p, to);
            if (d < best) {
                best = d;
                current = i;
            }
        }
        return current;
    };
    const int32_t b = nearestOn(edgeB, glyph.NodeAt(a), -1);
    if (b >= 0) {
        // The starting node was merely the last on its edge, so now that the second node is known,
        // a nearer partner for it is looked for.
        a = nearestOn(edgeA, glyph.NodeAt(b), a);
        first = a;
        second = b;
        return 1;
    }
    if (!ghost) return 0;
    // No node lies on the far edge, so the node found becomes the single end of a ghost: -2 for a
    // negative width and -1 for a positive one.
    first = a;
    second = negative ? -2 : -1;
    return 1;
}

// --- CHintSet: construction and copying -----------------------------------------

CHintSet::CHintSet(int32_t masters) { Init(masters); }

CHintSet::~CHintSet() = default;

// Empties hints and links and forgets a pending SaveLinks. The replacement table is not touched
// here, so a caller that needs it empty clears it as well.
void CHintSet::Init(int32_t masters)
{
    masters_ = std::clamp(masters, 1, static_cast<int32_t>(kMaxMasters));
    hHints_.Init(true, masters_);
    vHints_.Init(true, masters_);
    hLinks_.reset();
    vLinks_.reset();
    savedH_ = savedV_ = -1;
    depth_ = 0;
}

void CHintSet::ConstructInstance(const CHintSet& source, int32_t master, const WeightVector* weights)
{
    if (&source == this) return;
    Init(1);
    ClearReplacement();
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        // Links name nodes, not coordinates, so they are copied unchanged whatever master is
        // taken. They are copied before the hints and therefore arrive even if the master cannot
        // be taken.
        if (const CDynArray<HintLink>* links = source.Links(axis)) EnsureLinks(axis).Assign(*links);
    }
    if (InstanceRows(source.hHints_, source.masters_, master, weights, hHints_))
        InstanceRows(source.vHints_, source.masters_, master, weights, vHints_);
}

// Copies hints, links and the replacement table, but not the state of a SaveLinks bracket, which
// belongs to the set being edited.
void CHintSet::Assign(const CHintSet* other)
{
    if (other == this) return;
    if (!other) {
        masters_ = 1;
        hHints_.Init(true, 1);
        vHints_.Init(true, 1);
        hLinks_.reset();
        vLinks_.reset();
        return;
    }
    masters_ = other->masters_;
    hHints_.Assign(other->hHints_);
    vHints_.Assign(other->vHints_);
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        // An axis without links in the source must lose its own here, or old links would survive
        // the copy.
        if (const CDynArray<HintLink>* links = other->Links(axis))
            EnsureLinks(axis).Assign(*links);
        else
            DeleteLinks(axis);
    }
    replacement_.Assign(other->replacement_);
}

// A link array exists only once something needs it, so code that just reads links must go through
// Links and allow for null.
CDynArray<HintLink>& CHintSet::EnsureLinks(int32_t axis)
{
    std::unique_ptr<CDynArray<HintLink>>& links = axis == HINT_AXIS_H ? hLinks_ : vLinks_;
    if (!links) links = std::make_unique<CDynArray<HintLink>>();
    return *links;
}

// --- Queries and edits --------------------------------------------------------

int32_t CHintSet::FindHint(int32_t axis, const HintPair* row) const
{
    const CDynArray<HintPair>& hints = Hints(axis);
    for (int32_t r = 0; r < hints.Count(); ++r) {
        const HintPair* hint = hints.Row(r);
        // The row needs one pair per master. Each master is compared by band, so a hint stored
        // reversed is found too.
        bool equal = true;
        for (int32_t k = 0; k < masters_ && equal; ++k) equal = SameBand(hint[k], row[k]);
        if (equal) return r;
    }
    return -1;
}

// Swaps the two edges and keeps the band: 100 with width 50 becomes 150 with width -50. The row
// stays at its index, so table entries still refer to it.
int32_t CHintSet::ReverseHint(int32_t index, int32_t axis)
{
    HintPair* row = Hints(axis).Row(index);
    if (!row) return 0;
    for (int32_t k = 0; k < masters_; ++k)
        row[k] = HintPair(Low16(row[k].position + row[k].width), Low16(-static_cast<int32_t>(row[k].width)));
    return 1;
}

int32_t CHintSet::ReverseLink(int32_t index, int32_t axis, bool swap)
{
    CDynArray<HintLink>* links = Links(axis);
    HintLink* link = links ? links->Row(index) : nullptr;
    // A ghost link cannot be reversed, as its negative code would become the first node. With swap
    // false the call just reports whether reversing is possible.
    if (!link || link->second < 0) return 0;
    if (swap) link->Reverse();
    return 1;
}

bool CHintSet::HintForContext(const CMasterContext& context, HintPair& out, const HintPair* row) const
{
    return context.PairForContext(out, row, masters_);
}

int32_t CHintSet::FindLink(const CDynArray<HintLink>* links, const HintLink& link)
{
    if (!links) return -1;
    for (int32_t i = 0; i < links->Count(); ++i) {
        const HintLink& l = links->Get(i);
        // Node order does not matter, so link 3, 7 is found when 7, 3 is asked for. This matches
        // how FindHint treats reversed bands.
        if ((l.first == link.first && l.second == link.second) || (l.first == link.second && l.second == link.first))
            return i;
    }
    return -1;
}

// The master counts must agree because the link fills a pair for each of the glyph's masters,
// while the set reads masters_ of them.
bool CHintSet::LinkRow(const COutline& glyph, const HintLink& link, HintPair* row, int32_t axis) const
{
    return glyph.MasterCount() == masters_ && link.ToHintRow(glyph, row, axis) != 0;
}

void CHintSet::AddHintUnlessPresent(int32_t axis, const HintPair* row)
{
    if (FindHint(axis, row) < 0) Hints(axis).Append(row, 1);
}

void CHintSet::AddLinkUnlessPresent(int32_t axis, const HintLink& link)
{
    if (FindLink(Links(axis), link) < 0) EnsureLinks(axis).AppendValue(link);
}

int32_t CHintSet::ConvertLinkToHint(const COutline& glyph, int32_t index, int32_t axis)
{
    CDynArray<HintLink>* links = Links(axis);
    const HintLink* link = links ? links->Row(index) : nullptr;
    if (!link) return 0;
    // A link that no longer names its nodes has no band to leave behind.
    HintPair row[kMaxMasters];
    if (LinkRow(glyph, *link, row, axis)) AddHintUnlessPresent(axis, row);
    // This comes after the row is computed because link points into the array being shortened. The
    // link goes even if it left no hint, and the result is still 1.
    links->RemoveRows(index, 1);
    links->Compact(true);
    return 1;
}

// With commit false this only answers whether nodes exist for the hint and, through found, which
// ones. The set is then unchanged.
int32_t CHintSet::ConvertHintToLink(const COutline& glyph, int32_t index, int32_t axis, bool commit, HintLink* found)
{
    const HintPair* row = Hints(axis).Row(index);
    if (!row || glyph.MasterCount() != masters_) return 0;
    HintLink link;
    if (!link.FindNodesForHint(glyph, row, axis)) return 0;
    if (found) *found = link;
    if (commit) {
        AddLinkUnlessPresent(axis, link);
        Hints(axis).RemoveRows(index, 1);
        // Removing a hint and adding a link moves later entries of the collected list, so the
        // table's indices no longer fit.
        ClearReplacement();
    }
    return 1;
}

void CHintSet::CopyMasterToAll(int32_t master)
{
    // This also turns away -1, the blend, which has no stored column to copy from. Links need no
    // change, since their values come from the nodes.
    if (master < 0 || master >= masters_) return;
    for (CDynArray<HintPair>* hints : {&hHints_, &vHints_}) {
        for (int32_t r = 0; r < hints->Count(); ++r) {
            HintPair* row = hints->Row(r);
            for (int32_t k = 0; k < masters_; ++k) row[k] = row[master];
        }
    }
}

void CHintSet::ClearReplacement() { replacement_.Init(); }

// --- Merging ------------------------------------------------------------------

void CHintSet::ShiftLinks(int32_t axis, int32_t fromLink, int32_t nodeOffset)
{
    CDynArray<HintLink>* links = Links(axis);
    if (!links) return;
    // An insertion at 0 moves every node index by the offset and leaves ghost codes alone.
    for (int32_t i = fromLink; i < links->Count(); ++i) links->Get(i).ShiftForInsert(0, nodeOffset);
}

int32_t CHintSet::MergeHints(const CHintSet& other, int32_t nodeOffset)
{
    // Appending a set to itself would read from arrays while they grow, so the merge runs from a
    // copy.
    if (&other == this) {
        CHintSet copy(masters_);
        copy.Assign(&other);
        return MergeHints(copy, nodeOffset);
    }
    // Rows with different numbers of columns cannot be joined, so nothing is merged.
    if (other.masters_ != masters_) return 0;
    auto linkCount = [](const CDynArray<HintLink>* links) { return links ? links->Count() : 0; };
    // Per axis: hints and links of both sets.
    const int32_t hintsT[2] = {hHints_.Count(), vHints_.Count()};
    // All counts are taken before anything is appended, because the renumbering below depends on
    // the old sizes.
    const int32_t linksT[2] = {linkCount(hLinks_.get()), linkCount(vLinks_.get())};
    const int32_t hintsO[2] = {other.hHints_.Count(), other.vHints_.Count()};
    const int32_t linksO[2] = {linkCount(other.hLinks_.get()), linkCount(other.vLinks_.get())};
    const int32_t collectedO[2] = {hintsO[0] + linksO[0], hintsO[1] + linksO[1]};
    const int32_t collectedT[2] = {hintsT[0] + linksT[0], hintsT[1] + linksT[1]};
    if (collectedO[0] == 0 && collectedO[1] == 0) return 0;

    // Moves a group value away from zero by the offset and so keeps its sign: with offset 10, 5
    // becomes 15 and -5 becomes -15. Zero goes the negative way, to -10.
    auto adjustGroup = [nodeOffset](int32_t value) {
        return AddSaturated(value, value > 0 ? static_cast<int64_t>(nodeOffset) : -static_cast<int64_t>(nodeOffset));
    };
    if (collectedT[0] == 0 && collectedT[1] == 0) {
        // This set becomes a copy of the other, moved to the component's nodes.
        Assign(&other);
        // Hint and link entries of the copied table stay valid, because the collected lists are
        // the other set's alone. Only node numbers need the offset.
        ShiftLinks(HINT_AXIS_H, 0, nodeOffset);
        ShiftLinks(HINT_AXIS_V, 0, nodeOffset);
        for (int32_t i = 0; i < replacement_.Count(); ++i) {
            HintReplacementEntry& e = replacement_.Get(i);
            if (e.kind == HINT_REPL_GROUP) e.value = adjustGroup(e.value);
        }
        return 1;
    }

    // The collected list of an axis is its hints then its links, so after
    // the merge it reads: our hints, the other's hints, our links, the
    // other's links. Entries are renumbered to match.
    auto ourIndex = [&](int32_t a, int32_t i) { return i < hintsT[a] ? i : AddSaturated(i, hintsO[a]); };
    // Say we have 2 hints and 1 link, and the other has 3 hints and 1 link. Our link moves from 2
    // to 2 + 3 = 5, the other's first hint from 0 to 2, and its link from 3 to 3 + 2 + 1 = 6.
    auto otherIndex = [&](int32_t a, int32_t i) {
        return AddSaturated(i, i < hintsO[a] ? hintsT[a] : static_cast<int64_t>(hintsT[a]) + linksT[a]);
    };

    // An empty table is first written out as a list of everything we have, so that our entries
    // stand before the group entry that starts the other's part. The old indices used here are
    // renumbered by the next loop.
    if (replacement_.Count() == 0) {
        for (int32_t a = 0; a < 2; ++a)
            for (int32_t i = 0; i < collectedT[a]; ++i)
                replacement_.AppendValue(HintReplacementEntry{static_cast<int16_t>(a + 1), i});
    }
    // This has to run before the other's entries are appended, since those arrive with their final
    // numbers.
    for (int32_t i = 0; i < replacement_.Count(); ++i) {
        HintReplacementEntry& e = replacement_.Get(i);
        if (e.kind == HINT_REPL_H || e.kind == HINT_REPL_V) e.value = ourIndex(e.kind - 1, e.value);
    }
    replacement_.AppendValue(HintReplacementEntry{HINT_REPL_GROUP, nodeOffset});

    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        const CDynArray<HintPair>& hints = other.Hints(axis);
        if (hints.Count()) Hints(axis).Append(hints.Data(), hints.Count());
        if (const CDynArray<HintLink>* links = other.Links(axis); links && links->Count()) {
            CDynArray<HintLink>& ours = EnsureLinks(axis);
            // Marks where the new links begin, so that our own are not shifted with them.
            const int32_t from = ours.Count();
            ours.Append(links->Data(), links->Count());
            ShiftLinks(axis, from, nodeOffset);
        }
    }

    // As for our side, a missing table is replaced by a full list of the other's hints and links.
    if (other.replacement_.Count() == 0) {
        for (int32_t a = 0; a < 2; ++a)
            for (int32_t i = 0; i < collectedO[a]; ++i)
                replacement_.AppendValue(HintReplacementEntry{static_cast<int16_t>(a + 1), otherIndex(a, i)});
    } else {
        for (int32_t i = 0; i < other.replacement_.Count(); ++i) {
            HintReplacementEntry e = other.replacement_.Get(i);
            if (e.kind == HINT_REPL_H || e.kind == HINT_REPL_V)
                e.value = otherIndex(e.kind - 1, e.value);
            else if (e.kind == HINT_REPL_GROUP)
                e.value = adjustGroup(e.value);
            // Entries of any other kind are passed on with their value unchanged.
            replacement_.AppendValue(e);
        }
    }
    return 1;
}

// --- Collected lists ----------------------------------------------------------

void CHintSet::CollectHints(const COutline* glyph, CDynArray<CollectedHintRow>& horizontal,
                            CDynArray<CollectedHintRow>& vertical, const CHintSet* chained) const
{
    // Rows come out as the chained set's hints, then our hints, then our links. Of the chained set
    // only hints are taken. Without a glyph links have no coordinates and are left out, which
    // CollectedCount mirrors for this set's own rows.
    horizontal.SetCount(0);
    vertical.SetCount(0);
    // Unused pairs are all zero (a HintPair of its own would say width 21).
    auto zeroRow = [] {
        CollectedHintRow row;
        std::memset(static_cast<void*>(&row), 0, sizeof row);
        return row;
    };
    auto addHints = [&](CDynArray<CollectedHintRow>& out, const CDynArray<HintPair>& hints) {
        for (int32_t r = 0; r < hints.Count(); ++r) {
            CollectedHintRow row = zeroRow();
            std::memcpy(row.pairs, hints.Row(r), sizeof(HintPair) * std::min(hints.Columns(), static_cast<int32_t>(kMaxMasters)));
            out.Append(&row, 1);
        }
    };
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        CDynArray<CollectedHintRow>& out = axis == HINT_AXIS_H ? horizontal : vertical;
        if (chained && chained != this) addHints(out, chained->Hints(axis));
        addHints(out, Hints(axis));
        const CDynArray<HintLink>* links = Links(axis);
        if (!glyph || !links) continue;
        for (int32_t i = 0; i < links->Count(); ++i) {
            CollectedHintRow row = zeroRow();
            // The result is ignored on purpose: a link that cannot be resolved leaves its row all
            // zero but still takes its place, so the indices of later links stay right.
            LinkRow(*glyph, links->Get(i), row.pairs, axis);
            out.Append(&row, 1);
        }
    }
}

int32_t CHintSet::CollectedCount(const COutline* glyph, int32_t axis) const
{
    const CDynArray<HintLink>* links = Links(axis);
    return Hints(axis).Count() + (glyph && links ? links->Count() : 0);
}

// Only hint and link entries are range checked, against the counts passed for each axis. An empty
// table passes.
int32_t CHintSet::CheckReplacement(int32_t horizontalCount, int32_t verticalCount) const
{
    for (int32_t i = 0; i < replacement_.Count(); ++i) {
        const HintReplacementEntry& e = replacement_.Get(i);
        if (e.kind == HINT_REPL_H && (e.value < 0 || e.value >= horizontalCount)) return 0;
        if (e.kind == HINT_REPL_V && (e.value < 0 || e.value >= verticalCount)) return 0;
    }
    return 1;
}

// --- Links around outline edits ---------------------------------------------------

void CHintSet::SaveLinks(const COutline& glyph)
{
    // Inside a saved bracket the links are already held as hints; a nested
    // save only counts.
    if (depth_ == 0 && !hLinks_ && !vLinks_) return;
    if (++depth_ > 1) return;
    ClearReplacement();
    // These counts mark where the hints made from links will start, so they must be taken before
    // the conversion. RestoreLinks converts back from there and leaves older hints alone.
    savedH_ = hHints_.Count();
    savedV_ = vHints_.Count();
    LinksToHints(glyph);
}

void CHintSet::RestoreLinks(const COutline& glyph)
{
    // Both are negative when SaveLinks found no links to hold, and then there is nothing to
    // restore.
    if (savedH_ < 0 && savedV_ < 0) return;
    depth_ = depth_ >= 2 ? depth_ - 1 : 0;
    // Only the outermost call converts. After two saves the first restore takes the depth from 2
    // to 1 and stops here.
    if (depth_ > 0) return;
    // Nodes are searched by coordinate in the outline as it is now. A hint that matches no node
    // remains a hint.
    HintsToLinks(glyph, savedH_, savedV_);
    savedH_ = savedV_ = -1;
}

// Ends with no links on either axis. A link that cannot be resolved is dropped, and one whose band
// is already a hint adds no second row.
int32_t CHintSet::LinksToHints(const COutline& glyph)
{
    if (!hLinks_ && !vLinks_) return 0;
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        if (const CDynArray<HintLink>* links = Links(axis)) {
            for (int32_t i = 0; i < links->Count(); ++i) {
                HintPair row[kMaxMasters];
                if (LinkRow(glyph, links->Get(i), row, axis)) AddHintUnlessPresent(axis, row);
            }
        }
        DeleteLinks(axis);
    }
    return 1;
}

int32_t CHintSet::HintsToLinks(const COutline& glyph, int32_t firstHorizontal, int32_t firstVertical)
{
    if (glyph.MasterCount() != masters_) return 0;
    bool converted = false;
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        int32_t i = axis == HINT_AXIS_H ? firstHorizontal : firstVertical;
        // A negative start leaves the axis out.
        if (i < 0) continue;
        CDynArray<HintPair>& hints = Hints(axis);
        while (i < hints.Count()) {
            HintLink link;
            if (!link.FindNodesForHint(glyph, hints.Row(i), axis)) {
                ++i;
                continue;
            }
            // The next hint moves into this index, so i advances only when a hint is kept.
            hints.RemoveRows(i, 1);
            AddLinkUnlessPresent(axis, link);
            converted = true;
        }
    }
    // The table is kept if nothing was converted, since no index has changed then.
    if (converted) ClearReplacement();
    return converted ? 1 : 0;
}

// --- Hit tests ------------------------------------------------------------------

int32_t CHintSet::HitTestHints(const CMasterContext& context, int32_t tolerance, uint32_t viewPoint, int32_t axis,
                               int32_t* edge, int32_t* value) const
{
    const CDynArray<HintPair>& hints = Hints(axis);
    return HitPairs(context, hints.Count(), tolerance, viewPoint, axis, edge, value, [&](int32_t i, HintPair& pair) {
        return HintForContext(context, pair, hints.Row(i)) ? 1 : -1;
    });
}

int32_t CHintSet::HitTestLinks(const CMasterContext& context, const COutline& glyph, int32_t tolerance,
                               uint32_t viewPoint, int32_t axis, int32_t* edge, int32_t* value) const
{
    const CDynArray<HintLink>* links = Links(axis);
    if (!links) return -1;
    return HitPairs(context, links->Count(), tolerance, viewPoint, axis, edge, value, [&](int32_t i, HintPair& pair) {
        HintPair row[kMaxMasters];
        // A stale link is merely skipped, so the links after it can still be hit.
        if (!LinkRow(glyph, links->Get(i), row, axis)) return 0;
        return HintForContext(context, pair, row) ? 1 : -1;
    });
}

int32_t CHintSet::HitTestLinksAt(const CMasterContext& context, const CDynArray<ShortPoint>& points,
                                 int32_t tolerance, uint32_t viewPoint, int32_t axis, int32_t* edge,
                                 int32_t* value) const
{
    const CDynArray<HintLink>* links = Links(axis);
    if (!links) return -1;
    return HitPairs(context, links->Count(), tolerance, viewPoint, axis, edge, value, [&](int32_t i, HintPair& pair) {
        // The points already stand for one set of positions, so no master is picked or blended
        // here.
        return links->Get(i).ToHintAtPoints(points, pair, axis);
    });
}

// --- Stored forms ---------------------------------------------------------------

void CHintSet::WriteHints(CByteStream& stream) const
{
    WritePairRows(stream, hHints_);
    WritePairRows(stream, vHints_);
    stream.PutNumber(replacement_.Count());
    for (int32_t i = 0; i < replacement_.Count(); ++i) {
        const HintReplacementEntry& e = replacement_.Get(i);
        // The kind is stored as one byte and the value as a number, the order in which ReadHints
        // takes them.
        stream.PutByte(static_cast<uint8_t>(e.kind & 0xFF));
        stream.PutNumber(e.value);
    }
}

// Used when a read fails. The master count stays, and so do the links, which have a blob of their
// own.
void CHintSet::ClearHintsAndTable()
{
    hHints_.Init(true, masters_);
    vHints_.Init(true, masters_);
    ClearReplacement();
}

int32_t CHintSet::ReadHints(CByteStream& stream)
{
    ClearReplacement();
    if (!ReadPairRows(stream, hHints_) || !ReadPairRows(stream, vHints_)) {
        ClearHintsAndTable();
        return 0;
    }
    int32_t n;
    // An entry needs at least one byte for its kind and one for its value, hence the factor of 2.
    if (!stream.TryGetNumber(n) || n < 0 || static_cast<int64_t>(n) * 2 > stream.Remaining()) {
        ClearHintsAndTable();
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        HintReplacementEntry e;
        // Values may take more than one byte, so the data can still run out here although the
        // count passed the check above.
        if (stream.AtEnd()) {
            ClearHintsAndTable();
            return 0;
        }
        e.kind = stream.GetByte();
        if (!stream.TryGetNumber(e.value)) {
            ClearHintsAndTable();
            return 0;
        }
        replacement_.AppendValue(e);
    }
    return 1;
}

void CHintSet::WriteLinks(CByteStream& stream) const
{
    WriteLinkArray(stream, hLinks_.get());
    WriteLinkArray(stream, vLinks_.get());
}

int32_t CHintSet::ReadLinks(CByteStream& stream)
{
    if (ReadLinkArray(stream, hLinks_) && ReadLinkArray(stream, vLinks_)) return 1;
    // Both axes are dropped together, even if the horizontal links were read well.
    hLinks_.reset();
    vLinks_.reset();
    return 0;
}

}  // namespace morvane
