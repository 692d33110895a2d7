// The hint compiler: ordered hint commands to glyph instructions that call
// the font program, with deltas in bands of ppems.
#include "ttconvert/hintcompiler.h"

#include <algorithm>
#include <cstdlib>

#include "model/font.h"
#include "ttconvert/hintengine.h"

namespace morvane {

using namespace ttop;

namespace {

// The round state a command's round type selects; -1 leaves it.
int32_t RoundStateFor(int32_t roundType)
{
    // Round types without a case here give -1, and callers then keep the state that is already
    // set.
    switch (roundType) {
    case ROUND_TO_GRID:
        return ROUND_STATE_GRID;
    case ROUND_DOWN_TO_GRID:
        return ROUND_STATE_DOWN;
    case ROUND_UP_TO_GRID:
        return ROUND_STATE_UP;
    case ROUND_TO_HALF_GRID:
        return ROUND_STATE_HALF_GRID;
    default:
        return -1;
    }
}

// Bands of ppems a DELTAP instruction reaches with delta base 9 and shift 3.
struct DeltaBand {
    // Both ends are included, and each band spans sixteen sizes because a delta argument has four
    // bits for the ppem.
    int32_t lo, hi;
    uint8_t op;
};
// Must stay in ascending order without gaps, since EmitDeltaBand picks the first band that ends at
// or after its lowest ppem. Sizes below 9 or above 56 are out of reach and get no delta.
constexpr DeltaBand kDeltaBands[] = {{9, 24, DELTAP1}, {25, 40, DELTAP2}, {41, 56, DELTAP3}};

}  // namespace

// Must run before BuildControlValues and Compile, which both give up without the programs made
// here. With keep set, the font's own tables are the base and the hinting functions are numbered
// from firstFunction; otherwise the tables start out new.
IoStatus CHintCompiler::Setup(const uint8_t* prep, int32_t prepLength, const uint8_t* fpgm, int32_t fpgmLength,
                              const uint8_t* cvt, int32_t cvtLength, bool keep, int32_t firstFunction)
{
    keep_ = keep;
    if (keep) {
        cvt_.InitFrom(cvt, cvtLength);
        fpgm_ = std::make_unique<CFontProgramBuffer>(fpgm, fpgmLength, firstFunction);
        prep_ = std::make_unique<CPreProgramBuffer>(prep, prepLength);
    } else {
        cvt_.Init();
        fpgm_ = std::make_unique<CFontProgramBuffer>();
        // The new pre-program is given a pointer to the font program whose functions it calls, so
        // the font program has to be created first.
        prep_ = std::make_unique<CPreProgramBuffer>(fpgm_.get());
    }
    // Clamped so that the 16-bit field cannot wrap; the test further down uses the unclamped count
    // to refuse such a font. A kept program with firstFunction 64 gives 74.
    functionCount = static_cast<uint16_t>(std::clamp(fpgm_->FunctionCount(), 0, 0xFFFF));
    if (fpgm_->Overflowed())
        return IoStatus::Failure(IoOutcome::TooMany,
                                 "the kept font program with the hinting functions is longer than 65535 bytes");
    if (prep_->Overflowed())
        return IoStatus::Failure(IoOutcome::TooMany, "the kept pre-program is longer than 65535 bytes");
    if (keep && fpgm_->FunctionCount() > 0xFFFF)
        return IoStatus::Failure(IoOutcome::TooMany, "the kept font program defines too many functions");
    return IoStatus::Success();
}

// Stems go in before zones, and each group is complete before its rounding calls are emitted,
// because those calls take a first index and a count. For a kept pre-program the emitters append
// nothing, but the control values and threshold records collected here are still needed by
// Compile.
void CHintCompiler::BuildControlValues()
{
    if (!engine_ || !prep_) return;
    const int32_t h = engine_->HStemCount(), v = engine_->VStemCount();
    cvt_.AllocHStems(h);
    // A horizontal stem's thickness is measured along y, hence the Y axis for H stems and the X
    // axis for V stems.
    for (int32_t i = 0; i < h; ++i) cvt_.AddHStem(i, engine_->FontStem(HintAxis::Y, i));
    cvt_.AllocVStems(v);
    for (int32_t i = 0; i < v; ++i) cvt_.AddVStem(i, engine_->FontStem(HintAxis::X, i));
    prep_->EmitStemRounding(cvt_.FirstStemIndex(), cvt_.StemCount());

    if (const CFontObject* font = engine_->Font()) {
        const StemThresholdTable& hRows = font->ttParams.hStems;
        const StemThresholdTable& vRows = font->ttParams.vStems;
        if (hRows.Count() > 0 || vRows.Count() > 0) {
            // Room is made for the rows of both directions at once, as they share one list of
            // calls.
            prep_->AllocThresholdCalls(hRows.Count() + vRows.Count());
            // A row beyond the stems of its direction has no control value
            // and gives no call.
            for (int32_t i = 0; i < vRows.Count(); ++i) {
                const uint16_t* s = vRows.Get(i).ppem;
                prep_->AddThresholdCall(cvt_.VStemIndex(i), s[0], s[1], s[2], s[3]);
            }
            for (int32_t i = 0; i < hRows.Count(); ++i) {
                const uint16_t* s = hRows.Get(i).ppem;
                prep_->AddThresholdCall(cvt_.HStemIndex(i), s[0], s[1], s[2], s[3]);
            }
            prep_->EmitThresholdCalls();
        }
    }

    cvt_.AllocTopZones(engine_->TopZoneCount());
    for (int32_t i = 0; i < engine_->TopZoneCount(); ++i) {
        const HintPair& z = *engine_->FontTopZone(i);
        // The height is stored as a magnitude, so the sign of the zone's width does not reach the
        // control values.
        cvt_.AddTopZone(i, z.position, std::abs(static_cast<int32_t>(z.width)));
    }
    cvt_.AllocBottomZones(engine_->BottomZoneCount());
    for (int32_t i = 0; i < engine_->BottomZoneCount(); ++i) {
        const HintPair& z = *engine_->FontBottomZone(i);
        cvt_.AddBottomZone(i, z.position, std::abs(static_cast<int32_t>(z.width)));
    }
    prep_->EmitZoneRounding(cvt_.FirstZoneIndex(), cvt_.ZoneCount());
}

// Returns 0 both for success and for nothing to compile, and 1 when the program grew too long. In
// the last two cases glyph_ is null, so a caller needs the result and the buffer together to tell
// them apart.
int32_t CHintCompiler::Compile()
{
    glyph_.reset();
    if (!engine_ || !fpgm_ || !prep_ || engine_->CommandCount() == 0) return 0;
    glyph_ = std::make_unique<InstructionBuffer>();
    // Each glyph program begins with the interpreter's default graphics state, so the cache must
    // begin there as well; a stale entry would suppress an instruction that is needed.
    glyph_->Init();
    InstructionBuffer& g = *glyph_;

    if (keep_) {
        // The kept pre-program does not call the new functions: every glyph
        // program does.
        EmitStemRoundingCalls(g, cvt_.FirstStemIndex(), cvt_.StemCount(), fpgm_->FunctionNumber(0),
                              fpgm_->FunctionNumber(2));
        for (const ThresholdCall& call : prep_->ThresholdCalls()) EmitThresholdCall(g, call, fpgm_->FunctionNumber(8));
    }

    for (int32_t i = 0; i < engine_->CommandCount(); ++i) {
        const CHintCommand& c = *engine_->CommandAt(i);
        // A copy, because MapPoints rewrites the numbers and the engine's commands must keep
        // theirs for the next run.
        int32_t op[4] = {c.operands[0], c.operands[1], c.operands[2], c.operands[3]};
        MapPoints(c.kind, op);
        switch (c.kind) {
        case HINT_TOP_ZONE:
        case HINT_BOTTOM_ZONE:
        case HINT_ROUND_X:
        case HINT_ROUND_Y:
            EmitAlign(op, c.kind);
            break;
        case HINT_LINK_X:
        case HINT_LINK_Y:
            EmitLink(op, c.kind);
            break;
        case HINT_STEM_X:
        case HINT_STEM_Y:
            EmitStem(op, c.kind);
            break;
        case HINT_INTERPOLATE_X:
        case HINT_INTERPOLATE_Y:
            EmitInterpolate(op, c.kind);
            break;
        case HINT_DELTA_X:
            EmitDeltas(op, AXIS_X);
            break;
        case HINT_DELTA_Y:
            EmitDeltas(op, AXIS_Y);
            break;
        case HINT_FINAL_DELTA_X:
        case HINT_FINAL_DELTA_Y:
            // IUP has to come before a final delta: a point moved earlier would pull its untouched
            // neighbours along. This relies on the engine ordering final deltas after the other
            // commands.
            g.EmitIup();
            EmitDeltas(op, c.kind == HINT_FINAL_DELTA_X ? AXIS_X : AXIS_Y);
            break;
        // Band and no-operation kinds emit nothing, just as their Apply moves nothing.
        default:
            break;
        }
    }
    Finish();
    // An overflowed buffer holds an incomplete program, so it is dropped whole and does not count
    // towards the largest length.
    if (g.Overflowed()) {
        glyph_.reset();
        return 1;
    }
    largestGlyphProgram = static_cast<uint16_t>(std::max<int32_t>(largestGlyphProgram, g.GetLength()));
    return 0;
}

// Translates the leading operands that are point numbers and leaves zones, stems, round types and
// ppems alone. For a link with operands 5, 9, 2, 0 just 5 and 9 are looked up, as 2 is a stem. An
// empty map means the numbers already fit, and a number outside the map is kept.
void CHintCompiler::MapPoints(int32_t kind, int32_t* op) const
{
    if (pointMap_.empty()) return;
    int32_t points = 0;
    switch (kind) {
    case HINT_TOP_ZONE:
    case HINT_BOTTOM_ZONE:
    case HINT_ROUND_X:
    case HINT_ROUND_Y:
    case HINT_DELTA_X:
    case HINT_DELTA_Y:
    case HINT_FINAL_DELTA_X:
    case HINT_FINAL_DELTA_Y:
        points = 1;
        break;
    case HINT_LINK_X:
    case HINT_LINK_Y:
    case HINT_STEM_X:
    case HINT_STEM_Y:
        points = 2;
        break;
    case HINT_INTERPOLATE_X:
    case HINT_INTERPOLATE_Y:
        points = 3;
        break;
    default:
        break;
    }
    for (int32_t k = 0; k < points; ++k)
        if (op[k] >= 0 && op[k] < static_cast<int32_t>(pointMap_.size())) op[k] = pointMap_[static_cast<size_t>(op[k])];
}

void CHintCompiler::EmitAlign(const int32_t* op, int32_t kind)
{
    InstructionBuffer& g = *glyph_;
    if (kind == HINT_TOP_ZONE || kind == HINT_BOTTOM_ZONE) {
        g.SetVectors(AXIS_Y);
        const int32_t cvt = kind == HINT_TOP_ZONE ? cvt_.TopZoneIndex(op[1]) : cvt_.BottomZoneIndex(op[1]);
        // A zone without a control value: the point is only rounded.
        if (cvt >= 0)
            g.EmitMiap(cvt, op[0], true);
        else
            g.EmitMdap(op[0], true);
        g.SetRoundState(ROUND_STATE_GRID);
        return;
    }
    g.SetVectors(kind == HINT_ROUND_X ? AXIS_X : AXIS_Y);
    const int32_t state = RoundStateFor(op[1]);
    if (state >= 0) g.SetRoundState(state);
    g.EmitMdap(op[0], true);
    // Going back to grid after each command keeps one rule for all emitters: they find the state
    // at round to grid and need not set it themselves.
    g.SetRoundState(ROUND_STATE_GRID);
}

// A stem with a control value is placed by MIRP, a one-pixel minimum by a rounding MDRP, and
// anything else by a plain MDRP followed by MDAP if a round type is given. Each case asks for the
// moved point to become rp0, so a chain of links can go on from it without a new SRP0.
void CHintCompiler::EmitLink(const int32_t* op, int32_t kind)
{
    InstructionBuffer& g = *glyph_;
    g.SetVectors(kind == HINT_LINK_X ? AXIS_X : AXIS_Y);
    const int32_t cvt = kind == HINT_LINK_X ? cvt_.VStemIndex(op[2]) : cvt_.HStemIndex(op[2]);
    if (cvt != -1) {
        g.SetRp0(op[0]);
        g.EmitMirp(cvt, op[1], true, true);
    } else if (op[2] == kMinimumPixelStem) {
        g.EmitMdrp(op[0], op[1], true, true);
    } else {
        g.EmitMdrp(op[0], op[1], true, false);
        const int32_t state = RoundStateFor(op[3]);
        // A negative round type leaves the point at its exact distance, so the rounding MDAP must
        // be left out altogether.
        if (op[3] >= 0) {
            if (state >= 0) g.SetRoundState(state);
            g.EmitMdap(op[1], true);
            g.SetRoundState(ROUND_STATE_GRID);
        }
    }
}

// The placing is done by functions of the font program: number 3 without a control value, number 4
// with one. The function number is pushed last because CALL takes it from the top of the stack,
// and op[0] is then the first value the function finds.
void CHintCompiler::EmitStem(const int32_t* op, int32_t kind)
{
    InstructionBuffer& g = *glyph_;
    g.SetVectors(kind == HINT_STEM_X ? AXIS_X : AXIS_Y);
    const int32_t cvt = kind == HINT_STEM_X ? cvt_.VStemIndex(op[2]) : cvt_.HStemIndex(op[2]);
    if (cvt == -1)
        g.PushWords3(op[1], op[0], fpgm_->FunctionNumber(3));
    else
        g.PushWords4(op[1], cvt, op[0], fpgm_->FunctionNumber(4));
    g.EmitByte(CALL);
    // Vectors and round state stay cached across the call, so functions 3 and 4 must return with
    // both unchanged.
    g.ForgetRp0();
}

void CHintCompiler::EmitInterpolate(const int32_t* op, int32_t kind)
{
    InstructionBuffer& g = *glyph_;
    g.SetVectors(kind == HINT_INTERPOLATE_X ? AXIS_X : AXIS_Y);
    // The stack is popped in reverse: for 7, 3, 12 SRP1 takes 12, SRP2 takes 3 and IP moves point
    // 7. The swapped references do not matter, as IP interpolates between them either way.
    g.PushWords3(op[0], op[1], op[2]);
    g.EmitByte(SRP1);
    g.EmitByte(SRP2);
    g.EmitByte(IP);
}

void CHintCompiler::EmitDeltas(const int32_t* op, int32_t axis)
{
    const int32_t point = op[0], amount = op[1];
    // An amount of 0 or beyond a pixel has no step code, and DELTAP takes
    // point numbers of 16 bits: such deltas are dropped.
    if (amount == 0 || amount < -8 || amount > 8 || point < 0 || point > 0x7FFF) return;
    // The step code has no value for zero: amounts -8 to -1 become 0 to 7, and 1 to 8 become 8 to
    // 15.
    const int32_t step = amount < 0 ? amount + 8 : amount + 7;
    for (const DeltaBand& band : kDeltaBands) {
        // The command's range is cut at the band borders, as one DELTAP cannot cross them. Sizes
        // 20 to 45 give 20 to 24, 25 to 40 and 41 to 45.
        const int32_t lo = std::max(band.lo, op[2]), hi = std::min(band.hi, op[3]);
        if (lo <= hi) EmitDeltaBand(axis, point, step, lo, hi);
    }
}

// Expects lo to hi to lie within one band, which the cutting in EmitDeltas provides. It pushes one
// pair for each ppem and then the number of pairs.
void CHintCompiler::EmitDeltaBand(int32_t axis, int32_t point, int32_t step, int32_t lo, int32_t hi)
{
    InstructionBuffer& g = *glyph_;
    g.SetVectors(axis);
    const int32_t n = hi - lo + 1;
    // Point numbers above 255 do not fit a byte: the band's values are then
    // pushed as words.
    const bool words = point > 0xFF;
    g.EmitByte(words ? NPUSHW : NPUSHB);
    // Counts values, not bytes, for both push forms. A band has at most 16 sizes, so the count
    // never passes 33 and fits its byte.
    g.AppendByte(static_cast<uint8_t>(2 * n + 1));
    auto value = [&](int32_t v) {
        if (words)
            g.AppendWord(v);
        else
            g.AppendByte(static_cast<uint8_t>(v));
    };
    for (int32_t f = lo; f <= hi; ++f) {
        // The ppem's place in its band fills the upper four bits and the step code the lower four.
        // Size 30 with amount 2 gives 5 * 16 + 9 = 89, and the largest value, 255, still fits a
        // byte. The point follows its argument because DELTAP pops the point first.
        value(((f - 9) % 16) * 16 + step);
        value(point);
    }
    value(n);
    for (const DeltaBand& band : kDeltaBands)
        if (lo <= band.hi) {
            g.EmitByte(band.op);
            break;
        }
}

// Without this IUP the untouched points would keep their scaled places while the touched ones
// around them have moved.
void CHintCompiler::Finish() { glyph_->EmitIup(); }

}  // namespace morvane
