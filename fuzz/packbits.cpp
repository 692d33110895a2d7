// Unpacks arbitrary data into a bitmap of a size taken from the first bytes,
// then checks that packing the image and unpacking it again gives it back.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "model/bitmap.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 20)) return 0;
    int32_t width = data[0] + 1, height = data[1] + 1;
    CPackedBitmap packed;
    packed.Attach(width, height, data + 2, static_cast<int32_t>(size - 2));
    CMonoBitmap image;
    packed.Unpack(image);
    if (image.IsEmpty()) return 0;

    CPackedBitmap again(image);
    CMonoBitmap back;
    again.Unpack(back);
    if (back.Size() != image.Size() || std::memcmp(back.Data(), image.Data(), static_cast<size_t>(image.Size())) != 0)
        std::abort();
    return 0;
}
