/*
 * Keeps a one-bit image in 16-bit padded rows and converts its bytes to and from the run-length
 * form. SetSize derives the row and image sizes that the pixel access, the copy and the packer all
 * rely on, while data_ points either at the block in owned_ or at rows the caller lent. Packing
 * sends the whole image, row padding included, through PackBits129 as one byte sequence. Unpacking
 * allocates the target at the stored size first and then decodes into it.
 */
#include "model/bitmap.h"

#include <cstring>
#include <new>

#include "model/errors.h"

namespace morvane {

namespace {
// The largest background image accepted: far beyond any real glyph image.
constexpr int64_t kMaxBitmapBytes = int64_t{256} << 20;
}  // namespace

CMonoBitmap::CMonoBitmap(CMonoBitmap&& o) noexcept { *this = std::move(o); }

// The data pointer moves along with the ownership, so lent rows stay lent in the new holder. By
// the time o is Reset its owned_ is already empty, so the block handed over isn't freed. The self
// check keeps that Reset from wiping the bitmap.
CMonoBitmap& CMonoBitmap::operator=(CMonoBitmap&& o) noexcept
{
    if (this != &o) {
        owned_ = std::move(o.owned_);
        width_ = o.width_;
        height_ = o.height_;
        bytesPerRow_ = o.bytesPerRow_;
        size_ = o.size_;
        data_ = o.data_;
        o.Reset();
    }
    return *this;
}

void CMonoBitmap::Reset()
{
    // Nothing else can hold owned data once the bitmap forgets it.
    owned_.reset();
    width_ = height_ = bytesPerRow_ = size_ = 0;
    data_ = nullptr;
}

void CMonoBitmap::Free()
{
    owned_.reset();
    Reset();
}

int32_t CMonoBitmap::SetSize(int32_t width, int32_t height)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    width_ = width;
    height_ = height;
    // Rounds up to whole 16-bit words: a width of 16 gives 2 bytes per row, a width of 17 gives 4.
    // The 64-bit sum keeps widths near the int32 limit from overflowing.
    int64_t bpr = ((static_cast<int64_t>(width) + 15) / 16) * 2;
    int64_t size = bpr * height;
    bytesPerRow_ = static_cast<int32_t>(bpr);
    size_ = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
    return bytesPerRow_;
}

// The block must hold at least Size() bytes for these dimensions and outlive its use here. It must
// not be this bitmap's own block, which Free releases first.
void CMonoBitmap::Attach(int32_t width, int32_t height, uint8_t* data)
{
    Free();
    SetSize(width, height);
    data_ = data;
}

void CMonoBitmap::Allocate(int32_t width, int32_t height)
{
    Free();
    int64_t bpr = ((static_cast<int64_t>(width) + 15) / 16) * 2;
    // Checked before SetSize, which would turn negative sizes into 0 and cap a huge image size
    // instead of refusing it.
    if (width < 0 || height < 0 || bpr * height > kMaxBitmapBytes) ThrowGeomError(ERR_BITMAP_NO_MEMORY);
    SetSize(width, height);
    // A zero-sized image still gets one byte, so Data() is non-null after every successful call.
    // The trailing parentheses clear the block.
    uint8_t* p = new (std::nothrow) uint8_t[size_ > 0 ? static_cast<size_t>(size_) : 1]();
    if (!p) {
        Reset();
        ThrowGeomError(ERR_BITMAP_NO_MEMORY);
    }
    owned_.reset(p);
    data_ = p;
}

// The copy owns its block even when this bitmap only borrows its rows.
void CMonoBitmap::CopyTo(CMonoBitmap& other) const
{
    if (&other == this) return;
    other.Free();
    other.Allocate(width_, height_);
    if (size_ > 0 && data_) std::memcpy(other.data_, data_, static_cast<size_t>(size_));
}

void CMonoBitmap::TransferTo(CMonoBitmap& other)
{
    if (&other == this) return;
    other.Free();
    other = std::move(*this);
}

int CMonoBitmap::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !data_) return 1;
    // The leftmost pixel is the high bit of its byte: x = 10 is in byte 1 of the row under mask
    // 0x20.
    uint8_t b = data_[static_cast<size_t>(y) * bytesPerRow_ + x / 8];
    return (b & (0x80 >> (x % 8))) ? 1 : 0;
}

void CMonoBitmap::SetPixel(int32_t x, int32_t y, bool on)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !data_) return;
    uint8_t& b = data_[static_cast<size_t>(y) * bytesPerRow_ + x / 8];
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    if (on)
        b = static_cast<uint8_t>(b | bit);
    else
        b = static_cast<uint8_t>(b & ~bit);
}

std::vector<uint8_t> PackBits129(const uint8_t* data, int32_t size)
{
    std::vector<uint8_t> out;
    if (!data || size <= 0) return out;
    out.reserve(static_cast<size_t>(size / 4 > 16 ? size / 4 : 16));

    // Bytes not yet written form one contiguous stretch of litLen bytes from litStart, ending at
    // pos whenever a new run is measured.
    int32_t litStart = 0, litLen = 0;
    auto flushLiteral = [&]() {
        while (litLen > 0) {
            int32_t piece = litLen > 128 ? 128 : litLen;
            out.push_back(static_cast<uint8_t>(piece - 1));
            out.insert(out.end(), data + litStart, data + litStart + piece);
            litStart += piece;
            litLen -= piece;
        }
    };

    int32_t pos = 0;
    while (pos < size) {
        int32_t run = 1;
        while (pos + run < size && data[pos + run] == data[pos]) ++run;
        // A repeat costs two bytes, so runs of one or two bytes join the pending literal instead
        // of splitting it.
        if (run < 3) {
            if (litLen == 0) litStart = pos;
            litLen += run;
            pos += run;
            continue;
        }
        // The pending literal comes before the run in the data, so it must be written first.
        flushLiteral();
        while (run >= 3) {
            int32_t piece = run > 129 ? 129 : run;
            // A piece of 3 gives control byte 254 and a piece of 129 gives 128, which the decoder
            // turns back with 257 - c. A run of 131 becomes one repeat of 129 and leaves two bytes
            // for the next literal.
            out.push_back(static_cast<uint8_t>((1 - piece) & 0xFF));
            out.push_back(data[pos]);
            pos += piece;
            run -= piece;
        }
        // One or two bytes of the run are left: they start the next literal.
        if (run > 0) {
            litStart = pos;
            litLen = run;
            pos += run;
        }
    }
    flushLiteral();
    out.shrink_to_fit();
    return out;
}

int32_t UnpackBits129(const uint8_t* packed, int32_t packedSize, uint8_t* out, int32_t outSize)
{
    int32_t in = 0, written = 0;
    while (in < packedSize) {
        uint8_t c = packed[in++];
        if (c < 128) {
            int32_t n = c + 1;
            // Both limits are tested before copying, so a piece that doesn't fit is dropped whole
            // and the output after written stays untouched.
            if (n > packedSize - in || n > outSize - written) break;
            std::memcpy(out + written, packed + in, static_cast<size_t>(n));
            in += n;
            written += n;
        } else {
            int32_t n = 257 - c;
            if (in >= packedSize || n > outSize - written) break;
            std::memset(out + written, packed[in++], static_cast<size_t>(n));
            written += n;
        }
    }
    return written;
}

void CPackedBitmap::Pack(const CMonoBitmap& bitmap)
{
    owned_.clear();
    data_ = nullptr;
    packedSize_ = 0;
    width_ = bitmap.Width();
    height_ = bitmap.Height();
    // The dimensions are kept even when nothing is packed; Unpack then sees no data and leaves its
    // target alone.
    if ((width_ == 0 && height_ == 0) || bitmap.Size() <= 0 || !bitmap.Data()) return;
    try {
        owned_ = PackBits129(bitmap.Data(), bitmap.Size());
    } catch (const std::bad_alloc&) {
        owned_.clear();
        return;
    }
    // Taken only once owned_ has its final contents, since data_ points into that vector.
    data_ = owned_.data();
    packedSize_ = static_cast<int32_t>(owned_.size());
}

void CPackedBitmap::Unpack(CMonoBitmap& target) const
{
    if (!data_ || packedSize_ <= 0) return;
    target.Allocate(width_, height_);
    // Allocate cleared the target, so pixels stay 0 where the packed data ends early.
    UnpackBits129(data_, packedSize_, target.Data(), target.Size());
}

void CPackedBitmap::Attach(int32_t width, int32_t height, const uint8_t* data, int32_t packedSize)
{
    owned_.clear();
    width_ = width;
    height_ = height;
    data_ = data;
    packedSize_ = data && packedSize > 0 ? packedSize : 0;
}

}  // namespace morvane
