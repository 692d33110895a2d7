#pragma once
// The scan converter: an integer rasteriser for outlines of straight lines
// and quadratic splines (on- and off-curve points, an implied on-curve point
// halfway between two off-curve ones). It works inside one block of memory
// handed over once, splits the image into bands of rows when the crossings of
// the whole image do not fit, and can run a second pass down the columns for
// dropout control.
//
// Coordinates are 1/64 pixel, y growing downward. Row r of the image is
// sampled on the line y = r and pixel column c at x = c: a pixel is set when
// its lattice point lies between a pair of crossings (both ends included),
// or when dropout control sets it. The converter only sets bits.
//
// The state lives in a ScanConverterState the caller owns: conversions on
// different states may run on different threads at once.

#include <cstdint>

namespace morvane {

struct ScanOutline {
    int32_t contourCount = 0;
    const int32_t* contourEnds = nullptr;  // last point of each contour, ascending
    int32_t pointCount = 0;
    const int32_t* x = nullptr;
    const int32_t* y = nullptr;
    const uint8_t* onCurve = nullptr;  // bit 0: on-curve; a contour's first point counts as on-curve
};

struct ScanBitmapDesc {
    int32_t rows = 0;
    int32_t bytesPerRow = 0;
    int32_t columns = 0;
    uint8_t* bits = nullptr;
    int32_t byteSize = 0;
};

// The converter's state: the edge memory handed over by InitScanConverter,
// the precision and dropout mode, and the working state of one conversion.
struct ScanConverterState {
    struct Point {
        int32_t x, y;
    };
    // A quadratic piece: start, control, end.
    struct Piece {
        Point p0, p1, p2;
    };
    struct Band {
        int32_t lo, hi;
    };
    // Halvings nested deeper than this treat the piece as straight, so the
    // subdivision stack cannot overflow.
    static constexpr int kMaxPieces = 32;

    int32_t* mem = nullptr;
    int32_t capacity = 0;
    int32_t top = 0;
    int32_t error = 0;
    int32_t shift = 6, one = 64, mask = -64, inputShift = 0, flatness = 32;
    bool dropoutPass = false;
    int dropoutMode = 2;
    Band bands[8] = {};
    int32_t bandIndex = -1;
    int32_t lo = 0, hi = 0;  // rows of the current band
    int32_t bandLow = 0, bandHigh = 0;
    ScanBitmapDesc bitmap;
    int32_t pixelBound = 0;
    const ScanOutline* outline = nullptr;
    int pass = 1;
    int64_t rowOffset = 0;
    // Edge building; -1 is no list.
    int32_t firstList = -1, curList = -1, listCount = 0;
    bool join = false, firstRowPending = false;
    int curDir = 0;  // 0 none, 1 up, 2 down
    int32_t contourFirst = -1, lastWithValues = -1;
    Point cur{0, 0};
    Piece stack[kMaxPieces + 1] = {};
    int depth = 0;
};

// Error codes of the last conversion.
enum : int32_t {
    SCAN_OK = 0,
    SCAN_NO_MEMORY = 1,     // conversion before InitScanConverter
    SCAN_MEMORY_FULL = 2,   // handled inside by halving the band; never returned
    SCAN_BAD_LIST = 3,      // a list of negative length
    SCAN_CANNOT_SPLIT = 4,  // a bad list direction, or a band that cannot be halved again
};

// Hands the converter its edge memory (byte size / 4 - 8 usable cells);
// resets the dropout mode to 2 and the precision to 0. 0 when the block is
// null or the size negative.
int InitScanConverter(ScanConverterState& state, void* block, int32_t byteSize);
// 0: 6 fraction bits, no dropout pass; other: 10 fraction bits and a second
// pass over the columns.
void SetScanPrecision(ScanConverterState& state, int32_t dropoutControl);
// Sets the outline's pixels; desc null keeps the previous bitmap. The
// dropout mode: 1 the left or upper pixel, 2 the same unless the pair is a
// stub or the other pixel is set, 4 the nearer pixel, 5 as 2 with the nearer
// pixel, 3 none. 1, or 0 with ScanConverterError set; bands finished before
// a failure keep their pixels.
int ScanConvertOutline(ScanConverterState& state, const ScanOutline& outline, const ScanBitmapDesc* desc, int dropoutMode);
int32_t ScanConverterError(const ScanConverterState& state);

}  // namespace morvane
