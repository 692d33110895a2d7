#pragma once
// CViewMapping: design units (font units, y up) to view pixels and back, one
// independent linear map per axis. Every conversion rounds with ceil(v - 0.5).

#include <cstdint>

#include "model/types.h"

namespace morvane {

// {left, top, right, bottom}
struct IntRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend constexpr bool operator==(const IntRect&, const IntRect&) = default;
};

// Alignment of FitRect: low nibble horizontal, high nibble vertical.
enum : uint32_t {
    FIT_ALIGN_LEFT = 0x00,
    FIT_ALIGN_RIGHT = 0x01,
    FIT_ALIGN_HCENTRE = 0x02,
    FIT_ALIGN_TOP = 0x00,
    FIT_ALIGN_BOTTOM = 0x10,
    FIT_ALIGN_VCENTRE = 0x20,
    FIT_ALIGN_CENTRE = 0x22,
};

struct CViewMapping {
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    double scaleX = 1.0;
    double scaleY = 1.0;

    int32_t XToView(int32_t x) const;
    int32_t YToView(int32_t y) const;
    int32_t XToDesign(int32_t x) const;
    int32_t YToDesign(int32_t y) const;
    IntPoint& ToView(IntPoint& out, int32_t x, int32_t y) const;
    IntPoint& ToDesign(IntPoint& out, int32_t x, int32_t y) const;
    // Packed 16-bit points (x low, y high); each result is kept in 16 bits.
    uint32_t& PackedToView(uint32_t& out, uint32_t packed) const;
    uint32_t& PackedToDesign(uint32_t& out, uint32_t packed) const;
    void PackedArrayToView(uint32_t* points, uint16_t count) const;

    // Sets scales and offsets so that the design rectangle maps into the view
    // rectangle. Scales are clamped into [0.005, 7] before the zoom factor.
    void FitRect(const IntRect& view, const IntRect& design, bool sameScale, uint32_t align, bool flipY,
                 bool copyYScale, double zoom);
};

}  // namespace morvane
