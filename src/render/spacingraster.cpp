/*
 * Wraps the glyph painter in a captureless callback that builds its mapping and context afresh on
 * each call, so no state carries over between glyphs.
 */
#include "render/spacingraster.h"

#include "model/mastercontext.h"
#include "model/viewmapping.h"
#include "render/glyphpainter.h"

namespace morvane {

SpacingRenderer PolygonSpacingRenderer()
{
    return [](const CGlyph& glyph, int32_t master, const GlyphList& glyphs, SpacingRaster& raster) {
        CViewMapping mapping;
        // At 0.5, 100 design units span 50 raster pixels.
        mapping.scaleX = 0.5;
        mapping.scaleY = 0.5;
        CMasterContext context;
        context.masterIndex = master;
        // The context points at this local mapping, so it must not outlive the call.
        context.mapping = &mapping;
        // The painter only reads the glyph.
        const CGlyphPainter painter(const_cast<CGlyph*>(&glyph), glyph.MasterCount());
        raster.bits = painter.RenderBitmapGdi(context, raster.box, false, glyphs);
        // On false, raster.bits has already been replaced by the empty result.
        return !raster.bits.empty();
    };
}

}  // namespace morvane
