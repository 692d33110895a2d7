#pragma once
// CChartPrintJob: the font chart printed as a grid of cells, twelve to a row,
// each with its slot number, its name and the filled glyph, under a header
// with the font's name, the date and "Page n/N".

#include <cstdint>
#include <string>

#include "render/printjob.h"

namespace morvane {

class CFontObject;

class CChartPrintJob : public CPrintJob {
public:
    static constexpr int32_t kColumns = 12;

    explicit CChartPrintJob(CFontObject& font);

    // The first slot is the start of the row of 12 that holds the lowest
    // slot with a glyph; the items run from it to the last slot.
    void PrepareItems();
    int32_t FirstSlot() const { return m_firstSlot; }

    void PrintHeader(const IntRect& band, int32_t page) override;
    void PrintCell(const IntRect& cell, int32_t column, int32_t row, int32_t item, int32_t page) override;
    std::string GetTitle() override;
    void AdjustLayout() override;

private:
    CFontObject& m_font;
    int32_t m_firstSlot = 0;
};

}  // namespace morvane
