/*
 * Stores an outline as one heap block of variable-sized nodes, addressed by byte offset. An offset
 * comes from an optional index of rows in 2-byte units, or else from a walk that adds node sizes
 * and remembers where it stopped. Edits find their offsets first, grow the block, shift the tail,
 * and then bring used_, nodeCount_ and the index back into step. Since growing may move the block,
 * node pointers obtained before an edit must not be used after it. Failures are mostly reported
 * through error_ and a null or zero result. The stream form holds coordinate differences and is
 * rebuilt in a separate block before it replaces the current nodes.
 */
#include "model/outline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "model/bytestream.h"
#include "model/errors.h"

namespace morvane {

namespace {

// Kind codes of the stored form and the node types they stand for.
constexpr uint8_t kKindTypes[6] = {NODE_MOVE, NODE_LINE, NODE_EMPTY, NODE_CURVE, NODE_QOFFCURVE, NODE_KIND5};

// The position of the type in kKindTypes, so NODE_CURVE gives 3; -1 marks a type that the stored
// form cannot express, which WriteToStream tests for before it writes.
int32_t KindCodeOf(uint8_t type)
{
    for (int32_t code = 0; code < 6; ++code)
        if (kKindTypes[code] == type) return code;
    return -1;
}

// Adds modulo 65536, so that 32767 + 1 gives -32768. The sum is made in unsigned arithmetic
// because overflow of a signed int32_t is undefined, and a difference read from a stream can be
// any 32-bit value.
int16_t AddWrapped(int16_t a, int32_t b)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(a)) + static_cast<uint32_t>(b)));
}

}  // namespace

// Prepares the buffer as a node with the given header and zeroed points. A point count above 3 or
// a master count outside 1..kMaxMasters throws; by then the bytes are already cleared, so the
// former content is lost either way.
OutlineNode* NodeBuffer::Set(uint16_t header, int32_t masters)
{
    std::memset(bytes, 0, sizeof bytes);
    if ((header & NODE_POINT_COUNT_MASK) > 3 || masters < 1 || masters > kMaxMasters) ThrowGeomError(GEOM_ERR_TOO_MANY_POINTS);
    Node()->header = header;
    return Node();
}

// --- Construction and ownership ---------------------------------------------

COutline::~COutline() { FreeBuffer(); }

COutline::COutline(COutline&& o) noexcept { MoveFrom(o); }

COutline& COutline::operator=(COutline&& o) noexcept
{
    // Moving onto itself must be caught here: FreeBuffer would otherwise release the very block
    // that is about to be taken over.
    if (this != &o) {
        FreeBuffer();
        MoveFrom(o);
    }
    return *this;
}

// Takes over the block, the index and the settings without freeing what this outline held, so an
// assignment has to free its own block first. The source keeps its master count and growth step
// but has no nodes, no block and no index, so its destructor frees nothing.
void COutline::MoveFrom(COutline& o) noexcept
{
    masters_ = o.masters_;
    nodeCount_ = o.nodeCount_;
    error_ = o.error_;
    buffer_ = o.buffer_;
    indexEnabled_ = o.indexEnabled_;
    capacity_ = o.capacity_;
    used_ = o.used_;
    growthStep_ = o.growthStep_;
    index_ = std::move(o.index_);
    o.buffer_ = nullptr;
    o.nodeCount_ = o.used_ = o.capacity_ = 0;
    o.indexEnabled_ = false;
    // Both remembered walk positions belong to blocks that have just changed hands.
    ForgetWalk();
    o.ForgetWalk();
}

// Starts an empty, unindexed outline. The master count is clamped to 1..kMaxMasters rather than
// refused, and the growth step follows from it: 1 master gives 40 bytes, 4 masters give 136.
void COutline::Init(int32_t masters)
{
    FreeBuffer();
    index_.Init();
    masters_ = std::clamp(masters, 1, static_cast<int32_t>(kMaxMasters));
    error_ = OUTLINE_OK;
    capacity_ = used_ = nodeCount_ = 0;
    indexEnabled_ = false;
    growthStep_ = masters_ * 32 + 8;
}

// A null source leaves the outline untouched; it does not empty it.
void COutline::AssignOutline(const COutline* other)
{
    if (other) CopyNodes(*other);
}

// Releases the block but leaves used_, capacity_ and nodeCount_ as they were, so the caller must
// reset them or install a new block at once.
void COutline::FreeBuffer()
{
    std::free(buffer_);
    buffer_ = nullptr;
    ForgetWalk();
}

// Blocks obtained here are released with std::free, so any replacement has to return memory from
// the same allocator.
void* COutline::ReallocBuffer(void* block, size_t bytes) { return std::realloc(block, bytes); }

void COutline::Clear()
{
    DropIndex();
    FreeBuffer();
    used_ = capacity_ = nodeCount_ = 0;
}

// Copies nodes and master count but keeps this outline's own growth step. Clear drops the index,
// so its state is remembered beforehand and the index is rebuilt for the new nodes; if the source
// is empty, BuildIndex leaves indexing off.
void COutline::CopyNodes(const COutline& other)
{
    if (&other == this) return;
    error_ = OUTLINE_OK;
    const bool wasIndexed = indexEnabled_;
    uint8_t* block = nullptr;
    int32_t capacity = 0;
    if (other.used_ > 0) {
        // The new block is made before the old nodes go, so that a failure
        // leaves this outline as it was.
        capacity = std::max(other.used_, growthStep_);
        block = static_cast<uint8_t*>(ReallocBuffer(nullptr, static_cast<size_t>(capacity)));
        if (!block) {
            error_ = OUTLINE_ERR_NO_MEMORY;
            return;
        }
        std::memcpy(block, other.buffer_, static_cast<size_t>(other.used_));
    }
    Clear();
    buffer_ = block;
    capacity_ = capacity;
    used_ = other.used_;
    nodeCount_ = other.nodeCount_;
    masters_ = other.masters_;
    if (wasIndexed) BuildIndex();
}

// Takes the other outline's block instead of copying it, so nothing is allocated for the nodes.
// Whether an index exists afterwards depends on this outline having had one, not on the other.
void COutline::AdoptNodes(COutline& other)
{
    if (&other == this) return;
    const bool wasIndexed = indexEnabled_;
    other.DropIndex();
    Clear();
    buffer_ = other.buffer_;
    used_ = other.used_;
    capacity_ = other.capacity_;
    nodeCount_ = other.nodeCount_;
    masters_ = other.masters_;
    error_ = OUTLINE_OK;
    // The other outline is left empty rather than pointing into our block.
    other.buffer_ = nullptr;
    other.used_ = other.capacity_ = other.nodeCount_ = 0;
    other.ForgetWalk();
    if (wasIndexed) BuildIndex();
}

// --- Storage ----------------------------------------------------------------

int32_t COutline::TryGrow(int32_t n)
{
    // Ensures room for n more bytes after used_. Returns 0 if there was room or a first block was
    // made, 1 if an existing block was reallocated and may have moved, and -1 on failure. The sum
    // is 64-bit so that it cannot overflow.
    if (n <= 0 || static_cast<int64_t>(capacity_) >= static_cast<int64_t>(used_) + n) return 0;
    // Grows by at least one step to spare reallocations: with capacity 40, used 30, step 40 and n
    // = 20, the new capacity is 80.
    int64_t newCapacity = static_cast<int64_t>(capacity_) + std::max(n, growthStep_);
    if (newCapacity > 0x7FFFFFFF) {
        error_ = OUTLINE_ERR_NO_MEMORY;
        return -1;
    }
    const bool existed = buffer_ != nullptr;
    void* p = ReallocBuffer(buffer_, static_cast<size_t>(newCapacity));
    if (!p) {
        error_ = OUTLINE_ERR_NO_MEMORY;  // the old block and its nodes stay
        return -1;
    }
    buffer_ = static_cast<uint8_t*>(p);
    capacity_ = static_cast<int32_t>(newCapacity);
    return existed ? 1 : 0;
}

// The throwing form of TryGrow, for callers that do not test a result.
int32_t COutline::GrowBy(int32_t n)
{
    int32_t r = TryGrow(n);
    if (r < 0) ThrowGeomError(GEOM_ERR_NO_MEMORY);
    return r;
}

// Gives back spare memory, either down to the exact size or, with toBlock, to a multiple of the
// growth step. An outline without nodes loses its block entirely. The block may move, so node
// pointers do not survive the call.
void COutline::Compact(bool toBlock)
{
    if (used_ == 0 || nodeCount_ == 0 || !buffer_) {
        FreeBuffer();
        capacity_ = used_ = nodeCount_ = 0;
        return;
    }
    int64_t newCapacity;
    if (toBlock) {
        // Slack of up to one step is kept, so that alternating inserts and deletes do not
        // reallocate each time.
        if (capacity_ - used_ <= growthStep_) return;
        // Rounds used_ up to whole steps: with step 40, used 90 and capacity 200, the slack of 110
        // is too much and the block shrinks to 120.
        newCapacity = static_cast<int64_t>(growthStep_) * ((static_cast<int64_t>(used_) + growthStep_ - 1) / growthStep_);
    } else {
        if (used_ >= capacity_) return;
        newCapacity = used_;
    }
    void* p = ReallocBuffer(buffer_, static_cast<size_t>(newCapacity));
    if (!p) return;  // the larger block stays valid
    buffer_ = static_cast<uint8_t*>(p);
    capacity_ = static_cast<int32_t>(newCapacity);
}

// --- Node access ------------------------------------------------------------

const OutlineNode* COutline::WalkTo(int32_t n) const
{
    // The walk goes on from the node it reached last when that lies before
    // n: a loop asking for the nodes in order costs one step per node, not a
    // walk from the first node each time.
    int32_t i = 0;
    size_t offset = 0;
    if (walkNode_ > 0 && walkNode_ <= n) {
        i = walkNode_;
        offset = walkOffset_;
    }
    // An offset is remembered rather than a pointer, so the position outlives a reallocation.
    // Edits that shift nodes must call ForgetWalk, or the walk would resume in the middle of a
    // node.
    const uint8_t* p = buffer_ + offset;
    for (; i < n; ++i) p += reinterpret_cast<const OutlineNode*>(p)->SizeBytes(masters_);
    walkNode_ = n;
    walkOffset_ = static_cast<size_t>(p - buffer_);
    return reinterpret_cast<const OutlineNode*>(p);
}

// The byte position of node n, with n clamped: at or past the end it is used_, which lets callers
// compute the end of a block, and below the first node it is 0.
int32_t COutline::OffsetOf(int32_t n) const
{
    if (n >= nodeCount_) return used_;
    if (n <= 0) return 0;
    if (indexEnabled_) return static_cast<int32_t>(index_.Get(n) * 2);
    return static_cast<int32_t>(reinterpret_cast<const uint8_t*>(WalkTo(n)) - buffer_);
}

const OutlineNode* COutline::NodeAt(int32_t n) const
{
    // A negative n is treated as 0, not as an error, and an empty outline gives null here without
    // setting error_.
    if (n <= 0) return nodeCount_ > 0 ? reinterpret_cast<const OutlineNode*>(buffer_) : nullptr;
    if (!buffer_) {
        error_ = OUTLINE_ERR_NO_DATA;
        return nullptr;
    }
    if (n >= nodeCount_) {
        error_ = OUTLINE_ERR_RANGE;
        return nullptr;
    }
    if (indexEnabled_) return reinterpret_cast<const OutlineNode*>(buffer_ + static_cast<size_t>(index_.Get(n)) * 2);
    return WalkTo(n);
}

// Casting the const away is valid because the object itself is not const here; as_const merely
// selects the other overload.
OutlineNode* COutline::NodeAt(int32_t n) { return const_cast<OutlineNode*>(std::as_const(*this).NodeAt(n)); }

// --- Index ------------------------------------------------------------------

void COutline::DropIndex()
{
    if (!indexEnabled_) return;
    index_.Init();
    indexEnabled_ = false;
}

// Returns 1 when the index stands. With no nodes it returns 0 and leaves indexing off, so it has
// to be called again once there are nodes.
int32_t COutline::BuildIndex()
{
    DropIndex();
    if (nodeCount_ == 0) return 0;
    indexEnabled_ = true;
    return ReindexFrom(0) ? 1 : 0;
}

// Recomputes index rows from node k to the last node; the rows before k are
// right already. On a failed allocation the index is turned off.
bool COutline::ReindexFrom(int32_t k)
{
    if (!indexEnabled_) return true;
    try {
        // The row count is matched to nodeCount_ first, so the callers must have updated
        // nodeCount_ and the block before they come here.
        if (index_.Count() < nodeCount_) {
            index_.Reserve(nodeCount_ - index_.Count());
            index_.SetCount(nodeCount_);
        } else if (index_.Count() > nodeCount_) {
            index_.RemoveRows(nodeCount_, index_.Count() - nodeCount_);
            index_.Compact(true);
        }
    } catch (const GeomError&) {
        DropIndex();
        error_ = OUTLINE_ERR_NO_MEMORY;
        return false;
    }
    if (k < 0) k = 0;
    uint32_t* rows = index_.Data();
    int64_t offset = 0;
    // Starts just behind node k - 1, whose row is still right. If that row is 3 and the node takes
    // 6 bytes, node k begins at byte 12 and gets row 6.
    if (k > 0 && k <= nodeCount_) {
        const OutlineNode* prev = reinterpret_cast<const OutlineNode*>(buffer_ + static_cast<size_t>(rows[k - 1]) * 2);
        offset = static_cast<int64_t>(rows[k - 1]) * 2 + prev->SizeBytes(masters_);
    }
    for (int32_t i = k; i < nodeCount_; ++i) {
        rows[i] = static_cast<uint32_t>(offset / 2);
        offset += reinterpret_cast<const OutlineNode*>(buffer_ + offset)->SizeBytes(masters_);
    }
    return true;
}

// --- Editing ----------------------------------------------------------------

OutlineNode* COutline::AppendNode(const OutlineNode* node)
{
    error_ = OUTLINE_OK;
    if (!node) {
        error_ = OUTLINE_ERR_NO_DATA;
        return nullptr;
    }
    const int32_t size = node->SizeBytes(masters_);
    // The node may be one of our own, which a reallocation would move.
    const uint8_t* src = reinterpret_cast<const uint8_t*>(node);
    ptrdiff_t inside = buffer_ && src >= buffer_ && src < buffer_ + used_ ? src - buffer_ : -1;
    // From here on the block may have moved, so a source inside it is found again by its offset.
    if (TryGrow(size) < 0) return nullptr;
    if (inside >= 0) src = buffer_ + inside;
    // The new row is made before the node is copied. If that fails, the outline still has its old
    // nodes and rows and has merely gained capacity.
    if (indexEnabled_) {
        try {
            *index_.At(index_.Count()) = static_cast<uint32_t>(used_ / 2);
        } catch (const GeomError&) {
            error_ = OUTLINE_ERR_NO_MEMORY;
            return nullptr;
        }
    }
    uint8_t* dest = buffer_ + used_;
    std::memcpy(dest, src, static_cast<size_t>(size));
    // The remembered walk position stays valid, since appending moves no earlier node.
    used_ += size;
    ++nodeCount_;
    return reinterpret_cast<OutlineNode*>(dest);
}

// Places the node before node n; an n at or past the end appends. Returns the node's place in the
// block, or null with error_ set.
OutlineNode* COutline::InsertNode(const OutlineNode* node, int32_t n)
{
    if (n >= nodeCount_) return AppendNode(node);
    error_ = OUTLINE_OK;
    if (!node) {
        error_ = OUTLINE_ERR_NO_DATA;
        return nullptr;
    }
    if (n < 0) {
        error_ = OUTLINE_ERR_RANGE;
        return nullptr;
    }
    const int32_t size = node->SizeBytes(masters_);
    // A node of our own is copied out first: the move below may shift it.
    uint8_t local[2 + kMaxNodePoints * kMaxMasters * 4];
    const uint8_t* src = reinterpret_cast<const uint8_t*>(node);
    if (buffer_ && src >= buffer_ && src < buffer_ + used_) {
        std::memcpy(local, src, static_cast<size_t>(size));
        src = local;
    }
    // Taken before used_ and the rows change, as OffsetOf relies on both. An offset also stays
    // right if TryGrow moves the block.
    const int32_t offset = OffsetOf(n);
    if (TryGrow(size) < 0) return nullptr;
    if (indexEnabled_) {
        try {
            // Adds one row at the end to make room for the shift below. It comes before any byte
            // of the nodes is moved, so a failure leaves them intact.
            index_.At(index_.Count());
        } catch (const GeomError&) {
            error_ = OUTLINE_ERR_NO_MEMORY;
            return nullptr;
        }
        uint32_t* rows = index_.Data();
        const int32_t count = index_.Count();
        // count already includes the new row: with 3 old nodes and n = 1, count is 4 and two rows
        // move up.
        std::memmove(rows + n + 1, rows + n, static_cast<size_t>(count - 1 - n) * sizeof(uint32_t));
        rows[n] = static_cast<uint32_t>(offset / 2);
        const uint32_t words = static_cast<uint32_t>(size / 2);
        // The later nodes start size bytes further on, so their rows are raised by size / 2
        // instead of being recomputed from the nodes.
        for (int32_t i = n + 1; i < count; ++i) rows[i] += words;
    }
    // The walk may have stopped beyond n, at an offset that the shift makes wrong.
    ForgetWalk();
    uint8_t* dest = buffer_ + offset;
    std::memmove(dest + size, dest, static_cast<size_t>(used_ - offset));
    std::memcpy(dest, src, static_cast<size_t>(size));
    used_ += size;
    ++nodeCount_;
    return reinterpret_cast<OutlineNode*>(dest);
}

// Returns 1 if the node was removed, else 0 with error_ set. The nodes behind it move down and the
// block may shrink, so pointers to nodes are void afterwards.
int32_t COutline::DeleteNode(int32_t n)
{
    error_ = OUTLINE_OK;
    if (n < 0 || n >= nodeCount_) {
        error_ = buffer_ ? OUTLINE_ERR_RANGE : OUTLINE_ERR_NO_DATA;
        return 0;
    }
    const int32_t offset = OffsetOf(n);
    ForgetWalk();
    // The size has to be read before the move overwrites the node.
    const int32_t size = reinterpret_cast<const OutlineNode*>(buffer_ + offset)->SizeBytes(masters_);
    std::memmove(buffer_ + offset, buffer_ + offset + size, static_cast<size_t>(used_ - offset - size));
    used_ -= size;
    --nodeCount_;
    if (indexEnabled_) {
        index_.RemoveRows(n, 1);
        uint32_t* rows = index_.Data();
        const uint32_t words = static_cast<uint32_t>(size / 2);
        for (int32_t i = n; i < nodeCount_; ++i) rows[i] -= words;
        index_.Compact(true);
    }
    Compact(true);
    return 1;
}

// Checks a run of nodes in other and gives its real count, byte offset and length. The errors go
// to this outline, not to other. Callers have already ruled out a count of 0 or less.
bool COutline::FindBlock(const COutline& other, int32_t first, int32_t count, NodeBlock& block)
{
    // Node sizes depend on the master count, so raw bytes can be copied only between outlines with
    // the same one.
    if (other.masters_ != masters_) {
        error_ = OUTLINE_ERR_MASTER_COUNT;
        return false;
    }
    if (first < 0 || first >= other.nodeCount_) {
        error_ = other.nodeCount_ ? OUTLINE_ERR_RANGE : OUTLINE_ERR_NO_DATA;
        return false;
    }
    // Cuts the run at the end of the other outline; the 64-bit sum lets a caller pass a huge count
    // to mean "to the end". With 5 nodes, first = 3 and count = 10, the block has 2 nodes.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(first) + count, other.nodeCount_));
    block.count = end - first;
    block.offset = other.OffsetOf(first);
    block.bytes = other.OffsetOf(end) - block.offset;
    return true;
}

// Returns the number of nodes appended, which may be less than count.
int32_t COutline::AppendNodesFrom(const COutline& other, int32_t first, int32_t count)
{
    error_ = OUTLINE_OK;
    if (count <= 0) return 0;
    NodeBlock block;
    if (!FindBlock(other, first, count, block)) return 0;
    const int32_t moved = block.count, from = block.offset, bytes = block.bytes;
    if (TryGrow(bytes) < 0) return 0;
    // After the growth: the source may be this outline's own block.
    std::memcpy(buffer_ + used_, other.buffer_ + from, static_cast<size_t>(bytes));
    used_ += bytes;
    const int32_t oldCount = nodeCount_;
    nodeCount_ += moved;
    // If the index cannot grow, it is dropped and error_ is set, but the nodes are in place and
    // their count is still returned.
    ReindexFrom(oldCount);
    return moved;
}

// Inserts the run before node n, or appends it when n is at or past the end. The return value is
// the number of nodes really inserted.
int32_t COutline::InsertNodesFrom(const COutline& other, int32_t n, int32_t first, int32_t count)
{
    error_ = OUTLINE_OK;
    if (count <= 0) return 0;
    if (other.masters_ != masters_) {
        error_ = OUTLINE_ERR_MASTER_COUNT;
        return 0;
    }
    if (nodeCount_ == 0 || n >= nodeCount_) return AppendNodesFrom(other, first, count);
    if (n < 0) {
        error_ = OUTLINE_ERR_RANGE;
        return 0;
    }
    NodeBlock block;
    if (!FindBlock(other, first, count, block)) return 0;
    const int32_t moved = block.count, from = block.offset, bytes = block.bytes;
    const int32_t at = OffsetOf(n);

    // Nodes taken from this outline itself are copied out first: the move
    // below may shift them.
    uint8_t* copy = nullptr;
    if (&other == this) {
        copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
        if (!copy) {
            error_ = OUTLINE_ERR_NO_MEMORY;
            return 0;
        }
        std::memcpy(copy, buffer_ + from, static_cast<size_t>(bytes));
    }
    if (TryGrow(bytes) < 0) {
        std::free(copy);
        return 0;
    }
    // Chosen after TryGrow: a foreign source has its own block, which the growth did not touch,
    // and an own source was saved in copy.
    const uint8_t* src = copy ? copy : other.buffer_ + from;
    ForgetWalk();
    std::memmove(buffer_ + at + bytes, buffer_ + at, static_cast<size_t>(used_ - at));
    std::memcpy(buffer_ + at, src, static_cast<size_t>(bytes));
    std::free(copy);
    used_ += bytes;
    nodeCount_ += moved;
    // Rows before n are unchanged; the new nodes and those pushed behind them get theirs from the
    // block.
    ReindexFrom(n);
    return moved;
}

// Removes up to count nodes from n on and returns how many went; a run reaching past the last node
// is cut there.
int32_t COutline::DeleteNodes(int32_t n, int32_t count)
{
    error_ = OUTLINE_OK;
    if (!buffer_ || count <= 0) return 0;
    if (count == 1) return DeleteNode(n);
    if (n < 0 || n >= nodeCount_) {
        error_ = OUTLINE_ERR_RANGE;
        return 0;
    }
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(n) + count, nodeCount_));
    const int32_t removed = end - n;
    // Both offsets are needed before anything moves. Without an index, the second search continues
    // from where the first one stopped.
    const int32_t from = OffsetOf(n);
    const int32_t to = OffsetOf(end);
    ForgetWalk();
    std::memmove(buffer_ + from, buffer_ + to, static_cast<size_t>(used_ - to));
    used_ -= to - from;
    nodeCount_ -= removed;
    if (indexEnabled_) {
        index_.RemoveRows(n, removed);
        ReindexFrom(n);
    }
    Compact(true);
    return removed;
}

// --- Contours and queries -----------------------------------------------------

int32_t COutline::ContourStart(int32_t n) const
{
    if (nodeCount_ == 0) return 0;
    n = std::clamp(n, 0, nodeCount_ - 1);
    if (indexEnabled_) {
        for (int32_t i = n; i >= 0; --i)
            if (NodeAt(i)->IsMove()) return i;
        return 0;
    }
    // Nodes have no link backwards, so without an index one forward pass that keeps the last move
    // node seen is cheaper than stepping back through NodeAt.
    int32_t start = 0;
    const OutlineNode* p = NodeAt(0);
    for (int32_t i = 0; i <= n; ++i, p = p->Next(masters_))
        if (p->IsMove()) start = i;
    return start;
}

// The node before the next move node, or the last node of the outline. An empty outline gives -1,
// so a loop from ContourStart to ContourEnd does not run.
int32_t COutline::ContourEnd(int32_t n) const
{
    if (nodeCount_ == 0) return -1;
    n = std::clamp(n, 0, nodeCount_ - 1);
    const OutlineNode* p = NodeAt(n);
    for (int32_t i = n + 1; i < nodeCount_; ++i) {
        p = p->Next(masters_);
        if (p->IsMove()) return i - 1;
    }
    return nodeCount_ - 1;
}

int32_t COutline::HasNodeType(uint8_t type) const
{
    // Null for an empty outline, but the loop then makes no pass; the other whole-outline loops
    // here rely on the same.
    const OutlineNode* p = NodeAt(0);
    for (int32_t i = 0; i < nodeCount_; ++i, p = p->Next(masters_))
        if (p->Type() == type) return 1;
    return 0;
}

void COutline::SelectAllNodes()
{
    OutlineNode* p = NodeAt(0);
    for (int32_t i = 0; i < nodeCount_; ++i, p = p->Next(masters_)) p->header |= NODE_SELECTED;
}

void COutline::DeselectAllNodes()
{
    OutlineNode* p = NodeAt(0);
    for (int32_t i = 0; i < nodeCount_; ++i, p = p->Next(masters_))
        p->header = static_cast<uint16_t>(p->header & ~NODE_SELECTED);
}

int32_t COutline::CountSelectedNodes() const
{
    int32_t selected = 0;
    const OutlineNode* p = NodeAt(0);
    for (int32_t i = 0; i < nodeCount_; ++i, p = p->Next(masters_))
        if (p->IsSelected()) ++selected;
    return selected;
}

int32_t COutline::HasSelectedNodes() const { return CountSelectedNodes() > 0 ? 1 : 0; }
int32_t COutline::HasUnselectedNodes() const { return CountSelectedNodes() < nodeCount_ ? 1 : 0; }

// Takes in the points of every node, off-curve ones too, so the box can be larger than the drawn
// shape. A bad master or an outline without points leaves it empty.
void COutline::GetPointBounds(ShortBox& box, int32_t master) const
{
    box.SetEmpty();
    if (master < 0 || master >= masters_) return;
    const OutlineNode* p = NodeAt(0);
    for (int32_t i = 0; i < nodeCount_; ++i, p = p->Next(masters_)) {
        for (int32_t j = 0; j < p->PointCount(); ++j) {
            const ShortPoint& pt = p->Point(j, master, masters_);
            box.xMin = std::min(box.xMin, pt.x);
            box.yMin = std::min(box.yMin, pt.y);
            box.xMax = std::max(box.xMax, pt.x);
            box.yMax = std::max(box.yMax, pt.y);
        }
    }
}

// Shifts the nodes first to last inclusive. A negative master means all masters, and a negative or
// too large last means the last node. Coordinates wrap at 16 bits.
void COutline::OffsetNodes(int32_t master, ShortPoint delta, int32_t first, int32_t last)
{
    if (master >= masters_ || nodeCount_ == 0) return;
    if (last < 0 || last >= nodeCount_) last = nodeCount_ - 1;
    if (first < 0) first = 0;
    if (first > last) return;
    const int32_t k0 = master < 0 ? 0 : master;
    const int32_t k1 = master < 0 ? masters_ - 1 : master;
    OutlineNode* p = NodeAt(first);
    for (int32_t i = first; i <= last; ++i, p = p->Next(masters_)) {
        for (int32_t j = 0; j < p->PointCount(); ++j) {
            for (int32_t k = k0; k <= k1; ++k) {
                ShortPoint& pt = p->Point(j, k, masters_);
                pt.x = AddWrapped(pt.x, delta.x);
                pt.y = AddWrapped(pt.y, delta.y);
            }
        }
    }
}

// Overwrites the points of the other masters with those of the given one; an invalid master
// changes nothing.
void COutline::CopyMasterToAll(int32_t master)
{
    if (master < 0 || master >= masters_) return;
    OutlineNode* p = NodeAt(0);
    for (int32_t i = 0; i < nodeCount_; ++i, p = p->Next(masters_)) {
        for (int32_t j = 0; j < p->PointCount(); ++j) {
            const ShortPoint source = p->Point(j, master, masters_);
            for (int32_t k = 0; k < masters_; ++k) p->Point(j, k, masters_) = source;
        }
    }
}

// --- Stored form ------------------------------------------------------------

int32_t COutline::WriteToStream(CByteStream& stream) const
{
    const OutlineNode* p = NodeAt(0);
    // The types are checked in a pass of their own so that a refused outline leaves nothing in the
    // stream.
    for (int32_t i = 0; i < nodeCount_; ++i, p = p->Next(masters_))
        if (KindCodeOf(p->Type()) < 0) return 0;

    stream.PutNumber(masters_);
    stream.PutNumber(used_);
    stream.PutNumber(nodeCount_);
    // The previous point runs on per master across nodes and contours.
    ShortPoint previous[kMaxMasters];
    p = NodeAt(0);
    for (int32_t i = 0; i < nodeCount_; ++i, p = p->Next(masters_)) {
        // The low half of the byte is the kind code and the high half is header bits 12 to 15: a
        // curve node with just bit 12 set gives 0x13.
        stream.PutByte(static_cast<uint8_t>(((p->header >> 12) & 0x0F) << 4 | KindCodeOf(p->Type())));
        for (int32_t j = 0; j < p->PointCount(); ++j) {
            for (int32_t k = 0; k < masters_; ++k) {
                const ShortPoint& pt = p->Point(j, k, masters_);
                // Differences keep the numbers small: within one master, (100, 700) followed by
                // (150, 700) stores 50 and 0 for the second point.
                stream.PutNumber(static_cast<int32_t>(pt.x) - previous[k].x);
                stream.PutNumber(static_cast<int32_t>(pt.y) - previous[k].y);
                previous[k] = pt;
            }
        }
    }
    return 1;
}

// Replaces the outline with one from the stream and returns 1. On failure it returns 0 with the
// old nodes untouched, though the stream has been read part of the way; error_ is set for a failed
// allocation but not for bad data.
int32_t COutline::ReadFromStream(CByteStream& stream)
{
    int32_t masters, bytes, count;
    if (!stream.TryGetNumber(masters) || masters < 1 || masters > kMaxMasters) return 0;
    if (!stream.TryGetNumber(bytes) || bytes < 0) return 0;
    if (!stream.TryGetNumber(count) || count < 0) return 0;
    // Every node takes at least its kind byte in the stream, and every
    // 4-byte coordinate pair at least two bytes: a byte count beyond twice
    // what is left cannot be right, and is refused before it is allocated.
    const int64_t left = stream.Remaining();
    if (count > left || bytes > 2 * left) return 0;

    uint8_t* block = nullptr;
    if (bytes > 0) {
        block = static_cast<uint8_t*>(ReallocBuffer(nullptr, static_cast<size_t>(bytes)));
        if (!block) {
            error_ = OUTLINE_ERR_NO_MEMORY;
            return 0;
        }
    }
    ShortPoint previous[kMaxMasters];
    int32_t at = 0;
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i) {
        if (stream.AtEnd()) {
            ok = false;
            break;
        }
        const uint8_t b = stream.GetByte();
        if ((b & 0x0F) > 5) {
            ok = false;
            break;
        }
        // Header bits 12 and 13 come back from the byte and the type from the table; bits 14 and
        // 15 are not restored. For 0x13 the header is 0x1000 with the type NODE_CURVE.
        const uint16_t header = static_cast<uint16_t>((b & 0x30) << 8 | kKindTypes[b & 0x0F]);
        const int32_t size = OutlineNode::SizeFor(header, masters);
        // Tested before the header is written, so that a node never runs past the block, whatever
        // byte count the stream gave.
        if (size > bytes - at) {
            ok = false;
            break;
        }
        OutlineNode* node = reinterpret_cast<OutlineNode*>(block + at);
        node->header = header;
        for (int32_t j = 0; j < node->PointCount() && ok; ++j) {
            for (int32_t k = 0; k < masters; ++k) {
                int32_t dx, dy;
                if (!stream.TryGetNumber(dx) || !stream.TryGetNumber(dy)) {
                    ok = false;
                    break;
                }
                // Must mirror the writer: a running point per master, carried across nodes and
                // contours.
                previous[k] = ShortPoint(AddWrapped(previous[k].x, dx), AddWrapped(previous[k].y, dy));
                node->Point(j, k, masters) = previous[k];
            }
        }
        at += size;
    }
    // The nodes must fill the announced byte count exactly, since it becomes used_ and the later
    // walks depend on it.
    if (!ok || at != bytes) {
        std::free(block);
        return 0;
    }
    // Nothing can be refused any more, so the old nodes go now. The index setting is saved first
    // because Clear switches it off.
    const bool wasIndexed = indexEnabled_;
    Clear();
    buffer_ = block;
    capacity_ = used_ = bytes;
    nodeCount_ = count;
    masters_ = masters;
    error_ = OUTLINE_OK;
    if (wasIndexed) BuildIndex();
    return 1;
}

}  // namespace morvane
