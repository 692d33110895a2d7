/*
 * Turns a failure code into the exception that carries it, and that exception into a fixed English
 * text, with "geometry error" for a code that has no text of its own.
 */
#include "model/errors.h"

namespace morvane {

const char* GeomError::what() const noexcept
{
    switch (code_) {
    case GEOM_ERR_NO_MEMORY: return "out of memory";
    case GEOM_ERR_BLOCK_TOO_SMALL: return "block too small";
    case GEOM_ERR_QUEUE_EMPTY: return "queue empty";
    case GEOM_ERR_TOO_MANY_POINTS: return "too many points";
    case GEOM_ERR_ARRAY_TOO_BIG: return "array too big";
    case GEOM_ERR_COORD_RANGE: return "coordinate out of range";
    case ERR_BITMAP_NO_MEMORY: return "out of memory for a bitmap or list";
    default: return "geometry error";
    }
}

void ThrowGeomError(int32_t code) { throw GeomError(code); }

}  // namespace morvane
