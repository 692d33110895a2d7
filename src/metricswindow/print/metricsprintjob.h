#pragma once
// The metrics window's printout: the sample string at the pane's size in
// points, glyphs filled black line after line and page after page under a
// header, with the glyphs' advances and side bearings (Metrics), the pair
// kerning (Kerning) or the underline (Preview). The page count comes from
// the same wrapping the pages are printed with, so every glyph is printed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/designspace.h"
#include "model/mastercontext.h"
#include "model/viewmapping.h"
#include "render/printjob.h"

class QWidget;

namespace morvane {

class CFontObject;
class CMetricsStringPane;

// The frame's Print command, which the active metrics window takes.
inline constexpr uint32_t kPrintCommandId = 57607;

enum class MetricsPrintMode : int32_t { Preview = 0, Metrics = 1, Kerning = 2 };

// One glyph of the sample string: its glyph index (-1: none, such a record
// takes no room) and the kerning between it and the next glyph.
struct MetricsPrintRecord {
    int32_t glyph = -1;
    int32_t kerning = 0;
};

// What the pane shows, as the printout needs it.
struct MetricsPrintSource {
    CFontObject* font = nullptr;
    MetricsPrintMode mode = MetricsPrintMode::Preview;
    int32_t pointSize = 72;
    std::vector<MetricsPrintRecord> records;
    std::string sampleText;
    bool showUnderline = false;
    // The master shown (Metrics and Kerning), or -1 for the blend of the
    // weights (Preview).
    int32_t master = 0;
    WeightVector weights;

    // What the pane shows: its records (kerning as laid out), size, mode,
    // text and underline; the pane's master in the Metrics and Kerning
    // modes, the blend of its weights in the Preview mode.
    static MetricsPrintSource FromPane(const CMetricsStringPane& pane);
    // The records of the glyphs in order, with the kerning of each glyph
    // with the next as the font has it for the master (blended for -1).
    void SetGlyphs(const std::vector<int32_t>& glyphs);
};

class CMetricsPrintJob : public CPrintJob {
public:
    explicit CMetricsPrintJob(const MetricsPrintSource& source);

    void ComputeLayout() override;
    void PrintHeader(const IntRect& band, int32_t page) override;
    void PrintBody(const IntRect& body) override;
    std::string GetTitle() override;
    void AdjustLayout() override;

    // The printer's resolution for a layout without a printer (tests).
    void SetResolutionForLayout(int32_t dpiX, int32_t dpiY);

    // Where a record is placed on a page: its origin on the baseline and its
    // width, printer pixels.
    struct Placement {
        int32_t record = 0;
        int32_t x = 0;
        int32_t baseline = 0;
        int32_t width = 0;
    };
    // Places the records from start on one page body; answers the record
    // where the next page starts (the record count when all are placed).
    int32_t WrapPage(const IntRect& body, int32_t start, const std::function<void(const Placement&)>& place) const;

    int32_t UnitsPerEm() const { return m_unitsPerEm; }
    int32_t LineHeight() const { return m_lineHeight; }
    double ScaleX() const { return m_mapping.scaleX; }
    double ScaleY() const { return m_mapping.scaleY; }
    int32_t NextRecord() const { return m_nextRecord; }
    int32_t Gap() const { return m_gap; }
    int32_t TitleHeight() const { return m_titleHeight; }
    int32_t TextHeight() const { return m_textHeight; }
    int32_t SmallHeight() const { return m_smallHeight; }
    // The body of every page, as the base prints it.
    IntRect BodyRect() const;

private:
    int32_t Advance(int32_t record) const;

    const MetricsPrintSource& m_source;
    CViewMapping m_mapping;
    CMasterContext m_context;
    int32_t m_unitsPerEm = 1000;
    int32_t m_lineHeight = 1333;
    int32_t m_nextRecord = 0;
    int32_t m_dpiX = 0, m_dpiY = 0;
};

// Prints the source to the printer the user chooses; false when nothing
// was printed (the dialog was cancelled or the printer failed: error says
// why then).
bool PrintMetricsWindow(const MetricsPrintSource& source, QWidget* parent, IPrintProgress* progress = nullptr,
                        std::string* error = nullptr);
// The same for what the pane shows.
bool PrintMetricsWindow(const CMetricsStringPane& pane, QWidget* parent, IPrintProgress* progress = nullptr,
                        std::string* error = nullptr);

}  // namespace morvane
