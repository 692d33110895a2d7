#pragma once
// CGlyphPrintJob: the edited glyph on one page, as the canvas frames it: a
// header with the printout's name, the glyph's number, font and name, and
// the date, and below it the part of the glyph the canvas shows, scaled to
// the page and drawn with the canvas's view options (a filled silhouette in
// preview, else the stroked outline; nodes, control vectors and hints as
// the options ask).

#include <cstdint>
#include <string>

#include "model/mastercontext.h"
#include "model/viewmapping.h"
#include "render/printjob.h"

class QWidget;

namespace morvane {

class CFontObject;
class CGlyph;

class CGlyphPrintJob : public CPrintJob {
public:
    // The design rectangle is {left, bottom, right, top} in design units
    // (IntRect's top holds the smaller y): the part of the glyph to print.
    // Neither the glyph nor the font is owned; either may be null.
    CGlyphPrintJob(CGlyph* glyph, CFontObject* font, int32_t glyphIndex, const IntRect& design);

    // The context the glyph is printed through; its mapping is the job's.
    CMasterContext& Context() { return m_context; }
    const CViewMapping& Mapping() const { return m_mapping; }

    // The glyph's slot in the current encoding with a font (-1 when it has
    // none), else the index itself.
    virtual int32_t GlyphCode(int32_t glyphIndex);
    // What follows "Glyph #": the slot, else the glyph's index, else "-".
    std::string GlyphNumberText();

    void PrintHeader(const IntRect& band, int32_t page) override;
    void PrintBody(const IntRect& body) override;
    std::string GetTitle() override;
    void AdjustLayout() override;

private:
    CViewMapping m_mapping;
    CMasterContext m_context;
    CGlyph* m_glyph;
    CFontObject* m_font;
    int32_t m_glyphIndex;
    IntRect m_design;
};

// The design rectangle a view shows: the corners of its client rectangle
// through the mapping, ordered as CGlyphPrintJob takes it.
IntRect VisibleDesignRect(const CViewMapping& mapping, const IntRect& client);

// The glyph window's Print: the glyph as the canvas shows it (its client
// rectangle and context: view flags, master, weights, masters shown, grid)
// printed on one page. False when the print dialog was cancelled or the
// printer failed (error then says why).
bool PrintGlyph(QWidget* parent, CGlyph* glyph, CFontObject* font, int32_t glyphIndex, const CMasterContext& canvas,
                const IntRect& client, IPrintProgress* progress = nullptr, std::string* error = nullptr);

}  // namespace morvane
