// Reads the TrueType settings blob and both stem-table blobs from arbitrary
// bytes. Whatever a reader accepts must write back and read again to the same
// bytes; whatever it refuses must not be read past the end of the data.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/bytestream.h"
#include "model/ttparams.h"

using namespace morvane;

namespace {

std::vector<uint8_t> Written(const CTrueTypeParams& p, bool settings)
{
    CByteStream s;
    s.SetGrowable(true);
    int ok = settings ? p.WriteSettings(s) : p.WriteStemTables(s);
    if (!ok) std::abort();
    return std::vector<uint8_t>(s.Data(), s.Data() + s.Tell());
}

template <typename Read>
int ReadBytes(const std::vector<uint8_t>& b, Read read)
{
    CByteStream s;
    s.AttachReadOnly(b.data(), static_cast<int32_t>(b.size()));
    int r = read(s);
    // Tested whether or not the reader accepted the data, so a refusal partway must also leave the
    // position within the input.
    if (s.Tell() > static_cast<int32_t>(b.size())) std::abort();
    return r;
}

// Compares two written forms rather than the input itself, so a reader may accept bytes that the
// writer would lay out differently. The second write runs only if the first form read back with
// exactly 1.
void CheckRoundTrip(const CTrueTypeParams& p, bool settings)
{
    const std::vector<uint8_t> first = Written(p, settings);
    CTrueTypeParams q;
    int r = ReadBytes(first, [&](CByteStream& s) { return settings ? q.ReadSettings(s) : q.ReadStemTables(s); });
    if (r != 1 || Written(q, settings) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16)) return 0;
    const std::vector<uint8_t> input(data, data + size);

    CTrueTypeParams settings;
    if (ReadBytes(input, [&](CByteStream& s) { return settings.ReadSettings(s); })) {
        if (settings.hdmxSizes.size() > static_cast<size_t>(kMaxHdmxSizes)) std::abort();
        CheckRoundTrip(settings, true);
    }

    CTrueTypeParams stems;
    if (ReadBytes(input, [&](CByteStream& s) { return stems.ReadStemTables(s); })) {
        // Each stem entry must have cost at least one input byte: 10 bytes may not yield 11
        // entries, whatever count the data claims.
        if (stems.hStems.Count() + stems.vStems.Count() > static_cast<int32_t>(size)) std::abort();
        CheckRoundTrip(stems, false);
    }

    // The short form must leave the last two ppem values at zero. What it read is then written and
    // read back through the full stem-table form, so this also covers moving from one form to the
    // other.
    CTrueTypeParams older;
    if (ReadBytes(input, [&](CByteStream& s) { return older.ReadStemTablesShort(s); })) {
        for (const StemThresholdTable* t : {&older.hStems, &older.vStems})
            for (int32_t i = 0; i < t->Count(); ++i)
                if (t->Get(i).ppem[2] != 0 || t->Get(i).ppem[3] != 0) std::abort();
        CheckRoundTrip(older, false);
    }
    return 0;
}
