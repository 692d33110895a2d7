#pragma once
// Remove Overlap and contour subtraction: the boolean engine applied to an
// outline or a glyph.
//
// The engine sees one master and the result is written back through the
// outline builder, which puts every point into all masters. An outline of
// several masters is therefore refused (GEOM_ERR_SEVERAL_MASTERS): one
// master's result must not overwrite the others. Every operation builds its
// result first and changes the outline only on success; on any failure the
// outline (and the glyph's hints) stay exactly as they were and the code
// goes back to the caller.

#include <cstdint>

#include "model/glyph.h"
#include "model/outline.h"

namespace morvane {

// Merges the overlapping contours of the master (0 for a one-master
// outline) by the engine flags (OVERLAP_EVEN_ODD, OVERLAP_FIX_ORIENTATION;
// the Remove Overlap command passes the "OverlapMode" option). Returns 0,
// OUTLINE_ERR_RANGE for a master the outline does not have, or the
// engine's code (GEOM_ERR_COORD_RANGE for a point at 8192 or more from the
// origin, GEOM_ERR_NO_MEMORY, ...).
int32_t RemoveOverlap(COutline& outline, int32_t master, int32_t flags);

// The outline's contours minus the other outline's contours (both at the
// master), non-zero rule with normalised directions. Returns as
// RemoveOverlap.
int32_t SubtractOutline(COutline& outline, const COutline& other, int32_t master);

// Takes the contour holding the node out of the outline and subtracts it
// from the remaining contours. Returns as RemoveOverlap; OUTLINE_ERR_RANGE
// too for a node the outline does not have.
int32_t SubtractContour(COutline& outline, int32_t node, int32_t master);

// The glyph operations: as above, with the hint links held as hints while
// the nodes are renumbered (re-attached where they still lie on nodes) and
// the active node reset. Nothing changes on failure.
// Puts a result outline into the glyph (the result is left empty), with the
// hint links held across the renumbering; the glyph's derived data is reset
// and its smooth nodes found again.
void AdoptIntoGlyph(CGlyph& glyph, COutline& result);

int32_t GlyphRemoveOverlap(CGlyph& glyph, int32_t master, int32_t flags);
int32_t GlyphSubtractOutline(CGlyph& glyph, const COutline& other, int32_t master);
int32_t GlyphSubtractContour(CGlyph& glyph, int32_t node, int32_t master);

}  // namespace morvane
