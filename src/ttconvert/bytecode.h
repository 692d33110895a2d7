#pragma once
// The TrueType bytecode layer of the export: an instruction buffer with the
// emitters the hint compiler uses and a cache of the interpreter's graphics
// state that suppresses redundant state instructions; the control-value list
// that collects the standard stems and alignment zones; the font program of
// ten functions every exported font carries; the pre-program that calls them;
// and the push merger that rewrites a finished glyph program so that all its
// pushes come first.
//
// Buffers grow as needed; a program may not pass 65,535 bytes (the longest a
// glyph's instructions, the fpgm or the prep can be in a font's tables). An
// emitter that would pass it appends nothing and marks the buffer overflowed,
// so the program is refused as a whole.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace morvane {

constexpr int32_t kMaxProgramBytes = 65535;

// The opcodes the emitters and the font program use, by their TrueType names.
namespace ttop {
enum : uint8_t {
    SVTCA_Y = 0x00,
    SVTCA_X = 0x01,
    SRP0 = 0x10,
    SRP1 = 0x11,
    SRP2 = 0x12,
    IP = 0x39,
    DELTAP1 = 0x5D,
    DELTAP2 = 0x71,
    DELTAP3 = 0x72,
    RTG = 0x18,
    RTHG = 0x19,
    ELSE = 0x1B,
    SCVTCI = 0x1D,
    DUP = 0x20,
    POP = 0x21,
    SWAP = 0x23,
    CINDEX = 0x25,
    MINDEX = 0x26,
    LOOPCALL = 0x2A,
    CALL = 0x2B,
    FDEF = 0x2C,
    ENDF = 0x2D,
    MDAP0 = 0x2E,
    MDAP1 = 0x2F,
    IUP_Y = 0x30,
    IUP_X = 0x31,
    MSIRP0 = 0x3A,
    RTDG = 0x3D,
    MIAP0 = 0x3E,
    MIAP1 = 0x3F,
    NPUSHB = 0x40,
    NPUSHW = 0x41,
    WCVTP = 0x44,
    RCVT = 0x45,
    GC0 = 0x46,
    MD0 = 0x49,
    MPPEM = 0x4B,
    LT = 0x50,
    LTEQ = 0x51,
    GT = 0x52,
    GTEQ = 0x53,
    EQ = 0x54,
    IF = 0x58,
    EIF = 0x59,
    SDB = 0x5E,
    SDS = 0x5F,
    ADD = 0x60,
    SUB = 0x61,
    ABS = 0x64,
    NEG = 0x65,
    ROUND0 = 0x68,
    ROUND1 = 0x69,
    ROUND2 = 0x6A,
    ROFF = 0x7A,
    RUTG = 0x7C,
    RDTG = 0x7D,
    SCANCTRL = 0x85,
    ROLL = 0x8A,
    INSTCTRL = 0x8E,
    PUSHB0 = 0xB0,
    PUSHB1 = 0xB1,
    PUSHW0 = 0xB8,
    PUSHW1 = 0xB9,
    PUSHW2 = 0xBA,
    PUSHW3 = 0xBB,
    PUSHW5 = 0xBD,
    MIRP_STEM = 0xFD,  // MIRP[11101]: set rp0, minimum distance, round, distance type 1
};
}  // namespace ttop

// Round states in the order of the cache.
enum : int32_t {
    ROUND_STATE_HALF_GRID = 0,  // RTHG
    ROUND_STATE_GRID = 1,       // RTG
    ROUND_STATE_DOUBLE_GRID = 2,  // RTDG
    ROUND_STATE_DOWN = 3,       // RDTG
    ROUND_STATE_UP = 4,         // RUTG
    ROUND_STATE_OFF = 5,        // ROFF
};
// Vector axes of the cache.
enum : int32_t { AXIS_Y = 0, AXIS_X = 1 };

class InstructionBuffer {
public:
    InstructionBuffer() = default;

    // Empties the buffer and resets the state cache to the interpreter's
    // defaults: round to grid, both vectors on x, rp0 = 0.
    void Init();

    int32_t GetLength() const { return static_cast<int32_t>(bytes_.size()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // True once an emitter was refused for the size limit.
    bool Overflowed() const { return overflowed_; }
    // The bytes; empty when there are none or the buffer overflowed.
    std::vector<uint8_t> CopyOut() const;
    // MergePushes, then CopyOut.
    std::vector<uint8_t> CopyOutOptimized();
    // Replaces the contents with n bytes (nothing for null or n <= 0); more
    // than the limit overflows.
    void SetBytes(const uint8_t* bytes, int32_t n);

    void EmitByte(uint8_t b) { Append({b}); }
    void AppendByte(uint8_t b) { Append({b}); }
    void AppendWord(int32_t w);
    void PushByte(int32_t a);
    void PushBytes2(int32_t a, int32_t b);
    void PushWord(int32_t a);
    void PushWords2(int32_t a, int32_t b);
    void PushWords3(int32_t a, int32_t b, int32_t c);
    void PushWords4(int32_t a, int32_t b, int32_t c, int32_t d);
    void PushWords6(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);

    void SetRoundState(int32_t state);
    void SetVectors(int32_t axis);
    void SetRp0(int32_t point);
    // Forgets the cached rp0 (after a call that sets it out of sight).
    void ForgetRp0() { rp0_ = -1; }
    void EmitMdap(int32_t point, bool round);
    void EmitMiap(int32_t cvt, int32_t point, bool round);
    void EmitMirp(int32_t cvt, int32_t point, bool setRp0, bool round);
    void EmitMdrp(int32_t reference, int32_t point, bool setRp0, bool round);
    void EmitIup();

    // Gathers every pushed value of a finished program into one NPUSHB or
    // NPUSHW at its start (nothing changes with more than 255 values, or for
    // a program that overflowed or whose push runs past its end).
    void MergePushes();

    // The ten functions of the font program, numbered from first.
    void EmitFontProgram(int32_t first);

    int32_t RoundState() const { return roundState_; }
    int32_t Rp0() const { return rp0_; }

private:
    void Append(std::initializer_list<uint8_t> bytes);
    void PushWords(std::initializer_list<int32_t> words);

    std::vector<uint8_t> bytes_;
    int32_t roundState_ = ROUND_STATE_GRID;
    int32_t freedomAxis_ = AXIS_X;
    int32_t projectionAxis_ = AXIS_X;
    int32_t rp0_ = 0;
    bool iupDone_ = false;
    bool overflowed_ = false;
};

// The font program: a kept font program (if any) followed by the ten
// functions, numbered from the first function number.
class CFontProgramBuffer : public InstructionBuffer {
public:
    CFontProgramBuffer();
    CFontProgramBuffer(const uint8_t* kept, int32_t n, int32_t firstFunction);

    int32_t FunctionNumber(int32_t k) const { return first_ + k; }
    int32_t FunctionCount() const { return first_ + 10; }

private:
    int32_t first_ = 0;
};

struct ThresholdCall {
    int32_t cvt = -1;
    uint16_t ppem[4] = {};
};

// The pre-program: new (calling the font program's functions) or kept from
// the font (nothing is appended to a kept one).
class CPreProgramBuffer : public InstructionBuffer {
public:
    explicit CPreProgramBuffer(const CFontProgramBuffer* functions);
    CPreProgramBuffer(const uint8_t* kept, int32_t n);

    void EmitStemRounding(int32_t firstStem, int32_t stemCount);
    void AllocThresholdCalls(int32_t n);
    // Ignored for a control-value index of -1 or s0 or s1 of 0.
    void AddThresholdCall(int32_t cvt, int32_t s0, int32_t s1, int32_t s2, int32_t s3);
    void EmitThresholdCalls();
    void EmitZoneRounding(int32_t firstZone, int32_t zoneCount);

    const std::vector<ThresholdCall>& ThresholdCalls() const { return calls_; }
    int32_t FirstIndex() const { return firstIndex_; }
    int32_t IndexCount() const { return indexCount_; }

private:
    const CFontProgramBuffer* functions_ = nullptr;
    int32_t firstIndex_ = 0;
    int32_t indexCount_ = 0;
    std::vector<ThresholdCall> calls_;
};

// Emits a call of function 8 for one threshold record: PUSHW[5] cvt, s3, s2,
// s1, s0, function; CALL.
void EmitThresholdCall(InstructionBuffer& buffer, const ThresholdCall& call, int32_t function8);
// Emits the calls of functions 0 and 2 (stem rounding) or of function 0
// alone when there are no stems.
void EmitStemRoundingCalls(InstructionBuffer& buffer, int32_t firstStem, int32_t stemCount, int32_t function0,
                           int32_t function2);

// The control values in the order the cvt table receives them, with the
// indices of the standard stems and of the zones' positions and heights.
class CControlValueList {
public:
    CControlValueList() { Init(); }
    void Init();
    // The kept values: n / 2 big-endian 16-bit values.
    void InitFrom(const uint8_t* bytes, int32_t n);

    int32_t GetByteLength() const { return static_cast<int32_t>(values_.size()) * 2; }
    // The values as the cvt table stores them (big-endian).
    std::vector<uint8_t> CopyOut() const;
    const std::vector<int16_t>& Values() const { return values_; }

    int32_t AddValue(int32_t v);
    void AllocHStems(int32_t n) { hStems_.assign(static_cast<size_t>(n > 0 ? n : 0), -1); }
    void AllocVStems(int32_t n) { vStems_.assign(static_cast<size_t>(n > 0 ? n : 0), -1); }
    void AllocTopZones(int32_t n) { topZones_.assign(static_cast<size_t>(n > 0 ? n : 0), {-1, -1}); }
    void AllocBottomZones(int32_t n) { bottomZones_.assign(static_cast<size_t>(n > 0 ? n : 0), {-1, -1}); }
    void AddHStem(int32_t i, int32_t width) { AddStem(hStems_, i, width); }
    void AddVStem(int32_t i, int32_t width) { AddStem(vStems_, i, width); }
    void AddTopZone(int32_t i, int32_t position, int32_t height) { AddZone(topZones_, i, position, height); }
    void AddBottomZone(int32_t i, int32_t position, int32_t height) { AddZone(bottomZones_, i, position, height); }
    // Control-value index, or -1 for an index without one.
    int32_t HStemIndex(int32_t i) const { return Lookup(hStems_, i); }
    int32_t VStemIndex(int32_t i) const { return Lookup(vStems_, i); }
    int32_t TopZoneIndex(int32_t i) const;
    int32_t BottomZoneIndex(int32_t i) const;

    int32_t StemCount() const { return stemCount_; }
    int32_t FirstStemIndex() const { return firstStem_; }
    int32_t ZoneCount() const { return zoneCount_; }
    int32_t FirstZoneIndex() const { return firstZone_; }

private:
    struct ZoneIndex {
        int32_t position;
        int32_t height;
    };
    void AddStem(std::vector<int32_t>& table, int32_t i, int32_t width);
    void AddZone(std::vector<ZoneIndex>& table, int32_t i, int32_t position, int32_t height);
    static int32_t Lookup(const std::vector<int32_t>& table, int32_t i);

    std::vector<int16_t> values_;
    int32_t stemCount_ = 0;
    int32_t firstStem_ = -1;
    std::vector<int32_t> hStems_;
    std::vector<int32_t> vStems_;
    int32_t zoneCount_ = 0;
    int32_t firstZone_ = -1;
    std::vector<ZoneIndex> topZones_;
    std::vector<ZoneIndex> bottomZones_;
};

}  // namespace morvane
