#include "model/encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "base/safesave.h"
#include "base/status.h"
#include "model/programfolder.h"

namespace morvane {

CEncodingList g_EncodingFiles;

namespace {

// White space between the tokens of an encoding file.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The most of an encoding file read: far more than the 256 pairs of any
// encoding take; the rest of a larger file is not looked at.
constexpr size_t kEncodingFileMaxBytes = size_t{1} << 20;

// Reads an encoding file (its first maxBytes bytes) through the checked
// read: a named pipe, a device or a folder gives false, without waiting.
bool ReadEncodingFile(const char* path, size_t maxBytes, std::string& out, IoStatus* why = nullptr)
{
    out.clear();
    std::vector<uint8_t> bytes;
    const IoStatus status = ReadFileStart(path, maxBytes, bytes);
    if (why != nullptr) *why = status;
    if (!status.Ok()) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// The first line of a file, at most maxChars characters of it.
bool ReadFirstLine(const char* path, size_t maxChars, std::string& out)
{
    if (!ReadEncodingFile(path, maxChars, out)) return false;
    out.resize(std::min(out.find('\n'), out.size()));
    return true;
}

// A decimal integer as "%d" reads it from the start of text: leading white
// space, an optional sign, digits. False when there are no digits or the
// value does not fit 32 bits.
bool ReadHeaderId(std::string_view text, int32_t& value)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        v = v * 10 + (text[i] - '0');
        if (v > 0x80000000LL) return false;
    }
    if (digits == 0) return false;
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

enum class CodeToken { kCode, kOutOfRange, kUnreadable };

// A pair's code: a whole token that is a decimal integer with an optional
// sign (leading zeros allowed). Values outside 0..255, however large, read as
// out of range.
CodeToken ReadCode(std::string_view token, int32_t& code)
{
    size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    if (i == token.size()) return CodeToken::kUnreadable;
    int32_t v = 0;
    for (; i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9') return CodeToken::kUnreadable;
        if (v <= 255) v = v * 10 + (token[i] - '0');
    }
    if (v > 255 || (negative && v != 0)) return CodeToken::kOutOfRange;
    code = v;
    return CodeToken::kCode;
}

// The next run of non-white bytes from pos on; empty at the end of text.
std::string_view NextToken(std::string_view text, size_t& pos)
{
    while (pos < text.size() && IsSpace(static_cast<unsigned char>(text[pos]))) ++pos;
    size_t start = pos;
    while (pos < text.size() && !IsSpace(static_cast<unsigned char>(text[pos]))) ++pos;
    return text.substr(start, pos - start);
}

bool EndsWithEnc(const std::string& fileName)
{
    if (fileName.size() < 4) return false;
    const char* tail = fileName.c_str() + fileName.size() - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 'e' && (tail[2] | 0x20) == 'n' && (tail[3] | 0x20) == 'c';
}

}  // namespace

char* FormatPlaceholderGlyphName(char (&buffer)[kPlaceholderNameSize], int32_t code)
{
    std::snprintf(buffer, sizeof buffer, ".%04i", static_cast<int>(code));
    return buffer;
}

int ParseEncodingHeader(std::string_view line, int32_t& id, OwnedString& name)
{
    // The line as the C string it is read into: cut at a NUL byte, at the
    // line end and after 253 characters.
    line = line.substr(0, std::min<size_t>(line.size(), kEncodingHeaderMaxChars));
    line = line.substr(0, std::min(line.find('\0'), line.find('\n')));
    if (line.substr(0, kEncodingHeaderPrefixLength) != std::string_view(kEncodingHeaderPrefix)) return 0;
    std::string_view rest = line.substr(kEncodingHeaderPrefixLength);
    size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos) return 0;
    if (!ReadHeaderId(rest, id)) id = 0;
    size_t start = semicolon + 1;
    // Leading blanks and control characters are skipped; bytes from 128 on
    // belong to the name.
    while (start < rest.size() && static_cast<unsigned char>(rest[start]) <= 32) ++start;
    name = DupTrimmed(std::string(rest.substr(start)).c_str());
    return 1;
}

// --- CEncodingVector ---------------------------------------------------------

void CEncodingVector::Clear()
{
    for (OwnedString& n : names_) FreeString(n);
}

void CEncodingVector::FillPlaceholders()
{
    char buffer[kPlaceholderNameSize];
    for (int32_t code = 0; code < kCodes; ++code)
        if (names_[code].IsNull()) AssignString(names_[code], FormatPlaceholderGlyphName(buffer, code));
}

int CEncodingVector::LoadFile(const char* path)
{
    std::string text;
    if (!path || !ReadEncodingFile(path, kEncodingFileMaxBytes, text)) {
        Clear();
        FillPlaceholders();
        return 0;
    }
    LoadText(text);
    return 1;
}

void CEncodingVector::LoadText(std::string_view text)
{
    Clear();
    FillPlaceholders();

    // Which code holds each name, so that a name stays unique in one lookup.
    // The keys view the vector's own strings, which do not move.
    std::unordered_map<std::string_view, int32_t> codeOfName;
    codeOfName.reserve(2 * kCodes);
    for (int32_t code = 0; code < kCodes; ++code) codeOfName.emplace(names_[code].Get(), code);

    size_t pos = text.find('\n');  // the header line is skipped
    pos = pos == std::string_view::npos ? text.size() : pos + 1;
    for (;;) {
        std::string_view nameToken = NextToken(text, pos);
        if (nameToken.empty()) break;
        std::string_view codeToken = NextToken(text, pos);
        int32_t code = -1;
        CodeToken read = codeToken.empty() ? CodeToken::kUnreadable : ReadCode(codeToken, code);
        if (read == CodeToken::kUnreadable) break;
        if (read == CodeToken::kOutOfRange || nameToken.size() > static_cast<size_t>(kEncodingMaxGlyphName)) continue;
        OwnedString name = DupTrimmed(std::string(nameToken).c_str());
        if (name.IsNull() || codeOfName.count(name.Get())) continue;
        codeOfName.erase(names_[code].Get());
        names_[code] = std::move(name);
        codeOfName.emplace(names_[code].Get(), code);
    }
}

int CEncodingVector::FindName(const char* name, int32_t& code) const
{
    const int32_t skip = code;
    code = -1;
    if (!name) return 0;
    for (int32_t c = 0; c < kCodes; ++c) {
        if (c == skip) continue;
        const char* n = names_[c].Get();
        if (n && std::strcmp(n, name) == 0) {
            code = c;
            return 1;
        }
    }
    return 0;
}

int CEncodingVector::Contains(const char* name) const
{
    int32_t code = -1;
    return FindName(name, code);
}

const char* CEncodingVector::NameAt(int32_t code) const
{
    return code >= 0 && code < kCodes ? names_[code].Get() : nullptr;
}

const char* CEncodingVector::SetNameAt(int32_t code, const char* name)
{
    if (code < 0 || code >= kCodes) return nullptr;
    return AssignString(names_[code], name);
}

int CEncodingVector::CopyFrom(const CEncodingVector* other)
{
    if (!other) return 0;
    if (other != this) {
        for (int32_t code = 0; code < kCodes; ++code) names_[code] = DupTrimmed(other->names_[code].Get());
    }
    FillPlaceholders();
    return 1;
}

// --- CEncodingFileEntry ------------------------------------------------------

void CEncodingFileEntry::Clear()
{
    FreeStrings();
    id = 0;
}

void CEncodingFileEntry::FreeStrings()
{
    FreeString(name);
    FreeString(path);
}

int CEncodingFileEntry::ReadHeader(const char* filePath)
{
    if (!filePath) return 0;
    FreeStrings();
    std::string line;
    int32_t headerId = 0;
    OwnedString headerName;
    if (!ReadFirstLine(filePath, kEncodingHeaderMaxChars, line) || !ParseEncodingHeader(line, headerId, headerName))
        return 0;
    id = headerId;
    name = std::move(headerName);
    AssignString(path, filePath);
    return 1;
}

int CompareEncodingNames(const CEncodingFileEntry& a, const CEncodingFileEntry& b)
{
    if (a.name.IsNull() || b.name.IsNull()) return 0;
    return std::strcmp(a.name.Get(), b.name.Get());  // strcmp compares unsigned bytes
}

// --- CEncodingList -----------------------------------------------------------

int CEncodingList::AddFile(const char* path)
{
    CEncodingFileEntry entry;
    if (!entry.ReadHeader(path)) return 0;
    entries_.push_back(std::move(entry));
    return 1;
}

int CEncodingList::ScanProgramFolder()
{
    namespace fs = std::filesystem;
    const std::string& folder = g_ProgramFolder;
    std::vector<std::string> fileNames;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string fileName = it->path().filename().string();
        if (EndsWithEnc(fileName)) fileNames.push_back(std::move(fileName));
        ec.clear();
    }
    if (fileNames.empty()) return 0;
    // The search order of a folder is arbitrary: take the files in name order
    // so that the list is the same on every run.
    std::sort(fileNames.begin(), fileNames.end());
    for (const std::string& fileName : fileNames) {
        // What is not a file (a folder, a named pipe, a device) is passed
        // over and named, without waiting on it.
        const std::string path = folder + fileName;
        std::string head;
        IoStatus why;
        if (!ReadEncodingFile(path.c_str(), 0, head, &why)) {
            passedOver_.push_back(path + ": " + why.Message());
            continue;
        }
        AddFile(path.c_str());
    }
    SortByName();
    return 1;
}

void CEncodingList::SortByName()
{
    // Entries without a name compare equal to every other entry; they go last
    // so that the order stays a proper one.
    std::stable_sort(entries_.begin(), entries_.end(), [](const CEncodingFileEntry& a, const CEncodingFileEntry& b) {
        if (a.name.IsNull() || b.name.IsNull()) return b.name.IsNull() && !a.name.IsNull();
        return CompareEncodingNames(a, b) < 0;
    });
}

int CEncodingList::LoadById(CEncodingVector& vector, int32_t id, bool fallback) const
{
    for (const CEncodingFileEntry& entry : entries_)
        if (entry.id == id) return vector.LoadFile(entry.path.Get());
    if (fallback) {
        vector.Clear();
        vector.FillPlaceholders();
    }
    return 0;
}

const CEncodingFileEntry* CEncodingList::EntryAt(int32_t index) const
{
    return index >= 0 && index < Count() ? &entries_[static_cast<size_t>(index)] : nullptr;
}

}  // namespace morvane
