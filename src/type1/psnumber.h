#pragma once
// PostScript numbers as Type 1 and EPS files write them, parsed without the
// C locale: decimal integers ("010" is ten), reals with an optional exponent
// ("-.5", "1e-3") and radix numbers base#digits with a base of 2 to 36
// ("16#FF", "8#17"). Anything else is not a number.

#include <cstdint>
#include <string_view>

namespace morvane {

// True and the value when the whole text is one PostScript number.
bool ParsePsNumber(std::string_view text, double& value);

// The same, for a place that needs a whole number: reals are rounded as
// ceil(v - 0.5); values outside the 32-bit range are not numbers here.
bool ParsePsInteger(std::string_view text, int32_t& value);

}  // namespace morvane
