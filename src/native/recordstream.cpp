/*
 * Reads and writes a document as a header followed by tagged, length-prefixed records. When
 * reading, the whole document sits in one buffer, and ReadFileHeader, ReadRecordHeader and the
 * payload readers move one cursor forward through it. When writing, all output goes through
 * WriteBytes, which feeds either a memory buffer or the file until Commit. Both streams keep their
 * first failure in status_ and answer false from then on, so a caller can chain calls and look at
 * the status once. The settings record is a small tagged list of its own inside a byte stream.
 */
#include "native/recordstream.h"

#include <algorithm>
#include <cstring>

#include "model/codepages.h"
#include "model/encoding.h"

namespace morvane {

namespace {

const uint8_t kHeaderStart[8] = {0x1A, 'W', 'T', 'V', '1', '0', 3, 0};

std::string RecordName(int32_t tag) { return "record " + std::to_string(tag); }

}  // namespace

// --- Reading -----------------------------------------------------------------

CRecordInStream::CRecordInStream(const std::string& path) : path_(path)
{
    status_ = ReadWholeFile(path, data_);
    // in_ was built before the data was loaded, so it is set again over the filled buffer.
    in_ = LeCursor(data_);
}

// data_ is declared before in_ in the class, so the copy exists by the time the cursor is built
// over it.
CRecordInStream::CRecordInStream(const uint8_t* data, size_t size) : data_(data, data + size), in_(data_) {}

bool CRecordInStream::RefuseAt(const std::string& why, int64_t offset, IoOutcome outcome)
{
    if (status_.Ok()) status_ = IoStatus::Failure(outcome, why, offset);
    return false;
}

bool CRecordInStream::Refuse(const std::string& why, IoOutcome outcome)
{
    // A negative tag means no record header has been read yet, so the reason gets an offset but no
    // record name.
    if (recordTag_ < 0) return RefuseAt(why, static_cast<int64_t>(recordOffset_), outcome);
    if (status_.Ok())
        status_ = IoStatus::Failure(outcome, why, static_cast<int64_t>(recordOffset_)).At(RecordName(recordTag_));
    return false;
}

bool CRecordInStream::ExpectLength(uint32_t length, uint32_t expected)
{
    // A matching length still answers false on a stream that failed earlier, so the result alone
    // tells whether to go on.
    if (length == expected) return !Failed();
    return Refuse(std::to_string(length) + " bytes, expected " + std::to_string(expected));
}

bool CRecordInStream::ExpectCount(uint64_t count, uint64_t most)
{
    if (count <= most) return !Failed();
    return Refuse("a count of " + std::to_string(count) + ", at most " + std::to_string(most), IoOutcome::TooMany);
}

// An overread of record_ or payload_ reaches the stream's own status only here, so call this after
// taking the values and before relying on them. Bytes left unread are accepted.
bool CRecordInStream::PayloadReadWhole()
{
    if (!record_.Failed() && !payload_.Overran()) return !Failed();
    return Refuse("a value runs past the end of the record", IoOutcome::Truncated);
}

bool CRecordInStream::Take(uint32_t n, std::span<const uint8_t>* out)
{
    if (Failed()) return false;
    const std::span<const uint8_t> bytes = in_.Bytes(n);
    // A short read leaves the stream failed for good.
    if (in_.Failed()) return Refuse("the document ends inside this record", IoOutcome::Truncated);
    if (out) *out = bytes;
    return true;
}

bool CRecordInStream::ReadFileHeader()
{
    if (Failed()) return false;
    in_.Seek(0);
    recordTag_ = -1;
    recordOffset_ = 0;
    LeCursor h = in_.Take(kDocHeaderSize);
    if (in_.Failed()) return RefuseAt("the file is too short for a document", 0, IoOutcome::Truncated);
    // Byte 7 is not checked.
    const std::span<const uint8_t> start = h.Bytes(7);
    if (!std::equal(start.begin(), start.end(), kHeaderStart))
        return RefuseAt("not a font document", 0, IoOutcome::NotAFont);
    // Seven bytes have been read, so this steps over byte 7 to the u32 at offset 8, the start of
    // the first record. WriteFileHeader stores 44 there.
    h.Seek(8);
    const uint32_t first = h.U32();
    if (first > data_.size() || !in_.Seek(first))
        return RefuseAt("the first record lies beyond the end of the file", 8, IoOutcome::Truncated);
    return true;
}

bool CRecordInStream::ReadRecordHeader(int32_t& tag, uint32_t& length)
{
    tag = 0;
    length = 0;
    if (Failed()) return false;
    // Only a cursor exactly at the end counts as the end of the document; a single stray byte goes
    // on to the reads below and fails as a cut-off header. recordTag_ keeps the previous record
    // here.
    if (in_.AtEnd()) {
        metEnd_ = true;
        tag = 2;
        return true;
    }
    // Taken before the reads, so that a failure points at the start of the header.
    const size_t at = in_.Offset();
    uint16_t t = in_.U16();
    length = in_.U16();
    if (t & 0x8000) {
        // The u32 length of the long form is read as two halves, low one first: 0x12345 is stored
        // as 45 23 01 00, so length is 0x2345 and then gains 0x0001 << 16.
        length |= static_cast<uint32_t>(in_.U16()) << 16;
        t &= 0x7FFF;
    }
    if (in_.Failed()) {
        length = 0;
        return RefuseAt("the document ends inside a record header", static_cast<int64_t>(at), IoOutcome::Truncated);
    }
    // Set only once the header is complete, so later reasons never name a record whose header was
    // cut short.
    recordTag_ = t;
    recordOffset_ = at;
    tag = t;
    return true;
}

bool CRecordInStream::Skip(uint32_t n) { return Take(n, nullptr); }

bool CRecordInStream::ReadBytes(void* buffer, uint32_t n)
{
    std::span<const uint8_t> bytes;
    if (!Take(n, &bytes)) return false;
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (n) std::memcpy(buffer, bytes.data(), n);
    return true;
}

bool CRecordInStream::ReadString(OwnedString& field, uint32_t n)
{
    // The old text goes first, so a failed read or a zero length does not leave it in the field.
    FreeString(field);
    std::span<const uint8_t> bytes;
    if (!Take(n, &bytes)) return false;
    if (n == 0) return true;
    // The payload has no terminator, so it is copied into a string that adds one. A zero byte
    // inside the payload ends the text there.
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    field = DupTrimmed(text.c_str());
    return true;
}

bool CRecordInStream::FindRecord(int32_t tag, uint32_t& length)
{
    for (;;) {
        int32_t t;
        uint32_t n;
        if (!ReadRecordHeader(t, n)) return false;
        // Must come before the tag comparison: the end of the data reports tag 2, which would pass
        // for a match when record 2 is sought.
        if (metEnd_)
            return RefuseAt("the document has no " + RecordName(tag), static_cast<int64_t>(data_.size()),
                            IoOutcome::Truncated);
        // The payload is passed over before the tag is compared, so on success the cursor stands
        // behind the record found, and a match with a cut-off payload fails.
        if (!Skip(n)) return false;
        if (t == tag) {
            length = n;
            return true;
        }
    }
}

bool CRecordInStream::ReadPayload(uint32_t n)
{
    std::span<const uint8_t> bytes;
    if (!Take(n, &bytes)) return false;
    // Both readers start over the same bytes and advance separately. If Take fails, they keep the
    // previous payload.
    record_ = LeCursor(bytes);
    payload_.AttachReadOnly(bytes.data(), static_cast<int32_t>(n));
    return true;
}

// --- Writing -----------------------------------------------------------------

CRecordOutStream::CRecordOutStream(const std::string& path) : path_(path)
{
    blob_.SetGrowable(true);
    blob_.Allocate(30000);
    status_ = file_.Open(path);
}

CRecordOutStream::CRecordOutStream(std::vector<uint8_t>* sink) : sink_(sink)
{
    blob_.SetGrowable(true);
    blob_.Allocate(30000);
    // Failing at once keeps WriteBytes from taking the null sink_ as a sign to write to file_,
    // which this constructor does not open.
    if (!sink) status_ = IoStatus::Failure(IoOutcome::Missing, "no place to write to");
}

bool CRecordOutStream::Refuse(const std::string& why, IoOutcome outcome)
{
    if (status_.Ok()) status_ = IoStatus::Failure(outcome, why);
    file_.Abort();
    return false;
}

bool CRecordOutStream::Cancel()
{
    // An earlier failure is kept, so the status reads as cancelled only if nothing had gone wrong
    // before.
    if (status_.Ok()) status_ = IoStatus::Cancelled();
    file_.Abort();
    return false;
}

bool CRecordOutStream::WriteBytes(const void* data, uint32_t n)
{
    if (Failed() || committed_) return false;
    // Lets an empty record pass a null data pointer; its header alone is the record.
    if (n == 0) return true;
    if (sink_) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        memory_.insert(memory_.end(), p, p + n);
        return true;
    }
    if (!file_.Write(data, n)) status_ = file_.Status();
    return !Failed();
}

bool CRecordOutStream::WriteFileHeader()
{
    LeBuilder h;
    h.Bytes(kHeaderStart, sizeof kHeaderStart).U32(kDocHeaderSize);
    // The start bytes and the offset take 8 + 4 = 12 bytes, so 32 zeros fill up the 44.
    h.Zeros(kDocHeaderSize - h.Size());
    return WriteBytes(h.Data(), static_cast<uint32_t>(h.Size()));
}

bool CRecordOutStream::WriteRecordHeader(int32_t tag, uint32_t length)
{
    // Bit 15 marks the long form, so the tag itself has 15 bits. A length of 0xFFFF still takes
    // the short form; 0x10000 is the first to take the long one.
    const uint16_t t = static_cast<uint16_t>(tag & 0x7FFF);
    LeBuilder h;
    if (length <= 0xFFFF)
        h.U16(t).U16(static_cast<uint16_t>(length));
    else
        h.U16(static_cast<uint16_t>(t | 0x8000)).U32(length);
    return WriteBytes(h.Data(), static_cast<uint32_t>(h.Size()));
}

bool CRecordOutStream::WriteRecord(int32_t tag, const void* data, uint32_t n)
{
    return WriteRecordHeader(tag, n) && WriteBytes(data, n);
}

bool CRecordOutStream::WriteRecord(int32_t tag, const LeBuilder& payload)
{
    return WriteRecord(tag, payload.Data(), static_cast<uint32_t>(payload.Size()));
}

bool CRecordOutStream::WriteStringRecord(int32_t tag, const char* text)
{
    // The terminator is not written, and null text gives a record of length 0, just as "" does.
    return WriteRecord(tag, text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

bool CRecordOutStream::WriteShortRecord(int32_t tag, int32_t value)
{
    // Keeps the low 16 bits: -1 is stored as 0xFFFF.
    return WriteRecord(tag, LeBuilder().U16(static_cast<uint16_t>(value)));
}

bool CRecordOutStream::WriteBlobRecord(int32_t tag)
{
    // The length is the stream's position, so fill the blob from its start and leave the position
    // at the end. It is rewound even after a failure, ready for the next record.
    const bool ok = WriteRecord(tag, blob_.Data(), static_cast<uint32_t>(blob_.Tell()));
    blob_.Rewind();
    return ok;
}

bool CRecordOutStream::Commit()
{
    if (Failed() || committed_) return false;
    if (sink_) {
        *sink_ = std::move(memory_);
        // A moved-from vector has no specified content, so it is emptied explicitly.
        memory_.clear();
    } else {
        status_ = file_.Commit();
        if (Failed()) return false;
    }
    committed_ = true;
    return true;
}

// --- Settings record -----------------------------------------------------------

DocSettingsRecord DocSettingsRecord::FromEnvironment(int32_t value)
{
    DocSettingsRecord r;
    r.codePageEntryCount = GetCodePageEntryCount();
    r.encodingFileCount = g_EncodingFiles.Count();
    r.value = value;
    return r;
}

bool DocSettingsRecord::MatchesEnvironment() const
{
    // flags and value take no part in the comparison.
    return encodingFileCount == g_EncodingFiles.Count() && codePageEntryCount == GetCodePageEntryCount();
}

// Each value follows its tag byte, and a tag of 0 closes the list; Read stops there because 0 lies
// outside 1 to 4.
void DocSettingsRecord::Write(CByteStream& stream) const
{
    stream.PutByte(1);
    stream.PutNumber(flags);
    stream.PutByte(2);
    stream.PutNumber(codePageEntryCount);
    stream.PutByte(3);
    stream.PutNumber(encodingFileCount);
    stream.PutByte(4);
    stream.PutNumber(value);
    stream.PutByte(0);
}

// Values may come in any order, a repeated tag overwrites the earlier value, and a field whose tag
// is absent keeps what it held. Data that ends right before a tag also counts as complete.
bool DocSettingsRecord::Read(CByteStream& stream)
{
    while (!stream.AtEnd()) {
        int32_t v = 0;
        const uint8_t tag = stream.GetByte();
        if (tag < 1 || tag > 4) return true;  // an unknown tag ends the values
        if (!stream.TryGetNumber(v)) return false;
        switch (tag) {
            case 1: flags = static_cast<uint16_t>(v); break;
            case 2: codePageEntryCount = v; break;
            case 3: encodingFileCount = v; break;
            default: value = v; break;
        }
    }
    return true;
}

}  // namespace morvane
