/*
 * Exercises COutline, a packed buffer of variable-length nodes, through its stored form, its
 * editing calls and long random edits. A node is a 16-bit header followed by its points, with one
 * x, y pair per master for a point, so a one-master line takes 6 bytes and a one-master curve 14.
 * Stream tests write with Written, read back through an ExactStream and compare raw node bytes.
 * Editing tests look at return values together with the Error state and the index of node offsets.
 * The random tests repeat their edits on OutlineModel, a plain list of byte vectors, and compare
 * as they go.
 */
#include "model/outline.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/errors.h"
#include "outline_helpers.h"

namespace morvane {
namespace {

using testing::AddNode;
using testing::ExactStream;
using testing::NodeBytes;
using testing::Written;

// --- Stored form ------------------------------------------------------------

TEST(OutlineStream, WritesTheMoveLineExample)
{
    // The three leading numbers are the master count, the bytes in use (two nodes of 6) and the
    // node count. A small number is stored as one byte, value plus 139, so 12 becomes 0x97. The
    // line stores its distance from the move: 15 - 10 = 5 and 20 - 20 = 0.
    COutline o;
    AddNode(o, NODE_MOVE, {{10, 20}});
    AddNode(o, NODE_LINE, {{15, 20}});
    // Numbers 1, 12, 2, byte 00, numbers 10, 20, byte 01, numbers 5, 0.
    EXPECT_EQ(Written(o), (std::vector<uint8_t>{0x8C, 0x97, 0x8D, 0x00, 0x95, 0x9F, 0x01, 0x90, 0x8B}));
}

TEST(OutlineStream, DeltasRunOnPerMasterAcrossContoursAndCurvesWriteThreePoints)
{
    COutline o(2);
    // Points are listed point by point and, inside a point, master by master, so (1, 2) belongs to
    // master 0 and (10, 20) to master 1.
    AddNode(o, NODE_MOVE | NODE_SELECTED | 0xC000, {{1, 2}, {10, 20}});
    AddNode(o, NODE_CURVE | NODE_FIXED, {{3, 2}, {30, 20}, {4, 5}, {40, 50}, {6, 7}, {60, 70}});
    AddNode(o, NODE_MOVE | NODE_SMOOTH, {{0, 0}, {100, 100}});
    std::vector<uint8_t> expected = testing::Numbers({2, o.Used(), 3});
    auto put = [&](std::initializer_list<int32_t> v) {
        auto b = testing::Numbers(v);
        expected.insert(expected.end(), b.begin(), b.end());
    };
    expected.push_back(0xC0);  // connection bits 12-15 of the header, kind code 0
    put({1, 2, 10, 20});
    // The low four bits are kind code 3 for the curve, the high four are header bits 12-15, of
    // which NODE_FIXED sets 12 and 13.
    expected.push_back(0x33);
    // Each master has its own running position. Master 0 goes from (1, 2) to (3, 2), stored as 2,
    // 0, and master 1 from (10, 20) to (30, 20), stored as 20, 0. The second point is measured
    // from the first, not from the start of the node.
    put({2, 0, 20, 0, 1, 3, 10, 30, 2, 2, 20, 20});
    expected.push_back(0x10);
    // A new contour does not reset the running positions: (0, 0) in master 0 is measured from the
    // curve's last point (6, 7), and (100, 100) in master 1 from (60, 70).
    put({-6, -7, 40, 30});
    EXPECT_EQ(Written(o), expected);

    // Reading keeps connection bits 12-13 only; selection is lost.
    auto bytes = Written(o);
    ExactStream in(bytes);
    COutline back;
    ASSERT_EQ(back.ReadFromStream(in.stream), 1);
    ASSERT_EQ(back.NodeCount(), 3);
    EXPECT_EQ(back.MasterCount(), 2);
    EXPECT_EQ(back.NodeAt(0)->header, NODE_MOVE);
    EXPECT_EQ(back.NodeAt(1)->header, NODE_CURVE | NODE_FIXED);
    EXPECT_EQ(back.NodeAt(2)->header, NODE_MOVE | NODE_SMOOTH);
    // Clears the bits of the source that a read does not bring back, so the rest can be compared
    // byte for byte.
    o.NodeAt(0)->header = NODE_MOVE;
    EXPECT_EQ(NodeBytes(back), NodeBytes(o));
    EXPECT_EQ(back.Capacity(), back.Used());
}

TEST(OutlineStream, KindBytesGiveHeaders)
{
    // The low four bits of the kind byte choose the basic header and bits 4-5 become header bits
    // 12-13. For 0x34, code 4 gives 0x0041 and the 3 adds 0x3000.
    struct Case {
        uint8_t kind;
        uint16_t header;
    } cases[] = {
        {0x10, 0x1011}, {0x02, 0x0000}, {0x05, 0x0051}, {0x34, 0x3041},
        {0xC1, 0x0001}, {0x23, 0x2023}, {0x00, 0x0011},
    };
    for (auto c : cases) {
        // The low four bits of a header are its point count. Code 2 has header 0, hence no points
        // and a size of 2 bytes; code 3 has three points and takes 14.
        const int32_t points = c.header & 0x0F;
        std::vector<uint8_t> bytes = testing::Numbers({1, 2 + points * 4, 1});
        bytes.push_back(c.kind);
        for (int32_t j = 0; j < points; ++j) {
            auto b = testing::Numbers({7 + j, -3});
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
        ExactStream in(bytes);
        COutline o;
        ASSERT_EQ(o.ReadFromStream(in.stream), 1) << int(c.kind);
        EXPECT_EQ(o.NodeAt(0)->header, c.header) << int(c.kind);
        if (points) {
            // Deltas add up from point to point: three points store x steps 7, 8 and 9 and y steps
            // of -3, so the last one lies at (24, -9).
            const ShortPoint last(static_cast<int16_t>(7 * points + (points - 1) * points / 2),
                                  static_cast<int16_t>(-3 * points));
            EXPECT_EQ(o.NodeAt(0)->Point(points - 1, 0, 1), last);
        }
        // Nodes of kind codes 2 and 5 write back as they were read; bits 6-7
        // of the kind byte are gone.
        bytes[3] &= 0x3F;
        // Index 3 is the kind byte only because each of the three numbers before it fits in one
        // byte; a larger byte count in a new case would move it.
        EXPECT_EQ(Written(o), bytes) << int(c.kind);
    }
}

TEST(OutlineStream, CoordinatesWrapAtSixteenBits)
{
    COutline o;
    AddNode(o, NODE_MOVE, {{-32768, 32767}});
    // The step from the first node is 65535 on x and -65535 on y, more than a signed 16-bit value
    // can hold, yet both points have to come back exactly.
    AddNode(o, NODE_LINE, {{32767, -32768}});
    auto bytes = Written(o);
    ExactStream in(bytes);
    COutline back;
    ASSERT_EQ(back.ReadFromStream(in.stream), 1);
    EXPECT_EQ(NodeBytes(back), NodeBytes(o));

    // A delta beyond 16 bits wraps.
    auto wrap = testing::Numbers({1, 6, 1});
    wrap.push_back(0x00);
    auto d = testing::Numbers({70000, -70000});
    wrap.insert(wrap.end(), d.begin(), d.end());
    ExactStream w(wrap);
    ASSERT_EQ(back.ReadFromStream(w.stream), 1);
    // Only the low 16 bits of the position are kept, which turns 70000 into 4464 and -70000 into
    // -4464.
    EXPECT_EQ(back.NodeAt(0)->Point(0, 0, 1), ShortPoint(70000 - 65536, -70000 + 65536));
}

TEST(OutlineStream, RefusesMalformedStreamsWithoutTouchingTheOutline)
{
    // Joins encoded numbers and raw bytes. As 0x8B is the number 0, the tail 00 8B 8B is a
    // complete move to (0, 0), which takes 6 bytes in memory.
    auto stream = [](std::initializer_list<int32_t> head, std::initializer_list<uint8_t> rest) {
        auto b = testing::Numbers(head);
        b.insert(b.end(), rest);
        return b;
    };
    std::vector<std::vector<uint8_t>> bad = {
        stream({0, 0, 0}, {}),                              // no masters
        stream({17, 0, 0}, {}),                             // 17 masters
        stream({-1, 0, 0}, {}),
        stream({1, -6, 1}, {0x00, 0x8B, 0x8B}),             // negative byte count
        stream({1, 6, -1}, {0x00, 0x8B, 0x8B}),             // negative node count
        stream({1, 4, 1}, {0x00, 0x8B, 0x8B}),              // byte count too small for the node
        stream({1, 8, 1}, {0x00, 0x8B, 0x8B}),              // byte count larger than the nodes
        stream({1, 6, 2}, {0x00, 0x8B, 0x8B}),              // a node missing
        stream({1, 2000000000, 1}, {0x00, 0x8B, 0x8B}),     // a byte count the stream cannot hold
        stream({1, 6, 1}, {0x00, 0x8B}),                    // cut short inside a point
        stream({1, 6, 1}, {}),                              // cut short before the kind byte
        stream({1, 6}, {}),
        stream({1}, {}),
        {},
        {0xFF, 0x00},                                       // a number cut short
    };
    // Kind codes end at 5. The rest of these streams is well formed, so the code alone causes the
    // refusal.
    for (uint8_t code = 6; code <= 15; ++code) bad.push_back(stream({1, 6, 1}, {code, 0x8B, 0x8B}));

    COutline o;
    AddNode(o, NODE_MOVE, {{1, 1}});
    // Has to follow AddNode, since an empty outline gets no index. The loop below then shows that
    // a refused read leaves the index on as well as the nodes in place.
    o.BuildIndex();
    const auto before = NodeBytes(o);
    for (size_t i = 0; i < bad.size(); ++i) {
        ExactStream in(bad[i]);
        EXPECT_EQ(o.ReadFromStream(in.stream), 0) << i;
        EXPECT_EQ(NodeBytes(o), before) << i;
        EXPECT_EQ(o.NodeCount(), 1) << i;
        EXPECT_TRUE(o.IndexEnabled()) << i;
    }

    // Every prefix of a good stream is refused.
    COutline good(3);
    AddNode(good, NODE_MOVE, {{1, 2}, {3, 4}, {500, 600}});
    AddNode(good, NODE_CURVE, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {1700, -1800}});
    const auto full = Written(good);
    // The head states how many nodes and bytes follow, so no shorter piece can pass for a smaller
    // outline.
    for (size_t n = 0; n < full.size(); ++n) {
        ExactStream in(std::vector<uint8_t>(full.begin(), full.begin() + n));
        EXPECT_EQ(o.ReadFromStream(in.stream), 0) << n;
    }
    ExactStream in(full);
    ASSERT_EQ(o.ReadFromStream(in.stream), 1);
    EXPECT_EQ(NodeBytes(o), NodeBytes(good));
    // The index of the outline read into is rebuilt for the new nodes.
    ASSERT_TRUE(o.IndexEnabled());
    // Offsets count 16-bit words. The move in front of node 1 has one header word and two
    // coordinates for each of 3 masters, 7 words or 14 bytes.
    EXPECT_EQ(o.NodeOffsetIndex().Get(1), 1u + 3 * 2);
}

TEST(OutlineStream, WriterRefusesHeadersWithoutAKindCode)
{
    COutline o;
    AddNode(o, NODE_MOVE, {{1, 1}});
    AddNode(o, 0x0021, {{2, 2}});  // kind 2 with a point: no code stands for it
    CByteStream s;
    s.SetGrowable(true);
    EXPECT_EQ(o.WriteToStream(s), 0);
    // The first node could be written on its own, yet the position is still 0: a refusal leaves no
    // partial outline behind.
    EXPECT_EQ(s.Tell(), 0);
}

// --- Node access and editing --------------------------------------------------

TEST(Outline, NodeAtEdgeCases)
{
    COutline o;
    // Node 0 of an empty outline is null without an error, while a higher number sets
    // OUTLINE_ERR_NO_DATA. A caller that looks only at Error cannot tell the first case from
    // success.
    EXPECT_EQ(o.NodeAt(0), nullptr);
    EXPECT_EQ(o.Error(), OUTLINE_OK);
    EXPECT_EQ(o.NodeAt(1), nullptr);
    EXPECT_EQ(o.Error(), OUTLINE_ERR_NO_DATA);

    AddNode(o, NODE_MOVE, {{0, 0}});
    AddNode(o, NODE_CURVE, {{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(o.Used(), 6 + 14);
    // Once there are nodes, a number past the end gives OUTLINE_ERR_RANGE, but -1 is taken as node
    // 0.
    EXPECT_EQ(o.NodeAt(2), nullptr);
    EXPECT_EQ(o.Error(), OUTLINE_ERR_RANGE);
    EXPECT_EQ(o.NodeAt(-1), o.NodeAt(0));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(o.NodeAt(1)), o.Buffer() + 6);

    // An earlier failure does not stop the next operation.
    EXPECT_NE(AddNode(o, NODE_LINE, {{4, 4}}), nullptr);
    EXPECT_EQ(o.Error(), OUTLINE_OK);
    EXPECT_EQ(o.NodeCount(), 3);
}

TEST(Outline, InsertDeleteAndIndexEdgeCases)
{
    COutline o;
    o.BuildIndex();  // empty: stays off
    EXPECT_FALSE(o.IndexEnabled());
    // Adding a node does not switch on the index that BuildIndex declined to make; it has to be
    // called again once nodes exist.
    AddNode(o, NODE_MOVE, {{1, 1}});
    EXPECT_FALSE(o.IndexEnabled());

    NodeBuffer b;
    b.Set(NODE_LINE, 1)->Points()[0] = ShortPoint(9, 9);
    ASSERT_NE(o.InsertNode(b.Node(), 5), nullptr);  // past the end: appended
    EXPECT_EQ(o.NodeAt(1)->Point(0, 0, 1), ShortPoint(9, 9));
    // Only a position past the end is moved to the end. A negative one is refused, and DeleteNode
    // refuses it too.
    EXPECT_EQ(o.InsertNode(b.Node(), -1), nullptr);
    EXPECT_EQ(o.Error(), OUTLINE_ERR_RANGE);
    EXPECT_EQ(o.DeleteNode(-1), 0);
    EXPECT_EQ(o.NodeCount(), 2);

    ASSERT_EQ(o.DeleteNode(1), 1);
    ASSERT_EQ(o.DeleteNode(0), 1);  // the last node: the buffer goes
    EXPECT_EQ(o.Capacity(), 0);
    EXPECT_EQ(o.Buffer(), nullptr);
    EXPECT_EQ(o.DeleteNode(0), 0);
    EXPECT_EQ(o.Error(), OUTLINE_ERR_NO_DATA);
}

TEST(Outline, NodesFromOwnBufferAreCopiedSafely)
{
    COutline o(16);
    NodeBuffer b;
    OutlineNode* n = b.Set(NODE_CURVE, 16);
    // Three points in 16 masters make 48 pairs, so the node takes 2 + 48 * 4 = 194 bytes. The
    // pairs all differ, so a copy taken from a shifted place would show.
    for (int i = 0; i < 48; ++i) n->Points()[i] = ShortPoint(static_cast<int16_t>(i), static_cast<int16_t>(-i));
    o.AppendNode(n);
    const auto curve = NodeBytes(o);
    // Each of these would read a node that the growth or the move shifts.
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(o.AppendNode(o.NodeAt(0)), nullptr);
        // The argument points into the buffer being changed. Opening a gap at 0 pushes the last
        // node, the one to be copied, up by 194 bytes, so its bytes cannot simply be read from the
        // old address afterwards.
        ASSERT_NE(o.InsertNode(o.NodeAt(o.NodeCount() - 1), 0), nullptr);
    }
    ASSERT_EQ(o.NodeCount(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(o.NodeAt(i)), reinterpret_cast<const uint8_t*>(o.NodeAt(i)) + 194), curve);
}

TEST(Outline, BlockOperationsCountTheNodesMoved)
{
    COutline src;
    for (int i = 0; i < 5; ++i) AddNode(src, NODE_LINE, {{static_cast<int16_t>(i), 0}});
    COutline o;
    o.BuildIndex();
    EXPECT_EQ(o.AppendNodesFrom(src, 3, 10), 2);  // only nodes 3 and 4 exist
    EXPECT_EQ(o.NodeCount(), 2);
    EXPECT_EQ(o.Used(), 12);
    // The arguments after the source are the target position, the first source node and the count.
    // Three nodes are asked for from node 4 on, but src ends there, so one is copied; its x is 4
    // because each node of src carries its own number.
    EXPECT_EQ(o.InsertNodesFrom(src, 1, 4, 3), 1);
    EXPECT_EQ(o.NodeCount(), 3);
    EXPECT_EQ(o.NodeAt(1)->Point(0, 0, 1).x, 4);
    // A first node past the end of the source is an error, unlike a count that is too large, which
    // is cut to what exists.
    EXPECT_EQ(o.AppendNodesFrom(src, 5, 1), 0);
    EXPECT_EQ(o.Error(), OUTLINE_ERR_RANGE);
    EXPECT_EQ(o.DeleteNodes(1, 50), 2);
    EXPECT_EQ(o.NodeCount(), 1);
    EXPECT_EQ(o.Used(), 6);

    // Node sizes depend on the master count: a line takes 6 bytes in src but would take 10 here,
    // so the copy is refused and nothing is added.
    COutline two(2);
    EXPECT_EQ(two.AppendNodesFrom(src, 0, 1), 0);
    EXPECT_EQ(two.Error(), OUTLINE_ERR_MASTER_COUNT);
    EXPECT_EQ(two.NodeCount(), 0);
}

TEST(Outline, ContoursAndQueries)
{
    COutline o;
    AddNode(o, NODE_LINE, {{0, 0}});
    EXPECT_EQ(o.ContourStart(0), 0);  // no NODE_MOVE at all
    o.Clear();
    // Gives two contours, nodes 0-3 and 4-7, each opened by its NODE_MOVE.
    for (int c = 0; c < 2; ++c) {
        AddNode(o, NODE_MOVE, {{0, 0}});
        AddNode(o, NODE_LINE, {{1, 0}});
        AddNode(o, NODE_CURVE, {{2, 2}, {3, 3}, {4, 4}});
        AddNode(o, NODE_QOFFCURVE, {{5, 5}});
    }
    // The same questions are asked without and then with the index, as both ways have to agree. A
    // move is the start of its own contour, and a contour ends before the next move or at the last
    // node.
    for (bool indexed : {false, true}) {
        if (indexed) o.BuildIndex();
        EXPECT_EQ(o.ContourStart(2), 0);
        EXPECT_EQ(o.ContourStart(6), 4);
        EXPECT_EQ(o.ContourStart(4), 4);
        EXPECT_EQ(o.ContourEnd(1), 3);
        EXPECT_EQ(o.ContourEnd(4), 7);
        EXPECT_EQ(o.ContourEnd(7), 7);
        EXPECT_EQ(o.InDifferentContours(1, 5), 1);
        EXPECT_EQ(o.InDifferentContours(4, 7), 0);
    }
    EXPECT_EQ(o.HasCurveNodes(), 1);
    EXPECT_EQ(o.HasQuadraticNodes(), 1);
    o.DeleteNode(3);
    // The first deletion shifted the second NODE_QOFFCURVE from 7 to 6.
    o.DeleteNode(6);
    EXPECT_EQ(o.HasQuadraticNodes(), 0);

    EXPECT_EQ(o.HasSelectedNodes(), 0);
    o.NodeAt(2)->header |= NODE_SELECTED;
    EXPECT_EQ(o.CountSelectedNodes(), 1);
    EXPECT_EQ(o.HasUnselectedNodes(), 1);
    o.SelectAllNodes();
    EXPECT_EQ(o.HasUnselectedNodes(), 0);
    EXPECT_EQ(o.CountSelectedNodes(), 6);
    o.DeselectAllNodes();
    EXPECT_EQ(o.CountSelectedNodes(), 0);
    // The header is back to its plain value, so selecting and deselecting change no other bits.
    EXPECT_EQ(o.NodeAt(2)->header, NODE_CURVE);
}

TEST(Outline, BoundsOffsetsAndMasterCopies)
{
    COutline o(2);
    ShortBox box;
    o.GetPointBounds(box, 0);
    EXPECT_TRUE(box.IsEmpty());
    AddNode(o, NODE_MOVE, {{10, 20}, {100, 200}});
    AddNode(o, NODE_CURVE, {{-5, 7}, {50, 70}, {3, 40}, {30, 400}, {32767, -1}, {1, 1}});
    o.GetPointBounds(box, 0);
    // Only master 0 counts: (10, 20), (-5, 7), (3, 40) and (32767, -1). The box lists the two
    // minima before the two maxima. Asking for master 2, which does not exist here, gives an empty
    // box.
    EXPECT_EQ(box, (ShortBox{-5, -1, 32767, 40}));
    o.GetPointBounds(box, 2);
    EXPECT_TRUE(box.IsEmpty());

    o.OffsetNodes(-1, ShortPoint(1, -1), 1, -1);  // every master, node 1 to the last
    EXPECT_EQ(o.NodeAt(0)->Point(0, 0, 2), ShortPoint(10, 20));
    EXPECT_EQ(o.NodeAt(1)->Point(0, 1, 2), ShortPoint(51, 69));
    EXPECT_EQ(o.NodeAt(1)->Point(2, 0, 2), ShortPoint(-32768, -2));  // 16-bit wrap
    // First and last node are both 0 and only master 1 is named, so (100, 200) becomes (105, 205)
    // while master 0 stays.
    o.OffsetNodes(1, ShortPoint(5, 5), 0, 0);
    EXPECT_EQ(o.NodeAt(0)->Point(0, 0, 2), ShortPoint(10, 20));
    EXPECT_EQ(o.NodeAt(0)->Point(0, 1, 2), ShortPoint(105, 205));

    o.CopyMasterToAll(1);
    // Master 1 had (1, 1) here, moved by (1, -1) to (2, 0), and this replaces the wrapped (-32768,
    // -2) of master 0.
    EXPECT_EQ(o.NodeAt(1)->Point(2, 0, 2), ShortPoint(2, 0));
    EXPECT_EQ(o.NodeAt(0)->Point(0, 0, 2), ShortPoint(105, 205));
}

TEST(Outline, CopyAdoptAndCompact)
{
    COutline a(2);
    AddNode(a, NODE_MOVE, {{1, 2}, {3, 4}});
    AddNode(a, NODE_LINE, {{5, 6}, {7, 8}});
    COutline b;
    b.BuildIndex();
    AddNode(b, NODE_MOVE, {{0, 0}});
    // The call on the empty outline had no effect; this one switches the index on, so CopyNodes
    // has one to keep up to date.
    b.BuildIndex();
    // Replaces the node in b and takes over the master count of a. The index is rebuilt for the
    // larger nodes: node 1 now starts at word 1 + 2 * 2 = 5.
    b.CopyNodes(a);
    EXPECT_EQ(b.MasterCount(), 2);
    EXPECT_EQ(NodeBytes(b), NodeBytes(a));
    EXPECT_TRUE(b.IndexEnabled());
    EXPECT_EQ(b.NodeOffsetIndex().Get(1), 5u);
    EXPECT_EQ(b.GrowthStep(), 40);  // kept from Init

    COutline c(2);
    // Leaves b without nodes or buffer. The index does not come along, although b had one.
    c.AdoptNodes(b);
    EXPECT_EQ(NodeBytes(c), NodeBytes(a));
    EXPECT_FALSE(c.IndexEnabled());
    EXPECT_EQ(b.NodeCount(), 0);
    EXPECT_EQ(b.Buffer(), nullptr);
    AddNode(b, NODE_MOVE, {{1, 1}, {1, 1}});  // still usable
    EXPECT_EQ(b.NodeCount(), 1);

    COutline d;
    for (int i = 0; i < 20; ++i) AddNode(d, NODE_LINE, {{1, 1}});
    EXPECT_EQ(d.Used(), 120);
    d.ReserveTotal(400);
    EXPECT_GE(d.Capacity(), 400);
    d.Compact(true);  // the spare room goes down to at most one growth step
    EXPECT_GE(d.Capacity(), d.Used());
    EXPECT_LE(d.Capacity() - d.Used(), d.GrowthStep());
    // Without spare room the capacity is exactly the 120 bytes in use. Deleting all nodes
    // afterwards releases the buffer.
    d.Compact(false);
    EXPECT_EQ(d.Capacity(), d.Used());
    EXPECT_EQ(d.NodeCount(), 20);
    EXPECT_EQ(d.NodeAt(19)->Point(0, 0, 1), ShortPoint(1, 1));
    d.DeleteNodes(0, 20);
    EXPECT_EQ(d.Capacity(), 0);
    EXPECT_EQ(d.NodeCount(), 0);
}

// An outline whose allocations can be made to fail.
class FailingOutline : public COutline {
public:
    using COutline::COutline;
    // Looked at on each ReallocBuffer call, so a test can fill the outline normally and switch the
    // failure on later.
    bool fail = false;

protected:
    // A failing call does not reach the base class, so the old block stays allocated and
    // unchanged, as after a failed realloc.
    void* ReallocBuffer(void* block, size_t bytes) override { return fail ? nullptr : COutline::ReallocBuffer(block, bytes); }
};

TEST(Outline, FailedGrowthKeepsTheNodes)
{
    FailingOutline o;
    o.BuildIndex();
    // One more node would need 42 bytes, so the next append has to reallocate and meets the
    // failure.
    for (int i = 0; i < 6; ++i) AddNode(o, NODE_LINE, {{static_cast<int16_t>(i), 0}});  // 36 of 40 bytes
    // The first call found no nodes. This one makes the index of 6 entries that the failures below
    // must leave as it is.
    o.BuildIndex();
    const auto before = NodeBytes(o);
    o.fail = true;
    NodeBuffer b;
    b.Set(NODE_LINE, 1);
    COutline other;
    AddNode(other, NODE_MOVE, {{1, 1}});

    EXPECT_EQ(o.AppendNode(b.Node()), nullptr);
    EXPECT_EQ(o.Error(), OUTLINE_ERR_NO_MEMORY);
    EXPECT_EQ(o.InsertNode(b.Node(), 0), nullptr);
    EXPECT_EQ(o.AppendNodesFrom(other, 0, 1), 0);
    EXPECT_EQ(o.InsertNodesFrom(other, 2, 0, 1), 0);
    EXPECT_EQ(o.Error(), OUTLINE_ERR_NO_MEMORY);
    COutline big;
    for (int i = 0; i < 10; ++i) AddNode(big, NODE_LINE, {{9, 9}});
    o.CopyNodes(big);
    EXPECT_EQ(o.Error(), OUTLINE_ERR_NO_MEMORY);
    // GrowBy reports the failure by throwing, while the editing calls above return null or 0 and
    // set OUTLINE_ERR_NO_MEMORY. Code that calls GrowBy directly needs a handler.
    try {
        o.GrowBy(100);
        ADD_FAILURE() << "GrowBy did not throw";
    } catch (const GeomError& e) {
        EXPECT_EQ(e.Code(), GEOM_ERR_NO_MEMORY);
    }
    EXPECT_EQ(NodeBytes(o), before);
    EXPECT_EQ(o.NodeCount(), 6);
    EXPECT_EQ(o.NodeOffsetIndex().Count(), 6);

    o.fail = false;
    EXPECT_NE(o.AppendNode(b.Node()), nullptr);
    EXPECT_EQ(o.Error(), OUTLINE_OK);
}

// --- Random edits against a plain model ---------------------------------------

class OutlineModel {
public:
    // Must equal the master count of the outline compared with, because the size of a node follows
    // from it.
    explicit OutlineModel(int32_t masters) : masters_(masters) {}

    std::vector<uint8_t> RandomNode(std::mt19937& rng) const
    {
        static const uint16_t types[] = {NODE_MOVE, NODE_LINE, NODE_CURVE, NODE_CURVE, NODE_QOFFCURVE};
        // The mask adds random connection bits 12-15 and bit 10 but leaves the low byte alone,
        // which holds the kind and the point count.
        uint16_t header = types[rng() % 5] | static_cast<uint16_t>(rng() & 0xF400);
        NodeBuffer b;
        OutlineNode* n = b.Set(header, masters_);
        for (int32_t i = 0; i < n->PointCount() * masters_; ++i)
            n->Points()[i] = ShortPoint(static_cast<int16_t>(rng()), static_cast<int16_t>(rng()));
        // Copies only the part of the buffer this node uses, such as 66 bytes for a line or 194
        // for a curve in 16 masters.
        return {b.bytes, b.bytes + n->SizeBytes(masters_)};
    }

    std::vector<std::vector<uint8_t>> nodes;

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> all;
        for (const auto& n : nodes) all.insert(all.end(), n.begin(), n.end());
        return all;
    }

private:
    int32_t masters_;
};

// The ASSERT macros leave only this function, so the caller has to test for a fatal failure
// itself. With allBytes false, the sizes, the index and one random node are still checked.
void CheckAgainstModel(const COutline& o, const OutlineModel& m, std::mt19937& rng, bool allBytes)
{
    ASSERT_EQ(o.NodeCount(), static_cast<int32_t>(m.nodes.size()));
    size_t used = 0;
    for (const auto& n : m.nodes) used += n.size();
    ASSERT_EQ(o.Used(), static_cast<int32_t>(used));
    if (allBytes) {
        ASSERT_EQ(NodeBytes(o), m.Bytes());
    }
    ASSERT_LE(o.Used(), o.Capacity());
    if (o.IndexEnabled()) {
        // The index equals one rebuilt from scratch.
        const CDynArray<uint32_t>& index = o.NodeOffsetIndex();
        ASSERT_EQ(index.Count(), o.NodeCount());
        uint32_t words = 0;
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            ASSERT_EQ(index.Get(static_cast<int32_t>(i)), words) << i;
            // A node has an even size, 2 plus 4 per point and master, so halving it to words loses
            // nothing.
            words += static_cast<uint32_t>(m.nodes[i].size() / 2);
        }
    }
    if (!m.nodes.empty()) {
        const int32_t n = static_cast<int32_t>(rng() % m.nodes.size());
        const uint8_t* p = reinterpret_cast<const uint8_t*>(o.NodeAt(n));
        ASSERT_EQ(std::vector<uint8_t>(p, p + m.nodes[n].size()), m.nodes[n]);
    }
}

// Makes each random edit on both the outline and the model, then compares them. Below growUntil
// nodes the odds favour adding, from there on deleting, so the outline climbs to about that size
// and stays near it.
void RandomEdits(int32_t masters, int32_t steps, int32_t growUntil, uint32_t seed)
{
    std::mt19937 rng(seed);
    COutline o(masters);
    OutlineModel m(masters);
    int32_t largest = 0;
    auto node = [&](const std::vector<uint8_t>& bytes) { return reinterpret_cast<const OutlineNode*>(bytes.data()); };
    for (int32_t step = 0; step < steps; ++step) {
        const int32_t count = static_cast<int32_t>(m.nodes.size());
        // Cumulative odds of append, insert, block copy, delete, block delete
        // and index rebuild; the rest drops the index.
        static const uint32_t growing[] = {40, 70, 85, 93, 98, 99};
        // The tables are running totals out of 100. While growing, 0-39 appends, 40-69 inserts and
        // 99 drops the index; in the steady table the two kinds of delete together take 47.
        static const uint32_t steady[] = {15, 35, 45, 70, 92, 96};
        const uint32_t* odds = count < growUntil ? growing : steady;
        const uint32_t op = rng() % 100;
        if (op < odds[0]) {
            auto bytes = m.RandomNode(rng);
            ASSERT_NE(o.AppendNode(node(bytes)), nullptr);
            m.nodes.push_back(bytes);
        } else if (op < odds[1]) {
            auto bytes = m.RandomNode(rng);
            const int32_t at = static_cast<int32_t>(rng() % (count + 1));
            ASSERT_NE(o.InsertNode(node(bytes), at), nullptr);
            m.nodes.insert(m.nodes.begin() + at, bytes);
        } else if (op < odds[2]) {
            // A block from another outline (or this one), the count often too large.
            const bool self = rng() % 4 == 0 && count > 0;
            COutline other(masters);
            OutlineModel om(masters);
            if (!self) {
                // At least one node, so the modulo by the source size below never divides by zero.
                // The self case asks for count > 0 for the same reason.
                for (int i = 1 + rng() % 12; i > 0; --i) {
                    om.nodes.push_back(m.RandomNode(rng));
                    other.AppendNode(node(om.nodes.back()));
                }
            }
            const COutline& from = self ? o : other;
            // A copy, not a reference: in the self case the model would otherwise insert into a
            // vector from its own elements while they move.
            const auto fromNodes = self ? m.nodes : om.nodes;
            const int32_t first = static_cast<int32_t>(rng() % fromNodes.size());
            const int32_t n = 1 + static_cast<int32_t>(rng() % 8);
            // The expected result after cutting at the end of the source: with 12 nodes, first 10
            // and n 8, it is 2.
            const int32_t moved = std::min<int32_t>(n, static_cast<int32_t>(fromNodes.size()) - first);
            const int32_t at = static_cast<int32_t>(rng() % (count + 1));
            const bool insert = rng() % 2 == 0;
            const int32_t result = insert ? o.InsertNodesFrom(from, at, first, n) : o.AppendNodesFrom(from, first, n);
            ASSERT_EQ(result, moved);
            m.nodes.insert(insert ? m.nodes.begin() + at : m.nodes.end(), fromNodes.begin() + first,
                           fromNodes.begin() + first + moved);
        } else if (op < odds[3]) {
            // Avoids a modulo by zero; as nothing was changed, the check is skipped too.
            if (count == 0) continue;
            const int32_t at = static_cast<int32_t>(rng() % count);
            ASSERT_EQ(o.DeleteNode(at), 1);
            m.nodes.erase(m.nodes.begin() + at);
        } else if (op < odds[4]) {
            if (count == 0) continue;
            const int32_t at = static_cast<int32_t>(rng() % count);
            const int32_t n = 1 + static_cast<int32_t>(rng() % 6);
            const int32_t removed = std::min(n, count - at);
            ASSERT_EQ(o.DeleteNodes(at, n), removed);
            m.nodes.erase(m.nodes.begin() + at, m.nodes.begin() + at + removed);
        } else if (op < odds[5]) {
            o.BuildIndex();
        } else {
            o.DropIndex();
        }
        // A missing index returns with one chance in four per step, so edits run both with and
        // without it.
        if (!o.IndexEnabled() && rng() % 4 == 0) o.BuildIndex();
        ASSERT_EQ(o.Error(), OUTLINE_OK);
        // Comparing all bytes copies the whole outline, so from 200 nodes on it is done only at
        // each 16th step.
        CheckAgainstModel(o, m, rng, count < 200 || step % 16 == 0);
        // Without this stop the loop would go on after the two sides differ and bury the first
        // failure under later ones.
        if (::testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "step " << step;
            return;
        }
        largest = std::max(largest, o.Used());
    }
    if (masters == 16) {
        EXPECT_GT(largest, 131072);  // past what 16-bit word offsets can address
    }

    // The stored form of the final outline reads back to the same nodes
    // (selection and connection bits 14-15 dropped).
    auto bytes = Written(o);
    ExactStream in(bytes);
    COutline back;
    ASSERT_EQ(back.ReadFromStream(in.stream), 1);
    ASSERT_EQ(back.NodeCount(), o.NodeCount());
    for (int32_t i = 0; i < o.NodeCount(); ++i) o.NodeAt(i)->header &= 0x3FFF & ~NODE_SELECTED;
    EXPECT_EQ(NodeBytes(back), NodeBytes(o));
}

TEST(OutlineRandomEdits, OneMaster) { RandomEdits(1, 4000, 400, 1); }
// The higher growth limit is needed to pass 131072 bytes: 400 nodes of at most 194 bytes would
// reach only 77600.
TEST(OutlineRandomEdits, SixteenMasters) { RandomEdits(16, 3000, 1500, 2); }

}  // namespace
}  // namespace morvane
