#pragma once
// One glyph outline to and from Encapsulated PostScript.
//
// The reader takes the path of a drawing made with the one-letter path
// operators of Illustrator-style files (m, l, c, v, y and their capitals,
// painted by f, s, b and their capitals), as the program's own EPS output
// uses them. Every coordinate is read in the drawing's units times ten.
// Drawings that use the long operator names (moveto, lineto, curveto) are
// not read.
//
// The writer writes one master of an outline as a small self-contained EPS
// file in font units, with its own prolog defining the one-letter operators.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/status.h"
#include "model/outline.h"

namespace morvane {

// Reads the path of an EPS drawing into a new outline of the given master
// count (1 to 16; only master 0 gets coordinates, the others stay 0).
// Returns null on failure, with the reason in status when one is given:
// no "%!PS-Adobe-" header, no "%%EndProlog" comment, "%%BeginSetup"
// without "%%EndSetup", an operator short of numbers, a segment before any
// move, a coordinate whose tenfold does not fit 16 bits, an unreadable
// token, or a drawing from which no node was read.
std::unique_ptr<COutline> ReadEpsStream(std::span<const uint8_t> bytes, int32_t masters,
                                        IoStatus* status = nullptr);
// ReadEpsStream on the whole file.
std::unique_ptr<COutline> ReadEpsFile(const std::string& path, int32_t masters, IoStatus* status = nullptr);

// Appends the EPS text of one master of the outline (a glyph) to out. Runs of
// quadratic pieces are written as cubic curves. Returns 1 when the whole
// text was made, 0 (with nothing appended and the reason in status) for a
// missing or empty outline, a master the outline does not have, an outline
// that does not start with a move, or one whose quadratic runs cannot be
// converted.
int32_t WriteEpsStream(std::string& out, const COutline* glyph, int32_t master, IoStatus* status = nullptr);
// Writes the EPS text to the file through a safe save (the previous file
// survives any failure). The status says why when it fails.
IoStatus WriteEpsFile(const std::string& path, const COutline* glyph, int32_t master);

}  // namespace morvane
