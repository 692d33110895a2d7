#!/usr/bin/env python3
"""FreeType's own unhinted outline of one character, for the system-font tests.

usage: freetype_outline.py FONT CELL_HEIGHT CODEPOINT...

The em comes from the cell height through the face's OS/2 Windows ascent
and descent (read with fontTools). Prints "em N", then per character
"char U advance A" and its contours ("contour", then "x y tag" lines in
1/64 units, tag 1 on-curve, 0 conic, 2 cubic), then "end".
"""
import sys

try:
    import freetype
    from fontTools.ttLib import TTFont
except ImportError as e:
    print("missing", e)
    sys.exit(3)

path, cell = sys.argv[1], int(sys.argv[2])
tt = TTFont(path, lazy=True)
upem = tt["head"].unitsPerEm
os2 = tt["OS/2"]
units = os2.usWinAscent + os2.usWinDescent
em = (cell * 64 * upem * 2 + units) // (2 * units)
print("em", em)
face = freetype.Face(path)
face.set_char_size(0, em, 72, 72)
for code in sys.argv[3:]:
    face.load_char(int(code, 0), freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
    slot = face.glyph
    print("char", int(code, 0), "advance", slot.advance.x)
    outline = slot.outline
    start = 0
    for end in outline.contours:
        print("contour")
        for i in range(start, end + 1):
            x, y = outline.points[i]
            tag = outline.tags[i] & 3
            print(x, y, {1: 1, 0: 0, 2: 2, 3: 2}[tag])
        start = end + 1
print("end")
