#pragma once
// Glyph transformations: the point transformations, and the glyph operations
// built on them (shifting masters, moving and transforming the selection,
// transforming a master, smooth-node detection), built in transform.cpp; the
// bounds and the display extent are in bounds.h.
//
// A point transformation gives the exact result of a point (each coordinate
// rounded as ceil(v - 0.5), kept within int32). The glyph operations refuse
// a transformation whose results leave the 16-bit range of the stored values.

#include <cstdint>

#include "model/glyph.h"
#include "model/mastercontext.h"
#include "model/types.h"

namespace morvane {

class CFontObject;

// A point transformation: the exact result for a point, two parameters and a
// pivot.
using PointTransform = IntPoint (*)(IntPoint in, double p, double q, IntPoint pivot);

// Flags of TransformMaster.
enum : uint32_t {
    TRANSFORM_HINTS = 1,    // transform the master's hints
    TRANSFORM_METRICS = 2,  // keep the origin in place, transform the advance, scale the kerning values
    TRANSFORM_GUIDES = 4,   // transform the master's guides
};

// in + pivot (the pivot carries the offset; p and q are not used).
IntPoint MovePoint(IntPoint in, double p, double q, IntPoint pivot);
// pivot + round((in - pivot) * (p, q)).
IntPoint ScalePoint(IntPoint in, double p, double q, IntPoint pivot);
// About the pivot, with p = sin and q = cos of the angle.
IntPoint RotatePoint(IntPoint in, double p, double q, IntPoint pivot);
// x becomes round(in.x - (in.y - pivot.y) * p / q), with p = sin and q = cos of the
// slant angle; a cosine between 0 and 0.1 in size counts as 0.1 (with a sine
// of 0.9 of the same sign), so the largest slant is 9 units per unit of height.
IntPoint SlantPoint(IntPoint in, double p, double q, IntPoint pivot);

// Each returns 0, or GEOM_ERR_COORD_RANGE when a value it would write
// leaves the 16-bit range; the glyph is then left as it was. Whatever
// moves points drops the kept TrueType data.
// One master, or every master for a negative index; the background
// rectangle and the reference outline always move.
int32_t ShiftMasters(CGlyph& glyph, int32_t master, ShortPoint offset);
// ShiftMasters along x for a one-master glyph whose kept TrueType data is
// that of a simple glyph: the data stays, its points, box and side bearing
// moved by dx x fileUnitsPerFontUnit file units, since its instructions
// act on points that all moved together. Otherwise, or when a moved value
// would leave the 16-bit range, the data goes as with ShiftMasters.
int32_t ShiftMastersAlongX(CGlyph& glyph, int32_t master, int16_t dx, double fileUnitsPerFontUnit);
// Whether the glyph's kept TrueType data can follow a move of master (0,
// or all for a negative index) along x: a one-master glyph's simple kept
// glyph.
bool KeptTrueTypeMovable(const CGlyph& glyph, int32_t master);
// Gives the glyph the kept data it had before a move of dx font units along
// x, its points, box and side bearing moved as far; false (nothing given)
// when a value would leave the 16-bit range.
bool RestoreMovedTrueTypeData(CGlyph& glyph, CGlyphTTData kept, int32_t dx, double fileUnitsPerFontUnit);
// The units of the font's kept TrueType data per font unit.
double KeptUnitsPerFontUnit(const CFontObject& font);

// flags: TRANSFORM_HINTS, TRANSFORM_METRICS, TRANSFORM_GUIDES.
int32_t TransformMaster(CGlyph& glyph, int32_t master, PointTransform transform, double p, double q, ShortPoint pivot,
                        uint32_t flags);

int32_t ScaleMaster(CGlyph& glyph, int32_t master, double p, double q, ShortPoint pivot, uint32_t flags);

// The selected nodes of the context's master; the context's bounds cover
// the area to redraw.
int32_t MoveSelectedNodes(CGlyph& glyph, CMasterContext& context, ShortPoint offset);

// The selection (every node with all) of the context's master, master 0
// without a context.
int32_t TransformSelection(CGlyph& glyph, CMasterContext* context, PointTransform transform, double p, double q,
                           ShortPoint pivot, bool all);

int32_t SlantSelection(CGlyph& glyph, CMasterContext* context, double p, double q, ShortPoint pivot, bool all);

int32_t RotateSelection(CGlyph& glyph, CMasterContext* context, double p, double q, ShortPoint pivot, bool all);

int32_t ScaleSelection(CGlyph& glyph, CMasterContext* context, double p, double q, ShortPoint pivot, bool all);

// The pivot is the offset.
int32_t MoveSelection(CGlyph& glyph, CMasterContext* context, double p, double q, ShortPoint pivot, bool all);

// Sets every node's connection mark afresh from the given master (master
// 0 for null).
void DetectSmoothNodes(CGlyph& glyph, const int32_t* master = nullptr);

}  // namespace morvane
