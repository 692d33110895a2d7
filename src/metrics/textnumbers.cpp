// Locale-independent numbers of the metrics text files.

#include "metrics/textnumbers.h"

#include <charconv>
#include <cmath>

namespace morvane {

// On failure value keeps what it held, so a caller can preset a default.
bool ParseDecimal(std::string_view token, double& value)
{
    if (token.empty()) return false;
    const char* begin = token.data();
    const char* end = begin + token.size();
    // from_chars takes no leading plus, so it is stepped over here; a lone "+" then leaves an
    // empty range and is refused.
    if (*begin == '+') ++begin;
    if (begin == end) return false;
    // Only digits, sign, point and exponent: from_chars alone would take
    // "inf" and "nan".
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) return false;
    }
    double v = 0.0;
    const auto r = std::from_chars(begin, end, v, std::chars_format::general);
    // from_chars stops at the first character that does not fit: "1.5.2" ends after "1.5", and the
    // pointer test refuses it.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseRounded(std::string_view token, int64_t lo, int64_t hi, int32_t& value)
{
    double v = 0.0;
    if (!ParseDecimal(token, v)) return false;
    // Halves go down: 2.5 gives ceil(2.0) = 2, 2.6 gives ceil(2.1) = 3 and -2.5 gives -3. The
    // range is tested on the rounded number, before the cast.
    const double r = std::ceil(v - 0.5);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return false;
    value = static_cast<int32_t>(r);
    return true;
}

std::string FormatInteger(int64_t value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

std::string FormatFixedPoint(double value, int decimals)
{
    // The largest double has 309 digits before the point, so with sign and point 89 decimals still
    // fit; a longer text makes to_chars fail and gives "0".
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "0";
    return std::string(buffer, r.ptr);
}

std::string FormatGeneral(double value, int digits)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (r.ec != std::errc()) return "0";
    return std::string(buffer, r.ptr);
}

}  // namespace morvane
