#pragma once
// Setting a glyph's hints and reading its replacement table in tests.

#include <utility>
#include <vector>

#include "model/glyph.h"

namespace morvane::testing {

// Replacement entries as (kind, value).
using Table = std::vector<std::pair<int, int>>;

inline Table ReplacementTable(const CGlyph& g)
{
    Table t;
    if (!g.Hints()) return t;
    const CDynArray<HintReplacementEntry>& r = g.Hints()->Replacement();
    for (int32_t i = 0; i < r.Count(); ++i) t.emplace_back(r.Get(i).kind, r.Get(i).value);
    return t;
}

// The axis's hints become the rows, each pair in every master.
inline void SetHints(CGlyph& g, int32_t axis, const std::vector<HintPair>& rows)
{
    CDynArray<HintPair>& hints = g.EnsureHints().Hints(axis);
    hints.SetCount(0);
    for (const HintPair& p : rows) hints.AppendValue(p);
}

// The axis's hints as one master's pairs.
inline std::vector<HintPair> HintsOf(const CGlyph& g, int32_t axis, int32_t master = 0)
{
    std::vector<HintPair> out;
    if (!g.Hints()) return out;
    const CDynArray<HintPair>& hints = g.Hints()->Hints(axis);
    for (int32_t r = 0; r < hints.Count(); ++r) out.push_back(hints.Get(r, master));
    return out;
}

}  // namespace morvane::testing
