/*
 * Converts values byte by byte with shifts, so the stored form depends neither on the byte order
 * of the machine nor on the pointer's alignment. The loads check no length: the caller must know
 * that enough bytes follow. LeBytes appends in the order the loads expect, so its output reads
 * back through them.
 */
#pragma once
// Little-endian values in the raw records of the native document: loads from
// a byte pointer and a small builder for record payloads.

#include <cstdint>
#include <cstring>
#include <vector>

namespace morvane {

inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t LoadLE32(const uint8_t* p)
{
    // The casts come before the shifts because a top byte of 0x80 or more, shifted by 24 as an
    // int, would not fit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t LoadLEI32(const uint8_t* p) { return static_cast<int32_t>(LoadLE32(p)); }
inline int16_t LoadLEI16(const uint8_t* p) { return static_cast<int16_t>(LoadLE16(p)); }

inline double LoadLEF64(const uint8_t* p)
{
    uint64_t bits = static_cast<uint64_t>(LoadLE32(p)) | (static_cast<uint64_t>(LoadLE32(p + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Assembles a raw payload value by value.
class LeBytes {
public:
    LeBytes& U8(uint8_t v)
    {
        bytes_.push_back(v);
        return *this;
    }
    // Keeps the low 16 bits without a range check: -2 is stored as FE FF, but 70000 reads back as
    // 4464.
    LeBytes& I16(int32_t v) { return Put(static_cast<uint32_t>(v), 2); }
    LeBytes& I32(int32_t v) { return Put(static_cast<uint32_t>(v), 4); }
    LeBytes& F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Low half first, matching LoadLEF64.
        Put(static_cast<uint32_t>(bits), 4);
        return Put(static_cast<uint32_t>(bits >> 32), 4);
    }
    LeBytes& Block(const void* data, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + n);
        return *this;
    }

    const uint8_t* Data() const { return bytes_.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(bytes_.size()); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    void Clear() { bytes_.clear(); }

private:
    LeBytes& Put(uint32_t v, int n)
    {
        for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }

    std::vector<uint8_t> bytes_;
};

}  // namespace morvane
