#pragma once
// CPSTokenizer: splits PostScript text into tokens and classifies them, for
// the EPS reader. It reads a byte span the caller owns and keeps it alive.
//
// Word delimiters are ( ) < > [ ] { } / %. White space is every byte of
// value 32 or less and every byte of 128 or more.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace morvane {

// Token kinds: single bits, so that callers can ask for several with a mask.
enum : uint32_t {
    PS_TOKEN_WORD = 0,          // executable name, operator or other text
    PS_TOKEN_NAME = 1,          // "/" and a word; the text is the word
    PS_TOKEN_STRING = 2,        // "(" ... ")"; the text between the outer parentheses
    PS_TOKEN_COMMENT = 4,       // "%" to the end of the line; the text after the "%"
    PS_TOKEN_ARRAY_OPEN = 8,    // "["
    PS_TOKEN_CLOSE = 16,        // "]" or ">"
    PS_TOKEN_PROC_OPEN = 32,    // "{"
    PS_TOKEN_PROC_CLOSE = 64,   // "}"
    PS_TOKEN_INTEGER = 128,     // decimal or radix (base#digits) integer
    PS_TOKEN_REAL = 256,        // real number
    PS_TOKEN_END = 512,         // end of the text, or a token that cannot be read
    PS_TOKEN_HEX_STRING = 1024, // "<" ... ">"; the hexadecimal digits only
};

// Every token's text is cut to this many bytes less one.
constexpr size_t kPSTokenBuffer = 512;

class CPSTokenizer {
public:
    explicit CPSTokenizer(std::span<const uint8_t> text) : text_(text) {}

    // Reads the next token into text (at most size - 1 bytes, and never more
    // than kPSTokenBuffer - 1: the rest of a longer token is read and
    // dropped) and returns its kind. Number tokens also set the values.
    uint32_t NextToken(std::string& text, size_t size = kPSTokenBuffer);

    // Moves forward to the next occurrence of the literal text and stops at
    // its first byte: 1 when found (an empty text is found at once), 0 when
    // the text does not occur again (the position is then the end).
    int32_t FindText(std::string_view text);

    // Reads tokens until one whose kind is in the mask and whose text equals
    // the given one without regard to case: 1 when found, 0 when the text
    // ended or an unreadable token came first.
    int32_t SkipToToken(uint32_t kindMask, std::string_view text);

    // The value of the last number token: as a double, and as a 32-bit
    // integer (a real truncated toward zero, saturated).
    double DoubleValue() const { return double_; }
    int32_t IntValue() const { return int_; }

    // Byte offset of the next unread byte, and of the first byte of the last
    // token read.
    size_t Position() const { return pos_; }
    size_t TokenStart() const { return tokenStart_; }
    // True when the last PS_TOKEN_END came from the end of the text (only
    // white space was left), false when it was a token that could not be read.
    bool ReachedEnd() const { return reachedEnd_; }

    // The classifiers of word texts.
    static bool IsIntegerText(std::string_view s);
    static bool IsRealText(std::string_view s);
    static bool IsRadixText(std::string_view s);

private:
    bool AtEnd() const { return pos_ >= text_.size(); }
    void SkipWhiteSpace();
    void ReadComment(std::string& out, size_t limit);
    // False when the text ends inside the string.
    bool ReadString(std::string& out, size_t limit);
    void ReadHexString(std::string& out, size_t limit);
    void ReadWord(std::string& out, size_t limit);
    uint32_t ClassifyWord(std::string_view word);
    void SetValue(double d);

    std::span<const uint8_t> text_;
    size_t pos_ = 0;
    size_t tokenStart_ = 0;
    bool reachedEnd_ = false;
    double double_ = 0.0;
    int32_t int_ = 0;
};

// Comparisons of token texts without regard to (ASCII) case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualNoCase(std::string_view a, std::string_view b);

// The outcome of reading a radix number base#digits: a value, not a radix
// number at all (a malformed one reads as a name in PostScript), or a
// number too large for 32 bits.
enum class RadixResult { kValue, kNotRadix, kTooLarge };

// Reads base#digits (base 2 to 36, digits 0-9 and letters of either case
// below the base) into value, a 32-bit two's complement pattern as in 32-bit
// PostScript interpreters (16#FFFFFFFF is -1).
RadixResult ParseRadixNumber(std::string_view s, int32_t& value);

}  // namespace morvane
