// The TrueType autohinter on a glyph and links made from arbitrary bytes
// (stale and ghost links included): every command it makes names points,
// zones and stems the engine has; the list then orders, grid-fits and
// compiles.
#include <cstdint>
#include <cstdlib>

#include "model/font.h"
#include "model/glyph.h"
#include "model/hintset.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 || size > 1024) return 0;  // links x nodes x commands stays small
    CFontObject font;
    font.fontInfo.unitsPerEm = 1000;
    MasterParams& m = font.masterParams.masters[0];
    const int32_t blues[] = {-15, 0, 500, 515, 700, 715};
    for (int32_t i = 0; i < 6; ++i) m.blueValues[i] = blues[i];
    m.stemSnapH[0] = 80;
    m.stemSnapV[0] = 90;
    font.fontInfo.blueValuesCount = 6;
    font.fontInfo.stemSnapHCount = font.fontInfo.stemSnapVCount = 1;

    // Nodes: 3 bytes each (kind, x, y on a coarse grid so that runs share
    // heights), up to the first 64; links from the rest, 2 bytes each.
    CGlyph glyph(1);
    const size_t nodeBytes = std::min<size_t>((size / 2) / 3 * 3, 64 * 3);
    for (size_t i = 0; i + 3 <= nodeBytes; i += 3) {
        NodeBuffer b;
        const uint16_t header = i == 0 || data[i] % 7 == 0 ? NODE_MOVE : (data[i] % 3 == 0 ? NODE_QOFFCURVE : NODE_LINE);
        OutlineNode* node = b.Set(header, 1);
        node->Points()[0] = ShortPoint(static_cast<int16_t>(data[i + 1] % 16 * 40), static_cast<int16_t>(data[i + 2] % 24 * 40 - 80));
        glyph.AppendNode(node);
    }
    glyph.SetAdvance(0, ShortPoint(static_cast<int16_t>(data[0] * 4), 0));
    CHintSet& hints = glyph.EnsureHints();
    const int32_t nodes = glyph.NodeCount();
    for (size_t i = nodeBytes; i + 2 <= size; i += 2) {
        HintLink link;
        link.first = data[i] % (nodes + 2) - 1;
        link.second = data[i + 1] % (nodes + 3) - 2;
        hints.EnsureLinks(data[i] & 1 ? HINT_AXIS_H : HINT_AXIS_V).AppendValue(link);
    }

    CHintEngine engine;
    engine.SetFont(&font);
    engine.SetGlyph(&glyph);
    engine.SetPpem(48);
    engine.AutohintGlyph(&glyph);
    for (int32_t i = 0; i < engine.CommandCount(); ++i)
        if (!engine.CommandAt(i)->OperandsValid(engine)) std::abort();
    if (engine.ExecuteCommands() != 0) std::abort();
    engine.RebuildCommandList();
    CHintCompiler compiler;
    compiler.Setup(nullptr, 0, nullptr, 0, nullptr, 0, false, 0);
    compiler.SetEngine(&engine);
    compiler.BuildControlValues();
    compiler.Compile();
    engine.GridFit(data[1] % 80, false);
    return 0;
}
