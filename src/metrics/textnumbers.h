#pragma once
// Numbers in metrics text files, read and written without the C locale, and
// a builder of text whose lines end with carriage return and line feed.

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

// A decimal number (sign, digits, optional fraction and exponent) that is
// the whole token; false for anything else (no hex, no octal, no "inf").
bool ParseDecimal(std::string_view token, double& value);

// The token as a decimal rounded as ceil(v - 0.5) into [lo, hi]; false when
// it is no number or lies outside.
bool ParseRounded(std::string_view token, int64_t lo, int64_t hi, int32_t& value);

std::string FormatInteger(int64_t value);
// The value with exactly decimals digits after the point ("%.2f").
std::string FormatFixedPoint(double value, int decimals);
// The shortest of fixed and exponent form with at most digits significant
// digits ("%.2g" as the general stream format writes it).
std::string FormatGeneral(double value, int digits);

// Text lines ending "\r\n".
class CrLfText {
public:
    CrLfText& operator<<(std::string_view s)
    {
        text_.append(s);
        return *this;
    }
    CrLfText& operator<<(const char* s)
    {
        if (s) text_.append(s);
        return *this;
    }
    CrLfText& operator<<(int64_t v) { return *this << FormatInteger(v); }
    CrLfText& operator<<(int32_t v) { return *this << FormatInteger(v); }
    CrLfText& operator<<(int16_t v) { return *this << FormatInteger(v); }
    CrLfText& End()
    {
        text_.append("\r\n");
        return *this;
    }
    const std::string& Text() const { return text_; }
    std::string Release() { return std::move(text_); }

private:
    std::string text_;
};

}  // namespace morvane
