#pragma once
// The document's font: the open font, which caches one chart image per
// glyph and tells the windows about changes. What it asks of the program
// around it (the windows, the modified flag) goes through its host, the
// document.
//
// The windows never own font data: they reach the font through
// GetActiveFont() and send their change notices to the main frame.

#include <cstdint>
#include <vector>

#include "model/font.h"

namespace morvane {

class CDocumentFont;
class CMessageTarget;
class IFontChartWindow;

// What the document font asks of its document and the windows.
class IDocumentFontHost {
public:
    virtual ~IDocumentFontHost() = default;
    // The font the host holds (null: none).
    virtual CDocumentFont* Font() const = 0;
    // The chart window (null: none).
    virtual IFontChartWindow* FontChart() const = 0;
    // The glyph and metrics windows, as message targets (null: not made).
    virtual CMessageTarget* GlyphTarget() const = 0;
    virtual CMessageTarget* MetricsTarget() const = 0;
    // The glyph the glyph window edits, -1 for none.
    virtual int32_t GetEditedGlyphIndex() const = 0;
    virtual void EditGlyph(int32_t glyphIndex, bool activate) = 0;
    virtual void ClearEditedGlyph() = 0;
    virtual void SetModifiedFlag(bool modified) = 0;
};

class CDocumentFont : public CFontObject {
public:
    // createVector as for CFontObject. The font and family names start as
    // "Untitled"; generated glyph names are "mv" and a number.
    explicit CDocumentFont(int createVector = 1);
    // Drops every glyph's image (telling the windows) before the font goes.
    ~CDocumentFont() override;

    // The host the font belongs to (null for a font not yet adopted).
    IDocumentFontHost* Host() const { return m_host; }
    void SetHost(IDocumentFontHost* host) { m_host = host; }

    void ResetNamePattern();

    // The glyph's chart image at the size: rows top-down, each padded to a
    // 16-bit word, ink 0; rendered on first request and kept until the
    // glyph changes. Null when the index has no glyph or rendering failed.
    const std::vector<uint8_t>* GetGlyphImage(int32_t glyphIndex, int32_t width, int32_t height);
    IFontChartWindow* FindChartWindow() const;
    // Sends to the glyph window, then the metrics window; lParam 1 sends
    // WM_FONTCHANGED (wParam, this font) instead of the message.
    void Broadcast(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Drops a glyph's image, redraws its cell and marks the document
    // modified; -1 drops every image and lays the chart out anew.
    void InvalidateGlyphImage(int32_t glyphIndex);
    void SetModified(bool modified);
    void GlyphChanged(int32_t glyphIndex, intptr_t lParam);
    // The chart lays out its cells anew; its answer, 0 without a chart.
    int32_t RefreshChart();
    // Renames a glyph (moving it to the slot of an encoded name); with
    // replace a glyph already there is deleted. Marks the document modified.
    bool RenameGlyph(int32_t glyphIndex, const char* name, bool replace);
    // Moves the glyph of a slot to another; the glyph takes the target
    // code's name; with replace a glyph already there is deleted.
    bool MoveGlyph(int32_t fromSlot, int32_t toSlot, bool replace);

    void OnGlyphRemoved(int32_t glyphIndex) override;
    void OnGlyphMoved(int32_t oldIndex, int32_t newIndex) override;

private:
    IDocumentFontHost* m_host = nullptr;
};

// The host whose font every window reaches (the program's one document), or
// null; the first host made takes the place until it goes.
IDocumentFontHost* ActiveFontHost();
void SetActiveFontHost(IDocumentFontHost* host);
// The font of the active host, or null.
CDocumentFont* GetActiveFont();

}  // namespace morvane
