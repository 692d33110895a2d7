#!/usr/bin/python3
"""Builds device_tables.ttf: a font of eight glyphs with the device metrics
tables (hdmx, LTSH, VDMX), the vertical tables (vhea, vmtx) and embedded
bitmaps (EBDT, EBLC, EBSC) of three strikes that use all five index subtable
formats. The table tests read it, write it back and compare what fontTools
decodes from both.

  make_device_fixture.py OUT.ttf
"""
import io
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable

NAMES = [".notdef", "A", "B", "C", "D", "E", "F", "G"]


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def line_metrics():
    return "".join('<%s value="%d"/>' % kv for kv in (
        ("ascender", 7), ("descender", -2), ("widthMax", 8), ("caretSlopeNumerator", 1),
        ("caretSlopeDenominator", 0), ("caretOffset", 0), ("minOriginSB", 0), ("minAdvanceSB", 1),
        ("maxBeforeBL", 7), ("minAfterBL", -2), ("pad1", 0), ("pad2", 0)))


def size_table(ppem, first, last):
    return ('<bitmapSizeTable><sbitLineMetrics direction="hori">%s</sbitLineMetrics>'
            '<sbitLineMetrics direction="vert">%s</sbitLineMetrics>'
            '<colorRef value="0"/><startGlyphIndex value="%d"/><endGlyphIndex value="%d"/>'
            '<ppemX value="%d"/><ppemY value="%d"/><bitDepth value="1"/><flags value="1"/>'
            '</bitmapSizeTable>' % (line_metrics(), line_metrics(), first, last, ppem, ppem))


def big_metrics(h, w):
    return ('<BigGlyphMetrics><height value="%d"/><width value="%d"/><horiBearingX value="0"/>'
            '<horiBearingY value="%d"/><horiAdvance value="%d"/><vertBearingX value="0"/>'
            '<vertBearingY value="0"/><vertAdvance value="%d"/></BigGlyphMetrics>' % (h, w, h, w + 1, h + 1))


def small_metrics(h, w):
    return ('<SmallGlyphMetrics><height value="%d"/><width value="%d"/><BearingX value="0"/>'
            '<BearingY value="%d"/><Advance value="%d"/></SmallGlyphMetrics>' % (h, w, h, w + 1))


def raw(data):
    return "<rawimagedata>%s</rawimagedata>" % data.hex()


def subtable(fmt, image_format, names, extra=""):
    ids = [NAMES.index(n) for n in names]
    locs = "".join('<glyphLoc name="%s"/>' % n for n in names)
    return ('<eblc_index_sub_table_%d imageFormat="%d" firstGlyphIndex="%d" lastGlyphIndex="%d">%s%s'
            '</eblc_index_sub_table_%d>' % (fmt, image_format, min(ids), max(ids), extra, locs, fmt))


def fixed_size(size, h, w):
    return '<imageSize value="%d"/>%s' % (size, big_metrics(h, w))


# Strikes: (ppem, [(index format, image format, glyph names, metrics)]).
STRIKES = [
    (8, [(1, 1, ["A", "B"], None), (3, 2, ["C", "D"], None), (4, 1, ["E", "G"], None)]),
    (12, [(2, 5, ["A", "B", "C"], (6, 5, 5)), (5, 5, ["D", "F"], (6, 5, 5))]),
    (16, [(3, 1, ["A", "B", "C"], None), (3, 1, ["E", "F", "G"], None)]),
]


def bitmap_xml(index_format, image_format, name, k, metrics):
    """One glyph's EBDT element; the picture depends on the glyph and size."""
    seed = NAMES.index(name) * 17 + k
    if image_format == 5:
        size = metrics[0]
        return '<ebdt_bitmap_format_5 name="%s">%s</ebdt_bitmap_format_5>' % (
            name, raw(bytes((seed * 31 + i) & 0xFF for i in range(size))))
    h, w = 4 + seed % 3, 3 + seed % 4
    if image_format == 1:  # byte aligned rows
        data = bytes((seed * 7 + i * 13) & 0xFF for i in range(h * ((w + 7) // 8)))
    else:  # bit aligned
        data = bytes((seed * 5 + i * 11) & 0xFF for i in range((h * w + 7) // 8))
    return '<ebdt_bitmap_format_%d name="%s">%s%s</ebdt_bitmap_format_%d>' % (
        image_format, name, small_metrics(h, w), raw(data), image_format)


def bitmaps_xml():
    eblc, ebdt = ['<EBLC><header version="2.0"/>'], ['<EBDT><header version="2.0"/>']
    for index, (ppem, subs) in enumerate(STRIKES):
        all_ids = [NAMES.index(n) for s in subs for n in s[2]]
        eblc.append('<strike index="%d">%s' % (index, size_table(ppem, min(all_ids), max(all_ids))))
        ebdt.append('<strikedata index="%d">' % index)
        for index_format, image_format, names, metrics in subs:
            extra = fixed_size(*metrics) if metrics else ""
            eblc.append(subtable(index_format, image_format, names, extra))
            for n in names:
                ebdt.append(bitmap_xml(index_format, image_format, n, index, metrics))
        eblc.append("</strike>")
        ebdt.append("</strikedata>")
    eblc.append("</EBLC>")
    ebdt.append("</EBDT>")
    return "".join(ebdt) + "".join(eblc)


def ebsc_bytes():
    def metrics(a):
        return struct.pack(">bbBbbbbbbbbb", a, -2, 8, 1, 0, 0, 0, 1, a, -2, 0, 0)
    data = struct.pack(">LL", 0x00020000, 2)
    data += metrics(9) + metrics(9) + bytes((10, 10, 12, 12))
    data += metrics(6) + metrics(6) + bytes((6, 6, 8, 8))
    return data


def main(out):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(NAMES)
    fb.setupCharacterMap({0x41 + i: n for i, n in enumerate(NAMES[1:])})
    glyphs = {n: box(50 + 10 * i, -20 * (i % 3), 400 + 37 * i, 500 + 29 * i) for i, n in enumerate(NAMES)}
    fb.setupGlyf(glyphs)
    advances = [500, 600, 600, 640, 700, 700, 731, 1229]
    fb.setupHorizontalMetrics({n: (advances[i], glyphs[n].xMin) for i, n in enumerate(NAMES)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    heights = [1000, 1000, 900, 950, 1000, 1000, 1000, 1000]
    fb.setupVerticalMetrics({n: (heights[i], 880 - glyphs[n].yMax) for i, n in enumerate(NAMES)})
    fb.setupVerticalHeader(ascent=500, descent=-500)
    fb.setupNameTable({"familyName": "Device", "styleName": "Regular"})
    fb.setupOS2()
    fb.setupPost()
    font = fb.font

    hdmx = newTable("hdmx")
    hdmx.hdmx = {}
    for ppem in (9, 12, 16, 24):
        hdmx.hdmx[ppem] = {n: (advances[i] * ppem + 500) // 1000 for i, n in enumerate(NAMES)}
    font["hdmx"] = hdmx

    ltsh = newTable("LTSH")
    ltsh.version = 0
    ltsh.yPels = {n: [1, 9, 12, 25, 1, 40, 255, 3][i] for i, n in enumerate(NAMES)}
    font["LTSH"] = ltsh

    vdmx = newTable("VDMX")
    vdmx.version = 1
    vdmx.ratRanges = [
        {"bCharSet": 1, "xRatio": 0, "yStartRatio": 0, "yEndRatio": 0, "groupIndex": 1},
        {"bCharSet": 1, "xRatio": 1, "yStartRatio": 1, "yEndRatio": 1, "groupIndex": 0},
        {"bCharSet": 0, "xRatio": 2, "yStartRatio": 1, "yEndRatio": 2, "groupIndex": 0},
    ]
    vdmx.groups = [{h: (h, -(h // 4)) for h in range(8, 13)}, {h: (h + 1, -(h // 3)) for h in (20, 21)}]
    vdmx.numRatios = len(vdmx.ratRanges)
    vdmx.numRecs = len(vdmx.groups)
    font["VDMX"] = vdmx

    font.importXML(io.StringIO('<?xml version="1.0" encoding="UTF-8"?><ttFont>%s</ttFont>' % bitmaps_xml()))
    ebsc = DefaultTable("EBSC")
    ebsc.data = ebsc_bytes()
    font["EBSC"] = ebsc
    font.save(out)


if __name__ == "__main__":
    main(sys.argv[1])
