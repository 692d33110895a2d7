#include "type1/psnumber.h"

#include <charconv>
#include <cmath>

#include "model/rounding.h"

namespace morvane {

namespace {

int32_t DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

bool ParseRadix(std::string_view text, size_t hash, double& value)
{
    const std::string_view baseText = text.substr(0, hash);
    const std::string_view digits = text.substr(hash + 1);
    if (baseText.empty() || baseText.size() > 2 || digits.empty()) return false;
    int32_t base = 0;
    for (char c : baseText) {
        if (c < '0' || c > '9') return false;
        base = base * 10 + (c - '0');
    }
    if (base < 2 || base > 36) return false;
    // PostScript keeps the low 32 bits of a radix number and reads them as
    // a signed integer (16#FFFFFFFF is -1).
    uint64_t v = 0;
    for (char c : digits) {
        const int32_t d = DigitValue(c);
        if (d >= base) return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) return false;
    }
    value = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    return true;
}

}  // namespace

bool ParsePsNumber(std::string_view text, double& value)
{
    if (text.empty() || text.size() > 64) return false;
    const size_t hash = text.find('#');
    if (hash != std::string_view::npos) return ParseRadix(text, hash, value);

    // Check the shape first: [sign] digits [. digits] [e [sign] digits],
    // with at least one digit in the mantissa. from_chars would also take
    // "inf", "nan" and hexadecimal forms, which PostScript does not.
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '+' || text[0] == '-') ++i;
    const size_t mantissaStart = i;
    size_t mantissaDigits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != text.size()) return false;

    // from_chars takes no leading '+'; a leading '-' it handles itself.
    const char* first = text.data() + (negative ? 0 : mantissaStart);
    const char* last = text.data() + text.size();
    double v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParsePsInteger(std::string_view text, int32_t& value)
{
    double v = 0;
    if (!ParsePsNumber(text, v)) return false;
    if (!(v > -2147483648.5 && v < 2147483647.5)) return false;
    value = RoundHalfDown(v);
    return true;
}

}  // namespace morvane
