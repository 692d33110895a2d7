/*
 * Feeds short PostScript fragments to CPSTokenizer and compares the tokens, number values and read
 * positions that come back. Bytes turns a literal or string into the span the tokenizer reads,
 * Tokens drains it into a vector of Token, and Kinds flattens that vector into strings for
 * whole-sequence comparisons. The case table checks just the first token of its inputs, while the
 * later tests check sequences, truncation and searching. Tests that depend on state between calls,
 * such as the last number read or the position after a search, drive a tokenizer directly instead
 * of going through Tokens.
 */
#include "eps/pstokenizer.h"

#include <gtest/gtest.h>

#include <cctype>

#include <string>
#include <string_view>
#include <vector>

namespace morvane {
namespace {

// The span points into the characters of s without copying them, so the string behind it must
// outlive the span. Literals do, and so do the named strings passed here.
std::span<const uint8_t> Bytes(std::string_view s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

struct Token {
    uint32_t kind;
    std::string text;
    double value = 0.0;  // for numbers
    int32_t integer = 0;
};

// The size is the text limit handed to NextToken and includes one place that holds no character: 4
// yields at most three characters.
std::vector<Token> Tokens(const std::string& input, size_t size = kPSTokenBuffer)
{
    CPSTokenizer t(Bytes(input));
    std::vector<Token> out;
    std::string text;
    for (int guard = 0; guard < 1000; ++guard) {
        const uint32_t kind = t.NextToken(text, size);
        // The text is copied because the same string is refilled by the next call; value and
        // integer start at zero.
        Token tok{kind, text};
        // The tokenizer keeps its last number through later tokens, so reading the values for
        // other kinds would attach an old number to a word or string.
        if (kind == PS_TOKEN_INTEGER || kind == PS_TOKEN_REAL) {
            tok.value = t.DoubleValue();
            tok.integer = t.IntValue();
        }
        out.push_back(tok);
        // PS_TOKEN_END also reports an unreadable token, such as a real that is too large, so the
        // kind alone does not prove that the input is used up.
        if (kind == PS_TOKEN_END && t.ReachedEnd()) break;
        // Limits the run when END keeps coming back without the end being reached. The guard of
        // 1000 covers the other case, a token that is returned without moving forward.
        if (kind == PS_TOKEN_END && out.size() > 50) break;
    }
    return out;
}

// One row of the table. value and integer are compared just for the two number kinds, so the zeros
// in other rows assert nothing.
struct TokenCase {
    const char* name;
    std::string input;
    uint32_t kind;
    std::string text;
    double value;
    int32_t integer;
};

// The first token of each input.
const TokenCase kTokenCases[] = {
    {"integer", "12", PS_TOKEN_INTEGER, "12", 12, 12},
    {"negative integer", "-7", PS_TOKEN_INTEGER, "-7", -7, -7},
    {"leading zero is decimal", "010", PS_TOKEN_INTEGER, "010", 10, 10},
    {"smallest 32-bit integer", "-2147483648", PS_TOKEN_INTEGER, "-2147483648", -2147483648.0, INT32_MIN},
    {"integer beyond 32 bits is real", "99999999999", PS_TOKEN_REAL, "99999999999", 99999999999.0, INT32_MAX},
    {"real", "1.5", PS_TOKEN_REAL, "1.5", 1.5, 1},
    {"negative real truncates", "-2.5", PS_TOKEN_REAL, "-2.5", -2.5, -2},
    {"exponent", "-2.5e1", PS_TOKEN_REAL, "-2.5e1", -25.0, -25},
    {"leading point", ".5", PS_TOKEN_REAL, ".5", 0.5, 0},
    {"real form prefix", "1-2", PS_TOKEN_REAL, "1-2", 1.0, 1},
    {"real too large", "1e400", PS_TOKEN_END, "1e400", 0, 0},
    {"minus alone is a name", "-", PS_TOKEN_WORD, "-", 0, 0},
    {"point alone is a name", ".", PS_TOKEN_WORD, ".", 0, 0},
    {"plus is a word", "+5", PS_TOKEN_WORD, "+5", 0, 0},
    {"radix base 8", "8#17", PS_TOKEN_INTEGER, "8#17", 15, 15},
    {"radix base 2", "2#101", PS_TOKEN_INTEGER, "2#101", 5, 5},
    {"radix letters", "16#FF", PS_TOKEN_INTEGER, "16#FF", 255, 255},
    {"radix lower case", "16#ff", PS_TOKEN_INTEGER, "16#ff", 255, 255},
    {"radix base 36", "36#Zz", PS_TOKEN_INTEGER, "36#Zz", 35 * 36 + 35, 35 * 36 + 35},
    {"radix 32-bit pattern", "16#FFFFFFFF", PS_TOKEN_INTEGER, "16#FFFFFFFF", -1, -1},
    {"radix overflow", "16#100000000", PS_TOKEN_END, "16#100000000", 0, 0},
    {"radix base too large", "37#1", PS_TOKEN_WORD, "37#1", 0, 0},
    {"radix base too small", "1#0", PS_TOKEN_WORD, "1#0", 0, 0},
    {"radix digit beyond base", "8#9", PS_TOKEN_WORD, "8#9", 0, 0},
    {"radix without digits", "8#", PS_TOKEN_WORD, "8#", 0, 0},
    {"radix without base", "#5", PS_TOKEN_WORD, "#5", 0, 0},
    {"word", "moveto", PS_TOKEN_WORD, "moveto", 0, 0},
    {"name", "/moveto", PS_TOKEN_NAME, "moveto", 0, 0},
    {"name after a blank", "/ moveto", PS_TOKEN_NAME, "moveto", 0, 0},
    {"empty name", "/{", PS_TOKEN_NAME, "", 0, 0},
    {"string", "(abc)", PS_TOKEN_STRING, "abc", 0, 0},
    {"nested string", "(a(b)c)", PS_TOKEN_STRING, "a(b)c", 0, 0},
    {"string over two lines", "(a\nb\rc)", PS_TOKEN_STRING, "a\\nb\\rc", 0, 0},
    {"escaped parenthesis", "(a\\)b)", PS_TOKEN_STRING, "a\\)b", 0, 0},
    {"unterminated string", "(abc", PS_TOKEN_END, "abc", 0, 0},
    {"hex string", "<41 42zz>", PS_TOKEN_HEX_STRING, "4142", 0, 0},
    {"unterminated hex string", "<4142", PS_TOKEN_HEX_STRING, "4142", 0, 0},
    {"comment", "%%EndProlog\n1", PS_TOKEN_COMMENT, "%EndProlog", 0, 0},
    {"comment keeps bytes 128-255", "%%Title: Caf\xE9 tea\n", PS_TOKEN_COMMENT, "%Title: Caf\xE9 tea", 0, 0},
    {"comment keeps tabs, drops trailing blanks", "% a\tb  \r\n", PS_TOKEN_COMMENT, "a\tb", 0, 0},
    {"empty comment stays on its line", "%\nm", PS_TOKEN_COMMENT, "", 0, 0},
    {"array open", "[", PS_TOKEN_ARRAY_OPEN, "[", 0, 0},
    {"array close", "]", PS_TOKEN_CLOSE, "]", 0, 0},
    {"angle close", ">", PS_TOKEN_CLOSE, ">", 0, 0},
    {"procedure open", "{", PS_TOKEN_PROC_OPEN, "{", 0, 0},
    {"procedure close", "}", PS_TOKEN_PROC_CLOSE, "}", 0, 0},
    {"stray closing parenthesis", ")", PS_TOKEN_WORD, ")", 0, 0},
    {"nothing", "  \n\t", PS_TOKEN_END, "", 0, 0},
};

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, FirstToken)
{
    const TokenCase& c = GetParam();
    // Later tokens are ignored: "/{" passes on its empty name whatever follows from the brace.
    const std::vector<Token> tokens = Tokens(c.input);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].kind, c.kind);
    EXPECT_EQ(tokens[0].text, c.text);
    if (c.kind == PS_TOKEN_INTEGER || c.kind == PS_TOKEN_REAL) {
        EXPECT_DOUBLE_EQ(tokens[0].value, c.value);
        EXPECT_EQ(tokens[0].integer, c.integer);
    }
}

// Test names may hold only letters, digits and underscores, so "radix base 8" becomes
// radix_base_8. Names must also stay unique after this, so two rows may not differ in punctuation
// alone. The cast keeps isalnum defined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, TokenTable, ::testing::ValuesIn(kTokenCases), [](const auto& p) {
    std::string n;
    for (char ch : std::string(p.param.name)) n.push_back(std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_');
    return n;
});

// Writes a token as its kind in decimal, a colon and its text, as in "128:1" for the integer 1.
// Expectations built on this also fix the numeric values of the kind constants.
std::vector<std::string> Kinds(const std::vector<Token>& tokens)
{
    std::vector<std::string> out;
    for (const Token& t : tokens) out.push_back(std::to_string(t.kind) + ":" + t.text);
    return out;
}

// The input literal is broken after \xA0 because a hex escape would otherwise take the following 2
// as another digit.
TEST(PSTokenizer, SequencesSplitAtDelimitersAndWhiteSpace)
{
    // A byte 0xA0 separates like a blank; delimiters end words without blanks.
    EXPECT_EQ(Kinds(Tokens("1\xA0" "2 m/x{y}[z](s)<41>%c\n")),
              (std::vector<std::string>{"128:1", "128:2", "0:m", "1:x", "32:{", "0:y", "64:}", "8:[", "0:z",
                                        "16:]", "2:s", "1024:41", "4:c", "512:"}));
}

TEST(PSTokenizer, StrayClosingParenthesisIsConsumed)
{
    // If the parenthesis were not consumed, it would come back until the guard in Tokens stopped
    // the loop.
    EXPECT_EQ(Kinds(Tokens("))1")), (std::vector<std::string>{"0:)", "0:)", "128:1", "512:"}));
}

TEST(PSTokenizer, CommentRunsToTheEndOfItsLine)
{
    // Bytes 128 to 255 and other controls inside a comment do not end it, so
    // the rest of the line is never read as code.
    EXPECT_EQ(Kinds(Tokens("%%Title: \xC3\xA9 1 2 m\x01 3\n4")),
              (std::vector<std::string>{"4:%Title: \xC3\xA9 1 2 m\x01 3", "128:4", "512:"}));
}

TEST(PSTokenizer, LongTokensAreCutAndTerminated)
{
    // 510 and 511 characters fit whole; 512 is the first length to lose one.
    for (size_t length : {510u, 511u, 512u, 513u, 2000u}) {
        const std::string word(length, 'w');
        const std::vector<Token> tokens = Tokens(word + " 7");
        // Three tokens, the long word, 7 and the end, show that the cut remainder is dropped and
        // does not return as a second word.
        ASSERT_EQ(tokens.size(), 3u) << length;
        EXPECT_EQ(tokens[0].text, std::string(std::min<size_t>(length, 511), 'w'));
        EXPECT_EQ(tokens[1].kind, PS_TOKEN_INTEGER);
        EXPECT_EQ(tokens[1].integer, 7);

        // The same for strings, comments, names and hexadecimal strings.
        for (const std::string& wrapped : {"(" + word + ")", "%" + word + "\n", "/" + word, "<" + std::string(length, 'a') + ">"}) {
            const std::vector<Token> t = Tokens(wrapped + " 7");
            ASSERT_EQ(t.size(), 3u) << wrapped.substr(0, 3) << length;
            EXPECT_EQ(t[0].text.size(), std::min<size_t>(length, 511));
            EXPECT_EQ(t[1].integer, 7);
        }
    }
    // A 600-digit number is cut to 511 digits and is too large for a real.
    const std::vector<Token> big = Tokens(std::string(600, '9'));
    // 511 nines are still far above the largest double, about 1.8e308.
    EXPECT_EQ(big[0].kind, PS_TOKEN_END);
    EXPECT_FALSE(big.size() > 1 && big[1].kind != PS_TOKEN_END);
}

TEST(PSTokenizer, CallerBufferSizeLimitsTheText)
{
    EXPECT_EQ(Tokens("abcdef", 4)[0].text, "abc");
    // The cut applies before conversion matters: a number's text is shortened like a word's.
    EXPECT_EQ(Tokens("12345", 3)[0].text, "12");
}

TEST(PSTokenizer, NumberValuesStayUntilTheNextNumber)
{
    CPSTokenizer t(Bytes("42 word (s) 2.5"));
    std::string text;
    t.NextToken(text);
    t.NextToken(text);
    t.NextToken(text);
    // The word and the string read since then have left 42 in place.
    EXPECT_EQ(t.IntValue(), 42);
    t.NextToken(text);
    EXPECT_EQ(t.DoubleValue(), 2.5);
}

// position is where the tokenizer stands after the search: the start of a match, or the end of the
// input on a miss, as with 5 for "xx%!P".
struct FindCase {
    std::string input;
    std::string needle;
    int32_t found;
    size_t position;
};

// In "aaab" the try at 0 fails on its third character, and the match at 1 begins inside the part
// already compared. A search that resumed after the failed part would miss it.
TEST(PSTokenizer, FindTextFindsOverlappingMatches)
{
    const FindCase cases[] = {
        {"%!PS-Adobe-3.0\n", "%!PS", 1, 0},
        {"%%!PS-Adobe-3.0\n", "%!PS", 1, 1},
        {"aaab", "aab", 1, 1},
        {"xx%!P", "%!PS", 0, 5},
        {"", "%!PS", 0, 0},
        {"abc", "", 1, 0},
    };
    for (const FindCase& c : cases) {
        CPSTokenizer t(Bytes(c.input));
        EXPECT_EQ(t.FindText(c.needle), c.found) << c.input;
        EXPECT_EQ(t.Position(), c.position) << c.input;
    }
    // Searching again from a match finds it in place; the next token starts there.
    CPSTokenizer t(Bytes("junk %!PS-Adobe-3.0 EPSF\n"));
    ASSERT_EQ(t.FindText("%!PS"), 1);
    ASSERT_EQ(t.FindText("%!PS"), 1);
    std::string text;
    EXPECT_EQ(t.NextToken(text), PS_TOKEN_COMMENT);
    EXPECT_EQ(text, "!PS-Adobe-3.0 EPSF");
}

TEST(PSTokenizer, SkipToTokenMatchesKindAndTextWithoutCase)
{
    // The first comment has extra text after the name and the second token is a name, so neither
    // matches. The third matches despite its capitals and is consumed, which leaves 1 as the next
    // token.
    CPSTokenizer t(Bytes("%%endprolog x\n/EndProlog %%ENDPROLOG\n1 2"));
    ASSERT_EQ(t.SkipToToken(PS_TOKEN_COMMENT, "%EndProlog"), 1);
    std::string text;
    EXPECT_EQ(t.NextToken(text), PS_TOKEN_INTEGER);

    CPSTokenizer names(Bytes("%x\n/EndProlog 5"));
    // Kinds are combined as bits, so either one may match. PS_TOKEN_WORD is 0 and would add
    // nothing to such a mask.
    EXPECT_EQ(names.SkipToToken(PS_TOKEN_COMMENT | PS_TOKEN_NAME, "endprolog"), 1);

    // The text ending, or an unreadable token, stops the search.
    CPSTokenizer none(Bytes("%a\n%b\n"));
    EXPECT_EQ(none.SkipToToken(PS_TOKEN_COMMENT, "%EndProlog"), 0);
    // 1e999 is too large for a real and reads as PS_TOKEN_END, so the search gives 0 although the
    // comment lies ahead.
    CPSTokenizer bad(Bytes("1e999 %%EndProlog\n"));
    EXPECT_EQ(bad.SkipToToken(PS_TOKEN_COMMENT, "%EndProlog"), 0);
}

}  // namespace
}  // namespace morvane
