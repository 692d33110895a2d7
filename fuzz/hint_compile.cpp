// Compiles hint commands made from arbitrary bytes, with a kept font
// program, pre-program and control values taken from the same bytes, and
// merges the pushes of the result and of the raw bytes as a program. A merged
// program merges to itself, keeps every instruction that is not a push in
// order, and never passes the size limit.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/font.h"
#include "model/glyph.h"
#include "ttconvert/hintcompiler.h"
#include "ttconvert/hintengine.h"

using namespace morvane;

namespace {

// The instructions of a program that are not pushes, or false when a push
// runs past the end.
bool NonPushes(const std::vector<uint8_t>& p, std::vector<uint8_t>& out)
{
    for (size_t i = 0; i < p.size();) {
        const uint8_t op = p[i];
        size_t skip;
        if (op == 0x40 || op == 0x41) {
            if (i + 1 >= p.size()) return false;
            skip = 2 + static_cast<size_t>(p[i + 1]) * (op == 0x41 ? 2 : 1);
        } else if (op >= 0xB0 && op <= 0xBF) {
            skip = 1 + static_cast<size_t>(op & 7) + 1;
            if (op >= 0xB8) skip += static_cast<size_t>(op & 7) + 1;
        } else {
            out.push_back(op);
            skip = 1;
        }
        if (i + skip > p.size()) return false;
        i += skip;
    }
    return true;
}

void CheckMerge(InstructionBuffer& b)
{
    const std::vector<uint8_t> before = b.CopyOut();
    std::vector<uint8_t> ops;
    const bool whole = NonPushes(before, ops);
    const std::vector<uint8_t> merged = b.CopyOutOptimized();
    if (b.Overflowed()) return;
    if (merged.size() > static_cast<size_t>(kMaxProgramBytes)) std::abort();
    std::vector<uint8_t> opsAfter;
    if (whole && (!NonPushes(merged, opsAfter) || opsAfter != ops)) std::abort();
    InstructionBuffer again;
    again.Init();
    again.SetBytes(merged.data(), static_cast<int32_t>(merged.size()));
    if (!merged.empty() && again.CopyOutOptimized() != merged) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > (1 << 17)) return 0;
    InstructionBuffer raw;
    raw.Init();
    raw.SetBytes(data, static_cast<int32_t>(size));
    CheckMerge(raw);

    CFontObject font;
    MasterParams& m = font.masterParams.masters[0];
    m.blueValues[0] = -15;
    m.blueValues[1] = 0;
    m.blueValues[2] = 500;
    m.blueValues[3] = 515;
    m.stemSnapH[0] = 80;
    m.stemSnapV[0] = 90;
    font.fontInfo.blueValuesCount = 4;
    font.fontInfo.stemSnapHCount = 1;
    font.fontInfo.stemSnapVCount = 1;
    const StemPpemThresholds row{{data[0], data[1], 30, 40}};
    font.ttParams.hStems.SetRows(&row, 1);
    font.ttParams.vStems.SetRows(&row, 1);

    CGlyph glyph(1);
    CHintEngine engine;
    engine.SetFont(&font);
    engine.SetGlyph(&glyph);
    engine.SetPpem(48);
    // Commands: a kind byte and four operands of one byte each, centred on 0.
    for (size_t i = 4; i + 5 <= size && engine.CommandCount() < 4000; i += 5) {
        auto c = CHintEngine::CreateCommand(data[i] % 24);
        if (!c) continue;
        for (int k = 0; k < 4; ++k) c->operands[k] = static_cast<int32_t>(data[i + 1 + k]) - 16;
        if (c->kind >= HINT_DELTA_X) c->operands[0] = data[i + 1] * 3;  // points past a byte too
        engine.AddCommand(std::move(c));
    }
    const bool keep = data[2] & 1;
    const int32_t split = static_cast<int32_t>(size / 3);
    CHintCompiler compiler;
    compiler.Setup(data, split, data + split, split, data + 2 * split, split, keep, data[3]);
    compiler.SetEngine(&engine);
    compiler.BuildControlValues();
    if (compiler.Compile() == 0 && compiler.GlyphProgram()) CheckMerge(*compiler.GlyphProgram());
    if (compiler.PreProgram()) CheckMerge(*compiler.PreProgram());
    return 0;
}
