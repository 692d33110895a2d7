#!/usr/bin/python3
"""What FreeType draws of a Type 1 font's glyphs, as text for the Type 1 tests.

  ftrender.py FILE PIXELS NAME...
      per glyph "G <name> <left> <top> <width> <rows> <hex of the bitmap rows>",
      rendered without hinting at PIXELS pixels per em, or "X <name> <error>"
"""
import sys

import freetype


def main():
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
