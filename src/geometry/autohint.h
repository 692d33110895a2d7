#pragma once
// The outline autohinter: gives a glyph PostScript-style stem hints
// (horizontal and vertical bands) and ghost hints from the outline of one
// master.
//
// The walk over the outline turns nearly straight stretches (within about
// 5.7 degrees of an axis) into stem edges: each edge has a position across
// its direction, a signed length whose sign is its direction, the node of
// its last segment and the cells of the glyph's extent (256 per axis) that
// its segments cover. Edges too short are dropped, the rest sorted by
// position; facing edges (opposite directions, a shared cell) whose distance
// passes the width and ratio tests become hints. Flat edges in an alignment
// zone or on the glyph's box become ghost hints when no hint edge lies there.
// When the new hints overlap, the replacement groups are rebuilt
// (geometry/hintoverlap.h).
//
// The thresholds are given per 1000 units of the em and scaled to the glyph
// as trunc(em scale * 0.001 * value). Rounding: ceil(v - 0.5) throughout.

#include <cstdint>
#include <vector>

#include "model/dynarray.h"
#include "model/glyph.h"
#include "model/types.h"
#include "model/viewmapping.h"

namespace morvane {

struct CProgramOptions;

// An alignment zone: the overshoot edge and the signed distance from it to
// the flat edge. It spans [min(position, position + height),
// max(position, position + height)], both ends included.
struct AlignmentZone {
    int16_t position = 0;
    int16_t height = 0;
    friend constexpr bool operator==(const AlignmentZone&, const AlignmentZone&) = default;
};

// The most zones a caller hands in (the font's blue zones of one master).
// More are accepted; the glyph's two box zones come on top.
constexpr int32_t kMaxAlignmentZones = 30;

// The autohinter's thresholds, filled by the caller from the program options
// (FromOptions). Lengths and widths are per 1000 units of the em.
struct AutohintSettings {
    int32_t minHLen = 70;     // shortest horizontal edge kept
    int32_t minVLen = 70;     // shortest vertical edge kept
    int32_t minHWidth = 20;   // narrowest horizontal stem
    int32_t minVWidth = 20;   // narrowest vertical stem
    int32_t maxHWidth = 200;  // widest horizontal stem
    int32_t maxVWidth = 200;  // widest vertical stem
    double hRatio = 2.0;      // largest width / length quotient of a horizontal stem (not scaled)
    double vRatio = 2.0;      // the same for vertical stems
    int32_t removeHints = 0;  // non-zero: the glyph's hints are removed before hinting
    // Glyphs of more nodes are not hinted (Autohint says so).
    int32_t maxNodes = 1000;

    // "AutohintingMinHLen" and the rest of the autohinting options.
    static AutohintSettings FromOptions(const CProgramOptions& options);
};

// One candidate edge of a stem.
struct StemEdge {
    uint32_t coverage[8];  // 256 cells along the edge's direction, one bit each
    int32_t position;      // x for vertical edges, y for horizontal edges
    int32_t length;        // signed sum of the segments' extents; its sign is the direction
    int32_t node;          // the node given with the last segment added

    bool Covers(int32_t cell) const { return (coverage[cell >> 5] >> (cell & 31)) & 1u; }
};

struct GhostCandidate {
    int32_t node;
    int32_t zone;
    int32_t position;  // a y value
};

// Kinds of AutohintState::AnalyseSegment.
enum : int32_t {
    SEGMENT_PLAIN = 0,     // an ordinary straight segment
    SEGMENT_ARM_OUT = 1,   // a control arm leaving its start point (extended forward)
    SEGMENT_ARM_IN = 2,    // a control arm arriving at its end point (extended backward)
};

// Results of the stem tests.
enum : int32_t {
    STEM_ACCEPT = 0,
    STEM_TOO_NARROW = 1,
    STEM_REJECT = 2,  // too wide, or too wide for its length
};

// The working record of one autohinting run on one glyph and master.
class AutohintState {
public:
    // The master is clamped into the glyph's masters. The zones are copied
    // (any count; a negative count or null zones count as none).
    AutohintState(CGlyph& glyph, int32_t master, const AlignmentZone* zones, int32_t zoneCount,
                  const AutohintSettings& settings);

    AutohintState(const AutohintState&) = delete;
    AutohintState& operator=(const AutohintState&) = delete;

    // Set by the caller after construction; the thresholds are per 1000 of it.
    int32_t emScale = 1000;

    // The whole pass: the analysis (Analyse), then the pairing and the ghost
    // hints (PlaceHints).
    void Run();
    // Steps of the run, for callers that look in between. Analyse returns
    // false when the glyph has no nodes (nothing else happens then).
    bool Analyse();
    void PlaceHints();

    // --- Analysis ---------------------------------------------------------------------
    // One segment of the analysed master (kind: SEGMENT_...).
    void AnalyseSegment(ShortPoint p0, ShortPoint p1, int32_t node, int32_t kind);
    // The first edge of the list at the position running in the direction
    // (-1 or 1; 0 never matches), or -1.
    static int32_t FindEdge(const CDynArray<StemEdge>& list, int32_t position, int32_t direction);
    // Adds a segment (start .. end along the edge's direction) to edge index,
    // or to a new edge for -1, covering cells through the current segment
    // scale and offset.
    void AddEdgeSegment(CDynArray<StemEdge>& list, int32_t index, int32_t position, int32_t start, int32_t end,
                        int32_t node);
    // The first zone holding y (the caller's, then the box zones once added), or -1.
    int32_t ZoneAt(int32_t y) const;
    // Drops the edges shorter than the length thresholds and sorts both lists by position.
    void FilterAndSortEdges();

    // --- Pairing ---------------------------------------------------------------------
    int32_t TestVPair(int32_t i, int32_t j) const;
    int32_t TestHPair(int32_t i, int32_t j) const;
    // 1 when the edges run opposite ways and share a covered cell.
    static int32_t EdgesFace(const CDynArray<StemEdge>& list, int32_t i, int32_t j);
    static int32_t NextFacingEdge(const CDynArray<StemEdge>& list, int32_t i, int32_t j);
    static int32_t PrevFacingEdge(const CDynArray<StemEdge>& list, int32_t i, int32_t j);
    static int32_t NextSameDirection(const CDynArray<StemEdge>& list, int32_t i);
    static int32_t PrevSameDirection(const CDynArray<StemEdge>& list, int32_t i);
    // A hint from edge i's node to edge j's node, in every master.
    void AddVStem(int32_t i, int32_t j);
    void AddHStem(int32_t i, int32_t j);
    // Adds a horizontal row (one pair per master) unless an equal hint exists.
    void AddHHint(const HintPair* row);
    // 1 when a collected horizontal row has an edge at y in the analysed master.
    int32_t IsHEdgeCovered(int32_t y) const;

    // --- Looking in -------------------------------------------------------------------
    const CDynArray<StemEdge>& HEdges() const { return hEdges_; }
    const CDynArray<StemEdge>& VEdges() const { return vEdges_; }
    const CDynArray<GhostCandidate>& Ghosts() const { return ghosts_; }
    const std::vector<AlignmentZone>& Zones() const { return zones_; }
    const ShortBox& Box() const { return box_; }
    const CViewMapping& CellMapping() const { return cells_; }
    int32_t Master() const { return master_; }
    // trunc(em scale * 0.001 * value)
    int32_t Scaled(int32_t value) const;

private:
    enum Axis { kH = 0, kV = 1 };
    int32_t TestPair(Axis axis, int32_t i, int32_t j) const;
    void PairEdges(Axis axis);
    void AddStem(Axis axis, int32_t i, int32_t j);
    void AddRow(Axis axis, const HintPair* row);
    // First point of node n in master k.
    ShortPoint NodePoint(int32_t n, int32_t k) const;
    void WalkOutline();

    CGlyph& glyph_;
    AutohintSettings settings_;
    CDynArray<StemEdge> hEdges_;
    CDynArray<StemEdge> vEdges_;
    CDynArray<GhostCandidate> ghosts_;
    double segmentScale_ = 1.0;
    int32_t segmentOffset_ = 0;
    ShortBox box_;
    CViewMapping cells_;
    int32_t masters_ = 1;
    int32_t master_ = 0;
    // The glyph's hints and links, then the hints added in this run.
    CDynArray<CollectedHintRow> collected_[2];
    std::vector<AlignmentZone> zones_;
    // Node addresses and first points (node-major, one per master); the
    // outline does not change during a run.
    std::vector<const OutlineNode*> nodes_;
    std::vector<ShortPoint> points_;
};

// What Autohint did.
enum class AutohintResult {
    Hinted,        // the glyph was analysed (it may have gained no hints)
    NoNodes,       // nothing to analyse (the remove option still acted)
    TooManyNodes,  // more nodes than settings.maxNodes: the glyph is left as it was
};

// Autohints one master of the glyph: hints that equal existing ones are not
// added, links are left alone; when the hints then overlap, the replacement
// groups are rebuilt. The glyph's status flags are left to the caller
// (CGlyph::UpdateHintStatus).
AutohintResult Autohint(CGlyph& glyph, int32_t master, const AlignmentZone* zones, int32_t zoneCount,
                        int32_t emScale, const AutohintSettings& settings);

}  // namespace morvane
