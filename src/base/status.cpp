/*
 * Joins where, reason and byte offset into one line; success gives an empty string.
 */
#include "base/status.h"

namespace morvane {

std::string IoStatus::Message() const
{
    if (Ok()) return {};
    std::string m;
    if (!where.empty()) m = where + ": ";
    m += reason.empty() ? std::string("failed") : reason;
    if (offset >= 0) m += " (at byte " + std::to_string(offset) + ")";
    return m;
}

}  // namespace morvane
