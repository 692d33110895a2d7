#pragma once
// COutline: the contours of one glyph for all masters at once, kept as a
// packed byte buffer of OutlineNode records. A node is a 16-bit header
// followed by its points, each point carrying one (x, y) pair of 16-bit
// coordinates per master, point-major: point 0 of masters 0..m-1, then
// point 1, and so on. A node takes 2 + point count * m * 4 bytes.

#include <cstddef>
#include <cstdint>

#include "model/designspace.h"
#include "model/dynarray.h"
#include "model/types.h"

namespace morvane {

class CByteStream;

// Node header: bits 0-3 point count, bits 4-7 kind, bit 10 selection,
// bits 12-15 connection. The low byte names the node type.
enum : uint16_t {
    NODE_POINT_COUNT_MASK = 0x000F,
    NODE_KIND_MASK = 0x00F0,
    NODE_TYPE_MASK = 0x00FF,

    NODE_MOVE = 0x11,       // one point; starts a contour
    NODE_LINE = 0x01,       // one point; straight segment ending here
    NODE_CURVE = 0x23,      // three points: end point, first and second control point
    NODE_QOFFCURVE = 0x41,  // one point; quadratic off-curve control point
    // Made only by the stream reader (kind codes 2 and 5); no meaning of their own.
    NODE_EMPTY = 0x00,
    NODE_KIND5 = 0x51,

    NODE_SELECTED = 0x0400,

    NODE_CONNECTION_MASK = 0xF000,
    NODE_SHARP = 0x0000,
    NODE_SMOOTH = 0x1000,
    NODE_FIXED = 0x3000,
};

// Error codes of COutline::Error().
enum : int32_t {
    OUTLINE_OK = 0,
    OUTLINE_ERR_RANGE = 1,         // node index out of range
    OUTLINE_ERR_NO_DATA = 2,       // no node data
    OUTLINE_ERR_NO_MEMORY = 3,     // the buffer could not grow
    OUTLINE_ERR_MASTER_COUNT = 4,  // two outlines of different master counts
};

// The most points one header can declare, and the size of the point buffers
// handed to the master context.
constexpr int32_t kMaxNodePoints = 15;
constexpr int32_t kNodePointBuffer = 16;

// One node inside an outline buffer. Only the header is a member; the points
// follow it directly in the buffer, so an OutlineNode is only ever reached
// through a pointer into a node buffer (or a NodeBuffer).
struct OutlineNode {
    uint16_t header;

    int32_t PointCount() const { return header & NODE_POINT_COUNT_MASK; }
    uint8_t Type() const { return static_cast<uint8_t>(header & NODE_TYPE_MASK); }
    uint16_t Connection() const { return header & NODE_CONNECTION_MASK; }
    bool IsSelected() const { return (header & NODE_SELECTED) != 0; }
    bool IsMove() const { return Type() == NODE_MOVE; }

    // Bytes the node occupies in an outline of the given master count.
    int32_t SizeBytes(int32_t masters) const { return 2 + PointCount() * masters * 4; }
    static int32_t SizeFor(uint16_t header, int32_t masters) { return 2 + (header & NODE_POINT_COUNT_MASK) * masters * 4; }

    // The point pairs: point j of master k is Points()[k + j * masters].
    ShortPoint* Points() { return reinterpret_cast<ShortPoint*>(reinterpret_cast<uint8_t*>(this) + 2); }
    const ShortPoint* Points() const
    {
        return reinterpret_cast<const ShortPoint*>(reinterpret_cast<const uint8_t*>(this) + 2);
    }
    ShortPoint& Point(int32_t j, int32_t master, int32_t masters) { return Points()[master + j * masters]; }
    const ShortPoint& Point(int32_t j, int32_t master, int32_t masters) const { return Points()[master + j * masters]; }

    // The node that follows this one in its buffer.
    const OutlineNode* Next(int32_t masters) const
    {
        return reinterpret_cast<const OutlineNode*>(reinterpret_cast<const uint8_t*>(this) + SizeBytes(masters));
    }
    OutlineNode* Next(int32_t masters)
    {
        return reinterpret_cast<OutlineNode*>(reinterpret_cast<uint8_t*>(this) + SizeBytes(masters));
    }
};

// Room for one node of up to three points at up to 16 masters, for building
// nodes before they are appended or inserted.
struct NodeBuffer {
    alignas(4) uint8_t bytes[2 + 3 * kMaxMasters * 4] = {};

    // Sets the header (its point count must be 0..3) and zeroes the points.
    OutlineNode* Set(uint16_t header, int32_t masters);
    OutlineNode* Node() { return reinterpret_cast<OutlineNode*>(bytes); }
    const OutlineNode* Node() const { return reinterpret_cast<const OutlineNode*>(bytes); }
};

class COutline {
public:
    // A new outline has one master.
    COutline() { Init(1); }
    explicit COutline(int32_t masters) { Init(masters); }
    virtual ~COutline();

    COutline(const COutline&) = delete;
    COutline& operator=(const COutline&) = delete;
    COutline(COutline&& o) noexcept;
    COutline& operator=(COutline&& o) noexcept;

    // Empties the outline and sets its master count (1..16) and growth step.
    void Init(int32_t masters);
    // CopyNodes(other) for a non-null other.
    virtual void AssignOutline(const COutline* other);

    int32_t MasterCount() const { return masters_; }
    int32_t NodeCount() const { return nodeCount_; }
    // Code of the last failure of a node operation (OUTLINE_ERR_...). Every
    // editing operation resets it when it starts, so it speaks only for the
    // operation just made (or a failed NodeAt after it).
    int32_t Error() const { return error_; }
    void ClearError() { error_ = OUTLINE_OK; }
    int32_t Used() const { return used_; }
    int32_t Capacity() const { return capacity_; }
    int32_t GrowthStep() const { return growthStep_; }
    const uint8_t* Buffer() const { return buffer_; }
    bool IndexEnabled() const { return indexEnabled_; }
    // Row i holds the offset of node i in 16-bit words from the buffer start
    // (32-bit, so node data of any size can be addressed).
    const CDynArray<uint32_t>& NodeOffsetIndex() const { return index_; }

    // Empties the node list; master count and growth step stay.
    void Clear();
    // Makes this outline a copy of other's nodes (and master count). On a
    // failed allocation the outline keeps its old nodes and Error() is 3.
    void CopyNodes(const COutline& other);
    // Takes over other's buffer; other is left empty.
    void AdoptNodes(COutline& other);

    // Makes room for n more bytes of node data. Returns 1 when an existing
    // buffer was reallocated (node addresses must be fetched again), else 0.
    // Throws GeomError(GEOM_ERR_NO_MEMORY) when the buffer cannot grow; the
    // outline then keeps its nodes and Error() is 3.
    int32_t GrowBy(int32_t n);
    int32_t ReserveTotal(int32_t total) { return GrowBy(total - used_); }
    // Gives back spare bytes: with toBlock down to whole growth steps (only
    // when more than one step is spare), without down to the bytes used.
    void Compact(bool toBlock);

    // Node access. NodeAt(0) is the first node (null for an empty outline,
    // with no error); a negative index gives the first node; an index at or
    // past the node count gives null with error 1 (2 when there is no buffer).
    OutlineNode* NodeAt(int32_t n);
    const OutlineNode* NodeAt(int32_t n) const;

    // The editing operations return the new node (null on failure) or the
    // number of nodes actually added or removed.
    OutlineNode* AppendNode(const OutlineNode* node);
    OutlineNode* InsertNode(const OutlineNode* node, int32_t n);
    int32_t DeleteNode(int32_t n);
    // Appends other's nodes first .. first + count - 1 (clipped to other's nodes).
    int32_t AppendNodesFrom(const COutline& other, int32_t first, int32_t count);
    // Inserts other's nodes first .. first + count - 1 (clipped) before node n.
    int32_t InsertNodesFrom(const COutline& other, int32_t n, int32_t first, int32_t count);
    // Removes nodes n .. n + count - 1 (clipped to the node list).
    int32_t DeleteNodes(int32_t n, int32_t count);

    // The node-offset index: off until BuildIndex, kept through every edit.
    void DropIndex();
    // Returns 1 when the index is on afterwards (it stays off for an empty
    // outline, or when its rows cannot be allocated: Error() is then 3).
    int32_t BuildIndex();

    // Contours run from a NODE_MOVE to the node before the next one.
    int32_t ContourStart(int32_t n) const;
    int32_t ContourEnd(int32_t n) const;
    int32_t InDifferentContours(int32_t a, int32_t b) const { return ContourEnd(a) != ContourEnd(b) ? 1 : 0; }
    int32_t HasQuadraticNodes() const { return HasNodeType(NODE_QOFFCURVE); }
    int32_t HasCurveNodes() const { return HasNodeType(NODE_CURVE); }

    void SelectAllNodes();
    void DeselectAllNodes();
    int32_t HasSelectedNodes() const;
    int32_t HasUnselectedNodes() const;
    int32_t CountSelectedNodes() const;

    // Bounds of every point of one master (left empty for an empty outline or
    // a master outside the outline).
    void GetPointBounds(ShortBox& box, int32_t master) const;
    // Adds delta to every point of nodes first..last (last < 0: to the last
    // node) of one master, or of every master for master < 0; 16-bit wrap.
    void OffsetNodes(int32_t master, ShortPoint delta, int32_t first, int32_t last);
    // Every master takes the given master's coordinates.
    void CopyMasterToAll(int32_t master);

    // The stored form (the payload of the glyph record's outline section,
    // of the reference-outline record and of the contour-selection
    // clipboard). WriteToStream returns 0 (writing nothing) when a node has
    // a header no kind code stands for. ReadFromStream returns 1, or 0 for a
    // malformed or truncated stream, leaving the outline as it was.
    int32_t WriteToStream(CByteStream& stream) const;
    int32_t ReadFromStream(CByteStream& stream);

protected:
    // Every allocation of the node buffer goes through here (realloc rules:
    // null on failure, the old block still valid).
    virtual void* ReallocBuffer(void* block, size_t bytes);

private:
    // -1 when the buffer could not grow, 1 when an existing buffer was
    // reallocated, else 0.
    int32_t TryGrow(int32_t n);
    // Node n found by walking the buffer (no index), on from the node the
    // last walk reached when that lies before n.
    const OutlineNode* WalkTo(int32_t n) const;
    // Every edit that moves nodes already in the buffer forgets that node.
    void ForgetWalk() const
    {
        walkNode_ = 0;
        walkOffset_ = 0;
    }
    int32_t OffsetOf(int32_t n) const;  // byte offset of node n (n may be the node count)
    bool ReindexFrom(int32_t k);
    // Nodes first .. first + count - 1 of other, clipped to its nodes.
    struct NodeBlock {
        int32_t count = 0;   // nodes
        int32_t offset = 0;  // byte offset in other's buffer
        int32_t bytes = 0;
    };
    // False (with the error set) for another master count or a first node
    // other does not have.
    bool FindBlock(const COutline& other, int32_t first, int32_t count, NodeBlock& block);
    int32_t HasNodeType(uint8_t type) const;
    void FreeBuffer();
    void MoveFrom(COutline& o) noexcept;

    int32_t masters_ = 1;
    int32_t nodeCount_ = 0;
    mutable int32_t error_ = OUTLINE_OK;  // NodeAt reports through it
    uint8_t* buffer_ = nullptr;
    bool indexEnabled_ = false;
    int32_t capacity_ = 0;
    int32_t used_ = 0;
    int32_t growthStep_ = 40;
    CDynArray<uint32_t> index_{1, 2};  // grows by 32 rows at a time
    // Where the last walk stopped (node and byte offset); the buffer is
    // walked on from there. Not the outline's state: only where a read
    // last looked.
    mutable int32_t walkNode_ = 0;
    mutable size_t walkOffset_ = 0;
};

}  // namespace morvane
