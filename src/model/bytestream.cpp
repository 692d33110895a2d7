/*
 * Reads and writes bytes, blocks and variable-length integers through one cursor over a block that
 * is either owned or lent by the caller. Puts on a growable stream go through EnsureRoom first,
 * while a fixed stream drops a put that doesn't fit, whole and without a report. Reads don't
 * throw: they note running out of data in overran_, which Seek and Rewind leave set. Allocate and
 * both attach calls free the previous block and start again at offset 0.
 */
#include "model/bytestream.h"

#include <cstdlib>
#include <cstring>

#include "model/errors.h"

namespace morvane {

CByteStream::CByteStream(int32_t n)
{
    Allocate(n);
}

CByteStream::~CByteStream() { Free(); }

CByteStream::CByteStream(CByteStream&& o) noexcept { MoveFrom(o); }

CByteStream& CByteStream::operator=(CByteStream&& o) noexcept
{
    if (this != &o) {
        Free();
        MoveFrom(o);
    }
    return *this;
}

// Doesn't release a block held here, so the caller must have freed it, as the assignment does, or
// be a new object. The source ends up without a block but keeps its growable flag.
void CByteStream::MoveFrom(CByteStream& o) noexcept
{
    start_ = o.start_;
    cursor_ = o.cursor_;
    capacity_ = o.capacity_;
    growable_ = o.growable_;
    owned_ = o.owned_;
    readOnly_ = o.readOnly_;
    overran_ = o.overran_;
    o.overran_ = false;
    o.start_ = nullptr;
    o.cursor_ = 0;
    o.capacity_ = 0;
    o.owned_ = false;
    o.readOnly_ = false;
}

void CByteStream::Grow(int64_t newCapacity)
{
    if (newCapacity > 0x7FFFFFFF) ThrowGeomError(GEOM_ERR_NO_MEMORY);
    uint8_t* p;
    if (owned_) {
        // When realloc fails the old block stays valid and start_ still points to it, so the
        // stream is intact when the error is thrown.
        p = static_cast<uint8_t*>(std::realloc(start_, static_cast<size_t>(newCapacity)));
        if (!p) ThrowGeomError(GEOM_ERR_NO_MEMORY);
    } else {
        p = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(newCapacity)));
        if (!p) ThrowGeomError(GEOM_ERR_NO_MEMORY);
        if (start_ && capacity_ > 0) std::memcpy(p, start_, static_cast<size_t>(capacity_));
    }
    start_ = p;
    capacity_ = static_cast<int32_t>(newCapacity);
    owned_ = true;
    readOnly_ = false;
}

void CByteStream::EnsureRoom(int32_t n)
{
    if (n < 0) n = 0;
    int64_t need = static_cast<int64_t>(cursor_) + n;
    // Reaching the capacity exactly also grows: with capacity 100, cursor 90 and n = 10, need is
    // 100 and the new block has 612 bytes.
    if (need >= capacity_ || !start_ || readOnly_) Grow(need + 512);
}

// Works on fixed streams too, since EnsureRoom doesn't look at the growable flag. A total below
// the cursor counts as no extra room.
void CByteStream::ReserveTotal(int32_t total) { EnsureRoom(total - cursor_); }

uint8_t* CByteStream::Allocate(int32_t n)
{
    Free();
    if (n < 0) n = 0;
    // At least one byte is requested because calloc may return null for zero bytes, which would
    // look like a failure here. The capacity still stays 0.
    start_ = static_cast<uint8_t*>(std::calloc(n > 0 ? static_cast<size_t>(n) : 1, 1));
    if (!start_) {
        capacity_ = 0;
        ThrowGeomError(GEOM_ERR_NO_MEMORY);
    }
    owned_ = true;
    readOnly_ = false;
    overran_ = false;
    capacity_ = n;
    cursor_ = 0;
    return start_;
}

void CByteStream::Attach(uint8_t* block, int32_t size)
{
    Free();
    start_ = block;
    capacity_ = block && size > 0 ? size : 0;
    cursor_ = 0;
    owned_ = false;
    readOnly_ = false;
    overran_ = false;
}

void CByteStream::AttachReadOnly(const uint8_t* block, int32_t size)
{
    Attach(const_cast<uint8_t*>(block), size);
    // Must follow Attach, which clears the flag. On a fixed stream it makes the puts return
    // without writing.
    readOnly_ = true;
}

void CByteStream::Free()
{
    if (owned_) std::free(start_);
    start_ = nullptr;
    cursor_ = 0;
    capacity_ = 0;  // a stream without a block has nothing to read or write
    owned_ = false;
    readOnly_ = false;
    overran_ = false;
}

void CByteStream::PutByte(uint8_t b)
{
    if (growable_) {
        EnsureRoom(1);
    } else if (cursor_ >= capacity_ || readOnly_) {
        return;
    }
    start_[cursor_++] = b;
}

void CByteStream::PutBlock(const void* bytes, int32_t n)
{
    if (n <= 0) return;
    if (growable_) {
        EnsureRoom(n);
    } else if (capacity_ - cursor_ < n || readOnly_) {
        return;
    }
    std::memmove(start_ + cursor_, bytes, static_cast<size_t>(n));
    cursor_ += n;
}

int32_t CByteStream::NumberLength(int32_t v)
{
    // Widened before negating, because the lowest int32 has no positive counterpart in 32 bits.
    int64_t m = v < 0 ? -static_cast<int64_t>(v) : v;
    if (m <= 107) return 1;
    if (m <= 1131) return 2;
    return 5;
}

// The number is built in a local buffer and put as one block, so a full fixed stream drops it
// whole rather than keeping a cut-off code.
void CByteStream::PutNumber(int32_t v)
{
    uint8_t buf[5];
    int32_t len = NumberLength(v);
    if (len == 1) {
        // Maps -107..107 to bytes 32..246, which leaves 0..31 free for tags.
        buf[0] = static_cast<uint8_t>(v + 139);
    } else if (len == 2) {
        // Covers magnitudes 108 to 1131. For 1000, m is 892, giving bytes 250 and 124; for -500, m
        // is 392, giving 252 and 136.
        int32_t m = v < 0 ? -v - 108 : v - 108;
        buf[0] = static_cast<uint8_t>((m >> 8) + (v < 0 ? 251 : 247));
        buf[1] = static_cast<uint8_t>(m & 0xFF);
    } else {
        uint32_t u = static_cast<uint32_t>(v);
        // The marker 255 is followed by the value's four bytes, highest first, in two's
        // complement.
        buf[0] = 255;
        buf[1] = static_cast<uint8_t>(u >> 24);
        buf[2] = static_cast<uint8_t>(u >> 16);
        buf[3] = static_cast<uint8_t>(u >> 8);
        buf[4] = static_cast<uint8_t>(u);
    }
    PutBlock(buf, len);
}

uint8_t CByteStream::GetByte()
{
    if (cursor_ >= capacity_) {
        overran_ = true;
        return 0;
    }
    return start_[cursor_++];
}

bool CByteStream::TryGetNumber(int32_t& out)
{
    out = 0;
    if (cursor_ >= capacity_) {
        overran_ = true;
        return false;
    }
    int32_t left = capacity_ - cursor_;
    uint8_t b0 = start_[cursor_];
    if (b0 < 247) {
        cursor_ += 1;
        // A tag comes back as its own value, so the result alone can't tell tag 5 from the number
        // 5, which is stored as byte 144.
        out = b0 < 32 ? b0 : b0 - 139;
        return true;
    }
    if (b0 < 255) {
        if (left < 2) {
            // Moving to the end lets a loop that runs until AtEnd() finish on a cut-off number.
            cursor_ = capacity_;
            overran_ = true;
            return false;
        }
        int32_t b1 = start_[cursor_ + 1];
        cursor_ += 2;
        // Undoes the two-byte form: 250 and 124 give 3 * 256 + 124 + 108 = 1000.
        out = b0 < 251 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
        return true;
    }
    if (left < 5) {
        cursor_ = capacity_;
        overran_ = true;
        return false;
    }
    const uint8_t* p = start_ + cursor_ + 1;
    uint32_t u = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                 (static_cast<uint32_t>(p[2]) << 8) | p[3];
    cursor_ += 5;
    out = static_cast<int32_t>(u);
    return true;
}

int32_t CByteStream::GetNumber()
{
    // Needs no start value, as TryGetNumber sets its result to 0 before anything can fail.
    int32_t v;
    TryGetNumber(v);
    return v;
}

// Unlike a cut-off number, a block that is too long leaves the cursor where it was. A negative n
// fails without setting overran_.
bool CByteStream::GetBlock(void* out, int32_t n)
{
    if (n < 0) return false;
    if (capacity_ - cursor_ < n) {
        overran_ = true;
        return false;
    }
    if (n > 0) std::memcpy(out, start_ + cursor_, static_cast<size_t>(n));
    cursor_ += n;
    return true;
}

bool CByteStream::Seek(int32_t offset)
{
    // The offset just past the last byte is allowed. A refused offset leaves the cursor alone and
    // isn't counted as an overrun.
    if (offset < 0 || offset > capacity_) return false;
    cursor_ = offset;
    return true;
}

}  // namespace morvane
