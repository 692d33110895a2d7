// TrueType instruction emitters, the state cache, the push merger, the font
// program, the pre-program and the control-value list.
#include "ttconvert/bytecode.h"

#include <algorithm>

namespace morvane {

using namespace ttop;

namespace {

// The cast to unsigned comes before the shift, so negative values split by their two's complement
// bits: -2 gives 0xFF and 0xFE. Bits above the low 16 are dropped.
uint8_t Hi(int32_t w) { return static_cast<uint8_t>((static_cast<uint32_t>(w) >> 8) & 0xFF); }
uint8_t Lo(int32_t w) { return static_cast<uint8_t>(static_cast<uint32_t>(w) & 0xFF); }

// The font program's bodies, written as the listing reads: opcodes, and
// pushes as PB(v) (PUSHB[0]), PW(v) (PUSHW[0]) and the two-value pushes.
struct FontProgramWriter {
    InstructionBuffer& out;
    void Ops(std::initializer_list<uint8_t> ops)
    {
        for (uint8_t op : ops) out.EmitByte(op);
    }
    // Keeps the low byte only, so larger constants such as 256, 320 and 511 have to go through PW.
    void PB(int32_t v) { out.PushByte(v); }
    void PW(int32_t v) { out.PushWord(v); }
};

}  // namespace

// The cached state has to equal what the interpreter starts a glyph program with: rounding to
// grid, both vectors on x and rp0 at 0. If it differed, the setters below would leave out
// instructions that are needed.
void InstructionBuffer::Init()
{
    bytes_.clear();
    roundState_ = ROUND_STATE_GRID;
    freedomAxis_ = projectionAxis_ = AXIS_X;
    rp0_ = 0;
    iupDone_ = false;
    overflowed_ = false;
}

// Adds the whole sequence or nothing, so an instruction is not cut off from its operands at the
// size limit. Once set, the overflow flag stays until Init and later appends do nothing.
void InstructionBuffer::Append(std::initializer_list<uint8_t> bytes)
{
    if (overflowed_) return;
    if (bytes_.size() + bytes.size() > static_cast<size_t>(kMaxProgramBytes)) {
        overflowed_ = true;
        return;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

// After an overflow the result is empty rather than a truncated program.
std::vector<uint8_t> InstructionBuffer::CopyOut() const
{
    if (overflowed_) return {};
    return bytes_;
}

// The merge is done in the buffer itself, not on a copy.
std::vector<uint8_t> InstructionBuffer::CopyOutOptimized()
{
    MergePushes();
    return CopyOut();
}

// Null or empty input leaves the buffer as it was. Oversized input empties it and marks it
// overflowed, so CopyOut returns nothing.
void InstructionBuffer::SetBytes(const uint8_t* bytes, int32_t n)
{
    if (!bytes || n <= 0) return;
    if (n > kMaxProgramBytes) {
        bytes_.clear();
        overflowed_ = true;
        return;
    }
    bytes_.assign(bytes, bytes + n);
}

void InstructionBuffer::AppendWord(int32_t w) { Append({Hi(w), Lo(w)}); }

void InstructionBuffer::PushByte(int32_t a) { Append({PUSHB0, Lo(a)}); }
void InstructionBuffer::PushBytes2(int32_t a, int32_t b) { Append({PUSHB1, Lo(a), Lo(b)}); }

void InstructionBuffer::PushWords(std::initializer_list<int32_t> words)
{
    if (overflowed_) return;
    // One opcode byte plus two bytes a word: six words need 13 bytes.
    if (bytes_.size() + 1 + 2 * words.size() > static_cast<size_t>(kMaxProgramBytes)) {
        overflowed_ = true;
        return;
    }
    // The opcode carries the count, so the list must hold 1 to 8 words; six words give PUSHW0 + 5.
    // The last word ends up on top of the stack.
    bytes_.push_back(static_cast<uint8_t>(PUSHW0 + words.size() - 1));
    for (int32_t w : words) {
        bytes_.push_back(Hi(w));
        bytes_.push_back(Lo(w));
    }
}

void InstructionBuffer::PushWord(int32_t a) { PushWords({a}); }
void InstructionBuffer::PushWords2(int32_t a, int32_t b) { PushWords({a, b}); }
void InstructionBuffer::PushWords3(int32_t a, int32_t b, int32_t c) { PushWords({a, b, c}); }
void InstructionBuffer::PushWords4(int32_t a, int32_t b, int32_t c, int32_t d) { PushWords({a, b, c, d}); }
void InstructionBuffer::PushWords6(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f)
{
    PushWords({a, b, c, d, e, f});
}

void InstructionBuffer::SetRoundState(int32_t state)
{
    // Indexed by the state number, so the order must follow the ROUND_STATE values.
    static constexpr uint8_t kOps[] = {RTHG, RTG, RTDG, RDTG, RUTG, ROFF};
    if (state == roundState_) return;
    // A state outside 0 to 5 emits nothing but is still remembered, so the next state in range is
    // emitted.
    if (state >= 0 && state <= 5) EmitByte(kOps[state]);
    roundState_ = state;
}

void InstructionBuffer::SetVectors(int32_t axis)
{
    if (freedomAxis_ == axis && projectionAxis_ == axis) return;
    if (axis == AXIS_Y)
        EmitByte(SVTCA_Y);
    else if (axis == AXIS_X)
        EmitByte(SVTCA_X);
    freedomAxis_ = projectionAxis_ = axis;
}

// Point -1 marks rp0 as unknown: nothing is emitted, and the next real point gets its SRP0.
void InstructionBuffer::SetRp0(int32_t point)
{
    if (point == rp0_) return;
    if (point != -1) {
        PushWord(point);
        EmitByte(SRP0);
    }
    rp0_ = point;
}

void InstructionBuffer::EmitMdap(int32_t point, bool round)
{
    PushWord(point);
    EmitByte(round ? MDAP1 : MDAP0);
    // MDAP sets rp0 in the interpreter as well, so the cache has to follow.
    rp0_ = point;
}

void InstructionBuffer::EmitMiap(int32_t cvt, int32_t point, bool round)
{
    // MIAP pops the control value index first and then the point, hence the point is pushed first.
    PushWords2(point, cvt);
    EmitByte(round ? MIAP1 : MIAP0);
    rp0_ = point;
}

void InstructionBuffer::EmitMirp(int32_t cvt, int32_t point, bool setRp0, bool round)
{
    PushWords2(point, cvt);
    // In the MIRP opcode 0x10 moves rp0, 0x08 keeps the minimum distance and 0x04 rounds. 0xFC has
    // the three bits, 0xF8 lacks rounding, and 0xEC and 0xE8 are the same pair without moving rp0.
    EmitByte(setRp0 ? (round ? 0xFC : 0xF8) : (round ? 0xEC : 0xE8));
    if (setRp0) rp0_ = point;
}

void InstructionBuffer::EmitMdrp(int32_t reference, int32_t point, bool setRp0, bool round)
{
    // Comes before the point is pushed, so that SRP0 uses up its own value first. MergePushes
    // relies on that order.
    SetRp0(reference);
    PushWord(point);
    // Both opcodes have the 0x10 bit, so rp0 moves to the point in either case and the cache is
    // updated without a test.
    EmitByte(setRp0 && round ? 0xDC : 0xD0);
    rp0_ = point;
}

void InstructionBuffer::EmitIup()
{
    if (iupDone_) return;
    Append({IUP_Y, IUP_X});
    iupDone_ = true;
}

// Gathers the pushes into one at the start of the program. This keeps the meaning only for
// straight-line code in which the values of one push are used up before the next push. PUSHB 5,
// SRP0, PUSHB 7 9, MIAP becomes NPUSHB 3 7 9 5, SRP0, MIAP: 5 is on top for SRP0, then 9 and 7 for
// MIAP. The buffer is untouched until the final swap, so an early return leaves the program
// unchanged.
void InstructionBuffer::MergePushes()
{
    if (overflowed_) return;
    std::vector<uint16_t> values;
    std::vector<uint8_t> rest;
    rest.reserve(bytes_.size());
    const size_t n = bytes_.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t op = bytes_[i];
        size_t count = 0;
        bool words = false;
        size_t at = i + 1;
        if (op == NPUSHB || op == NPUSHW) {
            if (at >= n) return;  // a push cut short: leave the program as it is
            count = bytes_[at++];
            words = op == NPUSHW;
        } else if (op >= 0xB0 && op <= 0xB7) {
            // The low three bits of the opcode hold the count less one: 0xB1 pushes two bytes.
            count = op - 0xB0 + 1u;
        } else if (op >= 0xB8 && op <= 0xBF) {
            count = op - 0xB8 + 1u;
            words = true;
        } else {
            rest.push_back(op);
            ++i;
            continue;
        }
        const size_t size = count * (words ? 2 : 1);
        if (at + size > n) return;
        // Values of one push are kept last first, so that the list read
        // backwards gives the program's push order.
        for (size_t k = count; k-- > 0;) {
            const size_t p = at + k * (words ? 2 : 1);
            values.push_back(words ? static_cast<uint16_t>(bytes_[p] << 8 | bytes_[p + 1]) : bytes_[p]);
        }
        i = at + size;
    }
    // The count of NPUSHB and NPUSHW is a single byte, so more than 255 values cannot go into one
    // push.
    if (values.size() > 255 || values.empty()) return;
    // One value above 255 turns the whole push into words. Negative words count as large here,
    // which keeps their sign, since pushed bytes are not sign-extended.
    const bool wide = std::any_of(values.begin(), values.end(), [](uint16_t v) { return v > 0xFF; });
    std::vector<uint8_t> merged;
    merged.reserve(2 + values.size() * (wide ? 2 : 1) + rest.size());
    merged.push_back(wide ? NPUSHW : NPUSHB);
    merged.push_back(static_cast<uint8_t>(values.size()));
    for (size_t k = values.size(); k-- > 0;) {
        if (wide) merged.push_back(static_cast<uint8_t>(values[k] >> 8));
        merged.push_back(static_cast<uint8_t>(values[k] & 0xFF));
    }
    merged.insert(merged.end(), rest.begin(), rest.end());
    // Widening bytes to words can make the merged program longer than the old one.
    if (merged.size() > static_cast<size_t>(kMaxProgramBytes)) return;
    bytes_.swap(merged);
}

// Defines ten functions numbered from first. Functions 2 and 7 call 1 and 6 by number, so the
// numbers must stay consecutive. The comments below list arguments from the bottom of the stack to
// the top.
void InstructionBuffer::EmitFontProgram(int32_t first)
{
    FontProgramWriter w{*this};
    auto def = [&](int32_t k) {
        PushWord(first + k);
        EmitByte(FDEF);
    };

    // 0: below 9 ppem no grid-fitting; dropout control at every size; cut-in
    // 2.0625 px; delta shift 3, delta base 9.
    def(0);
    w.Ops({MPPEM});
    w.PW(9);
    w.Ops({LT, IF});
    PushBytes2(1, 1);
    w.Ops({INSTCTRL, EIF});
    // 511 is 0x1FF: the low byte 0xFF stands for every size, and the bit above it turns dropout
    // control on.
    w.PW(511);
    w.Ops({SCANCTRL});
    // In 26.6 units: 132 / 64 = 2.0625.
    w.PW(132);
    w.Ops({SCVTCI});
    // The 3 is on top and goes to SDS; the 9 is left for SDB.
    PushWords2(9, 3);
    w.Ops({SDS, SDB, ENDF});

    // 1 (i): rounds control value i; leaves i + 1.
    def(1);
    // The first copy of i survives for the addition, the second is the address for WCVTP, and the
    // third is used up by RCVT.
    w.Ops({DUP, DUP, RCVT, ROUND1, WCVTP});
    w.PB(1);
    w.Ops({ADD, ENDF});

    // 2 (start, count): rounds count control values from start.
    def(2);
    w.PW(first + 1);
    w.Ops({LOOPCALL, POP, ENDF});

    // 3 (p1, p0): a stem without a standard width.
    def(3);
    w.Ops({DUP, GC0});
    w.PB(3);
    // Puts the lower point on top, measures the width, and compares how far rounding would move
    // either edge. The edge that moves less is anchored, the lower one on a tie. If the upper edge
    // is anchored the width is negated, so that MSIRP places the other point below it. A width
    // that rounds to 0 becomes 64, one pixel, with its sign kept.
    w.Ops({CINDEX, GC0, GT, IF, SWAP, EIF, DUP, ROLL, DUP, ROLL, MD0, ABS, ROLL, DUP, GC0, DUP, ROUND0, SUB, ABS});
    w.PB(4);
    w.Ops({CINDEX, GC0, DUP, ROUND0, SUB, ABS, GT, IF, SWAP, NEG, ROLL, EIF, MDAP1, DUP});
    w.PB(0);
    w.Ops({GTEQ, IF, ROUND1, DUP});
    w.PB(0);
    w.Ops({EQ, IF, POP});
    w.PB(64);
    w.Ops({EIF, ELSE, ROUND1, DUP});
    w.PB(0);
    w.Ops({EQ, IF, POP});
    w.PB(64);
    w.Ops({NEG, EIF, EIF, MSIRP0, ENDF});

    // 4 (p1, cvt, p0): a stem with a standard width.
    def(4);
    w.Ops({DUP, GC0});
    w.PB(4);
    // The same choice of anchor as in function 3. The control value index stays between the two
    // points through the swaps, where MIRP finds it after MDAP has taken the anchor.
    w.Ops({CINDEX, GC0, GT, IF, SWAP, ROLL, EIF, DUP, GC0, DUP, ROUND2, SUB, ABS});
    w.PB(4);
    w.Ops({CINDEX, GC0, DUP, ROUND2, SUB, ABS, GT, IF, SWAP, ROLL, EIF, MDAP1, MIRP_STEM, ENDF});

    // 5 (cvt, a, b): 1 px below ppem a, 2 px from a, at least 3 px from b.
    def(5);
    w.Ops({MPPEM, DUP});
    w.PB(3);
    // With a = 20 and b = 40, 15 ppem stores 64 and 30 ppem stores 128. From 40 ppem on the
    // control value is kept unless it is below 192.
    w.Ops({MINDEX, LT, IF, LTEQ, IF});
    w.PB(128);
    w.Ops({WCVTP, ELSE});
    w.PB(64);
    w.Ops({WCVTP, EIF, ELSE, POP, POP, DUP, RCVT});
    w.PB(192);
    w.Ops({LT, IF});
    w.PB(192);
    w.Ops({WCVTP, ELSE, POP, EIF, EIF, ENDF});

    // 6 (i): zone position i rounded, height i + 1 rounded down; leaves i + 2.
    def(6);
    w.Ops({DUP, DUP, RCVT, ROUND1, WCVTP});
    w.PB(1);
    // Rounding down applies to the height alone; RTG puts back the usual rounding, which the next
    // round of the loop needs for its position. A position of 100 becomes 128, a height of 100
    // becomes 64.
    w.Ops({ADD, DUP, DUP, RCVT, RDTG, ROUND1, RTG, WCVTP});
    w.PB(1);
    w.Ops({ADD, ENDF});

    // 7 (start, count): function 6 count times from start.
    def(7);
    w.PW(first + 6);
    w.Ops({LOOPCALL, ENDF});

    // 8 (cvt, s3, s2, s1, s0): stem width by size.
    def(8);
    w.Ops({MPPEM, DUP});
    w.PB(3);
    // The candidate width is replaced as each threshold is reached, with the size kept on top for
    // the next test. With s0 to s3 = 20, 40, 60, 80, 15 ppem gives 64, 20 gives 128, 50 gives 192
    // and 60 gives 256. From 80 on the control value itself is used, but at least 320.
    w.Ops({MINDEX, GTEQ, IF});
    w.PB(128);
    w.Ops({ELSE});
    w.PB(64);
    w.Ops({EIF, ROLL, ROLL, DUP});
    w.PB(3);
    w.Ops({MINDEX, GTEQ, IF});
    w.PB(2);
    w.Ops({MINDEX, POP});
    w.PB(192);
    w.Ops({ROLL, ROLL, ELSE, ROLL, SWAP, EIF, DUP});
    w.PB(3);
    w.Ops({MINDEX, GTEQ, IF, SWAP, POP});
    w.PW(256);
    w.Ops({ROLL, ROLL, ELSE, ROLL, SWAP, EIF, DUP});
    w.PW(3);
    w.Ops({MINDEX, GTEQ, IF});
    w.PB(3);
    w.Ops({CINDEX, RCVT});
    w.PW(320);
    w.Ops({LT, IF, SWAP, POP});
    w.PW(320);
    w.Ops({SWAP, POP, ELSE});
    w.PB(3);
    w.Ops({CINDEX, RCVT, SWAP, POP, SWAP, POP, EIF, ELSE, POP, EIF, WCVTP, ENDF});

    // 9 (dst, src, t): at ppem t and below, value dst = value src.
    def(9);
    w.Ops({MPPEM, GTEQ, IF, RCVT, WCVTP, ELSE, POP, POP, EIF, ENDF});
}

CFontProgramBuffer::CFontProgramBuffer()
{
    Init();
    EmitFontProgram(first_);
}

// The kept program comes first and the ten functions follow it, so firstFunction must lie above
// the numbers the kept program defines. A kept program over the size limit leaves the buffer
// overflowed.
CFontProgramBuffer::CFontProgramBuffer(const uint8_t* kept, int32_t n, int32_t firstFunction) : first_(firstFunction)
{
    Init();
    SetBytes(kept, n);
    EmitFontProgram(first_);
}

void EmitStemRoundingCalls(InstructionBuffer& buffer, int32_t firstStem, int32_t stemCount, int32_t function0,
                           int32_t function2)
{
    if (stemCount > 0) {
        // One push serves both calls: function 0 is on top and runs first without arguments, then
        // function 2 finds its start and count. Without stems only function 0 is called.
        buffer.PushWords4(firstStem, stemCount, function2, function0);
        buffer.EmitByte(CALL);
    } else {
        buffer.PushWord(function0);
    }
    buffer.EmitByte(CALL);
}

void EmitThresholdCall(InstructionBuffer& buffer, const ThresholdCall& call, int32_t function8)
{
    // The sizes go in from last to first because function 8 expects s0 nearest the top, just under
    // its own number.
    buffer.PushWords6(call.cvt, call.ppem[3], call.ppem[2], call.ppem[1], call.ppem[0], function8);
    buffer.EmitByte(CALL);
}

CPreProgramBuffer::CPreProgramBuffer(const CFontProgramBuffer* functions) : functions_(functions) { Init(); }

CPreProgramBuffer::CPreProgramBuffer(const uint8_t* kept, int32_t n)
{
    Init();
    SetBytes(kept, n);
}

void CPreProgramBuffer::EmitStemRounding(int32_t firstStem, int32_t stemCount)
{
    // The range is recorded even when there is no font program to call into.
    firstIndex_ = firstStem;
    indexCount_ = stemCount;
    if (functions_)
        EmitStemRoundingCalls(*this, firstStem, stemCount, functions_->FunctionNumber(0),
                              functions_->FunctionNumber(2));
}

void CPreProgramBuffer::AllocThresholdCalls(int32_t n)
{
    calls_.clear();
    // The clamp limits only the memory set aside; more calls than that can still be added.
    calls_.reserve(static_cast<size_t>(std::clamp(n, 0, 4096)));
}

void CPreProgramBuffer::AddThresholdCall(int32_t cvt, int32_t s0, int32_t s1, int32_t s2, int32_t s3)
{
    // An index of -1 is what the control-value lookups give for an entry that is not there. Such a
    // call is dropped, as is one without its first two sizes.
    if (cvt == -1 || s0 == 0 || s1 == 0) return;
    ThresholdCall call;
    call.cvt = cvt;
    call.ppem[0] = static_cast<uint16_t>(s0);
    call.ppem[1] = static_cast<uint16_t>(s1);
    call.ppem[2] = static_cast<uint16_t>(s2);
    call.ppem[3] = static_cast<uint16_t>(s3);
    calls_.push_back(call);
}

void CPreProgramBuffer::EmitThresholdCalls()
{
    if (!functions_) return;
    for (const ThresholdCall& call : calls_) EmitThresholdCall(*this, call, functions_->FunctionNumber(8));
}

void CPreProgramBuffer::EmitZoneRounding(int32_t firstZone, int32_t zoneCount)
{
    // These two fields are shared with EmitStemRounding, so they describe whichever range was
    // emitted last.
    firstIndex_ = firstZone;
    indexCount_ = zoneCount;
    if (!functions_ || zoneCount <= 0) return;
    PushWords3(firstZone, zoneCount, functions_->FunctionNumber(7));
    EmitByte(CALL);
}

// Index -1 means that no stem or zone has been added yet. The lookup tables end up empty and have
// to be sized again, because AddStem and AddZone do not grow them.
void CControlValueList::Init()
{
    values_.clear();
    stemCount_ = zoneCount_ = 0;
    firstStem_ = firstZone_ = -1;
    hStems_.clear();
    vStems_.clear();
    topZones_.clear();
    bottomZones_.clear();
}

void CControlValueList::InitFrom(const uint8_t* bytes, int32_t n)
{
    Init();
    if (!bytes || n <= 0) return;
    values_.reserve(static_cast<size_t>(n / 2));
    // Big-endian signed words: 0xFF 0x9C gives -100. An odd last byte is dropped, so five bytes
    // give two values. Values added later follow the kept ones, whose indexes stay valid.
    for (int32_t i = 0; i + 1 < n; i += 2) values_.push_back(static_cast<int16_t>(bytes[i] << 8 | bytes[i + 1]));
}

std::vector<uint8_t> CControlValueList::CopyOut() const
{
    std::vector<uint8_t> out;
    out.reserve(values_.size() * 2);
    for (int16_t v : values_) {
        out.push_back(Hi(v));
        out.push_back(Lo(v));
    }
    return out;
}

int32_t CControlValueList::AddValue(int32_t v)
{
    values_.push_back(static_cast<int16_t>(v));
    return static_cast<int32_t>(values_.size()) - 1;
}

// Stems must be added in one run, since function 2 rounds stemCount consecutive values from
// firstStem_. An i outside the table still adds and counts the value, but no lookup will find it.
void CControlValueList::AddStem(std::vector<int32_t>& table, int32_t i, int32_t width)
{
    const int32_t index = AddValue(width);
    if (firstStem_ == -1) firstStem_ = index;
    if (i >= 0 && static_cast<size_t>(i) < table.size()) table[static_cast<size_t>(i)] = index;
    ++stemCount_;
}

// Position and height must be neighbours, because function 6 takes i and i + 1 and steps by two.
// If the first zone is at 12, its pair is 12 and 13 and the next is 14 and 15. Top and bottom
// zones share one run.
void CControlValueList::AddZone(std::vector<ZoneIndex>& table, int32_t i, int32_t position, int32_t height)
{
    const int32_t p = AddValue(position);
    const int32_t h = AddValue(height);
    if (firstZone_ == -1) firstZone_ = p;
    if (i >= 0 && static_cast<size_t>(i) < table.size()) table[static_cast<size_t>(i)] = {p, h};
    ++zoneCount_;
}

int32_t CControlValueList::Lookup(const std::vector<int32_t>& table, int32_t i)
{
    return i >= 0 && static_cast<size_t>(i) < table.size() ? table[static_cast<size_t>(i)] : -1;
}

int32_t CControlValueList::TopZoneIndex(int32_t i) const
{
    // Gives the index of the position; the height is at the next index.
    return i >= 0 && static_cast<size_t>(i) < topZones_.size() ? topZones_[static_cast<size_t>(i)].position : -1;
}

int32_t CControlValueList::BottomZoneIndex(int32_t i) const
{
    return i >= 0 && static_cast<size_t>(i) < bottomZones_.size() ? bottomZones_[static_cast<size_t>(i)].position
                                                                   : -1;
}

}  // namespace morvane
