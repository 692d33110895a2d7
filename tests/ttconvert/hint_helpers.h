/*
 * Builds the inputs that the hint tests feed to the engine and reads its command list back. Plain
 * value lists become a glyph or a one-master font; a test binds them to a CHintEngine and then
 * fills it, either command by command through AddCommand or by storing the bytes of StoredProgram
 * in the glyph and loading them. Kinds then gives the engine's current command order for
 * comparison. The glyph and the font come back as unique_ptr, and the tests keep them alive while
 * the engine works on them.
 */
#pragma once
// Glyphs, fonts and stored hint programs for the hint engine's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/bytestream.h"
#include "model/font.h"
#include "model/glyph.h"
#include "ttconvert/hintengine.h"

namespace morvane::testing {

struct TestPoint {
    int16_t x;
    int16_t y;
    bool on = true;
};
using TestContour = std::vector<TestPoint>;

// A one-master glyph whose nodes are the TrueType points: each contour opens
// with a move node, then line nodes for on-curve points and quadratic
// off-curve nodes.
inline std::unique_ptr<CGlyph> MakeQuadGlyph(const std::vector<TestContour>& contours, int16_t advance = 500)
{
    auto g = std::make_unique<CGlyph>(1);
    for (const TestContour& c : contours)
        for (size_t i = 0; i < c.size(); ++i) {
            NodeBuffer b;
            // The first point becomes a move node whatever its on flag says, so a contour that
            // opens off the curve loses that flag here.
            const uint16_t header = i == 0 ? NODE_MOVE : (c[i].on ? NODE_LINE : NODE_QOFFCURVE);
            OutlineNode* node = b.Set(header, 1);
            node->Points()[0] = ShortPoint(c[i].x, c[i].y);
            g->AppendNode(node);
        }
    g->SetAdvance(0, ShortPoint(advance, 0));
    return g;
}

struct FontValues {
    uint16_t unitsPerEm = 1000;
    std::vector<int32_t> blueValues;
    std::vector<int32_t> otherBlues;
    std::vector<int32_t> stemH;
    std::vector<int32_t> stemV;

    // The setters return the object itself, so a test can chain them on a temporary and name just
    // the values that matter to it.
    FontValues& Upm(uint16_t v) { unitsPerEm = v; return *this; }
    FontValues& Blues(std::vector<int32_t> v) { blueValues = std::move(v); return *this; }
    FontValues& OtherBlues(std::vector<int32_t> v) { otherBlues = std::move(v); return *this; }
    FontValues& StemH(std::vector<int32_t> v) { stemH = std::move(v); return *this; }
    FontValues& StemV(std::vector<int32_t> v) { stemV = std::move(v); return *this; }
};

inline std::unique_ptr<CFontObject> MakeHintFont(const FontValues& v)
{
    auto font = std::make_unique<CFontObject>();
    font->fontInfo.unitsPerEm = v.unitsPerEm;
    MasterParams& m = font->masterParams.masters[0];
    // No bound is checked: a list must fit the master's array it is copied to. The matching count
    // goes to fontInfo, not to the master.
    auto copy = [](const std::vector<int32_t>& from, int32_t* to, int32_t& count) {
        count = static_cast<int32_t>(from.size());
        for (size_t i = 0; i < from.size(); ++i) to[i] = from[i];
    };
    copy(v.blueValues, m.blueValues, font->fontInfo.blueValuesCount);
    copy(v.otherBlues, m.otherBlues, font->fontInfo.otherBluesCount);
    copy(v.stemH, m.stemSnapH, font->fontInfo.stemSnapHCount);
    copy(v.stemV, m.stemSnapV, font->fontInfo.stemSnapVCount);
    return font;
}

struct TestCommand {
    int32_t kind;
    std::vector<int32_t> operands;
};

inline void AddCommand(CHintEngine& engine, const TestCommand& t)
{
    std::unique_ptr<CHintCommand> c = CHintEngine::CreateCommand(t.kind);
    // A failed ASSERT_NE returns from this helper alone, so the calling test runs on without the
    // command.
    ASSERT_NE(c, nullptr);
    // Operands after the fourth are dropped, and those left out keep the value CreateCommand gave
    // them.
    for (size_t i = 0; i < t.operands.size() && i < 4; ++i) c->operands[i] = t.operands[i];
    engine.AddCommand(std::move(c));
}

// A stored hint program: the command count, each command's kind byte and its
// operands, then the bands (kind byte, centre x, centre y, width, extra) when
// there are any.
inline std::vector<uint8_t> StoredProgram(const std::vector<TestCommand>& commands,
                                          const std::vector<CHintRecord>& bands = {})
{
    CByteStream s;
    s.SetGrowable(true);
    s.PutNumber(static_cast<int32_t>(commands.size()));
    for (const TestCommand& c : commands) {
        s.PutByte(static_cast<uint8_t>(c.kind));
        for (int32_t v : c.operands) s.PutNumber(v);
    }
    // Without bands the bytes end right after the last command; no band count of 0 is written.
    if (!bands.empty()) {
        s.PutNumber(static_cast<int32_t>(bands.size()));
        for (const CHintRecord& b : bands) {
            s.PutByte(static_cast<uint8_t>(b.kind));
            s.PutNumber(b.centerX);
            s.PutNumber(b.centerY);
            s.PutNumber(b.width);
            s.PutNumber(b.extra);
        }
        s.PutNumber(0);
        s.PutNumber(0);
    }
    return {s.Data(), s.Data() + s.Tell()};
}

inline std::vector<int32_t> Kinds(const CHintEngine& engine)
{
    std::vector<int32_t> k;
    for (int32_t i = 0; i < engine.CommandCount(); ++i) k.push_back(engine.CommandAt(i)->kind);
    return k;
}

}  // namespace morvane::testing
