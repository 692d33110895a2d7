#pragma once
// Reading a Type 1 font file: the byte source (PFB segments, PFA text with a
// hexadecimal or binary eexec part), eexec and charstring decryption, the
// tokenizer of the font program and the small value readers built on it.
//
// The whole file is read into memory once. A PFB file becomes the
// concatenation of its segments' payloads, with the binary segments marked,
// so a segment header can never land inside a charstring and a charstring
// may run across a segment boundary. Every read is checked against the end
// of the data; a failure keeps its status code and a reason with the offset.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/progress.h"
#include "type1/type1charstring.h"
#include "base/status.h"
#include "type1/cipher.h"
#include "type1/keywords.h"

namespace morvane {

class CFontObject;

// The reader's status: 0 while all is well. The codes below 100 that the
// font parser sets are listed with it; these are the file layer's.
enum T1ReadStatus : int16_t {
    T1READ_OK = 0,
    T1READ_BAD_BOOLEAN = 3,
    T1READ_DONE = 10,
    T1READ_BAD_ENCODING_CODE = 12,
    T1READ_BAD_DESIGN_MAP = 14,
    T1READ_NO_AXES = 15,
    T1READ_BAD_BLEND_ARRAY = 16,
    T1READ_NOT_AN_ARRAY = 17,
    T1READ_BAD_HEX = 22,
    T1READ_INTERMEDIATE_MASTER = 24,
    // The file is no Type 1 font file: empty, a broken PFB segment chain.
    T1READ_BAD_FILE = 30,
    // A number was expected and the token is none, or out of range.
    T1READ_BAD_NUMBER = 31,
    // Arrays nested deeper than the reader keeps count of.
    T1READ_BAD_ARRAY = 32,
    // A token or string longer than the reader accepts.
    T1READ_TOO_LONG = 33,
    // The file ends inside a value (a string, a charstring, an array).
    T1READ_TRUNCATED = 34,
    // The eexec part is missing where the font program starts it.
    T1READ_BAD_EEXEC = 35,
    T1READ_CANCELLED = 100,
};

// The nesting of an array read by ReadIntArray or ReadRealArray. counts[0]
// is the number of entries of the outer array (numbers or groups), counts[1]
// the size of the largest group, and so on for deeper levels.
struct Type1ArrayShape {
    static constexpr size_t kMaxDepth = 16;
    std::array<uint16_t, kMaxDepth> counts{};
    // Numbers read, and the first ones of them that fit the caller's room.
    size_t read = 0;
    size_t stored = 0;
};

class CType1Reader {
public:
    // The published Type 1 encryption constants.
    static constexpr uint16_t kEexecKey = kType1EexecKey;
    static constexpr uint16_t kCharStringKey = kType1CharStringKey;
    // The longest token; longer ones fail with T1READ_TOO_LONG (comments
    // are cut instead: they carry no values).
    static constexpr size_t kMaxToken = 1023;
    // The longest string value.
    static constexpr size_t kMaxString = 65535;
    // Progress is reported each time the reading passes this many bytes.
    static constexpr size_t kProgressStep = 1024;

    CType1Reader() = default;
    CType1Reader(const CType1Reader&) = delete;
    CType1Reader& operator=(const CType1Reader&) = delete;

    // Reads the file into memory and prepares it (see Load).
    IoStatus Open(const std::string& path);
    // Takes the bytes of a file: a PFB file (first bytes 0x80 0x01) has its
    // segment chain checked (types 1 and 2 with lengths inside the file,
    // ended by type 3 or the end of the file); anything else is read as PFA
    // text.
    IoStatus Load(std::vector<uint8_t> bytes);

    const std::string& Path() const { return path_; }
    bool IsAscii() const { return ascii_; }
    // The bytes the tokenizer walks: the PFA file, or the PFB payloads.
    size_t ProgramSize() const { return data_.size(); }
    size_t Offset() const { return pos_; }

    // Good while nothing failed and the status is 0.
    bool Good() const { return ok_ && status_ == T1READ_OK; }
    // The data ended or a value was broken (the stream state of the reader).
    bool Failed() const { return !ok_; }
    int16_t Status() const { return status_; }
    void SetStatus(int16_t status) { status_ = status; }
    // Why reading stopped, with the offset in the program bytes.
    const IoStatus& Failure() const { return failure_; }
    // Records a failure found by a caller; the first one is kept.
    void Fail(int16_t status, std::string reason);

    // Announces the range 0 to ProgramSize() and then reports the position
    // every kProgressStep bytes; a non-zero answer sets T1READ_CANCELLED.
    void SetProgress(ProgressCallback* progress);

    // One byte of the font program, decrypted when decryption is on; false
    // at the end of the data or on a bad hexadecimal digit.
    bool ReadByte(uint8_t& byte);
    // n bytes (decrypted when decryption is on) into out, which is resized;
    // false, with out empty, when they are not all there.
    bool ReadBlock(std::vector<uint8_t>& out, size_t n);

    // The start of the encrypted part, on the token "eexec": the lead bytes
    // are read and dropped. False when no encrypted part follows.
    bool StartEexec();
    // "closefile": a text-form encrypted part ends; the rest is clear text.
    void EndEexec();
    bool Decrypting() const { return decrypting_; }

    // Decrypts in place and leaves the key advanced.
    static void Decrypt(std::span<uint8_t> bytes, uint16_t& key) { Type1Decrypt(bytes, key); }
    // Charstring and Subrs decryption: a fresh key of 4330 each time.
    static void DecryptCharString(std::span<uint8_t> bytes)
    {
        uint16_t key = kCharStringKey;
        Type1Decrypt(bytes, key);
    }

    // The next token; false when the data ends before one begins or the
    // token is too long. The view stays valid until the next call.
    bool GetToken(std::string_view& token);
    // Tokens, with "{" "}" counted, up to the word at brace depth 0.
    bool SkipTo(std::string_view word);
    // Tokens up to "def" at brace depth 0 or the define procedure anywhere.
    bool SkipToDef();
    // The next token must be "["; skips the array and the token after it.
    bool SkipArray();
    // The next "(" string: escapes decoded, control bytes as blanks, bytes
    // 128 to 255 kept.
    bool ReadString(std::string& text);
    // A number token; reals rounded for the integer.
    bool ReadInteger(int32_t& value);
    bool ReadReal(double& value);
    // "true" or "false" in any case; anything else is T1READ_BAD_BOOLEAN.
    bool ReadBoolean(bool& value);
    // An array of numbers in "[" "]" or "{" "}", groups allowed. The first
    // values up to the room are stored; the shape says how many were read.
    // False when the first token is no "[" or "{" (nothing read beyond it),
    // on a token that is no number, or when the data ends.
    bool ReadIntArray(std::span<int32_t> room, Type1ArrayShape& shape);
    bool ReadRealArray(std::span<double> room, Type1ArrayShape& shape);

    // The name of the define procedure, "ND" or "|-" (without "/").
    void SetDefineName(std::string_view name) { defineName_ = name; }
    std::string_view DefineName() const { return defineName_; }

    static int32_t FindKeyword(std::string_view name) { return FindType1Keyword(name); }

    // --- The font program -------------------------------------------------

    // Reads the whole font program into the empty font: names and font
    // information, Private values per master, the design space of a
    // Multiple Master font, the encoding, Subrs and every glyph. 1 when the
    // CharStrings dictionary was read to its end (status T1READ_DONE); 0
    // otherwise, with Failure() saying why. Glyphs whose charstrings fail
    // are left out and listed in FailedGlyphs(); the font still opens.
    int32_t ReadFont(CFontObject& font, ProgressCallback* progress);

    struct FailedGlyph {
        std::string name;
        int32_t error = 0;  // CharStringError, or 0 for a refused seac
    };
    const std::vector<FailedGlyph>& FailedGlyphs() const { return failedGlyphs_; }
    // "3 glyphs could not be read: 'A' (stack underflow), ..."; empty when
    // every glyph was read.
    std::string FailedGlyphsMessage() const;

    // Private values that the font states and the model has no place for
    // ("LanguageGroup 1"); they are not written back.
    const std::vector<std::string>& UnkeptValues() const { return unkeptValues_; }

    int32_t MasterCount() const { return masters_; }
    int32_t LenIV() const { return lenIV_; }
    const Type1Subrs& Subrs() const { return subrs_; }

private:
    bool ReadSubrs();
    bool ReadCharStrings(CFontObject& font);
    bool ReadEncodingArray(CFontObject& font);
    void ReadValue(CFontObject& font, int32_t id);
    bool ReadMasterInts(std::span<int32_t> values, int32_t room, int32_t& count);
    bool ReadMasterReals(std::span<double> out);
    void FinishFont(CFontObject& font);
    void BuildSeacComponents(CFontObject& font);

    int NextRaw();
    int NextPlain();
    void UpdateSegmentState();
    void ReportProgress();
    bool EndOfData(const char* what);
    template <class T>
    bool ReadArray(std::span<T> room, Type1ArrayShape& shape);

    std::string path_;
    std::vector<uint8_t> data_;
    // PFB: the binary parts as [begin, end) ranges of data_, in order.
    std::vector<std::pair<size_t, size_t>> binary_;
    size_t nextBoundary_ = 0;
    size_t binaryIndex_ = 0;
    bool inBinary_ = false;
    size_t pos_ = 0;
    bool ascii_ = true;

    bool ok_ = false;
    int16_t status_ = T1READ_OK;
    IoStatus failure_;

    ProgressCallback* progress_ = nullptr;
    size_t nextProgress_ = 0;

    bool decrypting_ = false;
    bool hex_ = false;
    // Decryption started by the text rule, so "closefile" ends it.
    bool textEexec_ = false;
    uint16_t key_ = kEexecKey;

    bool pushedBack_ = false;
    uint8_t pushed_ = 0;
    std::string token_;
    std::string defineName_ = "ND";

    int32_t masters_ = 1;
    int32_t lenIV_ = 4;
    bool paraTypeSeac_ = false;
    bool inPrivate_ = false;
    bool inBlend_ = false;
    bool sawCharStrings_ = false;
    Type1Subrs subrs_;
    std::vector<SeacRecord> seacs_;
    std::vector<FailedGlyph> failedGlyphs_;
    std::vector<std::string> unkeptValues_;
};

}  // namespace morvane
