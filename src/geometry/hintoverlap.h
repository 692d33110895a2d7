#pragma once
// Hint replacement groups for a glyph whose hints overlap. Two hints of one
// direction whose bands overlap may not be active together, so the glyph's
// hints are split into groups that take effect at given nodes of the outline
// (the replacement table of the hint set). The resolver walks the outline
// node by node, keeps a current group of the rows the nodes so far need, and
// starts a new group at the node whose row cannot join it. Rows that no
// node lies on join every group they fit into.
//
// Rows are those of the collected lists (hints, then links), and the table's
// entries index them. A node lies on a horizontal row when, in every master,
// its first point's y is one of the row's edges (vertical rows: x). Two rows
// overlap when their bands overlap in some master; they are equal when, in
// some master, they are the same band (possibly written from the other edge).

#include <cstdint>
#include <vector>

#include "model/dynarray.h"
#include "model/glyph.h"
#include "model/hintset.h"

namespace morvane {

class HintOverlapResolver {
public:
    explicit HintOverlapResolver(CGlyph& glyph);

    HintOverlapResolver(const HintOverlapResolver&) = delete;
    HintOverlapResolver& operator=(const HintOverlapResolver&) = delete;

    // Rebuilds the glyph's replacement table (emptied when no node needs a
    // second group). Nothing happens for a glyph without hint set.
    void Run();

    // kind: HINT_REPL_H or HINT_REPL_V; rows index the collected lists.
    int32_t NodeOnRow(int32_t kind, int32_t node, int32_t row) const;
    int32_t NodeOnHRow(int32_t node, int32_t row) const { return NodeOnRow(HINT_REPL_H, node, row); }
    int32_t NodeOnVRow(int32_t node, int32_t row) const { return NodeOnRow(HINT_REPL_V, node, row); }
    int32_t RowOnNoNode(int32_t kind, int32_t row) const;
    int32_t HRowOnNoNode(int32_t row) const { return RowOnNoNode(HINT_REPL_H, row); }
    int32_t VRowOnNoNode(int32_t row) const { return RowOnNoNode(HINT_REPL_V, row); }

    const CDynArray<HintReplacementEntry>& Result() const { return result_; }
    const CDynArray<HintReplacementEntry>& Group() const { return group_; }

private:
    struct AxisRows {
        CDynArray<CollectedHintRow> rows;
        // Per row, the nodes lying on it, ascending.
        std::vector<std::vector<int32_t>> nodesOn;
        // Per node, the rows it lies on, ascending.
        std::vector<std::vector<int32_t>> rowsOf;
        // The rows no node lies on, ascending.
        std::vector<int32_t> free;
    };

    AxisRows& Axis(int32_t kind) { return kind == HINT_REPL_H ? h_ : v_; }
    const AxisRows& Axis(int32_t kind) const { return kind == HINT_REPL_H ? h_ : v_; }
    void FindNodesOnRows(int32_t kind);

    int32_t GroupHasEqualRow(int32_t kind, int32_t row) const;
    // Position in the group of the first entry of the kind whose row
    // overlaps the row (skipping position skip), or -1.
    int32_t FindOverlappingEntry(int32_t kind, int32_t row, int32_t skip = -1) const;
    int32_t NodeOnGroupRow(int32_t kind) const;
    void AppendToGroup(int32_t kind, int32_t row);
    // 1 when the row was placed or need not be, 0 when a new group is needed.
    int32_t PlaceRow(int32_t kind, int32_t row, bool maySwap);
    void ProcessNode(int32_t node, bool closing);
    void PlaceNodeRows(int32_t kind, int32_t node, bool closing);
    void CloseGroup(bool closing);

    CGlyph& glyph_;
    int32_t masters_ = 1;     // the glyph's (node points)
    int32_t rowMasters_ = 1;  // the hint set's (meaningful pairs of a row)
    bool changed_ = false;
    int32_t walkIndex_ = 0;
    int32_t placed_ = 0;
    int32_t contourStart_ = 0;
    CDynArray<HintReplacementEntry> group_{1, 6};   // grows by 10 entries
    CDynArray<HintReplacementEntry> result_{1, 6};
    AxisRows h_;
    AxisRows v_;
    int32_t groupStart_ = 0;
    int32_t nodeCount_ = 0;
};

// Rebuilds the replacement table of a glyph whose hints overlap (see
// HintOverlapResolver). The glyph's status flags are left to the caller.
void ResolveHintOverlaps(CGlyph& glyph);

}  // namespace morvane
