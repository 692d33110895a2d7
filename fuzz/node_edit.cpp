// Node editing and node drags on an outline read from arbitrary bytes. The
// input is a count of operations (first byte, at most 24), four bytes per
// operation, then the outline's stored form. The glyph gets a few hint links
// first; after every operation the links and the active node must still name
// nodes of the glyph.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "geometry/editstate.h"
#include "geometry/nodedrag.h"
#include "geometry/nodeedit.h"
#include "model/bytestream.h"
#include "model/glyph.h"
#include "model/hintset.h"
#include "model/viewflags.h"
#include "model/viewmapping.h"

using namespace morvane;

namespace {

// Holds after every operation: the active node is -1 or a real index, a link's first end is a real
// node, and its second end may also be -1 or -2. With no nodes left, only an active node of -1 and
// empty link lists pass.
void Check(const CGlyph& g, const GlyphEditState& edit)
{
    const int32_t count = g.NodeCount();
    if (edit.activeNode < -1 || edit.activeNode >= count) std::abort();
    const CHintSet* hints = g.Hints();
    if (!hints) return;
    for (int32_t axis : {HINT_AXIS_H, HINT_AXIS_V}) {
        const CDynArray<HintLink>* links = hints->Links(axis);
        for (int32_t i = 0; links && i < links->Count(); ++i) {
            const HintLink& link = links->Get(i);
            if (link.first < 0 || link.first >= count || link.second < -2 || link.second >= count) std::abort();
        }
    }
    // A depth other than zero means an operation saved the links without taking that save back.
    if (hints->SaveDepth() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GlyphEditState edit;
    if (size < 1 || size > (1 << 14)) return 0;
    const size_t ops = data[0] % 25;
    // Makes the subtraction below safe from wrapping. A first byte of 30 gives 5 operations, so at
    // least 21 bytes are needed; with exactly 21 the outline stream is empty.
    if (size < 1 + 4 * ops) return 0;
    const uint8_t* op = data + 1;
    CByteStream in;
    in.AttachReadOnly(data + 1 + 4 * ops, static_cast<int32_t>(size - 1 - 4 * ops));
    COutline read;
    if (!read.ReadFromStream(in) || read.NodeCount() > 2000) return 0;
    CGlyph g(read.MasterCount());
    g.CopyNodes(read);
    const int32_t start = g.NodeCount();
    // With 10 nodes the links are 0 to 9 on one axis, and 5 to -1 and 9 to 3 on the other, so
    // deletions near the start, middle and end all meet a link. An outline of one node or none
    // gets no links.
    if (start > 1) {
        CHintSet& hints = g.EnsureHints();
        hints.EnsureLinks(HINT_AXIS_H).AppendValue(HintLink{0, start - 1});
        hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{start / 2, -1});
        hints.EnsureLinks(HINT_AXIS_V).AppendValue(HintLink{start - 1, start / 3});
    }
    CMasterContext context;
    context.masterIndex = read.MasterCount() - 1;
    context.viewFlags = VIEW_CONTROL_VECTORS | VIEW_GRID | VIEW_HINTS | VIEW_GUIDES | VIEW_JOIN_START;
    context.snapFlags = 0x0B;
    context.gridX = context.gridY = 50;
    std::vector<IntPoint> points;
    std::vector<int32_t> sizes;
    for (size_t i = 0; i < ops; ++i, op += 4) {
        const int32_t count = g.NodeCount();
        // The count is read afresh for each operation because the previous one may have added or
        // removed nodes. With 10 nodes the index runs from 0 to 10; in an empty glyph, 0 and 1 are
        // both out of range.
        const int32_t node = count > 0 ? op[1] % (count + 1) : op[1] % 2;  // sometimes one past the end
        const int32_t part = op[2] % 4;
        const double t = op[3] / 255.0;
        switch (op[0] % 16) {
        case 0:
            InsertNodeOnSegment(g, context, node, t, part);
            break;
        case 1:
            DeleteNode(g, context, node, part, &edit);
            break;
        case 2:
            DeleteNodesInRect(g, context, IntRect{op[1] * 8 - 500, op[2] * 8 - 500, op[3] * 8, op[3] * 8}, &edit);
            break;
        case 3:
            // The index may equal the count, so it is tested before the node is touched. The flag
            // is toggled, so a selection can build up over several operations until an odd third
            // byte deletes it.
            if (count > 0 && node < count) g.NodeAt(node)->header ^= NODE_SELECTED;
            if (op[2] & 1) DeleteSelection(g, &edit);
            break;
        case 4:
            CurveToLine(g, context, node);
            break;
        case 5:
            LineToCurve(g, context, node);
            break;
        case 6:
            SetArcHandles(g, context, node);
            break;
        case 7:
            CycleNodeConnection(g, context, node);
            break;
        case 8:
            ConvertQuadRunToCubic(g, context, node, &edit);
            break;
        case 9:
            FlattenToPolygon(g, context, points, sizes, nullptr);
            break;
        case 10:
            // Conversion is skipped from 300 nodes up, so repeated conversions stop once the
            // outline has reached that size.
            if (count < 300) {
                (op[2] & 1) ? ConvertToQuadratic(g) : ConvertToCubic(g);
                // A rebuilt outline has no active node: the view resets it.
                edit.ResetActiveNode();
            }
            break;
        case 11:
        case 12:
            // A parameter of 0 is replaced by 1. The drag target spans -12000 to 12735 in x and
            // -16000 to 17405 in y, which fits 16 bits.
            BeginNodeDrag(g, edit, context, node, part, t == 0.0 ? 1.0 : t);
            DragNodes(g, edit, context,
                      ShortPoint(static_cast<int16_t>(op[2] * 97 - 12000), static_cast<int16_t>(op[3] * 131 - 16000)));
            break;
        case 13: {
            const HintPair from(static_cast<int16_t>(op[1] * 3), 0);
            const HintPair to(static_cast<int16_t>(op[2] * 3), static_cast<int16_t>(op[3] * 50));
            MoveNodesWithLine(g, context, from, to, 1 + (op[1] & 1), 60, true);
            break;
        }
        case 14:
            SnapToGuides(g, context, op[1] % 8);
            break;
        // Only the value 15 arrives here. The remainder wraps the index that is one past the end:
        // with 10 nodes, 10 becomes 0. Stored unwrapped, it would fail the check below.
        default: edit.activeNode = count > 0 ? node % count : -1; break;
        }
        // Checking inside the loop makes a broken index stop the run at the operation that left
        // it, before a later one can hide it.
        Check(g, edit);
    }
    return 0;
}
