#pragma once
// CMetricsStringPane: the child of the metrics window that shows the sample
// string of the font on a baseline, with a band along the top that gives
// every glyph's advance and the kerning of kerned pairs. In the Metrics mode
// the current glyph's side bearings and advance are dragged by two handles or
// by moving the glyph; in the Kerning mode the right glyph of the current
// pair is dragged. The pane owns no font data: it tells the window it sits
// in before and after every change (IMetricsPaneFrame), and the window
// passes both on to the rest of the program.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/designspace.h"
#include "model/rounding.h"
#include "model/viewmapping.h"
#include "platform/dragdrop.h"
#include "render/glyphpainter.h"

class QScrollBar;

namespace morvane {

class CFontObject;

// One glyph of the laid-out sample string: glyph index, origin x (view
// pixels), left and right side bearing, advance and kerning with the next
// glyph (design units). The side bearings are kNoOutlineBearing for a glyph
// without outline; an index naming no glyph has bearings 0 and advance 100.
using MetricsGlyphRecord = GlyphStringRecord;

constexpr int32_t kMaxMetricsRecords = 255;
constexpr int32_t kNoOutlineBearing = 0xFFFFF;
// The design range of metric values: typed values are held to it, and so
// are the advances and kerning a drag stores.
constexpr int32_t kMetricsValueLimit = 10000;
// The sample text the pane keeps: at most this many bytes.
constexpr size_t kMaxSampleText = 255;
// The height of the band along the top: a line of the labels' font above
// its two separator lines, which lie at y BandHeight() - 1 and BandHeight();
// at least 14.
int32_t BandHeight();

enum : int32_t { METRICS_MODE_PREVIEW = 0, METRICS_MODE_METRICS = 1, METRICS_MODE_KERNING = 2 };

// What HitTest finds under a point.
enum : int32_t {
    PANE_HIT_GLYPH = 0,
    PANE_HIT_LEFT_HANDLE = 1,
    PANE_HIT_RIGHT_HANDLE = 2,
    PANE_HIT_OUTSIDE = 128,
};

// The drags of the pane.
enum : int32_t {
    PANE_DRAG_NONE = 0,
    PANE_DRAG_LEFT_HANDLE = 1,
    PANE_DRAG_RIGHT_HANDLE = 2,
    PANE_DRAG_KERNING = 3,
    PANE_DRAG_MOVE = 4,
    PANE_DRAG_MOVE_VERTICAL = 5,
};

// The status prompts of the pane (string ids and their texts).
enum : uint32_t {
    IDS_METRICS_PROMPT_PREVIEW = 22300,
    IDS_METRICS_PROMPT_METRICS_CURRENT = 22301,
    IDS_METRICS_PROMPT_KERNING_CURRENT = 22302,
    IDS_METRICS_PROMPT_LEFT_HANDLE = 22303,
    IDS_METRICS_PROMPT_RIGHT_HANDLE = 22304,
    IDS_METRICS_PROMPT_MOVE = 22305,
    IDS_METRICS_PROMPT_MOVE_VERTICAL = 22306,
    IDS_METRICS_PROMPT_KERNING_DRAG = 22307,
    IDS_METRICS_PROMPT_METRICS = 22309,
    IDS_METRICS_PROMPT_KERNING = 22310,
};
// The text of a prompt id; empty for an id that is not one of them.
const char* MetricsPromptText(uint32_t id);

// The display sizes of the size list, in points, smallest first.
constexpr std::array<int32_t, 7> kDisplaySizes = {24, 36, 48, 72, 96, 128, 256};
// The next display size of the list after a size zooming in (larger) or
// out (smaller); 0 when there is none.
int32_t NextDisplaySize(int32_t size, bool in);

// Where the values beside the right handle of the current glyph go: its
// right side bearing, and below it, a row apart, its advance; x is the
// handle's, each row as high as the text's lines.
struct HandleLabelRects {
    IntRect sideBearing;
    IntRect advance;
};
HandleLabelRects RightHandleLabelRects(int32_t x, int32_t baseline, int32_t lineHeight);

// The pane's mapping for a display size in points at the given screen
// resolution in a font of unitsPerEm units (1000 for 0): the scales, and
// offset y putting the "FitAscender" height (per 1000 units of the em) 14
// pixels below the top. Offset x is kept unless resetX.
void ComputePaneMapping(CViewMapping& mapping, int32_t sizePoints, int32_t unitsPerEm, int32_t dpiX, int32_t dpiY,
                        int32_t fitAscender, bool resetX);

// The fields of the window's dialog bar that show the current record's
// values again (UpdateMetricsBar).
enum : uint32_t {
    METRICSBAR_LEFT = 0x01,
    METRICSBAR_RIGHT = 0x02,
    METRICSBAR_KERNING = 0x04,
    METRICSBAR_PAIRS = 0x08,
    METRICSBAR_SELECT_TEXT = 0x10,
    METRICSBAR_GROUPS = 0x20,
};

// What the pane asks of the window it sits in.
class IMetricsPaneFrame {
public:
    virtual ~IMetricsPaneFrame() = default;
    // The bar's fields of the bits (METRICSBAR_*) show the current record's
    // values; the commands and the prompt follow the current record.
    virtual void UpdateMetricsBar(uint32_t bits) = 0;
    // A Ctrl+click made a record current: the first value field of the mode
    // (METRICS_MODE_*) takes the focus.
    virtual void FocusValueField(int32_t mode) = 0;
    // A double click on a glyph: it is opened for editing.
    virtual void EditGlyph(int32_t glyphIndex) = 0;
    // The right button during a kerning drag: the current pair's kerning
    // goes.
    virtual void ResetPairKerning() = 0;
    // The right button otherwise: the menu of the mode at a pane point.
    virtual void ShowContextMenu(int32_t mode, IntPoint point) = 0;
    // The pane's prompt for the status line (on every mouse move).
    virtual void ShowPrompt(uint32_t promptId) = 0;
    // Before a change of a glyph's metrics or kerning (its undo step), and
    // after it.
    virtual void NotifyGlyphChanging(int32_t glyphIndex) = 0;
    virtual void NotifyFontChanged(int32_t glyphIndex) = 0;
    // The drag messages that reach the pane (platform/dragmessages.h): the
    // window answers them for all of its area.
    virtual intptr_t OnDragMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

class CMetricsStringPane : public CDragDropWnd {
public:
    // frame hears what the pane asks of its window; null: no one.
    explicit CMetricsStringPane(IMetricsPaneFrame* frame, QWidget* parentWidget = nullptr);
    ~CMetricsStringPane() override;

    // --- What the window sets directly (then UpdateMapping, Layout,
    // UpdateScrollBars and a repaint) ---
    void SetText(const std::string& text);
    const std::string& Text() const { return m_text; }
    int32_t size = 128;
    int32_t mode = METRICS_MODE_PREVIEW;
    CFontObject* font = nullptr;
    int32_t master = 0;
    WeightVector weights;
    bool showUnderline = false;

    // The screen resolution of the mapping (the widget's logical DPI until set).
    void SetResolution(int32_t dpiX, int32_t dpiY);

    void UpdateMapping(bool resetX);
    // Fills the records without drawing.
    void Layout();
    void UpdateScrollBars(bool vertical, bool resetX);
    void SetCurrent(int32_t index);
    // Drops the current record when its glyph no longer exists.
    void ValidateCurrent();
    void EnsureVisible(int32_t index);
    void ScrollHorizontally(int32_t oldPosition, int32_t newPosition);
    void ScrollVertically(int32_t oldPosition, int32_t newPosition);
    // The record index under a client point and what part of it; -1 and
    // PANE_HIT_OUTSIDE below the glyphs.
    int32_t HitTest(IntPoint point, int32_t& part) const;
    uint32_t GetPromptId() const;
    // The next display size of the list, the string point under the view
    // point staying there (as far as the scroll ranges let it); false when
    // there is none.
    bool ZoomStepAt(bool in, IntPoint point);
    // Runs after ZoomStepAt changed the display size.
    std::function<void()> onSizeChanged;

    // --- Reading the state ---
    int32_t GlyphCount() const { return m_count; }
    // Record i for 0 <= i < min(count, 255).
    const MetricsGlyphRecord& Record(int32_t i) const { return m_records[static_cast<size_t>(i)]; }
    MetricsGlyphRecord& Record(int32_t i) { return m_records[static_cast<size_t>(i)]; }
    // The records laid out (at most 255).
    int32_t RecordCount() const { return m_count < kMaxMetricsRecords ? m_count : kMaxMetricsRecords; }
    // The pen position after the last glyph.
    int32_t EndX() const { return m_endX; }
    // The x of the record after i: its x, or the end position after the last.
    int32_t NextX(int32_t i) const;
    int32_t Current() const { return m_current; }
    int32_t Baseline() const { return m_mapping.offsetY; }
    const CViewMapping& Mapping() const { return m_mapping; }
    bool IsDragging() const { return m_dragType != PANE_DRAG_NONE; }
    int32_t DragType() const { return m_dragType; }
    int32_t SkipIndex() const { return m_skip; }
    QScrollBar* HorizontalBar() const { return m_hbar; }
    QScrollBar* VerticalBar() const { return m_vbar; }
    // The client area less the scroll bars shown.
    IntRect PaneRect() const;
    // The master context the pane lays out and draws with.
    CMasterContext DrawingContext() const;

    // Paints the pane into a device context (the window's paint handler and
    // the benchmarks).
    void PaintInto(CDC& dc, const IntRect& paintRect);

protected:
    void OnPaint(CDC& dc, const IntRect& paintRect) override;
    void OnSize(int32_t width, int32_t height) override;
    void OnLButtonDown(uint32_t flags, IntPoint point) override;
    void OnLButtonUp(uint32_t flags, IntPoint point) override;
    void OnLButtonDblClk(uint32_t flags, IntPoint point) override;
    void OnRButtonDown(uint32_t flags, IntPoint point) override;
    void OnMouseMove(uint32_t flags, IntPoint point) override;
    bool OnSetCursor(IntPoint point) override;
    // Lines of the vertical bar as its arrows step them, with MK_SHIFT of
    // the horizontal bar, with MK_CONTROL a display size step about the
    // point.
    bool OnMouseWheel(int32_t notches, uint32_t flags, IntPoint point) override;
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    // The bar's fields of the bits, when there is a frame.
    void UpdateBar(uint32_t bits);
    void StartDrag(int32_t type, IntPoint point);
    void FinishDrag();
    void CancelKerningDrag();
    void ContextMenu(IntPoint point);
    void PaintBand(CDrawContext& dc);
    void PaintOverlays(CDrawContext& dc);
    void PaintDraggedGlyph(CDrawContext& dc);
    void OnScroll(QScrollBar* bar, bool horizontal);
    // The part of the pane a move of the drag in progress changes.
    IntRect DragArea() const;
    // The scroll bars along the right and bottom edges.
    void PlaceScrollBars();

    IMetricsPaneFrame* m_frame;
    std::string m_text;
    CViewMapping m_mapping;
    int32_t m_dpiX = 96, m_dpiY = 96;
    std::array<MetricsGlyphRecord, kMaxMetricsRecords> m_records{};
    int32_t m_count = 0;
    int32_t m_endX = 50;
    int32_t m_current = -1;
    int32_t m_dragType = PANE_DRAG_NONE;
    MetricsGlyphRecord m_dragStart;
    int32_t m_skip = -1;
    int32_t m_grabDx = 0, m_grabY = 0;
    int32_t m_imageDx = 0, m_imageDy = 0;
    QScrollBar* m_hbar = nullptr;
    QScrollBar* m_vbar = nullptr;
    int32_t m_hpos = 0, m_vpos = 0;
    bool m_scrolling = false;
};

}  // namespace morvane
