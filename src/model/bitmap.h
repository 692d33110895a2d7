#pragma once
// CMonoBitmap, a 1-bit image with rows padded to 16 bits (a glyph's background
// image), and CPackedBitmap, its run-length packed form as the native document
// stores it.
//
// Packed format: a control byte c < 128 is followed by c + 1 literal bytes; a
// control byte c >= 128 by one byte repeated 257 - c times. Note that 0x80
// means a repeat of 129, unlike PackBits.

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

class CMonoBitmap {
public:
    CMonoBitmap() = default;
    ~CMonoBitmap() = default;
    CMonoBitmap(const CMonoBitmap&) = delete;
    CMonoBitmap& operator=(const CMonoBitmap&) = delete;
    CMonoBitmap(CMonoBitmap&& o) noexcept;
    CMonoBitmap& operator=(CMonoBitmap&& o) noexcept;

    // Clears every field (data handed on by TransferTo is no longer owned here).
    void Reset();
    // Frees owned data, then Reset.
    void Free();
    // Stores the size and computes the row and image sizes; returns the bytes
    // per row.
    int32_t SetSize(int32_t width, int32_t height);
    // Uses the caller's rows without owning them.
    void Attach(int32_t width, int32_t height, uint8_t* data);
    // A new owned block of width x height pixels, cleared. Throws GeomError
    // 2005 (after Reset) when it cannot be had.
    void Allocate(int32_t width, int32_t height);
    void CopyTo(CMonoBitmap& other) const;
    // Hands data, sizes and ownership to other; this one is Reset.
    void TransferTo(CMonoBitmap& other);
    // 1 when set; any point outside the image counts as set.
    int GetPixel(int32_t x, int32_t y) const;
    // Points outside the image are ignored.
    void SetPixel(int32_t x, int32_t y, bool on);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t BytesPerRow() const { return bytesPerRow_; }
    int32_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }
    uint8_t* Data() { return data_; }
    bool IsOwned() const { return owned_.get() != nullptr; }
    bool IsEmpty() const { return data_ == nullptr; }

private:
    std::unique_ptr<uint8_t[]> owned_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t bytesPerRow_ = 0;
    int32_t size_ = 0;
    uint8_t* data_ = nullptr;
};

// Packs bytes in the format above.
std::vector<uint8_t> PackBits129(const uint8_t* data, int32_t size);
// Decodes packed bytes into out (outSize bytes); stops at the first piece that
// would run past either end. Returns the number of bytes written.
int32_t UnpackBits129(const uint8_t* packed, int32_t packedSize, uint8_t* out, int32_t outSize);

class CPackedBitmap {
public:
    CPackedBitmap() = default;
    explicit CPackedBitmap(const CMonoBitmap& bitmap) { Pack(bitmap); }
    CPackedBitmap(const CPackedBitmap&) = delete;
    CPackedBitmap& operator=(const CPackedBitmap&) = delete;

    // Packs the bitmap's bytes; the result is owned. An empty bitmap (or a
    // failed allocation) gives an empty result.
    void Pack(const CMonoBitmap& bitmap);
    // Allocates the target at width x height, cleared, and decodes into it.
    // Nothing happens when there is no packed data.
    void Unpack(CMonoBitmap& target) const;
    // Takes the four values; the data stays the caller's.
    void Attach(int32_t width, int32_t height, const uint8_t* data, int32_t packedSize);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t PackedSize() const { return packedSize_; }
    const uint8_t* Data() const { return data_; }

private:
    std::vector<uint8_t> owned_;
    const uint8_t* data_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t packedSize_ = 0;
};

}  // namespace morvane
