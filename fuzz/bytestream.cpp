// Reads numbers, blocks and weight vectors from arbitrary bytes, and checks
// that what is read writes back to the same numbers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/bytestream.h"
#include "model/designspace.h"

using namespace morvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    CByteStream in;
    in.AttachReadOnly(data, static_cast<int32_t>(size));
    std::vector<int32_t> numbers;
    int32_t v;
    while (in.TryGetNumber(v)) numbers.push_back(v);
    if (!in.AtEnd()) std::abort();

    CByteStream out;
    out.SetGrowable(true);
    for (int32_t n : numbers) out.PutNumber(n);
    CByteStream back;
    back.AttachReadOnly(out.Data(), out.Tell());
    for (int32_t n : numbers)
        if (back.GetNumber() != n) std::abort();

    in.Rewind();
    while (!in.AtEnd()) {
        WeightVector w;
        if (!w.Read(in)) break;
        if (w.count > 16) std::abort();
        uint8_t block[7];
        in.GetBlock(block, in.GetByte() % 8);
    }
    return 0;
}
