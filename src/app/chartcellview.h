#pragma once
// CChartCellView: the cell grid of the font chart. Cell i shows slot i of the
// font: slots 0..255 are the codes of the current encoding, the slots after
// them the glyphs no code names. A cell is an optional caption band over a
// square image of the glyph; an empty encoded slot can show its character in
// a template font. The view drags glyph cells (kind 2), accepts them back,
// and opens a glyph on double click.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/cellgrid.h"
#include "app/chartoptions.h"
#include "platform/gdi.h"

namespace morvane {

class IChartFont;

// The chart options the cells are laid out with.
struct ChartCellOptions {
    int32_t sampleSize = 1;  // 0..4: images of 16, 24, 32, 48 and 64 pixels
    int32_t showCaptions = 1;
    int32_t captionMode = CAPTION_NAME;  // CAPTION_...
    int32_t showTemplate = 1;
    CGdiFont captionFont = CGdiFont{-11, 0, 400, false, false, false, 0, "Arial"};
    CGdiFont templateFont = CGdiFont{-16, 0, 400, false, false, false, 0, "Times New Roman"};
};

// The cell options of the chart options record.
ChartCellOptions ChartCellOptionsFrom(const CFontChartOptions& options);

// The image size of a sample size index: 16, 24, 32, 48, 64; 32 for any
// value but 0, 1, 3 and 4.
int32_t CellImageSize(int32_t sampleSizeIndex);

class CEncodingVector;

// The Windows ANSI encoding's names, from the encoding files; null when the
// program folder has none.
std::unique_ptr<CEncodingVector> LoadWindowsAnsiNames();
// The character an empty cell's template shows for the slot's name in the
// encoding shown: its Windows ANSI character, or for the few names of the
// Type 1 encodings outside that code page their Unicode one; empty for a
// name with neither.
std::u16string TemplateCharacter(const char* name, const CEncodingVector* ansiNames);

// A caption that fits the width in the context's font: the text itself, or
// its longest start followed by an ellipsis (Windows ANSI 0x85) that does;
// the ellipsis alone where not even one character and it fit.
std::string FitCaption(const CDC& dc, const std::string& text, int32_t width);

class CChartCellView : public CCellGrid {
public:
    explicit CChartCellView(QWidget* parent = nullptr);
    ~CChartCellView() override;

    // The font shown (null: none); lays out the slots anew.
    void SetFont(IChartFont* font);
    IChartFont* Font() const { return m_font; }
    // Item count = the font's last slot + 1; no focus cell; all repainted.
    void Refresh();
    // Takes the options' sample size, captions and template and sets the
    // cell size from them.
    void LayoutCells(const ChartCellOptions& options);
    // Options changed: a new sample size drops every cached image; then the
    // cells are laid out and the grid re-laid.
    void OptionsChanged(const ChartCellOptions& options);
    const ChartCellOptions& Options() const { return m_options; }
    // The record WM_OPTIONSCHANGED reads the options from (null: none).
    void SetOptionsSource(const CFontChartOptions* options) { m_optionsSource = options; }
    int32_t ImageSize() const { return m_imageSize; }
    int32_t CaptionHeight() const { return m_captionHeight; }

    // The caption of a slot in the current caption mode.
    std::string CellCaption(int32_t slot) const;

    // What the chart window does for the view.
    std::function<void(int32_t slot)> onEditSlot;      // double click, Enter
    std::function<void(IntPoint point)> onContextMenu;  // right button, Space
    std::function<void()> onActivateFrame;             // a drag enters
    std::function<void(uintptr_t kind)> onDrop;        // cells dropped here

    void DrawCell(CDrawContext& dc, const IntRect& rect, int32_t item, bool isFocus, bool isSelected,
                  CCellPaintCache* cache) override;
    std::unique_ptr<CCellPaintCache> BeginPaintCells(CDrawContext& dc) override;
    void EndPaintCells(CDrawContext& dc, std::unique_ptr<CCellPaintCache> cache) override;
    int32_t GetDragTypeAt(IntPoint point) override;
    // The main frame holds its menu switching while a drag runs.
    void BeginDrag(IntPoint point) override;
    void EndDrag(IntPoint point, int cancel) override;

protected:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void OnLButtonDblClk(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;

private:
    IChartFont* m_font = nullptr;
    std::unique_ptr<CEncodingVector> m_ansiNames;
    bool m_ansiNamesLoaded = false;
    const CFontChartOptions* m_optionsSource = nullptr;
    ChartCellOptions m_options;
    int32_t m_imageSize = 24;
    int32_t m_captionHeight = 0;
    bool m_dragModeSent = false;
};

}  // namespace morvane
