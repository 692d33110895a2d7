#include "geometry/hintoverlap.h"

#include <algorithm>
#include <unordered_map>

namespace morvane {

namespace {

int32_t AxisCoordinate(const ShortPoint& p, int32_t kind) { return kind == HINT_REPL_H ? p.y : p.x; }

int32_t FarEdge(const HintPair& p) { return static_cast<int32_t>(p.position) + p.width; }

// Some master holds the same band in both rows (the entry possibly written
// from its other edge).
bool RowsEqual(const CollectedHintRow& entry, const CollectedHintRow& row, int32_t masters)
{
    for (int32_t k = 0; k < masters; ++k) {
        const HintPair& e = entry.pairs[k];
        const HintPair& r = row.pairs[k];
        if (e == r) return true;
        if (FarEdge(e) == r.position && static_cast<int32_t>(r.width) == -static_cast<int32_t>(e.width)) return true;
    }
    return false;
}

// Some master's bands overlap.
bool RowsOverlap(const CollectedHintRow& entry, const CollectedHintRow& row, int32_t masters)
{
    for (int32_t k = 0; k < masters; ++k) {
        const HintPair& e = entry.pairs[k];
        const HintPair& r = row.pairs[k];
        if (RangesOverlap(e.position, FarEdge(e), r.position, FarEdge(r))) return true;
    }
    return false;
}

}  // namespace

HintOverlapResolver::HintOverlapResolver(CGlyph& glyph) : glyph_(glyph)
{
    masters_ = glyph.MasterCount();
    nodeCount_ = glyph.NodeCount();
}

void HintOverlapResolver::FindNodesOnRows(int32_t kind)
{
    AxisRows& a = Axis(kind);
    const int32_t rowCount = a.rows.Count();
    a.nodesOn.assign(static_cast<size_t>(rowCount), {});
    a.rowsOf.assign(static_cast<size_t>(nodeCount_), {});
    a.free.clear();
    // Masters the node and the row both have.
    const int32_t masters = std::min(masters_, rowMasters_);

    // Rows by their edges in the first master; the other masters are tested
    // for the candidates only.
    std::unordered_map<int32_t, std::vector<int32_t>> byEdge;
    for (int32_t r = 0; r < rowCount; ++r) {
        const HintPair& p = a.rows.Get(r).pairs[0];
        byEdge[p.position].push_back(r);
        if (FarEdge(p) != p.position) byEdge[FarEdge(p)].push_back(r);
    }
    const OutlineNode* node = glyph_.NodeAt(0);
    for (int32_t n = 0; n < nodeCount_; ++n, node = node->Next(masters_)) {
        if (node->PointCount() < 1) continue;
        const auto it = byEdge.find(AxisCoordinate(node->Point(0, 0, masters_), kind));
        if (it == byEdge.end()) continue;
        for (int32_t r : it->second) {
            const CollectedHintRow& row = a.rows.Get(r);
            bool on = true;
            for (int32_t k = 1; k < masters && on; ++k) {
                const int32_t c = AxisCoordinate(node->Point(0, k, masters_), kind);
                on = c == row.pairs[k].position || c == FarEdge(row.pairs[k]);
            }
            if (!on) continue;
            a.rowsOf[static_cast<size_t>(n)].push_back(r);
            a.nodesOn[static_cast<size_t>(r)].push_back(n);
        }
    }
    for (int32_t n = 0; n < nodeCount_; ++n) {
        std::vector<int32_t>& rows = a.rowsOf[static_cast<size_t>(n)];
        std::sort(rows.begin(), rows.end());
    }
    for (int32_t r = 0; r < rowCount; ++r)
        if (a.nodesOn[static_cast<size_t>(r)].empty()) a.free.push_back(r);
}

int32_t HintOverlapResolver::NodeOnRow(int32_t kind, int32_t node, int32_t row) const
{
    const AxisRows& a = Axis(kind);
    if (row < 0 || row >= static_cast<int32_t>(a.nodesOn.size())) return 0;
    const std::vector<int32_t>& nodes = a.nodesOn[static_cast<size_t>(row)];
    return std::binary_search(nodes.begin(), nodes.end(), node) ? 1 : 0;
}

int32_t HintOverlapResolver::RowOnNoNode(int32_t kind, int32_t row) const
{
    const AxisRows& a = Axis(kind);
    if (row < 0 || row >= static_cast<int32_t>(a.nodesOn.size())) return 0;
    return a.nodesOn[static_cast<size_t>(row)].empty() ? 1 : 0;
}

int32_t HintOverlapResolver::GroupHasEqualRow(int32_t kind, int32_t row) const
{
    const AxisRows& a = Axis(kind);
    const CollectedHintRow& r = a.rows.Get(row);
    for (int32_t i = 0; i < group_.Count(); ++i) {
        const HintReplacementEntry& e = group_.Get(i);
        if (e.kind == kind && RowsEqual(a.rows.Get(e.value), r, rowMasters_)) return 1;
    }
    return 0;
}

int32_t HintOverlapResolver::FindOverlappingEntry(int32_t kind, int32_t row, int32_t skip) const
{
    const AxisRows& a = Axis(kind);
    const CollectedHintRow& r = a.rows.Get(row);
    for (int32_t i = 0; i < group_.Count(); ++i) {
        const HintReplacementEntry& e = group_.Get(i);
        if (i != skip && e.kind == kind && RowsOverlap(a.rows.Get(e.value), r, rowMasters_)) return i;
    }
    return -1;
}

int32_t HintOverlapResolver::NodeOnGroupRow(int32_t kind) const
{
    for (int32_t i = 0; i < group_.Count(); ++i) {
        const HintReplacementEntry& e = group_.Get(i);
        if (e.kind == kind && NodeOnRow(kind, placed_, e.value)) return 1;
    }
    return 0;
}

void HintOverlapResolver::AppendToGroup(int32_t kind, int32_t row)
{
    HintReplacementEntry e;
    e.kind = static_cast<int16_t>(kind);
    e.value = row;
    group_.AppendValue(e);
}

int32_t HintOverlapResolver::PlaceRow(int32_t kind, int32_t row, bool maySwap)
{
    const int32_t e = FindOverlappingEntry(kind, row);
    if (e < 0) {
        AppendToGroup(kind, row);
        return 1;
    }
    if (!maySwap || !NodeOnGroupRow(kind)) return 0;

    // The placed node is served by the group already. Entry e stays when a
    // node of the group before the placed one uses it.
    const AxisRows& a = Axis(kind);
    const std::vector<int32_t>& onEntry = a.nodesOn[static_cast<size_t>(group_.Get(e).value)];
    const auto used = std::lower_bound(onEntry.begin(), onEntry.end(), groupStart_);
    if (used != onEntry.end() && *used < placed_) return 1;

    // Otherwise the row that the next node needs first takes the place (the
    // entry wins a tie), as long as it fits beside the group's other rows.
    const std::vector<int32_t>& onRow = a.nodesOn[static_cast<size_t>(row)];
    const auto nextEntry = std::upper_bound(onEntry.begin(), onEntry.end(), placed_);
    const auto nextRow = std::upper_bound(onRow.begin(), onRow.end(), placed_);
    if (nextRow == onRow.end()) return 1;
    if (nextEntry != onEntry.end() && *nextEntry <= *nextRow) return 1;
    if (FindOverlappingEntry(kind, row, e) >= 0) return 1;
    group_.Get(e).value = row;
    return 1;
}

void HintOverlapResolver::PlaceNodeRows(int32_t kind, int32_t node, bool closing)
{
    const AxisRows& a = Axis(kind);
    if (node >= 0 && node < nodeCount_) {
        // Copied: the inner call below reads the same list.
        const std::vector<int32_t> rows = a.rowsOf[static_cast<size_t>(node)];
        for (int32_t r : rows) {
            if (GroupHasEqualRow(kind, r) || PlaceRow(kind, r, true)) continue;
            changed_ = true;
            CloseGroup(closing);
            groupStart_ = node;
            // A fresh group always takes the node's rows: the first row of
            // each axis goes in, and each further one overlaps a group row
            // the node lies on.
            ProcessNode(node, false);
        }
    }
    for (int32_t r : a.free)
        if (!GroupHasEqualRow(kind, r)) PlaceRow(kind, r, false);
}

void HintOverlapResolver::ProcessNode(int32_t node, bool closing)
{
    placed_ = node;
    PlaceNodeRows(HINT_REPL_H, node, closing);
    PlaceNodeRows(HINT_REPL_V, node, closing);
}

void HintOverlapResolver::CloseGroup(bool closing)
{
    for (int32_t kind : {HINT_REPL_H, HINT_REPL_V}) {
        const int32_t count = Axis(kind).rows.Count();
        for (int32_t r = 0; r < count; ++r)
            if (!GroupHasEqualRow(kind, r) && FindOverlappingEntry(kind, r) < 0) AppendToGroup(kind, r);
    }
    result_.Append(group_.Data(), group_.Count());
    HintReplacementEntry separator;
    separator.kind = HINT_REPL_GROUP;
    // Closing: the group takes effect at the closing segment of the contour
    // ending at the node before the walk's (-m for node m).
    separator.value = closing ? 1 - walkIndex_ : placed_;
    result_.AppendValue(separator);
    group_.SetCount(0);
}

void HintOverlapResolver::Run()
{
    CHintSet* hints = glyph_.Hints();
    if (!hints) return;
    hints->ClearReplacement();
    rowMasters_ = std::clamp(hints->MasterCount(), 1, static_cast<int32_t>(kMaxMasters));
    // The first group serves node 0 too.
    groupStart_ = 0;
    changed_ = false;
    contourStart_ = 0;
    group_.SetCount(0);
    result_.SetCount(0);
    hints->CollectHints(&glyph_, h_.rows, v_.rows);
    FindNodesOnRows(HINT_REPL_H);
    FindNodesOnRows(HINT_REPL_V);

    const OutlineNode* node = glyph_.NodeAt(0);
    for (int32_t j = 0; j < nodeCount_; ++j, node = node->Next(masters_)) {
        walkIndex_ = j;
        if (node->Type() == NODE_MOVE && j != contourStart_) {
            // The closing segment returns to the contour's first node, whose
            // rows must hold there again.
            ProcessNode(contourStart_, true);
            contourStart_ = j;
        }
        ProcessNode(j, false);
    }
    walkIndex_ = nodeCount_;
    if (nodeCount_ - contourStart_ != 1) ProcessNode(contourStart_, true);

    // One group is enough when no node forced a second, but it still has to
    // be written when the rows overlap: without a table every row is in force
    // at once, and a row that lost its place to an overlapping one (or was
    // not needed beside it) must stay out.
    if (!changed_ && !glyph_.HasOverlappingHints()) return;
    CloseGroup(false);
    result_.SetCount(result_.Count() - 1);  // the trailing separator
    hints->Replacement().Assign(result_);
}

void ResolveHintOverlaps(CGlyph& glyph)
{
    HintOverlapResolver resolver(glyph);
    resolver.Run();
}

}  // namespace morvane
