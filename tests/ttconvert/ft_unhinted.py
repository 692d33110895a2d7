#!/usr/bin/env python3
"""Prints simple glyphs of a TrueType font in font units beside FreeType's
unhinted outline at a size: the oracle of the hint engine's scaling.

usage: ft_unhinted.py FONT PPEM STEP
Output: "upm U" once, then per glyph "g INDEX ADVANCE COUNT" followed by COUNT
lines "x y on start sx sy" (font units, on-curve flag, contour start, 26.6)."""
import sys

import freetype
from fontTools.ttLib import TTFont


def main():
    path, ppem, step = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    tt = TTFont(path, lazy=True)
    glyf = tt['glyf']
    order = tt.getGlyphOrder()
    face = freetype.Face(path)
    out = ['upm %d' % face.units_per_EM]
    face.set_char_size(ppem * 64, 0, 72, 72)
    for index in range(0, len(order), step):
        g = glyf[order[index]]
        if g.isComposite() or g.numberOfContours <= 0:
            continue
        face.load_glyph(index, freetype.FT_LOAD_NO_SCALE)
        raw = face.glyph.outline
        points, tags, ends = list(raw.points), list(raw.tags), list(raw.contours)
        advance = face.glyph.advance.x
        face.load_glyph(index, freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
        scaled = list(face.glyph.outline.points)
        if len(scaled) != len(points):
            continue
        starts = {0} | {e + 1 for e in ends}
        out.append('g %d %d %d' % (index, advance, len(points)))
        for i, ((x, y), (sx, sy)) in enumerate(zip(points, scaled)):
            out.append('%d %d %d %d %d %d' % (x, y, tags[i] & 1, 1 if i in starts else 0, sx, sy))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
