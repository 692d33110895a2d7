#include "geometry/contours.h"

#include "geometry/editstate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/errors.h"
#include "model/mastercontext.h"

namespace morvane {

namespace {

// A node's position in a master: its first point ((0, 0) for a node
// without points, which the stored form can give).
ShortPoint PositionOf(const OutlineNode* node, int32_t master, int32_t masters)
{
    return node->PointCount() > 0 ? node->Point(0, master, masters) : ShortPoint();
}

bool SamePosition(const OutlineNode* a, const OutlineNode* b, int32_t masters)
{
    for (int32_t k = 0; k < masters; ++k)
        if (!(PositionOf(a, k, masters) == PositionOf(b, k, masters))) return false;
    return true;
}

// Builds contour nodes for an operation: each node is appended to a working
// outline of the glyph's master count.
class ContourBuilder {
public:
    explicit ContourBuilder(int32_t masters) : outline(masters), masters_(masters) {}

    // A node with the given header whose first point is `at`'s position in
    // every master (other points zero).
    OutlineNode* AddAt(uint16_t header, const OutlineNode* at)
    {
        NodeBuffer b;
        OutlineNode* node = b.Set(header, masters_);
        if (node->PointCount() > 0)
            for (int32_t k = 0; k < masters_; ++k) node->Point(0, k, masters_) = PositionOf(at, k, masters_);
        return Add(node);
    }
    OutlineNode* Copy(const OutlineNode* node) { return Add(node); }

    COutline outline;

private:
    OutlineNode* Add(const OutlineNode* node)
    {
        OutlineNode* added = outline.AppendNode(node);
        if (!added) ThrowGeomError(GEOM_ERR_NO_MEMORY);
        return added;
    }
    int32_t masters_;
};

}  // namespace

// --- Numbering ------------------------------------------------------------------

int32_t ContourIndexOfNode(const COutline& outline, int32_t node)
{
    if (node < 0 || node >= outline.NodeCount()) return -1;
    const int32_t masters = outline.MasterCount();
    int32_t moves = 0;
    const OutlineNode* p = outline.NodeAt(0);
    for (int32_t i = 0; i <= node; ++i, p = p->Next(masters))
        if (p->IsMove()) ++moves;
    return moves - 1;
}

int32_t NodeOfContour(const COutline& outline, int32_t contour)
{
    if (contour < 0) return -1;
    const int32_t masters = outline.MasterCount();
    int32_t seen = -1;
    const OutlineNode* p = outline.NodeAt(0);
    for (int32_t i = 0; i < outline.NodeCount(); ++i, p = p->Next(masters))
        if (p->IsMove() && ++seen == contour) return i;
    return -1;
}

int32_t ContourCount(const COutline& outline)
{
    const int32_t masters = outline.MasterCount();
    int32_t moves = 0;
    const OutlineNode* p = outline.NodeAt(0);
    for (int32_t i = 0; i < outline.NodeCount(); ++i, p = p->Next(masters))
        if (p->IsMove()) ++moves;
    return moves;
}

// --- Renumbering contour operations -------------------------------------------------------
namespace {

void ReplaceNodes(CGlyph& glyph, int32_t first, int32_t count, const COutline& with)
{
    glyph.DeleteNodes(first, count);
    if (with.NodeCount() > 0 && glyph.InsertNodesFrom(with, first, 0, with.NodeCount()) != with.NodeCount())
        ThrowGeomError(GEOM_ERR_NO_MEMORY);
}

} // namespace

int32_t SetContourStart(CGlyph& glyph, int32_t n)
{
    if (n < 0 || n >= glyph.NodeCount()) return 0;
    const int32_t masters = glyph.MasterCount();
    const OutlineNode* start = glyph.NodeAt(n);
    if (start->Type() == NODE_QOFFCURVE) return 0;
    const int32_t first = glyph.ContourStart(n), last = glyph.ContourEnd(n);
    if (n == first) return 0;

    glyph.DeleteTrueTypeData();
    if (glyph.Hints()) {
        glyph.Hints()->ClearReplacement();
        glyph.Hints()->SaveLinks(glyph);
    }
    ContourBuilder b(masters);
    b.AddAt(NODE_MOVE, glyph.NodeAt(n));
    for (int32_t i = n + 1; i <= last; ++i) b.Copy(glyph.NodeAt(i));
    // The old start is reached by an explicit line unless the contour
    // already ends there.
    if (!SamePosition(glyph.NodeAt(last), glyph.NodeAt(first), masters)) b.AddAt(NODE_LINE, glyph.NodeAt(first));
    // A curve ending at the new start stays the contour's last segment;
    // otherwise the implicit closing line takes the place of node n's line.
    const int32_t end = glyph.NodeAt(n)->Type() == NODE_CURVE ? n : n - 1;
    for (int32_t i = first + 1; i <= end; ++i) b.Copy(glyph.NodeAt(i));

    ReplaceNodes(glyph, first, last - first + 1, b.outline);
    if (glyph.Hints()) glyph.Hints()->RestoreLinks(glyph);
    return 1;
}

int32_t MoveContour(CGlyph& glyph, int32_t n, int32_t target)
{
    if (n < 0 || n >= glyph.NodeCount()) return 0;
    const int32_t c = glyph.ContourStart(n);
    int32_t d = -1;
    if (target >= 0) {
        d = NodeOfContour(glyph, target);
        // There is no such contour to move before or after.
        if (d < 0 || d == c) return 0;
    }
    const int32_t e = glyph.ContourEnd(n);
    glyph.DeleteTrueTypeData();
    if (glyph.Hints()) glyph.Hints()->SaveLinks(glyph);

    COutline contour(glyph.MasterCount());
    if (contour.AppendNodesFrom(glyph, c, e - c + 1) != e - c + 1) ThrowGeomError(GEOM_ERR_NO_MEMORY);
    glyph.DeleteNodes(c, e - c + 1);
    int32_t at = glyph.NodeCount();
    if (target >= 0) {
        // A target after the contour has moved down by the contour's length;
        // the contour then goes after it, else before it.
        at = d > c ? glyph.ContourEnd(d - (e - c + 1)) + 1 : d;
    }
    if (glyph.InsertNodesFrom(contour, at, 0, contour.NodeCount()) != contour.NodeCount())
        ThrowGeomError(GEOM_ERR_NO_MEMORY);
    if (glyph.Hints()) glyph.Hints()->RestoreLinks(glyph);
    return 1;
}

void ReverseContour(CGlyph& glyph, int32_t n)
{
    if (n < 0 || n >= glyph.NodeCount()) return;
    const int32_t masters = glyph.MasterCount();
    const int32_t first = glyph.ContourStart(n), last = glyph.ContourEnd(n);
    glyph.DeleteTrueTypeData();
    if (glyph.Hints()) glyph.Hints()->SaveLinks(glyph);

    // Every built node stands at the position of an old node and takes that
    // node's selection and connection marks with it; its kind is that of
    // the segment it now starts.
    auto marksOf = [](const OutlineNode* node) { return static_cast<uint16_t>(node->header & kNodePositionMarks); };
    auto withMarks = [](uint16_t header, uint16_t marks) {
        return static_cast<uint16_t>((header & ~kNodePositionMarks) | marks);
    };

    ContourBuilder b(masters);
    const OutlineNode* firstNode = glyph.NodeAt(first);
    const OutlineNode* lastNode = glyph.NodeAt(last);
    const OutlineNode* s;
    if (lastNode->Type() == NODE_QOFFCURVE) {
        // The contour closes through its start with a quadratic run: the
        // start stays, and the run's last off-curve point comes next.
        b.AddAt(withMarks(NODE_MOVE, marksOf(firstNode)), firstNode);
        b.Copy(lastNode);
        s = firstNode;
    } else {
        b.AddAt(withMarks(NODE_MOVE, marksOf(lastNode)), lastNode);
        s = lastNode;
    }
    for (int32_t i = last; i > first; --i) {
        const OutlineNode* node = glyph.NodeAt(i);
        const OutlineNode* previous = glyph.NodeAt(i - 1);
        uint16_t header = node->header;
        bool add = true;
        switch (previous->Type()) {
            case NODE_LINE:
            case NODE_CURVE:
                if (node->Type() == NODE_QOFFCURVE) header = NODE_LINE;
                break;
            case NODE_QOFFCURVE:
                header = previous->header;
                break;
            case NODE_MOVE:
                if (node->Type() == NODE_QOFFCURVE) {
                    if (SamePosition(s, previous, masters))
                        add = false;
                    else
                        header = NODE_LINE;
                }
                break;
            default:
                break;
        }
        if (!add) continue;
        OutlineNode* built = b.AddAt(withMarks(header, marksOf(previous)), previous);
        if ((header & NODE_TYPE_MASK) == NODE_CURVE && node->Type() == NODE_CURVE) {
            for (int32_t k = 0; k < masters; ++k) {
                built->Point(1, k, masters) = node->Point(2, k, masters);
                built->Point(2, k, masters) = node->Point(1, k, masters);
            }
        }
    }
    ReplaceNodes(glyph, first, last - first + 1, b.outline);
    if (glyph.Hints()) glyph.Hints()->RestoreLinks(glyph);
}

void DeleteContour(CGlyph& glyph, int32_t n, GlyphEditState* edit)
{
    if (n < 0 || n >= glyph.NodeCount()) return;
    const int32_t first = glyph.ContourStart(n), last = glyph.ContourEnd(n);
    if (glyph.Hints()) glyph.Hints()->ClearReplacement();
    FixLinksForDelete(glyph, nullptr, first, last - first + 1, edit);
    glyph.DeleteNodes(first, last - first + 1);
}

void ShiftLinksForInsert(CGlyph& glyph, CMasterContext* /*context*/, int32_t position, int32_t count)
{
    if (!glyph.Hints()) return;
    glyph.DeleteTrueTypeData();
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        if (CDynArray<HintLink>* links = glyph.Hints()->Links(axis))
            for (int32_t i = 0; i < links->Count(); ++i) links->Get(i).ShiftForInsert(position, count);
    }
}

void FixLinksForDelete(CGlyph& glyph, CMasterContext* context, int32_t position, int32_t count, GlyphEditState* edit)
{
    // The active node follows its node; one inside the removed run (other
    // than the first) is no longer there.
    if (edit && edit->activeNode > position) {
        if (static_cast<int64_t>(edit->activeNode) >= static_cast<int64_t>(position) + count)
            edit->activeNode -= count;
        else
            edit->ResetActiveNode();
    }
    if (!glyph.Hints()) return;
    glyph.DeleteTrueTypeData();
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        CDynArray<HintLink>* links = glyph.Hints()->Links(axis);
        if (!links) continue;
        int32_t i = 0;
        while (i < links->Count()) {
            if (!links->Get(i).FixForDelete(position, count)) {
                ++i;
                continue;
            }
            // The link loses a node: it stays as its band.
            HintPair row[kMaxMasters];
            if (context && links->Get(i).ToHintRow(glyph, row, axis)) {
                HintPair pair;
                if (context->PairForContext(pair, row, glyph.MasterCount()))
                    context->AddHintBandBounds(pair.position, pair.width, axis);
            }
            glyph.Hints()->ConvertLinkToHint(glyph, i, axis);
        }
        if (links->Count() == 0) glyph.Hints()->DeleteLinks(axis);
    }
}

// --- Copying the selection -----------------------------------------------------------

std::unique_ptr<COutline> CopySelection(const CGlyph& glyph)
{
    if (glyph.NodeCount() == 0 || !glyph.HasSelectedNodes()) return nullptr;
    const int32_t masters = glyph.MasterCount();
    ContourBuilder b(masters);
    bool previousSelected = false;
    const OutlineNode* node = glyph.NodeAt(0);
    for (int32_t i = 0; i < glyph.NodeCount(); ++i, node = node->Next(masters)) {
        const bool selected = node->IsSelected();
        if (selected) {
            if (previousSelected) {
                OutlineNode* copy = b.Copy(node);
                copy->header = static_cast<uint16_t>(copy->header & ~NODE_SELECTED);
            } else {
                b.AddAt(NODE_MOVE, node);
            }
        }
        previousSelected = selected;
    }
    return std::make_unique<COutline>(std::move(b.outline));
}

}  // namespace morvane
