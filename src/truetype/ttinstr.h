#pragma once
// The hinting material of a font as tables: the control values (cvt), the
// font program (fpgm), the control value program (prep) and the
// grid-fitting ranges (gasp). None of them interprets its contents.

#include <cstdint>
#include <span>
#include <vector>

#include "truetype/ttobject.h"

namespace morvane {

// The control values, kept as the table stores them (big-endian 16-bit
// words); ValueAt decodes one.
class cvtTABLE : public TTF_TABLE {
public:
    cvtTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_cvtTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    int Read() override;
    int Write() override;
    void Dump(std::FILE* f) const override;

    size_t ValueCount() const { return data_.size() / 2; }
    int16_t ValueAt(size_t i) const
    {
        return static_cast<int16_t>(data_[2 * i] << 8 | data_[2 * i + 1]);
    }
    std::vector<int16_t> Values() const;
    // The table's values, built in memory.
    void SetValues(std::span<const int16_t> values);
    // The table's bytes as stored (an even count).
    void SetBytes(std::span<const uint8_t> bytes);
};

// fpgm and prep: instruction bytes.
class TTProgramTable : public TTF_TABLE {
public:
    TTProgramTable(uint32_t tag, TTF* font, uint32_t length, uint32_t checksum, uint32_t offset)
        : TTF_TABLE(tag, font, length, checksum, offset)
    {
    }
    int Read() override;
    int Write() override;
    void Dump(std::FILE* f) const override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void SetProgram(std::span<const uint8_t> bytes);
};

class fpgmTABLE : public TTProgramTable {
public:
    fpgmTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_fpgmTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
};

class prepTABLE : public TTProgramTable {
public:
    prepTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_prepTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
};

constexpr uint16_t GASP_GRIDFIT = 1;
constexpr uint16_t GASP_DOGRAY = 2;

struct GaspRange {
    uint16_t rangeMaxPPEM = 0;
    uint16_t rangeGaspBehavior = 0;
};

class gaspTABLE : public TTF_TABLE {
public:
    gaspTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_gaspTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    int Read() override;
    int Write() override;
    void Dump(std::FILE* f) const override;
    void WriteFieldsText(IndentingTextStream& s) const override;

    uint16_t version = 0;
    // The ranges in file order; numRanges is their count.
    std::vector<GaspRange> ranges;
    uint16_t NumRanges() const { return static_cast<uint16_t>(ranges.size()); }
};

}  // namespace morvane
