#pragma once
// The Type 1 charstring interpreter: runs one decrypted charstring (and the
// Subrs it calls) into a glyph of the font model: nodes for every master,
// hints with the hint replacement table, advances, and for an accented
// character written with seac the record its components are built from.
//
// Arithmetic is real: a value keeps its fraction (div) until it is stored
// as a coordinate, hint or width, and then it is rounded with ceil(v - 0.5);
// a stored value outside 16 bits is an error. Each stack slot carries one
// value per master, so a Multiple Master blend result travels with its slot.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/designspace.h"
#include "model/hintset.h"
#include "model/outline.h"

namespace morvane {

class CGlyph;

enum CharStringError : int32_t {
    CS_OK = 0,
    CS_ERR_STACK_OVERFLOW = 5,
    CS_ERR_STACK_UNDERFLOW = 6,
    CS_ERR_BAD_SUBR = 7,
    CS_ERR_DIVIDE_BY_ZERO = 8,
    CS_ERR_BAD_OPERATOR = 9,
    CS_ERR_BLEND_COUNT = 16,
    // Subrs nested deeper than the Type 1 format's ten levels.
    CS_ERR_SUBR_DEPTH = 17,
    // A coordinate, hint or width outside 16 bits.
    CS_ERR_COORD_RANGE = 18,
    // More work than the charstring's length can account for: Subrs that
    // call each other over and over, or thousands of different hints (see
    // CCharStringInterpreter::Budget).
    CS_ERR_TOO_MUCH_WORK = 19,
    // More nodes than the charstring's length can account for.
    CS_ERR_TOO_MANY_NODES = 20,
    // The glyph's outline could not grow.
    CS_ERR_NO_MEMORY = 21,
};

// The work one charstring asked for: numbers and operators run (a hint
// also pays for the hints it is compared with), and nodes added.
struct CharStringWork {
    int64_t steps = 0;
    int64_t nodes = 0;
};

// What a seac charstring asks for; read by the font parser after the
// CharStrings dictionary.
struct SeacRecord {
    bool used = false;
    int32_t baseCode = 0;
    int32_t accentCode = 0;
    double adx[kMaxMasters] = {};
    double ady[kMaxMasters] = {};
    double asb[kMaxMasters] = {};
    // The seac glyph's own side bearing, from hsbw or sbw.
    double sbx[kMaxMasters] = {};
};

// The font's Subrs by number, decrypted, lead bytes included.
class Type1Subrs {
public:
    static constexpr int32_t kMaxNumber = 65535;
    void Clear() { entries_.clear(); }
    // False for a number outside 0..kMaxNumber.
    bool Set(int32_t number, std::vector<uint8_t> bytes);
    // The Subr's bytes, or null when the font has none of that number.
    const std::vector<uint8_t>* Find(int32_t number) const;
    int32_t Count() const;

private:
    std::vector<std::vector<uint8_t>> entries_;
    std::vector<uint8_t> present_;
};

class CCharStringInterpreter {
public:
    static constexpr int32_t kStackSize = 24;
    static constexpr int32_t kMaxSubrDepth = 10;

    // masters: 1..16. lenIV: lead bytes skipped at the start of every
    // charstring and Subr. Starts the font's work allowances afresh.
    void SetFont(int32_t masters, int32_t lenIV, const Type1Subrs* subrs);

    // Runs a decrypted charstring; the glyph, or null with Error() set.
    std::unique_ptr<CGlyph> Run(std::span<const uint8_t> charString);
    int32_t Error() const { return error_; }
    const SeacRecord& Seac() const { return seac_; }
    // The work done by the last Run, and what it was allowed.
    const CharStringWork& Work() const { return work_; }
    const CharStringWork& Budget() const { return budget_; }

    // A charstring of n bytes may do kStepsPerByte * n steps and add
    // kNodesPerByte * n nodes, and beyond that take from allowances that
    // pay for the Subrs it calls (flex, hint replacement, shared pieces of
    // outline): up to kStepAllowance steps and kNodeAllowance nodes per
    // glyph, from a pool of kFontStepAllowance and kFontNodeAllowance for
    // the whole font, so that many small glyphs cannot add up to a huge
    // font. Each step and node costs at least one byte of the charstring or
    // a Subr. Real fonts (lmodern, urw-base35, TeX Gyre), counting one step
    // per hint compared, do at most 4,900 steps beyond their length in one
    // glyph and 310,000 in one font, and add at most 51 nodes beyond it in
    // one glyph.
    static constexpr int64_t kStepsPerByte = 4;
    static constexpr int64_t kStepAllowance = 20000;
    static constexpr int64_t kFontStepAllowance = 4000000;
    static constexpr int64_t kNodesPerByte = 1;
    static constexpr int64_t kNodeAllowance = 2000;
    static constexpr int64_t kFontNodeAllowance = 200000;
    // Comparing a new hint with this many hints counts as one step.
    static constexpr int32_t kHintsPerStep = 64;

private:
    struct Slot {
        double v[kMaxMasters];
    };

    void Execute(std::span<const uint8_t> bytes, int32_t depth);
    void Operator(int32_t op, int32_t depth);
    void Escape(int32_t op);
    void CallOtherSubr();
    bool Push(const Slot& slot);
    bool PushValue(double v);
    bool Require(int32_t n);
    // Operand i of the top n (0 = the deepest) for master m.
    double Arg(int32_t n, int32_t i, int32_t m) const { return stack_[count_ - n + i].v[m]; }
    void Drop(int32_t n) { count_ -= n; }
    bool Store(double v, int16_t& out);
    // Moves the current point of every master; point receives it.
    void Step(const double* dx, const double* dy, double (*point)[2][kMaxMasters]);
    void MoveTo(const double* dx, const double* dy);
    // Drawing with no contour open (after closepath, or before any moveto)
    // begins one where the last contour began, or at the origin.
    void StartContour();
    void AddNode(uint16_t header, const double (*points)[2][kMaxMasters], int32_t pointCount);
    void LineTo(const double* dx, const double* dy);
    void CurveTo(const double (*d)[2][kMaxMasters]);
    void Stem(int32_t axis, int32_t n, int32_t i);
    void FlushMove();
    void Append(const OutlineNode* node);

    int32_t masters_ = 1;
    int32_t lenIV_ = 4;
    const Type1Subrs* subrs_ = nullptr;

    Slot stack_[kStackSize];
    int32_t count_ = 0;
    // Values that othersubrs leave for "pop".
    std::vector<Slot> psStack_;
    int32_t error_ = CS_OK;
    bool finished_ = false;

    double x_[kMaxMasters] = {};
    double y_[kMaxMasters] = {};
    double sbx_[kMaxMasters] = {};
    double sby_[kMaxMasters] = {};
    bool contourOpen_ = false;
    // Where the last contour began, per master.
    double start_[2][kMaxMasters] = {};
    bool flex_ = false;
    int32_t flexCount_ = 0;
    double flexPoints_[7][2][kMaxMasters] = {};

    // A move is added with the first segment after it: a move right after
    // a move replaces it, and a move that starts no segment draws nothing.
    bool movePending_ = false;
    NodeBuffer move_;

    CharStringWork work_;
    CharStringWork budget_;
    // What is left of the font's allowances.
    CharStringWork spare_{kFontStepAllowance, kFontNodeAllowance};

    std::unique_ptr<CGlyph> glyph_;
    std::vector<HintReplacementEntry> replacement_;
    int32_t replacements_ = 0;
    SeacRecord seac_;
};

}  // namespace morvane
