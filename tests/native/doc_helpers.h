/*
 * Gives tests a private folder, whole-file reading and writing, and the two directions of the
 * record format: ParseRecords splits bytes into tagged payloads, and DocBuilder puts records
 * together from chosen tags and values. Both work at the level of headers and lengths and do not
 * check what a payload means, so a test can build malformed documents as easily as good ones. The
 * builder's calls return the builder itself and append in call order.
 */
#pragma once
// Building and taking apart native documents in tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "native/docrecords.h"
#include "base/bytecursor.h"

namespace morvane::testing {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test programs that run at the same time out of
        // each other's folders.
        dir_ = fs::temp_directory_path() / ("morvane-doc-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string PathOf(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

inline std::vector<uint8_t> Slurp(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Spit(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// One record as found in a document.
struct Rec {
    int32_t tag = 0;
    std::vector<uint8_t> payload;
    size_t offset = 0;  // of its header
};

// The records after the file header (or from the start with headerSize 0).
// A kerning pair record carries the key and values that follow it outside
// its length; masters says how many.
inline std::vector<Rec> ParseRecords(const std::vector<uint8_t>& bytes, int32_t masters, size_t headerSize = 44)
{
    std::vector<Rec> out;
    size_t at = headerSize;
    while (at + 4 <= bytes.size()) {
        Rec r;
        r.offset = at;
        LeCursor c(bytes);
        c.Seek(at);
        uint32_t tag = c.U16();
        uint32_t length = c.U16();
        // The high bit of the tag marks a long record, whose header has two more bytes for the
        // upper half of the length. For example 0x87D1 with lengths 4 and 1 is tag 2001 with
        // 0x10004 bytes.
        if (tag & 0x8000) {
            length |= static_cast<uint32_t>(c.U16()) << 16;
            tag &= 0x7FFF;
        }
        if (c.Failed()) break;
        at = c.Offset();
        // The stored length of 4 covers just the left glyph. The key adds 4 bytes and each master
        // 2, so a pair in a two-master font has a payload of 12 bytes.
        if (tag == DOC_KERN_PAIR) length += 4 + 2 * static_cast<uint32_t>(masters);
        // A record that runs past the end stops the parsing without an error. The records before
        // it are returned, so callers should compare the tags they expect.
        if (at + length > bytes.size()) break;
        r.tag = static_cast<int32_t>(tag);
        r.payload.assign(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
        out.push_back(std::move(r));
    }
    return out;
}

inline std::vector<int32_t> Tags(const std::vector<Rec>& records)
{
    std::vector<int32_t> tags;
    for (const Rec& r : records) tags.push_back(r.tag);
    return tags;
}

// Assembles a document (or a run of records) by hand.
class DocBuilder {
public:
    DocBuilder& Header()
    {
        const uint8_t h[12] = {0x1A, 'W', 'T', 'V', '1', '0', 3, 0, 44, 0, 0, 0};
        bytes_.insert(bytes_.end(), h, h + 12);
        // 12 bytes and 32 zeros make the 44 that ParseRecords skips by default.
        bytes_.insert(bytes_.end(), 32, 0);
        return *this;
    }
    // Writes the short header with a 16-bit length, so a payload must stay below 65536 bytes.
    DocBuilder& Record(int32_t tag, const std::vector<uint8_t>& payload)
    {
        LeBuilder h;
        h.I16(tag).I16(static_cast<int32_t>(payload.size()));
        bytes_.insert(bytes_.end(), h.Vector().begin(), h.Vector().end());
        bytes_.insert(bytes_.end(), payload.begin(), payload.end());
        return *this;
    }
    DocBuilder& Record(int32_t tag, const LeBuilder& payload) { return Record(tag, payload.Vector()); }
    DocBuilder& Marker(int32_t tag) { return Record(tag, std::vector<uint8_t>{}); }
    DocBuilder& Short(int32_t tag, int32_t value) { return Record(tag, LeBuilder().I16(value)); }
    DocBuilder& Text(int32_t tag, const std::string& text) { return Record(tag, std::vector<uint8_t>(text.begin(), text.end())); }
    // Appends bytes without a header, for finished runs of records or deliberately broken ones.
    DocBuilder& Raw(const std::vector<uint8_t>& bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A kerning pair with its trailing key and values.
    DocBuilder& KernPair(int32_t left, int32_t key, std::initializer_list<int32_t> values)
    {
        LeBuilder b;
        // The length is 4 although more follows. The caller must pass one value per master, or the
        // reader takes the next header for kerning values.
        b.I16(DOC_KERN_PAIR).I16(4).I32(left).I32(key);
        for (int32_t v : values) b.I16(v);
        return Raw(b.Vector());
    }

    const std::vector<uint8_t>& Vector() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace morvane::testing
