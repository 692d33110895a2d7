/*
 * Runs a Type 1 charstring and builds a glyph outline with stem hints, for one master or several
 * at once. Run resets the per-glyph state, then Execute decodes bytes into numbers for the operand
 * stack or into operators, calling itself for Subrs. Operators move a current point kept in
 * doubles, and AddNode rounds points to 16 bits and appends nodes. Errors travel through error_:
 * the first failing step sets it, the loops stop, and Run returns null. SetFont must come before
 * Run, because it sets the master count, the Subrs and the work allowance that the glyphs of a
 * font share.
 */
#include "type1/type1charstring.h"

#include <algorithm>
#include <cmath>

#include "model/errors.h"
#include "model/glyph.h"
#include "model/outline.h"
#include "model/rounding.h"

namespace morvane {

// Stores the bytes of one Subr, replacing those stored earlier under the same number. Both arrays
// grow together, and numbers skipped on the way stay marked absent. The limit on the number also
// limits how far a single call can grow them.
bool Type1Subrs::Set(int32_t number, std::vector<uint8_t> bytes)
{
    if (number < 0 || number > kMaxNumber) return false;
    const auto n = static_cast<size_t>(number);
    if (n >= entries_.size()) {
        entries_.resize(n + 1);
        present_.resize(n + 1, 0);
    }
    entries_[n] = std::move(bytes);
    // The flag tells a Subr that was set with no bytes from one that was never set.
    present_[n] = 1;
    return true;
}

// Gives null for a number out of range or never set. The pointer leads into the table's own
// storage, so do not hold it across a Set, which may resize that storage or replace the bytes.
const std::vector<uint8_t>* Type1Subrs::Find(int32_t number) const
{
    if (number < 0 || static_cast<size_t>(number) >= entries_.size() || !present_[static_cast<size_t>(number)]) return nullptr;
    return &entries_[static_cast<size_t>(number)];
}

int32_t Type1Subrs::Count() const
{
    // Adds up the flags and not the array size: after setting only 0 and 5 the size is 6 but the
    // count is 2.
    int32_t n = 0;
    for (uint8_t p : present_) n += p;
    return n;
}

void CCharStringInterpreter::SetFont(int32_t masters, int32_t lenIV, const Type1Subrs* subrs)
{
    // The per-master arrays have kMaxMasters places, and the loops over masters_ rely on this
    // clamp to stay inside them.
    masters_ = masters < 1 ? 1 : (masters > kMaxMasters ? kMaxMasters : masters);
    lenIV_ = lenIV;
    // Only the pointer is kept, so the Subrs must outlive the runs that use them.
    subrs_ = subrs;
    // Refills the allowance that the glyphs of this font draw on together. Without a new SetFont
    // it only shrinks from run to run.
    spare_ = CharStringWork{kFontStepAllowance, kFontNodeAllowance};
}

std::unique_ptr<CGlyph> CCharStringInterpreter::Run(std::span<const uint8_t> charString)
{
    count_ = 0;
    psStack_.clear();
    error_ = CS_OK;
    finished_ = false;
    for (int32_t m = 0; m < kMaxMasters; ++m) x_[m] = y_[m] = sbx_[m] = sby_[m] = 0;
    contourOpen_ = false;
    for (auto& axis : start_)
        for (double& v : axis) v = 0;
    flex_ = false;
    flexCount_ = 0;
    replacement_.clear();
    replacements_ = 0;
    seac_ = SeacRecord{};
    movePending_ = false;
    work_ = CharStringWork{};
    const auto length = static_cast<int64_t>(charString.size());
    // A glyph earns work in proportion to its length. Beyond that it may use the font's spare_,
    // but no more than the allowance for one glyph.
    const CharStringWork own{kStepsPerByte * length, kNodesPerByte * length};
    budget_.steps = own.steps + std::min(kStepAllowance, spare_.steps);
    budget_.nodes = own.nodes + std::min(kNodeAllowance, spare_.nodes);
    glyph_ = std::make_unique<CGlyph>(masters_);

    Execute(charString, 0);

    // Only work beyond the glyph's own share is charged to the font: with 100 own steps, 130 used
    // and 500 spare, 470 remain. The clamp keeps spare_ from going negative when the last step
    // overran the budget.
    spare_.steps -= std::clamp(work_.steps - own.steps, int64_t{0}, spare_.steps);
    spare_.nodes -= std::clamp(work_.nodes - own.nodes, int64_t{0}, spare_.nodes);

    if (error_ != CS_OK) {
        glyph_.reset();
        return nullptr;
    }
    glyph_->Compact(true);
    // Stems are logged in replacement_ even in a glyph that never switches hints. The log matters
    // only if othersubr 3 started at least one group.
    if (replacements_ > 0 && !replacement_.empty())
        glyph_->EnsureHints().Replacement().Append(replacement_.data(), static_cast<int32_t>(replacement_.size()));
    // A member is not moved implicitly on return, so std::move is needed, and it leaves glyph_
    // null until the next Run.
    return std::move(glyph_);
}

bool CCharStringInterpreter::Push(const Slot& slot)
{
    if (count_ >= kStackSize) {
        error_ = CS_ERR_STACK_OVERFLOW;
        return false;
    }
    stack_[count_++] = slot;
    return true;
}

bool CCharStringInterpreter::PushValue(double v)
{
    if (count_ >= kStackSize) {
        error_ = CS_ERR_STACK_OVERFLOW;
        return false;
    }
    // Only the first masters_ places are written, so a plain number has the same value in each
    // master in use.
    Slot& s = stack_[count_++];
    for (int32_t m = 0; m < masters_; ++m) s.v[m] = v;
    return true;
}

// Call this before reading operands with Arg or the stack directly. It removes nothing; the caller
// drops the operands when done.
bool CCharStringInterpreter::Require(int32_t n)
{
    if (n < 0 || count_ < n) {
        error_ = CS_ERR_STACK_UNDERFLOW;
        return false;
    }
    return true;
}

bool CCharStringInterpreter::Store(double v, int16_t& out)
{
    // Rounds to the nearest integer with halves going down: 2.5 gives 2, 2.6 gives 3 and -2.5
    // gives -3.
    const double r = std::ceil(v - 0.5);
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (!(r >= -32768.0 && r <= 32767.0)) {
        error_ = CS_ERR_COORD_RANGE;
        return false;
    }
    out = static_cast<int16_t>(r);
    return true;
}

void CCharStringInterpreter::Execute(std::span<const uint8_t> bytes, int32_t depth)
{
    // The first lenIV bytes are filler and not code; a zero or negative lenIV skips nothing. The
    // rest is read as it stands, so any decryption has to be done beforehand.
    size_t i = lenIV_ > 0 ? static_cast<size_t>(lenIV_) : 0;
    const size_t n = bytes.size();
    while (i < n && error_ == CS_OK && !finished_) {
        // The count runs across all Subr levels. A depth limit alone would not stop short Subrs
        // that each call the next one many times from multiplying the work.
        if (++work_.steps > budget_.steps) {
            error_ = CS_ERR_TOO_MUCH_WORK;
            return;
        }
        const int32_t v = bytes[i++];
        if (v >= 32) {
            double value;
            // One byte covers -107 to 107, with 139 as zero.
            if (v <= 246) {
                value = v - 139;
            } else if (v <= 250) {
                if (i >= n) break;
                // Two bytes cover 108 to 1131: 247 then 0 is 108, and 250 then 255 is 768 + 255 +
                // 108 = 1131.
                value = (v - 247) * 256 + bytes[i++] + 108;
            } else if (v <= 254) {
                if (i >= n) break;
                // The mirror image for -108 to -1131: 254 then 255 is -768 - 255 - 108 = -1131.
                value = -(v - 251) * 256 - bytes[i++] - 108;
            } else {
                if (n - i < 4) break;
                // Four bytes, high byte first, joined as unsigned and then read as signed, so FF
                // FF FF FE is -2.
                const uint32_t u = static_cast<uint32_t>(bytes[i]) << 24 | static_cast<uint32_t>(bytes[i + 1]) << 16 |
                                   static_cast<uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3];
                i += 4;
                value = static_cast<int32_t>(u);
            }
            PushValue(value);
        } else if (v == 12) {
            if (i >= n) break;
            Escape(bytes[i++]);
        } else if (v == 10) {
            // callsubr
            if (!Require(1)) return;
            const double number = stack_[count_ - 1].v[0];
            Drop(1);
            // The number may be the result of a division, so it must be whole and in range before
            // the cast. A fraction, a negative number or a gap in the table all end as
            // CS_ERR_BAD_SUBR.
            const std::vector<uint8_t>* subr =
                subrs_ && number == std::floor(number) && number >= 0 && number <= Type1Subrs::kMaxNumber
                    ? subrs_->Find(static_cast<int32_t>(number))
                    : nullptr;
            if (!subr) {
                error_ = CS_ERR_BAD_SUBR;
                return;
            }
            if (depth + 1 > kMaxSubrDepth) {
                error_ = CS_ERR_SUBR_DEPTH;
                return;
            }
            // The Subr works on the same operand stack, current point and contour, so it can take
            // operands from its caller and leave results. An error or endchar inside it also ends
            // this loop.
            Execute(*subr, depth + 1);
        } else if (v == 11) {
            return;  // return: the caller goes on
        } else {
            Operator(v, depth);
        }
    }
}

// Takes points as [point][x or y][master], already absolute. A drawing node is appended at once,
// but a move is held back in move_. Moves in a row overwrite each other, and one at the end of the
// glyph leaves no node.
void CCharStringInterpreter::AddNode(uint16_t header, const double (*points)[2][kMaxMasters], int32_t pointCount)
{
    const bool move = (header & NODE_TYPE_MASK) == NODE_MOVE;
    if (move) {
        contourOpen_ = true;
        for (int32_t m = 0; m < masters_; ++m) {
            // Kept unrounded, so a contour that StartContour reopens here starts from the exact
            // point.
            start_[0][m] = points[0][0][m];
            start_[1][m] = points[0][1][m];
        }
    }
    NodeBuffer b;
    OutlineNode* node = (move ? move_ : b).Set(header, masters_);
    for (int32_t j = 0; j < pointCount; ++j) {
        for (int32_t m = 0; m < masters_; ++m) {
            ShortPoint& p = node->Point(j, m, masters_);
            if (!Store(points[j][0][m], p.x) || !Store(points[j][1][m], p.y)) return;
        }
    }
    if (move) {
        movePending_ = true;
        return;
    }
    // The held move has to reach the outline before the first node drawn from it.
    FlushMove();
    Append(node);
}

void CCharStringInterpreter::FlushMove()
{
    if (!movePending_ || error_ != CS_OK) return;
    movePending_ = false;
    Append(move_.Node());
}

void CCharStringInterpreter::Append(const OutlineNode* node)
{
    if (error_ != CS_OK) return;
    // Counts each node, moves included, against the budget Run worked out.
    if (++work_.nodes > budget_.nodes) {
        error_ = CS_ERR_TOO_MANY_NODES;
        return;
    }
    // The outline grows by doubling, so a long glyph is copied a bounded
    // number of times.
    const int32_t size = node->SizeBytes(masters_);
    if (glyph_->Capacity() - glyph_->Used() < size) {
        try {
            // Growing by the used size doubles the outline; the node's own size takes over while
            // the outline is still smaller than the node, as when it is empty.
            glyph_->GrowBy(std::max(size, glyph_->Used()));
        } catch (const GeomError&) {
            // The exception stops here and becomes an error code like other failures, so Run can
            // drop the glyph in the usual way.
            error_ = CS_ERR_NO_MEMORY;
            return;
        }
    }
    if (!glyph_->AppendNode(node)) error_ = CS_ERR_NO_MEMORY;
}

void CCharStringInterpreter::Step(const double* dx, const double* dy, double (*point)[2][kMaxMasters])
{
    // The current point keeps its fractions and only stored copies are rounded. Two steps of 0.4
    // store 0 and then 1, where rounding each step would never leave 0.
    for (int32_t m = 0; m < masters_; ++m) {
        x_[m] += dx[m];
        y_[m] += dy[m];
        point[0][0][m] = x_[m];
        point[0][1][m] = y_[m];
    }
}

void CCharStringInterpreter::MoveTo(const double* dx, const double* dy)
{
    double point[1][2][kMaxMasters];
    Step(dx, dy, point);
    // During flex a move only carries the current point to the next flex point, which othersubr 2
    // then records. A node here would break the contour.
    if (flex_) return;
    AddNode(NODE_MOVE, point, 1);
}

// Drawing with no contour open begins one where the last contour began, or
// at the glyph's origin before any: FreeType and Ghostscript draw it so.
// The current point, which the next step starts from, stays where it is.
void CCharStringInterpreter::StartContour()
{
    if (contourOpen_) return;
    // A move that nothing was drawn from begins the contour itself.
    if (movePending_) {
        // This happens when closepath follows a move directly: the move is still held, and AddNode
        // will write it before the drawing.
        contourOpen_ = true;
        return;
    }
    AddNode(NODE_MOVE, &start_, 1);
}

void CCharStringInterpreter::LineTo(const double* dx, const double* dy)
{
    StartContour();
    double point[1][2][kMaxMasters];
    Step(dx, dy, point);
    AddNode(NODE_LINE, point, 1);
}

// d: three relative steps (first control, second control, end), each x and
// y per master. The node holds end, first control, second control.
void CCharStringInterpreter::CurveTo(const double (*d)[2][kMaxMasters])
{
    StartContour();
    double points[3][2][kMaxMasters];
    for (int32_t m = 0; m < masters_; ++m) {
        const double x1 = x_[m] + d[0][0][m], y1 = y_[m] + d[0][1][m];
        const double x2 = x1 + d[1][0][m], y2 = y1 + d[1][1][m];
        const double x3 = x2 + d[2][0][m], y3 = y2 + d[2][1][m];
        // From (0, 0), the steps (10, 0), (10, 10) and (0, 10) give the controls (10, 0) and (20,
        // 10) and the end (20, 20), which is stored first.
        points[0][0][m] = x3, points[0][1][m] = y3;
        points[1][0][m] = x1, points[1][1][m] = y1;
        points[2][0][m] = x2, points[2][1][m] = y2;
        x_[m] = x3;
        y_[m] = y3;
    }
    AddNode(NODE_CURVE, points, 3);
}

// One stem from operands i and i + 1 of the top n: position relative to the
// side bearing point, and width.
void CCharStringInterpreter::Stem(int32_t axis, int32_t n, int32_t i)
{
    HintPair row[kMaxMasters];
    for (int32_t m = 0; m < masters_; ++m) {
        // With a side bearing of 50, a vertical stem at 100 with width 20 is stored at 150 with
        // width 20.
        const double base = axis == HINT_AXIS_H ? sby_[m] : sbx_[m];
        if (!Store(Arg(n, i, m) + base, row[m].position) || !Store(Arg(n, i + 1, m), row[m].width)) return;
    }
    CHintSet& hints = glyph_->EnsureHints();
    if (hints.MasterCount() != masters_) hints.Init(masters_);
    // Finding the hint compares it with every hint so far.
    work_.steps += hints.Hints(axis).Count() / kHintsPerStep;
    // A stem declared again, as hint groups often do, reuses the index of the first. It is still
    // logged below, so each group lists all its stems.
    int32_t index = hints.FindHint(axis, row);
    if (index < 0) {
        hints.Hints(axis).Append(row, 1);
        index = hints.Hints(axis).Count() - 1;
    }
    HintReplacementEntry e;
    e.kind = axis == HINT_AXIS_H ? HINT_REPL_H : HINT_REPL_V;
    e.value = index;
    replacement_.push_back(e);
}

void CCharStringInterpreter::Operator(int32_t op, int32_t /*depth*/)
{
    double a[kMaxMasters], b[kMaxMasters];
    switch (op) {
    case 1:  // hstem
    case 3:  // vstem
        if (!Require(2)) return;
        Stem(op == 1 ? HINT_AXIS_H : HINT_AXIS_V, 2, 0);
        Drop(2);
        break;
    case 4:    // vmoveto dy
    case 5:    // rlineto dx dy
    case 6:    // hlineto dx
    case 7:    // vlineto dy
    case 21:   // rmoveto dx dy
    case 22: {  // hmoveto dx
        const bool both = op == 5 || op == 21;
        const bool horizontal = op == 6 || op == 22;
        const int32_t n = both ? 2 : 1;
        if (!Require(n)) return;
        for (int32_t m = 0; m < masters_; ++m) {
            // The axis an operator does not name gets zero: hlineto with 30 gives the step (30,
            // 0), vlineto with 30 gives (0, 30).
            a[m] = both || horizontal ? Arg(n, 0, m) : 0;
            b[m] = both ? Arg(2, 1, m) : (horizontal ? 0 : Arg(1, 0, m));
        }
        Drop(n);
        if (op == 4 || op == 21 || op == 22)
            MoveTo(a, b);
        else
            LineTo(a, b);
        break;
    }
    case 8:    // rrcurveto
    case 30:   // vhcurveto
    case 31: {  // hvcurveto
        const int32_t n = op == 8 ? 6 : 4;
        if (!Require(n)) return;
        double d[3][2][kMaxMasters];
        for (int32_t m = 0; m < masters_; ++m) {
            // The four-operand curves leave two of the six components out, and these must be zero.
            for (auto& step : d)
                step[0][m] = step[1][m] = 0;
            if (op == 8) {
                for (int32_t k = 0; k < 3; ++k) {
                    d[k][0][m] = Arg(6, 2 * k, m);
                    d[k][1][m] = Arg(6, 2 * k + 1, m);
                }
            } else if (op == 30) {
                // Leaves vertically and arrives horizontally: the operands are dy1 dx2 dy2 dx3.
                d[0][1][m] = Arg(4, 0, m);
                d[1][0][m] = Arg(4, 1, m);
                d[1][1][m] = Arg(4, 2, m);
                d[2][0][m] = Arg(4, 3, m);
            } else {
                // Leaves horizontally and arrives vertically: the operands are dx1 dx2 dy2 dy3.
                d[0][0][m] = Arg(4, 0, m);
                d[1][0][m] = Arg(4, 1, m);
                d[1][1][m] = Arg(4, 2, m);
                d[2][1][m] = Arg(4, 3, m);
            }
        }
        Drop(n);
        CurveTo(d);
        break;
    }
    case 9:  // closepath: drawing after it begins a new contour
        // Writes no node and leaves the current point where it is.
        contourOpen_ = false;
        break;
    case 13: {  // hsbw
        if (!Require(2)) return;
        for (int32_t m = 0; m < masters_; ++m) {
            sbx_[m] = Arg(2, 0, m);
            // The outline starts at the side bearing point, so the first move is relative to it.
            x_[m] = sbx_[m];
            seac_.sbx[m] = sbx_[m];
            int16_t w = 0;
            if (!Store(Arg(2, 1, m), w)) return;
            glyph_->SetAdvance(m, ShortPoint(w, 0));
        }
        seac_.used = false;
        Drop(2);
        break;
    }
    case 14:  // endchar ends the whole charstring, also inside a Subr
        finished_ = true;
        break;
    default:
        error_ = CS_ERR_BAD_OPERATOR;
        break;
    }
}

void CCharStringInterpreter::Escape(int32_t op)
{
    switch (op) {
    case 0:  // dotsection
        break;
    case 1:    // vstem3
    case 2: {  // hstem3
        if (!Require(6)) return;
        const int32_t axis = op == 2 ? HINT_AXIS_H : HINT_AXIS_V;
        // Goes from the last pair to the first. This order sets the index of each new hint and the
        // order of the log.
        for (int32_t k = 2; k >= 0 && error_ == CS_OK; --k) Stem(axis, 6, 2 * k);
        Drop(6);
        break;
    }
    case 6: {  // seac: asb adx ady bchar achar
        if (!Require(5)) return;
        // Only records the request and draws nothing. The two codes are taken from the first
        // master, the offsets from each.
        seac_.used = true;
        for (int32_t m = 0; m < masters_; ++m) {
            seac_.asb[m] = Arg(5, 0, m);
            seac_.adx[m] = Arg(5, 1, m);
            seac_.ady[m] = Arg(5, 2, m);
        }
        seac_.baseCode = RoundHalfDown(Arg(5, 3, 0));
        seac_.accentCode = RoundHalfDown(Arg(5, 4, 0));
        Drop(5);
        finished_ = true;  // nothing may follow seac
        break;
    }
    case 7: {  // sbw: sbx sby wx wy
        if (!Require(4)) return;
        for (int32_t m = 0; m < masters_; ++m) {
            sbx_[m] = x_[m] = seac_.sbx[m] = Arg(4, 0, m);
            sby_[m] = y_[m] = Arg(4, 1, m);
            ShortPoint w;
            // Unlike hsbw, this operator gives the advance a vertical part too.
            if (!Store(Arg(4, 2, m), w.x) || !Store(Arg(4, 3, m), w.y)) return;
            glyph_->SetAdvance(m, w);
        }
        seac_.used = false;
        Drop(4);
        break;
    }
    case 12: {  // div
        if (!Require(2)) return;
        Slot r;
        for (int32_t m = 0; m < masters_; ++m) {
            const double d = Arg(2, 1, m);
            if (d == 0) {
                error_ = CS_ERR_DIVIDE_BY_ZERO;
                return;
            }
            r.v[m] = Arg(2, 0, m) / d;
        }
        // Two operands go before one result comes, so this Push has room.
        Drop(2);
        Push(r);
        break;
    }
    case 16:
        CallOtherSubr();
        break;
    case 17:  // pop: a value an othersubr left
        // A pop with nothing left adds nothing and is no error. Blend results depend on this, see
        // CallOtherSubr.
        if (!psStack_.empty()) {
            Push(psStack_.back());
            psStack_.pop_back();
        }
        break;
    case 33:  // setcurrentpoint: the current point is already there
        if (!Require(2)) return;
        Drop(2);
        break;
    default:
        break;
    }
}

// Handles the othersubrs by number in place of running PostScript. The number is on top of the
// stack, the argument count below it and the arguments below that.
void CCharStringInterpreter::CallOtherSubr()
{
    if (!Require(2)) return;
    const double number = stack_[count_ - 1].v[0];
    const double argCount = stack_[count_ - 2].v[0];
    Drop(2);
    psStack_.clear();  // what an earlier othersubr left is gone
    if (!(argCount >= 0 && argCount <= kStackSize) || argCount != std::floor(argCount)) {
        error_ = CS_ERR_STACK_UNDERFLOW;
        return;
    }
    const auto n = static_cast<int32_t>(argCount);
    // A number that is not whole or not in 0 to 255 becomes -1, which matches no case, so its
    // arguments are just kept for pop.
    const int32_t k = number >= 0 && number <= 255 && number == std::floor(number) ? static_cast<int32_t>(number) : -1;

    if (k >= 14 && k <= 18) {
        // Multiple Master blend: n = results x masters values, the first
        // master's values of every result, then each result's deltas.
        static const int32_t kResults[] = {1, 2, 3, 4, 6};
        const int32_t results = kResults[k - 14];
        if (n != results * masters_) {
            error_ = CS_ERR_BLEND_COUNT;
            return;
        }
        if (!Require(n)) return;
        Slot out[6];
        for (int32_t r = 0; r < results; ++r) {
            const double base = Arg(n, r, 0);
            out[r].v[0] = base;
            // With two masters and two results, the operands 100 200 10 -5 give 100 and 110 for
            // the first result, 200 and 195 for the second.
            for (int32_t m = 1; m < masters_; ++m) out[r].v[m] = base + Arg(n, results + r * (masters_ - 1) + (m - 1), 0);
        }
        Drop(n);
        // The results go straight to the operand stack while psStack_ is empty, so the pops a font
        // writes after the call leave them as they are.
        for (int32_t r = 0; r < results; ++r) Push(out[r]);
        return;
    }
    if (!Require(n)) return;
    if (k == 0) {
        // End of flex: two curves from the six points after the reference.
        if (flex_ && flexCount_ >= 7) {
            double c1[3][2][kMaxMasters], c2[3][2][kMaxMasters];
            for (int32_t m = 0; m < masters_; ++m)
                for (int32_t c = 0; c < 2; ++c) {
                    // Point 0 is the reference point and is not drawn. Points 1 to 3 make the
                    // first curve and 4 to 6 the second, each with its end stored first.
                    c1[0][c][m] = flexPoints_[3][c][m];
                    c1[1][c][m] = flexPoints_[1][c][m];
                    c1[2][c][m] = flexPoints_[2][c][m];
                    c2[0][c][m] = flexPoints_[6][c][m];
                    c2[1][c][m] = flexPoints_[4][c][m];
                    c2[2][c][m] = flexPoints_[5][c][m];
                }
            StartContour();
            AddNode(NODE_CURVE, c1, 3);
            AddNode(NODE_CURVE, c2, 3);
        }
        flex_ = false;
    } else if (k == 1) {
        flex_ = true;
        flexCount_ = 0;
    } else if (k == 2) {
        if (flex_) {
            ++flexCount_;
            // The first call marks the reference point, so calls 2 to 7 fill places 1 to 6.
            // Further calls are counted but not stored.
            if (flexCount_ >= 2 && flexCount_ <= 7)
                for (int32_t m = 0; m < masters_; ++m) {
                    flexPoints_[flexCount_ - 1][0][m] = x_[m];
                    flexPoints_[flexCount_ - 1][1][m] = y_[m];
                }
        }
    } else if (k == 3) {
        // Hint replacement: the Subr named by the argument (taken back by
        // "pop" and called) holds the new group's stems.
        HintReplacementEntry e;
        e.kind = HINT_REPL_GROUP;
        // The group applies from the next node to be drawn. A held move is not in the node count
        // yet, so it is added: 12 nodes and a held move give 13.
        e.value = glyph_->NodeCount() + (movePending_ ? 1 : 0);
        replacement_.push_back(e);
        ++replacements_;
    }
    // The arguments stay for "pop" to take back, the last one first.
    for (int32_t i = 0; i < n; ++i) {
        if (psStack_.size() >= static_cast<size_t>(kStackSize)) {
            error_ = CS_ERR_STACK_OVERFLOW;
            return;
        }
        // For hint replacement, "4 1 3 callothersubr pop callsubr" keeps the 4 here, pop puts it
        // back and Subr 4 runs.
        psStack_.push_back(stack_[count_ - n + i]);
    }
    Drop(n);
}

}  // namespace morvane
