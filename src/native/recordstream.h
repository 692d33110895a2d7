#pragma once
// The frame of the native font document (.gsd): a 44-byte file header, then
// tagged records. A record header is u16 tag, u16 length; a payload of 0x10000
// bytes or more uses the long form u16 (tag | 0x8000), u32 length. All values
// are little-endian.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "model/bytestream.h"
#include "model/ownedstring.h"

namespace morvane {

constexpr int32_t kDocHeaderSize = 44;

// Reads a document held in memory (the whole file is read when it is opened).
class CRecordInStream {
public:
    // Opens the file for reading; Failed() tells whether that worked.
    CRecordInStream(const std::string& path, int32_t mode);
    // Reads a document already in memory (a copy is kept).
    CRecordInStream(const uint8_t* data, size_t size, int32_t mode);
    virtual ~CRecordInStream() = default;

    CRecordInStream(const CRecordInStream&) = delete;
    CRecordInStream& operator=(const CRecordInStream&) = delete;

    bool Failed() const { return failed_; }
    // True once a header was asked for at the end of the data.
    bool MetEndOfFile() const { return metEnd_; }
    const std::string& Path() const { return path_; }
    int32_t Mode() const { return mode_; }

    bool ReadFileHeader();
    // At the end of the data this reports tag 2 and length 0 and succeeds;
    // MetEndOfFile() then tells the two apart.
    bool ReadRecordHeader(int32_t& tag, uint32_t& length);
    bool Skip(uint32_t n);
    bool ReadBytes(void* buffer, uint32_t n);
    bool ReadString(OwnedString& field, uint32_t n);
    bool FindRecord(int32_t tag, uint32_t& length);
    // Reads n payload bytes into the payload stream, rewound at their start.
    bool ReadPayload(uint32_t n);
    CByteStream& Payload() { return payload_; }

    // Bytes left after the read position.
    uint64_t Remaining() const { return data_.size() - pos_; }

private:
    bool Take(void* out, uint32_t n);

    std::vector<uint8_t> data_;
    size_t pos_ = 0;
    bool failed_ = false;
    bool metEnd_ = false;
    int32_t mode_ = 0;
    std::string path_;
    CByteStream payload_;
};

// Writes a document. It is written to a temporary file beside the target and
// only Commit() puts it in place, so a failed save never destroys the
// previous document.
class CRecordOutStream {
public:
    CRecordOutStream(const std::string& path, int32_t mode);
    // Writes into memory: Commit() puts the bytes into sink (replacing what
    // it held). Path() is empty.
    CRecordOutStream(std::vector<uint8_t>* sink, int32_t mode);
    virtual ~CRecordOutStream();

    CRecordOutStream(const CRecordOutStream&) = delete;
    CRecordOutStream& operator=(const CRecordOutStream&) = delete;

    bool Failed() const { return failed_; }
    const std::string& Path() const { return path_; }
    int32_t Mode() const { return mode_; }
    bool GlyphsAsRecords() const { return glyphsAsRecords_; }

    bool WriteFileHeader();
    bool WriteRecordHeader(int32_t tag, uint32_t length);
    bool WriteBytes(const void* data, uint32_t n);
    bool WriteRecord(int32_t tag, const void* data, uint32_t n);
    bool WriteStringRecord(int32_t tag, const char* text);
    bool WriteShortRecord(int32_t tag, int32_t value);
    // Writes the blob stream's bytes as one record, then rewinds it.
    bool WriteBlobRecord(int32_t tag);
    CByteStream& Blob() { return blob_; }

    // Flushes, closes and renames the temporary file over the target; false
    // (and the target untouched) when anything failed.
    bool Commit();

private:
    std::FILE* file_ = nullptr;
    // Memory output: the stream's buffer, and where Commit() puts it.
    std::vector<uint8_t>* sink_ = nullptr;
    char* memory_ = nullptr;
    size_t memorySize_ = 0;
    bool failed_ = false;
    bool committed_ = false;
    int32_t mode_ = 0;
    bool glyphsAsRecords_ = true;
    std::string path_;
    std::string tempPath_;
    CByteStream blob_;
};

// The settings record that closes every document.
struct DocSettingsRecord {
    uint16_t flags = 0;
    int32_t codePageEntryCount = 0;
    int32_t encodingFileCount = 0;
    int32_t value = -1;

    // Flags 0, the counts of the current global lists, and the value.
    static DocSettingsRecord FromEnvironment(int32_t value);
    // True when the stored counts equal those of the current global lists.
    bool MatchesEnvironment() const;

    void Write(CByteStream& stream) const;
    void Read(CByteStream& stream);
};

}  // namespace morvane
