#pragma once
// Failure codes of the memory and geometry code, and the one exception type
// that carries them. Readers and writers report failure through their return
// values instead; only the allocation and geometry paths throw.

#include <cstdint>
#include <exception>

namespace morvane {

enum : int32_t {
    GEOM_ERR_NO_MEMORY = 10001,
    GEOM_ERR_BLOCK_TOO_SMALL = 10002,
    GEOM_ERR_QUEUE_EMPTY = 10003,
    GEOM_ERR_TOO_MANY_POINTS = 10004,
    GEOM_ERR_ARRAY_TOO_BIG = 10005,
    GEOM_ERR_COORD_RANGE = 10006,
    // A bitmap or list allocation failed.
    ERR_BITMAP_NO_MEMORY = 2005,
};

class GeomError : public std::exception {
public:
    explicit GeomError(int32_t code) noexcept : code_(code) {}
    int32_t Code() const noexcept { return code_; }
    const char* what() const noexcept override;

private:
    int32_t code_;
};

[[noreturn]] void ThrowGeomError(int32_t code);

}  // namespace morvane
