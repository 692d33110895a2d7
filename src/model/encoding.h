#pragma once
// Encodings: the 256 glyph names of a font's character codes. They come from
// encoding files ("*.enc") in the program folder, text files whose first line
// is the header "%%VANTILE ENCODING: <id>;<name>" and whose further text is
// pairs of a glyph name and a decimal code, separated by any white space.
// g_EncodingFiles lists the valid files, sorted by name; a CEncodingVector
// holds the names of one encoding.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ownedstring.h"

namespace morvane {

// The first 20 characters of an encoding file.
inline constexpr char kEncodingHeaderPrefix[] = "%%VANTILE ENCODING: ";
inline constexpr int32_t kEncodingHeaderPrefixLength = 20;
// Only this many characters of the first line are examined.
inline constexpr int32_t kEncodingHeaderMaxChars = 253;
// A glyph name in the pairs has at most this many characters; a pair with a
// longer name is ignored.
inline constexpr int32_t kEncodingMaxGlyphName = 255;

// Size of a buffer for FormatPlaceholderGlyphName (".%04i" of any int32).
inline constexpr int32_t kPlaceholderNameSize = 16;

// The placeholder name of a code without a name: "." and the code in at
// least four digits (".0065"). Returns buffer.
char* FormatPlaceholderGlyphName(char (&buffer)[kPlaceholderNameSize], int32_t code);

// Reads the header of an encoding file from its first line (with or without
// its line end; only the first 253 characters count). 1 and the id and name
// when the line is a valid header, else 0. An id that does not read as a
// number gives 0; the name has leading blanks and trailing control
// characters cut off, and is null when nothing is left.
int ParseEncodingHeader(std::string_view line, int32_t& id, OwnedString& name);

class CEncodingVector {
public:
    static constexpr int32_t kCodes = 256;

    CEncodingVector() = default;
    CEncodingVector(const CEncodingVector&) = delete;
    CEncodingVector& operator=(const CEncodingVector&) = delete;

    // Every code without a name.
    void Clear();

    // Every code without a name gets its placeholder name.
    void FillPlaceholders();

    // Loads an encoding file: the vector is cleared and given placeholder
    // names, then the file's pairs name their codes (see LoadText). 1 when the
    // file was read; 0 when it could not be opened or read, leaving
    // placeholder names only.
    int LoadFile(const char* path);

    // Loads the bytes of an encoding file: Clear, FillPlaceholders, then the
    // first line is skipped and the pairs are read to the end. A pair is
    // ignored when its name already names some code (placeholders included),
    // is empty or longer than 255 characters, or when its code lies outside
    // 0..255; otherwise the code takes the name. Reading ends at a name that
    // is not followed by a decimal integer.
    void LoadText(std::string_view text);

    // 1 and the lowest code other than code's value on entry that holds
    // exactly name (byte-wise); otherwise 0 and code = -1. A null name gives
    // 0 and -1.
    int FindName(const char* name, int32_t& code) const;

    // 1 when some code holds name.
    int Contains(const char* name) const;

    // The name at code (null when none); null for codes outside 0..255.
    const char* NameAt(int32_t code) const;

    // Stores name (trimmed; nothing when empty) at code 0..255; returns the
    // stored name. Other codes change nothing and give null.
    const char* SetNameAt(int32_t code, const char* name);

    // 0 when other is null (nothing changes); else this vector takes copies of
    // other's names, placeholder names where other has none, and 1.
    int CopyFrom(const CEncodingVector* other);

private:
    OwnedString names_[kCodes];
};

// One listed encoding file.
struct CEncodingFileEntry {
    OwnedString name;  // the encoding's name from the header
    OwnedString path;  // the file's full path
    int32_t id = 0;    // the encoding's id from the header

    // Name, path and id to nothing and 0.
    void Clear();
    void FreeStrings();

    // Reads the header of the file at path: 1 when it is a valid encoding
    // file (the entry then holds its id, name and path), else 0 with the
    // strings freed. A null path gives 0.
    int ReadHeader(const char* path);
};

// Orders entries by name, comparing unsigned bytes; 0 when either name is
// null.
int CompareEncodingNames(const CEncodingFileEntry& a, const CEncodingFileEntry& b);

class CEncodingList {
public:
    CEncodingList() = default;
    CEncodingList(const CEncodingList&) = delete;
    CEncodingList& operator=(const CEncodingList&) = delete;

    // Appends the file's entry when it is a valid encoding file: 1, else 0
    // and the list is unchanged.
    int AddFile(const char* path);

    // Adds every file of the program folder (g_ProgramFolder; the current
    // folder when it is empty) whose name ends in ".enc", in any case, then
    // sorts the list by name. 0 when no file matched, else 1. What has the
    // name but cannot be read as a file (a folder, a named pipe, a device)
    // is passed over and listed in PassedOver.
    int ScanProgramFolder();
    // "path: reason" of each entry the scans passed over.
    const std::vector<std::string>& PassedOver() const { return passedOver_; }

    // Loads the file of the first entry whose id is id into vector and gives
    // LoadFile's result. When no entry has the id: 0, and with fallback the
    // vector holds placeholder names only, without it the vector is unchanged.
    int LoadById(CEncodingVector& vector, int32_t id, bool fallback) const;

    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }

    // The entry at index, or null outside 0..Count() - 1.
    const CEncodingFileEntry* EntryAt(int32_t index) const;

    // Removes every entry.
    void Clear()
    {
        entries_.clear();
        passedOver_.clear();
    }

private:
    void SortByName();

    std::vector<CEncodingFileEntry> entries_;
    std::vector<std::string> passedOver_;
};

// The encoding files of the program folder, filled once at start-up.
extern CEncodingList g_EncodingFiles;

}  // namespace morvane
