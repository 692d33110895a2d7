#pragma once
// Sending an outline's contours to a path sink.

#include <cstdint>

#include "model/outline.h"

namespace morvane {

class CPathSink;

// Walks one master (0 .. master count - 1) into a path sink. From node 0 it
// is a whole walk, BeginPath .. EndPath, and returns EndPath's result. From
// a later start node it is a partial walk: the pen starts at node start - 1,
// only the pieces of nodes start .. last are sent (no BeginPath, final
// ClosePath or EndPath) and the result is 0.
int32_t WalkToPen(const COutline& outline, CPathSink& sink, int32_t master, int32_t startNode = 0);

}  // namespace morvane
