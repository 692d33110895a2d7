#pragma once
// CByteStream: an in-memory byte buffer with a cursor, under every binary blob
// the program serialises. Numbers use the Type 1 charstring integer coding;
// bytes 0..31 never start a number, so record formats use them as tags, and a
// tag read as a number comes back unchanged.

#include <cstdint>

namespace morvane {

class CByteStream {
public:
    // An empty fixed stream with no block.
    CByteStream() = default;
    // A fixed stream over a new block of n bytes.
    explicit CByteStream(int32_t n);
    ~CByteStream();

    CByteStream(const CByteStream&) = delete;
    CByteStream& operator=(const CByteStream&) = delete;
    CByteStream(CByteStream&& o) noexcept;
    CByteStream& operator=(CByteStream&& o) noexcept;

    // Growable streams enlarge their block as puts need it; fixed streams drop
    // puts that do not fit.
    void SetGrowable(bool growable) { growable_ = growable; }
    bool IsGrowable() const { return growable_; }

    // When used + n reaches the capacity, the block grows to used + n + 512
    // bytes; the cursor keeps its offset. Throws GeomError on exhaustion.
    void EnsureRoom(int32_t n);
    // Makes the block hold more than total bytes.
    void ReserveTotal(int32_t total);
    // A new block of n bytes (contents zeroed); cursor at its start.
    uint8_t* Allocate(int32_t n);
    // Uses the caller's block, which stays the caller's: the stream reads and
    // writes it in place and never frees it (growth moves to a block of its own).
    void Attach(uint8_t* block, int32_t size);
    // Reads a block of the caller's that must not be written.
    void AttachReadOnly(const uint8_t* block, int32_t size);
    // Releases the block; the growable flag stays as it was.
    void Free();

    void PutByte(uint8_t b);
    void PutBlock(const void* bytes, int32_t n);
    void PutNumber(int32_t v);

    // Reads past the end of the data give 0 or false and set Overran(),
    // which stays set until the stream is given other data (Attach,
    // Allocate, Free): a reader of file bytes checks it once at the end and
    // cannot take a truncated blob for zeros.
    // The next byte, or 0 when none is left.
    uint8_t GetByte();
    // The next number; 0 when no byte is left or the number is cut short by
    // the end of the data (the cursor then stands at the end).
    int32_t GetNumber();
    // The next number; false when no byte is left or it is cut short.
    bool TryGetNumber(int32_t& out);
    // Copies n bytes out; false (and nothing read) when fewer are left.
    bool GetBlock(void* out, int32_t n);
    bool Overran() const { return overran_; }

    void Rewind() { cursor_ = 0; }
    // Bytes before the cursor.
    int32_t Tell() const { return cursor_; }
    // Moves the cursor to an offset within the block.
    bool Seek(int32_t offset);
    int32_t Capacity() const { return capacity_; }
    int32_t Remaining() const { return capacity_ - cursor_; }
    bool AtEnd() const { return cursor_ >= capacity_; }
    const uint8_t* Data() const { return start_; }

    // Encoded length of a number: 1, 2 or 5 bytes.
    static int32_t NumberLength(int32_t v);

private:
    void MoveFrom(CByteStream& o) noexcept;
    void Grow(int64_t newCapacity);

    uint8_t* start_ = nullptr;
    int32_t cursor_ = 0;
    int32_t capacity_ = 0;
    bool growable_ = false;
    bool owned_ = false;
    bool readOnly_ = false;
    bool overran_ = false;
};

}  // namespace morvane
