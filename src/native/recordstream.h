#pragma once
// The frame of the native font document (.gsd): a 44-byte file header, then
// tagged records. A record header is u16 tag, u16 length; a payload of 0x10000
// bytes or more uses the long form u16 (tag | 0x8000), u32 length. All values
// are little-endian.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/bytecursor.h"
#include "base/safesave.h"
#include "base/status.h"
#include "model/bytestream.h"
#include "model/ownedstring.h"

namespace morvane {

constexpr int32_t kDocHeaderSize = 44;

// Reads a document held in memory (the whole file is read when it is opened).
// Every byte goes through one checked cursor: a read past the end of the data
// fails the stream for good. A failure keeps its reason and where it was
// found in Status() (the record whose header was read last, and the offset
// of that header).
class CRecordInStream {
public:
    // Opens the file for reading; Failed() tells whether that worked.
    explicit CRecordInStream(const std::string& path);
    // Reads a document already in memory (a copy is kept).
    CRecordInStream(const uint8_t* data, size_t size);
    virtual ~CRecordInStream() = default;

    CRecordInStream(const CRecordInStream&) = delete;
    CRecordInStream& operator=(const CRecordInStream&) = delete;

    bool Failed() const { return !status_.Ok(); }
    // Why reading failed, and where; Ok() while it has not.
    const IoStatus& Status() const { return status_; }
    // True once a header was asked for at the end of the data.
    bool MetEndOfFile() const { return metEnd_; }
    const std::string& Path() const { return path_; }

    bool ReadFileHeader();
    // At the end of the data this reports tag 2 and length 0 and succeeds;
    // MetEndOfFile() then tells the two apart.
    bool ReadRecordHeader(int32_t& tag, uint32_t& length);
    bool Skip(uint32_t n);
    bool ReadBytes(void* buffer, uint32_t n);
    bool ReadString(OwnedString& field, uint32_t n);
    bool FindRecord(int32_t tag, uint32_t& length);
    // Reads n payload bytes: Record() is a cursor over them, and Payload()
    // a stream over them, both at their start.
    bool ReadPayload(uint32_t n);
    LeCursor& Record() { return record_; }
    CByteStream& Payload() { return payload_; }

    // Bytes left after the read position, and of the whole document.
    uint64_t Remaining() const { return in_.Remaining(); }
    size_t Size() const { return data_.size(); }

    // The record whose header was read last: its tag and where its header
    // starts.
    int32_t RecordTag() const { return recordTag_; }
    size_t RecordOffset() const { return recordOffset_; }

    // Fails the stream with a reason about the current record ("35 bytes,
    // expected 36"); the first reason given is the one kept. Returns false.
    bool Refuse(const std::string& why, IoOutcome outcome = IoOutcome::BadValue);
    // Refuses the current record unless its length is the expected one.
    bool ExpectLength(uint32_t length, uint32_t expected);
    // Refuses the current record when a count it gives exceeds the most its
    // array holds.
    bool ExpectCount(uint64_t count, uint64_t most);
    // Refuses the current record when the last payload ended inside a value
    // (Record() or Payload() read past its end).
    bool PayloadReadWhole();
    // Fails the stream with a reason that concerns no single record.
    bool RefuseAt(const std::string& why, int64_t offset, IoOutcome outcome = IoOutcome::BadValue);

private:
    bool Take(uint32_t n, std::span<const uint8_t>* out);

    std::vector<uint8_t> data_;
    LeCursor in_;
    LeCursor record_;
    IoStatus status_;
    bool metEnd_ = false;
    int32_t recordTag_ = -1;
    size_t recordOffset_ = 0;
    std::string path_;
    CByteStream payload_;
};

// Writes a document. It is written through CSafeFile (a temporary file
// beside the target) and only Commit() puts it in place, so a failed save
// never destroys the previous document.
class CRecordOutStream {
public:
    explicit CRecordOutStream(const std::string& path);
    // Writes into memory: Commit() puts the bytes into sink (replacing what
    // it held). Path() is empty.
    explicit CRecordOutStream(std::vector<uint8_t>* sink);
    virtual ~CRecordOutStream() = default;

    CRecordOutStream(const CRecordOutStream&) = delete;
    CRecordOutStream& operator=(const CRecordOutStream&) = delete;

    bool Failed() const { return !status_.Ok(); }
    // Why writing failed; Ok() while it has not.
    const IoStatus& Status() const { return status_; }
    const std::string& Path() const { return path_; }

    bool WriteFileHeader();
    bool WriteRecordHeader(int32_t tag, uint32_t length);
    bool WriteBytes(const void* data, uint32_t n);
    bool WriteRecord(int32_t tag, const void* data, uint32_t n);
    bool WriteRecord(int32_t tag, const LeBuilder& payload);
    bool WriteStringRecord(int32_t tag, const char* text);
    bool WriteShortRecord(int32_t tag, int32_t value);
    // Writes the blob stream's bytes as one record, then rewinds it.
    bool WriteBlobRecord(int32_t tag);
    CByteStream& Blob() { return blob_; }

    // Puts the document in place; false (and the target untouched) when
    // anything failed. Commits once.
    bool Commit();
    // Fails the stream with a reason (a font no document can hold); the
    // first failure is the one kept. Returns false.
    bool Refuse(const std::string& why, IoOutcome outcome = IoOutcome::BadValue);
    // Stops the stream as the progress callback asked (Status() then
    // IsCancelled()). Returns false.
    bool Cancel();

private:
    CSafeFile file_;
    // Memory output: the bytes, and where Commit() puts them.
    std::vector<uint8_t>* sink_ = nullptr;
    std::vector<uint8_t> memory_;
    IoStatus status_;
    bool committed_ = false;
    std::string path_;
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
    // False when a value is cut short by the end of the data.
    bool Read(CByteStream& stream);
};

}  // namespace morvane
