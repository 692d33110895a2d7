#pragma once
// The kern table: subtables of kerning pairs (format 0) sorted for binary
// search when written.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "truetype/ttobject.h"

namespace morvane {

struct KernPair {
    uint16_t left = 0;
    uint16_t right = 0;
    int16_t value = 0;
};

// Pairs one format 0 subtable can hold: its length is a 16-bit count of
// 14 + 6 x nPairs bytes.
constexpr size_t kMaxKernPairsPerSubtable = (0xFFFF - 14) / 6;

class TTkernSubtable : public TTObject {
public:
    const char* GetTypeName() const override { return "type_TTkernSubtable"; }
    std::unique_ptr<TTObject> Clone() const override;
    void CopyFrom(const TTObject& source) override;
    void WriteFieldsText(IndentingTextStream& s) const override;

    int Format() const { return coverage >> 8; }
    // The first pair with these indices, or null.
    KernPair* FindPair(uint16_t left, uint16_t right);
    // Appends a pair (no search).
    void AppendPair(const KernPair& pair);
    void SortPairs();
    uint16_t ComputeLength();
    void ComputeSearchValues();
    uint16_t NPairs() const { return static_cast<uint16_t>(pairs.size()); }

    uint16_t version = 0;
    uint16_t length = 0;
    std::vector<KernPair> pairs;
    uint16_t coverage = 0;
    uint16_t searchRange = 0, entrySelector = 0, rangeShift = 0;

private:
    // Pair positions by (left, right), built on the first lookup and kept up
    // to date by AppendPair, so adding n pairs takes O(n).
    std::unordered_map<uint32_t, size_t> index_;
    bool indexed_ = false;
};

class kernTABLE : public TTF_TABLE {
public:
    kernTABLE(TTF* font, uint32_t length, uint32_t checksum, uint32_t offset);
    const char* GetTypeName() const override { return "type_kernTABLE"; }
    std::unique_ptr<TTObject> Clone() const override { return CloneTable(*this); }
    void CopyFrom(const TTObject& source) override;
    void Reset() override;
    int Read() override;
    // Writes the subtables; a format 0 subtable of more pairs than one can
    // hold is written as several.
    int Write() override;
    void WriteFieldsText(IndentingTextStream& s) const override;
    void Dump(std::FILE* f) const override;

    void SetPair(int subtable, uint16_t left, uint16_t right, int16_t value);
    TTkernSubtable* Subtable(int i) const { return dynamic_cast<TTkernSubtable*>(Child(i)); }
    int SubtableCount() const { return ChildCount(); }

    uint16_t version = 0;
};

}  // namespace morvane
