"""Outside checks of exported TrueType fonts, through fontTools.

  load FONT    every table decompiled with checksums checked, every glyph
               expanded: prints "ok GLYPHS" (a traceback on failure)
  dump FONT    "upm N", then per glyph "G index advance count x y on ..."
               (simple), "C index advance count glyph dx dy xx yy ..."
               (composite), then "M code glyph" for the best cmap
  advances FONT PPEM...   FreeType's hinted advances (python3-freetype)
  hdmx FONT    the hdmx device records
  direction FONT   the glyphs with an outer contour (all its points inside
               an even number of others) that runs counter-clockwise, by the signed
               area of fontTools' pen: "D name" each, then "glyphs N"
  heights FONT CHARS   the top of each character's hinted outline in FreeType
               at 9-24 ppem: "X ppem c=top ..." (pixels; the interpreter is
               FREETYPE_PROPERTIES's)
  metrics FONT  "W advance,lsb ..." of hmtx in glyph order, then hhea's
               extremes as stored and as fontTools recalculates them:
               "E lsb rsb extent" and "R lsb rsb extent"
  composites FONT SOURCE PPEM...  FreeType's hinted rendering of the glyphs
               that are composites of hinted glyphs in SOURCE (every simple
               glyph they are built of has instructions), found by name:
               "R name ppem left top width rows advance md5" in name order;
               the interpreter is FREETYPE_PROPERTIES's
"""
import sys

from fontTools.ttLib import TTFont


def load(path):
    font = TTFont(path, checkChecksums=2)
    for tag in font.keys():
        font[tag]
    glyf = font["glyf"]
    for name in font.getGlyphOrder():
        glyf[name].expand(glyf)
    print("ok", len(font.getGlyphOrder()))


def dump(path):
    font = TTFont(path)
    print("upm", font["head"].unitsPerEm)
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    order = font.getGlyphOrder()
    index = {name: i for i, name in enumerate(order)}
    out = []
    for i, name in enumerate(order):
        g = glyf[name]
        advance = hmtx[name][0]
        if g.isComposite():
            parts = []
            for c in g.components:
                xx, yy = 1.0, 1.0
                if hasattr(c, "transform"):
                    xx, yy = c.transform[0][0], c.transform[1][1]
                parts.append("%d %d %d %d %d" % (index[c.glyphName], c.x, c.y, round(xx * 16384), round(yy * 16384)))
            out.append("C %d %d %d %s" % (i, advance, len(parts), " ".join(parts)))
        else:
            coords, ends, flags = g.getCoordinates(glyf) if g.numberOfContours else ([], [], [])
            pts = ["%d %d %d" % (x, y, f & 1) for (x, y), f in zip(coords, flags)]
            out.append("G %d %d %d %s" % (i, advance, len(pts), " ".join(pts)))
    for code, name in sorted(font["cmap"].getBestCmap().items()):
        out.append("M %d %d" % (code, index[name]))
    print("\n".join(out))


if __name__ == "__main__" and sys.argv[1] in ("load", "dump"):
    {"load": load, "dump": dump}[sys.argv[1]](sys.argv[2])


def advances(path, sizes):
    """Per size, FreeType's hinted advance of every glyph in pixels:
    "A ppem w0 w1 ..."."""
    import freetype

    face = freetype.Face(path)
    for ppem in sizes:
        face.set_char_size(ppem * 64, 0, 72, 72)
        widths = []
        for i in range(face.num_glyphs):
            face.load_glyph(i, freetype.FT_LOAD_DEFAULT)
            widths.append(str((face.glyph.advance.x + 32) // 64))
        print("A", ppem, " ".join(widths))


def hdmx(path):
    """The device records of the hdmx table: "H ppem w0 w1 ..." in glyph
    order."""
    font = TTFont(path)
    order = font.getGlyphOrder()
    for ppem, widths in sorted(font["hdmx"].hdmx.items()):
        print("H", ppem, " ".join(str(widths[name]) for name in order))


if __name__ == "__main__" and sys.argv[1] == "hdmx":
    hdmx(sys.argv[2])

if __name__ == "__main__" and sys.argv[1] == "advances":
    advances(sys.argv[2], [int(s) for s in sys.argv[3:]])


def composites(path, source, sizes):
    import hashlib
    import freetype

    reference = TTFont(source)
    glyf = reference["glyf"]

    def hinted(name, depth=0):
        g = glyf[name]
        if g.isComposite():
            return depth < 8 and all(hinted(c.glyphName, depth + 1) for c in g.components)
        return g.numberOfContours == 0 or (hasattr(g, "program") and len(g.program.getBytecode()) > 0)

    names = sorted(n for n in reference.getGlyphOrder() if glyf[n].isComposite() and hinted(n))
    index = {name: i for i, name in enumerate(TTFont(path).getGlyphOrder())}
    face = freetype.Face(path)
    for ppem in sizes:
        face.set_char_size(ppem * 64, 0, 72, 72)
        for name in names:
            if name not in index:
                print("R %s %d missing" % (name, ppem))
                continue
            face.load_glyph(index[name], freetype.FT_LOAD_DEFAULT | freetype.FT_LOAD_RENDER)
            g = face.glyph
            b = g.bitmap
            print("R %s %d %d %d %d %d %d %s" % (name, ppem, g.bitmap_left, g.bitmap_top, b.width, b.rows, g.advance.x,
                                                 hashlib.md5(bytes(b.buffer)).hexdigest()))


if __name__ == "__main__" and sys.argv[1] == "composites":
    composites(sys.argv[2], sys.argv[3], [int(s) for s in sys.argv[4:]])


def direction(path):
    from fontTools.pens.areaPen import AreaPen
    from fontTools.pens.recordingPen import RecordingPen

    font = TTFont(path)
    glyphs = font.getGlyphSet()
    glyf = font["glyf"]
    count = 0
    for name in font.getGlyphOrder():
        g = glyf[name]
        if g.numberOfContours <= 0:
            continue
        count += 1
        coords, ends, _ = g.getCoordinates(glyf)
        polygons, start = [], 0
        for end in ends:
            polygons.append(list(coords[start:end + 1]))
            start = end + 1
        rec = RecordingPen()
        glyphs[name].draw(rec)
        areas, pen = [], None
        for op, args in rec.value:
            if op == "moveTo":
                pen = AreaPen()
            getattr(pen, op)(*args)
            if op in ("closePath", "endPath"):
                areas.append(pen.value)

        def inside(pt, poly):
            x, y = pt
            hit = False
            for k in range(len(poly)):
                (x0, y0), (x1, y1) = poly[k - 1], poly[k]
                if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                    hit = not hit
            return hit

        for k, poly in enumerate(polygons):
            if k >= len(areas) or not poly:
                continue
            # Contours that cross are apart: one is inside another when all
            # its points are.
            depth = sum(1 for j, other in enumerate(polygons)
                        if j != k and all(inside(p, other) for p in poly))
            # fontTools' AreaPen counts clockwise contours negative.
            if depth % 2 == 0 and areas[k] > 0:
                print("D", name)
                break
    print("glyphs", count)


def heights(path, chars):
    import freetype

    face = freetype.Face(path)
    for ppem in range(9, 25):
        face.set_pixel_sizes(0, ppem)
        tops = []
        for c in chars:
            face.load_char(c, freetype.FT_LOAD_DEFAULT | freetype.FT_LOAD_NO_BITMAP)
            tops.append("%s=%g" % (c, max(p[1] for p in face.glyph.outline.points) / 64.0))
        print("X", ppem, " ".join(tops))


def metrics(path):
    font = TTFont(path)
    hmtx = font["hmtx"]
    print("W " + " ".join("%d,%d" % hmtx[n] for n in font.getGlyphOrder()))
    hh = font["hhea"]
    keys = ("minLeftSideBearing", "minRightSideBearing", "xMaxExtent")
    print("E " + " ".join("%d" % getattr(hh, k) for k in keys))
    hh.recalc(font)
    print("R " + " ".join("%d" % getattr(hh, k) for k in keys))


if __name__ == "__main__" and sys.argv[1] == "direction":
    direction(sys.argv[2])

if __name__ == "__main__" and sys.argv[1] == "heights":
    heights(sys.argv[2], sys.argv[3])

if __name__ == "__main__" and sys.argv[1] == "metrics":
    metrics(sys.argv[2])
