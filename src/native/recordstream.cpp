#include "native/recordstream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "model/codepages.h"
#include "model/encoding.h"

namespace morvane {

namespace {

const uint8_t kHeaderStart[8] = {0x1A, 'W', 'T', 'V', '1', '0', 3, 0};

uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// --- Reading -----------------------------------------------------------------

CRecordInStream::CRecordInStream(const std::string& path, int32_t mode) : mode_(mode), path_(path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        failed_ = true;
        return;
    }
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size < 0 || !in) {
        failed_ = true;
        return;
    }
    data_.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(data_.data()), size)) failed_ = true;
}

CRecordInStream::CRecordInStream(const uint8_t* data, size_t size, int32_t mode)
    : data_(data, data + size), mode_(mode)
{
}

bool CRecordInStream::Take(void* out, uint32_t n)
{
    if (failed_) return false;
    if (n > Remaining()) {
        // A short read leaves the stream failed for good.
        pos_ = data_.size();
        failed_ = true;
        return false;
    }
    if (n && out) std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
}

bool CRecordInStream::ReadFileHeader()
{
    if (failed_) return false;
    pos_ = 0;
    uint8_t h[kDocHeaderSize];
    if (!Take(h, kDocHeaderSize)) return false;
    if (std::memcmp(h, kHeaderStart, 7) != 0) return false;  // byte 7 is not checked
    uint32_t first = h[8] | (h[9] << 8) | (h[10] << 16) | (static_cast<uint32_t>(h[11]) << 24);
    if (first > data_.size()) {
        failed_ = true;
        return false;
    }
    pos_ = first;
    return true;
}

bool CRecordInStream::ReadRecordHeader(int32_t& tag, uint32_t& length)
{
    tag = 0;
    length = 0;
    if (failed_) return false;
    if (Remaining() == 0) {
        metEnd_ = true;
        tag = 2;
        return true;
    }
    uint8_t h[4];
    if (!Take(h, 4)) return false;
    uint16_t t = LoadU16(h);
    length = LoadU16(h + 2);
    if (t & 0x8000) {
        uint8_t high[2];
        if (!Take(high, 2)) return false;
        length |= static_cast<uint32_t>(LoadU16(high)) << 16;
        t &= 0x7FFF;
    }
    tag = t;
    return true;
}

bool CRecordInStream::Skip(uint32_t n) { return Take(nullptr, n); }

bool CRecordInStream::ReadBytes(void* buffer, uint32_t n) { return n == 0 ? !failed_ : Take(buffer, n); }

bool CRecordInStream::ReadString(OwnedString& field, uint32_t n)
{
    FreeString(field);
    if (failed_) return false;
    if (n == 0) return true;
    if (n > Remaining()) return Take(nullptr, n);
    std::string text(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    field = DupTrimmed(text.c_str());
    return true;
}

bool CRecordInStream::FindRecord(int32_t tag, uint32_t& length)
{
    for (;;) {
        int32_t t;
        uint32_t n;
        if (!ReadRecordHeader(t, n)) return false;
        if (metEnd_) return false;
        if (!Skip(n)) return false;
        if (t == tag) {
            length = n;
            return true;
        }
    }
}

bool CRecordInStream::ReadPayload(uint32_t n)
{
    if (failed_) return false;
    if (n > Remaining()) return Take(nullptr, n);
    payload_.AttachReadOnly(data_.data() + pos_, static_cast<int32_t>(n));
    pos_ += n;
    return true;
}

// --- Writing -----------------------------------------------------------------

CRecordOutStream::CRecordOutStream(const std::string& path, int32_t mode) : mode_(mode), path_(path)
{
    blob_.SetGrowable(true);
    blob_.Allocate(30000);
    std::string templ = path + ".XXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        failed_ = true;
        return;
    }
    tempPath_ = name.data();
    // The new document gets the old one's permissions, or the usual ones.
    struct stat old;
    if (stat(path.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    file_ = fdopen(fd, "wb");
    if (!file_) {
        close(fd);
        std::remove(tempPath_.c_str());
        tempPath_.clear();
        failed_ = true;
    }
}

CRecordOutStream::CRecordOutStream(std::vector<uint8_t>* sink, int32_t mode) : sink_(sink), mode_(mode)
{
    blob_.SetGrowable(true);
    blob_.Allocate(30000);
    file_ = sink ? open_memstream(&memory_, &memorySize_) : nullptr;
    if (!file_) failed_ = true;
}

CRecordOutStream::~CRecordOutStream()
{
    if (file_) std::fclose(file_);
    std::free(memory_);
    if (!committed_ && !tempPath_.empty()) std::remove(tempPath_.c_str());
}

bool CRecordOutStream::WriteBytes(const void* data, uint32_t n)
{
    if (failed_ || !file_) return false;
    if (n == 0) return true;
    if (std::fwrite(data, 1, n, file_) != n) failed_ = true;
    return !failed_;
}

bool CRecordOutStream::WriteFileHeader()
{
    uint8_t h[kDocHeaderSize] = {};
    std::memcpy(h, kHeaderStart, 8);
    h[8] = kDocHeaderSize;
    return WriteBytes(h, kDocHeaderSize);
}

bool CRecordOutStream::WriteRecordHeader(int32_t tag, uint32_t length)
{
    uint16_t t = static_cast<uint16_t>(tag & 0x7FFF);
    if (length <= 0xFFFF) {
        uint8_t h[4] = {static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(length),
                        static_cast<uint8_t>(length >> 8)};
        return WriteBytes(h, 4);
    }
    t |= 0x8000;
    uint8_t h[6] = {static_cast<uint8_t>(t),           static_cast<uint8_t>(t >> 8),
                    static_cast<uint8_t>(length),      static_cast<uint8_t>(length >> 8),
                    static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    return WriteBytes(h, 6);
}

bool CRecordOutStream::WriteRecord(int32_t tag, const void* data, uint32_t n)
{
    return WriteRecordHeader(tag, n) && WriteBytes(data, n);
}

bool CRecordOutStream::WriteStringRecord(int32_t tag, const char* text)
{
    return WriteRecord(tag, text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

bool CRecordOutStream::WriteShortRecord(int32_t tag, int32_t value)
{
    uint8_t v[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return WriteRecord(tag, v, 2);
}

bool CRecordOutStream::WriteBlobRecord(int32_t tag)
{
    bool ok = WriteRecord(tag, blob_.Data(), static_cast<uint32_t>(blob_.Tell()));
    blob_.Rewind();
    return ok;
}

bool CRecordOutStream::Commit()
{
    if (failed_ || !file_ || committed_) return false;
    if (sink_) {
        if (std::fflush(file_) != 0) {
            failed_ = true;
            return false;
        }
        sink_->assign(memory_, memory_ + memorySize_);
        committed_ = true;
        return true;
    }
    bool ok = std::fflush(file_) == 0 && !std::ferror(file_) && fsync(fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok || std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        failed_ = true;
        return false;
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
    return encodingFileCount == g_EncodingFiles.Count() && codePageEntryCount == GetCodePageEntryCount();
}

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

void DocSettingsRecord::Read(CByteStream& stream)
{
    while (!stream.AtEnd()) {
        switch (stream.GetByte()) {
        case 1: flags = static_cast<uint16_t>(stream.GetNumber()); break;
        case 2: codePageEntryCount = stream.GetNumber(); break;
        case 3: encodingFileCount = stream.GetNumber(); break;
        case 4: value = stream.GetNumber(); break;
        default: return;
        }
    }
}

}  // namespace morvane
