// Reads a glyph's stored hint program from arbitrary bytes (the first byte
// picks the glyph's node count, the second the size). What is accepted names
// only points, zones and stems the engine has and never grows its arrays;
// written back it reads to the same commands and bands. Then the commands are
// ordered, merged and grid-fitted.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "model/bytestream.h"
#include "model/font.h"
#include "model/glyph.h"
#include "ttconvert/hintengine.h"

using namespace morvane;

namespace {

// Flattens the engine's state to bytes: a command count, then a kind byte and the operands of each
// command, then the bands. The main function calls it on both engines, so comparing two byte
// vectors compares commands and bands at once, and the same bytes serve as the second glyph's
// stored program.
std::vector<uint8_t> Encode(const CHintEngine& engine)
{
    CByteStream s;
    s.SetGrowable(true);
    s.PutNumber(engine.CommandCount());
    for (int32_t i = 0; i < engine.CommandCount(); ++i) {
        const CHintCommand* c = engine.CommandAt(i);
        s.PutByte(static_cast<uint8_t>(c->kind));
        for (int32_t k = 0; k < c->operandCount; ++k) s.PutNumber(c->operands[k]);
    }
    // An engine without bands writes nothing here, not even a zero count, so the bytes end with
    // the last command.
    if (engine.StoredBandCount() > 0) {
        s.PutNumber(engine.StoredBandCount());
        for (int32_t i = 0; i < engine.StoredBandCount(); ++i) {
            const CHintRecord* b = engine.StoredBand(i);
            s.PutByte(static_cast<uint8_t>(b->kind));
            s.PutNumber(b->centerX);
            s.PutNumber(b->centerY);
            s.PutNumber(b->width);
            s.PutNumber(b->extra);
        }
    }
    return {s.Data(), s.Data() + s.Tell()};
}

// The expected counts follow from the font built below: four alignment pairs split into two top
// and two bottom zones, with two horizontal stems and one vertical. The point count depends on the
// glyph, so the caller passes it in.
void CheckAccepted(const CHintEngine& engine, int32_t points)
{
    if (engine.PointCount() != points || engine.TopZoneCount() != 2 || engine.BottomZoneCount() != 2 ||
        engine.HStemCount() != 2 || engine.VStemCount() != 1)
        std::abort();
    for (int32_t i = 0; i < engine.CommandCount(); ++i)
        if (!engine.CommandAt(i)->OperandsValid(engine)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 16)) return 0;
    // Built on the first run and shared by later ones. Both engines take the same font, so their
    // zone and stem counts agree.
    static const std::unique_ptr<CFontObject> font = [] {
        auto f = std::make_unique<CFontObject>();
        f->fontInfo.unitsPerEm = 1000;
        MasterParams& m = f->masterParams.masters[0];
        const int32_t blues[] = {-15, 0, 500, 515, 700, 715};
        for (int32_t i = 0; i < 6; ++i) m.blueValues[i] = blues[i];
        m.otherBlues[0] = -215;
        m.otherBlues[1] = -200;
        m.stemSnapH[0] = 80;
        m.stemSnapH[1] = 95;
        m.stemSnapV[0] = 90;
        f->fontInfo.blueValuesCount = 6;
        f->fontInfo.otherBluesCount = 2;
        f->fontInfo.stemSnapHCount = 2;
        f->fontInfo.stemSnapVCount = 1;
        return f;
    }();

    CGlyph glyph(1);
    const int32_t nodes = data[0] % 40;
    for (int32_t i = 0; i < nodes; ++i) {
        NodeBuffer b;
        // Nodes 0 to 9 come out as move, off-curve, line, line, off-curve, line, line, off-curve,
        // line, move.
        OutlineNode* node = b.Set(i % 9 == 0 ? NODE_MOVE : (i % 3 == 1 ? NODE_QOFFCURVE : NODE_LINE), 1);
        node->Points()[0] = ShortPoint(static_cast<int16_t>(i * 37 % 700), static_cast<int16_t>(i * 53 % 750 - 20));
        glyph.AppendNode(node);
    }
    glyph.SetAdvance(0, ShortPoint(600, 0));
    glyph.SetHintCommands(data + 2, static_cast<int32_t>(size - 2));

    CHintEngine engine;
    engine.SetFont(font.get());
    engine.SetGlyph(&glyph);
    engine.SetPpem(48);
    // Taken before loading, so the checks notice a program that changes the number of points.
    const int32_t points = engine.PointCount();
    // The result is ignored because arbitrary bytes may be refused; whatever commands the engine
    // then holds must still be valid. The second load reads bytes from Encode and has to succeed.
    engine.LoadGlyphCommands(&glyph);
    CheckAccepted(engine, points);

    const std::vector<uint8_t> first = Encode(engine);
    CGlyph copy(1);
    copy.AssignOutline(&glyph);
    copy.SetAdvance(0, glyph.Advance(0));
    copy.SetHintCommands(first.data(), static_cast<int32_t>(first.size()));
    CHintEngine again;
    again.SetFont(font.get());
    again.SetGlyph(&copy);
    again.SetPpem(48);
    if (!again.LoadGlyphCommands(&copy).Ok()) std::abort();
    if (Encode(again) != first) std::abort();

    // Runs after the round trip, so the bytes in first describe the commands as loaded.
    engine.ExecuteCommands();
    CheckAccepted(engine, points);
    engine.RebuildCommandList();
    engine.TouchesPhantomPoints();
    engine.GridFit(data[1] % 100, false);
    engine.GridFit(-1, true);
    CheckAccepted(engine, points);
    return 0;
}
