/*
 * Turns the bytes of a Type 1 font file into a checked stream of plain bytes, and builds tokens,
 * strings, numbers and arrays on it. Load must succeed before any read; it lays out data_ and, for
 * a PFB file, the ranges of binary data. Raw bytes pass from NextRaw through NextPlain, which
 * decrypts where needed, to GetToken and ReadString, while ReadBlock copies whole runs. They share
 * one position, one cipher key and one pushed-back byte, so encrypted bytes must be consumed once
 * and in order. A failure clears ok_, after which the public reads refuse to go on.
 */
#include "type1/type1reader.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <limits>

#include "base/bytecursor.h"
#include "base/safesave.h"
#include "type1/psnumber.h"

namespace morvane {

namespace {

// Larger than any position in the data, so the test pos_ >= nextBoundary_ stays false and no
// segment work is done once no boundary lies ahead.
constexpr size_t kNoBoundary = std::numeric_limits<size_t>::max();

// "/" and "%" are not in this set because they begin longer tokens; GetToken handles them itself.
// The end mark -1 is no delimiter either.
bool IsDelimiter(int c)
{
    return c == '{' || c == '}' || c == '[' || c == ']' || c == '(' || c == ')' || c == '<' || c == '>';
}

// Gives -1 for anything that is no digit, which StartEexec uses to tell hexadecimal from binary
// data and NextPlain uses to report a broken digit.
int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (type1keywords_detail::LowerAscii(static_cast<char>(x)) != type1keywords_detail::LowerAscii(static_cast<char>(y)))
            return false;
    }
    return true;
}

// A token as it may appear in a message: printable and not too long.
std::string Quoted(std::string_view token)
{
    std::string s = "'";
    // The first 40 characters are kept and a longer token gets "..." after them. Bytes outside
    // printable ASCII become "?", so the bytes 41 07 42 are shown as 'A?B'.
    for (size_t i = 0; i < token.size() && i < 40; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        s += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (token.size() > 40) s += "...";
    return s + "'";
}

}  // namespace

IoStatus CType1Reader::Open(const std::string& path)
{
    // Stored before the file is read, so Path() names the file even when reading it fails.
    path_ = path;
    std::vector<uint8_t> bytes;
    IoStatus s = ReadWholeFile(path, bytes);
    if (!s) {
        ok_ = false;
        failure_ = s;
        return s;
    }
    return Load(std::move(bytes));
}

// Resets the byte source, then either unpacks a PFB file into data_ or keeps the bytes unchanged
// as text. The callback set by SetProgress is not touched.
IoStatus CType1Reader::Load(std::vector<uint8_t> bytes)
{
    data_.clear();
    binary_.clear();
    pos_ = 0;
    ok_ = false;
    status_ = T1READ_OK;
    failure_ = IoStatus::Success();
    decrypting_ = hex_ = textEexec_ = inBinary_ = pushedBack_ = false;
    key_ = kEexecKey;
    // Zero makes the very first NextRaw report position 0.
    nextProgress_ = 0;
    binaryIndex_ = 0;

    if (bytes.empty()) {
        Fail(T1READ_BAD_FILE, "the file is empty");
        return failure_;
    }
    // Only these two bytes decide the format. From here on a broken segment chain is an error and
    // does not fall back to reading the file as text.
    if (bytes.size() >= 2 && bytes[0] == 0x80 && bytes[1] == 0x01) {
        ascii_ = false;
        // The payloads are moved down over the headers in place: the
        // program is never larger than the file and needs no second buffer.
        size_t written = 0;
        LeCursor c(bytes);
        for (int32_t segment = 1; !c.AtEnd(); ++segment) {
            const size_t at = c.Offset();
            const uint8_t marker = c.U8();
            const uint8_t type = c.U8();
            // The length is read only for types 1 and 2, because the type 3 end marker carries
            // none and reading one there would run past the end of the file.
            const uint32_t length = c.Ok() && (type == 1 || type == 2) ? c.U32() : 0;
            // The reason names the segment; the status adds where it begins.
            const std::string segmentName = "segment " + std::to_string(segment);
            std::string problem;
            // A file cut short is told from one that is no PFB file.
            IoOutcome outcome = IoOutcome::NotAFont;
            // The tests go from the most basic to the most specific: marker, type and length mean
            // something only once the header was read completely.
            if (!c.Ok())
                problem = "the file ends inside the header of " + segmentName, outcome = IoOutcome::Truncated;
            else if (marker != 0x80)
                problem = "no PFB marker 0x80 begins " + segmentName;
            else if (type == 3)
                break;  // the end of the file; anything after it is ignored
            else if (type != 1 && type != 2)
                problem = segmentName + " has the unknown type " + std::to_string(type);
            else if (length > c.Remaining())
                problem = segmentName + " declares " + std::to_string(length) + " bytes but only " +
                          std::to_string(c.Remaining()) + " follow",
                outcome = IoOutcome::Truncated;
            if (!problem.empty()) {
                status_ = T1READ_BAD_FILE;
                // This offset is a position in the file itself, headers included, unlike later
                // failures, which give a position in the joined payloads.
                failure_ = IoStatus::Failure(outcome, problem, static_cast<int64_t>(at), T1READ_BAD_FILE);
                data_.clear();
                return failure_;
            }
            const size_t from = c.Offset();
            c.Skip(length);
            // Ranges are recorded in positions after the move. With a clear segment of 100 bytes
            // followed by a binary one of 50, the payload at file offset 112 moves to 100 and the
            // range is [100, 150).
            if (type == 2 && length > 0) {
                // Binary segments that follow one another form one part.
                if (!binary_.empty() && binary_.back().second == written)
                    binary_.back().second += length;
                else
                    binary_.emplace_back(written, written + length);
            }
            // Source and target may overlap, since each payload moves down only by the headers
            // before it, so memmove is needed and memcpy would not do.
            if (length > 0) std::memmove(bytes.data() + written, bytes.data() + from, length);
            written += length;
        }
        bytes.resize(written);
        data_ = std::move(bytes);
    } else {
        ascii_ = true;
        data_ = std::move(bytes);
    }
    // The first read at or past this position calls UpdateSegmentState, which starts decryption. A
    // PFA file has no binary ranges and gets no boundary.
    nextBoundary_ = binary_.empty() ? kNoBoundary : binary_.front().first;
    ok_ = true;
    return IoStatus::Success();
}

namespace {

// The kind of failure each of the reader's codes stands for.
IoOutcome OutcomeOf(int16_t status)
{
    switch (status) {
        case T1READ_BAD_FILE:
            return IoOutcome::NotAFont;
        case T1READ_BAD_ARRAY:
        case T1READ_TOO_LONG:
            return IoOutcome::TooMany;
        case T1READ_TRUNCATED:
            return IoOutcome::Truncated;
        case T1READ_INTERMEDIATE_MASTER:
            return IoOutcome::Unsupported;
        case T1READ_CANCELLED:
            return IoOutcome::Cancelled;
        // Takes in bad numbers, booleans and hexadecimal digits, a missing eexec part and any code
        // a caller passes that is not listed above.
        default:
            return IoOutcome::BadValue;
    }
}

}  // namespace

void CType1Reader::Fail(int16_t status, std::string reason)
{
    // Status and failure are guarded separately: a status set earlier through SetStatus stays,
    // while the reason is still recorded if there is none yet.
    if (status_ == T1READ_OK) status_ = status;
    if (failure_.Ok())
        failure_ = IoStatus::Failure(OutcomeOf(status), std::move(reason), static_cast<int64_t>(pos_), status);
    ok_ = false;
}

bool CType1Reader::EndOfData(const char* what)
{
    // Unlike Fail, this leaves status_ as it is; the end of the data shows through ok_ and the
    // recorded failure. The result is false in every case, so callers can return it directly.
    if (failure_.Ok())
        failure_ = IoStatus::Failure(IoOutcome::Truncated, std::string("the file ends ") + what,
                                     static_cast<int64_t>(pos_), T1READ_TRUNCATED);
    ok_ = false;
    return false;
}

// Must come after Load, because the announced range is taken from the size of data_. Sizes above
// the int32_t maximum are clamped to it.
void CType1Reader::SetProgress(ProgressCallback* progress)
{
    progress_ = progress;
    const size_t high = std::min<size_t>(data_.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    // Cancelling sets the status but leaves ok_ true, so bytes can still be read; callers notice
    // it through Good().
    if (ProgressRange(progress_, 0, static_cast<int32_t>(high)) != 0 && status_ == T1READ_OK) {
        status_ = T1READ_CANCELLED;
        if (failure_.Ok()) failure_ = IoStatus::Cancelled(T1READ_CANCELLED, 0);
    }
}

void CType1Reader::ReportProgress()
{
    // Rounds down to a multiple of the step: at position 2500 the mark is 2048 and the next report
    // is due at 3072. A block that crosses several steps gives one report.
    const size_t mark = pos_ - pos_ % kProgressStep;
    nextProgress_ = mark + kProgressStep;
    // Tested after nextProgress_ has moved on, so that without a callback this function is still
    // entered only once per step and not for every byte.
    if (!progress_) return;
    const size_t clamped = std::min<size_t>(mark, static_cast<size_t>(std::numeric_limits<int32_t>::max()));
    if (progress_->SetPosition(static_cast<int32_t>(clamped)) != 0 && status_ == T1READ_OK) {
        status_ = T1READ_CANCELLED;
        if (failure_.Ok()) failure_ = IoStatus::Cancelled(T1READ_CANCELLED, static_cast<int64_t>(pos_));
    }
}

// The PFB part the position lies in: decryption runs inside the binary
// part and ends with it.
void CType1Reader::UpdateSegmentState()
{
    while (binaryIndex_ < binary_.size() && pos_ >= binary_[binaryIndex_].second) ++binaryIndex_;
    // The index was first moved past the ranges already left behind, so this range is the one
    // holding the position or the next one ahead.
    if (binaryIndex_ < binary_.size() && pos_ >= binary_[binaryIndex_].first) {
        // Entering a binary part starts decryption by itself, without waiting for StartEexec. If
        // decryption is already running, its mode and key are left alone.
        if (!inBinary_ && !decrypting_) {
            decrypting_ = true;
            hex_ = false;
        }
        inBinary_ = true;
        nextBoundary_ = binary_[binaryIndex_].second;
    } else {
        // Decryption begun by the text rule is not tied to segments, so leaving a binary part does
        // not stop it; EndEexec does.
        if (inBinary_ && !textEexec_) decrypting_ = false;
        inBinary_ = false;
        nextBoundary_ = binaryIndex_ < binary_.size() ? binary_[binaryIndex_].first : kNoBoundary;
    }
}

int CType1Reader::NextRaw()
{
    if (pos_ >= data_.size()) return -1;
    // Reported before the byte is taken, so pos_ still names the byte about to be read.
    if (pos_ >= nextProgress_) ReportProgress();
    return data_[pos_++];
}

// The single source of plain bytes for the tokenizer and the string reader. Returns -1 at the end
// of the data and after a bad hexadecimal digit; in the second case ok_ is already false, which is
// how callers tell the two apart.
int CType1Reader::NextPlain()
{
    // The byte was decrypted when it was first read. Sending it through the cipher again would
    // garble it and put the key out of step.
    if (pushedBack_) {
        pushedBack_ = false;
        return pushed_;
    }
    // Done before the read, so decryption switches exactly at the first byte of a part.
    if (pos_ >= nextBoundary_) UpdateSegmentState();
    if (!decrypting_) return NextRaw();
    int cipher;
    if (!hex_) {
        cipher = NextRaw();
        if (cipher < 0) return -1;
    } else {
        int digits[2];
        // Two digits make one cipher byte, and blanks or line ends may stand before either of
        // them. "4F" gives 4 * 16 + 15 = 79.
        for (int& d : digits) {
            int c;
            do {
                c = NextRaw();
            } while (c >= 0 && c <= 0x20);
            if (c < 0) return -1;
            d = HexValue(c);
            if (d < 0) {
                // Steps back so that the recorded offset points at the offending byte and not
                // after it.
                --pos_;
                Fail(T1READ_BAD_HEX, "a byte that is no hexadecimal digit in the hexadecimal eexec part");
                return -1;
            }
        }
        cipher = digits[0] * 16 + digits[1];
    }
    uint8_t plain = static_cast<uint8_t>(cipher);
    // Advances key_ by one byte. The key depends on all cipher bytes before it, so skipping or
    // repeating one breaks the decryption that follows.
    Type1Decrypt(std::span<uint8_t>(&plain, 1), key_);
    return plain;
}

bool CType1Reader::ReadByte(uint8_t& byte)
{
    byte = 0;
    if (!ok_) return false;
    const int c = NextPlain();
    if (c < 0) return ok_ ? EndOfData("where a byte was expected") : false;
    byte = static_cast<uint8_t>(c);
    return true;
}

bool CType1Reader::ReadBlock(std::vector<uint8_t>& out, size_t n)
{
    out.clear();
    if (!ok_) return false;
    // Check the length against what is left before any allocation: every
    // byte of the block takes at least one byte of the file.
    const size_t left = data_.size() - pos_ + (pushedBack_ ? 1 : 0);
    // The pushed-back byte was already taken from the file, so it counts in addition to the bytes
    // after pos_. In hexadecimal data this test is only a lower bound; the loop below finds a
    // shortage there.
    if (n > left) {
        Fail(T1READ_TRUNCATED, "a block of " + std::to_string(n) + " bytes runs past the end of the file (" +
                                   std::to_string(left) + " bytes left)");
        return false;
    }
    out.resize(n);
    size_t i = 0;
    if (pushedBack_ && n > 0) {
        pushedBack_ = false;
        out[i++] = pushed_;
    }
    while (i < n) {
        if (pos_ >= nextBoundary_) UpdateSegmentState();
        // Hexadecimal data goes byte by byte, because blanks between digits make its length in the
        // file unknown.
        if (decrypting_ && hex_) {
            const int c = NextPlain();
            if (c < 0) {
                out.clear();
                return ok_ ? EndOfData("inside a block of encrypted bytes") : false;
            }
            out[i++] = static_cast<uint8_t>(c);
            continue;
        }
        size_t piece = std::min(n - i, data_.size() - pos_);
        // A piece stops at the next segment boundary, since decryption may begin or end there. A
        // block that crosses it is put together from several pieces.
        if (nextBoundary_ > pos_) piece = std::min(piece, nextBoundary_ - pos_);
        if (piece == 0) {
            out.clear();
            return EndOfData("inside a block of bytes");
        }
        std::memcpy(out.data() + i, data_.data() + pos_, piece);
        // Works on the copy in out; data_ keeps the encrypted bytes.
        if (decrypting_) Decrypt(std::span<uint8_t>(out.data() + i, piece), key_);
        pos_ += piece;
        i += piece;
        if (pos_ >= nextProgress_) ReportProgress();
    }
    return true;
}

// Called once the token "eexec" has been read. A PFB file with a binary part ahead uses its
// segments to find the encrypted data; otherwise the bytes that follow decide between hexadecimal
// and binary.
bool CType1Reader::StartEexec()
{
    if (!ok_) return false;
    // Decryption is already running, so no lead bytes are dropped here and the key is not
    // restarted.
    if (decrypting_) return true;
    if (!binary_.empty() && !pushedBack_) {
        // PFB: blanks of the clear part up to the binary part, whose first
        // four decrypted bytes are the lead bytes.
        while (!decrypting_) {
            if (pos_ >= nextBoundary_) UpdateSegmentState();
            // Steps over blanks only. A visible character in the clear segment ends the loop
            // without decryption, and the text rule takes over.
            if (decrypting_ || pos_ >= data_.size() || data_[pos_] > 0x20) break;
            ++pos_;
        }
        if (decrypting_) {
            for (int i = 0; i < 4; ++i) {
                // The values are not used, but the bytes must pass through the cipher to bring the
                // key to the right state for the first real byte.
                if (NextPlain() < 0) return EndOfData("inside the lead bytes of the eexec part");
            }
            return true;
        }
        // Text follows eexec in a clear segment: the text rule below.
    }
    pushedBack_ = false;
    while (pos_ < data_.size() && data_[pos_] <= 0x20) ++pos_;
    if (data_.size() - pos_ < 4) {
        Fail(T1READ_BAD_EEXEC, "the file ends where its encrypted part should begin");
        return false;
    }
    bool hex = true;
    // All four bytes must be hexadecimal digits: "4A6F" selects hexadecimal, while a single byte
    // such as 0x9C among them selects binary.
    for (size_t i = 0; i < 4; ++i) hex = hex && HexValue(data_[pos_ + i]) >= 0;
    decrypting_ = true;
    textEexec_ = true;
    hex_ = hex;
    // The text form starts from a fresh key, whatever was decrypted before.
    key_ = kEexecKey;
    char lead[4];
    for (char& c : lead) {
        const int b = NextPlain();
        if (b < 0) return ok_ ? EndOfData("inside the lead bytes of the eexec part") : false;
        c = static_cast<char>(b);
    }
    if (EqualsIgnoringCase(std::string_view(lead, 4), "adbe")) {
        // Marked as not encrypted after all: the rest of the line is dropped
        // and the font program goes on in clear text.
        while (pos_ < data_.size() && data_[pos_] >= 0x20) ++pos_;
        decrypting_ = false;
        hex_ = false;
    }
    return true;
}

void CType1Reader::EndEexec()
{
    // Does nothing for a PFB binary part, whose decryption ends at the segment boundary in
    // UpdateSegmentState.
    if (textEexec_ && decrypting_) {
        decrypting_ = false;
        hex_ = false;
    }
}

// Builds the token in token_ and returns a view of it. A token ends at a blank, a line end, a
// delimiter or "/"; the last two are kept for the next call, so "/A/B{" gives "/A", "/B" and "{".
bool CType1Reader::GetToken(std::string_view& token)
{
    token = {};
    token_.clear();
    if (!ok_) return false;
    int c;
    if (pushedBack_) {
        pushedBack_ = false;
        // A delimiter is a whole token by itself, while "/" opens a name whose characters are
        // still to be read.
        if (pushed_ != '/') {
            token_.push_back(static_cast<char>(pushed_));
            token = token_;
            return true;
        }
        token_.push_back('/');
    }
    // Blanks, control bytes and bytes 0x80 and above between tokens.
    do {
        c = NextPlain();
    } while (c >= 0 && (c <= 0x20 || c >= 0x80));
    if (c < 0) {
        if (!ok_) return false;
        if (token_.empty()) return EndOfData("where a token was expected");
        token = token_;  // a lone "/" at the very end
        return true;
    }
    if (IsDelimiter(c)) {
        token_.push_back(static_cast<char>(c));
        token = token_;
        return true;
    }
    // A "%" counts only as the first character of a token. The comment then runs to the end of the
    // line as one token, with its blanks and delimiters kept.
    const bool comment = token_.empty() && c == '%';
    token_.push_back(static_cast<char>(c));
    for (;;) {
        c = NextPlain();
        // A token cut off by the end of the data is still returned; the next call then fails.
        if (c < 0) {
            if (!ok_) return false;
            break;
        }
        if (c == '\r' || c == '\n') break;
        if (!comment) {
            // The blank that ends a token is consumed, and no more than that one. Binary data
            // placed one blank after a token therefore starts exactly at the current position for
            // ReadBlock.
            if (c == ' ' || c == '\t') break;
            if (IsDelimiter(c) || c == '/') {
                pushedBack_ = true;
                pushed_ = static_cast<uint8_t>(c);
                break;
            }
        }
        if (token_.size() >= kMaxToken) {
            if (comment) continue;  // the rest of a long comment line is dropped
            Fail(T1READ_TOO_LONG, "a token longer than " + std::to_string(kMaxToken) + " characters: " + Quoted(token_));
            return false;
        }
        token_.push_back(static_cast<char>(c));
    }
    token = token_;
    return true;
}

// Compares case-sensitively. On success the word itself has been consumed and reading goes on
// after it.
bool CType1Reader::SkipTo(std::string_view word)
{
    int32_t depth = 0;
    std::string_view t;
    while (GetToken(t)) {
        // A token is never empty when GetToken returns true, so its first character may be read.
        // Braces inside a comment do not count, because such a token begins with "%".
        if (t[0] == '{') ++depth;
        if (t[0] == '}') --depth;
        if (depth == 0 && t == word) return true;
    }
    return false;
}

bool CType1Reader::SkipToDef()
{
    int32_t depth = 0;
    std::string_view t;
    while (GetToken(t)) {
        if (t[0] == '{') ++depth;
        if (t[0] == '}') --depth;
        // In "{ 1 def } def" the first "def" is met at depth 1 and passed over, and the second
        // ends the search. Returning Good() turns a cancelled read into false.
        if ((depth == 0 && EqualsIgnoringCase(t, "def")) || EqualsIgnoringCase(t, defineName_)) return Good();
    }
    return false;
}

bool CType1Reader::SkipArray()
{
    std::string_view t;
    if (!GetToken(t) || t != "[") return false;
    int32_t brackets = 1;
    int32_t braces = 0;
    // Brackets and braces are counted apart, so both counts must come back to zero, but the order
    // in which they close is not checked.
    while (brackets != 0 || braces != 0) {
        if (!GetToken(t)) return false;
        if (t == "[") ++brackets;
        else if (t == "]") --brackets;
        else if (t == "{") ++braces;
        else if (t == "}") --braces;
    }
    return GetToken(t);
}

// Tokens before the opening parenthesis are dropped. Inside the string the bytes come from
// NextPlain, because blanks and "%" are ordinary text there.
bool CType1Reader::ReadString(std::string& text)
{
    text.clear();
    std::string_view t;
    do {
        if (!GetToken(t)) return false;
    } while (t != "(");

    int32_t depth = 1;
    for (;;) {
        int c = NextPlain();
        if (c < 0) return ok_ ? EndOfData("inside a string") : false;
        // Inner parentheses are kept when they balance: "(a(b)c)" gives "a(b)c". Escaped ones take
        // the branch below and leave the depth alone.
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) break;
        } else if (c == '\\') {
            c = NextPlain();
            if (c < 0) return ok_ ? EndOfData("inside a string") : false;
            switch (c) {
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case '\r':
            case '\n': {
                // A backslash before a line end joins the lines.
                if (c == '\r') {
                    const int next = NextPlain();
                    // Only a line feed directly after the carriage return belongs to the line end;
                    // any other byte is part of the string and is put back.
                    if (next >= 0 && next != '\n') {
                        pushedBack_ = true;
                        pushed_ = static_cast<uint8_t>(next);
                    }
                }
                // Continues the outer loop, so nothing is added to the text for a joined line.
                continue;
            }
            default:
                if (c >= '0' && c <= '7') {
                    int value = c - '0';
                    // Up to three octal digits: "\101" gives (1 * 8 + 0) * 8 + 1 = 65, an "A". In
                    // "\53)" the parenthesis is put back, the value is 43 and the string then
                    // ends.
                    for (int k = 1; k < 3; ++k) {
                        const int next = NextPlain();
                        if (next >= '0' && next <= '7') {
                            value = value * 8 + (next - '0');
                        } else {
                            if (next >= 0) {
                                pushedBack_ = true;
                                pushed_ = static_cast<uint8_t>(next);
                            }
                            break;
                        }
                    }
                    // Three digits can reach 511, so only the low eight bits are kept: "\777"
                    // becomes 255.
                    c = value & 0xFF;
                }
                break;  // "\\", "\(", "\)" and any other character stand for themselves
            }
        }
        if (text.size() >= kMaxString) {
            Fail(T1READ_TOO_LONG, "a string longer than " + std::to_string(kMaxString) + " bytes");
            return false;
        }
        // Names and notices are one line: control bytes become blanks.
        text.push_back(c < 0x20 ? ' ' : static_cast<char>(c));
    }
    return true;
}

// The token is consumed even when it is no number, so a caller cannot read it again as something
// else.
bool CType1Reader::ReadInteger(int32_t& value)
{
    value = 0;
    std::string_view t;
    if (!GetToken(t)) return false;
    if (!ParsePsInteger(t, value)) {
        Fail(T1READ_BAD_NUMBER, "a whole number was expected, found " + Quoted(t));
        return false;
    }
    return true;
}

bool CType1Reader::ReadReal(double& value)
{
    value = 0;
    std::string_view t;
    if (!GetToken(t)) return false;
    if (!ParsePsNumber(t, value)) {
        Fail(T1READ_BAD_NUMBER, "a number was expected, found " + Quoted(t));
        return false;
    }
    return true;
}

bool CType1Reader::ReadBoolean(bool& value)
{
    value = false;
    std::string_view t;
    if (!GetToken(t)) return false;
    // The comparison covers the whole token, so "truex" is refused.
    if (EqualsIgnoringCase(t, "true")) {
        value = true;
        return true;
    }
    if (EqualsIgnoringCase(t, "false")) return true;
    Fail(T1READ_BAD_BOOLEAN, "true or false was expected, found " + Quoted(t));
    return false;
}

template <class T>
bool CType1Reader::ReadArray(std::span<T> room, Type1ArrayShape& shape)
{
    std::string_view t;
    if (!GetToken(t)) return false;
    // No failure is recorded here, so the reader stays usable, but the token is consumed and shape
    // keeps its old contents.
    if (t != "[" && t != "{") return false;
    shape = Type1ArrayShape{};
    size_t level = 0;
    uint32_t n = 0;
    auto widen = [&](size_t at, uint32_t count) {
        // Limits the count to 65535, so a larger group cannot wrap round to a small number.
        const auto c = static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF));
        shape.counts[at] = std::max(shape.counts[at], c);
    };
    // For "[[1 2][3 4 5]]" each inner "[" raises counts[0], ending at 2, and the closing brackets
    // widen counts[1] to 2 and then 3. Five numbers are read, and those that fit are stored one
    // after another.
    for (;;) {
        if (!GetToken(t)) return false;
        if (t == "[" || t == "{") {
            // Keeps level at 15 or below, so it is a valid index into the 16 counts.
            if (level + 1 >= Type1ArrayShape::kMaxDepth) {
                Fail(T1READ_BAD_ARRAY, "arrays nested deeper than " + std::to_string(Type1ArrayShape::kMaxDepth) + " levels");
                return false;
            }
            if (shape.counts[level] < 0xFFFF) ++shape.counts[level];
            ++level;
            n = 0;
        } else if (t == "]" || t == "}") {
            widen(level, n);
            if (level == 0) break;
            --level;
            // Groups were counted in counts[level] as they opened, so n starts again from zero and
            // counts only numbers that follow.
            n = 0;
        } else {
            T value{};
            bool good;
            if constexpr (std::is_same_v<T, int32_t>) {
                good = ParsePsInteger(t, value);
            } else {
                good = ParsePsNumber(t, value);
            }
            if (!good) {
                Fail(T1READ_BAD_NUMBER, "a number was expected in an array, found " + Quoted(t));
                return false;
            }
            // Numbers beyond the room are still parsed and counted in read, so a caller sees that
            // some were left out when read is larger than stored.
            if (shape.stored < room.size()) room[shape.stored++] = value;
            ++shape.read;
            ++n;
        }
    }
    // False when the read was cancelled on the way, although the array was read to its end.
    return Good();
}

bool CType1Reader::ReadIntArray(std::span<int32_t> room, Type1ArrayShape& shape)
{
    return ReadArray(room, shape);
}

bool CType1Reader::ReadRealArray(std::span<double> room, Type1ArrayShape& shape)
{
    return ReadArray(room, shape);
}

}  // namespace morvane
