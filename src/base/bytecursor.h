#pragma once
// The one way untrusted bytes are decoded: a cursor over a span with a
// position and a failure that stays set. A read past the end returns 0,
// moves the cursor to the end and fails the cursor for good, so a caller
// that checks Ok() once after a run of reads cannot miss a truncation.
// Both byte orders: little-endian for the native and PFM files, big-endian
// for TrueType.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace morvane {

enum class ByteOrder { Little, Big };

template <ByteOrder Order>
class ByteCursor {
public:
    ByteCursor() = default;
    ByteCursor(const uint8_t* data, size_t size) : data_(data, size) {}
    explicit ByteCursor(std::span<const uint8_t> data) : data_(data) {}
    explicit ByteCursor(const std::vector<uint8_t>& data) : data_(data.data(), data.size()) {}

    bool Ok() const { return !failed_; }
    bool Failed() const { return failed_; }
    // Fails the cursor from outside (a value the caller found invalid).
    void Fail() { failed_ = true; }

    size_t Offset() const { return pos_; }
    size_t Size() const { return data_.size(); }
    size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    // Where the first failure happened: the offset of the read that ran out.
    size_t FailOffset() const { return failOffset_; }
    std::span<const uint8_t> Data() const { return data_; }

    // Moves to an absolute offset; past the end fails.
    bool Seek(size_t offset)
    {
        if (offset > data_.size()) return Overrun(data_.size());
        pos_ = offset;
        return !failed_;
    }
    bool Skip(size_t n)
    {
        if (!Has(n)) return Overrun(data_.size());
        pos_ += n;
        return !failed_;
    }
    bool Has(size_t n) const { return !failed_ && n <= Remaining(); }

    uint8_t U8() { return static_cast<uint8_t>(Get(1)); }
    int8_t I8() { return static_cast<int8_t>(Get(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Get(2)); }
    int16_t I16() { return static_cast<int16_t>(Get(2)); }
    uint32_t U24() { return static_cast<uint32_t>(Get(3)); }
    uint32_t U32() { return static_cast<uint32_t>(Get(4)); }
    int32_t I32() { return static_cast<int32_t>(Get(4)); }
    uint64_t U64() { return Get(8); }
    int64_t I64() { return static_cast<int64_t>(Get(8)); }
    double F64()
    {
        const uint64_t bits = Get(8);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // 16.16 fixed point, as its raw 32-bit value and as a real.
    int32_t Fixed() { return I32(); }
    double FixedAsDouble() { return I32() / 65536.0; }
    // 2.14 fixed point.
    int16_t F2Dot14() { return I16(); }
    double F2Dot14AsDouble() { return I16() / 16384.0; }

    // n bytes as a view into the data; empty (and the cursor failed) when
    // they are not all there.
    std::span<const uint8_t> Bytes(size_t n)
    {
        if (!Has(n)) {
            Overrun(data_.size());
            return {};
        }
        std::span<const uint8_t> s = data_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    bool Copy(void* out, size_t n)
    {
        std::span<const uint8_t> s = Bytes(n);
        if (s.size() != n) return false;
        if (n) std::memcpy(out, s.data(), n);
        return true;
    }
    std::string String(size_t n)
    {
        std::span<const uint8_t> s = Bytes(n);
        return std::string(reinterpret_cast<const char*>(s.data()), s.size());
    }

    // A cursor over [offset, offset + length) of this cursor's data, which
    // must lie inside it; otherwise the returned cursor is failed and empty.
    // This cursor's position and state are unchanged.
    ByteCursor Sub(size_t offset, size_t length) const
    {
        ByteCursor c;
        if (offset > data_.size() || length > data_.size() - offset) {
            c.failed_ = true;
            c.failOffset_ = offset;
            return c;
        }
        c.data_ = data_.subspan(offset, length);
        return c;
    }
    // The next n bytes as a cursor of their own; this cursor moves past them.
    ByteCursor Take(size_t n)
    {
        if (!Has(n)) {
            Overrun(data_.size());
            ByteCursor c;
            c.failed_ = true;
            return c;
        }
        ByteCursor c = Sub(pos_, n);
        pos_ += n;
        return c;
    }

private:
    uint64_t Get(size_t n)
    {
        if (!Has(n)) {
            Overrun(data_.size());
            return 0;
        }
        const uint8_t* p = data_.data() + pos_;
        uint64_t v = 0;
        if constexpr (Order == ByteOrder::Little) {
            for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
        } else {
            for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
        }
        pos_ += n;
        return v;
    }
    bool Overrun(size_t newPos)
    {
        if (!failed_) failOffset_ = pos_;
        failed_ = true;
        pos_ = newPos;
        return false;
    }

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    size_t failOffset_ = 0;
    bool failed_ = false;
};

using LeCursor = ByteCursor<ByteOrder::Little>;
using BeCursor = ByteCursor<ByteOrder::Big>;

// Builds bytes in one byte order; the writing twin of ByteCursor.
template <ByteOrder Order>
class ByteBuilder {
public:
    ByteBuilder& U8(uint8_t v) { return Put(v, 1); }
    ByteBuilder& I8(int8_t v) { return Put(static_cast<uint8_t>(v), 1); }
    ByteBuilder& U16(uint16_t v) { return Put(v, 2); }
    ByteBuilder& I16(int16_t v) { return Put(static_cast<uint16_t>(v), 2); }
    ByteBuilder& U24(uint32_t v) { return Put(v & 0xFFFFFFu, 3); }
    ByteBuilder& U32(uint32_t v) { return Put(v, 4); }
    ByteBuilder& I32(int32_t v) { return Put(static_cast<uint32_t>(v), 4); }
    ByteBuilder& U64(uint64_t v) { return Put(v, 8); }
    ByteBuilder& I64(int64_t v) { return Put(static_cast<uint64_t>(v), 8); }
    ByteBuilder& F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return Put(bits, 8);
    }
    ByteBuilder& Fixed(int32_t raw) { return I32(raw); }
    ByteBuilder& F2Dot14(int16_t raw) { return I16(raw); }
    ByteBuilder& Bytes(const void* data, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        if (n) bytes_.insert(bytes_.end(), p, p + n);
        return *this;
    }
    ByteBuilder& Bytes(std::span<const uint8_t> s) { return Bytes(s.data(), s.size()); }
    ByteBuilder& Zeros(size_t n)
    {
        bytes_.insert(bytes_.end(), n, 0);
        return *this;
    }
    // Overwrites a 16- or 32-bit value already written (lengths, offsets).
    void PatchU16(size_t at, uint16_t v) { Patch(at, v, 2); }
    void PatchU32(size_t at, uint32_t v) { Patch(at, v, 4); }

    // Room for n bytes in all, so that a large output grows once.
    void Reserve(size_t n) { bytes_.reserve(n); }
    size_t Size() const { return bytes_.size(); }
    const uint8_t* Data() const { return bytes_.data(); }
    const std::vector<uint8_t>& Vector() const { return bytes_; }
    std::vector<uint8_t> Release() { return std::move(bytes_); }
    void Clear() { bytes_.clear(); }

private:
    ByteBuilder& Put(uint64_t v, size_t n)
    {
        if constexpr (Order == ByteOrder::Little) {
            for (size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        } else {
            for (size_t i = n; i-- > 0;) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
    void Patch(size_t at, uint64_t v, size_t n)
    {
        if (at > bytes_.size() || n > bytes_.size() - at) return;
        for (size_t i = 0; i < n; ++i) {
            const size_t shift = Order == ByteOrder::Little ? 8 * i : 8 * (n - 1 - i);
            bytes_[at + i] = static_cast<uint8_t>(v >> shift);
        }
    }

    std::vector<uint8_t> bytes_;
};

using LeBuilder = ByteBuilder<ByteOrder::Little>;
using BeBuilder = ByteBuilder<ByteOrder::Big>;

// A stored record or table header is one field list, written once as
//   template <typename V> void VisitFields(V& v, Record& r) { v.U16(r.a); v.I32(r.b); ... }
// and visited by a FieldReader (reading) and a FieldWriter (writing), so the
// two directions cannot drift apart.
template <ByteOrder Order>
class FieldReader {
public:
    explicit FieldReader(ByteCursor<Order>& c) : c_(c) {}
    void U8(uint8_t& v) { v = c_.U8(); }
    void I8(int8_t& v) { v = c_.I8(); }
    void U16(uint16_t& v) { v = c_.U16(); }
    void I16(int16_t& v) { v = c_.I16(); }
    void U32(uint32_t& v) { v = c_.U32(); }
    void I32(int32_t& v) { v = c_.I32(); }
    void U64(uint64_t& v) { v = c_.U64(); }
    void I64(int64_t& v) { v = c_.I64(); }
    void F64(double& v) { v = c_.F64(); }
    void Fixed(int32_t& v) { v = c_.Fixed(); }
    void Bytes(uint8_t* p, size_t n)
    {
        if (!c_.Copy(p, n)) std::memset(p, 0, n);
    }
    void Bytes(char* p, size_t n) { Bytes(reinterpret_cast<uint8_t*>(p), n); }
    bool Ok() const { return c_.Ok(); }
    static constexpr bool kReading = true;

private:
    ByteCursor<Order>& c_;
};

template <ByteOrder Order>
class FieldWriter {
public:
    explicit FieldWriter(ByteBuilder<Order>& b) : b_(b) {}
    void U8(const uint8_t& v) { b_.U8(v); }
    void I8(const int8_t& v) { b_.I8(v); }
    void U16(const uint16_t& v) { b_.U16(v); }
    void I16(const int16_t& v) { b_.I16(v); }
    void U32(const uint32_t& v) { b_.U32(v); }
    void I32(const int32_t& v) { b_.I32(v); }
    void U64(const uint64_t& v) { b_.U64(v); }
    void I64(const int64_t& v) { b_.I64(v); }
    void F64(const double& v) { b_.F64(v); }
    void Fixed(const int32_t& v) { b_.Fixed(v); }
    void Bytes(const uint8_t* p, size_t n) { b_.Bytes(p, n); }
    void Bytes(const char* p, size_t n) { b_.Bytes(p, n); }
    bool Ok() const { return true; }
    static constexpr bool kReading = false;

private:
    ByteBuilder<Order>& b_;
};

}  // namespace morvane
