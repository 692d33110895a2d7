/*
 * Draws the glyph window's content back to front by handing the canvas's painter the master
 * context, the font's data and the clip, so the order of the calls is the stacking order on
 * screen.
 */
#include "editor/canvas/glyphcanvas.h"

#include "model/font.h"
#include "model/glyph.h"
#include "render/drawcontext.h"
#include "render/gdiresources.h"

namespace morvane {

void CGlyphCanvas::PaintContent(CDrawContext& dc, const IntRect& clip)
{
    if (!HasGlyph()) {
        dc.DrawCross(clip);
        return;
    }
    // Tested after the glyph, so a canvas without one shows its cross even while this flag is set.
    if ((ViewFlags() & VIEW_HIDE_CONTENT) != 0) return;
    const CGlyphPainter& p = Painter();
    const CMasterContext& c = Context();
    const CFontObject* font = Font();
    const CGlyph* glyph = Glyph();
    const GlyphList glyphs = font->glyphs.List();
    p.DrawBackgroundImage(c, dc);
    CGlyphPainter::DrawBlueZones(c, dc, font, clip);
    if ((ViewFlags() & VIEW_PREVIEW) != 0) p.FillOutline(c, dc, nullptr, nullptr, glyphs);
    p.DrawGrid(c, dc, clip);
    p.DrawMetricLines(c, dc, clip);
    p.DrawGuides(c, dc, glyph->Guides(), nullptr, clip);
    // A font may have no guides of its own, hence the null test before the pointer is passed on.
    if (font->fontGuides != nullptr) p.DrawGuides(c, dc, font->fontGuides.get(), PenSlot(GDI_PEN_FONTGUIDE), clip);
    p.DrawLinks(c, dc, clip);
    p.DrawMaskOutline(c, dc, false);
    p.DrawHints(c, dc, glyph->Hints(), nullptr, clip);
    p.DrawOutlineLayer(c, dc, font->designSpace.masters, glyphs);
    p.DrawNothing(c, dc, clip);
    p.DrawCurrentObject(c, dc, clip);
}

}  // namespace morvane
