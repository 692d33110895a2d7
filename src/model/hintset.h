#pragma once
// CHintSet: a glyph's stem hints. Horizontal hints (bands in y) and vertical
// hints (bands in x) are rows of one (position, width) pair per master; hint
// links tie a band to two nodes of the outline so that it follows them; the
// replacement table divides the hints into groups that may overlap.

#include <cstdint>
#include <memory>

#include "model/designspace.h"
#include "model/dynarray.h"
#include "model/mastercontext.h"
#include "model/types.h"

namespace morvane {

class CByteStream;
class COutline;
struct OutlineNode;

// Kinds of replacement entries.
enum : int16_t {
    HINT_REPL_H = 1,        // value: index into the collected horizontal list
    HINT_REPL_V = 2,        // value: index into the collected vertical list
    HINT_REPL_GROUP = 255,  // separator; value n > 0: the next group starts at node n,
                            // value -m <= 0: at the closing segment of the contour ending at node m
};

// Widths that mark a ghost hint (one real edge).
constexpr int16_t kGhostWidthHigh = 21;
constexpr int16_t kGhostWidthLow = -20;

// A link ties a hint band to two nodes (indices into the glyph's node list).
// A second index of -1 is a ghost link of width 21, -2 one of width -20.
struct HintLink {
    int32_t first = 0;
    int32_t second = 0;

    // Swaps the two node indices.
    void Reverse();
    // Every node index at or after position grows by count.
    void ShiftForInsert(int32_t position, int32_t count);
    // 1 when the link uses one of the nodes position .. position + count - 1
    // (it is left as it was); else 0, the later indices moved down by count.
    int32_t FixForDelete(int32_t position, int32_t count);
    // The per-master row of the link (glyph.MasterCount() pairs): position
    // at the first node, width to the second node (or the ghost width).
    // 0 when the link names no valid nodes or the axis is neither 1 nor 2.
    int32_t ToHintRow(const COutline& glyph, HintPair* row, int32_t axis) const;
    // The one-master pair of the link with node positions from a point list
    // (row n = node n). 0 when a node is missing from the list.
    int32_t ToHintAtPoints(const CDynArray<ShortPoint>& points, HintPair& out, int32_t axis) const;
    // The node pair a hint row (glyph.MasterCount() pairs) lies on; 1 with
    // the link set, 0 when none fits.
    int32_t FindNodesForHint(const COutline& glyph, const HintPair* row, int32_t axis);

    friend constexpr bool operator==(const HintLink&, const HintLink&) = default;
};

struct HintReplacementEntry {
    int16_t kind = 0;
    int32_t value = 0;

    friend constexpr bool operator==(const HintReplacementEntry&, const HintReplacementEntry&) = default;
};

// One row of the collected lists: room for 16 masters, the first master
// count pairs meaningful.
struct CollectedHintRow {
    HintPair pairs[kMaxMasters];
};

// 1 when the node's first point has the given coordinate in every master (y
// for axis 1, x otherwise); a quadratic off-curve node never matches.
int32_t NodeOnHintEdge(const OutlineNode* node, const int32_t* coordinates, int32_t axis, int32_t masters);

// Whether [min(a0,a1), max(a0,a1)] and [min(b0,b1), max(b0,b1)] overlap; touching
// intervals do not.
int32_t RangesOverlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1);

class CHintSet {
public:
    explicit CHintSet(int32_t masters = 1);
    ~CHintSet();

    CHintSet(const CHintSet&) = delete;
    CHintSet& operator=(const CHintSet&) = delete;

    // Empty hint arrays of masters (1..16) columns, no links, nothing saved.
    void Init(int32_t masters);
    // Becomes a one-master set: links copied as they are, each hint the
    // source's pair at the master or, for master -1, the blend by weights.
    // Without weights (or with a master the source lacks) the hints stop at
    // the first one. The replacement table is left empty.
    void ConstructInstance(const CHintSet& source, int32_t master, const WeightVector* weights);
    // A copy of other; null leaves one master, no hints, no links (the
    // replacement table stays).
    void Assign(const CHintSet* other);

    int32_t MasterCount() const { return masters_; }
    // Hints and links of an axis (1 horizontal, any other value vertical).
    CDynArray<HintPair>& Hints(int32_t axis) { return axis == HINT_AXIS_H ? hHints_ : vHints_; }
    const CDynArray<HintPair>& Hints(int32_t axis) const { return axis == HINT_AXIS_H ? hHints_ : vHints_; }
    CDynArray<HintLink>* Links(int32_t axis) { return (axis == HINT_AXIS_H ? hLinks_ : vLinks_).get(); }
    const CDynArray<HintLink>* Links(int32_t axis) const { return (axis == HINT_AXIS_H ? hLinks_ : vLinks_).get(); }
    // The axis's link array, created when absent.
    CDynArray<HintLink>& EnsureLinks(int32_t axis);
    void DeleteLinks(int32_t axis) { (axis == HINT_AXIS_H ? hLinks_ : vLinks_).reset(); }
    CDynArray<HintReplacementEntry>& Replacement() { return replacement_; }
    const CDynArray<HintReplacementEntry>& Replacement() const { return replacement_; }
    int32_t SavedCount(int32_t axis) const { return axis == HINT_AXIS_H ? savedH_ : savedV_; }

    // The hint and the link of each axis a tool is moving ([0] horizontal,
    // [1] vertical; -1 none): the painters leave them out while the tool
    // draws them itself. Editing state, neither copied nor stored.
    int32_t editedHint[2] = {-1, -1};
    int32_t editedLink[2] = {-1, -1};
    int32_t EditedHint(int32_t axis) const { return editedHint[axis == HINT_AXIS_H ? 0 : 1]; }
    int32_t EditedLink(int32_t axis) const { return editedLink[axis == HINT_AXIS_H ? 0 : 1]; }
    int32_t SaveDepth() const { return depth_; }

    // Index of the first hint equal to row (the same band, possibly written
    // from its other edge, in every master), or -1.
    int32_t FindHint(int32_t axis, const HintPair* row) const;
    // Writes the hint from its other edge; 0 for a missing hint.
    int32_t ReverseHint(int32_t index, int32_t axis);
    // 0 without such a link or for a ghost link; else 1, swapping the ends
    // when asked.
    int32_t ReverseLink(int32_t index, int32_t axis, bool swap);
    // The pair of a hint row for the context (see CMasterContext::PairForContext).
    bool HintForContext(const CMasterContext& context, HintPair& out, const HintPair* row) const;
    // Index of a link with the same two nodes in either order, or -1.
    static int32_t FindLink(const CDynArray<HintLink>* links, const HintLink& link);

    // Replaces a link by its band (unless an equal hint exists).
    int32_t ConvertLinkToHint(const COutline& glyph, int32_t index, int32_t axis);
    // Finds the node pair of a hint; with commit the hint becomes that link
    // and the replacement table is cleared.
    int32_t ConvertHintToLink(const COutline& glyph, int32_t index, int32_t axis, bool commit,
                              HintLink* found = nullptr);
    void CopyMasterToAll(int32_t master);
    void ClearReplacement();
    // Appends a component's hints, links and replacement groups; nodeOffset
    // is where the component's nodes begin in the glyph. Returns 1 when
    // anything was merged (0 also for sets of different master counts).
    int32_t MergeHints(const CHintSet& other, int32_t nodeOffset);

    // The collected lists: a chained set's hints first (no links), then the
    // hints and (with a glyph) the links of each axis. A link that names no
    // valid nodes keeps its place as a zero row.
    void CollectHints(const COutline* glyph, CDynArray<CollectedHintRow>& horizontal,
                      CDynArray<CollectedHintRow>& vertical, const CHintSet* chained = nullptr) const;
    // Rows of the collected list of an axis (links only with a glyph).
    int32_t CollectedCount(const COutline* glyph, int32_t axis) const;
    // 1 when every horizontal and vertical entry of the replacement table
    // names a row of collected lists of the given sizes.
    int32_t CheckReplacement(int32_t horizontalCount, int32_t verticalCount) const;

    // Links around outline edits that renumber nodes wholesale: SaveLinks
    // holds the links as hints, RestoreLinks (at the outermost level)
    // re-attaches the hints that still lie on node pairs. Nested pairs count.
    void SaveLinks(const COutline& glyph);
    void RestoreLinks(const COutline& glyph);
    int32_t LinksToHints(const COutline& glyph);
    int32_t HintsToLinks(const COutline& glyph, int32_t firstHorizontal, int32_t firstVertical);

    // Hit tests (view point packed, tolerance in view pixels; VIEW_HINTS
    // needed): index of the first hint or link with an edge near the point,
    // or -1. edge: 0 the position edge, 1 the other; value: that edge in font
    // units. A blended context (master -1) blends the rows.
    int32_t HitTestHints(const CMasterContext& context, int32_t tolerance, uint32_t viewPoint, int32_t axis,
                         int32_t* edge = nullptr, int32_t* value = nullptr) const;
    int32_t HitTestLinks(const CMasterContext& context, const COutline& glyph, int32_t tolerance, uint32_t viewPoint,
                         int32_t axis, int32_t* edge = nullptr, int32_t* value = nullptr) const;
    int32_t HitTestLinksAt(const CMasterContext& context, const CDynArray<ShortPoint>& points, int32_t tolerance,
                           uint32_t viewPoint, int32_t axis, int32_t* edge = nullptr, int32_t* value = nullptr) const;

    // The hints blob (hints of both axes and the replacement table) and the
    // links blob. Readers return 1, or 0 for truncated or implausible data
    // (the hints and table, or the links, are then empty).
    void WriteHints(CByteStream& stream) const;
    int32_t ReadHints(CByteStream& stream);
    void WriteLinks(CByteStream& stream) const;
    int32_t ReadLinks(CByteStream& stream);

private:
    // The link's row; false when the glyph's master count differs from the
    // set's or the link names no valid nodes.
    bool LinkRow(const COutline& glyph, const HintLink& link, HintPair* row, int32_t axis) const;
    void AddHintUnlessPresent(int32_t axis, const HintPair* row);
    void AddLinkUnlessPresent(int32_t axis, const HintLink& link);
    void ShiftLinks(int32_t axis, int32_t fromLink, int32_t nodeOffset);
    void ClearHintsAndTable();

    int32_t masters_ = 1;
    CDynArray<HintPair> hHints_{1};
    CDynArray<HintPair> vHints_{1};
    std::unique_ptr<CDynArray<HintLink>> hLinks_;
    std::unique_ptr<CDynArray<HintLink>> vLinks_;
    CDynArray<HintReplacementEntry> replacement_{1, 6};  // grows by 10 entries
    int32_t savedH_ = -1;
    int32_t savedV_ = -1;
    int32_t depth_ = 0;
};

}  // namespace morvane
