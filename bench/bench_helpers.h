#pragma once
// Shared inputs of the benchmarks.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "model/outline.h"

namespace morvane::bench {

// A file of the test data folder: $MORVANE_TEST_DATA, else tests/data beside
// this source tree.
inline std::string TestDataPath(const char* name)
{
    if (const char* dir = std::getenv("MORVANE_TEST_DATA")) return std::string(dir) + "/" + name;
    std::string path = __FILE__;
    return path.substr(0, path.rfind("bench/")) + "tests/data/" + name;
}

// Appends contours of one NODE_MOVE and 99 curve or line nodes at random
// points (a fixed seed).
inline void AppendRandomNodes(COutline& outline, int32_t nodes)
{
    const int32_t masters = outline.MasterCount();
    NodeBuffer b;
    std::mt19937 rng(7);
    for (int32_t i = 0; i < nodes; ++i) {
        const uint16_t header = i % 100 == 0 ? NODE_MOVE : (i % 3 ? NODE_CURVE : NODE_LINE);
        OutlineNode* n = b.Set(header, masters);
        for (int32_t p = 0; p < n->PointCount() * masters; ++p)
            n->Points()[p] = ShortPoint(static_cast<int16_t>(rng() % 2000), static_cast<int16_t>(rng() % 2000));
        outline.AppendNode(n);
    }
}

}  // namespace morvane::bench
