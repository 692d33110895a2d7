#!/usr/bin/python3
"""Small TrueType fonts for the import tests, built with fontTools.

  ttimport_fixture.py KIND OUT

KIND:
  shapes     upm 2048: "big" one contour of 10 500 points, "ring" a contour of
             off-curve points only, "box" a square, "accent" a composite of
             box and a point-matched box, "flip" box mirrored (2x2 scale);
             a kern pair A-box -50 and one to a glyph that is not there
  names0809  the names only in British English (platform 3, language 0x0809)
  nofamily   no family name at all
  nopsname   family "My Font", style "Bold", no PostScript name
  greek      family "Δέλτα Sans" (outside Windows 1252) and a euro sign
  symbol     a (3,0) symbol cmap: U+F041 'A', U+F080 'box'
  mac        only a Macintosh (1,0) cmap: 0x41 'A', 0x80 'Adieresis'
"""
import array
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4, cmap_format_6
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent, GlyphCoordinates
from fontTools.ttLib.tables._k_e_r_n import KernTable_format_0


def square(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def raw_glyph(points, ends):
    g = Glyph()
    g.numberOfContours = len(ends)
    g.coordinates = GlyphCoordinates([(x, y) for x, y, _ in points])
    g.flags = array.array("B", [1 if on else 0 for _, _, on in points])
    g.endPtsOfContours = list(ends)
    g.program = ttProgram.Program()
    g.program.fromBytecode(b"")
    return g


def component(name, x, y, flags_xy=True, transform=None):
    c = GlyphComponent()
    c.glyphName = name
    c.flags = 0
    if flags_xy:
        c.x, c.y = x, y
    else:
        c.firstPt, c.secondPt = x, y
    if transform:
        c.transform = transform
    return c


def composite(components):
    g = Glyph()
    g.numberOfContours = -1
    g.components = components
    return g


def base(upm, order, cmap, glyphs, names=None):
    fb = FontBuilder(upm, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (upm // 2, 0) for n in order})
    fb.setupHorizontalHeader(ascent=upm * 8 // 10, descent=-upm // 5)
    fb.setupNameTable(names or {"familyName": "Fixture", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=upm * 8 // 10, sTypoDescender=-upm // 5, usWinAscent=upm, usWinDescent=upm // 4)
    fb.setupPost()
    return fb


def lsb(fb):
    """Left side bearings equal to the glyphs' xMin, as font editors write them."""
    glyf, hmtx = fb.font["glyf"], fb.font["hmtx"]
    for name in fb.font.getGlyphOrder():
        g = glyf[name]
        g.recalcBounds(glyf)
        hmtx[name] = (hmtx[name][0], getattr(g, "xMin", 0))


def shapes(out):
    big = []
    for i in range(10500):
        # A wavy circle of alternating on- and off-curve points.
        import math
        a = 2 * math.pi * i / 10500
        r = 900 if i % 2 == 0 else 960
        big.append((int(1000 + r * math.cos(a)), int(1000 + r * math.sin(a)), i % 2 == 0))
    ring = [(100, 500, 0), (500, 900, 0), (900, 500, 0), (500, 100, 0)]
    order = [".notdef", "A", "box", "big", "ring", "accent", "flip"]
    glyphs = {
        ".notdef": square(100, 0, 900, 1400),
        "A": square(0, 0, 1000, 1400),
        "box": square(200, 0, 600, 400),
        "big": raw_glyph(big, [len(big) - 1]),
        "ring": raw_glyph(ring, [3]),
    }
    fb = base(2048, order, {0x41: "A", 0x42: "box"}, dict(glyphs, accent=Glyph(), flip=Glyph()))
    glyf = fb.font["glyf"]
    # accent: box, then a box whose point 0 sits on point 2 of the first.
    glyf["accent"] = composite([component("box", 0, 0), component("box", 2, 0, flags_xy=False)])
    glyf["flip"] = composite([component("box", 1000, 0, transform=[[-1, 0], [0, 1]])])
    for name in ("accent", "flip"):
        glyf[name].recalcBounds(glyf)
    lsb(fb)
    kern = newTable("kern")
    kern.version = 0
    sub = KernTable_format_0()
    sub.version, sub.format, sub.coverage = 0, 0, 1
    sub.kernTable = {("A", "box"): -50, ("A", "glyph00999"): -70}
    kern.kernTables = [sub]
    fb.font["kern"] = kern
    fb.save(out)


def names(kind, out):
    order = [".notdef", "A"]
    glyphs = {".notdef": square(100, 0, 400, 700), "A": square(0, 0, 500, 700)}
    cmap = {0x41: "A"}
    if kind == "greek":
        order.append("Euro")
        glyphs["Euro"] = square(0, 0, 300, 300)
        cmap[0x20AC] = "Euro"
    fb = base(1000, order, cmap, glyphs,
              {"familyName": "Δέλτα Sans" if kind == "greek" else "My Font", "styleName": "Bold"})
    table = fb.font["name"]
    if kind == "names0809":
        for r in table.names:
            r.langID = 0x0809 if r.platformID == 3 else r.langID
        table.names = [r for r in table.names if r.platformID == 3]
    elif kind == "nofamily":
        table.names = [r for r in table.names if r.nameID not in (1, 16)]
    elif kind in ("nopsname", "greek"):
        table.names = [r for r in table.names if r.nameID != 6]
    fb.save(out)


def symbol(out):
    order = [".notdef", "A", "box"]
    glyphs = {".notdef": square(100, 0, 400, 700), "A": square(0, 0, 500, 700), "box": square(0, 0, 200, 200)}
    fb = base(1000, order, {0x41: "A"}, glyphs)
    sub = cmap_format_4(4)
    sub.platformID, sub.platEncID, sub.language = 3, 0, 0
    sub.cmap = {0xF041: "A", 0xF080: "box"}
    fb.font["cmap"].tables = [sub]
    fb.save(out)


def mac(out):
    order = [".notdef", "A", "Adieresis"]
    glyphs = {".notdef": square(100, 0, 400, 700), "A": square(0, 0, 500, 700), "Adieresis": square(0, 0, 500, 900)}
    fb = base(1000, order, {0x41: "A"}, glyphs)
    sub = cmap_format_6(6)
    sub.platformID, sub.platEncID, sub.language = 1, 0, 0
    sub.cmap = {0x41: "A", 0x80: "Adieresis"}
    fb.font["cmap"].tables = [sub]
    fb.save(out)


def main(argv):
    kind, out = argv
    if kind == "shapes":
        shapes(out)
    elif kind == "symbol":
        symbol(out)
    elif kind == "mac":
        mac(out)
    else:
        names(kind, out)


if __name__ == "__main__":
    main(sys.argv[1:])
