#pragma once
// CHintCompiler: turns the hint engine's ordered command list into one
// TrueType glyph program per glyph, and owns the font-level programs those
// glyph programs rely on: the font program, the pre-program and the control
// values. Set up once per font, it builds the control values from the
// engine's stems and zones and then compiles glyph after glyph.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/status.h"
#include "ttconvert/bytecode.h"

namespace morvane {

class CHintEngine;

class CHintCompiler {
public:
    CHintCompiler() = default;

    // Keep: the pre-program, font program and control values are taken
    // over from the font, the ten functions appended to the font program
    // from firstFunction on. A kept program that would pass 65,535 bytes
    // with them is refused (the status says which).
    IoStatus Setup(const uint8_t* prep, int32_t prepLength, const uint8_t* fpgm, int32_t fpgmLength,
                   const uint8_t* cvt, int32_t cvtLength, bool keep, int32_t firstFunction);
    void SetEngine(const CHintEngine* engine) { engine_ = engine; }
    // How the engine's points are numbered in the glyph record: point i of
    // the engine is point map[i] of the record. Empty: the same numbers.
    void SetPointMap(std::vector<int32_t> map) { pointMap_ = std::move(map); }
    // Control values from the engine's font-unit stems and zones (and the
    // stem thresholds of its font), and the pre-program's calls.
    void BuildControlValues();
    // Compiles the engine's command list. Returns 0, or 1 when the program
    // would pass 65,535 bytes (it is refused: no glyph program).
    int32_t Compile();

    // The last compiled glyph program; null when the glyph had no commands.
    InstructionBuffer* GlyphProgram() { return glyph_.get(); }
    CPreProgramBuffer* PreProgram() { return prep_.get(); }
    CFontProgramBuffer* FontProgram() { return fpgm_.get(); }
    const CControlValueList& ControlValues() const { return cvt_; }
    bool Keep() const { return keep_; }

    // Values for maxp.
    uint16_t zoneLimit = 2;
    uint16_t storageLimit = 0;
    uint16_t functionCount = 0;
    uint16_t stackLimit = 512;
    uint16_t largestGlyphProgram = 0;

private:
    void EmitAlign(const int32_t* op, int32_t kind);
    void EmitLink(const int32_t* op, int32_t kind);
    void EmitStem(const int32_t* op, int32_t kind);
    void EmitInterpolate(const int32_t* op, int32_t kind);
    void EmitDeltas(const int32_t* op, int32_t axis);
    void EmitDeltaBand(int32_t axis, int32_t point, int32_t step, int32_t lo, int32_t hi);
    void Finish();
    // The point operands of a command of the kind, in the record's numbers.
    void MapPoints(int32_t kind, int32_t* op) const;

    const CHintEngine* engine_ = nullptr;
    bool keep_ = false;
    std::unique_ptr<CPreProgramBuffer> prep_;
    std::unique_ptr<CFontProgramBuffer> fpgm_;
    CControlValueList cvt_;
    std::unique_ptr<InstructionBuffer> glyph_;
    std::vector<int32_t> pointMap_;
};

}  // namespace morvane
