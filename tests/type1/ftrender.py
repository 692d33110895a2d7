#!/usr/bin/python3
"""What FreeType draws of a Type 1 font's glyphs, as text for the Type 1 tests.

  ftrender.py FILE PIXELS NAME...
      per glyph "G <name> <left> <top> <width> <rows> <hex of the bitmap rows>",
      rendered without hinting at PIXELS pixels per em, or "X <name> <error>"
  ftrender.py boxes FILE
      per glyph with an outline "B <name> <xmin> <ymin> <xmax> <ymax>": the
      exact box of its outline in font units (FT_Outline_Get_BBox at one
      pixel per unit)
"""
import sys

import freetype


def boxes(path):
    face = freetype.Face(path)
    # One font unit to the pixel, so that the box has 1/64 unit precision.
    em = face.units_per_EM
    face.set_char_size(em * 64, em * 64, 72, 72)
    for index in range(face.num_glyphs):
        face.load_glyph(index, freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_NO_BITMAP)
        outline = face.glyph.outline
        if outline.n_points == 0:
            continue
        box = outline.get_bbox()
        name = face.get_glyph_name(index).decode("latin-1")
        print("B %s %.3f %.3f %.3f %.3f" % (name, box.xMin / 64, box.yMin / 64, box.xMax / 64, box.yMax / 64))


def main():
    if sys.argv[1] == "boxes":
        boxes(sys.argv[2])
        return
    path, pixels, names = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    face = freetype.Face(path)
    face.set_pixel_sizes(0, pixels)
    for name in names:
        try:
            index = face.get_name_index(name.encode("latin-1"))
            face.load_glyph(index, freetype.FT_LOAD_NO_HINTING | freetype.FT_LOAD_RENDER)
            slot = face.glyph
            bitmap = slot.bitmap
            data = bytes(bitmap.buffer)
            print("G %s %d %d %d %d %s" % (name, slot.bitmap_left, slot.bitmap_top, bitmap.width, bitmap.rows,
                                           data.hex()))
        except freetype.FT_Exception as e:
            print("X %s %s" % (name, e))


if __name__ == "__main__":
    main()
