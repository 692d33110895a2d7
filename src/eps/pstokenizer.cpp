/*
 * Cuts a caller's byte span into PostScript tokens, one for each NextToken call, with a single
 * read position that the searches share. The first byte after white space picks the reader.
 * Whatever is not punctuation is read as a word, which ClassifyWord then sorts into integer, real,
 * radix number or plain word, recording the value of a number. FindText and SkipToToken move the
 * same position, so each call goes on from where the last one stopped. Token text is cut at a
 * limit while its bytes are still consumed, so a long token never leaves the position in its
 * middle.
 */
#include "eps/pstokenizer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace morvane {

namespace {

bool IsWhite(uint8_t c) { return c <= 32 || c >= 128; }

// Each byte listed here needs its own case in NextToken. Without one, the default branch would
// step back, ReadWord would stop at once, and the position would never move on.
bool IsDelimiter(uint8_t c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit value of 0-9, a-z, A-Z; 99 for anything else.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Appends c when there is room below the limit.
void Store(std::string& out, size_t limit, char c)
{
    if (out.size() < limit) out.push_back(c);
}

}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
    return true;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// An empty text and a lone "-" both fail, which lets ClassifyWord look at word[0] without a check
// of its own.
bool CPSTokenizer::IsIntegerText(std::string_view s)
{
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (!IsDigit(s[i])) return false;
    return true;
}

// Checks form only: at most one minus on each side of the exponent mark, at most one point and
// only before the mark, and a digit before the mark. Plain digits pass as well, which is how
// integers beyond 32 bits reach the real branch of ClassifyWord.
bool CPSTokenizer::IsRealText(std::string_view s)
{
    bool exponent = false, point = false, digit = false;
    int minusBefore = 0, minusAfter = 0;
    for (char c : s) {
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '-') {
            if (++(exponent ? minusAfter : minusBefore) > 1) return false;
        } else if (c == '.') {
            if (point || exponent) return false;
            point = true;
        } else if (c == 'e' || c == 'E') {
            if (exponent || !digit) return false;
            exponent = true;
        } else {
            return false;
        }
    }
    return true;
}

// Looser than ParseRadixNumber: neither the base nor the digits' range is checked, so "99#z" and
// "16#" pass here and are turned down there.
bool CPSTokenizer::IsRadixText(std::string_view s)
{
    const size_t hash = s.find('#');
    if (hash == 0 || hash == std::string_view::npos) return false;
    for (size_t i = 0; i < hash; ++i)
        if (!IsDigit(s[i])) return false;
    for (size_t i = hash + 1; i < s.size(); ++i)
        if (DigitValue(s[i]) == 99) return false;
    return true;
}

// The value is written only when the result is kValue. For example, 16#FF gives 15, then 15 * 16 +
// 15 = 255, while 8#9 is kNotRadix because 9 is no digit of base 8.
RadixResult ParseRadixNumber(std::string_view s, int32_t& value)
{
    const size_t hash = s.find('#');
    if (hash == 0 || hash == std::string_view::npos || hash + 1 >= s.size()) return RadixResult::kNotRadix;
    uint32_t base = 0;
    for (size_t i = 0; i < hash; ++i) {
        if (!IsDigit(s[i])) return RadixResult::kNotRadix;
        base = base * 10 + static_cast<uint32_t>(s[i] - '0');
        // Testing inside the loop keeps a long run of base digits from overflowing the 32-bit sum.
        if (base > 36) return RadixResult::kNotRadix;
    }
    if (base < 2) return RadixResult::kNotRadix;
    uint64_t v = 0;
    bool tooLarge = false;
    for (size_t i = hash + 1; i < s.size(); ++i) {
        const int d = DigitValue(s[i]);
        if (d >= static_cast<int>(base)) return RadixResult::kNotRadix;
        v = v * base + static_cast<uint64_t>(d);
        // At most 32 bits are carried into the next round, so the 64-bit product cannot overflow.
        // A bad digit later on still makes the text a name rather than a number too large.
        if (v > 0xFFFFFFFFull) {
            tooLarge = true;
            v = 0;  // keep checking the digits; the value is lost anyway
        }
    }
    if (tooLarge) return RadixResult::kTooLarge;
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return RadixResult::kValue;
}

void CPSTokenizer::SkipWhiteSpace()
{
    while (!AtEnd() && IsWhite(text_[pos_])) ++pos_;
}

void CPSTokenizer::SetValue(double d)
{
    double_ = d;
    const double t = std::trunc(d);
    // The integer truncates toward zero and saturates: -2.7 gives -2 and 3e9 gives 2147483647. The
    // range is tested before the cast, since converting an out-of-range double to an integer is
    // undefined.
    if (!(t > -2147483648.0)) int_ = std::numeric_limits<int32_t>::min();
    else if (!(t < 2147483647.0)) int_ = std::numeric_limits<int32_t>::max();
    else int_ = static_cast<int32_t>(t);
}

// A comment runs to the end of its line (line feed, carriage return or form
// feed, consumed with it); blanks after the "%" and at the line's end are
// not part of its text. Bytes 128 to 255 are kept.
void CPSTokenizer::ReadComment(std::string& out, size_t limit)
{
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    while (!AtEnd()) {
        const uint8_t c = text_[pos_++];
        if (c == '\n' || c == '\r' || c == '\f') break;
        Store(out, limit, static_cast<char>(c));
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
}

// Parentheses nest; a backslash keeps the byte after it from counting, so
// "\)" does not end the string. Line ends are handed back as the two
// characters \n and \r; nothing else is decoded.
bool CPSTokenizer::ReadString(std::string& out, size_t limit)
{
    // Starts at 1 for the parenthesis NextToken has already consumed. In "(a(b)c)" it goes 1, 2,
    // 1, 0, and the text is a(b)c.
    int64_t depth = 1;
    auto storeByte = [&](uint8_t c) {
        if (c == '\n') {
            Store(out, limit, '\\');
            Store(out, limit, 'n');
        } else if (c == '\r') {
            Store(out, limit, '\\');
            Store(out, limit, 'r');
        } else {
            Store(out, limit, static_cast<char>(c));
        }
    };
    while (!AtEnd()) {
        const uint8_t c = text_[pos_++];
        if (c == '\\') {
            Store(out, limit, '\\');
            // A backslash as the very last byte has nothing to escape, and the string is
            // unterminated.
            if (AtEnd()) return false;
            storeByte(text_[pos_++]);
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) return true;
        storeByte(c);
    }
    return false;
}

// Bytes that are no hexadecimal digits, line breaks included, are dropped without ending the
// string. The end of the text closes it just as ">" does.
void CPSTokenizer::ReadHexString(std::string& out, size_t limit)
{
    while (!AtEnd()) {
        const uint8_t c = text_[pos_++];
        if (c == '>') return;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hex) Store(out, limit, static_cast<char>(c));
    }
}

// Skips white space first, so "/ abc" gives the name abc. The byte that ends the word stays
// unread, and a delimiter right at the start gives an empty word.
void CPSTokenizer::ReadWord(std::string& out, size_t limit)
{
    SkipWhiteSpace();
    while (!AtEnd()) {
        const uint8_t c = text_[pos_];
        if (IsWhite(c) || IsDelimiter(c)) break;
        Store(out, limit, static_cast<char>(c));
        ++pos_;
    }
}

uint32_t CPSTokenizer::ClassifyWord(std::string_view word)
{
    if (IsIntegerText(word)) {
        // Decimal, as PostScript reads it (a leading 0 is no octal mark); an
        // integer beyond 32 bits is a real, as in a 32-bit interpreter.
        int64_t v = 0;
        bool big = false;
        for (size_t i = word[0] == '-' ? 1 : 0; i < word.size() && !big; ++i) {
            v = v * 10 + (word[i] - '0');
            // Stops the sum early so that a long run of digits cannot overflow 64 bits. The bound
            // is 2147483648 itself, because with a minus sign that is still a valid 32-bit
            // integer; without one, the range test below sends it on to the real branch.
            if (v > 0x80000000ll) big = true;
        }
        if (word[0] == '-') v = -v;
        if (!big && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
            SetValue(static_cast<double>(v));
            return PS_TOKEN_INTEGER;
        }
    }
    // Real-form text without a digit ("-", ".") is a name, as in PostScript.
    if (IsRealText(word) && word.find_first_of("0123456789") != std::string_view::npos) {
        double d = 0.0;
        const auto r = std::from_chars(word.data(), word.data() + word.size(), d, std::chars_format::general);
        // A number beyond the range of a double, such as 1e999, counts as unreadable and not as a
        // word.
        if (r.ec != std::errc() || !std::isfinite(d)) return PS_TOKEN_END;
        SetValue(d);
        return PS_TOKEN_REAL;
    }
    if (IsRadixText(word)) {
        int32_t v = 0;
        switch (ParseRadixNumber(word, v)) {
        case RadixResult::kValue:
            SetValue(static_cast<double>(v));
            return PS_TOKEN_INTEGER;
        case RadixResult::kTooLarge:
            return PS_TOKEN_END;
        // Text with the look of a radix number but a bad base or digit falls through and becomes a
        // plain word.
        case RadixResult::kNotRadix:
            break;
        }
    }
    return PS_TOKEN_WORD;
}

uint32_t CPSTokenizer::NextToken(std::string& text, size_t size)
{
    text.clear();
    // One byte less than the smaller of the two sizes; a size of 0 gives 0 instead of wrapping
    // around.
    const size_t limit = (size < kPSTokenBuffer ? size : kPSTokenBuffer) - (size == 0 ? 0 : 1);
    // Cleared on every call, so an unreadable token at the very end of the text, such as an open
    // string, is told apart from a true end.
    reachedEnd_ = false;
    SkipWhiteSpace();
    tokenStart_ = pos_;
    if (AtEnd()) {
        reachedEnd_ = true;
        return PS_TOKEN_END;
    }
    const uint8_t c = text_[pos_++];
    switch (c) {
    case '%':
        ReadComment(text, limit);
        return PS_TOKEN_COMMENT;
    case '(':
        return ReadString(text, limit) ? PS_TOKEN_STRING : PS_TOKEN_END;
    case '/':
        if (AtEnd()) return PS_TOKEN_END;
        ReadWord(text, limit);
        return PS_TOKEN_NAME;
    case '<':
        ReadHexString(text, limit);
        return PS_TOKEN_HEX_STRING;
    case '>':
    case ']':
        Store(text, limit, static_cast<char>(c));
        return PS_TOKEN_CLOSE;
    case '[':
        Store(text, limit, '[');
        return PS_TOKEN_ARRAY_OPEN;
    case '{':
        Store(text, limit, '{');
        return PS_TOKEN_PROC_OPEN;
    case '}':
        Store(text, limit, '}');
        return PS_TOKEN_PROC_CLOSE;
    case ')':
        // A stray ")" is consumed as a word of its own.
        Store(text, limit, ')');
        return PS_TOKEN_WORD;
    default:
        // Gives the first byte back so that ReadWord sees the whole word. It is neither white
        // space nor a delimiter here, so at least one byte is consumed.
        --pos_;
        ReadWord(text, limit);
        return ClassifyWord(text);
    }
}

// Searches raw bytes without regard to token borders. The found text stays unread, so the next
// NextToken starts on it.
int32_t CPSTokenizer::FindText(std::string_view text)
{
    if (text.empty()) return 1;
    const std::string_view all(reinterpret_cast<const char*>(text_.data()), text_.size());
    const size_t at = pos_ < all.size() ? all.find(text, pos_) : std::string_view::npos;
    if (at == std::string_view::npos) {
        pos_ = text_.size();
        return 0;
    }
    pos_ = at;
    return 1;
}

// PS_TOKEN_WORD is 0 and matches no mask, so plain words cannot be searched for. Comment text
// lacks its first "%", so "%%EndProlog" has to be looked for as "%EndProlog".
int32_t CPSTokenizer::SkipToToken(uint32_t kindMask, std::string_view text)
{
    std::string token;
    for (;;) {
        const uint32_t kind = NextToken(token);
        if (kind == PS_TOKEN_END) return 0;
        if ((kind & kindMask) != 0 && EqualNoCase(token, text)) return 1;
    }
}

}  // namespace morvane
