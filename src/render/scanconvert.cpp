/*
 * Turns an outline of lines and quadratic curves into set bits of a 1-bit bitmap. BuildEdgeLists
 * follows the contours and stores, for each rising or falling stretch, the x of its crossings with
 * the pixel rows; FillBand then reads these lists row by row, pairs rising with falling crossings
 * and sets the pixels between them. The lists live in the caller's work block, and a band of rows
 * that does not fit is split and tried again. At the finer precision a second pass with x and y
 * exchanged adds pixels along the columns. InitScanConverter must come first, and it resets the
 * precision that SetScanPrecision chooses.
 */
#include "render/scanconvert.h"

#include <algorithm>
#include <cstdlib>

namespace morvane {

namespace {

// Cells of a list header in edge memory; the crossings follow it.
enum : int32_t {
    // A header starts at any offset in the work block and its values follow directly, so H_START
    // of a fresh list is the header's offset plus H_SIZE.
    H_DIR = 0,    // +1 up (y grows along the edges), -1 down
    H_COUNT = 1,  // number of values; counted down during the fill
    H_FIRST = 2,  // row of the first value stored
    H_START = 3,  // index of the next value to read
    H_NEXT = 4,   // chain link
    H_X = 5,      // current crossing during the fill
    H_WAIT = 6,   // rows to wait before becoming active
    H_LINK = 7,   // next list of the same contour that received values
    H_SIZE = 8,
};
// Lists are named by their offset in the work block, and the first header lies at offset 0, so the
// end of a chain needs a negative mark.
constexpr int32_t kNone = -1;

constexpr int kMaxPieces = ScanConverterState::kMaxPieces;
using Point = ScanConverterState::Point;
using Piece = ScanConverterState::Piece;

// The conversion's steps over the caller's state.
struct Converter {
    ScanConverterState& S;

    // The mask clears the fraction bits, which rounds toward minus infinity for negative values
    // too: with 64 units to a pixel, Floor(-10) is -64, Ceil(-10) is 0 and Ceil(70) is 128.
    int32_t Floor(int32_t v) { return v & S.mask; }
    int32_t Ceil(int32_t v) { return static_cast<int32_t>((static_cast<int64_t>(v) + S.one - 1) & S.mask); }
    bool OnRowLine(int32_t v) { return (v & (S.one - 1)) == 0; }

    int32_t& Cell(int32_t list, int32_t field) { return S.mem[list + field]; }

    void Store(int32_t x) { S.mem[S.top++] = x; }
    // Takes back the last crossing where two pieces of one list meet exactly on a row line, since
    // both would store that row. The test against H_START keeps top from sinking into the header
    // of an empty list.
    void DropLast()
    {
        if (S.curList != kNone && S.top > Cell(S.curList, H_START))
            --S.top;
    }

    // A new header at top, as the current list's successor.
    bool PrepareHeader()
    {
        if (S.top + H_SIZE >= S.capacity) {
            S.error = SCAN_MEMORY_FULL;
            return false;
        }
        int32_t h = S.top;
        S.top += H_SIZE;
        Cell(h, H_DIR) = 0;
        Cell(h, H_COUNT) = 0;
        Cell(h, H_FIRST) = 0;
        Cell(h, H_START) = S.top;
        Cell(h, H_NEXT) = kNone;
        Cell(h, H_LINK) = kNone;
        S.curList = h;
        return true;
    }

    // Starts a rising (1) or falling (2) list in the header that CloseList left prepared, or in a
    // new one when there is none. H_FIRST stays open until the first crossing tells its row, which
    // is what firstRowPending stands for.
    bool OpenList(int dir)
    {
        if (S.curList == kNone) {
            if (!PrepareHeader())
                return false;
            if (S.firstList == kNone)
                S.firstList = S.curList;
        }
        if (S.top >= S.capacity) {
            S.error = SCAN_MEMORY_FULL;
            return false;
        }
        int32_t h = S.curList;
        Cell(h, H_DIR) = dir == 1 ? 1 : -1;
        Cell(h, H_COUNT) = 0;
        Cell(h, H_FIRST) = 0;
        Cell(h, H_START) = S.top;
        Cell(h, H_NEXT) = kNone;
        Cell(h, H_LINK) = kNone;
        if (S.contourFirst == kNone)
            S.contourFirst = h;
        S.firstRowPending = true;
        S.join = false;
        S.curDir = dir;
        return true;
    }

    // Fixes the count of the current list and prepares the header of the next one right behind its
    // values. A list without values keeps its header for the next OpenList, so an empty header can
    // only be the last in the block; the walk in ScanConvertBands relies on that.
    bool CloseList()
    {
        int32_t h = S.curList;
        if (h == kNone)
            return true;
        int32_t n = S.top - Cell(h, H_START);
        if (n < 0) {
            S.error = SCAN_BAD_LIST;
            return false;
        }
        if (n > 0) {
            Cell(h, H_COUNT) = n;
            S.lastWithValues = h;
            ++S.listCount;
            if (!PrepareHeader())
                return false;
            Cell(h, H_LINK) = S.curList;
        }
        if (S.top >= S.capacity) {
            S.error = SCAN_MEMORY_FULL;
            return false;
        }
        S.join = false;
        return true;
    }

    // Reserves room for a whole run, so that the stores after it need no check of their own. A
    // count of zero or less passes.
    bool StoreCount(int64_t n)
    {
        if (n > 0 && S.top + n >= S.capacity) {
            S.error = SCAN_MEMORY_FULL;
            return false;
        }
        return true;
    }

    // Values x, x + q, ... with the remainder of |dx| * ONE / |dy| carried.
    void StoreSteps(int32_t x, int64_t n, int64_t dx, int64_t ady)
    {
        // Whole steps plus a carried remainder keep the line free of drift. With 64 units to a
        // pixel, dx = -100 and ady = 192, q is 33 and rem 64: the values are x, x - 33, x - 66,
        // and at the third step the remainders reach 192 and add one more, giving x - 100 exactly.
        int64_t adx = std::llabs(dx);
        int64_t q = adx * S.one / ady;
        int64_t rem = adx * S.one % ady;
        int64_t sum = 0;
        int64_t step = dx <= 0 ? -1 : 1;
        int64_t v = x;
        for (int64_t i = 0; i < n; ++i) {
            Store(static_cast<int32_t>(v));
            sum += rem;
            v += step * q;
            if (sum >= ady) {
                sum -= ady;
                v += step;
            }
        }
    }

    // Stores the crossings of a rising line from the lowest row up. From (0, 10) to (190, 200)
    // with 64 units to a pixel, the start moves to the row line at 64, where x is 54, and rows 1
    // to 3 get 54, 118 and 182. A list must be open.
    bool UpLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        if (!(y1 > y0) || y1 < S.bandLow || y0 > S.bandHigh)
            return true;
        int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
        int64_t x;
        int32_t e, g;
        // A line that starts below the band is cut at the band's lower edge, which is itself a row
        // line, hence no fraction.
        if (y0 < S.bandLow) {
            x = x0 + (S.bandLow - static_cast<int64_t>(y0)) * dx / dy;
            e = S.lo;
            g = 0;
        } else {
            x = x0;
            e = y0 >> S.shift;
            g = y0 & (S.one - 1);
        }
        int32_t h, endFrac;
        if (y1 > S.bandHigh) {
            h = S.hi;
            endFrac = 0;
        } else {
            h = y1 >> S.shift;
            endFrac = y1 & (S.one - 1);
        }
        if (g > 0) {
            // Start and end lie between the same two row lines, so nothing is crossed.
            if (e == h)
                return true;
            x += (S.one - g) * dx / dy;
            ++e;
        } else if (S.join) {
            DropLast();
        }
        // An end on a row line has stored that row; the next rising piece of this list starts
        // there and must replace the value, not add a second one.
        S.join = endFrac == 0;
        if (S.firstRowPending) {
            Cell(S.curList, H_FIRST) = e;
            S.firstRowPending = false;
        }
        int64_t n = static_cast<int64_t>(h) - e + 1;
        if (!StoreCount(n))
            return false;
        StoreSteps(static_cast<int32_t>(x), n, dx, dy);
        return true;
    }

    // The falling counterpart of UpLine: values go from the highest row down, and FillBand turns
    // the reading order round later. From (0, 200) to (190, 10) with 64 units to a pixel, rows 3,
    // 2 and 1 get 8, 72 and 136.
    bool DownLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        if (!(y1 < y0) || y0 < S.bandLow || y1 > S.bandHigh)
            return true;
        int64_t dx = static_cast<int64_t>(x1) - x0, dy = static_cast<int64_t>(y1) - y0;
        int64_t x;
        int32_t f, b;
        if (y0 > S.bandHigh) {
            x = x0 + (S.bandHigh - static_cast<int64_t>(y0)) * dx / dy;
            f = S.hi;
            b = 0;
        } else {
            x = x0;
            f = y0 >> S.shift;
            b = y0 & (S.one - 1);
        }
        int32_t e, d;
        if (y1 < S.bandLow) {
            e = S.lo;
            d = 0;
        } else {
            e = y1 >> S.shift;
            d = y1 & (S.one - 1);
        }
        if (b > 0) {
            // dx / dy is the change of x per unit of rise and dy is negative here, so going down
            // by b means subtracting.
            x -= dx * b / dy;
        } else if (S.join) {
            S.join = false;
            DropLast();
        }
        // An end on a row line includes that row; otherwise the lowest row crossed is the one
        // above the end.
        if (d == 0) {
            S.join = true;
        } else {
            if (f == e)
                return true;
            ++e;
        }
        if (S.firstRowPending) {
            Cell(S.curList, H_FIRST) = f;
            S.firstRowPending = false;
        }
        int64_t n = static_cast<int64_t>(f) - e + 1;
        if (!StoreCount(n))
            return false;
        StoreSteps(static_cast<int32_t>(x), n, dx, -dy);
        return true;
    }

    // Continues, opens or changes the list to match the line's direction, then stores its
    // crossings. A horizontal line only moves the current point: the list and the join flag
    // survive it, so on a row line the x after the horizontal part replaces the x before it.
    bool LineTo(int32_t x, int32_t y)
    {
        if (S.curDir == 0) {
            if (y > S.cur.y) {
                if (!OpenList(1))
                    return false;
            } else if (y < S.cur.y) {
                if (!OpenList(2))
                    return false;
            }
        } else if (S.curDir == 1 && y < S.cur.y) {
            // Closing clears the join flag, so at a peak or valley on a row line both lists keep
            // their crossing of that row and can be paired there.
            if (!CloseList() || !OpenList(2))
                return false;
        } else if (S.curDir == 2 && y > S.cur.y) {
            if (!CloseList() || !OpenList(1))
                return false;
        }
        bool ok = true;
        if (S.curDir == 1)
            ok = UpLine(S.cur.x, S.cur.y, x, y);
        else if (S.curDir == 2)
            ok = DownLine(S.cur.x, S.cur.y, x, y);
        S.cur = Point{x, y};
        return ok;
    }

    static int32_t Half(int32_t a, int32_t b)
    {
        int64_t sum = static_cast<int64_t>(a) + b;
        return static_cast<int32_t>((sum + ((sum >> 63) & 1)) >> 1);  // truncating toward zero
    }

    // Replaces the top piece by its two halves, the half nearer the start on top.
    // At the depth limit the piece stays whole and is taken as straight.
    // Halves stack[depth - 1] into itself (the half nearer the end) and
    // stack[depth] (the half nearer the start).
    static void HalveAt(Piece* stack, int depth)
    {
        Piece& below = stack[depth - 1];
        Piece& above = stack[depth];
        Point m1{Half(below.p0.x, below.p1.x), Half(below.p0.y, below.p1.y)};
        Point m2{Half(below.p1.x, below.p2.x), Half(below.p1.y, below.p2.y)};
        Point mid{Half(m1.x, m2.x), Half(m1.y, m2.y)};
        // The start has to be copied before the split point overwrites it. For y values 0, 100, 40
        // the averages are 50 and 70 and the split point is 60, giving 0, 50, 60 on top and 60,
        // 70, 40 below.
        above.p0 = below.p0;
        above.p1 = m1;
        above.p2 = mid;
        below.p0 = mid;
        below.p1 = m2;
    }

    bool Halve()
    {
        // HalveAt writes to index depth, so kMaxPieces - 1 is the last depth that may be halved.
        if (S.depth > kMaxPieces - 1)
            return false;
        HalveAt(S.stack, S.depth);
        ++S.depth;
        return true;
    }

    static int32_t Interpolate(const Piece& p, int32_t at)
    {
        // The x at height "at" on the straight line from p0 to p2, whose y values must differ. For
        // p0 (0, 50), p2 (40, 70) and a row at 64 this is 40 * 14 / 20 = 28. In a falling piece
        // both differences in y are negative and the signs cancel.
        int64_t num = (static_cast<int64_t>(p.p2.x) - p.p0.x) * (static_cast<int64_t>(at) - p.p0.y);
        int64_t den = static_cast<int64_t>(p.p2.y) - p.p0.y;
        // The quotient in 32 bits when the operands allow: the common case.
        if (num >= INT32_MIN && num <= INT32_MAX && den <= INT32_MAX)
            return static_cast<int32_t>(static_cast<int64_t>(p.p0.x) +
                                        static_cast<int32_t>(num) / static_cast<int32_t>(den));
        return static_cast<int32_t>(p.p0.x + num / den);
    }

    // Stores the crossings of the monotone piece on top of the stack (and of
    // the halves it is cut into) with the rows of the band, in the order of
    // travel: rising rows when Up, falling ones otherwise. A value lies
    // "before" another when it is met first in that order.
    template <bool Up>
    bool MonotoneQuad(int base)
    {
        const auto before = [](int32_t a, int32_t b) { return Up ? a < b : a > b; };
        const int32_t nearEdge = Up ? S.bandLow : S.bandHigh, farEdge = Up ? S.bandHigh : S.bandLow;
        const Piece whole = S.stack[S.depth - 1];
        // The piece lies wholly outside the band. Setting depth to base takes it off the stack, as
        // the other successful exits do.
        if (before(whole.p2.y, nearEdge) || before(farEdge, whole.p0.y)) {
            S.depth = base;
            return true;
        }
        // The last row line the piece meets inside the band: a rising piece that ends at 200 has
        // 192 with 64 units to a pixel.
        const int32_t last = Up ? std::min(Floor(whole.p2.y), S.bandHigh) : std::max(Ceil(whole.p2.y), S.bandLow);
        const int32_t step = Up ? S.one : -S.one;
        int32_t at, firstRow;
        if (before(whole.p0.y, nearEdge)) {
            at = nearEdge;
            firstRow = Up ? S.lo : S.hi;
        } else if (OnRowLine(whole.p0.y)) {
            // The start is on a row line and is stored at once, in place of the same point left by
            // the piece before; the search then begins one row further.
            if (S.join)
                DropLast();
            if (!StoreCount(1))
                return false;
            Store(whole.p0.x);
            firstRow = whole.p0.y >> S.shift;
            at = whole.p0.y + step;
        } else {
            at = Up ? Ceil(whole.p0.y) : Floor(whole.p0.y);
            firstRow = at >> S.shift;
        }
        // The row is noted even if this piece ends before reaching it: the next piece of the list
        // starts where this one stops and heads for the same row line.
        if (S.firstRowPending) {
            Cell(S.curList, H_FIRST) = firstRow;
            S.firstRowPending = false;
        }
        // A piece between two row lines gives -1 after the shift and so a reservation of 0; from
        // 64 to 192 with 64 units to a pixel it gives 2 + 1 = 3 rows.
        const int64_t rows = Up ? static_cast<int64_t>(last) - at : static_cast<int64_t>(at) - last;
        if (!StoreCount((rows >> S.shift) + 1))
            return false;
        // The loop keeps the hot state in locals: stores through the edge memory
        // could otherwise alias it.
        int depth = S.depth;
        Piece* stack = S.stack;
        int32_t* mem = S.mem;
        int32_t top = S.top;
        const int32_t flatness = S.flatness;
        bool join = S.join;
        // Takes the pieces in the order of travel, with "at" the next row line wanted. A piece
        // that ends on it gives its exact end point, one that ends short of it has no crossing,
        // and one that passes it is halved until its height is below the flatness.
        while (!before(last, at) && depth > base) {
            join = false;
            const Piece& p = stack[depth - 1];
            const int64_t rise = Up ? static_cast<int64_t>(p.p2.y) - p.p0.y : static_cast<int64_t>(p.p0.y) - p.p2.y;
            if (p.p2.y == at) {
                mem[top++] = p.p2.x;
                join = true;
                at += step;
                --depth;
            } else if (before(p.p2.y, at)) {
                --depth;
            } else if (rise >= flatness && depth <= kMaxPieces - 1) {
                HalveAt(stack, depth);
                ++depth;
            } else {
                // A piece flat enough (or too deep to halve) is a straight line.
                for (; !before(last, at) && !before(p.p2.y, at); at += step) {
                    mem[top++] = Interpolate(p, at);
                    join = at == p.p2.y;
                }
                --depth;
            }
        }
        S.top = top;
        S.join = join;
        S.depth = base;
        return true;
    }

    // Cuts the curve until each piece runs one way in y, then hands it to MonotoneQuad in a list
    // of that direction. Base lets the loop empty just what it pushed.
    bool QuadTo(Point end, Point control)
    {
        int base = S.depth;
        S.stack[S.depth++] = Piece{S.cur, control, end};
        while (S.depth > base) {
            const Piece& p = S.stack[S.depth - 1];
            // The control beyond both ends in y means a turn inside the piece. The y values 0,
            // 100, 40 are halved into 0, 50, 60, which rises, and 60, 70, 40, which is halved
            // again. A flat piece is dropped without touching the list, like a horizontal line.
            int32_t s = p.p0.y, c = p.p1.y, e = p.p2.y;
            int dir = 0;  // 0 flat, 1 up, 2 down, 3 halve
            if (s == c) {
                dir = e == c ? 0 : (e < c ? 2 : 1);
            } else if (c < s) {
                dir = e > c ? 3 : 2;
            } else {
                dir = e < c ? 3 : 1;
            }
            if (dir == 0) {
                --S.depth;
                continue;
            }
            if (dir == 3) {
                if (!Halve()) {
                    // Too deep to halve: the piece as a straight line.
                    Piece flat = p;
                    --S.depth;
                    // LineTo starts from the current point, which during the loop is still the
                    // start of the whole curve.
                    S.cur = flat.p0;
                    if (!LineTo(flat.p2.x, flat.p2.y))
                        return false;
                }
                continue;
            }
            if (dir != S.curDir) {
                if (S.curDir != 0 && !CloseList())
                    return false;
                if (!OpenList(dir))
                    return false;
            }
            int pieceBase = S.depth - 1;
            if (!(dir == 1 ? MonotoneQuad<true>(pieceBase) : MonotoneQuad<false>(pieceBase)))
                return false;
        }
        S.cur = end;
        return true;
    }

    // Fills the block with the lists of all contours for the current band; the caller has set top
    // to 0. Returns false when the block is full or a list is inconsistent. The second pass hands
    // in the coordinates exchanged.
    bool BuildEdgeLists(const int32_t* xs, const int32_t* ys)
    {
        const ScanOutline& o = *S.outline;
        S.firstList = kNone;
        S.curList = kNone;
        S.listCount = 0;
        S.join = false;
        S.firstRowPending = false;
        S.depth = 0;
        // Coordinates are kept within half a million pixels of the origin, so
        // that with 10 fraction bits every difference of two fits in 32 bits.
        auto at = [&](int32_t i) {
            constexpr int32_t kLimit = 1 << 25;
            int32_t x = std::clamp(xs[i], -kLimit, kLimit), y = std::clamp(ys[i], -kLimit, kLimit);
            // Input is in 1/64 pixel; at the 10-bit precision it is multiplied by 16. Multiplying
            // also serves negative values.
            return Point{x * (1 << S.inputShift), y * (1 << S.inputShift)};
        };
        int32_t j = 0;
        for (int32_t k = 0; k < o.contourCount; ++k) {
            int32_t end = o.contourEnds[k];
            if (end < j || end >= o.pointCount) {
                // A contour end out of order or beyond the points: nothing more.
                break;
            }
            // The contour starts at its first point without a look at that point's flag, so the
            // outline must begin each contour on the curve.
            S.cur = at(j);
            S.curDir = 0;
            S.contourFirst = kNone;
            S.lastWithValues = kNone;
            // The first off-curve point since the last on-curve one, or -1 when the next segment
            // is a line.
            int32_t runStart = -1;
            auto segmentTo = [&](int32_t l) -> bool {
                if (runStart < 0)
                    return LineTo(at(l).x, at(l).y);
                Point target = at(l);
                // The last control before the target; when the contour closes to j it is the
                // contour's end point. Two controls between on-curve points give two curves that
                // meet at the midpoint of the controls.
                int32_t last = l == j ? end : l - 1;
                for (int32_t m = runStart;; m = m == end ? j : m + 1) {
                    Point control = at(m);
                    bool final = m == last;
                    Point e = final ? target : Point{Half(control.x, at(m == end ? j : m + 1).x),
                                                     Half(control.y, at(m == end ? j : m + 1).y)};
                    if (!QuadTo(e, control))
                        return false;
                    if (final)
                        break;
                }
                runStart = -1;
                return true;
            };
            for (int32_t l = j + 1; l <= end; ++l) {
                if ((o.onCurve[l] & 1) == 0) {
                    if (runStart < 0)
                        runStart = l;
                    continue;
                }
                if (!segmentTo(l))
                    return false;
            }
            if (!segmentTo(j))
                return false;
            // When the contour starts on a row line in mid-climb or mid-fall, its first list has
            // that row as first value and its last list has it again at the end. The later one
            // goes, or the row would have one crossing too many.
            if (OnRowLine(S.cur.y) && S.cur.y >= S.bandLow && S.cur.y <= S.bandHigh && S.contourFirst != kNone &&
                S.curList != kNone && Cell(S.contourFirst, H_DIR) == Cell(S.curList, H_DIR) && S.curDir != 0)
                DropLast();
            if (S.curDir != 0 && !CloseList())
                return false;
            // Closes the links into a ring, so that Dropout can also recognise a turn between the
            // contour's last and first list.
            if (S.lastWithValues != kNone && S.contourFirst != kNone)
                Cell(S.lastWithValues, H_LINK) = S.contourFirst;
            // The prepared header (empty) is taken over by the next contour.
            S.curDir = 0;
            j = end + 1;
        }
        return true;
    }

    // Sorted insertion after the entries with an equal or smaller x.
    void InsertSorted(int32_t& head, int32_t list)
    {
        // Walking over the link cells instead of the lists makes insertion at the head and in the
        // middle the same step.
        int32_t* link = &head;
        while (*link != kNone && Cell(*link, H_X) <= Cell(list, H_X))
            link = &Cell(*link, H_NEXT);
        Cell(list, H_NEXT) = *link;
        *link = list;
    }

    void Remove(int32_t& head, int32_t list)
    {
        for (int32_t* link = &head; *link != kNone; link = &Cell(*link, H_NEXT)) {
            if (*link == list) {
                *link = Cell(list, H_NEXT);
                return;
            }
        }
    }

    void SortByX(int32_t& head)
    {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            // After an exchange the walk starts again from the head. Only a strictly larger x
            // moves back, so equal crossings keep their order and the loop ends.
            for (int32_t* link = &head; *link != kNone && Cell(*link, H_NEXT) != kNone; link = &Cell(*link, H_NEXT)) {
                int32_t a = *link, b = Cell(a, H_NEXT);
                if (Cell(a, H_X) > Cell(b, H_X)) {
                    Cell(a, H_NEXT) = Cell(b, H_NEXT);
                    Cell(b, H_NEXT) = a;
                    *link = b;
                    exchanged = true;
                    break;
                }
            }
        }
    }

    // In pass 1 the line is a row, already located by rowOffset, and v runs along it; in pass 2
    // the line is a column and v selects the row. Position 10 is bit 0x20 of byte 1. Outside the
    // bitmap a pixel reads as not set.
    bool PixelSet(int32_t line, int32_t v)
    {
        const ScanBitmapDesc& bm = S.bitmap;
        int32_t p = v >> S.shift;
        if (S.pass == 1) {
            if (p < 0 || p >= bm.columns)
                return false;
            return (bm.bits[S.rowOffset + (p >> 3)] & (0x80 >> (p & 7))) != 0;
        }
        if (p < 0 || p >= bm.rows)
            return false;
        return (bm.bits[static_cast<int64_t>(p) * bm.bytesPerRow + (line >> 3)] & (0x80 >> (line & 7))) != 0;
    }

    void SetPixel(int32_t line, int32_t v)
    {
        ScanBitmapDesc& bm = S.bitmap;
        int32_t p = v >> S.shift;
        if (S.pass == 1) {
            if (p >= 0 && p < bm.columns)
                bm.bits[S.rowOffset + (p >> 3)] |= static_cast<uint8_t>(0x80 >> (p & 7));
            return;
        }
        if (line >= 0 && line < bm.columns && p >= 0 && p < bm.rows)
            bm.bits[static_cast<int64_t>(p) * bm.bytesPerRow + (line >> 3)] |= static_cast<uint8_t>(0x80 >> (line & 7));
    }

    void Span(int32_t line, int32_t xl, int32_t xr)
    {
        // The second pass marks just the two end pixels of a span.
        if (S.pass == 2) {
            SetPixel(line, Ceil(xl));
            SetPixel(line, Floor(xr));
            return;
        }
        // Pixels whose whole positions lie from xl to xr, both included. With 64 units to a pixel,
        // 70 to 300 gives columns 2 to 4: the masks 0x3F and 0xF8 combine to 0x38. Bits are ORed
        // in, so the bitmap must be cleared beforehand.
        int32_t c1 = Ceil(xl) >> S.shift, c2 = Floor(xr) >> S.shift;
        if (c2 < 0 || c1 >= S.bitmap.columns)
            return;
        c1 = std::max(c1, 0);
        c2 = std::min(c2, S.bitmap.columns - 1);
        if (c1 > c2)
            return;
        uint8_t* row = S.bitmap.bits + S.rowOffset;
        int32_t b1 = c1 >> 3, b2 = c2 >> 3;
        uint8_t first = static_cast<uint8_t>(0xFFu >> (c1 & 7));
        uint8_t last = static_cast<uint8_t>(0xFF00u >> ((c2 & 7) + 1));
        if (b1 == b2) {
            row[b1] |= static_cast<uint8_t>(first & last);
            return;
        }
        row[b1] |= first;
        for (int32_t b = b1 + 1; b < b2; ++b)
            row[b] = 0xFF;
        row[b2] |= last;
    }

    // Handles a pair too narrow for Span. L is the rising list and R the falling one, whichever
    // side they came from; xl and xr are already in order.
    void Dropout(int32_t line, int32_t xl, int32_t xr, int32_t L, int32_t R)
    {
        // With 64 units to a pixel, 70 and 100 give a = 128 and b = 64: no whole position lies
        // between them and the pixel is a choice. With 64 and 100 both are 64 and that pixel is
        // set in any mode.
        int32_t a = Ceil(xl), b = Floor(xr);
        int32_t v;
        if (b >= a) {
            v = a;
        } else if (a != b + S.one) {
            return;
        } else {
            int mode = S.dropoutMode;
            int32_t nearer = Ceil(static_cast<int32_t>((static_cast<int64_t>(xl) + xr + 1) / 2));
            if (mode == 1) {
                v = b;
            } else if (mode == 2 || mode == 5) {
                // A stub is the tip of a contour: the rising list has just ended and runs on into
                // the falling one, or the falling one runs into a rising list that starts on this
                // line. Modes 2 and 5 leave tips unset, and also skip the gap when pixel a is
                // already lit.
                bool stub = (Cell(L, H_LINK) == R && Cell(L, H_COUNT) <= 0) ||
                            (Cell(R, H_LINK) == L && Cell(L, H_FIRST) == line);
                if (stub || PixelSet(line, a))
                    return;
                v = mode == 2 ? b : nearer;
            } else if (mode == 4) {
                v = nearer;
            } else {
                return;
            }
        }
        SetPixel(line, v);
    }

    // Sweeps the rows of the band with two active lists sorted by x, one rising and one falling.
    // It uses up the counts and read positions, so the edge lists serve one call.
    bool FillBand()
    {
        int32_t pending = kNone;
        int32_t* tail = &pending;
        int64_t firstRow = INT64_MAX, lastRow = INT64_MIN;
        for (int32_t l = S.firstList; l != kNone; l = Cell(l, H_NEXT)) {
            int32_t dir = Cell(l, H_DIR);
            if (dir == -1) {
                // Falling lists were stored from the top row down. First row 3 with 3 values
                // starting at cell 20 becomes first row 1 starting at cell 22, and adding the
                // direction -1 then reads 22, 21, 20 as the rows rise.
                Cell(l, H_FIRST) = Cell(l, H_FIRST) - Cell(l, H_COUNT) + 1;
                Cell(l, H_START) = Cell(l, H_START) + Cell(l, H_COUNT) - 1;
            } else if (dir != 1) {
                S.error = SCAN_CANNOT_SPLIT;
                return false;
            }
            firstRow = std::min<int64_t>(firstRow, Cell(l, H_FIRST));
            lastRow = std::max<int64_t>(lastRow, static_cast<int64_t>(Cell(l, H_FIRST)) + Cell(l, H_COUNT) - 1);
        }
        // Chain the pending list apart from the memory-order chain, reusing the
        // next cells once the bounds are known.
        int32_t order = S.firstList;
        while (order != kNone) {
            // The next link is saved before the cell is cleared, because both chains use the same
            // cell.
            int32_t next = Cell(order, H_NEXT);
            Cell(order, H_X) = 0;
            Cell(order, H_WAIT) = static_cast<int32_t>(Cell(order, H_FIRST) - firstRow);
            Cell(order, H_NEXT) = kNone;
            *tail = order;
            tail = &Cell(order, H_NEXT);
            order = next;
        }
        if (S.pass == 1)
            S.rowOffset = firstRow * S.bitmap.bytesPerRow;
        int32_t upActive = kNone, downActive = kNone;
        for (int64_t r64 = firstRow; r64 <= lastRow; ++r64) {
            int32_t r = static_cast<int32_t>(r64);
            // Activation.
            for (int32_t* link = &pending; *link != kNone;) {
                int32_t l = *link;
                // The list is unhooked first, since InsertSorted overwrites its next link. Its x
                // is still 0 here; the sort after the advance puts it in its place.
                if (Cell(l, H_WAIT) == 0) {
                    *link = Cell(l, H_NEXT);
                    InsertSorted(Cell(l, H_DIR) == 1 ? upActive : downActive, l);
                } else {
                    --Cell(l, H_WAIT);
                    link = &Cell(l, H_NEXT);
                }
            }
            // Advance.
            for (int32_t head : {upActive, downActive}) {
                for (int32_t l = head; l != kNone; l = Cell(l, H_NEXT)) {
                    if (Cell(l, H_COUNT) <= 0)
                        continue;
                    Cell(l, H_X) = S.mem[Cell(l, H_START)];
                    Cell(l, H_START) += Cell(l, H_DIR);
                    --Cell(l, H_COUNT);
                }
            }
            SortByX(upActive);
            SortByX(downActive);
            // Pairing.
            int32_t upCand = kNone, downCand = kNone;
            // The first rising crossing goes with the first falling one, and so on. A shape from 0
            // to 300 with a hole from 100 to 200 gives 0-100 and 200-300; two overlapping shapes
            // from 0 to 100 and 50 to 150 together fill 0-150.
            int32_t u = upActive, d = downActive;
            while (u != kNone && d != kNone) {
                // Both successors are read now, because removing a list or moving it to the
                // candidates changes its next link.
                int32_t nu = Cell(u, H_NEXT), nd = Cell(d, H_NEXT);
                int32_t xu = Cell(u, H_X), xd = Cell(d, H_X);
                int32_t xl = std::min(xu, xd), xr = std::max(xu, xd);
                // A pair that fits between two neighbouring whole positions is put aside. All
                // wider spans of the row are drawn first, so that Dropout sees their pixels when
                // it asks whether a neighbour is set.
                if (static_cast<int64_t>(xr) - xl > S.one || Floor(xl) + S.one != Ceil(xr)) {
                    Span(r, xl, xr);
                    if (Cell(u, H_COUNT) <= 0)
                        Remove(upActive, u);
                    if (Cell(d, H_COUNT) <= 0)
                        Remove(downActive, d);
                } else {
                    // The ordered positions replace the lists' own x, so Dropout gets left and
                    // right in order; the next advance reads fresh values from the block.
                    Cell(u, H_X) = xl;
                    Cell(d, H_X) = xr;
                    Remove(upActive, u);
                    Remove(downActive, d);
                    InsertSorted(upCand, u);
                    InsertSorted(downCand, d);
                }
                u = nu;
                d = nd;
            }
            // Dropout candidates.
            while (upCand != kNone && downCand != kNone) {
                int32_t cu = upCand, cd = downCand;
                upCand = Cell(cu, H_NEXT);
                downCand = Cell(cd, H_NEXT);
                Dropout(r, Cell(cu, H_X), Cell(cd, H_X), cu, cd);
                // A candidate returns to the sweep while it has values left; an exhausted one
                // drops out here.
                if (Cell(cu, H_COUNT) > 0)
                    InsertSorted(upActive, cu);
                if (Cell(cd, H_COUNT) > 0)
                    InsertSorted(downActive, cd);
            }
            for (int32_t head : {upCand, downCand}) {
                for (int32_t l = head; l != kNone;) {
                    int32_t next = Cell(l, H_NEXT);
                    if (Cell(l, H_COUNT) > 0)
                        InsertSorted(Cell(l, H_DIR) == 1 ? upActive : downActive, l);
                    l = next;
                }
            }
            if (S.pass == 1)
                S.rowOffset += S.bitmap.bytesPerRow;
        }
        return true;
    }

    // Works through a stack of bands, the top one first, and reuses the whole block for each.
    // Drawing starts after a band's lists are complete, so a band that runs out of memory has set
    // no pixels before it is split.
    bool ScanConvertBands(const int32_t* xs, const int32_t* ys)
    {
        while (S.bandIndex >= 0) {
            ScanConverterState::Band& band = S.bands[S.bandIndex];
            S.top = 0;
            S.lo = band.lo;
            S.hi = band.hi;
            S.bandLow = static_cast<int32_t>(static_cast<int64_t>(band.lo) * S.one);
            S.bandHigh = static_cast<int32_t>(static_cast<int64_t>(band.hi) * S.one);
            S.error = SCAN_OK;
            if (BuildEdgeLists(xs, ys)) {
                // Chain the lists with values in memory order.
                int32_t prev = kNone;
                int32_t count = 0;
                // Steps from header to header, as the next one lies right behind the values of the
                // last. The test of firstList keeps old block contents from being read when no
                // list was made.
                for (int32_t h = 0; h < S.top && S.firstList != kNone;) {
                    int32_t n = Cell(h, H_COUNT);
                    if (n > 0 && (Cell(h, H_DIR) == 1 || Cell(h, H_DIR) == -1)) {
                        if (prev == kNone)
                            S.firstList = h;
                        else
                            Cell(prev, H_NEXT) = h;
                        Cell(h, H_NEXT) = kNone;
                        prev = h;
                        ++count;
                    }
                    h = Cell(h, H_START) + std::max(n, 0);
                    if (n <= 0)
                        break;
                }
                // A lone list has no partner to bound an area with, so the band is left as it is.
                if (count >= 2 && !FillBand())
                    return false;
                --S.bandIndex;
                continue;
            }
            if (S.error != SCAN_MEMORY_FULL)
                return false;
            int32_t mid = static_cast<int32_t>((static_cast<int64_t>(band.lo) + band.hi) / 2);
            // Stops when eight bands are stacked or the band has at most two rows, for which mid
            // equals lo and the lower half would be empty.
            if (S.bandIndex >= 7 || mid <= band.lo) {
                S.error = SCAN_CANNOT_SPLIT;
                S.bandIndex = -1;
                return false;
            }
            int32_t hiRow = band.hi;
            // Rows 0 to 99 become 0 to 48, which stays in place, and 49 to 99, which is pushed and
            // done first.
            band.hi = mid - 1;
            ++S.bandIndex;
            S.bands[S.bandIndex] = ScanConverterState::Band{mid, hiRow};
        }
        return true;
    }

};

}  // namespace

// Gives the converter its block, which the caller keeps owning and must leave in place, aligned
// for 32-bit cells, as long as conversions run. Returns 0 without a usable block.
int InitScanConverter(ScanConverterState& S, void* block, int32_t byteSize)
{
    if (block == nullptr || byteSize < 0) {
        // No conversion may use a block given before.
        S.mem = nullptr;
        S.capacity = 0;
        return 0;
    }
    S.mem = static_cast<int32_t*>(block);
    // Eight cells, the size of a header, stay in reserve: a block of 262144 bytes gives 65528
    // cells. A block too small for that leaves a capacity of zero or less, which
    // ScanConvertOutline refuses.
    S.capacity = byteSize / 4 - 8;
    S.dropoutMode = 2;
    S.error = SCAN_OK;
    SetScanPrecision(S, 0);
    return 1;
}

// Zero selects 64 units to a pixel and the row pass alone; another value selects 1024 units, a
// finer flatness and the additional column pass. Shift, one, mask and inputShift depend on each
// other and are set together here.
void SetScanPrecision(ScanConverterState& S, int32_t dropoutControl)
{
    if (dropoutControl == 0) {
        S.shift = 6;
        S.flatness = 32;
        S.dropoutPass = false;
    } else {
        S.shift = 10;
        S.flatness = 4;
        S.dropoutPass = true;
    }
    S.one = 1 << S.shift;
    S.mask = -S.one;
    S.inputShift = S.shift - 6;
}

// Converts the outline into the bitmap; a null desc keeps the one from the call before. An empty
// bitmap counts as success. On failure the result is 0 with the reason in S.error, and pixels of
// bands already filled remain.
int ScanConvertOutline(ScanConverterState& S, const ScanOutline& outline, const ScanBitmapDesc* desc, int dropoutMode)
{
    if (S.mem == nullptr || S.capacity <= 0) {
        S.error = SCAN_NO_MEMORY;
        return 0;
    }
    if (desc != nullptr)
        S.bitmap = *desc;
    S.outline = &outline;
    S.dropoutMode = dropoutMode;
    if (S.bitmap.bits == nullptr || S.bitmap.rows <= 0 || S.bitmap.columns <= 0)
        return 1;
    S.pass = 1;
    S.bandIndex = 0;
    S.bands[0] = ScanConverterState::Band{0, S.bitmap.rows - 1};
    S.pixelBound = S.bitmap.columns;
    Converter converter{S};
    if (!converter.ScanConvertBands(outline.x, outline.y))
        return 0;
    if (!S.dropoutPass)
        return 1;
    // With the coordinates exchanged the lines are columns, which catches thin horizontal parts
    // that slip between two row lines. It adds to the first pass's pixels and can test them for
    // dropouts.
    S.pass = 2;
    S.bandIndex = 0;
    S.bands[0] = ScanConverterState::Band{0, S.bitmap.columns - 1};
    if (!converter.ScanConvertBands(outline.y, outline.x))
        return 0;
    return 1;
}

int32_t ScanConverterError(const ScanConverterState& S) { return S.error; }

}  // namespace morvane
