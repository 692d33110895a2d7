/*
 * Holds the tables that steer hinting and smoothing: the control values, the font and prep
 * programs, and the gasp ranges. The control values stay in memory as big-endian bytes and the
 * programs as plain bytes, so both are copied in and out without conversion. The two programs
 * share one implementation and differ in their tag. gasp alone is decoded into fields on reading
 * and encoded again on writing.
 */
#include "truetype/ttinstr.h"

#include "truetype/ttfont.h"

namespace morvane {

cvtTABLE::cvtTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("cvt "), font, length, checksum, offset)
{
}

int cvtTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    // An odd last byte is no value: neither kept nor written.
    const std::span<const uint8_t> bytes = c.Data();
    data_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() & ~size_t{1}));
    return 1;
}

int cvtTABLE::Write()
{
    if (!BeginWrite()) return 0;
    Output()->Bytes(data_.data(), data_.size() & ~size_t{1});
    return 1;
}

std::vector<int16_t> cvtTABLE::Values() const
{
    std::vector<int16_t> v(ValueCount());
    for (size_t i = 0; i < v.size(); ++i) v[i] = ValueAt(i);
    return v;
}

void cvtTABLE::SetValues(std::span<const int16_t> values)
{
    SetState(TT_SOURCE_CALCULATED);
    data_.resize(values.size() * 2);
    // Stores the high byte first, because Write copies data_ out unchanged. The value goes through
    // uint16_t to keep its bit pattern: -2 becomes FF FE.
    for (size_t i = 0; i < values.size(); ++i) {
        const auto u = static_cast<uint16_t>(values[i]);
        data_[2 * i] = static_cast<uint8_t>(u >> 8);
        data_[2 * i + 1] = static_cast<uint8_t>(u);
    }
}

void cvtTABLE::SetBytes(std::span<const uint8_t> bytes)
{
    SetState(TT_SOURCE_CALCULATED);
    // Clearing the lowest bit of the size drops an odd last byte, as in Read: 5 bytes keep 4,
    // which is two values.
    data_.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() & ~size_t{1}));
}

void cvtTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "\ncvt.data[%d] = {\n", static_cast<int>(ValueCount()));
    // Each 20th value ends its line instead of taking a comma, the first being i = 19.
    for (size_t i = 0; i < ValueCount(); ++i)
        std::fprintf(f, (i + 1) % 20 == 0 ? "%6i\n" : "%6i, ", static_cast<int>(ValueAt(i)));
    std::fprintf(f, "}\n");
}

int TTProgramTable::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    // All bytes are kept, an odd last one too, since a program is a stream of single bytes and not
    // of 16-bit values.
    data_.assign(c.Data().begin(), c.Data().end());
    return 1;
}

int TTProgramTable::Write()
{
    if (!BeginWrite()) return 0;
    Output()->Bytes(data_.data(), data_.size());
    return 1;
}

void TTProgramTable::SetProgram(std::span<const uint8_t> bytes)
{
    SetState(TT_SOURCE_CALCULATED);
    data_.assign(bytes.begin(), bytes.end());
}

void TTProgramTable::WriteFieldsText(IndentingTextStream& s) const { WriteCodeBlockText(s, "program", data_.size()); }

void TTProgramTable::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "\n%s.data[%d] = {\n", GetName(), static_cast<int>(data_.size()));
    for (size_t i = 0; i < data_.size(); ++i) std::fprintf(f, (i + 1) % 20 == 0 ? "%02x\n" : "%02x, ", data_[i]);
    std::fprintf(f, "}\n");
}

fpgmTABLE::fpgmTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTProgramTable(TTTag("fpgm"), font, length, checksum, offset)
{
}

prepTABLE::prepTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTProgramTable(TTTag("prep"), font, length, checksum, offset)
{
}

gaspTABLE::gaspTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
    : TTF_TABLE(TTTag("gasp"), font, length, checksum, offset)
{
}

void gaspTABLE::CopyFrom(const TTObject& source)
{
    TTF_TABLE::CopyFrom(source);
    // The source arrives as a plain TTObject; if it is no gaspTABLE, only the base part is copied.
    if (const auto* g = dynamic_cast<const gaspTABLE*>(&source); g && g != this) {
        version = g->version;
        ranges = g->ranges;
    }
}

void gaspTABLE::Reset()
{
    TTF_TABLE::Reset();
    version = 0;
    ranges.clear();
}

int gaspTABLE::Read()
{
    BeCursor c;
    if (!OpenData(c)) return 0;
    version = c.U16();
    const uint16_t numRanges = c.U16();
    // Failed catches a table too short for its two leading fields, and Has asks for 4 bytes per
    // range, so 3 ranges need 12. Testing before the resize leaves the old ranges in place on
    // failure, though version has already been replaced.
    if (c.Failed() || !c.Has(size_t{4} * numRanges)) return Fail(TT_ERR_SHORT_READ, "the ranges run past the table");
    ranges.resize(numRanges);
    for (GaspRange& r : ranges) {
        r.rangeMaxPPEM = c.U16();
        r.rangeGaspBehavior = c.U16();
    }
    return 1;
}

int gaspTABLE::Write()
{
    if (!BeginWrite()) return 0;
    BeBuilder& b = *Output();
    b.U16(version).U16(NumRanges());
    for (const GaspRange& r : ranges) b.U16(r.rangeMaxPPEM).U16(r.rangeGaspBehavior);
    return 1;
}

void gaspTABLE::Dump(std::FILE* f) const
{
    if (!DumpHeader(f)) return;
    std::fprintf(f, "ver. %4.4x, %d ranges\n", static_cast<unsigned>(version), static_cast<int>(NumRanges()));
    // A flag that is not set prints as an empty string, so the line keeps its layout.
    for (size_t i = 0; i < ranges.size(); ++i)
        std::fprintf(f, "range %2i: Max = %i, %s %s\n", static_cast<int>(i), static_cast<int>(ranges[i].rangeMaxPPEM),
                     (ranges[i].rangeGaspBehavior & GASP_GRIDFIT) ? "gridfit" : "",
                     (ranges[i].rangeGaspBehavior & GASP_DOGRAY) ? "dogray" : "");
    std::fprintf(f, "\n");
}

void gaspTABLE::WriteFieldsText(IndentingTextStream& s) const
{
    WriteFieldText(s, "version", version, 16);
    s << "range[" << FormatNumber(NumRanges(), 10, 0) << "] = {\n";
    for (const GaspRange& r : ranges) {
        s << "{\n";
        WriteFieldText(s, "rangeMaxpPPEM", r.rangeMaxPPEM);
        // Tests both flags first, so that a range with neither gets no blank line. Other bits of
        // the behaviour do not show in the text, but Write still puts them out.
        if (r.rangeGaspBehavior & (GASP_GRIDFIT | GASP_DOGRAY)) {
            if (r.rangeGaspBehavior & GASP_GRIDFIT) s << " GASP_GRIDFIT";
            if (r.rangeGaspBehavior & GASP_DOGRAY) s << " GASP_DOGRAY";
            s << "\n";
        }
        s << "}\n";
    }
    s << "}\n";
}

}  // namespace morvane
