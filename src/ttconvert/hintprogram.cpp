// The engine's command list: reading a glyph's stored hint program, ordering
// the commands, grid fitting, merging duplicate deltas.
#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "model/bytestream.h"
#include "model/errors.h"
#include "model/glyph.h"
#include "ttconvert/hintengine.h"

namespace morvane {

namespace {

// A kind's place in the order of the sorted list: zones and bands first, then
// roundings, the x point commands (stems, deltas, links, interpolations), and
// the same in y; the final deltas last.
constexpr int32_t kKindOrder[kHintKindLast + 1] = {0, 11, 12, 16, 17, 18, 19, 15, 9, 7, 5, 20,
                                                   3, 13, 10, 8, 1, 2, 6, 21, 4, 14, 22, 23};

// Finds the kind's place in kKindOrder, so kind 11 has rank 1. A kind outside the table ranks one
// past the last and sorts behind all the others.
constexpr int32_t RankOf(int32_t kind)
{
    for (int32_t r = 0; r <= kHintKindLast; ++r)
        if (kKindOrder[r] == kind) return r;
    return kHintKindLast + 1;
}

struct KindRanks {
    int32_t rank[kHintKindLast + 1] = {};
    constexpr KindRanks()
    {
        for (int32_t k = 0; k <= kHintKindLast; ++k) rank[k] = RankOf(k);
    }
    int32_t operator()(int32_t kind) const { return kind >= 0 && kind <= kHintKindLast ? rank[kind] : kHintKindLast + 1; }
};
constexpr KindRanks kRank;

// Dependency graph of one axis: one node per point, an edge per point command
// from the point it places to the points it measures from. A depth-first walk
// emits every command after the commands placing the points it depends on.
class CCommandGraph {
public:
    // Insert compares these numbers, so their order is the order in which the commands on one
    // point come out. Interpolations are entered as links.
    enum EdgeKind : int32_t { EDGE_LINK = 0, EDGE_DELTA = 1, EDGE_STEM = 2 };

    explicit CCommandGraph(int32_t points) : nodes_(static_cast<size_t>(points)), visiting_(static_cast<size_t>(points)) {}

    // ref0 and ref1 are the points to be placed first, -1 for none; on0 and on1 are the points
    // whose lists hold the edge. A stem hangs on both its points, so the walk finds it from
    // either, and the edge's state keeps it from coming out twice. The indices are not checked
    // here; OrderAxis does that.
    void AddEdge(int32_t command, int32_t kind, int32_t ref0, int32_t ref1, int32_t on0, int32_t on1 = -1)
    {
        const auto index = static_cast<int32_t>(edges_.size());
        edges_.push_back(Edge{command, kind, {ref0, ref1}, 0});
        Insert(on0, index);
        if (on1 >= 0) Insert(on1, index);
    }

    // Emits the commands of every node, nodes in index order.
    void EmitAll(std::vector<int32_t>& output)
    {
        for (int32_t n = 0; n < static_cast<int32_t>(nodes_.size()); ++n) Visit(n, output);
    }

private:
    struct Edge {
        int32_t command;
        int32_t kind;
        int32_t ref[2];
        int32_t state;  // 0 not emitted, 1 being followed, 2 emitted
    };
    struct Frame {
        int32_t node;
        size_t edge;      // edge of the node's list being followed
        int32_t ref;      // its reference being followed
        int32_t pending;  // edge whose reference is being visited, or -1
    };

    // A node's edges stay sorted by edge kind: links and interpolations, then
    // deltas, then stems; edges of one kind keep the order of the sorted list.
    void Insert(int32_t node, int32_t edge)
    {
        std::vector<int32_t>& list = nodes_[static_cast<size_t>(node)];
        const int32_t kind = edges_[static_cast<size_t>(edge)].kind;
        // upper_bound puts the new edge behind those of its own kind; lower_bound would reverse
        // their order.
        auto at = std::upper_bound(list.begin(), list.end(), kind,
                                   [this](int32_t k, int32_t e) { return k < edges_[static_cast<size_t>(e)].kind; });
        list.insert(at, edge);
    }

    // Enters a node; false when it has nothing left or is on the walk already.
    bool Enter(int32_t node, std::vector<Frame>& stack)
    {
        // The mark is not taken back, so a node is walked once and a cycle ends where it closes.
        // With point 2 linked from 1 and point 1 linked from 2, the walk from 1 enters 2, is
        // refused at 1, and emits the link to 2 before the link to 1.
        if (nodes_[static_cast<size_t>(node)].empty() || visiting_[static_cast<size_t>(node)]) return false;
        visiting_[static_cast<size_t>(node)] = 1;
        stack.push_back(Frame{node, 0, 0, -1});
        return true;
    }

    // The walk of one node, with an explicit stack: a glyph's chain of
    // dependent points can be as long as its point count.
    void Visit(int32_t start, std::vector<int32_t>& output)
    {
        std::vector<Frame> stack;
        Enter(start, stack);
        // Each turn resumes the top frame where it stopped. With a link from 2 to 5 and a stem
        // between 3 and 5, the walk of 3 follows the stem to 5; there the link comes out, while
        // the stem, in state 1, is passed over. Back at 3 the stem is released and comes out
        // behind the link.
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.pending >= 0) {
                edges_[static_cast<size_t>(f.pending)].state = 0;
                f.pending = -1;
                ++f.ref;
            }
            const std::vector<int32_t>& list = nodes_[static_cast<size_t>(f.node)];
            bool descended = false;
            while (!descended && f.edge < list.size()) {
                const int32_t ei = list[f.edge];
                Edge& e = edges_[static_cast<size_t>(ei)];
                for (; f.ref < 2; ++f.ref) {
                    const int32_t r = e.ref[f.ref];
                    // A stem names its own point among its references and a delta names nothing
                    // else, hence the test against f.node. An edge in another state is already
                    // being followed from the stem's other point or has been emitted.
                    if (r < 0 || r == f.node || e.state != 0) continue;
                    e.state = 1;
                    // Set before Enter, because its push may move the frames in memory and leave f
                    // dangling; when Enter refuses, f is still valid and both marks are undone
                    // below.
                    f.pending = ei;
                    if (Enter(r, stack)) {
                        descended = true;  // f is no longer valid
                        break;
                    }
                    e.state = 0;
                    f.pending = -1;
                }
                if (!descended) {
                    ++f.edge;
                    f.ref = 0;
                }
            }
            if (descended) continue;
            std::vector<int32_t>& own = nodes_[static_cast<size_t>(f.node)];
            // Nothing is left to follow, so the node's edges come out in list order, a link before
            // the deltas that shift the point it placed.
            for (int32_t ei : own) {
                Edge& e = edges_[static_cast<size_t>(ei)];
                if (e.state == 0) {
                    e.state = 2;
                    output.push_back(e.command);
                }
            }
            own.clear();  // done; the node stays marked
            stack.pop_back();
        }
    }

    std::vector<Edge> edges_;
    std::vector<std::vector<int32_t>> nodes_;
    std::vector<uint8_t> visiting_;
};

// Orders the run of the axis's point commands in the sorted list.
void OrderAxis(std::vector<std::unique_ptr<CHintCommand>>& list, int32_t points, HintAxis axis)
{
    const uint16_t link = axis == HintAxis::X ? HINT_LINK_X : HINT_LINK_Y;
    const uint16_t stem = axis == HintAxis::X ? HINT_STEM_X : HINT_STEM_Y;
    const uint16_t interpolate = axis == HintAxis::X ? HINT_INTERPOLATE_X : HINT_INTERPOLATE_Y;
    const uint16_t delta = axis == HintAxis::X ? HINT_DELTA_X : HINT_DELTA_Y;
    auto inRun = [&](const CHintCommand& c) {
        return c.kind == link || c.kind == stem || c.kind == interpolate || c.kind == delta;
    };
    const auto n = static_cast<int32_t>(list.size());
    int32_t first = 0;
    while (first < n && !inRun(*list[static_cast<size_t>(first)])) ++first;
    int32_t end = first;
    while (end < n && inRun(*list[static_cast<size_t>(end)])) ++end;
    if (first == end) return;

    auto point = [points](int32_t p) { return p >= 0 && p < points; };
    CCommandGraph graph(points);
    std::vector<int32_t> unplaced;  // commands naming a point the glyph lacks
    for (int32_t i = first; i < end; ++i) {
        const CHintCommand& c = *list[static_cast<size_t>(i)];
        const int32_t* op = c.operands;
        // A link measures from op[0] and places op[1]; an interpolation places op[0] between op[1]
        // and op[2]; a delta waits on no other point. A stem is held to depend on both its points,
        // and is entered once when they are the same.
        if (c.kind == link && point(op[0]) && point(op[1]))
            graph.AddEdge(i, CCommandGraph::EDGE_LINK, op[0], -1, op[1]);
        else if (c.kind == stem && point(op[0]) && point(op[1]))
            graph.AddEdge(i, CCommandGraph::EDGE_STEM, op[1], op[0], op[1], op[0] != op[1] ? op[0] : -1);
        else if (c.kind == interpolate && point(op[0]) && point(op[1]) && point(op[2]))
            graph.AddEdge(i, CCommandGraph::EDGE_LINK, op[1], op[2], op[0]);
        else if (c.kind == delta && point(op[0]))
            graph.AddEdge(i, CCommandGraph::EDGE_DELTA, op[0], -1, op[0]);
        else
            unplaced.push_back(i);
    }
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(end - first));
    graph.EmitAll(order);
    // Commands without valid points go to the end of the run instead of being dropped, so order
    // holds exactly end - first indices and each command finds a place again.
    order.insert(order.end(), unplaced.begin(), unplaced.end());

    std::vector<std::unique_ptr<CHintCommand>> run;
    // After this reserve nothing below allocates, so a failed allocation is thrown before a
    // command of this run leaves the list, which is what lets ExecuteCommands report it with no
    // command lost.
    run.reserve(order.size());
    for (int32_t i : order) run.push_back(std::move(list[static_cast<size_t>(i)]));
    for (size_t k = 0; k < run.size(); ++k) list[static_cast<size_t>(first) + k] = std::move(run[k]);
}

// Relies on the delta kinds having adjacent numbers, with the final ones last.
bool IsDelta(int32_t kind) { return kind >= HINT_DELTA_X && kind <= HINT_FINAL_DELTA_Y; }

}  // namespace

void CHintEngine::AddCommand(std::unique_ptr<CHintCommand> command)
{
    if (command) commands_.push_back(std::move(command));
}

void CHintEngine::ClearCommands()
{
    commands_.clear();
    fittedBands_.SetCount(0);
    storedBands_.SetCount(0);
}

// The bytes hold a command count, then for each command a kind byte and its operands, then a band
// count and for each band a kind byte and four numbers. Operands are checked against this engine's
// own points, zones and stems, so font and glyph must be bound before the call.
IoStatus CHintEngine::LoadGlyphCommands(const CGlyph* glyph)
{
    ClearCommands();
    const std::vector<uint8_t>* program = glyph ? glyph->HintCommands() : nullptr;
    if (!program || program->empty()) return IoStatus::Success();
    IoStatus status;
    int32_t refused = 0;
    auto refuse = [&](IoOutcome outcome, std::string why, int64_t at) {
        if (refused++ == 0) status = IoStatus::Failure(outcome, std::move(why), at);
    };
    try {
        CByteStream in;
        in.AttachReadOnly(program->data(), static_cast<int32_t>(std::min<size_t>(program->size(), 0x7FFFFFFF)));
        const int32_t count = in.GetNumber();
        // Every command takes at least one byte, so the count never needs
        // more turns than the bytes left.
        for (int32_t i = 0; i < count && !in.AtEnd(); ++i) {
            const int32_t at = in.Tell();
            const int32_t kind = in.GetByte();
            std::unique_ptr<CHintCommand> c = CreateCommand(kind);
            if (!c) {
                refuse(IoOutcome::BadValue, "unknown hint command kind " + std::to_string(kind), at);
                continue;
            }
            bool complete = true;
            for (int32_t k = 0; k < c->operandCount && complete; ++k) complete = in.TryGetNumber(c->operands[k]);
            if (!complete) {
                refuse(IoOutcome::Truncated, "hint command " + std::to_string(i) + " is cut short", at);
                break;
            }
            // The operands have been read in full by now, so a command with bad ones is dropped
            // and reading goes on, whereas one cut short ends the loop.
            if (!c->OperandsValid(*this)) {
                refuse(IoOutcome::BadValue,
                       "hint command " + std::to_string(i) + " of kind " + std::to_string(kind) +
                           " names a point, zone or stem the glyph does not have",
                       at);
                continue;
            }
            commands_.push_back(std::move(c));
        }
        if (!in.AtEnd()) {
            const int32_t bands = in.GetNumber();
            for (int32_t i = 0; i < bands && !in.AtEnd(); ++i) {
                CHintRecord band;
                band.kind = in.GetByte();
                int32_t v[4] = {};
                bool complete = true;
                for (int32_t k = 0; k < 4 && complete; ++k) complete = in.TryGetNumber(v[k]);
                if (!complete) {
                    refuse(IoOutcome::Truncated, "hint band " + std::to_string(i) + " is cut short", in.Tell());
                    break;
                }
                band.centerX = v[0];
                band.centerY = v[1];
                band.width = v[2];
                band.extra = v[3];
                storedBands_.AppendValue(band);
            }
            // Two trailing numbers carry nothing the engine uses.
        }
    } catch (const std::bad_alloc&) {
        // A failed allocation leaves no half-read list behind, unlike a refused command, which
        // leaves the valid ones in place.
        ClearCommands();
        return IoStatus::Failure(IoOutcome::NoMemory, "out of memory reading the hint program", -1,
                                 ERR_BITMAP_NO_MEMORY);
    } catch (const GeomError& e) {
        ClearCommands();
        return IoStatus::Failure(IoOutcome::NoMemory, "out of memory reading the hint program", -1, e.Code());
    }
    if (refused > 1) status.reason += " (" + std::to_string(refused) + " refused in all)";
    return status;
}

int32_t CHintEngine::ExecuteCommands()
{
    if (commands_.empty()) return 0;
    // std::sort does not keep the order of equal elements; the recorded position breaks ties, so
    // that commands the other tests cannot separate stay in the order they had.
    for (size_t i = 0; i < commands_.size(); ++i) commands_[i]->sortPosition = static_cast<int32_t>(i);
    std::sort(commands_.begin(), commands_.end(), [](const auto& a, const auto& b) {
        const int32_t ra = kRank(a->kind), rb = kRank(b->kind);
        if (ra != rb) return ra < rb;
        // Deltas go by point and then by their second operand before their position counts; final
        // deltas are left out and keep the order they had.
        if (a->kind == b->kind && (a->kind == HINT_DELTA_X || a->kind == HINT_DELTA_Y)) {
            if (a->operands[0] != b->operands[0]) return a->operands[0] < b->operands[0];
            if (a->operands[1] != b->operands[1]) return a->operands[1] < b->operands[1];
        }
        return a->sortPosition < b->sortPosition;
    });
    try {
        OrderAxis(commands_, reference_.Count(), HintAxis::X);
        OrderAxis(commands_, reference_.Count(), HintAxis::Y);
    } catch (const std::bad_alloc&) {
        return ERR_BITMAP_NO_MEMORY;
    }
    return 0;
}

void CHintEngine::ApplyAll(bool finalDeltas)
{
    for (const auto& c : commands_)
        if ((c->kind >= HINT_FINAL_DELTA_X) == finalDeltas) c->Apply(*this);
}

int32_t CHintEngine::GridFit(int32_t ppem, bool reorder)
{
    int32_t result = 0;
    // A failure here does not stop the fitting: the list is then applied as it stands and the code
    // returned at the end.
    if (reorder) result = ExecuteCommands();
    try {
        SetPpem(ppem);
    } catch (const GeomError& e) {
        return e.Code();
    }
    ApplyAll(false);
    InterpolateUntouched(HintAxis::X);
    InterpolateUntouched(HintAxis::Y);
    // Final deltas follow the interpolation, so they shift their point without carrying untouched
    // neighbours along.
    ApplyAll(true);
    return result;
}

void CHintEngine::InterpolateUntouched(HintAxis axis)
{
    const uint16_t flag = axis == HintAxis::X ? TOUCHED_X : TOUCHED_Y;
    const int32_t n = working_.Count();
    // Moves point i by its place between touched points p and q.
    auto place = [&](int32_t i, int32_t p, int32_t q) {
        const int64_t a = reference_.Get(p).Coord(axis), b = reference_.Get(q).Coord(axis);
        const int64_t wa = working_.Get(p).Coord(axis), wb = working_.Get(q).Coord(axis);
        int32_t& x = working_.Get(i).Coord(axis);
        const int64_t v = x;
        // Say p stayed at 0 and q went from 640 to 704: a point at 320 lies between them and goes
        // to 352, one at 700 lies beyond q and moves by the same 64 to 764.
        if (a != b && v >= std::min(a, b) && v <= std::max(a, b)) {
            x = InterpolateHintValue(v, a, b, wa, wb);
            return;
        }
        // Beyond either reference (or both at one place): the point moves
        // with the reference on its side.
        int64_t moved;
        // Both references are one place when the contour has a single touched point: last and
        // first are then the same, and its other points shift with it. The test after this one
        // holds when v lies past b as seen from a, in either direction.
        if (a == b)
            moved = v < a ? wa + (v - a) : wb + (v - b);
        else if ((v > b) == (b > a))
            moved = v + (wb - b);
        else
            moved = v + (wa - a);
        x = SaturateHintValue(moved);
    };
    int32_t start = 0;
    while (start < n) {
        int32_t end = start + 1;
        while (end < n && !(working_.Get(end).flags & POINT_CONTOUR_START)) ++end;
        int32_t first = -1, last = -1;
        for (int32_t i = start; i < end; ++i)
            if (working_.Get(i).touched & flag) {
                if (first < 0) first = i;
                last = i;
            }
        // A contour without a touched point stays as it is. The points before the first and after
        // the last touched one lie between these two across the contour's closing.
        if (first >= 0) {
            for (int32_t i = start; i < first; ++i) place(i, last, first);
            for (int32_t i = last + 1; i < end; ++i) place(i, last, first);
            int32_t p = first;
            for (int32_t i = first + 1; i <= last; ++i) {
                if (!(working_.Get(i).touched & flag)) continue;
                for (int32_t k = p + 1; k < i; ++k) place(k, p, i);
                p = i;
            }
        }
        start = end;
    }
}

void CHintEngine::RebuildCommandList()
{
    std::vector<std::unique_ptr<CHintCommand>> old;
    // The list is built anew from empty, so FindCommand sees only commands already kept, and a
    // delta can only join an earlier one.
    old.swap(commands_);
    commands_.reserve(old.size());
    for (auto& c : old) {
        if (c->kind > kHintKindLast) continue;
        if (IsDelta(c->kind)) {
            const int32_t* op = c->operands;
            const int32_t found = FindCommand(c->kind, op[0], op[1], op[2], op[3]);
            if (found >= 0) {
                CHintCommand& into = *commands_[static_cast<size_t>(found)];
                // Widens the kept delta to cover both: 12 to 14 and 13 to 15 become 12 to 15.
                into.operands[2] = std::min(into.operands[2], op[2]);
                into.operands[3] = std::max(into.operands[3], op[3]);
                continue;
            }
        }
        commands_.push_back(std::move(c));
    }
}

// An amount of 0 accepts any amount. The range asked for must lie within the stored one widened by
// one at each end: beside 12 to 14, the range 14 to 15 matches, while 15 to 17 does not and stays
// a command of its own.
int32_t CHintEngine::FindCommand(int32_t kind, int32_t point, int32_t amount, int32_t first, int32_t last) const
{
    for (size_t i = 0; i < commands_.size(); ++i) {
        const CHintCommand& c = *commands_[i];
        if (c.kind != kind || c.operands[0] != point) continue;
        if (amount != 0 && c.operands[1] != amount) continue;
        const int64_t lo = static_cast<int64_t>(c.operands[2]) - 1, hi = static_cast<int64_t>(c.operands[3]) + 1;
        if (first >= lo && first <= hi && last >= lo && last <= hi) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t CHintEngine::TouchesPhantomPoints() const
{
    const int32_t n = working_.Count();
    if (n < 2) return 0;
    const int32_t origin = n - 2, advance = n - 1;
    for (const auto& c : commands_) {
        if (c->UsesPoint(origin) || c->UsesPoint(advance)) return 1;
        // Deltas place nothing; an x delta on a phantom point still moves the
        // advance width.
        if ((c->kind == HINT_DELTA_X || c->kind == HINT_FINAL_DELTA_X) &&
            (c->operands[0] == origin || c->operands[0] == advance))
            return 1;
    }
    return 0;
}

}  // namespace morvane
